#pragma once

#include "platform/dataset/Component.h"
#include "platform/dataset/DataSetTypes.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/FieldDefs.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TDataSource;
class TMasterDataLink;
class TFilterExpression;
struct TDataRecord;
class TMemIndex;
class TRecordPool;
class TRegistreParts;
class TTextArena;
class TStoredValue;

// The in-memory dataset: every record lives in memory, in insertion order and in each of its
// indexes. It offers the states, record operations, navigation, bookmarks, indexes, filters,
// master/detail ranges and events that the data access layer's tables and queries derive from.
//
// Events run in the platform's order:
//   Open:   BeforeOpen, AfterOpen, AfterScroll (when not empty)
//   Insert: BeforeInsert, BeforeScroll, OnNewRecord (after default values), AfterInsert, AfterScroll
//   Edit:   BeforeEdit, AfterEdit
//   Post:   BeforePost, (required fields checked, record stored), AfterPost
//   Cancel: BeforeCancel, [BeforeScroll when inserting], AfterCancel, [AfterScroll]
//   Delete: BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//   Moves:  BeforeScroll, AfterScroll (Locate, FindKey, GotoBookmark: AfterScroll only when found)
//   Close:  BeforeClose, AfterClose
// Field writes: OnValidate (reads see the new value), SetFieldData (reads still see the old
// value), the value is stored, OnChange.
class TDataSet : public TComponent
{
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet *dataSet)>;
    using TFilterRecordEvent = std::function<void(TDataSet *dataSet, bool &accept)>;
    using TDataSetErrorEvent =
        std::function<void(TDataSet *dataSet, const Exception &error, TDataAction &action)>;
    using TLoadFieldEvent = std::function<void(TDataSet *dataSet, int fieldNo, TField *field)>;

    explicit TDataSet(TComponent *owner = nullptr);
    ~TDataSet() override;
    QString ClassName() const override { return QStringLiteral("TDataSet"); }

    // --- Fields ---
    int FieldCount() const { return int(FFields.size()); }
    TField *Fields(int index) const { return FFields.at(index).get(); }
    // Raises "<name>: Champ '<field>' non trouvé." when absent.
    TField *FieldByName(const QString &name) const;
    TField *FindField(const QString &name) const; // nullptr when absent
    QStringList FieldNames() const;
    // Takes ownership; refused while the dataset is open.
    TField *AddField(std::unique_ptr<TField> field);
    TField *InsertField(int index, std::unique_ptr<TField> field);
    template<typename T>
    T *CreateField(const QString &name, int size = 0)
    {
        return static_cast<T *>(AddField(std::make_unique<T>(name, size)));
    }
    // Puts `replacement` at the old field's position with its properties, and frees the old one.
    TField *ReplaceField(TField *old, std::unique_ptr<TField> replacement);
    void DeleteField(TField *field);
    void ClearFields();
    void MoveField(TField *field, int index);
    // Fields created from FieldDefs at opening (no fields existed); they go when the dataset closes.
    bool DefaultFields() const { return FDefaultFields; }
    TFieldDefs &FieldDefs() { return FFieldDefs; }
    // Index definitions are built at opening, by AddIndex, by SetIndexName (on first use) and by
    // RebuildIndexes; only built indexes are maintained and checked for unique keys.
    TIndexDefs &IndexDefs() { return FIndexDefs; }
    const TIndexDefs &IndexDefs() const { return FIndexDefs; }

    // --- State ---
    bool Active() const { return FActive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return FState; }
    bool Modified() const { return FModified; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    virtual bool CanModify() const { return !FReadOnly; }
    bool AutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(bool value) { FAutoCalcFields = value; }
    // After a post the cursor follows the record to its place in the current order (on), or stays
    // at the same position (off).
    bool AutoReposition() const { return FAutoReposition; }
    void SetAutoReposition(bool value) { FAutoReposition = value; }
    // New records take the fields' default expressions (on by default).
    bool DefaultValues() const { return FDefaultValues; }
    void SetDefaultValues(bool value) { FDefaultValues = value; }
    // Raises when the dataset is closed.
    virtual void CheckActive();
    void CheckInactive() const;

    // --- Record operations ---
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified record, cancels an unmodified one (edit and insert), leaves set-key state.
    void CheckBrowseMode();
    // Creates fields from FieldDefs when there are none, and opens the dataset empty.
    void CreateTable();
    // Removes every record (no delete events); the auto-increment counter keeps its value.
    virtual void EmptyTable();

    // --- Navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    virtual bool Eof();
    virtual bool Bof();
    virtual bool IsEmpty();
    // Number of the current record among those visible (from 1), 0 when there is none.
    int RecNo();
    void SetRecNo(int recNo);
    // Records visible through the filter and range; counted without moving.
    virtual int RecordCount();
    // The bytes the records' texts take in the dataset's own memory (one byte a character when every
    // character fits in Latin-1), those of records changed or removed included until gathered back.
    size_t TextBytes() const;

    // --- Bookmarks, record tag ---
    TBookmark GetBookmark() const;
    // Raises "Enregistrement non trouvé" when the record is gone or hidden.
    void GotoBookmark(TBookmark bookmark);
    bool BookmarkValid(TBookmark bookmark) const;
    int CompareBookmarks(TBookmark a, TBookmark b) const;
    // A number kept with each record (0 for new records).
    int RecordTag() const;
    void SetRecordTag(int tag);
    // The current record is read again (after it was completed from outside): calculated
    // fields are recomputed and the data links told.
    void RefreshCurrentRecord();
    // Runs the before-refresh step, keeps the position and runs the after-refresh step.
    void Refresh();

    // Records of the current order, including those hidden by the filter or range, by position
    // (0-based): for loaders that complete records without moving the cursor.
    int OrderCount() const;
    int CursorPosition() const { return FCurPos; }
    int RecordTagAt(int position) const;
    void SetRecordTagAt(int position, int tag);
    QVariant RecordValueAt(int position, const TField *field) const;
    // Writes a stored value directly: no state, event or index update (the field must not be an
    // index field of a built index).
    void SetRecordValueAt(int position, const TField *field, const QVariant &value);
    TBookmark BookmarkAt(int position) const;
    // Loaders: writes a value already in the field's stored form (TField::ToStorage) into the record
    // being inserted, moved in, without a change notice to the data sources (Post tells them once).
    // Fields with OnValidate or OnChange, read-only fields and datasets with calculated fields take the
    // ordinary write (SetFieldData), so their handlers and checks run as before.
    void SetInsertedValue(TField *field, QVariant &&value);
    // The same for any value, converted through the field first (TField::ToStorage).
    void SetInsertedValue(TField *field, const QVariant &value);
    // The same for a number or a text read by a loader, without a variant when it is already of the
    // field's stored type (int for the integer types, qint64 for large integers, double for floats
    // and dates, bool, a text for the string types); any other is converted as above.
    void SetInsertedInteger(TField *field, qint64 value);
    void SetInsertedFloat(TField *field, double value);
    void SetInsertedBoolean(TField *field, bool value);
    void SetInsertedText(TField *field, QString &&text);
    // The same for a text in Latin-1 (an ASCII text read as bytes), kept as it is, one byte a character.
    void SetInsertedLatin1(TField *field, QLatin1StringView text);

    // --- Search ---
    // On the current index: the first record whose leading index fields equal the values.
    virtual bool FindKey(const QVariantList &keyValues);
    void SetKey();
    bool GotoKey();
    virtual bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // The value of resultFields (";"-separated: a QVariantList) on the first record matching;
    // null when none. Does not move.
    virtual QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // --- Indexes ---
    const QString &IndexName() const { return FIndexName; }
    virtual void SetIndexName(const QString &name);
    // The fields of the current index (set through IndexName, IndexFieldNames or SortOn).
    QString IndexFieldNames() const;
    // "A;B:D": the order on these fields (":D" descending), through a matching definition when
    // one exists.
    void SetIndexFieldNames(const QString &fields);
    TIndexOptions CurrentIndexOptions() const;
    void AddIndex(const QString &name, const QString &fields, TIndexOptions options = {},
                  const QString &descFields = {}, const QString &caseInsFields = {});
    void DeleteIndex(const QString &name);
    // Sorts on the fields ("A;B:D"; ixDescending and ixCaseInsensitive apply to all of them).
    void SortOn(const QString &fields, TIndexOptions options = {});
    // Switched off, indexes are not maintained and the natural order is used; switched on again,
    // they are rebuilt.
    bool EnableIndexes() const { return FEnableIndexes; }
    void SetEnableIndexes(bool enable);
    // Builds every index of IndexDefs again (and drops built indexes no longer defined).
    void RebuildIndexes();

    // --- Filter ---
    const QString &Filter() const { return FFilterText; }
    virtual void SetFilter(const QString &text);
    bool Filtered() const { return FFiltered; }
    virtual void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions options);

    // --- Master/detail ---
    TDataSource *MasterSource() const;
    virtual void SetMasterSource(TDataSource *source);
    const QString &MasterFields() const { return FMasterFields; }
    virtual void SetMasterFields(const QString &fields);
    // Fields of this dataset matched against MasterFields; the leading fields of the current
    // index when empty.
    const QString &DetailFields() const { return FDetailFields; }
    virtual void SetDetailFields(const QString &fields);
    // True when a master source with a dataset and master fields is set.
    bool MasterLinkActive() const;

    // --- Auto-increment ---
    // Highest value handed out or stored so far (-1 before any).
    qint64 AutoIncMax() const { return FAutoIncMax; }
    void SetAutoIncMax(qint64 value) { FAutoIncMax = value; }
    qint64 AutoIncMinValue() const { return FAutoIncMinValue; }
    void SetAutoIncMinValue(qint64 value) { FAutoIncMinValue = value; }
    // When set, posted records keep the auto-increment value they were given (even null).
    bool IgnoreAutoIncPopulation() const { return FIgnoreAutoIncPopulation; }
    void SetIgnoreAutoIncPopulation(bool value) { FIgnoreAutoIncPopulation = value; }

    // --- Copying ---
    // Copies the source's visible records (fields matched by name) into this dataset.
    void LoadFromDataSet(TDataSet *source, TCopyOptions options = {});
    // Writes this dataset's visible records into `destination`: the record whose keyFields match
    // is edited, others appended; fields matched by name.
    void UpdateToDataSet(TDataSet *destination, const QString &keyFields);

    // --- Threads ---
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }

    // --- Data-aware controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }
    // Values of the visible record recNo (from 1) without moving; for grid models.
    QVariant RecordValue(int recNo, const TField *field);
    // The field's text for the visible record recNo (from 1) as the field gives it for that record:
    // its OnGetText reads that record's values, the record standing in for the cursor's (as a record
    // offered to the filter does) without a move, an event or a notice; the current record's text is
    // the field's own. "" out of range. For grid models, whose rows all show what the current one would.
    QString RecordText(int recNo, const TField *field, bool displayText);

    // --- Events ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
    TFilterRecordEvent OnFilterRecord;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
    TDataSetNotifyEvent OnLoad;
    TLoadFieldEvent OnLoadField;

    // Tells the data sources (and through them the links) of an event; held back while the
    // controls are disabled.
    // Records come and go by the million in loads, mostly with nobody to tell: that is checked inline.
    void DataEvent(TDataEvent event, const void *info = nullptr)
    {
        if (event == deFieldChange || (FDisableCount == 0 && !FDataSources.empty()))
            SendDataEvent(event, info);
    }

protected:
    // Hooks around the operations; each base version fires the event of the same name.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnNewRecord();
    virtual void DoOnCalcFields();

    // Every write into a field goes through here with the converted value; the field still reads
    // its old value until the base version stores the new one.
    virtual void SetFieldData(TField *field, const QVariant &value);
    // Every read of a field's value, but those a field makes itself while browsing (FDirectBrowsing).
    virtual QVariant GetFieldData(const TField *field);
    // Whether browsing skips the virtual steps: a field reads the cursor's record itself
    // (TField::Value, no GetFieldData) and Next moves along the natural order itself (no CheckActive,
    // InternalNext or scroll steps; RecordFetched is still called). A dataset overriding GetFieldData
    // or InternalNext turns it off.
    bool FDirectBrowsing = true;
    // Removes the current record from memory (after the delete events' before step).
    virtual void InternalDelete();
    // The cursor moves themselves, without events.
    virtual void InternalFirst();
    virtual void InternalLast();
    virtual bool InternalNext();
    virtual bool InternalPrior();
    // Called when the cursor has landed on a record (mode: how it got there).
    virtual void RecordFetched(TGetMode mode);
    // The master dataset moved or changed: the range is set from the master's values and the
    // cursor goes to the first record.
    virtual void MasterChanged();
    void Notification(TComponent *component, TOperation operation) override;
    void SetState(TDataSetState state);

private:
    friend class TField;
    friend class TDataSource;
    friend class TMasterDataLink;

    struct TIndexField;
    enum TRecordMove { rmNone, rmAppend, rmInsert };

    // Field plumbing.
    void SendDataEvent(TDataEvent event, const void *info);
    void WriteField(TField *field, const QVariant &value);
    // Whether SetInsertedValue may store straight into the inserted record; raises when it may not write.
    // Inline: a load makes this check for every value.
    bool WritesInsertedValue(const TField *field) const
    {
        if (!FActive || field->FDataSet != this) [[unlikely]]
            InsertedValueError(field);
        return FState == dsInsert && field->FFieldKind == fkData && !field->FReadOnly && !field->OnValidate &&
               !field->OnChange && !(FHasCalcFields && FAutoCalcFields);
    }
    [[noreturn]] void InsertedValueError(const TField *field) const;
    TDataRecord *ActiveRecord() const;
    void BindFields();
    void UnbindFields();
    void RebuildFieldMap();
    void CheckFieldName(const QString &name) const;
    QList<TField *> FieldList(const QString &names) const;
    void CalculateFields(TDataRecord *record);
    void ApplyDefaultValues(TDataRecord *record);
    void CheckRequiredFields();
    // The data fields that Append and Post look at, found once rather than for every record: fields
    // change only while closed (BindFields), and their Required and DefaultExpression setters clear it.
    struct TFieldFacts
    {
        std::vector<TField *> AutoInc, Required, Defaults;
        bool Valid = false;
    };
    const TFieldFacts &FieldFacts() { return FFieldFacts.Valid ? FFieldFacts : FindFieldFacts(); }
    const TFieldFacts &FindFieldFacts();

    // Records and orders.
    TDataRecord *NewRecord() const;
    void FreeRecord(TDataRecord *record) const;
    void ClearRecords();
    // A text into a record's slot: a cell of the dataset's texts (an empty one holds nothing).
    void StoreText(TStoredValue &slot, int slotIndex, const QString &text);
    // The bytes of the record's texts that no record holds any more once it is dropped or changed
    // (`values` the record's new values, none when it is dropped); the texts are gathered again, the
    // records' own moved to new cells, once they take more than those still held.
    void LoseTexts(const TDataRecord *record, const TDataRecord *values = nullptr);
    void CompactTexts();
    const TRecordList &Order() const;
    TMemIndex *CurrentIndex() const;
    int PositionOf(const TDataRecord *record) const;
    TDataRecord *RecordById(TBookmark id) const;
    void StoreNewRecord(TDataRecord *record, int naturalPosition);
    void UpdateStoredRecord(TDataRecord *record, TDataRecord *values);
    void RemoveStoredRecord(TDataRecord *record);
    void CheckUniqueKeys(const TDataRecord *candidate, const TDataRecord *self) const;
    TMemIndex *BuildIndex(const QString &name, const QString &fields, TIndexOptions options,
                          const QString &descFields, const QString &caseInsFields);
    void EnsureIndexBuilt(TMemIndex *index) const;
    void ResolveCurrentIndex();
    void OrderChanged();
    void GetBounds(int &lo, int &hi);
    void InsertAppend(TRecordMove mode);
    void CloseQuietly();
    // Back on the record of the bookmark without events (the first one when it is gone).
    void RestorePosition(TBookmark mark);

    // Visibility.
    bool Accept(TDataRecord *record);
    bool HasVisibilityRule() const;
    void ComputeRangeBounds();
    int NextVisible(int from);
    int PriorVisible(int from);
    void SetCursor(int position, TGetMode mode);
    void ResyncCursor(TDataRecord *preferred, int fallbackPosition);
    void ParseFilter();
    TRecordList &VisibleRecords();

    // Search helpers.
    bool RecordMatches(TDataRecord *record, const QList<TField *> &fields, const QVariantList &values,
                       TLocateOptions options);
    int LocatePosition(const QString &keyFields, const QVariant &keyValues, TLocateOptions options);
    int FindKeyPosition(const QVariantList &keyValues);

    // Error handling of post, edit and delete.
    // The operation is called through a plain pointer: a std::function would take a heap block on
    // every post of a load.
    template<typename TOperation>
    void CheckOperation(TOperation &&operation, const TDataSetErrorEvent &handler)
    {
        CheckOperation([](void *o) { (*static_cast<std::remove_reference_t<TOperation> *>(o))(); },
                       static_cast<void *>(&operation), handler);
    }
    void CheckOperation(void (*call)(void *), void *operation, const TDataSetErrorEvent &handler);
    void CheckCanModify() const;
    void CheckEditing(const TField *field) const;
    void RefreshMasterRange();

    std::vector<std::unique_ptr<TField>> FFields;
    QHash<QString, TField *> FFieldMap; // upper-cased name -> field
    TFieldDefs FFieldDefs;
    TIndexDefs FIndexDefs;
    int FSlotCount = 0;
    bool FDefaultFields = false;
    bool FHasCalcFields = false;
    TFieldFacts FFieldFacts;

    bool FActive = false;
    TDataSetState FState = dsInactive;
    bool FModified = false;
    bool FReadOnly = false;
    bool FAutoCalcFields = true;
    bool FAutoReposition = true;
    bool FDefaultValues = true;
    bool FBof = true;
    bool FEof = true;

    // Storage: every record by id (ascending, for bookmarks), and in natural order.
    std::unique_ptr<TRecordPool> FPool;        // memory of every record (stored and buffers)
    std::unique_ptr<TRegistreParts> FRegistre; // whether the stored records hold anything of their own
    std::unique_ptr<TTextArena> FTextes;       // the records' texts (stored and buffers)
    size_t FTextesPerdus = 0;                  // bytes of those no record holds any more, at most
    TRecordList FById;
    TRecordList FNatural;
    std::vector<std::unique_ptr<TMemIndex>> FIndexes;
    std::unique_ptr<TMemIndex> FSortIndex; // SortOn and IndexFieldNames without a definition
    TMemIndex *FCurrentIndex = nullptr;
    QString FIndexName;
    QString FIndexFieldsSpec; // IndexFieldNames or SortOn fields of the current order
    TIndexOptions FSortOptions;
    bool FEnableIndexes = true;
    qint64 FNextId = 1;

    // Cursor.
    int FCurPos = -1;
    TDataRecord *FCurRec = nullptr;
    TDataRecord *FEditRec = nullptr;    // record being edited or inserted
    TDataRecord *FKeyRec = nullptr;     // key buffer of set-key state
    TDataRecord *FContextRec = nullptr; // record offered to a filter or being calculated
    TRecordMove FInsertMode = rmNone;
    int FInsertPosition = -1;

    // Filter and range.
    QString FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    bool FInFilter = false;
    TDataSource *FMasterSource = nullptr;
    std::unique_ptr<TMasterDataLink> FMasterLink;
    QString FMasterFields;
    QString FDetailFields;
    bool FRangeActive = false;
    bool FRangeEmpty = false;
    QList<TField *> FRangeFields;
    QVariantList FRangeValues;
    int FRangeLo = 0;
    int FRangeHi = 0;
    bool FRangeByIndex = false;

    // Cached list of visible records for RecordValue, rebuilt after any change.
    TRecordList FVisible;
    bool FVisibleValid = false;

    qint64 FAutoIncMax = -1;
    qint64 FAutoIncMinValue = 1;
    bool FIgnoreAutoIncPopulation = false;

    std::recursive_mutex FLock;
    int FDisableCount = 0;
    TDataEvent FEnableEvent = deDataSetChange;
    TDataSetState FDisableState = dsInactive;
    std::vector<TDataSource *> FDataSources;
};
