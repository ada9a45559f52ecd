#pragma once

// What the typed string grid's source files share and nothing outside them uses: how a column's
// nature reads its cells.

#include "base/Conversions.h"
#include "ui/grids/QELCustomStringGrid.h"

#include <QString>
#include <QStringList>

namespace QELCustomStringGridInterne {

using namespace Qt::StringLiterals;

inline const QString DateZero = u"30/12/1899"_s;
inline const QString MasqueDateVide = u"  /    "_s;

inline bool EstNumerique(TNatureColonne Nature)
{
    return Nature == ncMontant || Nature == ncTaux3 || Nature == ncTaux4;
}

inline bool EstDate(TNatureColonne Nature)
{
    return Nature == ncDate || Nature == ncDateSansJour;
}

// The trimmed text empty is the zero date; otherwise the first word, then the second, as a date.
inline bool LireDate(const QString &Texte, TDateTime &Date)
{
    const QString t = Texte.trimmed();
    if (t.isEmpty()) {
        Date = 0;
        return true;
    }
    const QStringList mots = t.split(u' ', Qt::SkipEmptyParts);
    if (Conversions::TryStrToDate(mots.at(0), Date))
        return true;
    return mots.size() >= 2 && Conversions::TryStrToDate(mots.at(1), Date);
}

} // namespace QELCustomStringGridInterne
