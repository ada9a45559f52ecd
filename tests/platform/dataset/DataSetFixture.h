#pragma once

#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

#include <QStringList>

// A small dataset of people: ID (auto-increment), CODE (string 10), NAME (string 30),
// AMOUNT (currency), BORN (date), ACTIVE (boolean).
struct TPeople
{
    TDataSet Data;

    TPeople()
    {
        Data.SetName(QStringLiteral("People"));
        Data.CreateField<TAutoIncField>(QStringLiteral("ID"));
        Data.CreateField<TStringField>(QStringLiteral("CODE"), 10);
        Data.CreateField<TStringField>(QStringLiteral("NAME"), 30);
        Data.CreateField<TCurrencyField>(QStringLiteral("AMOUNT"));
        Data.CreateField<TDateField>(QStringLiteral("BORN"));
        Data.CreateField<TBooleanField>(QStringLiteral("ACTIVE"));
        Data.Open();
    }

    void Add(const QString &code, const QString &name, double amount = 0, bool active = true)
    {
        Data.Append();
        Data.FieldByName(QStringLiteral("CODE"))->SetAsString(code);
        Data.FieldByName(QStringLiteral("NAME"))->SetAsString(name);
        Data.FieldByName(QStringLiteral("AMOUNT"))->SetAsFloat(amount);
        Data.FieldByName(QStringLiteral("ACTIVE"))->SetAsBoolean(active);
        Data.Post();
    }

    // The values of one field over the visible records, in order (the cursor ends at the end).
    QStringList Column(const QString &field = QStringLiteral("CODE"))
    {
        QStringList values;
        for (Data.First(); !Data.Eof(); Data.Next())
            values << Data.FieldByName(field)->AsString();
        return values;
    }

    QString Code() { return Data.FieldByName(QStringLiteral("CODE"))->AsString(); }
};

inline QStringList Codes(const char *spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
