#pragma once

#include "dal/QELDAL.h"
#include "dal/engines/SQLiteConnexion.h"
#include "platform/dataset/DataSet.h"

#include <QMap>
#include <QStringList>
#include <memory>
#include <mutex>

class TQELDataSet;

// The storage engine of SQLite database files (a path ending in ".db"). It rewrites the application's
// Jet dialect, creates tables and indexes from dataset definitions, turns Jet's primary-key index into
// a rebuild of the table and, after a change of structure, reads the changed tables back from
// SQLite's catalogue into the database's structure. Its transaction blocks are SQLite transactions.
class TQELMoteurSQLite : public TQELDAL
{
public:
    explicit TQELMoteurSQLite(TComponent *owner = nullptr);
    ~TQELMoteurSQLite() override;
    QString ClassName() const override { return QStringLiteral("TQELMoteurSQLite"); }
    TGenreMoteurQEL GenreMoteur() const override { return moSQLite; }

    // The database file; changing it closes an open connection.
    const QString &Source() const { return FSource; }
    void SetSource(const QString &valeur);
    // A file written ciphered by another program is refused; new files are created mode 0600.
    const QString &MotDePasse() const { return FMotDePasse; }
    void SetMotDePasse(const QString &valeur) { FMotDePasse = valeur; }
    QString NomBaseDeDonnees() const override { return FNomBaseDeDonnees; }
    void SetNomBaseDeDonnees(const QString &valeur) { FNomBaseDeDonnees = valeur; }
    // When false the connection is closed after each statement (never inside a transaction block).
    bool ConserverConnexion() const { return FConserverConnexion; }
    void SetConserverConnexion(bool valeur) { FConserverConnexion = valeur; }
    // Tables whose structure changed since the last Rafraichir.
    const QStringList &TablesModifiees() const { return ListeTablesModifie; }

    QString NomMoteur() const override { return QStringLiteral("SQLite"); }
    void Rafraichir() override;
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
    int NbEnregFindKey(TQELDataSet *) override { return 1; }

    // The connection (opened on demand).
    TSQLiteConnexion &Connexion();

    // Text steps of the structure changes, without the database.
    // A CREATE [UNIQUE] INDEX statement: its parts; false for any other statement.
    struct TCreationIndex
    {
        QString Prefixe; // "CREATE INDEX" or "CREATE UNIQUE INDEX"
        QString NomIndex;
        QString Table;
        QString Queue;  // from ON to the end
        QString Champs; // inside the parentheses
        bool Primaire = false;
    };
    static bool LireCreationIndex(const QString &Requete, TCreationIndex &Index);
    // Index names are global to an SQLite file: each is prefixed by its table's name.
    static QString RequeteIndexRenomme(const TCreationIndex &Index);
    // The table's statement with a primary-key constraint added (message 64166 or 64165 when it
    // cannot take one).
    static QString TableAvecClePrimaire(const QString &SqlTable, const QString &NomIndex,
                                        const QString &Champs);
    // An index row of the structure from one catalogue row: false for rows that give none.
    struct TLigneIndexCatalogue
    {
        QString Nom, Prop, Tri, Champs;
    };
    static QList<TLigneIndexCatalogue> LireIndexCatalogue(const QString &Type, const QString &Nom,
                                                          const QString &Table, const QString &Sql);
    // The column type written for a field type (message 64210 for types SQLite tables do not take).
    static QString TypeColonne(TFieldType Type);
    // The field type of a declared column type.
    static TFieldType TypeChampDeclare(const QString &TypeDeclare, int &Taille);

protected:
    // A file locked by another connection is waited for this long before a statement fails.
    void AppliquerTimeOut(int Millisecondes) override;
    // Opens the engine's store on the connection: the file named by Source, created when missing.
    virtual void OuvrirBase(TSQLiteConnexion &Connexion);
    int Executer(const QString &Requete) override;
    int Executer(const QString &Requete, QStringList &Liste) override;
    void AdapterRequete(QString &Requete) override;
    void RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants) override;
    void AdapterRequeteGeneree(QString &Requete) override;
    // SQLite compares texts byte for byte while the engine reads them without their trailing
    // blanks: a key text finds the stored text whatever trailing blanks either has.
    QString EgaliteCle(TField *Champ, const QString &Nom, const QVariant &Valeur) override;
    QString ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure) override;
    void DebutBlocTransactionnel() override;
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;

private:
    // The writes of ExecuterSQL by command word (the statement is in FTexteRequete).
    void ExecuterEcriture(TQELDataSet *QELDataSet, const QString &ordre);
    // A statement opened for a dataset; fields are created from its columns when asked.
    std::unique_ptr<TSQLiteRequete> CreerSQLiteAlimentation(TQELDataSet *QELDataSet, QString Texte,
                                                            bool Adapter, bool CreerChamps);
    void CopierLignes(TQELDataSet *QELDataSet, TSQLiteRequete &Requete, bool PremiereLigneLue = false);
    // The value of the auto-increment field of the row this connection inserted last.
    qint64 LireAutoInc(const QString &Champ, const QString &Table);
    void MarquerTableModifiee(const QString &Table);
    void ReconstruireAvecClePrimaire(const TCreationIndex &Index, QString &Script);
    void RelireCatalogue(const QString &Table);
    void FermerSiNonConservee();

    std::unique_ptr<TSQLiteConnexion> FLiteConnection;
    QString FTexteRequete; // the shared query's text
    QString FSource;
    QString FMotDePasse;
    QString FNomBaseDeDonnees;
    bool FConserverConnexion = true;
    bool Createur = false;
    QStringList ListeTablesModifie;
    std::recursive_mutex SCTransactionSQLiteEnCours;
    int FDelaiVerrou = 10000; // the engine's time-out class starts short
};

// Makes the SQLite engine the class that databases create for SQLite files.
void EnregistrerMoteurSQLite();
