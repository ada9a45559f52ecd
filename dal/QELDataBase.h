#pragma once

#include "dal/QELDAL.h"
#include "dal/StructureBase.h"
#include "platform/dataset/DataSet.h"

#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class TDataSet;
class TQELDataSet;
class TIntegritesBase;
class TTableIntegriteBase;
struct TLigneStructure;

// One database, whatever stores it: its engine, its structure (read from its ".STRUCT" file when it
// opens), its transaction and synchronisation blocks and the datasets opened on it. Every database
// alive is listed in a process-wide registry, so that datasets find it by name; the registry is
// guarded because engines and databases may be created off the main thread. A database object and
// its datasets are used on the thread that created them: a name finds the caller's own database
// first, and the list of datasets and the notification lists are guarded all the same.
class TQELDataBase : public TComponent
{
public:
    explicit TQELDataBase(TComponent *owner = nullptr);
    ~TQELDataBase() override;
    QString ClassName() const override { return QStringLiteral("TQELDataBase"); }

    // --- Lifecycle ---
    // Reads the structure file and opens the engine's connection; an engine failure leaves the
    // database closed and propagates. Without engine raises message 64237.
    void Open();
    void Close();
    bool Connected() const { return FConnected; }
    void SetConnected(bool valeur);

    // --- Engine ---
    TQELDAL *Moteur() const { return FMoteur; }
    // Attaches an engine (detaching the previous one); an engine attached to a database of another
    // name raises message 64214. Null detaches.
    void SetMoteur(TQELDAL *moteur);
    // Creates and owns an engine of the class (null: the default class) with the settings its kind
    // reads: MySQL takes the host and port of CheminBase ("host:port") and the name of NomBase.
    void CreerMoteur(TTypeMoteurQEL TypeMoteurQEL, const QString &CheminBase = QString(),
                     const QString &Mdp = QString(), const QString &NomBase = QString(),
                     const QString &BaseReference = QString(), const QString &User = QString());
    // Creates an engine of the class for working beside a reference database: a web-service
    // reference passes its database name, a MySQL one may share its connection.
    void CreerMoteurReference(TTypeMoteurQEL TypeMoteurQEL, TQELDataBase *QELDataBaseReference,
                              bool UtiliserMemeConnexion);

    // --- Blocks ---
    void DebutBlocTransactionnel(bool IgnorerRecupChampAuto);
    void FinBlocTransactionnel();
    // Opens the synchronisation base at CheminBase (nothing when no file is there) and the engine's
    // synchronisation block.
    void DebutBlocSynchronisation(const QString &CheminBase, const QString &MdpBase,
                                  const QString &CheminStruct, const QString &FichierStruct);
    void FinBlocSynchronisation();

    // --- Statements ---
    int Executer(const QString &Requete);
    int Executer(const QString &Requete, QStringList &Liste);
    // The tables of the structure file, or those the engine finds.
    void GetTableNames(QStringList &Liste, bool LireFichierStruct);

    // --- Datasets opened on this database ---
    void AjouterQELDataSetRelie(TDataSet *QELDataSet);
    void RetirerQELDataSet(TDataSet *QELDataSet);
    // Closes (or forgets) every registered dataset.
    void SupprimerQELDataSetRelie();
    int NbQELDataSetRelies() const;

    // --- Tables that may not be instantiated ---
    void InterdireInstanciationTable(const QString &Table);
    void RetirerInterdireInstanciationTable(const QString &Table);
    bool InstanciationInterdite(const QString &Table) const;

    // --- Properties ---
    const QString &DatabaseName() const { return FDatabaseName; }
    // Refused with message 64189 while connected (unless unchanged).
    void SetDatabaseName(const QString &valeur);
    const QString &RepertoireStructure() const { return FRepertoireStructure; }
    void SetRepertoireStructure(const QString &valeur);
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &valeur) { FPassword = valeur; }
    // The structure file's name: the one set, or "DB_" and the database's name, with ".STRUCT".
    QString NomFichierStruct() const;
    void SetNomFichierStruct(const QString &valeur) { FNomFichierStruct = valeur.trimmed(); }
    // The path of the structure file, found without regard to case.
    QString CheminFichierStruct();
    bool RafraichirBaseDeDonnees() const { return FRafraichirBaseDeDonnees; }
    void SetRafraichirBaseDeDonnees(bool valeur) { FRafraichirBaseDeDonnees = valeur; }
    const QStringList &TablesPasMettreEnCache() const { return FTablesPasMettreEnCache; }
    void SetTablesPasMettreEnCache(const QStringList &liste);
    const QStringList &TablesChargeesEnComplet() const { return FTablesChargeesEnComplet; }
    void SetTablesChargeesEnComplet(const QStringList &liste);
    const QStringList &TablesSansFastOpen() const { return FTablesSansFastOpen; }
    void SetTablesSansFastOpen(const QStringList &liste);
    int NumVersionFichierStruct() const { return FNumVersionFichierStruct; }
    const QString &NomTableVersion() const { return FNomTableVersion; }
    void SetNomTableVersion(const QString &valeur) { FNomTableVersion = valeur; }

    // --- Structure (read from the file first when the database is closed) ---
    TStructureBase &Structure();
    bool ChaineVideAutorisee(const QString &Table, const QString &Champ)
    {
        return Structure().ChaineVideAutorisee(Table, Champ);
    }
    bool NullInterdit(const QString &Table, const QString &Champ)
    {
        return Structure().NullInterdit(Table, Champ);
    }
    bool StructureTableExiste(const QString &Table) { return Structure().StructureTableExiste(Table); }
    bool StructureChampExiste(const QString &Champ, const QString &Table)
    {
        return Structure().StructureChampExiste(Champ, Table);
    }
    QString ObtenirChampAutoInc(const QString &Table) { return Structure().ObtenirChampAutoInc(Table); }
    QString ObtenirIndexClePrimaire(const QString &Table)
    {
        return Structure().ObtenirIndexClePrimaire(Table);
    }
    QString ObtenirChampsClePrimaire(const QString &Table)
    {
        return Structure().ObtenirChampsClePrimaire(Table);
    }
    bool ChampClePrimaire(const QString &Table, const QString &Champ)
    {
        return Structure().ChampClePrimaire(Table, Champ);
    }
    bool ExisteIndexUnique(const QString &Table) { return Structure().ExisteIndexUnique(Table); }
    bool ChampBoolean(const QString &NomChamp) { return Structure().ChampBoolean(NomChamp); }
    TFieldType ObtenirTypeChamp(const QString &Table, const QString &Champ)
    {
        return Structure().ObtenirTypeChamp(Table, Champ);
    }
    static TFieldType ObtenirTypeChamp(const QString &TypeChampStr)
    {
        return TStructureBase::TypeDepuisMotCle(TypeChampStr);
    }
    bool RenseignerInfosChamp(const QString &Table, const QString &Champ, TFieldType &TypeChamp,
                              int &TailleChamp)
    {
        return Structure().RenseignerInfosChamp(Table, Champ, TypeChamp, TailleChamp);
    }
    // The names of the dataset's fields among its table's primary and unique keys, or all its
    // indexes, in index-row order (the caller owns the list).
    QStringList ObtenirListeCleUnique(const QString &Table, const QStringList &ChampsDataSet)
    {
        return Structure().ObtenirListeCleUnique(Table, ChampsDataSet);
    }
    QStringList ObtenirListeChampsIndex(const QString &Table, const QStringList &ChampsDataSet)
    {
        return Structure().ObtenirListeChampsIndex(Table, ChampsDataSet);
    }
    QStringList ObtenirListeCleUnique(TQELDataSet *QELDataSet)
    {
        return Structure().ObtenirListeCleUnique(QELDataSet);
    }
    QStringList ObtenirListeChampsIndex(TQELDataSet *QELDataSet)
    {
        return Structure().ObtenirListeChampsIndex(QELDataSet);
    }
    void AjouterStructureTable(const QString &Table, const QString &Champ, int Taille, TFieldType DataType,
                               bool VideAutorise, bool NullInterdit)
    {
        Structure().AjouterStructureTable(Table, Champ, Taille, DataType, VideAutorise, NullInterdit);
    }
    void AjouterStructureIndex(const QString &Table, const QString &NomIndex, const QString &Prop,
                               const QString &Tri, const QString &Champs)
    {
        Structure().AjouterStructureIndex(Table, NomIndex, Prop, Tri, Champs);
    }
    void SupprimerStructureTable(const QString &Table) { Structure().SupprimerStructureTable(Table); }
    void SupprimerStructureIndex(const QString &Table) { Structure().SupprimerStructureIndex(Table); }

    // The structure as memory tables (a fresh copy of the rows at each call; read from the file first
    // when the database is closed). Owned by the database.
    TDataSet *GetTableStruct();
    TDataSet *GetTableIndex();

    // --- Fields, defaults, sizes and indexes of datasets from the structure (QELDataBaseChamps.cpp) ---
    // A field of the type's class (the SQLite engine's integer and memo classes on SQLite), owned by
    // the dataset; message 64270 for a type no field holds.
    TField *CreerChamp(TDataSet *_DataSet, TFieldType TypeChamp, const QString &Libelle, const QString &Nom,
                       int Taille, bool ChampVisible, bool Requis);
    // Every field of the dataset's table in structure order (message 64249 for an unknown table).
    void CreerChampsPersistantsTable(TQELDataSet *QELDataSet);
    // The named fields; a name the structure lacks raises message 64234.
    void CreerChampsPersistantsTable(TQELDataSet *QELDataSet, const std::vector<QString> &Champs);
    // The named fields the structure describes (names separated by "," or ";"); others are skipped.
    void CreerChampsPersistantsTable(TQELDataSet *QELDataSet, const QStringList &ListeChamps);
    // Invisible fields for the index (or primary-key) fields the dataset lacks; an empty table name
    // means the dataset's.
    void AjouterChampsIndexInvisible(TQELDataSet *QELDataSet, const QString &Table = QString());
    void AjouterChampsClePrimaireInvisible(TQELDataSet *QELDataSet, const QString &Table = QString());
    // The dataset's index definitions from the structure's indexes.
    void AjouterIndex(TQELDataSet *QELDataSet, const QString &Table, bool DeclarerPropUnique);
    // Default expressions from the structure; "NULL" makes an empty value go to the store as NULL.
    void AjouterValeursParDefaut(TQELDataSet *QELDataSet);
    // Checks the sizes of the fields against the structure (the dataset's AutoTailleChamp corrects).
    void AttribuerTailleChamps(TQELDataSet *QELDataSet);
    // Refuses calculated fields named like a stored field (message 64236).
    void VerifierNomChampsCalcule(TQELDataSet *QELDataSet);

    // --- Key caches of partly loaded tables (QELDataBaseCache.cpp); table names as NomTable gives them ---
    bool AutoriserCache(const QString &Table) const;
    void AjouterTableIndexEnCache(TQELDataSet *QELDataSet, const QStringList &ListeIndex,
                                  const QString &ChampsClePrimaire);
    // The open cache of the table; null when none (a cache found closed is dropped).
    TDataSet *TableIndexEnCache(const QString &Table);
    void AjouterEnregTableEnCache(TQELDataSet *QELDataSet);
    void AjouterEnregTableEnCache(TQELDataSet *QELDataSet, const QVariant &ArrayValeurChamps);
    void ModifierEnregTableEnCache(TQELDataSet *QELDataSet, const QStringList &ValeurClePrimaire);
    void SupprimerEnregTableEnCache(const QString &Table, const QStringList &ValeurClePrimaire);
    // Raises message 64216 when the record is no longer in the cache.
    void VerifierEnregCacheExiste(const QString &Table, const QStringList &ValeurClePrimaire);
    // Drops the caches of the tables of a comma-separated list.
    void SupprimerTableIndexEnCache(const QString &Tables);
    // Positions the dataset on its current index by key values (VRAI and FAUX read as booleans);
    // five or more values raise message 64217, a failed search on a cache message 64216.
    static bool RechercherCleCache(TDataSet *DataSet, const QStringList &Valeurs, const QString &Table,
                                   bool Cache);

    // --- Integrity cascades (QELDataBaseCache.cpp) ---
    TIntegritesBase *RelationsIntegrites() const { return FRelationsIntegrites.get(); }
    void SetRelationsIntegrites(std::unique_ptr<TIntegritesBase> regles);
    // True when connected; otherwise raises message 64245.
    bool AutoriserGestionRelations();
    // Updates a record; a new key goes through the table's rules, all in one transaction block.
    void ModificationCascade(TQELDataSet *Table, QStringList ChampsModifies, const QVariant &ValeurChamps,
                             QStringList ChampsClePrimaireModifies);
    // Deletes a record through the table's rules (or the engine when it has none).
    void SuppressionCascade(TQELDataSet *Table);
    // Ends the open transaction block by undoing its work.
    void AnnulerBlocTransactionnel();

    // The first database alive whose name matches without regard to case; null when none.
    static TQELDataBase *ObtenirDataBaseParNom(const QString &Nom);
    // The databases alive, in creation order.
    static QList<TQELDataBase *> ListeQELDataBase();

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    void CreerMoteurAvec(TTypeMoteurQEL type, TParametresMoteur parametres);
    void VerifierMoteur(int message) const;
    void ChargerFichierStruct();
    TField *CreerChampStructure(TQELDataSet *QELDataSet, const TLigneStructure &ligne, bool Visible);
    std::vector<TTableIntegriteBase *> ReglesIntegrite(TQELDataSet *Table) const;
    template<typename F>
    void DansUnBloc(F travail);

    TQELDAL *FMoteur = nullptr;
    bool FConnected = false;
    std::vector<TDataSet *> FListeQELDataSetRelie;
    // Guards the list: datasets of other threads may come and go on it.
    mutable QRecursiveMutex FVerrouDataSets;
    bool DetruireMoteur = false;
    bool FRafraichirBaseDeDonnees = false;
    QString FDatabaseName;
    QString FRepertoireStructure;
    QString FPassword;
    QString FNomFichierStruct;
    std::unique_ptr<TStructureBase> FStructure;
    QStringList FTablesPasMettreEnCache;
    QStringList FTablesChargeesEnComplet;
    QStringList FTablesSansFastOpen;
    QStringList ListeInstanciationsInterdites;
    int FNumVersionFichierStruct = -1;
    QString FNomTableVersion = QStringLiteral("VERSION");
    std::unique_ptr<TQELDataBase> FBaseSynchro;
    std::unique_ptr<TDataSet> FTableStruct;
    std::unique_ptr<TDataSet> FTableIndex;
    // Upper-cased table name -> its key cache.
    std::map<QString, std::unique_ptr<TDataSet>> ListeTableIndexEnCache;
    std::unique_ptr<TIntegritesBase> FRelationsIntegrites;
};
