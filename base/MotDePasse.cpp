#include "base/MotDePasse.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"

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
    // A deployment constant shared with peers (the signing client): a machine setting, so that it
    // lives outside the code, with the built-in byte as default.
    const QString entree = Nature == cmpCollaborateur ? u"CleMotDePasse"_s : u"CleMotDePasseDocument"_s;
    const quint8 defaut = Nature == cmpCollaborateur ? 0xA7 : 0x5D;
    const QString texte = QELRegistre::Lire(HKEY_LOCAL_MACHINE, u"Software\\VIMEL-TURSK\\Global"_s, entree);
    if (texte.isEmpty())
        return defaut;
    int valeur = 0;
    if (!Conversions::TryStrToInt(texte, valeur) || valeur < 0 || valeur > 255) {
        // The value itself is a secret: only its name goes to the log.
        QELLog::Signaler(u"Réglage %1 incorrect : la clé par défaut est utilisée"_s.arg(entree));
        return defaut;
    }
    return quint8(valeur);
}
