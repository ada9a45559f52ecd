#pragma once

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// How the program shows a failure that reached the user interface: one error message in the program's
// message box, and a line in the error log. Slots, timers and menu commands run their work through
// Proteger, so that a failing base or component costs the user one message and never the program.
namespace ErreurProgramme {

// Shows Message as an error with the single button OK over Parent (may be null).
void Afficher(const QString &Message, QWidget *Parent = nullptr);
// Logs the exception (class and message) and shows its message, followed after a blank line by Suite
// when there is one (what the failure cost the user).
void Afficher(const std::exception &E, QWidget *Parent = nullptr, const QString &Suite = QString());

// Runs Action; what it raises is shown by Afficher. False when it raised.
bool Proteger(QWidget *Parent, const std::function<void()> &Action);

// Replaces the message box Afficher shows (tests); an empty function restores it.
using TAffichage = std::function<void(const QString &Message, QWidget *Parent)>;
void DefinirAffichage(TAffichage Affichage);

} // namespace ErreurProgramme

// The program's application object. Its event delivery is the last guard: an exception that a slot or
// an event handler let through is logged and shown by ErreurProgramme instead of leaving the event
// loop (which would end the program). While that message is on screen, a further failure is only
// logged, so that an event that fails each time it comes (a paint) cannot pile boxes up.
class TApplicationQEL : public QApplication
{
    Q_OBJECT
public:
    TApplicationQEL(int &argc, char **argv);

    bool notify(QObject *Recepteur, QEvent *Evenement) override;

private:
    void Signaler(const QString &Message, const std::exception *E);

    bool FAffichageEnCours = false;
};
