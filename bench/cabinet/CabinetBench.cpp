// The firm-sized case: a cabinet of 200 and of 2,000 dossiers over 200 collaborators, and a dossier of
// 500 employees in one establishment with a month of payslips (bench/cabinet/SemisCabinet.h: seeded on
// the private server at the first run, reused by the next ones; --qel_recreer seeds again). Each window
// against its own reads: the statements it sends, captured from the server's general log during a warm
// load, sent again alone with every row read into vectors of texts (RequetesCapturees.h).
//  - BM_OuvertureVueGenerale/N: the main window's general view opened on "Tous les dossiers" as the
//    manager DIR (a right on every dossier): the view built and shown, its period choices, the dossiers
//    the client component lists (its front end signed in, the component's assembly in process), their
//    progress rows and the period summary loaded, the grids painted (the view's freeing, at sign-out,
//    counted apart); BM_RafraichirVueGenerale/N: its refresh (F5 or the 30-second timer); BM_Requetes...
//    their reads.
//  - BM_OuvertureTableauBord: a dashboard opened on the 500-employee dossier, as the main window opens
//    one: built, added as a page of its page control (on screen already), grids loaded, painted; its
//    freeing, when its tab is closed, counted apart; the supervisor core's answers stood in for by the tests'
//    source (tests/app/windows/Fixtures.h), so that it reads the dossier's payroll base only.
//  - BM_BulletinsPDF: the establishment's 500 payslips ("Visualiser bulletin" then PDF), through the
//    installation's payslip template, into one PDF file.
// Figures (Release; MariaDB pinned to cores 6,7 and the bench to 4,5; 3 alternating runs each, min and
// median, against the reads alone; host shared with other builds, load average 9 to 14 on 8 cores):
//                                  200 dossiers                      2,000 dossiers
//   general view, opening    170 / 236 ms vs 144 / 183 ms       1,347 / 1,456 ms vs 832 / 1,056 ms
//                            1.18x / 1.29x                      1.62x / 1.38x
//   general view, refresh    183 / 260 ms vs 134 / 160 ms       1,210 / 1,516 ms vs 1,110 / 1,298 ms
//                            1.37x / 1.63x                      1.09x / 1.17x
//   Growth from 200 to 2,000 dossiers: linear, about 0.65 ms a dossier at opening (0.57 ms at refresh),
//   most of it the one statement a dossier the client component sends (2,004 statements at 2,000
//   dossiers, 204 at 200: its list, then each dossier's cabinet). Before, it sent three a dossier
//   (right, dossier, cabinet: 6,004 statements) and worked out every property's column with two
//   regular expressions; one unpinned run then: opening 163 ms (200) and 1,826 ms (2,000), refresh 404
//   and 1,685 ms, against reads of 113 and 2,086 ms, 149 and 1,341 ms. Under a load of 15 to 20 the same
//   pairs gave 1.3x to 1.9x: the ratios move with the load, the statements' count does not.
//   Dashboard, 500 employees: 48.1 / 67.9 ms vs 18.6 / 23.1 ms (8 statements, 1,503 rows): 2.59x / 2.94x
//   (under a load of 15: 86.4 / 91.6 ms vs 42.2 / 57.9 ms, 2.05x / 1.58x); with the program's heap
//   setting (load 15): 50.7 / 51.7 ms vs 15.2 / 21.6 ms, 3.33x / 2.39x.
//   Payslips to PDF, 500 (2 runs): 9.27 / 11.61 s vs 3.83 / 4.33 s (5,518 statements, 26,047 rows):
//   2.42x / 2.68x (load 18 to 22). Before, 4.69x / 4.12x: the heap handed every page's buffers back to
//   the system and faulted them in again (now ReglerAllocateur, as in the program), and each payslip read
//   its contract chain's dates four times per field (7,518 statements).
//   General view at 2,000 after these (load 15): 1,021 / 1,052 ms vs 617 / 796 ms, 1.65x / 1.32x.
//   Where the aim of 1.5x is missed, perf (call graphs, Release), before the changes below: the
//   payslips spent their time in the report engine and Qt's PDF engine: laying out and shaping each
//   field's text (TCanvas::TextExtent and TextOut, QTextEngine and HarfBuzz, about 30 %), writing and
//   compressing each page (QPdfEnginePrivate::writePage, about 13 %), the engine's bands and labels;
//   the statements left near 10 %. The dashboard: the frame's build and its widgets' first paint
//   offscreen (about 15 %), the data layer copying rows into its records (TQELMoteurMySQL::CopierLignes,
//   15 %), the DSN grid's four whole-table reads for its labels (12 %, also in the peer; made lazy they
//   halve the peer and leave the ratio worse), and the salaried grid's sort (7 %).
// After (same host, MariaDB on 6,7, bench on 4,5, load 4 to 7; alternated with the reads):
//   Payslips to PDF, 500 (2 runs): 2.83 / 3.26 s vs 0.67 / 0.70 s, 4.24x / 4.63x; the code before,
//   alternated with this one: 4.44 / 4.93 s, and 2.82 / 3.31 s after. The canvas measures each text
//   once per font and draws a PDF's texts from glyphs shaped once (the same pages, pixel for pixel, and
//   the same text out of pdftotext), a run reads its template once, the header fields look up only what
//   they print. Peak memory 155 MiB (the reads: 155 MiB, the process's setup included).
//   Still spent (perf): the payslip fields' own evaluation (24 %: the detail lines' numbers turned into
//   texts and back, the contract chain's dates, which are statements), Qt's PDF engine writing each text
//   (drawGlyphRun, 16 %) and compressing each page (9 %), the statements of each payslip's lines (9 %).
//   Dashboard, 500 employees (3 runs): 29.7 / 38.6 ms vs 10.7 / 11.5 ms, 2.78x / 3.37x; the code before,
//   alternated: 28.0 / 29.3 ms, after 26.5 / 27.4 ms (the grid's sort keys worked out once a row).
//   Peak memory 89 MiB (reads: 64 MiB). Still spent: widgets built, painted and freed (about half),
//   CopierLignes (a fifth).
//   Dashboard, the next version (unpinned, load 18 to 25 from the other helpers' builds: the times move
//   by half from run to run, so the code before and after were also counted in instructions, which the
//   load does not move: callgrind, Release, the same pair of binaries, per opening after the first):
//   an opening executes 108 million instructions against 122 million before, 11 % fewer. The icon
//   collection keeps each icon it rendered by size (every icon cell parsed and rendered its SVG text at
//   every painting: 12 million instructions an opening, 40 % of the painting), the employees grid reads
//   its painted cells by column number and its stored sort in one opening of the settings. (The
//   constructor's read of the establishments also served the first load, one statement fewer; it was
//   withdrawn: an establishment added between the frame's making and its load was left out of the grid.)
//   Alternated with the code before (5 runs, load 23): 50.7 / 71.2 ms vs 56.7 / 64.1 ms (CPU 33.4 / 41.6 ms
//   vs 39.7 / 42.8 ms); against the reads (3 runs, load 25): 64.5 / 91.6 ms vs 11.1 / 15.8 ms, the code
//   before 48.7 / 78.7 ms vs 15.6 / 16.3 ms: ratios of 3x to 6x that say more of the load than of the
//   code. Peak memory 82 MiB. The aim of 1.5x is not met. What an opening still executes: the data
//   layer copying rows into records (CopierLignes, 30 %; most of it for the DSN grid's four whole-table
//   reads of its labels, 28 % of the opening with no DSN record to label, which the peer reads too),
//   the two grids' construction (17 %: four item views each, each view with two header views, and the
//   string-named connections Qt makes to their models and selection models, 11 % of the opening), the
//   painting (17 %, the new window's first background fill near half of it), freeing the widgets
//   (11 %) and the records (9 %), showing them (5 %). Reading the DSN grid's tables only when a record
//   is to be labelled took 4 of the 8 statements from both sides: the reads fell from 12.5 to 7.2 ms,
//   the opening from 42.4 to 38.0 ms, the ratio rose from 3.4x to 5.3x (one run, load 11); it is not
//   in this version.
//   General view at 2,000 (2 runs): 579 / 645 ms vs 311 / 352 ms, 1.86x / 1.83x; the code before,
//   alternated: 539 / 735 ms, after 462 / 562 ms (runs spread from 460 to 2,000 ms under the load: the
//   ratio moves with it). Peak memory 162 MiB.
//   General view, later (unpinned, as other benches ran on the host: load 11 to 24; 3 runs each, the
//   code before and this one alternated with the reads): at 2,000 dossiers, opening 418 / 667 ms vs
//   reads 331 / 477 ms, 1.26x / 1.40x (the code before, alternated: 856 / 1,181 ms); refresh 428 / 476
//   ms vs 433 / 516 ms, 0.99x / 0.92x (before: 501 / 552 ms). At 200: opening 69 / 91 ms vs 35 / 46 ms,
//   1.99x / 1.98x (before: 74 / 85 ms), refresh 44 / 48 ms vs 31 / 34 ms, 1.41x / 1.42x (before: 49 /
//   70 ms). The statements are the same (2,004 at 2,000 dossiers). What went: the component filled
//   all of a dossier record's hundred properties when it was made (the list reads five), its rows
//   upper-cased every column's name on every row, and the front end gathered the dossiers into a list
//   of 2.6 KB records (5 MB at 2,000, touched fresh at each opening) for the view to keep three fields:
//   the main window walks them one at a time now (TVeyClientSuperviseur::ParcourirDossiers); a sorted
//   grid takes its rows sorted instead of shown then sorted and shown again. Peak memory 163 MiB at
//   2,000 (before: 162 MiB). Still spent beyond the reads (perf, opening at 2,000): the list's rows
//   made into hashes of a hundred values (about 15 % of the client's time), each dossier's cabinet row
//   and record (7 %), the bridge's property reads (6 %), the view's widgets and paint (at 200 the most
//   of it: about 30 ms of widgets built and painted, against reads of 35 ms).
//   The runs ended on a crash (the payroll server's dossiers freed after the bases at exit), which
//   failed bench/comparer.py's payslip runs: main frees them first now.
// Payslips to PDF, the payslips' data and fields (unpinned, as other helpers ran the bench too; load 22
// to 23 on 8 cores; 2 alternating runs each): 2,691 / 2,706 ms vs reads of 143 / 166 ms, 18.8x / 16.3x;
// the code before, alternated with it in the same load: 4,831 / 5,112 ms vs 2,051 / 2,191 ms (2.36x /
// 2.33x), old and new binaries alternated alone: 5,056 and 3,479 ms before, 2,711 and 1,948 ms after.
// The run now sends 522 statements (5,518 before: each payslip read its contract chain's dates in five,
// its template's five places in five and its period's events in one; now one statement each for the
// whole run and the rows it had read) and the process spends 1.6 to 1.9 s of CPU instead of 2.3 to 2.7:
// the detail lines are read as numbers (each amount as its text would read back), a field's code is
// matched once per run, a number field is formatted from its value. Fewer statements lower the reads
// far more than the run: the ratio now measures the pages' drawing and PDF writing (perf: the labels'
// drawing and Qt's PDF engine, 60 %), the data layer opening each payslip's line statement (9 %) and
// the fields' evaluation (12 %, half of it formatting their values). Peak memory 155 MiB, as before.
// On the quiet machine after these versions were merged (load under 1, nothing else running; MariaDB
// pinned to cores 6,7 and the bench to 4,5; min / median against the reads):
//   general view at 2,000: opening 285.5 / 328.8 ms vs 276.4 / 277.2 ms, 1.03x / 1.19x; refresh 342.8 /
//   373.7 ms vs 287.3 / 320.7 ms, 1.19x / 1.17x (-n 2). At 200: opening 62.3 / 63.6 ms vs 40.8 / 41.3 ms,
//   1.53x / 1.54x, another set (-n 3) 45.0 / 46.1 ms vs 23.9 / 25.2 ms, 1.88x / 1.83x; refresh 42.6 /
//   45.2 ms vs 32.9 / 34.1 ms, 1.30x / 1.32x.
//   Dashboard, 500 employees: 23.0 / 24.9 ms vs 8.4 / 9.9 ms, 2.74x / 2.51x (-n 3).
//   Payslips to PDF, 500: 1,292 / 1,318 ms vs 152.6 / 163.8 ms, 8.47x / 8.05x (-n 2): the run takes under
//   half its time of the last quiet figures (2.83 s), its reads a quarter (0.67 s: 522 statements now,
//   5,518 then). Beside the fields' and statements' work above, the canvas draws a straight text's glyphs
//   at their place on the page rather than under a matrix set for each text, for which Qt's PDF writer
//   wrote its whole state again (matrix, colours, line style): a page's stream 48 KB instead of 57 KB,
//   the 1,000 pages the same pixel for pixel (pdftoppm at 96 dpi) and in pdftotext -layout. Against
//   reads of 0.15 s the aim of 1.5x would leave 0.23 s for 1,000 pages, 0.23 ms a page: Qt's PDF writer
//   alone spends more than that on compressing the pages (about a quarter of the run's CPU at zlib's
//   default level, which it offers no way to set) and on writing each glyph.
// The next versions, quiet machine (load about 1; MariaDB on cores 6,7, the bench on 4,5; min / median):
//   The grids' fixed rows, fixed columns and corner were three more QTableViews laid over each grid (two
//   header views, a viewport, scroll bars, a selection model and Qt's string-named connections each):
//   they are plain widgets painting the same cells, made at first need; the data layer copies a
//   statement's rows at a third less work (empty texts, booleans, field names); the general view reads
//   its stored sort and filter before its one load. Instructions per opening (callgrind, the opening after
//   the first, freeing included), each change alone against the code before it: the grids' widgets, the
//   dashboard 87.8 M to 66.4 M and the general view at 200 103.3 M to 80.9 M; the data layer's copies, the
//   dashboard 87.9 M to 75.2 M; the general view's and client component's own, at 200 104.6 M to 98.9 M.
//   Until then each iteration made the dashboard a window of its own and freed it within the time; the
//   program opens a dashboard as a tab of the main window, already on screen, and frees it only when the
//   tab is closed (the general view lives as long as the main window): the bench does so now. Measured
//   the old way on this code: dashboard 17.4 / 18.9 ms vs 8.4 / 9.0 ms (2.06x / 2.09x), general view at
//   200 39.5 / 40.0 ms vs 25.3 / 35.5 ms (1.56x / 1.13x). The new way (-n 5 for the dashboard, -n 3 the
//   openings, -n 2 the refreshes):
//                                  200 dossiers                      2,000 dossiers
//   general view, opening    37.1 / 40.8 ms vs 26.5 / 27.8 ms    248.1 / 255.5 ms vs 215.6 / 218.4 ms
//                            1.40x / 1.46x                      1.15x / 1.17x
//   general view, refresh    31.8 / 33.4 ms vs 25.5 / 26.4 ms    257.6 / 273.0 ms vs 227.1 / 246.1 ms
//                            1.25x / 1.26x                      1.13x / 1.11x
//   Growth from 200 to 2,000 dossiers: linear (opening 0.12 ms a dossier, its reads 0.10 ms).
//   Dashboard, 500 employees: 17.0 / 19.4 ms vs 7.8 / 8.4 ms, 2.19x / 2.32x: the aim of 1.5x is not met
//   (11.4 ms of CPU an opening in a lone run; before the two changes above, what an opening executed:
//   the frame's making 24.6 M instructions, the grids' loads 36.2 M of which the DSN grid's four
//   whole-table reads of its labels 20.1 M, painting 20.7 M, showing 5.8 M). Those four reads made on
//   the dossier base's second session beside the first load (as the charges table reads its
//   organisations) gave 15.7 / 17.7 ms, against 16.5 / 17.1 ms without in a run minutes before: not kept.
//   Payslips to PDF, 500 (-n 3): 1,235 / 1,567 ms vs 104.8 / 165.8 ms, 11.8x / 9.45x; the code before,
//   alternated alone with this one: 1,337 and 1,845 ms against 1,242 and 1,318 ms. The reads fell again
//   (the data layer's copies), the pages' PDF writing did not: the aim of 1.5x would leave 0.16 to 0.25 s
//   for 1,000 pages, less than Qt's PDF writer spends compressing them.
// Against Qt's own views (BM_TableauBordVuesQt, bench/cabinet/TableauBordVuesQt.h): the page a Qt
// programmer would write for the same dossier, opened the same way (made, put as a page of the same
// page control and made current, filled, processed until painted; its freeing counted apart).
//   What the dashboard builds: the ribbon (five menu buttons with their 32-pixel icons, four menus), the
//   period bar, the search line, the employees grid (TGrilleSalaries: a QTableView over its own model, 21
//   columns of which 10 hidden, one header row per establishment merged over three cells, one row per
//   contract with its chain merged, state icons, the stored sort read from the settings and applied), the
//   splitter, the declarations' filters and grid (TGrilleDsn, 14 columns); its rows read through the data
//   layer (TQELQuery: the rows copied into a dataset's records, then into the grid's rows).
//   What the peer builds: the same widgets in the same layout, QToolButtons with the same icons for the
//   ribbon, each grid a QTableView over a QStandardItemModel with the same columns (the same hidden),
//   header rows spanning three cells, one item a non-empty cell (an icon set on it where the dashboard
//   shows one), the contracts sorted on the stored column (QSettings); its rows read as texts straight
//   from a MariaDB session of the data layer's own connection class (TMariaDBResultat), no dataset.
//   Before timing the bench checks that both send the same statements (captured from the server's log:
//   the data layer's text, the same-named columns given their table's name), that the peer's models hold
//   the grids' rows and columns, and that its codes stand in the grid's order.
//   The DSN grid read the dossier's four whole tables for its labels at every load, with no record to
//   label: it reads them once a record is to be shown (the opening sends 4 statements, not 8).
//   Release (MariaDB on cores 6,7, the bench on 4,5, load 16 to 18 on 8 cores; interleaved, -n 5, min /
//   median): dashboard 20.5 / 26.4 ms vs Qt views 23.3 / 29.9 ms, 0.88x / 0.88x: within the aim of 1.2x.
//   Earlier, in the Debug bench tree (the project's code at -O0, Qt's libraries as installed; load 25 to
//   28; interleaved, min / median):
//     dashboard 30.9 / 36.2 ms vs Qt views 39.3 / 40.5 ms (-n 5): 0.79x / 0.89x; another set (load 20
//     to 26) 29.1 / 30.5 ms vs 30.6 / 33.2 ms, 0.95x / 0.92x; an earlier one, before the peer's cells
//     were made only where they hold something: 32.3 / 37.4 ms vs 43.4 / 79.0 ms (-n 3).
//     The dashboard's code at -O0 runs slower than it does in Release and the peer's time is mostly Qt's:
//     the aim of 1.2x is met with room in Debug already. Its reads alone (BM_RequetesTableauBord, 4
//     statements, 502 rows): about 9 to 11 ms of the opening.
//     python3 bench/comparer.py -n 5 benchmark build-bench/bench/cabinet/bench_cabinet
//         BM_OuvertureTableauBord BM_TableauBordVuesQt
// Captures see every client of the server: run nothing else on the private server meanwhile (the reads
// are kept on the qel_bench bases only).
// Run (Release, on the private server, offscreen):
//   eval "$(bash scripts/mariadb-test-server start)"
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_cabinet
//   QT_QPA_PLATFORM=offscreen build-bench/bench/cabinet/bench_cabinet --qel_semer   # once, about 20 s
//   taskset -acp 6,7 $(cat $QEL_TEST_MYSQL_DIR/pid)
//   QT_QPA_PLATFORM=offscreen nice -n -5 taskset -c 4,5 python3 bench/comparer.py -n 3 benchmark
//       build-bench/bench/cabinet/bench_cabinet BM_OuvertureVueGenerale/2000
//       BM_RequetesOuvertureVueGenerale/2000
//   likewise BM_RafraichirVueGenerale/N, BM_OuvertureTableauBord and BM_BulletinsPDF (-n 2) against their
//   BM_Requetes... peers
//   bash scripts/mariadb-test-server stop

#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/FrameSuperviseurDossier.h"
#include "app/windows/VueGenerale.h"
#include "base/Demarrage.h"
#include "base/QELParametre.h"
#include "bench/ServeurBench.h"
#include "bench/cabinet/BasesCabinet.h"
#include "bench/cabinet/RequetesCapturees.h"
#include "bench/cabinet/SemisCabinet.h"
#include "bench/cabinet/TableauBordVuesQt.h"
#include "bench/reports/BasesBench.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "core/ConfigSuperviseur.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "documents/EditionBulletins.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "suite/client/CompteSysteme.h"
#include "tests/app/windows/Fixtures.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/modele/Description.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using RequetesCapturees::TRejeu;

namespace {

bool Recreer = false;

// The main window's page control the dashboards open in; freed in main while the application lives.
std::unique_ptr<QTabWidget> Pages;

using BasesCabinet::OuvrirPaie;
using BasesCabinet::Serveur;

QString Adresse()
{
    const TMariaDBParametres p = Serveur();
    return u"%1:%2"_s.arg(p.Hote).arg(p.Port == 0 ? 3306 : p.Port);
}

// The process's installation: the bases seeded (or found), the component's assembly loaded in process
// with the system account file it reads, the program's server singleton pointed at the payroll bases.
struct TInstallation
{
    TInstallation()
    {
        ServeurBench::Exiger();
        for (int n : {200, 2000})
            SemisCabinet::SemerCabinet(Serveur(), n, Recreer);
        SemisCabinet::SemerDossierPaie(Serveur(), Recreer);
        const TMariaDBParametres p = Serveur();
        CompteSysteme::Ecrire(Dossier.filePath(u"compte.conf"_s), {p.Utilisateur, p.MotDePasse, {}});
        qputenv("QEL_VEYCLIENT_CONFIG", QFile::encodeName(Dossier.filePath(u"compte.conf"_s)));
        // The component in process unless the run names the socket of its service, as the program does.
        if (qEnvironmentVariableIsEmpty("QEL_VEYCLIENT_SERVICE"))
            qputenv("QEL_VEYCLIENT_SERVICE", "interne");
        NET::InitialiserUnite();
        NET::QELVeyClientCOM::InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));

        QFile config(Dossier.filePath(u"QELPaieSuperviseur.Config"_s));
        config.open(QIODevice::WriteOnly);
        config.write("REPBMP=bmp\nREPETAT=etats\nREPCOMMUN=" + CheminEssai("COMMON_DIR").toUtf8() +
                     "\nREPEXE=exe\n");
        config.close();
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + config.fileName()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        TServeurQELPaie &serveur = *GetServeurQELPaie();
        serveur.NomsBases() = {SemisCabinet::BaseSuperviseurPaie, SemisCabinet::BaseCommune,
                               SemisCabinet::PrefixeDossiers, u"dsn_"_s};
        const auto cnx = TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port,
                                                                p.Utilisateur, p.MotDePasse);
        serveur.DefinirServeurs(cnx, cnx);
        serveur.DefinirVerificationDroit([](const QString &) { return true; });
        Administration.Connecter(p);
    }
    QTemporaryDir Dossier;
    TMariaDBConnexion Administration; // the general log's switch
};

TInstallation &Installation()
{
    static TInstallation installation;
    return installation;
}

// The process's peak resident memory so far, in MiB: run one benchmark a process (as bench/comparer.py
// does) for that side's own, the installation's setup included.
double PicMemoireMo()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The peer of a load: its reads, captured on a warm load, sent again alone.
void Rejouer(benchmark::State &State, const std::function<void()> &Charger)
{
    Charger();
    TRejeu rejeu(Serveur(),
                 RequetesCapturees::Capturer(Installation().Administration, u"qel_bench"_s, Charger));
    qint64 lignes = 0;
    for (auto _ : State)
        lignes = rejeu.Executer();
    State.counters["requetes"] = double(rejeu.NbRequetes());
    State.counters["lignes"] = double(lignes);
    State.counters["pic_Mo"] = PicMemoireMo();
}

// --- the general view ------------------------------------------------------------------------------

// The manager signed in on the component base of the size through the component's front end, as the
// program is once its sign-in dialog closed; the supervisor base opened through the data layer.
struct TCabinet
{
    explicit TCabinet(int N)
    {
        Installation();
        if (!Vey.Connecter(SemisCabinet::Directeur, SemisCabinet::MotDePasseDirecteur, Adresse(),
                           SemisCabinet::BaseClient(N)))
            throw std::runtime_error(Vey.ConnexionVey()->MessageErreurComplet().toStdString());
        Vey.SetCodeCabinetEnCours(SemisCabinet::Cabinet);
        Superviseur = BasesBench::Ouvrir(SemisCabinet::BaseSuperviseur(N), u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
    }
    // The dossiers as the main window's source lists them: the portfolio or every dossier allowed.
    QList<TDossierListe> Dossiers(bool Portefeuille)
    {
        QList<TDossierListe> r;
        Vey.ParcourirDossiers(Portefeuille, [&r](NET::QELVeyClientCOM::TypeIDossier &&D) {
            r.append({D.AdrId.toInt(), D.Code, D.Nom});
        });
        return r;
    }
    // The view as the main window opens it, on every dossier the manager may open.
    std::unique_ptr<TVueGenerale> Ouvrir()
    {
        auto vue = std::make_unique<TVueGenerale>();
        vue->ComboDossiers()->setCurrentIndex(1);
        vue->SetBaseSuperviseur(Superviseur.get());
        vue->SourceDossiers = [this](bool Portefeuille) { return Dossiers(Portefeuille); };
        vue->resize(1200, 700);
        vue->show();
        vue->RemplirPeriodes();
        vue->ChargerGrilleDossiers();
        QCoreApplication::processEvents();
        return vue;
    }
    TVeyClientSuperviseur Vey;
    std::unique_ptr<TQELDataBase> Superviseur;
};

int Lignes(TVueGenerale &Vue)
{
    return Vue.GrilleDossiers()->NbLignesAffichees();
}

void BM_OuvertureVueGenerale(benchmark::State &State)
{
    TCabinet cabinet(int(State.range(0)));
    int lignes = Lignes(*cabinet.Ouvrir()); // warm, as the peer's capture
    for (auto _ : State) {
        auto vue = cabinet.Ouvrir();
        lignes = Lignes(*vue);
        // The view lives as long as the main window: its freeing at sign-out is counted apart.
        State.PauseTiming();
        vue.reset();
        State.ResumeTiming();
    }
    State.counters["dossiers"] = lignes;
    State.counters["pic_Mo"] = PicMemoireMo();
}

void BM_RequetesOuvertureVueGenerale(benchmark::State &State)
{
    TCabinet cabinet(int(State.range(0)));
    Rejouer(State, [&] { cabinet.Ouvrir(); });
}

void BM_RafraichirVueGenerale(benchmark::State &State)
{
    TCabinet cabinet(int(State.range(0)));
    auto vue = cabinet.Ouvrir();
    vue->ChargerGrilleDossiers();
    for (auto _ : State) {
        vue->ChargerGrilleDossiers();
        QCoreApplication::processEvents();
    }
    State.counters["dossiers"] = Lignes(*vue);
    State.counters["pic_Mo"] = PicMemoireMo();
}

void BM_RequetesRafraichirVueGenerale(benchmark::State &State)
{
    TCabinet cabinet(int(State.range(0)));
    auto vue = cabinet.Ouvrir();
    Rejouer(State, [&] {
        vue->ChargerGrilleDossiers();
        QCoreApplication::processEvents();
    });
}

// --- the 500-employee dossier -----------------------------------------------------------------------

struct TDossierPaie
{
    TDossierPaie()
    {
        Installation();
        Paie = OuvrirPaie(SemisCabinet::PrefixeDossiers + SemisCabinet::CodeDossierPaie, u"DB_PAIE.STRUCT"_s);
        Commune = OuvrirPaie(SemisCabinet::BaseCommune, u"DB_C_PAIEQEL.STRUCT"_s);
        Superviseur = OuvrirPaie(SemisCabinet::BaseSuperviseurPaie, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        Source.Base = Paie->Base();
        Source.Commune = Commune->Base();
        TParamDossier(Paie.get()).SetTypeEditionBulletin(u"1"_s);
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
                                        Modeles.filePath(u"Bulletin.mqt"_s));
    }
    // The dashboard as the main window opens one: built, put as a page of the window's page control
    // (already on screen with the general view's page), made current, its grids loaded, painted. The
    // window and its backing store stay, as in the program; the page is freed when its tab is closed.
    static void PagesAffichees()
    {
        if (!Pages) {
            Pages = std::make_unique<QTabWidget>();
            Pages->tabBar()->hide();
            Pages->addTab(new QWidget, QString());
            Pages->resize(1200, 700);
            Pages->show();
            QCoreApplication::processEvents();
        }
    }
    std::unique_ptr<TFrameSuperviseurDossier> OuvrirTableauBord()
    {
        PagesAffichees();
        auto frame = std::make_unique<TFrameSuperviseurDossier>(
            Source, TFormSuperviseurCabinet::RacineBaseRegistre, SemisCabinet::CodeDossierPaie);
        Pages->setCurrentIndex(Pages->addTab(frame.get(), SemisCabinet::CodeDossierPaie));
        frame->ChargerGrilles();
        frame->AfficherFrameColonneTrie();
        QCoreApplication::processEvents();
        return frame;
    }
    // The peer with Qt's own views, opened the same way: made, put as a page and made current, its
    // models filled from the same statements, painted.
    std::unique_ptr<TTableauBordVuesQt> OuvrirVuesQt()
    {
        PagesAffichees();
        if (!SessionQt) {
            TMariaDBParametres p = Serveur();
            p.Base = SemisCabinet::PrefixeDossiers + SemisCabinet::CodeDossierPaie;
            SessionQt = std::make_unique<TMariaDBConnexion>();
            SessionQt->Connecter(p);
        }
        int courant = 0;
        const QStringList periodes = Source.Periodes(0, courant);
        auto page = std::make_unique<TTableauBordVuesQt>(
            *SessionQt, Source.RecupererDossierComplet(SemisCabinet::CodeDossierPaie).Nom, periodes, courant,
            Modeles.filePath(u"reglages.ini"_s));
        Pages->setCurrentIndex(Pages->addTab(page.get(), SemisCabinet::CodeDossierPaie));
        page->Charger();
        QCoreApplication::processEvents();
        return page;
    }
    // The tab closed: the page freed and the page control back on the general view's page.
    template<class TPage>
    static void Fermer(std::unique_ptr<TPage> Page)
    {
        Page.reset();
        QCoreApplication::processEvents();
    }
    // The establishment's payslips of the month into one PDF file; the number of payslips.
    int BulletinsPDF()
    {
        TContexteEditionBulletin c;
        c.Modeles.CodeDossier = SemisCabinet::CodeDossierPaie;
        c.Modeles.BaseDossier = Paie.get();
        c.Modeles.BaseSuperviseur = Superviseur.get();
        c.Modeles.RepEtat = Modeles.path();
        c.BaseCommune = Commune.get();
        auto g = TGestionEditionBulletin::GenererBulletins(c, 0, 1, SemisCabinet::PeriodePaie, 0, 0);
        g->ImprimerUnPDF(Modeles.filePath(u"bulletins.pdf"_s));
        return int(g->ListeBulletins().size());
    }
    std::unique_ptr<TQELPaieDatabase> Paie, Commune, Superviseur;
    std::unique_ptr<TMariaDBConnexion> SessionQt;
    TSourceTableauBordEssai Source;
    QTemporaryDir Modeles;
};

TDossierPaie &DossierPaie()
{
    static TDossierPaie d;
    return d;
}

void BM_OuvertureTableauBord(benchmark::State &State)
{
    TDossierPaie &d = DossierPaie();
    TDossierPaie::Fermer(d.OuvrirTableauBord());
    int lignes = 0;
    for (auto _ : State) {
        auto frame = d.OuvrirTableauBord();
        lignes = frame->GrilleSalaries()->NbLignesAffichees();
        // Closing is the user's next action, not the opening's: counted apart.
        State.PauseTiming();
        TDossierPaie::Fermer(std::move(frame));
        State.ResumeTiming();
    }
    State.counters["lignes"] = lignes;
    State.counters["pic_Mo"] = PicMemoireMo();
}

void BM_RequetesTableauBord(benchmark::State &State)
{
    TDossierPaie &d = DossierPaie();
    Rejouer(State, [&] { TDossierPaie::Fermer(d.OuvrirTableauBord()); });
}

// Before timing, the peer is checked against the dashboard: the same statements sent (captured from the
// server's log), the same rows and columns in both grids, the same codes in the same order.
QString EcartVuesQt(TDossierPaie &D)
{
    using RequetesCapturees::TRequete;
    const auto textes = [](const std::vector<TRequete> &Requetes) {
        QStringList l;
        for (const TRequete &r : Requetes)
            l << r.Sql;
        l.sort();
        return l;
    };
    std::unique_ptr<TFrameSuperviseurDossier> frame;
    std::unique_ptr<TTableauBordVuesQt> page;
    const QStringList lectures = textes(RequetesCapturees::Capturer(
        Installation().Administration, u"qel_bench"_s, [&] { frame = D.OuvrirTableauBord(); }));
    const QStringList lecturesQt = textes(RequetesCapturees::Capturer(
        Installation().Administration, u"qel_bench"_s, [&] { page = D.OuvrirVuesQt(); }));
    QString ecart;
    if (lectures != lecturesQt)
        ecart += u"statements differ:\n  dashboard: %1\n  peer: %2\n"_s.arg(lectures.join(u"\n    "_s),
                                                                            lecturesQt.join(u"\n    "_s));
    TGrilleSalaries &salaries = *frame->GrilleSalaries();
    const QStandardItemModel &modele = *page->ModeleSalaries();
    if (salaries.NbLignesAffichees() != modele.rowCount() || salaries.ColCount() != modele.columnCount())
        ecart += u"employees: %1 x %2 against %3 x %4\n"_s.arg(salaries.NbLignesAffichees())
                     .arg(salaries.ColCount())
                     .arg(modele.rowCount())
                     .arg(modele.columnCount());
    else
        for (int r = 0; r < modele.rowCount(); ++r)
            if (const QString a = salaries.Valeur(u"MATRICULE"_s, salaries.FixedRows() + r),
                b = modele.data(modele.index(r, TGrilleSalaries::cMATRICULE)).toString();
                a != b) {
                ecart += u"employees' row %1: %2 against %3\n"_s.arg(r).arg(a, b);
                break;
            }
    TGrilleDsn &dsn = *frame->GrilleDsn();
    if (dsn.NbLignesAffichees() != page->ModeleDsn()->rowCount() ||
        dsn.ColCount() != page->ModeleDsn()->columnCount())
        ecart += u"declarations: %1 x %2 against %3 x %4\n"_s.arg(dsn.NbLignesAffichees())
                     .arg(dsn.ColCount())
                     .arg(page->ModeleDsn()->rowCount())
                     .arg(page->ModeleDsn()->columnCount());
    TDossierPaie::Fermer(std::move(frame));
    TDossierPaie::Fermer(std::move(page));
    return ecart;
}

void BM_TableauBordVuesQt(benchmark::State &State)
{
    TDossierPaie &d = DossierPaie();
    if (const QString ecart = EcartVuesQt(d); !ecart.isEmpty()) {
        const std::string message = (u"the peer differs from the dashboard: "_s + ecart).toStdString();
        State.SkipWithError(message.c_str());
        return;
    }
    int lignes = 0;
    for (auto _ : State) {
        auto page = d.OuvrirVuesQt();
        lignes = page->ModeleSalaries()->rowCount();
        State.PauseTiming();
        TDossierPaie::Fermer(std::move(page));
        State.ResumeTiming();
    }
    State.counters["lignes"] = lignes;
    State.counters["pic_Mo"] = PicMemoireMo();
}

void BM_BulletinsPDF(benchmark::State &State)
{
    TDossierPaie &d = DossierPaie();
    int bulletins = d.BulletinsPDF();
    if (bulletins != SemisCabinet::NbSalaries) {
        State.SkipWithError("payslips missing");
        return;
    }
    for (auto _ : State)
        bulletins = d.BulletinsPDF();
    State.counters["bulletins"] = bulletins;
    State.counters["pic_Mo"] = PicMemoireMo();
}

void BM_RequetesBulletins(benchmark::State &State)
{
    TDossierPaie &d = DossierPaie();
    Rejouer(State, [&] { d.BulletinsPDF(); });
}

} // namespace

BENCHMARK(BM_OuvertureVueGenerale)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequetesOuvertureVueGenerale)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RafraichirVueGenerale)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequetesRafraichirVueGenerale)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OuvertureTableauBord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RequetesTableauBord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauBordVuesQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletinsPDF)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RequetesBulletins)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // The heap as the program sets it.
    ReglerAllocateur();
    // Windows and pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --qel_recreer: the bench bases dropped and seeded again; --qel_semer: seeded, nothing measured.
    bool semerSeulement = false;
    int n = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--qel_recreer")
            Recreer = true;
        else if (a == "--qel_semer")
            semerSeulement = true;
        else
            argv[n++] = argv[i];
    }
    argc = n;
    QApplication application(argc, argv);
    if (semerSeulement) {
        Installation();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The payroll server's dossiers freed while the application and the bases they use still live: left
    // to the exit handlers, they fell after them and the run ended on a crash (which failed
    // bench/comparer.py's runs).
    TServeurQELPaie::Liberer();
    Pages.reset();
    return 0;
}
