#include "ui/wait/FormAttenteSansProgression.h"

#include "base/QELException.h"
#include "ui/buttons/ActivityIndicator.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/wait/AttenteCommun.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRecursiveMutex>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QRecursiveMutex &Verrou()
{
    static QRecursiveMutex verrou;
    return verrou;
}

std::atomic<int> gDelaiAffichage{TFormAttenteSansProgression::DelaiAffichageDefaut};

// How many procedures this thread is running: a call made from inside one already holds the lock
// through its caller, who waits for it.
thread_local int tProceduresEnCours = 0;

// Takes the process-wide lock. The main thread keeps running its timers and queued calls while it
// waits: the call that holds the lock may be waiting for them.
void PrendreVerrou()
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        Verrou().lock();
        return;
    }
    while (!Verrou().tryLock(10))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Runs the procedure and keeps the message of its error.
bool Executer(const std::function<void()> &Process, QString &Erreur)
{
    ++tProceduresEnCours;
    const auto fin = qScopeGuard([] { --tProceduresEnCours; });
    try {
        Process();
        return true;
    } catch (const std::exception &e) {
        Erreur = MessageException(e);
    } catch (...) {
        Erreur = u"Erreur inconnue pendant le traitement"_s;
    }
    return false;
}

} // namespace

TFormAttenteSansProgression::TFormAttenteSansProgression(QWidget *Parent)
    : TFicheMacro(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"FormAttenteSansProgression"_s);
    auto *disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto *panel = new TPanneauTheme(this);
    auto *dispositionPanel = new QHBoxLayout(panel);
    dispositionPanel->setContentsMargins(16, 16, 16, 16);
    dispositionPanel->setSpacing(12);
    ActivityIndicator = new TActivityIndicator(panel);
    ActivityIndicator->setObjectName(u"ActivityIndicator"_s);
    ActivityIndicator->setFixedSize(32, 32);
    ActivityIndicator->setVisible(false);
    dispositionPanel->addWidget(ActivityIndicator);
    LabelLibelle = new QLabel(u"Patientez..."_s, panel);
    LabelLibelle->setObjectName(u"LabelLibelle"_s);
    LabelLibelle->setWordWrap(true);
    dispositionPanel->addWidget(LabelLibelle, 1);
    disposition->addWidget(panel);
    setMinimumWidth(320);
}

void TFormAttenteSansProgression::DefinirDelaiAffichage(int Millisecondes)
{
    gDelaiAffichage = Millisecondes;
}

int TFormAttenteSansProgression::DelaiAffichage()
{
    return gDelaiAffichage;
}

int TFormAttenteSansProgression::AfficherFeuille(const QString &Titre, const QString &Libelle)
{
    ActivityIndicator->setVisible(true);
    ActivityIndicator->SetAnimate(true);
    LabelLibelle->setText(Libelle);
    setWindowTitle(Titre);
    // The procedure may have ended while the window was being prepared.
    if (FTermine)
        return mrOk;
    return exec();
}

void TFormAttenteSansProgression::Terminer()
{
    FTermine = true;
    Q_EMIT Termine();
    if (isVisible())
        done(mrOk);
}

void TFormAttenteSansProgression::keyPressEvent(QKeyEvent *Event)
{
    // No cancel button: the procedure cannot be stopped from here.
    if (!AttenteCommun::ToucheEchap(Event, nullptr))
        TFicheMacro::keyPressEvent(Event);
}

void TFormAttenteSansProgression::closeEvent(QCloseEvent *Event)
{
    if (!FTermine) {
        Event->ignore();
        return;
    }
    TFicheMacro::closeEvent(Event);
}

int TFormAttenteSansProgression::ExecuterAttendre(const std::function<void()> &Process, const QString &Titre,
                                                  const QString &Libelle)
{
    if (!Process)
        return mrOk;
    QString erreur;
    const bool fenetres = AttenteCommun::FenetresPossibles();
    if (!fenetres || tProceduresEnCours > 0) {
        // No window can show here: the caller's thread is the one that waits anyway. Calls from
        // other threads still wait for their turn; a call from inside a procedure runs at once.
        std::unique_lock<QRecursiveMutex> verrou(Verrou(), std::defer_lock);
        if (tProceduresEnCours == 0)
            verrou.lock();
        if (!Executer(Process, erreur))
            throw Exception(erreur);
        return mrOk;
    }

    PrendreVerrou();
    const auto liberer = qScopeGuard([] { Verrou().unlock(); });
    TFormAttenteSansProgression fenetre;
    bool reussi = false;
    std::unique_ptr<QThread> travail(QThread::create([&Process, &erreur, &reussi, &fenetre] {
        reussi = Executer(Process, erreur);
        // The window belongs to the main thread: its end is sent there.
        QMetaObject::invokeMethod(&fenetre, &TFormAttenteSansProgression::Terminer, Qt::QueuedConnection);
    }));
    travail->start();

    // The first moments pass without a window; the main thread keeps painting and running its
    // timers, but user input waits, since no window stands between the user and the program.
    if (!fenetre.FTermine) {
        QEventLoop boucle;
        connect(&fenetre, &TFormAttenteSansProgression::Termine, &boucle, &QEventLoop::quit);
        QTimer::singleShot(DelaiAffichage(), &boucle, &QEventLoop::quit);
        boucle.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const int resultat = fenetre.FTermine ? mrOk : fenetre.AfficherFeuille(Titre, Libelle);
    travail->wait();
    if (!reussi)
        throw Exception(erreur);
    return resultat;
}
