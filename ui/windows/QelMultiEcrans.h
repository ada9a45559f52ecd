#pragma once

#include "ui/windows/QELFormAbstraite.h"

#include <QRect>

class QScreen;

// Where a form was spread: Valorise tells whether the other fields are meaningful.
struct TFormMultiEcrans
{
    bool Valorise = false;
    TDefaultMonitor DefaultMonitor = dmActiveForm;
    int Left = 0;
    int Height = 0;
    int Top = 0;
    int Width = 0;
};

// Fenetre moved, then shrunk where it must, so that it lies whole inside Zone.
QRect RamenerDansZone(const QRect &Fenetre, const QRect &Zone);

namespace TQelMultiEcrans {

// The monitor the user works on: the active window's, else the main form's, else the primary one;
// Genre tells which. Null when there is no screen.
QScreen *EcranUtilisateur(TDefaultMonitor &Genre);

// The available area of the screen that holds most of r; empty when r is off every screen.
QRect ZoneEcran(const QRect &r);

// Spreads the form over the monitor the user works on; the form covers the monitor less the desktop
// panel's height. Without a form nothing moves and Valorise is false.
TFormMultiEcrans GererAffichageMultiEcrans(TQELFormAbstraite *Form);

// Keeps the form's size but puts it whole inside a monitor's available area: with several monitors
// the one the user works on (centred there when the form lies on another), else the only one. The
// place taken is returned; without a form nothing moves and Valorise is false.
TFormMultiEcrans PlacerSurEcranUtilisateur(TQELFormAbstraite *Form);

} // namespace TQelMultiEcrans
