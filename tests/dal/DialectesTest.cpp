#include "base/DateSerial.h"
#include "base/Exception.h"
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

namespace {

using TRegle = std::function<void(QString &)>;

struct TCas
{
    QString Entree;
    QString Attendu;
};

void VerifierCas(const TRegle &regle, std::initializer_list<TCas> cas)
{
    for (const TCas &c : cas) {
        QString requete = c.Entree;
        regle(requete);
        EXPECT_EQ(requete, c.Attendu) << "statement: " << qPrintable(c.Entree);
    }
}

void AdapterJet(QString &r)
{
    QELAdaptationSQL::RemplacerConditionLike(r, false);
    QELAdaptationSQL::RemplacerConcat(r);
    QELAdaptationSQL::RemplacerConditionNull(r);
}

} // namespace

TEST(Jet2MySQL, TransformerGoldenCases)
{
    VerifierCas([](QString &r) { Jet2MySQL::Transformer(r); },
                {
                    {u"SELECT * FROM T;"_s, u"SELECT * FROM T"_s},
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

TEST(Jet2MySQL, TimeSerialWithExpressionRaises)
{
    QString requete = u"SELECT TIMESERIAL(H,0,0) FROM T"_s;
    try {
        Jet2MySQL::Transformer(requete);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Utilisation d'opérateurs dans la fonction TimeSerial non géré !"_s);
    }
}

TEST(Jet2MySQL, CrochetsDeleteStarAndEscaping)
{
    VerifierCas([](QString &r) { Jet2MySQL::RetirerCrochets(r); },
                {
                    {u"SELECT A] FROM T"_s, u"SELECT A] FROM T"_s},
                    {u"SELECT [A] FROM T WHERE B = \"[y]\""_s, u"SELECT A FROM T WHERE B = \"[y]\""_s},
                });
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
    VerifierCas(
        [](QString &r) { QELAdaptationSQL::RemplacerConcat(r); },
        {
            {u"SELECT CONCAT(NOM, ' ', MID(X, 1, 2)) FROM T"_s, u"SELECT (NOM& ' '& MID(X, 1, 2)) FROM T"_s},
            {u"SELECT concat(A, (B), C) FROM T"_s, u"SELECT (A& (B)& C) FROM T"_s},
            {u"SELECT * FROM T WHERE A = 'CONCAT(a, b)'"_s, u"SELECT * FROM T WHERE A = 'CONCAT(a, b)'"_s},
            {u"SELECT GROUP_CONCAT(A, B) FROM T"_s, u"SELECT GROUP_CONCAT(A, B) FROM T"_s},
        });
    VerifierCas(AdapterJet, {
                                {u"SELECT * FROM T WHERE A LIKE '[*]x' AND B = NULL"_s,
                                 u"SELECT * FROM T WHERE A LIKE '[%]x' AND B  IS NULL"_s},
                                {u"SELECT CONCAT(A, B) FROM T  WHERE  C LIKE   'x*'"_s,
                                 u"SELECT (A& B) FROM T WHERE C LIKE 'x%'"_s},
                            });
    VerifierCas(Jet2SQLite::RemplacerTopEnLimit,
                {
                    {u"SELECT TOP 1 A FROM T"_s, u"SELECT A FROM T LIMIT 1"_s},
                    {u"SELECT A FROM T"_s, u"SELECT A FROM T"_s},
                });
}

TEST(QELDialecteSQLite, GoldenCases)
{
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
    VerifierCas(QELDialecteSQLite::AdapterRequeteGeneree,
                {
                    {u"sELECT TOP 1 A FROM T WHERE B = NULL AND C = TRUE"_s,
                     u"sELECT A FROM T WHERE B  IS NULL AND C = 1 LIMIT 1"_s},
                });
}

TEST(QELDialecteSQLite, RefusedCallsRaise)
{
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
    const TDateTime heure = DateSerial::EncodeTime(10, 30, 5, 0);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(2020, 12, 25, heure), u"DATETIME('2020-12-25 10:30:05')"_s);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(2020, 12, 25, 0), u"DATETIME('2020-12-25 00:00:00')"_s);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(0, 0, 0, 0), u"0"_s);
    EXPECT_EQ(QELDialecteSQLite::ChaineDateSQL(0, 0, 0, DateSerial::EncodeTime(9, 5, 0, 0)),
              u"TIME('09:05:00')"_s);
}
