/*
 * Moves inward past characters up to and including the space, then copies what remains; a text
 * made only of such characters gives an empty string.
 */
#include "base/Rognage.h"

namespace Rognage {

QString Rogner(const QString &Texte)
{
    qsizetype debut = 0;
    qsizetype fin = Texte.size();
    while (debut < fin && Texte.at(debut).unicode() <= u' ')
        ++debut;
    while (fin > debut && Texte.at(fin - 1).unicode() <= u' ')
        --fin;
    return Texte.mid(debut, fin - debut);
}

QString RognerGauche(const QString &Texte)
{
    qsizetype debut = 0;
    while (debut < Texte.size() && Texte.at(debut).unicode() <= u' ')
        ++debut;
    return Texte.mid(debut);
}

} // namespace Rognage
