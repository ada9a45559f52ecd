// Payslips to PDF against the text engine's own printing: a dossier of N contracts (250, 500, 1,000) in
// one establishment each, one detailed payslip of 40 lines each in January 2025 (38 items, the gross,
// the net). BM_BulletinsPDF is the production as "Visualiser bulletin" and the filing run it: the payslips
// and what they print loaded into memory tables, one document per payslip, every document printed
// through the installation's payslip template into one PDF file. BM_QTextDocumentPDF reads the same
// lines with one query, lays each payslip out as a heading and a 40-row table of a QTextDocument, and
// prints the document with QTextDocument::print onto a QPdfWriter. The aim: at most 2 times the text
// engine at 1,000 payslips, growing linearly with the payslips; peak memory from bench/comparer.py's
// command mode (one benchmark per process).
// Measured (5 alternating runs, Debug build as scripts/test makes it, shared 8-core machine under load):
// 1,000 payslips, BM_BulletinsPDF min 36.5 s, median 47.8 s; BM_QTextDocumentPDF min 41.6 s, median
// 80.5 s; ratio min 0.88x, median 0.59x: within the aim. 250 payslips took 11.9 s against 14.6 s.
// Peak resident memory of one process at 1,000 (the bases' setup included): 264 MiB against 320 MiB.
// Release build (3 alternating runs, same loaded machine): 1,000 payslips, BM_BulletinsPDF min 24.0 s,
// median 25.1 s; BM_QTextDocumentPDF min 39.7 s, median 45.0 s; ratio min 0.60x, median 0.56x; 250, 500
// and 1,000 payslips at 54, 59 and 58 a second (linear); peak resident memory 263 MiB against 319 MiB.
// Alternate runs, minimum and median:
//   bench/comparer.py -n 5 benchmark build-release/bench/payslips/bench_payslips BM_BulletinsPDF/1000
//   BM_QTextDocumentPDF/1000
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-release
//   cmake --build build-release --target bench_payslips
//   build-release/bench/payslips/bench_payslips; scripts/mariadb-test-server stop

#include "base/QELParametre.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/EditionBulletins.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "suite/client/BaseClient.h"
#include "templates/Destinations.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tools/demo/DocumentsDemo.h"
#include "tools/modele/Description.h"

#include <QApplication>
#include <QFile>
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

const int Tailles[] = {250, 500, 1000};

// The demo's bases of the tests (supervisor, common with its reference data, one dossier) with one
// establishment per size, its contracts and one payslip of 40 lines each in January 2025; the program's
// server pointed at them, as the header fields read the dossier through it.
struct TDonnees
{
    TDonnees()
    {
        if (qEnvironmentVariable("QEL_TEST_MYSQL_USER").isEmpty() || !Demo.Creer()) {
            fprintf(stderr, "QEL_TEST_MYSQL_* missing: start scripts/mariadb-test-server first\n");
            std::exit(2);
        }
        QELParametre::Initialiser({u"FICHIER_CONFIG="_s + Demo.Bases.FichierConfig()});
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        Demo.Bases.Configurer(*GetServeurQELPaie());
        TMariaDBConnexion cnx;
        cnx.Connecter(Demo.Bases.Dossier.Parametres());
        int premier = 100000;
        for (int n : Tailles) {
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E%1', 'Etab %1')"_s.arg(
                    n));
            const qint64 etab = cnx.DernierIdInsere();
            Etablissements[n] = etab;
            const QString ids = u"(SELECT seq + %1 AS id FROM seq_1_to_%2) AS s"_s.arg(premier).arg(n);
            cnx.Executer(
                u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) SELECT id, "
                "id, CONCAT('SALARIE', id), 'Prénom' FROM %1"_s.arg(ids));
            cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT id, id, %1, "
                         "'20200101' FROM %2"_s.arg(etab)
                             .arg(ids));
            cnx.Executer(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                         "BUL_NOM_PRENOM_SAL) SELECT id, id, '20250101', '20250131', '20250131', "
                         "CONCAT('SALARIE', id, ' Prénom') FROM %1"_s.arg(ids));
            cnx.Executer(
                u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) "
                "SELECT '202501', id, id, 4 FROM %1"_s.arg(ids));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                "LB_R_MT_3, LB_I_CODE_CLARIFIE) SELECT s.id, 1000 + l.seq, CONCAT('Élément ', l.seq), "
                "10, 2.5, 25, 327 FROM %1, seq_1_to_38 l"_s.arg(ids));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_CODE_CLARIFIE) "
                "SELECT id, 2000, 'Salaire brut', 950, 30 FROM %1"_s.arg(ids));
            cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_5, LB_R_MT_7, "
                         "LB_R_MT_8) SELECT id, 9950, 'Net à payer', 741, 741, 741 FROM %1"_s.arg(ids));
            premier += 10000;
        }
        TParamDossier(Demo.Dossier.get()).SetTypeEditionBulletin(u"1"_s);
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(QStringLiteral(QEL_SOURCE_DIR "/tools/modele/demo/bulletin.txt"),
                                        Dossier.filePath(u"Bulletin.mqt"_s));
    }
    DonneesDemo::TDonnees Demo;
    std::map<int, qint64> Etablissements;
    QTemporaryDir Dossier;
};

TDonnees &Donnees()
{
    static TDonnees d;
    return d;
}

void BM_BulletinsPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TContexteEditionBulletin c;
    c.Modeles.CodeDossier = d.Demo.Bases.CodeDossier();
    c.Modeles.BaseDossier = d.Demo.Dossier.get();
    c.Modeles.BaseSuperviseur = d.Demo.Superviseur.get();
    c.Modeles.RepEtat = d.Dossier.path();
    c.BaseCommune = d.Demo.Commune.get();
    const QString pdf = d.Dossier.filePath(u"bulletins.pdf"_s);
    for (auto _ : state) {
        auto g = TGestionEditionBulletin::GenererBulletins(
            c, 0, int(d.Etablissements.at(int(state.range(0)))), u"202501"_s, 0, 0);
        if (int(g->ListeBulletins().size()) != state.range(0)) {
            state.SkipWithError("payslips missing");
            return;
        }
        g->ImprimerUnPDF(pdf);
    }
    state.counters["pages"] = double(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QTextDocumentPDF(benchmark::State &state)
{
    TDonnees &d = Donnees();
    TQELDataBase *base = d.Demo.Dossier->Base();
    const qint64 etab = d.Etablissements.at(int(state.range(0)));
    const QString pdf = d.Dossier.filePath(u"texte.pdf"_s);
    for (auto _ : state) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT B.BUL_ID, B.BUL_NOM_PRENOM_SAL, L.RUB_ID, L.LB_LIBELLE, L.LB_R_MT_1, L.LB_R_MT_2, "
            "L.LB_R_MT_3 FROM BULLETIN B INNER JOIN LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID INNER JOIN "
            "CONTRAT C "
            "ON C.CTT_ID = B.CTT_ID WHERE C.ETAB_ID = :ETAB ORDER BY B.BUL_ID, L.RUB_ID"_s,
            {{u"ETAB"_s, etab}});
        QTextDocument doc;
        QTextCursor curseur(&doc);
        qint64 bulletin = -1;
        QTextTable *table = nullptr;
        int ligne = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            const qint64 b = q->Fields(0)->AsLargeInt();
            if (b != bulletin) {
                bulletin = b;
                curseur.movePosition(QTextCursor::End);
                QTextBlockFormat saut;
                saut.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                curseur.insertBlock(saut);
                curseur.insertText(
                    u"BULLETIN DE PAIE - %1 - du 01/01/2025 au 31/01/2025"_s.arg(q->Fields(1)->AsString()));
                table = curseur.insertTable(40, 5);
                ligne = 0;
            }
            for (int c = 0; c < 5; ++c)
                table->cellAt(ligne, c).firstCursorPosition().insertText(
                    c < 2 ? q->Fields(2 + c)->AsString()
                          : QString::number(q->Fields(2 + c)->AsFloat(), 'f', 2));
            ++ligne;
        }
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(96);
        doc.print(&writer);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_BulletinsPDF)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QTextDocumentPDF)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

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
