// The MySQL engine against the mariadb command-line client and the connector on the same server,
// each case against its like:
//  (a) 100,000 rows of 10 columns read:
//      - whole processes: this program started with --lire (connects, loads the rows into a
//        TQELQuery, exits), against "mariadb --batch -e SELECT ..." printing them to /dev/null;
//      - in this process: the rows loaded into a TQELQuery on an open database, against the same
//        result read raw through the connector on an open connection (BM_LectureBrute).
//  (b) 10,000 inserts in one transaction block (the engine sends them in batches of 300):
//      - whole processes: this program started with --inserer, against the client running the same
//        300-statement batches from a file between START TRANSACTION and COMMIT; both first empty the
//        table with TRUNCATE. BM_InsertsClient (one statement a round trip) is shown for reference;
//      - in this process: the engine's block, against the connector sending the same batches.
//      --inserer reads its statements from the client's inserts.sql rather than making them: the
//      client reads them from that file, and making 10,000 statements with QString::arg weighed on
//      one side only (about a tenth of the process).
// Before, the engine ran warm with its connection open against a client started fresh each time,
// which put the process start, the login and the teardown on one side only.
// Measured on a quiet machine, this program pinned to one core, minimum and median of 7 alternate
// runs: reading, whole processes 0.73x and 0.74x, in this process 1.25x and 1.23x the raw read (which
// converts and keeps nothing); inserts, whole processes 1.17x and 1.18x, in this process 1.18x and
// 1.09x. The whole-process cases gained about 10 ms when libcurl, with the thirty libraries it needs,
// stopped being loaded at the start of every program linking the engines.
// Later, with numbers and date-times read straight from the row into the records and the SQL
// adaptation's word search vectorised (7 alternate runs, pinned, a busier host): reading, whole
// processes 0.67x and 0.68x; in this process between 1.05x and 1.14x at the minimum and between
// 0.59x and 1.48x at the median over four sets, as the server's pace (real time) moved by up to 1.7x
// between runs; the client's own time is 56 to 63 ms a read against 44 to 51 ms for the raw read.
// Inserts: whole processes 1.20x and 1.21x, in this process 1.22x and 1.22x; then, with the dialect
// adaptation's word search vectorised and its LIKE and TOP passes skipped when the statement holds no
// such word (about a quarter of the client's own time for a block went there), whole processes 1.12x
// and 1.16x, in this process 1.15x and 1.12x.
// Later, on another machine, with the server's threads pinned to a core of their own (taskset -a -p)
// since its pace otherwise fell into two groups, 73 ms and 117 ms a read: reading in this process
// 1.00x to 1.06x at the minimum over six sets. Both sides stream as the server sends; the engine's
// gap is what lies outside that stream: from the last row received to the next statement sent,
// 1.7 ms against 0.06 ms for the raw read (it was 2.6 ms before closing a query read each record once
// and kept the first 32 MB of freed record blocks without marking them free to the system: freeing
// the query went from 1.9 ms to 0.9 ms), and about 0.2 ms more from the statement to its first row.
// The raw read itself mostly waits on the server writing the two DOUBLE columns as text: the same
// rows through a prepared statement (binary protocol) come in 31 to 33 ms instead of 73 to 77.
// Later, with a closed query giving its texts back from a count kept as its records were stored
// (instead of reading the 17.6 MB of records once more), reading in this process came to parity:
// 0.98x to 1.02x at the minimum and 0.97x to 1.02x at the median over thirteen sets within one pace
// of the server (the last three of 11 runs each: 1.01x and 1.02x, 1.01x and 1.01x, 1.01x and 1.01x).
// From the last row to the next statement the engine now takes about 0.25 ms against 0.07 ms for
// the raw read: the column readers' tables, closing the query and making the next one.
// Later, with the column readers' ASCII texts looked up against their decoding (no copy of their
// bytes made and freed for each distinct text), the record lists' large blocks kept for the next
// load as the pool's are (freeing the query unmapped its list of records, a megabyte), and the cases
// in this process reading the schema an earlier run left rather than making it again in every
// process (its rows were then read while the server was still writing the new table out): reading
// in this process 1.00x and 1.00x at the minimum and median in each of three sets of 11 runs within
// one pace (76 to 78 ms a read), the engine within 0.3 ms of the raw read; whole processes 0.50x
// and 0.64x. From the last row to the next statement the engine now takes about 0.07 ms more than
// the raw read.
// Alternate runs, minimum and median (see bench/comparer.py), for instance:
//   bench/comparer.py -n 5 commande "bench_mysql --lire DIR" "mariadb ... --batch -e 'SELECT * FROM LIGNES'"
//   bench/comparer.py -n 5 benchmark bench_mysql BM_LectureRequete BM_LectureBrute
// where DIR is made by "bench_mysql --preparer DIR" (it prints the client's command lines).
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-release
//   cmake --build build-release --target bench_mysql
//   build-release/bench/mysql/bench_mysql; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "bench/VerificationBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "dal/engines/QELMoteurMySQL.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbLignes = 100000;
constexpr int NbInserts = 10000;
constexpr int TailleLot = 300; // statements per round trip, as the engine sends them
const QString Base = u"qel_bench"_s;
const QString Select = u"SELECT * FROM LIGNES"_s;

using ServeurBench::Parametres;

void VerifierServeur()
{
    ServeurBench::Exiger();
}

QStringList Instructions()
{
    QStringList statements;
    statements.reserve(NbInserts);
    for (int i = 0; i < NbInserts; ++i)
        statements << u"INSERT INTO ECRITURES (ID, CODE, NOM, MONTANT) VALUES (%1, \"C%1\", \"Nom %1\", %2)"_s
                          .arg(i)
                          .arg(i * 1.5);
    return statements;
}

// Marks the rows as made by this version of the schema; a schema without it is made again.
const QString VersionSchema = u"qel_bench 1"_s;

// The schema, its two tables and the rows to read.
void CreerSchema(TMariaDBConnexion &cnx)
{
    cnx.Executer(
        u"DROP DATABASE IF EXISTS qel_bench; CREATE DATABASE qel_bench CHARACTER SET utf8mb4; "
        "USE qel_bench; "
        "CREATE TABLE LIGNES (ID INT PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(40), MONTANT DOUBLE, "
        "QUANTITE INT, TAUX DOUBLE, JOUR DATETIME, ACTIF TINYINT, GROS BIGINT, NOTE VARCHAR(20)) "
        "COMMENT '%2'; "
        "INSERT INTO LIGNES SELECT seq, CONCAT('C', LPAD(seq, 7, '0')), CONCAT('Nom ', seq % 1000), "
        "seq * 1.25, seq % 100, seq * 0.5, '2020-01-01' + INTERVAL (seq % 3650) DAY, seq % 2, "
        "seq * 1000, 'note' FROM seq_1_to_%1; "
        "CREATE TABLE ECRITURES (ID INT PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(40), MONTANT DOUBLE) "
        "ENGINE=InnoDB"_s.arg(NbLignes)
            .arg(VersionSchema));
}

// Whether the schema is there as CreerSchema makes it, with every row.
bool SchemaPret(TMariaDBConnexion &cnx)
{
    TMariaDBResultat r(
        cnx,
        u"SELECT (SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'qel_bench' "
        "AND TABLE_NAME = 'LIGNES' AND TABLE_COMMENT = '%1'), "
        "(SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'qel_bench' "
        "AND TABLE_NAME = 'ECRITURES')"_s.arg(VersionSchema),
        true);
    if (!r.Suivant() || r.Texte(0) != u"1"_s || r.Texte(1) != u"1"_s)
        return false;
    TMariaDBResultat n(cnx, u"SELECT COUNT(*) FROM qel_bench.LIGNES"_s, true);
    return n.Suivant() && n.Texte(0) == QString::number(NbLignes);
}

// The schema made again (`refaire`) or when it is not ready, then the structure file and the
// client's scripts in `dossier`.
void Preparer(const QString &dossier, bool refaire)
{
    VerifierServeur();
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres());
    if (refaire || !SchemaPret(cnx))
        CreerSchema(cnx);
    const QDir d(dossier);
    QFile structure(d.filePath(u"DB_BENCH.STRUCT"_s));
    structure.open(QIODevice::WriteOnly);
    structure.write("#STRUCTURE VERSION: 1\nLIGNES;ID;INTEGER;;;;\nECRITURES;ID;INTEGER;;;;\n#INDEX\n"
                    "LIGNES;PK_LIGNES;P;ID;A\nECRITURES;PK_ECRITURES;P;ID;A\n#TABLES\nLIGNES\nECRITURES\n");
    structure.close();
    const QStringList statements = Instructions();
    // Both scripts empty the table first, as --inserer does.
    QFile script(d.filePath(u"inserts.sql"_s));
    script.open(QIODevice::WriteOnly);
    script.write("TRUNCATE TABLE ECRITURES;\nSTART TRANSACTION;\n");
    for (const QString &s : statements)
        script.write((s + u";\n"_s).toUtf8());
    script.write("COMMIT;\n");
    // The same statements in multi-statement batches: a batch ends at the changed delimiter.
    QFile lots(d.filePath(u"inserts_lots.sql"_s));
    lots.open(QIODevice::WriteOnly);
    lots.write("TRUNCATE TABLE ECRITURES;\nSTART TRANSACTION;\nDELIMITER $$\n");
    for (qsizetype i = 0; i < statements.size(); i += TailleLot)
        lots.write((statements.mid(i, TailleLot).join(u';') + u"$$\n"_s).toUtf8());
    lots.write("DELIMITER ;\nCOMMIT;\n");
}

std::unique_ptr<TQELDataBase> Ouvrir(const QString &dossier)
{
    const TMariaDBParametres p = Parametres();
    return std::unique_ptr<TQELDataBase>(QELBdd::CreerConnexionMariaDB(Base, p.Hote, QString::number(p.Port),
                                                                       p.Utilisateur, p.MotDePasse, dossier,
                                                                       u"DB_BENCH.STRUCT"_s, true));
}

// The client's arguments (the password goes in its environment rather than on its command line).
QStringList ArgumentsClient()
{
    const TMariaDBParametres p = Parametres();
    return {u"--no-defaults"_s,      u"-h"_s, p.Hote,        u"-P"_s,
            QString::number(p.Port), u"-u"_s, p.Utilisateur, Base};
}

// Whole-process cases: the rows loaded into a query, or the inserts sent in one block.
int Lire(const QString &dossier)
{
    auto base = Ouvrir(dossier);
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(base.get(), Select, true));
    return q->RecordCount() == NbLignes ? 0 : 1;
}

void EnvoyerBloc(TQELDataBase &base, const QStringList &statements)
{
    auto *moteur = dynamic_cast<TQELMoteurMySQL *>(base.Moteur());
    base.DebutBlocTransactionnel(true);
    for (const QString &s : statements)
        moteur->EnvoyerRequete(s);
    base.FinBlocTransactionnel();
}

// The statements of inserts.sql, the client's file: each process takes them from the same place.
QStringList InstructionsDuFichier(const QString &dossier)
{
    QFile f(QDir(dossier).filePath(u"inserts.sql"_s));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    statements.reserve(NbInserts);
    for (const QByteArray &ligne : f.readAll().split('\n'))
        if (ligne.startsWith("INSERT "))
            statements << QString::fromUtf8(ligne.chopped(1)); // without its ";"
    return statements;
}

int Inserer(const QString &dossier)
{
    const QStringList statements = InstructionsDuFichier(dossier);
    if (statements.size() != NbInserts)
        return 1;
    auto base = Ouvrir(dossier);
    dynamic_cast<TQELMoteurMySQL *>(base->Moteur())->EnvoyerRequete(u"TRUNCATE TABLE ECRITURES"_s);
    EnvoyerBloc(*base, statements);
    return 0;
}

// The prepared schema and an open database, made once.
struct TDonnees
{
    // A schema left by an earlier run is read as it stands: made again in every process, its rows
    // were read while the server was still writing them out, at a pace that changed from run to run.
    TDonnees()
    {
        Preparer(dossier.path(), false);
        base = Ouvrir(dossier.path());
        statements = Instructions();
    }

    QString Fichier(const QString &nom) const { return dossier.filePath(nom); }

    void Vider()
    {
        TMariaDBParametres p = Parametres();
        p.Base = Base;
        TMariaDBConnexion cnx;
        cnx.Connecter(p);
        cnx.Executer(u"TRUNCATE TABLE ECRITURES"_s);
    }

    QTemporaryDir dossier;
    std::unique_ptr<TQELDataBase> base;
    QStringList statements;
};

TDonnees &Donnees()
{
    static TDonnees donnees;
    return donnees;
}

// Runs a process to its end; false when it failed.
bool Executer(QProcess &processus, const QString &programme, const QStringList &arguments,
              const QString &entree = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MYSQL_PWD"_s, Parametres().MotDePasse);
    processus.setProcessEnvironment(env);
    processus.setStandardOutputFile(QProcess::nullDevice());
    if (!entree.isEmpty())
        processus.setStandardInputFile(entree);
    processus.start(programme, arguments);
    if (!processus.waitForFinished(-1) || processus.exitStatus() != QProcess::NormalExit ||
        processus.exitCode() != 0) {
        fprintf(stderr, "%s\n", processus.readAllStandardError().constData());
        return false;
    }
    return true;
}

// --- In this process, both sides with an open connection ---

void BM_LectureRequete(benchmark::State &state)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(d.base.get(), Select, true));
        if (q->RecordCount() != NbLignes)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(q.get());
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(BM_LectureRequete)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_LectureBrute(benchmark::State &state)
{
    Donnees();
    TMariaDBParametres p = Parametres();
    p.Base = Base;
    TMariaDBConnexion cnx;
    cnx.Connecter(p);
    for (auto _ : state) {
        TMariaDBResultat r(cnx, Select);
        while (r.Suivant())
            for (int c = 0; c < r.NbColonnes(); ++c)
                benchmark::DoNotOptimize(r.Valeur(c));
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(BM_LectureBrute)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_BlocInserts(benchmark::State &state)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        state.PauseTiming();
        d.Vider();
        state.ResumeTiming();
        EnvoyerBloc(*d.base, d.statements);
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}
BENCHMARK(BM_BlocInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_LotsConnecteur(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TMariaDBParametres p = Parametres();
    p.Base = Base;
    TMariaDBConnexion cnx;
    cnx.Connecter(p);
    for (auto _ : state) {
        state.PauseTiming();
        d.Vider();
        state.ResumeTiming();
        cnx.DebutTransaction();
        for (qsizetype i = 0; i < d.statements.size(); i += TailleLot)
            cnx.Executer(d.statements.mid(i, TailleLot).join(u';'));
        cnx.Valider();
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}
BENCHMARK(BM_LotsConnecteur)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

// --- Whole processes on both sides ---

void BM_ProcessusLecture(benchmark::State &state)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        QProcess p;
        if (!Executer(p, QCoreApplication::applicationFilePath(), {u"--lire"_s, d.dossier.path()}))
            state.SkipWithError("--lire failed");
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(BM_ProcessusLecture)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_LectureClient(benchmark::State &state)
{
    Donnees();
    for (auto _ : state) {
        QProcess client;
        if (!Executer(client, u"mariadb"_s, ArgumentsClient() + QStringList{u"--batch"_s, u"-e"_s, Select}))
            state.SkipWithError("mariadb client failed");
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(BM_LectureClient)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_ProcessusInserts(benchmark::State &state)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        QProcess p;
        if (!Executer(p, QCoreApplication::applicationFilePath(), {u"--inserer"_s, d.dossier.path()}))
            state.SkipWithError("--inserer failed");
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}
BENCHMARK(BM_ProcessusInserts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void InsertsClient(benchmark::State &state, const QString &script)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        QProcess client;
        if (!Executer(client, u"mariadb"_s, ArgumentsClient(), d.Fichier(script)))
            state.SkipWithError("mariadb client failed");
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}

void BM_InsertsClientLots(benchmark::State &state)
{
    InsertsClient(state, u"inserts_lots.sql"_s);
}
BENCHMARK(BM_InsertsClientLots)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

void BM_InsertsClient(benchmark::State &state)
{
    InsertsClient(state, u"inserts.sql"_s);
}
BENCHMARK(BM_InsertsClient)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(VerificationBench::DureeMinimale<2>);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--preparer") == 0) {
        const QString dossier = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(dossier);
        Preparer(dossier, true);
        const QString client =
            u"MYSQL_PWD=$QEL_TEST_MYSQL_PASSWORD mariadb "_s + ArgumentsClient().join(u' ');
        std::printf("%s --batch -e '%s'\n%s < %s\n", qPrintable(client), qPrintable(Select),
                    qPrintable(client), qPrintable(QDir(dossier).filePath(u"inserts_lots.sql"_s)));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--lire") == 0)
        return Lire(QString::fromLocal8Bit(argv[2]));
    if (argc >= 3 && std::strcmp(argv[1], "--inserer") == 0)
        return Inserer(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
