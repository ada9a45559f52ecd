/*
 * Drives the theme module from the outside: applies an application style in light or dark, then
 * checks what became visible through the active palette, icon collections, caption glyphs, sort
 * pictures, logo, user badge and window icons. The tests share process-wide state, namely the
 * command-line switches, the user settings file, the module instance and the message hook, so the
 * fixture resets it around each case. Within a test, switches and stored values are set before
 * AppliquerTheme, and reference images are copied before it, because applying a theme changes what
 * the main collection returns. Pictures are compared pixel by pixel.
 */
#include "base/theme/DataModuleTheme.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "base/QELRegistre.h"
#include "base/theme/GestionCouleur.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/ReferentielImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

// The tests both read and plant the dark flag under this key, so it has to stay the key the module
// itself uses.
const QString kCleTheme = u"Software\\VIMEL-TURSK\\Theme"_s;

// Returns the raw stored text rather than a bool, so a test can tell "-1" (dark), "0" (light) and
// an empty result (nothing recorded) apart.
QString SombreEnregistre()
{
    return QELRegistre::Lire(HKEY_CURRENT_USER, kCleTheme, u"Sombre"_s);
}

// Each case starts from a fresh module, no switches and no stored settings.
class DataModuleThemeTest : public ::testing::Test
{
protected:
    // The instance is dropped last, so the module obtained by the test body starts with an empty
    // switch list and no stored flag left by an earlier case.
    void SetUp() override
    {
        QELParametre::Initialiser({});
        QFile::remove(RegistryStore::FichierUtilisateur());
        TDataModuleTheme::LibererInstance();
    }
    void TearDown() override
    {
        TDataModuleTheme::LibererInstance();
        // StylesAreFusionPalettesByName installs a lambda that captures a local list by reference;
        // leaving it in place would let a later message write to a destroyed object.
        Hooks::DefinirMessageOK(nullptr);
    }
};

// Converts both sides to one format because QImage equality also compares formats. The null check
// matters since two null images compare equal, which would let an icon missing from both sides
// pass; if only b is null, the comparison is already false.
bool MemeImage(const QImage &a, const QImage &b)
{
    return !a.isNull() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Every pair of text and background the widgets draw, and every outline on what it is drawn on,
// reads in every style: 4.5:1 for text, 3:1 for outlines.
TEST_F(DataModuleThemeTest, ContrastOfEveryStyle)
{
    struct Paire
    {
        // Avant is the role drawn in front and Fond the role behind it; Minimum is the lowest
        // ratio accepted for the pair.
        QPalette::ColorRole Avant, Fond;
        double Minimum;
    };
    // Mid serves as the outline role and is held to 3:1 on three backgrounds. Highlight appears
    // twice: as a background for its text at 4.5, and as an outline on Base at 3.
    const Paire paires[] = {
        {QPalette::WindowText, QPalette::Window, 4.5},
        {QPalette::Text, QPalette::Base, 4.5},
        {QPalette::Text, QPalette::AlternateBase, 4.5},
        {QPalette::ButtonText, QPalette::Button, 4.5},
        {QPalette::WindowText, QPalette::Button, 4.5},
        {QPalette::HighlightedText, QPalette::Highlight, 4.5},
        {QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
        {QPalette::Link, QPalette::Base, 4.5},
        {QPalette::Mid, QPalette::Base, 3.0},
        {QPalette::Mid, QPalette::Window, 3.0},
        {QPalette::Mid, QPalette::Button, 3.0},
        {QPalette::Highlight, QPalette::Base, 3.0},
    };
    for (const QString &nom : GestionStyles::NomsStyles()) {
        // The name comes from NomsStyles itself, so the lookup is dereferenced without a null
        // check.
        const QPalette &p = GestionStyles::Style(nom)->Palette;
        for (const Paire &paire : paires) {
            const double rapport = QELUtilsStyle::RapportContraste(p.color(QPalette::Active, paire.Avant),
                                                                   p.color(QPalette::Active, paire.Fond));
            EXPECT_GE(rapport, paire.Minimum)
                << qPrintable(nom) << " " << paire.Avant << " on " << paire.Fond;
        }
    }
    // The helpers themselves: the extremes, and a colour moved until it reads.
    EXPECT_NEAR(QELUtilsStyle::RapportContraste(Qt::white, Qt::black), 21.0, 1e-9);
    // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: white on black gives
    // 1.05 / 0.05 = 21, and a colour on itself gives 1.
    EXPECT_NEAR(QELUtilsStyle::RapportContraste(Qt::red, Qt::red), 1.0, 1e-9);
    const QColor bleu(0x5B, 0x5B, 0xFF);
    const QColor fond(0x1E, 0x1E, 0x1E);
    // The starting pair has to fail, at roughly 3.5:1, or CouleurLisible could return its input
    // and the next checks would prove nothing.
    ASSERT_LT(QELUtilsStyle::RapportContraste(bleu, fond), 4.5);
    const QColor lisible = QELUtilsStyle::CouleurLisible(bleu, fond);
    EXPECT_GE(QELUtilsStyle::RapportContraste(lisible, fond), 4.5);
    EXPECT_GT(lisible.blue(), lisible.red()); // still a blue
    // Black on white already reads at 21:1, so the colour has to come back unchanged.
    EXPECT_EQ(QELUtilsStyle::CouleurLisible(Qt::black, Qt::white), QColor(Qt::black));
}

TEST_F(DataModuleThemeTest, StylesAreFusionPalettesByName)
{
    EXPECT_TRUE(GestionStyles::Enabled());
    const QStringList noms = GestionStyles::NomsStyles();
    // An exact count: adding or removing a style means updating it.
    EXPECT_EQ(noms.size(), 12);
    for (const QString &nom : {u"COMPTA_MENU"_s, u"COMPTA_SOMBRE_MENU"_s, u"PAIE"_s, u"BRANTOLIS_SOMBRE"_s})
        EXPECT_TRUE(noms.contains(nom)) << qPrintable(nom);

    // Names and display names are both found, whatever their case.
    const TStyleVisuel *style = GestionStyles::Style(u"paie_sombre"_s);
    // A fatal assertion, because the lines below dereference the pointer.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->Nom, u"PAIE_SOMBRE"_s);
    EXPECT_EQ(style->NomAffiche, u"Paie_Sombre"_s);
    EXPECT_TRUE(style->Sombre);
    EXPECT_EQ(GestionStyles::Style(u"Brantolis_Sombre_Menu"_s)->NomAffiche, u"Brantolis_Sombre_Menu"_s);
    EXPECT_EQ(GestionStyles::Style(u"Windows"_s), nullptr);
    // Lightness runs from 0 to 255, so the bounds 100 and 200 keep dark and light windows well
    // apart.
    EXPECT_LT(style->Palette.color(QPalette::Window).lightness(), 100);
    EXPECT_GT(GestionStyles::Style(u"PAIE"_s)->Palette.color(QPalette::Window).lightness(), 200);

    QStringList messages;
    // Collects the messages in a list instead of showing them, which lets the test count them and
    // check their type.
    Hooks::DefinirMessageOK([&](const QString &texte, TMsgDlgType type) {
        EXPECT_EQ(type, mtError);
        messages << texte;
    });
    ASSERT_TRUE(GestionStyles::TrySetStyle(u"Paie_Sombre"_s));
    // Fusion under a proxy of our own that takes its outlines from the palette.
    auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name().toLower(), u"fusion"_s);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), style->Palette.color(QPalette::Window));

    // An unknown name is shown as an error and the active style stays.
    EXPECT_FALSE(GestionStyles::TrySetStyle(u"INCONNU"_s));
    // Fatal, since first() on an empty list is invalid. A count of one also shows that the
    // successful switch above raised no message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"INCONNU"_s));
    // Compares addresses: the active style is the very object returned by the lookup by name, not
    // a copy.
    EXPECT_EQ(GestionStyles::StyleActif(), style);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), style->Palette.color(QPalette::Window));
}

TEST_F(DataModuleThemeTest, CollectionHoldsEveryIconAtFixedPositions)
{
    TDataModuleTheme *theme = DataModuleTheme();
    TSVGIconImageCollection &collection = theme->SVGIconImageCollection();
    // The list buttons draw the arrow by its position.
    EXPECT_EQ(collection.Nom(IndexImageFlecheListe), u"Commun\\Fleche_Liste"_s);
    EXPECT_FALSE(collection.Image(IndexImageFlecheListe, 12, 12).isNull());
    EXPECT_TRUE(collection.Nom(IndexImageFlecheListe - 1).isEmpty()); // free positions are empty items
    EXPECT_TRUE(collection.Image(IndexImageFlecheListe - 1, 12, 12).isNull());

    // Count() includes the free positions, so the named ones are counted separately.
    int nommes = 0;
    for (int i = 0; i < collection.Count(); ++i) {
        if (collection.Nom(i).isEmpty())
            continue;
        ++nommes;
        EXPECT_FALSE(collection.Image(i, 16, 16).isNull()) << qPrintable(collection.Nom(i));
        // The same index is used in both collections, so an icon has to sit at the same position
        // in the light and dark sets.
        EXPECT_FALSE(theme->SVGIconImageCollectionSombre().Image(i, 16, 16).isNull())
            << qPrintable(collection.Nom(i));
    }
    // A lower bound rather than an exact count, so icons can be added without touching the test.
    EXPECT_GE(nommes, 40);
    for (const QString &logo : {u"PAIE"_s, u"COMPTA"_s, u"BRANTOLIS"_s, u"HALVORA"_s})
        EXPECT_GE(collection.IndexOf(u"LogoApp\\"_s + logo), 0) << qPrintable(logo);

    // The dark set is drawn differently; the logos stay as they are.
    EXPECT_FALSE(MemeImage(collection.Image(u"Commun\\Annuler"_s, 20, 20),
                           theme->SVGIconImageCollectionSombre().Image(u"Commun\\Annuler"_s, 20, 20)));
    EXPECT_TRUE(MemeImage(collection.Image(u"LogoApp\\PAIE"_s, 20, 20),
                          theme->SVGIconImageCollectionSombre().Image(u"LogoApp\\PAIE"_s, 20, 20)));
}

// A collection keeps what it rendered: a picture asked again is the same, a copy drawn on by its caller
// leaves the next one alone, new items at the same positions are rendered anew, and a repeated name is
// found at its first position.
TEST_F(DataModuleThemeTest, RenderedIconsAreKeptUntilTheItemsChange)
{
    // Builds a square of one flat colour, so a single pixel is enough to tell which item was
    // rendered.
    const auto carre = [](const char *Couleur) {
        return QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                          R"(<rect width="8" height="8" fill=")") +
               Couleur + R"("/></svg>)";
    };
    TSVGIconImageCollection collection;
    // "A" names both position 0 (red) and position 2 (blue); a lookup by name that returned 2
    // would have let the later item win.
    collection.Definir({u"A"_s, u"B"_s, u"A"_s}, {carre("#ff0000"), carre("#00ff00"), carre("#0000ff")});
    EXPECT_EQ(collection.IndexOf(u"A"_s), 0);
    EXPECT_EQ(collection.IndexOf(u"B"_s), 1);
    EXPECT_EQ(collection.IndexOf(u"C"_s), -1);

    QImage teinte = collection.Image(0, 8, 8);
    EXPECT_EQ(teinte.pixel(4, 4), qRgb(255, 0, 0));
    // The temporary painter ends with this statement. Painting detaches the image from any shared
    // data, so the black fill must not show up in the next Image(0, 8, 8).
    QPainter(&teinte).fillRect(teinte.rect(), Qt::black);
    EXPECT_EQ(collection.Image(0, 8, 8).pixel(4, 4), qRgb(255, 0, 0));
    EXPECT_EQ(collection.Image(u"B"_s, 8, 8).pixel(4, 4), qRgb(0, 255, 0));
    // Same item, other size: the kept 8x8 picture must not be handed back for a 4x4 request.
    EXPECT_EQ(collection.Image(0, 4, 4).size(), QSize(4, 4));

    // A copy shares the pictures of its source until either is given new items.
    TSVGIconImageCollection copie;
    copie.Assign(collection);
    EXPECT_EQ(copie.Image(0, 8, 8).pixel(4, 4), qRgb(255, 0, 0));
    collection.Definir({u"A"_s}, {carre("#ffff00")});
    // Same position and size as the red picture kept earlier, so a stale one would show here as
    // red instead of yellow.
    EXPECT_EQ(collection.Image(0, 8, 8).pixel(4, 4), qRgb(255, 255, 0));
    // "B" is gone from the new items, and an unknown name gives a null image.
    EXPECT_EQ(collection.Image(u"B"_s, 8, 8), QImage());
    EXPECT_EQ(copie.Image(0, 8, 8).pixel(4, 4), qRgb(255, 0, 0));
}

TEST_F(DataModuleThemeTest, DarkPayrollStyleAndBackToLight)
{
    TDataModuleTheme *theme = DataModuleTheme();
    // Both references are taken before any style is applied, because the main collection takes on
    // the dark drawings afterwards.
    const QImage annulerClair = theme->SVGIconImageCollection().Image(u"Commun\\Annuler"_s, 20, 20);
    const QImage annulerSombre = theme->SVGIconImageCollectionSombre().Image(u"Commun\\Annuler"_s, 20, 20);
    EXPECT_FALSE(theme->GetEstThemeActif());

    theme->AppliquerTheme(tasPaie, true, true);
    EXPECT_TRUE(theme->GetEstThemeActif());
    EXPECT_TRUE(theme->EstThemeSombre());
    ASSERT_NE(theme->StyleEnCours(), nullptr);
    EXPECT_EQ(theme->StyleEnCours()->Nom, u"PAIE_SOMBRE"_s);
    EXPECT_EQ(GestionStyles::StyleActif(), theme->StyleEnCours());
    // True is stored as "-1" and false as "0".
    EXPECT_EQ(SombreEnregistre(), u"-1"_s);
    EXPECT_TRUE(
        MemeImage(theme->SVGIconImageCollection().Image(u"Commun\\Annuler"_s, 20, 20), annulerSombre));
    // The glyph is looked up by button caption, ampersand included, and has to follow the switch
    // to the dark icons as well.
    const QImage *glyphe = ReferentielImage().TrouverImage(u"&Annuler"_s);
    ASSERT_NE(glyphe, nullptr);
    EXPECT_TRUE(MemeImage(*glyphe, annulerSombre));

    theme->AppliquerTheme(tasPaie, false, true);
    EXPECT_EQ(theme->StyleEnCours()->Nom, u"PAIE"_s);
    EXPECT_EQ(SombreEnregistre(), u"0"_s);
    EXPECT_TRUE(MemeImage(theme->SVGIconImageCollection().Image(u"Commun\\Annuler"_s, 20, 20), annulerClair));

    // Not recording leaves the stored flag alone; the palette follows the accounting dark style.
    theme->AppliquerTheme(tasCompta, true, false);
    EXPECT_EQ(theme->StyleEnCours()->Nom, u"COMPTA_SOMBRE"_s);
    EXPECT_EQ(SombreEnregistre(), u"0"_s);
    // The same colour name gives 0xFFDCB9 under the dark style and 0x80FFFF once the light one is
    // back.
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0xFFDCB9);
    theme->AppliquerTheme(tasCompta, false, false);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0x80FFFF);
}

TEST_F(DataModuleThemeTest, DarkFlagReadFromTheSettings)
{
    // No value: light, and the flag is written.
    DataModuleTheme()->AppliquerTheme(tasPaie);
    EXPECT_FALSE(DataModuleTheme()->EstThemeSombre());
    EXPECT_EQ(DataModuleTheme()->StyleEnCours()->Nom, u"PAIE"_s);
    EXPECT_EQ(SombreEnregistre(), u"0"_s);

    // The log has to be open before the loop, as the unreadable value is reported while the theme
    // is being applied.
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"theme.rpt"_s, true));
    struct Cas
    {
        QString valeur;
        bool sombre;
        QString enregistre;
    };
    // Each row gives the text stored beforehand, the mode it should produce and the text written
    // back. Non-zero numbers count as dark and are normalised: "2" turns the dark style on and
    // leaves "-1" in the settings.
    const Cas cas[] = {
        {u"-1"_s, true, u"-1"_s},    {u"0"_s, false, u"0"_s}, {u"True"_s, true, u"-1"_s},
        {u"false"_s, false, u"0"_s}, {u"2"_s, true, u"-1"_s}, {u"oui"_s, false, u"0"_s}, // unreadable: light
    };
    for (const Cas &c : cas) {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, kCleTheme, u"Sombre"_s, c.valeur);
        // With only the style given, the dark flag is read from the settings and then rewritten in
        // its normal form.
        DataModuleTheme()->AppliquerTheme(tasBrantolis);
        EXPECT_EQ(DataModuleTheme()->EstThemeSombre(), c.sombre) << qPrintable(c.valeur);
        EXPECT_EQ(SombreEnregistre(), c.enregistre) << qPrintable(c.valeur);
    }
    // The last row, "oui", falls back to light, hence the style name without the dark suffix.
    EXPECT_EQ(DataModuleTheme()->StyleEnCours()->Nom, u"BRANTOLIS"_s);
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("(\"oui\")"));
}

TEST_F(DataModuleThemeTest, NoStylesWithTheSwitchOff)
{
    QELParametre::Initialiser({u"/theme-"_s});
    EXPECT_FALSE(GestionStyles::Enabled());
    DataModuleTheme()->AppliquerTheme(tasPaie, true, true);
    EXPECT_FALSE(DataModuleTheme()->GetEstThemeActif());
    EXPECT_EQ(DataModuleTheme()->StyleEnCours(), nullptr);
    // Recording was requested by the third argument, yet with styles switched off no flag is
    // written.
    EXPECT_TRUE(SombreEnregistre().isEmpty());
}

TEST_F(DataModuleThemeTest, SortIconsFromOwnPicturesThenFromTheCollection)
{
    // No style has been applied yet, so these are the built-in pictures. The size check is fatal
    // because the elements are indexed further down.
    ASSERT_EQ(ImagesTri().size(), 2u);
    for (const QImage &image : ImagesTri()) {
        EXPECT_EQ(image.size(), QSize(16, 16));
        EXPECT_FALSE(image.isNull());
    }
    TDataModuleTheme *theme = DataModuleTheme();
    theme->AppliquerTheme(tasCompta, true, false);
    ASSERT_EQ(ImagesTri().size(), 2u);
    EXPECT_TRUE(MemeImage(ImagesTri()[0], theme->SVGIconImageCollection().Image(
                                              u"Commun\\Tri_par_ordre_alphabetique"_s, 16, 16)));
    EXPECT_TRUE(MemeImage(ImagesTri()[1], theme->SVGIconImageCollection().Image(
                                              u"Commun\\Tri_par_ordre_alphabetique_inverse"_s, 16, 16)));
}

TEST_F(DataModuleThemeTest, CaptionRegistryFilled)
{
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    // An exact count of registered captions, to be updated whenever one is added or removed.
    EXPECT_EQ(ReferentielImage().Count(), 53);
    for (const QString &libelle :
         {u"&Annuler"_s, u"Visu écr."_s, u"RAFRAÎCHIR"_s, u"Suppr ecr"_s, u"&Oui"_s}) {
        // The captions cover an ampersand, accents, capitals and abbreviations. The lookup returns
        // a pointer, null when the caption is unknown, as for "Enregistrer" below.
        const QImage *glyphe = ReferentielImage().TrouverImage(libelle);
        ASSERT_NE(glyphe, nullptr) << qPrintable(libelle);
        EXPECT_EQ(glyphe->size(), QSize(20, 20));
    }
    EXPECT_EQ(ReferentielImage().TrouverImage(u"Enregistrer"_s), nullptr);
    // Every row found its icon.
    EXPECT_TRUE(MemeImage(*ReferentielImage().TrouverImage(u"Non"_s),
                          DataModuleTheme()->SVGIconImageCollection().Image(u"Commun\\Annuler"_s, 20, 20)));
}

TEST_F(DataModuleThemeTest, LogoFollowsTheStyleOrTheUuid)
{
    // The logos' own fill colours, inside the rounded square away from the drawing.
    const QRgb paie = qRgb(0x1F, 0x8A, 0x70);
    const QRgb halvora = qRgb(0x6B, 0x3F, 0xA0);
    TDataModuleTheme *theme = DataModuleTheme();
    theme->AppliquerTheme(tasPaie, false, false);
    QImage logo = theme->ObtenirImageApplication(48, 48, clWhite);
    EXPECT_EQ(logo.size(), QSize(48, 48));
    // Six pixels in from the left edge at mid-height: inside the square but clear of both the
    // rounded corner and the drawing.
    EXPECT_EQ(logo.pixel(6, 24), paie);
    EXPECT_EQ(logo.pixel(0, 0), qRgb(255, 255, 255)); // the background shows in the corners

    // A UUID with a value replaces the logo whichever style is applied, so all three styles in the
    // loop expect the same fill colour.
    QELParametre::Initialiser({u"/UUID=1234-abcd"_s});
    for (const TAppStyle style : {tasPaie, tasCompta, tasBrantolis}) {
        theme->AppliquerTheme(style, false, false);
        logo = theme->ObtenirImageApplication(48, 48, clWhite);
        EXPECT_EQ(logo.pixel(6, 24), halvora) << style;
        // Twice as wide as the logo, which goes in the right half: x = 48 + 6 = 54 is the same
        // spot as pixel 6 above, and x = 6 must stay black to show that drawing keeps to its
        // rectangle.
        QImage cible(96, 48, QImage::Format_RGB32);
        cible.fill(Qt::black);
        QPainter peintre(&cible);
        theme->DessinerLogoApp(peintre, QRect(48, 0, 48, 48), clWhite, false);
        // Ends painting before the pixels are read.
        peintre.end();
        EXPECT_EQ(cible.pixel(54, 24), halvora) << style;
        EXPECT_EQ(cible.pixel(6, 24), qRgb(0, 0, 0)) << style;
    }
    // A switch without value changes nothing.
    QELParametre::Initialiser({u"/UUID"_s});
    theme->AppliquerTheme(tasPaie, false, false);
    EXPECT_EQ(theme->ObtenirImageApplication(48, 48, clWhite).pixel(6, 24), paie);
}

TEST_F(DataModuleThemeTest, UserBadgeOrRoundPhoto)
{
    struct Cas
    {
        QString prenom;
        QString nom;
        QString initiales;
    };
    // Initials take the first letter of each name; without a first name, the first two letters of
    // the last name, so "martin" gives "MA". Capitalising keeps the accent: "élodie durand" gives
    // "ÉD".
    for (const Cas &c : {Cas{u"anne"_s, u"martin"_s, u"AM"_s}, Cas{QString(), u"martin"_s, u"MA"_s},
                         Cas{u"élodie"_s, u"durand"_s, u"ÉD"_s}}) {
        TQELInfosUtilisateur infos;
        infos.Prenom = c.prenom;
        infos.Nom = c.nom;
        EXPECT_EQ(TDataModuleTheme::ObtenirInitiales(infos), c.initiales);
    }

    TQELInfosUtilisateur infos;
    infos.Prenom = u"anne"_s;
    infos.Nom = u"martin"_s;
    const QImage badge =
        DataModuleTheme()->ObtenirImageUtilisateur(infos, 40, 14, clWhite, clWhite, clBlue, 40);
    EXPECT_EQ(badge.size(), QSize(40, 40));
    EXPECT_EQ(badge.pixel(0, 0), qRgb(255, 255, 255)); // outside the disc
    EXPECT_EQ(badge.pixel(20, 3), qRgb(0, 0, 255));    // the disc, above the letters
    // Letter shapes depend on the font, so no exact pixel is expected: it is enough that the
    // middle row has some pure white between x = 10 and 29.
    int blancs = 0;                                    // the letters, white on blue
    for (int x = 10; x < 30; ++x)
        blancs += badge.pixel(x, 20) == qRgb(255, 255, 255);
    EXPECT_GT(blancs, 0);

    // A readable picture makes a round photo.
    const QString photo = TestSupport::ProcessFolder() + u"/photo.png"_s;
    QImage rouge(10, 10, QImage::Format_RGB32);
    rouge.fill(Qt::red);
    ASSERT_TRUE(rouge.save(photo));
    infos.CheminImage = photo;
    const QImage rond =
        DataModuleTheme()->ObtenirImageUtilisateur(infos, 40, 14, clWhite, clWhite, clBlue, 40);
    // The centre shows the photo's red instead of the badge's blue, while the corner keeps the
    // background, so the square picture was cut to a disc.
    EXPECT_EQ(rond.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(rond.pixel(0, 0), qRgb(255, 255, 255));

    // An unreadable one is logged and the badge drawn.
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"badge.rpt"_s, true));
    infos.CheminImage = TestSupport::ProcessFolder() + u"/absente.png"_s;
    const QImage repli =
        DataModuleTheme()->ObtenirImageUtilisateur(infos, 40, 14, clWhite, clWhite, clBlue, 40);
    // Blue at the same point as the first badge shows that the fallback replaced the earlier red
    // photo.
    EXPECT_EQ(repli.pixel(20, 3), qRgb(0, 0, 255));
    QFile log(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Decoded as UTF-8 before searching, and the file path has to follow the message text.
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(u"lors du chargement de l'image de l'utilisateur : "_s + infos.CheminImage));
}

TEST_F(DataModuleThemeTest, StyledWindowsWithoutIconGetTheLogo)
{
    QWidget avant;
    avant.show();
    EXPECT_TRUE(avant.windowIcon().isNull()); // nothing before a style is applied

    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    QWidget fenetre;
    fenetre.show();
    // The test sets no icon itself: showing the window after a style has been applied is enough to
    // give it the logo.
    EXPECT_FALSE(fenetre.windowIcon().isNull());

    // A window's own icon stays.
    QWidget avecIcone;
    QPixmap vert(16, 16);
    vert.fill(Qt::green);
    avecIcone.setWindowIcon(QIcon(vert));
    avecIcone.show();
    // A green centre pixel shows that the window kept its own icon, which a mere non-null check
    // could not tell from the logo.
    EXPECT_EQ(avecIcone.windowIcon().pixmap(16, 16).toImage().pixel(8, 8), qRgb(0, 255, 0));
}
