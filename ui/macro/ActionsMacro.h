#pragma once

#include <QList>
#include <QString>

#include <functional>

class QMetaObject;
class QObject;
class QWidget;

// What a macro line does to a control: "TOUCHE", "SAISIR", "CLIQUER", "FOCALISER", "INDEX".
enum TActionMacro { amTouche, amSaisir, amCliquer, amFocaliser, amIndex };

// The actions of macro lines aimed at a form's controls, by the class of the control. The standard
// controls are handled here:
// - TOUCHE (any widget): "BAS", "HAUT", "DROITE", "GAUCHE" and "F1" to "F12" press that key,
//   "ESPACE" and "ENTRER" type a blank or a carriage return, any other single character types it;
// - SAISIR (line and text edits): the text replaces the edit's text, or, after a leading "+", at most
//   255 characters of it are appended;
// - CLIQUER: buttons and tool buttons are clicked, actions triggered; check boxes and radio buttons
//   are checked by "VRAI" and unchecked otherwise; a list of check boxes toggles its current item;
// - FOCALISER (any widget): takes the focus; a list with items also makes its first item current;
// - INDEX: combo box (then its "activated" signal), button group, tab widget, tab bar.
// Controls that come with later parts of the program (currency edits, data-aware controls, data
// grids) register their own handlers with EnregistrerAction.
namespace ActionsMacro {

// The text "SAISIR" leaves in an edit holding Actuel: the argument, or, after a leading "+", Actuel
// followed by at most 255 characters of the rest.
QString TexteSaisi(const QString &Actuel, const QString &Argument);

// The action a macro word names; false when the word names none.
bool ActionSelonNom(const QString &Nom, TActionMacro &Action);

using TTraitementAction = std::function<void(QObject *Composant, const QString &Argument)>;
// Registers what an action does to the controls of a class and of its subclasses. The handler
// registered for the class closest to the control's own wins; registering again for the same class
// replaces the handler.
void EnregistrerAction(TActionMacro Action, const QMetaObject &Classe, TTraitementAction Traitement);

// Applies the action with its argument; a control of a class without handler for it is left as it is,
// and so is a "CLIQUER" whose argument is not empty, "GAUCHE", "VRAI" or "FAUX". Raises
// EConvertError for an "INDEX" that is not a number.
void Appliquer(QObject *Composant, TActionMacro Action, const QString &Argument);

// The window's controls (widgets, actions, button groups...) at any depth, outside the dialogs it owns,
// nearest first.
QList<QObject *> ComposantsFenetre(QObject *Fenetre);

// The control (widget, action, button group...) named Nom, without regard to case, at any depth of the
// window, outside the dialogs it owns; null when none.
QObject *TrouverComposant(QWidget *Fenetre, const QString &Nom);

} // namespace ActionsMacro
