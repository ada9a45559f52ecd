/*
 * Tests recorded reports from layout to output: text lists are broken into pages of a TRapport,
 * which is then turned into text, images, printed pages or a PDF file. Results that leave the
 * program are read back with pdfinfo, pdftotext and qpdf, so those tools must be installed. The
 * PDF settings in ExportPDF are shared by the whole process; the fixture sets them before each of
 * its tests and reloads them afterwards. The last test works outside the fixture and restores the
 * settings itself.
 */
#include "platform/report/Rapport.h"
#include "base/PrivateTemp.h"
#include "base/RegistryStore.h"
#include "base/theme/TexteExportFilter.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/MiseEnPageTexte.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {

// Code stays -1 when the program could not start or did not finish, a value distinct from the exit
// codes the tests accept.
struct TResultat
{
    int Code = -1;
    QString Sortie;
};

// Standard error is merged into Sortie, so warnings and password errors from the tools can be
// searched like normal output.
TResultat Lancer(const QString &Programme, const QStringList &Arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Programme, Arguments);
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Options come first because pdftotext expects them before the file name; the final dash sends the
// text to standard output.
QString TextePDF(const QString &Fichier, const QStringList &Options = {})
{
    return Lancer(u"pdftotext"_s, Options + QStringList{u"-layout"_s, Fichier, u"-"_s}).Sortie;
}

QString Fichier(const QString &Nom)
{
    return TestSupport::ProcessFolder() + u'/' + Nom;
}

// A4 as pdfinfo writes it, rounded or not.
const QString A4Portrait = u"59[56](\\.\\d+)? x 84[12](\\.\\d+)? pts"_s;
// A4 is 595.28 x 841.89 points, so whole-point rounding either way gives 595 or 596 and 841 or
// 842. The expression accepts these, with or without decimals.
const QString A4Paysage = u"84[12](\\.\\d+)? x 59[56](\\.\\d+)? pts"_s;

QStringList Lignes(int Nombre, const QString &Prefixe = u"Ligne"_s)
{
    QStringList lignes;
    for (int i = 1; i <= Nombre; ++i)
        lignes.append(u"%1 %2"_s.arg(Prefixe).arg(i));
    return lignes;
}

// Gives each test a known owner password, so the exported files do not depend on the settings of
// the machine or on a random draw.
class RapportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TParametresPDF reglages;
        reglages.MotDePasseProprietaire = u"proprietaire-essai"_s;
        ExportPDF::DefinirParametres(reglages);
    }
    // Reads the settings again, so that changes made by one test do not reach the next.
    void TearDown() override { ExportPDF::InitialiserParametres(); }
};

} // namespace

TEST_F(RapportTest, TextListBreaksPagesOnMarkerAndWhenFull)
{
    struct TCas
    {
        QStringList Lignes;
        // 0 stands for a count that is not fixed in advance: such a list must only fill more than
        // two pages.
        int Pages;
    };
    // An empty list still makes one page. The marker is recognised with blanks around it, and a
    // marker at the very end does not open a blank page after it.
    const TCas cas[] = {
        {{}, 1},
        {{u"a"_s, u"  #SDP "_s, u"b"_s}, 2},
        {{u"a"_s, u"#SDP"_s}, 1},
        {Lignes(200), 0},
    };
    for (const TCas &c : cas) {
        TRapport rapport;
        MiseEnPageTexte::MettreEnPage(rapport, u"Titre"_s, c.Lignes);
        if (c.Pages > 0)
            EXPECT_EQ(rapport.NbPages(), c.Pages) << c.Lignes.join(u'|').toStdString();
        else
            EXPECT_GT(rapport.NbPages(), 2);
        EXPECT_FALSE(rapport.Texte().contains(u"#SDP"_s));
        for (int i = 0; i < rapport.NbPages(); ++i) {
            // Texte() separates pages with a form feed, so part i of the split is page i and can
            // be checked for its title and its number, which starts at 1.
            const QString page = rapport.Texte().split(u'\f').at(i);
            EXPECT_TRUE(page.startsWith(u"Titre\n"_s));
            EXPECT_TRUE(page.contains(u"Page - %1"_s.arg(i + 1)));
        }
    }
    // Every line of the long list is printed once, in order.
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, Lignes(200));
    QStringList imprimees;
    // Pages are joined by a form feed and lines by a line feed, so both must split; otherwise the
    // last line of a page would stick to the title of the next. The prefix test then drops titles
    // and page numbers.
    for (const QString &ligne : rapport.Texte().split(QRegularExpression(u"[\n\f]"_s)))
        if (ligne.startsWith(u"Ligne "_s))
            imprimees.append(ligne);
    EXPECT_EQ(imprimees, Lignes(200));
}

TEST_F(RapportTest, LongLinesWrapWithoutLosingWords)
{
    QStringList mots;
    for (int i = 0; i < 80; ++i)
        mots.append(u"mot%1"_s.arg(i));
    const QString longue = mots.join(u' ');
    // A run of 400 characters without a blank offers no place to wrap and has to be cut inside the
    // word.
    const QString sansBlanc(400, u'x');
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, {longue, sansBlanc});
    const QList<TTexteRapport> &textes = rapport.Page(0).Textes;
    QStringList morceaux;
    QString x;
    for (const TTexteRapport &t : textes) {
        if (t.Texte.startsWith(u"mot"_s))
            morceaux.append(t.Texte);
        else if (t.Texte.startsWith(u'x'))
            x += t.Texte;
    }
    EXPECT_GT(morceaux.size(), 1);
    // A wrapped line loses the blank at its break, so joining the pieces with one blank must give
    // the original back. The unbroken run lost nothing and is joined without a separator.
    EXPECT_EQ(morceaux.join(u' '), longue);
    EXPECT_EQ(x, sansBlanc);
}

TEST_F(RapportTest, TextExportRebuildsLines)
{
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, u"Titre"_s, {u"un"_s, u"#SDP"_s, u"deux;trois"_s});
    const QString fichier = Fichier(u"export.csv"_s);
    TTexteExportFilter filtre(fichier);
    rapport.ExporterTexte(filtre);
    EXPECT_EQ(filtre.NbPages(), 2);
    // The filter is still alive here, so ExporterTexte must have written the file out completely
    // by the time it returns.
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texte = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texte.contains(u"\"un\";\r\n"_s));
    // The semicolon ends a field in this format, so one inside a text is replaced by a blank.
    EXPECT_TRUE(texte.contains(u"\"deux trois\";\r\n"_s));
}

TEST_F(RapportTest, PageImageFollowsZoom)
{
    TRapport rapport(u"T"_s, 2100, 2970);
    MiseEnPageTexte::MettreEnPage(rapport, u"T"_s, {u"x"_s});
    const QImage image = rapport.ImagePage(0, 50);
    // 2100 tenths of a millimetre are 793.7 pixels at 96 dpi and 396.9 at half size; 2970 give
    // 561.3. The tolerance of 1 allows for either rounding.
    EXPECT_NEAR(image.width(), 397, 1);
    EXPECT_NEAR(image.height(), 561, 1);
    // Something was drawn on the white page.
    EXPECT_FALSE(image.isNull());
    bool encre = false;
    // Both loops stop at the first pixel that is not pure white; one is enough to show that the
    // page was drawn.
    for (int y = 0; y < image.height() && !encre; ++y)
        for (int x = 0; x < image.width() && !encre; ++x)
            encre = image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(encre);
    // TRapport counts its pages from 0, so 1 is already past the end of this one-page report.
    EXPECT_THROW(rapport.Page(1), ERangeError);
}

TEST_F(RapportTest, PrintsPageRangeOnPdfPrinter)
{
    TRapport rapport(u"Liste"_s, 2100, 2970);
    MiseEnPageTexte::MettreEnPage(rapport, u"Liste"_s, {u"p1"_s, u"#SDP"_s, u"p2"_s, u"#SDP"_s, u"p3"_s});
    int apres = 0;
    rapport.ApresImpression = [&apres] { ++apres; };
    const QString fichier = Fichier(u"impression.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fichier);
    // The range is inclusive and counted from 1, unlike the index given to Page().
    ASSERT_TRUE(rapport.Imprimer(printer, 2, 3));
    // The hook runs once for the job, not once per printed page.
    EXPECT_EQ(apres, 1);
    const QString infos = Lancer(u"pdfinfo"_s, {fichier}).Sortie;
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Pages:\\s+2\\n"_s))) << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(A4Portrait))) << infos.toStdString();
    const QString texte = TextePDF(fichier);
    EXPECT_FALSE(texte.contains(u"p1"_s));
    EXPECT_TRUE(texte.contains(u"p2"_s));
    // Page numbers are part of the recorded text, so a partial print keeps those of the full
    // report: the second sheet still says 3.
    EXPECT_TRUE(texte.contains(u"Page - 3"_s));
    // A range past the last page prints nothing.
    EXPECT_FALSE(rapport.Imprimer(printer, 4, 5));
}

TEST_F(RapportTest, PdfEncryptionFollowsPasswordAndSettings)
{
    TRapport rapport(u"Journal"_s, 2970, 2100);
    MiseEnPageTexte::MettreEnPage(rapport, u"Journal"_s, {u"Contenu secret"_s});

    struct TCas
    {
        QString Nom;
        bool Crypter;
        QString MotDePasse;
        QString Chiffrement; // what qpdf reports
        bool OuvertSansMotDePasse;
    };
    // The setting alone encrypts with an owner password, and the file still opens freely. A
    // password to open the file encrypts it even when the setting is off, and at a higher
    // revision. Blanks around that password are dropped, as the checks below open the file without
    // them.
    const TCas cas[] = {
        {u"reglages.pdf"_s, true, QString(), u"R = 2"_s, true},
        {u"sans.pdf"_s, false, QString(), u"File is not encrypted"_s, true},
        {u"motdepasse.pdf"_s, false, u" s3cret "_s, u"R = 4"_s, false},
    };
    for (const TCas &c : cas) {
        TParametresPDF reglages;
        reglages.CrypterFichier = c.Crypter;
        reglages.MotDePasseProprietaire = u"proprietaire-essai"_s;
        // Must come before ParametresExport, which starts from the shared settings and adds the
        // password to open the file.
        ExportPDF::DefinirParametres(reglages);
        const QString fichier = Fichier(c.Nom);
        ExportPDF::Exporter({&rapport}, fichier, ExportPDF::ParametresExport(c.MotDePasse));

        const TResultat sans = Lancer(u"qpdf"_s, {u"--check"_s, fichier});
        // qpdf exits with 0 when the file is sound and 3 when it only has warnings; a file it
        // cannot open without the password gives another code.
        EXPECT_EQ(sans.Code == 0 || sans.Code == 3, c.OuvertSansMotDePasse) << sans.Sortie.toStdString();
        QStringList avec{u"--show-encryption"_s, fichier};
        if (!c.MotDePasse.isEmpty()) {
            EXPECT_TRUE(sans.Sortie.contains(u"invalid password"_s)) << sans.Sortie.toStdString();
            avec.prepend(u"--password=s3cret"_s);
            EXPECT_EQ(Lancer(u"qpdf"_s, {u"--password=s3cret"_s, u"--check"_s, fichier}).Code, 0);
        }
        const QString chiffrement = Lancer(u"qpdf"_s, avec).Sortie;
        EXPECT_TRUE(chiffrement.contains(c.Chiffrement)) << c.Nom.toStdString() << chiffrement.toStdString();
        // pdftotext and pdfinfo both take the user password with -upw, so the same options serve
        // the two calls.
        const QStringList options =
            c.MotDePasse.isEmpty() ? QStringList() : QStringList{u"-upw"_s, u"s3cret"_s};
        EXPECT_TRUE(TextePDF(fichier, options).contains(u"Contenu secret"_s)) << c.Nom.toStdString();
        const QString infos = Lancer(u"pdfinfo"_s, options + QStringList{fichier}).Sortie;
        EXPECT_TRUE(infos.contains(QRegularExpression(A4Paysage))) << infos.toStdString();
        EXPECT_TRUE(infos.contains(QRegularExpression(u"Producer:\\s+QEL-GROUPE"_s))) << infos.toStdString();
        // The title Qt's writer gave and the creation date are kept whichever way the file was
        // finished, and the file reads without a warning.
        EXPECT_TRUE(infos.contains(QRegularExpression(u"Title:\\s+Journal\\n"_s))) << infos.toStdString();
        EXPECT_TRUE(infos.contains(QRegularExpression(u"CreationDate:\\s+\\S"_s))) << infos.toStdString();
        // Stricter than the check above: exit code 3 was enough to count as opened, but here a
        // warning fails the test.
        if (c.OuvertSansMotDePasse)
            EXPECT_EQ(sans.Code, 0) << c.Nom.toStdString() << sans.Sortie.toStdString();
        // Without encryption the file Qt drew is kept and its information appended as an update;
        // libqpdf rewrites the encrypted ones whole.
        QFile pdf(fichier);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // In a PDF, /Prev in the trailer points to an earlier cross-reference table, so it marks
        // an appended update. It is expected only when neither the setting nor a password asks for
        // encryption.
        EXPECT_EQ(pdf.readAll().contains("/Prev "), !c.Crypter && c.MotDePasse.isEmpty())
            << c.Nom.toStdString();
    }
}

TEST_F(RapportTest, PdfOfSeveralReportsKeepsEachPaperSize)
{
    TRapport portrait(u"A"_s, 2100, 2970);
    TRapport paysage(u"B"_s, 2970, 2100);
    // A report without pages adds nothing to a mixed export, 1 + 0 + 2 = 3 pages, so the landscape
    // report starts at page 2. Exported alone, it is an error.
    TRapport vide(u"C"_s);
    MiseEnPageTexte::MettreEnPage(portrait, u"A"_s, {u"un"_s});
    MiseEnPageTexte::MettreEnPage(paysage, u"B"_s, {u"deux"_s, u"#SDP"_s, u"trois"_s});
    const QString fichier = Fichier(u"liste.pdf"_s);
    ExportPDF::Exporter({&portrait, &vide, &paysage}, fichier, ExportPDF::ParametresExport(QString()));
    // pdfinfo gives a size for each page only when a page range is asked for; without one it
    // reports a single size.
    const QString infos = Lancer(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"3"_s, fichier}).Sortie;
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Pages:\\s+3\\n"_s))) << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page\\s+1 size:\\s+"_s + A4Portrait)))
        << infos.toStdString();
    EXPECT_TRUE(infos.contains(QRegularExpression(u"Page\\s+2 size:\\s+"_s + A4Paysage)))
        << infos.toStdString();

    // Nothing to write: an error, and no file left behind.
    const QString rien = Fichier(u"rien.pdf"_s);
    EXPECT_THROW(ExportPDF::Exporter({&vide}, rien, ExportPDF::Parametres()), EExportPDF);
    EXPECT_FALSE(QFile::exists(rien));
    // A folder that does not exist raises the same exception type, so callers have one error to
    // catch.
    EXPECT_THROW(ExportPDF::Exporter({&portrait}, Fichier(u"absent/x.pdf"_s), ExportPDF::Parametres()),
                 EExportPDF);
}

// The box of a page image's red ink (the texts below) inside a zone.
QRect EncreRouge(const QImage &Image, const QRect &Zone)
{
    // Starts as a null rectangle, and uniting it with a pixel gives that pixel's box. A zone
    // without red ink therefore returns an empty rectangle, which the caller tests for.
    QRect boite;
    for (int y = Zone.top(); y <= Zone.bottom(); ++y)
        for (int x = Zone.left(); x <= Zone.right(); ++x) {
            const QRgb p = Image.pixel(x, y);
            // The text colour is (200, 0, 0). An edge pixel blended with white has a red excess of
            // 200 times its coverage, so about 30 % ink passes. The light blue and dark green
            // fills have no red excess and do not count.
            if (qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60)
                boite |= QRect(x, y, 1, 1);
        }
    return boite;
}

// A page's texts are shaped once when recorded; every device then draws those glyphs. They must land
// where the painter puts the same text drawn on the page itself (to the pixel's rounding), fills
// before and after them kept in their order, at any zoom.
TEST_F(RapportTest, RecordedTextsDrawAsThePainterDrawsThem)
{
    const QFont police(u"Arial"_s, 10);
    const QFont grasse(u"Arial"_s, 12, QFont::Bold);
    struct TTexte
    {
        double X;
        double Y;
        QFont Police;
        QString Texte;
        Qt::Alignment Alignement;
    };
    const TTexte textes[] = {
        {100, 100, police, u"Gauche Ŵàé 1 234,56"_s, Qt::AlignLeft},
        {1000, 200, grasse, u"Droite 12,00 "_s, Qt::AlignRight},
        {1050, 300, police, u"Centre (fi ffl)"_s, Qt::AlignHCenter},
        {100, 400, police, u"avec\ttabulation"_s, Qt::AlignLeft},
        {100, 500, police, u"sous un fond"_s, Qt::AlignLeft},
    };
    // The same page is built twice: one through the report's recording calls, the other by drawing
    // straight on the page's painter, which serves as the model.
    TRapport rapport(u"T"_s, 2100, 1000);
    TRapport reference(u"T"_s, 2100, 1000);
    QPainter &peintre = rapport.CommencerPage();
    QPainter &modele = reference.CommencerPage();
    const QRectF fond(Rapport::VersPixels(80), Rapport::VersPixels(80), 300, 40);
    rapport.RemplirRectangle(fond, QColor(220, 230, 255));
    modele.fillRect(fond, QColor(220, 230, 255));
    for (const TTexte &t : textes) {
        // EcrireTexte takes no colour, so the pen of the page's painter is set before each call to
        // give the text its red.
        peintre.setPen(QColor(200, 0, 0));
        rapport.EcrireTexte(t.X, t.Y, t.Police, t.Texte, t.Alignement);
        // The reference: the text drawn on the picture at the place its alignment gives.
        const QFont enregistree = Rapport::PoliceEnregistrement(t.Police);
        // Measured against the reference page's picture, so that widths are those of the device
        // the text is drawn on and not of the screen.
        const QFontMetricsF mesures(enregistree, &reference.Page(0).Image);
        double x = Rapport::VersPixels(t.X);
        // X is the right edge for right-aligned text and the middle for centred text, so the full
        // advance or half of it is taken off. The advance includes the trailing blank of the
        // second text.
        if (t.Alignement & Qt::AlignRight)
            x -= mesures.horizontalAdvance(t.Texte);
        else if (t.Alignement & Qt::AlignHCenter)
            x -= mesures.horizontalAdvance(t.Texte) / 2;
        modele.setPen(QColor(200, 0, 0));
        modele.setFont(enregistree);
        // drawText expects the baseline, while Y is the top of the line, hence the ascent added.
        modele.drawText(QPointF(x, Rapport::VersPixels(t.Y) + mesures.ascent()), t.Texte);
        // The report keeps the left edge after alignment, in tenths of a millimetre, not the X
        // that was passed in.
        EXPECT_NEAR(rapport.Page(0).Textes.last().X, Rapport::VersDixiemes(x), 1e-6) << t.Texte.toStdString();
    }
    // A fill recorded after a text covers it.
    const QRectF cache(Rapport::VersPixels(90), Rapport::VersPixels(490), 400, 30);
    rapport.RemplirRectangle(cache, Qt::darkGreen);
    modele.fillRect(cache, Qt::darkGreen);
    rapport.TerminerPage();
    reference.TerminerPage();
    for (int zoom : {100, 175}) {
        const QImage image = rapport.ImagePage(0, zoom);
        const QImage attendue = reference.ImagePage(0, zoom);
        for (const TTexte &t : textes) {
            const double e = zoom / 100.0;
            // Texts are placed 100 tenths of a millimetre apart and the band has that height, so
            // each band holds the ink of one text only.
            const QRect bande(0, qRound(Rapport::VersPixels(t.Y) * e), image.width(),
                              qRound(Rapport::VersPixels(100) * e));
            const QRect encre = EncreRouge(image, bande);
            // Hides the painter of the same name inside this loop; here it is the ink box of the
            // reference image.
            const QRect modele = EncreRouge(attendue, bande);
            // Only the text at Y = 500 lies under the green fill recorded after it, so it is the
            // only one that must show no ink.
            EXPECT_EQ(encre.isEmpty(), t.Y == 500) << t.Texte.toStdString() << " " << zoom;
            EXPECT_EQ(encre.isEmpty(), modele.isEmpty()) << t.Texte.toStdString() << " " << zoom;
            for (const auto &[a, b] : {std::pair{encre.left(), modele.left()},
                                       {encre.right(), modele.right()},
                                       {encre.top(), modele.top()},
                                       {encre.bottom(), modele.bottom()}})
                EXPECT_NEAR(a, b, 1) << t.Texte.toStdString() << " " << zoom;
        }
        // The fills are the picture's, to the pixel.
        EXPECT_EQ(
            image.pixel(qRound(fond.right() * zoom / 100.0) - 2, qRound(fond.bottom() * zoom / 100.0) - 2),
            attendue.pixel(qRound(fond.right() * zoom / 100.0) - 2,
                           qRound(fond.bottom() * zoom / 100.0) - 2));
    }
}

// Pages copied into another report by drawing them on its painter (the preview's copies) keep their
// texts as texts: the PDF of the copy reads the same, page by page.
TEST_F(RapportTest, PdfPagesKeepTheirTextsWhetherWrittenOrCopied)
{
    TRapport rapport(u"Liste"_s, 2970, 2100);
    MiseEnPageTexte::MettreEnPage(rapport, u"Liste"_s,
                                  {u"Première ligne"_s, u"#SDP"_s, u"Deuxième 1 234,56"_s, u"Fin"_s});
    TRapport copie(u"Liste"_s, 2970, 2100);
    for (int i = 0; i < rapport.NbPages(); ++i) {
        // The painter returned by CommencerPage belongs to the page being recorded, so
        // DessinerPage must run before TerminerPage closes it.
        QPainter &p = copie.CommencerPage();
        rapport.DessinerPage(p, i);
        copie.TerminerPage();
    }
    const QString ecrit = Fichier(u"ecrit.pdf"_s);
    const QString copiee = Fichier(u"copie.pdf"_s);
    ExportPDF::Exporter({&rapport}, ecrit, ExportPDF::ParametresExport(QString()));
    ExportPDF::Exporter({&copie}, copiee, ExportPDF::ParametresExport(QString()));
    const QStringList pages = rapport.Texte().split(u'\f');
    // One page marker in the list makes two pages; the loop below relies on this index to choose
    // the PDF page.
    ASSERT_EQ(pages.size(), 2);
    for (const QString &pdf : {ecrit, copiee})
        for (int i = 0; i < pages.size(); ++i) {
            // pdftotext counts pages from 1. Giving the same number as first and last restricts
            // the reading to that page, so a line found on the wrong page fails.
            const QString numero = QString::number(i + 1);
            // With -layout pdftotext pads with blanks to keep positions. simplified() reduces runs
            // of blanks to one here and in the expected line, so that only the words are compared.
            const QString lu = TextePDF(pdf, {u"-f"_s, numero, u"-l"_s, numero}).simplified();
            for (const QString &ligne : pages.at(i).split(u'\n'))
                EXPECT_TRUE(lu.contains(ligne.simplified()))
                    << pdf.toStdString() << " " << ligne.toStdString();
        }
}

// The PDF owner password is the installation's setting; without one, each reading of the settings
// draws a random one: there is no password written in the program to lift the permissions with.
TEST(ExportPDF, TheOwnerPasswordIsTheSettingOrDrawnAtRandom)
{
    const QString machine = PrivateTemp::Folder() + u"/machine-pdf.ini"_s;
    // A file left by an earlier run could already hold the password setting, and the random draw
    // would then not happen.
    QFile::remove(machine);
    // Points the user settings to a private machine file, so the test neither reads nor changes
    // the real one. The temporary QSettings writes its change when it is destroyed at the end of
    // the statement.
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(u"FichierRegistreMachine"_s, machine);
    ExportPDF::InitialiserParametres();
    const QString premier = ExportPDF::Parametres().MotDePasseProprietaire;
    ExportPDF::InitialiserParametres();
    const QString second = ExportPDF::Parametres().MotDePasseProprietaire;
    // Checks the length as well as the difference, since two short values could differ and still
    // be easy to guess.
    EXPECT_GE(premier.size(), 32);
    EXPECT_NE(premier, second);
    {
        // The inner block matters: QSettings saves the file when it is destroyed, and
        // InitialiserParametres reads that file just after the block.
        QSettings fichier(machine, QSettings::IniFormat);
        const QString valeurs = u"Software/VIMEL-TURSK/Global/(valeurs)"_s;
        // Follows the layout QSettings uses for arrays: a size entry, then elements numbered from
        // 1, each with a name, a type and a value.
        fichier.setValue(valeurs + u"/size"_s, 1);
        fichier.setValue(valeurs + u"/1/Nom"_s, u"MotDePasseProprietairePDF"_s);
        fichier.setValue(valeurs + u"/1/Type"_s, u"REG_SZ"_s);
        fichier.setValue(valeurs + u"/1/Donnee"_s, u"réglage du poste"_s);
    }
    ExportPDF::InitialiserParametres();
    EXPECT_EQ(ExportPDF::Parametres().MotDePasseProprietaire, u"réglage du poste"_s);
    // Removes the redirection and the file, then reloads the settings, so that later tests in the
    // same process do not keep the password set here.
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat).remove(u"FichierRegistreMachine"_s);
    QFile::remove(machine);
    ExportPDF::InitialiserParametres();
}
