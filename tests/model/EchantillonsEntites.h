#pragma once

#include "model/base/EntiteBase.h"

#include <QVariant>

// Distinct, non-default values for every writable stored property of an entity, written by name,
// so that tests can see which properties a copy takes and which it leaves.
namespace EchantillonsEntites {

inline QVariant Echantillon(const TProprieteEntite &p, int i)
{
    // Enumerations by name take only their codes.
    if (p.Nom() == QStringLiteral("Nature"))
        return QStringLiteral("N");
    if (p.Nom() == QStringLiteral("Format"))
        return QStringLiteral("MDA");
    if (p.Nom() == QStringLiteral("TypeMsg"))
        return 2;
    switch (p.Type()) {
    case tpeTexte:
        return QStringLiteral("v%1").arg(i);
    case tpeEntier:
        return i + 1;
    case tpeId:
        return (Q_INT64_C(1) << 40) + i;
    case tpeDouble:
        return i + 0.5;
    case tpeBooleen:
        return true;
    case tpeDate:
        // A month is read back as its first day.
        return p.FormatDate() == FormatDsnMois ? DateSerial::EncodeDate(2024, 1 + i % 12, 1)
                                               : DateSerial::EncodeDate(2024, 1, 1) + i;
    case tpeNullable:
        return i + 0.25;
    }
    return {};
}

inline bool Inscriptible(const TProprieteEntite &p)
{
    return !p.Calculee() && !p.LectureSeule() && p.Nom() != QStringLiteral("Id");
}

// Writes a sample into every writable stored property of e (Id excepted).
inline void Remplir(TEntiteBase &e)
{
    int i = 0;
    for (const TProprieteEntite &p : e.ClasseEntite().Proprietes())
        if (Inscriptible(p))
            p.Ecrire(e, Echantillon(p, i++));
}

} // namespace EchantillonsEntites
