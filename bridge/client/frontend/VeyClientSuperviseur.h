#pragma once

#include "bridge/client/frontend/VeyClientQELPaie.h"
#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"
#include "bridge/client/wrappers/QELCorvaneBase.h"

#include <QString>
#include <QStringList>

#include <memory>

// The one object through which the application talks to the client component: it signs the
// collaborator in, keeps the collaborator, the system account and the current cabinet, and reaches
// cabinets and dossiers through the sign-in service's wrapper.
//
// No clear password is kept after sign-in: MotDePasse holds the session token the component hands out,
// which its other services accept in place of the password.
class TVeyClientSuperviseur
{
public:
    using TIConnexion = NET::QELVeyClientCOM::TIConnexionBase;
    using TCorvane = NET::QELVeyClientCOM::TQELCorvaneBase;

    // The access text of the system-account request.
    // The machine setting "AccesCompteSysteme" of "Software\VIMEL-TURSK\Global", by default
    // "@vrlnqtwx7391".
    static QString AccesCompteSysteme();

    TVeyClientSuperviseur() = default;
    ~TVeyClientSuperviseur();
    TVeyClientSuperviseur(const TVeyClientSuperviseur &) = delete;
    TVeyClientSuperviseur &operator=(const TVeyClientSuperviseur &) = delete;

    bool Connecter(const QString &UserName, const QString &Password, const QString &Adresse,
                   const QString &NomBaseVey);
    // Signs in through the component's dialog "Choix collaborateur".
    bool ConnecterAvecIHM(const QString &UserName, const QString &Adresse, const QString &NomBaseVey);
    QString GetAdresseVey();
    QString GetBaseVey();

    bool EstConnecte() const { return FConnecterVey; }
    TIConnexion *ConnexionVey() const { return FConnexionVey.get(); }
    const std::shared_ptr<NET::QELVeyClientCOM::Collaborateur> &Collab() const { return FCollab; }
    const QString &MotDePasse() const { return FMotDePasse; }
    const NET::QELVeyClientCOM::TQELConnexionSysteme &CompteQelSys() const { return FCompteQelSys; }
    const QString &CodeCabinetEnCours() const { return FCodeCabinetEnCours; }
    void SetCodeCabinetEnCours(const QString &Code) { FCodeCabinetEnCours = Code; }

    bool VerifierPresenceCabinet(const QString &CodeSociete);
    void RecupererListeSocieteAutorisesCollab(const QString &CodeCollab, QStringList &ListeCodeEtNomARemplir,
                                              QStringList &ListeCodeARemplir);
    NET::QELVeyClientCOM::TArrayOfIDossier GetDossiersAutorises();
    std::shared_ptr<NET::QELVeyClientCOM::Dossier> RecupererDossierComplet(const QString &CodeDossier);
    std::shared_ptr<NET::QELVeyClientCOM::Dossier> RecupererDossierCabinet(const QString &CodeSociete);
    NET::QELVeyClientCOM::TArrayOfQelTypeBanque GetBanquesDossier(const QString &CodeDossier);
    // The companies of the current cabinet's dossiers, each once, in order of first appearance.
    NET::QELVeyClientCOM::TArrayOfQELSociete Cabinets();

    // The collaborator's production portfolio in the current cabinet.
    NET::QELVeyClientCOM::TArrayOfIDossier RecupererPortefeuilleProduction();
    // The dossiers the collaborator may manage, read through a sign-in of their own.
    NET::QELVeyClientCOM::TArrayOfIDossier GetDossiersGestion();
    // The online platform's version (product 5), asked at each read.
    QString VersionCorvane();
    // The online-platform wrapper, created at sign-in (null before); signed in when ConnecterCorvane.
    TCorvane *ConnexionCorvane() const { return FConnexionCorvane.get(); }
    bool ConnecterCorvane() const { return FConnecterCorvane; }

    // The payroll-service wrapper, created at sign-in; null before.
    TVeyClientQELPaie *QELPaieVeyClient() const { return FQELPaieVeyClient.get(); }
    // Creates or upgrades the dossier's payroll bases.
    bool CreerOuMajBasePaie(const QString &PCodeAdresse, const QString &PeriodeSurCreation);
    // The current cabinet's payroll parameters, loaded on the first read after sign-in and again at
    // any read whose value is still empty (a change of cabinet does not reload them). Before sign-in
    // they raise EQELException. Without a parameter set for the cabinet they stay empty; the payroll
    // wrapper logs why.
    void ChargerParametres();
    QString AdresseServeurDossiers();
    QString AdresseServiceCalcul();
    QString AdresseServeurCommuns();
    QString VersionService();
    QString VersionParam();

private:
    TIConnexion &NouvelleConnexion();
    bool TerminerConnexion();
    void InitialiserServices();
    TIConnexion &Connexion(const char *Operation);

    std::unique_ptr<TIConnexion> FConnexionVey;
    bool FConnecterVey = false;
    std::shared_ptr<NET::QELVeyClientCOM::Collaborateur> FCollab;
    QString FMotDePasse;
    NET::QELVeyClientCOM::TQELConnexionSysteme FCompteQelSys;
    QString FCodeCabinetEnCours;
    QString FServeur;
    QString FBase;
    std::unique_ptr<TVeyClientQELPaie> FQELPaieVeyClient;
    std::unique_ptr<TCorvane> FConnexionCorvane;
    bool FConnecterCorvane = false;
    QString FAdresseServeurDossiers;
    QString FAdresseServiceCalcul;
    QString FAdresseServeurCommuns;
    QString FVersionService;
    QString FVersionParametrage;
};
