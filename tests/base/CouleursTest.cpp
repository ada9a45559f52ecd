/*
 * Checks how colours are chosen, shifted and adapted, first with no visual style applied and then
 * under the dark and light ones. TColor values are written blue, green, red from the high byte
 * down, so 0xFF5B5B is a light blue and 0x4646FF a light red, whereas QColor takes red first. The
 * palette keeps a light and a dark value for an entry, and the active style decides which column
 * is current. That style and the current column are process-wide state, so the order of the tests
 * matters: the unstyled cases state or assume that no theme is active, and the later ones apply
 * the theme they need.
 */
#include "base/theme/DataModuleTheme.h"
#include "base/theme/GestionCouleur.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// An input colour and the colour expected from AdapterCouleurTheme, used for both the unstyled and
// the dark-style tables.
struct CasCouleur
{
    TColor Entree;
    TColor Attendu;
};

} // namespace

// AffecterCouleur loads the column that suits the current style, so it runs before the values are
// read; without a style that is the light one, Clair.
TEST(GestionCouleur, LightValuesWithoutStyle)
{
    TGestionCouleur::AffecterCouleur();
    for (int i = 0; i < TGestionCouleur::NbCouleursVT; ++i)
        EXPECT_EQ(TGestionCouleur::CouleursVT(i), TGestionCouleur::PaletteVT()[size_t(i)].Clair) << i;

    // In blue, green, red order this is blue 0x80 with full green and red, a pale yellow.
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0x80FFFF);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"GRIS_COL"_s), 0xC8C8C8);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"Grise_VT"_s), 0xD7D7D7);
    // Keys compare exactly: another case, an unknown key or nothing give entry 0.
    for (const QString &nom : {u"jaune_vt"_s, u"GRISE_VT"_s, u"NOIR_VT"_s, QString()})
        EXPECT_EQ(TGestionCouleur::StringToColorVT(nom), 0xD7D7D7) << nom.toStdString();
}

// A colour stored while a dark style was active must turn light again without one. The lookup goes
// by value: a match in the dark column gives its light partner, and a colour outside the palette,
// including a system colour, comes back unchanged.
TEST(GestionCouleur, AdaptsDarkValuesToLightWithoutStyle)
{
    const CasCouleur cas[] = {
        {0x3E3E3E, 0xD7D7D7}, // dark entry 0 → its light partner
        {0x2E0100, 0xFBF9F9}, // an entry without a key too
        {0xBFD3AD, 0xBFD3AD}, // equal values in both columns
        {0xD7D7D7, 0xD7D7D7}, // already light
        {clRed, clRed},       // not a palette colour
        {clWindow, clWindow},
    };
    for (const CasCouleur &c : cas)
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(c.Entree), c.Attendu) << std::hex << c.Entree;

    // Only the current column counts as palette colours, so the dark value of entry 0 is not
    // recognised here, though AdapterCouleurTheme knows how to convert it. Under a dark style the
    // two answers swap.
    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0xD7D7D7));
    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0xF9F8F5));
    EXPECT_FALSE(TGestionCouleur::EstCouleurVT(0x3E3E3E));
    EXPECT_FALSE(TGestionCouleur::EstCouleurVT(clWhite));
}

// Delta times Niveau is added to the blue, green and red bytes separately. For 0xF0F0F0 with -10
// at level 2, 240 - 20 gives 220, or 0xDC, in each byte.
TEST(QELUtilsStyle, ShiftsChannelsWithinRange)
{
    struct Cas
    {
        TColor Couleur;
        int Delta;
        int Niveau;
        TColor Attendu;
    };
    // Each channel is clamped by itself: in 0xFA0505 plus 10, blue would reach 260 and stays at
    // 255 while the others go from 5 to 15. Without the clamp a carry would spill into the next
    // channel. A zero delta or level leaves the colour unchanged.
    const Cas cas[] = {
        {0xF0F0F0, -10, 2, 0xDCDCDC},   {0x101010, 10, 1, 0x1A1A1A},
        {0xFA0505, 10, 1, 0xFF0F0F},   // blue stops at 255
        {0x808080, -10, 20, 0x000000}, // every channel stops at 0
        {0x123456, 0, 3, 0x123456},     {0x123456, 5, 0, 0x123456},
        {clDefault, -1, 1, 0x1FFEFEFE}, // the top byte is kept
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELUtilsStyle::DecalerCouleur(c.Couleur, c.Delta, c.Niveau), c.Attendu)
            << std::hex << c.Couleur << " " << std::dec << c.Delta << "x" << c.Niveau;

    // Light colours darken, dark ones lighten, 10 per nesting level.
    EXPECT_EQ(QELUtilsStyle::DeterminerCouleurAlternative(0xF0F0F0, 2), 0xDCDCDC);
    EXPECT_EQ(QELUtilsStyle::DeterminerCouleurAlternative(0x101010), 0x1A1A1A);
    // The choice rests on the weakest channel. Here the lowest is 0x80, which still counts as
    // light, so 10 is taken off; on the next line a single channel at 0x7F makes the colour dark,
    // so 10 is added and the two full channels stay at 255.
    EXPECT_EQ(QELUtilsStyle::DeterminerCouleurAlternative(0x80FF80), 0x76F576);
    EXPECT_EQ(QELUtilsStyle::DeterminerCouleurAlternative(0x7FFFFF), 0x89FFFF);
    EXPECT_EQ(QELUtilsStyle::EclaircirCouleur(clGreen, 120), 0x78F878);
    // Blue 0x10 less 0x18 stops at 0, green 0x20 falls to 0x08 and red 0x30 to 0x18.
    EXPECT_EQ(QELUtilsStyle::AssombrirCouleur(0x102030, 0x18), 0x000818);

    // A system colour is shifted from its value, not from its index (which would name another element).
    const TColor face = Couleurs::ColorToRGB(clBtnFace);
    EXPECT_EQ(QELUtilsStyle::DeterminerCouleurAlternative(clBtnFace),
              QELUtilsStyle::DeterminerCouleurAlternative(face));
    // The shifted result is a plain colour, no longer a system index, so it will not follow a
    // later change of the system palette.
    EXPECT_FALSE(Couleurs::EstCouleurSysteme(QELUtilsStyle::EclaircirCouleur(clWindowText, 1)));
}

// A colour is light when none of its three channels is below 0x80; one channel at 0x7F is enough
// to make it dark, whichever it is. System colours are resolved to their value before the test.
TEST(QELUtilsStyle, LightnessNegativeAndFamilies)
{
    EXPECT_TRUE(QELUtilsStyle::EstCouleurClaire(0x808080));
    EXPECT_FALSE(QELUtilsStyle::EstCouleurClaire(0x80807F));
    EXPECT_FALSE(QELUtilsStyle::EstCouleurClaire(0x7F8080));
    EXPECT_EQ(QELUtilsStyle::EstCouleurClaire(clWindow),
              QELUtilsStyle::EstCouleurClaire(Couleurs::ColorToRGB(clWindow)));

    EXPECT_EQ(QELUtilsStyle::ObtenirNegatifCouleur(clWhite), clBlack);
    // The negative is 255 minus each channel: 0x12, 0x34 and 0x56 become 0xED, 0xCB and 0xA9.
    EXPECT_EQ(QELUtilsStyle::ObtenirNegatifCouleur(0x123456), 0xEDCBA9);
    EXPECT_EQ(QELUtilsStyle::ObtenirNegatifCouleur(clWindowText),
              0xFFFFFF - Couleurs::ColorToRGB(clWindowText));

    EXPECT_EQ(QELUtilsStyle::ObtenirCouleurVertClair(), 0x78F878);
    // A family holds particular shades, not all colours where one channel dominates: clLime is not
    // in the green family, and 0xFF0001, one unit of red away from clBlue, is in none. The light
    // shades listed are the ones the dark theme uses for amounts and readable text, so a colour
    // already adapted is still recognised.
    const struct
    {
        TColor Couleur;
        bool Bleu, Rouge, Vert;
    } familles[] = {
        {clBlue, true, false, false},   {0xFF5B5B, true, false, false},  {clNavy, true, false, false},
        {clRed, false, true, false},    {0x4646FF, false, true, false},  {clMaroon, false, true, false},
        {clGreen, false, false, true},  {0x78F878, false, false, true},  {clLime, false, false, false},
        {clBlack, false, false, false}, {0xFF0001, false, false, false},
    };
    for (const auto &f : familles) {
        EXPECT_EQ(QELUtilsStyle::EstCouleurBleu(f.Couleur), f.Bleu) << std::hex << f.Couleur;
        EXPECT_EQ(QELUtilsStyle::EstCouleurRouge(f.Couleur), f.Rouge) << std::hex << f.Couleur;
        EXPECT_EQ(QELUtilsStyle::EstCouleurVert(f.Couleur), f.Vert) << std::hex << f.Couleur;
    }
    EXPECT_FALSE(QELUtilsStyle::EstParentAcrylic(nullptr));
}

TEST(QELUtilsStyle, ReadsAColourFromTheStyle)
{
    // A tool-tip panel is filled with the palette's tool-tip colour.
    EXPECT_EQ(QELUtilsStyle::ExtraireCouleurDeTheme(QStyle::PE_PanelTipLabel),
              Couleurs::DepuisQColor(QApplication::palette().color(QPalette::ToolTipBase)));
}

TEST(QELUtilsTheme, UnstyledColours)
{
    using namespace QELUtilsTheme;
    // The expectations below hold only while no theme is active, so the test stops here if an
    // earlier one has applied a style.
    ASSERT_FALSE(DataModuleTheme()->GetEstThemeActif());
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcNormal, clDefault), clBlack);
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcFixe, clDefault), clBlack);
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcSelection, clDefault), clWhite);
    // An alternate row has no text colour of its own: clDefault comes back as it was, leaving the
    // choice to the caller.
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcAlternatif, clDefault), clDefault);
    for (TQELTypeCellule type : {atcNormal, atcAlternatif, atcFixe, atcSelection}) {
        EXPECT_EQ(ObtenirCouleurTexteGrille(type, clRed), clRed);
        // Without a theme the caller's background wins, even when the dark variant is asked for by
        // name.
        EXPECT_EQ(ObtenirCouleurFondCellule(type, 0x123456, attSombre), 0x123456);
    }
    EXPECT_EQ(ObtenirCouleurMontantPositif(), clBlue);
    EXPECT_EQ(ObtenirCouleurMontantNegatif(), clRed);
    // No contrast correction takes place without a theme, so white on white stays white.
    EXPECT_EQ(ObtenirCouleurTexteAuto(clWhite, clWhite), clWhite);
    EXPECT_EQ(ObtenirCouleurTexteAuto(clWhite, clDefault), clDefault);
    EXPECT_EQ(ObtenirCouleurFond(0x123456, afcEdit), 0x123456);
    EXPECT_EQ(ObtenirCouleurPourAcrylic(clWhite), 0xC3C3C3);

    // The rectangle starts at (2, 3), 4 wide and 2 high, so it covers columns 2 to 5 and rows 3 to
    // 4. Two opposite corners must hold the adapted white, 0xC3C3C3, and the pixels just left of
    // it and just below it must stay black. The inner block ends the painter before the image is
    // read.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter peintre(&image);
        DessinerElementAcrylic(peintre, clWhite, QRect(2, 3, 4, 2));
    }
    EXPECT_EQ(image.pixel(2, 3), qRgb(0xC3, 0xC3, 0xC3));
    EXPECT_EQ(image.pixel(5, 4), qRgb(0xC3, 0xC3, 0xC3));
    EXPECT_EQ(image.pixel(1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(2, 5), qRgb(0, 0, 0));
}

// A filter alternates labels and masks between bars, and the mask is added to the label in
// brackets. The decision is made for the whole string: one label that already shows a mask leaves
// the others untouched too, as with Tous in the third case. An empty filter stays empty.
TEST(QELUtilsTheme, FiltersShowTheirMasks)
{
    const struct
    {
        QString Filtre;
        QString Attendu;
    } cas[] = {
        {u"Textes|*.txt|Tous|*.*"_s, u"Textes (*.txt)|*.txt|Tous (*.*)|*.*"_s},
        {u"Images|*.png;*.jpg"_s, u"Images (*.png;*.jpg)|*.png;*.jpg"_s},
        // Already showing a mask: left as it is.
        {u"Textes (*.txt)|*.txt|Tous|*.*"_s, u"Textes (*.txt)|*.txt|Tous|*.*"_s},
        {QString(), QString()},
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELUtilsTheme::FiltreAvecMasques(c.Filtre), c.Attendu) << c.Filtre.toStdString();

    // Qt name filters are a label with its masks in brackets, separated by spaces, so the separate
    // mask parts are dropped and the semicolons become spaces.
    EXPECT_EQ(QELUtilsTheme::FiltresDialogue(u"Textes (*.txt)|*.txt|Images (*.png;*.jpg)|*.png;*.jpg"_s),
              QStringList({u"Textes (*.txt)"_s, u"Images (*.png *.jpg)"_s}));
}

TEST(QELUtilsTheme, AdaptsLabelsAndOpenDialogs)
{
    // noir receives no palette of its own, to show that an ordinary label is left alone; the other
    // three carry a shade from the red or blue family.
    QLabel noir, rouge, rougeClair, bleu;
    const auto colorer = [](QLabel &label, TColor couleur) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, Couleurs::VersQColor(couleur));
        label.setPalette(palette);
    };
    colorer(rouge, clMaroon);
    colorer(rougeClair, 0x4646FF);
    colorer(bleu, 0xFF5B5B);
    const auto couleur = [](const QLabel &label) {
        return Couleurs::DepuisQColor(label.palette().color(QPalette::WindowText));
    };
    // The default text colour depends on the running desktop, so it is recorded before the
    // adaptation rather than written as a constant.
    const TColor texte = couleur(noir);
    for (QLabel *label : {&noir, &rouge, &rougeClair, &bleu})
        QELUtilsTheme::AdapterComposantsAuTheme(label);
    EXPECT_EQ(couleur(noir), texte);
    // The attribute is checked as well as the colour: setting a palette, even with the same
    // colour, would stop the label from following later changes in that colour.
    EXPECT_FALSE(noir.testAttribute(Qt::WA_SetPalette));
    // Without the dark theme amounts are plain red and blue.
    EXPECT_EQ(couleur(rouge), clRed);
    // The dark theme's light red returns to plain red, so a label can go from one theme to the
    // other and back.
    EXPECT_EQ(couleur(rougeClair), clRed);
    EXPECT_EQ(couleur(bleu), clBlue);

    // Only a dialog that opens files and whose labels lack masks is changed. The save dialog keeps
    // its text, and the complete one keeps both its text and its name filters.
    QFileDialog ouvrir, enregistrer, dejaComplet;
    enregistrer.setAcceptMode(QFileDialog::AcceptSave);
    for (QFileDialog *d : {&ouvrir, &enregistrer})
        d->setProperty("Filter", u"Textes|*.txt|Tous|*.*"_s);
    dejaComplet.setProperty("Filter", u"Textes (*.txt)|*.txt"_s);
    const QStringList filtresInitiaux = dejaComplet.nameFilters();
    // The list type is spelled out because dialogs and a null pointer are mixed in it. A null
    // object has to be accepted without effect.
    for (QObject *o : std::initializer_list<QObject *>{&ouvrir, &enregistrer, &dejaComplet, nullptr})
        QELUtilsTheme::AdapterComposantsAuTheme(o);
    EXPECT_EQ(ouvrir.property("Filter").toString(), u"Textes (*.txt)|*.txt|Tous (*.*)|*.*"_s);
    EXPECT_EQ(ouvrir.nameFilters(), QStringList({u"Textes (*.txt)"_s, u"Tous (*.*)"_s}));
    EXPECT_EQ(enregistrer.property("Filter").toString(), u"Textes|*.txt|Tous|*.*"_s);
    EXPECT_EQ(dejaComplet.property("Filter").toString(), u"Textes (*.txt)|*.txt"_s);
    EXPECT_EQ(dejaComplet.nameFilters(), filtresInitiaux);
}

// The styled cases come last: once a style is applied it stays for the rest of the process.
namespace {

// Reads the expected colour from the named style's own palette, whether or not that style is
// active, so the tests need not copy its values. An unknown style gives clDefault instead of
// dereferencing a null pointer.
TColor Role(const QString &Style, QPalette::ColorRole role)
{
    const TStyleVisuel *style = GestionStyles::Style(Style);
    return style ? Couleurs::DepuisQColor(style->Palette.color(QPalette::Active, role)) : clDefault;
}

} // namespace

// The same keys, indexes and values as in the unstyled tests now give the dark column, with no
// call to AffecterCouleur after AppliquerTheme.
TEST(GestionCouleurStyle, EveryDarkStyleUsesTheDarkColumn)
{
    ASSERT_TRUE(GestionStyles::Enabled());
    DataModuleTheme()->AppliquerTheme(tasCompta, true, false);
    ASSERT_EQ(GestionStyles::StyleActif()->NomAffiche, u"Compta_Sombre"_s);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0xFFDCB9);
    // An unknown key still falls back to entry 0, but to its dark value.
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"jaune_vt"_s), 0x3E3E3E);
    EXPECT_EQ(TGestionCouleur::CouleursVT(15), 0x2E0100);
    const CasCouleur cas[] = {
        {0xD7D7D7, 0x3E3E3E}, {0x80FFFF, 0xFFDCB9}, {0xBFD3AD, 0xBFD3AD},
        {0x3E3E3E, 0x3E3E3E}, {clRed, clRed},
    };
    // The conversion now runs the other way: 0xD7D7D7 becomes 0x3E3E3E, and a value that is
    // already dark stays.
    for (const CasCouleur &c : cas)
        EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(c.Entree), c.Attendu) << std::hex << c.Entree;
    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0x3E3E3E));
    EXPECT_FALSE(TGestionCouleur::EstCouleurVT(0xD7D7D7));

    // This sets the style directly, without AppliquerTheme, so the palette is reloaded by hand
    // before it is read.
    ASSERT_TRUE(GestionStyles::TrySetStyle(u"COMPTA_SOMBRE_MENU"_s));
    TGestionCouleur::AffecterCouleur();
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"GRISE_CLAIR_VT"_s), 0x535353);

    // The payroll dark style too: its light values gave light rows behind its light text.
    DataModuleTheme()->AppliquerTheme(tasPaie, true, false);
    ASSERT_EQ(GestionStyles::StyleActif()->NomAffiche, u"Paie_Sombre"_s);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0xFFDCB9);
    EXPECT_EQ(TGestionCouleur::CouleursVT(15), 0x2E0100);
    EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0xD7D7D7), 0x3E3E3E);
    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0x3E3E3E));

    // The light styles keep the light values.
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
    // Coming back from a dark style must restore the light column, which shows that the current
    // values are replaced and not fixed by the first theme applied.
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0x80FFFF);
    EXPECT_EQ(TGestionCouleur::AdapterCouleurTheme(0x3E3E3E), 0xD7D7D7);
}

TEST(QELUtilsThemeStyle, ColoursOfTheDarkPayrollStyle)
{
    using namespace QELUtilsTheme;
    DataModuleTheme()->AppliquerTheme(tasPaie, true, false);
    ASSERT_TRUE(DataModuleTheme()->GetEstThemeActif());
    // These are the names the styles are looked up by, distinct from the displayed name such as
    // Paie_Sombre.
    const QString sombre = u"PAIE_SOMBRE"_s, clair = u"PAIE"_s;

    EXPECT_EQ(ObtenirCouleurTexteGrille(atcNormal, clDefault), Role(sombre, QPalette::Text));
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcFixe, clDefault), Role(sombre, QPalette::ButtonText));
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcSelection, clDefault), Role(sombre, QPalette::HighlightedText));
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcAlternatif, clDefault), clDefault);
    // A text colour given by the caller is kept under a theme too; only clDefault is replaced.
    EXPECT_EQ(ObtenirCouleurTexteGrille(atcNormal, clMaroon), clMaroon);

    const TColor base = Role(sombre, QPalette::Base);
    // Unlike the text, the background given by the caller is ignored once a theme is active: clRed
    // is passed throughout and never comes back.
    EXPECT_EQ(ObtenirCouleurFondCellule(atcNormal, clRed), base);
    EXPECT_EQ(ObtenirCouleurFondCellule(atcAlternatif, clRed),
              QELUtilsStyle::DeterminerCouleurAlternative(base));
    EXPECT_EQ(ObtenirCouleurFondCellule(atcFixe, clRed), Role(sombre, QPalette::Button));
    // The selection is returned as the system colour clHighlight, not as a value taken from the
    // style's palette, so it is resolved only when it is used.
    EXPECT_EQ(ObtenirCouleurFondCellule(atcSelection, clRed), clHighlight);
    // Asking for the light variant reads the light style's palette although the dark one is
    // active; the dark variant gives the active style's base again.
    EXPECT_EQ(ObtenirCouleurFondCellule(atcNormal, clRed, attClair), Role(clair, QPalette::Base));
    EXPECT_EQ(ObtenirCouleurFondCellule(atcFixe, clRed, attClair), Role(clair, QPalette::Button));
    EXPECT_EQ(ObtenirCouleurFondCellule(atcNormal, clRed, attSombre), base);

    EXPECT_EQ(ObtenirCouleurMontantPositif(), 0xFF5B5B);
    EXPECT_EQ(ObtenirCouleurMontantNegatif(), 0x4646FF);
    EXPECT_EQ(ObtenirCouleurPourAcrylic(clWhite), 0xDCDCDC);

    // Readable text: kept on a contrasting background, else the family's light shade or the negative.
    const TColor texte = Role(sombre, QPalette::WindowText);
    // The table below relies on the style's text being light: that is why it is kept on black and
    // replaced by its negative on white.
    ASSERT_TRUE(QELUtilsStyle::EstCouleurClaire(texte));
    // On black, clRed, clNavy and clGreen are too dark and take the light shade of their family.
    // White on white belongs to no family and takes its negative, black. Red on white already
    // contrasts and stays.
    const struct
    {
        TColor Fond, Texte, Attendu;
    } cas[] = {
        {clBlack, clDefault, texte},  {clWhite, clDefault, QELUtilsStyle::ObtenirNegatifCouleur(texte)},
        {clBlack, clRed, 0x4646FF},   {clBlack, clNavy, 0xFF5B5B},
        {clBlack, clGreen, 0x78F878}, {clWhite, clWhite, clBlack},
        {clWhite, clRed, clRed},
    };
    for (const auto &c : cas)
        EXPECT_EQ(ObtenirCouleurTexteAuto(c.Fond, c.Texte), c.Attendu)
            << std::hex << c.Fond << " " << c.Texte;

    // The dark palette's colours stay; others (a light palette colour too) take the style's edit or
    // panel colour.
    EXPECT_EQ(ObtenirCouleurFond(0x3E3E3E, afcPanel), 0x3E3E3E);
    EXPECT_EQ(ObtenirCouleurFond(0xD7D7D7, afcPanel), Role(sombre, QPalette::Window));
    EXPECT_EQ(ObtenirCouleurFond(0x123456, afcEdit), base);
    EXPECT_EQ(ObtenirCouleurFond(0x123456, afcPanel), Role(sombre, QPalette::Window));

    // The same plain red that stays red without a theme is lightened here, so amounts remain
    // readable on the dark background.
    QLabel rouge;
    QPalette palette = rouge.palette();
    palette.setColor(QPalette::WindowText, Couleurs::VersQColor(clRed));
    rouge.setPalette(palette);
    AdapterComposantsAuTheme(&rouge);
    EXPECT_EQ(Couleurs::DepuisQColor(rouge.palette().color(QPalette::WindowText)), 0x4646FF);

    EXPECT_EQ(QELUtilsStyle::ExtraireCouleurDeTheme(QStyle::PE_PanelTipLabel),
              Role(sombre, QPalette::ToolTipBase));
}

// A row's colour chosen for the light theme (the establishments' cream, the filing plan's yellow)
// laid on the dark theme's base reads with the theme's light text and icons; the light theme and dark
// colours are left alone.
TEST(QELUtilsStyleFond, LightBackgroundsAreTonedDownOnADarkBase)
{
    // The base colour is passed in, so this test depends on neither the active style nor the tests
    // that ran before it.
    const QColor baseSombre(0x2B, 0x2B, 0x2B), baseClaire(Qt::white);
    // QColor takes red first: the third colour, 0xFF, 0xFF, 0x80, is the palette yellow written
    // 0x80FFFF as a TColor.
    const QColor fonds[] = {QColor(0xFE, 0xEC, 0xCB), QColor(Qt::yellow), QColor(0xFF, 0xFF, 0x80),
                            QColor(Qt::white)};
    for (const QColor &fond : fonds) {
        EXPECT_EQ(QELUtilsStyle::FondSelonTheme(fond, baseClaire), fond) << fond.name().toStdString();
        const QColor adapte = QELUtilsStyle::FondSelonTheme(fond, baseSombre);
        // The exact shade is left open: what is required is a contrast ratio of at least 4.5 with
        // white text, even when the starting background is white itself.
        EXPECT_GE(QELUtilsStyle::RapportContraste(Qt::white, adapte), 4.5) << fond.name().toStdString();
    }
    // Its hue stays: the yellow is still more red and green than blue.
    const QColor jaune = QELUtilsStyle::FondSelonTheme(Qt::yellow, baseSombre);
    // Guards against replacing the background with a neutral grey, which would pass the contrast
    // check but make differently coloured rows look alike.
    EXPECT_GT(jaune.red(), jaune.blue());
    const QColor fonce(0x40, 0x20, 0x10);
    EXPECT_EQ(QELUtilsStyle::FondSelonTheme(fonce, baseSombre), fonce);
}
