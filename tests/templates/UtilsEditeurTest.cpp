// The template utilities: picture cache, bitmap drawing, conversions, path shortening, password
// scrambling, style letters, the source side file; and where stored paths may lead.
#include "templates/UtilsEditeur.h"
#include "dal/QELDALException.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "platform/dataset/Field.h"
#include "templates/Elements.h"
#include "tests/support/Fichiers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;
using namespace UtilsEditeur;

// The cache hands out references to images it holds by file name. It reads a file at the first
// request and does not look at the disk again for that name.
TEST(UtilsEditeurTest, PictureCacheReadsEachNameOnce)
{
    const QString dossier = TestSupport::ProcessFolder();
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dossier + u"/photo.JPG"_s, "JPEG"));
    ASSERT_TRUE(image.save(dossier + u"/carte.bmp"_s, "BMP"));
    TListeImages cache;
    const QImage &premiere = cache.LImages(dossier + u"/photo.JPG"_s);
    EXPECT_EQ(premiere.size(), QSize(8, 4)) << "\".JPG\" is read as JPEG";
    // Comparing addresses, not contents, proves that the second request returned the stored image
    // and did not decode the file again.
    EXPECT_EQ(&cache.LImages(dossier + u"/photo.JPG"_s), &cache.LImages(dossier + u"/photo.JPG"_s));
    EXPECT_EQ(cache.Count(), 1);
    // The file replaced: the cache keeps what it read.
    QImage rouge(2, 2, QImage::Format_RGB32);
    rouge.fill(Qt::red);
    ASSERT_TRUE(rouge.save(dossier + u"/photo.JPG"_s, "JPEG"));
    EXPECT_EQ(cache.LImages(dossier + u"/photo.JPG"_s).size(), QSize(8, 4));
    cache.LImages(dossier + u"/carte.bmp"_s);
    EXPECT_EQ(cache.Count(), 2);
    // A failed read throws and leaves no empty entry behind, so the count stays at 2.
    EXPECT_THROW(cache.LImages(dossier + u"/absente.png"_s), EFOpenError);
    EXPECT_EQ(cache.Count(), 2);
    cache.ToutSupprimer();
    EXPECT_EQ(cache.Count(), 0);
}

// The function turns neighbouring pixels of one colour in a row into a single filled rectangle,
// scaled to the target. The recording canvas lists its calls as text, which lets the test compare
// them exactly.
TEST(UtilsEditeurTest, BitmapByRunsDrawsOnlyItsNonWhitePixels)
{
    QImage blanche(10, 10, QImage::Format_RGB32);
    blanche.fill(Qt::white);
    TCanvasEnregistreur canvas;
    DessinerBitmapParPlages(canvas, blanche, {0, 0, 100, 100});
    EXPECT_TRUE(canvas.Journal().isEmpty());

    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(1, 0, qRgb(255, 0, 0));
    image.setPixel(2, 0, qRgb(255, 0, 0));
    image.setPixel(0, 1, qRgb(0, 0, 0));
    // Four by two pixels go into ten by four, so a pixel is 2.5 wide and 2 high. The two red
    // pixels start at 10 + 2.5, written 12, and are 5 wide as one run. The black one starts at 10,
    // 12 and its width of 2.5 becomes 3.
    DessinerBitmapParPlages(canvas, image, {10, 10, 20, 14});
    EXPECT_EQ(canvas.Journal(), (QStringList{u"Remplir 12 10 5 2 pinceau plein #ff0000"_s,
                                             u"Remplir 10 12 3 2 pinceau plein #000000"_s}));

    QImage alpha(2, 2, QImage::Format_ARGB32);
    // The image is left unfilled because its format alone must cause the refusal. A try block is
    // used here, not EXPECT_THROW, so that the message can be compared too.
    try {
        DessinerBitmapParPlages(canvas, alpha, {0, 0, 2, 2});
        ADD_FAILURE();
    } catch (const EInvalidGraphic &e) {
        EXPECT_EQ(e.Message(), u"Seuls les bitmaps 8bits et 24bits sont gérés !"_s);
    }
    // Width has a ceiling as well: a single row of 10923 pixels is refused with a range error.
    QImage large(10923, 1, QImage::Format_RGB32);
    EXPECT_THROW(DessinerBitmapParPlages(canvas, large, {0, 0, 2, 2}), ERangeError);
}

TEST(UtilsEditeurTest, Conversions)
{
    EXPECT_EQ(CentimetresEnPixels(2.54), 96);
    EXPECT_NEAR(PixelsEnCentimetres(96), 2.54, 1e-6);
    // At 96 pixels an inch, 1 / 2.54 * 96 is 37.8, rounded to 38.
    EXPECT_EQ(CentimetresEnPixels(1), 38);
    // The result, about 3.8e13, does not fit a 32-bit integer and must raise an error, not wrap
    // round.
    EXPECT_THROW(CentimetresEnPixels(1e12), ERangeError);
    // A point is 1/72 inch, so 12 points at 96 dpi give 12 * 96 / 72 = 16.
    EXPECT_EQ(PointsEnPixels(96, 12), 16);
    EXPECT_EQ(PointsEnPixels(96, 1.875), 2) << "2.5 rounds to even";
    EXPECT_EQ(PointsEnPixels(600, 72), 600);
    EXPECT_FLOAT_EQ(DistanceEntrePoints({0, 0}, {3, 4}), 5);
    // Here the difference itself, 4000000000, exceeds the 32-bit limit of 2147483647. In the next
    // check the difference of 50000 fits but its square, 2500000000, does not.
    EXPECT_THROW(DistanceEntrePoints({-2000000000, 0}, {2000000000, 0}), EIntOverflow);
    EXPECT_THROW(DistanceEntrePoints({0, 0}, {50000, 0}), EIntOverflow);
    EXPECT_TRUE(PointsEgaux({1, 2}, {1, 2}));
    EXPECT_FALSE(PointsEgaux({1, 2}, {2, 1}));
    TRect r{10, 20, 0, 5};
    // Left 10 and right 0 change places, as do top 20 and bottom 5, each pair on its own.
    NormaliserRect(r);
    EXPECT_EQ(r, (TRect{0, 5, 10, 20}));
}

TEST(UtilsEditeurTest, TextsAndFiles)
{
    // The literal is exactly 30 characters long, the longest path left unshortened; the assertion
    // guards that count. The next path has 31 and is cut.
    const QString trente = u"C:\\Modeles\\Paie\\bulletin01.mqt"_s.left(30);
    ASSERT_EQ(trente.size(), 30);
    EXPECT_EQ(RaccourcirChemin(trente), trente);
    EXPECT_EQ(RaccourcirChemin(u"C:\\Modeles\\Paie\\bulletin012.mqt"_s), u"C:\\...\\bulletin012.mqt"_s);
    // Both shortened results keep the first two characters, then dots, then the file name, with
    // the path's own separator: "C:" above, "/h" here.
    EXPECT_EQ(RaccourcirChemin(u"/home/paie/modeles/bulletins/janvier.mqt"_s), u"/h/.../janvier.mqt"_s);

    // Scrambling is its own inverse, so one function serves both ways. The samples cover an empty
    // text and the euro sign, U+20AC, whose high byte must survive the round trip.
    for (const QString &texte : {QString(), u"secret"_s, u"Été€"_s})
        EXPECT_EQ(BrouillerMotDePasse(BrouillerMotDePasse(texte)), texte);
    EXPECT_NE(BrouillerMotDePasse(u"secret"_s), u"terces"_s);
    EXPECT_EQ(BrouillerMotDePasse(u"ab"_s).size(), 2);
    EXPECT_EQ(BrouillerMotDePasse(u"ab"_s).at(0).unicode() & 0xFF00, 0) << "only the low byte changes";

    QString lettres;
    StyleEnLettres(StylePolice::fsBold | StylePolice::fsUnderline, lettres);
    EXPECT_EQ(lettres, u"BU"_s);
    EXPECT_EQ(LettresEnStyle(u"BU"_s), StylePolice::fsBold | StylePolice::fsUnderline);
    // Lower-case letters set no style. The next check shows that unknown letters are skipped and
    // that the order is free.
    EXPECT_EQ(LettresEnStyle(u"bius"_s), 0);
    EXPECT_EQ(LettresEnStyle(u"xSxI"_s), StylePolice::fsStrikeOut | StylePolice::fsItalic);

    // The name is cut at its first dot, not its last, so "bulletin.v2.mqt" loses ".v2" too.
    EXPECT_EQ(ObtenirFichierSrc(u"/modeles/paie/bulletin.v2.mqt"_s), u"/modeles/paie/bulletin.src"_s);
    const QString src = TestSupport::ProcessFolder() + u"/requete.src"_s;
    QFile fichier(src);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write("SELECT NOM\r\nFROM SALARIE\nWHERE 1");
    fichier.close();
    // Line breaks, CRLF or LF, are removed and nothing takes their place: "NOM" and "FROM" become
    // "NOMFROM". Words on two lines stay apart only if a space is stored with them.
    EXPECT_EQ(LireFichierTexte(src), u"SELECT NOMFROM SALARIEWHERE 1"_s);
}

// The function returns the full path of an accepted file and an empty string for a refused one,
// without throwing.
TEST(UtilsEditeurTest, StoredPathsStayInTheTemplateAndPictureFolders)
{
    const QString racine = TestSupport::ProcessFolder();
    QDir(racine).mkpath(u"modeles/images"_s);
    QDir(racine).mkpath(u"ailleurs"_s);
    QDir(racine).mkpath(u"photos"_s);
    // The files outside the template folder really exist, so a refusal below comes from where they
    // are and not from their being absent. Empty files will do, as the contents are not checked.
    for (const QString &nom :
         {u"modeles/images/logo.png"_s, u"ailleurs/secret.png"_s, u"photos/logo.png"_s}) {
        QFile f(racine + u'/' + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString modeles = racine + u"/modeles"_s;
    EXPECT_EQ(CheminStockeAutorise(u"images/logo.png"_s, modeles), modeles + u"/images/logo.png"_s);
    EXPECT_EQ(CheminStockeAutorise(u"images\\logo.png"_s, modeles), modeles + u"/images/logo.png"_s);
    EXPECT_EQ(CheminStockeAutorise(u"C:\\Images\\absent.png"_s, modeles), QString());
    EXPECT_EQ(CheminStockeAutorise(u"../ailleurs/secret.png"_s, modeles), QString());
    EXPECT_EQ(CheminStockeAutorise(racine + u"/ailleurs/secret.png"_s, modeles), QString());
    // The link's own path lies inside the folder; it is refused because the target is what counts.
    ASSERT_TRUE(QFile::link(racine + u"/ailleurs/secret.png"_s, modeles + u"/lien.png"_s));
    EXPECT_EQ(CheminStockeAutorise(u"lien.png"_s, modeles), QString()) << "a link out of the folder";

    // With a picture folder, only the name is kept and looked for there.
    DossierImages() = racine + u"/photos"_s;
    EXPECT_EQ(CheminStockeAutorise(u"C:\\Images\\logo.png"_s, modeles), racine + u"/photos/logo.png"_s);
    // Reduced to its name, secret.png is looked for in photos, where there is none, so the
    // existing file in ailleurs is not reached.
    EXPECT_EQ(CheminStockeAutorise(u"../ailleurs/secret.png"_s, modeles), QString());
    DossierImages().clear();
}

TEST(UtilsEditeurTest, FieldNamesOfAQuery)
{
    // The list starts with a leftover to show that it is emptied even when no database is named.
    QStringList noms{u"reste"_s};
    ObtenirNomsChamps(QString(), u"T"_s, u"SELECT 1"_s, noms);
    EXPECT_TRUE(noms.isEmpty());
    EXPECT_THROW(ObtenirNomsChamps(u"inconnue"_s, QString(), u"SELECT 1"_s, noms), EDatabaseError);

    const QString chemin = TestSupport::ProcessFolder() + u"/champs.db"_s;
    TQELDataBase base;
    base.SetRepertoireStructure(TestSupport::DataFile(u"dal"_s));
    base.SetNomFichierStruct(u"DB_CLIENTS.STRUCT"_s);
    // This name is what ObtenirNomsChamps is given below to find the open database; an unknown
    // name fails, as just checked.
    base.SetDatabaseName(chemin);
    TQELMoteurSQLite moteur;
    moteur.SetSource(chemin);
    base.SetMoteur(&moteur);
    base.Open();
    TQELQuery creation;
    creation.SetDataBase(&base);
    creation.SetSQL(u"CREATE TABLE ESSAI (CODE INTEGER PRIMARY KEY, NOM VARCHAR(20), VILLE VARCHAR(20))"_s);
    creation.ExecSQL();
    // The conditions are left out: their parameters and columns need not exist.
    ObtenirNomsChamps(chemin, QString(), u"SELECT CODE, NOM FROM ESSAI WHERE INCONNUE = :P"_s, noms);
    EXPECT_EQ(noms, (QStringList{u"CODE"_s, u"NOM"_s}));
    // A semicolon in a literal or at the end, and a statement after the cut, leave one SELECT.
    ObtenirNomsChamps(chemin, QString(), u"SELECT 'a;b' AS X, NOM FROM ESSAI;"_s, noms);
    EXPECT_EQ(noms, (QStringList{u"X"_s, u"NOM"_s}));
    // The cut at WHERE removes the DELETE along with the condition, so a single SELECT remains and
    // the call succeeds. The refused statements below have no WHERE ahead of their second
    // statement.
    ObtenirNomsChamps(chemin, QString(), u"SELECT NOM FROM ESSAI WHERE 1; DELETE FROM ESSAI"_s, noms);
    EXPECT_EQ(noms, QStringList{u"NOM"_s});

    // The query comes from a file beside the template: anything but one SELECT is refused before it
    // runs, and the table keeps its row.
    creation.SetSQL(u"INSERT INTO ESSAI (CODE, NOM, VILLE) VALUES (1, 'Dupont', 'Nantes')"_s);
    creation.ExecSQL();
    // Counting rows whose name is still Dupont reveals a deletion as well as a renaming. A fresh
    // query is opened for each count.
    const auto lignes = [&base] {
        TQELQuery q;
        q.SetDataBase(&base);
        q.SetSQL(u"SELECT COUNT(*) AS N FROM ESSAI WHERE NOM = 'Dupont'"_s);
        q.Open();
        return q.FieldByName(u"N"_s)->AsInteger();
    };
    // Leaving out the conditions makes the first two cases sharper: "DELETE FROM ESSAI WHERE CODE
    // = 2" would become a DELETE of the whole table, row 1 included. The others hide a second
    // statement behind comments or an escaped quote, write a file, or leave a literal open.
    for (const QString &requete : {
             u"DELETE FROM ESSAI WHERE CODE = 2"_s,
             u"UPDATE ESSAI SET NOM = 'X' WHERE CODE = 2"_s,
             u"DROP TABLE ESSAI"_s,
             u"SELECT CODE FROM ESSAI; DELETE FROM ESSAI"_s,
             u"SELECT CODE FROM ESSAI /* x */; DELETE FROM ESSAI"_s,
             u"SELECT CODE FROM ESSAI /*!; DELETE FROM ESSAI */"_s,
             u"SELECT CODE FROM ESSAI -- ; DELETE FROM ESSAI"_s,
             u"SELECT CODE FROM ESSAI # ; DELETE FROM ESSAI"_s,
             u"SELECT 'a\\' ; DELETE FROM ESSAI; SELECT '' FROM ESSAI"_s,
             u"SELECT CODE FROM ESSAI INTO OUTFILE '/tmp/essai'"_s,
             u"SELECT 'ouvert FROM ESSAI"_s,
         }) {
        EXPECT_THROW(ObtenirNomsChamps(chemin, QString(), requete, noms), TQELDALException)
            << qPrintable(requete);
        // The count is taken after the exception because an error alone would not prove that the
        // statement had not run first.
        EXPECT_EQ(lignes(), 1) << qPrintable(requete);
    }
    // A table name is an identifier too.
    EXPECT_THROW(ObtenirNomsChamps(chemin, u"ESSAI; DELETE FROM ESSAI"_s, QString(), noms), TQELDALException);
    // With no SQL text the table name supplies the query, and its columns are listed in table
    // order.
    ObtenirNomsChamps(chemin, u"ESSAI"_s, QString(), noms);
    EXPECT_EQ(noms, (QStringList{u"CODE"_s, u"NOM"_s, u"VILLE"_s}));
    EXPECT_EQ(lignes(), 1);
}

TEST(UtilsEditeurTest, MarginsOfAnOpenDocumentText)
{
    // The page style of the first master page, not the first page style; units in points.
    const QByteArray document = R"(<?xml version="1.0"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0">
 <office:automatic-styles>
  <style:page-layout style:name="pm1"><style:page-layout-properties fo:margin-left="1in"/></style:page-layout>
  <style:page-layout style:name="pm2"><style:page-layout-properties fo:margin-left="2.54cm"
      fo:margin-right="25.4mm" fo:margin-top="36pt" fo:margin-bottom="0.5inch"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm2"/>
 </office:master-styles>
</office:document>)";
    // The result is in points, ordered left, right, top, bottom. From pm2, 2.54 cm and 25.4 mm are
    // both one inch, 72 points, while 36pt and 0.5inch both give 36.
    const std::array<double, 4> marges = MargesOpenDocument(document);
    EXPECT_NEAR(marges[0], 72.0, 1e-9);
    EXPECT_NEAR(marges[1], 72.0, 1e-9);
    EXPECT_NEAR(marges[2], 36.0, 1e-9);
    EXPECT_NEAR(marges[3], 36.0, 1e-9);

    QByteArray sansMaitre = document;
    sansMaitre.replace("style:page-layout-name=\"pm2\"", "");
    // With no link from the master page, the first page style, pm1, is used: its left margin of
    // 1in gives 72, and the margins it does not state count as 0.
    EXPECT_EQ(MargesOpenDocument(sansMaitre), (std::array<double, 4>{72.0, 0.0, 0.0, 0.0}));
    // The four refusals are a document without page styles, text that is not XML, an unknown unit,
    // and a closing tag whose opening tag was removed.
    for (const QByteArray &faux :
         {QByteArray("<html/>"), QByteArray("pas du XML"), QByteArray(document).replace("36pt", "36 lieues"),
          QByteArray(document).replace("<office:automatic-styles>", "")})
        EXPECT_THROW(MargesOpenDocument(faux), EQELExcel) << faux.constData();
}

TEST(UtilsEditeurTest, APdfsPictureNeedsNoLibreOffice)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/pdf"_s;
    QDir().mkpath(dossier + u"/bin"_s);
    const QString pdf = dossier + u"/Note.pdf"_s;
    {
        // The inner block ends the painter first and then the writer, which completes the PDF
        // before it is loaded.
        QPdfWriter ecrivain(pdf);
        ecrivain.setPageSize(QPageSize(QPageSize::A4));
        ecrivain.setResolution(72);
        QPainter peintre(&ecrivain);
        peintre.fillRect(QRect(0, 0, ecrivain.width() / 2, ecrivain.height()), Qt::black);
    }
    // The program path is reduced to an empty folder until the test ends, so a call to LibreOffice
    // could not succeed.
    const TestSupport::TPathSeul path(dossier + u"/bin"_s);
    // The document element of a PDF state: its first page at 96 pixels an inch, as LibreOffice drew it.
    TCOle ole;
    ole.AutoSize = true;
    ole.DossierModele = dossier;
    ole.ChargerOle(pdf);
    // A4 is 595 by 842 points; times 96 / 72 that is 793.3 by 1122.7, rounded to 793 by 1123. On
    // failure the element's caption is printed.
    ASSERT_EQ(ole.Picture.size(), QSize(793, 1123)) << qPrintable(ole.Caption);
    // The two points lie well to either side of the middle, near x = 396, so the exact edge of the
    // black half does not matter.
    EXPECT_EQ(ole.Picture.pixelColor(200, 600), QColor(Qt::black));
    EXPECT_EQ(ole.Picture.pixelColor(600, 600), QColor(Qt::white));
    // With AutoSize set, the element takes the width of the loaded picture.
    EXPECT_EQ(ole.Width, 793);

    QFile faux(dossier + u"/Faux.pdf"_s);
    ASSERT_TRUE(faux.open(QIODevice::WriteOnly));
    faux.write("pas un PDF");
    faux.close();
    EXPECT_THROW(PdfEnBitmap(faux.fileName()), EQELExcel);
}

TEST(UtilsEditeurTest, WordMarginsAndSheetPicturesGoThroughLibreOffice)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/office"_s;
    const QString programmes = dossier + u"/bin"_s;
    QDir().mkpath(programmes);
    const QString lettre = dossier + u"/Lettre.docx"_s;
    const QString classeur = dossier + u"/Budget.xlsx"_s;
    // The documents are empty files: they have to exist, but their contents play no part in the
    // results below.
    for (const QString &f : {lettre, classeur}) {
        QFile fichier(f);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    }
    TExcelApplication excel;
    excel.Classeur = classeur;
    // Four distinct starting values make a partial overwrite visible when the reading fails.
    TMarges marges{1, 2, 3, 4};
    {
        // The folder, still empty, as the whole PATH: the LibreOffice installed here is not found.
        const TestSupport::TPathSeul path(programmes);
        try {
            LireMargesWord(lettre, 96, marges);
            ADD_FAILURE() << "no LibreOffice, yet margins were read";
        } catch (const EQELExcel &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QELExcel::MessageNonDisponible());
        }
        EXPECT_EQ(marges.Gauche, 1) << "the margins are left as they were";
        EXPECT_THROW(FeuilleExcelEnImage(excel, true), EQELExcel);
        EXPECT_THROW(OleEnBitmap(lettre), EQELExcel);
    }

    // A stand-in converts into what each format asks: a flat text with its page style, a picture.
    // The sheet's page: white, its cells drawn in a red block.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The temporary painter ends with this statement, so the drawing is finished before the image
    // is saved.
    QPainter(&image).fillRect(QRect(5, 2, 4, 5), Qt::red);
    ASSERT_TRUE(image.save(dossier + u"/feuille.png"_s));
    // The script depends on the position of the caller's arguments: the fifth is the format, the
    // seventh the output folder, the eighth the source. Reordering the command line breaks it. The
    // result bears the source's name with the new extension, and an unexpected format exits with
    // 3.
    ASSERT_TRUE(TestSupport::EcrireProgramme(programmes + u"/soffice"_s, R"(#!/bin/sh
base=$(basename "$8"); base=${base%.*}
case "$5" in
fodt) printf '%s' '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"><style:page-layout style:name="pm1"><style:page-layout-properties fo:margin-left="2cm" fo:margin-right="1.5cm" fo:margin-top="72pt" fo:margin-bottom="1in"/></style:page-layout></office:document>' > "$7/$base.fodt" ;;
png) cp "$(dirname "$8")/feuille.png" "$7/$base.png" ;;
*) exit 3 ;;
esac
)"));
    TestSupport::TProgrammesEnTete entete;
    // The script itself needs basename, dirname and cp, so the other program folders must stay
    // reachable here, unlike in the block above.
    entete.Placer(programmes);
    LireMargesWord(lettre, 96, marges);
    EXPECT_EQ(marges.Gauche, 76); // 2 cm at 96 dpi: 75.59
    // 1.5 cm at 96 dpi is 56.69, rounded to 57; 72pt and 1in are both an inch, hence 96. At 300
    // dpi the same top margin gives 300.
    EXPECT_EQ(marges.Droite, 57);
    EXPECT_EQ(marges.Haut, 96);
    EXPECT_EQ(marges.Bas, 96);
    LireMargesWord(lettre, 300, marges);
    EXPECT_EQ(marges.Haut, 300);

    const QImage feuille = FeuilleExcelEnImage(excel, false);
    ASSERT_EQ(feuille.size(), QSize(20, 10));
    EXPECT_EQ(feuille.pixelColor(6, 3), QColor(Qt::red));
    // The used range only: the block, without the page around it.
    const QImage plage = FeuilleExcelEnImage(excel, true);
    ASSERT_EQ(plage.size(), QSize(4, 5));
    EXPECT_EQ(plage.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(plage.pixelColor(3, 4), QColor(Qt::red));
    EXPECT_TRUE(PartieDessinee(QImage()).isNull());
    // A blank page, its last column transparent beyond the page's edge, holds nothing drawn.
    QImage blanche(6, 4, QImage::Format_ARGB32);
    blanche.fill(Qt::white);
    for (int y = 0; y < 4; ++y)
        blanche.setPixel(5, y, qRgba(255, 255, 255, 0));
    // Transparent pixels count as undrawn, like white ones. With nothing drawn the result is a
    // single pixel, whereas a null image gives back a null image.
    EXPECT_EQ(PartieDessinee(blanche).size(), QSize(1, 1));
    excel.Classeur.clear();
    EXPECT_THROW(FeuilleExcelEnImage(excel, true), EQELExcel);

    // A conversion that fails reaches the caller.
    ASSERT_TRUE(TestSupport::EcrireProgramme(programmes + u"/soffice"_s, "#!/bin/sh\nexit 1\n"));
    EXPECT_THROW(LireMargesWord(lettre, 96, marges), EQELExcel);
}
