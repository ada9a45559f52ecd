#pragma once

#include "ui/windows/QELFormAbstraite.h"

// The base form of most windows: scaled by the application zoom (QELZoom).
class TQELForm : public TQELFormAbstraite
{
    Q_OBJECT

public:
    explicit TQELForm(QWidget *Parent = nullptr, Qt::WindowFlags Flags = Qt::Window);

    // The current step's density (96 at 100 %).
    double ObtenirZoomEnCours() const override;

    // Valeur times the form's zoom in whole percent: Round(Valeur x Round(P x 100 / 96) / 100), P
    // being the form's current density, halves to even. Raises ERangeError when the result does not
    // fit an int.
    int AdapterZoom(int Valeur) const;
};
