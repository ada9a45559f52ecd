// The payroll-variables module against a plain read: the variables of N contracts over 12 months
// (five codes each, 60 rows per contract), resolved through the module (each month's rows appended to
// its dossier-level table, then every contract's every code looked up through the layers), against
// the same rows read by one query into a dataset. The module's cost should stay within twice the read
// and grow linearly with the contracts (250, 500, 1,000).
// The two sides do the same work, warm against warm: both filters use an index (the read's on the
// contract, the module's month queries on month and contract), both read every value of the same rows
// and reach the same total (checked once before timing), the server's pages already in memory from
// the seed. The module's side also pays what any use of it pays: a new module, its reference tables
// and the variables' versions read, then a query a month.
// Figures, Release, the command below (-n 4), the two sides alternated, on 8 cores shared with other
// helpers' builds, the server on the same machine, not pinned apart; load average (1 min) at each size:
//   contracts  load  BM_Module min / median   BM_LectureDirecte min / median   ratio min / median
//   250        11.1   35.5 /  41.9 ms          13.3 / 15.8 ms                  2.67x / 2.66x
//   500        10.3   73.2 /  91.5 ms          16.9 / 30.2 ms                  4.34x / 3.03x
//   1000        8.3  154.3 / 226.8 ms          36.7 / 55.4 ms                  4.21x / 4.09x
// An earlier run at load 15 to 19 gave 2.67x / 2.30x, 3.61x / 4.52x and 3.37x / 3.53x. The module
// as it was before reading the versions once and keeping each month's general layer, in this same
// fair bench at 1000 contracts and load 9: 181.4 / 189.1 ms against 25.3 / 28.2 ms, 7.18x / 6.70x.
// Not yet within 2x. A profile of BM_Module/1000 (210 ms a run, 97 ms of it the client's CPU): each
// row's TLigneDossier built and inserted into the month's ordered map, the lookups' map searches and
// the column reads of LireVariableDossier; the rest waits on the server's 19 queries, 12 of them the
// month rows the caller reads. Why the earlier figures differed: the first note's 1.66-2.07x came
// from this header's old command, built without a build type (no optimisation, which slows the read's
// loop as much as the module); the 6.1-7.7x from Release against a read that scanned the
// whole table for want of an index on its filter, while the module's month queries had theirs.
// Run on the private server, in Release (a Debug build's figures say nothing of the module's speed):
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_documents
//   for n in 250 500 1000; do nice -n -5 bench/comparer.py -n 4 benchmark
//     build-bench/bench/documents/bench_documents BM_Module/$n BM_LectureDirecte/$n; done
//   scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/InfosVariable.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Base = u"qel_bench_documents"_s;
constexpr int NbContratsMax = 1000;
const int Codes[] = {100, 150, 1200, 2000, 2500};

// One schema with the common payroll base's tables, the demo's reference data and the dossier's
// entered variables of NbContratsMax contracts over 2024.
struct TDonnees
{
    TDonnees()
    {
        ServeurBench::Exiger();
        TMariaDBConnexion cnx;
        cnx.Connecter(ServeurBench::Parametres());
        cnx.Executer(u"DROP DATABASE IF EXISTS qel_bench_documents; CREATE DATABASE qel_bench_documents "
                     "CHARACTER SET utf8mb4; USE qel_bench_documents"_s);
        cnx.ChangerBase(Base);
        TStructureBase s;
        s.ChargerFichier(QStringLiteral(QEL_COMMON_DIR) + u"/base/DB_C_PAIEQEL.STRUCT"_s);
        for (const QString &i : BaseClient::InstructionsCreation(s))
            cnx.Executer(i);
        DocumentsDemo::PeuplerCommune(cnx);
        cnx.Executer(
            u"CREATE TABLE VARIABLE_DOSSIER (VAR_ID INT AUTO_INCREMENT PRIMARY KEY, CTT_ID BIGINT, "
            "VAR_PERIODE VARCHAR(6), VAR_I_CODE INT, VAR_R_VALEUR DOUBLE, KEY (VAR_PERIODE, CTT_ID), "
            "KEY (CTT_ID))"_s);
        for (int mois = 1; mois <= 12; ++mois)
            for (int code : Codes)
                cnx.Executer(u"INSERT INTO VARIABLE_DOSSIER (CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR) "
                             "SELECT seq, '2024%1', %2, seq * 1.5 + %2 FROM seq_1_to_%3"_s
                                 .arg(mois, 2, 10, QLatin1Char('0'))
                                 .arg(code)
                                 .arg(NbContratsMax));
        const TMariaDBParametres p = ServeurBench::Parametres();
        base.reset(QELBdd::CreerConnexionMariaDB(Base, p.Hote, QString::number(p.Port), p.Utilisateur,
                                                 p.MotDePasse, QStringLiteral(QEL_COMMON_DIR) + u"/base"_s,
                                                 u"DB_C_PAIEQEL.STRUCT"_s, false));
        base->SetDatabaseName(Base);
        base->Open();
    }
    std::unique_ptr<TQELDataBase> base;
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// The same rows by one query into a dataset, every value read.
double LectureDirecte(int N)
{
    auto q = RequeteDocuments::Ouvrir(
        Donnees().base.get(),
        u"SELECT CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR FROM VARIABLE_DOSSIER WHERE CTT_ID <= :N"_s,
        {{u"N"_s, N}});
    double total = 0;
    TField *v = q->FieldByName(u"VAR_R_VALEUR"_s);
    for (q->First(); !q->Eof(); q->Next())
        total += v->AsFloat();
    return total;
}

// Through the module: the year's rows in one query, each to its month, then every contract's codes
// resolved in layers, month by month.
double Module(int N)
{
    TQelModuleInfosVariables module(Donnees().base.get());
    auto q =
        RequeteDocuments::Ouvrir(Donnees().base.get(),
                                 u"SELECT CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR AS VAR_R_BASE_SAL "
                                 "FROM VARIABLE_DOSSIER WHERE CTT_ID <= :N"_s,
                                 {{u"N"_s, N}});
    module.AjouterVariablesActivitePeriodes(q.get(), u"VAR_PERIODE"_s);
    double total = 0;
    for (int mois = 1; mois <= 12; ++mois)
        for (int c = 1; c <= N; ++c)
            for (int code : Codes)
                total += module.InfosVariableActiviteHorsRegul(code, 2024, mois, c, false, 0, QString())
                             .Montants[1]
                             .ToDouble();
    return total;
}

void Mesurer(benchmark::State &state, double (*Cote)(int))
{
    const int n = int(state.range(0));
    // Both sides reach the same figure, or the comparison says nothing.
    if (std::abs(LectureDirecte(n) - Module(n)) > 0.005) {
        state.SkipWithError("the module and the read disagree");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Cote(n));
    state.SetItemsProcessed(state.iterations() * n * 12 * int(std::size(Codes)));
}

void BM_LectureDirecte(benchmark::State &state)
{
    Mesurer(state, LectureDirecte);
}

void BM_Module(benchmark::State &state)
{
    Mesurer(state, Module);
}

// What any use of the module pays whatever the dossier's size: its creation and its reference
// tables, and a first lookup (the variables' versions and the month's general layer).
void BM_Creation(benchmark::State &state)
{
    for (auto _ : state) {
        TQelModuleInfosVariables module(Donnees().base.get());
        benchmark::DoNotOptimize(module.InfosVariableActiviteHorsRegul(100, 2024, 1, 1, false, 0, QString()));
    }
}

} // namespace

BENCHMARK(BM_Creation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LectureDirecte)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Module)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
