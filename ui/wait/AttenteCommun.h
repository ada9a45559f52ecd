#pragma once

#include <QFrame>

#include <functional>

class QAbstractButton;
class QKeyEvent;

// A panel of the wait windows: filled with the theme colour given at start-up ("/COULEUR"), when
// there is one, else with the window's own background.
class TPanneauTheme : public QFrame
{
    Q_OBJECT

public:
    explicit TPanneauTheme(QWidget *Parent = nullptr);
};

// What the three wait windows share.
namespace AttenteCommun {

// Windows exist only on the main thread of a widgets application; elsewhere the work runs without.
bool FenetresPossibles();
// Escape under running work: the cancel button when one is shown (may be null), never a close. True
// when the key was handled.
bool ToucheEchap(QKeyEvent *Event, QAbstractButton *Annuler);
// Runs Action once, from the event loop, after the window has painted itself for the first time: a
// treatment that holds the main thread from its start would otherwise leave the window blank, the
// screen showing whatever lay beneath it. A window the window system never asks to paint (out of
// sight) starts it a second after it showed.
void LancerApresAffichage(QWidget *Fenetre, std::function<void()> Action);

} // namespace AttenteCommun
