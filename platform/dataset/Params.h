#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"
#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A named parameter of a statement: a value and the type it was given as.
class TParam
{
public:
    TParam(const QString &name = {}, TFieldType dataType = ftUnknown, TParamType paramType = ptInput);

    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType type) { FDataType = type; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType type) { FParamType = type; }

    // The value as given; setting it through Value takes the type from the variant when none is set.
    const QVariant &Value() const { return FValue; }
    void SetValue(const QVariant &value);
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
    void Clear() { FValue = QVariant(); }

    QString AsString() const;
    void SetAsString(const QString &value) { Set(QVariant(value), ftString); }
    int AsInteger() const;
    void SetAsInteger(int value) { Set(QVariant(value), ftInteger); }
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value) { Set(QVariant(value), ftLargeint); }
    double AsFloat() const;
    void SetAsFloat(double value) { Set(QVariant(value), ftFloat); }
    Currency AsCurrency() const;
    void SetAsCurrency(Currency value) { Set(QVariant::fromValue(value), ftCurrency); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { Set(QVariant(value), ftBoolean); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value) { Set(QVariant(value), ftDateTime); }
    void SetAsDate(TDateTime value) { Set(QVariant(DateSerial::DateOf(value)), ftDate); }
    void SetAsMemo(const QString &value) { Set(QVariant(value), ftMemo); }

    // Copies the type and value (not the name).
    void AssignValue(const TParam &source);

private:
    void Set(const QVariant &value, TFieldType type);

    QString FName;
    TFieldType FDataType;
    TParamType FParamType;
    QVariant FValue;
};

// The parameters of a statement, found by name without regard to case.
class TParams
{
public:
    TParams() = default;
    TParams(const TParams &other);
    TParams &operator=(const TParams &other);

    int Count() const { return int(FItems.size()); }
    TParam &Items(int index) { return *FItems.at(index); }
    const TParam &Items(int index) const { return *FItems.at(index); }
    TParam &CreateParam(TFieldType type, const QString &name, TParamType paramType = ptInput);
    TParam *FindParam(const QString &name) const;
    // Raises "Paramètre '<name>' non trouvé" when absent.
    TParam &ParamByName(const QString &name) const;
    void Clear() { FItems.clear(); }
    // Gives each parameter the value of the same-named parameter of `source`, where there is one.
    void AssignValues(const TParams &source);

    // Finds the parameters of an SQL text: a colon followed by a name (letters, digits, "_"),
    // outside quoted texts and bracketed names; "::" stands for one colon. With doCreate, the
    // collection is replaced by one parameter per distinct name, in order of first appearance.
    // Returns the text with each parameter replaced by "?".
    QString ParseSQL(const QString &sql, bool doCreate);

private:
    std::vector<std::unique_ptr<TParam>> FItems;
};
