// A 200-page text list laid out, recorded and written as PDF, beside the same text printed to PDF by
// QTextDocument on the same paper. Before timing, each side checks once that the report prints its 200
// pages and that both print every line of the list in order (the peer's PDF read back by pdftotext).
// Run under QT_QPA_PLATFORM=offscreen.
#include "base/PrivateTemp.h"
#include "bench/VerificationBench.h"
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

// The peer: the list printed by the text engine as one plain text, on the same paper and margins.
void ImprimerTexte(const QString &Fichier)
{
    QTextDocument document;
    QFont police(u"Liberation Sans"_s);
    police.setPointSizeF(10);
    document.setDefaultFont(police);
    document.setPlainText(Lignes().join(u'\n'));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Fichier);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 24, 15, 20), QPageLayout::Millimeter));
    document.print(&printer);
}

QString Sortie(const QString &Programme, const QStringList &Arguments)
{
    QProcess p;
    p.start(Programme, Arguments);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The list's lines among a text, in order, each trimmed.
QStringList LignesDeListe(const QString &Texte)
{
    QStringList l;
    for (const QString &t : Texte.split(QRegularExpression(u"[\n\f]"_s)))
        if (t.trimmed().startsWith(u"Salarié "_s))
            l << t.trimmed();
    return l;
}

// Once, before timing: the report prints its kPages pages and both sides every line of the list, in
// order (the peer's read back from its PDF by pdftotext). Empty when so, else what differs.
const QString &Controle()
{
    static const QString erreur = []() -> QString {
        TRapport rapport;
        MiseEnPageTexte::MettreEnPage(rapport, u"Liste des bulletins"_s, Lignes());
        if (rapport.NbPages() != kPages)
            return u"the report prints %1 pages, not %2"_s.arg(rapport.NbPages()).arg(kPages);
        if (LignesDeListe(rapport.Texte()) != Lignes())
            return u"the report does not print the list's lines"_s;
        const QString fichier = PrivateTemp::Folder() + u"/bench_controle.pdf"_s;
        ImprimerTexte(fichier);
        const QStringList pair = LignesDeListe(Sortie(u"pdftotext"_s, {fichier, u"-"_s}));
        QFile::remove(fichier);
        if (pair != Lignes())
            return u"the peer prints %1 of the list's %2 lines or others"_s.arg(pair.size())
                .arg(Lignes().size());
        return {};
    }();
    return erreur;
}

bool Verifier(benchmark::State &State)
{
    if (Controle().isEmpty())
        return VerificationBench::Mesurer(State);
    State.SkipWithError(Controle().toStdString().c_str());
    return false;
}

void RapportPDF(benchmark::State &State)
{
    if (!Verifier(State))
        return;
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
    if (!Verifier(State))
        return;
    const QString fichier = PrivateTemp::Folder() + u"/bench_qtextdocument.pdf"_s;
    for (auto _ : State)
        ImprimerTexte(fichier);
    // The pages the peer printed, counted outside the timing.
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(Sortie(u"pdfinfo"_s, {fichier}));
    State.counters["pages"] = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    QFile::remove(fichier);
}

} // namespace

BENCHMARK(RapportPDF)->Unit(benchmark::kMillisecond)->Apply(VerificationBench::DureeMinimale<3>);
BENCHMARK(QTextDocumentPDF)->Unit(benchmark::kMillisecond)->Apply(VerificationBench::DureeMinimale<3>);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
