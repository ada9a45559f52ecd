#pragma once

#include "base/Hooks.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// The program's one message box. Every message is traced; off the main thread (or without a widgets
// application) nothing is shown and the answer is mrOk; while an interface macro is played the answer
// comes from the macro and the box is only shown for a moment.
namespace QelMessageDlg {

// Shows the message and returns the modal result. Defaut is the answer a macro gives to a question
// that its current line does not answer. HelpCtx and FormAppel are accepted for the callers' sake and
// not used.
int Afficher(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons, int HelpCtx,
             quint16 Defaut, QWidget *FormAppel = nullptr);
// Afficher with BoutonDefaut taking Enter instead of the usual button: a question whose Yes destroys
// data takes the answer that keeps it when the user only presses Enter.
int AfficherAvecDefaut(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons,
                       TMsgDlgBtn BoutonDefaut, quint16 Defaut, QWidget *FormAppel = nullptr);
// A message with the single button OK captioned Libelle and Largeur pixels wide (0: its own width).
int AfficherBoutonOK(const QString &AMessage, TMsgDlgType DlgType, const QString &Libelle, int Largeur);
// The message formatted with Args first (Conversions::Format).
int AfficherFMT(const QString &AMessage, const QVariantList &Args, TMsgDlgType DlgType,
                TMsgDlgButtons AButtons, int HelpCtx, quint16 Defaut, QWidget *FormAppel = nullptr);

// The box Afficher shows, not yet shown: the theme's icon of the kind of message and the buttons in
// their fixed order, each with its access key; each button's property "ResultatModal" holds its
// modal result. BoutonDefaut, when given and among the buttons, takes Enter.
std::unique_ptr<QMessageBox> CreerBoite(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons,
                                        std::optional<TMsgDlgBtn> BoutonDefaut = std::nullopt);

// How long a box answered by a macro stays on screen (800 ms).
inline constexpr int DureeAffichageMacro = 800;
// Replaces the wait while a box answered by a macro is on screen (the argument is the duration in
// milliseconds); an empty function restores the plain sleep. Lets tests run without waiting.
void DefinirAttenteAffichageMacro(std::function<void(int Millisecondes)> Attente);

} // namespace QelMessageDlg

// Afficher with its result as a 16-bit value; a result that does not fit raises ERangeError.
quint16 AfficherMessageDlg(const QString &AMessage, TMsgDlgType DlgType, TMsgDlgButtons AButtons, int HelpCtx,
                           quint16 Defaut, QWidget *FormAppel = nullptr);
