#pragma once

#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"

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
};
