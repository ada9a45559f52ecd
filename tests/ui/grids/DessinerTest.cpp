/*
 * Draws grid cells through QELDessiner and checks what reached the paint device. Text and fill
 * tests go through the fixture's Peindre, which runs a lambda on a painter over a recording device
 * and then keeps the final pen colour and font metrics for the assertions. Peindre does not clear
 * the recorded lists, so tests do it themselves where old entries would upset a count or an index.
 * Image tests paint on a real QImage instead and count pixels by colour.
 */
#include "Enregistreur.h"

#include "base/Exception.h"
#include "base/FormatSettings.h"
#include "base/theme/DataModuleTheme.h"
#include "ui/grids/QELDessiner.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

// Expected colours: blue for amounts of zero or more, red for negative ones, black for the pen
// once a drawing call has finished.
const QColor Noir(0, 0, 0);
const QColor Rouge(255, 0, 0);
const QColor Bleu(0, 0, 255);

// Passed to Peindre as the brush, this makes a cell count as selected: the text calls receive no
// selection flag, so the brush colour is what tells them. clHighlight goes through ColorToRGB
// first to become a real RGB value.
QColor Surlignage()
{
    return Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlight));
}

class DessinerTest : public ::testing::Test
{
protected:
    // The format settings are global and one test changes the decimal separator, so they are put
    // back after each test to keep the others independent of run order.
    void TearDown() override { DefinirFormatSettings(TFormatSettings::Francais()); }

    // Runs Dessin on a recording painter with a white brush (or Fond).
    template<typename F>
    void Peindre(F Dessin, QColor Fond = Qt::white)
    {
        QPainter peintre(&Appareil);
        peintre.setBrush(Fond);
        Dessin(peintre);
        // Read while the painter is still alive; it is destroyed when Peindre returns.
        PenFinal = peintre.pen().color();
        // Measured against the recording device, and after Dessin has run, so the widths match the
        // font the drawing left on the painter.
        Mesures = QFontMetrics(peintre.font(), &Appareil);
    }

    TEnregistreur Appareil;
    QColor PenFinal;
    // QFontMetrics has no default constructor, hence the placeholder font; Peindre replaces the
    // value on each run.
    QFontMetrics Mesures{QFont()};
};

TEST_F(DessinerTest, TauxKeepsItsDecimalsAndTakesTheColourOfItsSign)
{
    // Starts from the French settings and changes just the separator, which shows that Taux reads
    // the current settings rather than a fixed comma.
    TFormatSettings point = TFormatSettings::Francais();
    point.DecimalSeparator = u'.';
    DefinirFormatSettings(point);
    struct Cas
    {
        double Taux;
        int NbDecimal;
        QString Attendu;
        QColor Couleur;
    };
    // NbDecimal is a minimum: 5.5 with 3 is padded to 5.500, while -0.125 with 2 keeps its three
    // digits. Zero counts as positive, and with no decimals the separator still stays, giving
    // "0.".
    const Cas cas[] = {
        {5.5, 3, u"5.500"_s, Bleu},
        {-0.125, 2, u"-0.125"_s, Rouge}, // decimals are never cut
        {7, 2, u"7.00"_s, Bleu},
        {0, 0, u"0."_s, Bleu},
    };
    for (const Cas &c : cas) {
        Appareil.Textes.clear();
        Peindre([&](QPainter &p) {
            QELDessiner::Taux(p, QRect(0, 0, 100, 20), c.Taux, false, taLeftJustify, c.NbDecimal);
        });
        // ASSERT rather than EXPECT, because the next lines index the list and must not run if it
        // is empty.
        ASSERT_EQ(Appareil.Textes.size(), 1u) << c.Taux;
        EXPECT_EQ(Appareil.Textes[0].Texte, c.Attendu);
        EXPECT_EQ(Appareil.Textes[0].Couleur, c.Couleur) << c.Taux;
        EXPECT_EQ(PenFinal, Noir);
    }
}

TEST_F(DessinerTest, TexteOnTheHighlightTakesTheSelectionColourUnlessForced)
{
    const QRect cellule(10, 10, 100, 20);
    Peindre(
        [&](QPainter &p) {
            // Bold is on and the red is not forced, so the highlight brush wins and the text comes
            // out white.
            QELDessiner::Texte(p, cellule, u"abc"_s, true, taLeftJustify, clRed, false, false);
        },
        Surlignage());
    ASSERT_EQ(Appareil.Textes.size(), 1u);
    EXPECT_EQ(Appareil.Textes[0].Couleur, QColor(Qt::white));
    EXPECT_TRUE(Appareil.Textes[0].Gras);
    // Left edge 10 plus a margin of 2. The recorded point lies on the baseline, so the vertical
    // check adds the ascent to top 10 plus 2.
    EXPECT_EQ(Appareil.Textes[0].Point.x(), 12);
    EXPECT_EQ(Appareil.Textes[0].Point.y(), 12 + Mesures.ascent());
    ASSERT_FALSE(Appareil.Remplissages.empty());
    // The background fill comes first and covers the whole cell, margins included.
    EXPECT_EQ(Appareil.Remplissages[0].Rect, QRectF(cellule));
    EXPECT_EQ(PenFinal, Noir);

    Appareil.Textes.clear();
    Peindre(
        [&](QPainter &p) {
            // Same cell and brush, but the flag after the colour is now true: the requested red is
            // kept despite the highlight.
            QELDessiner::Texte(p, cellule, u"abc"_s, false, taLeftJustify, clRed, true, false);
        },
        Surlignage());
    EXPECT_EQ(Appareil.Textes[0].Couleur, Rouge);
}

TEST_F(DessinerTest, TexteAlignments)
{
    const QRect cellule(10, 10, 100, 30);
    const QString court = u"ab"_s;
    // Sixty wide letters cannot fit in 100 pixels, which triggers the overflow case of centring.
    const QString long_ = QString(60, u'W');
    Peindre([&](QPainter &p) {
        // The last argument asks for vertical centring; the two calls below leave it off.
        QELDessiner::Texte(p, cellule, court, false, taRightJustify, clDefault, false, true);
        QELDessiner::Texte(p, cellule, court, false, taCenter, clDefault, false, false);
        QELDessiner::Texte(p, cellule, long_, false, taCenter, clDefault, false, false);
    });
    ASSERT_EQ(Appareil.Textes.size(), 3u);
    const int largeur = Mesures.horizontalAdvance(court);
    // The cell ends at 10 + 100 = 110; the text stops 2 pixels before that, so it starts one text
    // width further left.
    EXPECT_EQ(Appareil.Textes[0].Point.x(), 110 - 2 - largeur);
    // Half of the height left over in the 30-pixel cell, in integer division, then the ascent to
    // reach the baseline.
    EXPECT_EQ(Appareil.Textes[0].Point.y(), 10 + (30 - Mesures.height()) / 2 + Mesures.ascent());
    EXPECT_EQ(Appareil.Textes[1].Point.x(), 10 + (100 - largeur) / 2);
    // Centred text wider than its cell starts 2 pixels in.
    EXPECT_EQ(Appareil.Textes[2].Point.x(), 12);
}

TEST_F(DessinerTest, MonnaieColoursBySignAndLeavesZeroEmpty)
{
    const QRect cellule(0, 0, 120, 20);
    // With the flag false a zero amount writes no text, yet the cell is still filled once. The
    // same zero with the flag true, further down, is written in blue.
    Peindre([&](QPainter &p) { QELDessiner::Monnaie(p, cellule, u"0"_s, false, atcMonnetaire, 2); });
    EXPECT_TRUE(Appareil.Textes.empty());
    EXPECT_EQ(Appareil.Remplissages.size(), 1u);

    Appareil.Remplissages.clear();
    Peindre([&](QPainter &p) { QELDessiner::Monnaie(p, cellule, u""_s, true, atcMonnetaire, 2); });
    EXPECT_TRUE(Appareil.Remplissages.empty());

    Peindre([&](QPainter &p) {
        QELDessiner::Monnaie(p, cellule, u"1234,5"_s, false, atcMonnetaire, 3);
        QELDessiner::Monnaie(p, cellule, u"-2"_s, false, atcMonnetaire, 3);
        QELDessiner::Monnaie(p, cellule, u"0"_s, true, atcMonnetaire, 3);
    });
    ASSERT_EQ(Appareil.Textes.size(), 3u);
    // The expected text comes from the formatter itself, so this test pins colour and position and
    // does not depend on how amounts are formatted.
    const QString attendu = QELFormater::Chaine(u"1234,5"_s, atcMonnetaire);
    EXPECT_EQ(Appareil.Textes[0].Texte, attendu);
    EXPECT_EQ(Appareil.Textes[0].Couleur, Bleu);
    // The last argument, 3 here, is the margin: amounts are right-aligned, ending at 120 - 3 =
    // 117, and the same 3 is the offset from the top.
    EXPECT_EQ(Appareil.Textes[0].Point.x(), 120 - 3 - Mesures.horizontalAdvance(attendu));
    EXPECT_EQ(Appareil.Textes[0].Point.y(), 3 + Mesures.ascent());
    EXPECT_EQ(Appareil.Textes[1].Couleur, Rouge);
    EXPECT_EQ(Appareil.Textes[2].Couleur, Bleu);
    EXPECT_EQ(PenFinal, Noir);

    // A selected cell writes the amount in the selection colour.
    Appareil.Textes.clear();
    Peindre([&](QPainter &p) { QELDessiner::Monnaie(p, cellule, u"-2"_s, false, atcMonnetaire, 3); },
            Surlignage());
    EXPECT_EQ(Appareil.Textes[0].Couleur, QColor(Qt::white));
}

TEST_F(DessinerTest, MonnaieOfANonNumberRaisesWithThePenReset)
{
    QPainter peintre(&Appareil);
    peintre.setBrush(Qt::white);
    // A new painter already has a black pen. Starting from red proves that Monnaie resets it even
    // when the conversion throws.
    peintre.setPen(Rouge);
    EXPECT_THROW(QELDessiner::Monnaie(peintre, QRect(0, 0, 50, 20), u"abc"_s, true, atcMonnetaire, 2),
                 EConvertError);
    EXPECT_EQ(peintre.pen().color(), Noir);
}

TEST_F(DessinerTest, DateWritesTheShortDateAndNothingForZero)
{
    Peindre([&](QPainter &p) {
        QELDessiner::Date(p, QRect(0, 0, 100, 20), DateSerial::EncodeDate(2024, 3, 1), false);
        QELDessiner::Date(p, QRect(0, 0, 100, 20), 0, false);
    });
    // The zero date only fills its cell.
    ASSERT_EQ(Appareil.Textes.size(), 1u);
    EXPECT_EQ(Appareil.Textes[0].Texte, u"01/03/2024"_s);
    // One fill for each call, the zero date included.
    EXPECT_EQ(Appareil.Remplissages.size(), 2u);
}

// Counts the pixels of Zone that match Couleur exactly, alpha ignored. QRect's bottom and right
// are inclusive, hence <=; a 24 by 24 zone visits 576 pixels. Zone must lie inside the image.
int CompterPixels(const QImage &Image, const QRect &Zone, QRgb Couleur)
{
    int n = 0;
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x)
            n += (Image.pixel(x, y) & 0xffffff) == (Couleur & 0xffffff) ? 1 : 0;
    return n;
}

TEST_F(DessinerTest, ImageInOneColourOnTheBrushAtTheTopLeft)
{
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter peintre(&image);
        peintre.setBrush(QColor(0, 128, 0));
        QELDessiner::Image(peintre, QRect(10, 5, 24, 24), IndexImageFlecheListe, clRed);
    }
    const QRect zone(10, 5, 24, 24);
    // Blended edge pixels match neither pure colour, so the test asks for some of each rather than
    // exact counts.
    const int rouges = CompterPixels(image, zone, qRgb(255, 0, 0));
    const int verts = CompterPixels(image, zone, qRgb(0, 128, 0));
    EXPECT_GT(rouges, 0);
    EXPECT_GT(verts, 0);
    // Only the rectangle is touched.
    EXPECT_EQ(CompterPixels(image, image.rect(), qRgb(255, 255, 255)), 60 * 40 - 24 * 24);

    // Own colours, square and centred in a wide rectangle; nothing outside it.
    QImage propre(60, 40, QImage::Format_ARGB32);
    propre.fill(Qt::white);
    {
        QPainter peintre(&propre);
        QELDessiner::Image(peintre, QRect(0, 0, 60, 20), IndexImageFlecheListe, false);
    }
    // The icon's square has side 20 and starts at (60 - 20) / 2 = 20, so the 20 by 20 block on its
    // left keeps all 400 white pixels and the middle block loses some.
    EXPECT_EQ(CompterPixels(propre, QRect(0, 0, 20, 20), qRgb(255, 255, 255)), 400);
    EXPECT_LT(CompterPixels(propre, QRect(20, 0, 20, 20), qRgb(255, 255, 255)), 400);
    EXPECT_EQ(CompterPixels(propre, QRect(0, 20, 60, 20), qRgb(255, 255, 255)), 60 * 20);
}

TEST_F(DessinerTest, ImageListNamesItsItemsInTheCollection)
{
    const QString nom = DataModuleTheme()->SVGIconImageCollection().Nom(IndexImageFlecheListe);
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter peintre(&image);
        peintre.setBrush(Qt::black);
        // Index 1 picks the second name, the real one. Brush and image are both black, so white
        // pixels can only come from the icon drawn as selected.
        QELDessiner::Image(peintre, image.rect(), 1, QStringList{u"inconnu"_s, nom}, true);
        QELDessiner::Image(peintre, image.rect(), 5, QStringList{nom}, true); // beyond the list
    }
    EXPECT_GT(CompterPixels(image, image.rect(), qRgb(255, 255, 255)), 0);
}

// A state icon on a selected line keeps its colours (an error stays red) and reads on the selection.
TEST_F(DessinerTest, IconOnASelectedLineKeepsItsColours)
{
    const int erreur = DataModuleTheme()->SVGIconImageCollection().IndexOf(u"Erreur_de_calcul"_s);
    // A negative index means the name was not found; stop here rather than draw nothing and fail
    // on pixel counts.
    ASSERT_GE(erreur, 0);
    // Counts clearly red pixels. The green background has no red at all, so it never adds to the
    // total.
    const auto rougeatres = [](const QImage &Image) {
        int n = 0;
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x) {
                const QColor c = Image.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 100 && c.blue() < 100 ? 1 : 0;
            }
        return n;
    };
    for (const bool selectionnee : {false, true}) {
        QImage image(24, 24, QImage::Format_ARGB32);
        image.fill(QColor(0, 120, 90)); // a green selection
        {
            QPainter peintre(&image);
            QELDessiner::Image(peintre, QRect(2, 2, 20, 20), erreur, selectionnee);
        }
        EXPECT_GT(rougeatres(image), 20) << (selectionnee ? "selected" : "not selected");
    }
}

TEST_F(DessinerTest, ReportImageAndRoundedControl)
{
    QImage image;
    QELDessiner::DessinerIconeQRImage(image, IndexImageFlecheListe, 16, 12);
    EXPECT_EQ(image.size(), QSize(16, 12));
    // A negative index leaves the image as it was: the size stays 16 by 12 instead of becoming 30
    // by 30.
    QELDessiner::DessinerIconeQRImage(image, -1, 30, 30);
    EXPECT_EQ(image.size(), QSize(16, 12));

    QLineEdit edition;
    edition.resize(100, 30);
    QELDessiner::ArrondirAngleControl(&edition, 10);
    // The mask cuts the corner pixel away but keeps the centre of the 100 by 30 control.
    EXPECT_FALSE(edition.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(edition.mask().contains(QPoint(50, 15)));
    EXPECT_EQ(edition.textMargins(), QMargins(4, 4, 4, 4));
}

} // namespace
