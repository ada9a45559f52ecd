// A 200-page text list laid out, recorded and written as PDF, beside the same text printed to PDF by
// QTextDocument on the same paper. Run under QT_QPA_PLATFORM=offscreen.
#include "base/PrivateTemp.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/MiseEnPageTexte.h"
#include "platform/report/Rapport.h"

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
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

constexpr int kPages = 200;

// Lines enough for exactly kPages pages of the text list.
const QStringList &Lignes()
{
    static const QStringList lignes = [] {
        TRapport essai;
        QStringList une;
        for (int i = 0; i < 200; ++i)
            une << u"x"_s;
        MiseEnPageTexte::MettreEnPage(essai, u"T"_s, une);
        int parPage = 0;
        for (const TTexteRapport &t : essai.Page(0).Textes)
            parPage += t.Texte == u"x"_s;
        QStringList resultat;
        for (int i = 0; i < parPage * kPages; ++i)
            resultat << u"Salarié %1 ; bulletin de paie du mois, net à payer %2,%3 €"_s.arg(i)
                            .arg(1000 + i % 3000)
                            .arg(i % 100, 2, 10, QChar(u'0'));
        return resultat;
    }();
    return lignes;
}

void RapportPDF(benchmark::State &State)
{
    const QString fichier = PrivateTemp::Folder() + u"/bench_rapport.pdf"_s;
    for (auto _ : State) {
        TRapport rapport;
        MiseEnPageTexte::MettreEnPage(rapport, u"Liste des bulletins"_s, Lignes());
        ExportPDF::Exporter({&rapport}, fichier, ExportPDF::ParametresExport(QString()));
        if (rapport.NbPages() != kPages)
            State.SkipWithError("unexpected page count");
    }
    State.counters["pages"] = kPages;
    QFile::remove(fichier);
}

void QTextDocumentPDF(benchmark::State &State)
{
    const QString fichier = PrivateTemp::Folder() + u"/bench_qtextdocument.pdf"_s;
    for (auto _ : State) {
        QTextDocument document;
        QFont police(u"Liberation Sans"_s);
        police.setPointSizeF(10);
        document.setDefaultFont(police);
        document.setPlainText(Lignes().join(u'\n'));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fichier);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(15, 24, 15, 20), QPageLayout::Millimeter));
        document.print(&printer);
    }
    // The pages the peer printed, counted outside the timing.
    QProcess pdfinfo;
    pdfinfo.start(u"pdfinfo"_s, {fichier});
    pdfinfo.waitForFinished();
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(QString::fromUtf8(pdfinfo.readAll()));
    State.counters["pages"] = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    QFile::remove(fichier);
}

} // namespace

BENCHMARK(RapportPDF)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(QTextDocumentPDF)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
