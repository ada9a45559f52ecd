// Translating statements of N date functions, N columns of a CREATE TABLE and N aliased columns:
// each step reads the statement once, so the time per element stays flat as N grows.
#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"

#include <benchmark/benchmark.h>

#include <QStringList>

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

} // namespace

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
BENCHMARK_MAIN();
