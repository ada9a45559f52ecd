// The in-memory dataset against a plain std::vector of QVariant rows holding the same data:
// append, full scan, index build, key search and Locate on 1,000,000 records of 10 fields.
// The append machinery alone: the same prebuilt values appended as loaders copy them (Append,
// SetInsertedValue of each value, which converts it through its field, Post), against push_back of
// the same rows into a vector.
// Both sides allocate alike: the program runs itself again with glibc's huge-page setting
// (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) unless GLIBC_TUNABLES is already set. Without it the
// vector's rows are small blocks of the heap, handed back to the system between iterations and
// faulted in again page by page, while the dataset's record blocks are mapped with huge pages: the
// bench then timed page faults of the baseline more than either side's work. Memory is the growth of
// the resident set (resident_MB), which counts the dataset's own blocks as well as the heap.
// Alternate runs, minimum and median:
//   bench/comparer.py -n 5 benchmark build-release/bench/dataset/bench_dataset BM_Scan_DataSet BM_Scan_Vector
// Run: cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release, build bench_dataset, then
// build-release/bench/dataset/bench_dataset.
// Measured on a quiet machine, pinned to one core (taskset), minimum and median of 5 alternate runs:
// the scan 1.46x and 1.48x the vector (it was 1.9x: a field now reads the cursor's record itself and
// Next steps along the natural order itself while nothing watches the scan); the append machinery
// 1.83x and 1.84x (it was 5.5x, then 3.7x: no heap block per post for the error handling; a value
// already in its field's stored form is stored as a copy of itself, found with one look at its type,
// instead of through a converted copy; the fields that Append and Post check are found once).
// Later, on another machine: the scan 1.15x and 1.14x (a stored value is read back as a variant
// built in place instead of through QVariant's constructors, calls into the library: with old and new
// programs alternating, 88-90 ms became 73-74 ms), the machinery 1.78x and 1.80x (the pool
// prefetches the lines of the record after next). Runs on that machine fell into two groups, one
// about twice as slow on both sides for this memory-heavy work: the figures above are from the fast
// group; in the slow group, before these two changes, the scan gave 1.54x and 1.57x and the
// machinery 2.20x and 2.22x.
// Packed records (8 bytes a value, texts in the dataset's own cells, one byte a character when they fit
// in Latin-1): a text read now makes a QString of its cell (one allocation) where it shared a block, so
// the scan, which reads three texts a record, went from 81 / 87 ms to 126 / 126 ms (1.55x and 1.45x,
// old and new programs alternating, n=3, pinned, load average 15 to 18); Locate on a text compares in
// the cell and went from 15.4 / 17.5 ms to 9.9 / 10.3 ms (0.64x and 0.59x).

#include "bench/MemoireResidente.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>

#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <cstdlib>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int RecordCount = 1000000;
constexpr int Lookups = 1000;

using TRow = std::vector<QVariant>;

// The values of record i, in field order.
TRow Values(int i)
{
    return {QVariant(i),
            QVariant(u"C%1"_s.arg(i, 7, 10, QChar(u'0'))),
            QVariant(u"Nom "_s + QString::number(i % 1000)),
            QVariant::fromValue(Currency::FromRaw(qint64(i) * 100)),
            QVariant(i % 100),
            QVariant(i * 0.5),
            QVariant(double(40000 + i % 3650)),
            QVariant(i % 2 == 0),
            QVariant(qint64(i) * 1000),
            QVariant(u"note"_s)};
}

std::unique_ptr<TDataSet> NewDataSet()
{
    auto ds = std::make_unique<TDataSet>();
    ds->CreateField<TIntegerField>(u"ID"_s);
    ds->CreateField<TStringField>(u"CODE"_s, 10);
    ds->CreateField<TStringField>(u"NAME"_s, 30);
    ds->CreateField<TCurrencyField>(u"AMOUNT"_s);
    ds->CreateField<TSmallintField>(u"QTY"_s);
    ds->CreateField<TFloatField>(u"PRICE"_s);
    ds->CreateField<TDateField>(u"DAY"_s);
    ds->CreateField<TBooleanField>(u"FLAG"_s);
    ds->CreateField<TLargeintField>(u"BIG"_s);
    ds->CreateField<TStringField>(u"NOTE"_s, 20);
    ds->Open();
    return ds;
}

void Fill(TDataSet &ds, int count)
{
    std::vector<TField *> fields;
    for (int f = 0; f < ds.FieldCount(); ++f)
        fields.push_back(ds.Fields(f));
    for (int i = 0; i < count; ++i) {
        const TRow row = Values(i);
        ds.Append();
        for (size_t f = 0; f < fields.size(); ++f)
            fields[f]->SetValue(row[f]);
        ds.Post();
    }
}

void Fill(std::vector<TRow> &rows, int count)
{
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(Values(i));
}

// One filled dataset and one filled vector, shared by the read benchmarks.
TDataSet &SharedDataSet()
{
    static std::unique_ptr<TDataSet> ds = [] {
        auto d = NewDataSet();
        Fill(*d, RecordCount);
        return d;
    }();
    return *ds;
}

std::vector<TRow> &SharedRows()
{
    static std::vector<TRow> rows = [] {
        std::vector<TRow> r;
        Fill(r, RecordCount);
        return r;
    }();
    return rows;
}

std::vector<int> RandomIds()
{
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> dist(0, RecordCount - 1);
    std::vector<int> ids(Lookups);
    for (int &id : ids)
        id = dist(gen);
    return ids;
}

void BM_Append_DataSet(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t residentBefore = Resident();
        auto ds = NewDataSet();
        Fill(*ds, RecordCount);
        state.counters["resident_MB"] = (double(Resident()) - double(residentBefore)) / 1e6;
    }
}

void BM_Append_Vector(benchmark::State &state)
{
    for (auto _ : state) {
        const size_t residentBefore = Resident();
        std::vector<TRow> rows;
        Fill(rows, RecordCount);
        state.counters["resident_MB"] = (double(Resident()) - double(residentBefore)) / 1e6;
        benchmark::DoNotOptimize(rows.data());
    }
}

// One pass of the machinery: the dataset filled from the prebuilt rows.
std::unique_ptr<TDataSet> FillMachinery(const std::vector<TRow> &rows)
{
    auto ds = NewDataSet();
    std::vector<TField *> fields;
    for (int f = 0; f < ds->FieldCount(); ++f)
        fields.push_back(ds->Fields(f));
    for (const TRow &row : rows) {
        ds->Append();
        for (size_t f = 0; f < fields.size(); ++f)
            ds->SetInsertedValue(fields[f], row[f]);
        ds->Post();
    }
    return ds;
}

// Both machinery cases run warm: one untimed pass first, then a fixed number of passes, each freed
// untimed. (With a minimum time instead, a slow first pass could end the measure on its own, cold,
// while the other side's cold pass was left out.)
void BM_AppendMachinery_DataSet(benchmark::State &state)
{
    const std::vector<TRow> &rows = SharedRows();
    FillMachinery(rows).reset();
    for (auto _ : state) {
        auto ds = FillMachinery(rows);
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_AppendMachinery_Vector(benchmark::State &state)
{
    const std::vector<TRow> &source = SharedRows();
    auto fill = [&] {
        std::vector<TRow> rows;
        for (const TRow &row : source)
            rows.push_back(row);
        return rows;
    };
    fill() = {};
    for (auto _ : state) {
        std::vector<TRow> rows = fill();
        benchmark::DoNotOptimize(rows.data());
        state.PauseTiming();
        rows = {};
        state.ResumeTiming();
    }
}

void BM_Scan_DataSet(benchmark::State &state)
{
    TDataSet &ds = SharedDataSet();
    std::vector<TField *> fields;
    for (int f = 0; f < ds.FieldCount(); ++f)
        fields.push_back(ds.Fields(f));
    for (auto _ : state) {
        for (ds.First(); !ds.Eof(); ds.Next())
            for (TField *f : fields) {
                QVariant v = f->Value();
                benchmark::DoNotOptimize(v);
            }
    }
}

void BM_Scan_Vector(benchmark::State &state)
{
    std::vector<TRow> &rows = SharedRows();
    for (auto _ : state) {
        for (const TRow &row : rows)
            for (const QVariant &cell : row) {
                QVariant v = cell;
                benchmark::DoNotOptimize(v);
            }
    }
}

void BM_IndexBuild_DataSet(benchmark::State &state)
{
    TDataSet &ds = SharedDataSet();
    for (auto _ : state) {
        ds.AddIndex(u"BY_NAME"_s, u"NAME;ID"_s);
        state.PauseTiming();
        ds.DeleteIndex(u"BY_NAME"_s);
        state.ResumeTiming();
    }
}

void BM_IndexBuild_Vector(benchmark::State &state)
{
    std::vector<TRow> &rows = SharedRows();
    for (auto _ : state) {
        std::vector<const TRow *> order;
        order.reserve(rows.size());
        for (const TRow &r : rows)
            order.push_back(&r);
        std::sort(order.begin(), order.end(), [](const TRow *a, const TRow *b) {
            const int c = QString::compare(a->at(2).toString(), b->at(2).toString());
            return c != 0 ? c < 0 : a->at(0).toInt() < b->at(0).toInt();
        });
        benchmark::DoNotOptimize(order.data());
    }
}

void BM_FindKey_DataSet(benchmark::State &state)
{
    TDataSet &ds = SharedDataSet();
    if (ds.IndexDefs().IndexOf(u"PK"_s) < 0)
        ds.AddIndex(u"PK"_s, u"ID"_s, {ixPrimary, ixUnique});
    ds.SetIndexName(u"PK"_s);
    const std::vector<int> ids = RandomIds();
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(ds.FindKey({id}));
    state.SetItemsProcessed(state.iterations() * Lookups);
    ds.SetIndexName(QString());
}

void BM_FindKey_Vector(benchmark::State &state)
{
    // The baseline keeps its own sorted index of row pointers by ID.
    std::vector<TRow> &rows = SharedRows();
    std::vector<const TRow *> order;
    for (const TRow &r : rows)
        order.push_back(&r);
    std::sort(order.begin(), order.end(),
              [](const TRow *a, const TRow *b) { return a->at(0).toInt() < b->at(0).toInt(); });
    const std::vector<int> ids = RandomIds();
    for (auto _ : state)
        for (int id : ids) {
            auto it = std::lower_bound(order.begin(), order.end(), id,
                                       [](const TRow *r, int v) { return r->at(0).toInt() < v; });
            benchmark::DoNotOptimize(it);
        }
    state.SetItemsProcessed(state.iterations() * Lookups);
}

// Locate on a field without index: a scan, against a scan of the vector.
void BM_Locate_DataSet(benchmark::State &state)
{
    TDataSet &ds = SharedDataSet();
    int n = 0;
    for (auto _ : state) {
        const QString code = u"C%1"_s.arg((RecordCount / 2 + n++) % RecordCount, 7, 10, QChar(u'0'));
        benchmark::DoNotOptimize(ds.Locate(u"CODE"_s, code));
    }
}

void BM_Locate_Vector(benchmark::State &state)
{
    std::vector<TRow> &rows = SharedRows();
    int n = 0;
    for (auto _ : state) {
        const QString code = u"C%1"_s.arg((RecordCount / 2 + n++) % RecordCount, 7, 10, QChar(u'0'));
        auto it =
            std::find_if(rows.begin(), rows.end(), [&](const TRow &r) { return r[1].toString() == code; });
        benchmark::DoNotOptimize(it);
    }
}

} // namespace

BENCHMARK(BM_Append_DataSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append_Vector)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AppendMachinery_DataSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AppendMachinery_Vector)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Scan_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindKey_DataSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindKey_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Locate_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Vector)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (!std::getenv("GLIBC_TUNABLES")) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        execv("/proc/self/exe", argv);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
