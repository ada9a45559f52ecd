#include "tests/support/PanneEssai.h"
#include "dal/engines/SQLiteConnexion.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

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

    enTransaction = true;
    const ConduitePannes::TCompteRendu bloc = ConduitePannes::Conduire(route);
    EXPECT_EQ(bloc.Etapes, 4);
    EXPECT_EQ(bloc.Validations, 1);
    EXPECT_EQ(bloc.Essais, 4 + 1 + 4);
    EXPECT_TRUE(bloc.Fautes.isEmpty()) << bloc.Fautes.join(u'\n').toStdString();

    EXPECT_EQ(ConduitePannes::Etapes(10, 3), (QList<qint64>{1, 5, 10}));
    EXPECT_EQ(ConduitePannes::Etapes(2, 3), (QList<qint64>{1, 2}));
}
