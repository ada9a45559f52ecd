/*
 * Checks drawing through two kinds of canvas that take the same calls. TCanvasEnregistreur writes
 * each figure as a line of text in its journal, which gives exact coordinates, pen and brush;
 * TCanvasPainter draws with a QPainter, and the tests then look at single pixels. Most coordinates
 * in the journal carry a half because a one-pixel pen is centred on the pixel it fills. The text
 * tests compare sizes with fresh QFontMetrics and, for PDF, compare the rendered page with one
 * drawn directly by QPainter.
 */
#include "platform/report/Canvas.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The figure drawn by the real painter on a white image, 1 pixel per unit.
QImage Dessiner(const std::function<void(TCanvas &)> &Dessin, QSize Taille = QSize(30, 30))
{
    QImage image(Taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvasPainter canvas(painter, 96);
    Dessin(canvas);
    // The painter must be finished with the image before the image is returned.
    painter.end();
    return image;
}

// Compares the grey level with the middle of the range, so a pixel softened by antialiasing still
// counts as one or the other.
bool Noir(const QImage &Image, int X, int Y)
{
    return qGray(Image.pixel(X, Y)) < 128;
}

} // namespace

TEST(CanvasTest, RectanglesStopOnePixelBeforeRightAndBottom)
{
    TCanvasEnregistreur canvas;
    // The box runs from 10 to 20 and from 10 to 15. Its outline fills columns 10 to 19 and rows 10
    // to 14, so the path through the pixel centres starts at 10.5 and measures 9 by 4.
    canvas.Rectangle({10, 10, 20, 15});
    canvas.Pen.Style = TPenStyle::psClear;
    // Without a pen the filled area is still 9 by 4 and starts at 10, one unit short of the box
    // each way.
    canvas.Rectangle({10, 10, 20, 15});
    // FillRect has no outline to leave room for and covers the full 10 by 5.
    canvas.FillRect({10, 10, 20, 15});
    EXPECT_EQ(canvas.Journal(),
              (QStringList{u"Rectangle 10.5 10.5 9 4 stylo 1 #000000 pinceau plein #ffffff"_s,
                           u"Rectangle 10 10 9 4 stylo aucun pinceau plein #ffffff"_s,
                           u"Remplir 10 10 10 5 pinceau plein #ffffff"_s}));

    // The same rules on real pixels: the outline covers columns 2 to 11, not 12.
    const QImage image = Dessiner([](TCanvas &c) { c.Rectangle({2, 2, 12, 8}); });
    EXPECT_TRUE(Noir(image, 2, 2));
    EXPECT_TRUE(Noir(image, 11, 7));
    EXPECT_FALSE(Noir(image, 12, 5));
    EXPECT_FALSE(Noir(image, 5, 8));
    // The inside is white because the default brush is solid white.
    EXPECT_FALSE(Noir(image, 5, 5));
}

TEST(CanvasTest, InsideFramePenStaysWithinTheFigure)
{
    TCanvasEnregistreur canvas;
    canvas.Pen = TPen{clRed, 4, TPenStyle::psInsideFrame};
    // The path moves in by half the pen width: 2 on each side leaves 16 of the 20, and the stroke
    // then ends exactly on the box.
    canvas.Rectangle({0, 0, 20, 20});
    canvas.Pen.Style = TPenStyle::psSolid;
    // With a solid pen of the same width the path stays at 0.5, so part of the stroke falls
    // outside the box.
    canvas.Rectangle({0, 0, 20, 20});
    EXPECT_EQ(canvas.Journal().at(0), u"Rectangle 2 2 16 16 stylo 4 #ff0000 pinceau plein #ffffff"_s);
    EXPECT_EQ(canvas.Journal().at(1), u"Rectangle 0.5 0.5 19 19 stylo 4 #ff0000 pinceau plein #ffffff"_s);

    const QImage image = Dessiner([](TCanvas &c) {
        c.Pen = TPen{clBlack, 4, TPenStyle::psInsideFrame};
        c.Brush.Style = TBrushStyle::bsClear;
        // The left stroke covers columns 4 to 7 and the right one columns 20 to 23. The clear
        // brush leaves the rest white, so each edge can be tested on both sides.
        c.Rectangle({4, 4, 24, 24});
    });
    EXPECT_FALSE(Noir(image, 3, 10));
    EXPECT_TRUE(Noir(image, 4, 10));
    EXPECT_TRUE(Noir(image, 7, 10));
    EXPECT_FALSE(Noir(image, 8, 10));
    EXPECT_TRUE(Noir(image, 23, 10));
    EXPECT_FALSE(Noir(image, 24, 10));
}

TEST(CanvasTest, LinesLeaveOutTheirEndPixel)
{
    // The journal gives the centres of the first and last pixels drawn. From (0, 5) to (10, 5) the
    // last one is column 9, hence 9.5. From (10, 0) to (0, 10) the line stops one step earlier, at
    // pixel (1, 9), hence 1.5 9.5.
    struct TCas
    {
        QPoint De, A;
        QString Journal;
    };
    const QList<TCas> cas = {
        {{0, 5}, {10, 5}, u"Ligne 0.5 5.5 9.5 5.5 stylo 1 #000000"_s},
        {{3, 0}, {3, 4}, u"Ligne 3.5 0.5 3.5 3.5 stylo 1 #000000"_s},
        {{0, 0}, {10, 10}, u"Ligne 0.5 0.5 9.5 9.5 stylo 1 #000000"_s},
        {{10, 0}, {0, 10}, u"Ligne 10.5 0.5 1.5 9.5 stylo 1 #000000"_s},
    };
    for (const TCas &c : cas) {
        TCanvasEnregistreur canvas;
        canvas.MoveTo(c.De.x(), c.De.y());
        canvas.LineTo(c.A.x(), c.A.y());
        EXPECT_EQ(canvas.Journal(), QStringList{c.Journal});
        // The pen moves to the end point itself although that pixel is not drawn, so a following
        // LineTo starts on it and joined lines have no gap or double pixel.
        EXPECT_EQ(canvas.PenPos(), c.A);
    }
    // A line of no length has its end pixel as its only one, so nothing is drawn.
    TCanvasEnregistreur vide;
    vide.MoveTo(4, 4);
    vide.LineTo(4, 4);
    EXPECT_TRUE(vide.Journal().isEmpty());

    const QImage image = Dessiner([](TCanvas &c) {
        c.MoveTo(0, 5);
        c.LineTo(10, 5);
    });
    EXPECT_TRUE(Noir(image, 0, 5));
    EXPECT_TRUE(Noir(image, 9, 5));
    EXPECT_FALSE(Noir(image, 10, 5));
    // Rows 4 and 6 stay white: the half-pixel shift keeps the line on a single row instead of
    // spreading it over two.
    EXPECT_FALSE(Noir(image, 5, 4));
    EXPECT_FALSE(Noir(image, 5, 6));
}

TEST(CanvasTest, ArcsRunCounterClockwiseBetweenTheRays)
{
    struct TCas
    {
        QPoint Debut, Fin;
        // Start angle and sweep in degrees, counter-clockwise, with 0 at the right and 90 at the
        // top.
        QString Angles;
    };
    // The quarter arcs of a figure: top-left, top-right, bottom-right, bottom-left.
    const TRect r{0, 0, 40, 20};
    // The rays leave the centre (20, 10). From (20, 0) at 90 degrees to (0, 10) at 180 the sweep
    // is 90. From (0, 10) at 180 to (20, 0) the arc goes on through the bottom and the right up to
    // 450, a sweep of 270. For (40, 0) the offsets divided by the half axes are 20/20 and 10/10,
    // which gives 45 and leaves 135 to reach 180.
    const QList<TCas> cas = {
        {{20, 0}, {0, 10}, u"90 90"_s},
        {{40, 10}, {20, 0}, u"0 90"_s},
        {{20, 20}, {40, 10}, u"270 90"_s},
        {{0, 10}, {20, 20}, u"180 90"_s},
        // From the left to the top the long way round; the same point twice is the whole ellipse.
        {{0, 10}, {20, 0}, u"180 270"_s},
        {{40, 10}, {40, 10}, u"0 360"_s},
        // A ray through a point off the ellipse: the corner of a 2:1 box is the parameter 45.
        {{40, 0}, {0, 10}, u"45 135"_s},
    };
    for (const TCas &c : cas) {
        TCanvasEnregistreur canvas;
        canvas.Arc(r, c.Debut, c.Fin);
        // Fatal, because first() on an empty journal would not be valid.
        ASSERT_EQ(canvas.Journal().size(), 1);
        EXPECT_EQ(canvas.Journal().first(), u"Arc 0.5 0.5 39 19 %1 stylo 1 #000000"_s.arg(c.Angles));
    }
}

TEST(CanvasTest, TextIsPlacedByItsCellTopLeft)
{
    TCanvasEnregistreur canvas;
    canvas.Font = TFont{u"Liberation Sans"_s, 12, 0, clBlue, 0};
    const QFontMetrics mesure(canvas.PoliceQt());
    // 12 points at 96 dots per inch are 16 pixels.
    EXPECT_EQ(canvas.PoliceQt().pixelSize(), 16);
    const QSize taille = canvas.TextExtent(u"Bonjour"_s);
    // The height is ascent plus descent, without the space between lines.
    EXPECT_EQ(taille, QSize(mesure.horizontalAdvance(u"Bonjour"_s), mesure.ascent() + mesure.descent()));

    canvas.TextOut(10, 20, u"Bonjour"_s);
    canvas.Brush.Style = TBrushStyle::bsClear;
    // The orientation counts tenths of a degree, so 900 is recorded as angle 90. The cell keeps
    // the same numbers in the journal, measured before the turn.
    canvas.Font.Orientation = 900;
    canvas.TextOut(10, 20, u"Bonjour"_s);
    canvas.Brush.Style = TBrushStyle::bsCross;
    canvas.TextOut(0, 0, u"x"_s);
    const QString cellule =
        u"10 20 %1 %2 base %3"_s.arg(taille.width()).arg(taille.height()).arg(mesure.ascent());
    EXPECT_EQ(canvas.Journal().at(0),
              u"Texte %1 angle 0 Liberation Sans 16px #0000ff fond #ffffff \"Bonjour\""_s.arg(cellule));
    EXPECT_EQ(canvas.Journal().at(1),
              u"Texte %1 angle 90 Liberation Sans 16px #0000ff fond aucun \"Bonjour\""_s.arg(cellule));
    EXPECT_TRUE(canvas.Journal().at(2).contains(u"fond aucun"_s)) << "hatched brushes leave text transparent";
    // After a text the pen stands at its right end, on the same y: it started at 0, so x equals
    // the width of "x".
    EXPECT_EQ(canvas.PenPos(), QPoint(canvas.TextWidth(u"x"_s), 0));

    // At 600 dots per inch the same font is 100 pixels high.
    TCanvasEnregistreur imprimante(600);
    imprimante.Font = canvas.Font;
    // 12 points are a sixth of an inch, so 600 / 6 gives 100 pixels.
    EXPECT_EQ(imprimante.PoliceQt().pixelSize(), 100);
}

// A canvas keeps what it measured of each text per font: every answer must be the one a fresh
// measure gives, whatever font was used before and however often the text comes back.
TEST(CanvasTest, KeptMeasuresEqualFreshOnesAcrossFonts)
{
    const TFont sans{u"Liberation Sans"_s, 10, 0, clBlack, 0};
    // Next to the first font, the others change size, style, family, or colour with orientation. A
    // measure kept under too few of these would return another font's width. The first font comes
    // back last, after the others have been used.
    const std::vector<TFont> polices = {
        sans,
        {u"Liberation Sans"_s, 12, 0, clBlack, 0},
        {u"Liberation Sans"_s, 10, StylePolice::fsBold, clBlack, 0},
        {u"Liberation Serif"_s, 10, 0, clBlack, 0},
        {u"Liberation Sans"_s, 10, 0, clRed, 900},
        sans,
    };
    // "25,00" appears twice and the empty text once, to cover a repeat within one font and a text
    // of zero width.
    const QStringList textes = {u"Salaire brut"_s, u"25,00"_s, u"W"_s, u""_s, u"Net à payer"_s, u"25,00"_s};
    for (const int resolution : {96, 600}) {
        TCanvasEnregistreur canvas(resolution);
        // The second round asks again for everything measured in the first, when the answers can
        // come from what was kept.
        for (int tour = 0; tour < 2; ++tour)
            for (const TFont &police : polices)
                for (const QString &texte : textes) {
                    canvas.Font = police;
                    // The expected size is taken from a font built anew, apart from anything the
                    // canvas holds.
                    const QFontMetrics mesure(TCanvas::PoliceQt(police, resolution));
                    const QSize attendue(mesure.horizontalAdvance(texte), mesure.ascent() + mesure.descent());
                    EXPECT_EQ(canvas.TextExtent(texte), attendue)
                        << resolution << " dpi, " << qPrintable(police.Name) << " " << police.Size << " "
                        << int(police.Style) << ": " << qPrintable(texte);
                    canvas.TextOut(0, 0, texte);
                    // TextOut starts at x = 0, so the pen position gives the width it used, which
                    // must agree with TextExtent.
                    EXPECT_EQ(canvas.PenPos().x(), attendue.width());
                }
    }
}

// On a PDF file texts are drawn from glyphs shaped once and kept: the page must look exactly as the
// painter's own text drawing made it, colours, styles, turned texts and backgrounds included; a text
// the glyphs cannot stand for (a tab) still prints, and blanks keep their background and underline.
TEST(CanvasTest, TextOnPdfPrintsAsThePaintersOwnDrawing)
{
    struct TTexte
    {
        TFont Police;
        TBrush Fond;
        QPoint Coin;
        QString Texte;
    };
    const TBrush clair{clWhite, TBrushStyle::bsClear};
    // The same text comes back at another place and in another colour, so reused glyphs must take
    // neither position nor colour from the first drawing.
    const std::vector<TTexte> textes = {
        {{u"Liberation Sans"_s, 10, 0, clBlack, 0}, clair, {20, 20}, u"Salaire brut"_s},
        {{u"Liberation Sans"_s, 10, 0, clBlack, 0}, clair, {20, 40}, u"Salaire brut"_s},
        {{u"Liberation Sans"_s, 12, StylePolice::fsBold | StylePolice::fsUnderline, clBlue, 0},
         {clYellow, TBrushStyle::bsSolid},
         {20, 60},
         u"NET À PAYER"_s},
        {{u"Liberation Serif"_s, 8, StylePolice::fsItalic | StylePolice::fsStrikeOut, clRed, 900},
         clair,
         {200, 200},
         u"Élément 1 : 25,00 €"_s},
        {{u"Liberation Sans"_s, 10, 0, clBlack, 0}, clair, {20, 100}, u"Avant\tAprès"_s},
        {{u"Liberation Sans"_s, 10, 0, clGreen, 0}, clair, {20, 120}, u"Salaire brut"_s},
        {{u"Liberation Sans"_s, 10, 0, clBlack, 0}, {clYellow, TBrushStyle::bsSolid}, {20, 140}, u"   "_s},
        {{u"Liberation Sans"_s, 10, StylePolice::fsUnderline, clBlack, 0}, clair, {20, 160}, u"    "_s},
    };
    QTemporaryDir dossier;
    // Writes the same texts to a PDF either through the canvas or with plain painter calls, then
    // returns the rendered page and the extracted text. The two runs differ only in how the texts
    // are drawn.
    const auto ecrire = [&](const QString &Nom, bool ParLeCanvas) {
        const QString fichier = dossier.filePath(Nom + u".pdf"_s);
        QPdfWriter pdf(fichier);
        // At 96 dots per inch here and in pdftoppm below, one drawing unit is one pixel of the
        // rendered page.
        pdf.setResolution(96);
        QPainter painter(&pdf);
        TCanvasPainter canvas(painter, 96);
        for (const TTexte &t : textes) {
            if (ParLeCanvas) {
                canvas.Font = t.Police;
                canvas.Brush = t.Fond;
                canvas.TextOut(t.Coin.x(), t.Coin.y(), t.Texte);
                continue;
            }
            const QFont police = TCanvas::PoliceQt(t.Police, 96);
            const QFontMetrics mesure(police);
            painter.save();
            painter.translate(t.Coin);
            // QPainter turns clockwise for positive angles while the orientation runs
            // counter-clockwise, hence the sign: 900 becomes -90 degrees.
            painter.rotate(-t.Police.Orientation / 10.0);
            if (t.Fond.Style == TBrushStyle::bsSolid)
                painter.fillRect(
                    QRectF(0, 0, mesure.horizontalAdvance(t.Texte), mesure.ascent() + mesure.descent()),
                    CouleursPage::VersQColor(t.Fond.Color));
            painter.setFont(police);
            painter.setPen(CouleursPage::VersQColor(t.Police.Color));
            // drawText places the baseline, so the ascent is added to put the top of the cell on
            // the given corner.
            painter.drawText(QPointF(0, mesure.ascent()), t.Texte);
            painter.restore();
        }
        // Ends the PDF, which must be complete on disk before the two programs read it.
        painter.end();
        QProcess pdftoppm;
        // With -singlefile the page is written as the given name plus .png, without a page number,
        // which is the name loaded below.
        pdftoppm.start(u"pdftoppm"_s,
                       {u"-r"_s, u"96"_s, u"-png"_s, u"-singlefile"_s, fichier, dossier.filePath(Nom)});
        EXPECT_TRUE(pdftoppm.waitForFinished(30000));
        QProcess pdftotext;
        // The dash sends the text to standard output, from where it is read.
        pdftotext.start(u"pdftotext"_s, {fichier, u"-"_s});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return std::pair{QImage(dossier.filePath(Nom + u".png"_s)),
                         QString::fromUtf8(pdftotext.readAllStandardOutput())};
    };
    const auto [page, texte] = ecrire(u"canvas"_s, true);
    const auto [attendue, texteAttendu] = ecrire(u"painter"_s, false);
    // Two null images would compare equal, so a page that failed to render has to stop the test
    // here.
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page, attendue);
    // Runs of blanks are reduced to one space, since their number depends on how pdftotext lays
    // out the page.
    EXPECT_EQ(texte.simplified(), texteAttendu.simplified());
    // The text must remain readable as characters in the PDF, accents included, and not become
    // mere shapes.
    EXPECT_TRUE(texte.contains(u"NET À PAYER"_s)) << qPrintable(texte);
}

TEST(CanvasTest, TextCellOnRealPixels)
{
    // The cell's top is at y: nothing is drawn above it, the opaque background starts on it.
    const QImage image = Dessiner(
        [](TCanvas &c) {
            // White letters on a black background make the cell itself visible, so its edges can
            // be tested without knowing the shape of the letters.
            c.Brush = TBrush{clBlack, TBrushStyle::bsSolid};
            c.Font = TFont{u"Liberation Sans"_s, 10, 0, clWhite, 0};
            c.TextOut(5, 10, u"Tj"_s);
        },
        QSize(60, 60));
    EXPECT_FALSE(Noir(image, 5, 9));
    EXPECT_TRUE(Noir(image, 5, 10));
    // The column left of the cell stays white, so the background does not start before x = 5.
    EXPECT_FALSE(Noir(image, 4, 12));
}

TEST(CanvasTest, ColoursAndBrushes)
{
    // Red is in the low byte and blue in the high one, the reverse of the usual RGB order:
    // 0x0000FF is red.
    EXPECT_EQ(CouleursPage::VersQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(CouleursPage::VersQColor(0xFF0000), QColor(0, 0, 255));
    // The system colours turn into fixed values, so a page does not depend on the desktop's theme.
    EXPECT_EQ(CouleursPage::VersQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(CouleursPage::VersQColor(clWindowText), QColor(0, 0, 0));
    // The value for no colour becomes a fully transparent one.
    EXPECT_EQ(CouleursPage::VersQColor(CouleursPage::clAucune).alpha(), 0);

    TCanvasEnregistreur canvas;
    canvas.Brush = TBrush{clRed, TBrushStyle::bsFDiagonal};
    canvas.FillRect({0, 0, 4, 4});
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Ellipse({0, 0, 4, 4});
    // The journal writes a hatched brush with the number of the matching Qt pattern.
    EXPECT_EQ(canvas.Journal().at(0),
              u"Remplir 0 0 4 4 pinceau hachures%1 #ff0000"_s.arg(int(Qt::FDiagPattern)));
    EXPECT_EQ(canvas.Journal().at(1), u"Ellipse 0.5 0.5 3 3 stylo 1 #000000 pinceau aucun"_s);
}

TEST(CanvasTest, PicturesAndPages)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Green is put in the bottom-left pixel, which sets the transparent colour, and in the
    // top-right one, which must then disappear as well.
    image.setPixel(0, 1, qRgb(0, 255, 0));
    image.setPixel(3, 0, qRgb(0, 255, 0));

    // Stretched over exactly the rectangle; transparent: the bottom-left colour lets the page through.
    const QImage dessin = Dessiner([&](TCanvas &c) { c.StretchDraw({2, 2, 10, 6}, image, true); });
    // The 4 by 2 picture fills 8 by 4 pixels, so each of its pixels becomes a 2 by 2 block. Pixel
    // (9, 3) falls on source (3, 0), which is green, so the white page shows; (9, 5) falls on (3,
    // 1), which is red; (10, 5) is already outside.
    EXPECT_EQ(dessin.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(dessin.pixel(9, 3), qRgb(255, 255, 255));
    EXPECT_EQ(dessin.pixel(9, 5), qRgb(255, 0, 0));
    EXPECT_EQ(dessin.pixel(10, 5), qRgb(255, 255, 255));

    QPicture page;
    {
        // The block ends the painter, so the picture is fully recorded before it is played.
        QPainter p(&page);
        p.fillRect(QRect(0, 0, 10, 10), Qt::black);
    }
    TCanvasEnregistreur canvas;
    canvas.DessinerPage({0, 0, 50, 100}, page, QSize(100, 200));
    EXPECT_EQ(canvas.Journal(), QStringList{u"Page 0 0 50 100 depuis 100x200"_s});
    // A page of 20 units drawn in 15 is scaled by 0.75, so the black square of 10 ends at 7.5:
    // pixel 6 is black and pixel 9 is white.
    const QImage reduite = Dessiner([&](TCanvas &c) { c.DessinerPage({0, 0, 15, 15}, page, QSize(20, 20)); });
    EXPECT_TRUE(Noir(reduite, 6, 6));
    EXPECT_FALSE(Noir(reduite, 9, 9));
}

TEST(CanvasTest, APagePlaysFromAFreshPainterWhateverWasDrawnBefore)
{
    // The page's figure keeps the default pen: played after a figure without pen it must still show.
    QPicture page;
    {
        QPainter painter(&page);
        // No pen is set, so the recorded line depends on the painter's default one when it is
        // played.
        painter.drawLine(0, 10, 29, 10);
    }
    // The rectangle draws nothing itself; it makes the canvas apply its empty pen and brush to the
    // painter just before the page is played.
    const QImage image = Dessiner([&](TCanvas &Canvas) {
        Canvas.Pen.Style = TPenStyle::psClear;
        Canvas.Brush.Style = TBrushStyle::bsClear;
        Canvas.Rectangle({0, 0, 30, 30});
        // Page and target have the same size, so the line stays on row 10, where it is looked for.
        Canvas.DessinerPage({0, 0, 30, 30}, page, QSize(30, 30));
    });
    EXPECT_TRUE(Noir(image, 15, 10));
}
