#pragma once

#include "base/Currency.h"

#include <QList>

#include <array>
#include <vector>

class TListeEnregistrement;

// Sums and first values of payslip-line amounts over ranges of rubriques, read from a record list of
// payslip lines (one record per line, fields as texts in the payslip-line table's order, ascending by
// rubrique within a contract) or from the same lines as numbers (TLignesMontants). The labour-cost
// report and the pay journal compute their figures with them.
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

// A payslip line as numbers: its rubrique and its amounts 1 to 7, read by the columns above.
struct TLigneMontants
{
    int Rubrique = 0;
    std::array<Currency, 7> Montants{};
    Currency Montant(int Colonne) const
    {
        return Montants.at(std::size_t(Colonne - ColonnesLigneBulletin::Mt1));
    }
};
using TLignesMontants = std::vector<TLigneMontants>;

struct TFourchette
{
    int Debut = 0;
    int Fin = 0;
};

TFourchette Fourchette(int Debut, int Fin);

// Each is given for both kinds of lines. A rubrique or amount text that is no number raises
// EConvertError.
template<class TLignes>
Currency SommerFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin);
// Base × Taux / 100 rounded once to the ten-thousandth, halves to even.
Currency Pourcentage(Currency Base, Currency Taux);
template<class TLignes>
Currency SommerNegatifsFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin);
template<class TLignes>
Currency SommerPositifsFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin);
template<class TLignes>
Currency SommerRubrique(const TLignes &Liste, int Colonne, int Rubrique);
template<class TLignes>
Currency SommerRubriques(const TLignes &Liste, int Colonne, const QList<int> &Rubriques);
// The first value of the walk that is not 0, else 0.
template<class TLignes>
Currency PremiereValeurFourchette(const TLignes &Liste, int Colonne, int Debut, int Fin);
// The first non-zero PremiereValeurFourchette of each rubrique (or range), in the list's order.
template<class TLignes>
Currency PremiereValeurRubriques(const TLignes &Liste, int Colonne, const QList<int> &Rubriques);
template<class TLignes>
Currency PremiereValeurFourchettes(const TLignes &Liste, int Colonne, const QList<TFourchette> &Fourchettes);
// The sums over the social-security gross and ceiling rubriques of each one's first value (2333 is in
// both lists).
template<class TLignes>
Currency CumulerPremieresValeursBrutSS(const TLignes &Liste, int Colonne);
template<class TLignes>
Currency CumulerPremieresValeursPlafondSS(const TLignes &Liste, int Colonne);

const QList<int> &RubriquesBrutSS();
const QList<int> &RubriquesPlafondSS();
