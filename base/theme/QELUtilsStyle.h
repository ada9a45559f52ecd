#pragma once

#include <QColor>

#include "base/theme/Couleurs.h"

#include <QStyle>

class QWidget;

// Colour arithmetic for the light and dark styles: lighter, darker, alternate rows, negatives, the
// red/blue/green families of amounts, and a colour read from the current style.
namespace QELUtilsStyle {

// Niveau times, each of red, green and blue moves by Delta, clamped to 0..255. A system colour is
// first read from the palette; the top byte of other values is kept.
TColor DecalerCouleur(TColor Couleur, int Delta, int Niveau);

// The alternate-row colour of nesting level NivProf: 10 darker per level on a light colour, 10 lighter
// on a dark one.
TColor DeterminerCouleurAlternative(TColor Couleur, qint16 NivProf = 1);
TColor EclaircirCouleur(TColor Couleur, qint16 Delta);
TColor AssombrirCouleur(TColor Couleur, qint16 Delta);

// Red, green and blue each at least 128 (system colours read from the palette).
bool EstCouleurClaire(TColor Couleur);

// Paints the element with the application's style and the active palette into a 10 by 10 image and
// returns the pixel at (1, 1); clDefault without a widgets application.
TColor ExtraireCouleurDeTheme(QStyle::PrimitiveElement Detail);

// Each channel c becomes 255 - c (system colours read from the palette first).
TColor ObtenirNegatifCouleur(TColor Couleur);

// Whether the control's form paints a translucent (acrylic) background. No form of this program does.
bool EstParentAcrylic(const QWidget *Composant);

bool EstCouleurBleu(TColor Couleur);
bool EstCouleurRouge(TColor Couleur);
bool EstCouleurVert(TColor Couleur);

TColor ObtenirCouleurBleuClair();
TColor ObtenirCouleurRougeClair();
TColor ObtenirCouleurVertClair();

// Contrast ratio of two colours (relative luminance, 1 to 21): readers need 4.5 for text and 3 for
// outlines and icons.
double RapportContraste(const QColor &A, const QColor &B);
// Texte moved towards white or black (whichever Fond is further from), keeping its hue, until it
// reaches Rapport against Fond; unchanged when it already does.
QColor CouleurLisible(const QColor &Texte, const QColor &Fond, double Rapport = 4.5);
// A background chosen for the light theme (a row's or a cell's own colour, a highlight) laid on a dark
// theme's Base: its hue kept at a quarter of its strength over Base, so that the theme's light texts
// and icons read on it. Unchanged on a light Base, and when it is dark already.
QColor FondSelonTheme(const QColor &Fond, const QColor &Base);

} // namespace QELUtilsStyle
