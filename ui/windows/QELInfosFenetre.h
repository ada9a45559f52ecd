#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

// Control values remembered per window class in the table INFOS_FENETRE of a database (given by
// name, as the data facade knows it), and window services: foreground, focus order, taskbar height.
//
// One row per window class (IF_FENETRE: the C++ class name); IF_INFO holds "name=value" pairs, one per
// control, by control object name, separated by ";" and quoted as comma-texts are ("a b" and texts
// holding ",", ";" or '"' between double quotes). A ";" of a value reads back as ",", as rows written
// by the other programs of the suite require. IF_INFO_SUPP is kept as it is.
namespace QELInfosFenetre {

// The value remembered for the window under the name (without regard to case); false when none.
bool RecupererValeurParam(const QString &Base, QWidget *Fenetre, const QString &Parametre, QString &Valeur);
// Sets or adds the pair and writes the row when its text changed. A base without INFOS_FENETRE
// raises EQELException code 1.
void SauverValeurParam(const QString &Base, QWidget *Fenetre, const QString &Parametre,
                       const QString &Valeur);

// Line edits and text edits give their text, check boxes their check mark ("True"/"False"); any other
// control raises. The window is the control's own (the control itself when it is a window).
void SauverValeurControle(const QString &Base, QWidget *Controle);
void SauverValeursControles(const QString &Base, const QList<QWidget *> &Controles);
// True when a value was found and applied.
bool RestaurerValeurControle(const QString &Base, QWidget *Controle);
// True when every control was restored (true for none).
bool RestaurerValeursControles(const QString &Base, const QList<QWidget *> &Controles);

// Brings the window to the front and gives it the keyboard.
void ActiverFenetre(QWidget *Form);
// Focuses the next (or previous) control of the window's tab order, wrapping around, that can take
// the focus by tab; returns it, or nullptr (the focus left as it is) when there is none.
QWidget *FocaliserSuivant(QWidget *Form, bool GoForward);

// The height of the desktop's panel on the primary screen: -1 without one, 30 when it stands on a
// side of the screen (as tall as the screen) or has no height.
int ObtenirHauteurBarreDeTache();
// The same from the screen's geometry and the part of it left to windows.
int HauteurBarreDeTache(const QRect &Ecran, const QRect &Disponible);

} // namespace QELInfosFenetre
