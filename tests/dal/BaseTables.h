#pragma once

// One test body on every engine: a database described by tests/data/dal/DB_TABLES.STRUCT, on a
// fresh SQLite file, or on a schema of its own on the private MariaDB server.
#include "base/QELLog.h"
#include "dal/QELDataBase.h"
#include "dal/QELTable.h"
#include "dal/engines/QELMoteurMySQL.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "dal/engines/SQLiteConnexion.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

inline std::string NomGenre(const ::testing::TestParamInfo<TGenreMoteurQEL> &info)
{
    return info.param == moSQLite ? "SQLite" : "MySQL";
}

// The trace lines written since the object was made (trace mode on, into the log file).
class TTraceTest
{
public:
    TTraceTest()
    {
        if (!QELLog::EstFichierErreurActif())
            QELLog::CreerFichierLog(TestSupport::ProcessFolder(), QStringLiteral("trace.rpt"), true);
        QELLog::Activer();
        FDebut = QFile(QELLog::ObtenirNomFichierErreurEnCours()).size();
    }
    ~TTraceTest() { QELLog::Desactiver(); }
    QStringList Lignes() const
    {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        f.seek(FDebut);
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Lines containing every one of the texts.
    QStringList Avec(const QStringList &textes) const
    {
        QStringList lignes;
        for (const QString &l : Lignes()) {
            bool ok = true;
            for (const QString &t : textes)
                ok = ok && l.contains(t);
            if (ok)
                lignes << l;
        }
        return lignes;
    }
    void Reprendre() { FDebut = QFile(QELLog::ObtenirNomFichierErreurEnCours()).size(); }

private:
    qint64 FDebut = 0;
};

class BaseTables : public ::testing::TestWithParam<TGenreMoteurQEL>
{
protected:
    void SetUp() override
    {
        EnregistrerMoteurSQLite();
        EnregistrerMoteurMySQL();
        if (GetParam() == moMySQL) {
            serveur = std::make_unique<ServeurMariaDB::BaseTemporaire>();
            QEL_EXIGER_SERVEUR_MARIADB(*serveur);
        } else {
            const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
            chemin =
                QDir(TestSupport::ProcessFolder())
                    .filePath(QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_')) +
                              QStringLiteral(".db"));
            QFile::remove(chemin);
        }
        base = Connexion();
    }

    // A database object on the test's store, with its own engine and connection.
    std::unique_ptr<TQELDataBase> Connexion()
    {
        auto b = std::make_unique<TQELDataBase>();
        b->SetRepertoireStructure(TestSupport::DataFile(QStringLiteral("dal")));
        b->SetNomFichierStruct(QStringLiteral("DB_TABLES.STRUCT"));
        if (GetParam() == moMySQL) {
            const TMariaDBParametres p = serveur->Parametres();
            b->SetDatabaseName(serveur->Nom());
            b->CreerMoteur(ClasseMoteur(moMySQL), p.Hote + QStringLiteral(":") + QString::number(p.Port),
                           p.MotDePasse, serveur->Nom(), QString(), p.Utilisateur);
        } else {
            b->SetDatabaseName(chemin);
            b->CreerMoteur(ClasseMoteur(moSQLite), chemin);
        }
        b->Open();
        return b;
    }

    std::unique_ptr<TQELTable> Table(const QString &nom, TQELModeChargement mode = mcPartiel,
                                     TQELDataBase *sur = nullptr)
    {
        auto t = std::make_unique<TQELTable>();
        t->SetName(nom);
        t->SetDataBase(sur ? sur : base.get());
        t->SetTableName(nom);
        t->SetModeChargement(mode);
        return t;
    }

    // Creates the stored tables: from the structure on SQLite; the MySQL engine creates no tables,
    // there they come from tests/data/dal/tables_mysql.sql.
    void CreerTables(const QStringList &tables)
    {
        if (GetParam() == moMySQL) {
            TMariaDBConnexion cnx;
            cnx.Connecter(serveur->Parametres());
            QFile script(TestSupport::DataFile(QStringLiteral("dal/tables_mysql.sql")));
            ASSERT_TRUE(script.open(QIODevice::ReadOnly));
            cnx.Executer(QString::fromUtf8(script.readAll()));
            return;
        }
        for (const QString &nom : tables) {
            if (nom == QStringLiteral("ARTICLE")) {
                // A blob column has no keyword to be created with: this one is written by hand.
                TSQLiteConnexion cnx;
                cnx.Ouvrir(chemin);
                cnx.ExecuterScript(QStringLiteral(
                    "CREATE TABLE ARTICLE (ID INTEGER PRIMARY KEY AUTOINCREMENT, CODE VARCHAR(10), "
                    "LIBELLE VARCHAR(40), NOTE MEMO, PRIX DOUBLE, ACTIF BOOLEAN, PHOTO BLOB); "
                    "CREATE UNIQUE INDEX IX_CODE ON ARTICLE (CODE);"));
                continue;
            }
            TQELTable t;
            t.SetDataBase(base.get());
            t.SetTableName(nom);
            base->CreerChampsPersistantsTable(&t);
            base->AjouterIndex(&t, nom, true);
            t.CreateTable();
        }
    }

    // ARTICLE rows 1..n: CODE "A0001", LIBELLE "Article 1", PRIX n / 2.
    void RemplirArticles(int n)
    {
        QStringList lignes;
        for (int i = 1; i <= n; ++i)
            lignes << QStringLiteral("('A%1', 'Article %2', %3, 1)")
                          .arg(i, 4, 10, QLatin1Char('0'))
                          .arg(i)
                          .arg(QString::number(i / 2.0));
        Executer(QStringLiteral("INSERT INTO ARTICLE (CODE, LIBELLE, PRIX, ACTIF) VALUES ") +
                 lignes.join(QLatin1Char(',')));
    }

    // Runs a statement of the application's dialect that returns no rows.
    void Executer(const QString &sql)
    {
        base->Moteur()->ExecuterSQL(nullptr, sql, false, true, false, false);
    }

    // A value as the store holds it now, read through a fresh table on another connection.
    QVariant Stocke(const QString &table, const QString &cle, const QVariant &valeur, const QString &champ)
    {
        auto autre = Connexion();
        auto t = Table(table, mcComplet, autre.get());
        t->Open();
        if (!t->Locate(cle, valeur))
            return QStringLiteral("<absent>");
        return t->FieldByName(champ)->Value();
    }

    QString chemin;
    std::unique_ptr<ServeurMariaDB::BaseTemporaire> serveur;
    std::unique_ptr<TQELDataBase> base;
};

// Runs the statement and expects a TQELDALException with this text.
#define EXPECT_MESSAGE_DAL(instruction, texte)                                                               \
    do {                                                                                                     \
        try {                                                                                                \
            instruction;                                                                                     \
            ADD_FAILURE() << "no exception: " #instruction;                                                  \
        } catch (const TQELDALException &e) {                                                                \
            EXPECT_EQ(e.Message(), texte);                                                                   \
        }                                                                                                    \
    } while (false)
