// The start-up at a firm's size: the time from the program's start to its signed-in first screen, and the
// peak memory once a 500-employee dossier's dashboard is open, for the cabinets of 200 and 2,000 dossiers
// that bench_cabinet seeds (bench/cabinet/SemisCabinet.h; run it once with --qel_semer first).
//  - BM_Demarrage/N: each iteration starts this program again as the supervisor (a process of its own,
//    ExecuterSuperviseur as QELPaieSuperviseur runs it) with a launch string that signs the manager DIR
//    in on the cabinet of N dossiers ("COLLAB=", QEL_MDP, "SERVEUR=", "BASE=", "CABINET="); the client
//    component in process, the bases under the bench's names, reached with the test account (the
//    component's system account is granted the installation's own names only). The time runs from the
//    process's start to its main window shown with the general view loaded and painted (the child says so on
//    a pipe); then the child opens the 500-employee dossier's dashboard as a page of the main window (the
//    core's answers stood in for by the tests' source, as in bench_cabinet), paints it and quits. pic_Mo: the
//    child's peak resident memory (wait4), the dashboard open; min_ms and mediane_ms: the starts' own.
// The first screen is the general view on "Mon portefeuille", as the program opens it: the manager's
// portfolio holds a tenth of the cabinet's dossiers (20 at 200, 200 at 2,000).
// Release (MariaDB on cores 6,7, the bench and its children on 4,5, load 15 to 16 on 8 cores;
// bench/comparer.py -n 3 alternating the sizes, each run the mean of 7 starts; min / median): 200
// dossiers 1,070 / 1,083 ms, 2,000 dossiers 1,268 / 1,462 ms (1.19x / 1.35x for ten times the
// dossiers); a lone run right after: 1,333 ms at 200 and 1,045 ms at 2,000 (the load moves more than the
// size). Peak memory with the dashboard open 115.9 to 116.0 MiB at both sizes.
// Earlier, in the Debug bench tree (the project's code at -O0, Qt's and the system's libraries as
// installed; load 27 to 32; the same runs):
//   start to first screen: 200 dossiers 1,248 / 1,555 ms, 2,000 dossiers 1,533 / 1,612 ms (1.23x /
//   1.04x for ten times the dossiers); peak memory with the dashboard open 116.7 to 117.1 MiB at both
//   sizes: no growth to measure.
//   Statements a start (the server's Questions counter): 101 at 200, 281 at 2,000: the 180 more are the
//   client component's one statement for each dossier of the portfolio it lists (its cabinet's row),
//   so the growth is linear in the portfolio, not worse; the rest is fixed. Where a start's CPU goes
//   (perf on the Debug tree, the child): the component checking the manager's password (libsodium's password
//   hash, 37 %, a deliberate cost), the kernel (24 %: the process's mapping and first touches of its memory),
//   the dynamic loader (10 %), the C library (9 %), Qt and the project's code the rest; the remainder of the
//   wall time waits on the server.
// Run (Release, on the private server, offscreen):
//   eval "$(bash scripts/mariadb-test-server start)"
//   cmake --build build-bench --target bench_cabinet bench_demarrage
//   QT_QPA_PLATFORM=offscreen build-bench/bench/cabinet/bench_cabinet --qel_semer
//   taskset -acp 6,7 $(cat $QEL_TEST_MYSQL_DIR/pid)
//   QT_QPA_PLATFORM=offscreen taskset -c 4,5 python3 bench/comparer.py -n 3 benchmark
//       build-bench/bench/cabinet/bench_demarrage BM_Demarrage/2000 BM_Demarrage/200
//   bash scripts/mariadb-test-server stop
#include "app/Demarrage.h"
#include "app/Programme.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "base/Hooks.h"
#include "bench/ServeurBench.h"
#include "bench/cabinet/BasesCabinet.h"
#include "bench/cabinet/SemisCabinet.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "platform/dotnet/Right.h"
#include "suite/client/CompteSysteme.h"
#include "tests/app/windows/Fixtures.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/support/CheminsEssai.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char **environ;

using namespace Qt::StringLiterals;

namespace {

// The child's side: the program itself, told where to say that its first screen is shown.
constexpr const char *VariableEnfant = "QEL_BENCH_DEMARRAGE_TUBE";

using BasesCabinet::OuvrirPaie;
using BasesCabinet::Serveur;

// Once the main window shows: the first screen painted and told on the pipe, then the 500-employee
// dossier's dashboard opened as a page, painted, and the program ended.
void ApresFenetre(QWidget *Fenetre, int Tube)
{
    QCoreApplication::processEvents();
    const char vue[] = "vue\n";
    if (write(Tube, vue, sizeof vue - 1) < 0)
        std::perror("write");
    close(Tube);
    auto *principale = qobject_cast<TFormSuperviseurCabinet *>(Fenetre);
    if (!principale) {
        std::fprintf(stderr, "the main window is not the supervisor's\n");
        std::exit(4);
    }
    static std::unique_ptr<TQELPaieDatabase> paie, commune;
    static TSourceTableauBordEssai source;
    paie = OuvrirPaie(SemisCabinet::PrefixeDossiers + SemisCabinet::CodeDossierPaie, u"DB_PAIE.STRUCT"_s);
    commune = OuvrirPaie(SemisCabinet::BaseCommune, u"DB_C_PAIEQEL.STRUCT"_s);
    source.Base = paie->Base();
    source.Commune = commune->Base();
    auto *frame = new TFrameSuperviseurDossier(source, TFormSuperviseurCabinet::RacineBaseRegistre,
                                               SemisCabinet::CodeDossierPaie);
    QTabWidget *pages = principale->PageControlVues();
    pages->setCurrentIndex(pages->addTab(frame, SemisCabinet::CodeDossierPaie));
    frame->ChargerGrilles();
    frame->AfficherFrameColonneTrie();
    QCoreApplication::processEvents();
    if (frame->GrilleSalaries()->NbLignesAffichees() <= SemisCabinet::NbSalaries) {
        std::fprintf(stderr, "the dashboard shows %d rows\n", frame->GrilleSalaries()->NbLignesAffichees());
        std::exit(4);
    }
    // Past the measures: the process ends at once (what closing the window records is no part of them).
    QTimer::singleShot(0, [] { std::_Exit(0); });
}

int Enfant(int argc, char **argv, int Tube)
{
    return ExecuterSuperviseur(argc, argv, [Tube] {
        // No one answers a message in this run: one that shows ends it, its text said.
        const auto fin = [](const QString &Texte) {
            std::fprintf(stderr, "message: %s\n", qUtf8Printable(Texte));
            std::_Exit(4);
        };
        Hooks::DefinirMessageOK([fin](const QString &Texte, TMsgDlgType) { fin(Texte); });
        Hooks::DefinirQuestion([fin](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) -> int {
            fin(Texte);
            return 0;
        });
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
        const int n = qEnvironmentVariableIntValue("QEL_BENCH_DEMARRAGE_N");
        TServeurQELPaie &serveur = *GetServeurQELPaie();
        serveur.NomsBases() = {SemisCabinet::BaseSuperviseur(n), SemisCabinet::BaseCommune,
                               SemisCabinet::PrefixeDossiers, u"dsn_"_s};
        // The bench's bases are the test account's: the component's system account is granted the
        // installation's own names only.
        const TMariaDBParametres p = Serveur();
        const auto cnx = TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port,
                                                                p.Utilisateur, p.MotDePasse);
        serveur.DefinirServeurs(cnx, cnx);
        DefinirSuiteFenetre([Tube](QWidget *Fenetre) { ApresFenetre(Fenetre, Tube); });
    });
}

// --- the parent's side ---------------------------------------------------------------------------

// The installation every child reads: the system account file of the client component, the
// configuration file, both in a folder kept for the run.
struct TInstallation
{
    TInstallation()
    {
        ServeurBench::Exiger();
        const TMariaDBParametres p = Serveur();
        CompteSysteme::Ecrire(Dossier.filePath(u"compte.conf"_s), {p.Utilisateur, p.MotDePasse, {}});
        QFile config(Dossier.filePath(u"QELPaieSuperviseur.Config"_s));
        config.open(QIODevice::WriteOnly);
        config.write("REPBMP=bmp\nREPETAT=etats\nREPCOMMUN=" + CheminEssai("COMMON_DIR").toUtf8() +
                     "\nREPEXE=exe\n");
        config.close();
    }
    QTemporaryDir Dossier;
};

void BM_Demarrage(benchmark::State &State)
{
    static TInstallation installation;
    const int n = int(State.range(0));
    const TMariaDBParametres p = Serveur();
    const std::vector<std::string> arguments = {
        "/proc/self/exe",
        "COLLAB=" + SemisCabinet::Directeur.toStdString(),
        QStringLiteral("SERVEUR=%1:%2").arg(p.Hote).arg(p.Port == 0 ? 3306 : p.Port).toStdString(),
        "BASE=" + SemisCabinet::BaseClient(n).toStdString(),
        "CABINET=" + SemisCabinet::Cabinet.toStdString(),
        "FICHIER_CONFIG=" + installation.Dossier.filePath(u"QELPaieSuperviseur.Config"_s).toStdString()};
    double pic = 0;
    std::vector<double> durees;
    for (auto _ : State) {
        int tube[2];
        if (pipe(tube) != 0) {
            State.SkipWithError("pipe");
            return;
        }
        std::vector<std::string> env;
        for (char **e = environ; *e; ++e)
            env.emplace_back(*e);
        env.push_back(std::string(VariableEnfant) + "=" + std::to_string(tube[1]));
        env.push_back("QEL_BENCH_DEMARRAGE_N=" + std::to_string(n));
        env.push_back("QEL_VEYCLIENT_CONFIG=" +
                      installation.Dossier.filePath(u"compte.conf"_s).toStdString());
        env.push_back("QEL_VEYCLIENT_SERVICE=interne");
        env.push_back("QEL_MDP=" + SemisCabinet::MotDePasseDirecteur.toStdString());
        std::vector<char *> argv, envp;
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);
        const auto debut = std::chrono::steady_clock::now();
        pid_t enfant = 0;
        if (posix_spawn(&enfant, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
            State.SkipWithError("posix_spawn");
            return;
        }
        close(tube[1]);
        char ligne[8] = {};
        const ssize_t lu = read(tube[0], ligne, sizeof ligne - 1);
        const auto fin = std::chrono::steady_clock::now();
        close(tube[0]);
        int statut = 0;
        rusage u{};
        wait4(enfant, &statut, 0, &u);
        if (lu <= 0 || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
            State.SkipWithError("the program did not show its first screen and end well");
            return;
        }
        const double duree = std::chrono::duration<double>(fin - debut).count();
        State.SetIterationTime(duree);
        durees.push_back(duree * 1000.0);
        pic = std::max(pic, double(u.ru_maxrss) / 1024.0);
    }
    State.counters["pic_Mo"] = pic;
    // The starts' own spread: the fastest and the middle one.
    std::sort(durees.begin(), durees.end());
    if (!durees.empty()) {
        State.counters["min_ms"] = durees.front();
        State.counters["mediane_ms"] = durees[durees.size() / 2];
    }
}

} // namespace

BENCHMARK(BM_Demarrage)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

int main(int argc, char **argv)
{
    if (const QByteArray tube = qgetenv(VariableEnfant); !tube.isEmpty()) {
        qunsetenv(VariableEnfant);
        return Enfant(argc, argv, tube.toInt());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
