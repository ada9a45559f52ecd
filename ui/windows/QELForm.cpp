/*
 * Supplies the application zoom to the base class's scaling, and scales single values by the
 * density the form has actually reached.
 */
#include "ui/windows/QELForm.h"

#include "base/Exception.h"
#include "base/Rounding.h"
#include "ui/windows/QELZoom.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

TQELForm::TQELForm(QWidget *Parent, Qt::WindowFlags Flags)
    : TQELFormAbstraite(Parent, Flags)
{}

double TQELForm::ObtenirZoomEnCours() const
{
    return QELZoom::ObtenirZoomEnCours().Valeur;
}

int TQELForm::AdapterZoom(int Valeur) const
{
    // At density 120 this gives 125, so a Valeur of 10 becomes 12.5 and rounds to 12.
    const qint64 pourcent = Rounding::HalfEven(PixelsPerInch() * 100.0 / 96.0);
    const qint64 resultat = Rounding::HalfEven(double(qint64(Valeur) * pourcent) / 100.0);
    if (resultat < std::numeric_limits<int>::min() || resultat > std::numeric_limits<int>::max())
        throw ERangeError(u"Erreur de vérification des limites"_s);
    return int(resultat);
}
