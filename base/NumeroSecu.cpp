#include "base/NumeroSecu.h"

#include "base/Exception.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kLongueurMax = 255;

// The value of a digit string of at most three characters, strictly: anything else raises.
int ValeurStricte(const QString &texte)
{
    int valeur = 0;
    for (QChar c : texte) {
        if (c < u'0' || c > u'9')
            throw EConvertError(u"'%1' n'est pas une valeur entière correcte"_s.arg(texte));
        valeur = valeur * 10 + (c.unicode() - u'0');
    }
    return valeur;
}

// Upper-case letters as ISO 7064 counts them: A = "10" ... Z = "35".
QString LettresIso7064(const QString &texte)
{
    QString resultat;
    resultat.reserve(texte.size() * 2);
    for (QChar c : texte) {
        if (c >= u'A' && c <= u'Z')
            resultat += QString::number(c.unicode() - u'A' + 10);
        else
            resultat += c;
    }
    return resultat;
}

// Upper-case letters as the RIB counts them, one digit each.
QString LettresRib(const QString &texte)
{
    static constexpr char kChiffre[26] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '1', '2', '3', '4',
                                          '5', '6', '7', '8', '9', '2', '3', '4', '5', '6', '7', '8', '9'};
    QString resultat = texte;
    for (QChar &c : resultat) {
        if (c >= u'A' && c <= u'Z')
            c = QLatin1Char(kChiffre[c.unicode() - u'A']);
    }
    return resultat;
}

} // namespace

namespace TNumeroSecu {

quint8 _Mod(const QString &N, quint8 Diviseur)
{
    if (N.size() > kLongueurMax)
        throw ERangeError(u"Nombre trop long pour le calcul de clé (%1 caractères)"_s.arg(N.size()));
    if (Diviseur == 0)
        throw EZeroDivide(u"Division par zéro"_s);
    // The running remainder stays below the divisor, so it never holds more than three digits
    // plus the next one.
    QString reste;
    for (QChar c : N) {
        reste += c;
        const int valeur = ValeurStricte(reste);
        if (valeur == 0)
            reste = u"0"_s;
        else if (valeur >= Diviseur)
            reste = QString::number(valeur % Diviseur);
    }
    return quint8(ValeurStricte(reste));
}

int CalculCleSecu(const QString &NumSecu)
{
    QString numero = NumSecu.trimmed();
    if (numero.isEmpty())
        return 0;
    const QString departement = numero.mid(5, 2);
    if (departement == u"2A")
        numero.replace(u"2A"_s, u"19"_s);
    else if (departement == u"2B")
        numero.replace(u"2B"_s, u"18"_s);
    while (numero.size() < 13)
        numero += u'0';
    return 97 - _Mod(numero, 97);
}

QString FormaterNumeroSecu(const QString &NumSecu, int Cle)
{
    QString texte = NumSecu;
    for (int position : {2, 5, 8, 11, 15}) {
        // A short number gets its blanks at the end rather than padding.
        texte.insert(qMin<qsizetype>(position - 1, texte.size()), u' ');
    }
    texte += u' ';
    if (Cle != -1)
        texte += u"%1"_s.arg(Cle, 2, 10, QLatin1Char('0'));
    return texte;
}

} // namespace TNumeroSecu

QString CalculerCleISO7064(const QString &Texte)
{
    if (Texte.isEmpty())
        return QString();
    const QString converti = LettresIso7064(Texte);
    try {
        const int cle = 98 - TNumeroSecu::_Mod(converti, 97);
        return u"%1"_s.arg(cle, 2, 10, QLatin1Char('0'));
    } catch (const Exception &) {
        throw Exception(u"Calcul de clé ISO 7064 impossible (%1) !"_s.arg(converti));
    }
}

QString CalculerIBAN(const QString &Banque, const QString &Guichet, const QString &Compte,
                     const QString &CleRIB)
{
    if (Banque.isEmpty() || Guichet.isEmpty() || Compte.isEmpty() || CleRIB.isEmpty())
        return QString();
    const QString bban = Banque + Guichet + Compte + CleRIB;
    return u"FR"_s + CalculerCleISO7064(bban + u"FR00"_s) + bban;
}

QString CalculerCleRIB(const QString &Banque, const QString &Guichet, const QString &Compte)
{
    if (Banque.isEmpty() || Guichet.isEmpty() || Compte.isEmpty())
        return QString();
    try {
        const QString texte = Banque + Guichet + Compte;
        if (texte.size() > kLongueurMax)
            throw ERangeError(u"Numéro de compte trop long"_s);
        const int cle = 97 - TNumeroSecu::_Mod(LettresRib(texte) + u"00"_s, 97);
        return u"%1"_s.arg(cle, 2, 10, QLatin1Char('0'));
    } catch (const Exception &) {
        throw Exception(u"Clé RIB : caractère non autorisé dans le numéro de compte ("_s + Banque + u' ' +
                        Guichet + u' ' + Compte + u")!"_s);
    }
}
