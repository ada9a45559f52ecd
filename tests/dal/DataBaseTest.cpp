/*
 * Tests the database object, its engines and its registries of names and datasets without a
 * server, by way of a fake engine that records timeouts, calls and settings. A test either
 * attaches a fake of its own with SetMoteur, or registers fake factories first so that CreerMoteur
 * builds one from an address and the test reads back the settings it was given. Registrations last
 * beyond the call that makes them, so a test that depends on one sets it itself before creating an
 * engine. Refusals are compared by their exact message, and the state is then checked again to
 * show that the refused call changed nothing.
 */
#include "MoteurFactice.h"

#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "platform/dataset/DataSet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The message of the TQELDALException that `action` raises; empty when it raises none.
template<typename F>
QString MessageLeve(F action)
{
    // Only TQELDALException is turned into a message. Another exception type passes through and
    // fails the test, so an unexpected error is not mistaken for a refusal.
    try {
        action();
    } catch (const TQELDALException &e) {
        return e.Message();
    }
    // An exception raised with an empty message would look the same as no exception, which is why
    // callers compare with the full expected text.
    return {};
}

// Engines of every kind made by the fake, keeping the settings the database gave them.
void EnregistrerMoteursFactices()
{
    // Each kind is registered again under the class name it already has, so only its factory
    // changes. The lambda copies `genre` because it is called long after the loop variable has
    // gone.
    for (TGenreMoteurQEL genre : {moJet, moMySQL, moSQLite, moWebService}) {
        EnregistrerClasseMoteur(genre, ClasseMoteur(genre)->NomClasse,
                                [genre](const TParametresMoteur &p) { return new TMoteurFactice(genre, p); });
    }
}

// A dataset of one table, enough to be attached to a database.
class TJeuEssai : public TQELDataSet
{
public:
    // The table name is fixed at construction, so a test needs no real table or structure to
    // obtain a dataset that can be tied to a database.
    explicit TJeuEssai(const QString &table)
        : FTable(table)
    {}
    // The flag makes no difference here: the same name is returned for both values.
    QString NomTable(bool = false) override { return FTable; }

private:
    QString FTable;
};

// Creates an empty file in the folder of the test process and returns its path. Opening in
// WriteOnly creates the file, or empties one already there, and the QFile destructor closes it on
// return.
QString CreerFichier(const QString &nom)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(nom);
    QFile f(chemin);
    f.open(QIODevice::WriteOnly);
    return chemin;
}

} // namespace

TEST(TQELDAL, TimeOutClasses)
{
    TMoteurFactice moteur;
    EXPECT_EQ(moteur.TimeOut(), tmCourt);
    // The engine starts at tmCourt, so asking for it again is no change and nothing must reach the
    // connection.
    moteur.SetTimeOut(tmCourt);
    EXPECT_TRUE(moteur.TimeOuts.isEmpty());
    // Only real changes are passed on: the first tmTresLong records 90000, the second nothing,
    // then tmNormal records 30000 and tmLong 60000. Four calls therefore leave three entries.
    moteur.SetTimeOut(tmTresLong);
    moteur.SetTimeOut(tmTresLong);
    moteur.SetTimeOut(tmNormal);
    moteur.SetTimeOut(tmLong);
    EXPECT_EQ(moteur.TimeOuts, (QList<int>{90000, 30000, 60000}));
    EXPECT_EQ(moteur.TimeOut(), tmLong);
    EXPECT_EQ(moteur.NbEnregLecture(), 50);
    EXPECT_TRUE(moteur.GestionCaractereEchappement());
    EXPECT_FALSE(moteur.RequeteDejaAdaptee());
}

TEST(TQELDAL, DialectHooks)
{
    TMoteurFactice moteur;
    // Columns get an alias when their last name occurs more than once among the unaliased ones,
    // compared without regard to case: a.code and b.Code clash, A.X and B.Y do not. A column with
    // its own AS is left alone and no longer clashes, as in A.X, B.X AS Z. TOP 1 moves to the end
    // as LIMIT 1, after the closing parenthesis, outer spaces are trimmed, and an UPDATE is not
    // aliased at all.
    const struct
    {
        QString Requete;
        QString Attendu;
    } mysql[] = {
        {u"SELECT A.CODE, B.CODE, A.NOM FROM A, B"_s,
         u"SELECT A.CODE AS 'A.CODE', B.CODE AS 'B.CODE', A.NOM FROM A, B"_s},
        {u"SELECT A.X, B.Y FROM A, B"_s, u"SELECT A.X, B.Y FROM A, B"_s},
        {u"SELECT A.X, B.X AS Z FROM A, B"_s, u"SELECT A.X, B.X AS Z FROM A, B"_s},
        {u"  SELECT X, Y FROM T  "_s, u"SELECT X, Y FROM T"_s},
        {u"(SELECT TOP 1 a.code, b.Code FROM A, B)"_s,
         u"(SELECT a.code AS 'a.code', b.Code AS 'b.Code' FROM A, B) LIMIT 1"_s},
        // A column after a computed one is still aliased, so neither CODE is lost.
        {u"SELECT A.CODE, COUNT(*), B.CODE FROM A, B"_s,
         u"SELECT A.CODE AS 'A.CODE', COUNT(*), B.CODE AS 'B.CODE' FROM A, B"_s},
        {u"SELECT * FROM T WHERE P = 'C:\\dir'"_s, u"SELECT * FROM T WHERE P = 'C:\\\\dir'"_s},
        {u"UPDATE T SET A.X = 1, B.X = 2"_s, u"UPDATE T SET A.X = 1, B.X = 2"_s},
    };
    for (const auto &c : mysql) {
        // The rewriting works in place, so a copy is passed and the original request stays
        // available for the failure message.
        QString r = c.Requete;
        moteur.AdapterRequeteMySQL(r, true);
        EXPECT_EQ(r, c.Attendu) << qPrintable(c.Requete);
    }
    // With the escaping switched off, the single backslash in the SQL text must come out single,
    // where the same request came out doubled in the table above.
    moteur.SetGestionCaractereEchappement(false);
    QString r = u"SELECT * FROM T WHERE P = 'C:\\dir'"_s;
    moteur.AdapterRequeteMySQL(r, true);
    EXPECT_EQ(r, u"SELECT * FROM T WHERE P = 'C:\\dir'"_s);

    // Jet joins text with &, so CONCAT(A, B) becomes (A& B), and the star inside the LIKE pattern
    // becomes a percent sign while its brackets stay. The two spaces before IS NULL belong to the
    // expected text: one was in front of the equals sign, the other comes with the replacement.
    r = u"SELECT CONCAT(A, B) FROM T WHERE C LIKE '[*]' AND D = NULL"_s;
    moteur.AdapterRequeteJet(r);
    EXPECT_EQ(r, u"SELECT (A& B) FROM T WHERE C LIKE '[%]' AND D  IS NULL"_s);
    // SQLite differs from Jet on the same pattern: '[*]' loses its brackets as well and becomes
    // '%'. The <> NULL comparison turns into IS NOT NULL.
    r = u"SELECT * FROM T WHERE C LIKE '[*]' AND D <> NULL"_s;
    moteur.AdapterRequeteSQLite(r);
    EXPECT_EQ(r, u"SELECT * FROM T WHERE C LIKE '%' AND D  IS NOT NULL"_s);
    // For a generated request only the comparison with NULL is rewritten. The star in 'x*' stays,
    // and so does the odd case of the first keyword.
    r = u"sELECT * FROM T WHERE D = NULL AND E LIKE 'x*'"_s;
    moteur.AdapterRequeteGeneree(r);
    EXPECT_EQ(r, u"sELECT * FROM T WHERE D  IS NULL AND E LIKE 'x*'"_s);
}

// The aliasing reads the escaped MySQL text: a quote or a comma inside a literal is no column
// boundary, and a list of thousands of columns is read once.
TEST(TQELDAL, AliasingReadsEscapedLiteralsInOnePass)
{
    TMoteurFactice moteur;
    // In the SQL text 'x\' holds one backslash. Escaping doubles it, so the quote after it closes
    // the literal and B.CODE is seen as a column again. Neither the comma in ', A.NOM' nor those
    // inside IF(...) split the list, and the doubled quote in O''Brien does not end its literal.
    QString r = u"SELECT A.CODE, 'x\\', B.CODE, ', A.NOM', IF(A.X = 'O''Brien', 1, 2) FROM A, B"_s;
    moteur.AdapterRequeteMySQL(r, true);
    EXPECT_EQ(r, u"SELECT A.CODE AS 'A.CODE', 'x\\\\', B.CODE AS 'B.CODE', ', A.NOM', "
                 "IF(A.X = 'O''Brien', 1, 2) FROM A, B"_s);

    // Left to the application, the escaping is already there: \' stays inside its literal.
    moteur.SetGestionCaractereEchappement(false);
    // C.CODE is text inside the literal here, so it takes no alias, while A.CODE and B.CODE on
    // either side of it do.
    r = u"SELECT A.CODE, 'O\\'Brien, C.CODE', B.CODE FROM A, B"_s;
    moteur.AdapterRequeteMySQL(r, true);
    EXPECT_EQ(r, u"SELECT A.CODE AS 'A.CODE', 'O\\'Brien, C.CODE', B.CODE AS 'B.CODE' FROM A, B"_s);
    // The engine is shared by the rest of the test, so the escaping is switched back on before the
    // long request.
    moteur.SetGestionCaractereEchappement(true);

    // All the columns, T0.CODE to T4999.CODE, share the last name CODE, so each one clashes and
    // needs an alias.
    constexpr int N = 5000;
    QStringList colonnes;
    for (int i = 0; i < N; ++i)
        colonnes << u"T%1.CODE"_s.arg(i);
    r = u"SELECT "_s + colonnes.join(u", "_s) + u" FROM T"_s;
    // Its time per column is bench/dal/TraductionBench's to watch: here the machine would decide.
    moteur.AdapterRequeteMySQL(r, true);
    // One alias per column is expected. The last column is checked separately because it ends at
    // FROM and not at a comma.
    EXPECT_EQ(r.count(u" AS 'T"_s), N);
    EXPECT_TRUE(r.contains(u"T4999.CODE AS 'T4999.CODE' FROM T"_s));
}

TEST(TQELDAL, IdentifiersAreCheckedAndQuoted)
{
    // The quoting follows the engine kind: backquotes for MySQL, square brackets for Jet and
    // double quotes for SQLite.
    EXPECT_EQ(TQELDAL::QuoterIdentifiant(u"paie_0001"_s, moMySQL), u"`paie_0001`"_s);
    EXPECT_EQ(TQELDAL::QuoterIdentifiant(u"CLIENT"_s, moJet), u"[CLIENT]"_s);
    EXPECT_EQ(TQELDAL::QuoterIdentifiant(u"CLIENT"_s, moSQLite), u"\"CLIENT\""_s);
    // Refused in turn are an empty name, a space, a name that would close the quoting early,
    // digits alone, and 65 characters, one more than MySQL allows for an identifier. Digits are
    // fine beside letters, as paie_0001 shows.
    for (const QString &nom : {u""_s, u"a b"_s, u"x`; DROP TABLE y"_s, u"123"_s, QString(65, u'a')})
        EXPECT_THROW(TQELDAL::QuoterIdentifiant(nom, moMySQL), TQELDALException) << qPrintable(nom);
}

TEST(TQELDataBase, TransactionBlocksNeverNest)
{
    TQELDataBase base;
    // The quotes in the message are empty because this database has been given no name.
    EXPECT_EQ(MessageLeve([&] { base.DebutBlocTransactionnel(false); }),
              u"Aucun moteur est relié à la base de données \"\" !"_s);
    TMoteurFactice moteur;
    base.SetMoteur(&moteur);
    // The argument ends up in the engine's ChampAutoAIgnorer for the length of the block: true
    // sets it here, and FinBlocTransactionnel puts it back to false.
    base.DebutBlocTransactionnel(true);
    EXPECT_TRUE(base.Connected()); // the block opens the database
    EXPECT_TRUE(moteur.BlocTransactionnelActif());
    EXPECT_TRUE(moteur.ChampAutoAIgnorer);
    EXPECT_EQ(MessageLeve([&] { base.DebutBlocTransactionnel(false); }),
              u"Bloc transactionnel est déjà actif !"_s);
    // The refused second start must not end or reset the block that is already running.
    EXPECT_TRUE(moteur.BlocTransactionnelActif());
    base.FinBlocTransactionnel();
    EXPECT_FALSE(moteur.BlocTransactionnelActif());
    EXPECT_FALSE(moteur.ChampAutoAIgnorer);
    // `moteur` is declared after `base` and so is destroyed first. Detaching it here breaks the
    // link while both objects still exist.
    base.SetMoteur(nullptr);
}

TEST(TQELDataBase, SynchronisationBlock)
{
    // This has to come before CreerMoteur: the static_cast below is valid only if the MySQL
    // factory builds a TMoteurFactice.
    EnregistrerMoteursFactices();
    TQELDataBase base;
    base.CreerMoteur(ClasseMoteur(moMySQL), u"srv"_s, {}, u"paie"_s);
    auto *moteur = static_cast<TMoteurFactice *>(base.Moteur());
    // The engine has no synchronisation base yet, and activating the block directly on it does not
    // create one.
    EXPECT_EQ(MessageLeve([&] { moteur->ActiverBlocSynchronisation(); }),
              u"La base de synchronisation n'a pas été renseignée !"_s);

    // A missing file is no error: the call returns without raising, starts no block and leaves the
    // engine without a synchronisation base.
    base.DebutBlocSynchronisation(QDir(TestSupport::ProcessFolder()).filePath(u"absent.db"_s), {}, {}, {});
    EXPECT_FALSE(moteur->BlocSynchronisationActif());
    EXPECT_EQ(moteur->QELDatabaseSynchro, nullptr);

    // The synchronisation base comes from the facade, which registers the engine its file needs
    // (here the SQLite kind was never registered).
    EnregistrerClasseMoteur(moSQLite, ClasseMoteur(moSQLite)->NomClasse, {});
    const QString structures = TestSupport::DataFile(u"dal"_s);
    // The base is named after the file up to its first dot, plus a suffix: dossier.v2.db gives
    // dossier_SYNCHRO, and the v2 part is dropped with the extension.
    base.DebutBlocSynchronisation(CreerFichier(u"dossier.v2.db"_s), {}, structures, u"DB_CLIENTS.STRUCT"_s);
    // Kept so that the refused second block can be shown to leave this very object in place, and
    // not an equal one made anew.
    TQELDataBase *synchro = moteur->QELDatabaseSynchro;
    ASSERT_NE(synchro, nullptr);
    EXPECT_EQ(synchro->DatabaseName(), u"dossier_SYNCHRO"_s);
    EXPECT_EQ(synchro->Moteur()->GenreMoteur(), moSQLite);
    EXPECT_TRUE(moteur->BlocSynchronisationActif());
    // The open transaction is on the engine of the synchronisation base, which is a different
    // engine from `moteur`.
    EXPECT_TRUE(synchro->Moteur()->BlocTransactionnelActif());
    EXPECT_EQ(MessageLeve([&] { moteur->ActiverBlocSynchronisation(); }),
              u"Le bloc de synchronisation est déjà actif !"_s);
    // A second block is refused before anything is made: the open block keeps its base and its
    // transaction.
    EXPECT_EQ(MessageLeve([&] {
                  base.DebutBlocSynchronisation(CreerFichier(u"autre.db"_s), {}, structures,
                                                u"DB_CLIENTS.STRUCT"_s);
              }),
              u"Le bloc de synchronisation est déjà actif !"_s);
    EXPECT_EQ(moteur->QELDatabaseSynchro, synchro);
    EXPECT_TRUE(synchro->Moteur()->BlocTransactionnelActif());
    // Ending the block clears the engine's pointer. From here on the test looks only at the engine
    // and does not read `synchro` again.
    base.FinBlocSynchronisation();
    EXPECT_FALSE(moteur->BlocSynchronisationActif());
    EXPECT_EQ(moteur->QELDatabaseSynchro, nullptr);
}

// The facade registers the engine an address names, the web service's included.
TEST(TQELDataBase, TheFacadeConnectsAWebServiceAddress)
{
    // An empty factory leaves the kind unable to build an engine, so the creation below succeeds
    // only if CreerConnexion registers one itself. Without this line a fake left by another test
    // could hide that.
    EnregistrerClasseMoteur(moWebService, ClasseMoteur(moWebService)->NomClasse, {});
    // The caller owns the database that CreerConnexion returns, hence the unique_ptr.
    std::unique_ptr<TQELDataBase> base(
        QELBdd::CreerConnexion(u"https://serveur/service"_s, u"dsn_0001"_s, false, {}, {}, {}, {}));
    ASSERT_NE(base->Moteur(), nullptr);
    EXPECT_EQ(base->Moteur()->GenreMoteur(), moWebService);
    // The engine is in place but the database is left closed, so opening it is up to the caller.
    EXPECT_FALSE(base->Connected());
}

TEST(TQELDataBase, EngineChoiceFromThePath)
{
    const QString dossier = TestSupport::ProcessFolder();
    // The extension decides only when the folder exists: a .db path in the process folder is
    // SQLite, in either case of letters, but under /pas/de/tel/dossier it is taken for a MySQL
    // server. A blank path means Jet, an http or https prefix in any case means the web service,
    // and other text such as "serveur" or a host with a port is MySQL.
    const struct
    {
        QString Chemin;
        TGenreMoteurQEL Genre;
    } cas[] = {
        {dossier + u"/dossier.db"_s, moSQLite},
        {dossier + u"/DOSSIER.DB"_s, moSQLite},
        {dossier + u"/dossier.mdb"_s, moJet},
        {u""_s, moJet},
        {u"   "_s, moJet},
        {u"127.0.0.1:3306"_s, moMySQL},
        {u"serveur"_s, moMySQL},
        {u"ab"_s, moMySQL},
        {u"/pas/de/tel/dossier/base.db"_s, moMySQL},
        {u"https://serveur/service"_s, moWebService},
        {u"hTTp://serveur/service"_s, moWebService},
    };
    for (const auto &c : cas)
        EXPECT_EQ(TypeMoteurSelonChemin(c.Chemin)->Genre, c.Genre) << qPrintable(c.Chemin);
}

TEST(TQELDataBase, CreerMoteurHandsEachKindItsSettings)
{
    EnregistrerMoteursFactices();
    TQELDataBase base;
    // This password serves when CreerMoteur is given none, as in the next call. A password passed
    // to CreerMoteur takes its place, as "autre" does further down.
    base.SetPassword(u"secret"_s);
    // The address is split at the colon: "srv:3307" gives the host srv and the port 3307.
    base.CreerMoteur(ClasseMoteur(moMySQL), u"srv:3307"_s, {}, u"paie_0001"_s, {}, u"qel"_s);
    auto *moteur = static_cast<TMoteurFactice *>(base.Moteur());
    // The new engine is already linked back to its database when CreerMoteur returns.
    EXPECT_EQ(moteur->QELDataBaseReliee, &base);
    EXPECT_EQ(moteur->Parametres.Hote, u"srv"_s);
    EXPECT_EQ(moteur->Parametres.Port, 3307);
    EXPECT_EQ(moteur->Parametres.NomBase, u"paie_0001"_s);
    EXPECT_EQ(moteur->Parametres.Utilisateur, u"qel"_s);
    EXPECT_EQ(moteur->Parametres.MotDePasse, u"secret"_s);

    // The extension of the base name is removed, so "paie.sql" becomes paie, and an address
    // without a colon leaves the port at 0.
    base.CreerMoteur(ClasseMoteur(moMySQL), u"srv"_s, u"autre"_s, u"paie.sql"_s);
    // CreerMoteur has put a new engine in place, so the pointer must be read again after each
    // call: the earlier one no longer refers to the engine in use.
    moteur = static_cast<TMoteurFactice *>(base.Moteur());
    EXPECT_EQ(moteur->Parametres.Port, 0); // the engine's default port
    EXPECT_EQ(moteur->Parametres.NomBase, u"paie"_s);
    EXPECT_EQ(moteur->Parametres.MotDePasse, u"autre"_s);

    // With no class given, the kind is chosen from the path. The .mdb extension leads to Jet, and
    // the whole path becomes the source.
    base.CreerMoteur(nullptr, u"/data/base.mdb"_s);
    moteur = static_cast<TMoteurFactice *>(base.Moteur());
    EXPECT_EQ(moteur->Genre, moJet);
    EXPECT_EQ(moteur->Parametres.Source, u"/data/base.mdb"_s);

    // For the web service the address is kept whole as the URL, without a split into host and
    // port, and the fifth argument becomes the reference base.
    base.CreerMoteur(ClasseMoteur(moWebService), u"https://srv/ws"_s, {}, u"dsn_0001"_s, u"c_paieqel"_s);
    moteur = static_cast<TMoteurFactice *>(base.Moteur());
    EXPECT_EQ(moteur->Parametres.Url, u"https://srv/ws"_s);
    EXPECT_EQ(moteur->Parametres.BaseDeReference, u"c_paieqel"_s);

    // A database name that is no plain identifier never reaches the server.
    EXPECT_EQ(
        MessageLeve([&] { base.CreerMoteur(ClasseMoteur(moMySQL), u"srv"_s, {}, u"x`; DROP DATABASE y"_s); }),
        u"Nom de base de données \"x`; DROP DATABASE y\" incorrect !"_s);

    // A kind whose engine library is not registered is refused and the engine in place stays.
    EnregistrerClasseMoteur(moJet, u"TQELMoteurJet"_s, {});
    EXPECT_EQ(MessageLeve([&] { base.CreerMoteur(ClasseMoteur(moJet)); }),
              u"\"CreerMoteur\" - n'est pas géré par le moteur \"TQELMoteurJet\" !"_s);
    EXPECT_NE(base.Moteur(), nullptr);
    // Puts back the Jet factory emptied above, so that later code finds all four kinds registered
    // with fakes.
    EnregistrerMoteursFactices();

    // A reference base on the web service passes its name; a MySQL one may share its connection.
    TQELDataBase reference;
    reference.CreerMoteur(ClasseMoteur(moWebService), u"https://srv/ws"_s, {}, u"c_paieqel"_s);
    reference.Open();
    // Nothing is shared in this call: the new engine only learns the name under which the
    // reference's engine was created.
    base.CreerMoteurReference(ClasseMoteur(moWebService), &reference, false);
    EXPECT_EQ(static_cast<TMoteurFactice *>(base.Moteur())->Parametres.BaseDeReference, u"c_paieqel"_s);
    reference.CreerMoteur(ClasseMoteur(moMySQL), u"srv"_s, {}, u"c_paieqel"_s);
    // With true the new engine is given a pointer to the reference's engine itself, so both work
    // on one connection.
    base.CreerMoteurReference(ClasseMoteur(moMySQL), &reference, true);
    EXPECT_EQ(static_cast<TMoteurFactice *>(base.Moteur())->Parametres.ConnexionPartagee, reference.Moteur());
}

TEST(TQELDataBase, EngineAttachmentAndRenaming)
{
    TQELDataBase a;
    // `a` and `c` bear the same name and `b` another. The name decides whether one engine may
    // serve several databases.
    a.SetDatabaseName(u"PAIE"_s);
    TQELDataBase b;
    b.SetDatabaseName(u"DSN"_s);
    TQELDataBase c;
    c.SetDatabaseName(u"PAIE"_s);
    auto moteur = std::make_unique<TMoteurFactice>();
    moteur->SetName(u"MoteurPaie"_s);
    a.SetMoteur(moteur.get());
    // `a` already holds the engine under the name PAIE, so DSN is refused, while `c`, also PAIE,
    // is accepted just below.
    EXPECT_EQ(MessageLeve([&] { b.SetMoteur(moteur.get()); }),
              u"Le moteur \"MoteurPaie\" a déjà une base de données reliée !"_s);
    c.SetMoteur(moteur.get());
    EXPECT_EQ(c.Moteur(), moteur.get());
    // An engine freed by its owner is forgotten by the databases that use it.
    moteur.reset();
    EXPECT_EQ(a.Moteur(), nullptr);
    EXPECT_EQ(c.Moteur(), nullptr);

    TMoteurFactice autre;
    a.SetMoteur(&autre);
    a.Open();
    // Giving an open database the name it already has is allowed. Only a different name is
    // refused, and it passes once the database is closed.
    a.SetDatabaseName(u"PAIE"_s);
    EXPECT_EQ(MessageLeve([&] { a.SetDatabaseName(u"AUTRE"_s); }),
              u"Impossible de modifier le nom de la base de données si celle-ci est ouverte !"_s);
    a.Close();
    a.SetDatabaseName(u"AUTRE"_s);
    a.SetMoteur(nullptr);
}

TEST(TQELDataBase, OpenReadsTheStructureAndClosesOnFailure)
{
    TQELDataBase base;
    base.SetName(u"BasePaie"_s);
    // This message shows the component name given by SetName, not the database name, which is not
    // set yet.
    EXPECT_EQ(MessageLeve([&] { base.Open(); }), u"Aucun moteur d'attribué pour BasePaie !"_s);

    TMoteurFactice moteur;
    base.SetMoteur(&moteur);
    base.SetRepertoireStructure(TestSupport::DataFile(u"dal/"_s));
    base.SetDatabaseName(u"test"_s); // the file is DB_TEST.STRUCT, found without regard to case
    // The fake then throws a std::runtime_error on connecting. Open lets it through with its type
    // unchanged and leaves the database closed, so a later attempt can succeed.
    moteur.EchecConnexion = true;
    EXPECT_THROW(base.Open(), std::runtime_error);
    EXPECT_FALSE(base.Connected());

    moteur.EchecConnexion = false;
    // SetConnected(true) opens just as Open does, and SetConnected(false) closes at the end of
    // this sequence.
    base.SetConnected(true);
    EXPECT_TRUE(base.Connected());
    // The file name keeps the case of the database name, although the file itself is written
    // DB_TEST.STRUCT.
    EXPECT_EQ(base.NomFichierStruct(), u"DB_test.STRUCT"_s);
    EXPECT_EQ(base.NumVersionFichierStruct(), 12);
    EXPECT_EQ(base.ObtenirChampsClePrimaire(u"CLIENT"_s), u"CODE;NUM"_s);
    QStringList tables;
    // With true the names come from the structure file. With false, further down, they come from
    // the engine, which knows a single table, PHYSIQUE.
    base.GetTableNames(tables, true);
    EXPECT_EQ(tables, (QStringList{u"CLIENT"_s, u"COMMANDE"_s}));
    TDataSet *tableStruct = base.GetTableStruct();
    EXPECT_EQ(tableStruct->RecordCount(), 12);
    // The index fixes the order of the rows, so Last reaches a known one: field TOTAL, whose ORDRE
    // of 12 equals the number of rows.
    tableStruct->SetIndexName(u"OrdreTableChampIndex"_s);
    tableStruct->Last();
    EXPECT_EQ(tableStruct->FieldByName(u"CHAMP"_s)->AsString(), u"TOTAL"_s);
    EXPECT_EQ(tableStruct->FieldByName(u"ORDRE"_s)->AsInteger(), 12);
    TDataSet *tableIndex = base.GetTableIndex();
    EXPECT_EQ(tableIndex->RecordCount(), 4);
    EXPECT_EQ(base.GetTableIndex()->RecordCount(), 4); // filled afresh, not appended
    base.GetTableNames(tables, false);
    EXPECT_EQ(tables, QStringList{u"PHYSIQUE"_s});
    // The count is the fake's own answer. What is checked is that Executer hands it back
    // unchanged.
    EXPECT_EQ(base.Executer(u"DELETE FROM CLIENT"_s), 3);
    base.SetConnected(false);
    // The failed attempt left no entry, so a single connection is recorded, and reading the
    // structure and the table names added nothing either.
    EXPECT_EQ(moteur.Appels,
              (QStringList{u"OuvrirConnexion"_s, u"DELETE FROM CLIENT"_s, u"FermerConnexion"_s}));

    TQELDataBase sansFichier;
    TMoteurFactice autreMoteur;
    sansFichier.SetMoteur(&autreMoteur);
    sansFichier.SetRepertoireStructure(TestSupport::ProcessFolder());
    // A database name may be a full path: folder and extension are removed, so /data/absente.db
    // leads to DB_absente.STRUCT.
    sansFichier.SetDatabaseName(u"/data/absente.db"_s);
    EXPECT_EQ(sansFichier.NomFichierStruct(), u"DB_absente.STRUCT"_s);
    // A missing structure file does not stop the opening. It shows as version -1 and as tables
    // that do not exist.
    sansFichier.Open();
    EXPECT_EQ(sansFichier.NumVersionFichierStruct(), -1);
    EXPECT_FALSE(sansFichier.StructureTableExiste(u"CLIENT"_s));
    sansFichier.Close();
    sansFichier.SetMoteur(nullptr);
    base.SetMoteur(nullptr);

    TQELDataBase sansMoteur;
    EXPECT_EQ(MessageLeve([&] { sansMoteur.Executer(u"SELECT 1"_s); }),
              u"Aucun moteur d'assigné pour la base de données \"\" !"_s);
}

TEST(TQELDataBase, RegisteredDatasetsAndInstantiationBan)
{
    TQELDataBase base;
    auto ouvert = std::make_unique<TDataSet>();
    ouvert->CreateField<TIntegerField>(u"N"_s);
    ouvert->Open();
    auto ferme = std::make_unique<TDataSet>();
    auto detruit = std::make_unique<TDataSet>();
    base.AjouterQELDataSetRelie(ouvert.get());
    // The second registration of the same dataset must not count: four calls give three entries.
    base.AjouterQELDataSetRelie(ouvert.get());
    base.AjouterQELDataSetRelie(ferme.get());
    base.AjouterQELDataSetRelie(detruit.get());
    EXPECT_EQ(base.NbQELDataSetRelies(), 3);
    // A dataset that is destroyed leaves the list by itself, so the database keeps no dangling
    // pointer to it.
    detruit.reset();
    EXPECT_EQ(base.NbQELDataSetRelies(), 2);
    // Called without an argument, this detaches all the remaining datasets and closes those that
    // are open. The objects survive, since the unique_ptrs own them, and so `ouvert` can still be
    // asked for its state.
    base.SupprimerQELDataSetRelie();
    EXPECT_EQ(base.NbQELDataSetRelies(), 0);
    EXPECT_FALSE(ouvert->Active());

    base.InterdireInstanciationTable(u"salarie"_s);
    // Table names are compared without regard to case and a ban is held once: two bans that differ
    // only in case are lifted by one removal.
    base.InterdireInstanciationTable(u"SALARIE"_s);
    EXPECT_TRUE(base.InstanciationInterdite(u"Salarie"_s));
    base.RetirerInterdireInstanciationTable(u"salarie"_s);
    EXPECT_FALSE(base.InstanciationInterdite(u"SALARIE"_s));
}

// Databases may be created on several threads at once; each finds its own name.
TEST(TQELDataBase, ThreadsWithDatabasesOfTheSameNameKeepTheirOwn)
{
    // Each thread opens its own database of one name and its queries: a query given a database
    // stays on it, a name finds the thread's own, and the shared lists hold.
    std::atomic<int> erreurs{0};
    std::vector<std::thread> fils;
    for (int t = 0; t < 4; ++t) {
        fils.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                TQELDataBase base;
                base.SetDatabaseName(u"commune"_s);
                // Up to four databases bear this name at the same time, one per thread. The search
                // must return the calling thread's own, so another address counts as an error.
                if (TQELDataBase::ObtenirDataBaseParNom(u"COMMUNE"_s) != &base)
                    ++erreurs;
                std::vector<std::unique_ptr<TJeuEssai>> jeux;
                for (int j = 0; j < 5; ++j) {
                    auto ds = std::make_unique<TJeuEssai>(u"T"_s);
                    ds->SetDataBase(&base);
                    // Setting the name after the database must not start a search that moves the
                    // dataset to another thread's base.
                    ds->SetDatabaseName(u"commune"_s);
                    base.AjouterQELDataSetRelie(ds.get());
                    if (ds->DataBase() != &base)
                        ++erreurs;
                    jeux.push_back(std::move(ds));
                }
                // This dataset is given a name only, so its database can come from nothing but the
                // search. It is not registered with the base, and the count below stays at five.
                auto parNom = std::make_unique<TJeuEssai>(u"T"_s);
                parNom->SetDatabaseName(u"COMMUNE"_s);
                if (parNom->DataBase() != &base)
                    ++erreurs;
                if (base.NbQELDataSetRelies() != 5)
                    ++erreurs;
                // Destroying the datasets must empty the list of the base while the base is still
                // alive.
                jeux.clear();
                if (base.NbQELDataSetRelies() != 0)
                    ++erreurs;
            }
        });
    }
    // The threads use `erreurs` by reference, so they must all have ended before it is read and
    // before it goes out of scope.
    for (std::thread &f : fils)
        f.join();
    EXPECT_EQ(erreurs.load(), 0);
    // Each base lived for one pass of the loop and took itself off the shared list when it was
    // destroyed.
    EXPECT_TRUE(TQELDataBase::ListeQELDataBase().isEmpty());
}

TEST(TQELDataBase, RegistryAcrossThreads)
{
    std::vector<std::thread> fils;
    for (int t = 0; t < 4; ++t) {
        // `t` is copied because the loop goes on changing it while the thread runs. It makes the
        // names distinct, from fil0_0 to fil3_199, 800 in all.
        fils.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                TQELDataBase base;
                base.SetDatabaseName(u"fil%1_%2"_s.arg(t).arg(i));
                // Registered in lower case and looked up in upper case, so the search has to
                // ignore case.
                if (TQELDataBase::ObtenirDataBaseParNom(u"FIL%1_%2"_s.arg(t).arg(i)) != &base)
                    ADD_FAILURE() << "not found";
            }
        });
    }
    for (std::thread &f : fils)
        f.join();
    EXPECT_TRUE(TQELDataBase::ListeQELDataBase().isEmpty());
    TQELDataBase base;
    base.SetDatabaseName(u"c_paieqel"_s);
    EXPECT_EQ(TQELDataBase::ObtenirDataBaseParNom(u"C_PAIEQEL"_s), &base);
    // An unknown name gives a null pointer and no exception, so callers have to test the result.
    EXPECT_EQ(TQELDataBase::ObtenirDataBaseParNom(u"autre"_s), nullptr);
}
