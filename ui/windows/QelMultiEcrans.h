#pragma once

#include "ui/windows/QELFormAbstraite.h"

#include <QMargins>
#include <QRect>

class QScreen;
class QSplitter;
class QWidget;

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

// The title bar and borders of a top-level window: the platform's once the window manager framed
// it; before that (a window being shown for the first time) an estimate of the usual title bar, so
// that a window placed before it is framed does not get its title bar above the screen.
QMargins MargesCadre(const QWidget *Fenetre);

// The width a top-level window needs for its title as the window manager shows it: the title (with
// the program's name after it when the program has one), in the title bar's bold font, beside the
// icon and the three buttons; at most nine tenths of its screen's available width.
int LargeurTitre(const QWidget *Fenetre);

// Widens a framed top-level window that is narrower than its title needs (LargeurTitre), its fixed
// or maximum width too, so that the window manager does not cut the title. Popups, frameless,
// maximised and untitled windows stay as they are.
void ElargirPourTitre(QWidget *Fenetre);

// Brings a top-level window whole inside the available area of the screen that holds most of it,
// title bar included: a minimum size larger than the area is capped to it, a size larger is shrunk,
// and the window moves in. A window already inside, maximised, minimised or a popup stays as it is.
void GarderDansEcran(QWidget *Fenetre);

// The name a splitter's place is kept under: its window's name and its own; empty when either has
// none (then it is not kept).
QString NomSeparateur(const QSplitter *Separateur);
// Puts a named splitter where the user left it last time, and keeps each place the user drags it to
// (once per splitter).
void RetenirSeparateur(QSplitter *Separateur);

// Keeps every window the program shows inside its screen: each top-level window is brought in when
// it is shown, and once more when its own showing (zoom, stored place, message size) has settled, then
// widened for its title (ElargirPourTitre) before it is brought in that second time; and
// every named splitter comes back where the user left it (RetenirSeparateur). Called once at start-up.
void InstallerGardeEcran();

} // namespace TQelMultiEcrans
