// Translating statements of N date functions, N columns of a CREATE TABLE, N generated conditions and
// the aliasing of N qualified columns of a MySQL statement:
// each step reads the statement once, so the time per element stays flat as N grows.
// The program keeps freed memory in its heap (mallopt below, the same as
// GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824).
// Each iteration frees the strings of several megabytes that the steps built; with glibc's defaults
// they go back to the system and the next iteration faults them in again, page by page, and the
// larger sizes cross the allocator's thresholds: the fit then came out N log N or worse on some cases
// although the translation is linear. A program translates such a statement once, so that cost is
// the loop's, not the translation's.
// Release figures (CPU time, 1,250 / 4,096 / 16,384 / 20,000 elements, load average 3.5 on 8 cores):
//   ColonnesAliaseesMySQL 0.81 / 2.75 / 10.8 / 13.3 ms, fit 663 N ns (RMS 0 %); DateSerialMySQL 0.79 /
//   2.91 / 11.9 / 13.7 ms, 701 N (4 %); DateSerialSQLite 1.43 / 4.92 / 19.2 / 22.7 ms, 1151 N (2 %);
//   CreateTableSQLite 1.09 / 3.55 / 14.3 / 17.1 ms, 863 N (1 %); ConditionsMySQLGenerees 0.82 / 2.63 /
//   11.2 / 14.0 ms, 49 N lg N (2 %): linear, the conditions within a logarithm. Wall times move with the
//   load; the CPU column is the one to compare.
// Run: build-bench/bench/dal/bench_dal_traduction (Release build, -DQEL_BUILD_BENCH=ON).
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"
#include "tests/dal/MoteurFactice.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

QString Liste(int n, const QString &modele, const QString &separateur)
{
    QStringList elements;
    for (int i = 0; i < n; ++i)
        elements << modele.arg(i % 28 + 1);
    return elements.join(separateur);
}

void DateSerialMySQL(benchmark::State &state)
{
    const QString requete =
        u"SELECT "_s + Liste(int(state.range(0)), u"DATESERIAL(2020,1,%1)"_s, u", "_s) + u" FROM T"_s;
    for (auto _ : state) {
        QString r = requete;
        Jet2MySQL::Transformer(r);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}

void DateSerialSQLite(benchmark::State &state)
{
    const QString requete =
        u"SELECT "_s + Liste(int(state.range(0)), u"DATESERIAL(2020,1,%1)"_s, u", "_s) + u" FROM T"_s;
    for (auto _ : state) {
        QString r = requete;
        QELDialecteSQLite::AdapterRequete(r);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}

void CreateTableSQLite(benchmark::State &state)
{
    const QString requete =
        u"CREATE TABLE T ("_s + Liste(int(state.range(0)), u"C%1 TEXT(20)"_s, u", "_s) + u")"_s;
    for (auto _ : state) {
        QString r = requete;
        QELDialecteSQLite::AdapterRequete(r);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}

void ConditionsMySQLGenerees(benchmark::State &state)
{
    const QString requete =
        u"SELECT * FROM T WHERE "_s +
        Liste(int(state.range(0)), u"(A = 'O\\'Brien %1' AND B = NULL AND C = TRUE)"_s, u" OR "_s);
    for (auto _ : state) {
        QString r = requete;
        Jet2MySQL::AdapterRequeteGeneree(r);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}

// The engine's whole MySQL adaptation, whose aliasing of homonymous columns reads the statement once.
void ColonnesAliaseesMySQL(benchmark::State &state)
{
    const QString requete = u"SELECT "_s + Liste(int(state.range(0)), u"T%1.CODE"_s, u", "_s) + u" FROM T"_s;
    TMoteurFactice moteur;
    for (auto _ : state) {
        QString r = requete;
        moteur.AdapterRequeteMySQL(r, true);
        benchmark::DoNotOptimize(r);
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(ColonnesAliaseesMySQL)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DateSerialMySQL)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DateSerialSQLite)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CreateTableSQLite)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ConditionsMySQLGenerees)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
