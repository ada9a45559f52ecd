/*
 * A QPointer holds the main form without owning it, turning null on destruction.
 */
#include "ui/windows/FormePrincipale.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> gFormePrincipale;

} // namespace

QWidget *FormePrincipale()
{
    return gFormePrincipale;
}

void DefinirFormePrincipale(QWidget *Form)
{
    gFormePrincipale = Form;
}
