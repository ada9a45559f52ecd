// The MySQL engine against the mariadb command-line client on the same server:
//  (a) 100,000 rows of 10 columns loaded into a TQELQuery, against "mariadb --batch -e SELECT ..."
//      printing the same rows to /dev/null;
//  (b) 10,000 inserts in one transaction block (the engine sends them in batches of 300), against the
//      client running the same statements between START TRANSACTION and COMMIT from a file: once as
//      the same batches of 300 (one round trip each, as the engine does), once one statement a trip.
// BM_LectureBrute reads the same rows through the connection alone, without a dataset.
// Freed datasets hand their memory back to the system, and the next load faults it in again; on a
// virtual machine that dominates (a). To see the load with a warm heap, run with
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=1073741824
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -B build && cmake --build build --target bench_mysql
//   build/bench/mysql/bench_mysql; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "dal/engines/QELMoteurMySQL.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbLignes = 100000;
constexpr int NbInserts = 10000;
constexpr int TailleLot = 300; // statements per round trip, as the engine sends them
const QString Base = u"qel_bench"_s;
const QString Select = u"SELECT * FROM LIGNES"_s;

using ServeurBench::Parametres;

// The schema, its two tables and the rows to read, made once.
struct TDonnees
{
    TDonnees()
    {
        if (qEnvironmentVariable("QEL_TEST_MYSQL_USER").isEmpty()) {
            fprintf(stderr, "QEL_TEST_MYSQL_* missing: start scripts/mariadb-test-server first\n");
            std::exit(2);
        }
        TMariaDBConnexion cnx;
        cnx.Connecter(Parametres());
        cnx.Executer(
            u"DROP DATABASE IF EXISTS qel_bench; CREATE DATABASE qel_bench CHARACTER SET utf8mb4; "
            "USE qel_bench; "
            "CREATE TABLE LIGNES (ID INT PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(40), MONTANT DOUBLE, "
            "QUANTITE INT, TAUX DOUBLE, JOUR DATETIME, ACTIF TINYINT, GROS BIGINT, NOTE VARCHAR(20)); "
            "INSERT INTO LIGNES SELECT seq, CONCAT('C', LPAD(seq, 7, '0')), CONCAT('Nom ', seq % 1000), "
            "seq * 1.25, seq % 100, seq * 0.5, '2020-01-01' + INTERVAL (seq % 3650) DAY, seq % 2, "
            "seq * 1000, 'note' FROM seq_1_to_%1; "
            "CREATE TABLE ECRITURES (ID INT PRIMARY KEY, CODE VARCHAR(10), NOM VARCHAR(40), MONTANT DOUBLE) "
            "ENGINE=InnoDB"_s.arg(NbLignes));
        QFile structure(dossier.filePath(u"DB_BENCH.STRUCT"_s));
        structure.open(QIODevice::WriteOnly);
        structure.write(
            "#STRUCTURE VERSION: 1\nLIGNES;ID;INTEGER;;;;\nECRITURES;ID;INTEGER;;;;\n#INDEX\n"
            "LIGNES;PK_LIGNES;P;ID;A\nECRITURES;PK_ECRITURES;P;ID;A\n#TABLES\nLIGNES\nECRITURES\n");
        structure.close();
        const TMariaDBParametres p = Parametres();
        base.reset(QELBdd::CreerConnexionMariaDB(Base, p.Hote, QString::number(p.Port), p.Utilisateur,
                                                 p.MotDePasse, dossier.path(), u"DB_BENCH.STRUCT"_s, true));
        statements.reserve(NbInserts);
        for (int i = 0; i < NbInserts; ++i)
            statements
                << u"INSERT INTO ECRITURES (ID, CODE, NOM, MONTANT) VALUES (%1, \"C%1\", \"Nom %1\", %2)"_s
                       .arg(i)
                       .arg(i * 1.5);
        QFile script(dossier.filePath(u"inserts.sql"_s));
        script.open(QIODevice::WriteOnly);
        script.write("START TRANSACTION;\n");
        for (const QString &s : statements)
            script.write((s + u";\n"_s).toUtf8());
        script.write("COMMIT;\n");
        cheminScript = script.fileName();
        // The same statements in multi-statement batches: a batch ends at the changed delimiter.
        QFile lots(dossier.filePath(u"inserts_lots.sql"_s));
        lots.open(QIODevice::WriteOnly);
        lots.write("START TRANSACTION;\nDELIMITER $$\n");
        for (qsizetype i = 0; i < statements.size(); i += TailleLot)
            lots.write((statements.mid(i, TailleLot).join(u';') + u"$$\n"_s).toUtf8());
        lots.write("DELIMITER ;\nCOMMIT;\n");
        cheminScriptLots = lots.fileName();
    }

    // The client, with the password in its environment rather than on its command line.
    void Client(QProcess &client, const QStringList &arguments)
    {
        const TMariaDBParametres p = Parametres();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"MYSQL_PWD"_s, p.MotDePasse);
        client.setProcessEnvironment(env);
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(u"mariadb"_s, QStringList{u"--no-defaults"_s, u"-h"_s, p.Hote, u"-P"_s,
                                               QString::number(p.Port), u"-u"_s, p.Utilisateur, Base} +
                                       arguments);
    }

    void Vider()
    {
        TMariaDBParametres p = Parametres();
        p.Base = Base;
        TMariaDBConnexion cnx;
        cnx.Connecter(p);
        cnx.Executer(u"DELETE FROM ECRITURES"_s);
    }

    QTemporaryDir dossier;
    std::unique_ptr<TQELDataBase> base;
    QStringList statements;
    QString cheminScript;
    QString cheminScriptLots;
};

TDonnees &Donnees()
{
    static TDonnees donnees;
    return donnees;
}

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
BENCHMARK(BM_LectureRequete)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_LectureClient(benchmark::State &state)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        QProcess client;
        d.Client(client, {u"--batch"_s, u"-e"_s, Select});
        client.waitForFinished(-1);
        if (client.exitCode() != 0)
            state.SkipWithError("mariadb client failed");
    }
    state.SetItemsProcessed(state.iterations() * NbLignes);
}
BENCHMARK(BM_LectureClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_BlocInserts(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELMoteurMySQL *moteur = dynamic_cast<TQELMoteurMySQL *>(d.base->Moteur());
    for (auto _ : state) {
        state.PauseTiming();
        d.Vider();
        state.ResumeTiming();
        d.base->DebutBlocTransactionnel(true);
        for (const QString &s : d.statements)
            moteur->EnvoyerRequete(s);
        d.base->FinBlocTransactionnel();
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}
BENCHMARK(BM_BlocInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void InsertsClient(benchmark::State &state, const QString &script)
{
    TDonnees &d = Donnees();
    for (auto _ : state) {
        state.PauseTiming();
        d.Vider();
        state.ResumeTiming();
        QProcess client;
        client.setStandardInputFile(script);
        d.Client(client, {});
        client.waitForFinished(-1);
        if (client.exitCode() != 0) {
            fprintf(stderr, "%s\n", client.readAllStandardError().constData());
            state.SkipWithError("mariadb client failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * NbInserts);
}

void BM_InsertsClientLots(benchmark::State &state)
{
    InsertsClient(state, Donnees().cheminScriptLots);
}
BENCHMARK(BM_InsertsClientLots)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_InsertsClient(benchmark::State &state)
{
    InsertsClient(state, Donnees().cheminScript);
}
BENCHMARK(BM_InsertsClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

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
BENCHMARK(BM_LectureBrute)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
