#pragma once

// A database on a schema of its own on the private MariaDB server, described by
// tests/data/dal/DB_CLIENTS.STRUCT, its tables created by tests/data/dal/clients_mysql.sql.
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/engines/QELMoteurMySQL.h"
#include "tests/dal/BaseSQLite.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/TestSupport.h"

#include <QFile>

class BaseMariaDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(serveur);
        cnx.Connecter(serveur.Parametres());
        QFile script(TestSupport::DataFile(QStringLiteral("dal/clients_mysql.sql")));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        cnx.Executer(QString::fromUtf8(script.readAll()));
        const TMariaDBParametres p = serveur.Parametres();
        base.reset(QELBdd::CreerConnexionMariaDB(
            serveur.Nom(), p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
            TestSupport::DataFile(QStringLiteral("dal")), QStringLiteral("DB_CLIENTS.STRUCT"), false));
        base->SetDatabaseName(serveur.Nom());
        base->Open();
        moteur = dynamic_cast<TQELMoteurMySQL *>(base->Moteur());
        ASSERT_NE(moteur, nullptr);
    }
    void TearDown() override { base.reset(); }

    // A dataset of the table with every field of the structure and its key, not opened.
    std::unique_ptr<TTableTest> Table(const QString &table)
    {
        auto ds = std::make_unique<TTableTest>(table);
        ds->SetDataBase(base.get());
        base->CreerChampsPersistantsTable(ds.get());
        ds->SetChampsClePrimaire(base->ObtenirChampsClePrimaire(table));
        ds->SetChampAutoInc(base->ObtenirChampAutoInc(table));
        return ds;
    }
    std::unique_ptr<TTableTest> Ouvrir(const QString &table)
    {
        auto ds = Table(table);
        moteur->OuvrirTable(ds.get());
        return ds;
    }
    static QVariant Valeurs(TQELDataSet &ds)
    {
        QVariantList v;
        for (int i = 0; i < ds.FieldCount(); ++i)
            v << ds.Fields(i)->Value();
        v << QVariant();
        return v;
    }
    // One value read on a session of the test's own, so that it sees only what was committed.
    QString Lire(const QString &sql)
    {
        TMariaDBResultat r(cnx, sql);
        return r.Suivant() ? r.Texte(0) : QString();
    }
    int Compter(const QString &table)
    {
        return Lire(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    ServeurMariaDB::BaseTemporaire serveur;
    TMariaDBConnexion cnx;
    std::unique_ptr<TQELDataBase> base;
    TQELMoteurMySQL *moteur = nullptr;
};
