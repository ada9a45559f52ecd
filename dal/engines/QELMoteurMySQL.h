#pragma once

#include "dal/QELDAL.h"
#include "dal/engines/MariaDBConnexion.h"

#include <QStringList>
#include <memory>

class TQELDataSet;

// The storage engine of MariaDB and MySQL servers. Statements written in the application's Jet dialect
// are rewritten for MySQL; rows are read forward from the server into the datasets. A transaction block
// is a real server transaction: the statements it gathers reach the server in batches (at most 300
// statements and 4,194,304 characters per exchange) and are committed together at its end, or rolled
// back together when one fails. Several engines may share one session (the reference engine of a
// database); each operation holds the session's lock while it uses it.
class TQELMoteurMySQL : public TQELDAL
{
public:
    explicit TQELMoteurMySQL(TComponent *owner = nullptr);
    ~TQELMoteurMySQL() override;
    QString ClassName() const override { return QStringLiteral("TQELMoteurMySQL"); }
    TGenreMoteurQEL GenreMoteur() const override { return moMySQL; }

    // --- Settings; a change reaches a session made afterwards ---
    const QString &NomUtilisateur() const { return FNomUtilisateur; }
    void SetNomUtilisateur(const QString &valeur) { FNomUtilisateur = valeur; }
    const QString &MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString &valeur) { FMotDePasse = valeur; }
    QString NomBaseDeDonnees() const override { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString &valeur) { FNomBaseDeDonnees = valeur; }
    const QString &Host() const { return FHost; }
    void SetHost(const QString &valeur) { FHost = valeur; }
    // 3306 after construction; 0 means 3306. A negative port is refused when the session is made.
    int Port() const { return FPort; }
    void SetPort(int valeur) { FPort = valeur; }

    // The server session, made and connected on first use. Engines sharing it hold it together;
    // it closes when the last one lets go. A lost one is made again, unless a block or a server
    // lock held it: that loss raises.
    std::shared_ptr<TMariaDBConnexion> MySQLDataBase();
    // Uses another engine's session (this engine is then not its creator).
    void SetMySQLDataBase(std::shared_ptr<TMariaDBConnexion> connexion);
    // Statements gathered by the open transaction block and not sent yet.
    int NbRequetesEnAttente() const { return int(ListeTransactions.size()); }
    // Statements the open block holds, sent (not committed) or not.
    int NbRequetesBloc() const { return FNbRequetesBloc; }

    QString NomMoteur() const override { return QStringLiteral("MySQL"); }
    // Closes and reopens the session, the engine's own or a shared one, on the same settings;
    // refused while a block or a server lock holds it.
    void Rafraichir() override;
    // Makes the session on first use. A session already connected that nothing else uses (no other
    // engine, no reference dataset, no block, no server lock) is let go, to be made again on next use.
    void OuvrirConnexion() override;
    // Releases the session. Every statement of an unfinished transaction block is rolled back,
    // never half-written, and reported with their number (message 64197).
    void FermerConnexion() override;
    // Refused (message 64226): tables are created by the bases' scripts.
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
    // Sends a statement already in MySQL's dialect (only escaping and aliases are applied, and not
    // even these when RequeteDejaAdaptee is set).
    void EnvoyerRequeteSansAdaptation(const QString &Requete);
    // Runs the statement as a command prepared on the session: each ":name" of the text (a whole
    // name, outside literals) is a parameter that takes the value of the first entry of that name,
    // sent apart from the text. A statement that repeats is prepared once. Inside a transaction
    // block the gathered statements go first, so that the order holds.
    void EnvoyerRequeteParametree(const TQELQueryInfos &QueryInfos) override;
    // Prepares the command on the statement and maps each of its parameters to the index of the
    // first entry of ChampsValeurs of the same name (names compared exactly).
    void AffecterInfosParametreMySQLCommand(const TQELQueryInfos &QueryInfos);
    // Gives parameter i the value of entry MappageCommand[i] of the list and runs the command.
    void AffecterValeursParametreMySQLCommand(const QList<TChampValeur> &ListeValeurs);
    void ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete, bool CreerChampsPersistants,
                     bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi) override;
    // The auto-increment value comes from the session that ran the INSERT.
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
    int NbEnregFindKey(TQELDataSet *) override { return 1; }

    // The MySQL literal of a value: NULL, numbers, 1/0 for booleans, quoted escaped texts, X'..'
    // for bytes.
    QString LitteralValeur(const QVariant &Valeur);
    // The Jet date literal rewritten for MySQL.
    QString ChaineDate(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure)
    {
        return ChaineDateSQL(Annee, Mois, Jour, DateHeure);
    }

protected:
    // Both forms run outside the engine's schema (on a session of their own), as statements that
    // create or drop bases do.
    int Executer(const QString &Requete) override;
    int Executer(const QString &Requete, QStringList &Liste) override;
    // Reads and writes on the server wait at most this long; sessions made afterwards take it.
    void AppliquerTimeOut(int Millisecondes) override;
    void AdapterRequete(QString &Requete) override;
    void RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants) override;
    void AdapterRequeteGeneree(QString &Requete) override;
    QString ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;

private:
    TMariaDBParametres ParametresSession(bool avecBase) const;
    TMariaDBConnexion &Connexion();
    void Synchroniser(const QString &Requete);
    void Envoyer(const QString &Requete);
    // Inside a block, sends what it gathered, so that a statement run at once keeps its place.
    void RattraperBloc();
    // Runs a statement at once; inside a block it is one of the block's (refused by a failed block,
    // failing it when it fails).
    void ExecuterDansBloc(const QString &Requete);
    // Adds a statement to the open block; a full batch goes to the server at once.
    void Rassembler(const QString &Requete);
    // Sends one batch of the gathered statements inside the block's transaction.
    void EnvoyerBloc();
    void AbandonnerBloc();
    std::unique_ptr<TMariaDBResultat> OuvrirResultat(TQELDataSet *QELDataSet, QString Texte,
                                                     bool CreerChamps);
    void CopierLignes(TQELDataSet *QELDataSet, TMariaDBResultat &Resultat);

    QString FNomUtilisateur;
    QString FMotDePasse;
    QString FNomBaseDeDonnees;
    QString FHost;
    int FPort = 3306;
    QString FTexteRequete; // the statement ExecuterSQL prepared for RemplirDataSet
    std::shared_ptr<TMariaDBConnexion> FMySQLDataBase;
    QStringList ListeTransactions;
    int FNbRequetesBloc = 0;
    bool Createur = false;
    int FDelaiReseau = 10; // seconds; the engine's time-out class starts short
    std::unique_ptr<TMariaDBCommande> FMySQLCommand;
    QString FMySQLCommandTexte;
    QList<int> MappageCommand;
    // Reference datasets alive on this engine's session.
    std::shared_ptr<int> FNbReferences = std::make_shared<int>(0);
};

// Makes this engine the class that databases create for server addresses.
void EnregistrerMoteurMySQL();
