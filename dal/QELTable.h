#pragma once

#include "dal/QELDataSet.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TQELDAL;
class TQELDataBase;

// How a table reads its rows: all of them at opening, only the key and index fields at opening
// (the other fields batch by batch as records are visited), or nothing until a key search asks.
enum TQELModeChargement { mcComplet, mcPartiel, mcRecherche };

// "Complet", "Partiel" or "Recherche".
QString ModeChargementAsString(TQELModeChargement Mode);

enum TQELBatchMode : int;

// The dataset of one stored table. Its rows live in memory; every insert, edit and delete is sent
// to the store through the database's engine when it is posted. On top of the dataset base it
// adds the three loading modes, deferred opening (FastOpen), the database's key cache,
// master/detail reading from the store and the re-reading of the stored record before an edit.
class TQELTable : public TQELDataSet
{
public:
    explicit TQELTable(TComponent *owner = nullptr);
    ~TQELTable() override;
    QString ClassName() const override { return QStringLiteral("TQELTable"); }

    QString NomTable(bool AutoriserPlusieursTables = false) override;
    QString ModeChargementAsString() const { return ::ModeChargementAsString(FModeChargement); }

    // --- Properties ---
    const QString &TableName() const { return FTableName; }
    // Refused with message 64200 while the table is open.
    void SetTableName(const QString &valeur);
    TQELModeChargement ModeChargement() const { return FModeChargement; }
    // mcRecherche clears SauvEnCache and is refused with a master source (message 64221).
    void SetModeChargement(TQELModeChargement valeur);
    bool AutoTailleChamp() const override { return FAutoTailleChamp; }
    void SetAutoTailleChamp(bool valeur) { FAutoTailleChamp = valeur; }
    // The fields to create when the table has no fields of its own (all the structure's otherwise).
    const QStringList &ChampsPersistants() const { return FChampsPersistants; }
    void SetChampsPersistants(const QStringList &valeur) { FChampsPersistants = valeur; }
    bool TableChargee() const { return FTableChargee; }
    bool VerifierTailleChamp() const { return FVerifierTailleChamp; }
    void SetVerifierTailleChamp(bool valeur) { FVerifierTailleChamp = valeur; }
    bool DesactiverChargementDetail() const { return FDesactiverChargementDetail; }
    void SetDesactiverChargementDetail(bool valeur) { FDesactiverChargementDetail = valeur; }
    bool SauvEnCache() const { return FSauvEnCache; }
    // Refused in search mode (64219) and with a master source (64220).
    void SetSauvEnCache(bool valeur);
    // Browsing is allowed in search mode.
    bool AutoriserModif() const { return FAutoriserModif; }
    void SetAutoriserModif(bool valeur) { FAutoriserModif = valeur; }

    void SetMasterSource(TDataSource *source) override;
    void SetMasterFields(const QString &fields) override;
    void SetDetailFields(const QString &fields) override;
    void SetIndexName(const QString &name) override;
    void SetFiltered(bool filtered) override;

    // --- Operations ---
    // Opens the table and, when no after-open handler is assigned, reads its rows only at the
    // first data access (a table never accessed is never read).
    void FastOpen();
    // Edit without re-reading the stored record.
    void EditAsync();
    bool FindKey(const QVariantList &keyValues) override;
    // When the search fails and ForcerRafraichissement is set, reads the table again and searches
    // once more.
    bool FindKey(const QVariantList &keyValues, bool ForcerRafraichissement);
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {}) override;
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields) override;
    // Creates the physical table with its indexes, then refreshes the engine.
    void CreateTable();
    // Empties the memory table and the stored table, and drops the table's key cache.
    void EmptyTable() override;
    // Copies the source into this table (TQELBatchMove).
    void BatchMove(TQELDataSet *QELDataSetSource, TQELBatchMode QELMode);
    void InitialiserAjoutEnMasse() {}
    void FinaliserAjoutEnMasse() {}

    // Key string of the current record (or of another dataset's): each key value ("Vrai"/"Faux"
    // for booleans, texts without trailing blanks) followed by "£¤".
    QString CleEnregistrement();
    QString CleEnregistrement(TDataSet *DataSet);

    // --- Tables of anchored windows ---
    // Whether a table's owner is an anchored data-entry window; set by the user interface.
    static std::function<bool(TComponent *Owner)> EstFenetreAncree;
    static void OuvrirTablesAncrees();
    static void ViderTableTMPSurFenetreAncree();
    static const std::vector<TQELTable *> &TablesAncrees();

    // --- Overridden reads: each completes a deferred loading first ---
    void CheckActive() override;
    bool Eof() override;
    bool Bof() override;
    bool IsEmpty() override;
    int RecordCount() override;

protected:
    QVariant GetFieldData(const TField *field) override;
    void DoBeforeOpen() override;
    void DoAfterOpen() override;
    void DoAfterClose() override;
    void DoBeforeEdit() override;
    void DoAfterEdit() override;
    void DoBeforePost() override;
    void DoAfterPost() override;
    void DoOnNewRecord() override;
    void InternalDelete() override;
    void InternalFirst() override;
    void InternalLast() override;
    bool InternalNext() override;
    bool InternalPrior() override;
    void RecordFetched(TGetMode mode) override;
    void MasterChanged() override;

    bool ChampAutoIncDepuisStructure() override { return true; }
    QString ChampsRechercheRafraichissement() override { return ChampsClePrimaire(); }
    void AvantReouverture() override;
    void RetrouverEnregistrement() override;

private:
    TQELDataBase *BaseOuverte();
    TQELDAL *Moteur();
    void TracerOperation(const QString &Operation, const QString &Detail = QString());
    void ChargerEnregistrements();
    void CopierCache(TDataSet *cache);
    void ChargerTable();
    bool AutoriserMiseEnCache();
    void RemplirCacheCles();
    void AjouterIndexParDefaut();
    void CompleterEnregistrements(int position, bool arriere);
    void CalculerMappage();
    void CompleterEnregistrement(int position);
    void VerifierModeRecherche();
    void VerifierLiaisonMaitreDetail();
    bool ChargerDetail();
    // The detail fields matched against the master fields.
    QStringList ChampsDetail() const;
    void RelireEnregistrement(const QString &cle);
    // Search values of Locate and Lookup as the engines read them into those fields.
    QVariant ValeursLues(const QString &keyFields, const QVariant &keyValues);
    void AjouterEmpreintesMemo();
    bool AUnCache();
    // After a change the store refused: the record in memory as it was before the edit, as the store
    // still holds it.
    void RetablirValeursAvantEdition();

    // Reference column feeding each field position, -1 for none.
    std::vector<int> Mappage;
    // Fields read at opening in partial mode, by position.
    std::vector<bool> ChampsCharges;
    QStringList ListeChampsCharges;
    bool MappageActif = false;
    bool FAutoTailleChamp = true;
    bool FastOpenEnCours = false;
    bool AjouterDansCache = false;
    bool RemplissageCache = false;
    bool EnFindKeyMcRecherche = false;
    bool EnFindKey = false;
    bool MiseAJourIndex = false;
    bool FVerifierTailleChamp = true;
    bool RecupDerniereVersionEnreg = true;
    bool FDesactiverChargementDetail = false;
    QString FTableName;
    QStringList FChampsPersistants;
    bool FTableChargee = false;
    bool FSauvEnCache = true;
    bool LectureSeule = false;
    bool ExisteChampsNonCharge = false;
    bool FAutoriserModif = false;
    TQELModeChargement FModeChargement = mcPartiel;
    TDataSetState StatePrecedent = dsBrowse;
    // The record's values before the edit being posted.
    QVariantList ValeursAvantEdition;
    std::unique_ptr<TDataSet> DataSetReference;
    bool FOuvertureDifferee = false;
    QElapsedTimer FChronoChargement;
};
