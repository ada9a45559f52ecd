// The DSN component on the declaration of a company of 1,000 employees (one contract, one payment,
// five pay elements and ten contribution lines each, 19,000 records), in one run on the private
// server:
//  (a) the service reading the declaration's records (the lists the generation reads);
//  (b) the generation of its file (the file's size is reported);
//  (c) the control of its records, results stored.
// Run:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -B build && cmake --build build --target bench_dsn
//   build/bench/dsn/bench_dsn; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "dal/engines/MariaDBConnexion.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbSalaries = 1000;
const QString Schema = u"qel_bench_dsn"_s;

using ServeurBench::Parametres;

void Executer(const QString &Requete)
{
    TMariaDBConnexion cnx;
    cnx.Connecter(Parametres());
    cnx.Executer(Requete);
}

// The service and the declaration, made once for the run; the schema is dropped at exit.
struct TEssai
{
    TEssai()
    {
        ServeurBench::Exiger();
        Executer(u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1"_s.arg(Schema));
        Service = TDeclarationEssai::Service(Parametres(), Schema);
        Declaration = TDeclarationEssai::Creer(*Service, NbSalaries, 5, 10);
    }
    ~TEssai()
    {
        Service.reset();
        Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(Schema));
    }
    std::unique_ptr<TServiceQelPaieCT> Service;
    TDeclarationEssai Declaration;
    QTemporaryDir Dossier;
};

TEssai &Essai()
{
    static TEssai essai;
    return essai;
}

void BM_LectureEnregistrements(benchmark::State &State)
{
    TServiceQelPaieCT &s = *Essai().Service;
    const qint64 id = Essai().Declaration.DsnId;
    for (auto _ : State) {
        qsizetype n = s.RecupDeclarationSalariesParDsnId(id)->Count() +
                      s.RecupDeclarationContratsParDsnId(id)->Count() +
                      s.RecupVersementsParDsnId(id)->Count() + s.RecupRemunerationsParDsnId(id)->Count() +
                      s.RecupBaseAssujettiesParDsnId(id)->Count() +
                      s.RecupCotisationProportionnellesParDsnId(id)->Count();
        benchmark::DoNotOptimize(n);
        State.counters["enregistrements"] = double(n);
    }
}

void BM_Generation(benchmark::State &State)
{
    TServiceQelPaieCT &s = *Essai().Service;
    TQelListe<TDsnDossier> dsns(true);
    dsns.Add(s.RecupDsnDossier(Essai().Declaration.DsnId).release());
    QString fichier;
    for (auto _ : State)
        fichier = s.GenererDsns(dsns, false, Essai().Dossier.path()).mid(1);
    State.counters["octets"] = double(QFileInfo(fichier).size());
}

void BM_Controle(benchmark::State &State)
{
    TServiceQelPaieCT &s = *Essai().Service;
    const auto dsn = s.RecupDsnDossier(Essai().Declaration.DsnId);
    for (auto _ : State)
        s.ControlerDsn(*dsn);
    State.counters["resultats"] = double(s.RecupResultatCtrlsParDsnId(dsn->Id())->Count());
}

} // namespace

BENCHMARK(BM_LectureEnregistrements)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Generation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Controle)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
