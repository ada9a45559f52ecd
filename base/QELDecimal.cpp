/*
 * The six yes/no tests each read the sign of ComparerAbsolu's result, so the tolerance rule is
 * kept in one place.
 */
#include "base/QELDecimal.h"

#include <cmath>

namespace QELDecimal {

int ComparerAbsolu(double v1, double v2, double ecart)
{
    // Equal infinities must stop here: their difference below would be NaN, which fails both later
    // tests and would give -1.
    if (v1 == v2)
        return 0;
    const double d = std::fabs(v1) - std::fabs(v2);
    // An ecart of 0 is kept as given; only a negative one selects the default.
    const double tolerance = ecart < 0 ? 1e-8 : ecart;
    if (std::fabs(d) <= tolerance)
        return 0;
    return d > 0 ? 1 : -1;
}

bool EstSuperieur(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) > 0;
}

bool EstSuperieurOuEgal(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) >= 0;
}

bool EstInferieur(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) < 0;
}

bool EstInferieurOuEgal(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) <= 0;
}

bool EstEgal(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) == 0;
}

bool EstDifferent(double v1, double v2, double ecart)
{
    return ComparerAbsolu(v1, v2, ecart) != 0;
}

} // namespace QELDecimal
