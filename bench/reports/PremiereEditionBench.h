#pragma once

// The first run of a report in its process against the second, as a user meets them: the first report
// of a session pays whatever is made or read once (the session's first large statements, the layout's
// fonts, the PDF writer) on top of the report itself.
#include "base/Demarrage.h"
#include "bench/VerificationBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontDatabase>

#include <benchmark/benchmark.h>

#include <functional>

namespace PremiereEditionBench {

// Runs Executer twice in a row on the same sessions, one iteration, its time the first run's (register
// with ->Iterations(1)->UseManualTime()); counters premier_ms, second_ms and premier_sur_second. Only
// meaningful as the process's first benchmark (--benchmark_filter naming it alone): the benchmarks run
// before it pay the first run's costs. In check mode it runs nothing: the report's PDF case checks the
// same report against its peer.
// The session is the program's once its dossier is open: its start has read the font database (the
// default face chosen among the installed ones), and the opening grows the heap ahead from the event
// loop (PrechaufferTas), which a user's way to the report's menu and dialog leaves time for; the first
// run starts once that warm-up has ended (untimed, as the opening).
inline void Mesurer(benchmark::State &State, const std::function<void()> &Executer)
{
    if (!VerificationBench::Mesurer(State))
        return;
    QFontDatabase::families();
    PrechaufferTas();
    while (PrechauffageTasEnCours())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
