// A by-name property read, a property write and a method call with two arguments through a generated
// proxy, beside Qt's by-name dispatch on a QObject doing the same work.
#include "bench/bridge/Bench.h"
#include "bench/bridge/CompteurQt.h"
#include "tests/support/CheminsEssai.h"

#include <QVariant>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Times three pairs of operations, Pont_ through the proxy and Qt_ on a CompteurQt, with the same
// texts and numbers on both sides. The Pont_ benchmarks share one proxy, made and named at the
// first call of Proxy(), while each Qt_ benchmark makes its own object. Both are ready before the
// loop, so setup is not timed.
std::shared_ptr<NET::Bench::Compteur> Proxy()
{
    static std::shared_ptr<NET::Bench::Compteur> proxy = [] {
        NET::Bench::InitialiserUnite();
        // Must come before Create, whose type this assembly declares.
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_BENCH"));
        auto compteur = NET::Bench::Compteur::Create();
        compteur->SetNom(u"Dossier 0042"_s);
        return compteur;
    }();
    return proxy;
}

void Pont_LirePropriete(benchmark::State &State)
{
    auto proxy = Proxy();
    for (auto _ : State)
        benchmark::DoNotOptimize(proxy->Nom());
}
BENCHMARK(Pont_LirePropriete);

void Qt_LirePropriete(benchmark::State &State)
{
    CompteurQt objet;
    objet.SetNom(u"Dossier 0042"_s);
    // property() returns a QVariant, so its conversion to QString is timed as well.
    for (auto _ : State)
        benchmark::DoNotOptimize(objet.property("Nom").toString());
}
BENCHMARK(Qt_LirePropriete);

void Pont_EcrirePropriete(benchmark::State &State)
{
    auto proxy = Proxy();
    const QString texte = u"Dossier 0043"_s;
    for (auto _ : State)
        proxy->SetNom(texte);
}
BENCHMARK(Pont_EcrirePropriete);

void Qt_EcrirePropriete(benchmark::State &State)
{
    CompteurQt objet;
    const QString texte = u"Dossier 0043"_s;
    for (auto _ : State)
        objet.setProperty("Nom", texte);
}
BENCHMARK(Qt_EcrirePropriete);

void Pont_Methode(benchmark::State &State)
{
    auto proxy = Proxy();
    int i = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(proxy->Ajouter(++i, 2));
}
BENCHMARK(Pont_Methode);

void Qt_Methode(benchmark::State &State)
{
    CompteurQt objet;
    int i = 0;
    for (auto _ : State) {
        int resultat = 0;
        // A direct connection runs Ajouter in this thread before invokeMethod returns, so resultat
        // is already set below: 1 + 2 = 3 on the first pass.
        QMetaObject::invokeMethod(&objet, "Ajouter", Qt::DirectConnection, Q_RETURN_ARG(int, resultat),
                                  Q_ARG(int, ++i), Q_ARG(int, 2));
        benchmark::DoNotOptimize(resultat);
    }
}
BENCHMARK(Qt_Methode);

} // namespace

BENCHMARK_MAIN();
