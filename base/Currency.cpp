/*
 * Converts amounts held as a 64-bit count of ten-thousandths from and to doubles and texts, and
 * multiplies and divides them. Intermediate results are worked out on 128 bits and checked against
 * the 64-bit range before FromRaw builds the amount. Digits beyond the fourth decimal are rounded
 * half to even. The text overloads without settings pass on the process-wide FormatSettings().
 */
#include "base/Currency.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/Rounding.h"

#include <cmath>
#include <limits>

namespace {

// Integer quotient rounded half to even, on 128 bits so that products of amounts cannot overflow.
qint64 DiviserAuPlusPres(__int128 numerateur, __int128 denominateur)
{
    // Makes the divisor positive, then turns the truncated quotient into a floor with a remainder
    // of 0 or more, so one rounding test serves both signs. For -5 / 2, -2 remainder -1 becomes -3
    // remainder 1; that is a tie and -3 is odd, so the result is -2. The divisor must not be zero.
    if (denominateur < 0) {
        numerateur = -numerateur;
        denominateur = -denominateur;
    }
    __int128 q = numerateur / denominateur;
    __int128 r = numerateur % denominateur;
    if (r < 0) {
        q -= 1;
        r += denominateur;
    }
    if (2 * r > denominateur || (2 * r == denominateur && (q % 2 != 0)))
        q += 1;
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw EOverflow(QStringLiteral("Dépassement de capacité"));
    return static_cast<qint64>(q);
}

} // namespace

Currency Currency::FromDouble(double value)
{
    const double scaled = value * Scale;
    // The check follows the scaling, so it also catches a product that became infinite. The bound
    // sits just under the 64-bit limit of about 9.223e18.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw EConvertError(QStringLiteral("%1 n'est pas une valeur monétaire valide").arg(value));
    return FromRaw(Rounding::HalfEven(scaled));
}

Currency Currency::FromString(const QString &text)
{
    return FromString(text, FormatSettings());
}

Currency Currency::FromString(const QString &text, const TFormatSettings &settings)
{
    const auto erreur = [&text]() {
        return EConvertError(QStringLiteral("'%1' n'est pas une valeur monétaire valide").arg(text));
    };
    const QString t = text.trimmed();
    if (t.isEmpty())
        throw erreur();
    qsizetype i = 0;
    bool negatif = false;
    if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')) {
        negatif = t[i] == QLatin1Char('-');
        ++i;
    }
    __int128 entier = 0;
    qsizetype chiffresEntiers = 0;
    // isDigit accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the limit to ASCII.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        entier = entier * 10 + (t[i].unicode() - '0');
        // Tested at each digit, so a text of any length stops before `entier` can overflow.
        if (entier > std::numeric_limits<qint64>::max() / Scale)
            throw erreur();
        ++i;
        ++chiffresEntiers;
    }
    __int128 fraction = 0;
    qsizetype chiffresFraction = 0;
    __int128 reste = 0; // digits past the fourth decide the rounding
    bool resteNonNul = false;
    if (i < t.size() && t[i] == settings.DecimalSeparator) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int chiffre = t[i].unicode() - '0';
            if (chiffresFraction < 4)
                fraction = fraction * 10 + chiffre;
            else if (chiffresFraction == 4)
                reste = chiffre;
            else if (chiffre != 0)
                resteNonNul = true;
            ++chiffresFraction;
            ++i;
        }
    }
    // Refuses leftovers such as a grouping blank or a second separator, and a lone sign or
    // separator; "5," and ",5" both pass.
    if (i != t.size() || (chiffresEntiers == 0 && chiffresFraction == 0))
        throw erreur();
    // Scales a short fraction to four digits: the 5 of "1,5" becomes 5000.
    for (qsizetype k = chiffresFraction; k < 4; ++k)
        fraction *= 10;
    __int128 valeur = entier * Scale + fraction;
    // On an exact half the even neighbour wins: "0,00015" gives 0,0002 and "0,00005" gives 0, but
    // "0,000051" gives 0,0001 because a digit follows the 5.
    if (reste > 5 || (reste == 5 && (resteNonNul || valeur % 2 != 0)))
        valeur += 1;
    // The range is one larger below zero; past either end the value would change sign.
    const __int128 plafond = __int128(std::numeric_limits<qint64>::max()) + (negatif ? 1 : 0);
    if (valeur > plafond)
        throw erreur();
    return FromRaw(static_cast<qint64>(negatif ? -valeur : valeur));
}

QString Currency::ToString() const
{
    return ToString(FormatSettings());
}

QString Currency::ToString(const TFormatSettings &settings) const
{
    const bool negatif = FValeur < 0;
    // Negating as unsigned keeps the lowest 64-bit value correct, whose opposite does not fit a
    // qint64.
    const quint64 absolu = negatif ? quint64(0) - quint64(FValeur) : quint64(FValeur);
    QString texte = QString::number(absolu / Scale);
    quint64 fraction = absolu % Scale;
    if (fraction != 0) {
        // Pads to four digits before trimming zeros, so 1,05 keeps its inner zero: 500 becomes
        // "0500", then "05".
        QString decimales = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimales.endsWith(QLatin1Char('0')))
            decimales.chop(1);
        texte += settings.DecimalSeparator + decimales;
    }
    return negatif ? QLatin1Char('-') + texte : texte;
}

Currency operator*(Currency a, Currency b)
{
    // The product carries the scale twice, so one division removes it: 1,5 × 2 is 15000 × 20000 /
    // 10000 = 30000, or 3.
    return Currency::FromRaw(DiviserAuPlusPres(__int128(a.FValeur) * b.FValeur, Currency::Scale));
}

Currency operator/(Currency a, Currency b)
{
    if (b.FValeur == 0)
        throw EZeroDivide(QStringLiteral("Division par zéro"));
    // Scales the dividend first, since the scales cancel in the quotient: 1 / 3 is 10000 × 10000 /
    // 30000, rounded to 3333, or 0,3333.
    return Currency::FromRaw(DiviserAuPlusPres(__int128(a.FValeur) * Currency::Scale, b.FValeur));
}
