#include "model/base/DoubleNullable.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

using namespace Qt::StringLiterals;

TDoubleNullable::TDoubleNullable(const QString &Chaine)
{
    qsizetype debut = 0, fin = Chaine.size();
    while (debut < fin && Chaine.at(debut).unicode() <= 0x20)
        ++debut;
    while (fin > debut && Chaine.at(fin - 1).unicode() <= 0x20)
        --fin;
    QString texte = Chaine.mid(debut, fin - debut);
    texte.remove(QChar(0x20)).remove(QChar(0xA0));
    if (texte.isEmpty())
        return;
    // Both marks are decimal marks, never digit grouping: "1.234,56" has two marks and is refused.
    texte.replace(u'.', u',');
    static const QRegularExpression nombre(u"^[+-]?(\\d+,?\\d*|,\\d+)([eE][+-]?\\d+)?$"_s);
    bool ok = nombre.match(texte).hasMatch();
    double valeur = 0.0;
    if (ok) {
        texte.replace(u',', u'.');
        valeur = QLocale::c().toDouble(texte, &ok);
        ok = ok && std::isfinite(valeur);
    }
    if (!ok)
        throw EConvertError(u"'%1' n'est pas une valeur en virgule flottante correcte"_s.arg(Chaine));
    FValeur = valeur;
    FContientValeur = true;
}

QString TDoubleNullable::Texte() const
{
    if (!FContientValeur)
        return QString();
    QString texte = QString::number(FValeur, 'g', 15);
    if (texte == u"-0"_s)
        texte = u"0"_s;
    texte.replace(u'.', FormatSettings().DecimalSeparator);
    return texte;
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
    return !A.FContientValeur || A.FValeur == B.FValeur;
}
