#include "base/Rounding.h"

#include "base/Exception.h"

#include <cmath>

namespace Rounding {

qint64 ToInt64(double x)
{
    // -2^63 and 2^63 are exact doubles; everything strictly between them converts.
    constexpr double Limite = 9223372036854775808.0;
    if (!(x >= -Limite && x < Limite))
        throw ERangeError(
            QStringLiteral("Erreur de vérification des limites : %1 dépasse l'étendue des entiers "
                           "64 bits")
                .arg(x));
    return static_cast<qint64>(x);
}

qint64 HalfEven(double x)
{
    const double entier = std::floor(x);
    const double reste = x - entier;
    qint64 n = ToInt64(entier);
    if (reste > 0.5 || (reste == 0.5 && (n % 2 != 0)))
        ++n;
    return n;
}

qint64 HalfAwayFromZero(double x)
{
    const double a = std::fabs(x);
    const double entier = std::floor(a);
    const double fraction = a - entier;
    // |x| must fit, so that the sign can be put back.
    qint64 n = ToInt64(entier);
    if (fraction >= 0.5 - Tolerance)
        ++n;
    return x < 0 ? -n : n;
}

} // namespace Rounding
