// Interface macros: loading, playing a form's section (edits, check boxes, buttons, a question, a
// modal dialog and a window answered), errors and skipped sections, the outside controller's control
// file, the answers print dialogs and previews read, and the base form's colour and names.
#include "base/Demarrage.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELParametre.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"
#include "ui/Interface.h"
#include "ui/macro/ActionsMacro.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/FicheMacro.h"
#include "ui/macro/LecteurMacro.h"
#include "ui/messages/QelMessageDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The tests play macros on real widgets and then read what the widgets, the report and the line
// index became. Each test writes its macro to a file and loads it, then shows a form whose object
// name matches a "#" header, or calls the reading functions directly. The player's lines, index,
// report and handlers are static and outlive a test, so the fixture resets them first and replaces
// waiting and printing with recorders. Loading has to come before the form is shown, because
// showing the form is what starts its section.
template<typename T>
T *Ajouter(QWidget *Parent, const QString &Nom)
{
    auto *controle = new T(Parent);
    // Macro lines address a control by this object name, whatever its case: the loader turns
    // "Edit1 saisir" into "EDIT1 SAISIR", which still has to reach "Edit1".
    controle->setObjectName(Nom);
    // The parent must already have a layout here, which is why each form creates its QVBoxLayout
    // before adding a control.
    Parent->layout()->addWidget(controle);
    return controle;
}

// A small dialog ended by its OK (or "Fermer") button.
class TDialogueEssai : public TFicheMacro
{
public:
    TDialogueEssai(QWidget *Parent, const QString &Nom, const QString &Bouton)
        : TFicheMacro(Parent)
    {
        setObjectName(Nom);
        new QVBoxLayout(this);
        // The edit takes the last letter of the form's name, so "FormB" holds "EditB" and "FormC"
        // holds "EditC". Each section then addresses a different control.
        Edit = Ajouter<QLineEdit>(this, u"Edit"_s + Nom.right(1));
        // accept() ends a running exec() with Accepted. On a window opened with show() it only
        // hides it, and the edit can still be read afterwards.
        connect(Ajouter<QPushButton>(this, Bouton), &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit *Edit;
};

// The main form of most tests. Its starting values are chosen so that each action leaves a visible
// trace: "X" in Edit1 tells adding text from replacing it, and the boxes that start checked show
// whether a click toggles them.
class TFormEssai : public TFicheMacro
{
public:
    TFormEssai()
    {
        setObjectName(u"FormA"_s);
        new QVBoxLayout(this);
        Edit1 = Ajouter<QLineEdit>(this, u"Edit1"_s);
        Edit1->setText(u"X"_s);
        Edit2 = Ajouter<QLineEdit>(this, u"Edit2"_s);
        // The loop walks the addresses of the three members, so each pass both fills the pointer
        // and derives its number: &Case2 gives 2, hence the name "Case2".
        for (QCheckBox **c : {&Case1, &Case2, &Case3})
            *c = Ajouter<QCheckBox>(this, u"Case%1"_s.arg(c == &Case1 ? 1 : c == &Case2 ? 2 : 3));
        Case2->setChecked(true);
        Case3->setChecked(true);
        Liste1 = Ajouter<QComboBox>(this, u"Liste1"_s);
        Liste1->addItems({u"a"_s, u"b"_s, u"c"_s});
        Onglets = Ajouter<QTabWidget>(this, u"Onglets"_s);
        for (int i = 0; i < 3; ++i)
            Onglets->addTab(new QWidget, QString::number(i));
        connect(Ajouter<QPushButton>(this, u"Bouton1"_s), &QPushButton::clicked, this, [this] {
            Reponse = QelMessageDlg::Afficher(u"Continuer ?"_s, mtConfirmation, TMsgDlgButtons{mbYes, mbNo},
                                              0, mrYes);
        });
        connect(Ajouter<QPushButton>(this, u"BoutonDialogue"_s), &QPushButton::clicked, this, [this] {
            // exec() runs a nested event loop inside the click, so the FormB section plays to its
            // end while the outer section is still on its BOUTONDIALOGUE line. The text is copied
            // before the dialog goes out of scope.
            TDialogueEssai dialogue(this, u"FormB"_s, u"OK"_s);
            ResultatDialogue = dialogue.exec();
            TexteDialogue = dialogue.Edit->text();
        });
        connect(Ajouter<QPushButton>(this, u"BoutonFenetre"_s), &QPushButton::clicked, this, [this] {
            // Allocated with the form as parent, because show() returns at once: the window has to
            // outlive this handler, and the tests read its edit after it is hidden.
            Fenetre = new TDialogueEssai(this, u"FormC"_s, u"Fermer"_s);
            Fenetre->show();
        });
    }

    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QCheckBox *Case1;
    QCheckBox *Case2;
    QCheckBox *Case3;
    QComboBox *Liste1;
    QTabWidget *Onglets;
    // -1 means the button was never clicked. It differs from the results the tests expect, mrNo
    // and QDialog::Accepted.
    int Reponse = -1;
    int ResultatDialogue = -1;
    QString TexteDialogue;
    TDialogueEssai *Fenetre = nullptr;
};

class MacroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QELParametre::ToutSupprimer();
        EtatMacro::LibererLignesMacro();
        EtatMacro::ViderCompteRendu();
        // A delay other than 0 is set so that a TIMER 0 line can be seen to work: the waits
        // recorded afterwards are 0 instead of 100.
        EtatMacro::SetDelaiMacro(100);
        QelMessageDlg::DefinirAttenteAffichageMacro([](int) {});
        // Nothing sleeps: the requested time is only recorded, then passed to SurAttente, where a
        // test can act in the middle of a run. The handler captures this fixture, so every SetUp
        // installs a new one.
        LecteurMacro::DefinirAttente([this](int ms) {
            Attentes << ms;
            if (SurAttente)
                SurAttente(ms);
        });
        // Appends the whole report as one element, so the size of Imprime is the number of reports
        // printed, not the number of lines.
        LecteurMacro::DefinirImpressionCompteRendu([this](const QString &Titre, const QStringList &Lignes) {
            TitreImprime = Titre;
            Imprime << Lignes;
        });
    }

    QString EcrireMacro(const QString &Texte)
    {
        const QString chemin = TestSupport::ProcessFolder() + u"/Essai.macro"_s;
        QFile f(chemin);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The file starts with a UTF-8 byte order mark. The loader has to drop it, or a first line
        // such as "; a comment" would no longer start with its semicolon and would be kept as an
        // instruction.
        f.write("\xEF\xBB\xBF" + Texte.toUtf8());
        // The file is flushed and closed when f is destroyed on return, so the caller can load it
        // straight away. The name is the same at each call, and the previous macro is overwritten.
        return chemin;
    }

    void Charger(const QString &Texte) { LecteurMacro::ChargerMacro(EcrireMacro(Texte)); }

    static void EcrireControle(const QByteArray &Contenu)
    {
        QFile f(LecteurMacro::FichierControleMacro());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(Contenu);
    }

    // Shows the form and waits until the macro is over.
    static void Jouer(QWidget &Form)
    {
        Form.show();
        // The limit of 5000 ms turns a macro that never ends into a failed expectation instead of
        // a blocked run. A test whose section stops with lines left to play waits for the report
        // instead.
        EXPECT_TRUE(QTest::qWaitFor([] { return !EtatMacro::MacroEnCours(); }, 5000));
    }

    QList<int> Attentes;
    std::function<void(int)> SurAttente;
    QString TitreImprime;
    QList<QStringList> Imprime;
};

TEST_F(MacroTest, LoadingNormalisesLines)
{
    // Blank lines, comments and outer spaces go. Most lines become upper case as a whole, but the
    // arguments of MESSAGE, DEBUT and LANCEPRG keep their case, since they hold text to show or a
    // path.
    Charger(u"; a comment\n"
            u"\n"
            u"  message Bonjour Madame  \n"
            u"  bouton1 cliquer\n"
            u"#formA\n"
            u"debut Début de l'Essai\n"
            u"fin\n"
            u"Edit1 saisir +abc\n"
            u"lanceprg /Chemin/Prg;Arg\n"
            u"MESSAGE "_s +
            QString(300, u'x') + u"\n"_s);
    // The last line shows where the length limit applies: of 300 "x" 254 remain after "MESSAGE ",
    // so the kept line has 262 characters and the cap is on the argument, not on the line.
    const QStringList attendu = {u"MESSAGE Bonjour Madame"_s,
                                 u"BOUTON1 CLIQUER"_s,
                                 u"#FORMA"_s,
                                 u"DEBUT Début de l'Essai"_s,
                                 u"FIN"_s,
                                 u"EDIT1 SAISIR +ABC"_s,
                                 u"LANCEPRG /Chemin/Prg;Arg"_s,
                                 u"MESSAGE "_s + QString(254, u'x')};
    EXPECT_EQ(EtatMacro::LignesMacro(), attendu);
    // Loading alone makes the macro count as running, at index 0, before any window has played a
    // line.
    EXPECT_TRUE(EtatMacro::MacroEnCours());
    EXPECT_EQ(EtatMacro::IndexMacro(), 0);
}

TEST_F(MacroTest, StartUpLoadsTheMacroNamedBySwitchOnceTheInterfaceExists)
{
    EcrireControle("STOP");
    const QString fichier = EcrireMacro(u"#FORMA\nEDIT1 SAISIR A\n"_s);
    QELParametre::Initialiser({u"/MACRO="_s + fichier, u"/NOMS"_s});
    // Start-up asks for the player before the interface is connected.
    Hooks::InitialiserLecteurMacro(QString());
    EXPECT_FALSE(EtatMacro::MacroEnCours());
    // Only from here on is the file named by /MACRO= loaded and /NOMS in effect; the request made
    // before the interface existed loaded nothing.
    InitialiserInterface();
    EXPECT_TRUE(EtatMacro::MacroEnCours());
    EXPECT_TRUE(EtatMacro::AfficherNoms());
    EXPECT_FALSE(QFile::exists(LecteurMacro::FichierControleMacro())); // an old STOP stops nothing

    // No switch, or a file that does not exist: no macro.
    for (const QStringList &arguments : {QStringList{}, QStringList{u"/MACRO=/nulle/part.macro"_s}}) {
        // The macro and the names setting of the first part are still in force on the first pass,
        // so the checks also prove that loading without a usable file drops both.
        QELParametre::Initialiser(arguments);
        LecteurMacro::ChargerMacro();
        EXPECT_FALSE(EtatMacro::MacroEnCours());
        EXPECT_FALSE(EtatMacro::AfficherNoms());
    }
}

TEST_F(MacroTest, FormPlaysItsSectionWithNestedWindows)
{
    // Each window plays from its header to its FIN, then the section that opened it goes on.
    // CONFIRMATION answers the box opened by the line before it. FORMZ never opens, so its section
    // is skipped and INCONNU reports no error.
    Charger(u"#FORMA\n"
            u"DEBUT Essai complet\n"
            u"TIMER 0\n"
            u"Edit1 SAISIR +abc\n"
            u"EDIT2 SAISIR abc\n"
            u"CASE1 CLIQUER VRAI\n"
            u"CASE2 CLIQUER\n"
            u"CASE3 CLIQUER OUI\n"
            u"LISTE1 INDEX 2\n"
            u"ONGLETS INDEX 1\n"
            u"BOUTON1 CLIQUER\n"
            u"CONFIRMATION NON\n"
            u"BOUTONDIALOGUE CLIQUER\n"
            u"#FORMB\n"
            u"DEBUT Dialogue\n"
            u"EDITB SAISIR Dans le dialogue\n"
            u"OK CLIQUER\n"
            u"FIN Fin du dialogue\n"
            u"BOUTONFENETRE CLIQUER\n"
            u"#FORMC\n"
            u"DEBUT Fenêtre\n"
            u"EDITC SAISIR Z\n"
            u"FERMER CLIQUER\n"
            u"FIN\n"
            u"MESSAGE Suite \"citée\"\n"
            u"#FORMZ\n"
            u"DEBUT jamais ouverte\n"
            u"INCONNU CLIQUER\n"
            u"FIN\n"
            u"FINCR Terminé\n"_s);
    TFormEssai form;
    Jouer(form);

    // "+abc" adds to the text already there, "X" becoming "XABC", while "abc" without the plus
    // sign replaces the content of Edit2.
    EXPECT_EQ(form.Edit1->text(), u"XABC"_s);
    EXPECT_EQ(form.Edit2->text(), u"ABC"_s);
    EXPECT_TRUE(form.Case1->isChecked());
    // CLIQUER without an argument toggles: Case2 started checked and ends unchecked. Case1 was
    // given VRAI and ends checked.
    EXPECT_FALSE(form.Case2->isChecked());
    EXPECT_TRUE(form.Case3->isChecked()); // "OUI" is no argument of CLIQUER
    EXPECT_EQ(form.Liste1->currentIndex(), 2);
    EXPECT_EQ(form.Onglets->currentIndex(), 1);
    EXPECT_EQ(form.Reponse, mrNo);
    EXPECT_EQ(form.ResultatDialogue, QDialog::Accepted);
    EXPECT_EQ(form.TexteDialogue, u"DANS LE DIALOGUE"_s);
    ASSERT_NE(form.Fenetre, nullptr);
    EXPECT_EQ(form.Fenetre->Edit->text(), u"Z"_s);
    EXPECT_FALSE(form.Fenetre->isVisible());
    EXPECT_EQ(TitreImprime, u"Compte-rendu multi-traitement"_s);
    // One report is printed, by FINCR, with the texts in the order they were played. The bare FIN
    // of FORMC adds no line, MESSAGE loses its quotes, and the text of FINCR is in upper case
    // because the loader does not preserve it.
    const QList<QStringList> attendu = {{u"Essai complet"_s, u"Dialogue"_s, u"Fin du dialogue"_s,
                                         u"Fenêtre"_s, u"Suite citée"_s, u"TERMINÉ"_s}};
    EXPECT_EQ(Imprime, attendu);
    EXPECT_TRUE(std::all_of(Attentes.begin(), Attentes.end(), [](int ms) { return ms == 0; }));
    EXPECT_TRUE(form.isVisible()); // no result: the form stays
}

TEST_F(MacroTest, ErrorsAndSkippedSections)
{
    // After an unknown control, instruction or class, play resumes at the last line. In the first
    // row EDIT1 SAISIR NON is passed over and Edit1 keeps "X", but "FINCR fin" still adds "FIN".
    // In the last row the last line fails too, so two errors are reported.
    const struct
    {
        const char16_t *Macro;
        const char16_t *Edit1;
        QStringList CompteRendu;
    } Cas[] = {
        {u"#FORMA\nTIMER 0\nINCONNU CLIQUER\nEDIT1 SAISIR NON\nFINCR fin",
         u"X",
         {u"Macro->Composant INCONNU non trouvé !"_s, u"FIN"_s}},
        {u"#FORMA\nTIMER 0\nEDIT1 TAPER Y\nEDIT1 SAISIR NON\nFINCR fin",
         u"X",
         {u"Macro->Instruction TAPER non connue !"_s, u"FIN"_s}},
        {u"#FORMA\nEXECUTER TINCONNU;x\nEDIT1 SAISIR NON\nFINCR",
         u"X",
         {u"Macro->Classe TINCONNU non enregistrée !"_s}},
        // A window's section skipped through its matching "FIN", nested blocks included.
        {u"#FORMA\nTIMER 0\n#FORMX\nDEBUT x\nDEBUT y\nFIN y\nEDIT1 SAISIR NON\nFIN x\nEDIT1 SAISIR "
         u"OUI\nFINCR",
         u"OUI",
         {}},
        // Without its "FIN", or as the last line, a foreign header skips to the end.
        {u"#FORMA\nTIMER 0\n#FORMX\nDEBUT x\nEDIT1 SAISIR NON\nFINCR", u"X", {}},
        {u"#FORMA\nTIMER 0\nEDIT1 SAISIR OUI\n#FORMX", u"OUI", {}},
        // A failing last line ends the section, its error reported once.
        {u"#FORMA\nTIMER 0\nEDIT1 SAISIR OUI\nINCONNU CLIQUER",
         u"OUI",
         {u"Macro->Composant INCONNU non trouvé !"_s}},
        {u"#FORMA\nTIMER 0\nEDIT1 TAPER Y", u"X", {u"Macro->Instruction TAPER non connue !"_s}},
        {u"#FORMA\nEXECUTER TINCONNU", u"X", {u"Macro->Classe TINCONNU non enregistrée !"_s}},
        {u"#FORMA\nTIMER 0\nINCONNU CLIQUER\nEDIT1 TAPER Y",
         u"X",
         {u"Macro->Composant INCONNU non trouvé !"_s, u"Macro->Instruction TAPER non connue !"_s}},
    };
    for (const auto &cas : Cas) {
        SCOPED_TRACE(QString::fromUtf16(cas.Macro).toStdString());
        Imprime.clear();
        // The loop does not empty the report between rows although it is compared whole, so a new
        // macro has to start with a blank one.
        Charger(QString::fromUtf16(cas.Macro));
        TFormEssai form;
        Jouer(form);
        EXPECT_EQ(form.Edit1->text(), QString::fromUtf16(cas.Edit1));
        EXPECT_EQ(EtatMacro::CompteRenduMacro(), cas.CompteRendu);
    }
}

TEST_F(MacroTest, OnlyTheNamedFormPlaysAndNeverTwiceAtOnce)
{
    Charger(u"#FORMX\nEDIT1 SAISIR NON\n"_s);
    TFormEssai form;
    form.show();
    // Gives the event loop time to start a section if it were going to. Index 0 afterwards means
    // the header is still waiting for its own window.
    QTest::qWait(50);
    EXPECT_EQ(form.Edit1->text(), u"X"_s);
    EXPECT_EQ(EtatMacro::IndexMacro(), 0);

    // A form activated while its section plays does not start it again.
    Charger(u"#FORMA\nTIMER 0\nBOUTON1 CLIQUER\nEDIT1 SAISIR +1\n"_s);
    int entrees = 0;
    // This slot is connected after the form's own, so it runs once the question has been answered
    // but while the BOUTON1 line is still being played. A second start at that point would play
    // lines twice: the button would be clicked again or "+1" added again.
    QObject::connect(form.findChild<QPushButton *>(u"Bouton1"_s), &QPushButton::clicked, &form, [&] {
        ++entrees;
        form.ExecuterMacro();
    });
    // Called directly, the section plays to its end before returning, so the checks need no wait.
    form.ExecuterMacro();
    EXPECT_EQ(entrees, 1);
    EXPECT_EQ(form.Edit1->text(), u"X1"_s);
}

// A window that was open before the line that meets its header does not play that section: the
// section is skipped as the section of a window that did not open. A window the line just showed
// plays it, even when an older window bears the same name.
TEST_F(MacroTest, WindowsAlreadyOpenDoNotPlayAnotherWindowsSection)
{
    // In the third row the window is shown by the button, but the EDIT1 line comes between that
    // and the header. The section is therefore skipped: both edits stay empty, and only "+1" is
    // applied, giving "X1".
    const struct
    {
        const char *nom;
        QString macro;
        QString attenduAncienne;
        QString attenduNouvelle;
        QString attenduEdit1;
    } cas[] = {
        {"already open",
         u"#FORMA\nTIMER 0\n#FORMC\nDEBUT c\nEDITC SAISIR NON\nFIN\nEDIT1 SAISIR OUI\nFINCR"_s, QString(),
         QString(), u"OUI"_s},
        {"shown by the line",
         u"#FORMA\nTIMER 0\nBOUTONFENETRE CLIQUER\n#FORMC\nEDITC SAISIR Z\nFERMER CLIQUER\nFIN\nEDIT1 SAISIR "
         u"OUI\nFINCR"_s,
         QString(), u"Z"_s, u"OUI"_s},
        {"shown by an earlier line",
         u"#FORMA\nTIMER 0\nBOUTONFENETRE CLIQUER\nEDIT1 SAISIR +1\n#FORMC\nDEBUT c\nEDITC SAISIR Z\nFERMER "
         u"CLIQUER\nFIN\nFINCR"_s,
         QString(), QString(), u"X1"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        TDialogueEssai ancienne(nullptr, u"FormC"_s, u"Fermer"_s);
        ancienne.show();
        // Lets the old window finish opening before any macro is loaded, so that it really counts
        // as open beforehand.
        QApplication::processEvents();
        Charger(c.macro);
        TFormEssai form;
        Jouer(form);
        EXPECT_EQ(ancienne.Edit->text(), c.attenduAncienne);
        // Fenetre stays null when the macro never clicks BOUTONFENETRE. An empty string stands in
        // for its text, which is also what an unplayed window shows.
        EXPECT_EQ(form.Fenetre ? form.Fenetre->Edit->text() : QString(), c.attenduNouvelle);
        EXPECT_EQ(form.Edit1->text(), c.attenduEdit1);
    }
}

TEST_F(MacroTest, SectionsResultEndsModalAndClosesOtherForms)
{
    // Buttons that only give their form a result: the end of the section closes it.
    const auto resultat = [](TDialogueEssai &f, const QString &bouton) {
        // Removes the connection to accept() made by the constructor. Otherwise the click itself
        // would close the dialog and the test would not show that the end of the section does it.
        QObject::disconnect(f.findChild<QPushButton *>(bouton), nullptr, &f, nullptr);
        QObject::connect(f.findChild<QPushButton *>(bouton), &QPushButton::clicked, &f,
                         [&f] { f.setResult(mrYes); });
    };
    // Both sections belong to one macro: the second window goes on from the line where the first
    // one's FIN left the index.
    Charger(u"#FORMB\nEDITB SAISIR UN\nOK CLIQUER\nFIN\n#FORMC\nFERMER CLIQUER\n"_s);
    TDialogueEssai modale(nullptr, u"FormB"_s, u"OK"_s);
    resultat(modale, u"OK"_s);
    // The section ends with a result set, so exec() returns that result, mrYes, and not Accepted.
    // A form with no result stays open, as the nested windows test checks.
    EXPECT_EQ(modale.exec(), mrYes);
    EXPECT_EQ(modale.Edit->text(), u"UN"_s);

    TDialogueEssai fenetre(nullptr, u"FormC"_s, u"Fermer"_s);
    resultat(fenetre, u"Fermer"_s);
    fenetre.show();
    EXPECT_TRUE(QTest::qWaitFor([&fenetre] { return !fenetre.isVisible(); }, 5000));
    EXPECT_FALSE(EtatMacro::MacroEnCours());
}

TEST_F(MacroTest, RegisteredClassesRun)
{
    struct TTraitement : LecteurMacro::TTraitementMacro
    {
        // The counter is held by reference because the object belongs to the player through a
        // unique_ptr, while the test reads the count after the run.
        explicit TTraitement(int &Compte)
            : FCompte(Compte)
        {}
        void Executer() override { ++FCompte; }
        int &FCompte;
    };
    int compte = 0;
    // The name is registered in mixed case but reaches the player in upper case, so the lookup
    // must ignore case. In the first EXECUTER line the name also has to be cut at the semicolon
    // and trimmed.
    LecteurMacro::EnregistrerClasseMacro(u"TTraitementEssai"_s,
                                         [&compte] { return std::make_unique<TTraitement>(compte); });
    Charger(u"#FORMA\nEXECUTER TTRAITEMENTESSAI ; argument\nEXECUTER TTraitementEssai\n"_s);
    TFormEssai form;
    Jouer(form);
    EXPECT_EQ(compte, 2);
    EXPECT_TRUE(EtatMacro::CompteRenduMacro().isEmpty());
}

TEST_F(MacroTest, ControlFileStopsAndPauses)
{
    enum TForme { Fichier, Lien, AutreProprietaire };
    const QString cible = TestSupport::ProcessFolder() + u"/cible"_s;
    const struct
    {
        const char *Nom;
        QByteArray Contenu;
        QByteArray ApresPause; // written at the first wait of a paused macro
        TForme Forme;
        bool Arrete;
    } Cas[] = {
        {"stop", "STOP\r\n", {}, Fichier, true},
        {"pause then play", "PAUSE", "LECTURE", Fichier, false},
        {"stop while paused", "PAUSE", "STOP", Fichier, true},
        {"link ignored", "STOP", {}, Lien, false},
        {"another user's file ignored", "STOP", {}, AutreProprietaire, false},
    };
    for (const auto &cas : Cas) {
        SCOPED_TRACE(cas.Nom);
        // The macro is loaded before the control file is written, since a command left over from
        // before is discarded at start-up.
        Charger(u"#FORMA\nTIMER 0\nEDIT1 SAISIR OUI\nFINCR fin\n"_s);
        const QString controle = LecteurMacro::FichierControleMacro();
        if (cas.Forme == Lien) {
            QFile::remove(cible);
            QFile f(cible);
            f.open(QIODevice::WriteOnly);
            f.write(cas.Contenu);
            f.close();
            // Creates the link under the control file's name, pointing to a file that does hold
            // STOP. The target is closed first so that its content is on disk, and the macro must
            // play on regardless.
            QFile::link(cible, controle);
        } else {
            EcrireControle(cas.Contenu);
            if (cas.Forme == AutreProprietaire &&
                ::chown(QFile::encodeName(controle).constData(), 65534, 65534) != 0)
                continue; // only the superuser can give a file away
        }
        Attentes.clear();
        // A paused macro waits in steps of 500 ms. The first such wait replaces PAUSE with the
        // next command, so LECTURE lets the section go on to EDIT1 and STOP ends it with Edit1
        // still at "X".
        SurAttente = [&cas](int ms) {
            if (ms == 500)
                EcrireControle(cas.ApresPause);
        };
        TFormEssai form;
        Jouer(form);
        EXPECT_EQ(form.Edit1->text(), cas.Arrete ? u"X"_s : u"OUI"_s);
        EXPECT_EQ(EtatMacro::CompteRenduMacro().contains(u"Traitement stoppé par l'utilisateur"_s),
                  cas.Arrete);
        EXPECT_EQ(Attentes.contains(500), !cas.ApresPause.isEmpty());
        // A STOP that is obeyed also removes the control file. A file that was ignored, or that
        // holds LECTURE, is left in place.
        EXPECT_EQ(QFile::exists(controle), !cas.Arrete);
        // Clears the name for the next row, where creating a link would fail if it were still
        // taken. Removing a link leaves its target alone.
        QFile::remove(controle);
    }
}

// Records the keys it receives.
class TSaisieTouches : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QList<std::pair<int, QString>> Touches;

protected:
    // The base class is not called, so keys are recorded without changing the text of the edit.
    void keyPressEvent(QKeyEvent *Event) override { Touches.append({Event->key(), Event->text()}); }
};

TEST_F(MacroTest, KeysFocusIndexesAndOtherControls)
{
    TFicheMacro form;
    form.setObjectName(u"FormA"_s);
    new QVBoxLayout(&form);
    auto *saisie = Ajouter<TSaisieTouches>(&form, u"Saisie"_s);
    auto *liste = Ajouter<QListWidget>(&form, u"Liste"_s);
    liste->addItems({u"un"_s, u"deux"_s});
    auto *coches = Ajouter<QListWidget>(&form, u"Coches"_s);
    coches->addItems({u"un"_s, u"deux"_s});
    for (int i = 0; i < coches->count(); ++i) {
        coches->item(i)->setFlags(coches->item(i)->flags() | Qt::ItemIsUserCheckable);
        coches->item(i)->setCheckState(Qt::Unchecked);
    }
    // CLIQUER on a checkable list acts on the current row, so the second item is made current and
    // is the one expected to be ticked.
    coches->setCurrentRow(1);
    auto *groupe = new QButtonGroup(&form);
    groupe->setObjectName(u"Groupe"_s);
    // The buttons are added without an id, and Qt then assigns negative ones. That is why the
    // check below compares with the id of the button at position 1 and not with 1.
    for (int i = 0; i < 3; ++i)
        groupe->addButton(Ajouter<QRadioButton>(&form, u"Radio%1"_s.arg(i)));
    auto *barre = Ajouter<QTabBar>(&form, u"Barre"_s);
    for (int i = 0; i < 3; ++i)
        barre->addTab(QString::number(i));
    auto *action = new QAction(u"Ouvrir"_s, &form);
    action->setObjectName(u"ActionOuvrir"_s);
    int declenchee = 0;
    QObject::connect(action, &QAction::triggered, &form, [&declenchee] { ++declenchee; });

    // XY and F13 are not known keys, and TOUCHE has no effect on an action. These lines are passed
    // over without an error, since the ones after them still play.
    Charger(u"#FORMA\nTIMER 0\n"
            u"SAISIE TOUCHE BAS\nSAISIE TOUCHE F5\nSAISIE TOUCHE ESPACE\nSAISIE TOUCHE ENTRER\n"
            u"SAISIE TOUCHE q\nSAISIE TOUCHE XY\nSAISIE TOUCHE F13\nACTIONOUVRIR TOUCHE BAS\n"
            u"LISTE FOCALISER\nGROUPE INDEX 1\nBARRE INDEX 2\nCOCHES CLIQUER\nACTIONOUVRIR CLIQUER\n"
            u"BARRE INDEX deux\nGROUPE INDEX 2\n"_s);
    form.show();
    // The section stops on an error with a line left to play, so the report is awaited here and
    // not the end of the macro.
    ASSERT_TRUE(QTest::qWaitFor([] { return !EtatMacro::CompteRenduMacro().isEmpty(); }, 5000));

    const QList<std::pair<int, QString>> touches = {{Qt::Key_Down, {}},
                                                    {Qt::Key_F5, {}},
                                                    {Qt::Key_Space, u" "_s},
                                                    {Qt::Key_Return, u"\r"_s},
                                                    {Qt::Key_Q, u"Q"_s}};
    EXPECT_EQ(saisie->Touches, touches);
    // The list had no current row; giving it the focus selects the first one.
    EXPECT_EQ(liste->currentRow(), 0);
    EXPECT_EQ(groupe->checkedId(), groupe->id(groupe->buttons().at(1)));
    EXPECT_EQ(barre->currentIndex(), 2);
    EXPECT_EQ(coches->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(declenchee, 1);
    // An index that is not a number ends the section; the error reaches the report.
    EXPECT_EQ(EtatMacro::CompteRenduMacro(), QStringList{u"'DEUX' n'est pas une valeur entière valide"_s});
    // The index has already moved past the failing line. Unlike an unknown control, a conversion
    // error does not go on to the last line, so GROUPE INDEX 2 is not played.
    EXPECT_EQ(EtatMacro::LigneMacroEnCours(), u"GROUPE INDEX 2"_s);
    EXPECT_FALSE(groupe->buttons().at(2)->isChecked());
}

TEST_F(MacroTest, LaterControlsRegisterTheirOwnActions)
{
    // A control of a later kind (here a label standing for a currency edit) plugs its input in.
    ActionsMacro::EnregistrerAction(amSaisir, QLabel::staticMetaObject, [](QObject *c, const QString &a) {
        static_cast<QLabel *>(c)->setText(u"montant "_s + a);
    });
    QLabel etiquette;
    ActionsMacro::Appliquer(&etiquette, amSaisir, u"12,50"_s);
    EXPECT_EQ(etiquette.text(), u"montant 12,50"_s);
    // A subclass takes the handler of its closest registered class.
    QLineEdit edit;
    // Registered for QWidget, a more distant ancestor than QLineEdit, and with a handler that does
    // nothing. Were it chosen, the edit would stay empty.
    ActionsMacro::EnregistrerAction(amSaisir, QWidget::staticMetaObject, [](QObject *, const QString &) {});
    ActionsMacro::Appliquer(&edit, amSaisir, u"ABC"_s);
    EXPECT_EQ(edit.text(), u"ABC"_s);
}

TEST_F(MacroTest, PrintDialogsAndPreviewsReadTheirLines)
{
    Charger(u"IMPRIMERPDF /tmp/Dossier/Etat.pdf ; suite\nIMPRIMANTE AUCUNE;3\nIMPRIMANTE AUCUNE;TROIS\n"_s);
    QString texte = u"ancien"_s;
    // The current line is IMPRIMERPDF, so asking for IMPRIMANTE fails: the text is emptied, not
    // left at its old value, and the index does not move.
    EXPECT_FALSE(LecteurMacro::LireCommandeMacro(u"IMPRIMANTE"_s, texte));
    EXPECT_TRUE(texte.isEmpty());
    EXPECT_EQ(EtatMacro::IndexMacro(), 0);
    // A match returns the argument up to the semicolon, trimmed and with the path's case kept, and
    // moves to the next line.
    EXPECT_TRUE(LecteurMacro::LireCommandeMacro(u"IMPRIMERPDF"_s, texte));
    EXPECT_EQ(texte, u"/tmp/Dossier/Etat.pdf"_s);

    QPrintDialog dialogue;
    // Reads "AUCUNE;3" from the line, sets 3 copies on the dialog's printer and moves the index
    // from 1 to 2.
    EXPECT_TRUE(LecteurMacro::ExecuterDialogueImpression(&dialogue));
    EXPECT_EQ(dialogue.printer()->copyCount(), 3);
    EXPECT_EQ(EtatMacro::IndexMacro(), 2);
    // "TROIS" is not a number. The exception reaches the caller and the line is not consumed, so
    // the index is still 2.
    EXPECT_THROW(LecteurMacro::ExecuterDialogueImpression(&dialogue), EConvertError);
    EXPECT_EQ(EtatMacro::IndexMacro(), 2);
}

TEST_F(MacroTest, ProgramsStartWithTheirPathsCase)
{
    const QString dossier = TestSupport::ProcessFolder() + u"/Programmes"_s;
    QDir().mkpath(dossier);
    const QString programme = dossier + u"/Ecrire.sh"_s;
    const QString sortie = dossier + u"/Sortie.txt"_s;
    QFile f(programme);
    f.open(QIODevice::WriteOnly);
    // The script writes its first argument to the file named by the second, with no line end, so
    // the content can be compared exactly.
    f.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$2\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // What follows the semicolon is split at the space into two arguments, "Bonjour" and the
    // output path. Both paths contain lower-case letters and would not be found if the line were
    // put in upper case.
    Charger(u"#FORMA\nLANCEPRG "_s + programme + u";Bonjour "_s + sortie + u"\n"_s);
    TFormEssai form;
    Jouer(form);
    // The program runs on its own after the macro has ended, so its output is awaited separately.
    // The size of a missing file is 0, which keeps the wait going until something is written.
    ASSERT_TRUE(QTest::qWaitFor([&sortie] { return QFile(sortie).size() > 0; }, 5000));
    QFile resultat(sortie);
    resultat.open(QIODevice::ReadOnly);
    EXPECT_EQ(resultat.readAll(), "Bonjour");
}

TEST_F(MacroTest, SqlLinesRunOnTheNamedBase)
{
    const QString fichier = TestSupport::ProcessFolder() + u"/essai.db"_s;
    const std::unique_ptr<TQELDataBase> base(
        QELBdd::CreerConnexion(fichier, u"Essai"_s, true, QString(), CheminEssai("COMMON_DIR") + u"/base"_s,
                               u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s, QString()));
    QELBdd::ExecuterSQL(u"Essai"_s, u"CREATE TABLE T (A VARCHAR(20))"_s);
    // The lines are put in upper case, so the base opened as "Essai" must be found whatever the
    // case, and the value stored is 'X'.
    Charger(u"#FORMA\nSQL Essai INSERT INTO T (A) VALUES ('x')\nSQL Absente INSERT INTO T (A) VALUES ('y')\n"
            u"EDIT1 SAISIR NON\n"_s);
    TFormEssai form;
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return !EtatMacro::CompteRenduMacro().isEmpty(); }, 5000));
    // Statements keep the case of the line: upper.
    EXPECT_EQ(QELBdd::CompterNbEnregRequete(u"Essai"_s, u"SELECT A FROM T WHERE A = 'X'"_s), 1);
    // A base that is not open ends the section; the error reaches the report.
    EXPECT_EQ(QELBdd::CompterNbEnregTable(u"Essai"_s, u"T"_s), 1);
    EXPECT_EQ(EtatMacro::CompteRenduMacro().size(), 1);
    // An exception ends the section at once: the EDIT1 line is not played, although it is the last
    // one.
    EXPECT_EQ(form.Edit1->text(), u"X"_s);
}

TEST_F(MacroTest, ForcedColourPaintsFormPanelsAndGroupBoxes)
{
    for (const bool couleur : {false, true}) {
        SCOPED_TRACE(couleur);
        // 255 is pure red because the lowest byte of the colour holds the red part. The pass
        // without the switch checks that nothing is painted by default.
        QELParametre::Initialiser(couleur ? QStringList{u"/COULEUR=255"_s} : QStringList{});
        InitialiserDemarrage();
        TFicheMacro form;
        new QVBoxLayout(&form);
        auto *panneau = Ajouter<QFrame>(&form, u"Panneau"_s);
        auto *groupe = Ajouter<QGroupBox>(&form, u"Groupe"_s);
        // The label gets no background of its own, so the colour of the group box shows behind the
        // text.
        auto *etiquette = new QLabel(u"texte"_s, groupe);
        auto *haut = Ajouter<QTabWidget>(&form, u"Haut"_s);
        auto *bas = Ajouter<QTabWidget>(&form, u"Bas"_s);
        bas->setTabPosition(QTabWidget::South);
        TFicheMacro autre; // a form with its own colour keeps it
        QPalette palette = autre.palette();
        palette.setColor(QPalette::Window, Qt::green);
        autre.setPalette(palette);
        form.show();
        autre.show();

        const QColor rouge(255, 0, 0);
        EXPECT_EQ(form.palette().color(QPalette::Window) == rouge, couleur);
        EXPECT_EQ(autre.palette().color(QPalette::Window), QColor(Qt::green));
        for (QWidget *w : {static_cast<QWidget *>(panneau), static_cast<QWidget *>(groupe)}) {
            EXPECT_EQ(w->autoFillBackground(), couleur);
            EXPECT_EQ(w->palette().color(QPalette::Window) == rouge, couleur);
        }
        EXPECT_FALSE(etiquette->autoFillBackground());
        // Document mode follows the forced colour only for tabs at the top. The widget with its
        // tabs at the bottom keeps its normal frame.
        EXPECT_EQ(haut->documentMode(), couleur);
        EXPECT_FALSE(bas->documentMode());
    }
}

TEST_F(MacroTest, NamesShownForSupportStaff)
{
    QELParametre::Initialiser({u"/NOMS"_s});
    // A macro of another window is running: the box answers itself and goes to the report.
    Charger(u"#AUTRE\n"_s);
    TFicheMacro form;
    form.setObjectName(u"FormNoms"_s);
    new QVBoxLayout(&form);
    auto *edit = Ajouter<QLineEdit>(&form, u"Edit1"_s);
    edit->setToolTip(u"ancienne bulle"_s);
    auto *anonyme = Ajouter<QLabel>(&form, QString());
    auto *action = new QAction(u"Fichier"_s, &form);
    action->setObjectName(u"ActionFichier"_s);
    form.show();

    // The object name replaces the tooltip the control already had. A control without a name gets
    // none, and an action shows its name in brackets after its text.
    EXPECT_EQ(edit->toolTip(), u"Edit1"_s);
    EXPECT_TRUE(anonyme->toolTip().isEmpty());
    EXPECT_EQ(action->text(), u"Fichier (ActionFichier)"_s);

    // Emptied first, so that the name found afterwards can only come from the key press.
    QApplication::clipboard()->clear();
    // The key goes to the edit and not to the form, as when a user presses it while typing. It is
    // the form's name that is reported and copied.
    QTest::keyClick(edit, Qt::Key_F10);
    EXPECT_EQ(EtatMacro::CompteRenduMacro(), QStringList{u"FormNoms"_s});
    EXPECT_EQ(QApplication::clipboard()->text(), u"FormNoms"_s);
}

} // namespace
