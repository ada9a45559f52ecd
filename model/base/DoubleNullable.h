#pragma once

#include <QString>

// An optional amount: a number and whether there is one. An entered amount that may be missing
// is not the same as an entered zero, so entities keep such amounts as this type (stored as text,
// the empty text for no amount).
class TDoubleNullable
{
public:
    TDoubleNullable() = default; // no amount
    TDoubleNullable(double Flottant)
        : FValeur(Flottant)
        , FContientValeur(true)
    {}
    TDoubleNullable(int Entier)
        : TDoubleNullable(double(Entier))
    {}
    // The presence flag alone, amount 0: the program writes "no amount" as the conversion of false.
    explicit TDoubleNullable(bool Booleen)
        : FContientValeur(Booleen)
    {}
    // Reads "." and "," both as the decimal mark; blanks (ordinary and no-break) are dropped and
    // the empty text gives no amount. Raises EConvertError on a text that is not a number.
    explicit TDoubleNullable(const QString &Chaine);

    // The amount, or 0 when there is none (never raises).
    explicit operator double() const { return FContientValeur ? FValeur : 0.0; }
    // The amount with up to 15 significant digits and the decimal separator of the format
    // settings, no digit grouping; the empty text when there is none.
    explicit operator QString() const { return Texte(); }
    QString Texte() const;

    bool ContientValeur() const { return FContientValeur; }
    // Changing the flag resets the amount to 0; setting the same flag changes nothing.
    void SetContientValeur(bool Value);
    // Raises "Aucune Valeur" when there is no amount.
    double Valeur() const;
    void SetValeur(double Value);

    // A missing amount is neutral: missing + 3 = 3, missing - 3 = -3, missing + missing = missing.
    friend TDoubleNullable operator+(const TDoubleNullable &A, const TDoubleNullable &B);
    friend TDoubleNullable operator-(const TDoubleNullable &A);
    friend TDoubleNullable operator-(const TDoubleNullable &A, const TDoubleNullable &B) { return A + (-B); }
    // Equal when both are missing, or both present with equal amounts.
    friend bool operator==(const TDoubleNullable &A, const TDoubleNullable &B);

private:
    double FValeur = 0.0;
    bool FContientValeur = false;
};
