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
    EXPECT_EQ(TQELQuery::NormaliserRequete(u"SELECT *\r\nFROM T\r\nWHERE A = 'x\r\ny'\r\n"_s),
              u"SELECT * FROM T WHERE A = 'x\r\ny'"_s);

    TQELQuery q;
    q.SetSQL(
        u"SELECT * FROM T WHERE ID = :ID AND IDX = :IDX AND NOM = :NOM AND M = :M AND H = '12:30' AND S = ':ID'"_s);
    ASSERT_EQ(q.GetParamsCount(), 4);
    q.ParamByName(u"ID"_s).SetAsInteger(5);
    q.ParamByName(u"IDX"_s).SetAsInteger(7);
    q.ParamByName(u"NOM"_s).SetAsString(u"O\"Brien"_s);
    q.ParamByName(u"M"_s).SetAsCurrency(Currency::FromDouble(12.5));
    EXPECT_EQ(
        q.TexteRequeteFinal(),
        u"SELECT * FROM T WHERE ID = 5 AND IDX = 7 AND NOM = \"O\"\"Brien\" AND M = 12.5 AND H = '12:30' "
        "AND S = ':ID'"_s);

    // Values keep their type: a number parameter never takes text.
    q.ParamByName(u"ID"_s).SetValue(u"1 OR 1=1"_s);
    EXPECT_THROW(q.TexteRequeteFinal(), EConvertError);
    q.ParamByName(u"ID"_s).SetAsInteger(5);
    q.ParamByName(u"IDX"_s).SetDataType(ftUnknown);
    EXPECT_EQ(MessageDe([&] { q.TexteRequeteFinal(); }), QELDALMsg::Formater(64160, {u"IDX"_s}));

    // Values kept across a new text for the same names.
    q.SetSQL(u"SELECT * FROM T WHERE ID = :ID"_s);
    EXPECT_EQ(q.ParamByName(u"ID"_s).AsInteger(), 5);
}

TEST(Requete, TablesOfTheStatement)
{
    TQELDataBase base;
    base.SetRepertoireStructure(TestSupport::DataFile(u"dal"_s));
    base.SetNomFichierStruct(u"DB_CLIENTS.STRUCT"_s);
    TQELQuery q;
    q.SetDataBase(&base);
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
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.sql).toStdString());
        q.ExtraireTables(QString::fromUtf16(c.sql));
        EXPECT_EQ(q.ListeTables(), c.tables);
    }
    EXPECT_EQ(MessageDe([&] { q.ExtraireTables(u"GRANT ALL"_s); }), QELDALMsg::Texte(64247));

    // A live query takes one table only.
    q.SetSQL(u"SELECT * FROM CLIENT A INNER JOIN COMMANDE B ON A.ID = B.ID"_s);
    EXPECT_EQ(MessageDe([&] { q.SetRequestLive(true); }), QELDALMsg::Texte(64248));
    EXPECT_EQ(q.NomTable(true), u"CLIENT,COMMANDE"_s);
    TQELQuery live;
    live.SetDataBase(&base);
    live.SetRequestLive(true);
    EXPECT_EQ(MessageDe([&] { live.SetSQL(u"SELECT * FROM CLIENT, COMMANDE"_s); }), QELDALMsg::Texte(64248));
}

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
    EXPECT_EQ(q.ChampsClePrimaire(), u"ID"_s);
    q.Edit();
    q.FieldByName(u"NOM"_s)->SetAsString(u"un modifié"_s);
    q.Post();
    EXPECT_EQ(Lire(u"SELECT NOM FROM CLIENT WHERE CODE = 'C1'"_s), u"un modifié"_s);

    q.Append();
    q.FieldByName(u"CODE"_s)->SetAsString(u"C3"_s);
    q.FieldByName(u"NOM"_s)->SetAsString(u"trois"_s);
    q.Post();
    EXPECT_EQ(q.FieldByName(u"ID"_s)->AsString(), Lire(u"SELECT ID FROM CLIENT WHERE CODE = 'C3'"_s));

    ASSERT_TRUE(q.Locate(u"CODE"_s, u"C2"_s));
    q.Delete();
    EXPECT_EQ(Compter(u"CLIENT"_s), 2);

    // Not live: changes stay in memory.
    TQELQuery lecture;
    lecture.SetDataBase(base.get());
    lecture.SetSQL(u"SELECT * FROM CLIENT"_s);
    lecture.Open();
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
    detail.SetSQL(u"SELECT NUM, CODE_CLIENT AS CODE FROM COMMANDE WHERE CODE_CLIENT = :CODE"_s);
    detail.SetDataSource(&source);
    detail.Open();
    EXPECT_EQ(detail.RecordCount(), 2);
    maitre.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName(u"NUM"_s)->AsInteger(), 3);
}

TEST_F(RequeteMySQLTest, ExecSqlRunsStatementsAndOpensSelects)
{
    TQELQuery q;
    q.SetDataBase(base.get());
    q.SetSQL(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES (:CLE, :VALEUR, :NB)"_s);
    q.ParamByName(u"CLE"_s).SetAsString(u"K"_s);
    q.ParamByName(u"VALEUR"_s).SetAsString(u"x' OR '1'='1"_s);
    q.ParamByName(u"NB"_s).SetAsInteger(3);
    q.ExecSQL();
    EXPECT_EQ(Lire(u"SELECT VALEUR FROM PARAM WHERE CLE = 'K'"_s), u"x' OR '1'='1"_s);
    EXPECT_EQ(MessageDe([&] { q.ExecSQLInsert(true); }), QELDALMsg::Texte(64182));

    q.SetSQL(u"SELECT * FROM PARAM WHERE NB = :NB"_s);
    q.ParamByName(u"NB"_s).SetAsInteger(3);
    q.ExecSQL();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(MessageDe([&] { q.ExecSQLInsert(false); }), QELDALMsg::Texte(64177));
}

} // namespace
