#pragma once

#include "ui/windows/QELFormAbstraite.h"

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

namespace TQelMultiEcrans {

// Spreads the form over the monitor the user works on: the active window's, else the main form's,
// else the primary one; the form covers the monitor less the desktop panel's height. Without a form
// nothing moves and Valorise is false.
TFormMultiEcrans GererAffichageMultiEcrans(TQELFormAbstraite *Form);

} // namespace TQelMultiEcrans
