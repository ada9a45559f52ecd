// The supervisor's two big grids against their own statements run into a dataset, on the same server:
//  (a) the main window's dossier grid: 2,000 dossiers with three progress rows each; the grid's load
//      (its statement, the rows matched to the collaborator's dossiers and built) against the statement
//      alone; BM_VueGenerale adds the period summary's statement and grid, as a refresh runs them;
//  (b) the dashboard's employees grid: a dossier of 1,000 contracts in 4 establishments; the grid's
//      load (contracts and establishments read, chains merged, rows built) against the two statements.
//      Release, both pinned to the same two cores, 9 alternating runs: 1.28x at the minimum, 1.10x at
//      the median (was 1.6-2.5x before the contracts were read in one pass with their fields found
//      once):
//        taskset -c 4,5 bench/comparer.py -n 9 benchmark build-release/bench/app/bench_app
//          BM_GrilleSalaries BM_RequeteSalaries (one line)
//      After the dataset itself got faster (both sides load through it), 9 alternating runs on two
//      pinned cores: the dossier grid 1.06x to 1.29x at the minimum and 1.14x to 1.17x at the median
//      (it was at 1.52x before its rows were built with their fields and columns found once and their
//      bars sized once), the employees grid 1.40x and 1.49x.
//      With the loads faster still (numbers and texts into the records without a variant): the dossier
//      grid 1.30x and 1.37x (9 runs), the employees grid 1.27x and 1.05x (7 runs), on a busier host.
// Run on the private server, offscreen:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON
//   cmake --build build-release --target bench_app
//   QT_QPA_PLATFORM=offscreen build-release/bench/app/bench_app; scripts/mariadb-test-server stop

#include "app/windows/AvancementDossiers.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "bench/ServeurBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/BaseClient.h"
#include "tests/support/CheminsEssai.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int NbDossiers = 2000;
constexpr int NbContrats = 1000;
const QString Dossier = u"qel_bench_paie"_s;
const QString Superviseur = u"qel_bench_sup"_s;
const QString Periode = u"202403"_s;

using ServeurBench::Parametres;

void Creer(TMariaDBConnexion &Cnx, const QString &Nom, const QString &Structure)
{
    Cnx.Executer(u"DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; USE %1"_s.arg(Nom));
    TStructureBase s;
    s.ChargerFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + Structure);
    for (const QString &instruction : BaseClient::InstructionsCreation(s))
        Cnx.Executer(instruction);
}

std::unique_ptr<TQELDataBase> Ouvrir(const QString &Nom, const QString &Structure)
{
    const TMariaDBParametres p = Parametres();
    return std::unique_ptr<TQELDataBase>(
        QELBdd::CreerConnexionMariaDB(Nom, p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
                                      CheminEssai("COMMON_DIR") + u"/base"_s, Structure, true));
}

// Both bases made and filled once.
struct TDonnees
{
    TDonnees()
    {
        ServeurBench::Exiger();
        TMariaDBConnexion cnx;
        cnx.Connecter(Parametres());
        Creer(cnx, Superviseur, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        cnx.Executer(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL, "
                     "AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_DSN_TOTAL, "
                     "AD_NB_DSN_ACCEPTER) SELECT d.seq, CONCAT('2024', LPAD(p.seq, 2, '0')), p.seq = 3, "
                     "d.seq % 50, d.seq % 50, d.seq % 40, d.seq % 30, 2, p.seq % 3 FROM seq_1_to_%1 d "
                     "CROSS JOIN seq_1_to_3 p"_s.arg(NbDossiers));
        Creer(cnx, Dossier, u"DB_PAIE.STRUCT"_s);
        cnx.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_LIBELLE, ETAB_NIC) SELECT seq, CONCAT('Étab ', "
            "seq), LPAD(seq, 5, '0') FROM seq_1_to_4"_s);
        cnx.Executer(
            u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) SELECT seq, "
            "LPAD(seq, 6, '0'), CONCAT('Nom ', seq), 'Prénom' FROM seq_1_to_%1"_s.arg(NbContrats));
        cnx.Executer(
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_LIBELLE_EMPLOI) SELECT "
            "seq, seq, 1 + seq % 4, '20200101', 'Emploi' FROM seq_1_to_%1"_s.arg(NbContrats));
        cnx.Executer(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) SELECT seq, seq, "
                     "'20240301', '20240331' FROM seq_1_to_%1"_s.arg(NbContrats));
        cnx.Executer(
            u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) "
            "SELECT '%1', seq, seq, seq % 6 FROM seq_1_to_%2"_s.arg(Periode)
                .arg(NbContrats));
        sup = Ouvrir(Superviseur, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        paie = Ouvrir(Dossier, u"DB_PAIE.STRUCT"_s);
        for (int i = 1; i <= NbDossiers; ++i) {
            dossiers.append({i, u"D%1"_s.arg(i, 5, 10, QLatin1Char('0')), u"Dossier %1"_s.arg(i)});
            ids.append(i);
        }
    }
    std::unique_ptr<TQELDataBase> sup;
    std::unique_ptr<TQELDataBase> paie;
    QList<TDossierListe> dossiers;
    QList<int> ids;
};

TDonnees &Donnees()
{
    static TDonnees donnees;
    return donnees;
}

void BM_GrilleDossiers(benchmark::State &State)
{
    TDonnees &d = Donnees();
    TVueGenerale vue;
    vue.SetBaseSuperviseur(d.sup.get());
    vue.SourceDossiers = [&](bool) { return d.dossiers; };
    for (auto _ : State)
        vue.RemplirGrilleDossiers(d.dossiers,
                                  *AvancementDossiers::ChargerDossiers(*d.sup, QString(), u"Tous"_s, d.ids));
    State.counters["lignes"] = vue.GrilleDossiers()->RowCount();
}
BENCHMARK(BM_GrilleDossiers)->Unit(benchmark::kMillisecond);

void BM_VueGenerale(benchmark::State &State)
{
    TDonnees &d = Donnees();
    TVueGenerale vue;
    vue.SetBaseSuperviseur(d.sup.get());
    vue.SourceDossiers = [&](bool) { return d.dossiers; };
    for (auto _ : State)
        vue.ChargerGrilleDossiers();
}
BENCHMARK(BM_VueGenerale)->Unit(benchmark::kMillisecond);

void BM_RequeteDossiers(benchmark::State &State)
{
    TDonnees &d = Donnees();
    int lignes = 0;
    for (auto _ : State)
        lignes = AvancementDossiers::ChargerDossiers(*d.sup, QString(), u"Tous"_s, d.ids)->RecordCount();
    State.counters["lignes"] = lignes;
}
BENCHMARK(BM_RequeteDossiers)->Unit(benchmark::kMillisecond);

void BM_GrilleSalaries(benchmark::State &State)
{
    TDonnees &d = Donnees();
    TGrilleSalaries grille;
    const TContexteSalaries contexte{Periode, true, {}};
    for (auto _ : State) {
        const auto contrats = TGrilleSalaries::ChargerContrats(*d.paie, Periode, u"Tous"_s);
        const auto etablissements = TGrilleSalaries::ChargerEtablissements(*d.paie);
        grille.Charger(*contrats, *etablissements, contexte);
    }
    State.counters["lignes"] = grille.RowCount();
}
BENCHMARK(BM_GrilleSalaries)->Unit(benchmark::kMillisecond);

void BM_RequeteSalaries(benchmark::State &State)
{
    TDonnees &d = Donnees();
    int lignes = 0;
    for (auto _ : State) {
        const auto contrats = TGrilleSalaries::ChargerContrats(*d.paie, Periode, u"Tous"_s);
        const auto etablissements = TGrilleSalaries::ChargerEtablissements(*d.paie);
        lignes = contrats->RecordCount();
    }
    State.counters["lignes"] = lignes;
}
BENCHMARK(BM_RequeteSalaries)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
