#pragma once

#include "base/Currency.h"

#include <QList>

class TListeEnregistrement;

// Sums and first values of payslip-line amounts over ranges of rubriques, read from a record list of
// payslip lines (one record per line, fields as texts in the payslip-line table's order, ascending by
// rubrique within a contract). The labour-cost report and the pay journal compute their figures with
// them.
//
// A range is walked from the first record of its lowest rubrique present, record after record, while
// the rubrique is not greater than the range's end: the walk counts on the ascending order, so a
// matching record placed after one of a greater rubrique is not visited.

// Positions of the fields in a record.
namespace ColonnesLigneBulletin {
inline constexpr int Rubrique = 6;
inline constexpr int Mt1 = 13;
inline constexpr int Mt2 = 14;
inline constexpr int Mt3 = 15;
inline constexpr int Mt4 = 16;
inline constexpr int Mt6 = 18;
inline constexpr int Mt7 = 19;
} // namespace ColonnesLigneBulletin

struct TFourchette
{
    int Debut = 0;
    int Fin = 0;
};

TFourchette Fourchette(int Debut, int Fin);

// A rubrique or amount text that is no number raises EConvertError.
Currency SommerFourchette(const TListeEnregistrement &Liste, int Colonne, int Debut, int Fin);
// Base × Taux / 100 rounded once to the ten-thousandth, halves to even.
Currency Pourcentage(Currency Base, Currency Taux);
Currency SommerNegatifsFourchette(const TListeEnregistrement &Liste, int Colonne, int Debut, int Fin);
Currency SommerPositifsFourchette(const TListeEnregistrement &Liste, int Colonne, int Debut, int Fin);
Currency SommerRubrique(const TListeEnregistrement &Liste, int Colonne, int Rubrique);
Currency SommerRubriques(const TListeEnregistrement &Liste, int Colonne, const QList<int> &Rubriques);
// The first value of the walk that is not 0, else 0.
Currency PremiereValeurFourchette(const TListeEnregistrement &Liste, int Colonne, int Debut, int Fin);
// The first non-zero PremiereValeurFourchette of each rubrique (or range), in the list's order.
Currency PremiereValeurRubriques(const TListeEnregistrement &Liste, int Colonne, const QList<int> &Rubriques);
Currency PremiereValeurFourchettes(const TListeEnregistrement &Liste, int Colonne,
                                   const QList<TFourchette> &Fourchettes);
// The sums over the social-security gross and ceiling rubriques of each one's first value (2333 is in
// both lists).
Currency CumulerPremieresValeursBrutSS(const TListeEnregistrement &Liste, int Colonne);
Currency CumulerPremieresValeursPlafondSS(const TListeEnregistrement &Liste, int Colonne);

const QList<int> &RubriquesBrutSS();
const QList<int> &RubriquesPlafondSS();
