#pragma once

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QString>

// The values of the current record that the grids read: a missing field or a null reads empty or 0.
namespace ChampsLus {

inline QString Texte(const TDataSet &Ds, const QString &Nom)
{
    const TField *f = Ds.FindField(Nom);
    return f && !f->Value().isNull() ? f->Value().toString().trimmed() : QString();
}

inline int Entier(const TDataSet &Ds, const QString &Nom)
{
    const TField *f = Ds.FindField(Nom);
    return f ? f->Value().toInt() : 0;
}

} // namespace ChampsLus
