#pragma once

// The first run of a report in its process against the second, as a user meets them: the first report
// of a session pays whatever is made or read once (the session's first large statements, the layout's
// fonts, the PDF writer) on top of the report itself.
#include "bench/VerificationBench.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>

namespace PremiereEditionBench {

// Runs Executer twice in a row on the same sessions, one iteration, its time the first run's (register
// with ->Iterations(1)->UseManualTime()); counters premier_ms, second_ms and premier_sur_second. Only
// meaningful as the process's first benchmark (--benchmark_filter naming it alone): the benchmarks run
// before it pay the first run's costs. In check mode it runs nothing: the report's PDF case checks the
// same report against its peer.
inline void Mesurer(benchmark::State &State, const std::function<void()> &Executer)
{
    if (!VerificationBench::Mesurer(State))
        return;
    double premier = 0;
    double second = 0;
    for (auto _ : State) {
        QElapsedTimer chrono;
        chrono.start();
        Executer();
        premier = double(chrono.nsecsElapsed()) / 1e9;
        chrono.restart();
        Executer();
        second = double(chrono.nsecsElapsed()) / 1e9;
        State.SetIterationTime(premier);
    }
    State.counters["premier_ms"] = premier * 1000;
    State.counters["second_ms"] = second * 1000;
    State.counters["premier_sur_second"] = second > 0 ? premier / second : 0;
}

} // namespace PremiereEditionBench
