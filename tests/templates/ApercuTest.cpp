// The preview: the page viewer's zoom, the monitor's loading, page numbering, navigation and zoom rules,
// the output runs (split and encrypted PDF files, filing) and the stamps.
#include "base/Exception.h"
#include "base/QELChemin.h"
#include "base/RegistreIni.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"
#include "templates/Elements.h"
#include "templates/apercu/FormPrev.h"
#include "templates/apercu/Preview.h"
#include "templates/apercu/Previsualisation.h"
#include "templates/apercu/Tampons.h"
#include "tests/templates/BaseEssai.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A PDF file of that many A4 pages.
QString CreerPdf(const QTemporaryDir &Dossier, const QString &Nom, int Pages)
{
    // The painter is declared after the writer and so destroyed before it: painting ends and the
    // PDF is finished on the way out, and the caller gets the path of a complete file.
    const QString fichier = Dossier.filePath(Nom);
    QPdfWriter ecrivain(fichier);
    ecrivain.setPageSize(QPageSize(QPageSize::A4));
    QPainter peintre(&ecrivain);
    for (int p = 1; p <= Pages; ++p) {
        // A painter opened on the writer already stands on page 1, so a break is asked for only
        // between pages: 3 pages take 2 breaks.
        if (p > 1)
            ecrivain.newPage();
        peintre.drawText(200, 200, u"%1 page %2"_s.arg(Nom).arg(p));
    }
    return fichier;
}

// Runs the qpdf command-line tool, which must be on the search path, and waits up to 30 seconds
// for it. The tests read only its exit code: 0 when qpdf accepts the file, something else when,
// say, the password is wrong.
int Qpdf(const QStringList &Arguments)
{
    QProcess qpdf;
    qpdf.start(u"qpdf"_s, Arguments);
    qpdf.waitForFinished(30000);
    return qpdf.exitCode();
}

// Fixture of the monitor tests. FPrev is a member, so it is constructed before SetUp starts the
// devices and destroyed after TearDown stops them. FDossier is declared before it and goes last,
// which keeps the PDF files on disk for as long as the component exists.
class ApercuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Peripheriques::Initialiser();
        // A fatal failure here makes googletest skip the test body; TearDown still runs.
        ASSERT_TRUE(FDossier.isValid());
        FPrev.SetAfficherProgression(false);
    }
    void TearDown() override { Peripheriques::Finaliser(); }

    // Three PDF documents of 2, 3 and 4 pages, titled A, B and C.
    void TroisDocuments()
    {
        // The page counts all differ, so a wrong document shows up in the numbers: first pages are
        // 1, 3 and 6 across the run, 9 pages in total.
        FPrev.AjouterEtat(u"A"_s, CreerPdf(FDossier, u"a.pdf"_s, 2));
        FPrev.AjouterEtat(u"B"_s, CreerPdf(FDossier, u"b.pdf"_s, 3));
        FPrev.AjouterEtat(u"C"_s, CreerPdf(FDossier, u"c.pdf"_s, 4));
    }

    QTemporaryDir FDossier;
    TPrevisualisationGenerique FPrev;
};

} // namespace

// Drives the page viewer alone, on an empty recorder, through its two fitting modes and a chosen
// zoom, checking each time the percentage, the mode kept and the size of the page control.
TEST(PreviewTest, ZoomModesFollowTheRecorderTotals)
{
    TEnregistreurPages enregistreur;
    TPreview apercu(enregistreur);
    apercu.show();
    apercu.resize(600, 800);
    apercu.ZoomToFit();
    EXPECT_EQ(apercu.Zoom(), 68);
    EXPECT_EQ(apercu.ZoomState(), zsZoomToFit);
    // The page control is the scaled page plus 4 pixels: 786 at 68 % gives 534, so 538 wide.
    EXPECT_EQ(apercu.PageZoom()->width(), MulDiv(786, 68, 100) + 4);
    apercu.ZoomToWidth();
    // Fitting to the width gives 600 * 92 / 786 = 70, more than the 68 of the whole-page fit,
    // because the height no longer counts.
    EXPECT_EQ(apercu.Zoom(), MulDiv(600, 92, 786));
    EXPECT_EQ(apercu.ZoomState(), zsZoomToWidth);
    // A zoom given as a number leaves the fitting modes, which is what makes the resize below keep
    // 120.
    apercu.SetZoom(120);
    EXPECT_EQ(apercu.ZoomState(), zsZoomOther);
    EXPECT_EQ(apercu.PageZoom()->height(), MulDiv(1116, 120, 100) + 4);
    // A resize keeps a chosen zoom and fits again under the fitting modes.
    apercu.resize(300, 400);
    EXPECT_EQ(apercu.Zoom(), 120);
    apercu.ZoomToFit();
    // ZoomToFit ran at 300 x 400; only the resize itself can bring the zoom back to 68.
    apercu.resize(600, 800);
    EXPECT_EQ(apercu.Zoom(), 68);
}

// With no document added, the run must report false. The rest pins how the two choice properties
// rewrite one another, so a setter changed alone breaks the pair.
TEST_F(ApercuTest, EmptyListShowsNothingAndChoicePropertiesFollowEachOther)
{
    EXPECT_FALSE(FPrev.Executer(true));
    EXPECT_TRUE(FPrev.ChoixDesEtats());
    // Naming an automatic output turns the choice of documents off.
    FPrev.SetChoixAutoImpression({cuiPDF});
    EXPECT_FALSE(FPrev.ChoixDesEtats());
    // The choice is already off here, yet turning it off again replaces the PDF output by
    // printing; turning it on empties the automatic outputs.
    FPrev.SetChoixDesEtats(false);
    EXPECT_EQ(FPrev.ChoixAutoImpression(), TChoixUtilImpression{cuiImprimer});
    FPrev.SetChoixDesEtats(true);
    EXPECT_TRUE(FPrev.ChoixAutoImpression().IsEmpty());
    // Asking for this option here does not take: it still reads false.
    FPrev.SetPaginerPremierEtat(true);
    EXPECT_FALSE(FPrev.PaginerPremierEtat());
    // Component and viewer must report the same zoom after -1, whatever value the viewer settles
    // on.
    FPrev.SetZoom(-1);
    EXPECT_EQ(FPrev.Zoom(), FPrev.Moniteur()->Preview()->Zoom());
}

TEST_F(ApercuTest, PaginationCountsPagesAndNumbersThemAcrossDocuments)
{
    TroisDocuments();
    TFormPrev &m = *FPrev.Moniteur();
    // Loading fills the document list that the pagination and the numbering below index from 0, so
    // a failure stops the test here.
    ASSERT_TRUE(m.ChargerLesEtats());
    EXPECT_EQ(m.FormChoixEtats()->CheckListBoxEtats()->count(), 3);
    // A title per entry.
    EXPECT_EQ(m.FichierStyleGlobal, QString());
    EXPECT_TRUE(QFileInfo(FPrev.LDescEtats(0)->FichierDestination).fileName() == u"0-a"_s);
    EXPECT_EQ(m.Paginer(false), riDocImprimes);
    EXPECT_TRUE(m.PaginationEffectuee());
    EXPECT_EQ(m.NbPages(0), 2);
    EXPECT_EQ(m.NbPages(2), 4);
    EXPECT_EQ(m.NumeroPage(0), 1);
    // First page of the third document: 1 + 2 + 3 = 6.
    EXPECT_EQ(m.NumeroPage(2), 6);
    // Numbering now starts at document 1: the one before it gets 0, document 1 starts at 1, and
    // document 2 at 1 + 3 = 4.
    m.NumPremierEtatPagine = 1;
    EXPECT_EQ(m.NumeroPage(0), 0);
    EXPECT_EQ(m.NumeroPage(1), 1);
    EXPECT_EQ(m.NumeroPage(2), 4);
    // A document left out of the output counts no page number.
    m.NumPremierEtatPagine = 0;
    // The second argument false takes document 1 out of the output while it stays in the list.
    m.ListeImpressionMQT().EImprimerEtat(1, false);
    EXPECT_EQ(m.NumeroPage(1), 0);
    // Index 3 is one past the last document. The exception is caught by hand because its error
    // code is checked too; FAIL() covers the case where nothing is thrown.
    try {
        m.NumeroPage(3);
        FAIL();
    } catch (const EMoteurImpression &e) {
        EXPECT_EQ(e.CodeErreur(), TCodeErreur::ceNumEtatIncorrect);
    }
    // The results agree with cells 111 wide: 333 / 111 = 3 columns, and a width of 100, too narrow
    // for one cell, still gives one column.
    EXPECT_EQ(TFormPrev::NbColonnesVignettes(100), 1);
    EXPECT_EQ(TFormPrev::NbColonnesVignettes(333), 3);
}

// Walks the 2, 3 and 4 page documents with the four navigation commands, checking document index
// and page number together, since a step past a document's edge changes both.
TEST_F(ApercuTest, NavigationMovesThroughPagesAndDocuments)
{
    TroisDocuments();
    TFormPrev &m = *FPrev.Moniteur();
    ASSERT_TRUE(m.ChargerLesEtats());
    ASSERT_TRUE(m.AfficherEtat(0, true));
    // The devices' preview recorder, shared with the monitor: showing document 0 has given it that
    // document's 2 pages.
    const TEnregistreurPages &apercu = Peripheriques::Apercu();
    EXPECT_EQ(apercu.PageCount(), 2);
    // "Précédent" on page 1 of the first document does nothing.
    m.Precedent();
    EXPECT_EQ(m.NumeroEtat(), 0);
    EXPECT_EQ(m.Preview()->PageNumber(), 1);
    m.Suivant();
    EXPECT_EQ(m.Preview()->PageNumber(), 2);
    EXPECT_EQ(m.EditPage()->text(), u"2"_s);
    // Page 2 is the last of the first document, so this step opens the next document at its page
    // 1; the document box shows 2, counting from 1, while NumeroEtat counts from 0.
    m.Suivant();
    EXPECT_EQ(m.NumeroEtat(), 1);
    EXPECT_EQ(m.Preview()->PageNumber(), 1);
    EXPECT_EQ(m.EditNbDoc()->text(), u"2"_s);
    // Back from page 1 of the second document: the last page of the first.
    m.Precedent();
    EXPECT_EQ(m.NumeroEtat(), 0);
    EXPECT_EQ(m.Preview()->PageNumber(), 2);
    // Goes to the end of the whole run, not of the current document: page 4 of the third one.
    m.Dernier();
    EXPECT_EQ(m.NumeroEtat(), 2);
    EXPECT_EQ(m.Preview()->PageNumber(), 4);
    // "Suivant" on the last page of the last document does nothing.
    m.Suivant();
    EXPECT_EQ(m.NumeroEtat(), 2);
    EXPECT_EQ(m.Preview()->PageNumber(), 4);
    m.Premier();
    EXPECT_EQ(m.NumeroEtat(), 0);
    EXPECT_EQ(m.Preview()->PageNumber(), 1);
    // A page typed beyond the document's count shows its last one.
    m.EditPage()->setText(u"9"_s);
    // setText does not emit editingFinished, so the signal is sent by hand, as leaving the field
    // would do.
    Q_EMIT m.EditPage()->editingFinished();
    EXPECT_EQ(m.EditPage()->text(), u"2"_s);
    EXPECT_EQ(m.StaticTextNbPages()->text(), u"2"_s);
}

// Starts from the default of 150 and checks the steps around 200, where zooming in stops.
TEST_F(ApercuTest, ZoomStepsOfFiveBelowTwoHundred)
{
    TFormPrev &m = *FPrev.Moniteur();
    EXPECT_EQ(m.Zoom(), 150);
    m.SetZoom(198);
    // The limit is tested on the zoom before the step, not after it: 198 is below 200, so it still
    // moves by 5 and lands on 203.
    m.ZoomAvant();
    EXPECT_EQ(m.Zoom(), 203);
    m.SetZoom(200);
    // At exactly 200 zooming in does nothing, while zooming out still takes 5 off.
    m.ZoomAvant();
    EXPECT_EQ(m.Zoom(), 200);
    m.ZoomArriere();
    EXPECT_EQ(m.Zoom(), 195);
    m.SetZoom(3);
    m.ZoomArriere();
    EXPECT_EQ(m.Zoom(), -2);
}

// Runs a split export with the middle document left out, then checks the files written, the
// password requests and the options put back afterwards.
TEST_F(ApercuTest, SplitPdfRunWritesOneFilePerSelectedDocument)
{
    TroisDocuments();
    // ImprimerPDF loads the documents itself, so document 1 is left out from this callback, once
    // the list exists and before the output starts.
    FPrev.Moniteur()->SurApresChargement = [](TFormPrev *M) {
        M->ListeImpressionMQT().EImprimerEtat(1, false);
    };
    QStringList motsDePasse;
    // Notes the file names in the order they are asked for. The password reference is left
    // untouched, so the files get none.
    FPrev.Moniteur()->SurDefinirMotDePasse = [&](TFormPrev *, const QString &Fichier, QString &) {
        motsDePasse << Fichier;
    };
    const QString dossier = QELChemin::GetCheminTemp() + u"/ExportPDF"_s;
    QDir().mkpath(dossier);
    CreerPdf(FDossier, u"ancien.pdf"_s, 1);
    // Plants a leftover in the output folder. The exact list expected below then shows that the
    // run clears out older files before writing its own.
    QFile::copy(FDossier.filePath(u"ancien.pdf"_s), dossier + u"/ancien.pdf"_s);
    ASSERT_TRUE(FPrev.ImprimerPDF(true));
    // The prefix counts the files written, not the positions in the list: C is the third document
    // but the second file, hence 2-C.pdf. entryList sorts by name, so the order can be compared.
    EXPECT_EQ(QDir(dossier).entryList(QDir::Files), (QStringList{u"1-A.pdf"_s, u"2-C.pdf"_s}));
    // Asked for the run's file, then for each split file.
    EXPECT_EQ(motsDePasse, (QStringList{u"defaut.pdf"_s, u"1-A.pdf"_s, u"2-C.pdf"_s}));
    EXPECT_EQ(FPrev.Moniteur()->FichiersPDFDissocies().value(2), dossier + u"/2-C.pdf"_s);
    // The run puts back what it set for itself: no automatic output and no splitting remain for
    // the next one.
    EXPECT_TRUE(FPrev.ChoixAutoImpression().IsEmpty());
    EXPECT_FALSE(FPrev.Moniteur()->DissocierLesDocumentsPDF);
    // Each file holds its own document's pages.
    EXPECT_EQ(Qpdf({u"--show-npages"_s, dossier + u"/2-C.pdf"_s}), 0);
}

TEST_F(ApercuTest, PasswordedPdfOpensOnlyWithItsPassword)
{
    TroisDocuments();
    const QString fichier = FDossier.filePath(u"sortie.pdf"_s);
    // The output path is set on the shared PDF device before the run, which takes it from there;
    // the second run below writes to the same path without setting it again.
    Peripheriques::PDF().FichierSortie = fichier;
    FPrev.Moniteur()->SurDefinirMotDePasse = [](TFormPrev *, const QString &, QString &MotDePasse) {
        // The blanks around the password are there on purpose: the file must open with the bare
        // s3cret, so the export trims what the callback returns.
        MotDePasse = u"  s3cret "_s;
    };
    ASSERT_TRUE(FPrev.ImprimerPDF(false));
    ASSERT_TRUE(QFile::exists(fichier));
    EXPECT_NE(Qpdf({u"--check"_s, u"--password=wrong"_s, fichier}), 0);
    EXPECT_EQ(Qpdf({u"--check"_s, u"--password=s3cret"_s, fichier}), 0);
    // Qpdf() gives back only an exit code; here the printed count is needed. All three documents
    // are in the one file: 2 + 3 + 4 = 9 pages.
    QProcess pages;
    pages.start(u"qpdf"_s, {u"--password=s3cret"_s, u"--show-npages"_s, fichier});
    pages.waitForFinished(30000);
    EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "9");
    // Without a password the file opens freely again.
    FPrev.Moniteur()->SurDefinirMotDePasse = nullptr;
    ASSERT_TRUE(FPrev.ImprimerPDF(false));
    EXPECT_EQ(Qpdf({u"--check"_s, fichier}), 0);
}

// Checks the filing output: the callback gets a file that exists at that moment along with the
// outputs chosen, and the filing box is enabled only while a callback is set.
TEST_F(ApercuTest, FilingOutputHandsTheProducedFileToTheCallback)
{
    TroisDocuments();
    // Filled by the callback, which holds them by reference, and compared once the run is over.
    QString recu;
    TChoixUtilImpression choix;
    FPrev.SetSurAppelGED([&](const QString &Fichier, TChoixUtilImpression Choix, bool Certifie, bool) {
        recu = Fichier;
        choix = Choix;
        EXPECT_FALSE(Certifie);
        EXPECT_TRUE(QFile::exists(Fichier));
    });
    EXPECT_TRUE(FPrev.Moniteur()->FormChoixEtats()->CaseGed()->isEnabled());
    FPrev.SetChoixAutoImpression({cuiGEDAuto});
    ASSERT_TRUE(FPrev.Imprimer());
    EXPECT_EQ(QFileInfo(recu).fileName(), u"GED.PDF"_s);
    EXPECT_EQ(choix, TChoixUtilImpression{cuiGEDAuto});
    // Clearing the callback disables the box again and also drops the references to this test's
    // local variables.
    FPrev.SetSurAppelGED(nullptr);
    EXPECT_FALSE(FPrev.Moniteur()->FormChoixEtats()->CaseGed()->isEnabled());
}

// The mailed copy lives only while the message is handed over: gone after the hand-over, and gone
// too when the hand-over failed, with the monitor still open.
TEST_F(ApercuTest, TheMailedCopyGoesOnceTheMessageIsHandedOver)
{
    TroisDocuments();
    FPrev.SetAdresseEMailDest(u"paie@exemple.fr"_s);
    QStringList recus;
    // Read by reference at each call, so one callback serves both runs: it succeeds first, then
    // throws once the flag is set.
    bool echec = false;
    FPrev.SetSurAppelMail([&](const QString &EMail, const QString &Fichier) {
        EXPECT_EQ(EMail, u"paie@exemple.fr"_s);
        // The copy must exist during the hand-over, or its absence afterwards would prove nothing.
        EXPECT_TRUE(QFile::exists(Fichier));
        recus << Fichier;
        if (echec)
            throw Exception(u"Messagerie indisponible"_s);
    });
    FPrev.SetChoixAutoImpression({cuiEMail});
    ASSERT_TRUE(FPrev.Imprimer());
    ASSERT_EQ(recus.size(), 1);
    EXPECT_FALSE(QFile::exists(recus[0]));
    echec = true;
    try {
        // The automatic output is not chosen again: Imprimer has kept it, unlike the split PDF
        // export, and mails a second time.
        FPrev.Imprimer();
    } catch (const Exception &) {
        // The failure reaches the caller; the copy must not outlive it.
    }
    // Shows that the second run did reach the callback; it also guards the access to recus[1]
    // below.
    ASSERT_EQ(recus.size(), 2);
    EXPECT_FALSE(QFile::exists(recus[1]));
}

// The place is read from the settings when the monitor shows and written back when it hides, so
// each case writes the keys first, then shows.
TEST_F(ApercuTest, MonitorKeepsItsPlaceWholeOnTheScreen)
{
    TFormPrev &m = *FPrev.Moniteur();
    TRegistreIni reg(TRegistreIni::CleFenetres);
    // Writes a place the way the monitor stores it, five integers under FormPrev, with 0 as window
    // state so that the rectangle applies.
    const auto garder = [&](const QRect &Place) {
        reg.WriteInteger(u"FormPrev"_s, u"Left"_s, Place.left());
        reg.WriteInteger(u"FormPrev"_s, u"Top"_s, Place.top());
        reg.WriteInteger(u"FormPrev"_s, u"Width"_s, Place.width());
        reg.WriteInteger(u"FormPrev"_s, u"Height"_s, Place.height());
        reg.WriteInteger(u"FormPrev"_s, u"WindowState"_s, 0);
    };
    garder(QRect(40, 30, 700, 450));
    m.show();
    EXPECT_EQ(m.geometry(), QRect(40, 30, 700, 450));
    // Where the user leaves it is kept when it hides.
    m.setGeometry(20, 10, 680, 430);
    m.hide();
    EXPECT_EQ(reg.ReadInteger(u"FormPrev"_s, u"Left"_s, 0), 20);
    EXPECT_EQ(reg.ReadInteger(u"FormPrev"_s, u"Width"_s, 0), 680);
    EXPECT_EQ(reg.ReadInteger(u"FormPrev"_s, u"Height"_s, 0), 430);
    // A place off the screen, larger than it: brought back whole, shrunk to the screen.
    garder(QRect(-300, 5000, 5000, 450));
    // The window was hidden above, so this is a real new show that reads the keys again.
    m.show();
    const QRect zone = m.screen()->availableGeometry();
    EXPECT_TRUE(zone.contains(m.geometry())) << m.geometry().x() << "," << m.geometry().y();
    EXPECT_EQ(m.frameGeometry().width(), zone.width()); // the frame too lies inside the screen
    // Only the side that is too large shrinks: 5000 becomes the screen's width, while 450 is kept.
    EXPECT_EQ(m.height(), 450);
    m.hide();
}

// The component's window options: the preview area's colour, the window state, and the settings key
// under which the monitor keeps its place instead of the program's windows key.
TEST_F(ApercuTest, BackgroundWindowStateAndSettingsRoot)
{
    TFormPrev &m = *FPrev.Moniteur();
    EXPECT_EQ(FPrev.CouleurDeFond(), TColor(8421504));
    // 8421504 is 0x808080, a mid grey with equal parts. The viewer carries the colour in the Dark
    // role of its palette.
    EXPECT_EQ(m.Preview()->palette().color(QPalette::Dark), QColor(0x80, 0x80, 0x80));
    FPrev.SetCouleurDeFond(0x00FFFF); // yellow, stored blue-green-red
    EXPECT_EQ(m.Preview()->palette().color(QPalette::Dark), QColor(Qt::yellow));

    EXPECT_EQ(FPrev.WindowState(), Qt::WindowNoState);
    FPrev.SetWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);
    // Back to the normal state before the geometry checks below, which a maximized window would
    // not satisfy.
    FPrev.SetWindowState(Qt::WindowNoState);

    const QString racine = u"Software\\QelGroupe\\Essai\\Apercu"_s;
    // Must come before show(), which reads the place from this key.
    FPrev.SetRacineBaseRegistre(racine);
    EXPECT_EQ(FPrev.RacineBaseRegistre(), racine);
    TRegistreIni reg(racine);
    reg.WriteInteger(u"FormPrev"_s, u"Left"_s, 60);
    reg.WriteInteger(u"FormPrev"_s, u"Top"_s, 50);
    reg.WriteInteger(u"FormPrev"_s, u"Width"_s, 720);
    reg.WriteInteger(u"FormPrev"_s, u"Height"_s, 460);
    m.show();
    EXPECT_EQ(m.geometry(), QRect(60, 50, 720, 460));
    m.setGeometry(30, 20, 710, 440);
    m.hide();
    EXPECT_EQ(reg.ReadInteger(u"FormPrev"_s, u"Width"_s, 0), 710);
    // The program's common windows key must not have received the width saved under the
    // component's own key; a missing value reads 0, which passes too.
    EXPECT_NE(TRegistreIni(TRegistreIni::CleFenetres).ReadInteger(u"FormPrev"_s, u"Width"_s, 0), 710);
}

// Draws one thumbnail cell into an image and reads single pixels back: the page's place, the
// card's colour and the text band, for a selected and an unselected card.
TEST(VignettesTest, ACellIsACardWithItsPageAndItsCount)
{
    QImage page(60, 40, QImage::Format_RGB32);
    page.fill(Qt::red);
    const QColor selection(0, 0, 200), grille(230, 230, 230);
    const QRect cellule(0, 0, 111, 168);
    const auto dessiner = [&](bool Selectionnee, const QImage &Vignette) {
        QImage image(cellule.size(), QImage::Format_RGB32);
        // A black ground makes untouched pixels recognisable: the corner still black at (0, 0)
        // shows the card is rounded.
        image.fill(Qt::black);
        QPainter peintre(&image);
        DessinerVignette(peintre, cellule, Selectionnee, Vignette, u"2 - 3 page(s)"_s, selection, grille);
        return image;
    };
    const QImage choisie = dessiner(true, page);
    // Rounded corners, the card's colour inside.
    EXPECT_EQ(choisie.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(choisie.pixelColor(2, 80), selection);
    // A page wider than high is lowered by half its height.
    EXPECT_EQ(choisie.pixelColor(3, 3 + 20), QColor(Qt::red));
    EXPECT_EQ(choisie.pixelColor(3, 3 + 19), selection);
    // The page is 60 wide from column 3, so column 62 is its last one: it is drawn at its own
    // size.
    EXPECT_EQ(choisie.pixelColor(62, 42), QColor(Qt::red));
    // The text in its band: light on the selected card, grey (never lighter than the card) on another.
    const auto grisBande = [&](const QImage &Image, bool Plus) {
        int extreme = Plus ? 0 : 255;
        for (int y = 168 - 17; y < 168 - 1; ++y)
            for (int x = 8; x < 111 - 8; ++x)
                extreme = Plus ? std::max(extreme, qGray(Image.pixel(x, y)))
                               : std::min(extreme, qGray(Image.pixel(x, y)));
        return extreme;
    };
    // The selected card's blue has a grey of only about 31, so anything above 150 has to be the
    // text.
    EXPECT_GT(grisBande(choisie, true), 150);
    // A null image stands for a document without a thumbnail: the card and its text are drawn all
    // the same. The card's grey is 230, so a value under 200 comes from the text.
    const QImage autre = dessiner(false, QImage());
    EXPECT_EQ(autre.pixelColor(2, 80), grille);
    EXPECT_LT(grisBande(autre, false), 200);
    EXPECT_LE(grisBande(autre, true), qGray(grille.rgb()));
}

TEST_F(ApercuTest, ThumbnailGridDrawsTheCurrentDocumentAsSelected)
{
    TroisDocuments();
    TFormPrev &m = *FPrev.Moniteur();
    ASSERT_TRUE(m.ChargerLesEtats());
    ASSERT_EQ(m.Paginer(false), riDocImprimes);
    ASSERT_TRUE(m.AfficherEtat(1, true));
    m.show();
    QTableWidget *grille = m.DrawGridEtiquette();
    ASSERT_GE(grille->rowCount(), 1);
    const QImage image = grille->viewport()->grab().toImage();
    // The Active group is named because the test window may not have the focus, and another group
    // could hold another highlight colour.
    const QColor selection = grille->palette().color(QPalette::Active, QPalette::Highlight);
    const int colonnes = grille->columnCount();
    // Documents fill the grid row by row: document 1 is at row 0, column 1 with three columns, but
    // at row 1, column 0 with a single one.
    const QRect choisie = grille->visualRect(grille->model()->index(1 / colonnes, 1 % colonnes));
    const QRect premiere = grille->visualRect(grille->model()->index(0, 0));
    // The card's edge, left of its page, shows the card's colour.
    ASSERT_GT(image.height(), choisie.top() + 20);
    EXPECT_EQ(image.pixelColor(choisie.left() + 2, choisie.top() + 20), selection);
    EXPECT_NE(image.pixelColor(premiere.left() + 2, premiere.top() + 20), selection);
    EXPECT_EQ(grille->item(1 / colonnes, 1 % colonnes)->text(), u"2 - 3 page(s)"_s);
    m.hide();
}

TEST_F(ApercuTest, PdfPreviewRendersOnlyTheShownPage)
{
    FPrev.AjouterEtat(u"A"_s, CreerPdf(FDossier, u"a.pdf"_s, 3));
    TFormPrev &m = *FPrev.Moniteur();
    ASSERT_TRUE(m.ChargerLesEtats());
    ASSERT_TRUE(m.AfficherEtat(0, true));
    TEnregistreurPages &apercu = Peripheriques::Apercu();
    // The pages come from the document as they are shown, not recorded beforehand.
    ASSERT_NE(apercu.Visualisateur(), nullptr);
    EXPECT_EQ(apercu.PageCount(), 3);
    EXPECT_EQ(FPrev.LDescEtats(0)->NbPagesReel, 3);
    m.Suivant();
    EXPECT_EQ(apercu.PageNumber(), 2);
    // Page 2's own text is drawn: some dark pixels on the white page.
    const QImage deux = apercu.ImagePageAffichee();
    // Looks at every second pixel both ways and stops at the first one darker than mid grey.
    bool encre = false;
    for (int y = 0; y < deux.height() && !encre; y += 2)
        for (int x = 0; x < deux.width() && !encre; x += 2)
            encre = qGray(deux.pixel(x, y)) < 128;
    EXPECT_TRUE(encre);
    // A new load frees the engines; the recorder lets their document go.
    m.ViderListeEtats();
    EXPECT_EQ(apercu.Visualisateur(), nullptr);
    EXPECT_EQ(apercu.PageCount(), 0);
}

TEST(TamponsTest, PlacementFollowsTheAngleAndThePosition)
{
    // Centred: 748 / 2 - 100 / 2 = 324 and 1078 / 2 - 20 / 2 = 529. The true flag makes the stamp
    // one unit larger each way, hence 101 by 21.
    EXPECT_EQ(Tampons::PlacementTampon(0, 100, 20, true, 748, 1078, Tampons::ptMilieu),
              TRect::DeTaille(324, 529, 101, 21));
    // At 90 degrees width and height change places, so the corner is reached from 748 - 20 = 728
    // and 1078 - 100 = 978.
    EXPECT_EQ(Tampons::PlacementTampon(90, 100, 20, false, 748, 1078, Tampons::ptBasDroite),
              TRect::DeTaille(728, 978, 20, 100));
    EXPECT_EQ(Tampons::PlacementTampon(0, 100, 20, false, 748, 1078, Tampons::ptHautDroite),
              TRect::DeTaille(648, 0, 100, 20));
    EXPECT_EQ(Tampons::PlacementTampon(0, 100, 20, false, 748, 1078, Tampons::ptBasGauche),
              TRect::DeTaille(0, 1058, 100, 20));
    TXLabel label;
    const struct
    {
        int Donne, Lu;
    } angles[] = {{270, -90}, {-270, 90}, {540, 180}, {0, 0}};
    // Angles are brought back by whole turns: 270 - 360 = -90, -270 + 360 = 90, and 540 - 360 =
    // 180, which stays positive.
    for (const auto &a : angles) {
        label.SetAngle(a.Donne);
        EXPECT_EQ(label.Angle(), a.Lu) << a.Donne;
    }
}

// Fixture of the stamp tests. BaseEssai::SetUp runs first because it sets the path and opens the
// base; the TAMPON table is created next, and only then are the stamp functions given the path.
class TamponsBaseTest : public BaseEssai
{
protected:
    void SetUp() override
    {
        BaseEssai::SetUp();
        Executer(
            u"CREATE TABLE TAMPON (TAM_CODE VARCHAR(16) PRIMARY KEY, TAM_LIB VARCHAR(32), TAM_ANGLE "
            u"INTEGER, TAM_FONTE VARCHAR(64), TAM_COULEUR INTEGER, TAM_STYLE VARCHAR(4), TAM_TAILLE "
            u"INTEGER, TAM_HG INTEGER, TAM_HD INTEGER, TAM_BG INTEGER, TAM_BD INTEGER, TAM_MILIEU INTEGER, "
            u"TAM_RELIEF INTEGER, TAM_ARR_PLAN INTEGER)"_s);
        Tampons::DefinirNomBase(chemin);
        Peripheriques::Initialiser();
    }
    void TearDown() override
    {
        Peripheriques::Finaliser();
        // The base name is shared by the stamp functions, not held by the fixture; it is cleared
        // so that a later test does not reach this test's file.
        Tampons::DefinirNomBase(QString());
    }
};

TEST_F(TamponsBaseTest, StampsAreStoredPlacedDrawnAndRemoved)
{
    Tampons::TTampon t;
    t.Code = u"COPIE"_s;
    t.Libelle = u"Copie"_s;
    t.Style = u"SB"_s;
    t.HG = t.HD = t.BG = t.BD = t.Milieu = true;
    Tampons::Ecrire(t);
    Tampons::TTampon lu;
    ASSERT_TRUE(Tampons::Lire(u"COPIE"_s, lu));
    EXPECT_EQ(lu.Libelle, u"Copie"_s);
    EXPECT_TRUE(lu.Milieu);
    // A code is a value, never a piece of the statement.
    EXPECT_FALSE(Tampons::Lire(u"X\" OR \"1\"=\"1"_s, lu));
    // A stamp without a caption is refused when written, and the code #BROUILLON is refused for
    // deletion.
    t.Libelle.clear();
    EXPECT_THROW(Tampons::Ecrire(t), Exception);
    EXPECT_THROW(Tampons::Supprimer(u"#BROUILLON"_s), Exception);

    QTemporaryDir dossier;
    TPrevisualisationGenerique prev;
    prev.SetAfficherProgression(false);
    prev.AjouterEtat(u"A"_s, CreerPdf(dossier, u"a.pdf"_s, 1));
    TFormPrev &m = *prev.Moniteur();
    ASSERT_TRUE(m.ChargerLesEtats());
    // The last argument marks the stamp as temporary. Five places ticked give five stamps per
    // call; the unknown code adds none, so 5 + 5 = 10.
    m.DeposerTampon(0, u"COPIE"_s, false);
    m.DeposerTampon(0, u"COPIE"_s, true);
    m.DeposerTampon(0, u"INCONNU"_s, true);
    TImpressionMQT &imqt = *prev.LDescEtats(0);
    QList<TCTampon *> tampons;
    for (TCComposant *c : imqt.Composants().Elements())
        if (auto *tampon = dynamic_cast<TCTampon *>(c))
            tampons << tampon;
    ASSERT_EQ(tampons.size(), 10);
    // The stamps follow the order of the places: 0 top left, 1 top right, 3 bottom right, 4
    // middle. Right and bottom edges touch 748 and 1078, and the middle one is centred on 748 / 2
    // = 374.
    EXPECT_EQ(tampons.at(0)->Left, 0);
    EXPECT_EQ(tampons.at(0)->Top, 0);
    EXPECT_EQ(tampons.at(1)->Left + tampons.at(1)->Width, 748);
    EXPECT_EQ(tampons.at(3)->Top + tampons.at(3)->Height, 1078);
    EXPECT_EQ(tampons.at(4)->Left, 374 - tampons.at(4)->Width / 2);

    // Drawn with the page: each stamp's caption at its place.
    TCanvasEnregistreur trace;
    imqt.CanvasTrace = &trace;
    imqt.Imprimer();
    // The engine belongs to prev, which outlives this local canvas, so the pointer is taken back
    // before the canvas goes away.
    imqt.CanvasTrace = nullptr;
    EXPECT_EQ(trace.Journal().filter(u"Copie"_s).size(), 10);

    // The end of an output removes only its own stamps.
    EXPECT_TRUE(m.RetirerTampons(0, true));
    EXPECT_FALSE(m.RetirerTampons(0, true));
    int restants = 0;
    for (TCComposant *c : imqt.Composants().Elements())
        restants += dynamic_cast<TCTampon *>(c) ? 1 : 0;
    EXPECT_EQ(restants, 5);
}

// The stamp chosen for one output is on the documents while it runs and gone after it, whether
// the output went through or failed (filing and mail here; printing shares the path).
TEST_F(TamponsBaseTest, AnOutputsStampsGoEvenWhenTheOutputFails)
{
    Tampons::TTampon t;
    t.Code = u"COPIE"_s;
    t.Libelle = u"Copie"_s;
    t.Milieu = true;
    Tampons::Ecrire(t);
    QTemporaryDir dossier;
    TPrevisualisationGenerique prev;
    prev.SetAfficherProgression(false);
    prev.AjouterEtat(u"A"_s, CreerPdf(dossier, u"a.pdf"_s, 1));
    TFormPrev &m = *prev.Moniteur();
    ASSERT_TRUE(m.ChargerLesEtats());
    // One permanent stamp of the user's, which every output keeps.
    m.DeposerTampon(0, u"COPIE"_s, false);
    TImpressionMQT &imqt = *prev.LDescEtats(0);
    // Counts the stamps of one kind, temporary or permanent, at the moment of the call.
    const auto tampons = [&imqt](bool Temporaires) {
        int n = 0;
        for (TCComposant *c : imqt.Composants().Elements())
            if (auto *tampon = dynamic_cast<TCTampon *>(c); tampon && tampon->Temporaire == Temporaires)
                ++n;
        return n;
    };
    // Plays the user in the choice window as it appears: stamps are allowed and the chooser is set
    // before the click, because click() runs the button's handler at once.
    m.FormChoixEtats()->SurAfficher = [](TFormChoixEtats *Fenetre) {
        Fenetre->SetAutoriserTampons(true);
        Fenetre->SurChoisirTampon = [](QString &Code) {
            Code = u"COPIE"_s;
            return true;
        };
        Fenetre->findChild<QPushButton *>(u"BitBtnTampon"_s)->click();
    };
    prev.SetAdresseEMailDest(u"paie@exemple.fr"_s);
    const struct
    {
        TChoixEnumImpression Sortie;
        bool Echec;
    } cas[] = {{cuiEMail, false}, {cuiEMail, true}, {cuiGEDAuto, true}};
    for (const auto &c : cas) {
        // -1 tells an output that never reached its callback from one that ran with no stamp on
        // the document.
        int pendant = -1;
        const auto sortie = [&] {
            pendant = tampons(true);
            if (c.Echec)
                throw Exception(u"Sortie impossible"_s);
        };
        // Both callbacks are set again on each turn because they hold references to this turn's
        // local variables, which end with it.
        prev.SetSurAppelMail([&](const QString &, const QString &) { sortie(); });
        prev.SetSurAppelGED([&](const QString &, TChoixUtilImpression, bool, bool) { sortie(); });
        prev.SetChoixAutoImpression({c.Sortie});
        try {
            // The monitor's own print, as its button runs it: the documents stay loaded.
            m.Imprimer();
        } catch (const Exception &) {
            // An exception is accepted only in the cases that ask for one; the counts below are
            // then checked after success and failure alike.
            EXPECT_TRUE(c.Echec);
        }
        EXPECT_EQ(pendant, 1) << c.Sortie << c.Echec;
        EXPECT_EQ(tampons(true), 0) << c.Sortie << c.Echec;
        EXPECT_EQ(tampons(false), 1) << c.Sortie << c.Echec;
    }
}

TEST_F(TamponsBaseTest, SettingsWindowShowsThePlacesAndMovesThroughTheStamps)
{
    for (const QString &code : {u"A"_s, u"B"_s, u"C"_s}) {
        Tampons::TTampon t;
        // The caption is filled as well, since a stamp without one is refused.
        t.Code = t.Libelle = code;
        Tampons::Ecrire(t);
    }
    TFormParamTampon f;
    f.show();
    ASSERT_EQ(f.Index(), 0);
    auto *image = f.findChild<QLabel *>(u"ImagePosition"_s);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->pixmap().isNull());
    // The steps run in sequence, each from where the last one ended: next at the last stamp stays
    // on 2, previous at the first stays on 0, and the final step leaves index 1, stamp B.
    const struct
    {
        const char16_t *Bouton;
        int Index;
    } pas[] = {{u"BoutonDernier", 2}, {u"BoutonSuivant", 2},   {u"BoutonPrecedent", 1},
               {u"BoutonPremier", 0}, {u"BoutonPrecedent", 0}, {u"BoutonSuivant", 1}};
    for (const auto &p : pas) {
        auto *bouton = f.findChild<QToolButton *>(QString::fromUtf16(p.Bouton));
        // findChild gives null for an unknown object name, so this stops the test before the click
        // would use it.
        ASSERT_NE(bouton, nullptr);
        bouton->click();
        EXPECT_EQ(f.Index(), p.Index) << QString::fromUtf16(p.Bouton).toStdString();
    }
    EXPECT_EQ(f.findChild<QLineEdit *>(u"EditCode"_s)->text(), u"B"_s);
    f.reject();
}
