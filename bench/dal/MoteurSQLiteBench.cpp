// Loading a 10-column SQLite table (100,000 and 1,000,000 rows) into a dataset through the engine,
// against the sqlite3 command-line program printing the same rows to /dev/null: inside this process,
// and as whole processes (this program run with --charger, which loads the file once and exits).
// The whole-process comparison at each size, 10,000,000 rows included, alternately, with minimum,
// median and peak memory of each side (bench/comparer.py):
//   build-release/bench/dal/bench_dal_sqlite --creer /tmp/bench_N.db N
//   bench/comparer.py -n 5 commande "build-release/bench/dal/bench_dal_sqlite --charger /tmp/bench_N.db N"
//       "sqlite3 -batch /tmp/bench_N.db 'SELECT ID, CODE, NOM, PRENOM, VILLE, MONTANT, QUANTITE, ACTIF, CREE,
//       NOTE FROM T'" (one line)
// Peak memory per row: the peak printed, divided by N.
// Where the time goes: on this kind of machine (a virtual one) memory written for the first time is
// the largest cost, each page zeroed by the system on its first write (about 6 ms per MB here), so
// memory per row decides most of a large load. Records keep a value in 16 bytes rather than a
// 32-byte QVariant, and the readers' text blocks grow to 8 MB on huge pages: a row took about 444
// bytes at 1,000,000 rows and takes about 285 (peak of the whole process divided by the rows), 274
// at 10,000,000. Measured on a loaded machine, minimum and median of 5 alternate runs pinned to one
// core with taskset: 2.09x and 2.29x at 100,000 rows, 2.72x and 2.88x at 1,000,000, 1.79x and 1.97x
// at 10,000,000; the same load before these changes against after, at 1,000,000 rows: 0.59x and
// 0.67x of the time.
// On a quiet machine, pinned to one core, after libcurl became loaded on the first web request
// rather than at the start (about 10 ms of every start) and with the dataset's lighter post: 1.58x
// and 1.57x at 100,000 rows, 1.33x and 1.34x at 1,000,000, 1.71x and 1.68x at 10,000,000 (a contended
// minute: sqlite3 itself took 14.3 s instead of 9.5 s). The start alone (100 rows) is 23
// ms against 12 ms for sqlite3. What remains is mostly memory: about 300 bytes a row where sqlite3
// keeps none, each page zeroed by the system on its first write.
// A small page's fault alone costs about 12 microseconds on this virtual machine, and a load of
// 1,000,000 rows took 11,600 of them: now the record blocks from 256 KB, the readers' text blocks from
// 256 KB and the record lists from 1 MB are whole huge pages (2,200 faults), and numbers, dates and
// texts go into the records without a variant. Pinned, 5 to 7 alternate runs on a busier host (sqlite3
// itself took up to 1.3x its quiet time): 1.22x and 1.22x at 100,000 rows (1.38x and 1.36x on a quieter
// minute), 1.12x and 1.22x at 1,000,000, 1.23x and 1.23x at 10,000,000 (11.7 s against 9.5 s); peak
// memory 474, 288 and 274 bytes a row.
// What a row holds (--octets FILE: the table loaded once in a fresh process, the growth of its
// resident memory divided by the rows, against the values read back, and the bytes of the dataset's
// text cells): at 1,000,000 rows the values take 89.2 bytes a row with texts counted as UTF-8, the
// file's form, and 151.4 with texts as UTF-16, the form QString keeps.
//   build-release/bench/dal/bench_dal_sqlite --octets /tmp/bench_1000000.db
// Before: the row took 291.6 bytes, 3.27x its values: a 16-byte record header and a 16-byte slot a
// field (176), its place in the dataset's list (8), its three texts that do not repeat as UTF-16 with
// their terminators in shared blocks (CODE, NOM, NOTE: about 96).
// Now (packed records): 163.6 to 165.9 bytes over runs, 1.83x to 1.86x its values (1.10x counted as
// UTF-16): the header and an 8-byte slot a field (96: a double's own bits, or a kind and 48 bits of
// payload: integers, booleans, a pointer to a text's cell), its place in the list (8), its texts'
// cells in the dataset's own blocks (50.5 to 50.9: CODE, NOM and NOTE in Latin-1 with a one-byte
// length, 48 bytes; the repeated first names and towns kept once a text, a few bytes more where two
// of a column's strings meet in the look-up by address), the rest the blocks' room not yet used. At
// 100,000 rows: 231 to 233 bytes (2.7x), the blocks' unused room weighing more on fewer rows.
// The load, whole processes pinned with taskset -c 4,5, alternate runs (bench/comparer.py commande),
// on a loaded machine (load average 14 to 18, 57 for a minute during the second run):
//   new against old program, 1,000,000 rows: min 0.55x, median 0.59x (n=5, 1,294 / 1,784 ms against
//     2,350 / 3,039 ms); again 0.63x and 0.70x (n=7); peak memory 171 MB against 291 MB; 100,000
//     rows: 0.69x and 1.16x (n=5; 179 / 309 ms against 260 / 265 ms, the new side's median on a busier
//     moment); the UTF-16 blocks the reader no longer writes and the half-size records are most of it.
//   new program against sqlite3, 1,000,000 rows: 1.30x and 1.43x (n=5, 1,595 / 2,279 ms against 1,230 /
//     1,595 ms); 1.14x and 1.33x (n=7); peak 171 MB against 15 MB.
// Reading back costs more for texts: a read makes a new QString of the cell (one allocation) where it
// shared a block; bench/dataset's scan of 1,000,000 x 10 (three texts) went from 81 / 87 ms to 126 /
// 126 ms (1.55x and 1.45x, n=3 alternate, pinned), while its Locate on a text, now compared in the
// cell, went from 15.4 / 17.5 ms to 9.9 / 10.3 ms (0.64x and 0.59x).
#include "bench/MemoireResidente.h"
#include "bench/VerificationBench.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/engines/QELMoteurSQLite.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString Requete = u"SELECT ID, CODE, NOM, PRENOM, VILLE, MONTANT, QUANTITE, ACTIF, CREE, NOTE FROM T"_s;

class TTableBench : public TQELDataSet
{
public:
    QString NomTable(bool) override { return u"T"_s; }
};

// Writes the table of `nbLignes` rows into the file `c`.
void Creer(const QString &c, int nbLignes)
{
    TSQLiteConnexion cnx;
    cnx.Ouvrir(c);
    cnx.ExecuterScript(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(30), "
                       "PRENOM VARCHAR(30), VILLE VARCHAR(30), MONTANT FLOAT, QUANTITE INTEGER, ACTIF BIT, "
                       "CREE DATETIME, NOTE TEXT)"_s);
    TSQLiteTransaction tr(cnx);
    TSQLiteRequete ins(cnx, u"INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    for (int i = 1; i <= nbLignes; ++i) {
        ins.Reinitialiser();
        ins.Lier(1, i);
        ins.Lier(2, u"C%1"_s.arg(i));
        ins.Lier(3, u"Nom %1"_s.arg(i));
        ins.Lier(4, u"Prénom %1"_s.arg(i % 977));
        ins.Lier(5, u"Ville %1"_s.arg(i % 311));
        ins.Lier(6, i * 1.25);
        ins.Lier(7, i % 1000);
        ins.Lier(8, i % 2);
        ins.Lier(9, u"2024-%1-%2 10:30:00"_s.arg(qlonglong(1 + i % 12), 2, 10, QChar(u'0'))
                        .arg(qlonglong(1 + i % 28), 2, 10, QChar(u'0')));
        ins.Lier(10, u"Remarque sur la ligne %1"_s.arg(i));
        ins.Executer();
    }
    tr.Valider();
}

// The file holding `nbLignes` rows, made once per size.
const QString &Fichier(int nbLignes)
{
    static QTemporaryDir dossier;
    static std::map<int, QString> fichiers;
    auto it = fichiers.find(nbLignes);
    if (it != fichiers.end())
        return it->second;
    const QString c = dossier.filePath(u"bench_%1.db"_s.arg(nbLignes));
    Creer(c, nbLignes);
    return fichiers.emplace(nbLignes, c).first->second;
}

// The engine open on a file, loading the table into a new dataset each time.
struct TChargeur
{
    explicit TChargeur(const QString &fichier)
    {
        base.SetDatabaseName(fichier);
        moteur.SetSource(fichier);
        base.SetMoteur(&moteur);
        base.Open();
    }
    // The number of rows read.
    int Charger()
    {
        TTableBench ds;
        ds.SetDataBase(&base);
        moteur.ExecuterSQL(&ds, Requete, true, false, false, false);
        return ds.RecordCount();
    }
    TQELDataBase base;
    TQELMoteurSQLite moteur;
};

// What a loaded row holds, in a fresh process: its values' bytes (numbers at their width, texts as
// UTF-8, the file's form, and as UTF-16, the form QString keeps), against the growth of the resident
// memory while the table is loaded and held, per row.
int MesurerOctets(const QString &fichier)
{
    TChargeur chargeur(fichier);
    const size_t avant = Resident();
    TTableBench ds;
    ds.SetDataBase(&chargeur.base);
    chargeur.moteur.ExecuterSQL(&ds, Requete, true, false, false, false);
    const size_t apres = Resident();
    const int lignes = ds.RecordCount();
    double utf8 = 0, utf16 = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const TField *champ = ds.Fields(f);
            const QVariant v = champ->Value();
            if (IsNullValue(v))
                continue;
            switch (champ->DataType()) {
            case ftString:
            case ftWideString:
            case ftMemo:
            case ftWideMemo: {
                const QString texte = v.toString();
                utf8 += double(texte.toUtf8().size());
                utf16 += double(texte.size()) * 2;
                break;
            }
            case ftBoolean:
                utf8 += 1, utf16 += 1;
                break;
            case ftSmallint:
            case ftWord:
            case ftInteger:
            case ftAutoInc:
                utf8 += 4, utf16 += 4;
                break;
            default:
                utf8 += 8, utf16 += 8;
            }
        }
    const double ligne = double(apres - avant) / lignes;
    std::printf("%d rows: values %.1f bytes a row (texts as UTF-8), %.1f (texts as UTF-16); row %.1f bytes "
                "(resident growth), %.2fx and %.2fx the values; its texts' cells %.1f bytes\n",
                lignes, utf8 / lignes, utf16 / lignes, ligne, ligne / (utf8 / lignes),
                ligne / (utf16 / lignes), double(ds.TextBytes()) / lignes);
    return 0;
}

void ChargerDataSet(benchmark::State &state)
{
    const int nbLignes = int(state.range(0));
    TChargeur chargeur(Fichier(nbLignes));
    for (auto _ : state) {
        const int lues = chargeur.Charger();
        if (lues != nbLignes)
            state.SkipWithError("row count");
        benchmark::DoNotOptimize(lues);
    }
    state.SetItemsProcessed(state.iterations() * nbLignes);
}
// Several rounds: the first one also warms the file cache and the allocator.
BENCHMARK(ChargerDataSet)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void Processus(benchmark::State &state, const QString &programme, const QStringList &arguments)
{
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(u"/dev/null"_s);
        p.start(programme, arguments);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("process failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LigneDeCommandeSqlite3(benchmark::State &state)
{
    Processus(state, u"sqlite3"_s, {u"-batch"_s, Fichier(int(state.range(0))), Requete});
}
BENCHMARK(LigneDeCommandeSqlite3)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

// This program started again to load the file once: process start, load and teardown included.
void ProcessusCompletDataSet(benchmark::State &state)
{
    Processus(state, QCoreApplication::applicationFilePath(),
              {u"--charger"_s, Fichier(int(state.range(0))), QString::number(state.range(0))});
}
BENCHMARK(ProcessusCompletDataSet)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--creer") == 0) {
        Creer(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--charger") == 0) {
        const int lues = TChargeur(QString::fromLocal8Bit(argv[2])).Charger();
        std::printf("%d\n", lues);
        return argc >= 4 && lues != std::atoi(argv[3]) ? 1 : 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--octets") == 0)
        return MesurerOctets(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
