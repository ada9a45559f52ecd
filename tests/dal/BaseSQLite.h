#pragma once

// A database on a fresh SQLite file, described by tests/data/dal/DB_CLIENTS.STRUCT, and a small
// table dataset that posts its records the way the layer's tables do.
#include "dal/IntegritesBase.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <ostream>

inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

// The message of the exception an action raises; empty when it raises none.
inline QString MessageDe(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

class TTableTest : public TQELDataSet
{
public:
    explicit TTableTest(const QString &table)
        : FTable(table)
    {}
    QString ClassName() const override { return QStringLiteral("TTableTest"); }
    QString NomTable(bool = false) override { return FTable; }
    // Fills the dataset each time it opens, as a table's opening does.
    std::function<void()> Remplisseur;

protected:
    void DoAfterOpen() override
    {
        TQELDataSet::DoAfterOpen();
        if (Remplisseur && !EnAlimentation)
            Remplisseur();
    }
    bool ChampAutoIncDepuisStructure() override { return true; }
    QString ChampsRechercheRafraichissement() override { return ChampsClePrimaire(); }

private:
    QString FTable;
};

// The engine with its protected builders and dialect steps within reach of the tests.
class TMoteurTest : public TQELMoteurSQLite
{
public:
    using TQELDAL::ClauseWhereCleModifiee;
    using TQELDAL::RequeteDelete;
    using TQELDAL::RequeteInsert;
    using TQELDAL::RequeteSelect;
    using TQELDAL::RequeteSelectCle;
    using TQELDAL::RequeteSelectListeCles;
    using TQELDAL::RequeteUpdate;
    using TQELDAL::ValeurVariantSQL;
    using TQELMoteurSQLite::AdapterRequeteGeneree;
    using TQELMoteurSQLite::Executer;
    bool MySQL = false;

protected:
    bool ServeurMySQL() const override { return MySQL; }
};

class BaseSQLite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        chemin = QDir(TestSupport::ProcessFolder())
                     .filePath(QString::fromUtf8(info->test_suite_name()) + QStringLiteral("_") +
                               QString::fromUtf8(info->name()) + QStringLiteral(".db"));
        QFile::remove(chemin);
        base = std::make_unique<TQELDataBase>();
        base->SetRepertoireStructure(TestSupport::DataFile(QStringLiteral("dal")));
        base->SetNomFichierStruct(QStringLiteral("DB_CLIENTS.STRUCT"));
        base->SetDatabaseName(chemin);
        moteur = std::make_unique<TMoteurTest>();
        moteur->SetSource(chemin);
        base->SetMoteur(moteur.get());
        base->Open();
    }
    void TearDown() override
    {
        base.reset();
        moteur.reset();
    }

    // A dataset of the table with every field of the structure, its defaults and its key.
    std::unique_ptr<TTableTest> Table(const QString &table)
    {
        auto ds = std::make_unique<TTableTest>(table);
        ds->SetDataBase(base.get());
        base->CreerChampsPersistantsTable(ds.get());
        base->AjouterValeursParDefaut(ds.get());
        ds->SetChampsClePrimaire(base->ObtenirChampsClePrimaire(table));
        return ds;
    }
    void CreerTable(const QString &table)
    {
        auto ds = Table(table);
        base->AjouterIndex(ds.get(), QString(), true);
        moteur->CreerTable(true, ds.get(), nullptr);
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
    // Sends the record being inserted or edited to the store, then posts it.
    void Poster(TQELDataSet &ds)
    {
        if (ds.State() == dsInsert)
            moteur->Ajouter(&ds, Valeurs(ds));
        else
            base->ModificationCascade(&ds, ds.ListeChampsModifies, Valeurs(ds),
                                      ds.ListeChampsClePrimaireModifies);
        ds.PostEnCours = true;
        ds.Post();
        ds.PostEnCours = false;
        ds.ListeChampsModifies.clear();
        ds.ListeChampsClePrimaireModifies.clear();
    }
    // One value of the store, read with its SQLite type.
    QVariant Lire(const QString &sql)
    {
        TSQLiteRequete r(moteur->Connexion(), sql);
        return r.Suivant() ? r.Valeur(0) : QVariant();
    }

    QString chemin;
    std::unique_ptr<TMoteurTest> moteur;
    std::unique_ptr<TQELDataBase> base;
};
