// The ribbon's command button: the split button's zones, the press that closes its menu, and the
// names given to the controls made at run time.
#include "base/theme/DataModuleTheme.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one left-button event at Point, in the control's own coordinates, and hands it straight
// to Controle. A release carries no held button, because the held buttons describe the state after
// the event. sendEvent is synchronous, so the checks can follow at once, and it picks no target
// itself: an open popup or a mouse grab does not redirect the event.
void Envoyer(QWidget *Controle, QEvent::Type Type, QPoint Point)
{
    QMouseEvent evenement(Type, QPointF(Point), Controle->mapToGlobal(QPointF(Point)), Qt::LeftButton,
                          Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Controle, &evenement);
}

void Cliquer(QWidget *Controle, QPoint Point)
{
    Envoyer(Controle, QEvent::MouseButtonPress, Point);
    Envoyer(Controle, QEvent::MouseButtonRelease, Point);
}

// Fixture of one button in a shown window, with a menu and an action whose runs are counted in
// Executions. Fenetre is declared before B because B's initialiser takes its address as parent,
// and the window then deletes the button. The counting lambda holds this, so the fixture has to
// stay at one address.
struct Bouton
{
    QWidget Fenetre;
    QMenu Menu;
    QAction Action;
    TQELMenuBouton *B = new TQELMenuBouton(&Fenetre);
    int Executions = 0;

    Bouton(TButtonStyle Style, bool ActionDeZone)
    {
        Menu.addAction(u"Choix"_s);
        Action.setText(u"Ouvrir"_s);
        QObject::connect(&Action, &QAction::triggered, [this] { ++Executions; });
        B->SetAction(&Action);
        B->SetStyle(Style);
        B->SetDropDownMenu(&Menu);
        B->SetActionDeZone(ActionDeZone);
        // The tests' y values count on this height of 90: y = 80 lies 10 px above the bottom edge.
        B->setGeometry(0, 0, 80, 90);
        Fenetre.resize(200, 200);
        // The window has to be visible, since Qt grabs the mouse only for a visible widget and the
        // tests read isVisible.
        Fenetre.show();
    }
};

} // namespace

TEST(MenuBouton, ClicSelonLaZoneEtLeStyle)
{
    struct Cas
    {
        const char *Nom;
        TButtonStyle Style;
        bool ActionDeZone;
        int Y;
        int Executions;
        bool MenuOuvert;
    };
    // With zones on a split button, y = 80 opens the menu without running the action, while y =
    // 75, exactly 15 px above the bottom, still runs it. Without zones a split button does both
    // from one click. Zones on a plain push button give neither.
    const Cas cas[] = {
        {"zone basse (10 px du bas)", bsSplitButton, true, 80, 0, true},
        {"milieu", bsSplitButton, true, 45, 1, false},
        {"limite haute de la zone basse", bsSplitButton, true, 75, 1, false},
        {"scindé sans zones", bsSplitButton, false, 45, 1, true},
        {"zones sans bouton scindé", bsPushButton, true, 45, 0, false},
        {"bouton simple", bsPushButton, false, 80, 1, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        // A new fixture for each case starts the run count and the opening tick from zero.
        Bouton b(c.Style, c.ActionDeZone);
        Cliquer(b.B, QPoint(40, c.Y));
        EXPECT_EQ(b.Executions, c.Executions);
        EXPECT_EQ(b.Menu.isVisible(), c.MenuOuvert);
        // The tick doubles as a mark that the menu was opened: it stays 0 when a click only runs
        // the action.
        EXPECT_EQ(b.B->TickOuvertureMenu() != 0, c.MenuOuvert);
        // Closes a popup still open before its fixture goes and the next case builds its own.
        b.Menu.hide();
    }
}

TEST(MenuBouton, OnClickPasseAvantLAction)
{
    Bouton b(bsPushButton, false);
    int clics = 0;
    // A handler in OnClick takes the action's place: the click counts one in clics and leaves
    // Executions at 0.
    b.B->OnClick = [&clics] { ++clics; };
    Cliquer(b.B, QPoint(40, 45));
    EXPECT_EQ(clics, 1);
    EXPECT_EQ(b.Executions, 0);
}

TEST(MenuBouton, UnAppuiJusteApresLOuvertureDuMenuRelacheLaSouris)
{
    Bouton b(bsSplitButton, true);
    // y = 80 is in the low zone, so this click opens the menu and records the tick that the next
    // press is measured against.
    Cliquer(b.B, QPoint(40, 80));
    ASSERT_TRUE(b.Menu.isVisible());
    b.Menu.hide();
    // Events sent by hand bring no grab with them, so it is taken explicitly. The ASSERT proves it
    // is held, otherwise the check after the press would pass for nothing.
    b.B->grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), b.B);
    // This press follows the opening with no wait, so the button lets go of the mouse, although y
    // = 45 is in the zone that runs the action.
    Envoyer(b.B, QEvent::MouseButtonPress, QPoint(40, 45));
    EXPECT_NE(QWidget::mouseGrabber(), b.B);
    Envoyer(b.B, QEvent::MouseButtonRelease, QPoint(40, 45));
}

TEST(MenuBouton, AppuiLongtempsApresLOuvertureGardeLaSouris)
{
    // No menu is opened here, so the tick is still 0 and the press counts as far from any opening.
    Bouton b(bsPushButton, false);
    b.B->grabMouse();
    Envoyer(b.B, QEvent::MouseButtonPress, QPoint(40, 45));
    EXPECT_EQ(QWidget::mouseGrabber(), b.B);
    // The mouse grabber is shared by the whole application; without this release the grab would
    // reach past the end of the test.
    b.B->releaseMouse();
}

TEST(MenuBouton, ZoneSurvolee)
{
    Bouton b(bsSplitButton, true);
    // Pins the limit to the pixel: with a height of 90, y = 75 is still the upper zone and y = 76
    // the first row of the lower one.
    for (const auto &[y, bas] : {std::pair{75, false}, std::pair{76, true}}) {
        Envoyer(b.B, QEvent::MouseMove, QPoint(40, y));
        EXPECT_EQ(b.B->SurBoutonBas(), bas) << y;
        EXPECT_EQ(b.B->SurBoutonHaut(), !bas) << y;
    }
}

TEST(MenuUtil, NomsLibres)
{
    QWidget fenetre;
    // The ActionQELBouton prefix gives way to QELMenuBouton and the rest of the name is kept. No
    // number is added while the name is free.
    EXPECT_EQ(TQELMenuUtil::ObtenirNomBouton(&fenetre, u"ActionQELBoutonOuvrir"_s), u"QELMenuBoutonOuvrir"_s);
    // With no window there is nothing to search for taken names, and the prefix is recognised
    // whatever its case.
    EXPECT_EQ(TQELMenuUtil::ObtenirNomBouton(nullptr, u"actionqelboutonOuvrir"_s), u"QELMenuBoutonOuvrir"_s);
    auto *premier = new QWidget(&fenetre);
    premier->setObjectName(u"QELMenuBoutonOuvrir"_s);
    EXPECT_EQ(TQELMenuUtil::ObtenirNomBouton(&fenetre, u"ActionQELBoutonOuvrir"_s),
              u"QELMenuBoutonOuvrir1"_s);
    // Taken names are found at any depth and in any case.
    auto *second = new QWidget(premier);
    // A grandchild of the window in lower case: it must still block the suffix 1, so the next free
    // name ends in 2.
    second->setObjectName(u"qelmenuboutonouvrir1"_s);
    EXPECT_EQ(TQELMenuUtil::ObtenirNomBouton(&fenetre, u"ActionQELBoutonOuvrir"_s),
              u"QELMenuBoutonOuvrir2"_s);
    // The number is given by the caller here and goes straight on the end of the name.
    EXPECT_EQ(TQELMenuUtil::ObtenirNomConteneurH(3), u"QELMenuConteneurHorizontal3"_s);
    EXPECT_EQ(TQELMenuUtil::ObtenirNomSeparateur(&fenetre), u"QELMenuSeparateur"_s);
}

TEST(MenuUtil, CreerBoutonSelonLeGroupe)
{
    QWidget fenetre;
    TActionManager manager;
    TSVGIconImageCollection petites, grandes;
    manager.SetImages(&petites);
    manager.SetLargeImages(&grandes);
    auto *action = new TActionQELBouton(&manager);
    action->setObjectName(u"ActionQELBoutonImprimer"_s);
    action->setText(u"Imprimer"_s);
    auto *vertical = new TQELMenuConteneurVertical(&fenetre, &manager);
    // 66 is three times 22, the height expected below of the button made in this container.
    vertical->resize(100, 66);
    auto *horizontal = new TQELMenuConteneurHorizontal(&fenetre, &manager);

    TQELMenuBouton *petit = TQELMenuUtil::CreerBouton(vertical, action, &manager);
    // The same action serves a second button. The container's type decides the look: small images
    // on the left in the vertical one, large images on top in the horizontal one.
    TQELMenuBouton *grand = TQELMenuUtil::CreerBouton(horizontal, action, &manager);
    EXPECT_EQ(petit->objectName(), u"QELMenuBoutonImprimer"_s);
    // The first button already has the plain name in this window, so the second gets 1 even though
    // it sits in another container.
    EXPECT_EQ(grand->objectName(), u"QELMenuBoutonImprimer1"_s);
    EXPECT_EQ(petit->Images(), &petites);
    EXPECT_EQ(petit->ImageAlignment(), iaLeft);
    EXPECT_EQ(petit->height(), 22);
    EXPECT_EQ(grand->Images(), &grandes);
    EXPECT_EQ(grand->ImageAlignment(), iaTop);
    EXPECT_EQ(grand->ImageMargins().top(), 10);
    EXPECT_EQ(grand->text(), u"Imprimer"_s);
    // CreerBouton has put the button in its container's layout itself; the caller inserts nothing.
    EXPECT_EQ(vertical->Pile()->indexOf(petit), 0);
    EXPECT_EQ(horizontal->Pile()->indexOf(grand), 0);
}
