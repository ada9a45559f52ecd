/*
 * Holds named query parameters and rewrites SQL text with named markers into text with "?"
 * placeholders. ParseSQL can build the parameter list from the names it finds; callers then reach
 * a parameter by name, ignoring case, and store a value in it. A parameter keeps the value as
 * given alongside a field type, and conversion through FieldConvert happens only when a typed
 * getter reads it.
 */
#include "platform/dataset/Params.h"

#include "platform/dataset/Field.h"

using namespace Qt::StringLiterals;

TParam::TParam(const QString &name, TFieldType dataType, TParamType paramType)
    : FName(name)
    , FDataType(dataType)
    , FParamType(paramType)
{}

void TParam::Set(const QVariant &value, TFieldType type)
{
    FDataType = type;
    FValue = value;
}

// The first non-null value fixes an unknown type; after that the type stays, even if a later value
// is of another kind. Null leaves the type as it was.
void TParam::SetValue(const QVariant &value)
{
    FValue = value;
    if (FDataType != ftUnknown || IsNull())
        return;
    switch (value.typeId()) {
    case QMetaType::Bool:
        FDataType = ftBoolean;
        break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        FDataType = ftInteger;
        break;
    // Unsigned 32-bit values go to the large type because 4294967295 exceeds the signed maximum of
    // 2147483647, while UShort stops at 65535 and fits ftInteger.
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        FDataType = ftLargeint;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        FDataType = ftFloat;
        break;
    case QMetaType::QDate:
        FDataType = ftDate;
        break;
    case QMetaType::QDateTime:
        FDataType = ftDateTime;
        break;
    case QMetaType::QByteArray:
        FDataType = ftBlob;
        break;
    default:
        // Currency is tested here because a custom metatype gets its id at run time, so it can't
        // be a case label.
        FDataType = value.metaType() == QMetaType::fromType<Currency>() ? ftCurrency : ftString;
        break;
    }
}

QString TParam::AsString() const
{
    if (IsNull())
        return {};
    // Dates pass through their numeric form so that the text follows the declared type.
    if (IsDateType(FDataType))
        return FieldConvert::DateTimeToText(FieldConvert::ToStorage(FValue, FDataType).toDouble(), FDataType);
    return FieldConvert::ToStorage(FValue, ftString).toString();
}

int TParam::AsInteger() const
{
    return IsNull() ? 0 : FieldConvert::ToStorage(FValue, ftInteger).toInt();
}

qint64 TParam::AsLargeInt() const
{
    return IsNull() ? 0 : FieldConvert::ToStorage(FValue, ftLargeint).toLongLong();
}

double TParam::AsFloat() const
{
    return IsNull() ? 0 : FieldConvert::ToStorage(FValue, ftFloat).toDouble();
}

Currency TParam::AsCurrency() const
{
    return IsNull() ? Currency() : FieldConvert::ToStorage(FValue, ftCurrency).value<Currency>();
}

bool TParam::AsBoolean() const
{
    return IsNull() ? false : FieldConvert::ToStorage(FValue, ftBoolean).toBool();
}

// Null reads as 0, so a caller that must tell it from a real zero has to check IsNull first.
TDateTime TParam::AsDateTime() const
{
    return IsNull() ? 0 : FieldConvert::ToStorage(FValue, ftDateTime).toDouble();
}

// Copies type and value together; name and parameter type stay the target's own.
void TParam::AssignValue(const TParam &source)
{
    FDataType = source.FDataType;
    FValue = source.FValue;
}

TParams::TParams(const TParams &other)
{
    *this = other;
}

TParams &TParams::operator=(const TParams &other)
{
    // Without this test, self-assignment would clear the list before copying it. Items are cloned,
    // so pointers taken from the old list are dead afterwards.
    if (this != &other) {
        FItems.clear();
        for (const auto &p : other.FItems)
            FItems.push_back(std::make_unique<TParam>(*p));
    }
    return *this;
}

// Names aren't checked for duplicates; lookups return the earliest match.
TParam &TParams::CreateParam(TFieldType type, const QString &name, TParamType paramType)
{
    FItems.push_back(std::make_unique<TParam>(name, type, paramType));
    return *FItems.back();
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &p : FItems)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const
{
    TParam *p = FindParam(name);
    if (!p)
        DatabaseError(u"Paramètre '%1' non trouvé"_s.arg(name));
    // Relies on DatabaseError not returning, since p is null in that case.
    return *p;
}

// Matches by name, not position. Parameters without a counterpart in the source keep their value.
void TParams::AssignValues(const TParams &source)
{
    for (auto &p : FItems)
        if (const TParam *s = source.FindParam(p->Name()))
            p->AssignValue(*s);
}

QString TParams::ParseSQL(const QString &sql, bool doCreate)
{
    QString result;
    QStringList names;
    const int n = sql.size();
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            // Copied as it stands up to the closing character.
            const QChar close = c == u'[' ? u']' : c;
            int j = i + 1;
            while (j < n && sql[j] != close)
                ++j;
            result += sql.mid(i, j - i + 1);
            // An unclosed quote copies the rest and ends the loop. A doubled quote, as in 'it''s',
            // reads as two adjacent literals and comes out unchanged.
            i = j + 1;
            continue;
        }
        if (c == u':') {
            // A doubled colon yields one literal colon: "a::b" becomes "a:b", with no parameter.
            if (i + 1 < n && sql[i + 1] == u':') {
                result += u':';
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon after a name character ("12:30") or with no name after it is plain text.
            if (j > i + 1 && !(i > 0 && isNameChar(sql[i - 1]))) {
                const QString name = sql.mid(i + 1, j - i - 1);
                bool known = false;
                for (const QString &k : names)
                    known |= k.compare(name, Qt::CaseInsensitive) == 0;
                if (!known)
                    names << name;
                // Repeats add a placeholder but no new name: ":a, :A" gives "?, ?" and the single
                // name "a".
                result += u'?';
                i = j;
                continue;
            }
        }
        result += c;
        ++i;
    }
    // Replaces the existing parameters, values included. The new ones start as ftUnknown, so
    // SetValue can pick their type.
    if (doCreate) {
        FItems.clear();
        for (const QString &name : names)
            CreateParam(ftUnknown, name);
    }
    return result;
}
