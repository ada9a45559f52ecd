// A template of N elements (labels, data fields, figures, calculated fields on one page band) read and
// written through the template reader and writer, beside the same bytes read and written with QFile
// plus the record decode alone. Arguments: the element count (500 to 4,000, to show the growth).
//
// Like is compared with like: the template's safe save (QSaveFile: a temporary file, synced to disk,
// then renamed) against the floor written through QSaveFile as well (QFileEtDecodageSauve), and the
// template written to a plain QFile (LectureEcritureQFile) against the floor written to a plain QFile
// (QFileEtDecodage). The aim: each pair within 2x at 2,000 elements, and growing linearly.
#include "base/PrivateTemp.h"
#include "templates/ChampDynamique.h"
#include "templates/FichierMQT.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

QString Fichier(int Nombre)
{
    return PrivateTemp::Folder() + u"/bench_modele_%1.mqt"_s.arg(Nombre);
}

// Writes the template of Nombre elements once.
const QString &Modele(int Nombre)
{
    static QMap<int, QString> faits;
    if (!faits.contains(Nombre)) {
        TListeBandes bandes;
        TListeComposants composants;
        auto *bande = new TCBande;
        bande->SetBoundsRect({0, 0, 748, 1078});
        bandes.Ajoute(bande, true);
        for (int i = 0; i < Nombre; ++i) {
            TCComposant *c = nullptr;
            switch (i % 4) {
            case 0: {
                auto *l = new TCLabel;
                l->Caption = u"Libellé %1"_s.arg(i);
                c = l;
                break;
            }
            case 1: {
                auto *d = new TCRubrique;
                d->Code = u"CHAMP_%1"_s.arg(i);
                d->Caption = u'[' + d->Code + u']';
                c = d;
                break;
            }
            case 2:
                c = new TCShape(TCShapeType::cstEllipse);
                break;
            default: {
                auto *k = new TCCalcul;
                k->Code = u"CALC_%1"_s.arg(i);
                k->Formule = u"CHAMP_%1*2+1"_s.arg(i - 2);
                c = k;
                break;
            }
            }
            c->SetBoundsRect(TRect::DeTaille((i * 37) % 700, (i * 13) % 1000, 40, 16));
            composants.Ajoute(c);
        }
        bandes.TrouverComposantsEnfants(composants);
        EnregistrerModele(Fichier(Nombre), TEnregHeader::Nouveau(), bandes, TOptionsEnregistrement());
        LibererModele(bandes, composants);
        faits.insert(Nombre, Fichier(Nombre));
    }
    return faits[Nombre];
}

void EcrireOctets(const QString &Cible, const QByteArray &Octets)
{
    QFile sortie(Cible);
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate) || sortie.write(Octets) != Octets.size())
        std::abort();
}

void SauverOctets(const QString &Cible, const QByteArray &Octets)
{
    QSaveFile sortie(Cible);
    if (!sortie.open(QIODevice::WriteOnly) || sortie.write(Octets) != Octets.size() || !sortie.commit())
        std::abort();
}

void LectureEcritureModele(benchmark::State &State)
{
    const int nombre = static_cast<int>(State.range(0));
    const QString source = Modele(nombre);
    const QString cible = PrivateTemp::Folder() + u"/bench_copie.mqt"_s;
    for (auto _ : State) {
        TListeBandes bandes;
        TListeComposants composants;
        const TEnregHeader header = ChargerFichierEtat(source, bandes, QString(), composants);
        EnregistrerModele(cible, header, bandes, TOptionsEnregistrement());
        if (composants.NbComposants() != nombre)
            State.SkipWithError("unexpected element count");
        LibererModele(bandes, composants);
    }
    State.SetComplexityN(nombre);
}

// The same, written with a plain QFile instead of the whole-file save (no sync, no rename): what the
// safe save costs.
void LectureEcritureQFile(benchmark::State &State)
{
    const int nombre = static_cast<int>(State.range(0));
    const QString source = Modele(nombre);
    const QString cible = PrivateTemp::Folder() + u"/bench_copie_simple.mqt"_s;
    for (auto _ : State) {
        TListeBandes bandes;
        TListeComposants composants;
        const TEnregHeader header = ChargerFichierEtat(source, bandes, QString(), composants);
        QFile sortie(cible);
        if (!sortie.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        EcrireModele(sortie, header, bandes, 0, nullptr);
        LibererModele(bandes, composants);
    }
    State.SetComplexityN(nombre);
}

// The floor: the file's bytes read with QFile, the records decoded, nothing else, and the bytes written
// with Ecrire.
void Plancher(benchmark::State &State, const QString &Cible,
              void (*Ecrire)(const QString &, const QByteArray &))
{
    const int nombre = static_cast<int>(State.range(0));
    const QString source = Modele(nombre);
    for (auto _ : State) {
        QFile entree(source);
        if (!entree.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray octets = entree.readAll();
        TFluxMQT flux(octets);
        flux.Prendre(kTaillePrefixe + kTailleEntete);
        TChargerMQT chargeur;
        int lus = 0;
        while (!flux.Fin()) {
            delete chargeur.CreerComposant(kVersionCourante, flux);
            ++lus;
        }
        Ecrire(Cible, octets);
        if (lus != nombre + 1)
            State.SkipWithError("unexpected record count");
    }
    State.SetComplexityN(nombre);
}

// Written to a plain QFile: the floor of LectureEcritureQFile.
void QFileEtDecodage(benchmark::State &State)
{
    Plancher(State, PrivateTemp::Folder() + u"/bench_copie_qfile.mqt"_s, EcrireOctets);
}

// Written through QSaveFile: the floor of LectureEcritureModele.
void QFileEtDecodageSauve(benchmark::State &State)
{
    Plancher(State, PrivateTemp::Folder() + u"/bench_copie_sauve.mqt"_s, SauverOctets);
}

} // namespace

BENCHMARK(LectureEcritureModele)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);
BENCHMARK(QFileEtDecodageSauve)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);
BENCHMARK(LectureEcritureQFile)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);
BENCHMARK(QFileEtDecodage)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
