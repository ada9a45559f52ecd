#include "ui/windows/QelMultiEcrans.h"

#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "ui/windows/FormePrincipale.h"
#include "ui/windows/QELInfosFenetre.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

using namespace Qt::StringLiterals;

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
        QRect zone = ecran->geometry();
        zone.setHeight(zone.height() - barre);
        Form->SetDefaultMonitor(genre);
        Form->setScreen(ecran);
        // The form's title bar and borders are part of what covers the monitor.
        Form->setGeometry(zone.intersected(ecran->availableGeometry()).marginsRemoved(MargesCadre(Form)));
    }
    return Releve(Form);
}

namespace {

bool FenetreGardee(const QWidget *Fenetre)
{
    if (!Fenetre || !Fenetre->isWindow())
        return false;
    switch (Fenetre->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        break;
    case Qt::Popup:
        // The program's own popup windows (the user menu) are placed by hand; the toolkit's menus
        // and lists place themselves.
        if (Fenetre->inherits("TQELFormAbstraite"))
            break;
        return false;
    default:
        return false;
    }
    return !(Fenetre->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// Watches the windows being shown (see InstallerGardeEcran).
class TGardeEcran : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Objet, QEvent *Evenement) override
    {
        if (Evenement->type() == QEvent::Show && Objet->isWidgetType()) {
            if (auto *separateur = qobject_cast<QSplitter *>(Objet))
                RetenirSeparateur(separateur);
            auto *fenetre = static_cast<QWidget *>(Objet);
            if (FenetreGardee(fenetre)) {
                GarderDansEcran(fenetre);
                // The window's own show (zoom, stored place, a message box's size) and the window
                // manager's frame come after this event: once more when they have settled.
                QTimer::singleShot(0, fenetre, [f = QPointer<QWidget>(fenetre)] {
                    if (f && f->isVisible()) {
                        ElargirPourTitre(f);
                        GarderDansEcran(f);
                    }
                });
            }
        }
        return QObject::eventFilter(Objet, Evenement);
    }
};

} // namespace

namespace {

const QString kCleSeparateurs = u"Software\\VIMEL-TURSK\\Fenetres\\Separateurs"_s;

} // namespace

QString NomSeparateur(const QSplitter *Separateur)
{
    const QWidget *fenetre = Separateur ? Separateur->window() : nullptr;
    if (!fenetre || Separateur->objectName().isEmpty() || fenetre->objectName().isEmpty())
        return {};
    return fenetre->objectName() + u'.' + Separateur->objectName();
}

void RetenirSeparateur(QSplitter *Separateur)
{
    const QString nom = NomSeparateur(Separateur);
    if (nom.isEmpty() || Separateur->property("qel_separateur").isValid())
        return;
    Separateur->setProperty("qel_separateur", true);
    const QString etat = QELRegistre::Lire(HKEY_CURRENT_USER, kCleSeparateurs, nom);
    if (!etat.isEmpty())
        Separateur->restoreState(QByteArray::fromBase64(etat.toLatin1()));
    QObject::connect(Separateur, &QSplitter::splitterMoved, Separateur, [Separateur, nom] {
        try {
            QELRegistre::Ecrire(HKEY_CURRENT_USER, kCleSeparateurs, nom,
                                QString::fromLatin1(Separateur->saveState().toBase64()));
        } catch (const Exception &e) {
            // The place is only a comfort: the window goes on, the log says why it is not kept.
            QELLog::Signaler(e.Message());
        }
    });
}

QMargins MargesCadre(const QWidget *Fenetre)
{
    if (Fenetre->windowFlags() & Qt::FramelessWindowHint)
        return {};
    const QRect cadre = Fenetre->frameGeometry();
    const QRect interieur = Fenetre->geometry();
    if (cadre != interieur)
        return {interieur.left() - cadre.left(), interieur.top() - cadre.top(),
                cadre.right() - interieur.right(), cadre.bottom() - interieur.bottom()};
    // Not framed yet: a usual desktop's title bar and thin borders.
    const int titre = qMax(30, Fenetre->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Fenetre));
    return {4, titre, 4, 4};
}

int LargeurTitre(const QWidget *Fenetre)
{
    if (!Fenetre)
        return 0;
    QString titre = Fenetre->windowTitle();
    const QString programme = QGuiApplication::applicationDisplayName();
    if (!programme.isEmpty() && titre != programme)
        titre += u" \u2014 "_s + programme;
    QFont police = QApplication::font("QMdiSubWindowTitleBar");
    police.setBold(true);
    // The icon before the title and the three buttons after it.
    const int boutons = 4 * Fenetre->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Fenetre);
    int largeur = QFontMetrics(police).horizontalAdvance(titre) + boutons;
    const QScreen *ecran = Fenetre->screen() ? Fenetre->screen() : QGuiApplication::primaryScreen();
    if (ecran)
        largeur = qMin(largeur, ecran->availableGeometry().width() * 9 / 10);
    return largeur;
}

void ElargirPourTitre(QWidget *Fenetre)
{
    if (!FenetreGardee(Fenetre) || Fenetre->windowType() == Qt::Popup ||
        (Fenetre->windowFlags() & Qt::FramelessWindowHint) || Fenetre->windowTitle().isEmpty())
        return;
    const int voulue = LargeurTitre(Fenetre);
    if (Fenetre->width() >= voulue)
        return;
    if (Fenetre->maximumWidth() < voulue) {
        const bool fixe = Fenetre->minimumWidth() == Fenetre->maximumWidth();
        Fenetre->setMaximumWidth(voulue);
        if (fixe)
            Fenetre->setMinimumWidth(voulue);
    }
    // A window its show placed (a dialog centred over its parent) stays centred where it was.
    if (!Fenetre->testAttribute(Qt::WA_Moved))
        Fenetre->move(Fenetre->x() - (voulue - Fenetre->width()) / 2, Fenetre->y());
    Fenetre->resize(voulue, Fenetre->height());
}

void GarderDansEcran(QWidget *Fenetre)
{
    if (!FenetreGardee(Fenetre))
        return;
    const QMargins marges = MargesCadre(Fenetre);
    const QRect interieur = Fenetre->geometry();
    const QRect cadre = interieur.marginsAdded(marges);
    QRect zone = ZoneEcran(cadre);
    if (zone.isEmpty()) {
        const QScreen *ecran = Fenetre->screen() ? Fenetre->screen() : QGuiApplication::primaryScreen();
        if (!ecran)
            return;
        zone = ecran->availableGeometry();
    }
    const QSize place = zone.marginsRemoved(marges).size();
    const QSize mini = Fenetre->minimumSize();
    if (mini.width() > place.width() || mini.height() > place.height())
        Fenetre->setMinimumSize(mini.boundedTo(place));
    if (zone.contains(cadre))
        return;
    const bool placee = Fenetre->testAttribute(Qt::WA_Moved);
    Fenetre->setGeometry(RamenerDansZone(cadre, zone).marginsRemoved(marges));
    // A dialog not placed yet is centred over its parent by its own show, which comes after this: brought
    // inside the screen here, it must not count as placed, or it stays in the corner it was made at.
    if (!placee && qobject_cast<QDialog *>(Fenetre))
        Fenetre->setAttribute(Qt::WA_Moved, false);
}

void InstallerGardeEcran()
{
    static QPointer<TGardeEcran> garde;
    if (!garde && qApp) {
        garde = new TGardeEcran(qApp);
        qApp->installEventFilter(garde);
    }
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
