// The payroll-variables module against a plain read: the variables of N contracts over 12 months
// (five codes each, 60 rows per contract), resolved through the module (the year's rows read by one
// query and each appended to its month's dossier-level table, then every contract's every code looked
// up through the layers), against the same rows read by the same query into a dataset. The module's
// cost should stay within twice the read and grow linearly with the contracts (250, 500, 1,000).
// The two sides do the same work, warm against warm: the same query (its filter on CTT_ID, which the
// server answers by scanning the table at every size, see below), both read every value of the same
// rows and reach the same total (checked once before timing), the server's pages already in memory
// from the seed. The module's side also pays what any use of it pays: a new module, its rubriques and
// the variables' versions read (BM_Creation: 0.6 ms).
// Both sides run with the program's heap setting: main() below calls ReglerAllocateur() first, as the
// program's main does (and bench/cabinet), so that memory a module frees stays with the process.
// On the quiet machine after this version's merge (load average about 1, nothing else running, the
// command below, -n 4): 250: 13.7 / 15.4 ms against 10.6 / 10.6 ms, 1.29x / 1.45x; 500: 21.3 / 26.5
// against 15.4 / 19.9, 1.38x / 1.33x; 1000: 40.3 / 44.9 against 23.8 / 24.3, 1.69x / 1.85x: within
// twice the read at every size (the version before: 1.85x / 1.84x, 2.12x / 2.50x, 2.13x-2.75x /
// 2.74x-2.91x on the same quiet machine, without the heap setting).
// Figures, Release, the command below (-n 4), the two sides alternated, on 8 cores shared with other
// helpers' builds, the server on the same machine, not pinned apart; load average (1 min) at each size:
//   contracts  load  BM_Module min / median   BM_LectureDirecte min / median   ratio min / median
//   250        4.1    17.1 / 17.8 ms           14.1 / 14.7 ms                  1.21x / 1.21x
//   500        6.7    28.2 / 32.4 ms           21.4 / 24.7 ms                  1.32x / 1.31x
//   1000       7.9    33.2 / 42.7 ms           23.2 / 24.4 ms                  1.43x / 1.75x
// Another run just before, at load 6.7 to 5.8: 1.27x / 1.04x, 1.70x / 1.45x, 1.64x / 1.29x; at load
// 12 to 15, before the last step (the row after the last one found, tried first): 1.42x / 1.52x,
// 1.26x / 1.22x, 1.61x / 1.45x. From run to run the ratios move by 0.3x and more.
// This version's module against the one before it, the same bench and heap setting, the two binaries
// alternated in the same load (each run `bench_documents --benchmark_filter=^BM_Module/N$`, its real
// and CPU time, -n 4, load 6 to 5), new / old:
//   250: real 13.5 / 16.6 ms min, 14.0 / 19.2 median; CPU 5.3 / 8.8 ms min (0.81x / 0.73x real)
//   500: real 21.8 / 35.2 ms min, 25.9 / 38.4 median; CPU 13.4 / 21.6 ms min (0.62x / 0.67x)
//   1000: real 50.1 / 72.6 ms min, 52.0 / 75.1 median; CPU 31.5 / 56.3 ms min (0.69x / 0.69x)
// (At load 13, before the last step: 0.76x / 0.71x, 0.64x / 0.59x, 0.49x / 0.67x; CPU at 1,000
// 24.7 against 63.8 ms.)
// The version before, on the quiet machine (load about 1, -n 4): 250: 1.85x / 1.84x; 500: 2.12x /
// 2.50x; 1000: 2.13x / 2.74x and 2.75x / 2.91x; with the heap setting on both sides 1.97x / 1.96x,
// 1.94x / 1.92x, 3.03x / 2.51x. At load 8 to 19 it had measured 1.47x-2.58x at 1000: under load the
// read, whose rows wait on the server, slows more than the module, which is the client's own work,
// so the quiet machine's ratio is the one to hold to, and this version's is still to be taken: at
// load 4 to 8 it is within 2x at every size, with 1.75x the nearest (the median at 1,000).
// What changed: a lookup reads only the columns its row holds (a row holds a few of sixty), the
// rows' keys are numbers (the regularisation period as its rank among the month's), the year's rows
// are read in place from the query's records (TField::StoredValue: no variant made and freed per
// value), each period text is read as a month once and each month's index sized once for its rows,
// and a lookup tries the row after the last one found before the index.
// Growth: the module's two stages apart (BM_Copie: a query's rows already read copied into a new
// module; BM_Consultations: the 60 lookups a contract over a module filled once), CPU median at load
// 12.6: copy 1.34 / 3.23 / 4.66 ms, lookups 1.65 / 4.54 / 7.32 ms at 250 / 500 / 1,000 (with the
// last step, at load 4 and alternated with the step before: lookups 1.23 / 2.54 / 6.4 to 6.9 ms
// against 1.31 / 2.69 / 7.4 at best; these two move by a third from run to run). Both grow
// linearly from 500 to 1,000: no index is rebuilt as it fills (Reserver is under 0.3 % of the
// module's time), the vectors are sized before the copy. The lookups cost more a row from 250 to 500,
// where a month's rows (about 90 bytes each, 110 KB a month at 250) stop staying in the core's cache.
// What grows faster than the contracts from 500 to 1,000 is common to both sides: the query's rows
// loaded into the dataset (TQELMoteurMySQL::CopierLignes, 3 times the CPU for twice the rows under
// load; about 5 MB of records at 1,000) and the server, whose plan is the same at every size: a scan
// of the whole table (EXPLAIN: type ALL, the key on CTT_ID left aside), 60,000 rows read whatever N.
// What remains (perf record --call-graph dwarf, 1000 contracts, before the last step): half of the
// module's CPU is the query's load into the dataset, the same as the read's; then the lookups (26 %:
// the hash's slot and then its row, each a cache miss, 11 %; the general layer's record copied into
// each result, 7 %; the row's columns, 6 %), the copy (19 %, of which appending rows to the month's
// hash 9 %) and freeing the module (3 %).
// Peak memory (/usr/bin/time -v, one process a side, 1000 contracts, the seed included): 30.5 MB
// against 30.6 MB (the version before: 31.9 MB).
// Run on the private server, in Release (a Debug build's figures say nothing of the module's speed):
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_documents
//   for n in 250 500 1000; do nice -n -5 python3 bench/comparer.py -n 4 benchmark
//     build-bench/bench/documents/bench_documents BM_Module/$n BM_LectureDirecte/$n; done
//   build-bench/bench/documents/bench_documents --benchmark_filter='BM_(Copie|Consultations)'
//     --benchmark_repetitions=4 --benchmark_report_aggregates_only=true
//   scripts/mariadb-test-server stop

#include "base/Demarrage.h"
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
#include "tests/support/CheminsEssai.h"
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
        s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/DB_C_PAIEQEL.STRUCT"_s);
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
                                                 p.MotDePasse, CheminEssai("COMMON_DIR") + u"/base"_s,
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

std::unique_ptr<TQELQuery> RequeteModule(int N)
{
    return RequeteDocuments::Ouvrir(Donnees().base.get(),
                                    u"SELECT CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR AS VAR_R_BASE_SAL "
                                    "FROM VARIABLE_DOSSIER WHERE CTT_ID <= :N"_s,
                                    {{u"N"_s, N}});
}

// Every contract's codes resolved in layers, month by month.
double Consulter(TQelModuleInfosVariables &Module, int N)
{
    double total = 0;
    for (int mois = 1; mois <= 12; ++mois)
        for (int c = 1; c <= N; ++c)
            for (int code : Codes)
                total += Module.InfosVariableActiviteHorsRegul(code, 2024, mois, c, false, 0, QString())
                             .Montants[1]
                             .ToDouble();
    return total;
}

// Through the module: the year's rows in one query, each to its month, then the lookups.
double Module(int N)
{
    TQelModuleInfosVariables module(Donnees().base.get());
    auto q = RequeteModule(N);
    module.AjouterVariablesActivitePeriodes(q.get(), u"VAR_PERIODE"_s);
    return Consulter(module, N);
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

// The module's own two stages apart, to see how each grows with the contracts: the rows of a query
// already read copied into a new module, and the lookups over a module filled once.
void BM_Copie(benchmark::State &state)
{
    const int n = int(state.range(0));
    auto q = RequeteModule(n);
    for (auto _ : state) {
        TQelModuleInfosVariables module(Donnees().base.get());
        module.AjouterVariablesActivitePeriodes(q.get(), u"VAR_PERIODE"_s);
        benchmark::DoNotOptimize(module.NbMoisCharges());
    }
    state.SetItemsProcessed(state.iterations() * n * 12 * int(std::size(Codes)));
}

void BM_Consultations(benchmark::State &state)
{
    const int n = int(state.range(0));
    TQelModuleInfosVariables module(Donnees().base.get());
    module.AjouterVariablesActivitePeriodes(RequeteModule(n).get(), u"VAR_PERIODE"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(Consulter(module, n));
    state.SetItemsProcessed(state.iterations() * n * 12 * int(std::size(Codes)));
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
BENCHMARK(BM_Copie)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Consultations)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    // The heap as the program sets it (its main does this first), for both sides alike.
    ReglerAllocateur();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
