#include "tests/support/PanneEssai.h"
#include "base/PrivateTemp.h"
#include "dal/engines/SQLiteConnexion.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using PanneEssai::TGenre;

namespace {

QString NouveauFichier(const QString &nom)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(nom);
    QFile::remove(chemin);
    return chemin;
}

int Compter(TSQLiteConnexion &cnx, const QString &table)
{
    TSQLiteRequete r(cnx, u"SELECT count(*) FROM "_s + table);
    r.Suivant();
    return int(r.Entier(0));
}

// Three rows in one transaction: five statements, one commit.
void TroisLignes(TSQLiteConnexion &cnx)
{
    TSQLiteTransaction transaction(cnx);
    for (int i = 1; i <= 3; ++i)
        cnx.Executer(u"INSERT INTO T (ID) VALUES (?)"_s, {i});
    transaction.Valider();
}

} // namespace

TEST(PanneEssai, CountsEachSessionsStatementsAndFailsTheOneArmedOnSQLite)
{
    TSQLiteConnexion cnx, autre;
    cnx.Ouvrir(NouveauFichier(u"panne.db"_s));
    autre.Ouvrir(NouveauFichier(u"autre.db"_s));
    cnx.ExecuterScript(u"CREATE TABLE T (ID INTEGER PRIMARY KEY)"_s);
    autre.ExecuterScript(u"CREATE TABLE T (ID INTEGER PRIMARY KEY)"_s);

    // Unarmed, nothing is counted.
    TroisLignes(cnx);
    EXPECT_EQ(PanneEssai::Instructions(), 0);
    {
        PanneEssai::TComptage comptage;
        cnx.ExecuterScript(u"DELETE FROM T"_s);
        TroisLignes(cnx);
        Compter(autre, u"T"_s);
        EXPECT_EQ(PanneEssai::Instructions(), 7);
        EXPECT_EQ(PanneEssai::Validations(), 1);
        const QList<PanneEssai::TCompteSession> sessions = PanneEssai::Sessions();
        ASSERT_EQ(sessions.size(), 2);
        EXPECT_TRUE(sessions[0].Session.startsWith(u"sqlite:"_s));
        EXPECT_TRUE(sessions[0].Session.endsWith(u"panne.db"_s));
        EXPECT_EQ(sessions[0].Instructions, 6);
        EXPECT_EQ(sessions[0].Validations, 1);
        EXPECT_EQ(sessions[1].Instructions, 1);
        EXPECT_FALSE(PanneEssai::Declenchee());
    }

    // The third statement of the transaction refused: the rows before it are still in the open
    // transaction, which the guard rolls back.
    cnx.ExecuterScript(u"DELETE FROM T"_s);
    {
        PanneEssai::TComptage comptage(TGenre::Instruction, 3);
        EXPECT_THROW(TroisLignes(cnx), ESQLiteError);
        EXPECT_TRUE(PanneEssai::Declenchee());
    }
    EXPECT_EQ(Compter(cnx, u"T"_s), 0);

    // The commit refused: the transaction stays open for the caller to undo.
    {
        PanneEssai::TComptage comptage(TGenre::Validation, 1);
        cnx.DebutTransaction();
        cnx.Executer(u"INSERT INTO T (ID) VALUES (1)"_s);
        EXPECT_THROW(cnx.Valider(), ESQLiteError);
        EXPECT_TRUE(cnx.TransactionEnCours());
        cnx.Annuler();
    }
    EXPECT_EQ(Compter(cnx, u"T"_s), 0);

    // The link cut before the fourth statement: the transaction is gone with it.
    {
        PanneEssai::TComptage comptage(TGenre::Coupure, 4);
        EXPECT_THROW(TroisLignes(cnx), ESQLiteError);
        EXPECT_FALSE(cnx.TransactionEnCours());
    }
    EXPECT_EQ(Compter(cnx, u"T"_s), 0);

    // A session named in the arming is the only one counted and failed.
    {
        PanneEssai::TComptage comptage(TGenre::Instruction, 1, u"autre.db"_s);
        TroisLignes(cnx);
        EXPECT_THROW(Compter(autre, u"T"_s), ESQLiteError);
        EXPECT_EQ(PanneEssai::Instructions(), 1);
    }
    EXPECT_EQ(Compter(cnx, u"T"_s), 3);
}

TEST(PanneEssai, FailsAStatementACommitOrTheLinkOnMariaDB)
{
    ServeurMariaDB::BaseTemporaire serveur;
    QEL_EXIGER_SERVEUR_MARIADB(serveur);
    TMariaDBConnexion cnx, temoin;
    cnx.Connecter(serveur.Parametres());
    temoin.Connecter(serveur.Parametres());
    cnx.Executer(u"CREATE TABLE T (ID INT PRIMARY KEY) ENGINE=InnoDB"_s);
    const auto lignes = [&] {
        TMariaDBResultat r(temoin, u"SELECT COUNT(*) FROM T"_s);
        r.Suivant();
        return r.Texte(0).toInt();
    };
    const auto ecrire = [&] {
        cnx.DebutTransaction();
        cnx.Executer(u"INSERT INTO T VALUES (1)"_s);
        TMariaDBCommande commande(cnx, u"INSERT INTO T VALUES (?)"_s);
        commande.Executer({2});
        cnx.Valider();
    };
    {
        PanneEssai::TComptage comptage;
        ecrire();
        EXPECT_EQ(PanneEssai::Instructions(), 4);
        EXPECT_EQ(PanneEssai::Validations(), 1);
        EXPECT_EQ(PanneEssai::Sessions().value(0).Session, u"mariadb:"_s + serveur.Nom());
    }
    cnx.Executer(u"DELETE FROM T"_s);

    // The prepared statement refused; the commit refused: the transaction stays open until undone.
    for (const TGenre genre : {TGenre::Instruction, TGenre::Validation}) {
        PanneEssai::TComptage comptage(genre, genre == TGenre::Instruction ? 3 : 1);
        EXPECT_THROW(ecrire(), EMariaDBError);
        EXPECT_TRUE(cnx.TransactionEnCours());
        {
            TMariaDBResultat r(cnx, u"SELECT @@in_transaction"_s);
            ASSERT_TRUE(r.Suivant());
            EXPECT_EQ(r.Texte(0), u"1"_s);
        }
        cnx.Annuler();
        EXPECT_TRUE(cnx.Connectee());
    }
    EXPECT_EQ(lignes(), 0);

    // The link cut before the commit: the server ends the session and its transaction.
    {
        PanneEssai::TComptage comptage(TGenre::Coupure, 4);
        EXPECT_THROW(ecrire(), EMariaDBError);
        EXPECT_TRUE(PanneEssai::Declenchee());
    }
    EXPECT_FALSE(cnx.Connectee());
    EXPECT_EQ(lignes(), 0);
    EXPECT_TRUE(ConduitePannes::VerrousRestes(serveur.Parametres(), {u"T"_s}).isEmpty());
}

// The driver on a road that writes two rows without a transaction: a failure between them leaves one.
// The same road in one transaction passes every check.
TEST(ConduitePannes, FindsAHalfWrittenRoadAndPassesAWholeOne)
{
    const QString chemin = NouveauFichier(u"route.db"_s);
    std::unique_ptr<TSQLiteConnexion> cnx;
    bool enTransaction = false;
    ConduitePannes::TRoute route;
    route.Preparer = [&] {
        cnx.reset();
        QFile::remove(chemin);
        cnx = std::make_unique<TSQLiteConnexion>();
        cnx->Ouvrir(chemin);
        cnx->ExecuterScript(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, V)"_s);
    };
    route.Rouler = [&] {
        std::optional<TSQLiteTransaction> transaction;
        if (enTransaction)
            transaction.emplace(*cnx);
        cnx->Executer(u"INSERT OR REPLACE INTO T VALUES (1, 'a')"_s);
        cnx->Executer(u"INSERT OR REPLACE INTO T VALUES (2, 'b')"_s);
        if (transaction)
            transaction->Valider();
        return true;
    };
    route.Empreintes = [&] {
        TSQLiteConnexion lecture;
        lecture.Ouvrir(chemin);
        TSQLiteRequete r(lecture, u"SELECT ID, V FROM T ORDER BY ID"_s);
        QStringList lignes;
        while (r.Suivant())
            lignes << r.Texte(0) + u'=' + r.Texte(1);
        return ConduitePannes::TEmpreintes{{u"T"_s, lignes.join(u',')}};
    };
    route.TransactionsOuvertes = [&] {
        return cnx->TransactionEnCours() ? QStringList{u"route.db"_s} : QStringList();
    };

    const ConduitePannes::TCompteRendu seul = ConduitePannes::Conduire(route);
    EXPECT_EQ(seul.Etapes, 2);
    ASSERT_EQ(seul.Fautes.size(), 2) << seul.Fautes.join(u'\n').toStdString();
    EXPECT_TRUE(seul.Fautes[0].startsWith(u"instruction refusée 2/2 : tables à moitié écrites : T"_s));
    // Named by its statement too: a step's number shifts when a run sends more statements than another.
    EXPECT_TRUE(seul.Fautes[0].endsWith(u"INSERT OR REPLACE INTO T VALUES (2, 'b'))"_s))
        << seul.Fautes[0].toStdString();

    enTransaction = true;
    const ConduitePannes::TCompteRendu bloc = ConduitePannes::Conduire(route);
    EXPECT_EQ(bloc.Etapes, 4);
    EXPECT_EQ(bloc.Validations, 1);
    EXPECT_EQ(bloc.Essais, 4 + 1 + 4);
    EXPECT_TRUE(bloc.Fautes.isEmpty()) << bloc.Fautes.join(u'\n').toStdString();

    EXPECT_EQ(ConduitePannes::Etapes(10, 3), (QList<qint64>{1, 5, 10}));
    EXPECT_EQ(ConduitePannes::Etapes(2, 3), (QList<qint64>{1, 2}));
}

// A converging road (statements no transaction holds together) may stop half-way, provided every entry of
// its state is one of before or after: one entry per row here. A road that adds two rows converges; one
// that rewrites a row as a deletion then an insertion loses the row between them, an entry both states
// hold, and is found although the next run completes it.
TEST(ConduitePannes, AConvergingRoadMayStopHalfWayButLosesNoEntry)
{
    const QString chemin = NouveauFichier(u"convergente.db"_s);
    std::unique_ptr<TSQLiteConnexion> cnx;
    const struct
    {
        const char *Nom;
        QStringList Instructions;
        QStringList Fautes;
    } cas[] = {
        {"two rows added",
         {u"INSERT OR REPLACE INTO T VALUES (2, 'b')"_s, u"INSERT OR REPLACE INTO T VALUES (3, 'c')"_s},
         {}},
        {"a row deleted then written again",
         {u"DELETE FROM T WHERE ID = 1"_s, u"INSERT INTO T VALUES (1, 'z')"_s},
         {u"instruction refusée 2/2 : état intermédiaire hors de l'état d'avant et de celui d'après : 1 "
          "([sqlite:%1] INSERT INTO T VALUES (1, 'z'))"_s}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        ConduitePannes::TRoute route;
        route.Convergente = true;
        route.Genres = {TGenre::Instruction};
        route.Preparer = [&] {
            cnx.reset();
            QFile::remove(chemin);
            cnx = std::make_unique<TSQLiteConnexion>();
            cnx->Ouvrir(chemin);
            cnx->ExecuterScript(
                u"CREATE TABLE T (ID INTEGER PRIMARY KEY, V); INSERT INTO T VALUES (1, 'a')"_s);
        };
        route.Rouler = [&] {
            for (const QString &sql : c.Instructions)
                cnx->Executer(sql);
            return true;
        };
        route.Empreintes = [&] {
            TSQLiteConnexion lecture;
            lecture.Ouvrir(chemin);
            TSQLiteRequete r(lecture, u"SELECT ID, V FROM T"_s);
            ConduitePannes::TEmpreintes e;
            while (r.Suivant())
                e.insert(r.Texte(0), r.Texte(1));
            return e;
        };
        route.Terminer = [&] { cnx.reset(); };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_EQ(rendu.Etapes, 2);
        QStringList attendues;
        for (const QString &faute : c.Fautes)
            attendues << faute.arg(chemin);
        EXPECT_EQ(rendu.Fautes, attendues) << rendu.Fautes.join(u'\n').toStdString();
    }
}

// A road on MariaDB that leaves a transaction open holding no row lock: after a refused commit it neither
// undoes nor ends it (a read only, so no row is locked and no other session waits). The driver finds it
// by asking the session itself; and a save after the failure that raises is a fault.
TEST(ConduitePannes, FindsATransactionLeftOpenWithoutLocksAndASaveThatRaises)
{
    ServeurMariaDB::BaseTemporaire serveur;
    QEL_EXIGER_SERVEUR_MARIADB(serveur);
    TMariaDBConnexion cnx;
    cnx.Connecter(serveur.Parametres());
    cnx.Executer(u"CREATE TABLE T (ID INT PRIMARY KEY) ENGINE=InnoDB"_s);
    cnx.Executer(u"INSERT INTO T VALUES (1)"_s);
    bool annuler = false;
    ConduitePannes::TRoute route;
    route.Nom = u"lecture en transaction"_s;
    route.Genres = {TGenre::Validation};
    route.Preparer = [&] {
        if (!cnx.Connectee())
            cnx.Connecter(serveur.Parametres());
    };
    route.Rouler = [&] {
        cnx.Executer(u"START TRANSACTION"_s);
        TMariaDBResultat r(cnx, u"SELECT COUNT(*) FROM T"_s, true);
        try {
            cnx.Executer(u"COMMIT"_s);
        } catch (const EMariaDBError &) {
            if (annuler)
                cnx.Executer(u"ROLLBACK"_s);
            throw;
        }
        return true;
    };
    route.Empreintes = [&] { return ConduitePannes::EmpreintesMariaDB(serveur.Parametres(), {u"T"_s}); };
    route.SauverApres = [&] {
        cnx.Executer(u"INSERT INTO T VALUES (2)"_s);
        cnx.Executer(u"DELETE FROM T WHERE ID = 2"_s);
        return QString();
    };

    const ConduitePannes::TCompteRendu ouverte = ConduitePannes::Conduire(route);
    ASSERT_EQ(ouverte.Fautes.size(), 1) << ouverte.Fautes.join(u'\n').toStdString();
    EXPECT_TRUE(
        ouverte.Fautes[0].startsWith(u"validation refusée 1/1 : transactions restées ouvertes : mariadb:"_s +
                                     serveur.Nom() + u" (@@in_transaction)"_s))
        << ouverte.Fautes[0].toStdString();
    // The server sees it too, as it would for a session the test cannot reach: a read made it an InnoDB
    // transaction that holds no lock.
    EXPECT_TRUE(ouverte.Fautes[0].contains(serveur.Nom() + u" (session "_s))
        << ouverte.Fautes[0].toStdString();
    EXPECT_TRUE(ouverte.Fautes[0].contains(u"0 lignes verrouillées"_s)) << ouverte.Fautes[0].toStdString();

    annuler = true;
    EXPECT_TRUE(ConduitePannes::Conduire(route).Fautes.isEmpty());

    route.SauverApres = [&]() -> QString { throw EMariaDBError(u"session perdue"_s); };
    const ConduitePannes::TCompteRendu leve = ConduitePannes::Conduire(route);
    ASSERT_EQ(leve.Fautes.size(), 1) << leve.Fautes.join(u'\n').toStdString();
    EXPECT_TRUE(
        leve.Fautes[0].startsWith(u"validation refusée 1/1 : enregistrement suivant : il échoue : "_s))
        << leve.Fautes[0].toStdString();
    EXPECT_TRUE(leve.Fautes[0].contains(u"session perdue"_s));
}

// CI's sample of a long road: its boundaries, found from the clean run's statements.
TEST(ConduitePannes, TheSampleHoldsTheRoadsBoundaries)
{
    using PanneEssai::TInstruction;
    // Session 0 reads, session 1 files a document, session 0 writes two tables and commits.
    const QList<TInstruction> journal{
        {u"mariadb:paie"_s, 0, u"SELECT * FROM CONTRAT WHERE CTT_ID = 1"_s, false},                 // 1
        {u"mariadb:paie"_s, 0, u"SELECT * FROM CONTRAT WHERE CTT_ID = 2"_s, false},                 // 2
        {u"mariadb:paie"_s, 0, u"SELECT * FROM CONTRAT WHERE CTT_ID = 3"_s, false},                 // 3
        {u"mariadb:ged"_s, 1, u"INSERT INTO `ged`.`GED_DOCUMENT` VALUES (1)"_s, false},             // 4
        {u"mariadb:paie"_s, 0, u"SELECT 1"_s, false},                                               // 5
        {u"mariadb:paie"_s, 0, u"START TRANSACTION"_s, false},                                      // 6
        {u"mariadb:paie"_s, 0, u"UPDATE BULLETIN SET B = 1"_s, false},                              // 7
        {u"mariadb:paie"_s, 0, u"UPDATE BULLETIN SET B = 2"_s, false},                              // 8
        {u"mariadb:paie"_s, 0, u"UPDATE BULLETIN SET B = 3"_s, false},                              // 9
        {u"mariadb:paie"_s, 0, u"update suivi s join CONTRAT c on c.ID = s.ID set X = 1"_s, false}, // 10
        {u"mariadb:paie"_s, 0, u"SELECT 2"_s, false},                                               // 11
        {u"mariadb:paie"_s, 0, u"SELECT 3"_s, false},                                               // 12
        {u"mariadb:paie"_s, 0, u"COMMIT"_s, true},                                                  // 13
        {u"mariadb:paie"_s, 0, u"SELECT 4"_s, false},                                               // 14
        {u"mariadb:paie"_s, 0, u"SELECT 5"_s, false},                                               // 15
    };
    // CONTRAT 1 and 10, the session changes 3-4-5, the store's table 4, the transaction's start 6 and the
    // read before it back to the filing 4-5, BULLETIN 7 and 9, suivi 10, the commit 12-14, the first and
    // last of each session and base 1, 15.
    EXPECT_EQ(ConduitePannes::Frontieres(journal), (QList<qint64>{1, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15}));

    // Each file written is a boundary, the middle one of three in a row too.
    const QList<TInstruction> fichiers{
        {u"mariadb:paie"_s, 0, u"START TRANSACTION"_s, false},        // 1
        {u"mariadb:paie"_s, 0, u"INSERT INTO T VALUES (1)"_s, false}, // 2
        {u"mariadb:paie"_s, 0, u"INSERT INTO T VALUES (2)"_s, false}, // 3
        {u"mariadb:paie"_s, 0, u"INSERT INTO T VALUES (3)"_s, false}, // 4
        {u"fichier:/tmp/x"_s, 1, u"ECRITURE a.dsn"_s, false},         // 5
        {u"fichier:/tmp/x"_s, 1, u"ECRITURE b.dsn"_s, false},         // 6
        {u"fichier:/tmp/x"_s, 1, u"ECRITURE c.dsn"_s, false},         // 7
        {u"mariadb:paie"_s, 0, u"COMMIT"_s, true},                    // 8
    };
    EXPECT_EQ(ConduitePannes::Frontieres(fichiers), (QList<qint64>{1, 2, 4, 5, 6, 7, 8}));
}

// A file written whole is a step of the switch whatever sessions the arming names: refused, it fails as
// on a full disk and leaves nothing.
TEST(PanneEssai, FailsAFileWrittenWhicheverSessionsAreNamed)
{
    const QString chemin = NouveauFichier(u"ecrit.txt"_s);
    for (const TGenre genre : {TGenre::Instruction, TGenre::Coupure}) {
        PanneEssai::TComptage comptage(genre, 2, u"mariadb:aucune"_s);
        QString erreur;
        EXPECT_TRUE(PrivateTemp::WritePrivateFile(chemin, "un", &erreur)) << erreur.toStdString();
        EXPECT_FALSE(PrivateTemp::WritePrivateFile(chemin, "deux", &erreur));
        EXPECT_TRUE(erreur.contains(u"panne provoquée par l'essai"_s)) << erreur.toStdString();
        EXPECT_TRUE(PanneEssai::Declenchee());
        EXPECT_EQ(PanneEssai::Instructions(), 2);
        const QList<PanneEssai::TInstruction> journal = PanneEssai::Journal();
        ASSERT_EQ(journal.size(), 2);
        EXPECT_EQ(journal[1].Session, u"fichier:"_s + QFileInfo(chemin).absolutePath());
        EXPECT_EQ(journal[1].Sql, u"ECRITURE ecrit.txt"_s);
        QFile lu(chemin);
        ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
        EXPECT_EQ(lu.readAll(), "un");
        lu.close();
        QFile::remove(chemin);
    }
}
