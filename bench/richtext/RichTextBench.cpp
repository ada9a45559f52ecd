// Reading and laying out a 100-page letter: our RTF reader against Qt's own HTML reader on the same
// text, both laid out on the same A4 page at the same resolution.
#include "bench/VerificationBench.h"
#include "platform/richtext/DocumentRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Shared by both generators so that the two texts keep the same length: i runs from 0 to 1099, and
// i % 40 == 39 holds 27 times (39, 79, ... 1079), giving 1,073 paragraphs and 27 tables.
constexpr int kParagraphes = 1100;
// Accents are RTF hex escapes in code page 1252 (\'e9 is é). Html() holds the same sentence in
// Unicode, so a change here must be made there too.
const char *kPhrase = "Le salari\\'e9 per\\'e7oit une r\\'e9mun\\'e9ration mensuelle brute fix\\'e9e par la "
                      "convention collective, vers\\'e9e en fin de mois, ";

QByteArray Rtf()
{
    // Paper and margins are in twips (1/1440 inch): A4, with 2 cm at the sides and 2.5 cm at top
    // and bottom. LireHTML subtracts the same margins by hand. The colour table's empty first
    // entry is the default colour, which makes the red \cf1.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}"
                     "{\\colortbl;\\red200\\green0\\blue0;}\\paperw11906\\paperh16838\\margl1134\\margr1134"
                     "\\margt1417\\margb1417\\viewkind4\\uc1\n";
    for (int i = 0; i < kParagraphes; ++i) {
        if (i % 40 == 39) {
            for (int r = 0; r < 4; ++r) {
                // \cellx gives each cell's right edge, not its width: 3000, 6000 and 9600 make
                // cells of 3000, 3000 and 3600 twips, which at 15 twips a pixel are the 200, 200
                // and 240 of Html().
                rtf += "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10\\cellx3000\\cellx6000\\cellx9600\n";
                rtf += "\\pard\\intbl\\f1\\fs20 Rubrique " + QByteArray::number(r) +
                       "\\cell Libell\\'e9\\cell\\qr 1 "
                       "234,56\\cell\\row\n";
            }
            continue;
        }
        // \fs counts half-points and \sa twips, so \fs24 is 12pt and \sa120 is 6pt, as in the HTML
        // styles.
        rtf += "\\pard\\qj\\sa120\\f0\\fs24 Article " + QByteArray::number(i) + " : ";
        rtf += kPhrase;
        rtf += "{\\b pour un montant de 2 000,00 euros}, ";
        rtf += kPhrase;
        rtf += "{\\i selon l'avenant}, {\\cf1 sous r\\'e9serve} de l'accord des parties.\\par\n";
    }
    return rtf + "}";
}

QString Html()
{
    const QString phrase = QStringLiteral("Le salarié perçoit une rémunération mensuelle brute fixée par la "
                                          "convention collective, versée en fin de mois, ");
    QString html = QStringLiteral("<html><body style=\"font-family:'Times New Roman'; font-size:12pt\">");
    for (int i = 0; i < kParagraphes; ++i) {
        if (i % 40 == 39) {
            html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"7\">");
            for (int r = 0; r < 4; ++r)
                html += QStringLiteral(
                            "<tr><td width=\"200\" style=\"font-family:Arial; font-size:10pt\">Rubrique "
                            "%1</td><td width=\"200\">Libellé</td><td width=\"240\" align=\"right\">1 "
                            "234,56</td></tr>")
                            .arg(r);
            html += QStringLiteral("</table>");
            continue;
        }
        html += QStringLiteral("<p align=\"justify\" style=\"margin-bottom:6pt\">Article %1 : ").arg(i) +
                phrase + QStringLiteral("<b>pour un montant de 2 000,00 euros</b>, ") + phrase +
                QStringLiteral("<i>selon l'avenant</i>, <span style=\"color:#c80000\">sous réserve</span> de "
                               "l'accord des parties.</p>");
    }
    return html + QStringLiteral("</body></html>");
}

void LireRTF(benchmark::State &State)
{
    // Built before the loop, so generating the text is not timed; creating and destroying the
    // document is.
    const QByteArray rtf = Rtf();
    int pages = 0;
    for (auto _ : State) {
        TDocumentRTF document;
        document.ChargerTexte(rtf);
        document.MettreEnPageSelonPapier();
        pages = document.NbPages();
        benchmark::DoNotOptimize(pages);
    }
    State.counters["pages"] = pages;
}

void LireHTML(benchmark::State &State)
{
    const QString html = Html();
    QImage peripherique(1, 1, QImage::Format_ARGB32);
    // 1440 dots per inch, rounded to 56693 per metre, makes one layout unit a twip, so the page
    // size below can be given in twips. The image is declared outside the loop because each
    // document's layout keeps a pointer to it.
    peripherique.setDotsPerMeterX(static_cast<int>(std::lround(1440 / 0.0254)));
    peripherique.setDotsPerMeterY(static_cast<int>(std::lround(1440 / 0.0254)));
    int pages = 0;
    for (auto _ : State) {
        QTextDocument document;
        document.documentLayout()->setPaintDevice(&peripherique);
        // The margins are already taken off the page size; Qt's default document margin would
        // narrow the text further.
        document.setDocumentMargin(0);
        document.setUndoRedoEnabled(false);
        document.setHtml(html);
        // Leaves a text area of 9638 by 14004 twips.
        document.setPageSize(QSizeF(11906 - 2268, 16838 - 2834));
        // Asking for the page count makes Qt finish the layout, so the layout falls within the
        // timing.
        pages = document.pageCount();
        benchmark::DoNotOptimize(pages);
    }
    State.counters["pages"] = pages;
}

} // namespace

BENCHMARK(LireRTF)->Unit(benchmark::kMillisecond)->Apply(VerificationBench::DureeMinimale<3>);
BENCHMARK(LireHTML)->Unit(benchmark::kMillisecond)->Apply(VerificationBench::DureeMinimale<3>);

int main(int argc, char **argv)
{
    // Must precede QGuiApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
