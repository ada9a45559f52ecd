/*
 * Answers the dashboard, the main window and the sign-in by forwarding their interface calls to
 * the payroll core's classes and to the client component reached through Vey(). A dossier read
 * from the component arrives as a proxy and is copied into a local record before a window uses it.
 * A missing dossier is an exception where its data is needed and an empty answer elsewhere. The
 * sources keep no dossier state: the code or address id comes with the calls. Production progress
 * and the overdue work settled on opening are logged on failure, so they do not block a window.
 * CreerVueDossier ties it together by building a view on the dashboard source and hooking the
 * command families onto it.
 */
#include "app/SourcesSuperviseur.h"

#include "app/CommandesBulletins.h"
#include "app/CommandesCompta.h"
#include "app/CommandesContrats.h"
#include "app/CommandesDocuments.h"
#include "app/CommandesEditions.h"
#include "app/CommandesPersonnalisation.h"
#include "app/CommandesSauvegarde.h"
#include "app/CommandesVirements.h"
#include "app/dsn/CommandesDsnTableauBord.h"
#include "app/dsn/CommandesImportDsn.h"
#include "app/dsn/GestionDsnCom.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientQELPaie.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/wrappers/DialogueVeyClientType.h"
#include "bridge/client/wrappers/QELCorvaneBase.h"
#include "core/EntDSD.h"
#include "core/GestionDSD.h"
#include "core/GestionPeriode.h"
#include "core/ParamLancement.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "documents/GestionBulletins.h"
#include "documents/GestionMQTBulletin.h"
#include "paytools/AvancementProduction.h"

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

// Looks the component up again at each call instead of caching it. Callers in this unit hold the
// reference for one operation only and need no null test of their own.
TVeyClientSuperviseur &Vey()
{
    TVeyClientSuperviseur *vey = GetServeurQELPaie()->DllVey();
    if (!vey)
        throw Exception(u"Le composant client n'est pas disponible."_s);
    return *vey;
}

namespace {

// The program's Exception gives its text through Message(); another std::exception only has
// what(), whose bytes are read as UTF-8 to keep the accents. The pointer form of dynamic_cast
// answers null on a mismatch instead of throwing, which selects the second case.
QString MessageDe(const std::exception &e)
{
    const auto *ex = dynamic_cast<const Exception *>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

// The norm's label, or the code alone when the norm does not know it.
QString LibelleOuCode(const std::function<QString()> &Libelle, const QString &Code)
{
    // Only Exception stands for a code without a label; an error of another type goes on to the
    // caller.
    try {
        return Libelle();
    } catch (const Exception &) {
        return Code;
    }
}

// Copies the proxy into a plain record, so the result does not depend on the proxy's lifetime. An
// empty optional means the component returned no dossier, and the caller decides what that is
// worth: AdresseIdDossier raises, DossierDeLancement answers an empty string.
std::optional<TypeIDossier> DossierComplet(const QString &CodeDossier)
{
    const auto proxy = Vey().RecupererDossierComplet(CodeDossier);
    if (!proxy)
        return std::nullopt;
    TypeIDossier d;
    ConvertirDossier(*proxy, d);
    return d;
}

} // namespace

qint64 AdresseIdDossier(const QString &CodeDossier)
{
    const auto d = DossierComplet(CodeDossier);
    if (!d)
        throw Exception(u"Le dossier %1 est introuvable."_s.arg(CodeDossier));
    // A value that is not a whole number converts to 0 without raising; only a missing dossier
    // raises here.
    return d->AdrId.toLongLong();
}

// --- dashboard -------------------------------------------------------------------------------------

TDossierComplet TSourceTableauBord::RecupererDossierComplet(const QString &CodeDossier)
{
    // The dashboard gets either a filled record or an exception, never an empty record standing
    // for an unknown dossier.
    const auto d = DossierComplet(CodeDossier);
    if (!d)
        throw Exception(u"Le dossier %1 est introuvable."_s.arg(CodeDossier));
    TDossierComplet r;
    r.AdresseId = d->AdrId.toInt();
    r.Nom = d->Nom;
    r.LibTitre = d->LibTitre;
    r.CodePostal = d->CodePostal;
    r.Ville = d->Ville;
    r.Telephone1 = d->Telephone1;
    r.Telephone2 = d->Telephone2;
    r.Fax = d->Fax;
    r.Email = d->Email;
    r.LibPays = d->LibPays;
    r.Adresse1 = d->Adresse1;
    r.Siret = d->SIRET;
    return r;
}

// An empty answer means success, any other text is what the user is to read. On refusal two texts
// are built: the log gets the label with the component's complete message, the user gets the
// shorter reason and its consequences. One arg call fills both markers of the last paragraph, so
// dossier 0042 is told about paie_0042 and dsn_0042.
QString TSourceTableauBord::CreerOuMajBasePaie(const QString &CodeDossier)
{
    TVeyClientSuperviseur &vey = Vey();
    if (vey.CreerOuMajBasePaie(CodeDossier, {}))
        return {};
    const QString libelle =
        u"Création ou mise à jour de la base de paie du dossier %1 impossible."_s.arg(CodeDossier);
    // The payroll part of the component can be null. The reason is then empty, so the label takes
    // its place for the user, and the log line holds the label alone.
    TVeyClientQELPaie *paie = vey.QELPaieVeyClient();
    const QString raison = paie ? paie->MessageErreur() : QString();
    QELLog::Signaler(libelle + (paie ? u' ' + paie->MessageErreurComplet() : QString()));
    // The component's reason names the base; what reads it stays unavailable until a collaborator who
    // may create and upgrade bases opens the dossier once.
    return (raison.isEmpty() ? libelle : raison) + u"\n"_s +
           u"Jusqu'à ce qu'un collaborateur qui a le droit d'administration ouvre ce dossier une fois, ce "
           "qui lit cette base est indisponible : les bulletins, les éditions et les outils de paie pour la "
           "base paie_%1, les déclarations DSN et leur suivi pour la base dsn_%1."_s.arg(CodeDossier);
}

TQELDataBase *TSourceTableauBord::BaseDossier(const QString &CodeDossier)
{
    return GetServeurQELPaie()->GetDossier(CodeDossier)->Base();
}

TQELDataBase *TSourceTableauBord::BaseCommune()
{
    // Passes null on when the server has no common base, so the caller has to test the result.
    TQELPaieDatabase *commune = GetServeurQELPaie()->BaseCPaieQEL();
    return commune ? commune->Base() : nullptr;
}

QStringList TSourceTableauBord::Periodes(int AdresseId, int &IndexEnCours)
{
    QStringList liste;
    // IndexEnCours is purely an output: the call fills the list and its return value replaces
    // whatever the caller had put there.
    IndexEnCours = TGestionPeriode::RemplirStringListPeriode(AdresseId, liste);
    return liste;
}

void TSourceTableauBord::MajEtatPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode)
{
    TGestionPeriode::MiseAJourDSB(CodeDossier, Periode);
    // A validation stopped before its DSN tracking records left validated payslips without them.
    TGestionBulletin::CompleterSuivisDsn(CodeDossier, AdresseId, Periode);
    // Comes last so that the rebuilt counters take in the period state and the tracking records
    // updated just before.
    TGestionPeriode::MajAVANCMENT_DOSSIER(CodeDossier, AdresseId);
}

QString TSourceTableauBord::PeriodeEnCoursDossier(int AdresseId)
{
    return TGestionAD::PeriodeEnCoursDossier(AdresseId);
}

QString TSourceTableauBord::ObstacleValidationPeriode(const QString &CodeDossier, int AdresseId,
                                                      const QString &Periode)
{
    return TGestionPeriode::ObstacleValidationPeriode(CodeDossier, AdresseId, Periode);
}

void TSourceTableauBord::ValiderPeriode(const QString &CodeDossier, int AdresseId, const QString &Periode)
{
    TGestionPeriode::ValiderPeriode(CodeDossier, AdresseId, Periode);
}

bool TSourceTableauBord::TravailProductionDemande(int AdresseId, const QString &Periode)
{
    return TGestionPeriode::TravailProductionDemande(AdresseId, Periode);
}

// Turns the GED's document ids into a set of numbers. An id that is not a whole number is skipped
// and repeats merge: "12", "12" and "abc" give {12}. The set is also empty when the GED is not
// connected or its query raises.
QSet<int> TSourceTableauBord::ContratsGeneres(const QString &CodeDossier)
{
    QSet<int> r;
    TVeyClientSuperviseur &vey = Vey();
    if (!vey.ConnecteGED())
        return r;
    try {
        for (const QString &id : vey.RecupererDocumentCritereCTTQELPAIE(CodeDossier, u"CONTRAT"_s)) {
            bool ok = false;
            const int n = id.toInt(&ok);
            if (ok)
                r.insert(n);
        }
    } catch (const std::exception &e) {
        // The grid still shows; only the generated-contract marks are missing, and the log says why.
        QELLog::Signaler(u"Contrats générés du dossier %1 illisibles : %2"_s.arg(CodeDossier, MessageDe(e)));
    }
    return r;
}

TLigneSuiviDsn LigneSuiviDsn(const TEntDSD &Entite)
{
    TLigneSuiviDsn l;
    l.Id = int(Entite.Id());
    l.Etat = Entite.Etat();
    l.IdDsn = int(Entite.IdDsn());
    l.IdEtab = int(Entite.IdEtab());
    l.IdCtt = int(Entite.IdCtt());
    l.IdEvt = int(Entite.IdEvt());
    l.Nature = Entite.NatureDsn();
    l.Commentaire = Entite.Commentaire();
    l.Visualisee = Entite.Visualisee();
    l.CodeChamp = Entite.CodeChampDsn();
    l.CodeType = Entite.CodeTypeDsn();
    // The three labels are read separately, so one unknown code does not cost the line its other
    // labels. CodeType and CodeChamp serve as fallbacks below and must be set before this point.
    l.LibNature = LibelleOuCode([&] { return Entite.LibNatureDsn(); }, Entite.CodeNatureDsn());
    l.LibType = LibelleOuCode([&] { return Entite.LibTypeDsn(); }, l.CodeType);
    l.LibChamp = LibelleOuCode([&] { return Entite.LibChampDsn(); }, l.CodeChamp);
    return l;
}

QList<TLigneSuiviDsn> TSourceTableauBord::SuivisDsn(const QString &CodeDossier, const QString &Periode)
{
    QList<TLigneSuiviDsn> r;
    const auto q = TGestionDSD::GetEnregsDernieresDSNs(CodeDossier, Periode, -1, -1, -1, 0, dsdcNonDefini,
                                                       dsdtNonDefini);
    if (!q)
        return r;
    // The entity is built on the query's current row and turned into a line of plain fields before
    // Next moves the cursor.
    for (q->First(); !q->Eof(); q->Next())
        r.append(LigneSuiviDsn(TEntDSD(q.get())));
    return r;
}

bool TSourceTableauBord::EstVisualisee(const QString &CodeDossier, int Id)
{
    return TGestionDSD::EstVisualisee(CodeDossier, Id);
}

void TSourceTableauBord::AjouterSyntheseVersements(const QString &CodeDossier, int Id)
{
    TGestionDSD::AjouterSyntheseVersementsOPS(CodeDossier, Id);
}

bool TSourceTableauBord::VerifierArretTravail(const QString &CodeDossier, int AdresseId,
                                              const QString &Periode, const TLigneSuiviDsn &Suivi,
                                              const TDataSet &Evenement)
{
    return TGestionDsnCom::GetInstance()->VerifierSiDsnAtCorrect(
        Evenement, AdresseId, Suivi.IdDsn, GetServeurQELPaie()->GetSchemaDsn(CodeDossier), CodeDossier,
        Periode);
}

// Progress is recorded before the DSN environment closes, because counting the AT declarations
// goes through the same TGestionDsnCom instance.
void TSourceTableauBord::FermerDossier(const QString &CodeDossier, int AdresseId)
{
    ::TraiterAvancementProduction(CodeDossier, TGestionAD::PeriodeEnCoursDossier(AdresseId));
    TGestionDsnCom::GetInstance()->FermerDossier(AdresseId);
}

void TraiterAvancementProduction(const QString &CodeDossier, const QString &Periode)
{
    // Without a period there is nothing to record, and leaving here avoids calling the component
    // at all.
    if (Periode.isEmpty())
        return;
    // Vey() raises when the component is absent, so even this first call belongs inside the try
    // for the failure to end in the log.
    try {
        const auto proxy = Vey().RecupererDossierComplet(CodeDossier);
        if (!proxy)
            return;
        TypeIDossier d;
        ConvertirDossier(*proxy, d);
        const qint64 adrId = d.AdrId.toLongLong();
        TGestionPeriode::MajAVANCMENT_DOSSIER(CodeDossier, adrId);
        // The month's figures go to the client component's production progress.
        TVeyClientSuperviseur &vey = Vey();
        TAvancementProduction production(CodeDossier, Periode, *GetServeurQELPaie()->GetDossier(CodeDossier));
        production.Siret = proxy->SIRET();
        // The lambda captures local variables and parameters by reference. It is valid only within
        // this block, so production must not outlive it or hand the callback on for later use.
        production.CompterDsnAt = [&](int &NbDsnAt, int &NbDsnAtAcc) {
            return TGestionDsnCom::GetInstance()->CompterDsnAt(adrId,
                                                               GetServeurQELPaie()->GetSchemaDsn(CodeDossier),
                                                               CodeDossier, Periode, NbDsnAt, NbDsnAtAcc);
        };
        // The values go by position: collaborator code, password, address, base. With no
        // collaborator signed in the code is sent empty and the others keep their places.
        production.Envoyer({vey.Collab() ? vey.Collab()->Code() : QString(), vey.MotDePasse(),
                            vey.GetAdresseVey(), vey.GetBaseVey()});
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Avancement de production du dossier %1 (%2) non enregistré : %3"_s.arg(
            CodeDossier, Periode, MessageDe(e)));
    }
}

// --- main window -----------------------------------------------------------------------------------

TQELDataBase *TSourceSuperviseur::BaseSuperviseur()
{
    TCSuperviseur *sup = GetServeurQELPaie()->BaseCSuperviseur();
    return sup ? sup->Base() : nullptr;
}

QList<TDossierListe> TSourceSuperviseur::Dossiers(bool Portefeuille)
{
    QList<TDossierListe> r;
    // The callback appends to the local list, which is returned right after, so the walk has to be
    // finished when ParcourirDossiers returns. Three fields of each dossier are kept.
    Vey().ParcourirDossiers(Portefeuille, [&r](TypeIDossier &&D) {
        r.append({D.AdrId.toInt(), D.Code, D.Nom});
    });
    return r;
}

bool DossierEnRestauration(const QString &CodeDossier)
{
    QString valeur;
    TGestionRestauration::RecupValeurAccesRestau(CodeDossier, valeur);
    // Any value other than exactly "1", including an empty one, counts as unlocked.
    return valeur == u"1"_s;
}

// Does more than answer a question: it first resumes a pending restoration, then settles three
// kinds of overdue work. Each of the three has its own try, so one failure stops neither the next
// nor the answer; an exception from the resumption itself does reach the caller. The lock is read
// last, so the answer describes the dossier after all this.
bool TSourceSuperviseur::RestaurationEnCours(const QString &CodeDossier)
{
    CommandesSauvegarde::ReprendreRestauration(CodeDossier);
    // A period's change committed in the dossier whose progress rows could not follow: completed on
    // opening.
    try {
        TGestionPeriode::TerminerAvancementDu(CodeDossier);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Mise à jour de l'avancement dû du dossier %1 impossible : %2"_s.arg(
            CodeDossier, QString::fromUtf8(e.what())));
    }
    // The declarations whose DSN records were deleted while the DSN module could not delete them.
    try {
        TGestionDSD::SolderSuppressionsDues(CodeDossier);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Suppression des déclarations DSN dues du dossier %1 impossible : %2"_s.arg(
            CodeDossier, QString::fromUtf8(e.what())));
    }
    // The documents a payslip validation filed and never wrote back (killed inside its transaction).
    try {
        TGestionBulletin::SolderClassementsDus(CommandesBulletins::ContexteCycle(CodeDossier));
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Retrait des documents GED non rattachés du dossier %1 impossible : %2"_s.arg(
            CodeDossier, QString::fromUtf8(e.what())));
    }
    return DossierEnRestauration(CodeDossier);
}

QString TSourceSuperviseur::PeriodeEnCoursDossier(const QString &CodeDossier)
{
    return TGestionAD::PeriodeEnCoursDossier(CodeDossier);
}

void TSourceSuperviseur::RecompterAvancement(const QString &CodeDossier, int AdresseId)
{
    TGestionPeriode::MajAVANCMENT_DOSSIER(CodeDossier, AdresseId);
}

// The leading :: is essential: without it the name would resolve to this method, which would call
// itself without end.
void TSourceSuperviseur::TraiterAvancementProduction(const QString &CodeDossier, const QString &Periode)
{
    ::TraiterAvancementProduction(CodeDossier, Periode);
}

QString TSourceSuperviseur::UrlAssistance()
{
    // The support form's address comes from the support service, which this installation lacks:
    // nothing opens.
    return {};
}

QString TSourceSuperviseur::UrlDossier(const QString &CodeDossier)
{
    TVeyClientSuperviseur &vey = Vey();
    // The connection is attempted before its object is read, and that object is still tested for
    // null. Either failure gives an empty address.
    if (!vey.ConnecterCorvane() || !vey.ConnexionCorvane())
        return {};
    return vey.ConnexionCorvane()->GenereSessionDossier(CodeDossier);
}

// The multi-argument form of arg replaces the markers in one pass, so a name containing "%2" is
// not expanded a second time. Without a collaborator the text starts at " sur ".
QString TSourceSuperviseur::InfosConnexion()
{
    TVeyClientSuperviseur &vey = Vey();
    const auto &collab = vey.Collab();
    const QString identite =
        collab ? u"%1 - %2 %3"_s.arg(collab->Code(), collab->Prenom(), collab->Nom()) : QString();
    return u"%1 sur %2 dans %3   Cabinet : %4"_s.arg(identite, vey.GetAdresseVey(), vey.GetBaseVey(),
                                                     vey.CodeCabinetEnCours());
}

QString TSourceSuperviseur::CodeCollaborateur()
{
    const auto &collab = Vey().Collab();
    return collab ? collab->Code() : QString();
}

// Position alone tells these five values apart, so their order must not change. A missing
// collaborator leaves an empty string in second place instead of shifting the rest.
QStringList TSourceSuperviseur::ParametresServiceCalcul()
{
    TVeyClientSuperviseur &vey = Vey();
    return {vey.CodeCabinetEnCours(), vey.Collab() ? vey.Collab()->Code() : QString(), vey.MotDePasse(),
            vey.GetAdresseVey(), vey.GetBaseVey()};
}

// The launch code is checked with the component. An unknown code gives the same empty answer as no
// code, and a known one comes back as the component writes it.
QString TSourceSuperviseur::DossierDeLancement()
{
    const QString code = TParamLancement::GetCodeDossier();
    if (code.isEmpty())
        return {};
    const auto d = DossierComplet(code);
    return d ? d->Code : QString();
}

TVueDossier *TSourceSuperviseur::CreerVueDossier(const QString &CodeDossier,
                                                 const QString &RacineBaseRegistre)
{
    // The caller receives ownership of the view. Views made here share one dashboard source, which
    // suits TSourceTableauBord since it has no fields.
    auto *vue = new TFrameSuperviseurDossier(FTableauBord, RacineBaseRegistre, CodeDossier);
    // The payslip entries come before the DSN ones in the employees grid's menu.
    CommandesBulletins::Brancher(*vue);
    new TCommandesDsnTableauBord(*vue);
    CommandesEditions::Brancher(*vue);
    CommandesContrats::Brancher(*vue);
    CommandesDocuments::Brancher(*vue);
    CommandesImportDsn::Brancher(*vue);
    CommandesVirements::Brancher(*vue);
    CommandesCompta::Brancher(*vue);
    CommandesSauvegarde::Brancher(*vue);
    CommandesPersonnalisation::Brancher(*vue);
    return vue;
}

// --- portal --------------------------------------------------------------------------------------

TPortailCollaborateur::TPortailCollaborateur() = default;
// Defaulted here because the header only declares TQELCorvaneBase: unique_ptr needs the complete
// type to delete it.
TPortailCollaborateur::~TPortailCollaborateur() = default;

bool TPortailCollaborateur::Connecter(const QString &CodeCollab, const QString &MdpCollab,
                                      const QString &Base, const QString &Hote)
{
    try {
        // The wrapper is created on the first attempt and kept even if the sign-in is refused, so
        // a retry reuses it.
        if (!FPortail)
            FPortail = std::make_unique<TQELCorvaneBase>();
        // The wrapper takes the host before the base, the reverse of this method's own parameters.
        // Both are strings, so the compiler would not notice a swap.
        return FPortail->Connecter(CodeCollab, MdpCollab, Hote, Base);
    } catch (const std::exception &e) {
        QELLog::Signaler(u"Portail collaborateur indisponible : "_s + MessageDe(e));
        return false;
    }
}

// Empty until Connecter has created the wrapper. The test covers its existence only, not whether
// the sign-in succeeded.
QString TPortailCollaborateur::GenereSessionCollab(const QString &CodeCollab)
{
    return FPortail ? FPortail->GenereSessionCollab(CodeCollab) : QString();
}
