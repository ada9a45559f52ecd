/*
 * Cuts one field out of a fixed-width line by adding up the widths before it. The two functions
 * that take a name only look for the index and leave the cutting to ExtraireChamp.
 */
#include "base/Champ.h"

#include "base/Exception.h"
#include "base/QELOEM.h"

using namespace Qt::StringLiterals;

namespace {

QString SansFinBlanche(const QString &texte)
{
    // Tabs, line ends and null characters go along with spaces; a no-break space stays.
    qsizetype fin = texte.size();
    while (fin > 0 && texte.at(fin - 1).unicode() <= u' ')
        --fin;
    return texte.left(fin);
}

} // namespace

QString ExtraireChamp(const QString &Ligne, int Index, std::span<const TChamp> Champs, bool Convertir)
{
    if (Index < 0 || size_t(Index) >= Champs.size())
        throw ERangeError(
            u"Champ %1 hors de la description de ligne (%2 champs)"_s.arg(Index).arg(Champs.size()));
    // With widths 3, 5 and 2, field 2 starts at 3 + 5 = 8.
    qsizetype debut = 0;
    for (int i = 0; i < Index; ++i)
        debut += Champs[size_t(i)].Taille;
    // Trimmed before the conversion, so the blanks are judged on the characters as read.
    QString valeur = SansFinBlanche(Ligne.mid(debut, Champs[size_t(Index)].Taille));
    // The lines come in read as ANSI text; each character stands for one byte of the OEM page.
    if (Convertir && !valeur.isEmpty())
        QELOEM::ConvertirEnChar(valeur, valeur);
    return valeur;
}

QString ExtraireChampNomme(const QString &Ligne, const QString &Nom, std::span<const TChamp> Champs,
                           bool Convertir)
{
    for (size_t i = 0; i < Champs.size(); ++i) {
        if (Champs[i].Src == Nom)
            return ExtraireChamp(Ligne, int(i), Champs, Convertir);
    }
    return QString();
}

QString ExtraireChampParNom(const QString &Ligne, const QString &Nom, std::span<const TChamp> Champs)
{
    return ExtraireChampNomme(Ligne, Nom, Champs, true);
}
