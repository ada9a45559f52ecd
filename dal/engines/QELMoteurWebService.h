#pragma once

#include "dal/QELDAL.h"
#include "dal/engines/WebPostService.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

class TAttente;

// How long a request takes: the round trip seen by the client and the processing time the service
// reports, in milliseconds.
struct TTempsTransmission
{
    int TpsClientVersServeur = 0;
    int TpsServeurVersService = 0;
};

// The storage engine of a database that lives behind the suite's data web service. Every operation
// is an HTTP POST whose body is a small JSON object; statements, table and database names travel
// encrypted twice (CryptageAES::EncrypterDouble) under the deployment's fixed key and the
// connection's own key. The service answers with a number, a result set in JSON or nothing, and says
// at opening whether it runs a MySQL or a Jet database; statements are adapted to that dialect.
//
// Reads are synchronous. Writes go into a queue that a background sender posts one by one, in
// order; a read first waits until the sender is idle, so that it follows every queued write. A
// background write that fails is kept and raised by the next request (message 64228). An insert
// that must return its key waits for its own entry's result. A direct statement (EnvoyerRequete, a
// table emptied or dropped, Executer) also waits for the queue first. A background write that failed
// and was not said by a later request is raised by the closing; a give-up that ends the program logs
// the writes not sent first. Inside a transaction block writes are gathered and sent in batches of at
// most 300 (action "BlocTransactionnel"); the service commits each batch, so a block of more than 300
// writes is whole only batch by batch: when a later batch fails, the error says how many writes the
// earlier ones already stored.
//
// Settings of the machine key "Software\VIMEL-TURSK\ServiceDonnees": CleFixe (the fixed key, shared
// with the service, never logged) and CheminCertificatsAC (a PEM file of authorities trusted for
// HTTPS instead of the system's).
class TQELMoteurWebService : public TQELDAL
{
public:
    explicit TQELMoteurWebService(TComponent *owner = nullptr);
    ~TQELMoteurWebService() override;
    QString ClassName() const override { return QStringLiteral("TQELMoteurWebService"); }
    TGenreMoteurQEL GenreMoteur() const override { return moWebService; }

    // The service's address: the text after "?" becomes ParamsUrl; the rest always ends with "/".
    const QString &Url() const { return FUrl; }
    void SetUrl(const QString &Valeur);
    // The service's file name, always ending with "/".
    const QString &Service() const { return FService; }
    void SetService(const QString &Valeur);
    const QString &ParamsUrl() const { return FParamsUrl; }
    QString NomBaseDeDonnees() const override { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString &Valeur) { FNomBaseDeDonnees = Valeur; }
    const QString &BaseDeReference() const { return FBaseDeReference; }
    void SetBaseDeReference(const QString &Valeur) { FBaseDeReference = Valeur; }
    bool NomBaseRenomme() const { return FNomBaseRenomme; }
    void SetNomBaseRenomme(bool Valeur) { FNomBaseRenomme = Valeur; }
    bool EnregistrerRequetesEnCache() const { return FEnregistrerRequetesEnCache; }
    void SetEnregistrerRequetesEnCache(bool Valeur) { FEnregistrerRequetesEnCache = Valeur; }
    // Without it, an opening that fails twice leaves the engine unconnected instead of ending the
    // program.
    bool AffichageErreurConnexion() const { return FAffichageErreurConnexion; }
    void SetAffichageErreurConnexion(bool Valeur) { FAffichageErreurConnexion = Valeur; }
    // The connection's key: exactly 16 characters (message 64161 otherwise); set before opening.
    const QString &CleEncryptage() const { return FCleEncryptage; }
    void SetCleEncryptage(const QString &Valeur);
    const QString &CheminCertificatsAC() const { return FCheminCertificatsAC; }
    void SetCheminCertificatsAC(const QString &Valeur) { FCheminCertificatsAC = Valeur; }
    bool Connecte() const;
    // The service's database is MySQL; message 64245 while not connected.
    bool BaseMySQL() const;
    // The path written in front of every action name.
    const QString &ActionWebPost() const { return FActionWebPost; }
    // The answer of the last read.
    const QString &DernierJSON() const { return JSON; }

    QString NomMoteur() const override { return QStringLiteral("WS"); }
    void Rafraichir() override {}
    void OuvrirConnexion() override;
    void FermerConnexion() override;
    void CreerTable(bool AjouterIndex, TQELDataSet *QELDataSetSource, TQELDataSet *QELDataSetDest) override;
    void DetruireTable(TQELDataSet *QELDataSet) override;
    void OuvrirTable(TQELDataSet *QELDataSet) override;
    void ViderTable(const QString &Table) override;
    void Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps) override;
    void Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                  const QStringList &ChampsClePrimaireModifies,
                  const QVariant &ModifiesValeurChamps) override;
    void Supprimer(TQELDataSet *QELDataSet) override;
    void EnvoyerRequete(const QString &Requete) override;
    // Statements already in the service's dialect, or adapted without translation.
    void EnvoyerRequeteSansAdaptation(const QString &Requete);
    // Not offered by this engine (message 64203).
    void EnvoyerRequeteParametree(const TQELQueryInfos &QueryInfos) override;
    void ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete, bool CreerChampsPersistants,
                     bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi) override;
    int ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete, bool RenvoyerAutoInc) override;
    TDataSet *ObtenirDataSetReference(TQELDataSet *QELDataSet, const QString &ChampsClePrimaire) override;
    bool BaseDeDonneesExiste(const QString &NomBase) override;
    void ObtenirListeTables(QStringList &Liste) override;
    void RenseignerTableDetail(TQELDataSet *QELDataSet, const QString &ChampsCle,
                               const QVariant &ValeursCle) override;
    void RecupererEnregistrements(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                  const QString &ChampsClePrimaire,
                                  const QStringList &ValeurClesPrimaires) override;
    bool ChargerEnregistrement(TQELDataSet *QELDataSet, const QString &ChampsIndex,
                               const QVariantList &KeyValues) override;
    QVariant ObtenirValeurChamp(TQELDataSet *QELDataSet, TDataSet *DataSetReference, int NoQELDataSetChamp,
                                int NoDataSetChamp) override;
    int NbEnregFindKey(TQELDataSet *Table) override;
    // Tells the service the connection ends, once, without the retry ladder; nothing when not
    // connected. When the service does not answer, the program says so (64242) and ends (code 1).
    void FermerConnexionService();
    // --- Folder synchronisation and timing: sent once, without the retry ladder ---
    // The folder's own name followed by "\".
    static QString RepertoireDossier(const QString &Rep);
    // Message 64164 when the service does not know the request, 64163 for other failures.
    TTempsTransmission RecupererTempsTransmission(const QString &Requete);
    // SLHash and SLTaille: lines "path=hash" and "path=size" of the client's files. The files the
    // client must fetch, each followed by ";"; FichNonTrouves the files the service lacks. Message
    // 64198 on failure.
    QString ObtenirFichiersModifies(const QString &Rep, const QStringList &SLHash,
                                    const QStringList &SLTaille, const QStringList &ExtensionsARecuperer,
                                    QString &FichNonTrouves);
    // The content of one file of the service; on failure a warning (64199) and an empty result.
    QString RecevoirFichier(const QString &Fichier);
    // Deletes the listed files (separator ";") of the service's folder and stores one file there
    // when NomFichier is given.
    void EnvoyerFichiers(const QString &Rep, const QString &FichiersASupprimer, const QString &NomFichier,
                         const QString &ContenuFichier);

    // Waits until the background sender has sent every queued write.
    void AttendreFinEnvoi();
    // Writes queued and not yet sent.
    int NbTransactionsEnAttente() const;
    // The failures of the background writes since the last request, raised by the next one: each write
    // refused, named by its order and its entry as the log names them, one per line.
    QString ErreurAsynchrone() const;
    void SetErreurAsynchrone(const QString &Valeur);
    // Setting it drops the writes still queued.
    bool TransactionsBloquees() const;
    void SetTransactionsBloquees(bool Valeur);

    // The batch size of transaction blocks.
    static constexpr int MaxTransactionsParBloc = 300;
    // Tries the connection-problem window counts before giving up (a refused connection never does).
    static constexpr int MaxEssais = 5;

    // The connection-problem window, installed by the user interface: shown for try NbEssai, true
    // when the user (or its countdown) asks to try again, false when closing the application was
    // confirmed. Without it a failing request raises its error to the caller.
    using TFenetreErreurServeur = std::function<bool(int NbEssai)>;
    static void DefinirFenetreErreurServeur(TFenetreErreurServeur Fenetre);
    // The error shown before the program gives up on the service, installed by the user interface
    // (its button reads "Fermer l'application"); without it the base library's message hook shows it.
    using TMessageFermetureApplication = std::function<void(const QString &Message)>;
    static void DefinirMessageFermetureApplication(TMessageFermetureApplication Message);

protected:
    void AppliquerTimeOut(int Millisecondes) override;
    int Executer(const QString &Requete) override;
    int Executer(const QString &Requete, QStringList &Liste) override;
    void AdapterRequete(QString &Requete) override;
    void RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants) override;
    void AdapterRequeteGeneree(QString &Requete) override;
    QString ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;
    bool ServeurMySQL() const override { return FBaseMySQL; }

private:
    enum TOrdreSQL { osLecture, osInsert, osUpdate, osDelete };
    TOrdreSQL TypeOrdreSQL(const QString &Requete) const;

    void ConfigurerWebPost(TWebPostService &Poste);
    // Sends one request and gives the reply; a failed request raises TQELDALException with the
    // reply, or message 64225 when there is none.
    // Expediteur: the background sender's own send.
    QString Poster(const QString &Action, bool Synchrone, const QString &Corps, int TimeOut = 0,
                   bool Expediteur = false);
    // The failure ladder of a read: longer time-outs, the window, or giving up; true to send again.
    bool GererErreurPoster(const QString &Message, bool ConnexionRefusee);
    [[noreturn]] void AfficherFermetureApplication(const QString &Message);
    // A background write refused: added to the failures not said yet, which it must not hide.
    void AjouterErreurAsynchrone(const QString &Erreur);
    // A failed opening attempt: the connection-problem window asks whether to try again (true), or
    // the user chose to close (false). Without a window the program stops.
    bool DemanderNouvelEssaiOuverture(TWebPostService &Poste);
    // The service's dialect for the names the engine writes itself.
    TGenreMoteurQEL GenreDialecte() const { return FBaseMySQL ? moWebService : moJet; }
    // The writes not sent (queued, or in a batch sent without answer yet) to the log; the caller holds
    // the queue's lock.
    void JournaliserNonEnvoyees();
    // Before the program ends on a give-up: the writes not sent and a background failure not said.
    void JournaliserAbandon();
    // A batch's failure, with the writes earlier batches of the block already stored.
    QString MessageBlocEnPartie(const QString &Message) const;
    // The whole number a reply holds; any other reply raises.
    static int EntierReponse(const QString &Operation, const QString &Reponse);
    // After a service cache error: the opening request again, the current request kept.
    void ReinitialiserConnexion(TWebPostService &Poste);
    void ConnecterSiBesoin();
    // One request straight through the synchronous poster, without the retry ladder; the reply, or
    // an exception with it when the request failed.
    QString PosterDirect(const QString &Action, const QString &Corps);
    QString E(const QString &Texte) const;
    static QString Chaine(const QString &Texte);
    static QString Booleen(bool Valeur);
    QString CorpsTransaction(const QString &Requete, const QString &Table,
                             const QString &Cai = QString()) const;
    // A statement sent as it is, or gathered inside a transaction block.
    void EnvoyerDirect(const QString &Requete);
    // Queues a write (its entry's code), or, for a synchronous one, sends it after the queued ones
    // (0).
    int AjouterTransaction(const QString &Ordre, const QString &Corps, bool AutoInc, bool Synchrone);
    // Sends one write; true when it failed. A synchronous failure raises; Requete becomes the reply.
    bool ExecuterTransaction(const QString &Ordre, QString &Requete, int Code, bool Synchrone);
    // The result of an entry that waits for its key: the key, -2 with Message when the service
    // refused it, -1 while it is not known.
    int LireResultatTransaction(int Code, QString &Message);
    void EnvoyerBloc();
    void Expedier();
    void ArreterExpediteur();
    void ExecuterSelect(const QString &Requete, const QString &Table, bool Ric);
    void CreerChampsJSON(TQELDataSet *QELDataSet, const QJsonObject &Reponse);
    void ChargerDonneesJSON(TDataSet *DataSet, const QJsonObject &Reponse);
    QJsonObject ReponseJSON() const;
    void StockerAutoInc(TQELDataSet *QELDataSet, const QString &Champ, const QString &Reponse);
    void DetruireCles();

    std::unique_ptr<TWebPostService> WebPostSynchrone;
    std::unique_ptr<TWebPostService> WebPostAsynchrone;
    TWebPostService *WebPost = nullptr;
    std::unique_ptr<TAttente> AttenteEnvoiAuServeur;
    int TempsTimeOut = 10000;
    bool FEnregistrerRequetesEnCache = false;
    bool FBaseMySQL = true;
    bool FNomBaseRenomme = false;
    bool FAffichageErreurConnexion = true;
    bool BaseExiste = true;
    bool PremiereConnexion = false;
    // Repeat cache: a read whose body equals the last request's is answered with the last answer.
    QString DernierMessage;
    QString DernierResultat;
    bool ReinitialisationConnexion = false;
    bool FermerAppli = false;
    int FNbEssai = 1;
    // The current statement reads a large volume: longer time-out.
    bool VolumeImportantActif = false;
    bool FConnecte = false;
    mutable QMutex SCConnecte;
    QString JSON;
    QString FService;
    QString FUrl;
    QString FParamsUrl;
    QString FActionWebPost;
    QString FNomBaseDeDonnees;
    QString FBaseDeReference;
    QString NomBaseDeDonneesEncrypte;
    QString FCleEncryptage;
    QString FCheminCertificatsAC;
    QString FTexteRequete;
    quint32 CleCryptageAES = 0;
    quint32 ContexteCleFixe = 0;
    quint32 CleCryptageAESUuid = 0;
    quint32 ContexteCleUuid = 0;
    // The write queue, its results and the background sender. Lock order: queue, poster, result.
    struct TTransaction
    {
        int Code = 0;
        QString Ordre;
        QString Corps;
        bool AutoInc = false;
    };
    struct TResultat
    {
        int Resultat = 0;
        QString Message;
    };
    mutable QMutex FSCTransaction;
    QWaitCondition FReveil;  // the sender has work, or must end
    QWaitCondition FInactif; // the sender became idle
    std::deque<TTransaction> Transactions;
    int FDernierCode = 0;
    bool FExpediteurInactif = true;
    bool FExpediteurReveille = false;
    bool FArreterExpediteur = false;
    std::thread ThreadTransaction;
    QRecursiveMutex SCPoster; // the reconnection posts from inside a post
    mutable QMutex FSCResultat;
    QWaitCondition FResultatArrive;
    QMap<int, TResultat> Resultats;
    // The batch of a block being sent, and the writes of the block the service already committed.
    QMutex FSCEnvoiEnCours;
    std::deque<TTransaction> FEnvoiEnCours;
    int FValideesBloc = 0;
    mutable QMutex SCErreurAsynchrone;
    QString FErreurAsynchrone;
    bool FTransactionsBloquees = false;
};

// Makes the web-service engine the class that databases create for service addresses.
void EnregistrerMoteurWebService();
