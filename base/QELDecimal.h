#pragma once

// Comparisons of decimals with a tolerance, on absolute values: -5 is "greater" than 3.
namespace QELDecimal {

// 0 when v1 equals v2, or when ||v1| - |v2|| is at most ecart (1e-8 when ecart is negative);
// otherwise 1 when |v1| is the greater, -1 when |v2| is.
int ComparerAbsolu(double v1, double v2, double ecart = -1);

bool EstSuperieur(double v1, double v2, double ecart = -1);
bool EstSuperieurOuEgal(double v1, double v2, double ecart = -1);
bool EstInferieur(double v1, double v2, double ecart = -1);
bool EstInferieurOuEgal(double v1, double v2, double ecart = -1);
bool EstEgal(double v1, double v2, double ecart = -1);
bool EstDifferent(double v1, double v2, double ecart = -1);

} // namespace QELDecimal
