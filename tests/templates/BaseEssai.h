/*
 * SetUp builds the path, opens the base on it and leaves it open for the test body, which creates
 * its tables through Executer on that same connection.
 */
#pragma once

// A fresh SQLite base for the template tests: the file named after the test, statements run as given.
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

class BaseEssai : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        chemin = TestSupport::ProcessFolder() + QStringLiteral("/base_") +
                 QString::fromUtf8(info->test_suite_name()) + QStringLiteral("_") +
                 QString::fromUtf8(info->name()) + QStringLiteral(".db");
        // Removes what an earlier run may have left, so that CREATE TABLE meets an empty base.
        QFile::remove(chemin);
        base.SetRepertoireStructure(TestSupport::DataFile(QStringLiteral("dal")));
        base.SetNomFichierStruct(QStringLiteral("DB_CLIENTS.STRUCT"));
        base.SetDatabaseName(chemin);
        moteur.SetSource(chemin);
        // The engine needs its file and the base needs its engine before Open.
        base.SetMoteur(&moteur);
        base.Open();
    }
    void Executer(const QString &Sql)
    {
        TQELQuery q;
        q.SetDataBase(&base);
        q.SetSQL(Sql);
        q.ExecSQL();
    }

    QString chemin;
    TQELDataBase base;
    TQELMoteurSQLite moteur;
};
