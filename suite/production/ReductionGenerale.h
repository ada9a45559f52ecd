#pragma once

#include <algorithm>
#include <cmath>

// The general reduction of employer's contributions (item 2561, a negative contribution whose rate is the
// coefficient, amount 8; its minimum-wage base on item 7561, amount 6). Its coefficient falls as the
// gross rises and is nil from 1.6 times the minimum-wage base, so a payslip whose gross changes needs it
// worked out again rather than kept.
namespace ReductionGenerale {

inline constexpr int Rubrique = 2561;
inline constexpr int RubriqueBase = 7561;

// The share of the maximum coefficient due on a gross: (1.6 x base / gross - 1) / 0.6.
inline double Part(double Base, double Brut)
{
    return Brut > 0 ? (1.6 * Base / Brut - 1) / 0.6 : 0;
}

// The maximum coefficient, from a payslip's own coefficient on its gross: the payroll's tables are not
// in the base, but each payslip carries the coefficient they gave. Published to four decimals, it is
// rounded so: the payslip's coefficient, itself at four decimals, would otherwise bring its rounding
// into every coefficient worked out from it. Negative when it cannot be had (no base, or a gross at or
// above 1.6 times the base, where any maximum gives nil).
inline double CoefficientMaximal(double Coefficient, double Base, double Brut)
{
    const double part = Part(Base, Brut);
    if (Base <= 0 || part <= 0)
        return -1;
    // At or below the base the coefficient is the maximum itself (the share is bounded to it).
    return std::round(Coefficient / std::min(part, 1.0) * 10000) / 10000;
}

// The coefficient on a gross: the maximum times the share, within [0, maximum], at four decimals.
inline double Coefficient(double Maximal, double Base, double Brut)
{
    if (Maximal <= 0)
        return 0;
    const double c = std::clamp(Maximal * Part(Base, Brut), 0.0, Maximal);
    return std::round(c * 10000) / 10000;
}

// The coefficient a line carries: amount 8, else its rate (amount 5) as a share.
inline double CoefficientLigne(const double *Mt)
{
    return Mt[8] != 0 ? std::abs(Mt[8]) : std::abs(Mt[5]) / 100;
}

// The line (amounts 1 to 10) at a coefficient on a gross: the rate and coefficient it carries and its
// employer's amount, at the cent, with the signs it had (+ 0.0: no "-0.00" for a nil one).
inline void Appliquer(double *Mt, double Coefficient, double Brut)
{
    const auto signe = [](double Montant) { return Montant < 0 ? -1.0 : 1.0; };
    Mt[1] = Brut;
    if (Mt[5] != 0)
        Mt[5] = signe(Mt[5]) * std::round(Coefficient * 10000) / 100 + 0.0;
    if (Mt[8] != 0)
        Mt[8] = signe(Mt[8]) * Coefficient + 0.0;
    Mt[6] = signe(Mt[6]) * std::round(Brut * Coefficient * 100) / 100 + 0.0;
}

// The reduction within the employer's contributions it is taken from: the employer's amounts (amount 6)
// of the payslip's other contribution lines (items 2001 to 4999). A low gross has the highest coefficient
// and few contributions: uncapped, its reduction would leave the employer's contributions below nil (a
// negative charge rate in every report that divides them by the gross). Its coefficient and rate stay
// those of the gross; only its amount stops at the contributions, nil when they are nil. Lines are any
// records with a Rubrique and amounts Mt[1..10]; whether the reduction changed.
template<class TLignes>
bool PlafonnerAuxCotisations(TLignes &Lignes)
{
    double cotisations = 0;
    for (const auto &l : Lignes)
        if (l.Rubrique >= 2001 && l.Rubrique <= 4999 && l.Rubrique != Rubrique)
            cotisations += l.Mt[6];
    const double plafond = std::max(0.0, std::round(cotisations * 100) / 100);
    bool change = false;
    for (auto &l : Lignes)
        if (l.Rubrique == Rubrique && std::round(std::abs(l.Mt[6]) * 100) > std::round(plafond * 100)) {
            l.Mt[6] = (l.Mt[6] < 0 ? -plafond : plafond) + 0.0;
            change = true;
        }
    return change;
}

} // namespace ReductionGenerale
