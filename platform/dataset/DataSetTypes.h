#pragma once

#include "base/EnumSet.h"
#include "base/Exception.h"
#include "base/PagesEnormes.h"

#include <QString>
#include <QVariant>
#include <vector>

class TDataSet;
class TField;
struct TDataRecord;

// Lists of records; a large one (a load's order, an index over it) is taken in huge pages.
using TRecordList = std::vector<TDataRecord *, PagesEnormes::TAllocateurGrand<TDataRecord *>>;

// An invalid (never set) and a null value are both "no value" for fields, indexes and filters.
inline bool IsNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Types of the values a field holds. Storage per type: strings and memos QString; blobs QByteArray;
// small/integer/word/auto-increment int; large integer qint64; boolean bool; float double;
// currency and BCD Currency; date, time and date-time a TDateTime (double day serial).
enum TFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftMemo,
    ftWideMemo,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBlob
};

enum TFieldKind { fkData, fkCalculated, fkLookup };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// dsFilter: a record is offered to the filter; dsCalcFields: calculated fields are being computed;
// dsOpening: between the before-open step and the dataset becoming active.
enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsOpening };

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TEnumSet<TLocateOption>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TEnumSet<TFilterOption>;

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };
using TIndexOptions = TEnumSet<TIndexOption>;

// What a failed post, edit or delete does next, as its error handler decides.
enum TDataAction { daFail, daAbort, daRetry };

// The events a dataset sends to its data sources and their links.
enum TDataEvent {
    deFieldChange,
    deRecordChange,
    deDataSetChange,
    deDataSetScroll,
    deLayoutChange,
    deUpdateRecord,
    deUpdateState,
    deCheckBrowseMode,
    deFocusControl
};

enum TGetMode { gmCurrent, gmNext, gmPrior };

// Options of LoadFromDataSet: cpStructure takes the source's field definitions (and fields);
// cpAppend keeps the rows already held.
enum TCopyOption { cpStructure, cpAppend };
using TCopyOptions = TEnumSet<TCopyOption>;

// A bookmark names a record for as long as it lives; 0 names none.
using TBookmark = qint64;

// Whether values of this type are held as text (string, wide string, memo, wide memo).
bool IsStringType(TFieldType type);
// Memos and blobs.
bool IsBlobType(TFieldType type);
bool IsIntegerType(TFieldType type); // small, integer, word, large integer, auto-increment
bool IsDateType(TFieldType type);    // date, time, date-time
// The type's name as messages show it ("String", "Integer", ...).
QString FieldTypeName(TFieldType type);

// Raises EDatabaseError with the text, prefixed by "<dataset name>: " when a named component is given.
[[noreturn]] void DatabaseError(const QString &message, const TDataSet *dataSet = nullptr);
