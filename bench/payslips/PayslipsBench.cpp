// Payslips to PDF against the text engine's own printing, per page: a dossier with one establishment per
// size (125, 500 and 2,000 contracts), one detailed payslip each in January 2025 of 30 lines (28 items,
// the gross, the net), which the installation's payslip template prints on one page.
// - BM_BulletinsPDF/N is the production as "Visualiser bulletin" and the filing run it: the payslips and
//   what they print loaded, one document per payslip, every document printed through the installation's
//   template (tools/modele/demo/bulletin.txt) into one PDF file.
// - BM_QTextDocumentPDF/N is what a Qt program would write to print the same: one query reads the
//   payslips' headings and lines, a QTextDocument holds each payslip on a page of its own (the heading's
//   texts, a table of the lines with the template's columns, the totals), in the template's font and
//   sizes (Arial, 8 points for the lines), laid out on A4 and printed by QTextDocument::print onto a
//   QPdfWriter.
// Before timing, each side's process makes both files once and stops with an error unless they have the
// same number of pages, one payslip a page, and each page of both holds its payslip's lines as the
// template prints them (label, base, rate and amounts, read back with pdftotext). Counters: "pages", and
// "pic_Mo", the process's peak resident memory over the timed run (the peak reset after the check; what
// the bases' setup left resident included). The aim: at most 1 time the peer per page at every size, growing
// linearly with the payslips (items per second steady).
// Figures (Release; MariaDB pinned to cores 6,7 and the bench to 4,5; 3 alternating runs of each side,
// one process a run; 8 cores shared with other helpers' builds, load average 26 to 38 over the runs):
//   payslips (pages)   payslips to PDF min / median   QTextDocument min / median   ratio min / median
//   125                  430.5 /   514.1 ms             1,271.8 /  1,579.5 ms       0.34x / 0.33x
//   500                1,491.5 / 1,709.8 ms             5,563.8 /  5,764.6 ms       0.27x / 0.30x
//   2,000              7,988.9 / 10,120.3 ms           18,893.6 / 20,813.8 ms       0.42x / 0.49x
//   Per page (min): 3.4, 3.0 and 4.0 ms against 10.2, 11.1 and 9.4 ms: linear on both sides within the
//   load's spread. The aim (at most 1x per page) is met at every size, on the minimum and the median.
//   Peak resident memory over the timed run (one run each, what the setup left resident included):
//   payslips 70.5, 150.6 and 449.6 MB at 125, 500 and 2,000, against 46.9, 56.9 and 77.7 MB: the run
//   keeps every payslip's document until the file is written (about 0.2 MB a payslip), where the peer
//   frees each page's document once drawn: not linear in memory's favour, left as it is.
//   The run now reads the lines of a hundred payslips in one statement instead of one statement a
//   payslip: 32 statements for a run of 125 payslips (2 of them for the lines) instead of 155, by the
//   server's general log; 20 line statements instead of 2,000 at 2,000 payslips.
// Run on the private server:
//   eval "$(bash scripts/mariadb-test-server start | grep ^export)"
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCH=ON -DBUILD_TESTING=OFF
//   cmake --build build-bench -j3 --target bench_payslips
//   for n in 125 500 2000; do taskset -c 4,5 python3 bench/comparer.py -n 3 benchmark
//     build-bench/bench/payslips/bench_payslips BM_BulletinsPDF/$n BM_QTextDocumentPDF/$n; done
//   bash scripts/mariadb-test-server stop

#include "base/Demarrage.h"
#include "base/QELParametre.h"
#include "base/UtilsGeneraux.h"
#include "bench/PicMemoire.h"
#include "bench/VerificationBench.h"
#include "core/ConfigSuperviseur.h"
#include "core/ParamDossier.h"
#include "core/QELPaieDatabase.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELBdd.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/EditionBulletins.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/modele/Description.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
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

const int Tailles[] = {125, 500, 2000};
constexpr int NbElements = 28; // the items of a payslip, beside its gross and net lines

// The demo's bases of the tests (supervisor, common with its reference data, one dossier) with one
// establishment per size, its contracts and one payslip each in January 2025; the program's server
// pointed at them, as the header fields read the dossier through it.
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
            // Each item's figures its own, so that a page shows which line it printed.
            cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_1, LB_R_MT_2, "
                         "LB_R_MT_3, LB_R_MT_5, LB_R_MT_6, LB_I_CODE_CLARIFIE) SELECT s.id, 1000 + l.seq, "
                         "CONCAT('Élément ', l.seq), 100 + l.seq, 2.5, ROUND((100 + l.seq) * 0.025, 2), 4.2, "
                         "ROUND((100 + l.seq) * 0.042, 2), 327 FROM %1, seq_1_to_%2 l"_s.arg(ids)
                             .arg(NbElements));
            cnx.Executer(
                u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_3, LB_I_CODE_CLARIFIE) "
                "SELECT id, 2000, 'Salaire brut', 950, 30 FROM %1"_s.arg(ids));
            cnx.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE, LB_R_MT_5, LB_R_MT_7, "
                         "LB_R_MT_8) SELECT id, 9950, 'Net à payer', 741, 741, 741 FROM %1"_s.arg(ids));
            premier += 10000;
        }
        TParamDossier(Demo.Dossier.get()).SetTypeEditionBulletin(u"1"_s);
        // The installation's payslip template, from its description.
        DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/bulletin.txt"_s,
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

// The establishment's payslips through the template into one PDF file; the number of payslips.
int BulletinsPDF(TDonnees &D, int Taille, const QString &Pdf)
{
    TContexteEditionBulletin c;
    c.Modeles.CodeDossier = D.Demo.Bases.CodeDossier();
    c.Modeles.BaseDossier = D.Demo.Dossier.get();
    c.Modeles.BaseSuperviseur = D.Demo.Superviseur.get();
    c.Modeles.RepEtat = D.Dossier.path();
    c.BaseCommune = D.Demo.Commune.get();
    auto g =
        TGestionEditionBulletin::GenererBulletins(c, 0, int(D.Etablissements.at(Taille)), u"202501"_s, 0, 0);
    g->ImprimerUnPDF(Pdf);
    return int(g->ListeBulletins().size());
}

// Amounts and rates as the template prints them: French digits, two decimals for amounts, four for
// rates, nothing for zero.
QString Montant(const QLocale &Fr, double V)
{
    return V == 0 ? QString() : Fr.toString(V, 'f', 2);
}
QString Taux(const QLocale &Fr, double V)
{
    return V == 0 ? QString() : Fr.toString(V, 'f', 4);
}

// The establishment's payslips printed by the text engine, one a page; the number of pages.
int TextePDF(TDonnees &D, int Taille, const QString &Pdf)
{
    const QLocale fr(QLocale::French, QLocale::France);
    enum {
        cBulletin,
        cNom,
        cMatricule,
        cEtabMatricule,
        cEtab,
        cDebut,
        cFin,
        cReglement,
        cEntree,
        cRubrique,
        cLibelle,
        cBase,
        cTaux,
        cMontant,
        cTauxPat,
        cMontantPat,
        cNetImposable,
        cNet
    };
    auto q = RequeteDocuments::Ouvrir(
        D.Demo.Dossier->Base(),
        u"SELECT B.BUL_ID, B.BUL_NOM_PRENOM_SAL, S.SAL_MATRICULE, E.ETAB_MATRICULE, E.ETAB_LIBELLE, "
        "B.BUL_DATE_DEB, B.BUL_DATE_FIN, B.BUL_DATE_REGL, C.CTT_DATE_ENTREE, L.RUB_ID, L.LB_LIBELLE, "
        "L.LB_R_MT_1, L.LB_R_MT_2, L.LB_R_MT_3, L.LB_R_MT_5, L.LB_R_MT_6, L.LB_R_MT_7, L.LB_R_MT_8 FROM "
        "BULLETIN B INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID INNER JOIN SALARIE S ON S.SAL_ID = "
        "C.SAL_ID INNER JOIN ETABLISSEMENT E ON E.ETAB_ID = C.ETAB_ID INNER JOIN LIGNE_BULLETIN L ON "
        "L.BUL_ID = B.BUL_ID WHERE C.ETAB_ID = :ETAB ORDER BY B.BUL_ID, L.RUB_ID"_s,
        {{u"ETAB"_s, D.Etablissements.at(Taille)}});
    const auto texte = [&q](int Colonne) { return q->Fields(Colonne)->AsString(); };
    const auto nombre = [&q](int Colonne) { return q->Fields(Colonne)->AsFloat(); };
    const auto date = [&texte](int Colonne) {
        return QDate::fromString(texte(Colonne), u"yyyyMMdd"_s).toString(u"dd/MM/yyyy"_s);
    };
    QTextCharFormat titre, gras, net, note;
    titre.setFontPointSize(14);
    titre.setFontWeight(QFont::Bold);
    gras.setFontWeight(QFont::Bold);
    net = gras;
    net.setFontPointSize(11);
    note.setFontItalic(true);
    const QTextBlockFormat bloc;
    QPdfWriter writer(Pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(96);
    QPainter peintre(&writer);
    const QRectF page(0, 0, writer.width(), writer.height());
    // A payslip a document, laid out on the page and drawn as soon as it is whole.
    std::unique_ptr<QTextDocument> doc;
    QTextCursor curseur;
    int pages = 0;
    const auto imprimer = [&] {
        if (pages > 0)
            writer.newPage();
        doc->drawContents(&peintre, page);
        peintre.drawText(page.adjusted(40, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, u"1"_s);
        pages += doc->pageCount();
    };
    // A table of texts at the document's end; its rows filled from Textes, row after row.
    const auto tableau = [&curseur](int Lignes, int Colonnes, const QStringList &Textes) {
        curseur.movePosition(QTextCursor::End);
        QTextTable *t = curseur.insertTable(Lignes, Colonnes);
        for (int i = 0; i < Textes.size(); ++i)
            t->cellAt(i / Colonnes, i % Colonnes).firstCursorPosition().insertText(Textes.at(i));
        return t;
    };
    qint64 bulletin = -1;
    QTextTable *lignes = nullptr;
    double brut = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const qint64 b = q->Fields(cBulletin)->AsLargeInt();
        if (b != bulletin) {
            if (bulletin >= 0)
                imprimer();
            bulletin = b;
            doc = std::make_unique<QTextDocument>();
            doc->setDefaultFont(QFont(u"Arial"_s, 8));
            doc->setDocumentMargin(40);
            doc->setPageSize(page.size());
            curseur = QTextCursor(doc.get());
            curseur.insertText(u"BULLETIN DE PAIE"_s, titre);
            curseur.insertBlock(bloc);
            curseur.insertText(texte(cEtab), gras);
            curseur.insertBlock(bloc);
            curseur.insertText(texte(cNom), gras);
            curseur.insertBlock(bloc);
            curseur.insertText(u"Siret : \tAPE : "_s);
            tableau(5, 4,
                    {u"Période :"_s,
                     date(cDebut) + u" au "_s + date(cFin),
                     u"Paiement le :"_s,
                     date(cReglement),
                     u"Mode de paiement :"_s,
                     QString(),
                     u"Matricule :"_s,
                     texte(cEtabMatricule) + u" / "_s + texte(cMatricule),
                     u"Emploi :"_s,
                     QString(),
                     u"N° de sécurité sociale :"_s,
                     QString(),
                     u"Statut :"_s,
                     QString(),
                     u"Entrée :"_s,
                     date(cEntree),
                     u"Ancienneté :"_s,
                     date(cEntree),
                     u"Sortie :"_s,
                     QString()});
            lignes = tableau(1, 6,
                             {u"Libellé"_s, u"Base"_s, u"Taux"_s, u"Part salariale"_s, u"Taux pat."_s,
                              u"Part patronale"_s});
        }
        // The net's line makes the totals; the others are the payslip's lines, the gross among them.
        if (q->Fields(cRubrique)->AsInteger() == 2000)
            brut = nombre(cMontant);
        if (q->Fields(cRubrique)->AsInteger() == 9950) {
            const double aPayer = nombre(cNet);
            tableau(5, 2,
                    {u"Salaire brut"_s, fr.toString(brut, 'f', 2), u"Net imposable"_s,
                     fr.toString(nombre(cNetImposable), 'f', 2), u"Net à payer avant impôt sur le revenu"_s,
                     fr.toString(aPayer, 'f', 2), u"Impôt sur le revenu prélevé à la source"_s,
                     fr.toString(0.0, 'f', 2), u"NET A PAYER"_s, QString()})
                ->cellAt(4, 1)
                .firstCursorPosition()
                .insertText(fr.toString(aPayer, 'f', 2), net);
            curseur.movePosition(QTextCursor::End);
            curseur.insertBlock(bloc);
            curseur.insertText(
                MontantEnLettres(u"euros"_s, u"centimes"_s, Currency::FromDouble(std::abs(aPayer))), note);
            curseur.insertBlock(bloc);
            curseur.insertText(
                u"Dans votre intérêt, conservez ce bulletin de paie sans limitation de durée."_s, note);
            continue;
        }
        lignes->appendRows(1);
        const int ligne = lignes->rows() - 1;
        const QString textes[] = {texte(cLibelle),
                                  Montant(fr, nombre(cBase)),
                                  Taux(fr, nombre(cTaux)),
                                  Montant(fr, nombre(cMontant)),
                                  Taux(fr, nombre(cTauxPat)),
                                  Montant(fr, nombre(cMontantPat))};
        for (int c = 0; c < 6; ++c)
            lignes->cellAt(ligne, c).firstCursorPosition().insertText(textes[c]);
    }
    if (doc)
        imprimer();
    return pages;
}

// Each page's text of a PDF file (pdftotext ends every page with a form feed); empty when it fails.
QStringList Pages(const QString &Pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, Pdf, u"-"_s});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Makes both files of the size once and compares them; an empty text when they agree, else what differs.
QString Verifier(TDonnees &D, int Taille)
{
    const QLocale fr(QLocale::French, QLocale::France);
    const QString rapport = D.Dossier.filePath(u"verif-bulletins.pdf"_s);
    const QString texte = D.Dossier.filePath(u"verif-texte.pdf"_s);
    if (BulletinsPDF(D, Taille, rapport) != Taille)
        return u"payslips missing"_s;
    if (TextePDF(D, Taille, texte) != Taille)
        return u"the text engine's payslips overflow their page"_s;
    const QStringList pagesRapport = Pages(rapport), pagesTexte = Pages(texte);
    if (pagesRapport.size() != Taille || pagesTexte.size() != Taille)
        return u"%1 payslips on %2 pages against %3 (pdftotext installed?)"_s.arg(Taille)
            .arg(pagesRapport.size())
            .arg(pagesTexte.size());
    // Each payslip's printed lines: its label and figures.
    std::map<QString, QStringList> lignes;
    auto q = RequeteDocuments::Ouvrir(
        D.Demo.Dossier->Base(),
        u"SELECT B.BUL_NOM_PRENOM_SAL, L.LB_LIBELLE, L.LB_R_MT_1, L.LB_R_MT_2, L.LB_R_MT_3, L.LB_R_MT_5, "
        "L.LB_R_MT_6 FROM BULLETIN B INNER JOIN CONTRAT C ON C.CTT_ID = B.CTT_ID INNER JOIN "
        "LIGNE_BULLETIN L ON L.BUL_ID = B.BUL_ID WHERE C.ETAB_ID = :ETAB AND L.RUB_ID < 2000"_s,
        {{u"ETAB"_s, D.Etablissements.at(Taille)}});
    for (q->First(); !q->Eof(); q->Next())
        lignes[q->Fields(0)->AsString()]
            << q->Fields(1)->AsString() << Montant(fr, q->Fields(2)->AsFloat())
            << Taux(fr, q->Fields(3)->AsFloat()) << Montant(fr, q->Fields(4)->AsFloat())
            << Taux(fr, q->Fields(5)->AsFloat()) << Montant(fr, q->Fields(6)->AsFloat());
    for (const QStringList *pages : {&pagesRapport, &pagesTexte}) {
        std::map<QString, int> vus;
        for (const QString &page : *pages) {
            static const QRegularExpression nom(u"SALARIE[0-9]+ Prénom"_s);
            const auto it = lignes.find(nom.match(page).captured());
            if (it == lignes.end())
                return u"a page names no payslip: "_s + page.left(200);
            ++vus[it->first];
            for (const QString &t : it->second)
                if (!t.isEmpty() && !page.contains(t))
                    return u"%1's page lacks \"%2\" (%3)"_s.arg(
                        it->first, t, pages == &pagesRapport ? u"report"_s : u"peer"_s);
        }
        if (vus.size() != lignes.size())
            return u"%1 payslips printed of %2"_s.arg(vus.size()).arg(lignes.size());
    }
    return {};
}

void Mesurer(benchmark::State &State, int (*Imprimer)(TDonnees &, int, const QString &))
{
    TDonnees &d = Donnees();
    const int taille = int(State.range(0));
    const QString erreur = Verifier(d, taille);
    if (!erreur.isEmpty()) {
        State.SkipWithError(erreur.toUtf8().constData());
        return;
    }
    if (!VerificationBench::Mesurer(State))
        return;
    const QString pdf = d.Dossier.filePath(u"mesure.pdf"_s);
    // The check made both files: the peak is the timed run's own (what the setup left resident included).
    const PicMemoire::TPicMemoire pic;
    for (auto _ : State)
        benchmark::DoNotOptimize(Imprimer(d, taille, pdf));
    State.counters["pages"] = double(taille);
    State.counters["pic_Mo"] = PicMemoire::TPicMemoire::Pic();
    State.SetItemsProcessed(State.iterations() * taille);
}

void BM_BulletinsPDF(benchmark::State &State)
{
    Mesurer(State, BulletinsPDF);
}

void BM_QTextDocumentPDF(benchmark::State &State)
{
    Mesurer(State, TextePDF);
}

} // namespace

BENCHMARK(BM_BulletinsPDF)->Arg(125)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QTextDocumentPDF)->Arg(125)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // The heap as the program sets it.
    ReglerAllocateur();
    // Pages hold fonts: a GUI application, offscreen when no display is set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TServeurQELPaie::Liberer();
    return 0;
}
