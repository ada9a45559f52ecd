/*
 * Rewrites SQL text in place, from Jet syntax to what MySQL or SQLite accepts. Each rule takes a
 * whole statement and steps over quoted literals as the given dialect delimits them, so the
 * dialect passed must match the way the text is escaped at that moment. Transformer chains the
 * rules for a Jet statement bound for MySQL, and AdapterRequeteGeneree runs a shorter chain for
 * text already in MySQL form. The rules in QELAdaptationSQL serve the SQLite chain as well.
 * Several rules put a space before a keyword that starts a line, because the searches look for the
 * keyword with a blank on each side.
 */
#include "dal/engines/QELAdaptationSQL.h"

#include "base/Exception.h"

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

// The LIKE pattern whose opening quote is at `s`, converted: * and ? become % and _, brackets are
// dropped for SQLite. `fin` is the end of the literal; `ferme` is false when it never closes (then
// nothing is converted).
QString ConvertirMotif(const QString &r, qsizetype s, bool moteurSQLite, TDialecteSQL dialecte,
                       qsizetype &fin, bool &ferme)
{
    // `fin` is one past the closing quote, so the pattern's own text runs from s + 1 to fin - 2
    // and the two quotes are copied apart. '*ab?' becomes '%ab_'.
    fin = FinLitteral(r, s, dialecte, &ferme);
    if (!ferme)
        return r.mid(s, fin - s);
    QString motif;
    motif.reserve(fin - s);
    motif += r.at(s);
    for (qsizetype d = s + 1; d < fin - 1; ++d) {
        const QChar c = r.at(d);
        // Only MySQL text has backslash escapes. Copying the pair together keeps an escaped * or ?
        // from turning into a wildcard.
        if (dialecte == dsMySQL && c == u'\\' && d + 1 < fin - 1) {
            // An escaped character is taken as written.
            motif += c;
            motif += r.at(++d);
        } else if (c == u'*') {
            motif += u'%';
        } else if (c == u'?') {
            motif += u'_';
        } else if (!(moteurSQLite && (c == u'[' || c == u']'))) {
            motif += c;
        }
    }
    motif += r.at(fin - 1);
    return motif;
}

} // namespace

namespace QELAdaptationSQL {

void RemplacerConcat(QString &Requete, TDialecteSQL Dialecte)
{
    if (!TexteSQL::ContientAscii(Requete, u"CONCAT("))
        return;
    // One pass: each CONCAT( is found in the mask of the statement as written; its letters are
    // marked for deletion and the commas of its own list become "&", in place. A CONCAT nested in
    // another's list is a call there (its commas stay), then its own commas turn when its turn comes.
    QString r = Requete;
    const QString masque = MajusculesAscii(Masque(r, Dialecte));
    // Letters are only marked here and removed at the end, and a comma is replaced by one
    // character: r keeps its length, so positions found in the mask stay valid for every later
    // CONCAT.
    QList<bool> supprime(r.size(), false);
    const QString motif = u"CONCAT("_s;
    for (qsizetype a = masque.indexOf(motif); a >= 0; a = masque.indexOf(motif, a + 1)) {
        // GROUP_CONCAT( and other names ending in CONCAT are not the CONCAT function.
        if (a > 0 && EstCaractereIdentifiant(r.at(a - 1)))
            continue;
        for (qsizetype k = a; k < a + 6; ++k)
            supprime[k] = true;
        // `groupe` counts the list's own parenthesis and plain groups, `fonction` the parentheses
        // inside a function call. In CONCAT(a,LEFT(b,2),c) the first comma turns at groupe 1,
        // LEFT( sets fonction to 1 and shields its comma, its ")" brings fonction back to 0, the
        // next comma turns, and the last ")" ends the list: (a&LEFT(b,2)&c).
        int groupe = 0;
        int fonction = 0;
        bool dansFonction = false;
        for (qsizetype k = a + 6; k < r.size() - 1; ++k) {
            const QChar c = r.at(k);
            if (OuvreLitteral(c, Dialecte)) {
                k = FinLitteral(r, k, Dialecte) - 1;
                continue;
            }
            // The CONCAT's own parenthesis follows letters that are gone.
            const QChar avant = k == a + 6 ? (a > 0 ? r.at(a - 1) : QChar()) : r.at(k - 1);
            if (c == u'(') {
                if (dansFonction) {
                    ++fonction;
                } else if (EstCaractereIdentifiant(avant) && avant != u'_') {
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
            // The list's own parenthesis has closed; commas further on belong to the rest of the
            // statement.
            if (groupe == 0)
                break;
        }
    }
    QString resultat;
    resultat.reserve(r.size());
    for (qsizetype k = 0; k < r.size(); ++k) {
        if (!supprime.at(k))
            resultat += r.at(k);
    }
    Requete = resultat;
}

void RemplacerConditionNull(QString &Requete, TDialecteSQL Dialecte)
{
    const QString rognee = Rogner(Requete);
    // Runs of spaces shrink to one outside literals; literals are copied whole. The text is copied a
    // stretch at a time, between the spaces dropped.
    QString r;
    r.reserve(rognee.size());
    qsizetype i = 0;
    // Start of the stretch not copied yet. It moves past each dropped space.
    qsizetype debut = 0;
    while (i < rognee.size()) {
        const QChar c = rognee.at(i);
        if (OuvreLitteral(c, Dialecte)) {
            i = FinLitteral(rognee, i, Dialecte);
            continue;
        }
        // Compared with the source, not the result, so a run of three spaces loses its second and
        // third. The NULL patterns below, and the boolean ones the callers run next, allow one
        // space at most and depend on this.
        if (c == u' ' && i > 0 && rognee.at(i - 1) == u' ') {
            r += QStringView(rognee).mid(debut, i - debut);
            debut = i + 1;
        }
        ++i;
    }
    r += QStringView(rognee).mid(debut);
    r = RemplacerHors(r, u"\r\nWHERE "_s, u"\r\n WHERE "_s, Dialecte);
    const qsizetype p = IndexHors(r, u" WHERE "_s, Dialecte);
    if (p < 0) {
        Requete = r;
        return;
    }
    // The text before WHERE is kept apart because an "=" there may be an assignment: UPDATE T SET
    // A=NULL WHERE B=NULL becomes UPDATE T SET A=NULL WHERE B IS NULL.
    const QString tete = Rogner(r.left(p + 1));
    QString queue = r.mid(p + 1);
    queue = RemplacerHors(queue, u"<>NULL"_s, u" IS NOT NULL"_s, Dialecte);
    queue = RemplacerHors(queue, u"<> NULL"_s, u" IS NOT NULL"_s, Dialecte);
    queue = RemplacerHors(queue, u"=NULL"_s, u" IS NULL"_s, Dialecte);
    queue = RemplacerHors(queue, u"= NULL"_s, u" IS NULL"_s, Dialecte);
    Requete = tete.isEmpty() ? queue : tete + u' ' + queue;
}

void RemplacerConditionLike(QString &Requete, bool MoteurSQLite, TDialecteSQL Dialecte)
{
    // Without the word anywhere, nothing below changes the text.
    if (!ContientAscii(Requete, u"LIKE"))
        return;
    const QString r = RemplacerHors(Requete, u"\r\nLIKE "_s, u"\r\n LIKE "_s, Dialecte);
    // Taken after the line-start change above, so that positions in the mask are positions in r. r
    // is not modified from here on.
    const QString masque = MajusculesAscii(Masque(r, Dialecte));
    const qsizetype n = r.size();
    QString resultat;
    resultat.reserve(n);
    int profondeur = 0;
    qsizetype depuis = 0;
    qsizetype p;
    while ((p = masque.indexOf(u" LIKE "_s, depuis)) >= 0) {
        resultat += QStringView(r).mid(depuis, p + 6 - depuis);
        // The blanks after LIKE are dropped.
        qsizetype i = p + 6;
        // Characters below 33 are the space and the control characters, line breaks and tabs
        // included.
        while (i < n && r.at(i).unicode() < 33)
            ++i;
        depuis = i;
        if (i >= n)
            break;
        // The word is copied as it stands so that the parenthesis after it reaches the branch
        // below: LIKE CONCAT('*', x) becomes LIKE CONCAT('%', x).
        if (masque.mid(i, 6) == u"CONCAT"_s) {
            resultat += QStringView(r).mid(i, 6);
            i += 6;
        }
        qsizetype fin = i;
        bool ferme = false;
        if (i < n && EstQuote(r.at(i))) {
            resultat += ConvertirMotif(r, i, MoteurSQLite, Dialecte, fin, ferme);
            i = fin;
        } else if (i < n && r.at(i) == u'(') {
            // Every literal inside the parenthesised pattern is a pattern; the text between
            // literals is code and stays as written.
            while (i < n - 1) {
                const QChar c = r.at(i);
                if (EstQuote(c)) {
                    const QString motif = ConvertirMotif(r, i, MoteurSQLite, Dialecte, fin, ferme);
                    // Nothing has been appended for this literal and i still points at its quote,
                    // so the rest of the statement is copied unchanged from there.
                    if (!ferme)
                        break;
                    resultat += motif;
                    i = fin;
                } else if (OuvreLitteral(c, Dialecte)) {
                    // Other literal openers are copied whole, so that a parenthesis inside them
                    // does not change the depth.
                    fin = FinLitteral(r, i, Dialecte);
                    resultat += QStringView(r).mid(i, fin - i);
                    i = fin;
                } else {
                    if (c == u'(')
                        ++profondeur;
                    else if (c == u')')
                        --profondeur;
                    resultat += c;
                    ++i;
                }
                // The parenthesis that opened the pattern is closed; the search for the next LIKE
                // resumes here.
                if (profondeur == 0)
                    break;
            }
        }
        // With neither a quote nor a parenthesis after LIKE, as for a column, nothing is converted
        // and the copy goes on from this point.
        depuis = i;
    }
    resultat += QStringView(r).mid(qMin(depuis, n));
    Requete = resultat;
}

void RemplacerTopEnLimit(QString &Requete, TDialecteSQL Dialecte)
{
    QString &r = Requete;
    // An INSERT INTO is left as it is, even when it selects its rows with TOP.
    if (CommenceParAscii(r, u"INSERT INTO ") || !ContientAscii(r, u"TOP "))
        return;
    r = RemplacerHors(r, u"\r\nTOP "_s, u"\r\n TOP "_s, Dialecte);
    const qsizetype from = IndexHors(r, u" FROM "_s, Dialecte);
    if (from < 0)
        return;
    // Only a TOP before the first FROM is moved; one in a subquery further on stays in place.
    const qsizetype top = IndexHors(r.left(from), u" TOP "_s, Dialecte);
    if (top < 0)
        return;
    const qsizetype blanc = r.indexOf(u' ');
    const QString premier = r.left(blanc);
    // Words between the command and TOP (DISTINCT) belong to the statement.
    const QString entre = Rogner(r.mid(blanc, top - blanc));
    // " TOP " is five characters long, so this starts at the number.
    const QString reste = RognerGauche(r.mid(top + 5));
    const qsizetype finMot = reste.indexOf(u' ');
    const QString mot = finMot < 0 ? reste : reste.left(finMot);
    const qsizetype virgule = mot.indexOf(u',');
    const QString nombre = virgule < 0 ? mot : mot.left(virgule);
    const QString queue = RognerGauche(reste.mid(mot.size()));
    // SELECT DISTINCT TOP 5 Nom FROM T is cut into SELECT, DISTINCT, 5 and Nom FROM T, and gives
    // SELECT DISTINCT Nom FROM T LIMIT 5. LIMIT goes at the very end, so a closing semicolon has
    // to be gone before the call.
    r = premier + u' ' + (entre.isEmpty() ? QString() : entre + u' ') + queue + u" LIMIT "_s + nombre;
}

} // namespace QELAdaptationSQL

namespace Jet2MySQL {

void RemplacerTopEnLimit(QString &Requete)
{
    QELAdaptationSQL::RemplacerTopEnLimit(Requete);
}

void RetirerEtoileDelete(QString &Requete, TDialecteSQL Dialecte)
{
    QString &r = Requete;
    const qsizetype blanc = r.indexOf(u' ');
    if (blanc < 0 || MajusculesAscii(r.left(blanc)) != u"DELETE"_s)
        return;
    r = RemplacerHors(r, u"\r\nFROM "_s, u"\r\n FROM "_s, Dialecte);
    const qsizetype from = IndexHors(r, u" FROM "_s, Dialecte);
    if (from < 0)
        return;
    QString tete = r.left(from);
    // Only the text before FROM is changed, so a * in a later expression survives. A head with
    // ".*" is kept: MySQL reads DELETE T.* FROM as naming the table to delete from.
    if (tete.contains(u'*') && !tete.contains(u".*"_s)) {
        tete.remove(u'*');
        r = tete + r.mid(from);
    }
}

void RetirerCrochets(QString &Requete, TDialecteSQL Dialecte)
{
    const QString &r = Requete;
    if (!r.contains(u'['))
        return;
    QString resultat;
    resultat.reserve(r.size());
    qsizetype i = 0;
    while (i < r.size()) {
        const QChar c = r.at(i);
        // Brackets inside a literal are data: [Nom] = '[x]' becomes Nom = '[x]'.
        if (OuvreLitteral(c, Dialecte)) {
            const qsizetype fin = FinLitteral(r, i, Dialecte);
            resultat += QStringView(r).mid(i, fin - i);
            i = fin;
            continue;
        }
        if (c != u'[' && c != u']')
            resultat += c;
        ++i;
    }
    Requete = resultat;
}

void RemplacerDateSerial(QString &Requete, TDialecteSQL Dialecte)
{
    QString &r = Requete;
    RemplacerDateValue(r, Dialecte);
    RemplacerAppels(r, u"DATESERIAL("_s, Dialecte, [](const TAppel &appel, QString &avant) {
        // MAX of dates gives a number in MySQL: DATE(MAX(...)) keeps it a date.
        const bool max = avant.size() >= 4 && MajusculesAscii(avant.right(4)) == u"MAX("_s;
        if (max)
            avant.insert(avant.size() - 4, u"DATE("_s);
        QString annee = appel.Arguments.value(0);
        QString mois = appel.Arguments.value(1);
        QString jour = appel.Arguments.value(2);
        QString remplacement;
        if (EstEntier(annee) && EstEntier(mois) && EstEntier(jour)) {
            // 30 December 1899 is day zero of Jet dates; it becomes MySQL's zero date, 0000-00-00.
            if (annee == u"1899"_s && mois == u"12"_s && jour == u"30"_s) {
                annee = u"0000"_s;
                mois = u"00"_s;
                jour = u"00"_s;
            }
            remplacement = u"DATE('%1-%2-%3')"_s.arg(annee, mois, jour);
        } else {
            // An argument that is an expression is known only to the server, which assembles the
            // text itself: DATESERIAL(YEAR(D),1,1) gives DATE(CONCAT(YEAR(D), '-', 1, '-', 1)).
            // One arg() call with three values fills the places in a single pass, so a %1 inside
            // an argument is not expanded again.
            remplacement = u"DATE(CONCAT(%1, '-', %2, '-', %3))"_s.arg(annee, mois, jour);
        }
        return max ? remplacement + u')' : remplacement;
    });
}

// To be run once per statement, as a second pass would escape the backslashes again. Afterwards
// the text must be read as dsMySQL.
void GererCaractereEchappement(QString &Requete)
{
    // The statement is Jet: a literal closes at the next quote of its kind, and a doubled quote inside
    // it stays as written (MySQL reads it as one quote too).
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
        bool ferme = false;
        const qsizetype fin = FinLitteral(r, i, dsJet, &ferme);
        // A literal that never closes is copied to the end without escaping.
        if (!ferme) {
            resultat += QStringView(r).mid(i);
            break;
        }
        resultat += c;
        qsizetype debut = i + 1;
        for (qsizetype k = i + 1; k < fin - 1; ++k) {
            // Quotes of the literal's own kind are copied here, and only the pieces between them
            // are escaped, so a doubled quote stays doubled. 'C:\d''x' is cut into C:\d, an empty
            // piece and x, and gives 'C:\\d''x'.
            if (r.at(k) != c)
                continue;
            resultat += EchapperMySQL(QStringView(r).mid(debut, k - debut));
            resultat += c;
            debut = k + 1;
        }
        resultat += EchapperMySQL(QStringView(r).mid(debut, fin - 1 - debut));
        resultat += c;
        i = fin;
    }
    Requete = resultat;
}

void Transformer(QString &Requete, TDialecteSQL Dialecte)
{
    // The work is done on a copy, so Requete is unchanged when TIMESERIAL raises.
    QString r = Rogner(Requete);
    if (r.isEmpty()) {
        Requete.clear();
        return;
    }
    // Otherwise LIMIT, which is added at the end, would land after the semicolon.
    if (r.endsWith(u';'))
        r.chop(1);
    r = RemplacerHors(r, u"iif("_s, u"if("_s, Dialecte);
    RetirerEtoileDelete(r, Dialecte);
    RetirerCrochets(r, Dialecte);
    QELAdaptationSQL::RemplacerConditionLike(r, false, Dialecte);
    QELAdaptationSQL::RemplacerTopEnLimit(r, Dialecte);
    if (CommenceParAscii(RognerGauche(r), u"SELECT"))
        r = RemplacerHors(r, u"LEN("_s, u"LENGTH("_s, Dialecte);
    // Has to precede the boolean rules: it shrinks runs of spaces, so "=  TRUE" is "= TRUE" by the
    // time they look for it.
    QELAdaptationSQL::RemplacerConditionNull(r, Dialecte);
    r = RemplacerHors(r, {u"= FALSE"_s, u"=FALSE"_s}, u"= 0"_s, Dialecte);
    r = RemplacerHors(r, {u"= TRUE"_s, u"=TRUE"_s}, u"= 1"_s, Dialecte);
    RemplacerDateSerial(r, Dialecte);
    // TIMESERIAL(8,30,0) becomes the text '0-0-0 8:30:0', a zero date followed by the time.
    RemplacerAppels(r, u"TIMESERIAL("_s, Dialecte, [](const TAppel &appel, QString &) {
        const QString heures = appel.Arguments.value(0);
        const QString minutes = appel.Arguments.value(1);
        const QString secondes = appel.Arguments.value(2);
        if (!EstEntier(heures) || !EstEntier(minutes) || !EstEntier(secondes))
            throw Exception(u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s);
        return u"'0-0-0 %1:%2:%3'"_s.arg(heures, minutes, secondes);
    });
    Requete = r;
}

void AdapterRequeteGeneree(QString &Requete)
{
    Requete = Requete.trimmed();
    // Comes first for the same reason as in Transformer: the boolean patterns need the spaces
    // already shrunk.
    QELAdaptationSQL::RemplacerConditionNull(Requete, dsMySQL);
    RetirerCrochets(Requete, dsMySQL);
    // Booleans compared to TRUE or FALSE become 1 or 0; values inside literals stay as they are.
    Requete = RemplacerHors(Requete, {u"= FALSE"_s, u"=FALSE"_s}, u"= 0"_s, dsMySQL);
    Requete = RemplacerHors(Requete, {u"= TRUE"_s, u"=TRUE"_s}, u"= 1"_s, dsMySQL);
    RemplacerDateSerial(Requete, dsMySQL);
}

} // namespace Jet2MySQL

namespace Jet2SQLite {

void RemplacerTopEnLimit(QString &Requete)
{
    QELAdaptationSQL::RemplacerTopEnLimit(Requete);
}

} // namespace Jet2SQLite
