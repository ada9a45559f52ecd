/*
 * Wraps one QELConnexion and turns the service's proxy objects into plain records and string
 * lists. Lists follow one path: a call that answers a count, then reads by position on the same
 * connection, run by Parcourir or gathered by Lister. Each cast of a product number to TypeProduit
 * comes after VerifierCodeProduit. The trace file flag and the error displayer are shared by all
 * wrappers in the process. Exceptions from the service reach the caller, except in the destructor,
 * which logs them.
 */
#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

#include "base/Exception.h"
#include "base/QELException.h"
#include "base/QELLog.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace NET::QELVeyClientCOM {

namespace {

// Tells whether a wrapper of this process has already set the trace file. While it is false,
// Initialiser asks for the log to be reinitialised; afterwards it no longer does, so that later
// wrappers do not restart a trace in use.
bool FichierTracesAffecte = false;

// A short record: what the dossier lists fill.
TypeIDossier DossierCourt(Dossier &Proxy)
{
    TypeIDossier dossier;
    dossier.Nom = Proxy.nom();
    dossier.Code = Proxy.code();
    dossier.AdrId = Proxy.adrid();
    // Kept as a handle that may be null, so readers have to test it before use, as
    // RecupererListeDossierCollaborateurVeyClientSQL does.
    dossier.Societe = Proxy.societe();
    dossier.CodePaie = Proxy.codePaie();
    dossier.CodeCompta = Proxy.codeCompta();
    return dossier;
}

// The service's list idiom: a count, then one element per position, each handed to Traiter in turn.
template<typename T, typename E>
void Parcourir(qint32 Nombre, const std::function<std::shared_ptr<E>(qint32)> &Element,
               const std::function<T(E &)> &Copier, const std::function<void(T &&)> &Traiter)
{
    // Nombre is computed by the caller before the first Element call and is not read again. A
    // count of zero runs nothing. A null element stops the walk with an exception, but the records
    // before it have already gone to Traiter and are not taken back.
    for (qint32 i = 0; i < Nombre; ++i) {
        const std::shared_ptr<E> element = Element(i);
        if (!element)
            throw Exception(u"Élément %1 de la liste absent"_s.arg(i));
        Traiter(Copier(*element));
    }
}

template<typename T, typename E>
QList<T> Lister(qint32 Nombre, const std::function<std::shared_ptr<E>(qint32)> &Element,
                const std::function<T(E &)> &Copier)
{
    // The result is all or nothing: if an element is missing, the exception discards the partial
    // list. A caller that wants the records read so far has to use Parcourir with its own Traiter.
    QList<T> liste;
    liste.reserve(Nombre);
    Parcourir<T, E>(Nombre, Element, Copier, [&liste](T &&Valeur) { liste << std::move(Valeur); });
    return liste;
}

// The portfolio's short records carry the account number.
TypeIDossier DossierPortefeuille(Dossier &Proxy)
{
    TypeIDossier dossier = DossierCourt(Proxy);
    dossier.NumeroCompte = Proxy.numeroCompte();
    return dossier;
}

} // namespace

QString TDialogueVeyClient::ObtenirFichierTraces()
{
    // The name is fixed, so processes that share the same temporary folder also share this file.
    return QDir(QDir::tempPath()).filePath(u"QELVeyClientCOM.rpt"_s);
}

namespace {

TDialogueVeyClient::TAfficheurErreur &Afficheur()
{
    // A static inside the function is built on first use, so it can be set during start-up
    // whatever the order in which other globals are built. It stays empty until
    // DefinirAfficheurErreur fills it.
    static TDialogueVeyClient::TAfficheurErreur afficheur;
    return afficheur;
}

} // namespace

void TDialogueVeyClient::DefinirAfficheurErreur(TAfficheurErreur Nouveau)
{
    // The new displayer replaces the one in place for every wrapper. Passing an empty function
    // brings back the log output of AfficherErreurAvance.
    Afficheur() = std::move(Nouveau);
}

void TDialogueVeyClient::AfficherErreurAvance(const QString &LibErreurBase)
{
    // Both texts are copied before the displayer runs, so a displayer that uses the connection
    // again cannot change what it was given.
    const QString erreur = MessageErreur();
    const QString complete = MessageErreurComplet();
    if (Afficheur())
        Afficheur()(LibErreurBase, erreur, complete);
    else
        QELLog::Signaler(LibErreurBase + u" : "_s + erreur + u" / "_s + complete);
}

void TDialogueVeyClient::Initialiser(const QString &NomClasse)
{
    // With logging off, no trace file is set and the flag stays as it is, so the first wrapper
    // created once logging is on still asks for the reinitialisation.
    if (!QELLog::EstActive())
        return;
    // The second argument is true for the first successful setting and false afterwards. The flag
    // changes only after success, so if this throws, the next wrapper asks for a fresh log again.
    if (!AffecterFichierTraces(ObtenirFichierTraces(), !FichierTracesAffecte))
        throw EQELException(NomClasse + u".Create()"_s,
                            u"Echec d'affectation du fichier de traces auprès de la librairie"_s, 0);
    FichierTracesAffecte = true;
}

TIConnexionBase::TIConnexionBase()
    : FConnexion(QELConnexion::Create())
{
    // FConnexion has to exist by now, since AffecterFichierTraces calls it. During construction
    // the virtual call lands on this class's version, even for a derived object. If Initialiser
    // throws, the destructor body below does not run for this object; only its members are
    // destroyed.
    Initialiser(u"TIConnexionBase"_s);
}

TIConnexionBase::~TIConnexionBase()
{
    if (!FConnexion)
        return;
    // One try covers the whole sequence, so the first call that throws skips those after it. The
    // exception must not leave the destructor, as that would end the program.
    try {
        FConnexion->Deconnect();
        FConnexion->SupprimerConnexionsEnAttente();
        FConnexion->SupprimerConnexionVeyEnAttente();
        FConnexion->DeconnectMaintenance();
        FConnexion->SupprimerConnexionSystemeEnAttente();
    } catch (const std::exception &e) {
        QELLog::Signaler(u"TIConnexionBase : déconnexion : "_s + QString::fromUtf8(e.what()));
    }
}

QString TIConnexionBase::GetMessageErreur() const
{
    return FConnexion ? FConnexion->errmsg() : QString();
}

QString TIConnexionBase::GetMessageErreurComplet() const
{
    return FConnexion ? FConnexion->errmsgcomplet() : QString();
}

bool TIConnexionBase::AffecterFichierTraces(const QString &aFile, bool aReinitLog)
{
    return FConnexion->setLog(aFile, aReinitLog);
}

void TIConnexionBase::VerifierCodeProduit(int CodeProduit)
{
    // The limits are included: 1 and 12 pass, 0 and 13 throw. The test has to come before the cast
    // to TypeProduit, because static_cast checks nothing.
    if (CodeProduit < 1 || CodeProduit > 12)
        throw ERangeError(u"Code produit incorrect !"_s);
}

bool TIConnexionBase::Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                                const QString &NomBase)
{
    const bool connecte = FConnexion->Connect(Utilisateur, MotDePasse, Adresse, NomBase);
    // Read after Connect and whatever its result, so a failed attempt also refreshes the flag.
    // ConnectAvecIHM and ConnecterService do not update it.
    FBaseVeyClientNomade = FConnexion->isConnexionNomade();
    if (FBaseVeyClientNomade)
        QELLog::Signaler(u"TIConnexionBaseBase:VeyClientNomade=OUI"_s);
    return connecte;
}

bool TIConnexionBase::ConnectAvecIHM(const QString &Utilisateur, const QString &Serveur, const QString &Base,
                                     const QString &TitreFenetre)
{
    return FConnexion->ConnectavecIHM(Utilisateur, Serveur, Base, TitreFenetre);
}

bool TIConnexionBase::ConnecterService(const QString &Utilisateur, const QString &MotDePasse,
                                       const QString &Adresse, const QString &NomBase)
{
    return FConnexion->ConnectService(Utilisateur, MotDePasse, Adresse, NomBase);
}

bool TIConnexionBase::ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse,
                                         const QString &Adresse)
{
    return FConnexion->ConnectMaintenance(Utilisateur, MotDePasse, Adresse);
}

bool TIConnexionBase::ConnectMaintenanceAvecIHM(const QString &Serveur, const QString &TitreFenetre)
{
    return FConnexion->ConnectMaintenanceavecIHM(Serveur, TitreFenetre);
}

QString TIConnexionBase::GetServeur()
{
    return FConnexion->getServer();
}

QString TIConnexionBase::GetDatabase()
{
    return FConnexion->getDatabase();
}

std::shared_ptr<Collaborateur> TIConnexionBase::GetCollab()
{
    return FConnexion->getCollab();
}

TQELConnexionSysteme TIConnexionBase::GetCompteQELSys(const QString &authentification)
{
    TQELConnexionSysteme compte;
    // Without an account for this authentication the caller gets a default record, not an
    // exception.
    if (const std::shared_ptr<ConnexionSysteme> systeme = FConnexion->getCompteQELSys(authentification)) {
        compte.Login = systeme->login();
        compte.Password = systeme->password();
        compte.Socket = systeme->socket();
        compte.UtilisateurServeur = systeme->serveurUtilisateur();
    }
    return compte;
}

TArrayOfIDossier TIConnexionBase::DossiersAutorises()
{
    // The count is an argument, so it is obtained before Lister asks for the first element. The
    // template types are written out because they cannot be deduced from a lambda passed as a
    // std::function.
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossiersAutorises(), [this](qint32 i) { return FConnexion->getDossierAutorise(i); },
        DossierCourt);
}

TArrayOfIDossier TIConnexionBase::DossiersAutorisesProduction(int CodeProduit, const QString &CodeSociete)
{
    VerifierCodeProduit(CodeProduit);
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossierAutorisesProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete),
        [this](qint32 i) { return FConnexion->DossierAutoriseProduction(i); }, DossierCourt);
}

void TIConnexionBase::ParcourirDossiersAutorisesProduction(
    int CodeProduit, const QString &CodeSociete, const std::function<void(TypeIDossier &&)> &Traiter)
{
    VerifierCodeProduit(CodeProduit);
    // The streaming form of DossiersAutorisesProduction: each record goes to Traiter as soon as it
    // is read, and no full list is held in memory. If position 3 is missing, Traiter has already
    // received 0, 1 and 2 when the exception comes.
    Parcourir<TypeIDossier, Dossier>(
        FConnexion->getNbDossierAutorisesProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete),
        [this](qint32 i) { return FConnexion->DossierAutoriseProduction(i); }, DossierCourt, Traiter);
}

std::shared_ptr<Dossier> TIConnexionBase::RecupererDossierComplet(const QString &AdrCode)
{
    // Hands back the service's own object, possibly null, so the caller has to test it. GetDossier
    // makes the same call but copies the fields into a record.
    return FConnexion->getDossier(AdrCode);
}

std::shared_ptr<Dossier> TIConnexionBase::RecupererDossierCabinet(const QString &CodeSociete)
{
    return FConnexion->RecupererDossierCabinet(CodeSociete);
}

bool TIConnexionBase::VerifierPresenceCabinet(const QString &CodeSociete)
{
    return FConnexion->VerifierPresenceCabinet(CodeSociete);
}

TArrayOfQELSociete TIConnexionBase::ListeCabinetsAutorises()
{
    return Lister<TQELSociete, Societe>(
        FConnexion->getNbCabinetsAutorises(), [this](qint32 i) { return FConnexion->getCabinetAutorises(i); },
        [](Societe &Proxy) {
            TQELSociete societe;
            societe.Nom = Proxy.nom();
            societe.Code = Proxy.code();
            societe.CodeProductionCompta = Proxy.codeProductionCompta();
            return societe;
        });
}

void TIConnexionBase::RecupererListeSocieteAutorisesCollab(const QString &CodeCollab,
                                                           QStringList &ListeCodeEtNomARemplir,
                                                           QStringList &ListeCodeARemplir)
{
    // Cleared before the test on CodeCollab, so an empty code gives two empty lists and not the
    // previous contents.
    ListeCodeEtNomARemplir.clear();
    ListeCodeARemplir.clear();
    if (CodeCollab.isEmpty())
        return;
    // The loop is written out because each company feeds two lists. They stay in step: code "12"
    // with the name "Centre" puts "12-Centre" in the first and "12" at the same position in the
    // second. If a company is missing, the exception leaves the entries added so far in the
    // caller's lists.
    const qint32 nombre = FConnexion->RecupererListeSocieteAutorisesCollab(CodeCollab);
    for (qint32 i = 0; i < nombre; ++i) {
        const std::shared_ptr<Societe> societe = FConnexion->RecupererCabinietAurorise(i);
        if (!societe)
            throw Exception(u"Cabinet %1 de la liste absent"_s.arg(i));
        const QString code = societe->code();
        ListeCodeEtNomARemplir << code + u'-' + societe->nom();
        ListeCodeARemplir << code;
    }
}

bool TIConnexionBase::ActiverLog(const QString &CheminFichier)
{
    // Asks for a reinitialised log each time, whatever FichierTracesAffecte says.
    return AffecterFichierTraces(CheminFichier, true);
}

QString TIConnexionBase::RecupererPhotoCollaborateur()
{
    return FConnexion->RecupererPhotoCollaborateur();
}

TArrayOfIDossier TIConnexionBase::CodesDossiersAutorises()
{
    TArrayOfIDossier dossiers;
    // One call brings all the codes, without a proxy per dossier, so only Code is filled in these
    // records. A null array gives an empty list.
    if (const std::shared_ptr<StringArray> codes = FConnexion->CodesDossiersAutorises())
        for (qint32 i = 0; i < codes->Length(); ++i) {
            TypeIDossier dossier;
            dossier.Code = codes->Get(i);
            dossiers << dossier;
        }
    return dossiers;
}

TArrayOfIDossier TIConnexionBase::PortefeuilleProduction(int CodeProduit, const QString &CodeSociete)
{
    VerifierCodeProduit(CodeProduit);
    // The element getter takes a position alone and also serves
    // PortefeuilleProductionCollaborateur, so it is the count call just before that ties it to
    // this product and company. No other portfolio selection may come between the count and the
    // last read.
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossiersPortefeuilleProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete),
        [this](qint32 i) { return FConnexion->getPortefeuilleProductionAvecParcours(i); },
        DossierPortefeuille);
}

void TIConnexionBase::ParcourirPortefeuilleProduction(int CodeProduit, const QString &CodeSociete,
                                                      const std::function<void(TypeIDossier &&)> &Traiter)
{
    VerifierCodeProduit(CodeProduit);
    // Traiter runs between two reads of the same selection. It should therefore not start another
    // portfolio listing on this connection, which could change what the next positions return.
    Parcourir<TypeIDossier, Dossier>(
        FConnexion->getNbDossiersPortefeuilleProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete),
        [this](qint32 i) { return FConnexion->getPortefeuilleProductionAvecParcours(i); },
        DossierPortefeuille, Traiter);
}

namespace {

// Used for a single dossier, with the options that the list records lack. A null proxy gives a
// default record, so a dossier that was not found shows as an empty Code and not as an exception.
// NumeroCompte is not filled here.
TypeIDossier DossierLu(const std::shared_ptr<Dossier> &Proxy, bool AvecSociete)
{
    TypeIDossier dossier;
    if (!Proxy)
        return dossier;
    dossier.Code = Proxy->code();
    dossier.AdrId = Proxy->adrid();
    dossier.CodePaie = Proxy->codePaie();
    dossier.CodeCompta = Proxy->codeCompta();
    // A null array of options leaves OptionCorvane empty, the same result as a dossier without
    // options.
    if (const std::shared_ptr<StringArray> options = Proxy->optionCorvane())
        for (qint32 i = 0; i < options->Length(); ++i)
            dossier.OptionCorvane << options->Get(i);
    dossier.Nom = Proxy->nom();
    if (AvecSociete)
        dossier.Societe = Proxy->societe();
    return dossier;
}

} // namespace

TypeIDossier TIConnexionBase::GetDossier(const QString &AdrCode)
{
    return DossierLu(FConnexion->getDossier(AdrCode), true);
}

TypeIDossier TIConnexionBase::RecupererDossierParSIRET(const QString &CodeSiret)
{
    // The false leaves Societe unset in the record, so a caller that needs the company has to
    // fetch it by another call.
    return DossierLu(FConnexion->getDossierParSIRET(CodeSiret), false);
}

bool TIConnexionBase::DossierExiste(const QString &AdrCode)
{
    return FConnexion->isDossierExiste(AdrCode);
}

bool TIConnexionBase::CodeDossierAutorise(const QString &IAdrId)
{
    return FConnexion->isDossierAutorise(IAdrId);
}

bool TIConnexionBase::Administrateur()
{
    return FConnexion->isAdministrateur();
}

std::shared_ptr<Societe> TIConnexionBase::GetCabinetParCodeDossier(const QString &codeDossier)
{
    return FConnexion->getCabinetParCodeDossier(codeDossier);
}

TQELEnvironnement TIConnexionBase::Environnement(const std::shared_ptr<QELEnvironnement> &Proxy)
{
    // A null proxy gives a default record, so both lookups below answer an unknown company or
    // dossier without an exception.
    TQELEnvironnement environnement;
    if (!Proxy)
        return environnement;
    environnement.Numero = Proxy->code();
    environnement.Libelle = Proxy->libelle();
    environnement.SrvSQLCommuns = Proxy->srvCommun();
    environnement.SrvSQLDossiers = Proxy->srvData();
    environnement.CodeCabCompta = Proxy->codeCabinetCompta();
    environnement.CodeCabPaie = Proxy->codeCabinetPaie();
    environnement.VeyPaieCheminEnv = Proxy->cheminEnvVeyPaie();
    return environnement;
}

TQELEnvironnement TIConnexionBase::RecupererEnvironnementParSociete(const QString &CodeSocieteVey)
{
    return Environnement(FConnexion->RecupererEnvironnementParSociete(CodeSocieteVey));
}

TQELEnvironnement TIConnexionBase::RecupererEnvironnementParDossier(const QString &CodeDossierProd)
{
    return Environnement(FConnexion->RecupererEnvironnementParDossier(CodeDossierProd));
}

QString TIConnexionBase::RecupererVersionProduit(int CodeProduit)
{
    VerifierCodeProduit(CodeProduit);
    return FConnexion->getVersionProduit(static_cast<TypeProduit>(CodeProduit));
}

void TIConnexionBase::AjouterVersionProduit(int CodeProduit, const QString &Version)
{
    VerifierCodeProduit(CodeProduit);
    FConnexion->setVersionProduit(static_cast<TypeProduit>(CodeProduit), Version);
}

QString TIConnexionBase::RecupererParmetres(int CodeProduit, const QString &Entree)
{
    VerifierCodeProduit(CodeProduit);
    return FConnexion->getValeurParametre(static_cast<TypeProduit>(CodeProduit), Entree);
}

void TIConnexionBase::ModifierParametres(int CodeProduit, const QString &Entree, const QString &Valeur)
{
    FConnexion->setParametre(CodeProduit, Entree, Valeur);
}

QString TIConnexionBase::RecupererParamMemo(const QString &SectionParam, const QString &CleParam)
{
    return FConnexion->RecupererParamMemo(SectionParam, CleParam);
}

void TIConnexionBase::ModifierParamMemo(const QString &SectionParam, const QString &CleParam,
                                        const QString &MemoParam)
{
    FConnexion->setParamMemo(SectionParam, CleParam, MemoParam);
}

bool TIConnexionBase::CreerUtilisateur(const QString &Utilisateur, const QString &MotDePasse)
{
    return FConnexion->creerUtilisateur(Utilisateur, MotDePasse);
}

void TIConnexionBase::SupprimerAncienParamQELTIRZ()
{
    FConnexion->SupprimerAncienParamQELTIRZ();
}

bool TIConnexionBase::MajNecessaire(const QString &NomBaseDeDonnees, const QString &FichierDescription)
{
    return FConnexion->isMajNecessaire(NomBaseDeDonnees, FichierDescription);
}

bool TIConnexionBase::MettreAJourBaseSQL(const QString &NomBaseDeDonnees, const QString &FichierDescription,
                                         const QString &FichierDumpSQL)
{
    return FConnexion->majBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
}

bool TIConnexionBase::CreerBaseDeDonneesSQL(const QString &NomBaseDeDonnees,
                                            const QString &FichierDescription, const QString &FichierDumpSQL)
{
    return FConnexion->creeBDD(NomBaseDeDonnees, FichierDescription, FichierDumpSQL);
}

void TIConnexionBase::RecupererCabinetsRattacherCollaborateur(const QString &CodeCollab,
                                                              QStringList &ListeARemplir)
{
    QStringList codes;
    QStringList lignes;
    // The codes are filled only because the call demands a second list; the lines alone are used.
    RecupererListeSocieteAutorisesCollab(CodeCollab, lignes, codes);
    // The list is replaced, not extended. The heading takes position 0, so the first company is at
    // position 1, and an empty CodeCollab leaves the heading alone. As the assignment comes last,
    // an exception above leaves the caller's list untouched.
    ListeARemplir = QStringList{u"Tous les cabinets rattachés"_s} + lignes;
}

void TIConnexionBase::RecupererTerminologieCollaborateur(QStringList &ListeARemplir)
{
    // Position 0 is the entry for no selection and the keys COLLAB_N1 to COLLAB_N4 fill positions
    // 1 to 4, so a position in the list equals its level number. A change of order would break
    // that match.
    ListeARemplir = QStringList{u"Aucune sélection"_s};
    for (int i = 1; i <= 4; ++i)
        ListeARemplir << FConnexion->RecupererTerminologie(u"COLLAB_N"_s + QString::number(i), false);
}

TArrayOfIDossier TIConnexionBase::RecupererDossiersFiltre(QELFiltreDossier &Filtre)
{
    // The service receives the address of the caller's filter, which is why the parameter is a
    // reference that is not const. The elements are then read by position, without the filter.
    return Lister<TypeIDossier, Dossier>(
        FConnexion->GetNbDossierFiltre(&Filtre), [this](qint32 i) { return FConnexion->GetDossierFiltre(i); },
        DossierCourt);
}

bool TIConnexionBase::MySqlAccessible(const QString &AdresseServeurVey)
{
    return FConnexion->isMySQLAccessible(AdresseServeurVey);
}

bool TIConnexionBase::IsMariaDb()
{
    return FConnexion->isMariaDb();
}

TArrayOfIDossier TIConnexionBase::CodesDossierAutorisesProduction(int CodeProduit, const QString &CodeSociete)
{
    VerifierCodeProduit(CodeProduit);
    TArrayOfIDossier dossiers;
    // The filtered counterpart of CodesDossiersAutorises, with the same limits: Code is the only
    // field filled, and a null array gives an empty list.
    if (const std::shared_ptr<StringArray> codes =
            FConnexion->CodesDossierAutorisesProduction(static_cast<TypeProduit>(CodeProduit), CodeSociete))
        for (qint32 i = 0; i < codes->Length(); ++i) {
            TypeIDossier dossier;
            dossier.Code = codes->Get(i);
            dossiers << dossier;
        }
    return dossiers;
}

int TIConnexionBase::RecupererListeSocietesProduction(int CodeProduit)
{
    VerifierCodeProduit(CodeProduit);
    return FConnexion->RecupererListeSocietesProduction(static_cast<TypeProduit>(CodeProduit));
}

TQELSociete TIConnexionBase::RecupererSocieteProduction(int Position)
{
    TQELSociete societe;
    // A position without a company gives a default record, whereas the lists built by Lister throw
    // on a missing element.
    if (const std::shared_ptr<Societe> proxy = FConnexion->RecupererSocieteProduction(Position))
        ConvertirSociete(*proxy, societe);
    return societe;
}

TArrayOfActivite TIConnexionBase::RecupererListeActivites()
{
    return Lister<TypeActivite, Activite>(
        FConnexion->NbListeActivites(), [this](qint32 i) { return FConnexion->RecupererActivite(i); },
        [](Activite &Proxy) {
            // The values are given by position, so their order has to follow that of TypeActivite.
            return TypeActivite{Proxy.Code(), Proxy.Libelle()};
        });
}

TArrayOfIDossier TIConnexionBase::PortefeuilleProductionCollaborateur(const QString &CodeSocieteGI,
                                                                      const QString &CodeCollab,
                                                                      int NiveauCollab)
{
    // Shares its element getter with PortefeuilleProduction; the count call selects by
    // collaborator and level here, so the two listings must not be interleaved on one connection.
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossiersPortefeuilleProductionCollaborateur(CodeSocieteGI, CodeCollab, NiveauCollab),
        [this](qint32 i) { return FConnexion->getPortefeuilleProductionAvecParcours(i); },
        DossierPortefeuille);
}

void TIConnexionBase::RecupererCollaborateursParSocGIEtNiveau(int NiveauCollab, const QString &SocieteGI,
                                                              QStringList &ListeARemplir)
{
    // A level of zero or less means no level chosen: the list is left as it is, neither cleared
    // nor extended.
    if (NiveauCollab <= 0)
        return;
    // The entries, in the form code-name-first name, are added after what the list already holds;
    // a caller that wants only these has to clear it first. The whole result is read before
    // anything is added, so a missing element leaves the list unchanged.
    ListeARemplir << Lister<QString, Collaborateur>(
        FConnexion->RecupererListeCollabAvecNiveauCodeProdGI(NiveauCollab, SocieteGI),
        [this](qint32 i) { return FConnexion->RecupererCollabAvecNiveauCodeProdGI(i); },
        [](Collaborateur &Proxy) { return Proxy.Code() + u'-' + Proxy.Nom() + u'-' + Proxy.Prenom(); });
}

std::shared_ptr<Dossier> TIConnexionBase::RecupererDossierProduction(const QString &CodeDossierProd,
                                                                     int CodeProduit)
{
    VerifierCodeProduit(CodeProduit);
    return FConnexion->getDossierProduction(CodeDossierProd, static_cast<TypeProduit>(CodeProduit));
}

TArrayOfIDossier TIConnexionBase::RecupererDossiersListeVey(int IdListe)
{
    return Lister<TypeIDossier, Dossier>(
        FConnexion->GetNbDossierListeVey(IdListe),
        [this](qint32 i) { return FConnexion->GetDossierListeVey(i); }, DossierCourt);
}

TArrayOfIDossier TIConnexionBase::ListeDossiersZOV()
{
    return Lister<TypeIDossier, Dossier>(
        FConnexion->getNbDossierZOV(), [this](qint32 i) { return FConnexion->getDossierZOV(i); },
        DossierCourt);
}

bool TIConnexionBase::isConnecterTeledeclaration(const QString &AdrId)
{
    // The second question is put to the service only when the first answers false.
    return FConnexion->isDossierZOV(AdrId) || FConnexion->isDossierNetEntreprise(AdrId);
}

bool TIConnexionBase::TirzActif(const QString &AdrCode)
{
    return FConnexion->IsTirz(AdrCode);
}

int TIConnexionBase::NbDossiersTIRZ()
{
    return FConnexion->getNbDossiersTIRZ();
}

std::shared_ptr<StringArray> TIConnexionBase::DossiersTIRZ()
{
    return FConnexion->RecupererCodesDossiersTIRZ();
}

QString TIConnexionBase::RecupererURLCorvane(const QString &Adrcode)
{
    return FConnexion->getUrlCorvane(-1, Adrcode, true);
}

void TIConnexionBase::RecupererListeDossierCollaborateurVeyClientSQL(
    int TypeCollaborateur, const QString &CodeCollaborateur, const QString &Cabinet,
    QStringList &ListeDossier, bool CompteComptable, const QString &, QStringList *ListeCptCab)
{
    // The portfolio is read in full before the loop starts, and the temporary list lives until the
    // loop ends. The results are added to the caller's lists, which are not cleared. The unnamed
    // text parameter has no effect.
    for (const TypeIDossier &dossier :
         PortefeuilleProductionCollaborateur(Cabinet, CodeCollaborateur, TypeCollaborateur)) {
        if (CompteComptable) {
            ListeDossier << dossier.NumeroCompte;
            // Account "411" with company code "12" and name "Centre" gives "41112-Centre", with no
            // separator between account and code. A dossier without a company adds no line here
            // but is still in ListeDossier, so the two lists cannot be matched by position.
            if (ListeCptCab && dossier.Societe)
                *ListeCptCab << dossier.NumeroCompte + dossier.Societe->code() + u'-' +
                                    dossier.Societe->nom();
        } else {
            // The accounting code comes first and the dossier's own code stands in when it is
            // empty: CodeCompta "" with Code "D7" adds "D7".
            ListeDossier << (dossier.CodeCompta.isEmpty() ? dossier.Code : dossier.CodeCompta);
        }
    }
}

} // namespace NET::QELVeyClientCOM
