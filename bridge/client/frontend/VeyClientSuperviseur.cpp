/*
 * Signs a collaborator in and routes the application's requests to the component's wrappers. A
 * sign-in replaces the connection, then takes the collaborator, the session token, the server and
 * the base from it, and from these sets up the document store, online platform and payroll
 * services. Requests made through Connexion raise EQELException until a sign-in has completed. The
 * current cabinet code, set by the caller, narrows the production lists and selects the payroll
 * parameters, which are cached until the next sign-in.
 */
#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include "base/QELException.h"
#include "base/QELRegistre.h"

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// Product code of the payroll supervision's dossier lists.
constexpr int ProduitSuperviseur = 4;
// Product code of the online platform.
constexpr int ProduitCorvane = 5;

} // namespace

QString TVeyClientSuperviseur::AccesCompteSysteme()
{
    // The text the component asks before it hands out the account: the installation's own, never one
    // written in the program, where anyone could read it.
    return QELRegistre::Lire(HKEY_LOCAL_MACHINE, u"Software\\VIMEL-TURSK\\Global"_s, u"AccesCompteSysteme"_s);
}

// The explicit resets fix the order of destruction, which would otherwise be the reverse of the
// members' declaration: the document store goes first, and the reference to the collaborator is
// dropped after the connections and the payroll wrapper.
TVeyClientSuperviseur::~TVeyClientSuperviseur()
{
    FConnexionGED.reset();
    FConnexionVey.reset();
    FConnexionCorvane.reset();
    FQELPaieVeyClient.reset();
    FCollab.reset();
}

// The guard of the operations that need a signed-in collaborator. It tests the flag as well as the
// pointer, because a refused sign-in leaves a connection object behind. Operation only names the
// caller in the error, as in "TVeyClientSuperviseur.Administrateur()".
TVeyClientSuperviseur::TIConnexion &TVeyClientSuperviseur::Connexion(const char *Operation)
{
    if (!FConnexionVey || !FConnecterVey)
        throw EQELException(u"TVeyClientSuperviseur.%1()"_s.arg(QString::fromLatin1(Operation)),
                            u"Aucun collaborateur connecté"_s, 0);
    return *FConnexionVey;
}

// The flag falls first, so from here until InitialiserServices the guarded operations raise. The
// old connection is destroyed before the new one is built, and the two do not coexist.
TVeyClientSuperviseur::TIConnexion &TVeyClientSuperviseur::NouvelleConnexion()
{
    FConnecterVey = false;
    FConnexionVey.reset();
    FConnexionVey = std::make_unique<TIConnexion>();
    return *FConnexionVey;
}

// To be called only after the new connection accepted the sign-in. Without a collaborator it
// returns false and the flag stays down. The token is stored before InitialiserServices, which
// hands it to the other services.
bool TVeyClientSuperviseur::TerminerConnexion()
{
    FCollab = FConnexionVey->GetCollab();
    if (!FCollab)
        return false;
    // The session token the component hands out, where a reversible form of the password once stood,
    // serves the other services from now on: the clear password is not kept.
    FMotDePasse = FCollab->MotpasseCrypte();
    InitialiserServices();
    return true;
}

bool TVeyClientSuperviseur::Connecter(const QString &UserName, const QString &Password,
                                      const QString &Adresse, const QString &NomBaseVey)
{
    // The second step runs only if the first succeeds; after a refusal the connection is kept, so
    // that MessageErreurConnexion can still give its reason.
    return NouvelleConnexion().Connecter(UserName, Password, Adresse, NomBaseVey) && TerminerConnexion();
}

bool TVeyClientSuperviseur::ConnecterAvecIHM(const QString &UserName, const QString &Adresse,
                                             const QString &NomBaseVey)
{
    return NouvelleConnexion().ConnectAvecIHM(UserName, Adresse, NomBaseVey, u"Choix collaborateur"_s) &&
           TerminerConnexion();
}

// Needs FCollab and FMotDePasse already set by TerminerConnexion. The server and base are read
// from the connection before the services that sign in with them are created.
void TVeyClientSuperviseur::InitialiserServices()
{
    FConnecterVey = true;
    FCompteQelSys = FConnexionVey->GetCompteQELSys(AccesCompteSysteme());
    FServeur = FConnexionVey->GetServeur();
    FBase = FConnexionVey->GetDatabase();
    InitialiserServicesGed();
    // A platform that refuses the sign-in does not fail it: its operations then do nothing.
    FConnexionCorvane = std::make_unique<TCorvane>();
    FConnecterCorvane = FConnexionCorvane->Connecter(FCollab->Code(), FMotDePasse, FServeur, FBase);
    // Signs in to the payroll service on its first use.
    FQELPaieVeyClient = std::make_unique<TVeyClientQELPaie>(FCollab->Code(), FMotDePasse, FServeur, FBase);
    // Parameters cached under the previous sign-in are dropped; an empty field is what makes the
    // next read load them through the new payroll wrapper.
    FAdresseServeurDossiers.clear();
    FAdresseServiceCalcul.clear();
    FAdresseServeurCommuns.clear();
    FVersionService.clear();
    FVersionParametrage.clear();
}

QString TVeyClientSuperviseur::MessageErreurConnexion() const
{
    return FConnexionVey ? FConnexionVey->MessageErreur() : QString();
}

// Uses a temporary connection of its own, so a test leaves the current sign-in untouched and can
// be made before any. Erreur is written only on failure.
bool TVeyClientSuperviseur::ServeurAccessible(const QString &Adresse, QString &Erreur)
{
    TIConnexion essai;
    if (essai.MySqlAccessible(Adresse))
        return true;
    Erreur = essai.MessageErreurComplet();
    return false;
}

// The server as the connection reported it after sign-in, not the address passed to Connecter;
// empty before the first sign-in.
QString TVeyClientSuperviseur::GetAdresseVey()
{
    return FServeur;
}

QString TVeyClientSuperviseur::GetBaseVey()
{
    return FBase;
}

bool TVeyClientSuperviseur::VerifierPresenceCabinet(const QString &CodeSociete)
{
    return Connexion("VerifierPresenceCabinet").VerifierPresenceCabinet(CodeSociete);
}

bool TVeyClientSuperviseur::Administrateur()
{
    return Connexion("Administrateur").Administrateur();
}

bool TVeyClientSuperviseur::EstConnecterTeledeclaration(const QString &AdrId)
{
    return Connexion("EstConnecterTeledeclaration").isConnecterTeledeclaration(AdrId);
}

void TVeyClientSuperviseur::RecupererListeSocieteAutorisesCollab(const QString &CodeCollab,
                                                                 QStringList &ListeCodeEtNomARemplir,
                                                                 QStringList &ListeCodeARemplir)
{
    Connexion("RecupererListeSocieteAutorisesCollab")
        .RecupererListeSocieteAutorisesCollab(CodeCollab, ListeCodeEtNomARemplir, ListeCodeARemplir);
}

TArrayOfIDossier TVeyClientSuperviseur::GetDossiersAutorises()
{
    return Connexion("GetDossiersAutorises")
        .DossiersAutorisesProduction(ProduitSuperviseur, FCodeCabinetEnCours);
}

std::shared_ptr<Dossier> TVeyClientSuperviseur::RecupererDossierComplet(const QString &CodeDossier)
{
    return Connexion("RecupererDossierComplet").RecupererDossierComplet(CodeDossier);
}

std::shared_ptr<Dossier> TVeyClientSuperviseur::RecupererDossierCabinet(const QString &CodeSociete)
{
    return Connexion("RecupererDossierCabinet").RecupererDossierCabinet(CodeSociete);
}

// A dossier that is not found gives an empty list, not an error.
TArrayOfQelTypeBanque TVeyClientSuperviseur::GetBanquesDossier(const QString &CodeDossier)
{
    const std::shared_ptr<Dossier> dossier = RecupererDossierComplet(CodeDossier);
    if (!dossier)
        return {};
    return ConvertirBanques(*dossier);
}

// Derived from the dossiers allowed in the current cabinet: those whose companies are coded A, B,
// A give A then B, with the details taken from the first dossier of each.
TArrayOfQELSociete TVeyClientSuperviseur::Cabinets()
{
    TArrayOfQELSociete cabinets;
    QStringList codes;
    for (const TypeIDossier &dossier :
         Connexion("Cabinets").DossiersAutorisesProduction(ProduitSuperviseur, FCodeCabinetEnCours)) {
        // A dossier may carry no company; it is passed over, since the code is read through that
        // pointer.
        if (!dossier.Societe)
            continue;
        const QString code = dossier.Societe->code();
        if (codes.contains(code))
            continue;
        codes << code;
        TQELSociete societe;
        ConvertirSociete(*dossier.Societe, societe);
        cabinets << societe;
    }
    return cabinets;
}

bool TVeyClientSuperviseur::CreerOuMajBasePaie(const QString &PCodeAdresse, const QString &PeriodeSurCreation)
{
    // Called only for its check: before a sign-in the payroll wrapper is null, and the next line
    // would dereference it.
    Connexion("CreerOuMajBasePaie");
    return FQELPaieVeyClient->CreerOuMajBasePaie(PCodeAdresse, PeriodeSurCreation);
}

// One call fills all five values for the cabinet current at that moment, so reading one of them
// also spares the others a load.
void TVeyClientSuperviseur::ChargerParametres()
{
    if (!FConnecterVey || !FQELPaieVeyClient)
        throw EQELException(u"TVeyClientSuperviseur.ChargerParametres()"_s,
                            u"Impossible de charger les paramètres sans s'être préalablement connecté"_s, 0);
    const std::shared_ptr<QELPaieParametres> parametres =
        FQELPaieVeyClient->RecupererParametres(FCodeCabinetEnCours);
    // No parameter set for the cabinet: the fields keep what they held.
    if (!parametres)
        return;
    FAdresseServeurDossiers = parametres->AdresseServeurDossiers();
    FAdresseServiceCalcul = parametres->AdresseServiceCalcul();
    FAdresseServeurCommuns = parametres->AdresseServeurCommuns();
    FVersionService = parametres->VersionService();
    FVersionParametrage = parametres->VersionParametrage();
}

namespace {

// Champ must be a reference to the member of Frontal itself: ChargerParametres rewrites that
// member, and the return then yields the loaded value where a copy would still be empty. A value
// that remains empty after loading is asked again at each read.
const QString &Parametre(TVeyClientSuperviseur &Frontal, const QString &Champ)
{
    if (Champ.isEmpty())
        Frontal.ChargerParametres();
    return Champ;
}

} // namespace

QString TVeyClientSuperviseur::AdresseServeurDossiers()
{
    return Parametre(*this, FAdresseServeurDossiers);
}

QString TVeyClientSuperviseur::AdresseServiceCalcul()
{
    return Parametre(*this, FAdresseServiceCalcul);
}

QString TVeyClientSuperviseur::AdresseServeurCommuns()
{
    return Parametre(*this, FAdresseServeurCommuns);
}

QString TVeyClientSuperviseur::VersionService()
{
    return Parametre(*this, FVersionService);
}

QString TVeyClientSuperviseur::VersionParam()
{
    return Parametre(*this, FVersionParametrage);
}

TArrayOfIDossier TVeyClientSuperviseur::RecupererPortefeuilleProduction()
{
    return Connexion("RecupererPortefeuilleProduction")
        .PortefeuilleProduction(ProduitSuperviseur, FCodeCabinetEnCours);
}

// Both walks use the same product and cabinet code; each dossier goes to Traiter as an rvalue,
// which may move from it, and no list is built here.
void TVeyClientSuperviseur::ParcourirDossiers(bool Portefeuille,
                                              const std::function<void(TypeIDossier &&)> &Traiter)
{
    TIConnexion &connexion = Connexion("ParcourirDossiers");
    if (Portefeuille)
        connexion.ParcourirPortefeuilleProduction(ProduitSuperviseur, FCodeCabinetEnCours, Traiter);
    else
        connexion.ParcourirDossiersAutorisesProduction(ProduitSuperviseur, FCodeCabinetEnCours, Traiter);
}

TArrayOfIDossier TVeyClientSuperviseur::GetDossiersGestion()
{
    // Checks the sign-in before FCollab is dereferenced below. The list itself comes from a second
    // connection, signed in with the session token and discarded on return, and it is asked
    // without product or cabinet code.
    Connexion("GetDossiersGestion");
    TIConnexion gestion;
    if (!gestion.Connecter(FCollab->Code(), FMotDePasse, FServeur, FBase))
        throw EQELException(u"TVeyClientSuperviseur.GetDossiersGestion()"_s, gestion.MessageErreurComplet(),
                            0);
    return gestion.DossiersAutorises();
}

QString TVeyClientSuperviseur::VersionCorvane()
{
    return Connexion("VersionCorvane").RecupererVersionProduit(ProduitCorvane);
}
