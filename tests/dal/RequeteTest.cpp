/*
 * Tests how TQELQuery turns SQL text and typed parameters into a final statement, finds the tables
 * a statement names, and reads and writes rows. The first two tests open no connection: they work
 * on the text alone, the second with a structure file loaded to resolve tables. The others run on
 * a MariaDB fixture and follow one order: attach the database, set the SQL, give parameters their
 * values, then open or execute. Writes are checked by a separate SELECT rather than by the query's
 * own rows, so a change that stayed in memory would be seen.
 */
#include "base/Currency.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELQuery.h"
#include "platform/dataset/DataSource.h"
#include "tests/dal/BaseMariaDB.h"

using namespace Qt::StringLiterals;

namespace {

TEST(Requete, LinesJoinOutsideLiteralsAndParametersAreWholeNames)
{
    // A line break outside quotes becomes one space and the trailing one is dropped, while the
    // break inside 'x\r\ny' survives because it is part of the value.
    EXPECT_EQ(TQELQuery::NormaliserRequete(u"SELECT *\r\nFROM T\r\nWHERE A = 'x\r\ny'\r\n"_s),
              u"SELECT * FROM T WHERE A = 'x\r\ny'"_s);

    TQELQuery q;
    q.SetSQL(
        u"SELECT * FROM T WHERE ID = :ID AND IDX = :IDX AND NOM = :NOM AND M = :M AND H = '12:30' AND S = ':ID'"_s);
    // ID, IDX, NOM and M make four: the colons in '12:30' and ':ID' sit inside literals and
    // declare nothing.
    ASSERT_EQ(q.GetParamsCount(), 4);
    // ID is a prefix of IDX, so a plain text replacement of :ID by 5 would turn :IDX into 5X; the
    // expected text has IDX = 7.
    q.ParamByName(u"ID"_s).SetAsInteger(5);
    q.ParamByName(u"IDX"_s).SetAsInteger(7);
    // The embedded quote has to come out doubled inside a double-quoted literal, or it would end
    // the value early.
    q.ParamByName(u"NOM"_s).SetAsString(u"O\"Brien"_s);
    q.ParamByName(u"M"_s).SetAsCurrency(Currency::FromDouble(12.5));
    EXPECT_EQ(
        q.TexteRequeteFinal(),
        u"SELECT * FROM T WHERE ID = 5 AND IDX = 7 AND NOM = \"O\"\"Brien\" AND M = 12.5 AND H = '12:30' "
        "AND S = ':ID'"_s);

    // Values keep their type: a number parameter never takes text.
    q.ParamByName(u"ID"_s).SetValue(u"1 OR 1=1"_s);
    // SetValue accepts the text; the conversion fails only when the final statement is built, so
    // the SQL never carries "1 OR 1=1".
    EXPECT_THROW(q.TexteRequeteFinal(), EConvertError);
    // ID gets a valid number back so that the next failure can come from IDX alone, whose name the
    // message must carry.
    q.ParamByName(u"ID"_s).SetAsInteger(5);
    q.ParamByName(u"IDX"_s).SetDataType(ftUnknown);
    EXPECT_EQ(MessageDe([&] { q.TexteRequeteFinal(); }), QELDALMsg::Formater(64160, {u"IDX"_s}));

    // Values kept across a new text for the same names.
    q.SetSQL(u"SELECT * FROM T WHERE ID = :ID"_s);
    // 5 is the value set before the text changed; SetSQL rebuilt the parameters without clearing
    // the one whose name remains.
    EXPECT_EQ(q.ParamByName(u"ID"_s).AsInteger(), 5);
}

TEST(Requete, TablesOfTheStatement)
{
    // Declared before the queries that keep its address, so it is destroyed after them.
    TQELDataBase base;
    base.SetRepertoireStructure(TestSupport::DataFile(u"dal"_s));
    base.SetNomFichierStruct(u"DB_CLIENTS.STRUCT"_s);
    TQELQuery q;
    q.SetDataBase(&base);
    // Each case pairs a statement with the exact list expected, order included. A schema-qualified
    // name yields the part before the dot, SHOW PROCESSLIST yields one empty entry rather than an
    // empty list, and a subquery inside WHERE adds no table.
    const struct
    {
        const char16_t *sql;
        QStringList tables;
    } cas[] = {
        {u"SELECT A.X, B.Y FROM CLIENT A INNER JOIN COMMANDE B ON A.ID = B.ID WHERE A.ID > 0",
         {u"CLIENT"_s, u"COMMANDE"_s}},
        {u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES", {u"INFORMATION_SCHEMA"_s}},
        {u"SHOW PROCESSLIST", {QString()}},
        {u"UPDATE [PARAM] SET VALEUR = 1", {u"PARAM"_s}},
        {u"DELETE FROM COMMANDE WHERE NUM = 1", {u"COMMANDE"_s}},
        {u"INSERT INTO CLIENT (CODE) VALUES (\"A\")", {u"CLIENT"_s}},
        {u"INSERT INTO PARAM VALUES (\"A\")", {u"PARAM"_s}},
        {u"CREATE INDEX IX ON COMMANDE (NUM)", {u"COMMANDE"_s}},
        {u"DROP TABLE TMP_X", {u"TMP_X"_s}},
        // A derived table: its own WHERE and GROUP BY do not end the outer FROM, so the joined table
        // after it is seen too.
        {u"SELECT G.CODE_CLIENT, C.NOM FROM (SELECT CODE_CLIENT, COUNT(*) AS NB FROM COMMANDE WHERE NUM > :P "
         u"GROUP BY CODE_CLIENT) G JOIN CLIENT C ON C.CODE = G.CODE_CLIENT WHERE C.ID > 0 ORDER BY C.NOM",
         {u"COMMANDE"_s, u"CLIENT"_s}},
        {u"SELECT * FROM (SELECT CODE_CLIENT FROM COMMANDE ORDER BY NUM) AS G LEFT JOIN CLIENT AS C "
         u"ON C.CODE = G.CODE_CLIENT",
         {u"COMMANDE"_s, u"CLIENT"_s}},
        {u"SELECT * FROM CLIENT WHERE CODE IN (SELECT CODE_CLIENT FROM COMMANDE WHERE NUM = 1)",
         {u"CLIENT"_s}},
        {u"SELECT * FROM CLIENT WHERE NOM = 'x (WHERE'", {u"CLIENT"_s}},
        // Work tables the structure does not know are still named as they always were.
        {u"SELECT (SELECT MAX(A) FROM TMP_X WHERE B = 1) AS M FROM TMP_Y WHERE C = 2", {u"TMP_X"_s}},
    };
    // One query serves all the cases, so each extraction must replace the previous list; leftovers
    // would break the next comparison.
    for (const auto &c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
        q.ExtraireTables(QString::fromUtf16(c.sql));
        EXPECT_EQ(q.ListeTables(), c.tables);
    }
    // A statement of a kind the extraction does not handle raises an error instead of giving an
    // empty list.
    EXPECT_EQ(MessageDe([&] { q.ExtraireTables(u"GRANT ALL"_s); }), QELDALMsg::Texte(64247));

    // A live query takes one table only.
    q.SetSQL(u"SELECT * FROM CLIENT A INNER JOIN COMMANDE B ON A.ID = B.ID"_s);
    // The single-table rule is checked from both sides: here the text comes first and going live
    // is refused, below the query is already live and the text is refused.
    EXPECT_EQ(MessageDe([&] { q.SetRequestLive(true); }), QELDALMsg::Texte(64248));
    EXPECT_EQ(q.NomTable(true), u"CLIENT,COMMANDE"_s);
    TQELQuery live;
    live.SetDataBase(&base);
    live.SetRequestLive(true);
    EXPECT_EQ(MessageDe([&] { live.SetSQL(u"SELECT * FROM CLIENT, COMMANDE"_s); }), QELDALMsg::Texte(64248));
    // Nor may it write through a derived table joined to another one.
    EXPECT_EQ(MessageDe([&] {
                  live.SetSQL(u"SELECT * FROM (SELECT CODE_CLIENT FROM COMMANDE WHERE NUM > 0) G "
                              "JOIN CLIENT C ON C.CODE = G.CODE_CLIENT"_s);
              }),
              QELDALMsg::Texte(64248));
}

// Adds nothing to BaseMariaDB; googletest takes the suite name from the fixture class, so this
// groups the server tests under their own name.
class RequeteMySQLTest : public BaseMariaDB
{};

TEST_F(RequeteMySQLTest, ALiveQueryWritesItsPostsAndDeletes)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('C1', 'un'), ('C2', 'deux')"_s);
    TQELQuery q;
    q.SetDataBase(base.get());
    q.SetSQL(u"SELECT * FROM CLIENT ORDER BY CODE"_s);
    q.SetRequestLive(true);
    q.Open();
    // The key is found although the query sorts by CODE.
    EXPECT_EQ(q.ChampsClePrimaire(), u"ID"_s);
    q.Edit();
    // ORDER BY CODE makes C1 the current row after Open, so the edit lands on it.
    q.FieldByName(u"NOM"_s)->SetAsString(u"un modifié"_s);
    q.Post();
    EXPECT_EQ(Lire(u"SELECT NOM FROM CLIENT WHERE CODE = 'C1'"_s), u"un modifié"_s);

    q.Append();
    q.FieldByName(u"CODE"_s)->SetAsString(u"C3"_s);
    q.FieldByName(u"NOM"_s)->SetAsString(u"trois"_s);
    q.Post();
    // The test never sets ID, yet after Post the field must match the key stored in the table.
    EXPECT_EQ(q.FieldByName(u"ID"_s)->AsString(), Lire(u"SELECT ID FROM CLIENT WHERE CODE = 'C3'"_s));

    // An ASSERT, because Delete acts on the current row: after a failed search it could remove
    // another client.
    ASSERT_TRUE(q.Locate(u"CODE"_s, u"C2"_s));
    q.Delete();
    // Two rows inserted, one appended, one deleted: 2 + 1 - 1 = 2.
    EXPECT_EQ(Compter(u"CLIENT"_s), 2);

    // Not live: changes stay in memory.
    TQELQuery lecture;
    lecture.SetDataBase(base.get());
    lecture.SetSQL(u"SELECT * FROM CLIENT"_s);
    lecture.Open();
    // Lifting read-only lets Edit through without making the query live, so Post has no table to
    // write to.
    lecture.SetReadOnly(false);
    lecture.Edit();
    lecture.FieldByName(u"NOM"_s)->SetAsString(u"mémoire"_s);
    lecture.Post();
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM CLIENT WHERE NOM = 'mémoire'"_s), u"0"_s);
}

TEST_F(RequeteMySQLTest, ADetailQueryFollowsItsMaster)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('C1', 'un'), ('C2', 'deux'); "
                 "INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (1, 'C1'), (2, 'C1'), (3, 'C2')"_s);
    TQELQuery maitre;
    maitre.SetDataBase(base.get());
    maitre.SetSQL(u"SELECT CODE FROM CLIENT ORDER BY CODE"_s);
    maitre.Open();
    TDataSource source;
    source.SetDataSet(&maitre);
    TQELQuery detail;
    detail.SetDataBase(base.get());
    // The test never assigns :CODE; it takes its value from the master's field of the same name.
    detail.SetSQL(u"SELECT NUM, CODE_CLIENT AS CODE FROM COMMANDE WHERE CODE_CLIENT = :CODE"_s);
    detail.SetDataSource(&source);
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    maitre.Next();
    // Moving the master is enough to reload the detail: C1 has orders 1 and 2, C2 only order 3.
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName(u"NUM"_s)->AsInteger(), 3);
}

// Grouped rows of a derived table with a bound value, joined to another table: the grouped key is a
// NOT NULL column, so its field is required, and every row must still load, the outer join's empty
// side included.
TEST_F(RequeteMySQLTest, DerivedTablesJoinedWithBoundValuesAreRead)
{
    // C4 has no order and C3 has no client, so each outer join below meets a row with an empty
    // side.
    cnx.Executer(
        u"ALTER TABLE COMMANDE MODIFY CODE_CLIENT VARCHAR(10) NOT NULL; "
        "INSERT INTO CLIENT (CODE, NOM) VALUES ('C1', 'un'), ('C2', 'deux'), ('C4', 'quatre'); "
        "INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (1, 'C1'), (2, 'C1'), (3, 'C2'), (4, 'C3')"_s);
    const QString g = u"(SELECT CODE_CLIENT, SUM(NUM) AS TOTAL FROM COMMANDE WHERE NUM > :P GROUP BY "
                      "CODE_CLIENT) G"_s;
    const struct
    {
        QString sql;
        QString attendu; // code:name:total per row
    } cas[] = {
        {u"SELECT G.CODE_CLIENT, C.NOM, G.TOTAL FROM %1 JOIN CLIENT C ON C.CODE = G.CODE_CLIENT "
         "ORDER BY G.CODE_CLIENT"_s.arg(g),
         u"C1:un:2 C2:deux:3"_s},
        {u"SELECT L.CODE_CLIENT, C.NOM, L.TOTAL FROM (SELECT CODE_CLIENT, SUM(NUM) AS TOTAL FROM COMMANDE "
         "WHERE NUM > :P GROUP BY CODE_CLIENT) AS L LEFT JOIN CLIENT AS C ON C.CODE = L.CODE_CLIENT "
         "ORDER BY 1"_s,
         u"C1:un:2 C2:deux:3 C3::4"_s},
        {u"SELECT C.CODE AS CODE_CLIENT, C.NOM, G.TOTAL FROM CLIENT C LEFT JOIN %1 ON G.CODE_CLIENT = C.CODE "
         "ORDER BY C.CODE"_s.arg(g),
         u"C1:un:2 C2:deux:3 C4:quatre:"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.sql.toStdString());
        TQELQuery q;
        q.SetDataBase(base.get());
        q.SetSQL(c.sql);
        // With P = 1, order 1 is filtered out before grouping, so C1 totals 2 and not 3.
        q.ParamByName(u"P"_s).SetAsInteger(1);
        q.Open();
        QStringList lignes;
        // A NULL reads as an empty string, which gives "C3::4" for the missing name and
        // "C4:quatre:" for the missing total.
        for (q.First(); !q.Eof(); q.Next())
            lignes << u"%1:%2:%3"_s.arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(),
                                        q.Fields(2)->AsString());
        EXPECT_EQ(lignes.join(u' '), c.attendu);
    }
}

TEST_F(RequeteMySQLTest, ExecSqlRunsStatementsAndOpensSelects)
{
    TQELQuery q;
    q.SetDataBase(base.get());
    q.SetSQL(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES (:CLE, :VALEUR, :NB)"_s);
    q.ParamByName(u"CLE"_s).SetAsString(u"K"_s);
    // The quotes must reach the column unchanged, as data, without ending the literal.
    q.ParamByName(u"VALEUR"_s).SetAsString(u"x' OR '1'='1"_s);
    q.ParamByName(u"NB"_s).SetAsInteger(3);
    q.ExecSQL();
    EXPECT_EQ(Lire(u"SELECT VALEUR FROM PARAM WHERE CLE = 'K'"_s), u"x' OR '1'='1"_s);
    EXPECT_EQ(MessageDe([&] { q.ExecSQLInsert(true); }), QELDALMsg::Texte(64182));

    q.SetSQL(u"SELECT * FROM PARAM WHERE NB = :NB"_s);
    q.ParamByName(u"NB"_s).SetAsInteger(3);
    // On a SELECT, ExecSQL opens the query, leaving it active with its rows loaded.
    q.ExecSQL();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(MessageDe([&] { q.ExecSQLInsert(false); }), QELDALMsg::Texte(64177));
}

} // namespace
