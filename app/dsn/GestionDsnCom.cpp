/*
 * Runs the DSN module for the rest of the program behind one shared object. Preparer sets up the
 * common settings at the first request, then one environment per dossier address, holding the
 * payroll service, its cache and the declarations already loaded. Requests to show, delete, check,
 * count or update declarations go through Preparer and then work on that environment, until
 * FermerDossier or Liberer drops it. Windows, messages and parameters are replaceable callbacks
 * given defaults in the constructor. InstallerModuleDsn connects the core's deletion and contract
 * lookups to the same object.
 */
#include "app/dsn/GestionDsnCom.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "base/QELLog.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/service/ClassementDsnGed.h"
#include "bridge/service/ServiceQelPaieCT.h"
#include "core/ConfigSuperviseur.h"
#include "core/ControlesDSD.h"
#include "core/GestionDSD.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "dal/QelTableVersionBase.h"
#include "dsn/activite/FormSaisieActivitePartielle.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/FonctionsDsn.h"
#include "dsn/declaration/FormDetailDsn.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/messages/QelMessageDlg.h"

#include <QDesktopServices>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The holder is a function-local static, so it exists from its first use. It may be empty:
// GetInstance fills it and Liberer empties it again.
std::unique_ptr<TGestionDsnCom> &Instance()
{
    static std::unique_ptr<TGestionDsnCom> instance;
    return instance;
}

QString Cle(qint64 AdrId)
{
    return QString::number(AdrId);
}

// The defaults of the program: the installation's folders, the server singleton and its front end.
TParametresModuleDsn ParametresProgramme()
{
    TParametresModuleDsn p;
    p.RepMQT = GetConfigSuperviseur()->RepEtat();
    TServeurQELPaie *serveur = GetServeurQELPaie();
    const TQELBddConnexion cnx = serveur->ConnexionServeurDossiers();
    // The port is added only when it is positive: host "db" with port 3307 gives "db:3307", and
    // with port 0 just "db".
    p.Serveur = cnx.Port > 0 ? cnx.Hote + u':' + QString::number(cnx.Port) : cnx.Hote;
    p.Utilisateur = cnx.Utilisateur;
    p.MotDePasse = cnx.MotDePasse;
    p.SchemaCommun = serveur->NomsBases().CPaieQel;
    p.BaseSuperviseur = serveur->BaseCSuperviseur() ? serveur->BaseCSuperviseur()->Base() : nullptr;
    p.Frontal = serveur->DllVey();
    // The front end may be absent, and so may its collaborator. The collaborator code and password
    // then stay empty instead of being read through a null pointer.
    if (p.Frontal) {
        p.CodeCollaborateur = p.Frontal->Collab() ? p.Frontal->Collab()->Code() : QString();
        p.MdpCollaborateur = p.Frontal->MotDePasse();
    }
    return p;
}

// The structure files of the DSN kind of base, as the common payroll base keeps them. The data-access
// component builds the dossier's DSN base from its own structure; a common base without them (or none
// open) gives empty names, noted in the log.
void FichiersStructureDsn(QString &FichierIni, QString &FichierSql)
{
    // Emptied before the first return, so that a program without an open common base gets empty
    // names and not the caller's earlier values.
    FichierIni.clear();
    FichierSql.clear();
    TQELPaieDatabase *commun = GetServeurQELPaie()->BaseCPaieQEL();
    if (!commun)
        return;
    try {
        TQelTableVersionBase lecteur(commun->Base(), TConfigSuperviseur::RepertoireTempQELPaie());
        lecteur.GetFichierStructureQelSql(tbDsn, FichierIni, FichierSql);
    } catch (const std::exception &E) {
        // An installation whose common base keeps no DSN structure works without it: the DSN base is
        // then not compared with a structure file. Nothing the user did or can mend, so a trace line
        // rather than the error log's.
        QELLog::Ecrire(
            u"TInternalGestionDsnCom"_s,
            u"fichiers de structure DSN absents (%1) : la base DSN n'est pas comparée à sa structure"_s.arg(
                QString::fromUtf8(E.what())));
    }
}

} // namespace

void TListeLigneActivitePartielle::Ajouter(const QString &Nir, const QString &Nom, const QString &Prenom,
                                           const QString &Csp, double TxHoraire, double NbHeure, double Duree,
                                           double Quot, const QString &Amenagement)
{
    // The fields are filled by position: the arrangement form, last among the parameters, goes
    // fifth here, ahead of the four figures. The figures are all doubles, so the compiler would
    // not notice two of them exchanged.
    FListe.append({Nir, Nom, Prenom, Csp, Amenagement, TxHoraire, NbHeure, Duree, Quot});
}

// --- environment ---------------------------------------------------------------------------------------

TEnvironnementDossier::TEnvironnementDossier(qint64 AdrId, const TParametresModuleDsn &P,
                                             bool AutoriserMajControleDsn, bool GenererUnFichierParDecl,
                                             const QString &NomSchemaDossier, const QString &IniDossier,
                                             const QString &StructDossier, const TCabinet &Cabinet,
                                             const TCollaborateur &Collaborateur, const QString &CodeDossier,
                                             const QString &Periode)
    : FAdrId(AdrId)
    , FPeriode(Periode)
    , FClientEdition(std::make_unique<TClientEditionDsn>(CodeDossier, Periode, P.BaseSuperviseur, P.Frontal))
{
    // The service takes the dossier's address id in decimal as its current dossier code. It connects
    // with its own client library: the installation's server on this host goes by its socket, checked,
    // as the program's own connections do.
    auto service = TServiceQelPaieCT::CreateMySql(
        P.RepMQT, AutoriserMajControleDsn, GenererUnFichierParDecl,
        TQELBddConnexion::AdresseDirecte(P.Serveur), P.SchemaCommun, NomSchemaDossier, P.Utilisateur,
        P.MotDePasse, IniDossier, StructDossier, &Cabinet, &Collaborateur, Cle(AdrId), FClientEdition.get());
    // The cache takes the service over, hence release. The service keeps using the filing client
    // by plain pointer, which is why the environment owns that client and destroys it last.
    FCache = std::make_unique<TCacheQelPaie>(service.release(), true);
    // The declaration window's title names the dossier by its code.
    FCache->SetCodeDossierEnCours(CodeDossier);
}

// Takes a ready-made service and client in place of those built from the parameters. The period
// comes from the client, and stays empty when there is none.
TEnvironnementDossier::TEnvironnementDossier(qint64 AdrId, std::unique_ptr<TServiceQelPaieAbstrait> Service,
                                             std::unique_ptr<TClientEditionDsn> ClientEdition)
    : FAdrId(AdrId)
    , FClientEdition(std::move(ClientEdition))
    , FCache(std::make_unique<TCacheQelPaie>(Service.release(), true))
{
    if (FClientEdition)
        FPeriode = FClientEdition->Periode();
}

TEnvironnementDossier::~TEnvironnementDossier()
{
    // The declarations and the cache (with its service) go before the filing client the service names.
    FListeDsns.clear();
    FCache.reset();
    FClientEdition.reset();
}

TServiceQelPaieAbstrait *TEnvironnementDossier::Service() const
{
    return FCache->Service();
}

// Gives back the object already loaded for this id, or loads and keeps it. Callers therefore share
// one object per declaration and see each other's changes. The list owns it, so the pointer must
// not be used once the environment is gone. When loading throws, nothing is added and the next
// call tries again.
TDsnDossier *TEnvironnementDossier::TrouverDsn(qint64 Id)
{
    for (const auto &d : FListeDsns)
        if (d->Id() == Id)
            return d.get();
    FListeDsns.push_back(Service()->RecupDsnDossier(Id));
    return FListeDsns.back().get();
}

// --- facade --------------------------------------------------------------------------------------------

TGestionDsnCom::TGestionDsnCom() = default;
TGestionDsnCom::~TGestionDsnCom() = default;

// Creates the module at the first call, and again at the first call after Liberer, which then
// starts without any dossier environment.
TGestionDsnCom *TGestionDsnCom::GetInstance()
{
    if (!Instance())
        Instance() = std::make_unique<TInternalGestionDsnCom>();
    return Instance().get();
}

// Destroys the module with its environments, so services, caches and declarations obtained from it
// earlier must no longer be used.
void TGestionDsnCom::Liberer()
{
    Instance().reset();
}

TInternalGestionDsnCom::TInternalGestionDsnCom()
{
    // The function is stored, not called: the server and configuration are read at the first
    // Preparer, and a caller can replace it until then.
    Parametres = ParametresProgramme;
    // The window lives within this call, while the service its two report callbacks hold belongs
    // to the dossier's environment, which has to stay open meanwhile.
    FenetreDsn = [](TCacheQelPaie &Cache, TDsnDossier &Dsn, const QString &Nom) {
        TFormDetailDsn fenetre;
        fenetre.setObjectName(Nom);
        // The window's reports open in the payroll service's preview.
        if (TServiceQelPaieAbstrait *service = Cache.Service()) {
            fenetre.AfficherEditionsFichiers = [service](const QList<QPair<QString, QString>> &Editions) {
                QList<TParamEdition> liste;
                for (const auto &[titre, fichier] : Editions)
                    liste.append(TParamEdition::Create(titre, fichier, QString(), 0));
                service->AfficherEditions(liste, false);
            };
            fenetre.AfficherEditionFichier = [service](const QString &Titre, const QString &Fichier) {
                service->AfficherEdition(Titre, Fichier, QString(), 0);
            };
        }
        fenetre.AfficherFeuille(&Cache, &Dsn, true);
    };
    ChoixEtablissement = [](const QStringList &Libelles, QString &Choix) {
        return TFormChoixListe::AfficherFeuille(Libelles, Choix, u"Choix d'un établissement"_s, false);
    };
    // An empty result stands for a missing base as well as an unknown code. The annual report's
    // establishment list then falls back on the establishment's own display label.
    NomEtablissement = [](const QString &CodeDossier, const QString &Code) -> QString {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        TQELPaieDatabase *base = serveur ? serveur->GetDossier(CodeDossier) : nullptr;
        if (!base)
            return {};
        const auto q = base->CreerQuery(
            u"SELECT ETAB_LIBELLE FROM ETABLISSEMENT WHERE ETAB_MATRICULE = :CODE"_s, {{u"CODE"_s, Code}});
        return q->IsEmpty() ? QString() : q->FieldByName(u"ETAB_LIBELLE"_s)->AsString();
    };
    // The reports open in the payroll service's preview, which files them through the client.
    AfficherEditions = [this](const QList<TParamEdition> &Editions, bool EclaterDansGed,
                              TClientEditionDsn &Client) {
        // The callback is given the filing client but needs the service, so it looks for the
        // environment owning that very client, by address. A client that belongs to no open
        // environment shows nothing.
        for (const auto &[cle, env] : FListeEvtDossier.asKeyValueRange())
            if (env && env->ClientEdition() == &Client) {
                env->Service()->AfficherEditions(Editions, EclaterDansGed);
                return;
            }
    };
    Avertir = [](const QString &Message) { QelMessageDlg::Afficher(Message, mtWarning, {mbOK}, 0, mrOk); };
}

TInternalGestionDsnCom::~TInternalGestionDsnCom() = default;

TEnvironnementDossier *TInternalGestionDsnCom::Environnement(qint64 AdrId) const
{
    // An unknown address gives a default, empty shared pointer, hence null here. The map keeps the
    // ownership of what is returned.
    return FListeEvtDossier.value(Cle(AdrId)).get();
}

std::unique_ptr<TEnvironnementDossier>
TInternalGestionDsnCom::EnvironnementParDefaut(qint64 AdrId, const QString &Schema,
                                               const QString &CodeDossier, const QString &Periode)
{
    QString ini, sql;
    FichiersStructureDsn(ini, sql);
    // FCabinet and FCollaborateur are dereferenced here, so Preparer must have created them before
    // it asks for an environment.
    return std::make_unique<TEnvironnementDossier>(AdrId, FParametres, FControleurAutoriserMiseAJour, true,
                                                   Schema, ini, sql, *FCabinet, *FCollaborateur, CodeDossier,
                                                   Periode);
}

// Every dossier request starts here. The first call reads the parameters and creates the objects
// shared by the dossiers; the first call for an address creates its environment. Schema, code and
// period are used for that creation alone: a later call for the same address gets the existing
// environment, whatever period it passes, until FermerDossier removes it.
TEnvironnementDossier &TInternalGestionDsnCom::Preparer(const QString &Schema, const QString &CodeDossier,
                                                        const QString &Periode, qint64 AdrId)
{
    // Done once per module, before the first environment, because the default environment is built
    // from these parameters and objects. A new front-end login is therefore not picked up until
    // the module is released and made again.
    if (!FCommunInitialise && !FCabinet) {
        FParametres = Parametres ? Parametres() : TParametresModuleDsn();
        FControleurAutoriserMiseAJour = true;
        FCabinet = std::make_unique<TCabinet>();
        FCabinet->SetValidationVersementAuto(true);
        FCollaborateur = std::make_unique<TCollaborateur>();
        FCollaborateur->SetCode(FParametres.CodeCollaborateur);
        FCollaborateur->SetMdp(FParametres.MdpCollaborateur);
        FCommunInitialise = true;
    }
    const QString cle = Cle(AdrId);
    if (!FListeEvtDossier.contains(cle)) {
        std::unique_ptr<TEnvironnementDossier> env =
            CreerEnvironnement ? CreerEnvironnement(AdrId, Schema, CodeDossier, Periode)
                               : EnvironnementParDefaut(AdrId, Schema, CodeDossier, Periode);
        // A null environment is not stored, so the request fails below with a message and the next
        // one tries the creation again.
        if (env)
            FListeEvtDossier.insert(cle, std::shared_ptr<TEnvironnementDossier>(std::move(env)));
    }
    TEnvironnementDossier *env = Environnement(AdrId);
    if (!env)
        throw Exception(u"Ce dossier n'a pas été correctement initialisé."_s);
    return *env;
}

void TInternalGestionDsnCom::AfficherDsn(const QString &Schema, const QString &CodeDossier,
                                         const QString &Periode, qint64 AdrId, qint64 DsnId,
                                         const std::function<void()> &SurFermetureFenetre)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    TDsnDossier *dsn = env.TrouverDsn(DsnId);
    // The window's object name carries both ids: address 12 and declaration 345 give
    // "FenetreDsn_12_345".
    if (FenetreDsn)
        FenetreDsn(*env.Cache(), *dsn, Conversions::Format(u"FenetreDsn_%d_%d"_s, {AdrId, DsnId}));
    // Called after the window callback returns, and also when no window callback is set. An
    // exception from the window skips it.
    if (SurFermetureFenetre)
        SurFermetureFenetre();
}

void TInternalGestionDsnCom::SupprimerDsn(const QString &Schema, const QString &CodeDossier,
                                          const QString &Periode, qint64 AdrId, qint64 DsnId)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    // Presence is checked first, so that deleting a declaration that is not stored does nothing,
    // where loading it could fail.
    if (env.Service()->PresenceDsn(DsnId))
        env.Service()->SupprimerDsn(*env.TrouverDsn(DsnId));
}

std::unique_ptr<TDeclarationContrat>
TInternalGestionDsnCom::RecupDeclarationContratParIndex(const QString &Schema, const QString &CodeDossier,
                                                        const QString &Periode, qint64 ContratId,
                                                        qint64 AdrId, qint64 DsnId)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    return env.Service()->RecupDeclarationContratParIndex(ContratId, DsnId);
}

void TInternalGestionDsnCom::FermerDossier(qint64 AdrId)
{
    // Destroys the dossier's service, cache and loaded declarations, so references to them end
    // here. The next request builds a new environment with the schema and period it passes. An
    // unknown address changes nothing.
    FListeEvtDossier.remove(Cle(AdrId));
}

void TInternalGestionDsnCom::ObtenirResultCtrl(const QString &Schema, const QString &CodeDossier,
                                               const QString &Periode, qint64 AdrId, qint64 DsnId,
                                               qint64 &NbErreurs, qint64 &NbAverts)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    // The order matters: the check runs first, then the cached results are dropped, then they are
    // read again. Without the middle step, the counts could come from an earlier check. The
    // caller's counters are reset after the check, so a check that throws leaves them as they
    // were.
    env.Service()->ControlerDsn(*env.TrouverDsn(DsnId));
    env.Cache()->InvaliderResultatsCtrl(DsnId);
    NbErreurs = 0;
    NbAverts = 0;
    const auto *resultats = env.Cache()->GetResultatsCtrl(DsnId);
    for (int i = 0; i < resultats->Count(); ++i) {
        const TResultatCtrl *r = resultats->Items(i);
        // Counted as the declaration window counts them, so that the dashboard's comment and the
        // window agree.
        if (FonctionsDsn::ResultatEmetteur(r->Segment()))
            continue;
        // A result of another type counts in neither total, so the two can add up to less than the
        // number of results.
        if (r->TypeMsg() == TResultatCtrl::Erreur)
            ++NbErreurs;
        else if (r->TypeMsg() == TResultatCtrl::Avertissement)
            ++NbAverts;
    }
}

QList<ActivitePartielle::TLigneSalarie> TListeLigneActivitePartielle::LignesSalarie() const
{
    QList<ActivitePartielle::TLigneSalarie> lignes;
    for (const TLigneActivitePartielle &l : FListe)
        lignes.append(ActivitePartielle::TLigneSalarie(l.SalCodeNir, l.SalNom, l.SalPrenom, l.SalCsp,
                                                       l.DisTxHoraire, l.DisNbheures, l.DisDureeContract,
                                                       l.Quotite, l.DisFormeAmenagement));
    return lignes;
}

void TInternalGestionDsnCom::AfficherActivitePartielle(const TListeLigneActivitePartielle &Liste,
                                                       const QString &NomFichier,
                                                       const QString &BddDossierSchema,
                                                       const QString &CodeDossier, const QString &Periode,
                                                       int AdrId)
{
    TEnvironnementDossier &env = Preparer(BddDossierSchema, CodeDossier, Periode, AdrId);
    // The window works on a local copy of the lines, so the caller's list stays as it was
    // computed.
    QList<ActivitePartielle::TLigneSalarie> lignes = Liste.LignesSalarie();
    TFormSaisieActivitePartielle form;
    form.ButtonOk()->setDefault(true);
    // The report button is connected only when there is a filing client, since the callback
    // dereferences it. It holds the environment by reference, so the dossier must stay open while
    // the window is.
    if (AfficherEditions && env.ClientEdition())
        form.AfficherEdition = [this, &env](const QString &Fichier, const QString &Titre) {
            AfficherEditions({TParamEdition{Titre, Fichier, QString(), 0}}, false, *env.ClientEdition());
        };
    if (FenetreActivitePartielle)
        FenetreActivitePartielle(form, *env.Cache(), lignes, NomFichier);
    else
        form.AfficherFeuille(env.Cache(), &lignes, NomFichier, true);
}

// Prints one annual pay report per employee of one establishment. The establishment is taken
// directly when it is alone, otherwise chosen; its tax offset for the year decides which months
// count. Employees are gathered from those months' declarations and their replacements, then each
// report is created separately, so that one failure does not stop the others. Reports are shown
// first and failures named after.
void TInternalGestionDsnCom::AfficherRemunerationAnnuelle(const QString &BddDossierSchema,
                                                          const QString &CodeDossier, const QString &Periode,
                                                          int AdrId, int Annee)
{
    TEnvironnementDossier &env = Preparer(BddDossierSchema, CodeDossier, Periode, AdrId);
    TServiceQelPaieAbstrait &service = *env.Service();
    TCacheQelPaie &cache = *env.Cache();

    auto *etablissements = cache.Etablissements();
    TEtablissement *etab = nullptr;
    if (etablissements->Count() == 1) {
        etab = etablissements->Items(0);
    } else {
        // The establishments of one company carry its corporate name: each is named by its own name
        // too, where it has another, so that no two read the same.
        QStringList libelles;
        for (int i = 0; i < etablissements->Count(); ++i) {
            const TEtablissement &e = *etablissements->Items(i);
            const QString nom =
                NomEtablissement ? NomEtablissement(CodeDossier, e.Code()).trimmed() : QString();
            // For example, code E2, name "Atelier Nord" and corporate name "Exemple" read "E2 -
            // Atelier Nord (Exemple)". A name that is blank or equal to the corporate name adds
            // nothing, so the plain label is kept.
            libelles << (nom.isEmpty() || nom == e.Rs().trimmed()
                             ? e.LibAffichage()
                             : u"%1 - %2 (%3)"_s.arg(e.Code(), nom, e.Rs()));
        }
        QString choix;
        if (!ChoixEtablissement || !ChoixEtablissement(libelles, choix))
            return;
        // The choice comes back as text, and labels stand in the order of the establishments, so
        // its position finds the establishment. Two equal labels would both lead to the first.
        const qsizetype n = libelles.indexOf(choix);
        if (n >= 0)
            etab = etablissements->Items(int(n));
    }
    // Reached with null when the chosen text matches no label; the report is then dropped without
    // a message.
    if (!etab)
        return;

    // Stays at this value when the establishment has no row for the year, in which case retenue
    // accepts every declaration the service returned for it.
    TEtablissementMillesime::TDecalageFiscal decalage = TEtablissementMillesime::dfSans;
    {
        const auto millesimes = service.RecupEtablissementMillesimes(etab->Id());
        for (int i = 0; i < millesimes->Count(); ++i)
            if (millesimes->Items(i)->Annee() == Annee) {
                decalage = millesimes->Items(i)->DecalageFiscal();
                break;
            }
    }

    const auto dsns = service.RecupDsnDossiersAnnee(Annee);
    // Tells whether a declaration's month counts. For 2024, dfConstant keeps December 2023 to
    // November 2024, dfAbandon December 2023 to December 2024, and dfAdoption January to November
    // 2024. Other values add no limit to what the service returned.
    auto retenue = [&](const TDsnDossier &D) {
        int a = 0, m = 0, j = 0;
        DateSerial::DecodeDate(D.DateMois(), a, m, j);
        const bool decembrePrecedent = a == Annee - 1 && m == 12;
        const bool annee = a == Annee;
        switch (decalage) {
        case TEtablissementMillesime::dfConstant:
            return decembrePrecedent || (annee && m <= 11);
        case TEtablissementMillesime::dfAbandon:
            return decembrePrecedent || annee;
        case TEtablissementMillesime::dfAdoption:
            return annee && m <= 11;
        default:
            return true;
        }
    };

    QList<TParamEdition> editions;
    // Shared by the months, so an employee declared in several of them gets one report, which
    // covers the whole year.
    QSet<qint64> salaries;
    // The employees whose report failed, each with the reason: said to the user, not dropped.
    QStringList echecs;
    for (int i = 0; i < dsns->Count(); ++i) {
        TDsnDossier *d = dsns->Items(i);
        // Only a declaration that replaces none starts a chain. Its replacements are skipped here
        // because the walk below reaches them from it, and the establishment, nature and month are
        // tested on this first one.
        if (d->DsnLieeId() != 0 || d->EtablissementId() != etab->Id() || d->Nature() != u"01"_s ||
            !retenue(*d))
            continue;
        // The employees of the chain's last declaration first, then those only an earlier one
        // declares: a replacement still being built, or refused, may leave out an employee whose
        // accepted declaration the report still counts.
        QList<qint64> chaine{d->Id()};
        // Follows the replacements forward, each one pointing to the declaration it replaces. If
        // 14 replaces 10 and 17 replaces 14, the chain becomes 17, 14, 10. An id already in the
        // chain ends the walk, so links that form a circle cannot run forever.
        for (TDsnDossier *x = d; x;) {
            const qint64 id = x->Id();
            x = dsns->Trouver([id](TDsnDossier *y) { return y->DsnLieeId() == id; });
            if (x && chaine.contains(x->Id()))
                break;
            if (x)
                chaine.prepend(x->Id());
        }
        QList<const TDeclarationSalarie *> declaresChaine;
        for (const qint64 id : std::as_const(chaine)) {
            auto *declares = cache.GetDeclarationsSalaries(id);
            for (int s = 0; s < declares->Count(); ++s)
                declaresChaine << declares->Items(s);
        }
        for (const TDeclarationSalarie *declareChaine : std::as_const(declaresChaine)) {
            const TDeclarationSalarie &declare = *declareChaine;
            const qint64 salarieId = declare.SalarieId();
            if (salaries.contains(salarieId))
                continue;
            // Marked before the report is tried, so an employee whose report fails is not tried
            // again for another month and is named once in the message.
            salaries.insert(salarieId);
            // The employee's record names him; a declaration built from the payroll has none, and
            // names him itself.
            QString libSalarie = declare.LibAffichage();
            auto *tous = cache.Salaries();
            for (int k = 0; k < tous->Count(); ++k)
                if (tous->Items(k)->Id() == salarieId)
                    libSalarie = tous->Items(k)->LibAffichage();
            try {
                TParamEdition e;
                e.Fichier = service.CreerEditionRemunerationAnnuelle(*etab, salarieId, Annee);
                e.Nom = u"Rémunérations annuelles "_s + QString::number(Annee) + u' ' + libSalarie + u' ' +
                        etab->LibAffichage();
                // Identifies the report by establishment and employee: ids 3 and 25 give
                // "ETA_ID=3;SAL_ID=25".
                e.Criteres = Conversions::Format(u"ETA_ID=%d;SAL_ID=%d"_s, {etab->Id(), salarieId});
                e.Type = 1;
                editions.append(e);
            } catch (const std::exception &x) {
                // The others are still shown; this one is named with its reason.
                echecs << u"%1 : %2"_s.arg(libSalarie.trimmed(), QString::fromUtf8(x.what()));
            }
        }
    }
    // The reports that succeeded are shown before the failures are named. After a failure message
    // the method returns, so the user is not also told that there was nothing to print.
    if (!editions.isEmpty() && AfficherEditions)
        AfficherEditions(editions, true, *env.ClientEdition());
    if (!echecs.isEmpty()) {
        if (Avertir)
            Avertir((editions.isEmpty() ? u"Aucune rémunération annuelle n'a pu être imprimée."_s
                                        : u"Certaines rémunérations annuelles n'ont pu être imprimées."_s) +
                    u"\n"_s + echecs.join(u'\n'));
        return;
    }
    // Nothing to print: the year's monthly declarations of the establishment are what is missing.
    if (editions.isEmpty() && Avertir)
        Avertir(u"Aucune information à imprimer\nAucune déclaration mensuelle de %1 ne déclare de salarié "
                "pour l'établissement %2."_s.arg(Annee)
                    .arg(etab->LibAffichage()));
}

namespace {

TDsnDossier &DsnTrouvee(TEnvironnementDossier &Env, qint64 DsnId)
{
    try {
        // Loading is tried first, so the presence query is made only after a failure, to tell a
        // missing declaration from another error.
        return *Env.TrouverDsn(DsnId);
    } catch (const std::exception &) {
        // A declaration that is not stored has the module's own message; any other failure its own.
        if (Env.Service()->PresenceDsn(DsnId))
            throw;
        throw Exception(Conversions::Format(u"Aucune DSN trouvée pour l'id %d"_s, {DsnId}));
    }
}

} // namespace

int TInternalGestionDsnCom::EtatDsn(const QString &Schema, const QString &CodeDossier, const QString &Periode,
                                    qint64 AdrId, qint64 DsnId)
{
    // Reads the object the environment keeps, so a state set through MajEtatDsn is seen without
    // reloading.
    return DsnTrouvee(Preparer(Schema, CodeDossier, Periode, AdrId), DsnId).Etat();
}

void TInternalGestionDsnCom::MajEtatDsn(const QString &Schema, const QString &CodeDossier,
                                        const QString &Periode, qint64 AdrId, qint64 DsnId, int Etat)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    // The state is checked before the declaration is loaded or changed, so a value outside the
    // list, such as 25, leaves both the object and the base alone.
    static const int etats[] = {10, 15, 20, 30, 40};
    if (std::find(std::begin(etats), std::end(etats), Etat) == std::end(etats))
        throw Exception(Conversions::Format(u"%d n'est pas un état de DSN correct."_s, {Etat}));
    TDsnDossier *dsn = &DsnTrouvee(env, DsnId);
    dsn->SetEtat(Etat);
    env.Service()->SauverDsnDossier(*dsn);
}

int TInternalGestionDsnCom::CodeEvenementMotif(int MotifDeb)
{
    static const QHash<int, int> table = {{1, 4},  {2, 9},  {3, 10}, {4, 11},   {5, 12},
                                          {6, 13}, {7, 14}, {9, 16}, {19, 119}, {99, 125}};
    // For example, reason 1 gives event code 4 and reason 19 gives 119. A reason without an entry,
    // such as 8, gives -1, which VerifierSiDsnAtCorrect turns into an exception.
    return table.value(MotifDeb, -1);
}

bool TInternalGestionDsnCom::VerifierSiDsnAtCorrect(const TDataSet &EnregEvt, qint64 AdrId, qint64 DsnId,
                                                    const QString &Schema, const QString &CodeDossier,
                                                    const QString &Periode)
{
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    const auto liste = env.Service()->RecupDeclarationArretsParDsnId(DsnId);
    // A declaration without any work stoppage has nothing to contradict the event, so it counts as
    // correct.
    if (liste->Count() == 0)
        return true;
    // Only the last stoppage in the list is compared; earlier ones do not affect the answer.
    const TDeclarationArretTravail *d = liste->Items(liste->Count() - 1);
    const int code = CodeEvenementMotif(Conversions::StrToInt(d->MotifDeb()));
    if (code < 0)
        throw Exception(u"Le motif de la déclaration arrêt de travail DSN est inconnu."_s);
    const QString djtp = QELDateHeure::ConvertirChaineBaseEnChaineDate(
        EnregEvt.FieldByName(u"EVTS_DATE_DERNIER_JOUR_TRAVAIL"_s)->AsString());
    const QString fin =
        QELDateHeure::ConvertirChaineBaseEnChaineDate(EnregEvt.FieldByName(u"EVTS_DATE_FIN"_s)->AsString());
    // The event code and both dates must agree. The dates are compared as text, so the conversion
    // from the base's form and DateTimeToStr have to write a day in the same way.
    return code == EnregEvt.FieldByName(u"ET_CODE"_s)->AsInteger() &&
           djtp == Conversions::DateTimeToStr(d->DateDjtp()) &&
           fin == Conversions::DateTimeToStr(d->DateFinPrev());
}

bool TInternalGestionDsnCom::CompterDsnAt(qint64 AdrId, const QString &Schema, const QString &CodeDossier,
                                          const QString &Periode, int &NbDsnAt, int &NbDsnAtAcc)
{
    NbDsnAt = 0;
    NbDsnAtAcc = 0;
    TEnvironnementDossier &env = Preparer(Schema, CodeDossier, Periode, AdrId);
    const auto liste = env.Service()->RecupDeclarationArrets();
    for (int i = 0; i < liste->Count(); ++i) {
        const TDeclarationArretTravail *d = liste->Items(i);
        const auto dsn = env.Service()->RecupDsnDossier(d->DsnId());
        // The declaration's month is written like the period, as in "202403", and stoppages of
        // other months are left out of both counters.
        if (Conversions::FormatDateTime(u"yyyymm"_s, dsn->DateMois()) != Periode)
            continue;
        // Reasons 4 and 6 go to the second counter and the other listed ones to the first. A
        // reason outside the cases, such as 99, is counted in neither.
        switch (Conversions::StrToInt(d->MotifDeb())) {
        case 4:
        case 6:
            ++NbDsnAtAcc;
            break;
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 9:
        case 19:
            ++NbDsnAt;
            break;
        default:
            break;
        }
    }
    // Tells whether the dossier has any stoppage declaration, whatever its month or reason. It can
    // therefore be true while both counters are 0.
    return liste->Count() > 0;
}

void InstallerModuleDsn(TVeyClientSuperviseur *Frontal)
{
    // The core calls the module through these registered functions. They look up the shared object
    // at each call, so they keep working after Liberer.
    TGestionDSD::DefinirSuppressionDsn([](const QString &SchemaDsn, const QString &CodeDossier, qint64 IdDsn,
                                          qint64 IdAdr, const QString &Periode) {
        // The address comes before the declaration here, the reverse of the callback's own order.
        // Both are 64-bit integers, so the compiler would accept them exchanged.
        TGestionDsnCom::GetInstance()->SupprimerDsn(SchemaDsn, CodeDossier, Periode, IdAdr, IdDsn);
    });
    TGestionDSD::DefinirDeclarationContrat([](const QString &SchemaDsn, const QString &CodeDossier,
                                              qint64 IdDsn, qint64 AdrId, qint64 IdCtt,
                                              const QString &Periode) {
        // The core needs just a yes or no, so the declaration found is reduced to whether it
        // exists and then discarded.
        return TGestionDsnCom::GetInstance()->RecupDeclarationContratParIndex(SchemaDsn, CodeDossier, Periode,
                                                                              IdCtt, AdrId, IdDsn) != nullptr;
    });
    // Filing goes through the front end, so without one no filing object is registered. The object
    // refers to the front end, which has to outlive it.
    if (Frontal)
        TServiceQelPaieCT::DefinirClassementDsn(std::make_shared<TClassementDsnGed>(*Frontal));
}
