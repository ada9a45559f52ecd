#pragma once

#include "base/EnumSet.h"

#include <QString>

#include <functional>

// The kinds of message box.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons a message box may offer.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = TEnumSet<TMsgDlgBtn>;

// Modal results, with the numbers callers and macros rely on.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrClose = 8;
inline constexpr int mrHelp = 9;
inline constexpr int mrAll = 12;
inline constexpr int mrNoToAll = 13;
inline constexpr int mrYesToAll = 14;

// What the base library asks of the user interface without showing a window itself. The interface
// installs these at start-up; without it (tests, command-line tools) the defaults log and go on.
namespace Hooks {

// A message box with the single button OK. Default: the text is reported to the log.
using TMessageOK = std::function<void(const QString &Texte, TMsgDlgType Type)>;
void DefinirMessageOK(TMessageOK Hook);
void MessageOK(const QString &Texte, TMsgDlgType Type);

// A message box with the given buttons; the answer is the modal result. Defaut is the answer when
// no box can be shown. Default: the text is reported to the log and the answer is Defaut.
using TQuestion =
    std::function<int(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut)>;
void DefinirQuestion(TQuestion Hook);
int Question(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut);

// A question whose Yes writes what the user may not mean (a replacement declaration made): Enter in the
// box answers Defaut too, which keeps things as they are. Default: Question, whose box's Enter answers
// its usual button.
void DefinirQuestionPrudente(TQuestion Hook);
int QuestionPrudente(const QString &Texte, TMsgDlgType Type, TMsgDlgButtons Boutons, int Defaut);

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
// Whether such a procedure runs: the wait window keeps the main thread's timers running meanwhile, and
// their work must leave alone the bases the procedure holds (a transaction of its own on the same
// connection).
bool TraitementEnCours();

} // namespace Hooks
