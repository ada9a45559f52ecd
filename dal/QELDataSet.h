#pragma once

#include "platform/dataset/DataSet.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>

class TQELDataBase;
class TDataSource;

// The four handlers of one field, put aside while the layer fills a dataset.
class TEvenementsTField
{
public:
    TEvenementsTField(TField::TFieldNotifyEvent EvOnChange, TField::TFieldGetTextEvent EvOnGetText,
                      TField::TFieldSetTextEvent EvOnSetText, TField::TFieldNotifyEvent EvOnValidate);

    TField::TFieldNotifyEvent FEvtOnChange;
    TField::TFieldNotifyEvent FEvtOnValidate;
    TField::TFieldGetTextEvent FEvtOnGetText;
    TField::TFieldSetTextEvent FEvtOnSetText;
};

// The handlers of a dataset and of its fields, saved by DesactiverEvenements.
class TEvenementsQELDataSet
{
public:
    TDataSet::TDataSetNotifyEvent FEvtBeforeCancel, FEvtBeforeClose, FEvtBeforeDelete, FEvtBeforeEdit;
    TDataSet::TDataSetNotifyEvent FEvtBeforeInsert, FEvtBeforeOpen, FEvtBeforePost, FEvtBeforeRefresh;
    TDataSet::TDataSetNotifyEvent FEvtBeforeScroll, FEvtAfterCancel, FEvtAfterClose, FEvtAfterDelete;
    TDataSet::TDataSetNotifyEvent FEvtAfterEdit, FEvtAfterInsert, FEvtAfterOpen, FEvtAfterPost;
    TDataSet::TDataSetNotifyEvent FEvtAfterRefresh, FEvtAfterScroll, FEvtOnCalcFields;
    TDataSet::TDataSetErrorEvent FEvtOnDeleteError, FEvtOnEditError;
    TDataSet::TFilterRecordEvent FEvtOnFilterRecord;
    TDataSet::TDataSetNotifyEvent FEvtOnLoad;
    TDataSet::TLoadFieldEvent FEvtOnLoadField;
    TDataSet::TDataSetNotifyEvent FEvtOnNewRecord;
    TDataSet::TDataSetErrorEvent FEvtOnPostError;
    bool FEvenementsDesactives = false;
    // Field name -> its saved handlers (only fields that had at least one).
    std::map<QString, TEvenementsTField> EvenementsChamps;
};

// The in-memory dataset the storage engines fill, base of the table and query datasets. It keeps
// what both share: the link to its database, the fields changed during an edit and the key values
// they had, the array of new values handed to the engine, the refresh that reopens and finds the
// current record again, filters that keep pending work, and the suspension of handlers while the
// layer fills it.
class TQELDataSet : public TDataSet
{
public:
    explicit TQELDataSet(TComponent *owner = nullptr);
    ~TQELDataSet() override;
    QString ClassName() const override { return QStringLiteral("TQELDataSet"); }

    // The name of the table the dataset reads (a table its own, a query the one of its statement).
    virtual QString NomTable(bool AutoriserPlusieursTables = false) = 0;

    // --- Properties ---
    bool IgnorerTrimRight() const { return FIgnorerTrimRight; }
    void SetIgnorerTrimRight(bool valeur) { FIgnorerTrimRight = valeur; }
    // The auto-increment value is given by the program and written by the INSERT.
    bool ChampAutoIncForce() const { return FChampAutoIncForce; }
    void SetChampAutoIncForce(bool valeur) { FChampAutoIncForce = valeur; }
    // The database object, or the one registered under DatabaseName.
    TQELDataBase *DataBase();
    void SetDataBase(TQELDataBase *base);
    QString DatabaseName() const;
    void SetDatabaseName(const QString &nom);
    const QString &ChampAutoInc() const { return FChampAutoInc; }
    void SetChampAutoInc(const QString &valeur) { FChampAutoInc = valeur; }
    // Key fields joined by ";".
    const QString &ChampsClePrimaire() const { return FChampsClePrimaire; }
    void SetChampsClePrimaire(const QString &valeur) { FChampsClePrimaire = valeur; }
    bool VolumeImportant() const { return FVolumeImportant; }
    void SetVolumeImportant(bool valeur) { FVolumeImportant = valeur; }
    bool ForcerOrdreSynchrone() const { return FForcerOrdreSynchrone; }
    void SetForcerOrdreSynchrone(bool valeur) { FForcerOrdreSynchrone = valeur; }
    // Fields whose trailing blanks are kept (sorted, compared without regard to case).
    const QStringList &ListeChampsIgnorerTrimRight() const { return FListeChampsIgnorerTrimRight; }
    void SetListeChampsIgnorerTrimRight(const QStringList &liste);
    // False while the fields were created at run time (they go when the dataset closes).
    bool ChampsPersistantsExiste() const { return FChampsPersistantsExiste; }
    void SetChampsPersistantsExiste(bool valeur) { FChampsPersistantsExiste = valeur; }
    bool AjouterIndexInvisible() const { return FAjouterIndexInvisible; }
    void SetAjouterIndexInvisible(bool valeur) { FAjouterIndexInvisible = valeur; }
    bool FiltreeAvantOuverture() const { return FFiltreeAvantOuverture; }
    void SetFiltreeAvantOuverture(bool valeur) { FFiltreeAvantOuverture = valeur; }
    // An internal operation (close, refresh) runs; tables and queries refuse changes meanwhile.
    bool OperationInterneEnCours() const { return FOperationInterneEnCours; }

    // Asks the engine to create this dataset's table from the source's fields, without indexes.
    void CreerTable(TQELDataSet *QELDataSetSource);
    bool IgnorerTrimRightSurChamp(const QString &NomChamp) const;
    // Whether texts read from the store into this field lose their trailing blanks: a text field
    // of more than one character whose blanks neither the dataset nor the field keeps.
    bool RetireBlancsFinaux(const TField *Champ) const;
    // A text as the engines read it into the field: without its trailing blanks under the rule
    // above, unless it is one blank alone. Key values are compared under the same rule, so that
    // a key written with trailing blanks finds the record read from the store.
    QString TexteLu(const TField *Champ, const QString &Texte) const;
    // The texts of a key as they read into the given fields (other values unchanged).
    QVariantList CleLue(const QList<TField *> &Champs, const QVariantList &Valeurs) const;

    void SetFiltered(bool filtered) override;
    void SetFilter(const QString &text) override;
    int RecordCount() override;
    void CheckActive() override;

    // --- Internal operations of the layer (engines, tables, queries) ---
    void DebutOperationInterne() { FOperationInterneEnCours = true; }
    void FinOperationInterne() { FOperationInterneEnCours = false; }
    // Saves and clears every handler of the dataset and of its fields.
    std::unique_ptr<TEvenementsQELDataSet> DesactiverEvenements();
    // Puts the saved handlers back where none was assigned meanwhile.
    void RestaurerEvenements(std::unique_ptr<TEvenementsQELDataSet> evenements);
    void PreparerNouvellesValeurs(bool Forcer);
    void MemoriserAnciennesCles(bool Forcer);
    // The current key values, one per key field.
    const QStringList &ObtenirValeursClePrimaire();
    void OuvrirDataSetMaitre();
    void DemarrerTrace();
    void TracerOuverture(const QString &Suffixe = QString());

    // State the engines and the table and query datasets share.
    QVariant Arr;
    QString ChampsLocate;
    QStringList ListeValeursChampsMemo;
    QStringList ListeValeursClePrimaire;
    // The new values of the record being edited or inserted, by field position (a QVariantList
    // one longer than the fields), or null: the fields' current values are then used.
    QVariant NouvellesValeurChamps;
    QStringList AnciennesValeurClePrimaire;
    // The engine (or a filter change) fills the dataset: no change tracking, no user event.
    bool EnAlimentation = false;
    bool PostEnCours = false;
    int PosChampAutoInc = -1;
    bool RafraichissementEnCours = false;
    // Names of the fields changed since the edit began (sorted, compared without regard to case).
    QStringList ListeChampsModifies;
    // One "field=value before the change" line per changed key field.
    QStringList ListeChampsClePrimaireModifies;

protected:
    void Notification(TComponent *component, TOperation operation) override;
    // A text longer than its sized field is refused (the layer's own loading excepted).
    void SetFieldData(TField *field, const QVariant &value) override;
    void VerifierTailleValeur(const TField *field, const QVariant &value) const;
    void DoOnNewRecord() override;
    void DoBeforeEdit() override;
    void DoBeforeInsert() override;
    void DoAfterCancel() override;
    void DoBeforePost() override;
    void DoBeforeOpen() override;
    void DoBeforeClose() override;
    void DoAfterClose() override;
    void DoBeforeRefresh() override;
    void DoAfterRefresh() override;

    // What differs between tables and queries around opening and refreshing.
    // The auto-increment field is read from the structure when the dataset opens (tables, live queries).
    virtual bool ChampAutoIncDepuisStructure() { return false; }
    // The fields a refresh finds the current record again by: every data field but memos and blobs
    // (queries); tables give their key fields.
    virtual QString ChampsRechercheRafraichissement();
    // Just before the refresh reopens the dataset (tables drop their key cache).
    virtual void AvantReouverture() {}
    // Finds the saved record again after a refresh.
    virtual void RetrouverEnregistrement();

public:
    // Whether a field whose size differs from the structure's takes that size (tables may) or is
    // refused.
    virtual bool AutoTailleChamp() const { return false; }
    // Whether the engine rewrites this dataset's statements into its dialect (queries whose text is
    // still in the application's).
    virtual bool RequeteAAdapter() const { return false; }

private:
    static bool ChampDansListe(const QStringList &liste, const QString &nom);
    static void AjouterTrie(QStringList &liste, const QString &nom);
    // Runs `action` with the refresh handlers held back and EnAlimentation set.
    template<typename F>
    void SansRafraichissement(F action);

    bool FIgnorerTrimRight = false;
    bool FChampAutoIncForce = false;
    TQELDataBase *FDataBase = nullptr;
    QString FDatabaseName;
    QString FChampAutoInc;
    QString FChampsClePrimaire;
    bool FVolumeImportant = false;
    bool FOperationInterneEnCours = false;
    bool FForcerOrdreSynchrone = false;
    QElapsedTimer TempsTrace;
    QStringList FListeChampsIgnorerTrimRight;
    bool FChampsPersistantsExiste = true;
    bool FAjouterIndexInvisible = true;
    bool FFiltreeAvantOuverture = false;
};

// While an engine copies the store's rows into a dataset: they are no user changes, so no change
// tracking, no new auto-increment value and no default value; the previous settings come back on exit.
class TAlimentationDepuisBase
{
public:
    explicit TAlimentationDepuisBase(TQELDataSet *QELDataSet)
        : FDataSet(QELDataSet)
        , FIgnorerAutoInc(QELDataSet->IgnoreAutoIncPopulation())
        , FValeursDefaut(QELDataSet->DefaultValues())
        , FAlimentation(QELDataSet->EnAlimentation)
    {
        FDataSet->SetIgnoreAutoIncPopulation(true);
        FDataSet->SetDefaultValues(false);
        FDataSet->EnAlimentation = true;
    }
    ~TAlimentationDepuisBase()
    {
        FDataSet->SetIgnoreAutoIncPopulation(FIgnorerAutoInc);
        FDataSet->SetDefaultValues(FValeursDefaut);
        FDataSet->EnAlimentation = FAlimentation;
    }
    TAlimentationDepuisBase(const TAlimentationDepuisBase &) = delete;
    TAlimentationDepuisBase &operator=(const TAlimentationDepuisBase &) = delete;

private:
    TQELDataSet *FDataSet;
    bool FIgnorerAutoInc;
    bool FValeursDefaut;
    bool FAlimentation;
};

// Fields the SQLite engine creates: SQLite hands back text where the platform expects numbers and
// dates.
class TWideMemoFieldSQLite : public TWideMemoField
{
public:
    using TWideMemoField::TWideMemoField;
    QString ClassName() const override { return QStringLiteral("TWideMemoFieldSQLite"); }

protected:
    int GetAsInteger() const override;
    Currency GetAsCurrency() const override;
    double GetAsFloat() const override;
    TDateTime GetAsDateTime() const override;
};

class TIntegerFieldSQLite : public TIntegerField
{
public:
    using TIntegerField::TIntegerField;
    QString ClassName() const override { return QStringLiteral("TIntegerFieldSQLite"); }

protected:
    TDateTime GetAsDateTime() const override;
};
