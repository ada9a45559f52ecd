#include "base/Rounding.h"

#include <cmath>

namespace Rounding {

qint64 HalfEven(double x)
{
    const double entier = std::floor(x);
    const double reste = x - entier;
    qint64 n = static_cast<qint64>(entier);
    if (reste > 0.5 || (reste == 0.5 && (n % 2 != 0)))
        ++n;
    return n;
}

qint64 HalfAwayFromZero(double x)
{
    const double a = std::fabs(x);
    const double entier = std::floor(a);
    const double fraction = a - entier;
    qint64 n = static_cast<qint64>(entier);
    if (fraction >= 0.5 - Tolerance)
        ++n;
    return x < 0 ? -n : n;
}

} // namespace Rounding
