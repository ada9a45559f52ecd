// The dataset's life: records, construction, opening and closing, events, record operations,
// data-aware controls and master/detail ranges. Its fields are in DataSetFields.cpp, its orders,
// filters, navigation and bookmarks in DataSetCursor.cpp, its indexes and searches in DataSetSearch.cpp.

#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetInterne.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/MemIndex.h"

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;
using namespace DataSetInterne;

// Follows the master dataset of a detail dataset.
class TMasterDataLink : public TDataLink
{
public:
    explicit TMasterDataLink(TDataSet *detail)
        : FDetail(detail)
    {}

protected:
    void ActiveChanged() override { Changed(); }
    void DataSetChanged() override { Changed(); }
    void DataSetScrolled(int) override { Changed(); }
    void RecordChanged(TField *field) override
    {
        // While the master is taking a search key, its values are not those of a record, and the
        // detail stays where it is.
        if (!DataSource() || DataSource()->State() == dsSetKey)
            return;
        if (field) {
            // Only a change of a master field moves the detail.
            const QStringList names = FDetail->MasterFields().split(u';', Qt::SkipEmptyParts);
            bool isMasterField = false;
            // Names are compared trimmed and without case, so "Code; Mois" matches a field MOIS.
            for (const QString &n : names)
                isMasterField |= n.trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0;
            if (!isMasterField)
                return;
        }
        Changed();
    }
    // The master is about to leave its record: a pending row of the detail is posted or cancelled
    // first, while the range it belongs to still applies.
    void CheckBrowseMode() override
    {
        if (FDetail->Active() && (FDetail->State() == dsEdit || FDetail->State() == dsInsert))
            FDetail->CheckBrowseMode();
    }

private:
    void Changed()
    {
        // Without master fields there is no range to move, so the detail keeps its cursor when the
        // master scrolls.
        if (FDetail->Active() && !FDetail->FMasterFields.trimmed().isEmpty())
            FDetail->MasterChanged();
    }
    TDataSet *FDetail;
};

// --- Records ---

TDataRecord *TDataSet::NewRecord() const
{
    // The header and its slots share one pool block, whose size SetActive computed from the same
    // FSlotCount. The slots are raw memory until constructed here. Id stays 0 until Post gives one
    // or Edit copies that of the current record.
    void *raw = FPool->Allocate();
    auto *rec = new (raw) TDataRecord{0, 0, FSlotCount};
    TStoredValue *v = rec->Values();
    for (int i = 0; i < FSlotCount; ++i)
        new (v + i) TStoredValue();
    return rec;
}

void TDataSet::FreeRecord(TDataRecord *record) const
{
    if (!record)
        return;
    // The slots are destroyed before the header, because Count and the place of the values are
    // read from it. The texts in FTextes are not given back here; LoseTexts counts them.
    TStoredValue *v = record->Values();
    for (int i = 0; i < record->Count; ++i)
        v[i].~TStoredValue();
    record->~TDataRecord();
    FPool->Release(record);
}

void TDataSet::ClearRecords()
{
    // With no edit or key buffer left in the pool, the pool's blocks go back whole instead of
    // record by record; and when no record holds anything of its own (its texts are in the dataset's
    // cells), without reading the records at all.
    const bool toutLePool = !FEditRec && !FKeyRec;
    if (!toutLePool || !FRegistre->Exact()) {
        // Records by id: FById when it holds them, else the natural order (see StoreNewRecord).
        for (TDataRecord *r : FById.empty() ? FNatural : FById) {
            TStoredValue *v = r->Values();
            for (int i = 0; i < r->Count; ++i)
                v[i].~TStoredValue();
            r->~TDataRecord();
            // When the whole pool goes back, ReleaseAll below takes these blocks too, so they must
            // not be released one by one.
            if (!toutLePool)
                FPool->Release(r);
        }
    }
    // A buffer left keeps its texts as strings of its own: the cells go with the records.
    for (TDataRecord *r : {FEditRec, FKeyRec}) {
        if (!r)
            continue;
        // This has to come before FTextes->Clear, since TextString reads the cell.
        TStoredValue *v = r->Values();
        for (int i = 0; i < r->Count; ++i)
            if (v[i].IsText())
                v[i] = QVariant(v[i].TextString());
    }
    FTextes->Clear();
    FTextesPerdus = 0;
    if (toutLePool)
        FPool->ReleaseAll();
    FRegistre->Recommencer();
    FById.clear();
    FNatural.clear();
    for (auto &idx : FIndexes)
        idx->Clear();
    if (FSortIndex)
        FSortIndex->Clear();
    // FCurRec pointed at a record that is now gone. An empty dataset is at both its beginning and
    // its end.
    FCurRec = nullptr;
    FCurPos = -1;
    FBof = FEof = true;
    FVisibleValid = false;
}

void TDataSet::StoreText(TStoredValue &slot, int slotIndex, const QString &text)
{
    // Cells are not freed one at a time: the replaced text is only added to the lost bytes, which
    // CompactTexts weighs later.
    if (slot.IsText())
        FTextesPerdus += TextCell::Bytes(slot.Cell());
    // A null text and an empty one take no cell but stay distinct. A text beyond the cell's
    // maximum length is kept as a string of the slot's own.
    if (text.isEmpty())
        slot.SetEmptyText(text.isNull());
    else if (text.size() > TextCell::MaxLength)
        slot = QVariant(text);
    else
        slot.SetCell(FTextes->Add(slotIndex, text));
}

size_t TDataSet::TextBytes() const
{
    return FTextes->Bytes();
}

void TDataSet::LoseTexts(const TDataRecord *record, const TDataRecord *values)
{
    // A text kept by the new values is not lost; one shared with other records (a repeated text) is
    // counted all the same, which only gathers them sooner.
    const TStoredValue *v = record->Values();
    // Without new values, all the record's cells count as lost. With them, a slot whose cell is
    // the same in both records is left out.
    for (int i = 0; i < record->Count; ++i)
        if (v[i].IsText() &&
            !(values && values->Values()[i].IsText() && values->Values()[i].Cell() == v[i].Cell()))
            FTextesPerdus += TextCell::Bytes(v[i].Cell());
}

void TDataSet::CompactTexts()
{
    // Cells are only ever added, so a dataset whose rows are changed or replaced over and over would
    // grow without end: once the texts no longer held outweigh those still held, the held ones move
    // to new blocks and the old go back.
    constexpr size_t MinPerdus = size_t(256) << 10;
    // Nothing moves below 262144 lost bytes, nor while they are less than half of the total. With
    // 300000 lost, a total of 500000 is gathered (600000 against 500000), while one of 700000
    // waits.
    if (FTextesPerdus < MinPerdus || FTextesPerdus * 2 < FTextes->Bytes())
        return;
    std::unique_ptr<TTextArena> textes;
    // Maps an old cell to its copy, so that a text shared by several records is copied once and
    // stays shared.
    std::unordered_map<const uchar *, const uchar *> cellules;
    auto parcourir = [&](TDataRecord *r, bool deplacer) {
        if (!r)
            return;
        TStoredValue *v = r->Values();
        for (int i = 0; i < r->Count; ++i) {
            if (!v[i].IsText())
                continue;
            if (deplacer) {
                v[i].SetCell(cellules.at(v[i].Cell()));
                continue;
            }
            auto [it, nouvelle] = cellules.try_emplace(v[i].Cell(), nullptr);
            if (nouvelle)
                it->second = textes->Copy(v[i].Cell());
        }
    };
    try {
        textes = std::make_unique<TTextArena>();
        // Every cell copied first; short of memory, every record stays as it was, the gathering put off.
        for (TDataRecord *r : FNatural)
            parcourir(r, false);
        parcourir(FEditRec, false);
        parcourir(FKeyRec, false);
    } catch (const std::bad_alloc &) {
        // So far only the new arena and the map were filled, so the slots still point into the old
        // arena and the lost count stands for a later try.
        return;
    }
    for (TDataRecord *r : FNatural)
        parcourir(r, true);
    parcourir(FEditRec, true);
    parcourir(FKeyRec, true);
    // The old arena goes here, after the stored records and both buffers have been pointed at the
    // new cells.
    FTextes = std::move(textes);
    FTextesPerdus = 0;
}

// --- Construction ---

TDataSet::TDataSet(TComponent *owner)
    : TComponent(owner)
{
    FMasterLink = std::make_unique<TMasterDataLink>(this);
    FPool = std::make_unique<TRecordPool>();
    FRegistre = std::make_unique<TRegistreParts>();
    FTextes = std::make_unique<TTextArena>();
}

TDataSet::~TDataSet()
{
    // The partners are told while the dataset is still whole, because they may call back into it.
    // The base destructor's own call then returns at once.
    NotifyDestruction();
    CloseQuietly();
    FMasterLink.reset();
    // A copy is walked, since detaching a source can change FDataSources.
    for (TDataSource *source : std::vector<TDataSource *>(FDataSources))
        source->SetDataSet(nullptr);
}

void TDataSet::CloseQuietly()
{
    // No event is fired and no field unbound here. Both buffers are freed and cleared first, which
    // lets ClearRecords hand the pool back whole.
    FreeRecord(FEditRec);
    FreeRecord(FKeyRec);
    FEditRec = FKeyRec = nullptr;
    ClearRecords();
    FActive = false;
    FState = dsInactive;
}

// --- Open and close ---

void TDataSet::CheckActive()
{
    if (!FActive)
        DatabaseError(ClosedMessage, this);
}

void TDataSet::CheckInactive() const
{
    if (FActive)
        DatabaseError(OpenMessage, this);
}

void TDataSet::SetActive(bool active)
{
    if (active == FActive)
        return;
    if (active) {
        DoBeforeOpen();
        if (FActive) // opened by the before-open step itself
            return;
        FState = dsOpening;
        try {
            // Fields are made from the definitions when none exist. FDefaultFields remembers it,
            // so that closing, or a failed opening, removes them and leaves alone fields created
            // beforehand.
            if (FFields.empty()) {
                for (int i = 0; i < FFieldDefs.Count(); ++i) {
                    const TFieldDef &def = FFieldDefs.Items(i);
                    auto field = CreateFieldOfType(def.DataType, def.Name, def.Size);
                    field->SetRequired(def.Required);
                    AddField(std::move(field));
                }
                FDefaultFields = !FFields.empty();
            }
            if (FFields.empty())
                DatabaseError(u"Aucune définition de champ n'existe"_s, this);
            BindFields();
            // The block size must be set before the first NewRecord, and depends on the slots of
            // the fields now bound.
            FPool->Reset(sizeof(TDataRecord) + sizeof(TStoredValue) * size_t(FSlotCount));
            FActive = true;
            FFilterExpr.reset();
            if (!FFilterText.trimmed().isEmpty())
                ParseFilter();
            RebuildIndexes();
        } catch (...) {
            // FActive was already true while the filter was parsed and the indexes built, so a
            // failure there must put it back.
            FActive = false;
            FState = dsInactive;
            UnbindFields();
            if (FDefaultFields)
                ClearFields();
            throw;
        }
        SetState(dsBrowse);
        // The range comes before InternalFirst, so that the first record is looked for among those
        // of the current master record.
        RefreshMasterRange();
        InternalFirst();
        DoAfterOpen();
        // The AfterOpen handler may have closed the dataset again.
        if (FActive && !IsEmpty())
            DoAfterScroll();
    } else {
        // An exception from BeforeClose leaves the dataset open, as nothing has been touched yet.
        DoBeforeClose();
        FreeRecord(FEditRec);
        FreeRecord(FKeyRec);
        FEditRec = FKeyRec = nullptr;
        // The controls learn of the closing while the records still exist; the records, indexes
        // and fields go afterwards.
        SetState(dsInactive);
        ClearRecords();
        FPool->Reset(0);
        FIndexes.clear();
        FSortIndex.reset();
        FCurrentIndex = nullptr;
        FFilterExpr.reset();
        FRangeActive = false;
        FActive = false;
        UnbindFields();
        if (FDefaultFields)
            ClearFields();
        DoAfterClose();
    }
}

void TDataSet::CreateTable()
{
    // There is no file to create: this is Open, except that a dataset already open is an error
    // here, where Open would have no effect.
    CheckInactive();
    Open();
}

void TDataSet::EmptyTable()
{
    if (!FActive)
        return;
    // A pending edit is dropped without the cancel events, and the rows go without the delete
    // events, so a BeforeDelete that refuses deletions does not stop this.
    FreeRecord(FEditRec);
    FEditRec = nullptr;
    if (FState == dsEdit || FState == dsInsert)
        SetState(dsBrowse);
    ClearRecords();
    DataEvent(deDataSetChange);
}

void TDataSet::SetState(TDataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    // A change of state resets the modified mark, so a row just put in edit counts as unchanged.
    FModified = false;
    DataEvent(deUpdateState);
}

// --- Events ---

void TDataSet::DoBeforeOpen()
{
    if (BeforeOpen)
        BeforeOpen(this);
}
void TDataSet::DoAfterOpen()
{
    if (AfterOpen)
        AfterOpen(this);
}
void TDataSet::DoBeforeClose()
{
    if (BeforeClose)
        BeforeClose(this);
}
void TDataSet::DoAfterClose()
{
    if (AfterClose)
        AfterClose(this);
}
void TDataSet::DoBeforeInsert()
{
    if (BeforeInsert)
        BeforeInsert(this);
}
void TDataSet::DoAfterInsert()
{
    if (AfterInsert)
        AfterInsert(this);
}
void TDataSet::DoBeforeEdit()
{
    if (BeforeEdit)
        BeforeEdit(this);
}
void TDataSet::DoAfterEdit()
{
    if (AfterEdit)
        AfterEdit(this);
}
void TDataSet::DoBeforePost()
{
    if (BeforePost)
        BeforePost(this);
}
void TDataSet::DoAfterPost()
{
    if (AfterPost)
        AfterPost(this);
}
void TDataSet::DoBeforeCancel()
{
    if (BeforeCancel)
        BeforeCancel(this);
}
void TDataSet::DoAfterCancel()
{
    if (AfterCancel)
        AfterCancel(this);
}
void TDataSet::DoBeforeDelete()
{
    if (BeforeDelete)
        BeforeDelete(this);
}
void TDataSet::DoAfterDelete()
{
    if (AfterDelete)
        AfterDelete(this);
}
void TDataSet::DoBeforeScroll()
{
    if (BeforeScroll)
        BeforeScroll(this);
}
void TDataSet::DoAfterScroll()
{
    if (AfterScroll)
        AfterScroll(this);
}
void TDataSet::DoBeforeRefresh()
{
    if (BeforeRefresh)
        BeforeRefresh(this);
}
void TDataSet::DoAfterRefresh()
{
    if (AfterRefresh)
        AfterRefresh(this);
}
void TDataSet::DoOnNewRecord()
{
    if (OnNewRecord)
        OnNewRecord(this);
}
void TDataSet::DoOnCalcFields()
{
    if (OnCalcFields)
        OnCalcFields(this);
}

// Runs the operation until it succeeds or the handler gives up. An action other than daFail and
// daAbort tries again, so the operation must bear being run twice.
void TDataSet::CheckOperation(void (*call)(void *), void *operation, const TDataSetErrorEvent &handler)
{
    for (;;) {
        try {
            call(operation);
            return;
        } catch (const Exception &e) {
            if (!handler)
                throw;
            // A handler that sets nothing lets the error through.
            TDataAction action = daFail;
            handler(this, e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                throw EAbort(u"Opération annulée"_s);
        }
    }
}

void TDataSet::CheckCanModify() const
{
    if (!CanModify())
        DatabaseError(u"Impossible de modifier un ensemble de données en lecture seule"_s, this);
}

// --- Record operations ---

void TDataSet::Append()
{
    InsertAppend(rmAppend);
}

void TDataSet::Insert()
{
    InsertAppend(rmInsert);
}

void TDataSet::InsertAppend(TRecordMove mode)
{
    CheckActive();
    // A row still being edited is posted or cancelled before the new one begins.
    CheckBrowseMode();
    CheckCanModify();
    // An exception from BeforeInsert ends the insertion before anything changes: no buffer exists
    // yet and the state is still browse.
    DoBeforeInsert();
    DoBeforeScroll();
    FInsertMode = mode;
    FInsertPosition = -1;
    // The position counts for Insert in natural order: at position 3 the row is to be stored at 3.
    // Otherwise it stays -1, as for Append or when an index orders the rows.
    if (mode == rmInsert && FCurRec && CurrentIndex() == nullptr)
        FInsertPosition = FCurPos;
    FEditRec = NewRecord();
    FBof = FEof = false;
    SetState(dsInsert);
    try {
        if (FDefaultValues)
            ApplyDefaultValues(FEditRec);
        DoOnNewRecord();
    } catch (...) {
        FreeRecord(FEditRec);
        FEditRec = nullptr;
        SetState(dsBrowse);
        // FCurRec was not changed by the insertion, so the cursor can return to the record it was
        // on.
        ResyncCursor(FCurRec, FCurPos);
        throw;
    }
    // Default values and those set by OnNewRecord do not count as changes: CheckBrowseMode cancels
    // a row the user left untouched.
    FModified = false;
    CalculateFields(FEditRec);
    DataEvent(deDataSetChange);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Edit()
{
    if (FState == dsEdit || FState == dsInsert)
        return;
    CheckActive();
    // Editing an empty dataset starts a new row instead.
    if (!FCurRec) {
        Insert();
        return;
    }
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation(
        [this] {
            // Tested again, since the BeforeEdit handler or the error handler may have changed the
            // current record.
            if (!FCurRec)
                DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données vide"_s,
                              this);
            // A second try finds the buffer of the first, which is freed before a new one is made.
            FreeRecord(FEditRec);
            FEditRec = NewRecord();
            FEditRec->Id = FCurRec->Id;
            FEditRec->Tag = FCurRec->Tag;
            // The edit works on a copy, so the stored record keeps its values until Post and
            // Cancel just drops the buffer. Texts are not duplicated: both slots point to the same
            // cell.
            for (int i = 0; i < FSlotCount; ++i)
                FEditRec->Values()[i] = FCurRec->Values()[i];
        },
        OnEditError);
    SetState(dsEdit);
    DataEvent(deRecordChange);
    DoAfterEdit();
}

void TDataSet::Post()
{
    CheckActive();
    // The controls are asked to write what they hold into the record before it is checked and
    // stored.
    DataEvent(deUpdateRecord);
    // Posting a search key stores no record; FKeyRec is kept, whereas Cancel frees it.
    if (FState == dsSetKey) {
        SetState(dsBrowse);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforePost();
    if (FState != dsEdit && FState != dsInsert) // the before-post step ended the edit itself
        return;
    const int oldPos = FCurPos;
    TDataRecord *posted = nullptr;
    CheckOperation(
        [&] {
            for (TField *f : FieldFacts().AutoInc) {
                TStoredValue &v = FEditRec->Values()[f->FSlot];
                // With a highest number of 7 and a minimum of 1 the new row gets 8; with a minimum
                // of 100 it gets 100. On a second try the value is no longer null, so the number
                // is kept.
                if (FState == dsInsert && !FIgnoreAutoIncPopulation && v.IsNull())
                    v = QVariant(int(std::max(FAutoIncMax + 1, FAutoIncMinValue)));
                // A number given by hand also raises the highest: after 20, the next row gets 21.
                if (!v.IsNull() && v.Get().toLongLong() > FAutoIncMax)
                    FAutoIncMax = v.Get().toLongLong();
            }
            CheckRequiredFields();
            // An edited record is left out of the comparison, or it would clash with its own
            // stored keys.
            CheckUniqueKeys(FEditRec, FState == dsEdit ? FCurRec : nullptr);
            if (FState == dsInsert) {
                TDataRecord *rec = FEditRec;
                // The buffer itself becomes the stored record. The pointer is cleared so that
                // later steps do not free it.
                FEditRec = nullptr;
                rec->Id = FNextId++;
                StoreNewRecord(rec, FInsertPosition);
                posted = rec;
            } else {
                // The values go into the existing record, so FCurRec still stands for the same row
                // afterwards.
                UpdateStoredRecord(FCurRec, FEditRec);
                FreeRecord(FEditRec);
                FEditRec = nullptr;
                posted = FCurRec;
                // Comes after the buffer is freed, so that its replaced texts are not kept alive
                // by the copy.
                CompactTexts();
            }
        },
        OnPostError);
    FInsertMode = rmNone;
    SetState(dsBrowse);
    // The cursor either follows the posted row to its new place or stays at the old position. From
    // an empty dataset, -1 becomes 0.
    if (FAutoReposition)
        ResyncCursor(posted, oldPos < 0 ? 0 : oldPos);
    else
        ResyncCursor(nullptr, oldPos < 0 ? 0 : oldPos);
    DataEvent(deDataSetChange);
    DoAfterPost();
}

void TDataSet::Cancel()
{
    if (FState == dsSetKey) {
        FreeRecord(FKeyRec);
        FKeyRec = nullptr;
        SetState(dsBrowse);
        DataEvent(deDataSetChange);
        return;
    }
    if (FState != dsEdit && FState != dsInsert)
        return;
    DataEvent(deCheckBrowseMode);
    DoBeforeCancel();
    // An insertion had left the current record, so its cancelling is a scroll too. The answer is
    // kept here because SetState changes FState before the last event.
    const bool scrollEvents = FState == dsInsert;
    if (scrollEvents)
        DoBeforeScroll();
    // An inserted record's texts are its own, and go with it.
    if (FState == dsInsert)
        LoseTexts(FEditRec);
    FreeRecord(FEditRec);
    FEditRec = nullptr;
    CompactTexts();
    FInsertMode = rmNone;
    SetState(dsBrowse);
    // The current record was left as it was during the edit, so the cursor goes back to it.
    ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
    DataEvent(deDataSetChange);
    DoAfterCancel();
    if (scrollEvents)
        DoAfterScroll();
}

void TDataSet::Delete()
{
    CheckActive();
    // A row not yet stored, or a search key, has no record to delete: it is just given up.
    if (FState == dsInsert || FState == dsSetKey) {
        Cancel();
        return;
    }
    if (!FCurRec)
        DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données vide"_s, this);
    CheckCanModify();
    DataEvent(deCheckBrowseMode);
    DoBeforeDelete();
    DoBeforeScroll();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    // Deleting is allowed during an edit; the buffer of the deleted record goes with it.
    FreeRecord(FEditRec);
    FEditRec = nullptr;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalDelete()
{
    if (!FCurRec)
        DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données vide"_s, this);
    const int pos = FCurPos;
    TDataRecord *rec = FCurRec;
    // Cleared before the removal, so that the cursor does not point at a record being freed.
    FCurRec = nullptr;
    RemoveStoredRecord(rec);
    // The cursor asks for the same position: after deleting row 3, that is where the former row 4
    // now stands.
    ResyncCursor(nullptr, pos);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (FState) {
    case dsEdit:
    case dsInsert:
        // The controls may change the record here, so FModified is tested afterwards.
        DataEvent(deUpdateRecord);
        if (FModified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

// --- Data-aware controls ---

void TDataSet::DisableControls()
{
    // Calls nest: the first one notes the state, and the matching last EnableControls compares it
    // with the state reached.
    if (FDisableCount++ == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0) {
        if (FDisableState != FState)
            DataEvent(deUpdateState);
        // The missed events are replaced by a single one, sent when the dataset was open both at
        // the start and at the end. A dataset opened or closed in between sends the state change
        // alone.
        if (FDisableState != dsInactive && FState != dsInactive)
            DataEvent(FEnableEvent);
    }
}

void TDataSet::SendDataEvent(TDataEvent event, const void *info)
{
    if (event == deFieldChange) {
        // For this event the info must be the field. Its OnChange runs even while the controls are
        // disabled, since the test comes after it.
        auto *field = static_cast<TField *>(const_cast<void *>(info));
        if (field->OnChange)
            field->OnChange(field);
    }
    if (FDisableCount > 0 || FDataSources.empty())
        return;
    // By position: a source may detach itself while it is told.
    for (size_t i = 0; i < FDataSources.size(); ++i)
        FDataSources[i]->DataEvent(event, info);
}

// --- Master/detail ---

TDataSource *TDataSet::MasterSource() const
{
    return FMasterSource;
}

void TDataSet::SetMasterSource(TDataSource *source)
{
    if (source == FMasterSource)
        return;
    // A dataset that was its own master would move itself without end.
    if (source && source->DataSet() == this)
        DatabaseError(u"Référence circulaire de source de données"_s, this);
    if (FMasterSource)
        RemoveFreeNotification(FMasterSource);
    FMasterSource = source;
    if (source)
        FreeNotification(source);
    FMasterLink->SetDataSource(source);
    if (FActive)
        MasterChanged();
}

void TDataSet::SetMasterFields(const QString &fields)
{
    FMasterFields = fields;
    if (FActive)
        MasterChanged();
}

void TDataSet::SetDetailFields(const QString &fields)
{
    FDetailFields = fields;
    if (FActive)
        MasterChanged();
}

bool TDataSet::MasterLinkActive() const
{
    return FMasterSource && FMasterSource->DataSet() && !FMasterFields.trimmed().isEmpty();
}

void TDataSet::RefreshMasterRange()
{
    // The old range is forgotten first, so each early return below leaves the dataset showing rows
    // without a range.
    FRangeActive = FRangeEmpty = FRangeByIndex = false;
    FRangeFields.clear();
    FRangeValues.clear();
    FVisibleValid = false;
    if (!FActive || !MasterLinkActive() || FMasterSource->DataSet()->State() == dsInactive ||
        !FMasterSource->Enabled())
        return;
    TDataSet *master = FMasterSource->DataSet();
    const QList<TField *> masterFields = master->FieldList(FMasterFields);
    if (!FDetailFields.trimmed().isEmpty()) {
        FRangeFields = FieldList(FDetailFields);
    } else {
        // Without detail fields, the first fields of the index order are taken, as many as there
        // are master fields. With "DOSSIER;MOIS:D" and one master field, the range is on DOSSIER;
        // the descending mark is removed to find the fields.
        const QList<TField *> indexFields =
            FieldList(IndexFieldNames().replace(u":D"_s, QString(), Qt::CaseInsensitive));
        FRangeFields = indexFields.mid(0, masterFields.size());
    }
    if (FRangeFields.size() != masterFields.size())
        DatabaseError(u"Les champs de détail ne correspondent pas aux champs maîtres"_s, this);
    // From here the range applies: together with FRangeEmpty it means no rows at all, not all of
    // them.
    FRangeActive = true;
    if (master->IsEmpty()) {
        // An empty master has no details.
        FRangeEmpty = true;
        return;
    }
    try {
        // A master value is converted to the storage form of the detail field it is compared with.
        // One that cannot be converted matches no row, so the range is empty rather than an error.
        for (int i = 0; i < masterFields.size(); ++i)
            FRangeValues << FRangeFields[i]->ToStorage(masterFields[i]->Value());
    } catch (const Exception &) {
        FRangeEmpty = true;
        return;
    }
    TMemIndex *idx = CurrentIndex();
    // Notes whether the range fields are the leading ones of the current index, whose order then
    // keeps the matching rows together.
    FRangeByIndex = idx && idx->LeadingFieldsAre(FRangeFields);
}

void TDataSet::MasterChanged()
{
    if (!FActive)
        return;
    // A pending detail row is settled before the range moves, while the values of the former
    // master record still apply.
    CheckBrowseMode();
    RefreshMasterRange();
    First();
}

void TDataSet::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == FMasterSource) {
            // The link and the pointer are dropped first, so that RefreshMasterRange finds no
            // master and lifts the range; the cursor then stays on its record.
            FMasterLink->SetDataSource(nullptr);
            FMasterSource = nullptr;
            if (FActive) {
                RefreshMasterRange();
                ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
            }
        }
        // Lookup fields hold a plain pointer to their dataset, which must be cleared before that
        // dataset is gone.
        for (auto &f : FFields)
            if (f->FLookupDataSet == component)
                f->FLookupDataSet = nullptr;
    }
    TComponent::Notification(component, operation);
}
