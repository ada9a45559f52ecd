// Collaborators at once through the client component's service: the real qel_veyclient_service,
// started for each case on the private server with its default limits, over the cabinet of 2,000
// dossiers and 200 collaborators of bench/cabinet/SemisCabinet.h (each collaborator a portfolio of 10
// dossiers). N collaborators' programs (N = 1, 50, 200) are N processes of this program (each a
// workstation), each of its own system user when the bench runs as root (uid 62001.., as the service
// counts users by SO_PEERCRED), so that 200 of them stay within the 64 connections a user may hold;
// run as another user, the bench raises --connexions-par-utilisateur to N and says so. Each process,
// as the program does:
//  - signs in through the service (TVeyClientSuperviseur::Connecter: the component's sign-in, the
//    collaborator's database account, the store and the platform), timed on its own;
//  - then refreshes its general view a number of times on the portfolio (the main window's choice at
//    start, its 30-second timer or F5): the portfolio's dossiers listed through the service
//    (ParcourirDossiers), the view's two reads of the supervisor base (AvancementDossiers: each
//    dossier's latest current period, the sums per period) on a connection of its own, each row matched
//    to its dossier as the grid does. The refreshes are paced, each collaborator's at its own offset
//    within the interval (--qel_intervalle_ms, 2,000 ms: 200 collaborators then refresh 100 times a
//    second, the load of 3,000 on the program's 30-second timer); a loop without pause would measure
//    how many refreshes the machine holds, not how the service shares them out.
// Before timing, each process checks what it read: its portfolio has the dossiers the base gives it
// (PORTEFEUILLE), each with its progress row. Every refused sign-in, exception or wrong count is an
// error; a case with any error fails.
// Each case with N > 1 first runs one collaborator alone on the same service, then the N: the aim is
// each collaborator's p95 refresh within 3x of the lone one's p95 (counter p95_rapport: the worst
// collaborator's p95 over the lone p95; p95_median_rapport: the median collaborator's). The service's
// threads (/proc/<pid>/status Threads, the most seen during the case) and peak memory (VmHWM) are
// counters too.
// The server: each collaborator holds a session of the service on the server and one of his own (the
// view's reads), so the private server's max_connections (200) is raised to 1,000 for the run, as an
// installation of 200 workstations sets it. The view's reads run with the server's test account (the
// collaborator's own account has its rights on the installation's common base names, not on the
// bench's base): the same statements.
// Run on the private server (root for the users):
//   eval "$(scripts/mariadb-test-server start | grep ^export)"
//   cmake --build build-bench --target bench_service_charge qel_veyclient_service QELVeyClientCOM
//   taskset -c 0-5 build-bench/bench/service/bench_service_charge   # MariaDB pinned on 6,7
// BM_PremieresConnexions/200: the 200 collaborators' first sign-ins on a fresh installation (their accounts
// and the roles of their rights dropped from the server first), at once, against the same 200 signing
// in again at once, their accounts in place; each program refreshes once (its portfolio checked), and
// after each round every collaborator's account, signed in with its own password, must see exactly the
// bases his rights give (any difference is an error). The aim: the first sign-ins within 2x of the
// later ones (connexion_max_rapport: the time until the last is in; connexion_p95_rapport). Its smallest
// case, 2 collaborators, is CI's check of the whole road.
//   cd build-bench/bench/service
//   taskset -c 0-5 ./bench_service_charge --benchmark_filter=BM_PremieresConnexions/200
// Taken again at the end, Release (build-release configured with -DQEL_BUILD_BENCH=ON), MariaDB pinned on
// 6,7 and the bench on 0-5, load 2.2 to 4.4: first sign-ins p95 8.5 s, the last in at 8.6 s, later ones
// p95 5.5 s, last 5.8 s: 1.5x (p95 1.5x); again (load 2.7 to 10.5): 7.8 s against 5.7 s, 1.4x (p95 1.4x);
// no error, every account's bases checked after each round. (The figures further below: a Debug build
// folder configured with -DQEL_BUILD_BENCH=ON, unpinned.)
// --qel_pendant_connexions: each collaborator refreshes as soon as he is signed in (the refreshes then
// meet the others' sign-ins); QEL_BENCH_SERVICE=<path>: another build of the service, laid out as in
// the build folder (its assembly in ../../VeyClientCOM), to compare two versions on the same accounts.
// First sign-ins (BM_PremieresConnexions; Debug build, unpinned, the machine shared with seven other
// engineers' builds and tests; the load average at start and end of each run beside it):
//   the accounts' grants made one at a time (60,000 GRANTs for the 200): 27.6 minutes before the 200
//   were in, on the previous version (785 s and 1,457 s p95 in the runs further below).
//   grants held by roles (a role per set of dossiers, holding the common bases' role; the account holds
//   its set's role as its default role): no error, every account's bases as its rights give;
//     At the end (11:05 UTC, load 35.5 at start, 43.8 at end): first sign-ins p95 33.4 s, the last in at
//     33.8 s; later ones p95 26.6 s, last 27.6 s: 1.2x (p95 1.3x); no error, 200 accounts' bases checked.
//     Earlier runs: (load 23.6 to 35.4) first p95 36.2 s, last 36.8 s; later p95 25.0 s, last 26.3 s:
//     1.4x; (load 41 to 50) first 40.0 s / 40.3 s, later 30.7 s / 31.9 s: 1.3x. A first sign-in writes the
//     account, grants its role and sets it as default (three statements); the role of a set is made by the
//     first of its collaborators, under the server's named lock of that role, while the others wait for it.
//     The later sign-ins are the 200 password checks (Argon2id, one a processor). An earlier step gave each
//     account a role of its own holding its set's role (so that a change of rights reached open sessions
//     through that role): 3.7x (75.5 s against 20.4 s, load 19.7 to 24.8), the server granting a role to a
//     role in 78 ms (it merges the grants the role holds); a change of rights now closes the account's open
//     sessions when it takes a right instead.
// Figures now (Release; MariaDB pinned on 6,7, the bench and its programs on 0-5; a quiet machine, load
// average 1 to 8 during the runs; the accounts already aligned by a first run; 20 refreshes each at
// the default 2,000 ms): every case without error, the aim met at 50 and 200.
//   N = 1    sign-in 216 ms; refresh p95 12.2 ms, median 10.6 ms; service 2 threads, VmHWM 89 MB.
//   N = 50   sign-ins p95 2.9 s (alone 209 ms); refresh p95 of the median collaborator 11.8 ms (0.76x
//            the lone 15.5 ms), of the worst 16.8 ms (1.08x); median refresh 9.9 ms; 51 threads,
//            VmHWM 565 MB.
//   N = 200  (two runs) sign-ins p95 10.4 and 9.8 s (alone 206 and 228 ms: 200 password checks, one a
//            processor); refresh p95 of the median collaborator 18.2 and 23.9 ms (1.17x and 0.95x the
//            lone 15.5 and 25.1 ms), of the worst 28.5 and 48.1 ms (1.83x and 1.92x); median refresh
//            13.8 and 16.2 ms; 201 threads, VmHWM 629 MB.
//   What changed: the general view's two reads (AvancementDossiers) grouped the whole cabinet's
//   progress rows to find each dossier's latest period, then kept the portfolio's ten; they now group
//   only the listed dossiers' rows (the unique index on ADR_ID, AD_PERIODE), so a refresh costs the
//   server a few index reads instead of a sort of 6,000 rows. The lone refresh fell from 78 to 311 ms
//   (loaded machine) to 12 to 25 ms, and the 200 no longer queue on the server. The accounts' first
//   alignment (200 accounts new to the server, 400 GRANTs each) took 818 s on this quiet machine.
// The figures below are the history before that change, on a loaded machine.
// Figures, Debug build (the Release bench tree could not be built in this version's time: the shared
// Release build of the tree was still running), bench unpinned on a host shared with other builds (load
// average 20 to 44 on 8 cores), 2,000 ms between refreshes; each line one run:
//   N = 1    sign-in 0.67 to 1.9 s; refresh median 52 ms, p95 45 to 140 ms; service 2 threads, VmHWM
//            89 MB (24 MB before the first sign-in).
//   N = 50   (6 refreshes each, so each p95 is that collaborator's slowest) no error; the 50 sign-ins
//            at once 20 to 27 s (p95); refresh p95 of the median collaborator 1.2x and 3.1x the lone
//            one's, of the worst 4.9x and 7.0x: the aim of 3x is not met; service 51 threads, VmHWM 574
//            to 579 MB.
//   N = 200  (10 refreshes each) no error: 200 users of one connection each under the default limits;
//            service 201 threads, VmHWM 598 MB. The first sign-ins of the 200 (accounts new to the
//            server) took 785 s: each collaborator's rights give him 200 dossiers, so his account's
//            first alignment is 400 GRANTs, and the server runs GRANTs one at a time (its privilege
//            tables are locked whole: "Waiting for table level lock", seen in its process list while
//            150 of the service's threads waited in AlignerEntree). Refresh p95 2,164 ms for the median
//            collaborator (38x the lone 57 ms), 3,829 ms for the worst (67x); median refresh 280 ms:
//            the aim of 3x is not met. At 100 refreshes a second the Debug programs alone ask more
//            processor time than the shared host gave them; the service's threads then waited on their
//            sockets (gdb: every idle session thread in FilService::Recevoir), not on a lock of theirs.
//   N = 200  again, the accounts in place (two runs; in the second the suite's tests ran beside): no
//            error; sign-ins of the 200 at once p95 122 and 143 s (alone 1.8 s): an aligned account's
//            session still sets its password (ALTER USER) and reads its grants from the server's
//            information_schema (1,600 rows of some 80,000, scanned whole at each sign-in), one session
//            at a time on the server's privilege tables. Refresh p95 3,180 and 1,748 ms for the median
//            collaborator (40x and 8.6x the lone 80 and 202 ms), 4,998 and 3,701 ms for the worst (62x
//            and 18x); VmHWM 605 MB, 201 threads. The aim is not met in Debug on this host; it is to be
//            measured again in Release, pinned, before anything else is changed for it.
//   Release, at the end (MariaDB pinned on 6,7, the bench and its programs on 0-5, load 22 to 29),
//   N = 200, 10 refreshes each: no error; sign-ins p95 59 s (alone 1.0 s); refresh p95 311 ms for the
//   median collaborator (3.1x the lone 100.5 ms), 1,354 ms for the worst (13.5x), median refresh 70 ms;
//   VmHWM 609 MB, 201 threads. The aim is not met; one run only.
//   Release, pinned as above, with a session of an account in step writing nothing on the server (its
//   password set only when the server holds another, its grants read from mysql.db, tables_priv and
//   columns_priv by its user and host instead of information_schema), 10 refreshes each. The host was
//   busy with other builds throughout: load average 11 to 113 on 8 cores (given at each line).
//   Every case: no error, 201 threads at most at N = 200, 51 at 50, 2 at 1.
//     N = 1, 50 and 200 in one run (load 36 at its start, 93 at its end):
//     N = 1    sign-in 1.1 s; refresh p95 174 ms, median 80 ms; VmHWM 89 MB.
//     N = 50   sign-ins p95 24.2 s (alone 0.77 s); refresh p95 of the median collaborator
//              172 ms (0.8x the lone 212 ms), of the worst 349 ms (1.6x): the aim is met. Median
//              refresh 66 ms; VmHWM 579 MB.
//     N = 200, refreshes once every collaborator is signed in (the bench's default), five runs:
//              (that run) sign-ins p95 81.6 s (alone 0.89 s); refresh p95 median collaborator
//              5,267 ms (55x the lone 95.6 ms), worst 13,004 ms (136x); median refresh 1,628 ms.
//              (load 37-61) sign-ins p95 85.1 s (alone 0.96 s); p95 median 2,437 ms (13.4x the lone
//              182 ms), worst 5,046 ms (27.7x); median refresh 493 ms; VmHWM 629 MB.
//              (load 79-113) sign-ins p95 105.4 s; p95 median 4,837 ms (15.5x the lone 311 ms), worst
//              9,311 ms (29.9x).
//              (load 11 to 88) sign-ins p95 37.6 s (alone 0.60 s; the service held 2.5 to 3.5
//              processors for its password checks); p95 median 2,867 ms (36.8x the lone 77.8 ms),
//              worst 4,466 ms (57.4x); median refresh 1,492 ms.
//              (load 18 to 58) sign-ins p95 64.9 s; p95 median 1,903 ms (13.1x the lone 145.5 ms),
//              worst 3,755 ms (25.8x); median refresh 284 ms.
//              The aim of 3x is not met in any of them.
//     N = 200, --qel_pendant_connexions (each refreshes from his own sign-in on, while the others
//              still sign in; load 93 to 58): sign-ins p95 74.0 s (alone 1.08 s); refresh p95 of the
//              median collaborator 531 ms (1.1x the lone 475 ms), of the worst 1,432 ms (3.0x); median
//              refresh 213 ms; VmHWM 604 MB.
//   The same 200 signing in on the previous version (same accounts, QEL_BENCH_SERVICE), run in turn
//   with the runs above: sign-ins p95 90.2 s (load 67-84; the first run's p95 81.0 s on this version
//   still made one GRANT per account for a table new to a common base). The sign-in storm did not get
//   shorter with the server's work removed: during it the server now stays at 5 to 20% of one
//   processor (30 to 80% before: the statements waiting on "Waiting for table level lock" and the
//   information_schema fills are gone from its process list), and the service is the busy one: perf
//   of the service over a 200 run puts 76% of its samples in libsodium (each sign-in's Argon2id
//   check, 64 MiB, one per processor at most) and 16% in the kernel; it held 1 to 2.2 processors of
//   the 6 given, the host's other builds taking the rest. So 200 sign-ins at once cost 200 password
//   checks, the intended cost of a password, and last as long as the processors the host leaves.
//   The accounts' first alignment (new to the server): 400 GRANTs each, 80,029 rows in mysql.db at
//   the end; the 200 first sign-ins took p95 1,457 s, each GRANT waiting on the privilege tables'
//   lock held by the one before (one GRANT per base already carries the four privileges; the server
//   takes one base per statement).
//   Why the refreshes miss the aim at 200 once all are signed in (the server's process list and the
//   processors of the server, the service and the programs sampled every 2 to 3 s, perf on the
//   service and on three collaborators' programs): the 200 refresh at 100 a second from the same
//   moment, and the server then holds up to 46 of the view's progress reads at once ("select * from
//   avancement_dossier as ad1 join ...", each over the whole cabinet's 2,000 dossiers, sorted, then
//   matched to the 10 of the portfolio), in "Creating sort index", on its two pinned processors
//   (mysqld at 80 to 180%). The service is not what they wait for: 0.4 to 1 processor, its time in
//   recv and poll; nor the programs: perf counts 29 samples in 40 s for three of them (poll, recv,
//   the kernel clearing pages). 1,001 connections were open (5 a collaborator: the service's
//   connections of each signed-in session and the view's own; none refused,
//   Connection_errors_max_connections 0). Spread over the sign-ins (--qel_pendant_connexions) the
//   same refreshes stay within 3x; packed into the same seconds, the view's read is what queues on
//   the server. The lone p95 is measured before the storm, at the host's load of that moment.
//   What the service held at once: sign-ins all arriving together used to run their password hashes
//   together, 64 MiB each (200 at once: 12.8 GiB); they now run one a processor (VmHWM 574 to 598 MB
//   at 50 and 200). The collaborators' account passwords' lock file was waited on by polling in
//   doubling sleeps, and under 24 sessions at once one gave up after 10 s and failed its sign-in; the
//   sessions of the service now take their turn before it.
#include "app/windows/AvancementDossiers.h"
#include "bench/ServeurBench.h"
#include "bench/VerificationBench.h"
#include "bench/cabinet/SemisCabinet.h"
#include "bench/reports/BasesBench.h"
#include "bench/service/CompteServiceBench.h"
#include "bench/service/StatutProcessus.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "dal/QELQuery.h"
#include "platform/dataset/Field.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "tests/support/CheminsEssai.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <grp.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbDossiers = 2000;
constexpr uid_t PremierUid = 62001;
int NbTours = 20;
int IntervalleMs = 2000;
// --qel_pendant_connexions: each collaborator refreshes as soon as he is signed in, while the others
// still sign in (the refreshes a firm's morning sees), rather than once all are.
bool PendantConnexions = false;
// --qel_un_utilisateur: every collaborator's program under the bench's own user, even as root (the check
// CI runs: a build tree that another system user may not read would stop the programs of their own users).
bool UnUtilisateur = false;

// The collaborators' programs each of its own system user when the bench runs as root.
bool UtilisateursPropres()
{
    return ::geteuid() == 0 && !UnUtilisateur;
}

QString MotDePasse(const QString &Code)
{
    return u"bench-"_s + Code; // a bench base's password only
}

QString Code(int k)
{
    return u"C%1"_s.arg(k, 3, 10, QLatin1Char('0'));
}

// The private server (no base chosen), and its address as the component's account file names it.
TMariaDBParametres Serveur()
{
    return ServeurBench::Parametres();
}

QString Adresse()
{
    const int port = qEnvironmentVariableIntValue("QEL_TEST_MYSQL_PORT");
    return qEnvironmentVariable("QEL_TEST_MYSQL_HOST") + u':' + QString::number(port == 0 ? 3306 : port);
}

// --- a collaborator's program -----------------------------------------------------------------------

double Ms(const QElapsedTimer &Chrono)
{
    return double(Chrono.nsecsElapsed()) / 1e6;
}

// One refresh of the general view on the portfolio; the number of grid rows (dossiers with their row).
int Rafraichir(TVeyClientSuperviseur &Vey, TQELDataBase &Superviseur, int Attendus)
{
    QList<TDossierListe> dossiers;
    Vey.ParcourirDossiers(true, [&dossiers](NET::QELVeyClientCOM::TypeIDossier &&D) {
        dossiers.append({D.AdrId.toInt(), D.Code, D.Nom});
    });
    if (dossiers.size() != Attendus)
        throw std::runtime_error(
            u"portefeuille de %1 dossiers, %2 attendus"_s.arg(dossiers.size()).arg(Attendus).toStdString());
    QList<int> ids;
    for (const TDossierListe &d : std::as_const(dossiers))
        ids << d.AdresseId;
    auto avancement = AvancementDossiers::ChargerDossiers(Superviseur, {}, u"Tous"_s, ids);
    QHash<int, int> parAdresse;
    const TField *adresse = avancement->FindField(u"ADR_ID"_s);
    for (avancement->First(); !avancement->Eof(); avancement->Next())
        parAdresse.insert(adresse->AsInteger(), avancement->RecNo());
    int lignes = 0;
    for (const TDossierListe &d : std::as_const(dossiers))
        if (parAdresse.contains(d.AdresseId))
            ++lignes;
    auto synthese = AvancementDossiers::ChargerSynthese(Superviseur, {}, u"Tous"_s, ids);
    if (synthese->RecordCount() < 1)
        throw std::runtime_error("synthèse vide");
    return lignes;
}

// The program of collaborator K: password on the first line of standard input, "GO" on the next one
// once every program is ready, "GO" again once every collaborator is signed in. Prints "CONNEXION <ms>", one
// "TOUR <ms>" a refresh, "ERREUR <why>" for each error.
int Collaborateur(int K, int Attendus)
{
    std::string ligne;
    std::getline(std::cin, ligne);
    const QString motDePasse = QString::fromStdString(ligne);
    int erreurs = 0;
    const auto erreur = [&erreurs](const QString &Pourquoi) {
        ++erreurs;
        std::printf("ERREUR %s\n", qPrintable(QString(Pourquoi).replace(u'\n', u' ')));
    };
    try {
        NET::InitialiserUnite();
        NET::QELVeyClientCOM::InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
        auto superviseur =
            BasesBench::Ouvrir(SemisCabinet::BaseSuperviseur(NbDossiers), u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        TVeyClientSuperviseur vey;
        std::printf("PRET\n");
        std::fflush(stdout);
        std::getline(std::cin, ligne);
        QElapsedTimer chrono;
        chrono.start();
        if (!vey.Connecter(Code(K), motDePasse, Adresse(), SemisCabinet::BaseClient(NbDossiers))) {
            erreur(u"connexion refusée : "_s + vey.MessageErreurConnexion());
            std::fflush(stdout);
            return 1;
        }
        std::printf("CONNEXION %.3f\n", Ms(chrono));
        std::fflush(stdout);
        vey.SetCodeCabinetEnCours(SemisCabinet::Cabinet);
        AvancementDossiers::ChargerPeriodes(*superviseur);
        // The refreshes start once every collaborator is signed in: the sign-ins' rush is timed apart.
        std::getline(std::cin, ligne);
        // Each collaborator's refreshes at its own offset within the interval, on a fixed schedule.
        const auto depart = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds((K * 7919) % std::max(1, IntervalleMs));
        for (int t = 0; t < NbTours; ++t) {
            std::this_thread::sleep_until(depart + std::chrono::milliseconds(qint64(t) * IntervalleMs));
            try {
                chrono.restart();
                const int lignes = Rafraichir(vey, *superviseur, Attendus);
                const double ms = Ms(chrono);
                if (lignes != Attendus)
                    erreur(u"%1 lignes dans la grille, %2 attendues"_s.arg(lignes).arg(Attendus));
                else
                    std::printf("TOUR %.3f\n", ms);
            } catch (const std::exception &e) {
                erreur(QString::fromLocal8Bit(e.what()));
            }
        }
    } catch (const std::exception &e) {
        erreur(QString::fromLocal8Bit(e.what()));
    }
    std::fflush(stdout);
    return erreurs == 0 ? 0 : 1;
}

// --- the bench's side -------------------------------------------------------------------------------

// The cabinet seeded (once, kept), the server's connections raised for the run; each collaborator's
// portfolio size read from the base. A collaborator's password is set once, before the first case that
// signs him in (`MotsDePasse`): the smallest case, run at every landing, pays for one, not for 200.
struct TInstallation
{
    TInstallation()
    {
        ServeurBench::Exiger();
        SemisCabinet::SemerCabinet(Serveur(), NbDossiers, false);
        TMariaDBConnexion cnx;
        cnx.Connecter(Serveur());
        cnx.ChangerBase(SemisCabinet::BaseClient(NbDossiers));
        TMariaDBResultat portefeuilles(
            cnx, u"SELECT PF_COL_CODE, COUNT(*) FROM PORTEFEUILLE GROUP BY PF_COL_CODE"_s, true);
        while (portefeuilles.Suivant())
            Portefeuilles.insert(portefeuilles.Texte(0), portefeuilles.Texte(1).toInt());
        cnx.Executer(u"SET GLOBAL max_connections = 1000"_s);
    }

    // Collaborators 1 to N each with his password (those of an earlier run keep theirs).
    void MotsDePasse(int N)
    {
        if (N <= FAvecMotDePasse)
            return;
        TMariaDBConnexion cnx;
        cnx.Connecter(Serveur());
        cnx.ChangerBase(SemisCabinet::BaseClient(NbDossiers));
        TMariaDBResultat sans(cnx,
                              u"SELECT COL_CODE FROM COLLABORATEUR WHERE COL_CODE LIKE 'C%' AND "
                              "COALESCE(COL_HACHAGE, '') = ''"_s,
                              true);
        QSet<QString> aDefinir;
        while (sans.Suivant())
            aDefinir.insert(sans.Texte(0));
        QStringList codes;
        for (int k = FAvecMotDePasse + 1; k <= N; ++k)
            if (aDefinir.contains(Code(k)))
                codes << Code(k);
        if (!codes.isEmpty()) {
            std::fprintf(stderr, "the passwords of %lld collaborators...\n", qint64(codes.size()));
            const TMariaDBParametres p = Serveur();
            TAdministrationClient admin({p.Utilisateur, p.MotDePasse, {}}, Adresse(),
                                        SemisCabinet::BaseClient(NbDossiers));
            for (const QString &code : std::as_const(codes))
                admin.DefinirMotDePasse(code, MotDePasse(code));
        }
        FAvecMotDePasse = N;
    }
    QHash<QString, int> Portefeuilles;

private:
    int FAvecMotDePasse = 0;
};

TInstallation &Installation()
{
    static TInstallation installation;
    return installation;
}

// The component's service of one case, in a folder of its own, reachable by the bench's users.
class TService
{
public:
    explicit TService(int ParUtilisateur)
    {
        // The account file and the collaborators' passwords file beside it live as long as the server
        // (in its folder), as an installation's do: the accounts the first run made keep their password.
        const QString installation = qEnvironmentVariableIsEmpty("QEL_TEST_MYSQL_DIR")
                                         ? FDossier.filePath(u"installation"_s)
                                         : qEnvironmentVariable("QEL_TEST_MYSQL_DIR") + u"/bench-service"_s;
        QDir().mkpath(installation);
        FInstallation = installation;
        const TMariaDBParametres p = Serveur();
        CompteSysteme::Ecrire(
            installation + u"/compte.conf"_s,
            CompteServiceBench(p.Utilisateur, p.MotDePasse, Adresse(), SemisCabinet::BaseClient(NbDossiers)));
        QDir().mkpath(FDossier.filePath(u"etat"_s));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QEL_VEYCLIENT_CONFIG"_s, installation + u"/compte.conf"_s);
        env.insert(u"QEL_VEYCLIENT_CLE"_s, installation + u"/QELVeyClient.cle"_s);
        env.remove(u"QEL_VEYCLIENT_SERVICE"_s);
        FProcessus.setProcessEnvironment(env);
        QStringList options{u"--socket"_s,  Socket(),
                            u"--etat"_s,    FDossier.filePath(u"etat"_s),
                            u"--journal"_s, FDossier.filePath(u"journal"_s)};
        if (ParUtilisateur > 0)
            options << u"--connexions-par-utilisateur"_s << QString::number(ParUtilisateur);
        FProcessus.setProcessChannelMode(QProcess::ForwardedChannels);
        // QEL_BENCH_SERVICE names another build of the service (an older one, to compare with).
        const QString programme = qEnvironmentVariableIsEmpty("QEL_BENCH_SERVICE")
                                      ? CheminEssai("SERVICE_CLIENT")
                                      : qEnvironmentVariable("QEL_BENCH_SERVICE");
        FProcessus.start(programme, options);
        while (!QFileInfo::exists(Socket()) && FProcessus.state() != QProcess::NotRunning)
            FProcessus.waitForFinished(20);
        if (!QFileInfo::exists(Socket()))
            throw std::runtime_error("qel_veyclient_service n'a pas démarré");
        // The users' programs reach the socket only (the folders crossed, never listed).
        for (QDir d(FDossier.path()); d.path() != u"/"_s; d.cdUp())
            QFile(d.path()).setPermissions(QFile(d.path()).permissions() | QFile::ExeOther);
        QFile(Socket()).setPermissions(QFileDevice::Permissions(0x6666));
    }
    ~TService()
    {
        FProcessus.terminate();
        if (!FProcessus.waitForFinished(30000))
            FProcessus.kill();
    }
    QString Socket() const { return FDossier.filePath(u"s.sock"_s); }
    qint64 Pid() const { return FProcessus.processId(); }
    // The collaborators' database passwords, kept beside the account file.
    QString FichierComptes() const { return FInstallation + u"/QELVeyClient.comptes"_s; }

private:
    QTemporaryDir FDossier;
    QProcess FProcessus;
    QString FInstallation;
};

struct TResultat
{
    std::vector<double> Connexions;
    std::vector<double> P95; // each collaborator's p95 refresh
    std::vector<double> Tours;
    int Erreurs = 0;
    QStringList Messages;
    qint64 FilsMax = 0;
};

double Quantile(std::vector<double> V, double Q)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, size_t(Q * double(V.size() - 1) + 0.5))];
}

// N collaborators' programs at once on the service, from C001.
TResultat Lancer(const TService &Service, int N)
{
    const bool racine = UtilisateursPropres();
    std::vector<std::unique_ptr<QProcess>> programmes;
    for (int k = 1; k <= N; ++k) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QEL_VEYCLIENT_SERVICE"_s, Service.Socket());
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{u"--qel_collaborateur"_s, QString::number(k),
                              QString::number(Installation().Portefeuilles.value(Code(k))),
                              QString::number(NbTours), QString::number(IntervalleMs)};
        if (racine)
            arguments << u"--qel_uid"_s << QString::number(PremierUid + uid_t(k) - 1);
        p->start(QCoreApplication::applicationFilePath(), arguments);
        p->write((MotDePasse(Code(k)) + u'\n').toUtf8());
        p->waitForBytesWritten(-1);
        programmes.push_back(std::move(p));
    }
    TResultat r;
    std::vector<QByteArray> sorties(programmes.size());
    // Until each program has printed a line that starts with Etape (or ended).
    const auto attendre = [&](const QByteArray &Etape) {
        for (size_t i = 0; i < programmes.size(); ++i) {
            QProcess &p = *programmes[i];
            for (;;) {
                while (!p.canReadLine() && p.state() != QProcess::NotRunning)
                    p.waitForReadyRead(100);
                if (!p.canReadLine())
                    break;
                const QByteArray ligne = p.readLine();
                sorties[i] += ligne;
                if (ligne.startsWith(Etape) || ligne.startsWith("ERREUR"))
                    break;
            }
        }
        // Written to every pipe now: a process's buffer is otherwise sent only when it is waited on.
        for (auto &p : programmes)
            p->write("GO\n");
        for (auto &p : programmes)
            p->waitForBytesWritten(-1);
    };
    attendre("PRET");
    // The second "GO" at once: each program's refreshes then follow its own sign-in.
    if (PendantConnexions) {
        for (auto &p : programmes)
            p->write("GO\n");
        for (auto &p : programmes)
            p->waitForBytesWritten(-1);
    }
    std::atomic<bool> fini{false};
    std::thread releve([&] {
        while (!fini) {
            r.FilsMax = std::max(r.FilsMax, StatutProcessus(Service.Pid(), "Threads"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    attendre("CONNEXION");
    for (size_t i = 0; i < programmes.size(); ++i) {
        QProcess *p = programmes[i].get();
        p->waitForFinished(-1);
        std::vector<double> tours;
        for (const QByteArray &ligne : (sorties[i] + p->readAllStandardOutput()).split('\n')) {
            if (ligne.startsWith("CONNEXION "))
                r.Connexions.push_back(ligne.mid(10).toDouble());
            else if (ligne.startsWith("TOUR "))
                tours.push_back(ligne.mid(5).toDouble());
            else if (ligne.startsWith("ERREUR ")) {
                ++r.Erreurs;
                if (r.Messages.size() < 5)
                    r.Messages << QString::fromUtf8(ligne.mid(7));
            }
        }
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0 ||
            tours.size() != size_t(NbTours)) {
            ++r.Erreurs;
            if (r.Messages.size() < 5)
                r.Messages
                    << u"programme terminé en %1 après %2 tours"_s.arg(p->exitCode()).arg(tours.size());
        }
        if (!tours.empty())
            r.P95.push_back(Quantile(tours, 0.95));
        r.Tours.insert(r.Tours.end(), tours.begin(), tours.end());
    }
    fini = true;
    releve.join();
    return r;
}

void BM_Collaborateurs(benchmark::State &State)
{
    const int n = int(State.range(0));
    Installation().MotsDePasse(n);
    // Each collaborator a user of his own when the bench may give one; otherwise all one user, whose
    // bound is raised to N.
    const bool racine = UtilisateursPropres();
    TService service(racine ? 0 : n);
    const qint64 memoireDepart = StatutProcessus(service.Pid(), "VmHWM");
    TResultat seul;
    if (n > 1)
        seul = Lancer(service, 1);
    TResultat r;
    for (auto _ : State)
        r = Lancer(service, n);
    if (n == 1)
        seul = r;
    const double p95Seul = Quantile(seul.P95, 0.5);
    const int erreurs = n == 1 ? r.Erreurs : seul.Erreurs + r.Erreurs;
    State.counters["erreurs"] = erreurs;
    State.counters["utilisateurs"] = racine ? n : 1;
    State.counters["p95_seul_ms"] = p95Seul;
    State.counters["p95_max_ms"] = Quantile(r.P95, 1.0);
    State.counters["p95_median_ms"] = Quantile(r.P95, 0.5);
    State.counters["p95_rapport"] = Quantile(r.P95, 1.0) / p95Seul;
    State.counters["p95_median_rapport"] = Quantile(r.P95, 0.5) / p95Seul;
    State.counters["tours_median_ms"] = Quantile(r.Tours, 0.5);
    State.counters["connexion_seul_ms"] = Quantile(seul.Connexions, 0.5);
    State.counters["connexion_p95_ms"] = Quantile(r.Connexions, 0.95);
    State.counters["connexion_max_ms"] = Quantile(r.Connexions, 1.0);
    State.counters["service_fils_max"] = double(std::max(seul.FilsMax, r.FilsMax));
    State.counters["service_VmHWM_Mo"] = double(StatutProcessus(service.Pid(), "VmHWM")) / 1024.0;
    State.counters["service_VmHWM_depart_Mo"] = double(memoireDepart) / 1024.0;
    // The figures also when the case fails, which hides its counters.
    std::fprintf(stderr, "N=%d:", n);
    for (const auto &[nom, valeur] : State.counters)
        std::fprintf(stderr, " %s=%.1f", nom.c_str(), double(valeur));
    std::fprintf(stderr, "\n");
    if (erreurs > 0) {
        for (const QString &m : n == 1 ? r.Messages : seul.Messages + r.Messages)
            std::fprintf(stderr, "error: %s\n", qPrintable(m));
        State.SkipWithError("errors among the collaborators");
    } else if (Quantile(r.P95, 1.0) > 3 * p95Seul) {
        State.SkipWithError("a collaborator's p95 refresh beyond 3x the lone collaborator's");
    }
}
BENCHMARK(BM_Collaborateurs)
    ->Arg(1)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The first N collaborators' accounts and the roles of the rights, dropped: the server as a fresh
// installation's, before any of them has signed in.
void OublierComptes(int N)
{
    const QString base = SemisCabinet::BaseClient(NbDossiers);
    TMariaDBConnexion cnx;
    cnx.Connecter(Serveur());
    for (int k = 1; k <= N; ++k) {
        const QString login = ComptesCollaborateurs::NomCompte(base, Code(k));
        TMariaDBResultat hotes(cnx, u"SELECT Host FROM mysql.user WHERE User = %1"_s.arg(cnx.Litteral(login)),
                               true);
        QStringList entrees;
        while (hotes.Suivant())
            entrees << cnx.Litteral(login) + u'@' + cnx.Litteral(hotes.Texte(0));
        for (const QString &entree : std::as_const(entrees))
            cnx.Executer(u"DROP USER IF EXISTS "_s + entree);
    }
    const QStringList roles = ComptesCollaborateurs::RolesDroits(base, {u"paie_X"_s});
    TMariaDBResultat lesRoles(
        cnx,
        u"SELECT User FROM mysql.user WHERE Host = '' AND (User LIKE %1 OR User = %2)"_s.arg(
            cnx.Litteral(roles.value(0).left(roles.value(0).lastIndexOf(u'_') + 1).replace(u"_"_s, u"\\_"_s) +
                         u'%'),
            cnx.Litteral(roles.value(1))),
        true);
    QStringList noms;
    while (lesRoles.Suivant())
        noms << lesRoles.Texte(0);
    for (const QString &role : std::as_const(noms))
        cnx.Executer(u"DROP ROLE IF EXISTS "_s + TMariaDBConnexion::Identifiant(role));
}

// Each of the first N collaborators' accounts, signed in with its own password, sees exactly the bases
// his rights give that exist on the server: the messages of those that differ.
QStringList VerifierDroits(const TService &Service, int N)
{
    const QString base = SemisCabinet::BaseClient(NbDossiers);
    TMariaDBConnexion cnx;
    cnx.Connecter(Serveur());
    QSet<QString> existantes;
    {
        TMariaDBResultat r(cnx, u"SELECT LOWER(SCHEMA_NAME) FROM information_schema.SCHEMATA"_s, true);
        while (r.Suivant())
            existantes.insert(r.Texte(0));
    }
    QStringList ecarts;
    for (int k = 1; k <= N; ++k) {
        QSet<QString> attendues;
        for (const QString &b : ComptesCollaborateurs::BasesAutorisees(cnx, base, Code(k)))
            if (existantes.contains(b.toLower()))
                attendues.insert(b.toLower());
        // Through the server's socket, the only way the accounts are made for.
        TMariaDBParametres p = Serveur();
        p.Hote.clear();
        p.Socket = qEnvironmentVariable("QEL_TEST_MYSQL_SOCKET");
        p.Utilisateur = ComptesCollaborateurs::NomCompte(base, Code(k));
        p.MotDePasse = ComptesCollaborateurs::MotDePasseCompte(Service.FichierComptes(), p.Utilisateur);
        QSet<QString> vues;
        try {
            TMariaDBConnexion compte;
            compte.Connecter(p);
            TMariaDBResultat r(
                compte,
                u"SELECT LOWER(SCHEMA_NAME) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME "
                "<> 'information_schema'"_s,
                true);
            while (r.Suivant())
                vues.insert(r.Texte(0));
        } catch (const std::exception &e) {
            ecarts << u"%1 : %2"_s.arg(Code(k), QString::fromLocal8Bit(e.what()));
            continue;
        }
        if (vues != attendues)
            ecarts
                << u"%1 : %2 bases vues, %3 attendues"_s.arg(Code(k)).arg(vues.size()).arg(attendues.size());
    }
    return ecarts;
}

// N collaborators' first sign-ins on a fresh installation (no account, no role on the server), at once,
// against the same N signing in again, their accounts in place; each program refreshes once (its
// portfolio checked), and each account's rights are checked after each round. The aim, at 200: the first
// sign-ins within 2x of the later ones (connexion_max_rapport, the time until all are in, and the p95).
// The check (2 collaborators) fails on errors only.
void BM_PremieresConnexions(benchmark::State &State)
{
    const int n = int(State.range(0));
    Installation().MotsDePasse(n);
    const bool racine = UtilisateursPropres();
    TService service(racine ? 0 : n);
    const int tours = NbTours;
    NbTours = 1;
    TResultat premieres, suivantes;
    QStringList ecarts;
    for (auto _ : State) {
        OublierComptes(n);
        premieres = Lancer(service, n);
        ecarts += VerifierDroits(service, n);
        suivantes = Lancer(service, n);
        ecarts += VerifierDroits(service, n);
    }
    NbTours = tours;
    const int erreurs = premieres.Erreurs + suivantes.Erreurs + int(ecarts.size());
    State.counters["erreurs"] = erreurs;
    State.counters["premieres_p95_ms"] = Quantile(premieres.Connexions, 0.95);
    State.counters["premieres_max_ms"] = Quantile(premieres.Connexions, 1.0);
    State.counters["suivantes_p95_ms"] = Quantile(suivantes.Connexions, 0.95);
    State.counters["suivantes_max_ms"] = Quantile(suivantes.Connexions, 1.0);
    State.counters["connexion_p95_rapport"] =
        Quantile(premieres.Connexions, 0.95) / Quantile(suivantes.Connexions, 0.95);
    State.counters["connexion_max_rapport"] =
        Quantile(premieres.Connexions, 1.0) / Quantile(suivantes.Connexions, 1.0);
    std::fprintf(stderr, "N=%d:", n);
    for (const auto &[nom, valeur] : State.counters)
        std::fprintf(stderr, " %s=%.1f", nom.c_str(), double(valeur));
    std::fprintf(stderr, "\n");
    if (erreurs > 0) {
        for (const QString &m : premieres.Messages + suivantes.Messages + ecarts.mid(0, 5))
            std::fprintf(stderr, "error: %s\n", qPrintable(m));
        State.SkipWithError("errors among the collaborators");
    } else if (!VerificationBench::Seule() &&
               Quantile(premieres.Connexions, 1.0) > 2 * Quantile(suivantes.Connexions, 1.0)) {
        State.SkipWithError("the first sign-ins beyond 2x the later ones");
    }
}
BENCHMARK(BM_PremieresConnexions)
    ->Arg(2)
    ->Arg(SemisCabinet::NbCollaborateurs)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // --qel_tours, --qel_intervalle_ms: each collaborator's refreshes and their interval;
    // --qel_pendant_connexions: refreshes during the others' sign-ins.
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--qel_tours" && i + 1 < argc)
            NbTours = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--qel_intervalle_ms" && i + 1 < argc)
            IntervalleMs = std::max(0, QByteArray(argv[++i]).toInt());
        else if (a == "--qel_pendant_connexions")
            PendantConnexions = true;
        else if (a == "--qel_un_utilisateur")
            UnUtilisateur = true;
        else
            argv[n++] = argv[i];
    }
    argc = n;
    // A collaborator's program: --qel_collaborateur K PORTFOLIO TOURS INTERVAL [--qel_uid UID].
    if (argc >= 6 && QByteArray(argv[1]) == "--qel_collaborateur") {
        NbTours = QByteArray(argv[4]).toInt();
        IntervalleMs = QByteArray(argv[5]).toInt();
        if (argc >= 8 && QByteArray(argv[6]) == "--qel_uid") {
            const uid_t uid = uid_t(QByteArray(argv[7]).toUInt());
            if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                ::setresuid(uid, uid, uid) != 0) {
                std::printf("ERREUR utilisateur %u impossible\n", unsigned(uid));
                return 1;
            }
        }
        QCoreApplication application(argc, argv);
        return Collaborateur(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    // A program that ended on an error does not end the bench when it is sent its next "GO".
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
