// The general utilities that reach a database: forwards to the facade and in-memory tables.
#include "dal/UtilsBase.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "tests/dal/BaseSQLite.h"

using namespace Qt::StringLiterals;

namespace {

class UtilsBaseTest : public BaseSQLite
{
protected:
    void SetUp() override
    {
        BaseSQLite::SetUp();
        CreerTable(u"CLIENT"_s);
        // The rows go in out of CODE order and two clients share a name, so a sorted read can't be
        // mistaken for insertion order and an index on NOM has a tie to settle.
        ExecuterSQLBase(chemin, u"INSERT INTO CLIENT (CODE, NOM, SOLDE) VALUES ('C2', 'Bernard', 5), "
                                u"('C1', 'Alain', -1.5), ('C3', 'Alain', 2)"_s);
    }
};

TEST_F(UtilsBaseTest, ForwardsReachTheNamedDatabase)
{
    EXPECT_EQ(CompterNbEnregRequeteBase(chemin, u"SELECT * FROM CLIENT WHERE NOM = 'Alain'"_s), 2);
    // The helper hands over a bare pointer, and the caller has to free it.
    const std::unique_ptr<TQELQuery> requete(OuvrirRequeteBase(chemin, u"SELECT CODE FROM CLIENT"_s));
    ASSERT_TRUE(requete->Active());
    EXPECT_EQ(requete->RecordCount(), 3);

    const std::unique_ptr<TQELTable> table(OuvrirTableBase(chemin, u"CLIENT"_s, u"IX_NOM"_s));
    ASSERT_TRUE(table->Active());
    EXPECT_EQ(table->ModeChargement(), mcPartiel);
    EXPECT_EQ(table->IndexName(), u"IX_NOM"_s);
    // Bernard was inserted first, so reading Alain here shows that the index was applied at
    // opening.
    EXPECT_EQ(table->FieldByName(u"NOM"_s)->AsString(), u"Alain"_s);

    const QString autre = QDir(TestSupport::ProcessFolder()).filePath(u"UtilsBaseAutre.db"_s);
    // Removing any file of that name first keeps a database from an earlier run from making the
    // connection succeed.
    QFile::remove(autre);
    const std::unique_ptr<TQELDataBase> connexion(CreerConnexionBase(
        autre, autre, true, QString(), TestSupport::DataFile(u"dal"_s), u"DB_CLIENTS.STRUCT"_s, QString()));
    EXPECT_TRUE(connexion->Connected());
    EXPECT_EQ(connexion->Moteur()->GenreMoteur(), moSQLite);
}

// The facade writes text values between double quotes, which SQLite would read as a column when the
// text names one: a client named "CODE" must not match every row.
TEST_F(UtilsBaseTest, ValuesNamingAColumnStayValues)
{
    EXPECT_FALSE(QELBdd::ExisteValeur(chemin, u"CLIENT"_s, u"NOM"_s, u"CODE"_s));
    // Read as a column, "NOM" would equal itself on each of the three rows and the count would be
    // 3 instead of 0.
    EXPECT_EQ(CompterNbEnregRequeteBase(chemin, u"SELECT * FROM CLIENT WHERE NOM = \"NOM\""_s), 0);
    ExecuterSQLBase(chemin, u"INSERT INTO CLIENT (CODE, NOM, SOLDE) VALUES (\"C4\", \"CODE\", 1)"_s);
    EXPECT_TRUE(QELBdd::ExisteValeur(chemin, u"CLIENT"_s, u"NOM"_s, u"CODE"_s));
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(chemin, u"CLIENT"_s, u"NOM"_s, u"CODE"_s, u"CODE"_s), u"C4"_s);
}

TEST_F(UtilsBaseTest, MemTablesHoldTheRowsAndIndexesOfTheQuery)
{
    const auto table =
        CreerMemTableRequete(chemin, u"SELECT CODE, NOM, SOLDE FROM CLIENT ORDER BY CODE"_s, {});
    ASSERT_TRUE(table->Active());
    ASSERT_EQ(table->FieldCount(), 3);
    EXPECT_EQ(table->Fields(1)->FieldName(), u"NOM"_s);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->FieldByName(u"CODE"_s)->AsString(), u"C1"_s);
    EXPECT_DOUBLE_EQ(table->FieldByName(u"SOLDE"_s)->AsFloat(), -1.5);

    // Names, fields and options go together by position: PAR_NOM sorts on NOM then CODE, PAR_SOLDE
    // on SOLDE descending. The highest balance, 5, puts C2 first; under PAR_NOM the two Alain rows
    // are ordered by code, which puts C1 first.
    const auto indexee = CreerMemTableRequeteIndexee(
        chemin, u"SELECT CODE, NOM, SOLDE FROM CLIENT"_s, {}, u"PAR_SOLDE"_s, {u"NOM;CODE"_s, u"SOLDE"_s},
        {TIndexOptions(), TIndexOptions{ixDescending}}, {u"PAR_NOM"_s, u"PAR_SOLDE"_s});
    EXPECT_EQ(indexee->IndexName(), u"PAR_SOLDE"_s);
    EXPECT_EQ(indexee->FieldByName(u"CODE"_s)->AsString(), u"C2"_s);
    indexee->SetIndexName(u"PAR_NOM"_s);
    indexee->First();
    EXPECT_EQ(indexee->FieldByName(u"CODE"_s)->AsString(), u"C1"_s);

    // Lists of different lengths are refused before the query runs.
    const struct
    {
        QStringList Champs;
        QList<TIndexOptions> Options;
        QString Message;
    } refus[] = {
        {{u"NOM"_s},
         {TIndexOptions(), TIndexOptions()},
         u"Le nombre d'index diffère du nombre de champs index !"_s},
        {{u"NOM"_s, u"CODE"_s},
         {TIndexOptions()},
         u"Le nombre d'index diffère du nombre d'options d'index !"_s},
    };
    for (const auto &r : refus) {
        try {
            // The query names a table that doesn't exist. If it ran before the lists were
            // compared, the message would be a database error and not the expected one.
            CreerMemTableRequeteIndexee(chemin, u"SELECT * FROM ABSENTE"_s, {}, QString(), r.Champs,
                                        r.Options, {u"I1"_s, u"I2"_s});
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), r.Message);
        }
    }
}

} // namespace
