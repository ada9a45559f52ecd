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
// MesurerToujours runs them in check mode too (a bench whose check is that both runs end without error);
// with Lectures (a counter read before and after each run, the server's pages read from disk), each run's
// difference goes into the counters lectures_premier and lectures_second.
inline void MesurerToujours(benchmark::State &State, const std::function<void()> &Executer,
                            const std::function<double()> &Lectures = {})
{
    QFontDatabase::families();
    PrechaufferTas();
    while (PrechauffageTasEnCours())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    double premier = 0;
    double second = 0;
    double lectures[3] = {};
    const auto lire = [&Lectures](double &Valeur) {
        if (Lectures)
            Valeur = Lectures();
    };
    for (auto _ : State) {
        lire(lectures[0]);
        QElapsedTimer chrono;
        chrono.start();
        Executer();
        premier = double(chrono.nsecsElapsed()) / 1e9;
        lire(lectures[1]);
        chrono.restart();
        Executer();
        second = double(chrono.nsecsElapsed()) / 1e9;
        lire(lectures[2]);
        State.SetIterationTime(premier);
    }
    if (Lectures) {
        State.counters["lectures_premier"] = lectures[1] - lectures[0];
        State.counters["lectures_second"] = lectures[2] - lectures[1];
    }
    State.counters["premier_ms"] = premier * 1000;
    State.counters["second_ms"] = second * 1000;
    State.counters["premier_sur_second"] = second > 0 ? premier / second : 0;
}

inline void Mesurer(benchmark::State &State, const std::function<void()> &Executer)
{
    if (VerificationBench::Mesurer(State))
        MesurerToujours(State, Executer);
}

} // namespace PremiereEditionBench
