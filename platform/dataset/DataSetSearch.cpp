// Indexes, key search, Locate and Lookup, and the copies between datasets.

#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/MemIndex.h"

using namespace Qt::StringLiterals;

namespace {

// Names are trimmed and blank ones dropped, so "A; ;b ;" gives A and b. A ":D" suffix stays on the
// name; BuildIndex takes it off.
QStringList SplitNames(const QString &names)
{
    QStringList list;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            list << n.trimmed();
    return list;
}

bool ContainsName(const QString &names, const QString &name)
{
    for (const QString &n : SplitNames(names))
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "A;B" and "a ; b" name the same fields.
bool SameFieldList(const QString &a, const QString &b)
{
    const QStringList la = SplitNames(a), lb = SplitNames(b);
    if (la.size() != lb.size())
        return false;
    for (int i = 0; i < la.size(); ++i)
        if (la[i].compare(lb[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Gives one value per search field. For one field, a list of one is unwrapped and anything else is
// the value itself. For several, a list is needed: a plain number yields an empty list, which
// LocatePosition refuses by its count.
QVariantList KeyValueList(const QVariant &values, int count)
{
    if (count == 1) {
        if (values.typeId() == QMetaType::QVariantList && values.toList().size() == 1)
            return values.toList();
        return QVariantList{values};
    }
    return values.toList();
}

} // namespace

// --- Indexes ---

TMemIndex *TDataSet::BuildIndex(const QString &name, const QString &fields, TIndexOptions options,
                                const QString &descFields, const QString &caseInsFields)
{
    QList<TMemIndex::TKey> keys;
    for (QString spec : SplitNames(fields)) {
        // ixDescending turns all keys around only when descFields is blank; otherwise just the
        // listed fields, and those marked ":D", descend. So "A;B" with ixDescending and descFields
        // "B" sorts A ascending and B descending.
        bool desc = options.Contains(ixDescending) && descFields.trimmed().isEmpty();
        if (spec.endsWith(u":D"_s, Qt::CaseInsensitive)) {
            desc = true;
            spec.chop(2);
        }
        TField *f = FieldByName(spec);
        if (f->Lookup() || f->Calculated())
            DatabaseError(u"Le champ '%1' ne peut pas être indexé"_s.arg(spec), this);
        desc = desc || ContainsName(descFields, spec);
        const bool caseIns = options.Contains(ixCaseInsensitive) || ContainsName(caseInsFields, spec);
        keys << TMemIndex::TKey{f, f->FSlot, f->DataType(), desc, caseIns};
    }
    if (keys.isEmpty())
        DatabaseError(u"L'index '%1' n'a pas de champ"_s.arg(name), this);
    auto index = std::make_unique<TMemIndex>(name, fields, options, keys);
    TMemIndex *raw = index.get();
    if (FEnableIndexes)
        raw->Build(FNatural);
    // The dataset owns the index from here and the returned pointer only borrows it. An empty name
    // replaces the sort index and destroys the previous one, so FCurrentIndex must not be left on
    // that.
    if (name.isEmpty()) {
        FSortIndex = std::move(index);
    } else {
        FIndexes.push_back(std::move(index));
    }
    return raw;
}

// Drops the built indexes and makes them anew from FIndexDefs. FCurrentIndex is reset because it
// may point to one of those just destroyed.
void TDataSet::RebuildIndexes()
{
    if (!FActive)
        return;
    FIndexes.clear();
    FSortIndex.reset();
    FCurrentIndex = nullptr;
    for (int i = 0; i < FIndexDefs.Count(); ++i) {
        const TIndexDef &def = FIndexDefs.Items(i);
        BuildIndex(def.Name, def.Fields, def.Options, def.DescFields, def.CaseInsFields);
    }
    ResolveCurrentIndex();
}

// Picks the index that gives the order: the one named by FIndexName, else one for
// FIndexFieldsSpec, else none. Named indexes must already be built when this is called, as a name
// not found in FIndexes raises an error.
void TDataSet::ResolveCurrentIndex()
{
    FCurrentIndex = nullptr;
    if (!FIndexName.isEmpty()) {
        for (auto &idx : FIndexes)
            if (idx->Name().compare(FIndexName, Qt::CaseInsensitive) == 0)
                FCurrentIndex = idx.get();
        if (!FCurrentIndex)
            DatabaseError(u"Index '%1' non trouvé"_s.arg(FIndexName), this);
    } else if (!FIndexFieldsSpec.trimmed().isEmpty()) {
        // A sort without options borrows a defined index on the same field list, so "Name;City"
        // can use a definition on "name; city" without a second build.
        if (FSortOptions.IsEmpty())
            for (auto &idx : FIndexes)
                if (SameFieldList(idx->FieldsText(), FIndexFieldsSpec)) {
                    FCurrentIndex = idx.get();
                    break;
                }
        if (!FCurrentIndex)
            FCurrentIndex = BuildIndex(QString(), FIndexFieldsSpec, FSortOptions, QString(), QString());
    }
    OrderChanged();
}

// The cursor follows its record, not its position, since the new order may put that record in
// another row.
void TDataSet::OrderChanged()
{
    FVisibleValid = false;
    if (!FActive)
        return;
    TDataRecord *rec = FCurRec;
    RefreshMasterRange();
    ResyncCursor(rec, 0);
}

void TDataSet::SetIndexName(const QString &name)
{
    if (FActive && !name.isEmpty() && FIndexDefs.IndexOf(name) < 0)
        DatabaseError(u"Index '%1' non trouvé"_s.arg(name), this);
    if (FActive)
        CheckBrowseMode();
    FIndexName = name;
    // A name and a field list exclude each other: choosing one clears the other, and the sort
    // options with it.
    FIndexFieldsSpec.clear();
    FSortOptions = {};
    if (FActive) {
        // A definition added to IndexDefs since the opening is built on first use.
        bool built = false;
        for (auto &idx : FIndexes)
            built |= idx->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!name.isEmpty() && !built) {
            const TIndexDef &def = FIndexDefs.Find(name);
            BuildIndex(def.Name, def.Fields, def.Options, def.DescFields, def.CaseInsFields);
        }
        ResolveCurrentIndex();
    }
}

// Falls back in steps: the current index's own text, then the definition's fields when no index is
// resolved yet, then the list as it was set. A name without a definition gives an empty string.
QString TDataSet::IndexFieldNames() const
{
    if (FCurrentIndex)
        return FCurrentIndex->FieldsText();
    if (!FIndexName.isEmpty()) {
        const int i = FIndexDefs.IndexOf(FIndexName);
        return i >= 0 ? FIndexDefs.Items(i).Fields : QString();
    }
    return FIndexFieldsSpec;
}

void TDataSet::SetIndexFieldNames(const QString &fields)
{
    if (FActive)
        CheckBrowseMode();
    FIndexName.clear();
    FIndexFieldsSpec = fields;
    FSortOptions = {};
    if (FActive)
        ResolveCurrentIndex();
}

TIndexOptions TDataSet::CurrentIndexOptions() const
{
    return FCurrentIndex ? FCurrentIndex->Options() : TIndexOptions();
}

void TDataSet::AddIndex(const QString &name, const QString &fields, TIndexOptions options,
                        const QString &descFields, const QString &caseInsFields)
{
    if (name.trimmed().isEmpty())
        DatabaseError(u"Nom d'index manquant"_s, this);
    if (FIndexDefs.IndexOf(name) >= 0)
        DatabaseError(u"Un index nommé '%1' existe déjà"_s.arg(name), this);
    if (FActive) // checks the fields before the definition is kept
        BuildIndex(name, fields, options, descFields, caseInsFields);
    TIndexDef &def = FIndexDefs.Add(name, fields, options);
    def.DescFields = descFields;
    def.CaseInsFields = caseInsFields;
}

void TDataSet::DeleteIndex(const QString &name)
{
    const int i = FIndexDefs.IndexOf(name);
    if (i < 0)
        DatabaseError(u"Index '%1' non trouvé"_s.arg(name), this);
    FIndexDefs.Delete(i);
    for (auto it = FIndexes.begin(); it != FIndexes.end(); ++it)
        if ((*it)->Name().compare(name, Qt::CaseInsensitive) == 0) {
            // Must come before the erase, which destroys the index this pointer refers to.
            if (FCurrentIndex == it->get())
                FCurrentIndex = nullptr;
            FIndexes.erase(it);
            break;
        }
    // If the deleted index was chosen by name, an open dataset resolves again and, with no field
    // list either, goes on without an index.
    if (FIndexName.compare(name, Qt::CaseInsensitive) == 0) {
        FIndexName.clear();
        if (FActive)
            ResolveCurrentIndex();
    }
}

void TDataSet::SortOn(const QString &fields, TIndexOptions options)
{
    CheckActive();
    CheckBrowseMode();
    FIndexName.clear();
    FIndexFieldsSpec = fields;
    // Options make the sort its own order even when a definition has the same fields.
    FSortOptions = options;
    if (options.IsEmpty())
        FSortOptions = {};
    // The old sort index and the pointer that may refer to it go together, before BuildIndex,
    // which can raise on a bad field. A blank field list builds nothing.
    FSortIndex.reset();
    FCurrentIndex = nullptr;
    if (!fields.trimmed().isEmpty())
        FCurrentIndex = BuildIndex(QString(), fields, options, QString(), QString());
    OrderChanged();
}

// Disabling only marks the indexes dirty; enabling rebuilds each from FNatural. The cursor is then
// put back on the record it was on.
void TDataSet::SetEnableIndexes(bool enable)
{
    if (enable == FEnableIndexes)
        return;
    TDataRecord *rec = FCurRec;
    FEnableIndexes = enable;
    for (auto &idx : FIndexes)
        enable ? idx->Build(FNatural) : idx->SetDirty();
    if (FSortIndex)
        enable ? FSortIndex->Build(FNatural) : FSortIndex->SetDirty();
    if (FActive) {
        RefreshMasterRange();
        ResyncCursor(rec, 0);
    }
}

// --- Key search ---

int TDataSet::FindKeyPosition(const QVariantList &keyValues)
{
    // Gives the position in the current order of the first accepted row with this key, or -1.
    // Fewer values than index fields search on the leading ones: on an index A;B, the single value
    // 5 looks for A = 5.
    TMemIndex *idx = CurrentIndex();
    if (!idx)
        DatabaseError(u"Aucun index actif pour la recherche"_s, this);
    if (keyValues.size() > idx->Keys().size())
        DatabaseError(u"La recherche contient plus de valeurs que l'index n'a de champs"_s, this);
    if (keyValues.isEmpty())
        return -1;
    QVariantList values;
    for (int i = 0; i < keyValues.size(); ++i)
        values << idx->Keys()[i].Field->ToStorage(keyValues[i]);
    int blo, bhi;
    GetBounds(blo, bhi);
    const auto &order = Order();
    // Equal keys lie side by side, so the walk starts at the lower bound and stops at the first
    // different key. With a lower bound of 3, blo 5 and bhi 9, it tests rows 5 to 8 at most.
    for (int i = std::max(idx->LowerBound(values), blo); i < bhi && idx->CompareKey(order[i], values) == 0;
         ++i)
        if (Accept(order[i]))
            return i;
    return -1;
}

bool TDataSet::FindKey(const QVariantList &keyValues)
{
    CheckActive();
    CheckBrowseMode();
    const int p = FindKeyPosition(keyValues);
    DoBeforeScroll();
    if (p < 0)
        return false;
    SetCursor(p, gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

// Starts a key entry on a fresh record held apart in FKeyRec, dropping any earlier one. GotoKey
// uses it up, so each search needs its own SetKey.
void TDataSet::SetKey()
{
    CheckActive();
    CheckBrowseMode();
    FreeRecord(FKeyRec);
    FKeyRec = NewRecord();
    SetState(dsSetKey);
}

bool TDataSet::GotoKey()
{
    CheckActive();
    if (!FKeyRec)
        return false;
    if (FState == dsSetKey)
        SetState(dsBrowse);
    QVariantList values;
    if (TMemIndex *idx = CurrentIndex())
        for (const auto &k : idx->Keys()) {
            // The first null ends the key, even if later fields are filled: on an index A;B;C with
            // A = 1, B null and C = 3, the search is on A = 1 alone.
            const QVariant v = FKeyRec->Values()[k.Slot].Get();
            if (IsNullValue(v))
                break;
            values << v;
        }
    FreeRecord(FKeyRec);
    FKeyRec = nullptr;
    return FindKey(values);
}

// --- Locate and Lookup ---

bool TDataSet::RecordMatches(TDataRecord *record, const QList<TField *> &fields, const QVariantList &values,
                             TLocateOptions options)
{
    const Qt::CaseSensitivity cs =
        options.Contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const TField *f = fields[i];
        const QVariant &wanted = values[i];
        const TStoredValue &stored = record->Values()[f->FSlot];
        if (stored.IsText() && IsStringType(f->DataType()) && wanted.typeId() == QMetaType::QString &&
            !IsNullValue(wanted)) {
            // A text in a cell, compared in place without a string of its own: a scan reads every record.
            const QString &key = *static_cast<const QString *>(wanted.constData());
            if (!TextCell::Visit(stored.Cell(), [&](auto text) {
                    return options.Contains(loPartialKey) ? text.startsWith(key, cs)
                                                          : text.compare(key, cs) == 0;
                }))
                return false;
            continue;
        }
        const QVariant v = stored.Get();
        // Null matches only null. Two nulls pass without reaching the comparisons below, which
        // need real values.
        if (IsNullValue(wanted) || IsNullValue(v)) {
            if (IsNullValue(wanted) != IsNullValue(v))
                return false;
            continue;
        }
        if (IsStringType(f->DataType())) {
            // Stored texts are QStrings: compared in place, without copies.
            const QString &text = *static_cast<const QString *>(v.constData());
            const QString &key = *static_cast<const QString *>(wanted.constData());
            // With loPartialKey the stored text has only to begin with the key, so "Par" finds
            // "Paris". Types other than text ignore the option and must be equal.
            if (options.Contains(loPartialKey) ? !text.startsWith(key, cs) : text.compare(key, cs) != 0)
                return false;
        } else if (TMemIndex::CompareValues(v, wanted, f->DataType(), false) != 0) {
            return false;
        }
    }
    return true;
}

// Finds a position for Locate and Lookup without moving the cursor; -1 means no match. The values
// are converted once, then a fitting index is used, or else the rows are read one by one in the
// current order.
int TDataSet::LocatePosition(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    const QList<TField *> fields = FieldList(keyFields);
    if (fields.isEmpty())
        DatabaseError(u"Aucun champ de recherche"_s, this);
    const QVariantList raw = KeyValueList(keyValues, int(fields.size()));
    if (raw.size() != fields.size())
        DatabaseError(u"Le nombre de valeurs ne correspond pas au nombre de champs de recherche"_s, this);
    QVariantList values;
    bool calculated = false;
    for (int i = 0; i < fields.size(); ++i) {
        // BuildIndex refuses calculated and lookup fields, so one of them among the search fields
        // is enough to force the scan.
        calculated |= fields[i]->FieldKind() != fkData;
        if (IsNullValue(raw[i]))
            values << QVariant();
        else
            values << (IsStringType(fields[i]->DataType()) ? QVariant(raw[i].toString())
                                                           : fields[i]->ToStorage(raw[i]));
    }
    const auto &order = Order();
    int lo, hi;
    GetBounds(lo, hi);

    // An index gives the answer when it orders exactly on these fields and compares texts the
    // same way: the current one (first match in the current order), or a unique one.
    if (!options.Contains(loPartialKey) && !calculated) {
        auto usable = [&](TMemIndex *idx) {
            // Fields must agree in number and order: a search on A;B can use an index on A;B, but
            // not one on B;A or on A alone. The case rule matters only for text keys.
            if (!idx || idx->Keys().size() != fields.size())
                return false;
            for (int i = 0; i < fields.size(); ++i) {
                const auto &k = idx->Keys()[i];
                const bool textCase =
                    IsStringType(k.Type) && (k.CaseIns != options.Contains(loCaseInsensitive));
                if (k.Field != fields[i] || textCase)
                    return false;
            }
            return true;
        };
        QVariantList stored;
        for (int i = 0; i < fields.size(); ++i)
            stored << fields[i]->ToStorage(values[i]);
        if (TMemIndex *cur = CurrentIndex(); usable(cur)) {
            int elo, ehi;
            cur->EqualRange(stored, elo, ehi);
            // The run of equal keys is cut to the bounds: equal rows 4 to 6 with lo at 5 leave 5
            // and 6 to test. If none is accepted, the answer is final and no scan follows.
            for (int i = std::max(elo, lo); i < std::min(ehi, hi); ++i)
                if (Accept(order[i]))
                    return i;
            return -1;
        }
        if (FEnableIndexes)
            for (auto &idx : FIndexes)
                if ((idx->Options().Contains(ixUnique) || idx->Options().Contains(ixPrimary)) &&
                    usable(idx.get())) {
                    // This index may be dirty, since it need not be the current one, so it is
                    // brought up to date before its range is read.
                    EnsureIndexBuilt(idx.get());
                    int elo, ehi;
                    idx->EqualRange(stored, elo, ehi);
                    if (elo == ehi)
                        return -1;
                    // A unique index has one row per key, so the first is enough. Its place in
                    // this index says nothing of the current order, so PositionOf finds it there,
                    // and the bounds and Accept still apply.
                    TDataRecord *rec = idx->Rows()[elo];
                    const int p = PositionOf(rec);
                    return (p >= lo && p < hi && Accept(rec)) ? p : -1;
                }
    }
    for (int i = lo; i < hi; ++i) {
        TDataRecord *rec = order[i];
        if (calculated)
            CalculateFields(rec);
        if (RecordMatches(rec, fields, values, options) && Accept(rec))
            return i;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    // This step comes before the search, so it also runs for a Locate that finds nothing.
    DoBeforeScroll();
    const int p = LocatePosition(keyFields, keyValues, options);
    if (p < 0)
        return false;
    SetCursor(p, gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
}

// Reads from the matching row while the cursor stays put. With no options passed, texts must match
// whole and in case. One result field gives its value, several give a list in the order asked, and
// no match gives an invalid variant.
QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    CheckActive();
    const int p = LocatePosition(keyFields, keyValues, {});
    if (p < 0)
        return {};
    TDataRecord *rec = Order()[p];
    const QList<TField *> results = FieldList(resultFields);
    for (TField *f : results)
        if (f->FieldKind() != fkData) {
            CalculateFields(rec);
            break;
        }
    if (results.size() == 1)
        return rec->Values()[results.first()->FSlot];
    QVariantList list;
    for (TField *f : results)
        list << rec->Values()[f->FSlot];
    return list;
}

// --- Copies ---

void TDataSet::LoadFromDataSet(TDataSet *source, TCopyOptions options)
{
    if (!source || source == this)
        DatabaseError(u"Ensemble de données source incorrect"_s, this);
    source->CheckActive();
    // The dataset is closed while its fields are replaced by ones modelled on the source's; the
    // Open below brings it back with them.
    if (options.Contains(cpStructure)) {
        Close();
        ClearFields();
        FFieldDefs.Clear();
        for (int i = 0; i < source->FieldCount(); ++i) {
            const TField *sf = source->Fields(i);
            auto field = CreateFieldOfType(sf->DataType(), sf->FieldName(), sf->Size());
            field->SetDisplayLabel(sf->DisplayLabel());
            field->SetDisplayWidth(sf->DisplayWidth());
            field->SetVisible(sf->Visible());
            field->SetRequired(sf->Required());
            field->SetAlignment(sf->Alignment());
            AddField(std::move(field));
        }
    }
    if (!FActive)
        Open();
    CheckBrowseMode();
    if (!options.Contains(cpAppend))
        EmptyTable();

    // Fields matched by name, once.
    std::vector<std::pair<TField *, TField *>> map;
    // Only the destination's data fields are filled, from source fields of the same name and of
    // any kind. A field without a partner keeps what Append gave it.
    for (auto &f : FFields)
        if (f->FieldKind() == fkData)
            if (TField *sf = source->FindField(f->FieldName()))
                map.emplace_back(f.get(), sf);

    source->CheckBrowseMode();
    // src->Value() reads the source's current row, so the loop has to move its real cursor. The
    // position is marked and both sides' controls are held off meanwhile.
    const TBookmark mark = source->GetBookmark();
    source->DisableControls();
    DisableControls();
    try {
        for (source->InternalFirst(); !source->FEof; source->InternalNext()) {
            Append();
            for (auto &[dest, src] : map) {
                // The value goes straight into the edit record's slot, not through SetValue as in
                // UpdateToDataSet, so FModified is set by hand. OnLoadField runs once the value is
                // in place and before Post.
                FEditRec->Values()[dest->FSlot] = dest->ToStorage(src->Value());
                FModified = true;
                if (OnLoadField)
                    OnLoadField(this, dest->FieldNo(), dest);
            }
            Post();
        }
    } catch (...) {
        // A half-filled row is dropped, and each DisableControls gets its EnableControls before
        // the error goes on.
        if (FState == dsInsert)
            Cancel();
        EnableControls();
        source->EnableControls();
        throw;
    }
    source->RestorePosition(mark);
    source->EnableControls();
    EnableControls();
    First();
    if (OnLoad)
        OnLoad(this);
}

// If the marked record no longer exists, the bookmark is invalid and the cursor goes to the first
// row.
void TDataSet::RestorePosition(TBookmark mark)
{
    if (BookmarkValid(mark)) {
        SetCursor(PositionOf(RecordById(mark)), gmCurrent);
        FBof = FEof = false;
    } else {
        InternalFirst();
    }
}

// Edits the destination row with the same key, or appends one. With keys 1, 2, 3 here and only 2
// there, 2 is updated and 1 and 3 are added. Destination rows without a counterpart are left
// alone.
void TDataSet::UpdateToDataSet(TDataSet *destination, const QString &keyFields)
{
    if (!destination || destination == this)
        DatabaseError(u"Ensemble de données destination incorrect"_s, this);
    CheckActive();
    destination->CheckActive();
    CheckBrowseMode();
    const QList<TField *> keys = FieldList(keyFields);
    std::vector<std::pair<TField *, TField *>> map;
    for (auto &f : FFields)
        if (TField *df = destination->FindField(f->FieldName());
            df && df->FieldKind() == fkData && !df->ReadOnly())
            map.emplace_back(df, f.get());

    const TBookmark mark = GetBookmark();
    DisableControls();
    destination->DisableControls();
    try {
        for (InternalFirst(); !FEof; InternalNext()) {
            QVariantList values;
            for (TField *k : keys)
                values << k->Value();
            const QVariant key = values.size() == 1 ? values.first() : QVariant(values);
            if (destination->Locate(keyFields, key))
                destination->Edit();
            else
                destination->Append();
            for (auto &[df, sf] : map)
                if (!(df->DataType() == ftAutoInc && sf->IsNull()))
                    df->SetValue(sf->Value());
            destination->Post();
        }
    } catch (...) {
        destination->Cancel();
        destination->EnableControls();
        EnableControls();
        throw;
    }
    destination->EnableControls();
    RestorePosition(mark);
    EnableControls();
}
