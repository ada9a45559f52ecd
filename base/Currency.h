#pragma once

#include <QMetaType>
#include <QString>
#include <compare>

struct TFormatSettings;

// A fixed-point amount: a 64-bit integer count of ten-thousandths, as the platform's Currency.
// Conversions from floating point round halves to even, as the platform does; arithmetic between
// amounts is exact except for products and quotients, which round to the nearest ten-thousandth.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    // A whole number of units (Currency(12) is 12.0000).
    constexpr Currency(int units)
        : FValeur(qint64(units) * Scale)
    {}

    static constexpr Currency FromRaw(qint64 tenThousandths)
    {
        Currency c;
        c.FValeur = tenThousandths;
        return c;
    }
    // Raises EConvertError when the value is outside the representable range or not a number.
    static Currency FromDouble(double value);
    // Parses "1234,5" or "-12,3456" with the given separators (decimal separator of the settings;
    // no digit grouping); raises EConvertError on anything else, as the platform's StrToCurr.
    static Currency FromString(const QString &text);
    static Currency FromString(const QString &text, const TFormatSettings &settings);

    constexpr qint64 Raw() const { return FValeur; }
    double ToDouble() const { return double(FValeur) / Scale; }
    // The platform's CurrToStr: no grouping, at most four decimals, no trailing zeros ("1234,5").
    QString ToString() const;
    QString ToString(const TFormatSettings &settings) const;

    constexpr Currency operator-() const { return FromRaw(-FValeur); }
    constexpr Currency &operator+=(Currency o)
    {
        FValeur += o.FValeur;
        return *this;
    }
    constexpr Currency &operator-=(Currency o)
    {
        FValeur -= o.FValeur;
        return *this;
    }
    friend constexpr Currency operator+(Currency a, Currency b) { return FromRaw(a.FValeur + b.FValeur); }
    friend constexpr Currency operator-(Currency a, Currency b) { return FromRaw(a.FValeur - b.FValeur); }
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator/(Currency a, Currency b);
    friend constexpr Currency operator*(Currency a, qint64 n) { return FromRaw(a.FValeur * n); }
    friend constexpr bool operator==(Currency a, Currency b) = default;
    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    qint64 FValeur = 0;
};

Q_DECLARE_METATYPE(Currency)
