#pragma once

#include <QString>

// The text without the characters up to U+0020 (blanks and control characters) at either end, as
// the system trims: unlike QString::trimmed, a no-break space stays.
inline QString SupprimerBlancsAutour(const QString &Texte)
{
    qsizetype debut = 0, fin = Texte.size();
    while (debut < fin && Texte.at(debut).unicode() <= 0x20)
        ++debut;
    while (fin > debut && Texte.at(fin - 1).unicode() <= 0x20)
        --fin;
    return Texte.mid(debut, fin - debut);
}
