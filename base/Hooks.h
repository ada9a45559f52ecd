#pragma once

#include <QString>

#include <functional>

// The kinds of message box.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// What the base library asks of the user interface without showing a window itself. The interface
// installs these at start-up; without it (tests, command-line tools) the defaults log and go on.
namespace Hooks {

// A message box with the single button OK. Default: the text is reported to the log.
using TMessageOK = std::function<void(const QString &Texte, TMsgDlgType Type)>;
void DefinirMessageOK(TMessageOK Hook);
void MessageOK(const QString &Texte, TMsgDlgType Type);

// Starts the macro player with a macro file (empty: the player reads the "/MACRO" switch itself).
// Start-up asks for the player before the user interface exists: a request made while no player is
// installed is kept, and the player installed later starts at once with it. Without a player
// nothing happens, since no window can be driven.
using TInitialiserLecteurMacro = std::function<void(const QString &Fichier)>;
void DefinirInitialiserLecteurMacro(TInitialiserLecteurMacro Hook);
void InitialiserLecteurMacro(const QString &Fichier);

// Runs a long procedure behind the wait window without progress bar (its title and text); an error
// of the procedure reaches the caller once the window has closed. Default: the procedure runs on the
// caller's thread.
using TExecuterAttente =
    std::function<void(const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle)>;
void DefinirExecuterAttente(TExecuterAttente Hook);
void ExecuterAttente(const std::function<void()> &Procedure, const QString &Titre, const QString &Libelle);

} // namespace Hooks
