#pragma once

// The benches' check mode, which the tests use (bench/CMakeLists.txt): with QEL_BENCH_VERIFIER set, a
// benchmark whose peer is checked before its loop stops once the check has passed, its loop run empty, so
// that the test runs the check alone and times nothing.
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace VerificationBench {

inline bool Seule()
{
    static const bool seule = qEnvironmentVariableIsSet("QEL_BENCH_VERIFIER");
    return seule;
}

// Called once the peer's check has passed: true to go on timing; false in check mode, the loop run empty
// (the benchmark then returns).
inline bool Mesurer(benchmark::State &State)
{
    if (!Seule())
        return true;
    for (auto _ : State)
        benchmark::DoNotOptimize(State.iterations());
    return false;
}

// For a benchmark's registration, in place of MinTime(Secondes): a benchmark's own minimum time overrides
// the flag's, so in check mode, where the flag's zero runs every other benchmark once, it would still time
// its case again and again for seconds (a third of a check's run); there it runs once too.
template<int Secondes>
void DureeMinimale(benchmark::internal::Benchmark *Bench)
{
    if (Seule())
        Bench->Iterations(1);
    else
        Bench->MinTime(Secondes);
}

} // namespace VerificationBench
