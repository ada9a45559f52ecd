#include "bridge/client/frontend/VeyClientSuperviseur.h"

#include "base/QELException.h"
#include "base/QELRegistre.h"

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// Product code of the payroll supervision's dossier lists.
constexpr int ProduitSuperviseur = 4;

} // namespace

QString TVeyClientSuperviseur::AccesCompteSysteme()
{
    // The text the component asks before it hands out the system account: a machine setting, so
    // that no installation depends on the text written here, which is only its default.
    const QString valeur =
        QELRegistre::Lire(HKEY_LOCAL_MACHINE, u"Software\\VIMEL-TURSK\\Global"_s, u"AccesCompteSysteme"_s);
    return valeur.isEmpty() ? u"@vrlnqtwx7391"_s : valeur;
}

TVeyClientSuperviseur::~TVeyClientSuperviseur()
{
    FConnexionGED.reset();
    FDocumentsPaie.reset();
    FConnexionVey.reset();
    FCollab.reset();
}

TVeyClientSuperviseur::TIConnexion &TVeyClientSuperviseur::Connexion(const char *Operation)
{
    if (!FConnexionVey || !FConnecterVey)
        throw EQELException(u"TVeyClientSuperviseur.%1()"_s.arg(QString::fromLatin1(Operation)),
                            u"Aucun collaborateur connecté"_s, 0);
    return *FConnexionVey;
}

TVeyClientSuperviseur::TIConnexion &TVeyClientSuperviseur::NouvelleConnexion()
{
    FConnecterVey = false;
    FConnexionVey.reset();
    FConnexionVey = std::make_unique<TIConnexion>();
    return *FConnexionVey;
}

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
    return NouvelleConnexion().Connecter(UserName, Password, Adresse, NomBaseVey) && TerminerConnexion();
}

bool TVeyClientSuperviseur::ConnecterAvecIHM(const QString &UserName, const QString &Adresse,
                                             const QString &NomBaseVey)
{
    return NouvelleConnexion().ConnectAvecIHM(UserName, Adresse, NomBaseVey, u"Choix collaborateur"_s) &&
           TerminerConnexion();
}

void TVeyClientSuperviseur::InitialiserServices()
{
    FConnecterVey = true;
    FCompteQelSys = FConnexionVey->GetCompteQELSys(AccesCompteSysteme());
    FServeur = FConnexionVey->GetServeur();
    FBase = FConnexionVey->GetDatabase();
    InitialiserServicesGed();
}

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

TArrayOfQelTypeBanque TVeyClientSuperviseur::GetBanquesDossier(const QString &CodeDossier)
{
    const std::shared_ptr<Dossier> dossier = RecupererDossierComplet(CodeDossier);
    if (!dossier)
        return {};
    return ConvertirBanques(*dossier);
}

TArrayOfQELSociete TVeyClientSuperviseur::Cabinets()
{
    TArrayOfQELSociete cabinets;
    QStringList codes;
    for (const TypeIDossier &dossier :
         Connexion("Cabinets").DossiersAutorisesProduction(ProduitSuperviseur, FCodeCabinetEnCours)) {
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
