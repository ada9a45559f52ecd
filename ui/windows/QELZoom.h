#pragma once

#include <QString>

#include <array>

class TQELFormAbstraite;

// One zoom step: the density on a 96 base (96 means 100 %) and the percentage shown and stored.
struct TValeurZoom
{
    int Valeur = 96;
    QString Texte;
};

// The application zoom, one of four steps kept per user (value "ZoomAppli" of the key
// "Software\VIMEL-TURSK\Global"). Only the form passed is rescaled at once; every other form takes
// the new step the next time it is shown.
namespace QELZoom {

// The steps in order: 100, 110, 120 and 125 %; the first is the default.
const std::array<TValeurZoom, 4> &ValeursZoom();

// The step whose text equals the stored value exactly (case and blanks count); the first step when
// none does or nothing is stored.
TValeurZoom ObtenirZoomEnCours();

// One step up (nothing at the last step), one step down (nothing at the first), or back to the
// first: writes the new step and, when a form is given, rescales it at once.
void Zoomer(TQELFormAbstraite *Form);
void DeZoomer(TQELFormAbstraite *Form);
void Reinitialiser(TQELFormAbstraite *Form);

} // namespace QELZoom
