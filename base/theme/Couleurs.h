#pragma once

#include <QColor>
#include <QtGlobal>

// Colours as the program stores and compares them: 0x00BBGGRR (red in the low byte). A value whose
// top byte is 0xFF names a system colour (resolved through the application's palette); clDefault
// asks for the control's own colour.
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clDefault = 0x1FFFFFFF;

// System colours: 0xFF000000 plus the index of the system element.
constexpr TColor clWindow = TColor(0xFF000005);
constexpr TColor clWindowText = TColor(0xFF000008);
constexpr TColor clHighlight = TColor(0xFF00000D);
constexpr TColor clHighlightText = TColor(0xFF00000E);
constexpr TColor clBtnFace = TColor(0xFF00000F);
constexpr TColor clGrayText = TColor(0xFF000011);
constexpr TColor clBtnText = TColor(0xFF000012);

namespace Couleurs {

// True for the system colours (top byte 0xFF).
bool EstCouleurSysteme(TColor Couleur);

// The RGB value of a colour: system colours are looked up in the application's palette (the
// default palette without a GUI application); other values come back unchanged.
TColor ColorToRGB(TColor Couleur);

// Conversions between the stored form and Qt's colour (alpha always opaque).
QColor VersQColor(TColor Couleur);
TColor DepuisQColor(const QColor &Couleur);

} // namespace Couleurs
