/*
 * Implements dataset columns: conversions between variants and the stored form of each field type,
 * and the reads and writes a field makes on its dataset's records. A write goes through SetValue,
 * which converts the value with ToStorage before handing it to the dataset's WriteField. A read
 * takes the value straight from the cursor's record while browsing, and otherwise asks the dataset
 * through GetFieldData; the typed getters then convert what Value returned. Null reads as zero,
 * false or empty text, so a caller that must tell them apart asks IsNull. Text that cannot be
 * parsed raises EConvertError, while a number out of range is reported as a database error naming
 * the field.
 */
#include "platform/dataset/Field.h"

#include "base/Conversions.h"
#include "base/FormatSettings.h"
#include "base/Rounding.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/MemIndex.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

// --- Type helpers ---

bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo;
}

// Memos count both as blobs and as strings, so this test does not mean raw bytes; code that needs
// raw bytes compares with ftBlob itself.
bool IsBlobType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo || type == ftBlob;
}

bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint ||
           type == ftAutoInc;
}

// The three types share one stored form, a double with the day in the whole part and the time in
// the fraction, which lets the getters treat them alike.
bool IsDateType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

QString FieldTypeName(TFieldType type)
{
    // Without a default label, a compiler that checks enum switches can point out a type added
    // without a name. ftUnknown leaves the switch for the final return.
    switch (type) {
    case ftString:
        return u"String"_s;
    case ftWideString:
        return u"WideString"_s;
    case ftMemo:
        return u"Memo"_s;
    case ftWideMemo:
        return u"WideMemo"_s;
    case ftSmallint:
        return u"SmallInt"_s;
    case ftInteger:
        return u"Integer"_s;
    case ftWord:
        return u"Word"_s;
    case ftLargeint:
        return u"LargeInt"_s;
    case ftAutoInc:
        return u"AutoInc"_s;
    case ftBoolean:
        return u"Boolean"_s;
    case ftFloat:
        return u"Float"_s;
    case ftCurrency:
        return u"Currency"_s;
    case ftBCD:
        return u"BCD"_s;
    case ftDate:
        return u"Date"_s;
    case ftTime:
        return u"Time"_s;
    case ftDateTime:
        return u"DateTime"_s;
    case ftBlob:
        return u"Blob"_s;
    case ftUnknown:
        break;
    }
    return u"Unknown"_s;
}

// Always throws, and callers count on it: after a failed check they go on to use the dataset with
// no return in between. The dataset may be null or unnamed, in which case the message goes without
// a prefix.
void DatabaseError(const QString &message, const TDataSet *dataSet)
{
    if (dataSet && !dataSet->Name().isEmpty())
        throw EDatabaseError(dataSet->Name() + u": "_s + message);
    throw EDatabaseError(message);
}

// --- Conversions ---

namespace FieldConvert {

QString FloatToText(double value)
{
    return Conversions::FloatToStr(value);
}

double TextToFloat(const QString &text)
{
    // The settings' decimal separator, or "." as stores and programs write it.
    double v = 0;
    if (Conversions::TryStrToFloat(text, v))
        return v;
    QString dotted = text;
    dotted.replace(u'.', FormatSettings().DecimalSeparator);
    // With "," as separator, "1.5" refused by the first parse is retried as "1,5". A text that
    // already holds the separator is not retried: "1.234,5" would turn into "1,234,5", where the
    // point's meaning is lost.
    if (!text.contains(FormatSettings().DecimalSeparator) && Conversions::TryStrToFloat(dotted, v))
        return v;
    throw EConvertError(u"'%1' n'est pas une valeur en virgule flottante correcte"_s.arg(text));
}

qint64 TextToInteger(const QString &text)
{
    return Conversions::StrToInt64(text.trimmed());
}

bool TextToBoolean(const QString &text)
{
    // Case and surrounding spaces do not matter. "-1" is accepted because true converts to -1 as a
    // number in this file. Anything else raises, including an empty text and "2", although the
    // number 2 converts to true in ToStorage.
    const QString t = text.trimmed().toUpper();
    if (t == u"TRUE"_s || t == u"VRAI"_s || t == u"1"_s || t == u"-1"_s || t == u"T"_s || t == u"V"_s ||
        t == u"Y"_s || t == u"YES"_s || t == u"OUI"_s)
        return true;
    if (t == u"FALSE"_s || t == u"FAUX"_s || t == u"0"_s || t == u"F"_s || t == u"N"_s || t == u"NO"_s ||
        t == u"NON"_s)
        return false;
    throw EConvertError(u"'%1' n'est pas une valeur booléenne correcte"_s.arg(text));
}

TDateTime TextToDateTime(const QString &text, TFieldType type)
{
    // Groups 1 to 3 are day, month and year; groups 4 to 6 are hours, minutes and optional
    // seconds. The expression is static so that it is built once and not for each text converted.
    static const QRegularExpression re(
        u"^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{2,4}))?\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"_s);
    const auto m = re.match(text);
    TDateTime date = 0, time = 0;
    // Both halves of the pattern are optional, so a blank text matches too; at least a date or a
    // time must have been captured.
    bool ok = m.hasMatch() && (m.capturedLength(1) > 0 || m.capturedLength(4) > 0);
    if (ok && m.capturedLength(1) > 0) {
        int year = m.captured(3).toInt();
        // One or two digits of year are placed in a century: 49 gives 2049 and 50 gives 1950.
        // Longer years are taken as written.
        if (m.capturedLength(3) <= 2)
            year += year < 50 ? 2000 : 1900;
        // The text has the day first, the encoder takes the year first, hence the reversed groups.
        // An impossible date such as 31/02/2024 matches the pattern and is left for the encoder to
        // refuse.
        ok = DateSerial::TryEncodeDate(year, m.captured(2).toInt(), m.captured(1).toInt(), date);
    }
    // Absent seconds are an empty capture, which toInt turns into 0. With no time at all, time
    // keeps its 0 and the result is midnight.
    if (ok && m.capturedLength(4) > 0)
        ok = DateSerial::TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), 0,
                                       time);
    if (!ok) {
        // The type only chooses the word in the message; the same texts are accepted for all three
        // types, and ToStorage afterwards drops the part a date or time field does not keep.
        const QString what = type == ftTime ? u"heure"_s : type == ftDate ? u"date"_s : u"date et heure"_s;
        throw EConvertError(u"'%1' n'est pas une %2 correcte"_s.arg(text, what));
    }
    return DateSerial::Compose(date, time);
}

QString DateTimeToText(TDateTime value, TFieldType type)
{
    if (type == ftDate)
        return Conversions::DateToStr(value);
    if (type == ftTime)
        return Conversions::FormatDateTime(u"tt"_s, value);
    return Conversions::DateTimeToStr(value);
}

namespace {

// Fractions are rounded, not cut: 2.7 gives 3, and a half goes to the even neighbour, so 2.5 gives
// 2 and 3.5 gives 4. Byte arrays are read as Latin-1 digits, not as binary numbers. Nulls are
// expected to have been filtered out by the caller, as ToStorage does.
qint64 VariantToInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.value<int>();
    case QMetaType::LongLong:
        return value.value<qlonglong>();
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return Rounding::HalfEven(value.toDouble());
    case QMetaType::QString:
        return TextToInteger(value.toString());
    case QMetaType::QByteArray:
        return TextToInteger(QString::fromLatin1(value.toByteArray()));
    default:
        // Currency is not a built-in Qt type, so it has no constant usable as a case label and is
        // recognised by its metatype here.
        if (value.metaType() == QMetaType::fromType<Currency>())
            return Rounding::HalfEven(value.value<Currency>().ToDouble());
        if (value.canConvert<qint64>())
            return value.toLongLong();
    }
    throw EConvertError(u"Conversion impossible en entier"_s);
}

// Qt dates and times become day serials here, which is how ToStorage takes them for date fields as
// well as for float fields. True gives -1, as in VariantToInteger.
double VariantToFloat(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
        return value.value<double>();
    case QMetaType::Int:
        return value.value<int>();
    case QMetaType::LongLong:
        return double(value.value<qlonglong>());
    case QMetaType::QString:
        return TextToFloat(value.toString());
    case QMetaType::QDate:
        return DateSerial::FromQDate(value.toDate());
    case QMetaType::QDateTime:
        return DateSerial::FromQDateTime(value.toDateTime());
    case QMetaType::QTime:
        return DateSerial::FromQTime(value.toTime());
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    default:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return value.value<Currency>().ToDouble();
        if (value.canConvert<double>())
            return value.toDouble();
    }
    throw EConvertError(u"Conversion impossible en nombre"_s);
}

// Both bounds are allowed values. The ERangeError raised here is what TField::ToStorage catches to
// add the field's name.
void VerifierLimites(qint64 v, qint64 lo, qint64 hi)
{
    if (v < lo || v > hi)
        throw ERangeError(
            u"%1 n'est pas une valeur correcte. Les valeurs autorisées vont de %2 à %3"_s.arg(v).arg(lo).arg(
                hi));
}

// Floats and dates are written in the program's own formats instead of QVariant's. Booleans give
// True or False, words that TextToBoolean reads back. Integers and texts take the default branch.
QString VariantToText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    case QMetaType::QDate:
        return DateTimeToText(DateSerial::FromQDate(value.toDate()), ftDate);
    case QMetaType::QDateTime:
        return DateTimeToText(DateSerial::FromQDateTime(value.toDateTime()), ftDateTime);
    default:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return value.value<Currency>().ToString();
        return value.toString();
    }
}

} // namespace

QVariant ToStorage(const QVariant &value, TFieldType type)
{
    // Values already of the stored type, as stores hand them over row after row, are kept as they are.
    if (IsStored(value, type))
        return value;
    // An invalid variant and a typed null both become the invalid variant, so null has a single
    // form whatever the field type.
    if (!value.isValid() || value.isNull())
        return {};
    const int typeValeur = value.typeId();
    // Shortcut for stores that hand booleans over as 64-bit integers: the number is read in place.
    // The general boolean case below would give the same answer by way of a double.
    if (typeValeur == QMetaType::LongLong && type == ftBoolean)
        return QVariant(*static_cast<const qlonglong *>(value.constData()) != 0);
    switch (type) {
    case ftString:
    case ftWideString:
    case ftMemo:
    case ftWideMemo:
        return VariantToText(value);
    case ftBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return value;
        // Text goes into a blob as Latin-1, matching the way GetAsString reads a blob back;
        // characters outside Latin-1 do not survive.
        return QVariant(VariantToText(value).toLatin1());
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc: {
        // The value is converted on 64 bits and checked before it is narrowed. For ftSmallint,
        // 70000 therefore raises instead of wrapping round to 4464. All four types are then stored
        // as a plain int.
        const qint64 v = VariantToInteger(value);
        const qint64 lo = type == ftSmallint ? -32768 : type == ftWord ? 0 : std::numeric_limits<int>::min();
        const qint64 hi = type == ftSmallint ? 32767
                          : type == ftWord   ? 65535
                                             : std::numeric_limits<int>::max();
        VerifierLimites(v, lo, hi);
        return QVariant(int(v));
    }
    case ftLargeint:
        return QVariant(VariantToInteger(value));
    case ftBoolean:
        switch (value.typeId()) {
        case QMetaType::Bool:
            return value;
        case QMetaType::QString:
            return QVariant(TextToBoolean(value.toString()));
        default:
            // Any number other than zero is true, so both 1 and -1 qualify.
            return QVariant(VariantToFloat(value) != 0);
        }
    case ftFloat:
        return QVariant(VariantToFloat(value));
    case ftCurrency:
    case ftBCD:
        if (value.metaType() == QMetaType::fromType<Currency>())
            return value;
        if (value.typeId() == QMetaType::QString)
            return QVariant::fromValue(Currency::FromDouble(TextToFloat(value.toString())));
        // Integers are scaled without passing through a double, which holds only 53 significant
        // bits and would round large amounts. For example 12 becomes the raw value 120000.
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            // Ten-thousandths on 64 bits: the integer part must stay within the currency range.
            constexpr qint64 limite = std::numeric_limits<qint64>::max() / Currency::Scale;
            const qint64 v = value.toLongLong();
            VerifierLimites(v, -limite, limite);
            return QVariant::fromValue(Currency::FromRaw(v * Currency::Scale));
        }
        return QVariant::fromValue(Currency::FromDouble(VariantToFloat(value)));
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Texts must be parsed as dates here, since VariantToFloat would read them as plain
        // numbers.
        double v = value.typeId() == QMetaType::QString ? TextToDateTime(value.toString(), type)
                                                        : VariantToFloat(value);
        // A serial of 45000.75 is kept as 45000 by a date field, as 0.75 by a time field, and
        // whole by a date-time field. IsStored does not accept doubles for ftTime, so each time
        // value passes here and loses its day.
        if (type == ftDate)
            v = DateSerial::DateOf(v);
        else if (type == ftTime)
            v = DateSerial::TimeOf(v);
        return QVariant(v);
    }
    case ftUnknown:
        break;
    }
    return value;
}

} // namespace FieldConvert

// --- TField ---

TField::TField(TFieldType type, const QString &fieldName, int size)
    : FFieldName(fieldName)
    , FDataType(type)
    , FSize(size)
{
    // Numbers line up on the right; every other type, dates and booleans included, keeps the left
    // alignment of the member's initialiser.
    if (IsIntegerType(type) || type == ftFloat || type == ftCurrency || type == ftBCD)
        FAlignment = taRightJustify;
}

TField::~TField() = default;

QString TField::ClassName() const
{
    return u"TField"_s;
}

void TField::SetFieldName(const QString &name)
{
    // The name is fixed while the dataset is open. Once it changes, the dataset's field map has to
    // be rebuilt, or it would still be keyed by the old name.
    if (FDataSet && FDataSet->Active())
        DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données ouvert"_s,
                      FDataSet);
    FFieldName = name;
    if (FDataSet)
        FDataSet->RebuildFieldMap();
}

// Allowed while the dataset is open. The dataset's FFieldFacts are marked invalid so that nothing
// gathered from the previous setting is relied on; SetDefaultExpression and AssignProperties do
// the same.
void TField::SetRequired(bool required)
{
    FRequired = required;
    if (FDataSet)
        FDataSet->FFieldFacts.Valid = false;
}

void TField::SetDefaultExpression(const QString &expression)
{
    FDefaultExpression = expression;
    if (FDataSet)
        FDataSet->FFieldFacts.Valid = false;
}

void TField::SetFieldKind(TFieldKind kind)
{
    if (FDataSet && FDataSet->Active())
        DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données ouvert"_s,
                      FDataSet);
    FFieldKind = kind;
}

void TField::SetSize(int size)
{
    if (FDataSet && FDataSet->Active())
        DatabaseError(u"Impossible d'effectuer cette opération sur un ensemble de données ouvert"_s,
                      FDataSet);
    FSize = size;
}

// A width of zero or less counts as not set. A string field then uses its size, or 20 without one;
// the other types have fixed widths, such as 10 characters for dd/mm/yyyy and 5 for False.
int TField::DisplayWidth() const
{
    if (FDisplayWidth > 0)
        return FDisplayWidth;
    switch (FDataType) {
    case ftString:
    case ftWideString:
        return FSize > 0 ? FSize : 20;
    case ftMemo:
    case ftWideMemo:
    case ftBlob:
        return 10;
    case ftBoolean:
        return 5;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    case ftDateTime:
        return 18;
    case ftSmallint:
        return 6;
    case ftWord:
        return 5;
    case ftLargeint:
        return 15;
    default:
        return 10;
    }
}

// The layout event is sent even when the flag keeps its value, so repeated calls each make the
// observers refresh.
void TField::SetVisible(bool visible)
{
    FVisible = visible;
    if (FDataSet)
        FDataSet->DataEvent(deLayoutChange);
}

// The position is not stored but searched for on each call, so avoid calling this inside a loop
// over the fields. A field without a dataset gives -1.
int TField::Index() const
{
    if (!FDataSet)
        return -1;
    for (int i = 0; i < FDataSet->FieldCount(); ++i)
        if (FDataSet->Fields(i) == this)
            return i;
    return -1;
}

void TField::SetIndex(int index)
{
    if (FDataSet)
        FDataSet->MoveField(this, index);
}

// A field is not a component, so its dataset registers with the lookup dataset on its behalf.
// Passing null only clears the link.
void TField::SetLookupDataSet(TDataSet *dataSet)
{
    FLookupDataSet = dataSet;
    if (FDataSet && dataSet)
        FDataSet->FreeNotification(dataSet);
}

// The data type, field number and record slot are left alone, since they belong to this field's
// class and to its place in its own dataset. Members are copied directly, without the setters'
// checks, map rebuild or layout event. A new property of TField has to be added to this list.
void TField::AssignProperties(const TField &source)
{
    FFieldName = source.FFieldName;
    FFieldKind = source.FFieldKind;
    FSize = source.FSize;
    FDisplayLabel = source.FDisplayLabel;
    FDisplayWidth = source.FDisplayWidth;
    FAlignment = source.FAlignment;
    FRequired = source.FRequired;
    FReadOnly = source.FReadOnly;
    FVisible = source.FVisible;
    FTag = source.FTag;
    FDefaultExpression = source.FDefaultExpression;
    if (FDataSet)
        FDataSet->FFieldFacts.Valid = false;
    FLookupDataSet = source.FLookupDataSet;
    FKeyFields = source.FKeyFields;
    FLookupKeyFields = source.FLookupKeyFields;
    FLookupResultField = source.FLookupResultField;
    FLookupCache = source.FLookupCache;
    OnChange = source.OnChange;
    OnValidate = source.OnValidate;
    OnGetText = source.OnGetText;
    OnSetText = source.OnSetText;
}

QVariant TField::Value() const
{
    // Browsing, the most common case of all (a scan reads every field of every record), reads the
    // cursor's record here, without the dataset's call, unless the dataset reads its own way.
    if (FDataSet && FDataSet->FState == dsBrowse && FDataSet->FDirectBrowsing && !FValidating) {
        const TDataRecord *rec = FDataSet->FCurRec;
        return rec ? rec->Values()[FSlot].Get() : QVariant();
    }
    if (FValidating)
        return *FValidating;
    if (!FDataSet)
        DatabaseError(u"Le champ '%1' n'a pas d'ensemble de données"_s.arg(FFieldName));
    // In every other state the dataset decides which record is active, for instance the one being
    // edited or the key buffer.
    return FDataSet->GetFieldData(this);
}

// The conditions mirror the direct path of Value and must change together with it, or the two
// would read different values. The pointer refers to the current record's own storage, so use it
// before the cursor moves or the record changes. Null can also mean that there is no current
// record.
const TStoredValue *TField::StoredValue() const
{
    if (FDataSet && FDataSet->FState == dsBrowse && FDataSet->FDirectBrowsing && !FValidating &&
        FDataSet->FCurRec)
        return &FDataSet->FCurRec->Values()[FSlot];
    return nullptr;
}

void TField::SetValue(const QVariant &value)
{
    if (!FDataSet)
        DatabaseError(u"Le champ '%1' n'a pas d'ensemble de données"_s.arg(FFieldName));
    // The conversion runs before WriteField is entered, so a value that is refused leaves the
    // record untouched.
    FDataSet->WriteField(this, ToStorage(value));
}

void TField::SetAsDateTime(TDateTime value)
{
    SetValue(QVariant(value));
}

QVariant TField::ToStorage(const QVariant &value) const
{
    // Only range errors are rewritten to carry the field's name; EConvertError passes through
    // unchanged. No return follows the catch because DatabaseError throws.
    try {
        return FieldConvert::ToStorage(value, FDataType);
    } catch (const ERangeError &e) {
        DatabaseError(e.Message() + u" (champ '%1')"_s.arg(FFieldName));
    }
}

// Texts are encoded as UTF-8, while numbers, dates and booleans give their displayed text in
// Latin-1: the integer 12 gives the two characters "12", not its binary form. Null gives an empty
// array.
QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return IsStringType(FDataType) ? v.toString().toUtf8() : GetAsString().toLatin1();
}

bool TField::IsNull() const
{
    // Testing the stored value directly avoids building a variant just to learn whether it is
    // null.
    if (const TStoredValue *stocke = StoredValue())
        return stocke->IsNull();
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

void TField::AccessError(const QString &typeName) const
{
    DatabaseError(u"Impossible d'accéder au champ '%1' en tant que type %2"_s.arg(FFieldName, typeName));
}

QString TField::GetAsString() const
{
    // A text read while browsing shares the record's own block, without a variant in between: a
    // scan or an export reads every text of every record.
    if (const TStoredValue *stocke = StoredValue(); stocke && IsStringType(FDataType)) {
        // A text field's stored value is tried as a text, then as an empty text, then as null. Any
        // other form falls through to the variant path below.
        if (stocke->IsText())
            return stocke->TextString();
        if (QString vide; stocke->IsEmptyText(vide))
            return vide;
        if (stocke->IsNull())
            return {};
    }
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return {};
    // Dates are formatted here because they are stored as doubles: converting one to ftString
    // would print the serial number instead of the date.
    switch (FDataType) {
    case ftDate:
    case ftTime:
    case ftDateTime:
        return FieldConvert::DateTimeToText(v.toDouble(), FDataType);
    case ftBlob:
        return QString::fromLatin1(v.toByteArray());
    default:
        return FieldConvert::ToStorage(v, ftString).toString();
    }
}

int TField::GetAsInteger() const
{
    // Reading on 64 bits first lets a value such as 3000000000 in a large integer field raise an
    // error instead of being silently truncated.
    const qint64 v = GetAsLargeInt();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        AccessError(u"Integer"_s);
    return int(v);
}

qint64 TField::GetAsLargeInt() const
{
    const QVariant v = Value();
    // Null is answered before the type is checked, so a null date or blob gives 0 where a filled
    // one raises an access error. The other typed getters follow the same order.
    if (!v.isValid() || v.isNull())
        return 0;
    if (IsDateType(FDataType) || FDataType == ftBlob)
        AccessError(u"Integer"_s);
    // Text fields are parsed, fractions rounded, and a true boolean gives -1.
    return FieldConvert::ToStorage(v, ftLargeint).toLongLong();
}

double TField::GetAsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // Date fields are let through and give their serial number; GetAsCurrency refuses them.
    if (FDataType == ftBoolean || FDataType == ftBlob)
        AccessError(u"Float"_s);
    return FieldConvert::ToStorage(v, ftFloat).toDouble();
}

Currency TField::GetAsCurrency() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return Currency();
    if (FDataType == ftBoolean || FDataType == ftBlob || IsDateType(FDataType))
        AccessError(u"Currency"_s);
    return FieldConvert::ToStorage(v, ftCurrency).value<Currency>();
}

TDateTime TField::GetAsDateTime() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // A date field already holds the serial, and a text is parsed in the date formats. Numeric
    // fields are refused even though a float is stored as a double too.
    if (IsDateType(FDataType))
        return v.toDouble();
    if (IsStringType(FDataType))
        return FieldConvert::TextToDateTime(v.toString(), ftDateTime);
    AccessError(u"DateTime"_s);
}

bool TField::GetAsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    if (IsDateType(FDataType) || FDataType == ftBlob)
        AccessError(u"Boolean"_s);
    // A text field must hold one of the words TextToBoolean knows, otherwise this raises; a number
    // is true when it is not zero.
    return FieldConvert::ToStorage(v, ftBoolean).toBool();
}

// Without the first branch an empty text would reach the date or boolean parser, which raises on
// it. Text fields keep the empty text as a value distinct from null.
void TField::SetAsStringImpl(const QString &value)
{
    // An empty text clears every field that is not a text.
    if (value.isEmpty() && !IsStringType(FDataType))
        SetValue(QVariant());
    else
        SetValue(QVariant(value));
}

QString TField::GetText(bool displayText) const
{
    // The handler's text starts empty, and whatever it leaves there is the result; the field's own
    // value is not used as a fallback. A handler must read the value through AsString, since Text
    // or DisplayText would call it again. The cast is needed because the event takes a non-const
    // sender.
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField *>(this), text, displayText);
        return text;
    }
    return GetAsString();
}

// An assigned OnSetText replaces the assignment altogether, so the handler has to store the value
// itself, through SetAsString or SetValue; calling SetText from it would recurse.
void TField::SetText(const QString &text)
{
    if (OnSetText)
        OnSetText(this, text);
    else
        SetAsString(text);
}

// The size is passed on only for strings, memos, BCD and blobs; the other types ignore it and keep
// 0. The result is never null, because an unknown type raises. The new field has no dataset yet,
// so its value cannot be read or written until it is added to one.
std::unique_ptr<TField> CreateFieldOfType(TFieldType type, const QString &name, int size)
{
    switch (type) {
    case ftString:
        return std::make_unique<TStringField>(name, size);
    case ftWideString:
        return std::make_unique<TWideStringField>(name, size);
    case ftMemo:
        return std::make_unique<TMemoField>(name, size);
    case ftWideMemo:
        return std::make_unique<TWideMemoField>(name, size);
    case ftSmallint:
        return std::make_unique<TSmallintField>(name);
    case ftInteger:
        return std::make_unique<TIntegerField>(name);
    case ftWord:
        return std::make_unique<TWordField>(name);
    case ftLargeint:
        return std::make_unique<TLargeintField>(name);
    case ftAutoInc:
        return std::make_unique<TAutoIncField>(name);
    case ftBoolean:
        return std::make_unique<TBooleanField>(name);
    case ftFloat:
        return std::make_unique<TFloatField>(name);
    case ftCurrency:
        return std::make_unique<TCurrencyField>(name);
    case ftBCD:
        return std::make_unique<TBCDField>(name, size);
    case ftDate:
        return std::make_unique<TDateField>(name);
    case ftTime:
        return std::make_unique<TTimeField>(name);
    case ftDateTime:
        return std::make_unique<TDateTimeField>(name);
    case ftBlob:
        return std::make_unique<TBlobField>(name, size);
    case ftUnknown:
        break;
    }
    throw EDatabaseError(u"Type de champ non géré pour '%1'"_s.arg(name));
}
