/*
 * Checks how SQL text is rewritten for Jet, MySQL and SQLite, with no database needed. A rule
 * edits a statement in place and the whole result is compared character by character, so the odd
 * blanks in the expected texts count too. The first tests run tables of fixed statements through
 * the translators. Those on TexteSQL then put hostile values into the statements, check where a
 * literal ends and what it holds in each dialect, and bound the time taken by very long
 * statements. A change to one rewriting step can therefore show up in several tables at once.
 */
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"
#include "dal/engines/TexteSQL.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest finds this overload by argument-dependent lookup, which searches the namespace of
// QString. It must stay outside the anonymous namespace below, or a failed comparison would no
// longer print the statement as readable text.
void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

namespace {

using TRegle = std::function<void(QString &)>;

// One row of a table. A row whose two texts are equal is a check as well: it says the rule must
// leave that statement alone.
struct TCas
{
    QString Entree;
    QString Attendu;
};

// Applies the rule to a copy, because rules write into their argument and the untouched input is
// still needed for the failure message. EXPECT_EQ rather than ASSERT_EQ lets the rows after a
// failing one run too.
void VerifierCas(const TRegle &regle, std::initializer_list<TCas> cas)
{
    for (const TCas &c : cas) {
        QString requete = c.Entree;
        regle(requete);
        EXPECT_EQ(requete, c.Attendu) << "statement: " << qPrintable(c.Entree);
    }
}

// The Jet adaptation as a chain of three steps, shared by the table of Jet cases and by the
// hostile literal test. With false, the LIKE step keeps the brackets of a pattern: '[*]x' becomes
// '[%]x' here, whereas the SQLite table expects '%x'.
void AdapterJet(QString &r)
{
    QELAdaptationSQL::RemplacerConditionLike(r, false);
    QELAdaptationSQL::RemplacerConcat(r);
    QELAdaptationSQL::RemplacerConditionNull(r);
}

} // namespace

TEST(Jet2MySQL, TransformerGoldenCases)
{
    // The lambda is needed because Transformer is also called with a dialect further down, and
    // std::function cannot supply a missing argument. The two blanks in "B  IS NULL" are expected:
    // "= NULL" is replaced by " IS NULL" and the blank before the sign stays. As "B  =  NULL"
    // gives the same text, runs of blanks are shrunk before that step, not after it. An "= NULL"
    // that assigns, before WHERE, is kept. DATESERIAL(1899,12,30), day zero of a TDateTime,
    // becomes the zero date.
    VerifierCas([](QString &r) { Jet2MySQL::Transformer(r); },
                {
                    {u"SELECT * FROM T;"_s, u"SELECT * FROM T"_s},
                    // Runs of blanks shrink outside literals only.
                    {u"UPDATE T  SET A = 'x  y'   WHERE B  =  NULL AND C = \"p  q\""_s,
                     u"UPDATE T SET A = 'x  y' WHERE B  IS NULL AND C = \"p  q\""_s},
                    {u"  \r\n "_s, u""_s},
                    {u"SELECT iif(A=1,'x','y') FROM T"_s, u"SELECT if(A=1,'x','y') FROM T"_s},
                    {u"SELECT IIF(A=1,'x','y') FROM T"_s, u"SELECT if(A=1,'x','y') FROM T"_s},
                    {u"SELECT * FROM T WHERE A LIKE 'ab*'"_s, u"SELECT * FROM T WHERE A LIKE 'ab%'"_s},
                    {u"SELECT * FROM T WHERE A LIKE 'a?c'"_s, u"SELECT * FROM T WHERE A LIKE 'a_c'"_s},
                    {u"SELECT * FROM T WHERE A LIKE '[*]x'"_s, u"SELECT * FROM T WHERE A LIKE '[%]x'"_s},
                    {u"SELECT * FROM T WHERE A LIKE CONCAT('*', B, '*')"_s,
                     u"SELECT * FROM T WHERE A LIKE CONCAT('%', B, '%')"_s},
                    {u"UPDATE T SET A = NULL WHERE B = NULL"_s, u"UPDATE T SET A = NULL WHERE B  IS NULL"_s},
                    {u"SELECT * FROM T WHERE A <> NULL"_s, u"SELECT * FROM T WHERE A  IS NOT NULL"_s},
                    {u"SELECT * FROM T WHERE A = '= NULL'"_s, u"SELECT * FROM T WHERE A = '= NULL'"_s},
                    {u"SELECT * FROM T WHERE A = TRUE AND B='=TRUE'"_s,
                     u"SELECT * FROM T WHERE A = 1 AND B='=TRUE'"_s},
                    {u"UPDATE T SET A=FALSE WHERE B = FALSE"_s, u"UPDATE T SET A= 0 WHERE B = 0"_s},
                    {u"SELECT LEN(NOM) FROM T"_s, u"SELECT LENGTH(NOM) FROM T"_s},
                    {u"UPDATE T SET L = LEN(NOM)"_s, u"UPDATE T SET L = LEN(NOM)"_s},
                    {u"INSERT INTO T SELECT TOP 1 A FROM U"_s, u"INSERT INTO T SELECT TOP 1 A FROM U"_s},
                    {u"SELECT TOP 10 A, B FROM T ORDER BY A"_s, u"SELECT A, B FROM T ORDER BY A LIMIT 10"_s},
                    {u"SELECT MAX(DATESERIAL(A,B,C)) FROM T"_s,
                     u"SELECT DATE(MAX(DATE(CONCAT(A, '-', B, '-', C)))) FROM T"_s},
                    {u"SELECT * FROM T WHERE D > DATESERIAL(1899,12,30)"_s,
                     u"SELECT * FROM T WHERE D > DATE('0000-00-00')"_s},
                    {u"SELECT * FROM T WHERE D = DATESERIAL(2020,1,5)"_s,
                     u"SELECT * FROM T WHERE D = DATE('2020-1-5')"_s},
                    {u"SELECT * FROM T WHERE D = DATEVALUE('25/12/2020')"_s,
                     u"SELECT * FROM T WHERE D = DATE('2020-12-25')"_s},
                    {u"SELECT * FROM T WHERE D = DATEVALUE(\"25/12/2020\")"_s,
                     u"SELECT * FROM T WHERE D = DATE('2020-12-25')"_s},
                    {u"SELECT * FROM T WHERE H = TIMESERIAL(10,30,0)"_s,
                     u"SELECT * FROM T WHERE H = '0-0-0 10:30:0'"_s},
                    {u"DELETE * FROM T WHERE X=1"_s, u"DELETE FROM T WHERE X=1"_s},
                    {u"DELETE T.* FROM T"_s, u"DELETE T.* FROM T"_s},
                    {u"SELECT [NOM] FROM [T] WHERE A = '[x]'"_s, u"SELECT NOM FROM T WHERE A = '[x]'"_s},
                });
}

// Data values never change, whatever they hold; TOP keeps DISTINCT and finds FROM in any case.
TEST(Jet2MySQL, TransformerLeavesLiteralsAndKeepsDistinct)
{
    // The last row shows how DATEVALUE is taken apart. Its text is cut at the slashes into 1, 2
    // and "3) OR (1=1", then put back year first. The two numbers are written bare, while the
    // third part is no number and is written as a quoted literal, so its parentheses cannot close
    // the call. In the TOP 2 row, the FROM inside the literal must not be taken for the clause.
    VerifierCas(
        [](QString &r) { Jet2MySQL::Transformer(r); },
        {
            {u"SELECT * FROM T WHERE A = 'iif(x)' AND B = 'LEN(y)'"_s,
             u"SELECT * FROM T WHERE A = 'iif(x)' AND B = 'LEN(y)'"_s},
            {u"SELECT LEN(A) FROM T WHERE B = 'LEN(y)'"_s, u"SELECT LENGTH(A) FROM T WHERE B = 'LEN(y)'"_s},
            {u"SELECT * FROM T WHERE A = 'DATESERIAL(1,2,3) TIMESERIAL(x) DATEVALUE(y)'"_s,
             u"SELECT * FROM T WHERE A = 'DATESERIAL(1,2,3) TIMESERIAL(x) DATEVALUE(y)'"_s},
            {u"SELECT * FROM T WHERE A = 'x LIKE *' AND B = \"=FALSE\""_s,
             u"SELECT * FROM T WHERE A = 'x LIKE *' AND B = \"=FALSE\""_s},
            {u"SELECT DISTINCT TOP 5 A FROM T"_s, u"SELECT DISTINCT A FROM T LIMIT 5"_s},
            {u"select top 3 a from t"_s, u"select a from t LIMIT 3"_s},
            {u"SELECT TOP 2 'a FROM b' FROM T"_s, u"SELECT 'a FROM b' FROM T LIMIT 2"_s},
            {u"DELETE * FROM T WHERE A = 'x FROM *'"_s, u"DELETE FROM T WHERE A = 'x FROM *'"_s},
            {u"SELECT * FROM T WHERE A LIKE CONCAT('*', B*2, '?')"_s,
             u"SELECT * FROM T WHERE A LIKE CONCAT('%', B*2, '_')"_s},
            // The text of a DATEVALUE literal stays data even when it is not a date.
            {u"SELECT * FROM T WHERE D = DATEVALUE('1/2/3) OR (1=1')"_s,
             u"SELECT * FROM T WHERE D = DATE(CONCAT('3) OR (1=1', '-', 2, '-', 1))"_s},
        });
}

// TIMESERIAL is translated from constant numbers, as in '0-0-0 10:30:0' above. A column such as H
// has no value at this point, so the call is refused. DATESERIAL differs: for MySQL it accepts
// columns and builds the date with CONCAT.
TEST(Jet2MySQL, TimeSerialWithExpressionRaises)
{
    QString requete = u"SELECT TIMESERIAL(H,0,0) FROM T"_s;
    // Written out instead of using EXPECT_THROW because the text of the message is checked as well
    // as the type.
    try {
        Jet2MySQL::Transformer(requete);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s);
    }
}

TEST(Jet2MySQL, CrochetsDeleteStarAndEscaping)
{
    // A closing bracket without an opening one is ordinary text and stays, and so do brackets
    // inside a double-quoted literal.
    VerifierCas([](QString &r) { Jet2MySQL::RetirerCrochets(r); },
                {
                    {u"SELECT A] FROM T"_s, u"SELECT A] FROM T"_s},
                    {u"SELECT [A] FROM T WHERE B = \"[y]\""_s, u"SELECT A FROM T WHERE B = \"[y]\""_s},
                });
    // The backslashes are doubled once more by C++: the first row turns 'C:\dir' into 'C:\\dir'.
    // An apostrophe inside double quotes gains a backslash, but a pair of apostrophes inside
    // single quotes is already an escape and is kept. Tabs and line ends become two-character
    // escapes. A literal that is never closed leaves the statement as it was.
    VerifierCas(
        Jet2MySQL::GererCaractereEchappement,
        {
            {u"SELECT * FROM T WHERE P = 'C:\\dir'"_s, u"SELECT * FROM T WHERE P = 'C:\\\\dir'"_s},
            {u"SELECT * FROM T WHERE P = \"a'b\" AND Q = 'l''arbre'"_s,
             u"SELECT * FROM T WHERE P = \"a\\'b\" AND Q = 'l''arbre'"_s},
            {u"SELECT * FROM T WHERE P = 'a\tb\r\nc'"_s, u"SELECT * FROM T WHERE P = 'a\\tb\\r\\nc'"_s},
            {u"SELECT * FROM T WHERE P = 'open"_s, u"SELECT * FROM T WHERE P = 'open"_s},
        });
}

TEST(QELAdaptationSQL, ConcatLikeAndJetAdaptation)
{
    // The commas that separate the arguments of CONCAT become "&", and the blank after each one
    // stays, hence "NOM& ' '". Commas nested deeper, as in MID(X, 1, 2), belong to another call
    // and are kept. The name must start a word, so GROUP_CONCAT is left alone.
    VerifierCas(
        [](QString &r) { QELAdaptationSQL::RemplacerConcat(r); },
        {
            {u"SELECT CONCAT(NOM, ' ', MID(X, 1, 2)) FROM T"_s, u"SELECT (NOM& ' '& MID(X, 1, 2)) FROM T"_s},
            {u"SELECT concat(A, (B), C) FROM T"_s, u"SELECT (A& (B)& C) FROM T"_s},
            {u"SELECT * FROM T WHERE A = 'CONCAT(a, b)'"_s, u"SELECT * FROM T WHERE A = 'CONCAT(a, b)'"_s},
            {u"SELECT GROUP_CONCAT(A, B) FROM T"_s, u"SELECT GROUP_CONCAT(A, B) FROM T"_s},
        });
    // The second row also shows the chain shrinking runs of blanks, while the two blanks written
    // by the NULL step remain in the first.
    VerifierCas(AdapterJet, {
                                {u"SELECT * FROM T WHERE A LIKE '[*]x' AND B = NULL"_s,
                                 u"SELECT * FROM T WHERE A LIKE '[%]x' AND B  IS NULL"_s},
                                {u"SELECT CONCAT(A, B) FROM T  WHERE  C LIKE   'x*'"_s,
                                 u"SELECT (A& B) FROM T WHERE C LIKE 'x%'"_s},
                            });
    // TOP moves from the front of the statement to a LIMIT at its end; without TOP, no LIMIT is
    // added.
    VerifierCas(Jet2SQLite::RemplacerTopEnLimit,
                {
                    {u"SELECT TOP 1 A FROM T"_s, u"SELECT A FROM T LIMIT 1"_s},
                    {u"SELECT A FROM T"_s, u"SELECT A FROM T"_s},
                });
}

// Column types are replaced as whole words, so the names DATEDEBUT and LONGUEUR survive although
// they begin with DATE and LONG. The rewriting also depends on context: a bare "MID(A,1,2)" that
// is no statement stays, XMID is another function, and TRUE is translated after "=" or in a list
// of values but not after "<>" or alone in parentheses.
TEST(QELDialecteSQLite, GoldenCases)
{
    // Double-quoted literals are rewritten with single quotes by going through their value:
    // "l'a""b" holds l'a"b, which is written 'l''a"b'. Dates are padded to two digits, 2020,1,5
    // giving '2020-01-05 00:00:00', and 1899-12-30 keeps its date here, unlike in the MySQL table.
    VerifierCas(
        QELDialecteSQLite::AdapterRequete,
        {
            {u"CREATE TABLE T (A COUNTER, B TEXT(20), C MEMO, D DATE, E LONG)"_s,
             u"CREATE TABLE T (A INTEGER, B VARCHAR(20), C TEXT, D DATETIME, E INTEGER)"_s},
            {u"ALTER TABLE T ADD COLUMN X BYTE"_s, u"ALTER TABLE T ADD COLUMN X INTEGER"_s},
            {u"CREATE TABLE T (A TEXT , B LONGTEXT, C AUTOINC, D TEXT)"_s,
             u"CREATE TABLE T (A VARCHAR , B TEXT, C INTEGER, D TEXT)"_s},
            {u"CREATE TABLE T (\r\nDATEDEBUT DATE,\r\nLONGUEUR LONG)"_s,
             u"CREATE TABLE T (\r\nDATEDEBUT DATETIME,\r\nLONGUEUR INTEGER)"_s},
            {u"SELECT * FROM T WHERE A LIKE '[*]x'"_s, u"SELECT * FROM T WHERE A LIKE '%x'"_s},
            {u"SELECT MID(NOM,1,3) FROM T"_s, u"SELECT SUBSTR(NOM,1,3) FROM T"_s},
            {u"SELECT X FROM T WHERE MID(NOM,1,3)='ABC'"_s, u"SELECT X FROM T WHERE SUBSTR(NOM,1,3)='ABC'"_s},
            {u"SELECT X FROM T WHERE A=MID(NOM, 2, 1) OR B IN (MID(C,1,1),MID(D,1,1))"_s,
             u"SELECT X FROM T WHERE A=SUBSTR(NOM,2,1) OR B IN (SUBSTR(C,1,1),SUBSTR(D,1,1))"_s},
            {u"MID(A,1,2)"_s, u"MID(A,1,2)"_s},
            {u"SELECT XMID(A,1,2) FROM T"_s, u"SELECT XMID(A,1,2) FROM T"_s},
            {u"SELECT * FROM T WHERE ACTIF = TRUE"_s, u"SELECT * FROM T WHERE ACTIF = 1"_s},
            {u"SELECT * FROM T WHERE A = 'a = TRUE'"_s, u"SELECT * FROM T WHERE A = 'a = TRUE'"_s},
            {u"INSERT INTO T VALUES (TRUE, 'x', FALSE)"_s, u"INSERT INTO T VALUES (1 , 'x', 0)"_s},
            {u"SELECT * FROM T WHERE A <> TRUE AND B = (TRUE)"_s,
             u"SELECT * FROM T WHERE A <> TRUE AND B = (TRUE)"_s},
            {u"SELECT * FROM T WHERE D = DATESERIAL(2020,1,5)"_s,
             u"SELECT * FROM T WHERE D = DATETIME('2020-01-05 00:00:00')"_s},
            {u"SELECT * FROM T WHERE D = DATESERIAL(1899,12,30)"_s,
             u"SELECT * FROM T WHERE D = DATETIME('1899-12-30 00:00:00')"_s},
            {u"SELECT * FROM T WHERE D = DATEVALUE('25/12/2020')"_s,
             u"SELECT * FROM T WHERE D = DATETIME('2020-12-25 00:00:00')"_s},
            {u"SELECT TIMESERIAL(10,30,0), TIMESERIAL(8,5,0) FROM T"_s,
             u"SELECT TIME('10:30:00'), TIME('08:05:00') FROM T"_s},
            {u"SELECT CONCAT(NOM, ' & ', PRENOM) FROM T"_s, u"SELECT (NOM|| ' & '|| PRENOM) FROM T"_s},
            {u"SELECT A & B FROM T WHERE C = 'x & y'"_s, u"SELECT A || B FROM T WHERE C = 'x & y'"_s},
            {u"DELETE * FROM T"_s, u"DELETE  FROM T"_s},
            {u"DROP INDEX IX ON T"_s, u"DROP INDEX IX"_s},
            {u"SELECT * FROM T WHERE A = 'MID(x,1,2) CREATE'"_s,
             u"SELECT * FROM T WHERE A = 'MID(x,1,2) CREATE'"_s},
            {u"UPDATE T SET A = ' MID(' WHERE B = NULL"_s, u"UPDATE T SET A = ' MID(' WHERE B  IS NULL"_s},
            {u"SELECT * FROM T WHERE A = \"NOM\" AND B = 'x\"y'"_s,
             u"SELECT * FROM T WHERE A = 'NOM' AND B = 'x\"y'"_s},
            {u"INSERT INTO T VALUES (\"l'a\"\"b\", 'c''d')"_s, u"INSERT INTO T VALUES ('l''a\"b', 'c''d')"_s},
            {u"SELECT * FROM T WHERE A LIKE \"x*\""_s, u"SELECT * FROM T WHERE A LIKE 'x%'"_s},
        });
    // This entry point also turns TOP into LIMIT, and the LIMIT must land after the WHERE clause.
    // The odd "sELECT" checks that keywords are recognized in any case and keep the case they were
    // written in.
    VerifierCas(QELDialecteSQLite::AdapterRequeteGeneree,
                {
                    {u"sELECT TOP 1 A FROM T WHERE B = NULL AND C = TRUE"_s,
                     u"sELECT A FROM T WHERE B  IS NULL AND C = 1 LIMIT 1"_s},
                });
}

TEST(QELDialecteSQLite, RefusedCallsRaise)
{
    // Calls that must raise instead of yielding SQL. DATEVALUE('1/2/x') is refused with the
    // message of DateSerial, which fits the rewriting of DATEVALUE into DATESERIAL checked in
    // DateValuePartsStayLiterals. MID is refused here with two arguments; the calls translated
    // above have three.
    const struct
    {
        QString Requete;
        QString Message;
    } cas[] = {
        {u"SELECT * FROM T WHERE D = DATESERIAL(A,1,1)"_s,
         u"Utilisation d'opérateurs dans la fonction DateSerial non géré !"_s},
        {u"SELECT * FROM T WHERE D = DATEVALUE('1/2/x')"_s,
         u"Utilisation d'opérateurs dans la fonction DateSerial non géré !"_s},
        {u"SELECT TIMESERIAL(H,0,0) FROM T"_s,
         u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s},
        {u"SELECT MID(NOM,2) FROM T"_s, u"Utilisation de la fonction MID sans paramètre non gérée !"_s},
    };
    for (const auto &c : cas) {
        QString requete = c.Requete;
        // ADD_FAILURE records a missing exception and goes on to the next call, where FAIL would
        // leave the test.
        try {
            QELDialecteSQLite::AdapterRequete(requete);
            ADD_FAILURE() << "no exception for " << qPrintable(c.Requete);
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST(QELDialecteSQLite, ChaineDateSQL)
{
    // The arguments are hours, minutes, seconds and milliseconds; the result is the time part of a
    // TDateTime.
    const TDateTime heure = DateSerial::EncodeTime(10, 30, 5, 0);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(2020, 12, 25, heure), u"DATETIME('2020-12-25 10:30:05')"_s);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(2020, 12, 25, 0), u"DATETIME('2020-12-25 00:00:00')"_s);
    // With year, month and day all zero there is no date: a zero time then gives the plain number
    // 0, and any other time, as in the next check, gives TIME() without a date.
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(0, 0, 0, 0), u"0"_s);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(0, 0, 0, DateSerial::EncodeTime(9, 5, 0, 0)),
              u"TIME('09:05:00')"_s);
}

namespace {

using namespace TexteSQL;

// Values that end a literal read with another dialect's scanner, or that hold what a rewriting step
// looks for.
const QStringList &ValeursHostiles()
{
    // Built once, on the first call, and returned by reference, since the nested loops below ask
    // for it again for each first value. Adding a value here adds it to both positions of each
    // model, and to the check that literals read back.
    static const QStringList valeurs = {
        u"O'Brien"_s,
        u"fin\\"_s,
        u"a\\'b"_s,
        u"\\"_s,
        u"'"_s,
        u"''"_s,
        u"\""_s,
        u"a\"\"b"_s,
        u"[nom] ]["_s,
        u"= TRUE =FALSE , TRUE,"_s,
        u"X = NULL <>NULL"_s,
        u" WHERE A = NULL"_s,
        u"a  b   c"_s,
        u"DATESERIAL(2020,1,5) DATEVALUE('1/2/2020')"_s,
        u"TIMESERIAL(A,B,C) DATESERIAL(X,Y,Z)"_s,
        u" MID(A) ,MID(=MID((MID("_s,
        u"CONCAT(a, b) & c"_s,
        u"iif( LEN( TOP 5 DELETE * FROM"_s,
        u"`x`"_s,
        u"l\\'arbre\\\\'"_s,
    };
    return valeurs;
}

// One rewriting to put under test, with a statement before and after it. Both texts carry the same
// place markers, so putting the same two literals into each shows whether the rule touched them.
struct TModele
{
    const char *Nom;
    std::function<void(QString &)> Regle;
    // The dialect the two literals are written in, which is that of the statement going in. For
    // "Jet to MySQL" this is therefore dsJet, although the result is meant for MySQL.
    TDialecteSQL Dialecte;
    QString Entree; // %1 and %2 are two literals
    QString Attendu;
};

} // namespace

// Every pair of hostile values, written as literals of the dialect, goes through each dialect's
// rewriting: the code around them is rewritten, the literals come out byte for byte.
TEST(TexteSQL, HostileLiteralsComeOutOfEveryRewritingUntouched)
{
    // Each model mixes the literals with constructs that the rule must translate, so a scanner
    // that loses track of a quote either misses a rewriting or changes a value. %1 comes back
    // after WHERE in several of them, which puts a hostile literal on both sides of that keyword.
    const TModele modeles[] = {
        {"MySQL, built by the layer", [](QString &r) { Jet2MySQL::AdapterRequeteGeneree(r); }, dsMySQL,
         u"UPDATE [T] SET A = %1, B = %2 WHERE K = %1 AND X = NULL AND F = TRUE AND D = DATESERIAL(2020,1,5)"_s,
         u"UPDATE T SET A = %1, B = %2 WHERE K = %1 AND X  IS NULL AND F = 1 AND D = DATE('2020-1-5')"_s},
        {"MySQL, escaping left to the application", [](QString &r) { Jet2MySQL::Transformer(r, dsMySQL); },
         dsMySQL,
         u"SELECT [A], iif(B=1,%1,%2) FROM [T] WHERE K = %1 AND X = NULL AND F = TRUE AND N LIKE 'a*' "
         "AND D = DATEVALUE('25/12/2020')"_s,
         u"SELECT A, if(B=1,%1,%2) FROM T WHERE K = %1 AND X  IS NULL AND F = 1 AND N LIKE 'a%' "
         "AND D = DATE('2020-12-25')"_s},
        {"Jet to MySQL", [](QString &r) { Jet2MySQL::Transformer(r); }, dsJet,
         u"SELECT [A], iif(B=1,%1,%2) FROM [T] WHERE K = %1 AND X = NULL AND F = TRUE AND N LIKE 'a*' "
         "AND D = DATESERIAL(1899,12,30) AND H = TIMESERIAL(10,30,0)"_s,
         u"SELECT A, if(B=1,%1,%2) FROM T WHERE K = %1 AND X  IS NULL AND F = 1 AND N LIKE 'a%' "
         "AND D = DATE('0000-00-00') AND H = '0-0-0 10:30:0'"_s},
        {"Jet", AdapterJet, dsJet,
         u"SELECT CONCAT(A, %1, B) FROM T WHERE K = %2 AND X = NULL AND N LIKE 'a?'"_s,
         u"SELECT (A& %1& B) FROM T WHERE K = %2 AND X  IS NULL AND N LIKE 'a_'"_s},
        {"SQLite, built by the layer", QELDialecteSQLite::AdapterRequeteGeneree, dsSQLite,
         u"UPDATE T SET A = %1, B = %2 WHERE K = %1 AND X = NULL AND F = TRUE AND D = DATESERIAL(2020,1,5) "
         "AND M = MID(N,1,2) AND C = A & %2"_s,
         u"UPDATE T SET A = %1, B = %2 WHERE K = %1 AND X  IS NULL AND F = 1 AND "
         "D = DATETIME('2020-01-05 00:00:00') AND M = SUBSTR(N,1,2) AND C = A || %2"_s},
        {"SQLite, application", QELDialecteSQLite::AdapterRequete, dsSQLite,
         u"SELECT CONCAT(A, %1) FROM T WHERE K = %2 AND X <> NULL AND N LIKE '[*]x' AND H = TIMESERIAL(8,5,0)"_s,
         u"SELECT (A|| %1) FROM T WHERE K = %2 AND X  IS NOT NULL AND N LIKE '%x' AND H = TIME('08:05:00')"_s},
    };
    // Twenty values in both positions make 400 statements for each model. Pairs matter because a
    // first literal that is closed too early or too late shifts how the second one is read.
    for (const TModele &m : modeles) {
        for (const QString &v : ValeursHostiles()) {
            for (const QString &w : ValeursHostiles()) {
                const QString l1 = Litteral(v, m.Dialecte);
                const QString l2 = Litteral(w, m.Dialecte);
                // Both literals go in through one call to arg, which replaces the markers in a
                // single pass. With two chained calls, a value holding a marker such as %2 would
                // itself be filled in.
                QString requete = m.Entree.arg(l1, l2);
                m.Regle(requete);
                // ASSERT_EQ ends the whole test at the first wrong pair, because one broken rule
                // would otherwise report hundreds of similar failures.
                ASSERT_EQ(requete, m.Attendu.arg(l1, l2))
                    << m.Nom << ": " << qPrintable(m.Entree.arg(l1, l2));
            }
        }
    }
}

TEST(TexteSQL, EachDialectReadsItsOwnLiterals)
{
    // Fin is the position just after the closing quote, or the length of the text when the literal
    // is never closed. In 'a\'b' X, MySQL takes the backslash as an escape, ends at 6 and reads
    // a'b; SQLite and Jet close at the second apostrophe, end at 4 and read a\.
    const struct
    {
        QString Texte;
        TDialecteSQL Dialecte;
        qsizetype Fin;
        QString Valeur;
    } cas[] = {
        {u"'a\\'b' X"_s, dsMySQL, 6, u"a'b"_s},         {u"'a\\'b' X"_s, dsSQLite, 4, u"a\\"_s},
        {u"'a\\'b' X"_s, dsJet, 4, u"a\\"_s},           {u"'C:\\\\' X"_s, dsMySQL, 6, u"C:\\"_s},
        {u"'fin\\' X"_s, dsSQLite, 6, u"fin\\"_s},      {u"'l''arbre' X"_s, dsSQLite, 10, u"l'arbre"_s},
        {u"'l''arbre' X"_s, dsMySQL, 10, u"l'arbre"_s}, {u"\"a\"\"b\" X"_s, dsJet, 6, u"a\"b"_s},
        {u"\"a\\\"b\" X"_s, dsMySQL, 6, u"a\"b"_s},     {u"'a\\tb\\0\\n' X"_s, dsMySQL, 10, u"a\tb\0\n"_s},
        {u"`it's` X"_s, dsMySQL, 6, u"it's"_s},         {u"'open"_s, dsMySQL, 5, u"open"_s},
        {u"'open\\'"_s, dsMySQL, 7, u"open'"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(FinLitteral(c.Texte, 0, c.Dialecte), c.Fin) << qPrintable(c.Texte) << " " << c.Dialecte;
        EXPECT_EQ(ContenuLitteral(c.Texte, 0, c.Dialecte), c.Valeur)
            << qPrintable(c.Texte) << " " << c.Dialecte;
    }
    // A back quote is no quote outside MySQL; a literal of a dialect reads back as its value.
    EXPECT_EQ(Masque(u"`a'b` 'c'"_s, dsMySQL), u"`\uFFFF\uFFFF\uFFFF` '\uFFFF'"_s);
    // Masking replaces each character inside a literal by U+FFFF and keeps the quotes, so
    // positions in the mask are positions in the statement. For SQLite the literal opens at the
    // apostrophe after a and runs over three characters to the next one; c is then code, and the
    // last apostrophe opens an empty literal.
    EXPECT_EQ(Masque(u"`a'b` 'c'"_s, dsSQLite), u"`a'\uFFFF\uFFFF\uFFFF'c'"_s);
    for (TDialecteSQL d : {dsJet, dsSQLite, dsMySQL}) {
        for (const QString &v : ValeursHostiles()) {
            // The two characters added after the literal check that reading stops at its closing
            // quote and not at the end of the text, hence the expected end at size - 2.
            const QString l = Litteral(v, d) + u" X"_s;
            EXPECT_EQ(FinLitteral(l, 0, d), l.size() - 2) << qPrintable(l);
            EXPECT_EQ(ContenuLitteral(l, 0, d), v) << qPrintable(l);
        }
    }
}

// A part of a DATEVALUE text that is no number stays a value: escaped for MySQL, doubled for the
// others, whatever quotes or backslashes it holds.
TEST(TexteSQL, DateValuePartsStayLiterals)
{
    // Once the C++ escapes are removed, the middle part holds the value x\' in both statements:
    // written x\\\' for MySQL and x\'' for SQLite. The parts come day first and leave year first,
    // so '1/.../2020' ends as DATESERIAL(2020,...,1).
    QString r = u"UPDATE T SET D = DATEVALUE('1/x\\\\\\'/2020') WHERE K = 'a'"_s;
    RemplacerDateValue(r, dsMySQL);
    EXPECT_EQ(r, u"UPDATE T SET D = DATESERIAL(2020,'x\\\\\\'',1) WHERE K = 'a'"_s);
    r = u"UPDATE T SET D = DATEVALUE('1/x\\''/2020') WHERE K = 'a'"_s;
    RemplacerDateValue(r, dsSQLite);
    EXPECT_EQ(r, u"UPDATE T SET D = DATESERIAL(2020,'x\\''',1) WHERE K = 'a'"_s);
}

// Each step masks the statement once and rewrites it in one pass: thousands of calls, columns or
// LIKE patterns translate in well under the seconds a rescan per occurrence took.
TEST(TexteSQL, LongStatementsTranslateInLinearTime)
{
    constexpr int N = 5000;
    QStringList appels, colonnes, conditions;
    for (int i = 0; i < N; ++i) {
        // i % 28 + 1 keeps the day between 1 and 28, so each generated date exists.
        appels << u"DATESERIAL(2020,1,%1)"_s.arg(i % 28 + 1);
        colonnes << u"C%1 TEXT(20)"_s.arg(i);
        // One condition holds a pattern, a NULL test, a boolean, a CONCAT and a nested MID, so
        // that each of those steps has 5000 places to rewrite in a single statement.
        conditions << u"(A LIKE 'x*%1' AND B = NULL AND C = TRUE AND D = CONCAT(E, 'f', MID(G,1,2)))"_s.arg(
            i);
    }
    QElapsedTimer chrono;
    chrono.start();
    QString mysql = u"SELECT "_s + appels.join(u", "_s) + u" FROM T"_s;
    Jet2MySQL::Transformer(mysql);
    QString sqlite = u"SELECT "_s + appels.join(u", "_s) + u" FROM T"_s;
    QELDialecteSQLite::AdapterRequete(sqlite);
    QString creation = u"CREATE TABLE T ("_s + colonnes.join(u", "_s) + u")"_s;
    QELDialecteSQLite::AdapterRequete(creation);
    QString where = u"SELECT * FROM T WHERE "_s + conditions.join(u" OR "_s);
    QELDialecteSQLite::AdapterRequete(where);
    QString generee = u"SELECT * FROM T WHERE "_s + conditions.join(u" OR "_s);
    Jet2MySQL::AdapterRequeteGeneree(generee);
    // A rescan per occurrence took tens of seconds here; a bound this wide never fails on a busy machine.
    EXPECT_LT(chrono.elapsed(), 8000);
    // The counts prove the work was done: a translator that gave up early would also be fast. Each
    // CONCAT has three parts and so two "||", which makes 2 * N.
    EXPECT_EQ(mysql.count(u"DATE('2020-1-"_s), N);
    EXPECT_EQ(sqlite.count(u"DATETIME('2020-01-"_s), N);
    EXPECT_EQ(creation.count(u" VARCHAR(20)"_s), N);
    EXPECT_EQ(where.count(u"||"_s), 2 * N);
    EXPECT_EQ(where.count(u"SUBSTR("_s), N);
    EXPECT_EQ(generee.count(u" IS NULL"_s), N);
}

// The quick test before each pass: ASCII letters without case, a match at the very end, nothing past
// it, and no folding of other letters (the passes themselves only fold ASCII).
TEST(TexteSQL, ContientAsciiComparesAsciiLettersWithoutCase)
{
    // The row with U+212A, the Kelvin sign, guards against Unicode folding, which would turn it
    // into a k and find KEY. A pattern longer than the text is never found, and an empty one is
    // found in an empty text.
    const struct
    {
        const char16_t *texte;
        const char16_t *motif;
        bool attendu;
    } cas[] = {
        {u"select len(a) from t", u"LEN(", true},
        {u"WHERE A = null", u"= NULL", true},
        {u"x iIf(", u"iif(", true},
        {u"A = NUL", u"= NULL", false},
        {u"LE", u"LEN(", false},
        {u"", u"", true},
        {u"Ä = NULL", u"ä = NULL", false},
        {u"\u212Aey", u"KEY", false},
        {u"cC concaT Concat cOnCaT(", u"CONCAT(", true}, // false starts in both cases first
        {u"CONCAT concat", u"CONCAT(", false},
        {u"a + (b)", u"(", true},
        {u"a = nul", u"nulL", false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ContientAscii(QStringView(c.texte), QStringView(c.motif)), c.attendu)
            << QString::fromUtf16(c.texte).toStdString();
}
