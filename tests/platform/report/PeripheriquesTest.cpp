/*
 * Checks the three drawing targets that reports are sent to: a printer job, a PDF device and an
 * in-memory page recorder. They share one pattern: BeginDoc opens the document, drawing goes
 * through Canvas(), an orientation is chosen before the page it applies to, and EndDoc closes the
 * document. Files are examined from outside with pdfinfo and pdftotext, or as raw bytes, once
 * EndDoc has run. Recorded pages are checked by reading single pixels of the images rendered from
 * them.
 */
#include "platform/report/Peripheriques.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Returns standard output and error together and ignores the exit code. A program that cannot
// start gives an empty string, so a missing tool appears as a failed contains() in the calling
// test.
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
    // The unprintable border already takes 95 of the 142 pixels, so 142 - 95 = 47 more come off
    // each side. The rectangle is counted from the corner of the printable area, 4961 - 190 = 4771
    // pixels wide, not from the corner of the sheet.
    EXPECT_EQ(etroit.Page, (TRect{47, 47, 4771 - 47, 6826 - 47}));
    EXPECT_EQ(etroit.Largeur, 4771 - 94);
    EXPECT_EQ(etroit.Hauteur, 6826 - 94);
    // A border wider than 6 mm is the margin: nothing more is taken off, never a negative margin.
    const TInfosMargesImp large =
        CalculerPageImprimante(600, 600, QSize(4961, 7016), QRect(200, 300, 4961 - 400, 7016 - 600));
    EXPECT_EQ(large.Page, (TRect{0, 0, 4561, 6416}));
    EXPECT_EQ(large.Largeur, 4561);

    // The result is rounded to the nearest integer, halves going away from zero: 747 x 4677 / 748
    // is about 4670.75 and gives 4671, 1.5 gives 2 and -1.5 gives -2.
    EXPECT_EQ(MulDiv(747, 4677, 748), 4671);
    EXPECT_EQ(MulDiv(1, 3, 2), 2);
    EXPECT_EQ(MulDiv(-1, 3, 2), -2);
}

TEST(PeripheriquesTest, PrinterJobScalesTheDesignPage)
{
    TImprimante imprimante;
    const QString fichier = TestSupport::ProcessFolder() + u"/imprimante.pdf"_s;
    // Writing to a PDF file needs no real printer and lets pdfinfo count the pages at the end.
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
    // Set before NewPage so that the page it opens is landscape; the margins read just after must
    // already be those of the turned page.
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
    // Under this umask an ordinarily created file would be 0644, so finding 0600 below shows that
    // the device restricts the file itself instead of relying on the user's umask.
    const TestSupport::TUmask umask(022);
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
    // The first page keeps its size; the page opened next swaps the two dimensions, so 1124
    // becomes the width.
    pdf.Orientation = TOrientationPage::Paysage;
    pdf.DebutPage();
    EXPECT_EQ(pdf.LargeurPageEnCours(), 1124);
    pdf.CreerSignet(u"Suite"_s);
    pdf.EndDoc();
    EXPECT_FALSE(pdf.Printing());
    // Payslips and contracts go through this device: private to the user wherever saved.
    EXPECT_EQ(TestSupport::ModeFichier(pdf.FichierSortie), 0600);

    // Qt writes page sizes in whole points: 794 pixels are 595.5 points, written 596.
    const QString infos = Sortie(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, pdf.FichierSortie});
    EXPECT_TRUE(infos.contains(u"QEL-GROUPE"_s)) << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page    1 size:\\s+59(5\\.5|6) x 843 pts"_s)))
        << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page    2 size:\\s+843 x 59(5\\.5|6) pts"_s)))
        << qPrintable(infos);
    EXPECT_TRUE(infos.contains(QRegularExpression(u"CreationDate:\\s+\\S"_s)));
    // The final dash makes pdftotext write to standard output, where Sortie collects it.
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
    // The second argument is a zoom in percent: 748 x 1078 becomes 374 x 539, and the 10-pixel
    // black square shrinks to 5. Pixel (2, 2) is therefore inside it and (6, 6) outside, on white
    // paper.
    const QImage image = enregistreur.ImagePage(1, 50);
    EXPECT_EQ(image.size(), QSize(374, 539));
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(6, 6), qRgb(255, 255, 255));
    // The recorder numbers its pages from 1, so 3 is the first number past a two-page document.
    EXPECT_THROW(enregistreur.Page(3), ERangeError);
    enregistreur.Cancel();
    EXPECT_EQ(enregistreur.PageCount(), 0);
}

namespace {

// Three pages, each with a black square at a place of its own (10 pixels further per page).
void EnregistrerTroisPages(TEnregistreurPages &Enregistreur)
{
    // Set again on each call, since the recorder's orientation is a public field that may still
    // hold the value of an earlier document.
    Enregistreur.Orientation = TOrientationPage::Portrait;
    Enregistreur.BeginDoc();
    for (int n = 1; n <= 3; ++n) {
        // BeginDoc has already opened page 1; calling NewPage for it as well would leave a blank
        // page in front.
        if (n > 1)
            Enregistreur.NewPage();
        Enregistreur.Canvas()->Brush = TBrush{clBlack, TBrushStyle::bsSolid};
        // Page n covers x from n * 10 to n * 10 + 4, so pixel (n * 10 + 2, 2) is black on page n
        // and white on the two others.
        Enregistreur.Canvas()->FillRect({n * 10, 0, n * 10 + 5, 5});
    }
    Enregistreur.EndDoc();
}

// A PDF document of a portrait then a landscape page, as a viewer gives them.
class TVisualisateurEssai : public TVisualisateurPages
{
public:
    int NbPages() const override { return 2; }
    // Page counts from 0 here, unlike the recorder's own page numbers. Sizes are A4 in points, and
    // width against height is what tells portrait from landscape.
    QSizeF TaillePage(int Page) const override { return Page == 0 ? QSizeF(595, 842) : QSizeF(842, 595); }
    QImage RendrePage(int, QSize Taille) const override
    {
        QImage image(Taille, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    }
};

} // namespace

TEST(PeripheriquesTest, RecorderStatesPageNumbersAndPageChangeEvent)
{
    TEnregistreurPages enregistreur;
    // Outside a recording nothing happens.
    enregistreur.NewPage();
    enregistreur.EndDoc();
    EXPECT_EQ(enregistreur.State(), TEtatEnregistreur::mpReady);
    EXPECT_EQ(enregistreur.PageCount(), 0);

    EnregistrerTroisPages(enregistreur);
    EXPECT_EQ(enregistreur.State(), TEtatEnregistreur::mpFinished);
    EXPECT_EQ(enregistreur.PageCount(), 3);
    EXPECT_EQ(enregistreur.PageNumber(), 1);
    EXPECT_EQ(enregistreur.ImagePageAffichee().pixel(12, 2), qRgb(0, 0, 0));
    // Once the document is finished NewPage is ignored, just as it was before BeginDoc.
    enregistreur.NewPage();
    EXPECT_EQ(enregistreur.PageCount(), 3);

    int appels = 0;
    enregistreur.SurChangementDePage = [&](TEnregistreurPages *E) {
        ++appels;
        // The handler may draw because the recorder provides a canvas while the event runs; after
        // it, Canvas() is null again.
        E->Canvas()->Brush = TBrush{clBlack, TBrushStyle::bsSolid};
        E->Canvas()->FillRect({100, 100, 110, 110});
    };
    enregistreur.SetPageNumber(2);
    EXPECT_EQ(enregistreur.PageNumber(), 2);
    // The handler's drawing is added to the page's own.
    const QImage deux = enregistreur.ImagePageAffichee();
    EXPECT_EQ(deux.pixel(22, 2), qRgb(0, 0, 0));
    EXPECT_EQ(deux.pixel(105, 105), qRgb(0, 0, 0));
    EXPECT_EQ(deux.pixel(12, 2), qRgb(255, 255, 255));
    // Out of range: the page stays, the event still fires.
    for (int page : {0, 4}) {
        enregistreur.SetPageNumber(page);
        EXPECT_EQ(enregistreur.PageNumber(), 2);
    }
    // One call for page 2 and one for each of the two refused numbers, 0 and 4.
    EXPECT_EQ(appels, 3);
    EXPECT_EQ(enregistreur.Canvas(), nullptr);

    // A new document clears the event; CleanUp frees the pages.
    EnregistrerTroisPages(enregistreur);
    EXPECT_FALSE(enregistreur.SurChangementDePage);
    enregistreur.CleanUp();
    EXPECT_EQ(enregistreur.State(), TEtatEnregistreur::mpReady);
    EXPECT_EQ(enregistreur.PageCount(), 0);
}

TEST(PeripheriquesTest, RecorderBorderAndViewerPagesFollowTheirOrientation)
{
    TEnregistreurPages enregistreur;
    EXPECT_EQ(enregistreur.LeftWaste(), 19);
    EXPECT_EQ(enregistreur.TopWaste(), 19);
    // The border is counted on both sides: 748 + 2 x 19 = 786 and 1078 + 2 x 19 = 1116. A
    // landscape page swaps the two totals.
    EXPECT_EQ(enregistreur.TotalLargeurPage(), 786);
    EXPECT_EQ(enregistreur.TotalHauteurPage(), 1116);

    TVisualisateurEssai visualisateur;
    // With a viewer the pages come from it, so the count is known straight after BeginDoc without
    // any drawing. The viewer is a local object passed by address and remains owned by the test.
    enregistreur.BeginDoc(&visualisateur);
    EXPECT_EQ(enregistreur.PageCount(), 2);
    enregistreur.EndDoc();
    EXPECT_EQ(enregistreur.Orientation, TOrientationPage::Portrait);
    EXPECT_EQ(enregistreur.ImagePageAffichee().pixel(300, 300), qRgb(0, 0, 0));
    enregistreur.SetPageNumber(2);
    EXPECT_EQ(enregistreur.Orientation, TOrientationPage::Paysage);
    EXPECT_EQ(enregistreur.TotalLargeurPage(), 1116);
    EXPECT_EQ(enregistreur.TotalHauteurPage(), 786);
    EXPECT_EQ(enregistreur.ImagePageAffichee().size(), QSize(1078, 748));
}

TEST(PeripheriquesTest, RecorderSavesEveryPageAsPngAndShowsTheFormerPageAgain)
{
    TEnregistreurPages enregistreur;
    // Preview only reports whether a handler was there to show the pages: false without one, true
    // once OnPreview is set and has been called.
    EXPECT_FALSE(enregistreur.Preview());
    bool montre = false;
    enregistreur.OnPreview = [&] { montre = true; };
    EXPECT_TRUE(enregistreur.Preview());
    EXPECT_TRUE(montre);

    EnregistrerTroisPages(enregistreur);
    enregistreur.SetPageNumber(2);
    QTemporaryDir dossier;
    const QString base = dossier.filePath(u"etat"_s);
    // Writes one file per page, named from the base with _pg and the page number from 1. The
    // displayed page was 2 and must be 2 again afterwards.
    enregistreur.SauverEtatEMF(base);
    for (int n = 1; n <= 3; ++n) {
        QImage page(base + u"_pg%1.png"_s.arg(n));
        ASSERT_FALSE(page.isNull()) << n;
        EXPECT_EQ(page.pixel(n * 10 + 2, 2), qRgb(0, 0, 0)) << n;
    }
    EXPECT_FALSE(QFile::exists(base + u"_pg4.png"_s));
    EXPECT_EQ(enregistreur.PageNumber(), 2);
    // The folder does not exist, and the failed write must surface as an exception rather than
    // pass silently.
    EXPECT_THROW(enregistreur.SauverPageEMF(dossier.filePath(u"absent/page.png"_s)), EInOutError);
}
