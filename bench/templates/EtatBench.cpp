// A banded list printed to PDF by the template engine (page header, a detail line per row, page
// footer with the page number; 50 rows a page, so 10,000 rows make 200 pages), beside the same rows
// printed to PDF by QTextDocument as a table. Arguments: the row count (2,500 to 10,000, to show the
// growth). The aim: the engine within 2x of QTextDocument at 10,000 rows, and growing linearly.
// Run under QT_QPA_PLATFORM=offscreen.
#include "base/PrivateTemp.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextDocument>

using namespace Qt::StringLiterals;

namespace {

// The list's template, written once: header 40, detail 20, footer 38 units high.
const QString &Modele()
{
    // The lambda runs on the first call only, so the template is saved once and each later call,
    // whatever the row count, returns the same path.
    static const QString fichier = [] {
        const QString f = PrivateTemp::Folder() + u"/bench_etat.mqt"_s;
        TListeBandes bandes;
        // Owns the bands and the labels placed in them; they are freed when the lambda returns, so
        // the save must come before that.
        std::vector<std::unique_ptr<TCComposant>> elements;
        auto bande = [&](TTypeBande Type, int Hauteur) {
            auto *b = new TCBande;
            b->SetTypeBande(Type);
            b->SetBoundsRect({0, 0, 748, Hauteur});
            bandes.Ajoute(b, true);
            elements.emplace_back(b);
            return b;
        };
        auto placer = [&](TCBande *Bande, TCLabel *L, int X, int L_, const QString &Texte) {
            // Each element starts 2 units under the top of its band and is 16 high, which fits the
            // 20-unit detail band. NOM, at 110 and 400 wide, ends at 510, short of NET at 560.
            L->SetBoundsRect({X, Bande->Top + 2, X + L_, Bande->Top + 18});
            L->Font.Name = u"Liberation Sans"_s;
            L->Font.Size = 10;
            // An element that exposes a dynamic field takes the text as the field's code, to be
            // evaluated at print time; the others show it as a fixed caption.
            if (auto *champ = L->ChampDynamique()) {
                champ->SetCode(Texte);
                champ->TypeChamp = 0;
            } else {
                L->Caption = Texte;
            }
            Bande->ComposantsEnfants().Ajoute(L);
            elements.emplace_back(L);
        };
        TCBande *entete = bande(TTypeBande::tbHautDePage, 40);
        placer(entete, new TCLabel, 20, 400, u"Liste des bulletins"_s);
        TCBande *detail = bande(TTypeBande::tbDetail, 20);
        placer(detail, new TCRubrique, 20, 80, u"NUMERO"_s);
        placer(detail, new TCRubrique, 110, 400, u"NOM"_s);
        placer(detail, new TCRubrique, 560, 120, u"NET"_s);
        TCBande *pied = bande(TTypeBande::tbBasDePage, 38);
        placer(pied, new TCLabel, 560, 60, u"Page"_s);
        auto *page = new TCSysteme;
        placer(pied, page, 620, 60, u"PAGE(L)"_s);
        EnregistrerModele(f, TEnregHeader::Nouveau(), bandes, {});
        return f;
    }();
    return fichier;
}

// Both benchmarks take their names and amounts from Nom and Net, so they print the same text for a
// given row.
QString Nom(int I)
{
    return u"Salarié %1, bulletin de paie du mois"_s.arg(I);
}

// The decimals are padded to two digits: row 5 gives "1005,05" and row 3456 gives "1456,56", since
// 3456 % 3000 is 456 and 3456 % 100 is 56.
QString Net(int I)
{
    return u"%1,%2"_s.arg(1000 + I % 3000).arg(I % 100, 2, 10, QChar(u'0'));
}

// The fields are defined before Open, and each row is an Append closed by its Post. At 10,000 rows
// the longest name has 38 characters, within the 60 declared.
void Remplir(TDataSet &Donnees, int Lignes)
{
    Donnees.FieldDefs().Add(u"NUMERO"_s, ftInteger);
    Donnees.FieldDefs().Add(u"NOM"_s, ftString, 60);
    Donnees.FieldDefs().Add(u"NET"_s, ftString, 20);
    Donnees.Open();
    for (int i = 0; i < Lignes; ++i) {
        Donnees.Append();
        Donnees.FieldByName(u"NUMERO"_s)->SetAsInteger(i);
        Donnees.FieldByName(u"NOM"_s)->SetAsString(Nom(i));
        Donnees.FieldByName(u"NET"_s)->SetAsString(Net(i));
        Donnees.Post();
    }
}

// Asks the external pdfinfo tool and reads the number after "Pages:". When the tool cannot be run
// or prints no such line the result is 0, so the counter shows 0 and the benchmark still
// completes.
int PagesPDF(const QString &Fichier)
{
    QProcess pdfinfo;
    pdfinfo.start(u"pdfinfo"_s, {Fichier});
    pdfinfo.waitForFinished();
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(pdfinfo.readAll()));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

void EtatBandesPDF(benchmark::State &State)
{
    const int lignes = static_cast<int>(State.range(0));
    TDataSet donnees;
    Remplir(donnees, lignes);
    const QString fichier = PrivateTemp::Folder() + u"/bench_etat.pdf"_s;
    TImpressionMQT moteur;
    moteur.SetFichierSource(Modele());
    moteur.Charger();
    moteur.SetDonnees(&donnees);
    moteur.InitialiserSourceDeDonnees();
    moteur.DestImp = TDestinationImpression::diPDF;
    Peripheriques::PDF().FichierSortie = fichier;
    // Only the printing is timed: filling the data set, writing the template and loading it are
    // done before the loop.
    for (auto _ : State)
        moteur.Imprimer();
    // Counted after the loop, on the file the printing left, and before that file is removed.
    State.counters["pages"] = PagesPDF(fichier);
    State.SetComplexityN(lignes);
    QFile::remove(fichier);
}

void QTextDocumentPDF(benchmark::State &State)
{
    const int lignes = static_cast<int>(State.range(0));
    QString html = u"<h3>Liste des bulletins</h3><table width=\"100%\" cellspacing=\"0\">"_s;
    // The HTML is built once, outside the timing. The two-argument arg replaces %2 and %3 in a
    // single pass, so a name holding a percent sign and a digit would not be substituted again.
    for (int i = 0; i < lignes; ++i)
        html += u"<tr><td>%1</td><td>%2</td><td align=\"right\">%3</td></tr>"_s.arg(i).arg(Nom(i), Net(i));
    html += u"</table>"_s;
    const QString fichier = PrivateTemp::Folder() + u"/bench_etat_qtextdocument.pdf"_s;
    for (auto _ : State) {
        // A new document for each iteration, so that parsing the HTML and laying it out are timed
        // along with the printing.
        QTextDocument document;
        QFont police(u"Liberation Sans"_s);
        police.setPointSizeF(10);
        document.setDefaultFont(police);
        document.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fichier);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(6, 6, 6, 6), QPageLayout::Millimeter));
        document.print(&printer);
    }
    State.counters["pages"] = PagesPDF(fichier);
    State.SetComplexityN(lignes);
    QFile::remove(fichier);
}

} // namespace

// Complexity fits the times to a straight line over the row counts given to SetComplexityN; the
// reported RMS tells how far they stray from linear growth.
BENCHMARK(EtatBandesPDF)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(QTextDocumentPDF)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    // Must precede the application object, which chooses its platform plugin when constructed; it
    // also replaces a value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
