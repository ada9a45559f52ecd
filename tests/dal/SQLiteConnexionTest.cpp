/*
 * Exercises the SQLite connection, statement and transaction classes against real database files
 * in the process's test folder. Each fixture test starts with a new file holding the empty tables
 * T and U, writes through the connection, then reads back with Lire or Compter, which prepare
 * their own statements on that same connection. The last test opens files itself to check
 * permissions, refusal of unreadable content and the option not to create a file.
 */
#include "dal/engines/SQLiteConnexion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Removes what an earlier run left under that name, so the returned path does not exist until the
// caller creates it.
QString NouveauFichier(const QString &nom)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(nom);
    QFile::remove(chemin);
    return chemin;
}

class SQLiteConnexionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cnx.Ouvrir(NouveauFichier(u"connexion.db"_s));
        // V has no declared type, so SQLite applies no conversion and each value keeps the storage
        // class it was bound with. ID is an INTEGER PRIMARY KEY and therefore an alias of the
        // rowid.
        cnx.ExecuterScript(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, V); CREATE TABLE U (X INTEGER);"_s);
    }
    QVariant Lire(qint64 id)
    {
        TSQLiteRequete r(cnx, u"SELECT V FROM T WHERE ID = ?"_s);
        // Parameters are numbered from 1, columns from 0.
        r.Lier(1, id);
        EXPECT_TRUE(r.Suivant());
        return r.Valeur(0);
    }
    int Compter(const QString &table)
    {
        // A table name cannot be a bound parameter, hence the concatenation; callers pass
        // literals.
        TSQLiteRequete r(cnx, u"SELECT count(*) FROM "_s + table);
        // count(*) yields one row even on an empty table, so the result of Suivant needs no check.
        r.Suivant();
        return int(r.Entier(0));
    }
    TSQLiteConnexion cnx;
};

TEST_F(SQLiteConnexionTest, BoundValuesComeBackWithTheirTypeAndNullStaysApartFromText)
{
    // The integer is 2^53 + 1, which a double cannot hold: a detour through floating point would
    // return a value one lower. The byte array starts with a zero byte and needs its explicit
    // length, or it would be empty.
    const QList<QVariant> valeurs = {
        QVariant(),
        u"null"_s,
        u"O'Brien \"dit\" \\ ; DROP TABLE T; --"_s,
        u"été ✓"_s,
        QVariant(qint64(9007199254740993LL)),
        QVariant(1234.5),
        QVariant(QByteArray("\0\1\2", 3)),
        QVariant(true),
    };
    for (int i = 0; i < valeurs.size(); ++i) {
        cnx.Executer(u"INSERT INTO T (ID, V) VALUES (?, ?)"_s, {i + 1, valeurs.at(i)});
        const QVariant lu = Lire(i + 1);
        // Null and boolean values get their own branches. SQLite has no boolean type, so true
        // comes back as the integer 1; the other values must match in full.
        if (valeurs.at(i).isNull()) {
            EXPECT_TRUE(lu.isNull());
        } else if (valeurs.at(i).metaType().id() == QMetaType::Bool) {
            EXPECT_EQ(lu.toLongLong(), 1);
        } else {
            EXPECT_FALSE(lu.isNull()) << i;
            EXPECT_EQ(lu, valeurs.at(i)) << i;
        }
    }
    EXPECT_EQ(Compter(u"T"_s), valeurs.size());
    // Row 2 holds the text "null" (index 1 of the list). typeof would answer "null" for a real
    // NULL, so "text" proves that the two stay apart in storage.
    TSQLiteRequete r(cnx, u"SELECT typeof(V) FROM T WHERE ID = 2"_s);
    ASSERT_TRUE(r.Suivant());
    EXPECT_EQ(r.Texte(0), u"text"_s);
}

TEST_F(SQLiteConnexionTest, NamedParametersAndColumnDescription)
{
    // One prepared statement serves all three inserts; names are bound without their colon.
    TSQLiteRequete ins(cnx, u"INSERT INTO T (ID, V) VALUES (:ID1, :V1)"_s);
    EXPECT_EQ(ins.NbParametres(), 2);
    for (int i = 1; i <= 3; ++i) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // comes before Lier.
        ins.Reinitialiser();
        ins.Lier(u"ID1"_s, i);
        ins.Lier(u"V1"_s, u"x%1"_s.arg(i));
        ins.Executer();
    }
    EXPECT_THROW(ins.Lier(u"ABSENT"_s, 1), ESQLiteError);
    TSQLiteRequete r(cnx, u"SELECT ID, V AS VALEUR FROM T ORDER BY ID"_s);
    ASSERT_EQ(r.NbColonnes(), 2);
    EXPECT_EQ(r.NomColonne(1), u"VALEUR"_s);
    EXPECT_EQ(r.TypeDeclare(0), u"INTEGER"_s);
    int n = 0;
    while (r.Suivant())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST_F(SQLiteConnexionTest, NewKeyIsTheRowidOfThisConnectionsInsert)
{
    // The higher key goes in first, so that the last inserted key and the largest key differ.
    cnx.Executer(u"INSERT INTO T (ID, V) VALUES (500, 'haut')"_s);
    cnx.Executer(u"INSERT INTO T (ID, V) VALUES (7, 'bas')"_s);
    EXPECT_EQ(cnx.DernierIdInsere(), 7); // MAX(ID) would say 500
    cnx.Executer(u"INSERT INTO T (V) VALUES ('auto')"_s);
    EXPECT_EQ(Lire(cnx.DernierIdInsere()).toString(), u"auto"_s);
    // The result is the number of rows changed: 500 and the automatically numbered row, but not 7.
    EXPECT_EQ(cnx.Executer(u"UPDATE T SET V = 'x' WHERE ID <> 7"_s), 2);
}

TEST_F(SQLiteConnexionTest, TransactionsCommitOrRollBack)
{
    cnx.DebutTransaction();
    EXPECT_TRUE(cnx.TransactionEnCours());
    cnx.Executer(u"INSERT INTO U VALUES (1)"_s);
    cnx.Annuler();
    EXPECT_FALSE(cnx.TransactionEnCours());
    EXPECT_EQ(Compter(u"U"_s), 0);

    try {
        // Declared inside the try block so that its destructor runs during unwinding, before the
        // handler. As Valider is never reached, the row with 2 is rolled back.
        TSQLiteTransaction tr(cnx);
        cnx.Executer(u"INSERT INTO U VALUES (2)"_s);
        cnx.Executer(u"INSERT INTO TABLE_ABSENTE VALUES (3)"_s);
        tr.Valider();
        FAIL() << "the second statement must fail";
    } catch (const ESQLiteError &e) {
        EXPECT_TRUE(e.Message().contains(u"TABLE_ABSENTE"_s)) << e.Message().toStdString();
    }
    EXPECT_FALSE(cnx.TransactionEnCours());
    EXPECT_EQ(Compter(u"U"_s), 0);

    {
        TSQLiteTransaction tr(cnx);
        cnx.Executer(u"INSERT INTO U VALUES (4)"_s);
        tr.Valider();
    }
    EXPECT_EQ(Compter(u"U"_s), 1);
}

TEST_F(SQLiteConnexionTest, ScriptRunsEveryStatementAndStopsAtTheFirstError)
{
    // The comment after the last semicolon leaves a tail without a statement, which must not count
    // as an error.
    cnx.ExecuterScript(u"INSERT INTO U VALUES (1);\nINSERT INTO U VALUES (2); -- fin"_s);
    EXPECT_EQ(Compter(u"U"_s), 2);
    EXPECT_THROW(cnx.ExecuterScript(
                     u"INSERT INTO U VALUES (3); INSERT INTO NON VALUES (4); INSERT INTO U VALUES (5)"_s),
                 ESQLiteError);
    // The script is not one transaction: the row inserted before the error stays, taking the count
    // from 2 to 3, and the statement after it never runs.
    EXPECT_EQ(Compter(u"U"_s), 3);
    EXPECT_EQ(cnx.Tables(), (QStringList{u"T"_s, u"U"_s}));
    EXPECT_TRUE(cnx.TableExiste(u"t"_s));
}

TEST(SQLiteFichierTest, NewFilesArePrivateAndForeignFilesAreRefusedByName)
{
    const QString chemin = NouveauFichier(u"prive.db"_s);
    {
        // The inner scope closes the connection before the file is examined and reopened.
        TSQLiteConnexion cnx;
        cnx.Ouvrir(chemin, u"secret"_s);
        cnx.ExecuterScript(u"CREATE TABLE T (A)"_s);
    }
    struct stat etat = {};
    ASSERT_EQ(::stat(QFile::encodeName(chemin).constData(), &etat), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner alone.
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    {
        TSQLiteConnexion cnx; // a plain file opens with a password as without
        cnx.Ouvrir(chemin, u"secret"_s, false);
        EXPECT_TRUE(cnx.TableExiste(u"T"_s));
    }

    const QString chiffre = NouveauFichier(u"chiffre.db"_s);
    QFile f(chiffre);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content lacks the header that begins a SQLite database, so it cannot be opened as a
    // plain one.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    for (const QString &mdp : {u"secret"_s, QString()}) {
        TSQLiteConnexion cnx;
        try {
            cnx.Ouvrir(chiffre, mdp);
            FAIL() << "a ciphered file must be refused";
        } catch (const ESQLiteError &e) {
            EXPECT_TRUE(e.Message().contains(chiffre)) << e.Message().toStdString();
        }
        // A failed opening must leave the object closed, not half open.
        EXPECT_FALSE(cnx.Ouverte());
    }
    // The refused file keeps its size: it was neither truncated nor initialised as a new database.
    EXPECT_EQ(QFileInfo(chiffre).size(), 4096);

    TSQLiteConnexion cnx;
    // With the last argument false, a missing file is an error instead of being created.
    EXPECT_THROW(cnx.Ouvrir(NouveauFichier(u"absente.db"_s), {}, false), ESQLiteError);
}

} // namespace
