// The detailed charges table against its two peers: a dossier of N contracts (125, 250, 500) in one
// establishment, twelve monthly payslips each over 2024 with the demo's contribution lines
// (supplementary pension, provident fund, health insurer, one contract under a special scheme): five
// lines a payslip, 30,000 at 500 contracts.
// - BM_TableauChargesDonnees is the report's data stage: the establishment's lines of the year read in
//   one query and walked once, the slip computation of every contract and month, the organisations'
//   rows. Its peer (a) is BM_AgregationSQL, one grouped query with bound values that returns the
//   printed figures (totals by establishment, payroll item, membership and month, with the number of
//   contracts). Aim: at most 2 times the query.
// - BM_TableauChargesPDF is the whole report: the data, the banded layout and the PDF file, encrypted
//   as the program writes it. Its peer (b) is BM_QTextDocumentPDF: the grouped query's figures laid out
//   as a QTextDocument table of the report's rows and columns, printed to a landscape QPdfWriter. Aim:
//   at most 1 time the peer per page ("pages" counter).
// - BM_LignesBulletin reads the same lines into the payslip-line table, as the report did before its
//   single walk: what reading every line alone costs.
// Growth with the contracts must be linear (items per second steady from 125 to 500).
// Figures, Release, the commands below (n=3, the two sides alternated, one benchmark per process), the
// data read once and the organisations' rows added up by the server, on 8 cores shared with other
// helpers' builds (load average 17 falling to 9 over the runs), the server on the same machine, not
// pinned apart:
//   (a) contracts   data stage min / median    grouped query min / median    ratio min / median
//       125         134.5 / 137.8 ms            18.1 / 24.2 ms                7.43x / 5.69x
//       250         164.9 / 189.6 ms            25.4 / 33.8 ms                6.48x / 5.61x
//       500         337.7 / 392.4 ms            57.6 / 57.9 ms                5.86x / 6.78x
//   (b) 500         whole report 297.5 / 358.7 ms against QTextDocument 98.0 / 104.1 ms: 3.04x /
//       3.45x, one page (load 18 to 16; the previous build in the same run: 478.0 / 881.2 against
//       92.5 / 102.3 ms). Texts are shaped once and drawn as glyph runs, so the PDF part of this
//       one-page report is small: what remains is the data stage of (a). The pay journal at 500
//       (bench_reports_journal BM_JournalSalairesPDF/500, the previous and this build alternated,
//       n=5, load 19 to 12): wall min 832 against 972 ms, median 1180 against 1392 ms; CPU median
//       906 against 1126 ms; peak memory of the process (/usr/bin/time) 75.9 against 68.9 MB, the
//       pages' glyph runs kept for the preview. Its profile now: the band run 39 % (shaping each
//       text once 16 %), Qt's page writing 33 % (per page a 10 MB read buffer, a zlib set-up and the
//       deflate), drawing the glyphs into the PDF 6 %, libqpdf encrypting 6 %.
// The organisations' rows added up by the server against those gathered from every line in memory
// (the previous commit's build), BM_TableauChargesDonnees/500 alternated, n=3, load 6 to 7: min 287.2
// against 335.8 ms, median 313.9 against 362.5 ms.
// Neither aim is met yet: the slip computation still runs per contract and month on every line of
// the year; peak memory was not taken this time.
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-bench
//   cmake --build build-bench --target bench_reports
//   for n in 125 250 500; do nice -n -5 bench/comparer.py -n 3 benchmark
//     build-bench/bench/reports/bench_reports BM_TableauChargesDonnees/$n BM_AgregationSQL/$n; done
//   nice -n -5 bench/comparer.py -n 3 benchmark build-bench/bench/reports/bench_reports
//     BM_TableauChargesPDF/500 BM_QTextDocumentPDF/500
//   bench/comparer.py -n 3 commande 'build-bench/bench/reports/bench_reports
//     --benchmark_filter=BM_TableauChargesPDF/500' 'build-bench/bench/reports/bench_reports
//     --benchmark_filter=BM_QTextDocumentPDF/500'
//   scripts/mariadb-test-server stop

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
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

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

// The printed figures by the server alone: the period's lines totalled by establishment, payroll item,
// membership and month (the keys of the table's rows: organisation, contribution code, month), with
// the number of contracts, in one grouped query with bound values.
std::unique_ptr<TQELQuery> AgregerSQL(TQELDataBase *Base)
{
    return RequeteDocuments::Ouvrir(
        Base,
        u"SELECT C.ETAB_ID, L.RUB_ID, L.AFF_ID, LEFT(B.BUL_DATE_DEB, 6), SUM(L.LB_R_MT_1), SUM(L.LB_R_MT_3), "
        "SUM(L.LB_R_MT_6), COUNT(DISTINCT C.CTT_ID) FROM (BULLETIN B INNER JOIN LIGNE_BULLETIN L ON "
        "B.BUL_ID = L.BUL_ID) INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID WHERE B.BUL_DATE_DEB >= :DEB AND "
        "B.BUL_DATE_FIN <= :FIN GROUP BY C.ETAB_ID, L.RUB_ID, L.AFF_ID, LEFT(B.BUL_DATE_DEB, 6)"_s,
        {{u"DEB"_s, u"20240101"_s}, {u"FIN"_s, u"20241231"_s}});
}

void BM_AgregationSQL(benchmark::State &state)
{
    TQELDataBase *base = Donnees().Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        auto q = AgregerSQL(base);
        double total = 0;
        for (q->First(); !q->Eof(); q->Next())
            total += q->Fields(6)->AsFloat();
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

// The year's detailed table of a dossier, its rows loaded.
struct TTableauAnnee
{
    TTableauAnnee(TDonnees &D, TQELDataBase *Base)
        : Params(Base, D.BaseCommune.get(), D.BaseCommune.get(), D.Dossier.path(), D.Dossier.path(),
                 D.Dossier.path(), u"CAB"_s, u"Cabinet"_s, u"D01"_s, u"Dossier"_s,
                 TPeriode(DateSerial::EncodeDate(2024, 1, 1), DateSerial::EncodeDate(2024, 12, 31)), 0)
    {
        Form.SetTypeEdition(TEditionTabCharges::teDetaillee);
        Form.Initialiser(&Params, {}, nullptr);
        Form.Charger();
    }
    TParamsEdition Params;
    TFormTabCharges Form;
};

// The data stage alone: the detailed table's rows of the year, against BM_AgregationSQL.
void BM_TableauChargesDonnees(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    for (auto _ : state) {
        TTableauAnnee t(d, base);
        benchmark::DoNotOptimize(t.Form.GetKbmMemTable()->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The detailed charges table of the year, laid out and written as a PDF file.
void BM_TableauChargesPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"tableau.pdf"_s);
    int pages = 0;
    for (auto _ : state) {
        TTableauAnnee t(d, base);
        t.Form.Imprimer();
        pages = t.Form.Rapport().NbPages();
        ExportPDF::Exporter({&t.Form.Rapport()}, pdf, ExportPDF::ParametresExport(QString()));
    }
    state.counters["pages"] = double(pages);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The whole report's peer: the grouped query's figures printed by the text engine as a landscape table
// of as many rows and columns as the report's (its rows, taken once outside the timing, give the
// count), with the establishment and organisation headings, onto a QPdfWriter.
void BM_QTextDocumentPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get();
    const QString pdf = d.Dossier.filePath(u"texte.pdf"_s);
    int lignes = 0, colonnes = 0;
    {
        TTableauAnnee t(d, base);
        lignes = t.Form.GetKbmMemTable()->RecordCount();
        colonnes = t.Form.GetKbmMemTable()->FieldCount();
    }
    for (auto _ : state) {
        auto q = AgregerSQL(base);
        QTextDocument doc;
        QTextCursor curseur(&doc);
        curseur.insertText(u"Tableau des charges détaillé - Période du 01/01/2024 au 31/12/2024"_s);
        QTextTable *table = curseur.insertTable(lignes + 1, colonnes);
        for (int c = 0; c < colonnes; ++c)
            table->cellAt(0, c).firstCursorPosition().insertText(u"Colonne %1"_s.arg(c + 1));
        q->First();
        for (int l = 1; l <= lignes; ++l) {
            if (q->Eof())
                q->First();
            for (int c = 0; c < colonnes; ++c) {
                const int champ = c % q->FieldCount();
                table->cellAt(l, c).firstCursorPosition().insertText(
                    champ < 4 ? q->Fields(champ)->AsString()
                              : QString::number(q->Fields(champ)->AsFloat(), 'f', 2));
            }
            q->Next();
        }
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setResolution(96);
        doc.print(&writer);
        benchmark::DoNotOptimize(doc.pageCount());
    }
    state.counters["rows"] = double(lignes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_AgregationSQL)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LignesBulletin)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauChargesDonnees)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableauChargesPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextDocumentPDF)->Arg(125)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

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
