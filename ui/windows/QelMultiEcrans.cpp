#include "ui/windows/QelMultiEcrans.h"

#include "ui/windows/FormePrincipale.h"
#include "ui/windows/QELInfosFenetre.h"

#include <QApplication>
#include <QScreen>

QRect RamenerDansZone(const QRect &Fenetre, const QRect &Zone)
{
    if (Zone.isEmpty())
        return Fenetre;
    const int largeur = qMin(Fenetre.width(), Zone.width());
    const int hauteur = qMin(Fenetre.height(), Zone.height());
    const int gauche = qBound(Zone.left(), Fenetre.left(), Zone.left() + Zone.width() - largeur);
    const int haut = qBound(Zone.top(), Fenetre.top(), Zone.top() + Zone.height() - hauteur);
    return {gauche, haut, largeur, hauteur};
}

namespace TQelMultiEcrans {

namespace {

TFormMultiEcrans Releve(TQELFormAbstraite *Form)
{
    TFormMultiEcrans resultat;
    resultat.Valorise = true;
    resultat.DefaultMonitor = Form->DefaultMonitor();
    const QRect place = Form->geometry();
    resultat.Left = place.x();
    resultat.Top = place.y();
    resultat.Width = place.width();
    resultat.Height = place.height();
    return resultat;
}

} // namespace

QScreen *EcranUtilisateur(TDefaultMonitor &Genre)
{
    Genre = dmPrimary;
    if (QWidget *active = QApplication::activeWindow()) {
        Genre = dmActiveForm;
        return active->screen();
    }
    if (QWidget *principale = FormePrincipale()) {
        Genre = dmMainForm;
        return principale->screen();
    }
    return QGuiApplication::screens().isEmpty() ? nullptr : QGuiApplication::screens().first();
}

QRect ZoneEcran(const QRect &r)
{
    QRect meilleure;
    qint64 surface = 0;
    for (const QScreen *ecran : QGuiApplication::screens()) {
        const QRect commun = ecran->availableGeometry().intersected(r);
        const qint64 s = commun.isEmpty() ? 0 : qint64(commun.width()) * commun.height();
        if (s > surface) {
            surface = s;
            meilleure = ecran->availableGeometry();
        }
    }
    return meilleure;
}

TFormMultiEcrans GererAffichageMultiEcrans(TQELFormAbstraite *Form)
{
    TDefaultMonitor genre = dmPrimary;
    QScreen *ecran = EcranUtilisateur(genre);
    if (!Form)
        return {};
    if (ecran) {
        // Without a desktop panel the form takes the whole height (the panel query answers -1).
        const int barre = qMax(0, QELInfosFenetre::ObtenirHauteurBarreDeTache());
        const QRect zone = ecran->geometry();
        Form->SetDefaultMonitor(genre);
        Form->setScreen(ecran);
        Form->setGeometry(zone.left(), zone.top(), zone.width(), zone.height() - barre);
    }
    return Releve(Form);
}

TFormMultiEcrans PlacerSurEcranUtilisateur(TQELFormAbstraite *Form)
{
    if (!Form)
        return {};
    TDefaultMonitor genre = dmPrimary;
    QScreen *ecran = EcranUtilisateur(genre);
    if (ecran) {
        QRect place = Form->geometry();
        const QRect zone = ecran->availableGeometry();
        // On another monitor than the user's, the form comes to the user's, centred.
        if (QGuiApplication::screens().size() > 1 && !zone.contains(place.center()))
            place.moveCenter(zone.center());
        place = RamenerDansZone(place, zone);
        Form->SetDefaultMonitor(genre);
        Form->setScreen(ecran);
        Form->setGeometry(place);
    }
    return Releve(Form);
}

} // namespace TQelMultiEcrans
