// The front end's document store: filing, reading, criteria, deletions, templates, DSN files and
// their return reports, and the partner's documents and token.
#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include "base/Conversions.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "base/QELException.h"
#include "base/QELLog.h"
#include "platform/dotnet/Systeme.h"

#include <QDesktopServices>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// Files, finds, changes and deletes documents through two services: the store connection
// FConnexionGED, opened by InitialiserServicesGed, and the pay service reached through
// ServicePaie. Both work on a current dossier, so methods that receive a dossier code set it
// before they ask for anything. Payslip searches and deletions turn their arguments into criteria
// pairs, which Filtre makes into a filter object. DSN files and their reports need both services:
// NoeudPaie gets the filing node from the pay service, then the store is searched under that node.
// Depending on the method, an unavailable store gives an empty result or an exception.
const QString NomClasse = u"TVeyClientSuperviseur"_s;

// "AAAAMM" to the payslip criterion's "MM/AAAA".
QString PeriodeCritere(const QString &Periode)
{
    // "202403" gives "03/2024": two characters from index 4, then the first four. The input's
    // length isn't checked, so "2024" would give "/2024".
    return Periode.mid(4, 2) + u'/' + Periode.left(4);
}

// Callers pass the result's raw pointer within the same expression, which keeps the temporary
// shared_ptr alive until the call using it has returned.
std::shared_ptr<QELFiltreCritere> Filtre(const QList<std::pair<QString, QString>> &Paires)
{
    std::shared_ptr<QELFiltreCritere> filtre = QELFiltreCritere::Create();
    for (const auto &[code, valeur] : Paires)
        filtre->AjouterCritere(code, valeur);
    return filtre;
}

} // namespace

// Has to run before the store methods can give anything. A refused sign-in is logged, not thrown,
// so the front end goes on without its store and the flag FConnecterGED stays false.
void TVeyClientSuperviseur::InitialiserServicesGed()
{
    // Lowered before the old connection is replaced: if creating or connecting the new one throws,
    // the flag doesn't go on announcing a usable store.
    FConnecterGED = false;
    FConnexionGED = std::make_unique<TIGed>();
    const QString code = FCollab ? FCollab->Code() : QString();
    FConnecterGED = FConnexionGED->Connecter(code, FMotDePasse, FServeur, FBase);
    if (!FConnecterGED)
        QELLog::Signaler(u"Connexion à la GED impossible : "_s + FConnexionGED->MessageErreurComplet());
}

// Gives the pay service or throws, so callers needn't test the pointer. Operation is the caller's
// name and serves only to build the exception's origin, as in
// "TVeyClientSuperviseur.SauverModeleCabinet()". The reference stays owned by this object and
// shouldn't be kept.
TVeyClientQELPaie &TVeyClientSuperviseur::ServicePaie(const char *Operation)
{
    if (!FQELPaieVeyClient || !FConnecterVey)
        throw EQELException(u"%1.%2()"_s.arg(NomClasse, QString::fromLatin1(Operation)),
                            u"Aucun collaborateur connecté"_s, 0);
    return *FQELPaieVeyClient;
}

// Adds to ServicePaie a sign-in when the service isn't connected yet. Connecter is tried once; its
// refusal is thrown with the service's short and complete messages, joined by "/".
TVeyClientQELPaie &TVeyClientSuperviseur::ServicePaieConnecte(const char *Operation)
{
    TVeyClientQELPaie &paie = ServicePaie(Operation);
    // The partner's calls go to the service as they are: signed in first, or a refused sign-in would
    // read as a refused token or an empty download.
    if (!paie.EstConnecte() && !paie.Connecter())
        throw EQELException(u"%1.%2()"_s.arg(NomClasse, QString::fromLatin1(Operation)),
                            paie.MessageErreur() + u'/' + paie.MessageErreurComplet(), 0);
    return paie;
}

// Common path of the automatic and manual filings. It returns the new document's id, or an empty
// text when the store isn't connected; a filing that the connected store refuses throws instead,
// so an empty result means that nothing was attempted.
QString TVeyClientSuperviseur::Deposer(bool Manuel, const QString &CodeDossier, const QString &CheminFichier,
                                       const QString &PlanDeClassement, const QString &Nom,
                                       const QString &Origine, const QString &Periode,
                                       const QString &Criteres)
{
    if (!FConnecterGED)
        return {};
    // The dossier is set first because the financial year and the filing are both asked of the
    // same store object, which takes no dossier argument in those calls.
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    // The year is looked up from the first day of the period: "202403" is sent as "20240301".
    const QString exercice = FConnexionGED->RecupererAnneeExercice(Periode + u"01"_s);
    const TDateTime maintenant = DateSerial::Now();
    const QString id =
        Manuel ? FConnexionGED->AjouterDocumentManuel(CheminFichier, PlanDeClassement, Nom, Origine, exercice,
                                                      Criteres, 0, maintenant, false, false)
               : FConnexionGED->AjouterDocumentAuto(CheminFichier, PlanDeClassement, Nom, Origine, exercice,
                                                    Criteres, 0, maintenant, false);
    // An empty id is the sign of failure. In the message, argument 0 is the line break, used
    // twice, then come the document's name and the store's error.
    if (id.isEmpty())
        throw Exception(Conversions::Format(
            Manuel ? u"Erreur lors de l'envoie manuel du document dans la GED: %0:s %1:s %0:s %2:s"_s
                   : u"Erreur lors de l'envoie du document dans la GED: %0:s %1:s %0:s %2:s"_s,
            {u"\r\n"_s, Nom, FConnexionGED->MessageErreur()}));
    return id;
}

QString TVeyClientSuperviseur::FichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                                              const QString &PlanDeClassement, const QString &Nom,
                                              const QString &Origine, const QString &Periode,
                                              const QString &Criteres)
{
    return Deposer(false, CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres);
}

QString TVeyClientSuperviseur::AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                                     const QString &PlanDeClassement, const QString &Nom,
                                                     const QString &Origine, const QString &Periode,
                                                     const QString &Criteres)
{
    return Deposer(true, CodeDossier, CheminFichier, PlanDeClassement, Nom, Origine, Periode, Criteres);
}

// The && stops before the store object is touched when there is no connection. False therefore
// means either no store or a refused change. No dossier is set here: the document is named by its
// id alone.
bool TVeyClientSuperviseur::AffecterCritere(const QString &aDaaId, const QString &aCode,
                                            const QString &aValeur)
{
    return FConnecterGED && FConnexionGED->AffecterCritere(aDaaId, aCode, aValeur);
}

bool TVeyClientSuperviseur::SupprimerCritere(const QString &aDaaId, const QString &aCode)
{
    return FConnecterGED && FConnexionGED->SupprimerCritere(aDaaId, aCode);
}

// A null result covers an unconnected store, and callers must test for it, as the two methods on
// Diffusable below do.
std::shared_ptr<QELDocument> TVeyClientSuperviseur::RecupererDocument(const QString &CodeDossier,
                                                                      const QString &DaaId)
{
    if (!FConnecterGED)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->RecupererInfoDocument(DaaId);
}

TQELDocument TVeyClientSuperviseur::RecupererQELDocument(qint64 DAA_ID, const QString &CodeDossier)
{
    if (!FConnecterGED)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->RecupererQELDocument(DAA_ID);
}

TArrayOfQELCritere TVeyClientSuperviseur::RecupererCriteresDocument(qint64 DAA_ID, const QString &CodeDossier)
{
    if (!FConnecterGED)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->RecupererCriteresDocument(DAA_ID);
}

// A document that can't be obtained answers false, the same as one that isn't to be distributed.
bool TVeyClientSuperviseur::RecupererDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId)
{
    const std::shared_ptr<QELDocument> document = RecupererDocument(CodeDossier, DaaId);
    return document && document->Diffusable();
}

void TVeyClientSuperviseur::ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId,
                                                          bool Diffusable)
{
    // A non-null document also proves that the store is connected and set on this dossier, so
    // FConnexionGED can be used below without another test.
    const std::shared_ptr<QELDocument> document = RecupererDocument(CodeDossier, DaaId);
    // A missing document is passed over silently, and an unchanged value saves a write to the
    // store.
    if (!document || document->Diffusable() == Diffusable)
        return;
    document->SetDiffusable(Diffusable);
    if (!FConnexionGED->ModifierDocument(document.get()))
        throw EQELException(NomClasse + u".ModifierDiffusibiliteDocument()"_s,
                            FConnexionGED->MessageErreur() + u'/' + FConnexionGED->MessageErreurComplet(), 0);
}

QString TVeyClientSuperviseur::RecupererFichierGED(const TQELDocument &Document, const QString &CodeDossier)
{
    if (!FConnecterGED)
        return {};
    bool ok = false;
    // The id arrives as text: " 42 " is read as 42, while an empty or non-numeric text clears ok
    // and ends the call with an empty path, before the store is asked for anything.
    const qint64 id = Document.DaaId.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->TrouverDocument(id);
}

QString TVeyClientSuperviseur::RecupererLibelleAvecArboId(const QString &CodeDossier,
                                                          const QString &ArbogedId)
{
    if (!FConnecterGED)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->RecupererLibelleAvecArboId(ArbogedId);
}

// Cle and Valeur are written only when a node was chosen; on false they keep what the caller had
// put in them. Cle receives the node's number as text, which is also the form the path lookup
// takes.
bool TVeyClientSuperviseur::DemanderPlanDeClassement(QString &Cle, QString &Valeur)
{
    if (!FConnecterGED)
        return false;
    const qint64 noeud = FConnexionGED->DemanderPlanDeClassement();
    if (noeud <= 0)
        return false;
    Cle = QString::number(noeud);
    // The node's path, "/" between its levels: a label alone would not tell apart two nodes of one
    // name under different parents.
    Valeur = FConnexionGED->RecupererCheminAvecArboId(Cle).replace(u'\t', u'/');
    return true;
}

// Null says that the store isn't connected, an empty list that the search found nothing. The
// caller owns the returned list and keeps its own filter, which is only lent for the search.
std::unique_ptr<QStringList> TVeyClientSuperviseur::RecupererDocumentsAvecFiltreCriteres(
    QELFiltreCritere *FiltreCritere, const QString &CodeDossier, const QString &ArbogedId)
{
    if (!FConnecterGED)
        return nullptr;
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return std::make_unique<QStringList>(
        FConnexionGED->GetDocumentsAvecFiltreCritere(FiltreCritere, ArbogedId));
}

QStringList TVeyClientSuperviseur::RecupererDocumentCritereCTTQELPAIE(const QString &CodeDossier,
                                                                      const QString &TypeDoc)
{
    TVeyClientQELPaie &paie = ServicePaie("RecupererDocumentCritereCTTQELPAIE");
    // Here and in the template calls, a refused selection ends the call: what the service answered for
    // would be no longer the dossier asked for. The wrapper has logged the refusal.
    if (!paie.SelectionnerDossier(CodeDossier))
        return {};
    return paie.GetDocumentsCritereCTTQELPAIE(Filtre({{u"TYPEDOC"_s, TypeDoc}}).get());
}

// Same path as the search above, narrowed to one contract: the type travels in the filter, the
// contract id as a separate argument.
QStringList TVeyClientSuperviseur::RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString &CodeDossier,
                                                                               const QString &TypeDoc,
                                                                               qint64 IdContrat)
{
    TVeyClientQELPaie &paie = ServicePaie("RecupererDocumentDaaIdAvecCritereCTTQELPAIE");
    if (!paie.SelectionnerDossier(CodeDossier))
        return {};
    return paie.GetDocumentDaaIdAvecCritereCTTQELPAIE(Filtre({{u"TYPEDOC"_s, TypeDoc}}).get(), IdContrat);
}

int TVeyClientSuperviseur::SupprimerDocumentGed(qint64 DaaId, const QString &CodeDossier)
{
    if (!FConnexionGED)
        return 0;
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->SupprimerDocument(DaaId);
}

// Deletes what matches the criteria and returns the store's count. With Exiger, the count isn't
// taken as proof: the same criteria are searched again, and anything still found raises an
// exception listing the remaining ids.
int TVeyClientSuperviseur::SupprimerParFiltre(const QString &CodeDossier,
                                              const QList<std::pair<QString, QString>> &Paires, bool Exiger)
{
    if (!FConnexionGED)
        return 0;
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    const int n = FConnexionGED->SupprimerDocumentsAvecFiltreCritere(Filtre(Paires).get());
    if (Exiger) {
        // The search raises when the store cannot be read: what stays is then unknown, and said too.
        const QStringList restes =
            FConnexionGED->GetDocumentsAvecFiltreCritere(Filtre(Paires).get(), QString());
        if (!restes.isEmpty())
            throw Exception(u"Ces documents sont restés dans la GED : %1 (%2)"_s.arg(
                restes.join(u", "_s), FConnexionGED->GetMessageErreurComplet()));
    }
    return n;
}

// Adds up three deletions, one for each document type, because a filter carries a single TYPEDOC
// here. Exiger is left at its default, unlike in the two deletions below. For "202403" the three
// filters share PERIODE "03/2024".
int TVeyClientSuperviseur::SupprimerBulletinsSurPeriode(const QString &CodeDossier, const QString &Periode)
{
    int n = 0;
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s, u"BULLETINS ETAB"_s})
        n += SupprimerParFiltre(CodeDossier, {{u"PERIODE"_s, PeriodeCritere(Periode)}, {u"TYPEDOC"_s, type}});
    return n;
}

int TVeyClientSuperviseur::SupprimerBulletins(const QString &CodeDossier, const QString &Periode,
                                              const QString &IdContrat)
{
    int n = 0;
    // The establishment type is left out, since these deletions target one contract through
    // CTTQELPAIE. Each type is checked before the next starts: if a simple payslip remains, the
    // exception leaves the detailed ones untouched.
    for (const QString &type : {u"BULLETIN"_s, u"BULLETIN DETAILLE"_s})
        n += SupprimerParFiltre(
            CodeDossier,
            {{u"PERIODE"_s, PeriodeCritere(Periode)}, {u"TYPEDOC"_s, type}, {u"CTTQELPAIE"_s, IdContrat}},
            true);
    return n;
}

// Counterpart of the contract deletion for an establishment's payslips: one type, the ETAB
// criterion, and the same check that nothing remains. Its criteria match those of
// RecupererBulletinsEtab; keep the two alike, so that what is listed is also what gets deleted.
int TVeyClientSuperviseur::SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                                  const QString &idEtab)
{
    return SupprimerParFiltre(
        CodeDossier,
        {{u"PERIODE"_s, PeriodeCritere(Periode)}, {u"TYPEDOC"_s, u"BULLETINS ETAB"_s}, {u"ETAB"_s, idEtab}},
        true);
}

QStringList TVeyClientSuperviseur::RecupererBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                                          const QString &idEtab)
{
    // Throws where other reads return an empty value: an empty list here would be taken to mean
    // that the establishment has no payslips for the period.
    if (!FConnecterGED)
        throw Exception(u"La GED n'est pas disponible."_s);
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->GetDocumentsAvecFiltreCritere(Filtre({{u"PERIODE"_s, PeriodeCritere(Periode)},
                                                                {u"TYPEDOC"_s, u"BULLETINS ETAB"_s},
                                                                {u"ETAB"_s, idEtab}})
                                                            .get(),
                                                        QString());
}

QStringList TVeyClientSuperviseur::RecupererDocumentsType(const QString &CodeDossier, const QString &TypeDoc)
{
    if (!FConnecterGED)
        throw Exception(u"La GED n'est pas disponible."_s);
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->GetDocumentsAvecFiltreCritere(Filtre({{u"TYPEDOC"_s, TypeDoc}}).get(), QString());
}

// No dossier is selected first, unlike for the dossier and contract templates: the id passed as
// argument tells the service where to look.
TQELDocument TVeyClientSuperviseur::RecupererModeleCabinet(qint64 AdrIdDossierLieCabinet,
                                                           const QString &IdentifiantModele)
{
    return ServicePaie("RecupererModeleCabinet")
        .RecupererModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele);
}

TQELDocument TVeyClientSuperviseur::RecupererModeleDossier(const QString &CodeDossier,
                                                           const QString &IdentifiantModele)
{
    TVeyClientQELPaie &paie = ServicePaie("RecupererModeleDossier");
    if (!paie.SelectionnerDossier(CodeDossier))
        return {};
    return paie.RecupererModeleDossier(IdentifiantModele);
}

TQELDocument TVeyClientSuperviseur::RecupererModeleContrat(const QString &CodeDossier,
                                                           const QString &IdentifiantModele, qint64 IdContrat)
{
    TVeyClientQELPaie &paie = ServicePaie("RecupererModeleContrat");
    if (!paie.SelectionnerDossier(CodeDossier))
        return {};
    return paie.RecupererModeleContrat(IdentifiantModele, IdContrat);
}

bool TVeyClientSuperviseur::SauverModeleCabinet(qint64 AdrIdDossierLieCabinet,
                                                const QString &IdentifiantModele, const QString &Fichier)
{
    return ServicePaie("SauverModeleCabinet")
        .SauverModeleCabinet(AdrIdDossierLieCabinet, IdentifiantModele, Fichier);
}

// False comes from a refused selection as well as from a save that the service reports as failed;
// in the first case nothing is sent for saving.
bool TVeyClientSuperviseur::SauverModeleDossier(const QString &CodeDossier, const QString &IdentifiantModele,
                                                const QString &Fichier)
{
    TVeyClientQELPaie &paie = ServicePaie("SauverModeleDossier");
    if (!paie.SelectionnerDossier(CodeDossier))
        return false;
    return paie.SauverModeleDossier(IdentifiantModele, Fichier);
}

bool TVeyClientSuperviseur::SauverModeleContrat(const QString &CodeDossier, const QString &IdentifiantModele,
                                                const QString &Fichiers, qint64 IdContrat)
{
    TVeyClientQELPaie &paie = ServicePaie("SauverModeleContrat");
    if (!paie.SelectionnerDossier(CodeDossier))
        return false;
    return paie.SauverModeleContrat(IdentifiantModele, Fichiers, IdContrat);
}

// Lire is the pay service method that reads the wanted node, passed as a member pointer so that
// the selection and error handling are written once. It fills the node and returns false on
// failure, which becomes an exception under the name given in Operation.
QString TVeyClientSuperviseur::NoeudPaie(const QString &CodeDossier, const char *Operation,
                                         bool (TVeyClientQELPaie::*Lire)(QString &))
{
    TVeyClientQELPaie &paie = ServicePaie(Operation);
    // Selecting the dossier signs the wrapper in when it is not yet; a refusal leaves it without
    // dossier, which the node reading then refuses.
    paie.SelectionnerDossier(CodeDossier);
    QString noeud;
    if (!(paie.*Lire)(noeud))
        throw EQELException(u"%1.%2()"_s.arg(NomClasse, QString::fromLatin1(Operation)),
                            paie.MessageErreur() + u'/' + paie.MessageErreurComplet(), 0);
    return noeud;
}

QStringList TVeyClientSuperviseur::RecupererDaaIdsCRMsDepuisDSN(const QString &CodeDossier, qint64 IdDsn)
{
    // The node is read before the store is tested, so a pay service failure throws even when there
    // is no store object.
    const QString noeud =
        NoeudPaie(CodeDossier, "RecupererDaaIdsCRMsDepuisDSN", &TVeyClientQELPaie::RecupererArbogedidCRMs);
    if (!FConnexionGED)
        return {};
    FConnexionGED->DefinirCodeDossier(CodeDossier);
    return FConnexionGED->GetDocumentsAvecFiltreCritere(Filtre({{u"DSN_ID"_s, QString::number(IdDsn)}}).get(),
                                                        noeud);
}

// Looks first under the node of files to be deposited, then under the deposit history only if the
// first search found nothing. Results from the two nodes are never mixed. Both searches share one
// filter on DSN_ID.
QStringList TVeyClientSuperviseur::RecupererDaaIdsDSNs(const QString &CodeDossier, qint64 IdDsn)
{
    const std::shared_ptr<QELFiltreCritere> filtre = Filtre({{u"DSN_ID"_s, QString::number(IdDsn)}});
    // NoeudPaie runs inside the lambda, so the history node isn't asked for when the first search
    // succeeds.
    const auto chercher = [&](bool (TVeyClientQELPaie::*Lire)(QString &)) {
        const QString noeud = NoeudPaie(CodeDossier, "RecupererDaaIdsDSNs", Lire);
        if (!FConnexionGED)
            return QStringList();
        FConnexionGED->DefinirCodeDossier(CodeDossier);
        return FConnexionGED->GetDocumentsAvecFiltreCritere(filtre.get(), noeud);
    };
    const QStringList ids = chercher(&TVeyClientQELPaie::RecupererArbogedIdDSNADeposer);
    return ids.isEmpty() ? chercher(&TVeyClientQELPaie::RecupererArbogedIdDSNHistoDepot) : ids;
}

QString TVeyClientSuperviseur::RecupererDSN(const QString &CodeDossier, qint64 IdDsn)
{
    const QStringList ids = RecupererDaaIdsDSNs(CodeDossier, IdDsn);
    // The latest file is the one with the highest id, compared as numbers (as texts "9" would beat "10").
    qint64 dernier = 0;
    // Ids "9" and "10" give 10. A text that isn't a number converts to 0 and so can't win over a
    // real id.
    for (const QString &texte : ids)
        dernier = std::max(dernier, texte.trimmed().toLongLong());
    // Zero means that no usable id was found. This test also protects the line below: without a
    // store object the id list is empty, so the exception is thrown before FConnexionGED is used.
    if (dernier == 0)
        throw Exception(
            Conversions::Format(u"Erreur, aucun document DSN en GED pour la DSN : %d "_s, {IdDsn}));
    return FConnexionGED->TrouverDocument(dernier);
}

QString TVeyClientSuperviseur::RecupererArbogedIdDSNADeposer(const QString &CodeDossier)
{
    return NoeudPaie(CodeDossier, "RecupererArbogedIdDSNADeposer",
                     &TVeyClientQELPaie::RecupererArbogedIdDSNADeposer);
}

// A refused selection throws here instead of returning quietly, since the method has no result
// through which the caller could learn of it.
void TVeyClientSuperviseur::DeplacerFichierDsnDansHistoDepot(const QString &CodeDossier, qint64 DsnId)
{
    TVeyClientQELPaie &paie = ServicePaie("DeplacerFichierDsnDansHistoDepot");
    // The move acts on the selected dossier: without it, it would move nothing and say nothing.
    if (!paie.SelectionnerDossier(CodeDossier))
        throw EQELException(NomClasse + u".DeplacerFichierDsnDansHistoDepot()"_s,
                            paie.MessageErreur() + u'/' + paie.MessageErreurComplet(), 0);
    paie.DeplacerFichierDsnDansHistoDepot(DsnId);
}

// Builds one report for each document found, from its file and its criteria, then sorts them by
// nature. One failure abandons the whole list, so the caller never gets a partial one. Without a
// store object the id list is empty and the loop doesn't run.
QList<TVeyClientSuperviseur::TCRM> TVeyClientSuperviseur::RecupererCRMsDepuisDSN(const QString &CodeDossier,
                                                                                 qint64 IdDsn)
{
    const QString fonction = NomClasse + u".RecupererCRMsDepuisDSN()"_s;
    const QStringList ids = RecupererDaaIdsCRMsDepuisDSN(CodeDossier, IdDsn);
    QList<TCRM> rapports;
    // Declared outside the try so that the handler can name the document being read when the
    // failure came.
    QString idEnCours;
    try {
        for (const QString &texte : ids) {
            idEnCours = texte;
            const qint64 id = texte.trimmed().toLongLong();
            TCRM rapport;
            rapport.NomFichier = FConnexionGED->TrouverDocument(id);
            // Criteria with other codes are ignored, and if a code appears twice the last value
            // stays. An empty date isn't converted, which leaves the field at its initial value.
            for (const std::shared_ptr<QELCritere> &critere : FConnexionGED->RecupererCriteresDocument(id)) {
                const QString code = critere->Code();
                const QString valeur = critere->Valeur();
                if (code == u"CAISSE_ID"_s)
                    rapport.CodeOPS = valeur;
                else if (code == u"DELEG"_s)
                    rapport.Delegataire = valeur;
                else if (code == u"NATURE"_s)
                    rapport.CodeNature = valeur;
                else if (code == u"STATUT"_s)
                    rapport.Statut = valeur;
                else if (code == u"DATE_PUBL"_s && !valeur.isEmpty())
                    rapport.DatePublication = QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime(valeur);
                else if (code == u"DATE_PROD"_s && !valeur.isEmpty())
                    rapport.DateProduction = QELDateHeure::ConvertirChaineDateHeureBaseEnDateTime(valeur);
            }
            // The nature is the one required criterion, being the key of the sort below. A value
            // made only of spaces counts as missing.
            if (rapport.CodeNature.trimmed().isEmpty())
                throw EQELException::CreateFmt(
                    fonction,
                    u"Le critère de production de la nature du document est introuvable pour un document de la DSN #%d"_s,
                    {IdDsn});
            rapports << rapport;
        }
        // The stable sort keeps the search order among reports of one nature. Codes are compared
        // as texts, so "10" comes before "9".
        std::stable_sort(rapports.begin(), rapports.end(),
                         [](const TCRM &A, const TCRM &B) { return A.CodeNature < B.CodeNature; });
    } catch (const EQELException &) {
        // Passed on unchanged, and caught ahead of the general handler, so that the missing-nature
        // message isn't wrapped in the wider one naming the document id.
        throw;
    } catch (const std::exception &e) {
        throw EQELException::CreateFmt(
            fonction, u"Echec lors de la récupération des documents depuis le daaid %s (%s)"_s,
            {idEnCours, QString::fromUtf8(e.what())});
    }
    return rapports;
}

QString TVeyClientSuperviseur::TelechargerDocumentsEtabUlmar(qint64 idEtab, qint64 planClass)
{
    return ServicePaieConnecte("TelechargerDocumentsEtabUlmar")
        .TelechargerDocumentsEtabUlmar(idEtab, planClass);
}

bool TVeyClientSuperviseur::ValiderTokenAsync(const QString &token)
{
    return ServicePaieConnecte("ValiderTokenAsync").ValiderTokenAsync(token);
}

// Hands an address to the desktop only if it is a valid http or https one with a host. The desktop
// picks the program from the scheme, so without this test a "file:" address could open something
// local.
bool TVeyClientSuperviseur::OuvrirAdresse(const QString &Adresse)
{
    // Strict mode makes a malformed address invalid instead of letting Qt repair it; only the
    // surrounding spaces are forgiven.
    const QUrl url(Adresse.trimmed(), QUrl::StrictMode);
    const QString schema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (schema != u"http"_s && schema != u"https"_s)) {
        QELLog::Signaler(u"Adresse refusée (seules les adresses http et https s'ouvrent) : "_s + Adresse);
        return false;
    }
    // True means that the desktop accepted the request, not that the page was displayed.
    return QDesktopServices::openUrl(url);
}
