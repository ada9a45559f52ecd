#pragma once

#include <QString>
#include <span>

// Fixed-width field records: the lines of the bank and accounting exchange files, whose fields sit
// side by side at fixed widths, in the OEM code page.

enum TTypeValeurChamp { tvcAlphaNumerique, tvcNumerique, tvcDate };

// One field of a line layout. A layout is an array of fields in line order: field k starts right
// after the widths of fields 0 to k - 1.
struct TChamp
{
    TChamp() = default;
    // Layouts are written as tables of fields, the trailing members left to their defaults.
    TChamp(const QString &src, const QString &dest, int taille,
           TTypeValeurChamp typeValeur = tvcAlphaNumerique, const QString &fmt = QString(),
           const QString &valDef = QString(), const QString &regexp = QString(), bool obligatoire = false,
           const QString &obligatoireSaufSi = QString())
        : Src(src)
        , Dest(dest)
        , Taille(taille)
        , TypeValeur(typeValeur)
        , Fmt(fmt)
        , ValDef(valDef)
        , Regexp(regexp)
        , Obligatoire(obligatoire)
        , ObligatoireSaufSi(obligatoireSaufSi)
    {}

    QString Src;  // the field's name in the line layout (the lookup key, case-sensitive)
    QString Dest; // the matching column on the program's side, empty when none
    int Taille = 0;
    TTypeValeurChamp TypeValeur = tvcAlphaNumerique;
    QString Fmt;               // the format of a date field ("yymmdd", "yyyymm"...)
    QString ValDef;            // default value
    QString Regexp;            // the allowed values, separated by "|"
    bool Obligatoire = false;  // the field must be filled
    QString ObligatoireSaufSi; // "<other Src>=<value>": when true, a mandatory field may stay empty
};

// The text of field Index of the line: trailing blanks and control characters removed, leading
// blanks kept; a line too short gives what is left of the field (possibly nothing). With
// Convertir, the text is read from the OEM code page. Raises ERangeError for an index outside the
// layout.
QString ExtraireChamp(const QString &Ligne, int Index, std::span<const TChamp> Champs, bool Convertir);
// ExtraireChamp of the first field whose Src is exactly Nom; empty when none is.
QString ExtraireChampNomme(const QString &Ligne, const QString &Nom, std::span<const TChamp> Champs,
                           bool Convertir);
// ExtraireChampNomme with the OEM conversion.
QString ExtraireChampParNom(const QString &Ligne, const QString &Nom, std::span<const TChamp> Champs);
