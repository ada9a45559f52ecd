/*
 * Keeps a table of light and dark colour pairs and a second array, Courantes, holding the column
 * in force. AffecterCouleur refills Courantes from the active style, so it has to run after a
 * style change before the lookups by index and key show the new colours. The translation and
 * membership tests skip that array and ask for the active style on each call.
 */
#include "base/theme/GestionCouleur.h"

#include "base/theme/DataModuleTheme.h"

using namespace Qt::StringLiterals;

namespace TGestionCouleur {

namespace {

// A row's position is the colour's index, and the first twelve rows pair with Cles by position, so
// a row inserted or moved there gives the keys the wrong colours.
constexpr std::array<TCouleurVT, NbCouleursVT> Palette{{
    {0xD7D7D7, 0x3E3E3E},
    {0xF2F2F2, 0x535353},
    {0x80FFFF, 0xFFDCB9},
    {0x8080FF, 0x8D80E4},
    {0xBFD3AD, 0xBFD3AD},
    {0xFFD3AD, 0xFFD3AD},
    {0xFFCCE3, 0xFFCCE3},
    {0x80AAFF, 0x80AAFF},
    {0xF6F6F6, 0x575757},
    {0x84F2FB, 0x84F2FB},
    {0xE8E8E8, 0x4B4B4B},
    {0xC8C8C8, 0x323232},
    {0xEADFDF, 0x464033},
    {0xCBECFE, 0xCBECFE},
    {0x0079FE, 0x0079FE},
    {0xFBF9F9, 0x2E0100},
    {0x82C0FF, 0x82C0FF},
    {0xF9F8F5, 0xF9F8F5},
}};

constexpr std::array<const char16_t *, 12> Cles{
    u"Grise_VT",      u"GRISE_CLAIR_VT", u"JAUNE_VT",  u"ROUGE_VT",      u"VERT_VT",
    u"BLEU_VT",       u"VIOLET_VT",      u"ORANGE_VT", u"GRIS_LIGNE_VT", u"JAUNE_FONCE_LIGNE_VT",
    u"GRIS_SOUS_COL", u"GRIS_COL",
};

constexpr std::array<TColor, NbCouleursVT> ValeursClaires()
{
    std::array<TColor, NbCouleursVT> valeurs{};
    for (size_t i = 0; i < valeurs.size(); ++i)
        valeurs[i] = Palette[i].Clair;
    return valeurs;
}

// Light values from the start: no style is applied before the first AffecterCouleur.
constinit std::array<TColor, NbCouleursVT> Courantes = ValeursClaires();

// Every dark style uses the dark column (its light values under a dark style gave light rows behind
// the style's light text); the light styles keep the light one.
bool VarianteSombre()
{
    if (!GestionStyles::Enabled())
        return false;
    const TStyleVisuel *style = GestionStyles::StyleActif();
    // No active style counts as light. "Paie_Sombre_Menu" matches through the second ending,
    // "Paie_Menu" through neither.
    return style && (style->NomAffiche.endsWith(u"_Sombre"_s, Qt::CaseInsensitive) ||
                     style->NomAffiche.endsWith(u"_Sombre_Menu"_s, Qt::CaseInsensitive));
}

} // namespace

const std::array<TCouleurVT, NbCouleursVT> &PaletteVT()
{
    return Palette;
}

QString CleVT(int Index)
{
    return Index >= 0 && Index < int(Cles.size()) ? QString::fromUtf16(Cles[size_t(Index)]) : QString();
}

TColor CouleursVT(int Index)
{
    Q_ASSERT(Index >= 0 && Index < NbCouleursVT);
    // The assert acts in debug builds only; in the others at() throws on a bad index, and -1
    // becomes a huge size_t that it rejects too.
    return Courantes.at(size_t(Index));
}

void AffecterCouleur()
{
    const bool sombre = VarianteSombre();
    for (size_t i = 0; i < Palette.size(); ++i)
        Courantes[i] = sombre ? Palette[i].Sombre : Palette[i].Clair;
}

TColor AdapterCouleurTheme(TColor CouleurOrigine)
{
    const bool sombre = VarianteSombre();
    // The first matching row wins. Under a dark style 0xF2F2F2 becomes 0x535353; a row with equal
    // columns, such as 0xBFD3AD, hands the colour back as it was.
    for (const TCouleurVT &entree : Palette) {
        if (sombre && entree.Clair == CouleurOrigine)
            return entree.Sombre;
        if (!sombre && entree.Sombre == CouleurOrigine)
            return entree.Clair;
    }
    return CouleurOrigine;
}

bool EstCouleurVT(TColor CouleurATester)
{
    const bool sombre = VarianteSombre();
    for (const TCouleurVT &entree : Palette)
        if ((sombre ? entree.Sombre : entree.Clair) == CouleurATester)
            return true;
    return false;
}

TColor StringToColorVT(const QString &Nom)
{
    for (size_t i = 0; i < Cles.size(); ++i)
        if (Nom == QStringView(Cles[i]))
            return Courantes[i];
    return Courantes[0];
}

} // namespace TGestionCouleur
