// The declaration windows' base form: state, bounds, control sizes and check marks kept per window
// class, the one-shot treatment, the shortcut controls and Tab out of an editable grid.
#include "ui/forms/FicheQel.h"
#include "base/RegistreIni.h"
#include "base/RegistryStore.h"
#include "ui/grids/QELLiveGrid.h"
#include "ui/windows/QelMultiEcrans.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace {

// One control for each kind of remembered value: the panel for its size, the check box for its
// mark. The tests find the values under the section "TFicheEssai", the class name, and not under
// the object name "FicheEssai".
class TFicheEssai : public TFicheQel
{
    Q_OBJECT

public:
    TFicheEssai()
    {
        setObjectName(u"FicheEssai"_s);
        resize(400, 300);
        Panneau = new QFrame(this);
        // The object names are part of the stored keys ("PanelTree:Width", "CheckBoxVoir"), so
        // renaming a control here breaks the lookups below.
        Panneau->setObjectName(u"PanelTree"_s);
        Panneau->setGeometry(10, 10, 120, 80);
        Coche = new QCheckBox(u"Voir"_s, this);
        Coche->setObjectName(u"CheckBoxVoir"_s);
        Coche->move(10, 100);
        ListeComposantSavDim.push_back(Panneau);
        ListeComposantSavChecked.push_back(Coche);
    }
    QFrame *Panneau;
    QCheckBox *Coche;
};

// A form that cannot be resized, used to check that such a window stores nothing.
class TFicheFixe : public TFicheQel
{
    Q_OBJECT

public:
    TFicheFixe() { setFixedSize(200, 100); }
};

// Opens the settings under the root key the forms use, so a test can seed values before a form is
// shown or read back what it left.
TRegistreIni Reglages()
{
    return TRegistreIni(TFicheQel::CleFenetres);
}

class FicheQelTest : public ::testing::Test
{
protected:
    // Without this a place stored by one test would move the windows of the next.
    void SetUp() override { QFile::remove(RegistryStore::FichierUtilisateur()); }
    void TearDown() override { QFile::remove(RegistryStore::FichierUtilisateur()); }
};

// Delivers the key synchronously and straight to the target, whatever has the focus, so its effect
// can be checked on the next line.
void Touche(QWidget *Cible, int Touche, Qt::KeyboardModifiers Mod = Qt::NoModifier)
{
    QKeyEvent appui(QEvent::KeyPress, Touche, Mod);
    QApplication::sendEvent(Cible, &appui);
}

} // namespace

TEST_F(FicheQelTest, StateBoundsSizesAndMarksComeBackForTheSameClass)
{
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The first form is hidden and destroyed before anything is checked, so what the second
        // one shows can come from the store alone.
        TFicheEssai f;
        f.show();
        f.move(ecran.left() + 30, ecran.top() + 40);
        // The new sizes differ from the designed 400x300 and 120x80, so a default cannot pass for
        // a restored value.
        f.resize(420, 310);
        f.Panneau->resize(150, 90);
        f.Coche->setChecked(true);
        f.hide();
    }
    const TRegistreIni reg = Reglages();
    // The form's own values have bare keys, a control's size is prefixed by its name, and a check
    // mark is stored under the name itself. The defaults 0 and false make a missing key fail.
    EXPECT_EQ(reg.ReadInteger(u"TFicheEssai"_s, u"Width"_s, 0), 420);
    EXPECT_EQ(reg.ReadInteger(u"TFicheEssai"_s, u"PanelTree:Width"_s, 0), 150);
    EXPECT_TRUE(reg.ReadBool(u"TFicheEssai"_s, u"CheckBoxVoir"_s, false));

    TFicheEssai g;
    g.show();
    EXPECT_EQ(g.size(), QSize(420, 310));
    EXPECT_EQ(g.pos(), QPoint(ecran.left() + 30, ecran.top() + 40));
    EXPECT_EQ(g.Panneau->size(), QSize(150, 90));
    EXPECT_TRUE(g.Coche->isChecked());
}

TEST_F(FicheQelTest, AStoredPlaceOffEveryMonitorCentresAndStaleControlsAreForgotten)
{
    TRegistreIni reg = Reglages();
    reg.WriteInteger(u"TFicheEssai"_s, u"Left"_s, 50000);
    reg.WriteInteger(u"TFicheEssai"_s, u"Top"_s, 50000);
    // The stored size is plausible by itself, yet it is dropped together with the unreachable
    // place.
    reg.WriteInteger(u"TFicheEssai"_s, u"Width"_s, 500);
    reg.WriteInteger(u"TFicheEssai"_s, u"Height"_s, 400);
    reg.WriteInteger(u"TFicheEssai"_s, u"PanneauDisparu:Width"_s, 80);

    TFicheEssai f;
    f.show();
    const QRect ecran = f.screen()->geometry();
    EXPECT_EQ(f.size(), QSize(400, 300)) << "the designed size stays";
    // The tolerance absorbs the rounding of centres to whole pixels.
    EXPECT_NEAR(f.frameGeometry().center().x(), ecran.center().x(), 2);
    // Showing the form deletes the key of a control it does not have, while the form's own Width
    // stays stored.
    EXPECT_FALSE(Reglages().ValueExists(u"TFicheEssai"_s, u"PanneauDisparu:Width"_s));
    EXPECT_TRUE(Reglages().ValueExists(u"TFicheEssai"_s, u"Width"_s));
}

TEST(RamenerDansZone, AWindowEndsWholeInsideTheScreen)
{
    const QRect ecran(0, 0, 1366, 768);
    // A window is first cut to the screen's size, then shifted inside. For {900, 500, 800, 600}
    // the right edge 1700 passes 1366, so x becomes 1366 - 800 = 566, and y becomes 768 - 600 =
    // 168.
    const struct
    {
        QRect Fenetre;
        QRect Attendu;
    } cas[] = {
        {{100, 50, 800, 600}, {100, 50, 800, 600}},    // already inside
        {{-364, 20, 1537, 1173}, {0, 0, 1366, 768}},   // larger than the screen, left of it
        {{900, 500, 800, 600}, {566, 168, 800, 600}},  // hanging over the bottom-right corner
        {{-50, -40, 300, 200}, {0, 0, 300, 200}},      // over the top-left corner
        {{1200, 100, 300, 1000}, {1066, 0, 300, 768}}, // too tall, over the right edge
    };
    for (const auto &c : cas)
        EXPECT_EQ(RamenerDansZone(c.Fenetre, ecran), c.Attendu) << c.Fenetre.x() << "," << c.Fenetre.y();
    // The left edge 900 lies before this screen's origin and moves to 1366; the bottom 500 + 600 =
    // 1100 passes 1080, so y becomes 480.
    EXPECT_EQ(RamenerDansZone(QRect(900, 500, 800, 600), QRect(1366, 0, 1920, 1080)),
              QRect(1366, 480, 800, 600))
        << "a second screen's origin is kept";
}

TEST_F(FicheQelTest, AStoredPlaceHangingOffTheScreenIsPulledBackWhole)
{
    const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
    TRegistreIni reg = Reglages();
    // Part of this window still meets the screen, so it is clipped and moved instead of being
    // centred at its designed size.
    reg.WriteInteger(u"TFicheEssai"_s, u"Left"_s, ecran.left() - 364);
    reg.WriteInteger(u"TFicheEssai"_s, u"Top"_s, ecran.top() + 10);
    reg.WriteInteger(u"TFicheEssai"_s, u"Width"_s, ecran.width() + 200);
    reg.WriteInteger(u"TFicheEssai"_s, u"Height"_s, ecran.height() + 300);

    TFicheEssai f;
    f.show();
    // The frame is compared, not the client area, so a title bar or border left outside would
    // fail.
    EXPECT_TRUE(ecran.contains(f.frameGeometry())) << "the window lies whole on the screen";
    EXPECT_EQ(f.frameGeometry().size(), ecran.size());
}

TEST_F(FicheQelTest, MinimisedFixedOrUnsavedFormsWriteNothing)
{
    {
        TFicheFixe fixe;
        fixe.show();
        fixe.hide();
    }
    {
        TFicheEssai sansReglages;
        // Set before showing, so that neither the place nor the controls are saved on hiding.
        sansReglages.SetSauverComposant(false);
        sansReglages.show();
        sansReglages.hide();
    }
    {
        TFicheEssai reduite;
        reduite.show();
        reduite.setWindowState(Qt::WindowMinimized);
        reduite.hide();
    }
    // Whole sections must be empty: a single stored size or check mark would fail. The last two
    // forms share a class, so either one writing is caught.
    EXPECT_TRUE(Reglages().ReadSection(u"TFicheFixe"_s).isEmpty());
    EXPECT_TRUE(Reglages().ReadSection(u"TFicheEssai"_s).isEmpty());
}

TEST_F(FicheQelTest, TheTreatmentAfterShowingRunsOnce)
{
    TFicheEssai f;
    int appels = 0;
    f.TraitementApresAffichage = [&](TFicheQel *Form) {
        EXPECT_EQ(Form, &f);
        ++appels;
    };
    f.show();
    f.hide();
    f.show();
    // No events are processed before the count is read, so the treatment has to run during show()
    // itself.
    EXPECT_EQ(appels, 1);
}

TEST_F(FicheQelTest, ShortcutControlsWaitForCtrlAndTheirKey)
{
    for (const bool distante : {false, true}) {
        // The key is a static setting shared by the forms, so it is chosen before the form is
        // built. F2 must be ignored when distante is true, F12 when it is false.
        TFicheQel::InitialiserToucheCtrlF2(distante);
        TFicheEssai f;
        auto *saisie = new QLineEdit(&f);
        // Listed before show(), after which the field is found disabled.
        f.ListeComposantCtlrF2.push_back(saisie);
        f.show();
        EXPECT_FALSE(saisie->isEnabled());
        Touche(&f, distante ? Qt::Key_F2 : Qt::Key_F12, Qt::ControlModifier);
        EXPECT_FALSE(saisie->isEnabled()) << "the other key does nothing";
        Touche(&f, TFicheQel::ToucheCtrlF2());
        EXPECT_FALSE(saisie->isEnabled()) << "Ctrl is needed";
        Touche(&f, TFicheQel::ToucheCtrlF2(), Qt::ControlModifier);
        EXPECT_TRUE(saisie->isEnabled());
    }
    // Puts the shared key back for the tests that follow.
    TFicheQel::InitialiserToucheCtrlF2(false);
}

TEST_F(FicheQelTest, TabLeavesAnEditableGridOnlyFromItsLastCell)
{
    TFicheEssai f;
    auto *grille = new TQELLiveGrid(&f);
    grille->SetColCount(2);
    grille->SetRowCount(3);
    // Row 0 is a title row, so the data cells are rows 1 and 2 and the last one is (2, 1).
    grille->SetFixedRows(1);
    grille->SetFixedCols(0);
    auto *apres = new QLineEdit(&f);
    QWidget::setTabOrder(grille, apres);
    f.show();
    // A widget has the focus only in the active window; without this the last check could not
    // hold.
    QApplication::setActiveWindow(&f);
    grille->setFocus();
    grille->setCurrentIndex(grille->model()->index(1, 0));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grille, &tab);
    EXPECT_EQ(grille->currentIndex().row(), 1);
    EXPECT_EQ(grille->currentIndex().column(), 1);

    grille->setCurrentIndex(grille->model()->index(2, 1));
    // Stops here if the cell is not the last, since the next Tab would then prove nothing.
    ASSERT_TRUE(grille->EstDerniereCell());
    QKeyEvent dernier(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(grille, &dernier);
    EXPECT_EQ(grille->currentIndex().row(), 1) << "back to the first data row";
    EXPECT_EQ(grille->currentIndex().column(), 0);
    EXPECT_TRUE(apres->hasFocus());
}

#include "FicheQelTest.moc"
