#include "dal/engines/TexteSQL.h"

using namespace Qt::StringLiterals;

namespace {

// Never part of a searched text: U+FFFF is a permanent non-character.
constexpr char16_t CaractereMasque = 0xFFFF;

bool EstBlanc(QChar c)
{
    return c.unicode() < 33;
}

} // namespace

namespace TexteSQL {

QString Rogner(const QString &texte)
{
    qsizetype debut = 0;
    qsizetype fin = texte.size();
    while (debut < fin && EstBlanc(texte.at(debut)))
        ++debut;
    while (fin > debut && EstBlanc(texte.at(fin - 1)))
        --fin;
    return texte.mid(debut, fin - debut);
}

QString RognerGauche(const QString &texte)
{
    qsizetype debut = 0;
    while (debut < texte.size() && EstBlanc(texte.at(debut)))
        ++debut;
    return texte.mid(debut);
}

QString MajusculesAscii(const QString &texte)
{
    QString resultat = texte;
    for (QChar &c : resultat) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return resultat;
}

QString Masque(const QString &texte)
{
    QString masque = texte;
    QChar quote;
    for (qsizetype i = 0; i < masque.size(); ++i) {
        const QChar c = masque.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                masque[i] = QChar(CaractereMasque);
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        }
    }
    return masque;
}

qsizetype IndexHors(const QString &texte, const QString &motif, qsizetype depuis, Qt::CaseSensitivity casse)
{
    if (motif.isEmpty() || depuis < 0)
        return -1;
    const QString masque = Masque(texte);
    if (casse == Qt::CaseInsensitive)
        return MajusculesAscii(masque).indexOf(MajusculesAscii(motif), depuis);
    return masque.indexOf(motif, depuis);
}

void RemplacerHorsCasse(QString &texte, const QString &ancien, const QString &nouveau)
{
    qsizetype p = 0;
    while ((p = IndexHors(texte, ancien, p, Qt::CaseSensitive)) >= 0) {
        texte.replace(p, ancien.size(), nouveau);
        p += nouveau.size();
    }
}

QStringList DecouperHors(const QString &texte, QChar separateur)
{
    const QString masque = Masque(texte);
    QStringList parties;
    qsizetype debut = 0;
    for (qsizetype i = 0; i < masque.size(); ++i) {
        if (masque.at(i) == separateur) {
            parties.append(texte.mid(debut, i - debut));
            debut = i + 1;
        }
    }
    parties.append(texte.mid(debut));
    return parties;
}

qsizetype LireAppel(const QString &texte, qsizetype debut, qsizetype longueurNom, QStringList &arguments)
{
    const qsizetype fermeture = IndexHors(texte, u")"_s, debut);
    const qsizetype ouverture = debut + longueurNom;
    const qsizetype finArguments = fermeture < 0 ? texte.size() : fermeture;
    arguments = DecouperHors(texte.mid(ouverture, finArguments - ouverture), u',');
    for (QString &argument : arguments)
        argument = Rogner(argument);
    return fermeture < 0 ? texte.size() : fermeture + 1;
}

QString Ordre(const QString &requete)
{
    // "(SELECT" and "( (SELECT" give SELECT.
    QString texte = RognerGauche(requete);
    while (texte.startsWith(u'('))
        texte = RognerGauche(texte.mid(1));
    const qsizetype blanc = texte.indexOf(u' ');
    return MajusculesAscii(blanc < 0 ? texte : texte.left(blanc));
}

void RemplacerDateValue(QString &requete)
{
    const QString appel = u"DATEVALUE("_s;
    qsizetype a;
    while ((a = IndexHors(requete, appel)) >= 0) {
        const qsizetype fermeture = IndexHors(requete, u")"_s, a);
        const qsizetype fin = fermeture < 0 ? requete.size() : fermeture + 1;
        const QString texteAppel = requete.mid(a, fin - a);
        const QChar quote = texteAppel.contains(u'"') ? u'"' : u'\'';
        const qsizetype q1 = texteAppel.indexOf(quote);
        const qsizetype q2 = q1 < 0 ? -1 : texteAppel.indexOf(quote, q1 + 1);
        const QString date = q2 < 0 ? QString() : Rogner(texteAppel.mid(q1 + 1, q2 - q1 - 1));
        const qsizetype barre1 = date.indexOf(u'/');
        const qsizetype barre2 = barre1 < 0 ? -1 : date.indexOf(u'/', barre1 + 1);
        const auto partie = [](const QString &texte) {
            const QString t = Rogner(texte);
            return EstEntier(t) ? t : u'\'' + QString(t).replace(u'\'', u"''"_s) + u'\'';
        };
        const QString jour = partie(barre1 < 0 ? date : date.left(barre1));
        const QString mois =
            partie(barre1 < 0 ? QString() : date.mid(barre1 + 1, barre2 < 0 ? -1 : barre2 - barre1 - 1));
        const QString annee = partie(barre2 < 0 ? QString() : date.mid(barre2 + 1));
        requete.replace(a, fin - a, u"DATESERIAL(%1,%2,%3)"_s.arg(annee, mois, jour));
    }
}

bool EstEntier(const QString &texte)
{
    qsizetype i = 0;
    if (i < texte.size() && (texte.at(i) == u'+' || texte.at(i) == u'-'))
        ++i;
    if (i >= texte.size())
        return false;
    for (; i < texte.size(); ++i) {
        if (!(texte.at(i) >= u'0' && texte.at(i) <= u'9'))
            return false;
    }
    return true;
}

QString RemplacerParametres(const QString &texte, const QList<QPair<QString, QString>> &valeurs)
{
    const auto estNom = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const QString masque = Masque(texte);
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype i = 0;
    while (i < texte.size()) {
        if (masque.at(i) != u':') {
            resultat += texte.at(i++);
            continue;
        }
        if (i + 1 < texte.size() && masque.at(i + 1) == u':') {
            resultat += texte.mid(i, 2);
            i += 2;
            continue;
        }
        // A colon right after a name character ("12:30") is plain text.
        if (i > 0 && estNom(masque.at(i - 1))) {
            resultat += texte.at(i++);
            continue;
        }
        qsizetype fin = i + 1;
        while (fin < texte.size() && estNom(masque.at(fin)))
            ++fin;
        const QString nom = texte.mid(i + 1, fin - i - 1);
        const QString *remplacement = nullptr;
        for (const auto &v : valeurs)
            if (!nom.isEmpty() && v.first.compare(nom, Qt::CaseInsensitive) == 0) {
                remplacement = &v.second;
                break;
            }
        resultat += remplacement ? *remplacement : texte.mid(i, fin - i);
        i = fin;
    }
    return resultat;
}

} // namespace TexteSQL
