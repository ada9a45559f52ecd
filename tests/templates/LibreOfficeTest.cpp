// The Office documents' pictures and margins through the real LibreOffice, on documents the tests
// write with a layout known in advance: the margins in pixels, the pictures' sizes and a few of
// their pixels. The "not installed" path is checked with stand-ins (UtilsEditeurTest, QELExcelTest).
#include "platform/office/QELExcel.h"
#include "templates/Elements.h"
#include "templates/UtilsEditeur.h"
#include "tests/support/TestSupport.h"
#include "tests/templates/DocumentsOffice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>

using namespace Qt::StringLiterals;
using namespace UtilsEditeur;

namespace {

class LibreOfficeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(QELExcel::ProgrammeLibreOffice().isEmpty())
            << "LibreOffice is missing: scripts/install-deps installs it";
        FDossier = TestSupport::ProcessFolder() + u"/libreoffice"_s;
        ASSERT_TRUE(QDir().mkpath(FDossier));
    }
    QString Chemin(const QString &Nom) const { return FDossier + u'/' + Nom; }
    // The picture an element of a template shows for a document of the folder, the element sized to
    // it.
    QImage ImageElement(const QString &Nom) const
    {
        TCOle ole;
        ole.DossierModele = FDossier;
        ole.ChargerOle(Nom);
        EXPECT_FALSE(ole.Picture.isNull()) << ole.Caption.toStdString();
        EXPECT_EQ(QSize(ole.Width, ole.Height), ole.Picture.size());
        return ole.Picture;
    }

    QString FDossier;
};

bool Noir(const QImage &Image, int X, int Y)
{
    const QColor c = Image.pixelColor(X, Y);
    return c.alpha() == 255 && qGray(c.rgb()) < 64;
}

bool Blanc(const QImage &Image, int X, int Y)
{
    const QColor c = Image.pixelColor(X, Y);
    return c.alpha() == 255 && qGray(c.rgb()) > 192;
}

// The band a black paragraph draws across a page's text width, at Echelle pixels per inch: its
// first row is at the top margin, and on the row below it runs from the left margin to the right
// one (within two pixels: LibreOffice lays out in its own units).
void VerifierBandeNoire(const QImage &Page, double Echelle, double Gauche, double Droite, double Haut)
{
    int y = 0;
    const auto ligneNoire = [&Page](int Y) {
        for (int x = 0; x < Page.width(); ++x)
            if (Noir(Page, x, Y))
                return true;
        return false;
    };
    while (y < Page.height() && !ligneNoire(y))
        ++y;
    ASSERT_LT(y, Page.height()) << "no black band";
    EXPECT_NEAR(y, Haut * Echelle, 2) << "top margin";
    // Below the band's first row, where the text's white letters do not reach yet.
    ++y;
    int debut = 0;
    while (debut < Page.width() && !Noir(Page, debut, y))
        ++debut;
    int fin = Page.width() - 1;
    while (fin >= 0 && !Noir(Page, fin, y))
        --fin;
    EXPECT_NEAR(debut, Gauche * Echelle, 2) << "left margin";
    EXPECT_NEAR(Page.width() - 1 - fin, Droite * Echelle, 2) << "right margin";
}

} // namespace

TEST_F(LibreOfficeTest, AWordLetterGivesItsMarginsAndItsPageInsideThem)
{
    const QString lettre = Chemin(u"Lettre.docx"_s);
    ASSERT_TRUE(DocumentsOffice::EcrireLettreWord(lettre));

    TMarges marges;
    LireMargesWord(lettre, 96, marges);
    EXPECT_EQ(marges.Gauche, 96);
    EXPECT_EQ(marges.Droite, 48);
    EXPECT_EQ(marges.Haut, 144);
    EXPECT_EQ(marges.Bas, 72);

    // The element shows the page drawn inside its margins, sized to the picture.
    const QImage page = ImageElement(u"Lettre.docx"_s);
    ASSERT_FALSE(page.isNull());
    // An A4 page (210 x 297 mm), at about the screen's 96 dots per inch.
    EXPECT_NEAR(page.width() * 297.0 / page.height(), 210.0, 1.0) << page.width() << "x" << page.height();
    EXPECT_NEAR(page.width(), 794, 8);
    const double echelle = page.width() / (210.0 / 25.4);
    VerifierBandeNoire(page, echelle, DocumentsOffice::PouceGauche, DocumentsOffice::PouceDroite,
                       DocumentsOffice::PouceHaut);
    EXPECT_TRUE(
        Blanc(page, page.width() / 2, page.height() - qRound(DocumentsOffice::PouceBas * echelle) / 2));
}

TEST_F(LibreOfficeTest, ASheetPictureIsItsUsedRange)
{
    ASSERT_TRUE(DocumentsOffice::EcrireClasseurExcel(Chemin(u"Budget.xlsx"_s)));
    const QImage plage = ImageElement(u"Budget.xlsx"_s);
    ASSERT_FALSE(plage.isNull());
    // A1:C4 at 96 dots per inch: three columns of about 0.9 inch, four rows of about 0.18 inch; the
    // page around them (A4, 794 pixels wide) is not part of it.
    EXPECT_GT(plage.width(), 150);
    EXPECT_LT(plage.width(), 300) << plage.width();
    EXPECT_GT(plage.height(), 40);
    EXPECT_LT(plage.height(), 100) << plage.height();
    // C4, filled black, is its bottom-right corner; "Poste" starts at its left, "Montant" beside it.
    EXPECT_TRUE(Noir(plage, plage.width() - 2, plage.height() - 2));
    EXPECT_TRUE(Blanc(plage, 2, plage.height() - 2));
    EXPECT_TRUE(Blanc(plage, plage.width() - 2, 2));
    bool texte = false;
    for (int x = 0; x < 10 && !texte; ++x)
        for (int y = 0; y < 15 && !texte; ++y)
            texte = !Blanc(plage, x, y);
    EXPECT_TRUE(texte) << "the first cell's text at the top-left corner";
}

TEST_F(LibreOfficeTest, AnyOtherDocumentIsPicturedAtItsNaturalSize)
{
    // A flat OpenDocument text of a 4 x 3 inch page with half-inch margins.
    QFile fodt(Chemin(u"Note.fodt"_s));
    ASSERT_TRUE(fodt.open(QIODevice::WriteOnly));
    fodt.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:background-color="#000000"/></style:style>
<style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="4in" fo:page-height="3in" fo:margin-left="0.5in" fo:margin-right="0.5in" fo:margin-top="0.5in" fo:margin-bottom="0.5in"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text><text:p text:style-name="P1">Note</text:p></office:text></office:body>
</office:document>
)");
    fodt.close();
    const QImage page = OleEnBitmap(Chemin(u"Note.fodt"_s));
    EXPECT_NEAR(page.width(), 384, 3);
    EXPECT_NEAR(page.height(), 288, 3);
    VerifierBandeNoire(page, page.width() / 4.0, 0.5, 0.5, 0.5);
}
