#include "ui/windows/QelMultiEcrans.h"

#include "ui/windows/FormePrincipale.h"
#include "ui/windows/QELInfosFenetre.h"

#include <QApplication>
#include <QScreen>

namespace TQelMultiEcrans {

TFormMultiEcrans GererAffichageMultiEcrans(TQELFormAbstraite *Form)
{
    QScreen *ecran = nullptr;
    TDefaultMonitor genre = dmPrimary;
    if (QWidget *active = QApplication::activeWindow()) {
        ecran = active->screen();
        genre = dmActiveForm;
    } else if (QWidget *principale = FormePrincipale()) {
        ecran = principale->screen();
        genre = dmMainForm;
    } else if (!QGuiApplication::screens().isEmpty()) {
        ecran = QGuiApplication::screens().first();
    }

    TFormMultiEcrans resultat;
    if (!Form)
        return resultat;
    if (ecran) {
        // Without a desktop panel the form takes the whole height (the panel query answers -1).
        const int barre = qMax(0, QELInfosFenetre::ObtenirHauteurBarreDeTache());
        const QRect zone = ecran->geometry();
        Form->SetDefaultMonitor(genre);
        Form->setScreen(ecran);
        Form->setGeometry(zone.left(), zone.top(), zone.width(), zone.height() - barre);
    }
    resultat.Valorise = true;
    resultat.DefaultMonitor = Form->DefaultMonitor();
    const QRect place = Form->geometry();
    resultat.Left = place.x();
    resultat.Top = place.y();
    resultat.Width = place.width();
    resultat.Height = place.height();
    return resultat;
}

} // namespace TQelMultiEcrans
