#pragma once

#include "base/DateSerial.h"
#include "base/QELFormater.h"
#include "base/theme/Couleurs.h"
#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <QStringList>

class QImage;
class QPainter;
class QRect;
class QWidget;

// Drawing routines of the owner-drawn grids and a few controls. Each draws on the caller's painter:
// the painter's brush is the cell background, its pen the text colour (the "font colour") and its
// font the text font. Colours come from the theme helpers, so that cells read well in the light and
// the dark themes.
namespace QELDessiner {

// Fills Rect with the brush and writes Texte in it, clipped to Rect. On the highlight colour the text
// takes the selected-cell colour unless ForcerCouleur; otherwise a colour readable on the brush,
// starting from CouleurTexte (clDefault: the grid's text colour). The text starts 2 pixels in from
// the left (left and centred text too wide for the cell) or ends 2 pixels before the right; its top
// is 2 pixels down, or centred with CentrerVerticalement. Afterwards the pen is the grid's ordinary
// text colour again; the font keeps its boldness.
void Texte(QPainter &Canvas, const QRect &Rect, const QString &Texte, bool Gras, TAlignment Alignement,
           TColor CouleurTexte, bool ForcerCouleur, bool CentrerVerticalement);

// An amount right-aligned, formatted by QELFormater::Chaine with Fmt, its right edge Decalage pixels
// before the cell's and its top Decalage pixels down, in the negative or positive amount colour. An
// empty S draws nothing; a zero leaves the filled cell empty unless AffZeros. A text that is no
// number raises EConvertError (the pen is reset first).
void Monnaie(QPainter &Canvas, const QRect &Rect, const QString &S, bool AffZeros, TQELTypeChamp Fmt,
             int Decalage);

// The short date text (empty for the zero date), left-aligned, in black.
void Date(QPainter &Canvas, const QRect &Rect, TDateTime LaDate, bool Gras);

// A rate with at least NbDecimal decimals (never cut): red below zero, blue otherwise.
void Taux(QPainter &Canvas, const QRect &Rect, double Taux, bool Gras, TAlignment Alignement, int NbDecimal);

// Icon Index of the theme's collection in Rect: with clDefault in its own colours, kept square and
// centred; with any other colour in that colour alone, on the brush, at the top-left corner.
void Image(QPainter &Canvas, const QRect &Rect, int Index, TColor CouleurImage);
// In its own colours; on a selected line on a disc of the grid background, so that it stays readable.
void Image(QPainter &Canvas, const QRect &Rect, int Index, bool LigneSelectionnee);
// Index is an item of an image list, which names its items in the theme's collection.
void Image(QPainter &Canvas, const QRect &Rect, int Index, const QStringList &ImageList,
           bool LigneSelectionnee);

// Rounds the corners of a control (its mask) and, for a line edit, keeps the text 4 pixels in from
// every side.
void ArrondirAngleControl(QWidget *Control, int TailleArrondi);

// Puts icon IndexIcone of the theme's collection, rendered at WidthIcone by HeightIcone, into the
// picture of a report image (left unchanged for an unknown icon).
void DessinerIconeQRImage(QImage &QRImageADessiner, int IndexIcone, int WidthIcone, int HeightIcone);

} // namespace QELDessiner
