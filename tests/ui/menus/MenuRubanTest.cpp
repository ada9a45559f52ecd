// The ribbon: the kept floating state, the page containers, scrolling of wide pages and the
// opening and closing of the floating ribbon.
#include "base/QELRegistre.h"
#include "base/RegistryStore.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuRuban.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Key holding the MenuFlottant value shared by all ribbons. The tests read and write it directly
// to check the stored text: "1" for floating, "0" for fixed.
const QString kCle = u"Software\\VIMEL-TURSK\\Global\\Fenetres\\FormMenuCompta"_s;

// Sends a whole press and release to one control at a point in its own coordinates. The target is
// the given control even if another widget covers it, while event filters on the application or on
// the control still run as for a real click.
void Appuyer(QWidget *Controle, QPoint Point)
{
    QMouseEvent appui(QEvent::MouseButtonPress, QPointF(Point), Controle->mapToGlobal(QPointF(Point)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Controle, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, QPointF(Point), Controle->mapToGlobal(QPointF(Point)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Controle, &relache);
}

// A window with a ribbon of one page over a grid.
struct Fenetre
{
    QWidget W;
    QVBoxLayout *Disposition = new QVBoxLayout(&W);
    TQELMenuRuban *Ruban = new TQELMenuRuban(&W);
    // Without a parent until addTab hands it to the ribbon, which then owns it.
    QWidget *Page = new QWidget;
    QTableWidget *Grille = new QTableWidget(5, 3, &W);

    Fenetre()
    {
        // Without margins the ribbon is exactly as wide as the window, which the width checks rely
        // on.
        Disposition->setContentsMargins(0, 0, 0, 0);
        Disposition->addWidget(Ruban);
        // The grid comes second, so the ribbon has index 0 in the layout; the floating tests look
        // for that place.
        Disposition->addWidget(Grille);
        Ruban->addTab(Page, u"Accueil"_s);
        // The width of 600 is just enough for the two groups of 300 in the scrolling test.
        W.resize(600, 400);
        W.show();
    }

    // Adds a group of Largeur pixels to the page container.
    TQELMenuConteneurHorizontal *AjouterGroupe(int Largeur)
    {
        // Needs a current page that received its container from the ribbon: ConteneurPage is null
        // for a page that came with its own controls.
        auto *groupe = new TQELMenuConteneurHorizontal(Ruban->ConteneurPage());
        groupe->setFixedWidth(Largeur);
        Ruban->ConteneurPage()->InsertControl(groupe);
        return groupe;
    }
};

// The floating state outlives a ribbon because it is kept in the user's registry file. Removing
// that file before and after each test makes every one start from the fixed state.
class MenuRubanTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(RegistryStore::FichierUtilisateur()); }
    void TearDown() override
    {
        // Objects given to deleteLater are not freed by a plain processEvents, so their deletion
        // is forced here, before the file is removed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(RegistryStore::FichierUtilisateur());
    }
};

} // namespace

TEST_F(MenuRubanTest, EtatPartageParTousLesRubans)
{
    Fenetre premiere;
    EXPECT_EQ(premiere.Ruban->EtatRuban(), terFixe);
    EXPECT_EQ(premiere.Ruban->VirtualImage()->ImageIndex(), TQELMenuRuban::ImageFixe);
    premiere.Ruban->BasculerEtat(true);
    // The toggle writes the state at once, so a ribbon created afterwards can read it.
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, kCle, u"MenuFlottant"_s), u"1"_s);

    // The other ribbon reads the state at its creation but still shows whole until its first change.
    Fenetre seconde;
    EXPECT_EQ(seconde.Ruban->EtatRuban(), terFlottant);
    EXPECT_EQ(seconde.Ruban->VirtualImage()->ImageIndex(), TQELMenuRuban::ImageFlottant);
    EXPECT_EQ(seconde.Ruban->parentWidget(), &seconde.W);
    EXPECT_EQ(seconde.Ruban->height(), TQELMenuRuban::HauteurPleine);

    // The toggle starts from this ribbon's own state, read as floating at its creation, so it goes
    // back to fixed and stores "0".
    seconde.Ruban->BasculerEtat(true);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, kCle, u"MenuFlottant"_s), u"0"_s);
    EXPECT_FALSE(TQELMenuRuban::LireMenuFlottant());
}

TEST_F(MenuRubanTest, ValeurIllisibleLueCommeFixe)
{
    // Only the text "1" means floating. A word, an empty text and "0" all read as fixed, so a
    // damaged value leaves the ribbon whole.
    for (const QString &texte : {u"oui"_s, u""_s, u"0"_s}) {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, kCle, u"MenuFlottant"_s, texte);
        EXPECT_FALSE(TQELMenuRuban::LireMenuFlottant()) << texte.toStdString();
    }
    QELRegistre::Ecrire(HKEY_CURRENT_USER, kCle, u"MenuFlottant"_s, u"1"_s);
    EXPECT_TRUE(TQELMenuRuban::LireMenuFlottant());
}

TEST_F(MenuRubanTest, PageSansControleRecoitSonConteneur)
{
    Fenetre f;
    // The page was added empty, so the ribbon made this container itself, numbered it 0 and let it
    // fill the page.
    TQELMenuConteneurHorizontal *conteneur = f.Ruban->ConteneurPage();
    ASSERT_NE(conteneur, nullptr);
    EXPECT_EQ(conteneur->objectName(), u"QELMenuConteneurHorizontal0"_s);
    EXPECT_EQ(conteneur->Alignement(), alClient);
    EXPECT_EQ(conteneur->geometry(), f.Page->rect());

    // A page that already has its controls keeps them.
    auto *seconde = new QWidget;
    auto *propre = new TQELMenuConteneurVertical(seconde);
    f.Ruban->addTab(seconde, u"Outils"_s);
    // ConteneurPage answers for the current page, so the second page has to be selected before the
    // check.
    f.Ruban->setCurrentIndex(1);
    EXPECT_EQ(seconde->findChildren<QWidget *>(Qt::FindDirectChildrenOnly), QList<QWidget *>{propre});
    EXPECT_EQ(f.Ruban->ConteneurPage(), nullptr);
}

TEST_F(MenuRubanTest, DefilementDesGroupesTropLarges)
{
    Fenetre f;
    f.AjouterGroupe(300);
    f.AjouterGroupe(300);
    // The groups were added after the window was shown, so the layout is worked out again. Their
    // widths add up to 300 + 300 = 600, equal to the window's width, and an exact fit needs no
    // arrows.
    f.Ruban->CalculerDisposition();
    EXPECT_EQ(f.Ruban->WidthBtn(), 600);
    EXPECT_FALSE(f.Ruban->PanelNavig()->isVisible());

    f.W.resize(400, 400);
    // Lets the layout pass the window's new size down to the ribbon before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.Ruban->PanelNavig()->isVisible());
    TQELMenuConteneurHorizontal *conteneur = f.Ruban->ConteneurPage();
    // Once the groups overflow, the container leaves the automatic alignment and takes a fixed
    // width far beyond the page, so that it can be moved sideways by its x.
    EXPECT_EQ(conteneur->Alignement(), alCustom);
    EXPECT_EQ(conteneur->width(), 2500);
    EXPECT_EQ(conteneur->height(), TQELMenuRuban::HauteurGroupes);

    // Right steps while the left is above 180 - 600: 0, -95, ..., -380, then -475 and no further.
    for (int i = 0; i < 10; ++i)
        f.Ruban->DecalerDroite();
    // Of the ten calls five move it, 95 px each. At -380 it is still above the limit of -420, so
    // one more step is taken; at -475 the other five do nothing.
    EXPECT_EQ(conteneur->x(), -475);
    for (int i = 0; i < 10; ++i)
        f.Ruban->DecalerGauche();
    // Five steps back undo the 475 px exactly, and the calls left over must not push the container
    // past the page's left edge.
    EXPECT_EQ(conteneur->x(), 0);

    // Wide enough again: the arrows go and the container fills the page.
    f.W.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.Ruban->PanelNavig()->isVisible());
    EXPECT_EQ(conteneur->Alignement(), alClient);
    EXPECT_EQ(conteneur->geometry(), f.Page->rect());
}

TEST_F(MenuRubanTest, RubanFlottantOuvertEtFerme)
{
    Fenetre f;
    QAction action(u"Ouvrir"_s);
    auto *bouton = new TQELMenuBouton(f.Ruban->ConteneurPage());
    bouton->SetAction(&action);
    f.Ruban->ConteneurPage()->InsertControl(bouton);

    f.Ruban->BasculerEtat(true);
    ASSERT_EQ(f.Ruban->EtatRuban(), terFlottant);
    // Becoming floating and being open are two things: after the toggle the ribbon is floating but
    // folded.
    EXPECT_FALSE(f.Ruban->FlottantOuvert());
    EXPECT_EQ(f.Ruban->parentWidget(), f.Ruban->OverlayPadding());
    // The folded ribbon lives in this placeholder, which takes its index in the layout and only
    // the height of the tabs, leaving the rest of the window to the grid.
    EXPECT_EQ(f.Ruban->OverlayPadding()->height(), TQELMenuRuban::HauteurOnglets);
    EXPECT_EQ(f.Disposition->indexOf(f.Ruban->OverlayPadding()), 0);

    // A press on a tab opens it over the content.
    Appuyer(f.Ruban->tabBar(), f.Ruban->tabBar()->tabRect(0).center());
    EXPECT_TRUE(f.Ruban->FlottantOuvert());
    // When open, the ribbon is a direct child of the window at full height, while the placeholder
    // keeps its place in the layout. The grid therefore does not move.
    EXPECT_EQ(f.Ruban->parentWidget(), &f.W);
    EXPECT_EQ(f.Ruban->height(), TQELMenuRuban::HauteurPleine);
    EXPECT_EQ(f.Ruban->width(), f.W.width());

    // A press on one of its buttons keeps it open; a press in the grid closes it.
    Appuyer(bouton, QPoint(2, 2));
    EXPECT_TRUE(f.Ruban->FlottantOuvert());
    // The press goes to the viewport because that is the widget of a scroll area that receives the
    // mouse.
    Appuyer(f.Grille->viewport(), QPoint(5, 5));
    EXPECT_FALSE(f.Ruban->FlottantOuvert());
    EXPECT_EQ(f.Ruban->parentWidget(), f.Ruban->OverlayPadding());
    // Closing only folds the ribbon: the pin still shows the floating state.
    EXPECT_EQ(f.Ruban->VirtualImage()->ImageIndex(), TQELMenuRuban::ImageFlottant);

    // The pin makes it fixed again, in its place in the layout.
    Appuyer(f.Ruban->VirtualImage(), QPoint(1, 1));
    EXPECT_EQ(f.Ruban->EtatRuban(), terFixe);
    EXPECT_EQ(f.Ruban->parentWidget(), &f.W);
    // The ribbon takes index 0 back from the placeholder, which is then hidden, so the order in
    // the layout is as it was at the start.
    EXPECT_EQ(f.Disposition->indexOf(f.Ruban), 0);
    EXPECT_FALSE(f.Ruban->OverlayPadding()->isVisible());
    EXPECT_EQ(f.Ruban->VirtualImage()->ImageIndex(), TQELMenuRuban::ImageFixe);
}

TEST_F(MenuRubanTest, DoubleClicSurLesOngletsBascule)
{
    Fenetre f;
    // Sends the double click alone, without the press and release a real mouse sends first. The
    // toggle is tested apart from the press that opens a floating ribbon.
    auto doubleClic = [](QWidget *Controle, QPoint Point) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(Point), Controle->mapToGlobal(QPointF(Point)),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Controle, &dbl);
    };
    doubleClic(f.Ruban->tabBar(), f.Ruban->tabBar()->tabRect(0).center());
    EXPECT_EQ(f.Ruban->EtatRuban(), terFlottant);
    EXPECT_FALSE(f.Ruban->FlottantOuvert());
    // The strip beside the tabs belongs to the ribbon itself.
    doubleClic(f.Ruban, QPoint(f.Ruban->tabBar()->width() + 20, 10));
    EXPECT_EQ(f.Ruban->EtatRuban(), terFixe);
}

TEST_F(MenuRubanTest, ParentSansDisposition)
{
    QWidget fenetre;
    fenetre.resize(500, 300);
    auto *ruban = new TQELMenuRuban(&fenetre);
    ruban->addTab(new QWidget, u"Accueil"_s);
    fenetre.show();
    ruban->BasculerEtat(true);
    // With no layout to hold it, the placeholder is positioned by hand: top left, the full width
    // of 500 and the height of the tabs.
    EXPECT_EQ(ruban->OverlayPadding()->geometry(), QRect(0, 0, 500, TQELMenuRuban::HauteurOnglets));
    EXPECT_EQ(ruban->parentWidget(), ruban->OverlayPadding());
    EXPECT_EQ(ruban->width(), 500);
    // The window is visible, so the resize event arrives during this call and the new width can be
    // checked without processEvents. Both the placeholder and the ribbon inside it must follow.
    fenetre.resize(450, 300);
    EXPECT_EQ(ruban->OverlayPadding()->width(), 450);
    EXPECT_EQ(ruban->width(), 450);
    ruban->BasculerEtat(true);
    // Fixed again, the ribbon returns to the window's top at full height, with the current width
    // of 450 and not the 500 it had at first.
    EXPECT_EQ(ruban->geometry(), QRect(0, 0, 450, TQELMenuRuban::HauteurPleine));
    EXPECT_EQ(ruban->parentWidget(), &fenetre);
}
