/*
 * Turns exceptions into a log line and a message, at two levels. Proteger catches what a single
 * piece of work throws, and TApplicationQEL::notify catches what still escapes from an event
 * handler. Both end in the Afficher that takes a text, which uses the installed display or else
 * the message box.
 */
#include "ui/messages/ErreurProgramme.h"

#include "base/QELException.h"
#include "base/QELLog.h"
#include "ui/messages/QelMessageDlg.h"

#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {

// A local static is built on first use, so a display can be installed even during static
// initialisation.
ErreurProgramme::TAffichage &AffichageInstalle()
{
    static ErreurProgramme::TAffichage affichage;
    return affichage;
}

// What a failure that is no std::exception shows: nothing more is known of it.
const QString MessageInconnu = u"Erreur inattendue."_s;

// The log must not turn a shown error into a second failure.
void Journaliser(const QString &Ligne)
{
    try {
        QELLog::Signaler(Ligne);
    } catch (...) {
    }
}

} // namespace

namespace ErreurProgramme {

void Afficher(const QString &Message, QWidget *Parent)
{
    if (const TAffichage &affichage = AffichageInstalle())
        affichage(Message, Parent);
    else
        QelMessageDlg::Afficher(Message, mtError, TMsgDlgButtons{mbOK}, 0, mrOk, Parent);
}

void Afficher(const std::exception &E, QWidget *Parent, const QString &Suite)
{
    const QString message = MessageException(E);
    // Logged before the message is shown, so that the line exists even if the display fails.
    Journaliser(NomClasseException(E) + u" : "_s + message);
    Afficher(Suite.isEmpty() ? message : message + u"\n\n"_s + Suite, Parent);
}

bool Proteger(QWidget *Parent, const std::function<void()> &Action)
{
    try {
        Action();
        return true;
    } catch (const std::exception &e) {
        Afficher(e, Parent);
    } catch (...) {
        Journaliser(MessageInconnu);
        Afficher(MessageInconnu, Parent);
    }
    return false;
}

void DefinirAffichage(TAffichage Affichage)
{
    AffichageInstalle() = std::move(Affichage);
}

} // namespace ErreurProgramme

TApplicationQEL::TApplicationQEL(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TApplicationQEL::notify(QObject *Recepteur, QEvent *Evenement)
{
    try {
        return QApplication::notify(Recepteur, Evenement);
    } catch (const std::exception &e) {
        Signaler(MessageException(e), &e);
    } catch (...) {
        Signaler(MessageInconnu, nullptr);
    }
    // The event counts as not handled, since its handler did not finish.
    return false;
}

void TApplicationQEL::Signaler(const QString &Message, const std::exception *E)
{
    const QString origine = E ? NomClasseException(*E) + u" : "_s : QString();
    Journaliser(u"Exception non traitée par la fenêtre : "_s + origine + Message);
    // The message box runs its own event loop, so notify can come back here while it is open; the
    // failure is already logged by then.
    if (FAffichageEnCours)
        return;
    // Resets the flag on every way out; left at true, it would silence all later messages.
    QScopedValueRollback<bool> enCours(FAffichageEnCours, true);
    try {
        ErreurProgramme::Afficher(Message);
    } catch (...) {
        Journaliser(u"Le message d'erreur n'a pas pu être affiché."_s);
    }
}
