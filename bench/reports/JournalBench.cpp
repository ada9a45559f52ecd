// The pay journal against the SQL reading of the same lines alone: a dossier of N contracts (125, 250,
// 500) in one establishment, twelve monthly payslips each over 2024 with the demo's lines (base
// salary, gross, contributions, totals, net to pay), the whole report of the year (payslips, each
// contract's printable lines and identity, the 52 cells, banded layout and PDF file) against one query
// summing the same lines per contract and rubrique. The aim: at most 3 times the query at 500
// contracts.
// Measured on the shared 8-core machine under the other builds' load (bench/comparer.py -n 5 benchmark
// build-bench/bench/reports/bench_reports_journal BM_JournalSalairesPDF/500 BM_LignesSQL/500, runs
// alternating, Release):
//   first measure:  journal min 1814 ms, median 2040 ms; SQL min 137 ms, median 192 ms; ratio 13.3x (min),
//                   10.6x (median)
//   each establishment's lines and identities read once instead of two queries per contract:
//                   journal min 1381 ms, median 1869 ms; SQL min 164 ms, median 231 ms; ratio 8.4x (min),
//                   8.1x (median)
// The aim of 3x is not met. What is left is mostly in-process work (perf, of the report's run): about
// 40 % the PDF writer (page streams and their compression), about 25 % laying out, measuring and
// shaping the pages' texts, about 25 % the payslip lines turned into the in-memory table and the
// record lists the grid is summed from.
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench && cmake --build build-bench
//   --target bench_reports_journal build-bench/bench/reports/bench_reports_journal;
//   scripts/mariadb-test-server stop

#include "base/DateSerial.h"
#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "platform/report/ExportPDF.h"
#include "reports/EditionJournalSalaire.h"
#include "suite/client/BaseClient.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/demo/EditionsDemo.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Commune = u"qel_bench_journal_c"_s;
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
        EditionsDemo::PeuplerCommunePaie(cnx);
        for (int n : Tailles) {
            const QString base = u"qel_bench_journal_%1"_s.arg(n);
            Creer(cnx, base, u"DB_PAIE.STRUCT"_s);
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E1', 'Siège')"_s);
            cnx.Executer(
                u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_NIR) "
                "SELECT seq, seq, CONCAT('Salarié ', seq), 'Prénom', IF(MOD(seq, 2) = 0, "
                "'2800375123456', '1800375123456') FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                "'20200101' FROM seq_1_to_%1"_s.arg(n));
            BasesBench::BulletinsDeLAnnee(cnx, 2024);
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, LB_R_MT_3, "
                "LB_R_MT_5, LB_R_MT_6) SELECT BUL_ID, 2000, 'Sécurité sociale', 151.67, 6.9, 2000, 8.55, 171 "
                "FROM BULLETIN"_s);
            EditionsDemo::PeuplerDossier(cnx);
            EditionsDemo::PeuplerPaie(cnx);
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

// The same lines read and summed by the server alone: per contract and printable rubrique.
void BM_LignesSQL(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT C.CTT_ID, L.RUB_ID, SUM(LB_R_MT_1), SUM(LB_R_MT_2), SUM(LB_R_MT_3), SUM(LB_R_MT_4), "
            "SUM(LB_R_MT_6), SUM(LB_R_MT_7) FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN L ON B.BUL_ID = "
            "L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= '20240101' AND "
            "B.BUL_DATE_FIN <= '20241231' AND L.RUB_ID IN (SELECT RUB_ID FROM %1.RUBRIQUE WHERE "
            "RUB_B_IMPRIMER = 1) GROUP BY C.CTT_ID, L.RUB_ID"_s.arg(Commune),
            {});
        double total = 0;
        for (q->First(); !q->Eof(); q->Next())
            total += q->Fields(4)->AsFloat();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The pay journal of the year, laid out and written as a PDF file.
void BM_JournalSalairesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"journal.pdf"_s);
    for (auto _ : state) {
        TParamsEdition params(
            base, d.BaseCommune.get(), d.BaseCommune.get(), d.Dossier.path(), d.Dossier.path(),
            d.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
            TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)), 0);
        TFormJournalSalaire form;
        form.Initialiser(&params, {}, nullptr);
        form.Charger();
        form.Imprimer();
        ExportPDF::Exporter({&form.Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_LignesSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalSalairesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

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
