// The DSN identity import at 10,000, 50,000 and 100,000 employees of one establishment (one contract
// and one base pay element each), in one run on the private server:
//  (a) BM_ImportFichier: the file read into the six memory tables (TImportFichierDSN);
//  (b) BM_EnregistrementBase: those tables written into an empty dossier payroll base
//      (TEnregistrementImportDSN), then the same file written again over what it wrote (every row
//      found and updated, the window's second import).
// The import used to look every block's row up by scanning the tables, and every employee up by a
// query that read the base's whole employee table: 20,000 employees took 42 s and 100,000 did not end
// in ten minutes. The aim is linear growth: the time per employee (counter "s_par_salarie") stays
// flat from 10,000 to 100,000.
// Measured (Debug build as scripts/test makes it, shared 8-core machine with a load average of 30 to
// 40, one run; time of the process's CPU, then wall time):
//   (a) 10,000: 1.80 s (8.5 s); 50,000: 8.45 s (41.1 s); 100,000: 17.4 s (73.7 s); per employee 180,
//       169 and 174 us of CPU: flat (an earlier run on the same machine gave 127, 154 and 183 us).
//   (b) 10,000: 21.2 s (51.6 s); 50,000: 119 s (271 s); 100,000: 217 s (437 s); per employee 2.12,
//       2.39 and 2.17 ms of CPU, 5.2, 5.4 and 4.4 ms of wall time: flat. Most of it is the statements'
//       round trips to the server, one lookup and one write per row of each table.
// Release (build-bench, load average 5 to 10 on 8 cores, one run): (a) 1.66 s, 9.50 s, 13.6 s of wall
//   time, 161, 184 and 129 us of CPU per employee; (b) 21.1 s, 130 s, 270 s, 1.23, 1.53 and 1.56 ms of
//   CPU per employee (2.1, 2.6 and 2.7 ms of wall time): flat from 50,000 to 100,000, a quarter more
//   from 10,000 to 50,000 as the base's indexes outgrow the server's first pages; the round trips
//   still weigh most, so Release gains little over Debug in (b).
// A profile of (a) at 100,000 (perf) shows allocation and copying of the file's texts on top, no
// lookup.
// Run:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -B build && cmake --build build --target bench_dsn_import
//   build/bench/dsn/bench_dsn_import; scripts/mariadb-test-server stop
//   (Release: the same with -DCMAKE_BUILD_TYPE=Release -B build-bench.)

#include "base/DateSerial.h"
#include "bench/ServeurBench.h"
#include "core/QELPaieDatabase.h"
#include "dsn/import/EnregistrementImportDSN.h"
#include "dsn/import/ImportFichierDSN.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const int Tailles[] = {10000, 50000, 100000};

// A monthly declaration of February 2024: one company, one establishment, N employees, each with one
// contract, one payment and one base pay element.
QString Fichier(const QTemporaryDir &Dossier, int N)
{
    const QString chemin = Dossier.filePath(u"import-%1.dsn"_s.arg(N));
    if (QFile::exists(chemin))
        return chemin;
    QStringList l{
        u"S10.G00.00.001,'LOGICIEL'"_s, u"S10.G00.01.001,'123456789'"_s, u"S20.G00.05.001,'01'"_s,
        u"S20.G00.05.005,'01022024'"_s, u"S20.G00.05.007,'05032024'"_s,  u"S21.G00.06.001,'987654321'"_s,
        u"S21.G00.06.002,'00011'"_s,    u"S21.G00.11.001,'00011'"_s,     u"S21.G00.11.022,'1505'"_s};
    for (int i = 0; i < N; ++i) {
        const QString nir = u"1800175%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        const QString numero = u"C%1"_s.arg(i);
        l << u"S21.G00.30.001,'%1'"_s.arg(nir) << u"S21.G00.30.002,'NOM%1'"_s.arg(i)
          << u"S21.G00.30.004,'Prénom'"_s << u"S21.G00.30.006,'17011980'"_s
          << u"S21.G00.30.019,'%1'"_s.arg(i, 6, 10, QLatin1Char('0')) << u"S21.G00.40.001,'01012020'"_s
          << u"S21.G00.40.007,'01'"_s << u"S21.G00.40.009,'%1'"_s.arg(numero)
          << u"S21.G00.50.001,'29022024'"_s << u"S21.G00.51.001,'01022024'"_s
          << u"S21.G00.51.002,'29022024'"_s << u"S21.G00.51.010,'%1'"_s.arg(numero)
          << u"S21.G00.51.011,'002'"_s << u"S21.G00.51.013,'2500.00'"_s;
    }
    l << u"S90.G00.90.001,'%1'"_s.arg(l.size() + 2) << u"S90.G00.90.002,'1'"_s;
    QFile f(chemin);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write((l.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    return chemin;
}

struct TEssai
{
    TEssai() { ServeurBench::Exiger(); }
    QTemporaryDir Dossier;
};

TEssai &Essai()
{
    static TEssai essai;
    return essai;
}

void Compteurs(benchmark::State &State, int N)
{
    State.counters["salaries"] = N;
    State.counters["s_par_salarie"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ImportFichier(benchmark::State &State)
{
    const int n = int(State.range(0));
    const QString fichier = Fichier(Essai().Dossier, n);
    TImportFichierDSN import;
    for (auto _ : State) {
        import.Raz();
        import.ImporterFichier(fichier, 0);
        if (import.TableKbmSALARIE->RecordCount() != n || import.TableKbmREMUNERATION->RecordCount() != n)
            State.SkipWithError("rows missing");
    }
    Compteurs(State, n);
}

void BM_EnregistrementBase(benchmark::State &State)
{
    const int n = int(State.range(0));
    TImportFichierDSN import;
    import.ImporterFichier(Fichier(Essai().Dossier, n), 0);
    TDataSet &e = *import.TableKbmETABLISSEMENT;
    e.First();
    e.Edit();
    e.FieldByName(u"ETA_CODE"_s)->SetAsString(u"E1"_s);
    e.FieldByName(u"ETA_RS"_s)->SetAsString(u"Société"_s);
    e.FieldByName(u"ETA_IMPORTER"_s)->SetAsBoolean(true);
    e.Post();
    for (auto _ : State) {
        State.PauseTiming();
        auto paie = std::make_unique<ServeurMariaDB::BaseTemporaire>();
        BasesSuperviseur::CreerTables(*paie, u"DB_PAIE.STRUCT"_s);
        TQELPaieDossier base(u"T"_s, paie->Nom(), BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                             BasesSuperviseur::Connexion(*paie));
        State.ResumeTiming();
        for (int fois = 0; fois < 2; ++fois)
            TEnregistrementImportDSN(base, import, 1, u"00011"_s, DateSerial::EncodeDate(2024, 2, 1))
                .EnregistrerDonnees();
        State.PauseTiming();
        if (BasesSuperviseur::Lire(*paie, u"SELECT COUNT(*) FROM SALARIE"_s).toInt() != n ||
            BasesSuperviseur::Lire(*paie, u"SELECT COUNT(*) FROM SALAIRE_DE_BASE"_s).toInt() != n)
            State.SkipWithError("rows missing or doubled");
        paie.reset();
        State.ResumeTiming();
    }
    Compteurs(State, n);
}

void Tailles_(benchmark::internal::Benchmark *B)
{
    for (int n : Tailles)
        B->Arg(n);
    B->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_ImportFichier)->Apply(Tailles_);
BENCHMARK(BM_EnregistrementBase)->Apply(Tailles_);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
