// Painting in the menu variant of the active style: separators, the ribbon's and the selector's
// style after a style change, the split button's arrow and the vertical group's title; the
// ribbon scaled with its form.
#include "base/RegistryStore.h"
#include "base/theme/DataModuleTheme.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuSelecteur.h"
#include "ui/menus/QELMenuUtil.h"
#include "ui/windows/QELForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Grabs the widget without showing it and reads one point. The mask drops the alpha byte, so the
// expected colours must be masked the same way before they are compared.
QRgb Pixel(QWidget &Controle, QPoint Point)
{
    return Controle.grab().toImage().pixel(Point) & 0xFFFFFF;
}

} // namespace

TEST(MenuTheme, SeparateurEtRubanSuiventLeStyleMenu)
{
    // Starts from no stored user settings, so the result does not hang on what an earlier run
    // left.
    QFile::remove(RegistryStore::FichierUtilisateur());
    TQELMenuSeparateur separateur;
    // Five pixels wide: column 2 is the middle, where the line is painted, and column 0 the edge,
    // where the background shows.
    separateur.resize(5, 40);
    // No style applied yet: the application's own colours.
    EXPECT_EQ(TQELMenuUtil::StyleMenu(), nullptr);
    EXPECT_EQ(Pixel(separateur, QPoint(2, 20)),
              QApplication::palette().color(QPalette::Mid).rgb() & 0xFFFFFF);

    TQELMenuRuban ruban;
    TQELMenuSelecteur selecteur;
    // Loading alone gives the selector no style: its name stays empty until a theme is applied.
    selecteur.Loaded();
    EXPECT_EQ(selecteur.StyleName(), QString());
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    // Runs what the theme change may have posted to the event loop before the widgets are read.
    QCoreApplication::processEvents();
    const TStyleVisuel *menu = GestionStyles::Style(u"PAIE_MENU"_s);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(TQELMenuUtil::StyleMenu(), menu);
    EXPECT_EQ(Pixel(separateur, QPoint(2, 20)), menu->Palette.color(QPalette::Mid).rgb() & 0xFFFFFF);
    EXPECT_EQ(Pixel(separateur, QPoint(0, 20)), menu->Palette.color(QPalette::Window).rgb() & 0xFFFFFF);
    EXPECT_EQ(ruban.palette().color(QPalette::Window), menu->Palette.color(QPalette::Window));
    EXPECT_EQ(selecteur.StyleName(), u"PAIE_MENU"_s);

    // A second change on the same live widgets: they must follow again, here to a style of another
    // name.
    DataModuleTheme()->AppliquerTheme(tasCompta, true, false);
    QCoreApplication::processEvents();
    EXPECT_EQ(ruban.palette().color(QPalette::Window),
              GestionStyles::Style(u"COMPTA_SOMBRE_MENU"_s)->Palette.color(QPalette::Window));
    EXPECT_EQ(selecteur.StyleName(), u"COMPTA_SOMBRE_MENU"_s);
    TDataModuleTheme::LibererInstance();
}

TEST(MenuTheme, FlecheDuBoutonScinde)
{
    TQELMenuBouton bouton;
    bouton.SetStyle(bsSplitButton);
    bouton.resize(80, 90);
    // The expected colour comes from the palette the menus use at that moment, so the test holds
    // whichever style is active.
    const QRgb texte =
        TQELMenuUtil::CouleurTexteElement(TQELMenuUtil::PaletteMenu(), TQELMenuUtil::eeDefaut).rgb() &
        0xFFFFFF;
    // Down: the triangle (36, 80) (44, 80) (40, 84); right: (70, 43) (78, 43) (74, 47).
    EXPECT_EQ(Pixel(bouton, QPoint(40, 81)), texte);
    // Each probe lies one row under the top edge of its triangle, where it is still wide. On a
    // button of 80 by 90 the down arrow is centred on x = 40 and the right one on y = 45; only one
    // may be drawn at a time.
    EXPECT_NE(Pixel(bouton, QPoint(74, 44)), texte);
    bouton.SetPositionFleche(tpfDroite);
    EXPECT_EQ(Pixel(bouton, QPoint(74, 44)), texte);
    EXPECT_NE(Pixel(bouton, QPoint(40, 81)), texte);
}

TEST(MenuTheme, TitreDuGroupeVerticalDansLeGroupe)
{
    TQELMenuConteneurVertical groupe;
    groupe.resize(120, 73);
    groupe.SetTitre(u"Presse-papiers"_s);
    // The title has its own line under the controls, inside the group, on one line and centred.
    const QRect titre = groupe.RectangleTitre();
    // The layout's bottom margin keeps the title's line free, so the controls cannot be laid over
    // it.
    EXPECT_GE(groupe.Pile()->contentsMargins().bottom(), titre.height());
    EXPECT_TRUE(groupe.rect().contains(titre)) << titre.top() << " " << titre.bottom();
    EXPECT_LE(titre.height(), QFontMetrics(groupe.font()).height() + 2);
    // Half of 120 is 60, but QRect's centre is a whole number: a rectangle over columns 0 to 119
    // gives 59, hence the tolerance of one.
    EXPECT_LE(qAbs(titre.center().x() - 60), 1);
    // A title longer than the group is cut to its width, never wrapped below its edge.
    groupe.SetTitre(u"Bulletins et déclarations sociales du mois en cours"_s);
    EXPECT_LE(groupe.RectangleTitre().width(), groupe.width());
    EXPECT_EQ(groupe.RectangleTitre().height(), titre.height());
}

TEST(MenuTheme, ActionDeposeeDevientBouton)
{
    QWidget fenetre;
    TActionManager manager;
    auto *action = new TActionQELBouton(&manager);
    action->setObjectName(u"ActionQELBoutonOuvrir"_s);
    action->setText(u"Ouvrir"_s);
    auto *groupe = new TQELMenuConteneurHorizontal(&fenetre, &manager);

    // The unknown name goes first and must add nothing, so the single button found below can only
    // come from the second drop.
    for (const QString &nom : {u"ActionInconnue"_s, u"ActionQELBoutonOuvrir"_s}) {
        QMimeData donnees;
        donnees.setData(TQELMenuConteneur::FormatAction, nom.toUtf8());
        QDropEvent depot(QPointF(5, 5), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
        // Straight to the group: the application delivers drops only within a drag it runs.
        static_cast<QObject *>(groupe)->event(&depot);
    }
    const auto boutons = groupe->findChildren<TQELMenuBouton *>();
    ASSERT_EQ(boutons.size(), 1);
    EXPECT_EQ(boutons[0]->Action(), action);
    // The button's name is built from the action's: the ending "Ouvrir" is kept behind the
    // button's own prefix.
    EXPECT_EQ(boutons[0]->objectName(), u"QELMenuBoutonOuvrir"_s);
}

TEST(MenuTheme, RubanMisALEchelleDeSaForme)
{
    QFile::remove(RegistryStore::FichierUtilisateur());
    TQELForm forme;
    auto *disposition = new QVBoxLayout(&forme);
    auto *ruban = new TQELMenuRuban(&forme);
    disposition->addWidget(ruban);
    ruban->addTab(new QWidget, u"Accueil"_s);
    // From 96 to 120 PPI the factor is 1.25; a height of 125, for instance, gives 156.25, taken as
    // 156.
    forme.ScaleForPPI(120);
    EXPECT_EQ(ruban->Echelle(TQELMenuRuban::HauteurPleine), 156);
    EXPECT_EQ(ruban->height(), 156);
    // The change of state must keep to scaled sizes: the ribbon stays at 156 and the padding takes
    // its scaled height too.
    ruban->BasculerEtat(true);
    EXPECT_EQ(ruban->OverlayPadding()->height(), 31);
    EXPECT_EQ(ruban->height(), 156);
    QFile::remove(RegistryStore::FichierUtilisateur());
}
