#pragma once

#include "bridge/client/frontend/VeyClientQELPaie.h"
#include "bridge/client/wrappers/DialogueVeyClientCrossTalk.h"
#include "bridge/client/wrappers/DialogueVeyClientGed.h"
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

    // The access text of the system-account request: the machine setting "AccesCompteSysteme" of
    // "Software\VIMEL-TURSK\Global", which the installation writes with the same text as the
    // component's account file ("acces="); empty when the installation set none.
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
    // The component's reason for the last refused sign-in; empty before any.
    QString MessageErreurConnexion() const;
    // Whether the component reaches its server at Adresse ("host:port"); false with its reason in
    // Erreur. Tells a server out of reach from refused credentials.
    static bool ServeurAccessible(const QString &Adresse, QString &Erreur);

    bool EstConnecte() const { return FConnecterVey; }
    TIConnexion *ConnexionVey() const { return FConnexionVey.get(); }
    const std::shared_ptr<NET::QELVeyClientCOM::Collaborateur> &Collab() const { return FCollab; }
    const QString &MotDePasse() const { return FMotDePasse; }
    // The database account the component gives the signed-in collaborator: its own, which reaches the
    // common bases and the bases of the dossiers its rights give, never the installation's system account.
    const NET::QELVeyClientCOM::TQELConnexionSysteme &CompteQelSys() const { return FCompteQelSys; }
    const QString &CodeCabinetEnCours() const { return FCodeCabinetEnCours; }
    void SetCodeCabinetEnCours(const QString &Code) { FCodeCabinetEnCours = Code; }

    bool VerifierPresenceCabinet(const QString &CodeSociete);
    // Whether the signed-in collaborator holds the administration right, which the settings every
    // dossier of the cabinet shares take.
    bool Administrateur();
    // Whether the dossier of that address id declares online (its declaration states are then not
    // changed by hand).
    bool EstConnecterTeledeclaration(const QString &AdrId);
    void RecupererListeSocieteAutorisesCollab(const QString &CodeCollab, QStringList &ListeCodeEtNomARemplir,
                                              QStringList &ListeCodeARemplir);
    NET::QELVeyClientCOM::TArrayOfIDossier GetDossiersAutorises();
    std::shared_ptr<NET::QELVeyClientCOM::Dossier> RecupererDossierComplet(const QString &CodeDossier);
    std::shared_ptr<NET::QELVeyClientCOM::Dossier> RecupererDossierCabinet(const QString &CodeSociete);
    NET::QELVeyClientCOM::TArrayOfQelTypeBanque GetBanquesDossier(const QString &CodeDossier);
    // The companies of the current cabinet's dossiers, each once, in order of first appearance.
    NET::QELVeyClientCOM::TArrayOfQELSociete Cabinets();

    // The document store, the payroll product's DSN files, return reports and templates, the partner.
    // Every operation that names a dossier makes it the store's current dossier; ids are 64-bit.
    struct TCRM
    {
        QString NomFichier;
        QString CodeNature;
        QString Statut; // the send-state key ("OK", "KO", "ANO") as the report carries it
        QString CodeOPS;
        QString Delegataire;
        TDateTime DatePublication = 0;
        TDateTime DateProduction = 0;
    };
    using TIGed = NET::QELVeyClientCOM::TIGed;
    bool ConnecteGED() const { return FConnecterGED; }
    TIGed *ConnexionGED() const { return FConnexionGED.get(); }
    QString FichierDansGED(const QString &CodeDossier, const QString &CheminFichier,
                           const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                           const QString &Periode, const QString &Criteres);
    QString AjouterDocumentManuel(const QString &CodeDossier, const QString &CheminFichier,
                                  const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                                  const QString &Periode, const QString &Criteres);
    bool AffecterCritere(const QString &aDaaId, const QString &aCode, const QString &aValeur);
    bool SupprimerCritere(const QString &aDaaId, const QString &aCode);
    std::shared_ptr<NET::QELVeyClientCOM::QELDocument> RecupererDocument(const QString &CodeDossier,
                                                                         const QString &DaaId);
    NET::QELVeyClientCOM::TQELDocument RecupererQELDocument(qint64 DAA_ID, const QString &CodeDossier);
    NET::QELVeyClientCOM::TArrayOfQELCritere RecupererCriteresDocument(qint64 DAA_ID,
                                                                       const QString &CodeDossier);
    bool RecupererDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId);
    void ModifierDiffusibiliteDocument(const QString &CodeDossier, const QString &DaaId, bool Diffusable);
    QString RecupererFichierGED(const NET::QELVeyClientCOM::TQELDocument &Document,
                                const QString &CodeDossier);
    QString RecupererLibelleAvecArboId(const QString &CodeDossier, const QString &ArbogedId);
    // The filing-plan chooser of the document store: true with the chosen node's id as text (Cle) and
    // its path from the root, "/" between the levels (Valeur); false when the user chose none or the
    // store is not signed in.
    bool DemanderPlanDeClassement(QString &Cle, QString &Valeur);
    // Null without the store.
    std::unique_ptr<QStringList>
    RecupererDocumentsAvecFiltreCriteres(NET::QELVeyClientCOM::QELFiltreCritere *FiltreCritere,
                                         const QString &CodeDossier, const QString &ArbogedId);
    QStringList RecupererDocumentCritereCTTQELPAIE(const QString &CodeDossier, const QString &TypeDoc);
    QStringList RecupererDocumentDaaIdAvecCritereCTTQELPAIE(const QString &CodeDossier,
                                                            const QString &TypeDoc, qint64 IdContrat);
    // Deletions give the number of documents deleted. A payslip's and an establishment's documents raise
    // when some stay in the store (a devalidation must not report them gone).
    int SupprimerDocumentGed(qint64 DaaId, const QString &CodeDossier);
    int SupprimerBulletinsSurPeriode(const QString &CodeDossier, const QString &Periode);
    int SupprimerBulletins(const QString &CodeDossier, const QString &Periode, const QString &IdContrat);
    int SupprimerBulletinsEtab(const QString &CodeDossier, const QString &Periode, const QString &idEtab);
    // The ids of the establishment's payslip summaries of the period "yyyymm"; raises when the store
    // cannot be read.
    QStringList RecupererBulletinsEtab(const QString &CodeDossier, const QString &Periode,
                                       const QString &idEtab);
    // The ids of the dossier's documents of that type (criterion TYPEDOC), every period; raises when
    // the store is not signed in or cannot be read.
    QStringList RecupererDocumentsType(const QString &CodeDossier, const QString &TypeDoc);
    NET::QELVeyClientCOM::TQELDocument RecupererModeleCabinet(qint64 AdrIdDossierLieCabinet,
                                                              const QString &IdentifiantModele);
    NET::QELVeyClientCOM::TQELDocument RecupererModeleDossier(const QString &CodeDossier,
                                                              const QString &IdentifiantModele);
    NET::QELVeyClientCOM::TQELDocument
    RecupererModeleContrat(const QString &CodeDossier, const QString &IdentifiantModele, qint64 IdContrat);
    bool SauverModeleCabinet(qint64 AdrIdDossierLieCabinet, const QString &IdentifiantModele,
                             const QString &Fichier);
    bool SauverModeleDossier(const QString &CodeDossier, const QString &IdentifiantModele,
                             const QString &Fichier);
    bool SauverModeleContrat(const QString &CodeDossier, const QString &IdentifiantModele,
                             const QString &Fichiers, qint64 IdContrat);
    QString RecupererDSN(const QString &CodeDossier, qint64 IdDsn);
    // The id of the dossier's tree node "DSN à déposer", where generated DSN files are filed.
    QString RecupererArbogedIdDSNADeposer(const QString &CodeDossier);
    void DeplacerFichierDsnDansHistoDepot(const QString &CodeDossier, qint64 DsnId);
    QList<TCRM> RecupererCRMsDepuisDSN(const QString &CodeDossier, qint64 IdDsn);
    QString TelechargerDocumentsEtabUlmar(qint64 idEtab, qint64 planClass);
    bool ValiderTokenAsync(const QString &token);
    // Opens an address with the system's browser, for http and https addresses only.
    static bool OuvrirAdresse(const QString &Adresse);

    // The accounting link: a component service made, signed in and freed for each call.
    using TListeRetoursCompta = QList<std::shared_ptr<NET::QELVeyClientCOM::RetourCreationEcritureCT>>;
    TListeRetoursCompta CalculerEcritureCompta(const QString &AdrCode, const QList<int> &EtablissementsIds,
                                               const QString &DateDeb, const QString &DateFin, int TypeOD);
    TListeRetoursCompta TransfertEcritureComptaQEL(const QString &AdrCode,
                                                   const QList<int> &EtablissementsIds,
                                                   const QString &DateDeb, const QString &DateFin,
                                                   int TypeOD);
    // Takes back the payroll entries posted for the establishments over the period's months, so that
    // they can be posted again: the entries taken back, per establishment.
    TListeRetoursCompta AnnulerTransfertEcritureComptaQEL(const QString &AdrCode,
                                                          const QList<int> &EtablissementsIds,
                                                          const QString &DateDeb, const QString &DateFin,
                                                          int TypeOD);
    TListeRetoursCompta TransfererEcritureVirementComptaQEL(
        const QString &AdrCode,
        const QList<std::shared_ptr<NET::QELVeyClientCOM::DonneesDeVirementCT>> &Donnees);
    int RecupererLongueurDeCompteEnCompta(const QString &AdrCode, QString &msgErreur);
    // The collaborator's production portfolio in the current cabinet.
    NET::QELVeyClientCOM::TArrayOfIDossier RecupererPortefeuilleProduction();
    // The portfolio (Portefeuille) or every dossier allowed in the current cabinet, handed to Traiter one
    // at a time, for lists that keep a few fields of each.
    void ParcourirDossiers(bool Portefeuille,
                           const std::function<void(NET::QELVeyClientCOM::TypeIDossier &&)> &Traiter);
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

    void InitialiserServicesGed();
    // The payroll-service wrapper; raises before sign-in. ServicePaieConnecte also signs it in, and
    // raises with the service's reason when that is refused.
    TVeyClientQELPaie &ServicePaie(const char *Operation);
    TVeyClientQELPaie &ServicePaieConnecte(const char *Operation);
    // A store node the payroll service reads for the dossier; raises with the service's reason when it
    // is refused.
    QString NoeudPaie(const QString &CodeDossier, const char *Operation,
                      bool (TVeyClientQELPaie::*Lire)(QString &));
    QString Deposer(bool Manuel, const QString &CodeDossier, const QString &CheminFichier,
                    const QString &PlanDeClassement, const QString &Nom, const QString &Origine,
                    const QString &Periode, const QString &Criteres);
    QStringList RecupererDaaIdsDSNs(const QString &CodeDossier, qint64 IdDsn);
    QStringList RecupererDaaIdsCRMsDepuisDSN(const QString &CodeDossier, qint64 IdDsn);
    std::shared_ptr<NET::QELVeyClientCOM::QELPaieTransfertCompta> LienCompta(const QString &AdrCode);
    TListeRetoursCompta EcrituresTraitees(NET::QELVeyClientCOM::QELPaieTransfertCompta &Lien, qint32 Nombre);
    enum class TOperationCompta { Calcul, Transfert, Annulation };
    TListeRetoursCompta EcrituresCompta(TOperationCompta Operation, const QString &AdrCode,
                                        const QList<int> &EtablissementsIds, const QString &DateDeb,
                                        const QString &DateFin, int TypeOD);
    // Exiger: raises when documents of the filter are still there afterwards (the store's failures are
    // otherwise only in its error texts).
    int SupprimerParFiltre(const QString &CodeDossier, const QList<std::pair<QString, QString>> &Paires,
                           bool Exiger = false);
    std::unique_ptr<TIGed> FConnexionGED;
    bool FConnecterGED = false;
    std::unique_ptr<TVeyClientQELPaie> FQELPaieVeyClient;
    std::unique_ptr<TCorvane> FConnexionCorvane;
    bool FConnecterCorvane = false;
    QString FAdresseServeurDossiers;
    QString FAdresseServiceCalcul;
    QString FAdresseServeurCommuns;
    QString FVersionService;
    QString FVersionParametrage;
};
