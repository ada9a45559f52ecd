// The dataset's fields: lookup by name, definition, binding, reading and writing values, calculated
// fields and default values.

#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetInterne.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/MemIndex.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DataSetInterne;

// --- Fields ---

namespace {

// A field's name as the map keys it: upper-cased. Names are mostly upper-case ASCII already, kept as
// they are without the general conversion's lookup of every character (a query's fields are keyed
// anew at each opening).
QString Cle(const QString &name)
{
    // One lower-case or non-ASCII character sends the whole name to the general conversion;
    // CLIENT_ID comes back unchanged.
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return name.toUpper();
    return name;
}

} // namespace

TField *TDataSet::FindField(const QString &name) const
{
    // Callers mostly pass the stored upper-case name: looked up as it stands first, without a copy.
    if (!name.isEmpty() && !name.front().isSpace() && !name.back().isSpace()) {
        const auto it = FFieldMap.constFind(name);
        if (it != FFieldMap.cend())
            return it.value();
    }
    // A name that missed as it stood gets a second chance, trimmed and upper-cased: " nom " finds
    // NOM. An unknown name gives null.
    return FFieldMap.value(Cle(name.trimmed()), nullptr);
}

// For callers that cannot do without the field: an unknown name raises an error instead of giving
// null.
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

// Blank parts are skipped, so "A; ;B" gives A and B, and an unknown name raises an error. The
// order of the names is kept, which matters for composite keys, whose values are matched by
// position.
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
    // The cached facts hold plain pointers to the fields, so they are dropped along with the map.
    FFieldFacts.Valid = false;
    FFieldMap.clear();
    // When two names give the same key, the later field in the list replaces the earlier one.
    for (const auto &f : FFields)
        FFieldMap.insert(Cle(f->FieldName()), f.get());
}

void TDataSet::CheckFieldName(const QString &name) const
{
    if (name.trimmed().isEmpty())
        DatabaseError(u"Nom de champ manquant"_s, this);
    // The lookup ignores case, so "nom" is refused if NOM exists.
    if (FindField(name))
        DatabaseError(u"Nom de champ en double '%1'"_s.arg(name), this);
}

TField *TDataSet::AddField(std::unique_ptr<TField> field)
{
    return InsertField(FieldCount(), std::move(field));
}

// Takes ownership of the field and returns a plain pointer to it. Both checks come before any
// change, so a refused field leaves the list as it was. An index outside the list is brought back
// to its nearest end.
TField *TDataSet::InsertField(int index, std::unique_ptr<TField> field)
{
    CheckInactive();
    CheckFieldName(field->FieldName());
    field->FDataSet = this;
    TField *raw = field.get();
    FFields.insert(FFields.begin() + std::clamp(index, 0, FieldCount()), std::move(field));
    // The new name joins the map: rebuilding it for each field added made a statement's fields cost
    // the square of their number. A key already taken (names alike but for blanks) is settled as the
    // rebuild settles it, by the fields' order.
    const QString cle = Cle(raw->FieldName());
    if (FFieldMap.contains(cle)) {
        RebuildFieldMap();
    } else {
        // The new field may be required, auto-incremented or have a default, so the cached facts
        // no longer hold.
        FFieldFacts.Valid = false;
        FFieldMap.insert(cle, raw);
    }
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
    // The properties are copied while the old field still exists: the assignment to the list below
    // destroys it, and pointers to it are invalid from then on.
    replacement->AssignProperties(*old);
    replacement->FDataSet = this;
    TField *raw = replacement.get();
    FFields[index] = std::move(replacement);
    RebuildFieldMap();
    return raw;
}

// Erasing the entry destroys the field. The rebuild then removes the pointers that the map and the
// facts still held to it.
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

// Allowed on an open dataset, because a field keeps the slot BindFields gave it: only the order of
// the list changes, and the records are still read correctly.
void TDataSet::MoveField(TField *field, int index)
{
    auto it = std::find_if(FFields.begin(), FFields.end(), [&](const auto &f) { return f.get() == field; });
    if (it == FFields.end())
        return;
    std::unique_ptr<TField> owned = std::move(*it);
    FFields.erase(it);
    // The index counts in the list without the moved field: in A, B, C, moving A to 2 gives B, C,
    // A.
    FFields.insert(FFields.begin() + std::clamp(index, 0, FieldCount()), std::move(owned));
    if (FActive)
        DataEvent(deLayoutChange);
}

// Gives each field its place in a record's values, data fields first. With A and C as data and B
// calculated between them, A gets slot 0, C slot 1 and B slot 2, for a slot count of 3.
void TDataSet::BindFields()
{
    FFieldFacts.Valid = false;
    int slot = 0;
    for (auto &f : FFields)
        if (f->FFieldKind == fkData) {
            f->FSlot = slot++;
            // The slot counter has already advanced, so field numbers start at 1; fields other
            // than data get 0.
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
    // A slot of -1 marks an unbound field, which the readers by record number or position test
    // for.
    for (auto &f : FFields)
        f->FSlot = -1;
}

// Chooses the record that reads and writes act on, according to the state. Code that has to work
// on another record for a moment sets the state and FContextRec instead of moving the cursor. The
// result can be null, as when browsing with no current record.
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
    // The cursor's record keeps its stored values while the edit goes to FEditRec, so this still
    // gives the value before the change.
    return FDataSet->FCurRec->Values()[FSlot];
}

void TDataSet::CheckEditing(const TField *field) const
{
    switch (FState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
        return;
    // While fields are being calculated, only those that are not data can be written, so a
    // calculation cannot alter the stored data.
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

// Raises an error in either case; a closed dataset is reported first.
void TDataSet::InsertedValueError(const TField *field) const
{
    if (!FActive)
        DatabaseError(ClosedMessage, this);
    DatabaseError(u"Le champ '%1' n'appartient pas à cet ensemble de données"_s.arg(field->FFieldName), this);
}

namespace {

// The text a variant holds (a typed null holds none).
const QString *TexteDe(const QVariant &value)
{
    // Looks straight at the variant's type, without converting. The pointer returned leads inside
    // the variant and is good only as long as the variant is.
    const QVariant::Private &d = value.data_ptr();
    if (d.is_null || d.type() != QMetaType::fromType<QString>())
        return nullptr;
    return static_cast<const QString *>(value.constData());
}

} // namespace

// This overload expects a value already in its stored form and does not convert it. When the
// direct write does not apply, SetFieldData does the work with its own checks.
void TDataSet::SetInsertedValue(TField *field, QVariant &&value)
{
    if (WritesInsertedValue(field)) {
        TStoredValue &slot = FEditRec->Values()[field->FSlot];
        if (const QString *texte = TexteDe(value); texte && IsStringType(field->FDataType))
            StoreText(slot, field->FSlot, *texte);
        else
            slot.Take(std::move(value));
        FModified = true;
        return;
    }
    SetFieldData(field, value);
}

void TDataSet::SetInsertedValue(TField *field, const QVariant &value)
{
    // A value already in its stored form is stored as a copy of itself, without an intermediate one.
    if (WritesInsertedValue(field)) {
        TStoredValue &slot = FEditRec->Values()[field->FSlot];
        if (const QString *texte = TexteDe(value); texte && IsStringType(field->FDataType)) {
            StoreText(slot, field->FSlot, *texte);
            FModified = true;
            return;
        }
        // A refusal here means that the value has to be converted, which is left to the last line.
        if (slot.AssignStored(value, field->FDataType)) {
            FModified = true;
            return;
        }
    }
    // The converted value is a temporary, so this call picks the overload above that moves it, and
    // does not come back here.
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
        // A value that the field's type does not keep as an int falls through to the general
        // conversion below.
        if (FieldConvert::KeepsAsInt(value, type)) {
            slot.SetInt(int(value));
            FModified = true;
            return;
        }
    }
    // The variant is given a name on purpose: it then selects the const overload, which converts
    // to the field's type. A temporary would select the other one, which stores the value as it
    // is.
    const QVariant v = QVariant(qlonglong(value));
    SetInsertedValue(field, v);
}

void TDataSet::SetInsertedFloat(TField *field, double value)
{
    // Only a value the type keeps unchanged as a double is written directly; the others go through
    // the converting overload.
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
    // The string types spelled out: a load stores most of its cells here, and the type check is a call.
    const TFieldType type = field->FDataType;
    if ((type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo) &&
        WritesInsertedValue(field)) {
        StoreText(FEditRec->Values()[field->FSlot], field->FSlot, text);
        FModified = true;
        return;
    }
    const QVariant v(std::move(text));
    SetInsertedValue(field, v);
}

void TDataSet::SetInsertedLatin1(TField *field, QLatin1StringView text)
{
    // Empty texts and those longer than a cell allows do not take the direct path; they go to
    // SetInsertedText at the end.
    const TFieldType type = field->FDataType;
    if ((type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo) &&
        !text.isEmpty() && text.size() <= TextCell::MaxLength && WritesInsertedValue(field)) {
        TStoredValue &slot = FEditRec->Values()[field->FSlot];
        // The replaced text's size is counted as lost before the slot takes its new cell, since it
        // can no longer be read from the slot afterwards.
        if (slot.IsText())
            FTextesPerdus += TextCell::Bytes(slot.Cell());
        slot.SetCell(FTextes->AddLatin1(text));
        FModified = true;
        return;
    }
    SetInsertedText(field, QString(text));
}

// The general path for writing a value: the right to write is checked first, then the value is
// validated, stored and followed by the recalculation and the notice to the sources. An error in
// the checks or the validation leaves the slot unchanged.
void TDataSet::SetFieldData(TField *field, const QVariant &value)
{
    CheckEditing(field);
    TDataRecord *rec = ActiveRecord();
    // A value written during a calculation goes straight to its slot. Notifying or recalculating
    // from here would start the calculation again.
    if (FState == dsCalcFields) {
        rec->Values()[field->FSlot] = value;
        return;
    }
    // Values typed for a key search are not data of the record, so neither the read-only mark nor
    // the validation applies to them.
    if (field->FFieldKind == fkData && FState != dsSetKey && field->FReadOnly)
        DatabaseError(u"Le champ '%1' ne peut pas être modifié"_s.arg(field->DisplayLabel()), this);
    if (FState != dsSetKey && field->OnValidate) {
        // The pointer leads to the caller's value and is meant for the handler alone. It is
        // cleared on both ways out, because the value may not outlive this call.
        field->FValidating = &value;
        try {
            field->OnValidate(field);
        } catch (...) {
            field->FValidating = nullptr;
            throw;
        }
        field->FValidating = nullptr;
    }
    // An inserted record's texts go to the dataset's cells, as a loader's do; a stored record's
    // changed texts are kept apart until it is posted.
    TStoredValue &slot = rec->Values()[field->FSlot];
    if (const QString *texte = TexteDe(value);
        texte && FState == dsInsert && field->FFieldKind == fkData && IsStringType(field->FDataType)) {
        StoreText(slot, field->FSlot, *texte);
    } else {
        if (FState == dsInsert && slot.IsText())
            FTextesPerdus += TextCell::Bytes(slot.Cell());
        slot = value;
    }
    if (FState == dsSetKey)
        return;
    // Writing a calculated field does not make the record modified, as there is nothing of it to
    // post.
    if (field->FFieldKind == fkData)
        FModified = true;
    if (FHasCalcFields && FAutoCalcFields)
        CalculateFields(rec);
    // Sent last, so that whoever listens reads calculated fields that already follow the new
    // value.
    DataEvent(deFieldChange, field);
}

void TDataSet::CalculateFields(TDataRecord *record)
{
    if (!FHasCalcFields || !record)
        return;
    // Calculated slots of a stored record change outside the registry's count.
    if (record != FEditRec && record != FKeyRec)
        FRegistre->Invalider();
    // This state makes field reads return the given record and lets the handler write the
    // calculated fields.
    TTempState temp(FState, FContextRec, dsCalcFields, record);
    for (auto &f : FFields) {
        if (f->FFieldKind == fkData)
            continue;
        // Cleared first, so that a lookup that finds nothing, or whose dataset is closed, does not
        // leave the previous result.
        record->Values()[f->FSlot] = QVariant();
        if (f->FFieldKind == fkLookup && f->FLookupDataSet && f->FLookupDataSet->Active()) {
            QVariantList keys;
            for (TField *k : FieldList(f->FKeyFields))
                keys << k->Value();
            // A single key is passed bare and several as a list: key fields A;B holding 5 and X
            // give the list 5, X, in the order of the lookup's own key fields.
            const QVariant key = keys.size() == 1 ? keys.first() : QVariant(keys);
            const QVariant v = f->FLookupDataSet->Lookup(f->FLookupKeyFields, key, f->FLookupResultField);
            record->Values()[f->FSlot] = IsNullValue(v) ? QVariant() : f->ToStorage(v);
        }
    }
    // Called after the lookups, so the handler can use their results.
    DoOnCalcFields();
}

// Goes through the fields once and keeps the data fields that need special treatment, so that each
// new record does not search them all. Methods that change the fields clear Valid to have this
// done again.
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
        // The word NULL, in any case, means the same as no default.
        if (expr.isEmpty() || expr.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
            continue;
        // A pair of matching quotes is removed: 'abc' has 5 characters, and the 3 from position 1
        // are kept. The length test prevents a lone quote from serving as both ends.
        if (expr.size() >= 2 && (expr.front() == u'\'' || expr.front() == u'"') &&
            expr.back() == expr.front())
            expr = expr.mid(1, expr.size() - 2);
        try {
            // Written directly to the slot, so a default triggers no validation and does not mark
            // the record as modified.
            record->Values()[f->FSlot] = f->ToStorage(QVariant(expr));
        } catch (const Exception &) {
            // A default that does not fit the field's type leaves the field empty.
        }
    }
}

// Reads the edit record, so it is meant for an edit or insertion under way. The first required
// field without a value, in the fields' order, stops the check with an error.
void TDataSet::CheckRequiredFields()
{
    for (TField *f : FieldFacts().Required)
        if (FEditRec->Values()[f->FSlot].IsNull())
            DatabaseError(u"Le champ '%1' doit avoir une valeur"_s.arg(f->DisplayLabel()), this);
}
