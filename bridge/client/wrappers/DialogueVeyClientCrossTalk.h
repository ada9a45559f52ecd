#pragma once

#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "bridge/client/wrappers/DialogueVeyClientType.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace NET::QELVeyClientCOM {

// Base of the wrappers over the client component's services: each owns one service and exposes the
// service's last error as two texts. In trace mode, the first wrapper of the process hands the
// component's trace file ("QELVeyClientCOM.rpt" in the temporary folder) to its service, starting it
// anew; later ones append.
class TDialogueVeyClient
{
public:
    virtual ~TDialogueVeyClient() = default;
    TDialogueVeyClient(const TDialogueVeyClient &) = delete;
    TDialogueVeyClient &operator=(const TDialogueVeyClient &) = delete;

    QString MessageErreur() const { return GetMessageErreur(); }
    QString MessageErreurComplet() const { return GetMessageErreurComplet(); }
    virtual QString GetMessageErreur() const { return {}; }
    virtual QString GetMessageErreurComplet() const { return {}; }
    virtual bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) = 0;

    static QString ObtenirFichierTraces();

protected:
    TDialogueVeyClient() = default;
    // The base construction's trace-file handover, called once the service exists. Raises
    // EQELException when the service refuses the file.
    void Initialiser(const QString &NomClasse);
};

// The wrapper of the component's sign-in service.
class TIConnexionBase : public TDialogueVeyClient
{
public:
    TIConnexionBase();
    ~TIConnexionBase() override;

    QString GetMessageErreur() const override;
    QString GetMessageErreurComplet() const override;
    bool AffecterFichierTraces(const QString &aFile, bool aReinitLog) override;

    // Raises ERangeError "Code produit incorrect !" outside 1 to 12.
    static void VerifierCodeProduit(int CodeProduit);

    bool Connecter(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                   const QString &NomBase);
    // Signs in through the component's own dialog, titled TitreFenetre.
    bool ConnectAvecIHM(const QString &Utilisateur, const QString &Serveur, const QString &Base,
                        const QString &TitreFenetre);
    bool BaseVeyClientNomade() const { return FBaseVeyClientNomade; }
    void SetBaseVeyClientNomade(bool Valeur) { FBaseVeyClientNomade = Valeur; }
    QString GetServeur();
    QString GetDatabase();
    std::shared_ptr<Collaborateur> GetCollab();
    TQELConnexionSysteme GetCompteQELSys(const QString &authentification);

    TArrayOfIDossier DossiersAutorises();
    TArrayOfIDossier DossiersAutorisesProduction(int CodeProduit, const QString &CodeSociete);
    std::shared_ptr<Dossier> RecupererDossierComplet(const QString &AdrCode);
    std::shared_ptr<Dossier> RecupererDossierCabinet(const QString &CodeSociete);
    bool VerifierPresenceCabinet(const QString &CodeSociete);
    TArrayOfQELSociete ListeCabinetsAutorises();
    // Both lists are emptied, then get one line per cabinet of the collaborator: "code-name" in the
    // first, the code in the second.
    void RecupererListeSocieteAutorisesCollab(const QString &CodeCollab, QStringList &ListeCodeEtNomARemplir,
                                              QStringList &ListeCodeARemplir);

private:
    std::shared_ptr<QELConnexion> FConnexion;
    bool FBaseVeyClientNomade = false;
};

} // namespace NET::QELVeyClientCOM
