#pragma once

#include "platform/report/EtatBandes.h"

#include <QColor>
#include <QFont>

// The payroll reports' look: their palette, their font and their page footer.
namespace StyleEditions {

inline const QColor Orange{227, 119, 33};
inline const QColor Bleu{32, 120, 172};
inline const QColor FondEntete{237, 243, 253};
inline const QColor Filet{202, 222, 240};

// Arial at that size.
QFont Police(double Points, bool Gras = false);
// The page footer under an orange rule: the cabinet's name on the left (the label returned, its text
// set before printing, LargeurCabinet millimetres wide), the run's date and time, "Page - " and the
// page number on the right.
TElementEtat &PiedDePage(TEtatBandes &Etat, double LargeurCabinet);

} // namespace StyleEditions
