#pragma once

#include <QColor>
#include <QFont>

class TBandeEtat;
class TElementEtat;
class TEtatBandes;

// The payroll reports' shared look: the palette (title orange, headings and totals blue, body text,
// heading fill, highlighted rows, rules), Arial fonts and the page footer.
namespace StyleEditions {

inline const QColor Orange{227, 119, 33};
inline const QColor Bleu{32, 120, 172};
inline const QColor Corps{51, 67, 88};
inline const QColor FondEntete{237, 243, 253};
inline const QColor FondLigne{244, 249, 253};
inline const QColor Filet{202, 222, 240};

QFont Police(double Points, bool Gras = false);

// The page footer from Y down: the cabinet's name (returned, its text set before printing,
// LargeurCabinet millimetres wide), the print date, "- " and the time, "Page - " and the page number,
// under an orange rule.
TElementEtat &AjouterPiedDePage(TEtatBandes &Etat, double Y = 0, double PointsCabinet = 9,
                                double LargeurCabinet = 150);

// A text wider than its cell printed whole in a smaller size (down to 5 points), never cut: a cut figure
// reads as another amount, a cut column title as no title. A band's hook that sets the font again before
// each row gives the size back.
void ReduireALaLargeur(TElementEtat &Element);

} // namespace StyleEditions
