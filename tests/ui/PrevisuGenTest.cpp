// The list preview: navigation over a list of reports, zoom, util buttons, text copies and exports,
// and the documents produced from the print choice (printing, PDF, mail, filing); the text list.
#include "base/PrivateTemp.h"
#include "base/Vorlesk.h"
#include "platform/report/ExportPDF.h"
#include "platform/report/MiseEnPageTexte.h"
#include "platform/report/Rapport.h"
#include "tests/support/TestSupport.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/previews/FormPrevisuGen.h"
#include "ui/previews/QRTexte.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Closes every message box shown meanwhile with its first button, and keeps its text.
class TBoitesFermees
{
public:
    // The timer polls every 5 ms because a modal box blocks the code that opened it, while its own
    // event loop still delivers timeouts. The connection ends with FTimer, a member, so the
    // captured this cannot outlive the object. An instance must exist before the call that opens
    // the box.
    TBoitesFermees()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // The text is read before the click, since the click closes the box.
                Textes << boite->text();
                boite->buttons().first()->click();
            }
        });
        FTimer.start(5);
    }
    QStringList Textes;

private:
    QTimer FTimer;
};

// A report of Pages pages whose page n prints "<Nom> p<n>".
std::shared_ptr<TRapport> NouveauRapport(const QString &Nom, int Pages)
{
    // The break goes between pages, never before the first: Pages = 3 gives p1, break, p2, break,
    // p3, five lines for three pages.
    QStringList lignes;
    for (int i = 1; i <= Pages; ++i) {
        if (i > 1)
            lignes << MiseEnPageTexte::SautDePage;
        lignes << u"%1 p%2"_s.arg(Nom).arg(i);
    }
    auto rapport = std::make_shared<TRapport>();
    MiseEnPageTexte::MettreEnPage(*rapport, Nom, lignes);
    return rapport;
}

// Runs a command-line tool and returns all it printed. The channels are merged because tools write
// their errors, such as a refused password, to the error stream, and the tests look for them in
// the same text. Code may be left null when only the text matters.
QString Lancer(const QString &Programme, const QStringList &Arguments, int *Code = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(Programme, Arguments);
    process.waitForFinished(30000);
    if (Code)
        *Code = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

class PrevisuGenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Macro lines are shared by the whole process, so lines left by an earlier test would
        // otherwise drive the documents produced here.
        EtatMacro::LibererLignesMacro();
        // An empty list with no default keeps the choice form independent of the printers
        // installed on the machine. TearDown withdraws this function.
        TFormChoixImpression::DefinirListeImprimantes([](QString &ParDefaut) {
            ParDefaut.clear();
            return QStringList();
        });
        TParametresPDF reglages;
        reglages.MotDePasseProprietaire = u"proprietaire-essai"_s;
        ExportPDF::DefinirParametres(reglages);
        // FNumero is static because the test framework builds a new fixture object for each test.
        // An ordinary member would restart at 0 and every test would write into prev_1.
        FDossier = TestSupport::ProcessFolder() + u"/prev_"_s + QString::number(++FNumero);
        QDir().mkpath(FDossier);
    }
    void TearDown() override
    {
        EtatMacro::LibererLignesMacro();
        TFormChoixImpression::DefinirListeImprimantes({});
    }

    // Builds a shown preview with one report per entry, titled E1, E2 and so on: {2, 3, 2} gives
    // E1 with two pages, E2 with three and E3 with two. The list is filled before show(), so the
    // window opens on the first report. The caller owns the window.
    std::unique_ptr<TFormPrevisuGen> Liste(const QList<int> &Pages)
    {
        auto prev = std::make_unique<TFormPrevisuGen>();
        for (int i = 0; i < Pages.size(); ++i)
            prev->ListeQuickReports().append(NouveauRapport(u"E%1"_s.arg(i + 1), Pages.at(i)));
        prev->SetGererMacros(false);
        prev->show();
        return prev;
    }

    QString FDossier;
    static inline int FNumero = 0;
};

} // namespace

TEST_F(PrevisuGenTest, NavigatesAcrossReportsOfAList)
{
    auto prev = Liste({2, 3, 2});
    // NumeroEtat counts from 0 and PageCourante from 1, so only the first needs the + 1.
    const auto position = [&] { return std::pair(prev->NumeroEtat() + 1, prev->PageCourante()); };
    EXPECT_EQ(position(), std::pair(1, 1));
    EXPECT_EQ(prev->findChild<QLabel *>(u"StaticTextNbDoc"_s)->text(), u"/ 3"_s);

    struct TPas
    {
        void (TFormPrevisuGen::*Action)();
        std::pair<int, int> Attendu;
    };
    // The steps are cumulative, each starting where the last one ended. Suivant on page 2 of E1
    // passes to page 1 of E2, Precedent on page 1 of E3 goes back to the last page of E2, page 3,
    // and Precedent at the very start stays put.
    const TPas pas[] = {
        {&TFormPrevisuGen::Suivant, {1, 2}},   {&TFormPrevisuGen::Suivant, {2, 1}},
        {&TFormPrevisuGen::Dernier, {3, 2}},   {&TFormPrevisuGen::Precedent, {3, 1}},
        {&TFormPrevisuGen::Precedent, {2, 3}}, {&TFormPrevisuGen::Suivant, {3, 1}},
        {&TFormPrevisuGen::Premier, {1, 1}},   {&TFormPrevisuGen::Precedent, {1, 1}},
    };
    for (const TPas &p : pas) {
        (prev.get()->*p.Action)();
        EXPECT_EQ(position(), p.Attendu);
        EXPECT_EQ(prev->findChild<QLineEdit *>(u"EditPage"_s)->text().toInt(), p.Attendu.second);
        EXPECT_EQ(prev->QuickRepActif()->Titre(), u"E%1"_s.arg(p.Attendu.first));
    }
    // The other end holds too: after the last page of the last report, Suivant changes nothing.
    prev->Dernier();
    prev->Suivant();
    EXPECT_EQ(position(), std::pair(3, 2));
}

TEST_F(PrevisuGenTest, EditsApplyClampedNumbersAndRefuseText)
{
    auto prev = Liste({2, 3, 2});
    auto *editDoc = prev->findChild<QLineEdit *>(u"EditDoc"_s);
    auto *editPage = prev->findChild<QLineEdit *>(u"EditPage"_s);
    TBoitesFermees boites;

    // setText does not emit editingFinished, so the signal is sent by hand. 9 is beyond the three
    // reports and is brought down to 3, which is index 2.
    editDoc->setText(u"9"_s);
    Q_EMIT editDoc->editingFinished();
    EXPECT_EQ(prev->NumeroEtat(), 2);
    EXPECT_EQ(editDoc->text(), u"3"_s);

    // Text that is not a number opens the error box and leaves the active report at index 2, while
    // the field is rewritten as 1.
    editDoc->setText(u"x"_s);
    Q_EMIT editDoc->editingFinished();
    EXPECT_EQ(prev->NumeroEtat(), 2);
    EXPECT_EQ(editDoc->text(), u"1"_s);

    // The active report is still E3 with its two pages, so 7 becomes 2 and 0 becomes 1.
    editPage->setText(u"7"_s);
    Q_EMIT editPage->editingFinished();
    EXPECT_EQ(prev->PageCourante(), 2);
    editPage->setText(u"0"_s);
    Q_EMIT editPage->editingFinished();
    EXPECT_EQ(prev->PageCourante(), 1);
    // Exactly one text: numbers out of range are corrected silently, and only the "x" brought up a
    // box.
    EXPECT_EQ(boites.Textes, QStringList{u"Entier incorrect !"_s});

    // A single report: the report edit is off.
    TFormPrevisuGen seul;
    seul.SetQuickRepActif(NouveauRapport(u"S"_s, 1));
    seul.show();
    EXPECT_FALSE(seul.findChild<QLineEdit *>(u"EditDoc"_s)->isEnabled());
    EXPECT_EQ(seul.windowTitle(), u"S"_s);
}

// Leaving the program with a preview open: the page field that has the focus finishes its edit while
// the window goes, when nothing of the window may run any more (a Debug build stopped on it).
TEST_F(PrevisuGenTest, AWindowDestroyedWithItsPageFieldFocusedRunsNoneOfItsSlots)
{
    for (const char16_t *champ : {u"EditPage", u"EditDoc"}) {
        auto prev = Liste({2, 3});
        prev->activateWindow();
        // A field has the focus only in the active window, and activateWindow is merely a request
        // to the window system. Without the focus there would be no pending edit to finish.
        QApplication::setActiveWindow(prev.get());
        auto *edit = prev->findChild<QLineEdit *>(QString::fromUtf16(champ));
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(u"2"_s);
        ASSERT_TRUE(edit->hasFocus()) << QString::fromUtf16(champ).toStdString();
        int fini = 0;
        // Connected after the text and the focus are set, so it counts only what the destruction
        // emits. It has no link to the window, and so still runs while the window's parts are
        // being destroyed.
        QObject::connect(edit, &QLineEdit::editingFinished, [&fini] { ++fini; });
        prev.reset();
        // The field did finish its edit as the window went: the window's own slot was not there.
        EXPECT_EQ(fini, 1) << QString::fromUtf16(champ).toStdString();
    }
}

TEST_F(PrevisuGenTest, ZoomStaysWithinBoundsAndSizesThePage)
{
    auto prev = Liste({1});
    auto *image = prev->findChild<QLabel *>(u"ImagePage"_s);
    // The width at the opening zoom is the reference for 100 %. At 200 the image must be twice as
    // wide, with 2 pixels allowed for rounding.
    const int largeur100 = image->width();
    prev->SetZoom(200);
    prev->ZoomAvant();
    EXPECT_EQ(prev->Zoom(), 200);
    EXPECT_NEAR(image->width(), 2 * largeur100, 2);
    // 30 is the lower bound, as 200 is the upper one: a step beyond either leaves the zoom alone.
    // A step inside the bounds is 10, hence 40 from 30.
    prev->SetZoom(30);
    prev->ZoomArriere();
    EXPECT_EQ(prev->Zoom(), 30);
    prev->ZoomAvant();
    EXPECT_EQ(prev->Zoom(), 40);
    // The automatic zoom fits the page to the width of the preview area, with up to 40 pixels of
    // difference accepted.
    prev->ZoomAuto();
    EXPECT_NEAR(image->width(), prev->findChild<QWidget *>(u"QRPreview"_s)->width(), 40);
}

TEST_F(PrevisuGenTest, UtilButtonsFollowTheirClickEvents)
{
    TFormPrevisuGen prev;
    int clics = 0;
    TGestionBoutonPrevGen gestion;
    // The arrays count from 0 and BoutonUtil from 1, so entries 0 and 2 belong to buttons 1 and 3.
    // The others have no click event and stay hidden.
    gestion.SurClickBouton[0] = [&clics] { ++clics; };
    // Adding 10 here and 1 above makes the total tell the buttons apart: 11 means that each ran
    // its own handler once.
    gestion.SurClickBouton[2] = [&clics] { clics += 10; };
    gestion.HintBouton[0] = u"Premier outil"_s;
    // A hint made only of spaces counts as no hint, and the tooltip stays empty.
    gestion.HintBouton[2] = u"   "_s;
    gestion.AffilierPrev(&prev);
    prev.show();
    // The panel takes 30 pixels per visible button plus 8: 68 for two buttons, then 38 once button
    // 3 is hidden below.
    EXPECT_EQ(prev.findChild<QWidget *>(u"PanelUtil"_s)->width(), 2 * 30 + 8);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(prev.BoutonUtil(n)->isVisible(), n == 1 || n == 3) << n;
    EXPECT_EQ(prev.BoutonUtil(1)->toolTip(), u"Premier outil"_s);
    EXPECT_TRUE(prev.BoutonUtil(3)->toolTip().isEmpty());
    prev.BoutonUtil(1)->click();
    prev.BoutonUtil(3)->click();
    EXPECT_EQ(clics, 11);
    prev.SetBoutons(3, false);
    EXPECT_EQ(prev.findChild<QWidget *>(u"PanelUtil"_s)->width(), 30 + 8);
}

TEST_F(PrevisuGenTest, CopiesAndExportsTheTextWithTabs)
{
    TFormPrevisuGen prev;
    prev.SetQuickRepActif(NouveauRapport(u"Titre"_s, 2));
    // The clipboard text has quoted fields, each followed by a tab, with no semicolon, and no
    // export.csv may be left in the private folder.
    prev.CopierTexte();
    const QString copie = QApplication::clipboard()->text();
    EXPECT_TRUE(copie.contains(u"\"Titre p2\"\t"_s)) << copie.toStdString();
    EXPECT_FALSE(copie.contains(u';'));
    EXPECT_FALSE(QFile::exists(PrivateTemp::Folder() + u"/export.csv"_s));

    // The export ends with a modal box, so the closer must be in place before the call or the test
    // would block there.
    TBoitesFermees boites;
    const QString fichier = FDossier + u"/export.txt"_s;
    prev.ExporterFichierTexte(fichier);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"Titre p1\"\t\r\n"));
    EXPECT_EQ(boites.Textes, QStringList{u"Export terminé !"_s});

    prev.show();
    prev.CopierImagePage();
    // The copy has the size of the report's own page image, whose index counts from 0.
    EXPECT_EQ(QApplication::clipboard()->image().size(), prev.QuickRepActif()->ImagePage(0).size());
}

TEST_F(PrevisuGenTest, PrintsThePageRangeOfTheFirstReportOnly)
{
    auto prev = Liste({3, 2});
    // The choice form's printer is turned to a PDF file, so that the job can be read back with
    // command-line tools.
    QPrinter *printer = prev->FormChoixImpression()->PrintDialog()->printer();
    const QString fichier = FDossier + u"/imprime.pdf"_s;
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(fichier);
    QList<int> avant;
    prev->SetSurAvantImprimerEtat(
        [&avant](int Numero, const std::shared_ptr<TRapport> &) { avant << Numero; });
    // Pages 2 to 3 of E1 are asked for. The callback must see index 0 alone, and neither E1 p1 nor
    // anything of E2 may appear in the text.
    prev->ProduireDocument({cuiImprimer}, false, 2, 3);
    EXPECT_EQ(avant, QList<int>{0});
    // The job carries the numbered title.
    EXPECT_TRUE(Lancer(u"pdfinfo"_s, {fichier}).contains(QRegularExpression(u"Title:\\s+E1 \\(1\\)"_s)));
    const QString texte = Lancer(u"pdftotext"_s, {fichier, u"-"_s});
    EXPECT_TRUE(texte.contains(u"E1 p2"_s));
    EXPECT_TRUE(texte.contains(u"E1 p3"_s));
    EXPECT_FALSE(texte.contains(u"E1 p1"_s));
    EXPECT_FALSE(texte.contains(u"E2"_s));
    // Titles come back after printing.
    EXPECT_EQ(prev->ListeQuickReports().first()->Titre(), u"E1"_s);
}

TEST_F(PrevisuGenTest, PdfToTheChosenPathUnderAPassword)
{
    auto prev = Liste({1, 1});
    TFormChoixImpression *choix = prev->FormChoixImpression();
    const QString fichier = FDossier + u"/Journal.pdf"_s;
    choix->SetCheminNomDuPDF(fichier);
    choix->SetMotDePasse(u"s3cret"_s);
    prev->ProduireDocument({cuiPDF}, false);
    int code = -1;
    // Without the password the check must fail, and with it succeed: both runs are needed to show
    // that the file is locked and still sound.
    const QString sans = Lancer(u"qpdf"_s, {u"--check"_s, fichier}, &code);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(sans.contains(u"invalid password"_s)) << sans.toStdString();
    Lancer(u"qpdf"_s, {u"--password=s3cret"_s, u"--check"_s, fichier}, &code);
    EXPECT_EQ(code, 0);
    const QString texte = Lancer(u"pdftotext"_s, {u"-upw"_s, u"s3cret"_s, fichier, u"-"_s});
    // Both reports of the list go into the one file.
    EXPECT_TRUE(texte.contains(u"E1 p1"_s) && texte.contains(u"E2 p1"_s)) << texte.toStdString();

    // An existing file is replaced only when the user says so.
    const QDateTime ecrit = QFileInfo(fichier).lastModified();
    {
        // The closer lives only in this block, so it answers the replacement question and nothing
        // after it.
        TBoitesFermees boites; // first button: "Oui"
        prev->ProduireDocument({cuiPDF}, false);
        ASSERT_EQ(boites.Textes.size(), 1);
        EXPECT_TRUE(boites.Textes.first().contains(u"existe déjà"_s));
    }
    // Not strictly greater, because two quick writes may carry the same file time.
    EXPECT_GE(QFileInfo(fichier).lastModified(), ecrit);

    // Sealing without the signing client installed fails and says so.
    EXPECT_THROW(prev->ExportQuickRepFichierPDF(QString(), FDossier + u"/c.pdf"_s, false, true, false),
                 EGestionQELVorlesk);
}

TEST_F(PrevisuGenTest, MacroLineNamesThePdfAfterTheTitle)
{
    struct TCas
    {
        QString Modele;
        QString Titre;
        QString Attendu;
    };
    // The title takes the place of #TITREETAT, and its slash becomes a dash because it would
    // otherwise separate folders. A model without the mark comes back unchanged, its own slashes
    // included, whatever the title.
    const TCas cas[] = {
        {u"/tmp/#TITREETAT.PDF"_s, u"Journal 01/2024"_s, u"/tmp/Journal 01-2024.PDF"_s},
        {u"/a/b.pdf"_s, u"x/y"_s, u"/a/b.pdf"_s},
    };
    for (const TCas &c : cas)
        EXPECT_EQ(TFormPrevisuGen::NomFichierMacroPDF(c.Modele, c.Titre), c.Attendu);

    TFormPrevisuGen prev;
    auto rapport = NouveauRapport(u"Journal 01/2024"_s, 1);
    prev.SetQuickRepActif(rapport);
    // The path comes from the macro line, not from the choice form. Producing the document
    // consumes that line, and as it was the only one the macro is then over.
    EtatMacro::DefinirLignesMacro({u"IMPRIMERPDF "_s + FDossier + u"/#TITREETAT.PDF"_s});
    prev.ProduireDocument({cuiPDF}, false);
    EXPECT_TRUE(QFile::exists(FDossier + u"/Journal 01-2024.PDF"_s));
    EXPECT_FALSE(EtatMacro::MacroEnCours());
}

TEST_F(PrevisuGenTest, MailAndFilingUsePrivateFilesRemovedWithTheWindow)
{
    // Declared outside the block so that the paths can still be checked once the window is gone.
    QString fichierMail;
    QString fichierGED;
    QString destinataire;
    TChoixUtilImpression choixGED;
    {
        TFormPrevisuGen prev;
        prev.SetQuickRepActif(NouveauRapport(u"Paie 03/2024"_s, 1));
        prev.SetAdresseEMailDest(u"dossier@example.org"_s);
        prev.SetSurMailClick([&](TFormPrevisuGen *, const QString &EMail, const QString &Fichier) {
            destinataire = EMail;
            fichierMail = Fichier;
            EXPECT_TRUE(QFile::exists(Fichier));
            // Qt reports the owner's rights and the current user's rights as separate bits. The
            // mask keeps user, group and other, so equality means that the user may read and write
            // and that nobody else has any right.
            EXPECT_EQ(QFileInfo(Fichier).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
        });
        prev.SetSurGEDClick(
            [&](TFormPrevisuGen *, const QString &Fichier, TChoixUtilImpression Choix, bool Certifie) {
                fichierGED = Fichier;
                choixGED = Choix;
                EXPECT_FALSE(Certifie);
                EXPECT_TRUE(QFile::exists(Fichier));
            });
        EXPECT_TRUE(prev.FormChoixImpression()->findChild<QWidget *>(u"CheckBoxGed"_s)->isEnabled());
        prev.ProduireDocument({cuiEMail, cuiGEDAuto}, false);
        EXPECT_EQ(destinataire, u"dossier@example.org"_s);
        // Here the slash of the title is dropped, "Paie 03/2024" giving "Paie 032024", whereas a
        // macro's file name turns it into a dash.
        EXPECT_EQ(fichierMail, PrivateTemp::Folder() + u"/Paie 032024.pdf"_s);
        EXPECT_EQ(fichierGED, PrivateTemp::Folder() + u"/GED.PDF"_s);
        EXPECT_TRUE(choixGED.Contains(cuiGEDAuto));
        EXPECT_TRUE(QFile::exists(fichierGED));
        // The filing box of the choice form is enabled only while a filing handler is set.
        prev.SetSurGEDClick(nullptr);
        EXPECT_FALSE(prev.FormChoixImpression()->findChild<QWidget *>(u"CheckBoxGed"_s)->isEnabled());
    }
    EXPECT_FALSE(QFile::exists(fichierMail));
    EXPECT_FALSE(QFile::exists(fichierGED));
}

TEST_F(PrevisuGenTest, TextListPreviewsPrintsAndExports)
{
    TQRTexte texte;
    texte.SetTitre(u"Liste"_s);
    // The line "#SDP" starts a new page and is not printed itself: "un" is on page 1 and "deux" on
    // page 2.
    texte.SetDonnees({u"un"_s, u"#SDP"_s, u"deux"_s});
    EXPECT_TRUE(texte.Apercu());

    texte.Imprimer();
    // Imprimer hands back no window, so the preview is looked for among the visible top-level
    // windows.
    TFormPrevisuGen *apercu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFormPrevisuGen *>(w); p && p->isVisible())
            apercu = p;
    ASSERT_NE(apercu, nullptr);
    EXPECT_EQ(apercu->windowTitle(), u"Liste"_s);
    EXPECT_EQ(apercu->NbPages(), 2);
    apercu->close();

    int pages = 0;
    // With the preview off, the report goes to this function instead of a printer. It is withdrawn
    // right after the call because it refers to the local variable pages.
    TQRTexte::DefinirImpressionDirecte([&pages](TRapport &Rapport) { pages = Rapport.NbPages(); });
    texte.SetApercu(false);
    texte.Imprimer();
    TQRTexte::DefinirImpressionDirecte({});
    EXPECT_EQ(pages, 2);

    const QString fichier = FDossier + u"/liste.pdf"_s;
    texte.ExportPDF(fichier);
    const QString contenu = Lancer(u"pdftotext"_s, {fichier, u"-"_s});
    EXPECT_TRUE(contenu.contains(u"deux"_s));
    EXPECT_FALSE(contenu.contains(u"#SDP"_s));
}

// Opened from a modal window (the error list, a macro's form), the preview is above it and usable.
TEST_F(PrevisuGenTest, TextListPreviewFromAModalWindowCanBeUsed)
{
    QDialog modal;
    TFormPrevisuGen *apercu = nullptr;
    QWidget *active = nullptr;
    // A zero delay makes this run from the event loop of exec(), when the dialog is already modal.
    QTimer::singleShot(0, &modal, [&] {
        TQRTexte texte;
        texte.SetTitre(u"Erreurs"_s);
        texte.SetDonnees({u"a"_s});
        texte.Imprimer();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFormPrevisuGen *>(w); p && p->isVisible())
                apercu = p;
        // Read while the preview is still open, since closing it would give the modal place back
        // to the dialog. Had the preview not been modal, this would be the dialog, which would
        // block all input to it.
        active = QApplication::activeModalWidget();
        if (apercu)
            apercu->close();
        // Ends exec(); without it the test would never return.
        modal.reject();
    });
    modal.exec();
    ASSERT_NE(apercu, nullptr);
    EXPECT_EQ(active, apercu);
}

TEST_F(PrevisuGenTest, MacroReportPrintsAsAPreviewedTextList)
{
    // Withdraws any replacement set for printing the report, so that it goes through the text list
    // and its preview.
    LecteurMacro::DefinirImpressionCompteRendu({});
    EtatMacro::ViderCompteRendu();
    EtatMacro::AjouterCompteRendu(u"Dossier 12 traité"_s);
    LecteurMacro::ImprimerCompteRendu();
    TFormPrevisuGen *apercu = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TFormPrevisuGen *>(w); p && p->isVisible())
            apercu = p;
    ASSERT_NE(apercu, nullptr);
    EXPECT_EQ(apercu->windowTitle(), EtatMacro::TitreCompteRendu);
    EXPECT_TRUE(apercu->QuickRepActif()->Texte().contains(u"Dossier 12 traité"_s));
    apercu->close();
    EtatMacro::ViderCompteRendu();
}

TEST_F(PrevisuGenTest, PrintButtonAsksTheChoiceAndPrintsUnderTheChosenName)
{
    // This test needs a printer to offer, so it replaces the empty list given by SetUp.
    TFormChoixImpression::DefinirListeImprimantes([](QString &ParDefaut) {
        ParDefaut = u"Bureau"_s;
        return QStringList{u"Bureau"_s};
    });
    TFormPrevisuGen prev;
    prev.SetQuickRepActif(NouveauRapport(u"Etat"_s, 2));
    prev.show();
    const QString fichier = FDossier + u"/bouton.pdf"_s;
    bool repondu = false;
    QTimer timer;
    // The click on the print button returns only once the choice form is closed, so the form has
    // to be answered from a timer running in its event loop.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *choix = qobject_cast<TFormChoixImpression *>(QApplication::activeModalWidget());
        if (!choix || repondu)
            return;
        // Set before anything else, because the timer may fire again while the form is generating
        // or closing, and the answers must be given once.
        repondu = true;
        // The form proposes the report's title as document name. The new name must reach the job's
        // title without staying on the report.
        EXPECT_EQ(choix->NomDocument(), u"Etat"_s);
        choix->SetNomDocument(u"Etat renommé"_s);
        QPrinter *printer = choix->PrintDialog()->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(fichier);
        choix->findChild<QAbstractButton *>(u"CheckBoxImprimer"_s)->setChecked(true);
        choix->findChild<QAbstractButton *>(u"XPBitBtnGenerer"_s)->click();
    });
    timer.start(5);
    prev.findChild<QToolButton *>(u"ToolButtonImprimer"_s)->click();
    EXPECT_TRUE(repondu);
    EXPECT_TRUE(Lancer(u"pdfinfo"_s, {fichier}).contains(QRegularExpression(u"Title:\\s+Etat renommé"_s)));
    EXPECT_TRUE(Lancer(u"pdftotext"_s, {fichier, u"-"_s}).contains(u"Etat p2"_s));
    // The report gets its own title back.
    EXPECT_EQ(prev.QuickRepActif()->Titre(), u"Etat"_s);
}
