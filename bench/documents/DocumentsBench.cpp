// The payroll-variables module against a plain read: the variables of N contracts over 12 months
// (five codes each, 60 rows per contract), resolved through the module (the year's rows read by one
// query and each appended to its month's dossier-level table, then every contract's every code looked
// up through the layers), against the same rows read by the same query into a dataset. The module's
// cost should stay within twice the read and grow linearly with the contracts (250, 500, 1,000).
// The two sides do the same work, warm against warm: the same query with its filter on an index, both
// read every value of the same rows and reach the same total (checked once before timing), the
// server's pages already in memory from the seed. The module's side also pays what any use of it
// pays: a new module, its rubriques and the variables' versions read (BM_Creation: 0.6 ms).
// Figures, Release, the command below (-n 4), the two sides alternated, on 8 cores shared with other
// helpers' builds, the server on the same machine, not pinned apart; load average (1 min) at each size:
//   contracts  load  BM_Module min / median   BM_LectureDirecte min / median   ratio min / median
//   250        17.2   30.1 /  37.1 ms          18.2 / 21.5 ms                  1.66x / 1.73x
//   500        15.8   45.2 /  59.7 ms          28.0 / 31.0 ms                  1.61x / 1.93x
//   1000       16.6   80.9 / 117.4 ms          55.1 / 57.8 ms                  1.47x / 2.03x
// The module grows about linearly (a little more from 500 to 1,000, see below). At this load the
// figures move from run to run: two other runs at 1,000 gave 2.27x / 1.68x (load 19) and 2.58x /
// 2.42x (load 18), so the module is about twice the read at 1,000, not clearly within it.
// On the quiet machine (load average about 1, the same command, -n 4, after the merge of this version):
// 250: 1.85x / 1.84x; 500: 2.12x / 2.50x; 1000: 2.13x / 2.74x and 2.75x / 2.91x (the read runs in
// 24 ms at 1000 instead of 55 ms under load, the module in 66-73 ms): not within 2x above 250. With the
// program's heap setting (ReglerAllocateur) on both sides: 1.97x / 1.96x, 1.94x / 1.92x, 3.03x / 2.51x.
// Peak memory (/usr/bin/time -v, one process a side, 1000 contracts, the seed included): 31.6 MB against
// 31.5 MB. Before this version, at load 8 to 11: 2.67x / 2.66x, 4.34x / 3.03x, 4.21x / 4.09x.
// What remains (perf, 1000 contracts): the module's own time is mostly fresh memory, a month's rows
// written into pages the allocator gave back to the system when the previous module was freed
// (malloc and its page faults, about 40 % of the module's CPU: with the allocator told to keep its
// memory, GLIBC_TUNABLES=glibc.malloc.trim_threshold=400000000, its CPU at 1000 falls from about
// 100 to 60 ms), then the index's searches and the dataset's reading. The module used to keep each
// month's rows in an ordered map searched twice a lookup, twelve queries a year and four reference
// tables it rarely needed.
// Run on the private server, in Release (a Debug build's figures say nothing of the module's speed):
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_documents
//   for n in 250 500 1000; do nice -n -5 python3 bench/comparer.py -n 4 benchmark
//     build-bench/bench/documents/bench_documents BM_Module/$n BM_LectureDirecte/$n; done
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
