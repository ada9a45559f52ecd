#pragma once

#include "base/theme/Couleurs.h"

#include <QString>

#include <array>

// The program's palette: 18 named colours, each with a light and a dark value, and the value of each
// in force under the active style. Screens read the current values; the style hooks translate a
// control's colour from one variant to the other.
namespace TGestionCouleur {

constexpr int NbCouleursVT = 18;

struct TCouleurVT
{
    TColor Clair;
    TColor Sombre;
};

// The palette, in entry order. Entries 0 to 11 have a key (StringToColorVT); 12 to 17 have none.
const std::array<TCouleurVT, NbCouleursVT> &PaletteVT();
// The key of an entry, empty for the entries without one.
QString CleVT(int Index);

// The current value of an entry (light values until the first AffecterCouleur under a dark style).
TColor CouleursVT(int Index);

// Sets every current value from the dark column when styles are on and the active style is a dark
// one ("..._Sombre" or its menu variant), from the light column otherwise.
void AffecterCouleur();

// Under a dark style a light palette value becomes its dark partner; under a light one a dark value
// becomes its light partner. Other colours come back unchanged.
TColor AdapterCouleurTheme(TColor CouleurOrigine);

// True when the colour is one of the 18 values of the variant in force.
bool EstCouleurVT(TColor CouleurATester);

// The current value of the entry whose key equals Nom exactly (case-sensitive); entry 0 otherwise.
TColor StringToColorVT(const QString &Nom);

} // namespace TGestionCouleur
