// The detailed charges table against the SQL aggregation of the same lines alone: a dossier of N
// contracts (125, 250, 500) in one establishment, twelve monthly payslips each over 2024 with the
// demo's contribution lines (supplementary pension, provident fund, health insurer, one contract under
// a special scheme): five lines a payslip, 30,000 at 500 contracts. BM_TableauChargesPDF is the whole
// report: its data (the establishment's lines of the year read once, the slip computation of every
// contract and month, the organisations' rows), the banded layout and the PDF file, encrypted as the
// program writes it. BM_AgregationSQL is one GROUP BY query over the same lines, whose server sends a
// few totals back. BM_LignesBulletin reads those lines into the payslip-line table as the report does
// first: the part of the report that no computation can save, every line brought into memory.
// The aim: at most 3 times the query at 500 contracts, growing linearly with the contracts. Where it
// stands: linear, but the reading of the lines alone costs several times the query (see
// BM_LignesBulletin), so the aim is out of reach without a report that lets the server aggregate.
// Measure with the two programs to compare run alternately: the machine is shared.
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench && cmake --build build-bench
//   --target bench_reports build-bench/bench/reports/bench_reports; scripts/mariadb-test-server stop

#include "base/DateSerial.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/FichierBulletin.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "platform/report/ExportPDF.h"
#include "reports/FormTabCharges.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Commune = u"qel_bench_reports_c"_s;
const int Tailles[] = {125, 250, 500};

using BasesBench::Creer;
using BasesBench::Ouvrir;

struct TDonnees
{
    TDonnees()
    {
        ServeurBench::Exiger();
        TMariaDBConnexion cnx;
        cnx.Connecter(ServeurBench::Parametres());
        Creer(cnx, Commune, u"DB_C_PAIEQEL.STRUCT"_s);
        DocumentsDemo::PeuplerCommune(cnx);
        EditionsDemo::PeuplerCommune(cnx);
        for (int n : Tailles) {
            const QString base = u"qel_bench_reports_%1"_s.arg(n);
            Creer(cnx, base, u"DB_PAIE.STRUCT"_s);
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, ETAB_NIC) VALUES "
                "('E1', 'Siège', '552100554', '00011')"_s);
            cnx.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE) SELECT seq, seq, "
                         "CONCAT('Salarié ', seq) FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                "'20200101' FROM seq_1_to_%1"_s.arg(n));
            BasesBench::BulletinsDeLAnnee(cnx, 2024);
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                "LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Sécurité sociale', 2000, 6.9, 138, 8.55, 171 "
                "FROM BULLETIN"_s);
            EditionsDemo::PeuplerDossier(cnx);
            Dossiers[n] = Ouvrir(base, u"DB_PAIE.STRUCT"_s);
        }
        BaseCommune = Ouvrir(Commune, u"DB_C_PAIEQEL.STRUCT"_s);
    }
    std::unique_ptr<TQELDataBase> BaseCommune;
    std::map<int, std::unique_ptr<TQELDataBase>> Dossiers;
    QTemporaryDir Dossier;
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

// The same lines aggregated by the server alone: per establishment and payroll item.
void BM_AgregationSQL(benchmark::State &state)
{
    TQELDataBase *base = Donnees().Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT C.ETAB_ID, L.RUB_ID, SUM(LB_R_MT_1), SUM(LB_R_MT_3), SUM(LB_R_MT_6), COUNT(DISTINCT "
            u"C.CTT_ID) "
            "FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT C ON "
            "C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= '20240101' AND B.BUL_DATE_FIN <= '20241231' GROUP "
            "BY "
            "C.ETAB_ID, L.RUB_ID"_s,
            {});
        double total = 0;
        for (q->First(); !q->Eof(); q->Next())
            total += q->Fields(4)->AsFloat();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same lines read into the payslip-line table, as the report reads them before anything else.
void BM_LignesBulletin(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        TFichierBulletin bulletins(base, d.BaseCommune.get());
        auto lignes = bulletins.CreerKbmEtablissement(1, 2024, 1, 2024, 12, true, rlAucun);
        benchmark::DoNotOptimize(lignes->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The detailed charges table of the year, laid out and written as a PDF file.
void BM_TableauChargesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"tableau.pdf"_s);
    for (auto _ : state) {
        TParamsEdition params(
            base, d.BaseCommune.get(), d.BaseCommune.get(), d.Dossier.path(), d.Dossier.path(),
            d.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
            TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)), 0);
        TFormTabCharges form;
        form.SetTypeEdition(TEditionTabCharges::teDetaillee);
        form.Initialiser(&params, {}, nullptr);
        form.Charger();
        form.Imprimer();
        ExportPDF::Exporter({&form.Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_AgregationSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LignesBulletin)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauChargesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
