#include "base/QELChaine.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/QELException.h"
#include "base/QELOEM.h"
#include "base/QELWPChaine.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QStringDecoder>
#include <cmath>

using namespace Qt::StringLiterals;

namespace QELChaine {

namespace {

constexpr QChar EspaceInsecable(0x00A0);

QChar MajusculeAscii(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QString MajusculesAscii(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        c = MajusculeAscii(c);
    return r;
}

bool EstChiffre(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Replace all or only the first occurrence, as the platform's replace options say.
QString RemplacerSelon(const QString &chaine, const QString &ancien, const QString &nouveau,
                       TReplaceFlags flags)
{
    if (ancien.isEmpty())
        return chaine;
    const Qt::CaseSensitivity cs = flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString r = chaine;
    if (flags.Contains(rfReplaceAll))
        return r.replace(ancien, nouveau, cs);
    const qsizetype p = r.indexOf(ancien, 0, cs);
    if (p >= 0)
        r.replace(p, ancien.size(), nouveau);
    return r;
}

QString CaractereEtendu(char16_t c)
{
    if (c >= 192 && c <= 197)
        return u"A"_s;
    if (c >= 200 && c <= 203)
        return u"E"_s;
    if (c >= 204 && c <= 207)
        return u"I"_s;
    if ((c >= 210 && c <= 214) || c == 216)
        return u"O"_s;
    if (c >= 217 && c <= 220)
        return u"U"_s;
    if (c >= 224 && c <= 229)
        return u"a"_s;
    if (c >= 232 && c <= 235)
        return u"e"_s;
    if (c >= 236 && c <= 239)
        return u"i"_s;
    if ((c >= 242 && c <= 246) || c == 248)
        return u"o"_s;
    if (c >= 249 && c <= 252)
        return u"u"_s;
    switch (c) {
    case 198:
        return u"AE"_s;
    case 199:
        return u"C"_s;
    case 208:
        return u"D"_s;
    case 209:
        return u"N"_s;
    case 221:
    case 376:
        return u"Y"_s;
    case 230:
        return u"ae"_s;
    case 231:
        return u"c"_s;
    case 241:
        return u"n"_s;
    case 253:
    case 255:
        return u"y"_s;
    case 338:
        return u"OE"_s;
    case 339:
        return u"oe"_s;
    case 352:
        return u"S"_s;
    case 353:
        return u"s"_s;
    default:
        return QString();
    }
}

// Empty text gives 0; a bad one raises the platform's conversion error or gives 0.
template<typename T>
T Convertir(const QString &chaine, bool renvoyerException, bool (*essayer)(const QString &, T &),
            T (*stricte)(const QString &))
{
    T valeur{};
    if (chaine.isEmpty() || essayer(chaine, valeur))
        return valeur;
    return renvoyerException ? stricte(chaine) : T{};
}

QString TexteJSON(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return QString();
    }
}

} // namespace

const QStringList &CaracteresGuillemets()
{
    static const QStringList liste{u"\""_s, u"'"_s};
    return liste;
}

const QStringList &SeparateursMots()
{
    static const QStringList liste{u" "_s, u"\r\n"_s, u"\v"_s};
    return liste;
}

QString ExtraireEltSyntaxical(QString &chaine, const QString &separateur, bool inverse)
{
    if (chaine.isEmpty())
        return QString();
    const qsizetype p = separateur.isEmpty() ? -1
                        : inverse            ? chaine.lastIndexOf(separateur)
                                             : chaine.indexOf(separateur);
    QString element;
    if (p < 0) {
        element = chaine;
        chaine.clear();
    } else if (inverse) {
        element = chaine.mid(p + separateur.size());
        chaine.truncate(p);
    } else {
        element = chaine.left(p);
        chaine.remove(0, p + separateur.size());
    }
    return element;
}

QString ExtraireEltSyntaxical(QString &chaine, QChar separateur, bool inverse)
{
    return ExtraireEltSyntaxical(chaine, QString(separateur), inverse);
}

int CompterOccurences(const QString &chaine, const QString &sousChaine)
{
    if (sousChaine.isEmpty())
        return 0;
    int n = 0;
    qsizetype p = chaine.indexOf(sousChaine);
    while (p >= 0) {
        ++n;
        p = chaine.indexOf(sousChaine, p + sousChaine.size());
    }
    return n;
}

bool PossedeOccurence(const QString &chaine, const QString &sousChaine)
{
    return CompterOccurences(chaine, sousChaine) > 0;
}

int PosIgnoreCase(const QString &sousChaine, const QString &chaine)
{
    if (sousChaine.isEmpty())
        return 0;
    return int(MajusculesAscii(chaine).indexOf(MajusculesAscii(sousChaine)) + 1);
}

int LastIndexOfAny(const QString &s, const QStringList &aChercher)
{
    qsizetype dernier = -1;
    for (const QString &element : aChercher) {
        if (!element.isEmpty())
            dernier = std::max(dernier, s.lastIndexOf(element));
    }
    return int(dernier);
}

QString Remplacer(const QString &chaine, const QStringList &liste, const QString &nouvelleValeur,
                  TReplaceFlags flags)
{
    QString r = chaine;
    for (const QString &element : liste)
        r = RemplacerSelon(r, element, nouvelleValeur, flags);
    return r;
}

QString RemplacerHorsChaines(const QString &chaine, const QString &ancienneValeur,
                             const QString &nouvelleValeur)
{
    if (ancienneValeur.isEmpty() || !chaine.contains(ancienneValeur, Qt::CaseInsensitive))
        return chaine;
    const auto remplacer = [&](const QString &morceau) {
        return RemplacerSelon(morceau, ancienneValeur, nouvelleValeur, {rfReplaceAll, rfIgnoreCase});
    };
    QString resultat;
    resultat.reserve(chaine.size());
    QString morceau;
    bool dansLitteral = false;
    QChar fermant;
    for (const QChar c : chaine) {
        if (dansLitteral) {
            resultat += c;
            if (c == fermant)
                dansLitteral = false;
        } else if (c == u'"' || c == u'\'') {
            resultat += remplacer(morceau) + c;
            morceau.clear();
            fermant = c;
            dansLitteral = true;
        } else {
            morceau += c;
        }
    }
    if (!dansLitteral)
        resultat += remplacer(morceau);
    return resultat;
}

QString RemplacerHorsChaines(const QString &chaine, const QStringList &liste, const QString &nouvelleValeur)
{
    QString r = chaine;
    for (const QString &element : liste)
        r = RemplacerHorsChaines(r, element, nouvelleValeur);
    return r;
}

QString SupprimerEspaces(const QString &chaine)
{
    QString r = chaine;
    return r.remove(u' ');
}

QString RetirerEspaces(const QString &s)
{
    QString r = s;
    return r.remove(u' ').remove(EspaceInsecable);
}

QString SupprimerCaractereNonEntier(const QString &chaine)
{
    QString r;
    for (const QChar c : chaine) {
        if (EstChiffre(c))
            r += c;
    }
    return r;
}

QString ConvertirEnMajuscule(const QString &chaineEntree)
{
    QString r = chaineEntree;
    for (QChar &c : r) {
        switch (c.unicode()) {
        case u'à':
        case u'â':
        case u'ä':
            c = u'A';
            break;
        case u'é':
        case u'è':
        case u'ê':
        case u'ë':
            c = u'E';
            break;
        case u'î':
        case u'ï':
            c = u'I';
            break;
        case u'ô':
        case u'ö':
            c = u'O';
            break;
        case u'ù':
        case u'û':
        case u'ü':
            c = u'U';
            break;
        default:
            c = MajusculeAscii(c);
        }
    }
    return r;
}

QString ConvertirCaracteresEtendus(const QString &chaine)
{
    QString r;
    r.reserve(chaine.size());
    for (const QChar c : chaine) {
        const QString remplacement = CaractereEtendu(c.unicode());
        if (remplacement.isEmpty())
            r += c;
        else
            r += remplacement;
    }
    return r;
}

QString Tronquer(const QString &s, int tailleMax, bool dernierMotEntier)
{
    if (s.size() <= tailleMax)
        return s;
    QString r = s.left(std::max(tailleMax - 3, 0));
    if (dernierMotEntier) {
        const int p = LastIndexOfAny(s, SeparateursMots());
        if (p > 0)
            r.truncate(p);
    }
    return r + u"..."_s;
}

QString ConvertirCodeNumSurNDigits(int code, int nbDigits)
{
    if (code == -1)
        return QString();
    const QString chiffres = QString::number(qint64(code) < 0 ? -qint64(code) : qint64(code));
    return (code < 0 ? u"-"_s : QString()) + chiffres.rightJustified(nbDigits, u'0');
}

QString ConvertirCodeNumSurNDigits(const QString &code, int nbDigits)
{
    int valeur = 0;
    if (!Conversions::TryStrToInt(code, valeur))
        throw EQELException(u"QELChaine.ConvertirCodeNumSurNDigits()"_s,
                            u"Le code donné \""_s + code +
                                u"\" doit être de type numérique pour être traité"_s);
    return ConvertirCodeNumSurNDigits(valeur, nbDigits);
}

QString ConvertirCodeNumSur2Digits(int code)
{
    return ConvertirCodeNumSurNDigits(code, 2);
}

QString ConvertirCodeNumSur2Digits(const QString &code)
{
    return ConvertirCodeNumSurNDigits(code, 2);
}

void CaracteresCodeAutorise(QChar &key, bool autoriserDiese, bool autoriserMeta)
{
    key = MajusculeAscii(key);
    const bool accepte = key == QChar(0x08) || EstChiffre(key) || (key >= u'A' && key <= u'Z') ||
                         key == u'_' || (autoriserDiese && key == u'#') ||
                         (autoriserMeta && QStringView(u"*-?[]").contains(key));
    if (!accepte)
        key = QChar(0);
}

bool EstAlphaNumerique(const QString &s, bool espace)
{
    for (const QChar c : s) {
        const QChar m = MajusculeAscii(c);
        if (!(EstChiffre(m) || (m >= u'A' && m <= u'Z') || (espace && m == u' ')))
            return false;
    }
    return true;
}

QString ConvertirUTF8EnString(const QString &ligne)
{
    QString texte = ligne;
    if (texte.startsWith(u"ï»¿"))
        texte.remove(0, 3);
    // A character outside Windows-1252 means the line is no UTF-8 read as ANSI: keep it whole.
    QByteArray octets;
    octets.reserve(texte.size());
    for (const QChar c : texte) {
        uchar b = 0;
        if (!CodePage::AnsiByte(c, b))
            return texte;
        octets.append(char(b));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decode = utf8.decode(octets);
    return utf8.hasError() ? texte : decode;
}

QString ConvertirEnOEM(const QString &src)
{
    if (src.isEmpty())
        return QString();
    // Code page 850 has no euro sign: it stays as itself between the converted pieces.
    const QChar euro(0x20AC);
    QStringList morceaux = src.split(euro);
    for (QString &morceau : morceaux)
        morceau = CodePage::FromAnsi(CodePage::ToOem(morceau));
    return morceaux.join(euro);
}

void ConvertirListeOEMEnChar(QStringList &listeOEM)
{
    for (QString &ligne : listeOEM) {
        QString converti;
        QELOEM::ConvertirEnChar(ligne, converti);
        ligne = converti;
    }
}

int ConvertirEnEntier(const QString &chaine, bool renvoyerException)
{
    return Convertir(chaine, renvoyerException, Conversions::TryStrToInt, Conversions::StrToInt);
}

int ConvertirEnEntierIgnorerEspace(const QString &chaine, bool renvoyerException)
{
    return ConvertirEnEntier(RetirerEspaces(chaine.trimmed()), renvoyerException);
}

qint64 ConvertirEnEntier64(const QString &chaine, bool renvoyerException)
{
    return Convertir(chaine, renvoyerException, Conversions::TryStrToInt64, Conversions::StrToInt64);
}

qint64 ConvertirEnEntier64IgnorerEspace(const QString &chaine, bool renvoyerException)
{
    return ConvertirEnEntier64(RetirerEspaces(chaine.trimmed()), renvoyerException);
}

double ConvertirEnDouble(const QString &chaine, bool renvoyerException)
{
    return Convertir(chaine, renvoyerException, Conversions::TryStrToFloat, Conversions::StrToFloat);
}

double ConvertirEnDoubleIgnorerEspace(const QString &chaine, bool renvoyerException)
{
    QString texte = RetirerEspaces(chaine.trimmed());
    const QChar sep = FormatSettings().DecimalSeparator;
    texte.replace(u'.', sep).replace(u',', sep);
    return ConvertirEnDouble(texte, renvoyerException);
}

Currency ConvertirChaineEnCurr(const QString &chaine)
{
    QString texte = chaine.trimmed();
    if (texte.isEmpty())
        return Currency();
    const TFormatSettings &fs = FormatSettings();
    if (fs.DecimalSeparator != u'.')
        texte.replace(u'.', fs.DecimalSeparator);
    texte.remove(u' ');
    if (!fs.ThousandSeparator.isNull())
        texte.remove(fs.ThousandSeparator);
    return Currency::FromString(texte, fs);
}

bool EstUnEntier(const QString &chaine)
{
    qint64 valeur = 0;
    return Conversions::TryStrToInt64(SupprimerEspaces(chaine), valeur);
}

bool EstUnEntierFlottant(const QString &chaine)
{
    double valeur = 0;
    return Conversions::TryStrToFloat(SupprimerEspaces(chaine), valeur);
}

void ConvertirEnShortString(const QString &chaine, QByteArray &result)
{
    try {
        TQELWPChaine::ConvertirEnShortString(chaine, result);
    } catch (const EQELWPTailleChaineException &e) {
        throw EQELException(u"QELChaine.ConvertirEnShortString()"_s, e.Message(), 0);
    }
}

bool EstDebutJSON(const QString &chaine)
{
    return chaine.startsWith(u"{\"") || chaine.startsWith(u"[{\"") || EstJSONVide(chaine);
}

bool EstJSONVide(const QString &chaine)
{
    return chaine == u"{}" || chaine == u"[]";
}

QString RecupererValeurJSON(const QString &cleChercher, const QJsonObject &jsonObjectAChercher)
{
    // Walks "a.b[2].c": names separated by points, array indexes in brackets.
    QJsonValue courant(jsonObjectAChercher);
    qsizetype i = 0;
    const qsizetype n = cleChercher.size();
    if (n == 0)
        return QString();
    while (i < n) {
        if (cleChercher.at(i) == u'[') {
            const qsizetype fin = cleChercher.indexOf(u']', i);
            if (fin < 0 || !courant.isArray())
                return QString();
            bool ok = false;
            const int index = cleChercher.mid(i + 1, fin - i - 1).toInt(&ok);
            const QJsonArray tableau = courant.toArray();
            if (!ok || index < 0 || index >= tableau.size())
                return QString();
            courant = tableau.at(index);
            i = fin + 1;
        } else {
            if (cleChercher.at(i) == u'.')
                ++i;
            qsizetype fin = i;
            while (fin < n && cleChercher.at(fin) != u'.' && cleChercher.at(fin) != u'[')
                ++fin;
            const QString nom = cleChercher.mid(i, fin - i);
            if (!courant.isObject() || !courant.toObject().contains(nom))
                return QString();
            courant = courant.toObject().value(nom);
            i = fin;
        }
    }
    return TexteJSON(courant);
}

} // namespace QELChaine
