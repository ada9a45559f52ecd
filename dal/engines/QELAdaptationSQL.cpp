#include "dal/engines/QELAdaptationSQL.h"

#include "base/Exception.h"
#include "base/QELChaine.h"
#include "dal/engines/TexteSQL.h"

using namespace Qt::StringLiterals;
using namespace TexteSQL;

namespace {

bool EstQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

bool EstCaractereIdentifiant(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Converts the LIKE pattern whose opening quote is at `s`; returns the position of its closing quote,
// -1 when it has none (then nothing is converted).
qsizetype ConvertirMotif(QString &r, qsizetype s, bool moteurSQLite)
{
    const QChar quote = r.at(s);
    qsizetype e = r.indexOf(quote, s + 1);
    if (e < 0)
        return -1;
    qsizetype d = s + 1;
    while (d < e) {
        const QChar c = r.at(d);
        if (c == u'*') {
            r[d] = u'%';
        } else if (c == u'?') {
            r[d] = u'_';
        } else if (moteurSQLite && (c == u'[' || c == u']')) {
            r.remove(d, 1);
            --e;
            continue;
        }
        ++d;
    }
    return e;
}

} // namespace

namespace QELAdaptationSQL {

void RemplacerConcat(QString &Requete)
{
    QString &r = Requete;
    for (;;) {
        // GROUP_CONCAT( and other names ending in CONCAT are not the CONCAT function.
        qsizetype a = -1;
        for (qsizetype p = IndexHors(r, u"CONCAT("_s); p >= 0; p = IndexHors(r, u"CONCAT("_s, p + 1)) {
            if (p == 0 || !EstCaractereIdentifiant(r.at(p - 1))) {
                a = p;
                break;
            }
        }
        if (a < 0)
            return;
        r.remove(a, 6);
        QChar quote;
        int groupe = 0;
        int fonction = 0;
        bool dansFonction = false;
        for (qsizetype k = a; k < r.size() - 1; ++k) {
            const QChar c = r.at(k);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (EstQuote(c)) {
                quote = c;
            } else if (c == u'(') {
                if (dansFonction) {
                    ++fonction;
                } else if (k > 0 && EstCaractereIdentifiant(r.at(k - 1)) && r.at(k - 1) != u'_') {
                    dansFonction = true;
                    fonction = 1;
                } else {
                    ++groupe;
                }
            } else if (c == u')') {
                if (dansFonction)
                    --fonction;
                else
                    --groupe;
            } else if (c == u',' && !dansFonction) {
                r[k] = u'&';
            }
            if (fonction == 0)
                dansFonction = false;
            if (groupe == 0)
                break;
        }
    }
}

void RemplacerConditionNull(QString &Requete)
{
    const QString rognee = Rogner(Requete);
    // Runs of spaces shrink to one outside literals; here a backslash keeps a quote inside its literal.
    QString r;
    r.reserve(rognee.size());
    QChar quote;
    for (qsizetype i = 0; i < rognee.size(); ++i) {
        const QChar c = rognee.at(i);
        if (!quote.isNull()) {
            if (c == quote && rognee.at(i - 1) != u'\\')
                quote = QChar();
        } else if (EstQuote(c)) {
            quote = c;
        } else if (c == u' ' && i > 0 && rognee.at(i - 1) == u' ') {
            continue;
        }
        r += c;
    }
    r = QELChaine::RemplacerHorsChaines(r, u"\r\nWHERE "_s, u"\r\n WHERE "_s);
    const qsizetype p = IndexHors(r, u" WHERE "_s);
    if (p < 0) {
        Requete = r;
        return;
    }
    const QString tete = Rogner(r.left(p + 1));
    QString queue = r.mid(p + 1);
    queue = QELChaine::RemplacerHorsChaines(queue, u"<>NULL"_s, u" IS NOT NULL"_s);
    queue = QELChaine::RemplacerHorsChaines(queue, u"<> NULL"_s, u" IS NOT NULL"_s);
    queue = QELChaine::RemplacerHorsChaines(queue, u"=NULL"_s, u" IS NULL"_s);
    queue = QELChaine::RemplacerHorsChaines(queue, u"= NULL"_s, u" IS NULL"_s);
    Requete = tete.isEmpty() ? queue : tete + u' ' + queue;
}

void RemplacerConditionLike(QString &Requete, bool MoteurSQLite)
{
    QString &r = Requete;
    r = QELChaine::RemplacerHorsChaines(r, u"\r\nLIKE "_s, u"\r\n LIKE "_s);
    int profondeur = 0;
    qsizetype debut = 0;
    qsizetype p;
    while ((p = IndexHors(r, u" LIKE "_s, debut)) >= 0) {
        qsizetype i = p + 6;
        qsizetype j = i;
        while (j < r.size() && r.at(j).unicode() < 33)
            ++j;
        r.remove(i, j - i);
        if (i >= r.size())
            return;
        if (MajusculesAscii(r.mid(i, 6)) == u"CONCAT"_s)
            i += 6;
        if (i < r.size()) {
            if (EstQuote(r.at(i))) {
                ConvertirMotif(r, i, MoteurSQLite);
            } else if (r.at(i) == u'(') {
                // Every literal inside the parenthesised pattern is a pattern; the text between
                // literals is code and stays as written.
                for (qsizetype k = i; k < r.size() - 1; ++k) {
                    const QChar c = r.at(k);
                    if (c == u'(') {
                        ++profondeur;
                    } else if (c == u')') {
                        --profondeur;
                    } else if (EstQuote(c)) {
                        const qsizetype e = ConvertirMotif(r, k, MoteurSQLite);
                        if (e < 0)
                            break;
                        k = e;
                    }
                    if (profondeur == 0)
                        break;
                }
            }
        }
        debut = i;
    }
}

void RemplacerTopEnLimit(QString &Requete)
{
    QString &r = Requete;
    if (MajusculesAscii(r).startsWith(u"INSERT INTO "_s))
        return;
    r = QELChaine::RemplacerHorsChaines(r, u"\r\nTOP "_s, u"\r\n TOP "_s);
    const qsizetype from = IndexHors(r, u" FROM "_s);
    if (from < 0)
        return;
    const qsizetype top = IndexHors(r.left(from), u" TOP "_s);
    if (top < 0)
        return;
    const qsizetype blanc = r.indexOf(u' ');
    const QString premier = r.left(blanc);
    // Words between the command and TOP (DISTINCT) belong to the statement.
    const QString entre = Rogner(r.mid(blanc, top - blanc));
    const QString reste = RognerGauche(r.mid(top + 5));
    const qsizetype finMot = reste.indexOf(u' ');
    const QString mot = finMot < 0 ? reste : reste.left(finMot);
    const qsizetype virgule = mot.indexOf(u',');
    const QString nombre = virgule < 0 ? mot : mot.left(virgule);
    const QString queue = RognerGauche(reste.mid(mot.size()));
    r = premier + u' ' + (entre.isEmpty() ? QString() : entre + u' ') + queue + u" LIMIT "_s + nombre;
}

} // namespace QELAdaptationSQL

namespace Jet2MySQL {

void RemplacerTopEnLimit(QString &Requete)
{
    QELAdaptationSQL::RemplacerTopEnLimit(Requete);
}

void RetirerEtoileDelete(QString &Requete)
{
    QString &r = Requete;
    const qsizetype blanc = r.indexOf(u' ');
    if (blanc < 0 || MajusculesAscii(r.left(blanc)) != u"DELETE"_s)
        return;
    r = QELChaine::RemplacerHorsChaines(r, u"\r\nFROM "_s, u"\r\n FROM "_s);
    const qsizetype from = IndexHors(r, u" FROM "_s);
    if (from < 0)
        return;
    QString tete = r.left(from);
    if (tete.contains(u'*') && !tete.contains(u".*"_s)) {
        tete.remove(u'*');
        r = tete + r.mid(from);
    }
}

void RetirerCrochets(QString &Requete)
{
    QString &r = Requete;
    if (!r.contains(u'['))
        return;
    bool simple = false;
    bool doubles = false;
    qsizetype i = 0;
    while (i < r.size()) {
        const QChar c = r.at(i);
        const bool echappe = i > 0 && r.at(i - 1) == u'\\';
        if (c == u'\'' && !doubles && !echappe) {
            simple = !simple;
        } else if (c == u'"' && !simple && !echappe) {
            doubles = !doubles;
        } else if ((c == u'[' || c == u']') && !simple && !doubles) {
            r.remove(i, 1);
            continue;
        }
        ++i;
    }
}

void RemplacerDateSerial(QString &Requete)
{
    QString &r = Requete;
    RemplacerDateValue(r);
    const QString appel = u"DATESERIAL("_s;
    qsizetype a;
    while ((a = IndexHors(r, appel)) >= 0) {
        if (a >= 4 && MajusculesAscii(r.mid(a - 4, 4)) == u"MAX("_s) {
            // MAX of dates gives a number in MySQL: DATE(MAX(...)) keeps it a date.
            r.insert(a - 4, u"DATE("_s);
            a += 5;
            const QString masque = Masque(r);
            int profondeur = 0;
            for (qsizetype k = a + appel.size(); k < masque.size(); ++k) {
                const QChar c = masque.at(k);
                if (c == u'(') {
                    ++profondeur;
                } else if (c == u')') {
                    if (profondeur > 0) {
                        --profondeur;
                    } else {
                        r.insert(k, u')');
                        break;
                    }
                }
            }
        }
        QStringList arguments;
        const qsizetype fin = LireAppel(r, a, appel.size(), arguments);
        QString annee = arguments.value(0);
        QString mois = arguments.value(1);
        QString jour = arguments.value(2);
        QString remplacement;
        if (EstEntier(annee) && EstEntier(mois) && EstEntier(jour)) {
            if (annee == u"1899"_s && mois == u"12"_s && jour == u"30"_s) {
                annee = u"0000"_s;
                mois = u"00"_s;
                jour = u"00"_s;
            }
            remplacement = u"DATE('%1-%2-%3')"_s.arg(annee, mois, jour);
        } else {
            remplacement = u"DATE(CONCAT(%1, '-', %2, '-', %3))"_s.arg(annee, mois, jour);
        }
        r.replace(a, fin - a, remplacement);
    }
}

void GererCaractereEchappement(QString &Requete)
{
    const QString &r = Requete;
    QString resultat;
    resultat.reserve(r.size() + 16);
    qsizetype i = 0;
    while (i < r.size()) {
        const QChar c = r.at(i);
        if (!EstQuote(c)) {
            resultat += c;
            ++i;
            continue;
        }
        const qsizetype e = r.indexOf(c, i + 1);
        if (e < 0) {
            resultat += r.mid(i);
            break;
        }
        resultat += c;
        for (qsizetype k = i + 1; k < e; ++k) {
            const QChar x = r.at(k);
            switch (x.unicode()) {
            case u'\'':
            case u'"':
            case u'\\':
                resultat += u'\\';
                resultat += x;
                break;
            case 0:
                resultat += u"\\0"_s;
                break;
            case u'\t':
                resultat += u"\\t"_s;
                break;
            case u'\n':
                resultat += u"\\n"_s;
                break;
            case u'\r':
                resultat += u"\\r"_s;
                break;
            default:
                resultat += x;
            }
        }
        resultat += c;
        i = e + 1;
    }
    Requete = resultat;
}

void Transformer(QString &Requete)
{
    QString r = Rogner(Requete);
    if (r.isEmpty()) {
        Requete.clear();
        return;
    }
    if (r.endsWith(u';'))
        r.chop(1);
    r = QELChaine::RemplacerHorsChaines(r, u"iif("_s, u"if("_s);
    RetirerEtoileDelete(r);
    RetirerCrochets(r);
    RemplacerConditionLike(r, false);
    RemplacerTopEnLimit(r);
    if (MajusculesAscii(RognerGauche(r)).startsWith(u"SELECT"_s) && IndexHors(r, u"LEN("_s) >= 0)
        r = QELChaine::RemplacerHorsChaines(r, u"LEN("_s, u"LENGTH("_s);
    RemplacerConditionNull(r);
    r = QELChaine::RemplacerHorsChaines(r, {u"= FALSE"_s, u"=FALSE"_s}, u"= 0"_s);
    r = QELChaine::RemplacerHorsChaines(r, {u"= TRUE"_s, u"=TRUE"_s}, u"= 1"_s);
    RemplacerDateSerial(r);
    const QString appel = u"TIMESERIAL("_s;
    qsizetype a;
    while ((a = IndexHors(r, appel)) >= 0) {
        QStringList arguments;
        const qsizetype fin = LireAppel(r, a, appel.size(), arguments);
        const QString heures = arguments.value(0);
        const QString minutes = arguments.value(1);
        const QString secondes = arguments.value(2);
        if (!EstEntier(heures) || !EstEntier(minutes) || !EstEntier(secondes))
            throw Exception(u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s);
        r.replace(a, fin - a, u"'0-0-0 %1:%2:%3'"_s.arg(heures, minutes, secondes));
    }
    Requete = r;
}

} // namespace Jet2MySQL

namespace Jet2SQLite {

void RemplacerTopEnLimit(QString &Requete)
{
    QELAdaptationSQL::RemplacerTopEnLimit(Requete);
}

} // namespace Jet2SQLite
