#include "base/MotDePasse.h"

#include "base/CodePages.h"

using namespace Qt::StringLiterals;

namespace {

const QString AdministrateurVide = u"MDP_ADMIN_VIDE"_s;

int ValeurChiffre(QChar c)
{
    // Only "0"-"9" and "A"-"F" are ever written; anything else gives a meaningless byte, as it did.
    const int code = c.unicode();
    return (code >= '0' && code <= '9') ? code - '0' : code - 65 + 10;
}

} // namespace

QString CrypterMotDePasse(const QString &MotDePasse, quint8 Cle, bool Administrateur)
{
    QByteArray octets = CodePage::ToAnsi(MotDePasse);
    QString resultat = u"#"_s;
    if (Administrateur) {
        if (octets.isEmpty())
            octets = CodePage::ToAnsi(AdministrateurVide);
        resultat = u"$"_s;
        Cle >>= 1;
    }
    for (char octet : octets)
        resultat += u"%1"_s.arg(quint8(octet) ^ Cle, 2, 16, QLatin1Char('0')).toUpper();
    return resultat;
}

QString DecrypterMotDePasse(const QString &Texte, quint8 Cle)
{
    const bool administrateur = Texte.startsWith(QLatin1Char('$'));
    if (!administrateur && !Texte.startsWith(QLatin1Char('#')))
        return Texte;
    if (administrateur)
        Cle >>= 1;
    QByteArray octets;
    // Pairs start at the second character; a trailing lone digit is ignored.
    for (qsizetype i = 1; i + 1 < Texte.size(); i += 2)
        octets.append(char((ValeurChiffre(Texte[i]) * 16 + ValeurChiffre(Texte[i + 1])) ^ Cle));
    const QString resultat = CodePage::FromAnsi(octets);
    if (administrateur && resultat == AdministrateurVide)
        return QString();
    return resultat;
}

quint8 CleMotDePasse(TCleMotDePasse Nature)
{
    switch (Nature) {
    case cmpCollaborateur:
        return 0xA7;
    case cmpDocumentSigne:
        return 0x5D;
    }
    return 0;
}
