/*
 * Checks the buttons, their glyph rules and the status bar mostly by painting into images and
 * looking for exact colours, so the glyph images are flat, saturated blocks built by the small
 * helpers. The fixture fills the shared image registry before a test, then drops the theme module,
 * the registry content and the parameters afterwards, because all three are global state that
 * would leak into the next test. With styles turned off, the widgets are compared pixel for pixel
 * with their plain Qt bases. Widgets must be sized before they are painted, since the images take
 * the widget's size.
 */
#include "base/QELParametre.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/ReferentielImage.h"
#include "ui/buttons/BoutonListe.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/buttons/XPSpeedButton.h"
#include "ui/buttons/XPStatusBar.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// A new QImage holds uninitialised memory, so the fill is what makes its pixels comparable.
QImage Uni(int Largeur, int Hauteur, QColor Couleur)
{
    QImage image(Largeur, Hauteur, QImage::Format_ARGB32);
    image.fill(Couleur);
    return image;
}

// A strip of one 4 by 4 image per colour.
QImage Bande(const QList<QColor> &Couleurs)
{
    // The rectangles cover the whole width, so no uninitialised pixel is left: four colours give
    // 16 by 4, the third one filling x = 8 to 11.
    QImage bande(4 * int(Couleurs.size()), 4, QImage::Format_ARGB32);
    QPainter peintre(&bande);
    for (int i = 0; i < Couleurs.size(); ++i)
        peintre.fillRect(i * 4, 0, 4, 4, Couleurs.at(i));
    return bande;
}

// Stops at the first exact match. The alpha of the wanted colour is ignored, but the pixel itself
// must be opaque, so half-blended edges do not count as the colour.
bool Contient(const QImage &Image, QRgb Couleur)
{
    // Grabbed images may come in another format; after conversion, pixels of a format without
    // alpha read as fully opaque.
    const QImage image = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xff000000) == (Couleur | 0xff000000) &&
                qAlpha(image.pixel(x, y)) == 255)
                return true;
    return false;
}

// The styled painting, reachable whatever the command line says.
class BoutonPeint : public TXPBitBtn
{
public:
    using TXPBitBtn::TXPBitBtn;
    // Paints on opaque white, so that glyph pixels stay opaque and Contient can find them. It
    // calls the painting method directly, without going through a paint event.
    QImage PeindreStyle()
    {
        QImage image(size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter peintre(&image);
        PeindreAvecStyle(peintre);
        return image;
    }
};

// The using declaration makes the painting method public, so a test can call it with its own
// painter.
class Rapide : public TXPSpeedButton
{
public:
    using TXPSpeedButton::PeindreAvecStyle;
};

class BoutonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts from an empty registry, so that the two images below are its whole content.
        ReferentielImage().Vider();
        // The keys are plain lower-case captions. The tests reach them with "&Annuler",
        // "Aperçu..." and "APER&ÇU", so the lookup has to ignore the mnemonic mark, the final dots
        // and the case.
        ReferentielImage().Ajouter(u"annuler"_s, Uni(20, 20, Qt::red));
        ReferentielImage().Ajouter(u"aperçu"_s, Uni(20, 20, Qt::green));
    }
    void TearDown() override
    {
        // A fresh theme module for the next test: no style applied.
        TDataModuleTheme::LibererInstance();
        ReferentielImage().Vider();
        // One test installs a parameter that turns styles off; left in place, it would change how
        // later tests paint.
        QELParametre::ToutSupprimer();
    }
};

// The order is registry image by caption, then list image, then the button's own strip. "APER&ÇU"
// gives green although it has a list, "Inconnu" with a list gives blue although it has a strip,
// and "Inconnu" without a list falls back to yellow.
TEST_F(BoutonsTest, GlypheChoisiDuLibelleDeLaListeOuPropre)
{
    TSVGIconImageCollection collection;
    collection.Definir({u"Commun\\Bleu"_s},
                       {R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">)"
                        R"(<rect width="16" height="16" fill="#0000ff"/></svg>)"});
    // Set on each button of the table, so a fallback exists in all rows; yellow is the colour at
    // pixel (0, 0), cyan belongs to the second image.
    const QImage propre = Bande({Qt::yellow, Qt::cyan});

    struct Cas
    {
        QString Libelle;
        bool ImageAuto;
        bool AvecListe;
        QRgb Attendu; // 0: no glyph at all
        int NbGlyphes;
        // True in the rows served by the registry; a glyph from the list or from the button keeps
        // the normal layout.
        bool Serre;
    };
    const Cas cas[] = {
        {u"&Annuler"_s, true, false, qRgb(255, 0, 0), 1, true},
        {u"Aperçu..."_s, true, false, qRgb(0, 255, 0), 1, true},
        {u"APER&ÇU"_s, true, true, qRgb(0, 255, 0), 1, true},
        {u"Inconnu"_s, true, true, qRgb(0, 0, 255), 1, false},
        {u"Annuler"_s, false, true, qRgb(0, 0, 255), 1, false},
        {u"Inconnu"_s, true, false, qRgb(255, 255, 0), 2, false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Libelle.toStdString());
        TXPBitBtn bouton(c.Libelle);
        // A new button looks in the registry unless told otherwise, which the last checks of this
        // test depend on.
        EXPECT_TRUE(TXPBitBtn().ImageAuto());
        bouton.SetImageAuto(c.ImageAuto);
        if (c.AvecListe) {
            bouton.SetImages(&collection);
            bouton.SetImageIndex(0);
        }
        bouton.SetGlyph(propre);
        // The count describes the button's own strip: rows won by another source must still report
        // one image, and the last row reports two.
        bouton.SetNumGlyphs(2);
        const TXPBitBtn::TGlypheChoisi glyphe = bouton.GlypheChoisi();
        // Fatal, because a null image has no pixel to read below.
        ASSERT_FALSE(glyphe.Image.isNull());
        EXPECT_EQ(glyphe.Image.pixel(0, 0) | 0xff000000, c.Attendu);
        EXPECT_EQ(glyphe.NbGlyphes, c.NbGlyphes);
        EXPECT_EQ(glyphe.Serre, c.Serre);
    }

    // Unknown caption, no list, no glyph of its own: nothing.
    TXPBitBtn seul(u"Inconnu"_s);
    EXPECT_TRUE(seul.GlypheChoisi().Image.isNull());
    // A custom glyph wins over the registry.
    seul.setText(u"Annuler"_s);
    // The caption alone would now give the red registry image, so magenta shows which one wins.
    seul.SetCustomGlyph(Uni(12, 12, Qt::magenta));
    EXPECT_EQ(seul.GlypheChoisi().Image.pixel(0, 0) | 0xff000000, qRgb(255, 0, 255));
}

TEST_F(BoutonsTest, DispositionSerreeRetireLesPointsEtReduitLEspacement)
{
    // Widths are measured from this font rather than written as numbers, so the limits below hold
    // whatever font the machine supplies.
    QFont police;
    police.setPixelSize(12);
    const QFontMetrics metriques(police);
    const QString libelle = u"Aperçu..."_s;
    const int largeurTexte = metriques.size(Qt::TextShowMnemonic, libelle).width();
    const int largeurSansPoints = metriques.size(Qt::TextShowMnemonic, u"Aperçu"_s).width();

    // With a caption of width T, the first row is T + 28 wide: 24 + T reaches T + 24, so the dots
    // go and the spacing drops to 2. One pixel more and nothing changes. The last row is narrow,
    // but without the tight flag the layout stays as it is.
    struct Cas
    {
        int Largeur;
        bool Serre;
        QString Texte;
        int Espacement;
    };
    // The rule triggers when 20 + 4 + caption width reaches width - 4.
    const Cas cas[] = {
        {20 + 4 + largeurTexte + 4, true, u"Aperçu"_s, 2},
        {20 + 4 + largeurTexte + 5, true, libelle, 4},
        {40, false, libelle, 4},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Largeur);
        const GlypheBouton::TDisposition d = GlypheBouton::Disposer(
            metriques, QRect(0, 0, c.Largeur, 30), libelle, QSize(20, 20), blGlyphLeft, -1, 4, c.Serre);
        EXPECT_EQ(d.Texte, c.Texte);
        EXPECT_EQ(d.Espacement, c.Espacement);
        // Glyph and caption are centred together, the caption just after the glyph.
        const int largeurDessinee = d.Texte == libelle ? largeurTexte : largeurSansPoints;
        // The added 1 rounds an odd remainder up. In the second row the free width is 5, so the
        // glyph starts at (5 + 1) / 2 = 3.
        EXPECT_EQ(d.PosGlyphe.x(), (c.Largeur - (20 + c.Espacement + largeurDessinee) + 1) / 2);
        EXPECT_EQ(d.RectTexte.left(), d.PosGlyphe.x() + 20 + c.Espacement);
        // Centred in height: (30 - 20) / 2.
        EXPECT_EQ(d.PosGlyphe.y(), 5);
    }
}

TEST_F(BoutonsTest, ImageDuGlypheSelonLEtat)
{
    // The strip's order is normal, hovered, pressed, disabled.
    const QImage bande = Bande({Qt::red, Qt::green, Qt::blue, Qt::yellow});
    struct Cas
    {
        TEtatBouton Etat;
        QRgb Attendu;
    };
    for (const Cas &c : {Cas{ebNormal, qRgb(255, 0, 0)}, Cas{ebSurvole, qRgb(0, 255, 0)},
                         Cas{ebEnfonce, qRgb(0, 0, 255)}, Cas{ebDesactive, qRgb(255, 255, 0)}}) {
        const QImage image = GlypheBouton::ImagePourEtat(bande, 4, c.Etat);
        EXPECT_EQ(image.size(), QSize(4, 4));
        // The far corner of the slice, x = 11 of the strip for blue: a slice cut one pixel too far
        // would show the next colour.
        EXPECT_EQ(image.pixel(3, 3), c.Attendu) << int(c.Etat);
    }
    // A shorter strip draws its first image for a missing state, in colour.
    EXPECT_EQ(GlypheBouton::ImagePourEtat(Bande({Qt::red, Qt::green}), 2, ebDesactive).pixel(0, 0),
              qRgb(255, 0, 0));
    // A disabled single glyph turns grey, each pixel the average of its red, green and blue.
    const QImage gris = GlypheBouton::ImagePourEtat(Uni(3, 3, QColor(200, 100, 30, 255)), 1, ebDesactive);
    // (200 + 100 + 30) / 3 = 110, with the alpha unchanged.
    EXPECT_EQ(gris.pixel(1, 1), qRgba(110, 110, 110, 255));
    // A bitmap without alpha is transparent where it has its bottom-left pixel's colour.
    QImage bmp(2, 2, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    // The bottom-left pixel stays white, so white becomes transparent while this black pixel must
    // remain opaque.
    bmp.setPixel(1, 0, qRgb(0, 0, 0));
    const QImage transparente = GlypheBouton::ImagePourEtat(bmp, 1, ebNormal);
    EXPECT_EQ(qAlpha(transparente.pixel(0, 0)), 0);
    EXPECT_EQ(transparente.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(GlypheBouton::ImagePourEtat(QImage(), 1, ebNormal).isNull());
}

TEST_F(BoutonsTest, PeintureStyleeDuGlypheActifEtDesactive)
{
    BoutonPeint bouton(u"&Annuler"_s);
    bouton.resize(120, 30);
    EXPECT_TRUE(Contient(bouton.PeindreStyle(), qRgb(255, 0, 0)));

    bouton.setEnabled(false);
    const QImage desactive = bouton.PeindreStyle();
    EXPECT_FALSE(Contient(desactive, qRgb(255, 0, 0)));
    // Pure red averages to (255 + 0 + 0) / 3 = 85.
    EXPECT_TRUE(Contient(desactive, qRgb(85, 85, 85)));

    // The four-image strip of its own: the fourth image when disabled.
    BoutonPeint propre(u"Sans glyphe"_s);
    propre.resize(160, 30);
    // This caption is not in the registry, so the strip is what gets painted.
    propre.SetGlyph(Bande({Qt::red, Qt::green, Qt::blue, Qt::yellow}));
    propre.SetNumGlyphs(4);
    EXPECT_TRUE(Contient(propre.PeindreStyle(), qRgb(255, 0, 0)));
    propre.setEnabled(false);
    const QImage quatrieme = propre.PeindreStyle();
    EXPECT_TRUE(Contient(quatrieme, qRgb(255, 255, 0)));
    EXPECT_FALSE(Contient(quatrieme, qRgb(255, 0, 0)));

    // A tight button draws its caption without the dots, yet keeps its caption.
    BoutonPeint serre(u"Aperçu..."_s);
    // At 40 wide, 20 + 4 + caption width reaches 36 as soon as the caption takes 12 pixels, so the
    // tight layout applies.
    serre.resize(40, 30);
    serre.PeindreStyle();
    EXPECT_EQ(serre.text(), u"Aperçu..."_s);
}

TEST_F(BoutonsTest, SansThemeLesControlesPeignentCommeLeurBase)
{
    TXPBitBtn bouton(u"&Annuler"_s);
    QPushButton base(u"&Annuler"_s);
    for (QWidget *w : {static_cast<QWidget *>(&bouton), static_cast<QWidget *>(&base)})
        w->resize(120, 30);
    // Styles are on until a parameter says otherwise; the checks before the switch depend on it.
    ASSERT_TRUE(GestionStyles::Enabled());
    EXPECT_TRUE(Contient(bouton.grab().toImage(), qRgb(255, 0, 0)));
    // Layouts leave room for the glyph and its spacing.
    EXPECT_EQ(bouton.sizeHint().width(), base.sizeHint().width() + 20 + 4);

    // From here on the same button must behave exactly like the plain one, in its pixels and in
    // its size hint.
    QELParametre::Initialiser({u"/THEME-"_s});
    ASSERT_FALSE(GestionStyles::Enabled());
    EXPECT_EQ(bouton.grab().toImage(), base.grab().toImage());
    EXPECT_EQ(bouton.sizeHint(), base.sizeHint());

    TXPSpeedButton rapide;
    QToolButton baseRapide;
    rapide.setText(u"Outil"_s);
    baseRapide.setText(u"Outil"_s);
    // Two grabs can only be equal at equal sizes, so the plain button takes the default size of
    // the tested one.
    baseRapide.resize(rapide.size());
    EXPECT_EQ(rapide.size(), QSize(50, 25));
    EXPECT_EQ(rapide.grab().toImage(), baseRapide.grab().toImage());

    TXPStatusBar barre;
    QStatusBar baseBarre;
    for (QStatusBar *b : {static_cast<QStatusBar *>(&barre), &baseBarre}) {
        b->resize(300, 24);
        b->showMessage(u"Prêt"_s);
    }
    EXPECT_EQ(barre.grab().toImage(), baseBarre.grab().toImage());
}

TEST_F(BoutonsTest, BoutonListeMontreSonMenuSousLuiSansMenuContextuel)
{
    QWidget fenetre;
    fenetre.setGeometry(100, 100, 300, 200);
    auto *bouton = new TCBoutonListe(&fenetre);
    bouton->setGeometry(10, 20, 80, 24);
    fenetre.show();

    bouton->click(); // no menu: nothing happens
    QMenu menu;
    menu.addAction(u"Premier"_s);
    bouton->SetPopupMenu(&menu);
    int clics = 0;
    // Connected after the first click, so the count below covers the second click alone.
    QObject::connect(bouton, &QAbstractButton::clicked, [&clics] { ++clics; });
    bouton->click();
    EXPECT_EQ(clics, 1);
    // click() has returned while the menu is still open, so showing it does not block the caller.
    EXPECT_TRUE(menu.isVisible());
    // The button's bottom-left corner in the window: x = 10, y = 20 + 24 = 44.
    EXPECT_EQ(bouton->PositionMenu(), fenetre.mapToGlobal(QPoint(10, 44)));
    EXPECT_EQ(menu.pos(), bouton->PositionMenu());
    menu.close();

    // The right button's context menu neither opens on the button nor travels to its parent.
    int demandes = 0;
    // With this policy the window emits a signal for a context menu event that a child leaves
    // unhandled. The ordinary button is the control showing that such an event does travel up.
    fenetre.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&fenetre, &QWidget::customContextMenuRequested, [&demandes] { ++demandes; });
    auto *ordinaire = new QPushButton(u"Ordinaire"_s, &fenetre);
    for (QWidget *cible : {static_cast<QWidget *>(bouton), static_cast<QWidget *>(ordinaire)}) {
        QContextMenuEvent evenement(QContextMenuEvent::Mouse, QPoint(2, 2), cible->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(cible, &evenement);
    }
    EXPECT_EQ(demandes, 1); // the ordinary button's only
}

TEST_F(BoutonsTest, BoutonListeAvecThemeActifDessineLaFleche)
{
    TSVGIconImageCollection &collection = DataModuleTheme()->SVGIconImageCollection();
    TCBoutonListe avant;
    avant.SetImages(&collection);
    avant.SetImageIndex(3);
    // No style applied yet: the button keeps the list's image.
    ASSERT_FALSE(DataModuleTheme()->GetEstThemeActif());
    EXPECT_TRUE(avant.CustomGlyph().isNull());

    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    ASSERT_TRUE(DataModuleTheme()->GetEstThemeActif());
    TCBoutonListe sansListe;
    EXPECT_TRUE(sansListe.CustomGlyph().isNull());
    // The index alone is not enough: the arrow appears once the list is set too.
    sansListe.SetImageIndex(3);
    EXPECT_TRUE(sansListe.CustomGlyph().isNull());
    sansListe.SetImages(&collection);
    // The arrow comes from its own index at 12 by 12, not from the index 3 given to the button.
    const QImage fleche = collection.Image(IndexImageFlecheListe, 12, 12);
    ASSERT_FALSE(fleche.isNull());
    EXPECT_EQ(sansListe.CustomGlyph(), fleche);
    EXPECT_EQ(sansListe.GlypheChoisi().Image, fleche);
}

TEST_F(BoutonsTest, BoutonRapideSuitLeStyleEtGardeSonFond)
{
    QWidget fenetre;
    fenetre.resize(200, 100);
    auto *bouton = new Rapide;
    bouton->setParent(&fenetre);
    bouton->setText(u"Outil"_s);
    fenetre.show();
    // The first answer is ignored: the call records the current state, so the next one has nothing
    // new to report.
    bouton->ThemeAChange();
    EXPECT_FALSE(bouton->ThemeAChange());
    QPalette palette = bouton->palette();
    palette.setColor(QPalette::Button, Qt::darkRed);
    bouton->setPalette(palette);
    // A palette change counts as a change too, and is reported once.
    EXPECT_TRUE(bouton->ThemeAChange());
    EXPECT_FALSE(bouton->ThemeAChange());
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    // Absorbs the first theme, so that the answer below concerns the second one alone.
    bouton->ThemeAChange();
    DataModuleTheme()->AppliquerTheme(tasCompta, true, false);
    EXPECT_TRUE(bouton->ThemeAChange());

    QImage image(bouton->size(), QImage::Format_ARGB32);
    {
        QPainter peintre(&image);
        bouton->PeindreAvecStyle(peintre);
    }
    EXPECT_TRUE(bouton->ABackgroundBuffer());
    // Painting filled the background buffer; moving the button must drop it, as another part of
    // the parent now lies behind.
    bouton->move(30, 10);
    EXPECT_FALSE(bouton->ABackgroundBuffer());
}

TEST_F(BoutonsTest, PanneauxDeLaBarreDEtat)
{
    TXPStatusBar barre;
    barre.resize(400, 24);
    auto *gauche = new QLabel(u"Gauche"_s);
    auto *droite = new QLabel(u"Droite"_s);
    // Added first, yet it is panel 1: panels are numbered with ordinary widgets before permanent
    // ones.
    barre.addPermanentWidget(droite);
    barre.addWidget(gauche);
    barre.show();
    // With styles on, the panel is the widget's rectangle less 2 pixels at the top and bottom and
    // 5 on the right; without them it is the widget's rectangle itself.
    const QRect attendue =
        GestionStyles::Enabled() ? droite->geometry().adjusted(0, 2, -5, -2) : droite->geometry();
    EXPECT_EQ(barre.GetPanelRect(1), attendue);
    EXPECT_LT(barre.GetPanelRect(0).left(), barre.GetPanelRect(1).left());
    // An index past the end or below zero gives a null rectangle.
    EXPECT_TRUE(barre.GetPanelRect(2).isNull());
    EXPECT_TRUE(barre.GetPanelRect(-1).isNull());
    if (GestionStyles::Enabled()) {
        // Panels have room round their text and a line between them; no grip lies over them.
        EXPECT_FALSE(barre.isSizeGripEnabled());
        EXPECT_GE(gauche->contentsMargins().left(), 4);
        EXPECT_GE(droite->contentsMargins().right(), 4);
        const QImage image = barre.grab().toImage();
        // The separating line is looked for 3 pixels left of the second panel, at half the bar's
        // height.
        const int x = barre.GetPanelRect(1).left() - 3;
        EXPECT_EQ(image.pixel(x, barre.height() / 2), barre.palette().color(QPalette::Mid).rgb());
    }
}

} // namespace
