#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/MemIndex.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString ClosedMessage =
    QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données fermé");
const QString OpenMessage =
    QStringLiteral("Impossible d'effectuer cette opération sur un ensemble de données ouvert");

// Sets a temporary state (filter, calculation) without telling anyone, and puts it back.
class TTempState
{
public:
    TTempState(TDataSetState &state, TDataRecord *&context, TDataSetState temp, TDataRecord *record)
        : FState(state)
        , FContext(context)
        , FSavedState(state)
        , FSavedContext(context)
    {
        FState = temp;
        FContext = record;
    }
    ~TTempState()
    {
        FState = FSavedState;
        FContext = FSavedContext;
    }

private:
    TDataSetState &FState;
    TDataRecord *&FContext;
    TDataSetState FSavedState;
    TDataRecord *FSavedContext;
};

} // namespace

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
        if (!DataSource() || DataSource()->State() == dsSetKey)
            return;
        if (field) {
            // Only a change of a master field moves the detail.
            const QStringList names = FDetail->MasterFields().split(u';', Qt::SkipEmptyParts);
            bool isMasterField = false;
            for (const QString &n : names)
                isMasterField |= n.trimmed().compare(field->FieldName(), Qt::CaseInsensitive) == 0;
            if (!isMasterField)
                return;
        }
        Changed();
    }
    void CheckBrowseMode() override
    {
        if (FDetail->Active() && (FDetail->State() == dsEdit || FDetail->State() == dsInsert))
            FDetail->CheckBrowseMode();
    }

private:
    void Changed()
    {
        if (FDetail->Active() && !FDetail->FMasterFields.trimmed().isEmpty())
            FDetail->MasterChanged();
    }
    TDataSet *FDetail;
};

// --- Records ---

TDataRecord *TDataSet::NewRecord() const
{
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
    TStoredValue *v = record->Values();
    for (int i = 0; i < record->Count; ++i)
        v[i].~TStoredValue();
    record->~TDataRecord();
    FPool->Release(record);
}

void TDataSet::ClearRecords()
{
    // With no edit or key buffer left in the pool, the pool's blocks go back whole instead of
    // record by record; and when the registry counted every share the records hold, they go back
    // from its count without reading the records at all.
    const bool toutLePool = !FEditRec && !FKeyRec;
    if (toutLePool && FRegistre->Exact()) {
        FRegistre->Rendre();
    } else {
        // Records by id: FById when it holds them, else the natural order (see StoreNewRecord).
        // Each slot gives its texts' shares back a block at a time, in one read of each record.
        std::vector<TStoredValue::TBlocksRendus> rendus;
        for (TDataRecord *r : FById.empty() ? FNatural : FById) {
            if (size_t(r->Count) > rendus.size())
                rendus.resize(size_t(r->Count));
            TStoredValue *v = r->Values();
            for (int i = 0; i < r->Count; ++i)
                v[i].DetruireVers(rendus[size_t(i)]);
            r->~TDataRecord();
            if (!toutLePool)
                FPool->Release(r);
        }
    }
    if (toutLePool)
        FPool->ReleaseAll();
    FRegistre->Recommencer();
    FById.clear();
    FNatural.clear();
    for (auto &idx : FIndexes)
        idx->Clear();
    if (FSortIndex)
        FSortIndex->Clear();
    FCurRec = nullptr;
    FCurPos = -1;
    FBof = FEof = true;
    FVisibleValid = false;
}

// --- Construction ---

TDataSet::TDataSet(TComponent *owner)
    : TComponent(owner)
{
    FMasterLink = std::make_unique<TMasterDataLink>(this);
    FPool = std::make_unique<TRecordPool>();
    FRegistre = std::make_unique<TRegistreParts>();
}

TDataSet::~TDataSet()
{
    NotifyDestruction();
    CloseQuietly();
    FMasterLink.reset();
    for (TDataSource *source : std::vector<TDataSource *>(FDataSources))
        source->SetDataSet(nullptr);
}

void TDataSet::CloseQuietly()
{
    FreeRecord(FEditRec);
    FreeRecord(FKeyRec);
    FEditRec = FKeyRec = nullptr;
    ClearRecords();
    FActive = false;
    FState = dsInactive;
}

// --- Fields ---

TField *TDataSet::FindField(const QString &name) const
{
    // Callers mostly pass the stored upper-case name: looked up as it stands first, without a copy.
    if (!name.isEmpty() && !name.front().isSpace() && !name.back().isSpace()) {
        const auto it = FFieldMap.constFind(name);
        if (it != FFieldMap.cend())
            return it.value();
    }
    return FFieldMap.value(name.trimmed().toUpper(), nullptr);
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        DatabaseError(u"Champ '%1' non trouvé."_s.arg(name), this);
    return f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto &f : FFields)
        names << f->FieldName();
    return names;
}

QList<TField *> TDataSet::FieldList(const QString &names) const
{
    QList<TField *> list;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            list << FieldByName(n.trimmed());
    return list;
}

void TDataSet::RebuildFieldMap()
{
    FFieldFacts.Valid = false;
    FFieldMap.clear();
    for (const auto &f : FFields)
        FFieldMap.insert(f->FieldName().toUpper(), f.get());
}

void TDataSet::CheckFieldName(const QString &name) const
{
    if (name.trimmed().isEmpty())
        DatabaseError(u"Nom de champ manquant"_s, this);
    if (FindField(name))
        DatabaseError(u"Nom de champ en double '%1'"_s.arg(name), this);
}

TField *TDataSet::AddField(std::unique_ptr<TField> field)
{
    return InsertField(FieldCount(), std::move(field));
}

TField *TDataSet::InsertField(int index, std::unique_ptr<TField> field)
{
    CheckInactive();
    CheckFieldName(field->FieldName());
    field->FDataSet = this;
    TField *raw = field.get();
    FFields.insert(FFields.begin() + std::clamp(index, 0, FieldCount()), std::move(field));
    RebuildFieldMap();
    if (raw->FLookupDataSet)
        FreeNotification(raw->FLookupDataSet);
    return raw;
}

TField *TDataSet::ReplaceField(TField *old, std::unique_ptr<TField> replacement)
{
    CheckInactive();
    const int index = old->Index();
    if (index < 0)
        DatabaseError(u"Le champ '%1' n'appartient pas à cet ensemble de données"_s.arg(old->FieldName()),
                      this);
    replacement->AssignProperties(*old);
    replacement->FDataSet = this;
    TField *raw = replacement.get();
    FFields[index] = std::move(replacement);
    RebuildFieldMap();
    return raw;
}

void TDataSet::DeleteField(TField *field)
{
    CheckInactive();
    auto it = std::find_if(FFields.begin(), FFields.end(), [&](const auto &f) { return f.get() == field; });
    if (it != FFields.end())
        FFields.erase(it);
    RebuildFieldMap();
}

void TDataSet::ClearFields()
{
    CheckInactive();
    FFields.clear();
    FFieldMap.clear();
    FFieldFacts = {};
    FDefaultFields = false;
}

void TDataSet::MoveField(TField *field, int index)
{
    auto it = std::find_if(FFields.begin(), FFields.end(), [&](const auto &f) { return f.get() == field; });
    if (it == FFields.end())
        return;
    std::unique_ptr<TField> owned = std::move(*it);
    FFields.erase(it);
    FFields.insert(FFields.begin() + std::clamp(index, 0, FieldCount()), std::move(owned));
    if (FActive)
        DataEvent(deLayoutChange);
}

void TDataSet::BindFields()
{
    FFieldFacts.Valid = false;
    int slot = 0;
    for (auto &f : FFields)
        if (f->FFieldKind == fkData) {
            f->FSlot = slot++;
            f->FFieldNo = slot;
        }
    FHasCalcFields = false;
    for (auto &f : FFields)
        if (f->FFieldKind != fkData) {
            f->FSlot = slot++;
            f->FFieldNo = 0;
            FHasCalcFields = true;
        }
    FSlotCount = slot;
}

void TDataSet::UnbindFields()
{
    for (auto &f : FFields)
        f->FSlot = -1;
}

TDataRecord *TDataSet::ActiveRecord() const
{
    switch (FState) {
    case dsEdit:
    case dsInsert:
        return FEditRec;
    case dsSetKey:
        return FKeyRec;
    case dsCalcFields:
    case dsFilter:
        return FContextRec;
    default:
        return FCurRec;
    }
}

QVariant TDataSet::GetFieldData(const TField *field)
{
    if (!FActive)
        DatabaseError(ClosedMessage, this);
    // Browsing, the most common case of all (a scan reads every field of every record), reads the
    // cursor's record without the other states' choice.
    const TDataRecord *rec = FState == dsBrowse ? FCurRec : ActiveRecord();
    return rec ? rec->Values()[field->FSlot].Get() : QVariant();
}

QVariant TField::OldValue() const
{
    if (!FDataSet || !FDataSet->FActive || FDataSet->FState == dsInsert || !FDataSet->FCurRec)
        return {};
    return FDataSet->FCurRec->Values()[FSlot];
}

void TDataSet::CheckEditing(const TField *field) const
{
    switch (FState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
        return;
    case dsCalcFields:
        if (field->FFieldKind != fkData)
            return;
        break;
    default:
        break;
    }
    DatabaseError(u"Ensemble de données ni en mode édition ni en mode insertion"_s, this);
}

void TDataSet::WriteField(TField *field, const QVariant &value)
{
    if (!FActive)
        DatabaseError(ClosedMessage, this);
    SetFieldData(field, value);
}

void TDataSet::InsertedValueError(const TField *field) const
{
    if (!FActive)
        DatabaseError(ClosedMessage, this);
    DatabaseError(u"Le champ '%1' n'appartient pas à cet ensemble de données"_s.arg(field->FFieldName), this);
}

void TDataSet::SetInsertedValue(TField *field, QVariant &&value)
{
    if (WritesInsertedValue(field)) {
        FEditRec->Values()[field->FSlot].Take(std::move(value));
        FModified = true;
        return;
    }
    SetFieldData(field, value);
}

void TDataSet::SetInsertedValue(TField *field, const QVariant &value)
{
    // A value already in its stored form is stored as a copy of itself, without an intermediate one.
    if (WritesInsertedValue(field) &&
        FEditRec->Values()[field->FSlot].AssignStored(value, field->FDataType)) {
        FModified = true;
        return;
    }
    SetInsertedValue(field, field->ToStorage(value));
}

void TDataSet::SetInsertedInteger(TField *field, qint64 value)
{
    if (WritesInsertedValue(field)) {
        TStoredValue &slot = FEditRec->Values()[field->FSlot];
        const TFieldType type = field->FDataType;
        if (type == ftLargeint) {
            slot.SetLongLong(value);
            FModified = true;
            return;
        }
        if (FieldConvert::KeepsAsInt(value, type)) {
            slot.SetInt(int(value));
            FModified = true;
            return;
        }
    }
    const QVariant v = QVariant(qlonglong(value));
    SetInsertedValue(field, v);
}

void TDataSet::SetInsertedFloat(TField *field, double value)
{
    if (FieldConvert::KeepsAsDouble(value, field->FDataType) && WritesInsertedValue(field)) {
        FEditRec->Values()[field->FSlot].SetDouble(value);
        FModified = true;
        return;
    }
    const QVariant v(value);
    SetInsertedValue(field, v);
}

void TDataSet::SetInsertedBoolean(TField *field, bool value)
{
    if (field->FDataType == ftBoolean && WritesInsertedValue(field)) {
        FEditRec->Values()[field->FSlot].SetBool(value);
        FModified = true;
        return;
    }
    const QVariant v(value);
    SetInsertedValue(field, v);
}

void TDataSet::SetInsertedText(TField *field, QString &&text)
{
    if (IsStringType(field->FDataType) && WritesInsertedValue(field)) {
        FEditRec->Values()[field->FSlot].TakeText(std::move(text));
        FModified = true;
        return;
    }
    const QVariant v(std::move(text));
    SetInsertedValue(field, v);
}

void TDataSet::SetFieldData(TField *field, const QVariant &value)
{
    CheckEditing(field);
    TDataRecord *rec = ActiveRecord();
    if (FState == dsCalcFields) {
        rec->Values()[field->FSlot] = value;
        return;
    }
    if (field->FFieldKind == fkData && FState != dsSetKey && field->FReadOnly)
        DatabaseError(u"Le champ '%1' ne peut pas être modifié"_s.arg(field->DisplayLabel()), this);
    if (FState != dsSetKey && field->OnValidate) {
        field->FValidating = &value;
        try {
            field->OnValidate(field);
        } catch (...) {
            field->FValidating = nullptr;
            throw;
        }
        field->FValidating = nullptr;
    }
    rec->Values()[field->FSlot] = value;
    if (FState == dsSetKey)
        return;
    if (field->FFieldKind == fkData)
        FModified = true;
    if (FHasCalcFields && FAutoCalcFields)
        CalculateFields(rec);
    DataEvent(deFieldChange, field);
}

void TDataSet::CalculateFields(TDataRecord *record)
{
    if (!FHasCalcFields || !record)
        return;
    // Calculated slots of a stored record change outside the registry's count.
    if (record != FEditRec && record != FKeyRec)
        FRegistre->Invalider();
    TTempState temp(FState, FContextRec, dsCalcFields, record);
    for (auto &f : FFields) {
        if (f->FFieldKind == fkData)
            continue;
        record->Values()[f->FSlot] = QVariant();
        if (f->FFieldKind == fkLookup && f->FLookupDataSet && f->FLookupDataSet->Active()) {
            QVariantList keys;
            for (TField *k : FieldList(f->FKeyFields))
                keys << k->Value();
            const QVariant key = keys.size() == 1 ? keys.first() : QVariant(keys);
            const QVariant v = f->FLookupDataSet->Lookup(f->FLookupKeyFields, key, f->FLookupResultField);
            record->Values()[f->FSlot] = IsNullValue(v) ? QVariant() : f->ToStorage(v);
        }
    }
    DoOnCalcFields();
}

const TDataSet::TFieldFacts &TDataSet::FindFieldFacts()
{
    FFieldFacts = {};
    for (auto &f : FFields) {
        if (f->FFieldKind != fkData)
            continue;
        if (f->FDataType == ftAutoInc)
            FFieldFacts.AutoInc.push_back(f.get());
        if (f->FRequired)
            FFieldFacts.Required.push_back(f.get());
        if (!f->FDefaultExpression.isEmpty())
            FFieldFacts.Defaults.push_back(f.get());
    }
    FFieldFacts.Valid = true;
    return FFieldFacts;
}

void TDataSet::ApplyDefaultValues(TDataRecord *record)
{
    for (TField *f : FieldFacts().Defaults) {
        QString expr = f->FDefaultExpression.trimmed();
        if (expr.isEmpty() || expr.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
            continue;
        if (expr.size() >= 2 && (expr.front() == u'\'' || expr.front() == u'"') &&
            expr.back() == expr.front())
            expr = expr.mid(1, expr.size() - 2);
        try {
            record->Values()[f->FSlot] = f->ToStorage(QVariant(expr));
        } catch (const Exception &) {
            // A default that does not fit the field's type leaves the field empty.
        }
    }
}

void TDataSet::CheckRequiredFields()
{
    for (TField *f : FieldFacts().Required)
        if (FEditRec->Values()[f->FSlot].IsNull())
            DatabaseError(u"Le champ '%1' doit avoir une valeur"_s.arg(f->DisplayLabel()), this);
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
            FPool->Reset(sizeof(TDataRecord) + sizeof(TStoredValue) * size_t(FSlotCount));
            FActive = true;
            FFilterExpr.reset();
            if (!FFilterText.trimmed().isEmpty())
                ParseFilter();
            RebuildIndexes();
        } catch (...) {
            FActive = false;
            FState = dsInactive;
            UnbindFields();
            if (FDefaultFields)
                ClearFields();
            throw;
        }
        SetState(dsBrowse);
        RefreshMasterRange();
        InternalFirst();
        DoAfterOpen();
        if (FActive && !IsEmpty())
            DoAfterScroll();
    } else {
        DoBeforeClose();
        FreeRecord(FEditRec);
        FreeRecord(FKeyRec);
        FEditRec = FKeyRec = nullptr;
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
    CheckInactive();
    Open();
}

void TDataSet::EmptyTable()
{
    if (!FActive)
        return;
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

void TDataSet::CheckOperation(void (*call)(void *), void *operation, const TDataSetErrorEvent &handler)
{
    for (;;) {
        try {
            call(operation);
            return;
        } catch (const Exception &e) {
            if (!handler)
                throw;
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
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    FInsertMode = mode;
    FInsertPosition = -1;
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
        ResyncCursor(FCurRec, FCurPos);
        throw;
    }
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
    if (!FCurRec) {
        Insert();
        return;
    }
    CheckCanModify();
    DoBeforeEdit();
    CheckOperation(
        [this] {
            if (!FCurRec)
                DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données vide"_s,
                              this);
            FreeRecord(FEditRec);
            FEditRec = NewRecord();
            FEditRec->Id = FCurRec->Id;
            FEditRec->Tag = FCurRec->Tag;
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
    DataEvent(deUpdateRecord);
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
                if (FState == dsInsert && !FIgnoreAutoIncPopulation && v.IsNull())
                    v = QVariant(int(std::max(FAutoIncMax + 1, FAutoIncMinValue)));
                if (!v.IsNull() && v.Get().toLongLong() > FAutoIncMax)
                    FAutoIncMax = v.Get().toLongLong();
            }
            CheckRequiredFields();
            CheckUniqueKeys(FEditRec, FState == dsEdit ? FCurRec : nullptr);
            if (FState == dsInsert) {
                TDataRecord *rec = FEditRec;
                FEditRec = nullptr;
                rec->Id = FNextId++;
                StoreNewRecord(rec, FInsertPosition);
                posted = rec;
            } else {
                UpdateStoredRecord(FCurRec, FEditRec);
                FreeRecord(FEditRec);
                FEditRec = nullptr;
                posted = FCurRec;
            }
        },
        OnPostError);
    FInsertMode = rmNone;
    SetState(dsBrowse);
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
    const bool scrollEvents = FState == dsInsert;
    if (scrollEvents)
        DoBeforeScroll();
    FreeRecord(FEditRec);
    FEditRec = nullptr;
    FInsertMode = rmNone;
    SetState(dsBrowse);
    ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
    DataEvent(deDataSetChange);
    DoAfterCancel();
    if (scrollEvents)
        DoAfterScroll();
}

void TDataSet::Delete()
{
    CheckActive();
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
    FCurRec = nullptr;
    RemoveStoredRecord(rec);
    ResyncCursor(nullptr, pos);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode);
    switch (FState) {
    case dsEdit:
    case dsInsert:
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

// --- Storage and orders ---

TDataRecord *TDataSet::RecordById(TBookmark id) const
{
    const auto &byId = FById.empty() ? FNatural : FById;
    auto it = std::lower_bound(byId.begin(), byId.end(), id,
                               [](const TDataRecord *r, TBookmark v) { return r->Id < v; });
    return (it != byId.end() && (*it)->Id == id) ? *it : nullptr;
}

TMemIndex *TDataSet::CurrentIndex() const
{
    return FEnableIndexes ? FCurrentIndex : nullptr;
}

void TDataSet::EnsureIndexBuilt(TMemIndex *index) const
{
    if (index->Dirty())
        index->Build(FNatural);
}

const TRecordList &TDataSet::Order() const
{
    if (TMemIndex *idx = CurrentIndex()) {
        EnsureIndexBuilt(idx);
        return idx->Rows();
    }
    return FNatural;
}

int TDataSet::PositionOf(const TDataRecord *record) const
{
    if (!record)
        return -1;
    if (TMemIndex *idx = CurrentIndex()) {
        EnsureIndexBuilt(idx);
        return idx->Find(record);
    }
    // Natural order: look around the cursor first, where the record usually is.
    const int n = int(FNatural.size());
    for (int d = 0; d <= 2; ++d)
        for (int p : {FCurPos + d, FCurPos - d})
            if (p >= 0 && p < n && FNatural[p] == record)
                return p;
    auto it = std::find(FNatural.begin(), FNatural.end(), record);
    return it == FNatural.end() ? -1 : int(it - FNatural.begin());
}

void TDataSet::StoreNewRecord(TDataRecord *record, int naturalPosition)
{
    // While records are only appended (or removed), the natural order is the list by id itself, and
    // FById stays empty instead of holding a copy; the first record inserted inside the natural order
    // gives FById every record, in id order, from then on.
    const bool inside = naturalPosition >= 0 && naturalPosition < int(FNatural.size());
    if (FById.empty() && inside)
        FById = FNatural;
    if (!FById.empty())
        FById.push_back(record);
    if (inside)
        FNatural.insert(FNatural.begin() + naturalPosition, record);
    else
        FNatural.push_back(record);
    FRegistre->Ajouter(record);
    if (FEnableIndexes) {
        for (auto &idx : FIndexes)
            if (!idx->Dirty())
                idx->Insert(record);
        if (FSortIndex && !FSortIndex->Dirty())
            FSortIndex->Insert(record);
    }
    FVisibleValid = false;
}

void TDataSet::UpdateStoredRecord(TDataRecord *record, TDataRecord *values)
{
    std::vector<TMemIndex *> moved;
    auto consider = [&](TMemIndex *idx) {
        if (idx && !idx->Dirty() && FEnableIndexes && idx->KeyDiffers(record, values)) {
            idx->Remove(record);
            moved.push_back(idx);
        }
    };
    for (auto &idx : FIndexes)
        consider(idx.get());
    consider(FSortIndex.get());
    FRegistre->Invalider();
    for (int i = 0; i < FSlotCount; ++i)
        record->Values()[i] = values->Values()[i];
    for (TMemIndex *idx : moved)
        idx->Insert(record);
    FVisibleValid = false;
}

void TDataSet::RemoveStoredRecord(TDataRecord *record)
{
    if (!FById.empty()) {
        auto it = std::lower_bound(FById.begin(), FById.end(), record->Id,
                                   [](const TDataRecord *r, TBookmark v) { return r->Id < v; });
        if (it != FById.end() && *it == record)
            FById.erase(it);
    }
    const int nat = [&] {
        if (!CurrentIndex() && FCurPos >= 0 && FCurPos < int(FNatural.size()) && FNatural[FCurPos] == record)
            return FCurPos;
        auto n = std::find(FNatural.begin(), FNatural.end(), record);
        return n == FNatural.end() ? -1 : int(n - FNatural.begin());
    }();
    if (nat >= 0)
        FNatural.erase(FNatural.begin() + nat);
    for (auto &idx : FIndexes)
        if (!idx->Dirty())
            idx->Remove(record);
    if (FSortIndex && !FSortIndex->Dirty())
        FSortIndex->Remove(record);
    FRegistre->Invalider();
    FreeRecord(record);
    FVisibleValid = false;
}

void TDataSet::CheckUniqueKeys(const TDataRecord *candidate, const TDataRecord *self) const
{
    if (!FEnableIndexes)
        return;
    for (auto &idx : FIndexes) {
        if (!idx->Options().Contains(ixUnique) && !idx->Options().Contains(ixPrimary))
            continue;
        EnsureIndexBuilt(idx.get());
        const TDataRecord *other = idx->FindEqual(candidate, self);
        if (other)
            DatabaseError(u"Violation de clé : l'index '%1' contient déjà cette valeur"_s.arg(idx->Name()),
                          this);
    }
}

// --- Visibility ---

bool TDataSet::HasVisibilityRule() const
{
    return (FRangeActive && (FRangeEmpty || !FRangeByIndex)) ||
           (FFiltered && (FFilterExpr || OnFilterRecord));
}

void TDataSet::GetBounds(int &lo, int &hi)
{
    const auto &order = Order();
    lo = 0;
    hi = int(order.size());
    if (FRangeActive && FRangeByIndex && !FRangeEmpty) {
        TMemIndex *idx = CurrentIndex();
        idx->EqualRange(FRangeValues, lo, hi);
    }
}

bool TDataSet::Accept(TDataRecord *record)
{
    if (FRangeActive) {
        if (FRangeEmpty)
            return false;
        if (!FRangeByIndex)
            for (int i = 0; i < FRangeFields.size(); ++i) {
                const TField *f = FRangeFields[i];
                if (TMemIndex::CompareValues(record->Values()[f->FSlot].Get(), FRangeValues[i], f->DataType(),
                                             false) != 0)
                    return false;
            }
    }
    if (!FFiltered || (!FFilterExpr && !OnFilterRecord))
        return true;
    if (FInFilter)
        return true;
    if (FHasCalcFields)
        CalculateFields(record);
    TTempState temp(FState, FContextRec, dsFilter, record);
    FInFilter = true;
    bool accept = true;
    try {
        if (FFilterExpr)
            accept = FFilterExpr->Evaluate();
        if (accept && OnFilterRecord)
            OnFilterRecord(this, accept);
    } catch (...) {
        FInFilter = false;
        throw;
    }
    FInFilter = false;
    return accept;
}

int TDataSet::NextVisible(int from)
{
    int lo, hi;
    GetBounds(lo, hi);
    const auto &order = Order();
    for (int i = std::max(from, lo); i < hi; ++i)
        if (Accept(order[i]))
            return i;
    return -1;
}

int TDataSet::PriorVisible(int from)
{
    int lo, hi;
    GetBounds(lo, hi);
    const auto &order = Order();
    for (int i = std::min(from, hi - 1); i >= lo; --i)
        if (Accept(order[i]))
            return i;
    return -1;
}

void TDataSet::SetCursor(int position, TGetMode mode)
{
    if (position < 0) {
        FCurPos = -1;
        FCurRec = nullptr;
        return;
    }
    FCurPos = position;
    FCurRec = Order()[position];
    CalculateFields(FCurRec);
    RecordFetched(mode);
}

void TDataSet::ResyncCursor(TDataRecord *preferred, int fallbackPosition)
{
    FVisibleValid = false;
    if (!FActive)
        return;
    int lo, hi;
    GetBounds(lo, hi);
    if (preferred) {
        const int p = PositionOf(preferred);
        if (p >= lo && p < hi && Accept(preferred)) {
            SetCursor(p, gmCurrent);
            FBof = FEof = false;
            return;
        }
    }
    int p = NextVisible(fallbackPosition);
    if (p < 0)
        p = PriorVisible(fallbackPosition - 1);
    SetCursor(p, gmCurrent);
    FBof = FEof = p < 0;
}

void TDataSet::ParseFilter()
{
    FFilterExpr.reset();
    if (!FFilterText.trimmed().isEmpty())
        FFilterExpr = std::make_unique<TFilterExpression>(FFilterText, this, FFilterOptions);
}

void TDataSet::SetFilter(const QString &text)
{
    if (text == FFilterText)
        return;
    if (FActive) {
        // Parsed first, so that a faulty text leaves the previous filter in force.
        std::unique_ptr<TFilterExpression> expr;
        if (!text.trimmed().isEmpty())
            expr = std::make_unique<TFilterExpression>(text, this, FFilterOptions);
        FFilterText = text;
        FFilterExpr = std::move(expr);
        if (FFiltered)
            First();
    } else {
        FFilterText = text;
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == FFiltered)
        return;
    FFiltered = filtered;
    FVisibleValid = false;
    if (FActive)
        First();
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == FFilterOptions)
        return;
    FFilterOptions = options;
    if (FActive) {
        ParseFilter();
        if (FFiltered)
            First();
    }
}

// --- Navigation ---

void TDataSet::InternalFirst()
{
    // A new pass over the records: the filter event may have been changed since the last one.
    FVisibleValid = false;
    const int p = NextVisible(0);
    SetCursor(p, gmCurrent);
    FBof = true;
    FEof = p < 0;
}

void TDataSet::InternalLast()
{
    const int p = PriorVisible(int(Order().size()) - 1);
    SetCursor(p, gmCurrent);
    FEof = true;
    FBof = p < 0;
}

bool TDataSet::InternalNext()
{
    if (!FCurRec) {
        FEof = true;
        return false;
    }
    const int p = NextVisible(FCurPos + 1);
    if (p < 0) {
        FEof = true;
        return false;
    }
    SetCursor(p, gmNext);
    FBof = FEof = false;
    return true;
}

bool TDataSet::InternalPrior()
{
    if (!FCurRec) {
        FBof = true;
        return false;
    }
    const int p = PriorVisible(FCurPos - 1);
    if (p < 0) {
        FBof = true;
        return false;
    }
    SetCursor(p, gmPrior);
    FBof = FEof = false;
    return true;
}

void TDataSet::RecordFetched(TGetMode) {}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalFirst();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    InternalLast();
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    DoBeforeScroll();
    int moved = 0;
    if (distance > 0) {
        FBof = false;
        while (moved < distance && InternalNext())
            ++moved;
    } else if (distance < 0) {
        FEof = false;
        while (moved > distance && InternalPrior())
            --moved;
    }
    if (moved != 0 && FDisableCount == 0 && !FDataSources.empty())
        DataEvent(deDataSetScroll, &moved);
    DoAfterScroll();
    return moved;
}

void TDataSet::Next()
{
    // A scan's step, browsing the natural order with nothing to tell, check or skip on the way: the
    // cursor moves to the next record itself, as MoveBy(1) would.
    if (FState == dsBrowse && FDirectBrowsing && FCurRec && (FDataSources.empty() || FDisableCount > 0) &&
        !BeforeScroll && !AfterScroll && !FRangeActive && !FFiltered && !FHasCalcFields && !CurrentIndex()) {
        FBof = false;
        const size_t suivant = size_t(FCurPos) + 1;
        if (suivant < FNatural.size()) {
            FCurPos = int(suivant);
            FCurRec = FNatural[suivant];
            FEof = false;
            RecordFetched(gmNext);
        } else {
            FEof = true;
        }
        return;
    }
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

bool TDataSet::Eof()
{
    return FEof;
}

bool TDataSet::Bof()
{
    return FBof;
}

bool TDataSet::IsEmpty()
{
    CheckActive();
    return FCurRec == nullptr && FState != dsInsert;
}

int TDataSet::RecordCount()
{
    CheckActive();
    int lo, hi;
    GetBounds(lo, hi);
    if (!HasVisibilityRule())
        return hi - lo;
    const auto &order = Order();
    int count = 0;
    for (int i = lo; i < hi; ++i)
        if (Accept(order[i]))
            ++count;
    return count;
}

int TDataSet::RecNo()
{
    CheckActive();
    if (!FCurRec || FState == dsInsert)
        return 0;
    int lo, hi;
    GetBounds(lo, hi);
    if (!HasVisibilityRule())
        return FCurPos - lo + 1;
    const auto &order = Order();
    int n = 0;
    for (int i = lo; i <= FCurPos && i < hi; ++i)
        if (Accept(order[i]))
            ++n;
    return n;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const auto &visible = VisibleRecords();
    if (recNo < 1 || recNo > int(visible.size()))
        return;
    TDataRecord *target = visible[recNo - 1];
    DoBeforeScroll();
    SetCursor(PositionOf(target), gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

TRecordList &TDataSet::VisibleRecords()
{
    if (!FVisibleValid) {
        FVisible.clear();
        int lo, hi;
        GetBounds(lo, hi);
        const auto &order = Order();
        const bool all = !HasVisibilityRule();
        for (int i = lo; i < hi; ++i)
            if (all || Accept(order[i]))
                FVisible.push_back(order[i]);
        FVisibleValid = true;
    }
    return FVisible;
}

QVariant TDataSet::RecordValue(int recNo, const TField *field)
{
    CheckActive();
    const auto &visible = VisibleRecords();
    if (recNo < 1 || recNo > int(visible.size()) || field->FSlot < 0)
        return {};
    TDataRecord *rec = visible[recNo - 1];
    if (rec == FCurRec && FState == dsEdit)
        rec = FEditRec;
    else if (field->FFieldKind != fkData)
        CalculateFields(rec);
    return rec->Values()[field->FSlot];
}

// --- Bookmarks ---

TBookmark TDataSet::GetBookmark() const
{
    return (FCurRec && FState != dsInsert) ? FCurRec->Id : 0;
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    TDataRecord *rec = RecordById(bookmark);
    if (!rec)
        return false;
    auto *self = const_cast<TDataSet *>(this);
    int lo, hi;
    self->GetBounds(lo, hi);
    const int p = PositionOf(rec);
    return p >= lo && p < hi && self->Accept(rec);
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        DatabaseError(u"Enregistrement non trouvé"_s, this);
    DoBeforeScroll();
    SetCursor(PositionOf(RecordById(bookmark)), gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const
{
    const int pa = PositionOf(RecordById(a));
    const int pb = PositionOf(RecordById(b));
    return pa < pb ? -1 : pa > pb ? 1 : 0;
}

int TDataSet::RecordTag() const
{
    return FCurRec ? FCurRec->Tag : 0;
}

void TDataSet::SetRecordTag(int tag)
{
    if (FCurRec)
        FCurRec->Tag = tag;
}

int TDataSet::OrderCount() const
{
    return FActive ? int(Order().size()) : 0;
}

int TDataSet::RecordTagAt(int position) const
{
    const auto &order = Order();
    return position >= 0 && position < int(order.size()) ? order[position]->Tag : 0;
}

void TDataSet::SetRecordTagAt(int position, int tag)
{
    const auto &order = Order();
    if (position >= 0 && position < int(order.size()))
        order[position]->Tag = tag;
}

QVariant TDataSet::RecordValueAt(int position, const TField *field) const
{
    const auto &order = Order();
    if (position < 0 || position >= int(order.size()) || field->FSlot < 0)
        return {};
    return order[position]->Values()[field->FSlot];
}

TBookmark TDataSet::BookmarkAt(int position) const
{
    const auto &order = Order();
    return position >= 0 && position < int(order.size()) ? order[position]->Id : 0;
}

void TDataSet::SetRecordValueAt(int position, const TField *field, const QVariant &value)
{
    const auto &order = Order();
    if (position < 0 || position >= int(order.size()) || field->FSlot < 0)
        return;
    TDataRecord *rec = order[position];
    TDataRecord *copy = NewRecord();
    for (int i = 0; i < FSlotCount; ++i)
        copy->Values()[i] = rec->Values()[i];
    copy->Values()[field->FSlot] = field->ToStorage(value);
    UpdateStoredRecord(rec, copy);
    FreeRecord(copy);
    // The cursor keeps its record (its position may change); no new fetch, which could recurse
    // into the loader that is completing this record.
    if (rec == FCurRec) {
        FCurPos = PositionOf(rec);
        CalculateFields(rec);
    }
}

void TDataSet::RefreshCurrentRecord()
{
    if (!FActive || !FCurRec)
        return;
    CalculateFields(FCurRec);
    DataEvent(deRecordChange);
}

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    DoBeforeRefresh();
    if (FActive)
        ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
    DoAfterRefresh();
    if (FActive)
        DataEvent(deDataSetChange);
}

// --- Data-aware controls ---

void TDataSet::DisableControls()
{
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
        if (FDisableState != dsInactive && FState != dsInactive)
            DataEvent(FEnableEvent);
    }
}

void TDataSet::SendDataEvent(TDataEvent event, const void *info)
{
    if (event == deFieldChange) {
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
        const QList<TField *> indexFields =
            FieldList(IndexFieldNames().replace(u":D"_s, QString(), Qt::CaseInsensitive));
        FRangeFields = indexFields.mid(0, masterFields.size());
    }
    if (FRangeFields.size() != masterFields.size())
        DatabaseError(u"Les champs de détail ne correspondent pas aux champs maîtres"_s, this);
    FRangeActive = true;
    if (master->IsEmpty()) {
        // An empty master has no details.
        FRangeEmpty = true;
        return;
    }
    try {
        for (int i = 0; i < masterFields.size(); ++i)
            FRangeValues << FRangeFields[i]->ToStorage(masterFields[i]->Value());
    } catch (const Exception &) {
        FRangeEmpty = true;
        return;
    }
    TMemIndex *idx = CurrentIndex();
    FRangeByIndex = idx && idx->LeadingFieldsAre(FRangeFields);
}

void TDataSet::MasterChanged()
{
    if (!FActive)
        return;
    CheckBrowseMode();
    RefreshMasterRange();
    First();
}

void TDataSet::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == FMasterSource) {
            FMasterLink->SetDataSource(nullptr);
            FMasterSource = nullptr;
            if (FActive) {
                RefreshMasterRange();
                ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
            }
        }
        for (auto &f : FFields)
            if (f->FLookupDataSet == component)
                f->FLookupDataSet = nullptr;
    }
    TComponent::Notification(component, operation);
}
