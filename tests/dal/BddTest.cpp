/*
 * Checks the QELBdd helpers against a MariaDB database: existence tests, counts, single values,
 * scripts, table objects and locks. Tests mostly prepare rows through cnx, a session apart from
 * the one the helpers use, call a helper, then compare its answer or read the stored result back
 * with Lire or Compter. Many helpers accept either the database object or its name, and the calls
 * alternate between the two forms so that both are exercised. Helpers that return tables or start
 * edits are judged by the dataset's fields and state.
 */
#include "base/QELLog.h"
#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "dal/QELQuery.h"
#include "tests/dal/BaseMariaDB.h"
#include "tests/dal/ValeursPiegees.h"

#include <QDir>

#include <mysql.h>

using namespace Qt::StringLiterals;

namespace {

class BddTest : public BaseMariaDB
{};

TEST_F(BddTest, ExistenceTestsTellAbsentFromError)
{
    // The names are chosen to mislead: NOXX fits NO_X if "_" is taken as a wildcard, and IX_AB
    // shares its first column with IX_A.
    cnx.Executer(u"CREATE TABLE NOMS (NO_X INT, NOXX INT, A INT, B INT, KEY IX_A (A), KEY IX_AB (A, B))"_s);
    EXPECT_TRUE(QELBdd::ExisteTable(base.get(), u"client"_s));
    EXPECT_TRUE(QELBdd::ExisteTable(serveur.Nom(), u"COMMANDE"_s));
    EXPECT_FALSE(QELBdd::ExisteTable(base.get(), u"ABSENTE"_s));
    // "_" is no wildcard here: NO_X exists once although NOXX matches the pattern too.
    EXPECT_TRUE(QELBdd::ExisteChamp(base.get(), u"NOMS"_s, u"NO_X"_s));
    EXPECT_FALSE(QELBdd::ExisteChamp(base.get(), u"NOMS"_s, u"NO_Y"_s));
    EXPECT_TRUE(QELBdd::ExisteIndex(base.get(), u"NOMS"_s, u"IX_A"_s));
    // IX_AB does exist, but on two columns, and the helper is expected to answer false for it. A
    // false answer therefore does not mean that the index name is free.
    EXPECT_FALSE(QELBdd::ExisteIndex(base.get(), u"NOMS"_s, u"IX_AB"_s));
    cnx.Executer(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (7, 'C')"_s);
    EXPECT_TRUE(QELBdd::ExisteValeur(base.get(), u"COMMANDE"_s, u"NUM"_s, 7));
    EXPECT_FALSE(QELBdd::ExisteValeur(serveur.Nom(), u"COMMANDE"_s, u"NUM"_s, 8));
    EXPECT_TRUE(QELBdd::ExisteClause(base.get(), u"COMMANDE"_s, u"WHERE NUM > 5"_s));
    // Names that could change the statement are refused.
    EXPECT_THROW(QELBdd::ExisteValeur(base.get(), u"COMMANDE; DROP TABLE CLIENT"_s, u"NUM"_s, 7),
                 TQELDALException);

    // A lost session is an error, never "absent".
    cnx.Executer(u"KILL "_s + QString::number(mysql_thread_id(moteur->MySQLDataBase()->Handle())));
    // The KILL went through cnx, so this call is the first to meet the dead link. Row 7 is still
    // stored, so false would be a wrong answer. It stays last because base has lost its session.
    EXPECT_THROW(QELBdd::ExisteValeur(base.get(), u"COMMANDE"_s, u"NUM"_s, 7), Exception);
}

TEST_F(BddTest, CountsAndSingleValues)
{
    // One row holds a number as text with a decimal comma, the other a boolean word and a NULL, to
    // cover the conversions below.
    cnx.Executer(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES ('A', '12,5', 4), ('B', 'VRAI', NULL)"_s);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(serveur.Nom(), u"PARAM"_s), 2);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(base.get(), u"PARAM"_s), 2);
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(base.get(), u"SELECT * FROM PARAM WHERE NB IS NULL"_s), 1);
    EXPECT_EQ(QELBdd::RecupererValeurChampInteger(base.get(), u"PARAM"_s, u"CLE"_s, u"A"_s, u"NB"_s), 4);
    // Row B exists with NB NULL, which reads as 0: the caller cannot tell it from a stored zero.
    EXPECT_EQ(QELBdd::RecupererValeurChampInteger(base.get(), u"PARAM"_s, u"CLE"_s, u"B"_s, u"NB"_s), 0);
    EXPECT_EQ(QELBdd::RecupererValeurChampCurr(serveur.Nom(), u"PARAM"_s, u"CLE"_s, u"A"_s, u"VALEUR"_s),
              Currency::FromDouble(12.5));
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(base.get(), u"PARAM"_s, u"NB"_s, 4, u"CLE"_s), u"A"_s);
    // No row has key Z; a missing row gives an empty text, not an exception.
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(base.get(), u"PARAM"_s, u"CLE"_s, u"Z"_s, u"VALEUR"_s),
              QString());
    EXPECT_TRUE(QELBdd::ValeurEstChampBoolean(serveur.Nom(), u"PARAM"_s, u"CLE"_s, u"B"_s, u"VALEUR"_s));
    // The value found is "12,5": a text that is not an integer raises, unlike the NULL above,
    // which gives 0.
    EXPECT_THROW(QELBdd::RecupererValeurChampInteger(base.get(), u"PARAM"_s, u"CLE"_s, u"A"_s, u"VALEUR"_s),
                 EConvertError);
    // The table is created only on the next line, so this call has nothing to drop and must raise
    // instead of returning false.
    EXPECT_THROW(QELBdd::DetruireTableTemp(serveur.Nom(), u"tmp_x"_s), EDetruireTableTemp);
    cnx.Executer(u"CREATE TABLE TMP_X (A INT)"_s);
    EXPECT_TRUE(QELBdd::DetruireTableTemp(serveur.Nom(), u"TMP_X"_s));
    EXPECT_FALSE(QELBdd::ExisteTable(base.get(), u"TMP_X"_s));
    // The insert helper refuses any other kind of statement, here an UPDATE that would be valid by
    // itself.
    EXPECT_THROW(QELBdd::ExecuterSQLInsert(serveur.Nom(), u"UPDATE PARAM SET NB = 1"_s, false), Exception);
}

TEST_F(BddTest, AFailingScriptStatementIsReportedAndDropped)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(u"script.sql"_s);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Statements end at a semicolon and may span several lines. Number 2 targets a table that does
    // not exist, and number 4 has no closing semicolon.
    f.write("-- comment\nINSERT INTO COMMANDE (NUM) VALUES (1);\nINSERT INTO ABSENTE\n(NUM) VALUES (2);\n\n"
            "INSERT INTO COMMANDE (NUM)\nVALUES (3);\nINSERT INTO COMMANDE (NUM) VALUES (4)\n");
    // Closing flushes the buffered text to disk before the helper opens the file by its path.
    f.close();
    QString erreurs;
    QELBdd::ExecuterRequeteFichier(base.get(), chemin, erreurs);
    EXPECT_EQ(erreurs.count(u"doesn't exist"_s), 1) << erreurs.toStdString();
    EXPECT_TRUE(erreurs.contains(u"absente"_s, Qt::CaseInsensitive)) << erreurs.toStdString();
    // Row 3 shows that the script goes on after the failure of number 2; row 4 is missing because
    // its unterminated statement is not run.
    EXPECT_EQ(Lire(u"SELECT GROUP_CONCAT(NUM ORDER BY NUM) FROM COMMANDE"_s), u"1,3"_s);

    QELBdd::ExecuterRequeteFichier(base.get(), chemin + u".absent"_s, erreurs);
    // The whole text equals the new message, so the errors of the previous script do not stay in
    // the variable passed again.
    EXPECT_EQ(erreurs, u"Fichier \"%1\" non trouvé !"_s.arg(chemin + u".absent"_s));
}

TEST_F(BddTest, TrickyValuesRoundTripThroughEveryRoad)
{
    // The reader puts the key between quotes as it stands, which suits plain keys only. The next
    // test, where the keys themselves are tricky, has to build its literal with cnx.Litteral.
    VerifierValeursPiegees(*base, serveur.Nom(), [&](const QString &cle) {
        return Lire(u"SELECT VALEUR FROM PARAM WHERE CLE = '%1'"_s.arg(cle));
    });
}

TEST_F(BddTest, HostileKeysBesideHostileValuesStayData)
{
    VerifierClesPiegees(*base, serveur.Nom(), [&](const QString &cle) {
        return Lire(u"SELECT VALEUR FROM PARAM WHERE CLE = "_s + cnx.Litteral(cle));
    });
}

TEST_F(BddTest, TablesFromTheFacade)
{
    cnx.Executer(u"INSERT INTO PARAM (CLE, VALEUR) VALUES ('A', 'a'), ('B', 'b')"_s);
    // The unique_ptr takes ownership of the table returned. Its field list names CLE and VALEUR
    // only, so NB stays out of the object although the stored table has it.
    std::unique_ptr<TQELTable> t(QELBdd::CreerTable(
        serveur.Nom(), u"PARAM"_s, QString(), QStringList{u"CLE"_s, u"VALEUR"_s}, true, mcComplet, false));
    EXPECT_TRUE(t->FindField(u"VALEUR"_s));
    EXPECT_FALSE(t->FindField(u"NB"_s));
    EXPECT_EQ(QELBdd::CompterNbEnregTable(t.get()), 2);
    EXPECT_FALSE(QELBdd::EstTableVide(t.get()));
    QELBdd::ViderTable(t.get());
    // Emptiness is checked in the store first, then through the same table object, which must not
    // go on showing the two rows it had.
    EXPECT_EQ(Compter(u"PARAM"_s), 0);
    EXPECT_TRUE(QELBdd::EstTableVide(t.get()));
}

TEST_F(BddTest, EscapedJetWildcardsAndRecordHelpers)
{
    // The statement is in the application's dialect: double quotes delimit texts, and brackets
    // mark a wildcard as an ordinary character, so "n[#] 1 [*]" is stored as "n# 1 *".
    QELBdd::ExecuterSQL(serveur.Nom(), u"INSERT INTO PARAM (CLE, VALEUR) VALUES (\"A\", \"n[#] 1 [*]\")"_s);
    EXPECT_EQ(Lire(u"SELECT VALEUR FROM PARAM"_s), u"n# 1 *"_s);
    QELBdd::ExecuterSQL(serveur.Nom(), u"UPDATE PARAM SET VALEUR = \"[?]\" WHERE CLE = \"A\""_s);
    EXPECT_EQ(Lire(u"SELECT VALEUR FROM PARAM"_s), u"?"_s);

    // A filtered table inserts while it is empty (-1) and appends otherwise.
    std::unique_ptr<TQELTable> t(
        QELBdd::CreerTable(base.get(), u"COMMANDE"_s, QString(), true, mcComplet, false));
    t->SetFiltered(true);
    QELBdd::AjouterEnreg(t.get(), -1);
    EXPECT_EQ(t->State(), dsInsert);
    t->Cancel();
}

TEST_F(BddTest, EditingATableLogsItsOwnLabelAndKeepsAnEditUnderWay)
{
    cnx.Executer(u"INSERT INTO PARAM (CLE, VALEUR) VALUES ('A', 'a')"_s);
    std::unique_ptr<TQELTable> t(
        QELBdd::CreerTable(base.get(), u"PARAM"_s, QString(), true, mcComplet, false));
    QELBdd::EditerEnreg(t.get());
    EXPECT_EQ(t->State(), dsEdit);
    t->FieldByName(u"VALEUR"_s)->SetAsString(u"b"_s);
    // A second call leaves the edit and its change alone.
    QELBdd::EditerEnreg(t.get());
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName(u"VALEUR"_s)->AsString(), u"b"_s);
    QStringList lignes;
    QELLog::RetournerFinTracer(lignes, 30);
    // Both calls leave a trace line, even the second one that changes nothing. The absence of the
    // DataSet label below shows that the table form does not pass through the general one.
    EXPECT_EQ(lignes.filter(u"EditerEnreg (Table) -> PARAM"_s, Qt::CaseInsensitive).size(), 2)
        << lignes.join(u'\n').toStdString();
    EXPECT_TRUE(lignes.filter(u"EditerEnreg (DataSet)"_s).isEmpty());
    t->Cancel();

    auto ds = Ouvrir(u"PARAM"_s);
    // The cast selects the TDataSet overload at compile time, so the general form is tested on a
    // dataset that is not a TQELTable.
    QELBdd::EditerEnreg(static_cast<TDataSet *>(ds.get()));
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
}

TEST_F(BddTest, TableLocksWaitABoundedTime)
{
    auto ds = Ouvrir(u"PARAM"_s);
    ds->Append();
    // The unfinished insert keeps the table from being locked, and the call gives up with an
    // exception. After the Cancel the same call succeeds, which ties the refusal to the pending
    // record.
    EXPECT_THROW(QELBdd::BloquerTables({ds.get()}, 100), TQELDALException);
    ds->Cancel();
    QELBdd::BloquerTables({ds.get()}, 100);
    QELBdd::DebloquerTables({ds.get()});
}

} // namespace
