// A report's first run after the server started cold against its second: the tax sheet and the pay
// journal of the year, 125 and 500 contracts.
//
// A MariaDB server writes the list of its buffer pool's pages at shutdown and reads those pages back at
// start, so that a plain restart is not cold. This bench starts a server of its own (the private server's
// script, QEL_TEST_MYSQL_FROID=1: no list written, none read back), seeds its dossier, then before each
// benchmark restarts it and opens the dossier's sessions again: the report's first run reads every page
// it needs from disk (the server reads its files with O_DIRECT, past the system's cache), its second
// finds them in the pool. Counters: premier_ms, second_ms, premier_sur_second, and lectures_premier /
// lectures_second, the pages the server read from disk during each run (Innodb_buffer_pool_reads); the
// same, prefixed serveur_, after a second cold start under the process that has run the report (the
// server's start alone).
// Run each benchmark alone in its process (its first run is then also the process's first, as a user's
// first report of the morning): --benchmark_filter='^BM_FicheFiscaleFroid/125/'.
//
// Its check (bench_reports_froid_check) runs the 125-contract cases, both runs, and fails on any error,
// never on time.
#include "base/DateSerial.h"
#include "base/Demarrage.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "bench/reports/PremiereEditionBench.h"
#include "documents/RequeteDocuments.h"
#include "platform/report/ExportPDF.h"
#include "reports/EditionFiches.h"
#include "reports/EditionJournalSalaire.h"
#include "tests/support/CheminsEssai.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

using namespace Qt::StringLiterals;

namespace {

const QString Commune = u"qel_bench_froid_c"_s;

QString Script()
{
    return CheminEssai("SOURCE_DIR") + u"/scripts/mariadb-test-server"_s;
}

// Runs the private server's script with Commande; its standard output. Stops the bench when it fails.
QString Serveur(const QString &Commande)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QEL_TEST_MYSQL_FROID"_s, u"1"_s);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(u"bash"_s, {Script(), Commande});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "mariadb-test-server %s failed\n", qPrintable(Commande));
        std::exit(1);
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bench's own server, started cold-capable and stopped at the end; its variables set in this
// process's environment, where the bases' helpers read them.
struct TServeurFroid
{
    TServeurFroid()
    {
        // Without a server to start, the bench is skipped as the others are without theirs.
        if (QStandardPaths::findExecutable(u"mariadbd"_s).isEmpty()) {
            std::fprintf(stderr, "mariadbd not found: no server to start\n");
            std::exit(2);
        }
        static const QRegularExpression exportation(u"^export (QEL_TEST_MYSQL_[A-Z_]+)='?([^']*)'?$"_s);
        for (const QString &ligne : Serveur(u"start"_s).split(u'\n')) {
            const QRegularExpressionMatch m = exportation.match(ligne.trimmed());
            if (m.hasMatch())
                qputenv(m.captured(1).toLocal8Bit().constData(), m.captured(2).toLocal8Bit());
        }
        ServeurBench::Exiger();
    }
    ~TServeurFroid() { Serveur(u"stop"_s); }
};

// The common base and the dossiers, made on first use on the bench's server; the sessions open again
// after every restart.
struct TDonnees : BasesBench::TBases
{
    std::set<int> Semes;

    QString NomDossier(int N) const { return u"qel_bench_froid_%1"_s.arg(N); }

    void Semer(int N)
    {
        TMariaDBConnexion cnx;
        BasesBench::Connecter(cnx);
        if (Semes.empty())
            BasesBench::CreerCommune(cnx, Commune, true);
        if (Semes.insert(N).second)
            BasesBench::SemerDossierEditions(cnx, NomDossier(N), N);
    }

    // The server restarted with an empty pool, then the sessions of the common base and of the dossier
    // of N contracts opened as the program opens them.
    TQELDataBase *Redemarrer(int N)
    {
        Semer(N);
        Dossiers.clear();
        BaseCommune.reset();
        {
            // A fast shutdown leaves the seed's purge to the started server, which reads pages of the
            // dossier in the background while the report runs: some runs then find the lines' pages in
            // the pool, others not. A slow shutdown ends that work first, so every first run starts with
            // the same empty pool.
            TMariaDBConnexion cnx;
            BasesBench::Connecter(cnx);
            cnx.Executer(u"SET GLOBAL innodb_fast_shutdown = 0"_s);
        }
        Serveur(u"restart"_s);
        BaseCommune = BasesBench::Ouvrir(Commune, u"DB_C_PAIEQEL.STRUCT"_s);
        Dossiers[N] = BasesBench::Ouvrir(NomDossier(N), u"DB_PAIE.STRUCT"_s);
        return Dossiers[N].get();
    }

    // The pages the server has read from disk since it started.
    double LecturesServeur()
    {
        return RequeteDocuments::Lire(BaseCommune.get(),
                                      u"SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                                      "VARIABLE_NAME = 'INNODB_BUFFER_POOL_READS'"_s,
                                      {})
            .toDouble();
    }
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// The report of the year 2024 over every establishment, laid out and written as a PDF file, as the
// program prints it.
template<class TForm>
void Imprimer(TDonnees &D, TQELDataBase *Base, const QString &Fichier)
{
    TParamsEdition params(Base, D.BaseCommune.get(), D.BaseCommune.get(), D.Dossier.path(), D.Dossier.path(),
                          D.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
                          TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)),
                          0);
    TForm form;
    form.Initialiser(&params, {}, nullptr);
    form.Charger();
    form.Imprimer();
    ExportPDF::Exporter({&form.Rapport()}, D.Dossier.filePath(Fichier),
                        ExportPDF::ParametresExport(QString()));
}

// The report's first and second runs after the server's cold start, the first also the process's first
// (counters of MesurerToujours); then the server restarted cold once more under the same process, which
// has run the report: the first run's cost of the server's start alone (serveur_premier_ms,
// serveur_second_ms, serveur_premier_sur_second, serveur_lectures_premier), the process's own first-run
// costs (the layout's and the PDF writer's) being the first-report bench's (bench_reports).
template<class TForm>
void BenchFroid(benchmark::State &State, const QString &Fichier)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Redemarrer(int(State.range(0)));
    PremiereEditionBench::MesurerToujours(
        State, [&d, base, &Fichier] { Imprimer<TForm>(d, base, Fichier); },
        [&d] { return d.LecturesServeur(); });
    base = d.Redemarrer(int(State.range(0)));
    double temps[2] = {};
    double lectures[2] = {};
    for (int i = 0; i < 2; ++i) {
        const double avant = d.LecturesServeur();
        QElapsedTimer chrono;
        chrono.start();
        Imprimer<TForm>(d, base, Fichier);
        temps[i] = double(chrono.nsecsElapsed()) / 1e6;
        lectures[i] = d.LecturesServeur() - avant;
    }
    State.counters["serveur_premier_ms"] = temps[0];
    State.counters["serveur_second_ms"] = temps[1];
    State.counters["serveur_premier_sur_second"] = temps[1] > 0 ? temps[0] / temps[1] : 0;
    State.counters["serveur_lectures_premier"] = lectures[0];
    State.counters["serveur_lectures_second"] = lectures[1];
}

void BM_FicheFiscaleFroid(benchmark::State &State)
{
    BenchFroid<TFormFicheFiscale>(State, u"fiche-fiscale.pdf"_s);
}

void BM_JournalSalairesFroid(benchmark::State &State)
{
    BenchFroid<TFormJournalSalaire>(State, u"journal.pdf"_s);
}

void Tailles(benchmark::internal::Benchmark *B)
{
    B->Arg(125)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}

BENCHMARK(BM_FicheFiscaleFroid)->Apply(Tailles);
BENCHMARK(BM_JournalSalairesFroid)->Apply(Tailles);

} // namespace

int main(int argc, char **argv)
{
    // The program's heap setting, as it runs its reports.
    ReglerAllocateur();
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TServeurFroid serveur;
    benchmark::RunSpecifiedBenchmarks();
    Donnees().Dossiers.clear();
    Donnees().BaseCommune.reset();
    benchmark::Shutdown();
    return 0;
}
