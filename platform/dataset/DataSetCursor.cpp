// The dataset's orders and cursor: records stored in each order, the visibility rules (ranges and
// filters), navigation, bookmarks and the values of records by position.

#include "platform/dataset/DataSet.h"

#include "platform/dataset/DataSetInterne.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/FilterExpression.h"
#include "platform/dataset/MemIndex.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace DataSetInterne;

// --- Storage and orders ---

TDataRecord *TDataSet::RecordById(TBookmark id) const
{
    // Either list chosen here is sorted by id, which the binary search depends on.
    const auto &byId = FById.empty() ? FNatural : FById;
    auto it = std::lower_bound(byId.begin(), byId.end(), id,
                               [](const TDataRecord *r, TBookmark v) { return r->Id < v; });
    // The search stops on the first id not below the one sought, so this equality test is what
    // rejects a missing record: with ids 1, 2 and 5, looking for 3 stops on 5 and gives null.
    return (it != byId.end() && (*it)->Id == id) ? *it : nullptr;
}

// Null means that the natural order applies, whether no index is chosen or indexes are switched
// off.
TMemIndex *TDataSet::CurrentIndex() const
{
    return FEnableIndexes ? FCurrentIndex : nullptr;
}

// Indexes are built on demand. A dirty one is skipped when records are stored, changed or removed,
// then rebuilt whole from FNatural the first time its order is needed.
void TDataSet::EnsureIndexBuilt(TMemIndex *index) const
{
    if (index->Dirty())
        index->Build(FNatural);
}

// Positions in this list are the ones FCurPos counts in. It is the live list, not a copy, so
// storing, removing or re-keying a record changes what a position refers to.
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
    // With FCurPos at 10 this tries 10, 11, 9, 12 and 8 before the full scan. The bounds test also
    // covers a cursor at -1.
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
    // The copy has to be taken before the insertion below, while FNatural is still in id order.
    if (FById.empty() && inside)
        FById = FNatural;
    // Adding at the end keeps FById sorted only if the new record's id is higher than those
    // already stored; the searches by id rely on that.
    if (!FById.empty())
        FById.push_back(record);
    // A position outside the list means append: with 5 records, 2 inserts before the third one,
    // while -1 or 5 adds at the end.
    if (inside)
        FNatural.insert(FNatural.begin() + naturalPosition, record);
    else
        FNatural.push_back(record);
    FRegistre->Ajouter(record);
    if (FEnableIndexes) {
        // A dirty index needs no insertion, since its next build reads the record from FNatural.
        for (auto &idx : FIndexes)
            if (!idx->Dirty())
                idx->Insert(record);
        if (FSortIndex && !FSortIndex->Dirty())
            FSortIndex->Insert(record);
    }
    FVisibleValid = false;
}

// The values are copied into the existing record, which keeps its address and its id, so the
// cursor and bookmarks still refer to it. The values record is only read and remains the caller's
// to free.
void TDataSet::UpdateStoredRecord(TDataRecord *record, TDataRecord *values)
{
    // An index whose key changes gives up the record while the old key is still in place and takes
    // it back once the new one is written. Indexes with an unchanged key are left alone.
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
    // This has to come before the copy, which overwrites the old values it is given.
    LoseTexts(record, values);
    for (int i = 0; i < FSlotCount; ++i)
        record->Values()[i] = values->Values()[i];
    for (TMemIndex *idx : moved)
        idx->Insert(record);
    FVisibleValid = false;
}

// The record is taken out of the lists first and freed afterwards, because the searches still read
// its id and its keys. The cursor is not moved here, so a caller that removes the cursor's record
// has to place it again.
void TDataSet::RemoveStoredRecord(TDataRecord *record)
{
    if (!FById.empty()) {
        auto it = std::lower_bound(FById.begin(), FById.end(), record->Id,
                                   [](const TDataRecord *r, TBookmark v) { return r->Id < v; });
        if (it != FById.end() && *it == record)
            FById.erase(it);
    }
    const int nat = [&] {
        // The shortcut is limited to the natural order: under an index, FCurPos counts in the
        // index's order and says nothing about a place in FNatural.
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
    LoseTexts(record);
    FreeRecord(record);
    FVisibleValid = false;
    CompactTexts();
}

// This only checks and stores nothing, so it has to run before the candidate's values are written.
// With indexes switched off, no uniqueness is enforced.
void TDataSet::CheckUniqueKeys(const TDataRecord *candidate, const TDataRecord *self) const
{
    if (!FEnableIndexes)
        return;
    for (auto &idx : FIndexes) {
        if (!idx->Options().Contains(ixUnique) && !idx->Options().Contains(ixPrimary))
            continue;
        // A dirty index is built first, so that the search covers the records stored since its
        // last build.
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
    // True when records have to be tested one by one. A range held by an index is left out,
    // because GetBounds already narrows the positions to it. An empty range does count: GetBounds
    // leaves the full bounds for it, and Accept refuses every record.
    return (FRangeActive && (FRangeEmpty || !FRangeByIndex)) ||
           (FFiltered && (FFilterExpr || OnFilterRecord));
}

// The bounds are half-open: lo is included, hi is not.
void TDataSet::GetBounds(int &lo, int &hi)
{
    const auto &order = Order();
    lo = 0;
    hi = int(order.size());
    if (FRangeActive && FRangeByIndex && !FRangeEmpty) {
        // Order() above has already rebuilt this index if it was dirty, so the range is searched
        // in current rows.
        TMemIndex *idx = CurrentIndex();
        idx->EqualRange(FRangeValues, lo, hi);
    }
}

// The tests run in sequence: range, filter expression, then the filter event, which sees only
// records the expression let through. A range held by an index is not tested here, so callers have
// to combine this with GetBounds.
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
    // A filter handler that navigates the dataset comes back here. Accepting the record at once
    // stops the filter from calling itself without end.
    if (FInFilter)
        return true;
    // The filter may read calculated fields, so they are filled in before it runs.
    if (FHasCalcFields)
        CalculateFields(record);
    // In the dsFilter state, ActiveRecord returns FContextRec, so the expression and the handler
    // read the record under test while the cursor stays where it is.
    TTempState temp(FState, FContextRec, dsFilter, record);
    FInFilter = true;
    bool accept = true;
    try {
        if (FFilterExpr)
            accept = FFilterExpr->Evaluate();
        if (accept && OnFilterRecord)
            OnFilterRecord(this, accept);
    } catch (...) {
        // Left set after an exception, the flag would make every later call skip the filter.
        FInFilter = false;
        throw;
    }
    FInFilter = false;
    return accept;
}

// The starting position is itself a candidate, so a step forward passes FCurPos + 1. A start below
// the range is raised to lo; one at hi or beyond gives -1.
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

// The mirror of NextVisible: a start beyond the range is lowered to hi - 1, and one below lo gives
// -1.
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

// A negative position leaves the cursor on no record. Any other must be valid in Order(), as it is
// not checked here. FBof and FEof are left to the caller.
void TDataSet::SetCursor(int position, TGetMode mode)
{
    if (position < 0) {
        FCurPos = -1;
        FCurRec = nullptr;
        return;
    }
    FCurPos = position;
    FCurRec = Order()[position];
    // Calculated fields come first, so that RecordFetched finds the record complete.
    CalculateFields(FCurRec);
    RecordFetched(mode);
}

// Keeps the preferred record if it is still visible; otherwise takes the first visible one from
// the fallback position on, then the nearest before it. With a fallback of 4 and visible positions
// 1 and 3, the forward search fails and the backward one gives 3.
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
    // Both flags are set together only when no record is visible.
    FBof = FEof = p < 0;
}

// A blank text leaves no expression, so an active filter then depends on OnFilterRecord alone.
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
        // The cursor's record may not pass the new filter, so the pass starts again from the first
        // visible record.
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
        // The options are given to the expression when it is built, so changing them requires a
        // new one.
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
    // The search starts from the end of the whole order; PriorVisible brings it down to the end of
    // the range.
    const int p = PriorVisible(int(Order().size()) - 1);
    SetCursor(p, gmCurrent);
    FEof = true;
    FBof = p < 0;
}

// At the end, only FEof changes and the cursor stays on the last visible record. With visible
// positions 2 and 5 and the cursor on 5, FCurPos remains 5 and false is returned.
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

// Empty here; SetCursor and the direct path of Next call it once the cursor stands on its new
// record.
void TDataSet::RecordFetched(TGetMode) {}

// The steps keep a fixed order: browse mode is checked before anything is announced, the cursor
// moves between the two scroll events, and the data sources are told before the second one.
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

// Returns the signed number of steps really made. From the third visible record, MoveBy(-5)
// returns -2 and sets FBof; from the last but one, MoveBy(5) returns 1 and sets FEof.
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
    // The sources receive the address of a local variable, so the distance has to be read during
    // the call.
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
            // Position and record change together, as in SetCursor. Calculation is left out
            // because this path requires that there be no calculated field.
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

// This is about visible records: a filter that hides them all makes the dataset empty. An
// insertion under way counts as a record.
bool TDataSet::IsEmpty()
{
    CheckActive();
    return FCurRec == nullptr && FState != dsInsert;
}

// Without a rule the bounds are enough: 3 and 8 give 5 records. With one, each call tests every
// record within the bounds.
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

// The number starts at 1 and counts visible records only; 0 means no current record or an
// insertion. With lo at 3 and no other rule, position 5 is record 3.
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

// A number outside the visible records is ignored, with no scroll event and no move.
void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    const auto &visible = VisibleRecords();
    if (recNo < 1 || recNo > int(visible.size()))
        return;
    TDataRecord *target = visible[recNo - 1];
    DoBeforeScroll();
    // The number counts visible records while the cursor counts in the whole order, hence the
    // conversion: with visible positions 0, 4 and 7, record 2 is at position 4.
    SetCursor(PositionOf(target), gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// The list is cached until FVisibleValid is cleared, so whatever changes the records, their order
// or the rules has to clear that flag.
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

// An unknown record number or an unbound field gives an invalid variant. The cursor does not move.
QVariant TDataSet::RecordValue(int recNo, const TField *field)
{
    CheckActive();
    const auto &visible = VisibleRecords();
    if (recNo < 1 || recNo > int(visible.size()) || field->FSlot < 0)
        return {};
    TDataRecord *rec = visible[recNo - 1];
    // The record being edited is read from its edit copy, so that values not yet posted show.
    if (rec == FCurRec && FState == dsEdit)
        rec = FEditRec;
    else if (field->FFieldKind != fkData)
        CalculateFields(rec);
    return rec->Values()[field->FSlot];
}

QString TDataSet::RecordText(int recNo, const TField *field, bool displayText)
{
    CheckActive();
    const auto &visible = VisibleRecords();
    if (recNo < 1 || recNo > int(visible.size()) || field->FSlot < 0)
        return {};
    TDataRecord *rec = visible[recNo - 1];
    // The cursor's record, edited or not, is what the field reads already. While inserting, the
    // cursor's record is the one the new record goes before, and reads as any other.
    if (rec == FCurRec && (FState == dsBrowse || FState == dsEdit))
        return field->GetText(displayText);
    if (FHasCalcFields)
        CalculateFields(rec);
    // GetText reads the active record, so this record is made active for the time of the call.
    TTempState temp(FState, FContextRec, dsFilter, rec);
    return field->GetText(displayText);
}

// --- Bookmarks ---

TBookmark TDataSet::GetBookmark() const
{
    return (FCurRec && FState != dsInsert) ? FCurRec->Id : 0;
}

// A bookmark is valid only if its record is both stored and visible: one hidden by the filter or
// outside the range is refused.
bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    TDataRecord *rec = RecordById(bookmark);
    if (!rec)
        return false;
    // GetBounds and Accept are not const, since testing a record switches the dataset's state for
    // a moment.
    auto *self = const_cast<TDataSet *>(this);
    int lo, hi;
    self->GetBounds(lo, hi);
    const int p = PositionOf(rec);
    return p >= lo && p < hi && self->Accept(rec);
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckBrowseMode();
    // Checked before the first scroll event, so a refused bookmark leaves the cursor in place.
    if (!BookmarkValid(bookmark))
        DatabaseError(u"Enregistrement non trouvé"_s, this);
    DoBeforeScroll();
    SetCursor(PositionOf(RecordById(bookmark)), gmCurrent);
    FBof = FEof = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
}

// Compares places in the current order, not ids: if an index puts id 7 at position 0 and id 3 at
// position 4, comparing 7 with 3 gives -1. An id no longer stored has position -1 and comes before
// those found.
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

// Counts every record of the current order, hidden ones included, unlike RecordCount. The methods
// taking a position use this same numbering.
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

// Reads the stored value as it stands, without the calculation or the pending edit that
// RecordValue takes into account.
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

// Changes a stored record directly, without going through the edit state or OnValidate.
void TDataSet::SetRecordValueAt(int position, const TField *field, const QVariant &value)
{
    const auto &order = Order();
    if (position < 0 || position >= int(order.size()) || field->FSlot < 0)
        return;
    TDataRecord *rec = order[position];
    // UpdateStoredRecord compares keys and then copies every slot, so it needs a complete record
    // and not just the changed value.
    TDataRecord *copy = NewRecord();
    for (int i = 0; i < FSlotCount; ++i)
        copy->Values()[i] = rec->Values()[i];
    copy->Values()[field->FSlot] = field->ToStorage(value);
    UpdateStoredRecord(rec, copy);
    FreeRecord(copy);
    CompactTexts();
    // The cursor keeps its record (its position may change); no new fetch, which could recurse
    // into the loader that is completing this record.
    if (rec == FCurRec) {
        FCurPos = PositionOf(rec);
        CalculateFields(rec);
    }
}

void TDataSet::RefreshCurrentRecord()
{
    // Nothing is read again here: the calculated fields are redone and the sources told.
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
    // The state is tested again because the event before the refresh may have closed the dataset;
    // the same holds after the second event.
    if (FActive)
        ResyncCursor(FCurRec, FCurPos < 0 ? 0 : FCurPos);
    DoAfterRefresh();
    if (FActive)
        DataEvent(deDataSetChange);
}
