#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

// A memory dataset of text fields holding the given rows, as a loaded query would.
inline std::unique_ptr<TDataSet> Donnees(const QStringList &Champs, const QList<QVariantList> &Lignes)
{
    auto ds = std::make_unique<TDataSet>();
    for (const QString &c : Champs)
        ds->FieldDefs().Add(c, ftString, 200);
    ds->Open();
    for (const QVariantList &l : Lignes) {
        ds->Append();
        for (int i = 0; i < l.size() && i < Champs.size(); ++i)
            if (!l.at(i).isNull())
                ds->Fields(i)->SetAsString(l.at(i).toString());
        ds->Post();
    }
    return ds;
}
