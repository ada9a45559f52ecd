#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QString>

// The values of the current record that the grids read: a missing field or a null reads empty or 0.
namespace ChampsLus {

// By field, for loops that find their fields once before the first record.
inline QString Texte(const TField *F)
{
    if (!F)
        return QString();
    const QVariant v = F->Value();
    return v.isNull() ? QString() : v.toString().trimmed();
}

inline int Entier(const TField *F)
{
    return F ? F->Value().toInt() : 0;
}

inline QString Texte(const TDataSet &Ds, const QString &Nom)
{
    return Texte(Ds.FindField(Nom));
}

inline int Entier(const TDataSet &Ds, const QString &Nom)
{
    return Entier(Ds.FindField(Nom));
}

} // namespace ChampsLus
