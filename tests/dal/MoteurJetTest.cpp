// The Access engine on tests/data/dal/jet/base.mdb (see its README): reads through the facade,
// column sizes, refusals of every write and of files it cannot read.
#include "base/DateSerial.h"
#include "base/QELLog.h"
#include "dal/QELBdd.h"
#include "dal/QELBddJet.h"
#include "dal/QELDALException.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/QELTable.h"
#include "dal/engines/QELMoteurJet.h"
#include "tests/dal/BaseSQLite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cmath>
#include <functional>
#include <memory>

#include <ostream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Hash of the whole file, compared before and after a test to prove that no byte moved. EXPECT is
// used because ASSERT cannot return from a function that gives a value; a file that does not open
// is reported and hashed as empty content.
QByteArray Empreinte(const QString &chemin)
{
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every value of CLIENT as text, row after row.
QStringList LignesClient(TQELDataBase *base)
{
    // The order by ID makes two lists comparable, whether they come from two openings or from two
    // files. The caller owns the query, hence the unique_ptr.
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(base, u"SELECT * FROM CLIENT ORDER BY ID"_s, true));
    QStringList textes;
    for (q->First(); !q->Eof(); q->Next())
        for (int i = 0; i < q->FieldCount(); ++i)
            textes << q->Fields(i)->AsString();
    return textes;
}

// Gives each test its own folder holding a private copy of the base, together with the hash that
// copy had before any engine opened it. The test name serves both as folder name and as connection
// name, so tests run in one process do not meet on either.
class MoteurJetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        nom = u"JET_"_s + QString::fromUtf8(info->name());
        dossier = QDir(TestSupport::ProcessFolder()).filePath(nom);
        QDir().mkpath(dossier);
        // A copy: a faulty write could never reach the committed file.
        chemin = QDir(dossier).filePath(u"base.mdb"_s);
        // QFile::copy refuses to overwrite, so a copy left by an earlier run would make the next
        // line fail.
        QFile::remove(chemin);
        ASSERT_TRUE(QFile::copy(TestSupport::DataFile(u"dal/jet/base.mdb"_s), chemin));
        empreinte = Empreinte(chemin);
    }

    // The connection is created under the fixture's name, which is how the tests reach it by name
    // as well as by pointer. The caller owns the result, and an error in the opening passes
    // through as an exception.
    std::unique_ptr<TQELDataBase> Ouvrir(const QString &fichier)
    {
        return std::unique_ptr<TQELDataBase>(QELBdd::CreerConnexion(fichier, nom, true, QString(),
                                                                    TestSupport::DataFile(u"dal/jet"_s),
                                                                    u"DB_BASE.STRUCT"_s, QString()));
    }

    QString nom, dossier, chemin;
    QByteArray empreinte;
};

// Reads the three rows of CLIENT field by field, so that each column type is seen with ordinary,
// limit and null values, then finds records by key in the other loading modes.
TEST_F(MoteurJetTest, TablesAndTypedValuesReadThroughTheFacade)
{
    auto base = Ouvrir(chemin);
    EXPECT_EQ(base->Moteur()->NomMoteur(), u"Jet"_s);
    QStringList tables;
    base->GetTableNames(tables, false);
    EXPECT_EQ(tables, (QStringList{u"CLIENT"_s, u"VERSION"_s, u"VIDE"_s})); // no system table
    EXPECT_TRUE(QELBdd::ExisteTable(base.get(), u"client"_s));
    EXPECT_FALSE(QELBdd::ExisteTable(base.get(), u"MSysObjects"_s));
    EXPECT_EQ(QELBdd::CompterNbEnregTable(base.get(), u"CLIENT"_s), 3);
    EXPECT_EQ(QELBdd::CompterNbEnregTable(base.get(), u"VIDE"_s), 0);

    // The table is attached through the connection's name, not its pointer. It is declared after
    // the base and is therefore destroyed before it.
    std::unique_ptr<TQELTable> table(QELBdd::CreerTable(nom, u"CLIENT"_s, u""_s, true, mcComplet, false));
    ASSERT_EQ(table->RecordCount(), 3);
    table->First();
    // Looks the field up again at each call, so the same short form reads whichever row the table
    // stands on.
    const auto champ = [&](const char *n) { return table->FieldByName(QString::fromUtf8(n)); };
    EXPECT_EQ(champ("ID")->AsInteger(), 1);
    EXPECT_EQ(champ("CODE")->AsString(), u"C1"_s);
    EXPECT_EQ(champ("NOM")->AsString(), u"O'Brien"_s);
    EXPECT_TRUE(champ("ACTIF")->AsBoolean());
    EXPECT_DOUBLE_EQ(champ("SOLDE")->AsFloat(), 1234.5678);
    EXPECT_DOUBLE_EQ(champ("TAUX")->AsFloat(), 0.055);
    EXPECT_EQ(champ("NB")->AsInteger(), -3);
    EXPECT_EQ(champ("OCTET")->AsInteger(), 200);
    EXPECT_DOUBLE_EQ(champ("NAISSANCE")->AsDateTime(), DateSerial::EncodeDate(1980, 2, 29));
    EXPECT_EQ(champ("NOTE")->AsString(), u"première note"_s);
    EXPECT_DOUBLE_EQ(champ("REEL")->AsFloat(), 1.5);

    table->Next();
    EXPECT_EQ(champ("NOM")->AsString(), u"Dupont"_s); // trailing blanks dropped as on every engine
    EXPECT_FALSE(champ("ACTIF")->AsBoolean());
    EXPECT_DOUBLE_EQ(champ("SOLDE")->AsFloat(), -12.5);
    EXPECT_EQ(champ("OCTET")->AsInteger(), 0);
    // Null has to stay distinct from zero: in this same row OCTET is 0 and is read as a value,
    // while these four columns hold none.
    for (const char *nul : {"TAUX", "NB", "NOTE", "REEL"})
        EXPECT_TRUE(champ(nul)->IsNull()) << nul;
    // A date and time is the day number plus a fraction of a day: 10:30 adds 10.5 / 24 = 0.4375.
    EXPECT_DOUBLE_EQ(champ("NAISSANCE")->AsDateTime(),
                     DateSerial::EncodeDate(2020, 12, 25) + DateSerial::EncodeTime(10, 30, 0, 0));

    table->Next();
    EXPECT_EQ(champ("NOM")->AsString(), u"Éloïse Ñ"_s);
    EXPECT_EQ(champ("NB")->AsInteger(), 32767);
    EXPECT_EQ(champ("OCTET")->AsInteger(), 255);
    EXPECT_DOUBLE_EQ(champ("NAISSANCE")->AsDateTime(), DateSerial::EncodeTime(10, 30, 0, 0)); // a time alone
    EXPECT_EQ(champ("NOTE")->AsString(), u"ligne 1\r\nligne 2 ; \"guillemets\""_s);
    EXPECT_DOUBLE_EQ(champ("REEL")->AsFloat(), -2.25);
    EXPECT_DOUBLE_EQ(champ("SOLDE")->AsFloat(), 0);

    // Tables loaded in part or on search read their records by key.
    for (TQELModeChargement mode : {mcPartiel, mcRecherche}) {
        std::unique_ptr<TQELTable> t(QELBdd::CreerTable(nom, u"CLIENT"_s, u"PK_CLIENT"_s, true, mode, false));
        // The key is the ID column: 3 leads to the row whose code is C3, and 7, which no row has,
        // must answer false rather than raise. The ASSERT keeps the field from being read on a
        // wrong row.
        ASSERT_TRUE(t->FindKey({3})) << ModeChargementAsString(mode).toStdString();
        EXPECT_EQ(t->FieldByName(u"CODE"_s)->AsString(), u"C3"_s);
        EXPECT_FALSE(t->FindKey({7}));
    }
    // Reading must leave the file byte for byte as it was, even after several tables were opened
    // on it.
    EXPECT_EQ(Empreinte(chemin), empreinte);
}

// The application's Jet statements: wildcards, brackets, TRUE, DATESERIAL, "&", TOP, aggregates.
TEST_F(MoteurJetTest, JetDialectQueries)
{
    auto base = Ouvrir(chemin);
    // Only the first row of each result is compared, as text. The sum is 1234.5678 - 12.5 + 0 =
    // 1222.0678, written with a decimal comma. In the join, the row with ID 1 pairs with version
    // number 2. Computed columns carry an alias because the value is looked up by name.
    const struct
    {
        QString Requete, Champ, Attendu;
    } cas[] = {
        {u"SELECT MAX(VER_NUM) AS MAX_NUM FROM VERSION"_s, u"MAX_NUM"_s, u"5"_s},
        {u"SELECT COUNT(*) AS NB FROM [CLIENT] WHERE ACTIF = TRUE"_s, u"NB"_s, u"2"_s},
        {u"SELECT NOM FROM [CLIENT] WHERE NOM LIKE 'Du*'"_s, u"NOM"_s, u"Dupont"_s},
        {u"SELECT CODE FROM CLIENT WHERE NOM LIKE \"O?Br*\""_s, u"CODE"_s, u"C1"_s},
        {u"SELECT CODE & '-' & NOM AS LIB FROM CLIENT WHERE NAISSANCE = DATESERIAL(1980,2,29)"_s, u"LIB"_s,
         u"C1-O'Brien"_s},
        {u"SELECT TOP 1 CODE FROM CLIENT WHERE TAUX IS NULL ORDER BY CODE DESC"_s, u"CODE"_s, u"C2"_s},
        {u"SELECT SUM(SOLDE) AS TOTAL FROM CLIENT"_s, u"TOTAL"_s, u"1222,0678"_s},
        {u"SELECT C.CODE FROM CLIENT C, VERSION V WHERE V.VER_NUM = C.ID + 1"_s, u"CODE"_s, u"C1"_s},
    };
    for (const auto &c : cas) {
        std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(base.get(), c.Requete, true));
        // An empty result would leave no row to read, so the test stops here and shows the
        // statement at fault.
        ASSERT_FALSE(q->IsEmpty()) << c.Requete.toStdString();
        q->First();
        EXPECT_EQ(q->FieldByName(c.Champ)->AsString(), c.Attendu) << c.Requete.toStdString();
    }
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(base.get(), u"CLIENT"_s, u"CODE"_s, u"C3"_s, u"NOM"_s),
              u"Éloïse Ñ"_s);
    // The same file opened again reads the same rows.
    const QStringList premiere = LignesClient(base.get());
    // 3 rows of 11 columns give 33 texts; nulls count too, as each field adds one entry.
    EXPECT_EQ(premiere.size(), 33);
    // The same object is disconnected and connected again, so what it kept from the first opening
    // must not add, lose or reorder rows.
    base->SetConnected(false);
    base->SetConnected(true);
    EXPECT_EQ(LignesClient(base.get()), premiere);
}

// Sizes are asked by file path, with no connection opened by the test.
TEST_F(MoteurJetTest, ColumnSizes)
{
    // A text column answers its declared length, a number, boolean or date its storage size in
    // bytes, and the memo NOTE answers 0 as it has no fixed length. The lower-case "nom" checks
    // that the column name is matched without regard to case, and VIDE that a table without rows
    // still has sizes.
    const struct
    {
        QString Table, Champ;
        int Taille;
    } cas[] = {
        {u"CLIENT"_s, u"CODE"_s, 10}, {u"CLIENT"_s, u"nom"_s, 30},  {u"CLIENT"_s, u"ID"_s, 4},
        {u"CLIENT"_s, u"ACTIF"_s, 1}, {u"CLIENT"_s, u"OCTET"_s, 1}, {u"CLIENT"_s, u"NB"_s, 2},
        {u"CLIENT"_s, u"SOLDE"_s, 8}, {u"CLIENT"_s, u"REEL"_s, 4},  {u"CLIENT"_s, u"NAISSANCE"_s, 8},
        {u"CLIENT"_s, u"NOTE"_s, 0},  {u"VIDE"_s, u"A"_s, 5},
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELBdd::RecupererLongueurChamp(chemin, c.Table, c.Champ), c.Taille)
            << c.Champ.toStdString();
    EXPECT_EQ(
        MessageDe([&] { QELBdd::RecupererLongueurChamp(chemin, u"CLIENT"_s, u"ABSENT"_s); }),
        u"Champ \"ABSENT\" inexistant dans la table \"CLIENT\" de la base Access \"%1\" !"_s.arg(chemin));
    // A system table is reported as missing, in line with the table list, which hides it too.
    EXPECT_EQ(MessageDe([&] { QELBdd::RecupererLongueurChamp(chemin, u"MSysObjects"_s, u"Id"_s); }),
              u"Table \"MSysObjects\" inexistante dans la base Access \"%1\" !"_s.arg(chemin));
}

// Every write and the maintenance are refused with the file's name, and leave it as it was.
TEST_F(MoteurJetTest, WritesAndMaintenanceAreRefused)
{
    auto base = Ouvrir(chemin);
    std::unique_ptr<TQELTable> table(QELBdd::CreerTable(nom, u"CLIENT"_s, u""_s, true, mcComplet, false));
    // %1 is the file and %2 the operation. Both are given to a single arg call, which replaces
    // them in one pass, so a percent sign in the path is not taken for a place marker.
    const QString refus =
        u"La base Access \"%1\" est en lecture seule sur ce poste : \"%2\" est refusé, la base "
        "n'a pas été modifiée !"_s;
    // Operation is the word expected in the message: the leading SQL keyword for a statement, with
    // "SELECT INTO" for a query that would create a table, and the operation's own name for calls
    // that carry no SQL text or pass by another entry. The actions are stored as functions so that
    // each runs inside MessageDe; they capture base and table by reference, and both outlive the
    // loop.
    const struct
    {
        QString Operation;
        std::function<void()> Action;
    } cas[] = {
        {u"INSERT"_s,
         [&] { QELBdd::ExecuterSQL(base.get(), u"INSERT INTO VERSION (VER_NUM) VALUES (9)"_s); }},
        {u"UPDATE"_s, [&] { QELBdd::ExecuterSQL(nom, u"UPDATE CLIENT SET NOM = 'X'"_s); }},
        {u"DELETE"_s, [&] { QELBdd::Executer(nom, u"DELETE * FROM VERSION"_s); }},
        {u"CREATE"_s, [&] { QELBdd::ExecuterSQL(base.get(), u"CREATE TABLE T (A TEXT(5))"_s); }},
        {u"DROP"_s, [&] { QELBdd::ExecuterSQL(base.get(), u"DROP TABLE VIDE"_s); }},
        {u"ALTER"_s, [&] { QELBdd::ExecuterSQL(base.get(), u"ALTER TABLE VIDE ADD COLUMN B LONG"_s); }},
        {u"SELECT INTO"_s, [&] { QELBdd::ExecuterSQL(base.get(), u"SELECT * INTO COPIE FROM CLIENT"_s); }},
        {u"INSERT"_s,
         [&] { QELBdd::ExecuterSQLInsert(nom, u"INSERT INTO CLIENT (CODE) VALUES ('C4')"_s, true); }},
        {u"DebutBlocTransactionnel"_s, [&] { base->DebutBlocTransactionnel(false); }},
        {u"ViderTable"_s, [&] { QELBdd::ViderTable(table.get()); }},
        {u"Modifier"_s,
         [&] {
             // Edit and the field change only prepare the row in memory; the action covers the
             // whole sequence up to Post, so the refusal is caught wherever it is raised.
             table->Edit();
             table->FieldByName(u"NOM"_s)->SetAsString(u"Autre"_s);
             table->Post();
         }},
        {u"Supprimer"_s, [&] { table->Delete(); }},
        {u"Ajouter"_s,
         [&] {
             table->Append();
             table->FieldByName(u"CODE"_s)->SetAsString(u"C4"_s);
             table->Post();
         }},
        {u"EnvoyerRequeteParametree"_s,
         [&] {
             base->Moteur()->EnvoyerRequeteParametree({u"DELETE FROM VERSION"_s, {}, {}});
         }},
        {u"UPDATE"_s, [&] { base->Moteur()->EnvoyerRequete(u"UPDATE CLIENT SET NOM = 'X'"_s); }},
        {u"CompacterBase"_s, [&] { QELBddJet::CompacterBase(base.get(), QString()); }},
        {u"CompacterBase"_s, [&] { QELBddJet::CompacterBase(chemin, u"secret"_s); }},
    };
    // The actions share one table, so the loop puts it back in an open, browsing state after each
    // refusal; otherwise a failed Post or emptying would make the following action fail for
    // another reason than the one expected.
    for (const auto &c : cas) {
        EXPECT_EQ(MessageDe(c.Action), refus.arg(chemin, c.Operation)) << c.Operation.toStdString();
        if (table->Active() && table->State() != dsBrowse)
            table->Cancel();
        if (!table->Active()) // the facade's emptying closes the table first
            table->Open();
    }
    // The waiting form reports the refusal by its result and lets no exception out, unlike
    // CompacterBase above.
    EXPECT_FALSE(QELBddJet::CompacterBaseAvecAttente(base.get(), QString()));
    // The statement form answers every failure with -1: a write is refused all the same, and the
    // refusal is in the log.
    ASSERT_TRUE(QELLog::EstFichierErreurActif() ||
                QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"jet.rpt"_s, true));
    const auto lireLog = [] {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    };
    // Length and mid are both counted on the decoded QString, not in bytes of the file, so
    // accented letters do not shift the point where the new part begins.
    const qsizetype avant = lireLog().size();
    // -1 alone does not tell a refused write from any other failure, which is why the text added
    // to the log is checked as well.
    EXPECT_EQ(base->Executer(u"DELETE * FROM VERSION"_s), -1);
    EXPECT_EQ(base->Executer(u"UPDATE CLIENT SET NOM = 'X'"_s), -1);
    const QString ajout = lireLog().mid(avant);
    EXPECT_TRUE(ajout.contains(refus.arg(chemin, u"DELETE"_s))) << ajout.toStdString();
    EXPECT_TRUE(ajout.contains(refus.arg(chemin, u"UPDATE"_s))) << ajout.toStdString();
    // A missing table and a text that is no known statement end in the same -1, with no exception.
    EXPECT_EQ(base->Executer(u"SELECT * FROM ABSENTE"_s), -1);
    EXPECT_EQ(base->Executer(u"COMPACT"_s), -1);
    // The refused DebutBlocTransactionnel must not leave the engine believing that a block is
    // open.
    EXPECT_FALSE(base->Moteur()->BlocTransactionnelActif());
    EXPECT_THROW(QELBddJet::CreerMoteur(), EDatabaseError);

    // Nothing changed, in the file or in what it reads; no working copy was left beside it.
    EXPECT_EQ(Empreinte(chemin), empreinte);
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{u"base.mdb"_s});
    EXPECT_EQ(QELBdd::CompterNbEnregTable(base.get(), u"VERSION"_s), 3);
    // Closed and opened again so that the count does not rest on rows kept in memory through the
    // refused changes.
    table->Close();
    table->Open();
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(QELBdd::RecupererValeurChampStr(base.get(), u"CLIENT"_s, u"CODE"_s, u"C1"_s, u"NOM"_s),
              u"O'Brien"_s);
}

// Dates of the file as the copy stores them: to the nearest second, a time alone without its day,
// and nothing for a value no calendar shows.
TEST(TQELMoteurJet, DatesOfTheCopy)
{
    // Serials count days from 1899-12-30, the fraction being the time. Taking 1e-9 day from 10:30
    // removes about 86 microseconds, which rounding must give back. 29.9999999999 rounds up to 30,
    // hence a full date, 1900-01-29, and not a time alone just before midnight. Zero has no day
    // part and gives midnight alone. 3e6 days would fall after the year 9999, so like NaN it gives
    // an empty text.
    const struct
    {
        double Serie;
        QString Texte;
    } cas[] = {
        {DateSerial::EncodeDate(1980, 2, 29), u"1980-02-29 00:00:00"_s},
        {DateSerial::EncodeDate(2020, 12, 25) + 0.4375 - 1e-9, u"2020-12-25 10:30:00"_s},
        {0.4375, u"10:30:00"_s},
        {0, u"00:00:00"_s},
        {29.9999999999, u"1900-01-29 00:00:00"_s},
        {std::nan(""), QString()},
        {3e6, QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TQELMoteurJet::DateCopie(c.Serie), c.Texte) << c.Serie;
}

// A base protected by a database password opens with that password only.
TEST_F(MoteurJetTest, DatabasePasswordIsChecked)
{
    // The committed file is opened directly here, not a copy; the tests above check that reading
    // does not change a file.
    const QString protegee = TestSupport::DataFile(u"dal/jet/base_mdp.mdb"_s);
    const QString refus =
        u"La base Access \"%1\" est protégée par un mot de passe : le mot de passe donné est incorrect !"_s
            .arg(protegee);
    // No password, one that differs only by case, and one cut short: the comparison has to be
    // exact and complete. The same message is expected for the three.
    for (const QString &mauvais : {QString(), u"secret 1"_s, u"Secret"_s})
        EXPECT_EQ(MessageDe([&] {
                      // The refusal comes out of the creation itself, so no connection is returned
                      // that would have to be freed.
                      QELBdd::CreerConnexion(protegee, nom, true, mauvais, QString(), QString(), QString());
                  }),
                  refus)
            << mauvais.toStdString();
    std::unique_ptr<TQELDataBase> base(QELBddJet::CreerConnexion(
        protegee, u"Secret 1"_s, TestSupport::DataFile(u"dal/jet"_s), u"DB_BASE.STRUCT"_s, true));
    EXPECT_EQ(QELBdd::CompterNbEnregTable(base.get(), u"VERSION"_s), 3);
    // The Jet 3 format keeps its password unmasked, its texts in code page 1252: same rows, same sizes.
    const QString jet3 = TestSupport::DataFile(u"dal/jet/base97.mdb"_s);
    // The password of the other base must not open this one; only the presence of an error is
    // checked, not its text.
    EXPECT_NE(MessageDe([&] { QELBddJet::CreerConnexion(jet3, u"Secret 1"_s, QString(), QString(), true); }),
              QString());
    std::unique_ptr<TQELDataBase> base97(
        QELBddJet::CreerConnexion(jet3, u"Mdp 97"_s, QString(), QString(), true));
    // Comparing the two lists of texts covers the rows, their order and the accented letters in
    // one go, whatever the file format.
    EXPECT_EQ(LignesClient(base97.get()), LignesClient(base.get()));
    EXPECT_EQ(QELBdd::RecupererLongueurChamp(jet3, u"CLIENT"_s, u"NOM"_s), 30);
    // A base without password opens whatever password is given.
    base.reset(QELBddJet::CreerConnexion(chemin, u"autre"_s, QString(), QString(), true));
    // An unneeded password is ignored: no error is raised, and the connection is really open.
    EXPECT_TRUE(base->Connected());
}

// Paths the engine is chosen for but cannot read: each error says why.
TEST_F(MoteurJetTest, PathsThatAreNoReadableAccessFile)
{
    // Writes a file into the test's folder and returns its full path. The QFile is destroyed on
    // return, which flushes and closes it before the engine looks at it.
    const auto ecrire = [&](const QString &n, const QByteArray &octets) {
        const QString f = QDir(dossier).filePath(n);
        QFile fichier(f);
        EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(octets);
        return f;
    };
    QFile original(chemin);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray abimee = original.readAll();
    // Pages are 4096 bytes and numbered from zero, so page 2 starts at byte 8192. Replacing it
    // with as many bytes keeps the file's size and the place of every other page.
    abimee.replace(2 * 4096, 4096, QByteArray(4096, '\0')); // the catalogue's page
    const QString texte = ecrire(u"texte.mdb"_s, "Ceci n'est pas une base.");
    // 8 bytes of header and 4088 zeros make exactly one page of 4096 bytes.
    const QString chiffree =
        ecrire(u"chiffree.accdb"_s, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(4088, '\0'));
    const QString endommagee = ecrire(u"endommagee.mdb"_s, abimee);
    // CLIENT's definition page says its 4-byte ID holds 1 byte: its rows cannot hold the values.
    original.seek(0);
    // Read afresh after the rewind, because abimee still carries the zeroed page and this case
    // needs a single, different fault.
    abimee = original.readAll();
    // Page 4 starts at byte 16384, and the byte changed is 8 + 55 + 23 = 86 further on, at 16470.
    // The rest of the file stays intact.
    abimee[4 * 4096 + 8 + 55 + 23] = 1;
    const QString tronquee = ecrire(u"tronquee.mdb"_s, abimee);
    // A damaged base the fuzzing found: the catalogue's definition page holds no usage map, which libmdb
    // walked through address zero.
    const QString sansCarte = TestSupport::DataFile(u"dal/jet/catalogue_sans_carte.mdb"_s);
    const QString absente = QDir(dossier).filePath(u"absente.mdb"_s);
    const QString tube = QDir(dossier).filePath(u"tube.mdb"_s);
    // Opening a pipe for reading blocks until someone writes to it, so an engine that opened the
    // path before checking its kind would hang the test. mkfifo fails if the name is already
    // taken.
    ASSERT_EQ(mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    // The order counts: the last check of the test takes the message of the text file by its
    // index, 3. The zeroed catalogue, the wrong column size and the missing map share one message
    // with the encrypted file, since the engine does not tell these cases apart.
    const struct
    {
        QString Chemin, Message;
    } cas[] = {
        {u""_s,
         u"Aucune base de données n'est indiquée : sans chemin, la base est une base Access et son fichier "
         "doit être donné !"_s},
        {dossier,
         u"\"%1\" est un dossier : un chemin de dossier existant désigne une base Access, le nom de son "
         "fichier manque !"_s.arg(dossier)},
        {absente, u"La base Access \"%1\" n'existe pas !"_s.arg(absente)},
        {texte, u"Le fichier \"%1\" n'est pas une base de données Access !"_s.arg(texte)},
        {tube, u"Le fichier \"%1\" n'est pas une base de données Access !"_s.arg(tube)}, // never opened
        {chiffree,
         u"La base Access \"%1\" ne peut pas être lue : elle est chiffrée par un mot de passe que ce poste "
         "ne sait pas lire, ou endommagée !"_s.arg(chiffree)},
        {endommagee,
         u"La base Access \"%1\" ne peut pas être lue : elle est chiffrée par un mot de passe que ce "
         "poste ne sait pas lire, ou endommagée !"_s.arg(endommagee)},
        {tronquee,
         u"La base Access \"%1\" ne peut pas être lue : elle est chiffrée par un mot de passe que ce "
         "poste ne sait pas lire, ou endommagée !"_s.arg(tronquee)},
        {sansCarte,
         u"La base Access \"%1\" ne peut pas être lue : elle est chiffrée par un mot de passe que ce "
         "poste ne sait pas lire, ou endommagée !"_s.arg(sansCarte)},
    };
    for (const auto &c : cas) {
        // The choice of engine is checked apart from the opening: an empty path, a folder and a
        // missing file still lead to the Access engine, whose error then explains the problem.
        EXPECT_EQ(TypeMoteurSelonChemin(c.Chemin)->Genre, moJet) << c.Chemin.toStdString();
        EXPECT_EQ(MessageDe([&] { Ouvrir(c.Chemin); }), c.Message) << c.Chemin.toStdString();
        // The loop reuses one connection name, so a failed base still registered under it would be
        // found by the next opening.
        EXPECT_EQ(TQELDataBase::ObtenirDataBaseParNom(nom), nullptr); // the failed base was freed
    }
    // Compaction by path reports the unreadable file itself, not the read-only refusal given for a
    // valid base.
    EXPECT_EQ(MessageDe([&] { QELBddJet::CompacterBase(texte, QString()); }), cas[3].Message);
}

} // namespace
