/*
 * Keeps a list of record pointers sorted on key values, so that records can be found by binary
 * search. Build sorts the whole list, Insert and Remove then keep it in order one record at a
 * time, and EqualRange, LowerBound and FindEqual search it. The searches rest on the same
 * comparison as the sort, so they are right only while FRows is built and the key values of listed
 * records stay as they were when sorted.
 */
#include "platform/dataset/MemIndex.h"

#include "base/Currency.h"

#include <algorithm>

namespace {

template<typename T>
int Cmp(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template<typename T>
T Get(const QVariant &v)
{
    // Stored values already have the type of their field; fall back on a conversion otherwise.
    if (v.metaType() == QMetaType::fromType<T>())
        return *static_cast<const T *>(v.constData());
    return v.value<T>();
}

} // namespace

TMemIndex::TMemIndex(const QString &name, const QString &fieldsText, TIndexOptions options,
                     const QList<TKey> &keys)
    : FName(name)
    , FFieldsText(fieldsText)
    , FOptions(options)
    , FKeys(keys)
{}

// The result is brought to -1, 0 or 1, so callers can negate it for descending keys. Values of
// type ftUnknown compare equal unless just one is null, which leaves their order to Id.
int TMemIndex::CompareValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive)
{
    const bool an = IsNullValue(a), bn = IsNullValue(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo: {
        const int c = QString::compare(Get<QString>(a), Get<QString>(b),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return Cmp(Get<int>(a), Get<int>(b));
    case ftLargeint:
        return Cmp(Get<qint64>(a), Get<qint64>(b));
    case ftBoolean:
        return Cmp(Get<bool>(a), Get<bool>(b));
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Cmp(Get<double>(a), Get<double>(b));
    case ftCurrency:
    case ftBCD:
        // The raw integers compare exactly, without passing through a double.
        return Cmp(Get<Currency>(a).Raw(), Get<Currency>(b).Raw());
    case ftBlob:
        return Cmp(Get<QByteArray>(a), Get<QByteArray>(b));
    case ftUnknown:
        break;
    }
    return 0;
}

int TMemIndex::CompareStored(const TStoredValue &a, const TStoredValue &b, TFieldType type,
                             bool caseInsensitive)
{
    // Two texts compare in place, as CompareValues would compare them (Latin-1 characters are their
    // own UTF-16 code units).
    if (a.IsText() && b.IsText() && IsStringType(type)) {
        const int c = QAnyStringView::compare(a.Text(), b.Text(),
                                              caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return CompareValues(a.Get(), b.Get(), type, caseInsensitive);
}

int TMemIndex::CompareKeys(const TDataRecord *a, const TDataRecord *b) const
{
    // The first differing key decides. Desc reverses nulls too, so they come last on a descending
    // key.
    for (const TKey &k : FKeys) {
        int c = CompareStored(a->Values()[k.Slot], b->Values()[k.Slot], k.Type, k.CaseIns);
        if (c)
            return k.Desc ? -c : c;
    }
    return 0;
}

int TMemIndex::CompareKey(const TDataRecord *record, const QVariantList &values) const
{
    // Fewer values than keys compare on the leading keys alone, so records that differ only in
    // later keys count as equal, which EqualRange relies on.
    const int n = std::min<int>(values.size(), FKeys.size());
    for (int i = 0; i < n; ++i) {
        const TKey &k = FKeys[i];
        int c = CompareValues(record->Values()[k.Slot].Get(), values[i], k.Type, k.CaseIns);
        if (c)
            return k.Desc ? -c : c;
    }
    return 0;
}

bool TMemIndex::Less(const TDataRecord *a, const TDataRecord *b) const
{
    const int c = CompareKeys(a, b);
    // As long as Ids are distinct, the tie-break gives each record one exact place, which Find
    // needs.
    return c != 0 ? c < 0 : a->Id < b->Id;
}

void TMemIndex::Build(const TRecordList &records) const
{
    FRows = records;
    // Rows read in key order (a table read by its primary key) are left as they are: Less is a total
    // order, so sorting them would give the same list.
    const auto less = [this](const TDataRecord *a, const TDataRecord *b) { return Less(a, b); };
    if (!std::is_sorted(FRows.begin(), FRows.end(), less))
        std::sort(FRows.begin(), FRows.end(), less);
    FDirty = false;
}

int TMemIndex::Find(const TDataRecord *record) const
{
    auto it = std::lower_bound(FRows.begin(), FRows.end(), record,
                               [this](const TDataRecord *a, const TDataRecord *b) { return Less(a, b); });
    return (it != FRows.end() && *it == record) ? int(it - FRows.begin()) : -1;
}

void TMemIndex::Insert(TDataRecord *record)
{
    auto it = std::upper_bound(FRows.begin(), FRows.end(), record,
                               [this](const TDataRecord *a, const TDataRecord *b) { return Less(a, b); });
    FRows.insert(it, record);
}

void TMemIndex::Remove(TDataRecord *record)
{
    // The binary search needs the key values the record was sorted with. If they have changed it
    // may miss, and the scan by pointer still removes the record.
    const int p = Find(record);
    if (p >= 0)
        FRows.erase(FRows.begin() + p);
    else
        FRows.erase(std::remove(FRows.begin(), FRows.end(), record), FRows.end());
}

bool TMemIndex::KeyDiffers(const TDataRecord *a, const TDataRecord *b) const
{
    // Compares with case even on an index that ignores it, so Paris and PARIS differ here.
    for (const TKey &k : FKeys)
        if (CompareStored(a->Values()[k.Slot], b->Values()[k.Slot], k.Type, false) != 0)
            return true;
    return false;
}

const TDataRecord *TMemIndex::FindEqual(const TDataRecord *candidate, const TDataRecord *self) const
{
    QVariantList values;
    for (const TKey &k : FKeys) {
        if (candidate->Values()[k.Slot].IsNull())
            return nullptr;
        values << candidate->Values()[k.Slot].Get();
    }
    int lo, hi;
    EqualRange(values, lo, hi);
    // The range may hold self, and the Id test also passes over a separate copy of it with the
    // same Id.
    for (int i = lo; i < hi; ++i)
        if (FRows[i] != self && FRows[i]->Id != (self ? self->Id : -1))
            return FRows[i];
    return nullptr;
}

void TMemIndex::EqualRange(const QVariantList &values, int &lo, int &hi) const
{
    auto first = std::lower_bound(
        FRows.begin(), FRows.end(), values,
        [this](const TDataRecord *r, const QVariantList &v) { return CompareKey(r, v) < 0; });
    // Searches from first on, since the end cannot lie before it. With ascending leading keys 1,
    // 3, 3, 5, the value 3 gives [1, 3) and 4 gives the empty range [3, 3).
    auto last =
        std::upper_bound(first, FRows.end(), values, [this](const QVariantList &v, const TDataRecord *r) {
            return CompareKey(r, v) > 0;
        });
    lo = int(first - FRows.begin());
    hi = int(last - FRows.begin());
}

int TMemIndex::LowerBound(const QVariantList &values) const
{
    auto first = std::lower_bound(
        FRows.begin(), FRows.end(), values,
        [this](const TDataRecord *r, const QVariantList &v) { return CompareKey(r, v) < 0; });
    // Equals the number of rows when all of them lie below the values.
    return int(first - FRows.begin());
}

bool TMemIndex::LeadingFieldsAre(const QList<TField *> &fields) const
{
    if (fields.size() > FKeys.size())
        return false;
    // A case-insensitive key does not qualify, because its equal range may hold texts that differ
    // in case. The direction of the key is not tested.
    for (int i = 0; i < fields.size(); ++i)
        if (FKeys[i].Field != fields[i] || FKeys[i].CaseIns)
            return false;
    return true;
}

bool TMemIndex::Uses(const TField *field) const
{
    for (const TKey &k : FKeys)
        if (k.Field == field)
            return true;
    return false;
}
