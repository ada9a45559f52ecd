#include "base/theme/GestionCouleur.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CasCouleur
{
    TColor Entree;
    TColor Attendu;
};

} // namespace

TEST(GestionCouleur, LightValuesWithoutStyle)
{
    TGestionCouleur::AffecterCouleur();
    for (int i = 0; i < TGestionCouleur::NbCouleursVT; ++i)
        EXPECT_EQ(TGestionCouleur::CouleursVT(i), TGestionCouleur::PaletteVT()[size_t(i)].Clair) << i;

    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"JAUNE_VT"_s), 0x80FFFF);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"GRIS_COL"_s), 0xC8C8C8);
    EXPECT_EQ(TGestionCouleur::StringToColorVT(u"Grise_VT"_s), 0xD7D7D7);
    // Keys compare exactly: another case, an unknown key or nothing give entry 0.
    for (const QString &nom : {u"jaune_vt"_s, u"GRISE_VT"_s, u"NOIR_VT"_s, QString()})
        EXPECT_EQ(TGestionCouleur::StringToColorVT(nom), 0xD7D7D7) << nom.toStdString();
}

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

    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0xD7D7D7));
    EXPECT_TRUE(TGestionCouleur::EstCouleurVT(0xF9F8F5));
    EXPECT_FALSE(TGestionCouleur::EstCouleurVT(0x3E3E3E));
    EXPECT_FALSE(TGestionCouleur::EstCouleurVT(clWhite));
}
