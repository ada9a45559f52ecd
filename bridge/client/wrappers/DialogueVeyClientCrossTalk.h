#pragma once

#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "bridge/client/wrappers/DialogueVeyClientType.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace NET::QELVeyClientCOM {

// Base of the wrappers over the client component's services: each owns one service and exposes the
// service's last error as two texts. In trace mode, the wrappers of the sign-in service, the support and
// the connection strings hand the component's trace file ("QELVeyClientCOM.rpt" in the temporary
// folder) to their service at construction: the first of the process starts it anew, later ones
// append. The other wrappers never hand it over.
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

    // Shows LibErreurBase with the service's two error texts through the display the user interface
    // installs; without one, the three texts go to the log.
    void AfficherErreurAvance(const QString &LibErreurBase);
    using TAfficheurErreur =
        std::function<void(const QString &Base, const QString &Erreur, const QString &ErreurComplete)>;
    static void DefinirAfficheurErreur(TAfficheurErreur Afficheur);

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
    // The service and maintenance sign-ins, with the system account (the component checks it).
    bool ConnecterService(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse,
                          const QString &NomBase);
    bool ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse, const QString &Adresse);
    bool ConnectMaintenanceAvecIHM(const QString &Serveur, const QString &TitreFenetre);
    bool BaseVeyClientNomade() const { return FBaseVeyClientNomade; }
    void SetBaseVeyClientNomade(bool Valeur) { FBaseVeyClientNomade = Valeur; }
    QString GetServeur();
    QString GetDatabase();
    std::shared_ptr<Collaborateur> GetCollab();
    TQELConnexionSysteme GetCompteQELSys(const QString &authentification);

    TArrayOfIDossier DossiersAutorises();
    TArrayOfIDossier DossiersAutorisesProduction(int CodeProduit, const QString &CodeSociete);
    // The same dossiers handed to Traiter one at a time: a firm's thousands of records (a few KB each)
    // are not gathered into one list when the caller keeps only a few fields of each.
    void ParcourirDossiersAutorisesProduction(int CodeProduit, const QString &CodeSociete,
                                              const std::function<void(TypeIDossier &&)> &Traiter);
    std::shared_ptr<Dossier> RecupererDossierComplet(const QString &AdrCode);
    std::shared_ptr<Dossier> RecupererDossierCabinet(const QString &CodeSociete);
    bool VerifierPresenceCabinet(const QString &CodeSociete);
    TArrayOfQELSociete ListeCabinetsAutorises();
    // Both lists are emptied, then get one line per cabinet of the collaborator: "code-name" in the
    // first, the code in the second.
    void RecupererListeSocieteAutorisesCollab(const QString &CodeCollab, QStringList &ListeCodeEtNomARemplir,
                                              QStringList &ListeCodeARemplir);

    // Signs in the component's trace file at CheminFichier, started anew.
    bool ActiverLog(const QString &CheminFichier);
    QString RecupererPhotoCollaborateur();
    // Code-only records.
    TArrayOfIDossier CodesDossiersAutorises();
    // The collaborator's portfolio, short records with the account number.
    TArrayOfIDossier PortefeuilleProduction(int CodeProduit, const QString &CodeSociete);
    void ParcourirPortefeuilleProduction(int CodeProduit, const QString &CodeSociete,
                                         const std::function<void(TypeIDossier &&)> &Traiter);
    // Code, address id, payroll and accounting codes, online-platform options and name of a dossier the
    // collaborator may open (GetDossier also keeps its company); the empty record otherwise.
    TypeIDossier GetDossier(const QString &AdrCode);
    TypeIDossier RecupererDossierParSIRET(const QString &CodeSiret);
    bool DossierExiste(const QString &AdrCode);
    bool CodeDossierAutorise(const QString &IAdrId);
    // Whether the signed-in collaborator holds the administration right.
    bool Administrateur();
    std::shared_ptr<Societe> GetCabinetParCodeDossier(const QString &codeDossier);
    TQELEnvironnement RecupererEnvironnementParSociete(const QString &CodeSocieteVey);
    TQELEnvironnement RecupererEnvironnementParDossier(const QString &CodeDossierProd);
    QString RecupererVersionProduit(int CodeProduit);
    void AjouterVersionProduit(int CodeProduit, const QString &Version);
    QString RecupererParmetres(int CodeProduit, const QString &Entree);
    // The product code passes unchecked.
    void ModifierParametres(int CodeProduit, const QString &Entree, const QString &Valeur);
    QString RecupererParamMemo(const QString &SectionParam, const QString &CleParam);
    void ModifierParamMemo(const QString &SectionParam, const QString &CleParam, const QString &MemoParam);
    // A collaborator of the component with that code and password (the administration right).
    bool CreerUtilisateur(const QString &Utilisateur, const QString &MotDePasse);
    // The settings the former TIRZ module left (the administration right).
    void SupprimerAncienParamQELTIRZ();
    bool MajNecessaire(const QString &NomBaseDeDonnees, const QString &FichierDescription);
    bool MettreAJourBaseSQL(const QString &NomBaseDeDonnees, const QString &FichierDescription,
                            const QString &FichierDumpSQL);
    bool CreerBaseDeDonneesSQL(const QString &NomBaseDeDonnees, const QString &FichierDescription,
                               const QString &FichierDumpSQL);
    // The list is emptied and gets "Tous les cabinets rattachés", then "code-name" per cabinet of the
    // collaborator.
    void RecupererCabinetsRattacherCollaborateur(const QString &CodeCollab, QStringList &ListeARemplir);
    // The list is emptied and gets "Aucune sélection", then the terms COLLAB_N1 to COLLAB_N4.
    void RecupererTerminologieCollaborateur(QStringList &ListeARemplir);

    // Short records of the dossiers the filter (a TQELFiltreDossier or the proxy itself) selects.
    TArrayOfIDossier RecupererDossiersFiltre(QELFiltreDossier &Filtre);
    bool MySqlAccessible(const QString &AdresseServeurVey);
    bool IsMariaDb();
    TArrayOfIDossier CodesDossierAutorisesProduction(int CodeProduit, const QString &CodeSociete);
    // Prepares the list that RecupererSocieteProduction reads.
    int RecupererListeSocietesProduction(int CodeProduit);
    TQELSociete RecupererSocieteProduction(int Position);
    TArrayOfActivite RecupererListeActivites();
    TArrayOfIDossier PortefeuilleProductionCollaborateur(const QString &CodeSocieteGI,
                                                         const QString &CodeCollab, int NiveauCollab);
    // With a level of 0 or less nothing happens; otherwise one line "code-name-first name" per collaborator
    // is appended.
    void RecupererCollaborateursParSocGIEtNiveau(int NiveauCollab, const QString &SocieteGI,
                                                 QStringList &ListeARemplir);
    std::shared_ptr<Dossier> RecupererDossierProduction(const QString &CodeDossierProd, int CodeProduit);
    bool TirzActif(const QString &AdrCode);
    // Short records of the dossiers of a dossier list.
    TArrayOfIDossier RecupererDossiersListeVey(int IdListe);
    // Short records of the dossiers that declare online through the ZOV gateway.
    TArrayOfIDossier ListeDossiersZOV();
    // Whether the dossier of that address id declares online, through the ZOV gateway or else
    // Net-Entreprise (asked only for a dossier that is not of the first kind).
    bool isConnecterTeledeclaration(const QString &AdrId);
    int NbDossiersTIRZ();
    std::shared_ptr<StringArray> DossiersTIRZ();
    QString RecupererURLCorvane(const QString &Adrcode);
    // The accounts (or accounting codes, else codes) of the collaborator's portfolio in a cabinet;
    // with CompteComptable and ListeCptCab, also "account" + company code + "-" + company name.
    void RecupererListeDossierCollaborateurVeyClientSQL(int TypeCollaborateur,
                                                        const QString &CodeCollaborateur,
                                                        const QString &Cabinet, QStringList &ListeDossier,
                                                        bool CompteComptable, const QString &CabinetRatt,
                                                        QStringList *ListeCptCab);

private:
    TQELEnvironnement Environnement(const std::shared_ptr<QELEnvironnement> &Proxy);

    std::shared_ptr<QELConnexion> FConnexion;
    bool FBaseVeyClientNomade = false;
};

} // namespace NET::QELVeyClientCOM
