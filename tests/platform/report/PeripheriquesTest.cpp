#include "platform/report/Peripheriques.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QString Sortie(const QString &Programme, const QStringList &Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Programme, Arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAll());
}

} // namespace

TEST(PeripheriquesTest, PrinterPageKeepsSixMillimetresFromTheEdges)
{
    // 600 dpi: 6 mm are 142 pixels. A4 sheet 4961 x 7016, printable area 4 mm (95 px) in.
    const TInfosMargesImp etroit =
        CalculerPageImprimante(600, 600, QSize(4961, 7016), QRect(95, 95, 4961 - 190, 7016 - 190));
    EXPECT_EQ(etroit.Page, (TRect{47, 47, 4771 - 47, 6826 - 47}));
    EXPECT_EQ(etroit.Largeur, 4771 - 94);
    EXPECT_EQ(etroit.Hauteur, 6826 - 94);
    // A border wider than 6 mm is the margin: nothing more is taken off, never a negative margin.
    const TInfosMargesImp large =
        CalculerPageImprimante(600, 600, QSize(4961, 7016), QRect(200, 300, 4961 - 400, 7016 - 600));
    EXPECT_EQ(large.Page, (TRect{0, 0, 4561, 6416}));
    EXPECT_EQ(large.Largeur, 4561);

    EXPECT_EQ(MulDiv(747, 4677, 748), 4671);
    EXPECT_EQ(MulDiv(1, 3, 2), 2);
    EXPECT_EQ(MulDiv(-1, 3, 2), -2);
}

TEST(PeripheriquesTest, PrinterJobScalesTheDesignPage)
{
    TImprimante imprimante;
    const QString fichier = TestSupport::ProcessFolder() + u"/imprimante.pdf"_s;
    imprimante.Printer().setOutputFormat(QPrinter::PdfFormat);
    imprimante.Printer().setOutputFileName(fichier);
    imprimante.BeginDoc(TOrientationPage::Portrait, u"Essai"_s);
    ASSERT_TRUE(imprimante.Printing());
    ASSERT_NE(imprimante.Canvas(), nullptr);
    EXPECT_EQ(imprimante.Canvas()->Resolution(), imprimante.ResolutionX());
    EXPECT_FALSE(imprimante.SetCopies(2)) << "copies change only between jobs";
    const TInfosMargesImp &m = imprimante.InfosMarges();
    EXPECT_GT(m.Largeur, 0);
    // An element ending at x = 748 is drawn up to 747 x Largeur / 748 plus the page's left.
    const TRect r = imprimante.VersPage({0, 0, 748 - 1, 1078 - 1});
    EXPECT_EQ(r.Right, MulDiv(747, m.Largeur, 748) + m.Page.Left);
    EXPECT_EQ(r.Bottom, MulDiv(1077, m.Hauteur, 1078) + m.Page.Top);
    imprimante.Canvas()->Rectangle({10, 10, 200, 200});
    imprimante.SetOrientation(TOrientationPage::Paysage);
    imprimante.NewPage();
    EXPECT_GT(imprimante.InfosMarges().Largeur, imprimante.InfosMarges().Hauteur);
    imprimante.EndDoc();
    EXPECT_FALSE(imprimante.Printing());
    EXPECT_TRUE(imprimante.SetCopies(2));
    EXPECT_TRUE(Sortie(u"pdfinfo"_s, {fichier}).contains(QRegularExpression(u"Pages:\\s+2"_s)));
}

TEST(PeripheriquesTest, PdfDeviceWritesPagesWithMarginBookmarksAndProducer)
{
    TPeripheriquePDF pdf;
    EXPECT_EQ(pdf.Marge(), 23);
    pdf.FichierSortie = TestSupport::ProcessFolder() + u"/peripherique.pdf"_s;
    pdf.Parametres.CompresserFlux = false;
    pdf.BeginDoc();
    pdf.DebutPage();
    EXPECT_EQ(pdf.LargeurPageEnCours(), 794);
    EXPECT_EQ(pdf.HauteurPageEnCours(), 1124);
    ASSERT_NE(pdf.Canvas(), nullptr);
    pdf.Canvas()->Font = TFont{u"Liberation Sans"_s, 12, 0, clBlack, 0};
    pdf.Canvas()->TextOut(23, 23, u"Première page"_s);
    pdf.CreerSignet(u"Début"_s);
    pdf.Orientation = TOrientationPage::Paysage;
    pdf.DebutPage();
    EXPECT_EQ(pdf.LargeurPageEnCours(), 1124);
    pdf.CreerSignet(u"Suite"_s);
    pdf.EndDoc();
    EXPECT_FALSE(pdf.Printing());

    // Qt writes page sizes in whole points: 794 pixels are 595.5 points, written 596.
    const QString infos = Sortie(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, pdf.FichierSortie});
    EXPECT_TRUE(infos.contains(u"QEL-GROUPE"_s)) << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page    1 size:\\s+59(5\\.5|6) x 843 pts"_s)))
        << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page    2 size:\\s+843 x 59(5\\.5|6) pts"_s)))
        << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"CreationDate:\\s+\\S"_s)));
    EXPECT_TRUE(Sortie(u"pdftotext"_s, {pdf.FichierSortie, u"-"_s}).contains(u"Première page"_s));
    QFile fichier(pdf.FichierSortie);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QByteArray octets = fichier.readAll();
    EXPECT_FALSE(octets.contains("/FlateDecode")) << "streams stay uncompressed when asked";
    EXPECT_TRUE(octets.contains("/UseOutlines"));
    EXPECT_TRUE(octets.contains("/Outlines"));
    EXPECT_TRUE(octets.contains("Suite"));
    EXPECT_TRUE(octets.contains("FontFile")) << "fonts are embedded";
}

TEST(PeripheriquesTest, RecorderKeepsPagesOfTheDesignSize)
{
    TEnregistreurPages enregistreur;
    EXPECT_EQ(enregistreur.State(), TEtatEnregistreur::mpReady);
    enregistreur.BeginDoc();
    EXPECT_EQ(enregistreur.State(), TEtatEnregistreur::mpBusy);
    enregistreur.Canvas()->Brush = TBrush{clBlack, TBrushStyle::bsSolid};
    enregistreur.Canvas()->FillRect({0, 0, 10, 10});
    enregistreur.Orientation = TOrientationPage::Paysage;
    enregistreur.NewPage();
    enregistreur.EndDoc();
    ASSERT_EQ(enregistreur.PageCount(), 2);
    EXPECT_EQ(enregistreur.TaillePage(1), QSize(748, 1078));
    EXPECT_EQ(enregistreur.TaillePage(2), QSize(1078, 748));
    const QImage image = enregistreur.ImagePage(1, 50);
    EXPECT_EQ(image.size(), QSize(374, 539));
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255));
    EXPECT_THROW(enregistreur.Page(3), ERangeError);
    enregistreur.Cancel();
    EXPECT_EQ(enregistreur.PageCount(), 0);
}
