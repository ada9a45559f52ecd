/*
 * Helpers shared by the wait windows: a themed panel, a test for whether windows can be shown,
 * Escape handling and a delayed start for the work. The delayed start is an event filter that
 * waits for the window's first paint, with a timer as fallback.
 */
#include "ui/wait/AttenteCommun.h"

#include "base/Demarrage.h"
#include "base/theme/Couleurs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

TPanneauTheme::TPanneauTheme(QWidget *Parent)
    : QFrame(Parent)
{
    // A colour of 0 means none was forced, and the inherited background stays.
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
    // The cast fails for a missing or console-only application, and the thread test is then
    // skipped.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool ToucheEchap(QKeyEvent *Event, QAbstractButton *Annuler)
{
    if (Event->key() != Qt::Key_Escape)
        return false;
    if (Annuler && Annuler->isVisible())
        Annuler->click();
    // The key is accepted even without a visible button; otherwise QDialog would treat Escape as a
    // rejection and close under the running work.
    Event->accept();
    return true;
}

namespace {

// Watches the window's first showing and first painting.
class TLancement : public QObject
{
public:
    TLancement(QWidget *Fenetre, std::function<void()> Action)
        : QObject(Fenetre)
        , FAction(std::move(Action))
    {
        Fenetre->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Objet, QEvent *Event) override
    {
        // The filter sees the paint before the window handles it: the action waits for the loop,
        // by which time the painted window has gone to the screen.
        if (Event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { Lancer(); });
        else if (Event->type() == QEvent::Show)
            QTimer::singleShot(1000, this, [this] { Lancer(); });
        return QObject::eventFilter(Objet, Event);
    }

private:
    void Lancer()
    {
        // Several paints and the one-second timer can each queue a call; the first one wins. The
        // flag is set before the action because the action may process events and let a pending
        // timer fire inside it.
        if (FLance)
            return;
        FLance = true;
        parent()->removeEventFilter(this);
        FAction();
    }

    std::function<void()> FAction;
    bool FLance = false;
};

} // namespace

void LancerApresAffichage(QWidget *Fenetre, std::function<void()> Action)
{
    // The window owns the watcher as its child, so destroying the window also cancels the timers
    // still pending.
    new TLancement(Fenetre, std::move(Action));
}

} // namespace AttenteCommun
