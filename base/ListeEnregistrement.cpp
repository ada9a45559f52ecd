/*
 * Adds rows to an in-memory table and finds a row by the text of one field, by scanning or by
 * halving.
 */
#include "base/ListeEnregistrement.h"

#include "base/QELChaine.h"

int TListeEnregistrement::Ajouter()
{
    FLignes.append(QStringList());
    return int(FLignes.size() - 1);
}

namespace {

int Comparer(const QString &a, const QString &b, bool numerique)
{
    if (numerique) {
        const qint64 x = QELChaine::ConvertirEnEntier64(a, true);
        const qint64 y = QELChaine::ConvertirEnEntier64(b, true);
        // Compared rather than subtracted, as the difference of two 64-bit values could overflow.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.compare(b);
}

} // namespace

int ChercherEnregistrement(const TListeEnregistrement &Liste, int Colonne, const QString &Valeur,
                           bool Numerique, bool Trie)
{
    // The scan compares exact texts and ignores Numerique. A row too short to have the column
    // counts as holding an empty text, here and in the sorted search.
    if (!Trie) {
        for (int i = 0; i < Liste.Count(); ++i) {
            if (Liste.LElements(i).value(Colonne) == Valeur)
                return i;
        }
        return -1;
    }
    // An empty list simply holds no match.
    int bas = 0;
    int haut = Liste.Count() - 1;
    while (bas <= haut) {
        const int milieu = bas + (haut - bas) / 2;
        const int ordre = Comparer(Liste.LElements(milieu).value(Colonne), Valeur, Numerique);
        if (ordre < 0) {
            bas = milieu + 1;
        } else if (ordre > 0) {
            haut = milieu - 1;
        } else {
            // Halving may land anywhere in a run of equal rows. With 3, 5, 5, 5, 9 and a search
            // for 5 it hits position 2, then steps back to 1.
            int premier = milieu;
            while (premier > 0 &&
                   Comparer(Liste.LElements(premier - 1).value(Colonne), Valeur, Numerique) == 0)
                --premier;
            return premier;
        }
    }
    return -1;
}
