/*
 * Turns text into an optional amount and back, and defines its sum, negation and equality. The
 * presence flag decides whether the number counts, and the number stays 0 while the flag is false,
 * so the operators look at the flag first.
 */
#include "model/base/DoubleNullable.h"

#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "model/base/Blancs.h"

using namespace Qt::StringLiterals;

TDoubleNullable::TDoubleNullable(const QString &Chaine)
{
    QString texte = SupprimerBlancsAutour(Chaine);
    // Blanks inside the text go too, so "1 234,5" is read as 1234.5.
    texte.remove(QChar(0x20)).remove(QChar(0xA0));
    if (texte.isEmpty())
        return;
    // Both marks are decimal marks, never digit grouping: "1.234,56" has two and is refused.
    const QChar separateur = FormatSettings().DecimalSeparator;
    texte.replace(u'.', separateur).replace(u',', separateur);
    FValeur = Conversions::StrToFloat(texte);
    FContientValeur = true;
}

QString TDoubleNullable::Texte() const
{
    if (!FContientValeur)
        return QString();
    return Conversions::FloatToStr(FValeur == 0 ? 0.0 : FValeur); // no "-0"
}

void TDoubleNullable::SetContientValeur(bool Value)
{
    if (Value == FContientValeur)
        return;
    FContientValeur = Value;
    FValeur = 0.0;
}

double TDoubleNullable::Valeur() const
{
    if (!FContientValeur)
        throw Exception(u"Aucune Valeur"_s);
    return FValeur;
}

void TDoubleNullable::SetValeur(double Value)
{
    FValeur = Value;
    FContientValeur = true;
}

TDoubleNullable operator+(const TDoubleNullable &A, const TDoubleNullable &B)
{
    if (A.FContientValeur && B.FContientValeur)
        return TDoubleNullable(A.FValeur + B.FValeur);
    // At most one amount is present here; when both are missing, B is returned, itself missing.
    return A.FContientValeur ? A : B;
}

TDoubleNullable operator-(const TDoubleNullable &A)
{
    return A.FContientValeur ? TDoubleNullable(-A.FValeur) : A;
}

bool operator==(const TDoubleNullable &A, const TDoubleNullable &B)
{
    if (A.FContientValeur != B.FContientValeur)
        return false;
    // The amounts are compared exactly, with no tolerance: 0.1 + 0.2 is not equal to 0.3.
    return !A.FContientValeur || A.FValeur == B.FValeur;
}
