// Loading a 100,000-row, 10-column SQLite table into a dataset through the engine, against the
// sqlite3 command-line program printing the same rows to /dev/null.
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELMoteurSQLite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbLignes = 100000;
const QString Requete = u"SELECT ID, CODE, NOM, PRENOM, VILLE, MONTANT, QUANTITE, ACTIF, CREE, NOTE FROM T"_s;

class TTableBench : public TQELDataSet
{
public:
    QString NomTable(bool) override { return u"T"_s; }
};

const QString &Fichier()
{
    static QTemporaryDir dossier;
    static const QString chemin = [] {
        const QString c = dossier.filePath(u"bench.db"_s);
        TSQLiteConnexion cnx;
        cnx.Ouvrir(c);
        cnx.ExecuterScript(
            u"CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(30), "
            "PRENOM VARCHAR(30), VILLE VARCHAR(30), MONTANT FLOAT, QUANTITE INTEGER, ACTIF BIT, "
            "CREE DATETIME, NOTE TEXT)"_s);
        TSQLiteTransaction tr(cnx);
        TSQLiteRequete ins(cnx, u"INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int i = 1; i <= NbLignes; ++i) {
            ins.Reinitialiser();
            ins.Lier(1, i);
            ins.Lier(2, u"C%1"_s.arg(i));
            ins.Lier(3, u"Nom %1"_s.arg(i));
            ins.Lier(4, u"Prénom %1"_s.arg(i % 977));
            ins.Lier(5, u"Ville %1"_s.arg(i % 311));
            ins.Lier(6, i * 1.25);
            ins.Lier(7, i % 1000);
            ins.Lier(8, i % 2);
            ins.Lier(9, u"2024-%1-%2 10:30:00"_s.arg(qlonglong(1 + i % 12), 2, 10, QChar(u'0'))
                            .arg(qlonglong(1 + i % 28), 2, 10, QChar(u'0')));
            ins.Lier(10, u"Remarque sur la ligne %1"_s.arg(i));
            ins.Executer();
        }
        tr.Valider();
        return c;
    }();
    return chemin;
}

void ChargerDataSet(benchmark::State &state)
{
    TQELDataBase base;
    base.SetDatabaseName(Fichier());
    TQELMoteurSQLite moteur;
    moteur.SetSource(Fichier());
    base.SetMoteur(&moteur);
    base.Open();
    for (auto _ : state) {
        TTableBench ds;
        ds.SetDataBase(&base);
        moteur.ExecuterSQL(&ds, Requete, true, false, false, false);
        if (ds.RecordCount() != NbLignes)
            state.SkipWithError("row count");
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
// Several rounds: the first one also warms the file cache and the allocator.
BENCHMARK(ChargerDataSet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void LigneDeCommandeSqlite3(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess sqlite3;
        sqlite3.setStandardOutputFile(u"/dev/null"_s);
        sqlite3.start(u"sqlite3"_s, {u"-batch"_s, Fichier(), Requete});
        if (!sqlite3.waitForFinished(-1) || sqlite3.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(LigneDeCommandeSqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Fichier();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
