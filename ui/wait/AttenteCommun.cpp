#include "ui/wait/AttenteCommun.h"

#include "base/Demarrage.h"
#include "base/theme/Couleurs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>

TPanneauTheme::TPanneauTheme(QWidget *Parent)
    : QFrame(Parent)
{
    if (const int couleur = CouleurForcee(); couleur != 0) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Couleurs::VersQColor(Couleurs::ColorToRGB(couleur)));
        setPalette(palette);
        setAutoFillBackground(true);
    }
}

namespace AttenteCommun {

bool FenetresPossibles()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool ToucheEchap(QKeyEvent *Event, QAbstractButton *Annuler)
{
    if (Event->key() != Qt::Key_Escape)
        return false;
    if (Annuler && Annuler->isVisible())
        Annuler->click();
    Event->accept();
    return true;
}

} // namespace AttenteCommun
