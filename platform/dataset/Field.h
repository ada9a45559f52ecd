#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"
#include "platform/dataset/DataSetTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cmath>
#include <functional>

class TDataSet;
class TStoredValue;

// One column of a dataset. Fields are owned by their dataset (TDataSet::AddField); their value is
// read from and written to the dataset's active record: the record being edited or inserted, the
// key buffer in set-key state, the record offered to a filter, or the current record.
class TField
{
public:
    using TFieldNotifyEvent = std::function<void(TField *sender)>;
    using TFieldGetTextEvent = std::function<void(TField *sender, QString &text, bool displayText)>;
    using TFieldSetTextEvent = std::function<void(TField *sender, const QString &text)>;

    TField(TFieldType type, const QString &fieldName = {}, int size = 0);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    virtual QString ClassName() const;

    // --- Definition ---
    TDataSet *DataSet() const { return FDataSet; }
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name);
    TFieldType DataType() const { return FDataType; }
    TFieldKind FieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind kind);
    bool Calculated() const { return FFieldKind == fkCalculated; }
    bool Lookup() const { return FFieldKind == fkLookup; }
    int Size() const { return FSize; }
    void SetSize(int size);
    // The label shown in grids; the field name until one is set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &label) { FDisplayLabel = label; }
    // Width in characters; by default from the size or the type.
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { FDisplayWidth = width; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment) { FAlignment = alignment; }
    bool Required() const { return FRequired; }
    void SetRequired(bool required);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool visible);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // Value given to a new record: a literal ("0", "'abc'", "True"); "NULL" or empty gives none.
    const QString &DefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const QString &expression);
    // Position among the dataset's fields; setting it moves the field.
    int Index() const;
    void SetIndex(int index);
    // Number of a data field (from 1) in its dataset's records; 0 for calculated and lookup fields.
    int FieldNo() const { return FFieldNo; }
    bool IsBlob() const { return IsBlobType(FDataType); }

    // Lookup fields: the value is LookupDataSet's LookupResultField on the record whose
    // LookupKeyFields equal this dataset's KeyFields (";"-separated lists).
    TDataSet *LookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet *dataSet);
    const QString &KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString &fields) { FKeyFields = fields; }
    const QString &LookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const QString &fields) { FLookupKeyFields = fields; }
    const QString &LookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const QString &field) { FLookupResultField = field; }
    bool LookupCache() const { return FLookupCache; }
    void SetLookupCache(bool cache) { FLookupCache = cache; }

    // Copies every property but the value and the dataset (name, label, width, alignment, kind,
    // key and lookup settings, read-only, required, size, tag, visibility, default, events).
    virtual void AssignProperties(const TField &source);

    // --- Value ---
    QVariant Value() const;
    // The value Value() reads, where it reads it in place (browsing, the dataset reading its records
    // itself): the current record's own stored value, read without a variant, for a copy that reads
    // every value of every record; null otherwise, and Value() is the way.
    const TStoredValue *StoredValue() const;
    void SetValue(const QVariant &value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &value) { SetValue(value); }
    QString AsString() const { return GetAsString(); }
    void SetAsString(const QString &value) { SetAsStringImpl(value); }
    int AsInteger() const { return GetAsInteger(); }
    void SetAsInteger(int value) { SetValue(QVariant(value)); }
    qint64 AsLargeInt() const { return GetAsLargeInt(); }
    void SetAsLargeInt(qint64 value) { SetValue(QVariant(value)); }
    double AsFloat() const { return GetAsFloat(); }
    void SetAsFloat(double value) { SetValue(QVariant(value)); }
    Currency AsCurrency() const { return GetAsCurrency(); }
    void SetAsCurrency(Currency value) { SetValue(QVariant::fromValue(value)); }
    TDateTime AsDateTime() const { return GetAsDateTime(); }
    void SetAsDateTime(TDateTime value);
    bool AsBoolean() const { return GetAsBoolean(); }
    void SetAsBoolean(bool value) { SetValue(QVariant(value)); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value) { SetValue(QVariant(value)); }
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value the record had before the current edit (the stored record's value).
    QVariant OldValue() const;

    // Text for editing and display: OnGetText when assigned, else the value as a string.
    QString Text() const { return GetText(false); }
    QString DisplayText() const { return GetText(true); }
    // OnSetText when assigned, else AsString.
    void SetText(const QString &text);

    // The stored form of a value for this field (converted, checked); raises EConvertError or
    // EDatabaseError when it does not fit. Null stays null.
    QVariant ToStorage(const QVariant &value) const;

    // Events.
    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    // Conversions of the stored value; overridden where a field type reads differently.
    virtual QString GetAsString() const;
    virtual int GetAsInteger() const;
    virtual qint64 GetAsLargeInt() const;
    virtual double GetAsFloat() const;
    virtual Currency GetAsCurrency() const;
    virtual TDateTime GetAsDateTime() const;
    virtual bool GetAsBoolean() const;
    virtual void SetAsStringImpl(const QString &value);
    QString GetText(bool displayText) const;
    [[noreturn]] void AccessError(const QString &typeName) const;

private:
    friend class TDataSet;

    TDataSet *FDataSet = nullptr;
    QString FFieldName;
    TFieldType FDataType;
    TFieldKind FFieldKind = fkData;
    int FSize = 0;
    QString FDisplayLabel;
    int FDisplayWidth = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FRequired = false;
    bool FReadOnly = false;
    bool FVisible = true;
    int FTag = 0;
    QString FDefaultExpression;
    TDataSet *FLookupDataSet = nullptr;
    QString FKeyFields;
    QString FLookupKeyFields;
    QString FLookupResultField;
    bool FLookupCache = false;
    int FFieldNo = 0;
    int FSlot = -1; // position of the value in a record, set when the dataset opens
    // While OnValidate runs, reads see the value about to be written.
    const QVariant *FValidating = nullptr;
};

// The field classes of the types; each only fixes its type and default alignment.
#define QEL_DECLARE_FIELD_CLASS(Name, Type)                                                                  \
    class Name : public TField                                                                               \
    {                                                                                                        \
    public:                                                                                                  \
        explicit Name(const QString &fieldName = {}, int size = 0)                                           \
            : TField(Type, fieldName, size)                                                                  \
        {}                                                                                                   \
        QString ClassName() const override { return QStringLiteral(#Name); }                                 \
                                                                                                             \
    protected:                                                                                               \
        Name(TFieldType type, const QString &fieldName, int size)                                            \
            : TField(type, fieldName, size)                                                                  \
        {}                                                                                                   \
    }

QEL_DECLARE_FIELD_CLASS(TStringField, ftString);
QEL_DECLARE_FIELD_CLASS(TWideStringField, ftWideString);
QEL_DECLARE_FIELD_CLASS(TMemoField, ftMemo);
QEL_DECLARE_FIELD_CLASS(TWideMemoField, ftWideMemo);
QEL_DECLARE_FIELD_CLASS(TSmallintField, ftSmallint);
QEL_DECLARE_FIELD_CLASS(TIntegerField, ftInteger);
QEL_DECLARE_FIELD_CLASS(TWordField, ftWord);
QEL_DECLARE_FIELD_CLASS(TLargeintField, ftLargeint);
QEL_DECLARE_FIELD_CLASS(TAutoIncField, ftAutoInc);
QEL_DECLARE_FIELD_CLASS(TBooleanField, ftBoolean);
QEL_DECLARE_FIELD_CLASS(TFloatField, ftFloat);
QEL_DECLARE_FIELD_CLASS(TCurrencyField, ftCurrency);
QEL_DECLARE_FIELD_CLASS(TBCDField, ftBCD);
QEL_DECLARE_FIELD_CLASS(TDateField, ftDate);
QEL_DECLARE_FIELD_CLASS(TTimeField, ftTime);
QEL_DECLARE_FIELD_CLASS(TDateTimeField, ftDateTime);
QEL_DECLARE_FIELD_CLASS(TBlobField, ftBlob);

// A new field of the class that holds the type (TStringField for ftString, ...).
std::unique_ptr<TField> CreateFieldOfType(TFieldType type, const QString &fieldName, int size = 0);

// Conversions shared by fields and parameters: text of a stored value, and parsing of texts in the
// program's formats ("," or "." decimals, "dd/mm/yyyy[ hh:nn[:ss]]" dates, True/False/Vrai/Faux/1/0).
namespace FieldConvert {
QString FloatToText(double value);
double TextToFloat(const QString &text);                        // raises EConvertError
qint64 TextToInteger(const QString &text);                      // raises EConvertError
bool TextToBoolean(const QString &text);                        // raises EConvertError
TDateTime TextToDateTime(const QString &text, TFieldType type); // raises EConvertError
QString DateTimeToText(TDateTime value, TFieldType type);
// Any value converted to the stored form of a type (see TFieldType).
QVariant ToStorage(const QVariant &value, TFieldType type);
// Whether an integer, or a double, is kept as it is by a field of that type (in range for it, a whole
// day for a date).
inline bool KeepsAsInt(qint64 v, TFieldType type)
{
    return ((type == ftInteger || type == ftAutoInc) && qint32(v) == v) ||
           (type == ftSmallint && qint16(v) == v) || (type == ftWord && quint16(v) == v);
}
inline bool KeepsAsDouble(double v, TFieldType type)
{
    return type == ftFloat || type == ftDateTime || (type == ftDate && std::trunc(v) == v);
}
// Whether a value is already in the stored form of a type, which ToStorage then keeps as it is. Read
// from the variant's own data rather than through QVariant's calls, which a load makes for every
// value: a typed null is flagged there; a text or a number is never a null pointer.
inline bool IsStored(const QVariant &value, TFieldType type)
{
    const QVariant::Private &d = value.data_ptr();
    const QMetaType t = d.type();
    if (d.is_null || !t.iface())
        return false;
    switch (t.id()) {
    case QMetaType::QString:
        return IsStringType(type);
    case QMetaType::Int:
        return KeepsAsInt(d.get<int>(), type);
    case QMetaType::Double:
        return KeepsAsDouble(d.get<double>(), type);
    case QMetaType::LongLong:
        return type == ftLargeint;
    case QMetaType::Bool:
        return type == ftBoolean;
    default:
        return (type == ftCurrency || type == ftBCD) && t == QMetaType::fromType<Currency>();
    }
}
} // namespace FieldConvert
