/*
 * Turns Jet statements into text SQLite accepts, in place. AdapterRequete takes the application's
 * statements: it normalises the quotes first, since every later step reads literals the SQLite
 * way, then converts LIKE and NULL and runs the steps shared in AppliquerEtapes.
 * AdapterRequeteGeneree skips the quotes and LIKE, and ends by moving TOP to LIMIT. ChaineDateSQL
 * stands apart and writes a date or time as an SQLite expression. Date and MID calls whose
 * arguments cannot be translated raise Exception.
 */
#include "dal/engines/QELDialecteSQLite.h"

#include "base/Exception.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/TexteSQL.h"

using namespace Qt::StringLiterals;
using namespace TexteSQL;

namespace {

bool EstCaractereIdentifiant(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Type replacement of one Jet type word. At a line start the word must be whole, so that a column
// named DATEDEBUT or LONGUEUR that begins a line keeps its name.
void RemplacerType(QString &r, const QString &ancien, const QString &nouveau)
{
    const QString debutLigne = u"\r\n"_s + ancien;
    if (r.contains(debutLigne, Qt::CaseInsensitive)) {
        const QString masque = MajusculesAscii(Masque(r, dsSQLite));
        const QString motif = MajusculesAscii(debutLigne);
        QString resultat;
        resultat.reserve(r.size() + 16);
        qsizetype depuis = 0;
        // The mask matches r because r is replaced only after the loop. A longer name such as
        // DATEDEBUT is skipped without moving `depuis`, so it is copied with the next stretch.
        for (qsizetype p = masque.indexOf(motif); p >= 0; p = masque.indexOf(motif, p + motif.size())) {
            const qsizetype suite = p + motif.size();
            if (suite < r.size() && EstCaractereIdentifiant(r.at(suite)))
                continue;
            resultat += QStringView(r).mid(depuis, p - depuis);
            resultat += u"\r\n "_s + nouveau;
            depuis = suite;
        }
        resultat += QStringView(r).mid(depuis);
        r = resultat;
    }
    // Elsewhere a type is recognised by the space before it and the space, semicolon, comma or
    // parenthesis after it. A type with nothing behind it would be missed, hence the semicolon the
    // caller adds.
    r = RemplacerHors(r, u' ' + ancien + u' ', u' ' + nouveau + u' ', dsSQLite);
    r = RemplacerHors(r, u' ' + ancien + u';', u' ' + nouveau + u';', dsSQLite);
    r = RemplacerHors(r, u' ' + ancien + u',', u' ' + nouveau + u',', dsSQLite);
    r = RemplacerHors(r, u' ' + ancien + u')', u' ' + nouveau + u')', dsSQLite, Qt::CaseSensitive);
}

// The three integer arguments of a call; raises `erreur` when one is not an integer.
void LireArgumentsEntiers(const TAppel &appel, int valeurs[3], const QString &erreur)
{
    for (int i = 0; i < 3; ++i) {
        if (!EstEntier(appel.Arguments.value(i)))
            throw Exception(erreur);
        valeurs[i] = appel.Arguments.value(i).toInt();
    }
}

QString DeuxChiffres(int n)
{
    return QString::asprintf("%.2d", n);
}

} // namespace

namespace QELDialecteSQLite {

void AdapterTypesColonnes(QString &Requete)
{
    const QString ordre = Ordre(Requete);
    if (ordre != u"CREATE"_s && ordre != u"ALTER"_s)
        return;
    QString &r = Requete;
    // Gives a type that ends the statement a delimiter to match; it is taken off again at the end.
    r += u';';
    RemplacerType(r, u"COUNTER"_s, u"INTEGER"_s);
    RemplacerType(r, u"AUTOINC"_s, u"INTEGER"_s);
    RemplacerType(r, u"BYTE"_s, u"INTEGER"_s);
    RemplacerType(r, u"LONG"_s, u"INTEGER"_s);
    RemplacerType(r, u"DATE"_s, u"DATETIME"_s);
    // TEXT has to become VARCHAR before LONGTEXT and MEMO become TEXT, or those would end up as
    // VARCHAR too. "A TEXT(50), B MEMO" gives "A VARCHAR(50), B TEXT".
    r = RemplacerHors(r, u"\r\nTEXT"_s, u"\r\n TEXT"_s, dsSQLite);
    r = RemplacerHors(r, u" TEXT "_s, u" VARCHAR "_s, dsSQLite);
    r = RemplacerHors(r, u" TEXT("_s, u" VARCHAR("_s, dsSQLite, Qt::CaseSensitive);
    RemplacerType(r, u"LONGTEXT"_s, u"TEXT"_s);
    RemplacerType(r, u"MEMO"_s, u"TEXT"_s);
    r.chop(1);
}

void AdapterDates(QString &Requete)
{
    QString &r = Requete;
    RemplacerDateValue(r, dsSQLite);
    RemplacerAppels(r, u"DATESERIAL("_s, dsSQLite, [](const TAppel &appel, QString &) {
        int v[3];
        LireArgumentsEntiers(appel, v, u"Utilisation d'opérateurs dans la fonction DateSerial non géré !"_s);
        // SQLite reads only dates of fixed width, hence the zero padding: DATESERIAL(2024,3,5)
        // gives DATETIME('2024-03-05 00:00:00').
        return QString::asprintf("DATETIME('%.4d-%.2d-%.2d 00:00:00')", v[0], v[1], v[2]);
    });
    RemplacerAppels(r, u"TIMESERIAL("_s, dsSQLite, [](const TAppel &appel, QString &) {
        int v[3];
        LireArgumentsEntiers(appel, v, u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s);
        // TIME, not DATETIME: SQLite would date a time alone 2000-01-01.
        return QString::asprintf("TIME('%.2d:%.2d:%.2d')", v[0], v[1], v[2]);
    });
}

void AdapterMid(QString &Requete)
{
    QString &r = Requete;
    static const QChar prefixes[] = {u' ', u',', u'=', u'('};
    for (QChar prefixe : prefixes) {
        // The character before MID is part of the search, so that a name merely ending in MID is
        // not taken for the function. It is consumed with the match, and the replacement has to
        // put it back.
        RemplacerAppels(r, prefixe + u"MID("_s, dsSQLite, [prefixe](const TAppel &appel, QString &) {
            const QStringList &a = appel.Arguments;
            // All three arguments are required: MID(Nom,2,3) becomes SUBSTR(Nom,2,3), while
            // MID(Nom,2) raises.
            for (int i = 0; i < 3; ++i) {
                if (a.value(i).isEmpty())
                    throw Exception(u"Utilisation de la fonction MID sans paramètre non gérée !"_s);
            }
            return prefixe + u"SUBSTR("_s + a.at(0) + u',' + a.at(1) + u',' + a.at(2) + u')';
        });
    }
}

void AdapterConcatenation(QString &Requete)
{
    QString &r = Requete;
    // CONCAT goes through the Jet operator first: CONCAT(a,b) becomes (a&b), then the loop below
    // makes it (a||b). An & inside a literal is copied untouched.
    QELAdaptationSQL::RemplacerConcat(r, dsSQLite);
    if (!r.contains(u'&'))
        return;
    QString resultat;
    resultat.reserve(r.size() + 8);
    qsizetype i = 0;
    while (i < r.size()) {
        const QChar c = r.at(i);
        if (OuvreLitteral(c, dsSQLite)) {
            const qsizetype fin = FinLitteral(r, i, dsSQLite);
            resultat += QStringView(r).mid(i, fin - i);
            i = fin;
            continue;
        }
        if (c == u'&')
            resultat += u"||"_s;
        else
            resultat += c;
        ++i;
    }
    r = resultat;
}

void AdapterDropIndex(QString &Requete)
{
    const QString rognee = Rogner(Requete);
    if (!rognee.startsWith(u"DROP INDEX"_s))
        return;
    // SQLite's DROP INDEX takes no table: DROP INDEX I ON T becomes DROP INDEX I. Without ON the
    // statement is left as it was.
    const qsizetype on = IndexHors(rognee, u" ON "_s, dsSQLite, 0, Qt::CaseSensitive);
    if (on >= 0)
        Requete = rognee.left(on);
}

void AdapterBooleens(QString &Requete)
{
    QString &r = Requete;
    r = RemplacerHors(r, {u"= TRUE"_s, u"=TRUE"_s}, u"= 1"_s, dsSQLite);
    r = RemplacerHors(r, {u"= FALSE"_s, u"=FALSE"_s}, u"= 0"_s, dsSQLite);
    // These four rules cover lists of values. In (TRUE, FALSE) the comma before FALSE gives (TRUE,
    // 0), then the comma after TRUE gives (1 , 0).
    r = RemplacerHors(r, {u", TRUE"_s, u",TRUE"_s}, u", 1"_s, dsSQLite);
    r = RemplacerHors(r, {u", FALSE"_s, u",FALSE"_s}, u", 0"_s, dsSQLite);
    r = RemplacerHors(r, {u"TRUE,"_s, u"TRUE ,"_s}, u"1 ,"_s, dsSQLite);
    r = RemplacerHors(r, {u"FALSE,"_s, u"FALSE ,"_s}, u"0 ,"_s, dsSQLite);
}

void AppliquerEtapes(QString &Requete)
{
    AdapterTypesColonnes(Requete);
    AdapterDates(Requete);
    // Has to run before the concatenation step: in CONCAT(a,MID(b,1,2)) the comma marks MID as a
    // call, but once it has become || no prefix of AdapterMid matches.
    AdapterMid(Requete);
    AdapterConcatenation(Requete);
    Jet2MySQL::RetirerEtoileDelete(Requete, dsSQLite);
    AdapterDropIndex(Requete);
    AdapterBooleens(Requete);
}

// SQLite takes double quotes for names first, so Jet literals written with them become
// single-quoted. "l'an ""x""" gives 'l''an "x"': the apostrophe is doubled and the doubled quote
// becomes single.
void AdapterGuillemets(QString &Requete)
{
    if (!Requete.contains(u'"'))
        return;
    QString resultat;
    resultat.reserve(Requete.size() + 8);
    const qsizetype n = Requete.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Requete.at(i);
        if (c == u'\'') {
            // A single-quoted literal is copied as it stands, doubled quotes included.
            qsizetype fin = i + 1;
            while (fin < n) {
                if (Requete.at(fin) == u'\'') {
                    if (fin + 1 < n && Requete.at(fin + 1) == u'\'') {
                        fin += 2;
                        continue;
                    }
                    break;
                }
                ++fin;
            }
            // On a literal that never closes, fin is already n, and the bound keeps it there.
            fin = qMin(fin + 1, n);
            resultat += QStringView(Requete).mid(i, fin - i);
            i = fin;
        } else if (c == u'"') {
            resultat += u'\'';
            ++i;
            while (i < n) {
                const QChar d = Requete.at(i);
                if (d == u'"') {
                    if (i + 1 < n && Requete.at(i + 1) == u'"') {
                        resultat += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (d == u'\'')
                    resultat += u'\'';
                resultat += d;
                ++i;
            }
            resultat += u'\'';
        } else {
            resultat += c;
            ++i;
        }
    }
    Requete = resultat;
}

void AdapterRequete(QString &Requete)
{
    AdapterGuillemets(Requete);
    QELAdaptationSQL::RemplacerConditionLike(Requete, true, dsSQLite);
    // Also shrinks runs of spaces, which the boolean patterns in AppliquerEtapes count on.
    QELAdaptationSQL::RemplacerConditionNull(Requete, dsSQLite);
    AppliquerEtapes(Requete);
}

void AdapterRequeteGeneree(QString &Requete)
{
    QELAdaptationSQL::RemplacerConditionNull(Requete, dsSQLite);
    AppliquerEtapes(Requete);
    QELAdaptationSQL::RemplacerTopEnLimit(Requete, dsSQLite);
}

// The date comes from the three integers and the time from DateHeure. (2024, 3, 5) at 14:30 gives
// DATETIME('2024-03-05 14:30:00'), a zero date at 08:05 gives TIME('08:05:00'), and nothing at all
// gives 0.
QString ChaineDateSQL(int Annee, int Mois, int Jour, TDateTime DateHeure)
{
    int heures = 0;
    int minutes = 0;
    int secondes = 0;
    int ms = 0;
    DateSerial::DecodeTime(DateHeure, heures, minutes, secondes, ms);
    const bool aUneDate = Annee != 0 || Mois != 0 || Jour != 0;
    // Milliseconds are left out, so a time made of them alone counts as no time.
    const bool aUneHeure = heures != 0 || minutes != 0 || secondes != 0;
    const QString heure = DeuxChiffres(heures) + u':' + DeuxChiffres(minutes) + u':' + DeuxChiffres(secondes);
    if (aUneDate)
        return QString::asprintf("DATETIME('%.4d-%.2d-%.2d ", Annee, Mois, Jour) + heure + u"')"_s;
    if (!aUneHeure)
        return u"0"_s;
    // Stored as "hh:nn:ss", which reads back as a time alone; DATETIME would add 2000-01-01.
    return u"TIME('"_s + heure + u"')"_s;
}

} // namespace QELDialecteSQLite
