// The styled title bar and the user menu: resizing edges, the menu's lines and sections, the theme
// switch and the zoom steps from the menu, and the user's picture in the bar.
#include "base/QELRegistre.h"
#include "base/RegistryStore.h"
#include "base/theme/DataModuleTheme.h"
#include "ui/menus/QELMenu.h"
#include "ui/menus/QELMenuPopUp.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"
#include "ui/windows/QELForm.h"
#include "ui/windows/QELZoom.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

void Cliquer(QWidget *Controle)
{
    const QPointF point(Controle->width() / 2.0, Controle->height() / 2.0);
    QMouseEvent appui(QEvent::MouseButtonPress, point, Controle->mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Controle, &appui);
    QMouseEvent relache(QEvent::MouseButtonRelease, point, Controle->mapToGlobal(point), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Controle, &relache);
}

void Liberer()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The widgets of a layout, in order.
QList<QWidget *> Lignes(const QWidget *Panneau)
{
    QList<QWidget *> lignes;
    for (int i = 0; i < Panneau->layout()->count(); ++i)
        lignes << Panneau->layout()->itemAt(i)->widget();
    return lignes;
}

bool Contient(const QImage &Image, QRgb Couleur)
{
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == (Couleur & 0xFFFFFF))
                return true;
    return false;
}

class MenuUtilisateurTest : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(RegistryStore::FichierUtilisateur()); }
    void TearDown() override
    {
        Liberer();
        TDataModuleTheme::LibererInstance();
        QFile::remove(RegistryStore::FichierUtilisateur());
    }
};

} // namespace

TEST_F(MenuUtilisateurTest, ZonesDeRedimensionnement)
{
    const QSize taille(200, 100);
    struct Cas
    {
        QPoint Point;
        Qt::Edges Attendu;
    };
    const Cas cas[] = {
        {{100, 3}, Qt::TopEdge},
        {{3, 3}, Qt::TopEdge | Qt::LeftEdge},
        {{196, 3}, Qt::TopEdge | Qt::RightEdge},
        {{3, 97}, Qt::BottomEdge | Qt::LeftEdge},
        {{196, 97}, Qt::BottomEdge | Qt::RightEdge},
        {{5, 50}, Qt::LeftEdge},
        {{6, 50}, {}},
        {{194, 50}, Qt::RightEdge},
        {{193, 50}, {}},
        {{100, 97}, Qt::BottomEdge},
        {{100, 50}, {}},
        {{6, 6}, {}},
        {{-1, 3}, {}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(u"%1,%2"_s.arg(c.Point.x()).arg(c.Point.y()).toStdString());
        EXPECT_EQ(TQELMenu::ZoneRedimensionnement(c.Point, taille), c.Attendu);
    }
}

TEST_F(MenuUtilisateurTest, LignesDesElementsEtClic)
{
    TQELForm proprietaire;
    TQELMenuPopUpUtilisateur menu(&proprietaire);
    // Separators at the head, twice in a row and at the foot: one line remains, between two items.
    menu.addSeparator();
    QAction *parametres = menu.addAction(u"&Paramètres"_s);
    menu.addAction(u"Caché 1"_s)->setVisible(false);
    menu.addSeparator();
    menu.addAction(u"Caché 2"_s)->setVisible(false);
    menu.addSeparator();
    QAction *quitter = menu.addAction(u"Quitter"_s);
    menu.addSeparator();
    int declenche = 0;
    QObject::connect(quitter, &QAction::triggered, [&declenche] { ++declenche; });

    menu.Afficher(QPoint(500, 300));
    menu.Afficher(QPoint(500, 300)); // reopened while open: the lines are rebuilt, not added
    QPointer<TFormQELMenuPopUpUtilisateur> fenetre = menu.FormQELMenuPopUp();
    ASSERT_TRUE(fenetre);
    EXPECT_TRUE(fenetre->isVisible());
    EXPECT_EQ(fenetre->geometry().right() + 1, 500);
    EXPECT_EQ(fenetre->geometry().top(), 300);

    const QList<QWidget *> lignes = Lignes(fenetre->findChild<QWidget *>(u"StackPanelElements"_s));
    ASSERT_EQ(lignes.size(), 3);
    auto *premiere = qobject_cast<TQELMenuItemPanel *>(lignes[0]);
    ASSERT_TRUE(premiere);
    EXPECT_EQ(premiere->Texte(), u"Paramètres"_s);
    EXPECT_EQ(premiere->Action(), parametres);
    EXPECT_TRUE(qobject_cast<TQELMenuItemSeparateur *>(lignes[1]));
    auto *derniere = qobject_cast<TQELMenuItemPanel *>(lignes[2]);
    ASSERT_TRUE(derniere);
    EXPECT_EQ(derniere->Texte(), u"Quitter"_s);

    // A click on the text closes the window, runs the action, and the window is released.
    Cliquer(derniere->LabelTexte());
    EXPECT_EQ(declenche, 1);
    EXPECT_FALSE(fenetre->isVisible());
    Liberer();
    EXPECT_TRUE(fenetre.isNull());
    EXPECT_EQ(menu.FormQELMenuPopUp(), nullptr);

    // A line of its own runs its click.
    TQELMenuItemPanel seule;
    int clics = 0;
    seule.OnClick = [&clics] { ++clics; };
    seule.ClicElement();
    EXPECT_EQ(clics, 1);
}

TEST_F(MenuUtilisateurTest, SectionsEtSeparateurs)
{
    struct Cas
    {
        bool Utilisateur, Zoom, Theme;
    };
    const Cas cas[] = {{true, true, true},   {false, false, true}, {false, true, false},
                       {true, false, false}, {false, true, true},  {true, false, true},
                       {true, true, false},  {false, false, false}};
    QMenu elements;
    elements.addAction(u"Aide en ligne"_s);
    for (const QMenu *menu : {static_cast<const QMenu *>(nullptr), static_cast<const QMenu *>(&elements)})
        for (const Cas &c : cas) {
            const bool lignes = menu != nullptr;
            SCOPED_TRACE(
                u"%1 %2 %3 %4"_s.arg(c.Utilisateur).arg(c.Zoom).arg(c.Theme).arg(lignes).toStdString());
            TFormQELMenuPopUpUtilisateur fenetre;
            fenetre.Remplir(c.Utilisateur, c.Zoom, c.Theme, menu, nullptr);
            const auto visible = [&fenetre](const QString &Nom) {
                return !fenetre.findChild<QWidget *>(Nom)->isHidden();
            };
            EXPECT_EQ(visible(u"StackPanelInformationsUtilisateur"_s), c.Utilisateur);
            EXPECT_EQ(visible(u"StackPanelZoom"_s), c.Zoom);
            EXPECT_EQ(visible(u"StackPanelTheme"_s), c.Theme);
            // A separator closes its section when something shows below it: the window never ends
            // on an empty line (the supervisor's menu holds zoom and theme only).
            EXPECT_EQ(visible(u"QELMenuItemSeparateurInfosUtil"_s),
                      c.Utilisateur && (c.Zoom || c.Theme || lignes));
            EXPECT_EQ(visible(u"QELMenuItemSeparateurZoom"_s), c.Zoom && (c.Theme || lignes));
            EXPECT_EQ(visible(u"QELMenuItemSeparateurTheme"_s), c.Theme && lignes);
        }
}

TEST_F(MenuUtilisateurTest, ChangementDeThemeDepuisLeMenu)
{
    TDataModuleTheme *theme = DataModuleTheme();
    theme->AppliquerTheme(tasPaie, false, false);
    TQELMenuPopUpUtilisateur menu;
    menu.SetAfficherTheme(true);
    QStringList evenements;
    menu.SurAvantChangerTheme = [&evenements, theme] {
        evenements << u"avant %1"_s.arg(theme->EstThemeSombre());
    };
    menu.SurApresChangerTheme = [&evenements, theme] {
        evenements << u"après %1"_s.arg(theme->EstThemeSombre());
    };

    menu.Afficher(QPoint(400, 50));
    QPointer<TFormQELMenuPopUpUtilisateur> fenetre = menu.FormQELMenuPopUp();
    ASSERT_TRUE(fenetre);
    auto *libelle = fenetre->findChild<QLabel *>(u"LabelTheme"_s);
    ASSERT_TRUE(libelle);
    EXPECT_EQ(libelle->text(), u"Thème sombre"_s);
    Cliquer(libelle);
    EXPECT_EQ(evenements, QStringList({u"avant 0"_s, u"après 1"_s}));
    EXPECT_TRUE(theme->EstThemeSombre());
    EXPECT_EQ(theme->AppStyleEnCours(), tasPaie);
    EXPECT_EQ(QELRegistre::Lire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Theme"_s, u"Sombre"_s), u"-1"_s);
    EXPECT_FALSE(fenetre->isVisible());
    Liberer();
    EXPECT_TRUE(fenetre.isNull());

    // In the dark theme the line offers the light one.
    menu.Afficher(QPoint(400, 50));
    EXPECT_EQ(menu.FormQELMenuPopUp()->findChild<QLabel *>(u"LabelTheme"_s)->text(), u"Thème clair"_s);
    // Losing the activation closes the window.
    QEvent desactivation(QEvent::WindowDeactivate);
    QApplication::sendEvent(menu.FormQELMenuPopUp(), &desactivation);
    EXPECT_FALSE(menu.FormQELMenuPopUp()->isVisible());
}

// The initials stay inside their disc, and the window's glyphs are drawn crisp: a one-pixel stroke
// lands on whole pixels of pure white.
TEST_F(MenuUtilisateurTest, BadgeEtGlyphesLisibles)
{
    TQELInfosUtilisateur infos;
    infos.Prenom = u"Mathieu"_s;
    infos.Nom = u"Wagner"_s;
    const QImage badge = DataModuleTheme()
                             ->ObtenirImageUtilisateur(infos, 40, 25, clWhite, clBlue, clRed, 40)
                             .convertToFormat(QImage::Format_RGB32);
    int encre = 0;
    for (int y = 0; y < badge.height(); ++y)
        for (int x = 0; x < badge.width(); ++x) {
            const QColor c = badge.pixelColor(x, y);
            if (c.blue() > 120 && c.red() < 120) { // the initials' blue, antialiased edges included
                ++encre;
                EXPECT_LT(std::hypot(x + 0.5 - 20, y + 0.5 - 20), 20.0) << x << "," << y;
            }
        }
    EXPECT_GT(encre, 20);

    TQELForm form;
    form.resize(400, 200);
    TQELMenu barre(&form);
    form.show();
    for (const QString &nom : {u"BoutonReduire"_s, u"BoutonAgrandir"_s}) {
        auto *bouton = barre.BarreTitre()->findChild<QWidget *>(nom);
        ASSERT_TRUE(bouton) << qPrintable(nom);
        QImage image(bouton->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        bouton->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        int blancs = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                blancs += image.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_GE(blancs, 2) << qPrintable(nom);
    }
}

TEST_F(MenuUtilisateurTest, ZoomDepuisLeMenu)
{
    struct Cas
    {
        QString Bouton;
        QString Stocke;
        int Densite;
    };
    const Cas cas[] = {{u"VirtualImageZoomPlus"_s, u"120"_s, 115},
                       {u"VirtualImageZoomMoins"_s, u"100"_s, 96},
                       {u"VirtualImageRAZZoom"_s, u"100"_s, 96}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Bouton.toStdString());
        QELRegistre::Ecrire(HKEY_CURRENT_USER, u"Software\\VIMEL-TURSK\\Global"_s, u"ZoomAppli"_s, u"110"_s);
        TQELForm proprietaire;
        proprietaire.ScaleForPPI(TQELFormAbstraite::DensiteEcran());
        ASSERT_EQ(proprietaire.PixelsPerInch(), 106);
        TQELMenuPopUpUtilisateur menu(&proprietaire);
        menu.SetAfficherZoom(true);
        menu.Afficher(QPoint(400, 50));
        QPointer<TFormQELMenuPopUpUtilisateur> fenetre = menu.FormQELMenuPopUp();
        EXPECT_EQ(fenetre->findChild<QLabel *>(u"LabelValeurZoom"_s)->text(), u"(110 %)"_s);
        fenetre->findChild<QToolButton *>(c.Bouton)->click();
        EXPECT_EQ(QELZoom::ObtenirZoomEnCours().Texte, c.Stocke);
        EXPECT_EQ(proprietaire.PixelsPerInch(), c.Densite);
        EXPECT_FALSE(fenetre->isVisible());
        Liberer();
    }
}

TEST_F(MenuUtilisateurTest, BarreDeTitreEtImageDeLUtilisateur)
{
    TDataModuleTheme *theme = DataModuleTheme();
    theme->AppliquerTheme(tasPaie, false, false);
    TQELForm form;
    auto *contenu = new QLabel(u"Contenu"_s, &form);
    form.resize(600, 400);
    TQELMenu barre(&form);
    ASSERT_EQ(barre.Form(), &form);
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(barre.BarreTitre()->geometry(), QRect(0, 0, 600, TQELMenu::HauteurBarre));
    EXPECT_EQ(form.contentsRect().top(), TQELMenu::HauteurBarre);
    EXPECT_FALSE(barre.BoutonUtilisateur()->isVisibleTo(&form));

    // The window takes the style's menu variant, its controls the style itself.
    EXPECT_EQ(form.palette().color(QPalette::Window),
              GestionStyles::Style(u"PAIE_MENU"_s)->Palette.color(QPalette::Window));
    EXPECT_EQ(contenu->palette().color(QPalette::Window),
              GestionStyles::Style(u"PAIE"_s)->Palette.color(QPalette::Window));

    // No picture and no last name: the generic icon in white on the title colour.
    TQELMenuPopUpUtilisateur menu(&form);
    barre.SetMenuUtilisateur(&menu);
    EXPECT_TRUE(barre.BoutonUtilisateur()->isVisibleTo(&form));
    const QRgb titre = Couleurs::VersQColor(CouleurTitreMenu()).rgb();
    QImage image = barre.ImageUtilisateur().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(40, 40));
    EXPECT_EQ(image.pixel(20, 4), titre);
    EXPECT_TRUE(Contient(image, qRgb(255, 255, 255)));

    // A last name: the badge with the initials, redrawn when the menu's user changes.
    TQELInfosUtilisateur infos;
    infos.Prenom = u"Anne"_s;
    infos.Nom = u"Durand"_s;
    menu.SetInfosUtilisateur(infos);
    image = barre.ImageUtilisateur().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(
        image,
        theme->ObtenirImageUtilisateur(infos, 40, 25, CouleurTitreMenu(), CouleurTitreMenu(), clWhite, 40)
            .convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(image.pixel(20, 4), qRgb(255, 255, 255));

    // The menu opens under the bar, right-aligned on the button.
    form.show();
    barre.AfficherMenuUtilisateur();
    ASSERT_TRUE(menu.FormQELMenuPopUp());
    const QPoint coin = form.mapToGlobal(
        QPoint(barre.BoutonUtilisateur()->mapTo(&form, QPoint(barre.BoutonUtilisateur()->width(), 0)).x(),
               TQELMenu::HauteurBarre - 1));
    EXPECT_EQ(menu.FormQELMenuPopUp()->geometry().topRight() + QPoint(1, 0), coin);
    menu.FormQELMenuPopUp()->close();

    // The zoom scales the window's controls; the bar keeps its place over a maximised window.
    form.showMaximized();
    QELZoom::Zoomer(&form);
    EXPECT_EQ(form.PixelsPerInch(), 106);
    EXPECT_EQ(barre.BarreTitre()->geometry(), QRect(0, 0, form.width(), TQELMenu::HauteurBarre));
    QELZoom::Reinitialiser(&form);

    // A new style (another accent) reaches the window, its controls and the picture once the style
    // manager is done.
    // Qt tells the windows of a palette change only inside the main loop: the test tells the form.
    theme->AppliquerTheme(tasCompta, true, false);
    QEvent changement(QEvent::ApplicationPaletteChange);
    QApplication::sendEvent(&form, &changement);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.palette().color(QPalette::Window),
              GestionStyles::Style(u"COMPTA_SOMBRE_MENU"_s)->Palette.color(QPalette::Window));
    EXPECT_EQ(contenu->palette().color(QPalette::Window),
              GestionStyles::Style(u"COMPTA_SOMBRE"_s)->Palette.color(QPalette::Window));
    EXPECT_EQ(barre.ImageUtilisateur().convertToFormat(QImage::Format_RGB32).pixel(0, 0),
              Couleurs::VersQColor(CouleurTitreMenu()).rgb());
    EXPECT_NE(Couleurs::VersQColor(CouleurTitreMenu()).rgb(), titre);

    // Another owner than a window: nothing is done.
    QWidget fenetre;
    auto *enfant = new QWidget(&fenetre);
    TQELMenu inerte(enfant);
    EXPECT_EQ(inerte.Form(), nullptr);
    inerte.SetMenuUtilisateur(&menu);
    inerte.AfficherMenuUtilisateur();
    EXPECT_FALSE(enfant->windowFlags() & Qt::FramelessWindowHint);
}
