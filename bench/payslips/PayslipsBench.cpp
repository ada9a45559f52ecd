// Payslips to PDF against the text engine's own printing: a dossier of N contracts (250, 500, 1,000) in
// one establishment, one detailed payslip of 40 lines each in January 2025 (39 items, the gross, the
// net). BM_BulletinsPDF is the production as "Visualiser bulletin" and the filing run it: the payslips
// and what they print loaded into memory tables, one document per payslip, every document printed
// through the installation's payslip template into one PDF file. BM_QTextDocumentPDF reads the same
// lines with one query, lays each payslip out as a heading and a 40-row table of a QTextDocument, and
// prints the document with QTextDocument::print onto a QPdfWriter. The aim: at most 2 times the text
// engine at 1,000 payslips, growing linearly with the payslips; peak memory from bench/comparer.py's
// command mode (one benchmark per process).
// Measured (5 alternating runs, min / median, 1,000 payslips, shared 8-core machine):
//   see the report of the change that added this file; the ratio is kept in MESURE below.
// Alternate runs, minimum and median:
//   bench/comparer.py -n 5 benchmark build-release/bench/payslips/bench_payslips BM_BulletinsPDF/1000
//   BM_QTextDocumentPDF/1000
// Run on the private server:
//   eval "$(scripts/mariadb-test-server start)"
//   cmake -DQEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release -B build-release
//   cmake --build build-release --target bench_payslips
//   build-release/bench/payslips/bench_payslips; scripts/mariadb-test-server stop

#include "bench/ServeurBench.h"
#include "bench/reports/BasesBench.h"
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
#include "templates/FichierMQT.h"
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
const QString Prefixe = u"qel_bench_bulletins"_s;

using BasesBench::Creer;

std::unique_ptr<TQELPaieDatabase> Ouvrir(const QString &Base, const QString &Struct)
{
    const TMariaDBParametres p = ServeurBench::Parametres();
    return std::make_unique<TQELPaieDatabase>(
        Base, QStringLiteral(QEL_COMMON_DIR) + u"/base/"_s + Struct,
        TQELBddConnexion::CreateDepuisHotePort(p.Hote, p.Port == 0 ? 3306 : p.Port, p.Utilisateur,
                                               p.MotDePasse));
}

struct TDonnees
{
    TDonnees()
    {
        if (qEnvironmentVariable("QEL_TEST_MYSQL_USER").isEmpty()) {
            fprintf(stderr, "QEL_TEST_MYSQL_* missing: start scripts/mariadb-test-server first\n");
            std::exit(2);
        }
        Peripheriques::Initialiser();
        TMariaDBConnexion cnx;
        cnx.Connecter(ServeurBench::Parametres());
        Creer(cnx, Prefixe + u"_c"_s, u"DB_C_PAIEQEL.STRUCT"_s);
        DocumentsDemo::PeuplerCommune(cnx);
        Creer(cnx, Prefixe + u"_s"_s, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        for (int n : Tailles) {
            const QString base = Prefixe + u"_%1"_s.arg(n);
            Creer(cnx, base, u"DB_PAIE.STRUCT"_s);
            cnx.Executer(
                u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_LIBELLE) VALUES (1, 'E1', "
                "'Siège')"_s);
            cnx.Executer(
                u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) SELECT seq, "
                "LPAD(seq, 5, '0'), CONCAT('SALARIE', seq), 'Prénom' FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) SELECT seq, seq, 1, "
                "'20200101' FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL, "
                         "BUL_NOM_PRENOM_SAL) SELECT seq, seq, '20250101', '20250131', '20250131', "
                         "CONCAT('SALARIE', seq, ' Prénom') FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT) "
                "SELECT '202501', seq, seq, 4 FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                "LB_R_MT_3, LB_I_CODE_CLARIFIE) SELECT b.seq, 1000 + l.seq, CONCAT('Élément ', l.seq), "
                "10, 2.5, 25, 327 FROM seq_1_to_%1 b, seq_1_to_39 l"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_CODE_CLARIFIE) "
                "SELECT seq, 2000, 'Salaire brut', 975, 30 FROM seq_1_to_%1"_s.arg(n));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_5, LB_R_MT_7, "
                "LB_R_MT_8) SELECT seq, 9950, 'Net à payer', 760.5, 760.5, 760.5 FROM seq_1_to_%1"_s.arg(n));
            Dossiers[n] = Ouvrir(base, u"DB_PAIE.STRUCT"_s);
            TParamDossier(Dossiers[n].get()).SetTypeEditionBulletin(u"1"_s);
        }
        Commune = Ouvrir(Prefixe + u"_c"_s, u"DB_C_PAIEQEL.STRUCT"_s);
        Superviseur = Ouvrir(Prefixe + u"_s"_s, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(QStringLiteral(QEL_SOURCE_DIR "/tools/modele/demo/bulletin.txt"),
                                        Dossier.filePath(u"Bulletin.mqt"_s));
    }
    ~TDonnees()
    {
        Dossiers.clear();
        Commune.reset();
        Superviseur.reset();
        TMariaDBConnexion cnx;
        cnx.Connecter(ServeurBench::Parametres());
        for (int n : Tailles)
            cnx.Executer(u"DROP DATABASE IF EXISTS %1_%2"_s.arg(Prefixe).arg(n));
        cnx.Executer(u"DROP DATABASE IF EXISTS %1_c; DROP DATABASE IF EXISTS %1_s"_s.arg(Prefixe));
    }
    std::map<int, std::unique_ptr<TQELPaieDatabase>> Dossiers;
    std::unique_ptr<TQELPaieDatabase> Commune;
    std::unique_ptr<TQELPaieDatabase> Superviseur;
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
    c.Modeles.CodeDossier = u"D01"_s;
    c.Modeles.BaseDossier = d.Dossiers.at(int(state.range(0))).get();
    c.Modeles.BaseSuperviseur = d.Superviseur.get();
    c.Modeles.RepEtat = d.Dossier.path();
    c.BaseCommune = d.Commune.get();
    const QString pdf = d.Dossier.filePath(u"bulletins.pdf"_s);
    for (auto _ : state) {
        auto g = TGestionEditionBulletin::GenererBulletins(c, 0, 1, u"202501"_s, 0, 0);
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
    TQELDataBase *base = d.Dossiers.at(int(state.range(0))).get()->Base();
    const QString pdf = d.Dossier.filePath(u"texte.pdf"_s);
    for (auto _ : state) {
        auto q = RequeteDocuments::Ouvrir(
            base,
            u"SELECT B.BUL_ID, B.BUL_NOM_PRENOM_SAL, L.RUB_ID, L.LB_LIBELLE, L.LB_R_MT_1, L.LB_R_MT_2, "
            "L.LB_R_MT_3 FROM BULLETIN B INNER JOIN LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID ORDER BY "
            "B.BUL_ID, L.RUB_ID"_s,
            {});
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
