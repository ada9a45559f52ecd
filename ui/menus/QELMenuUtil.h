#pragma once

#include <QColor>
#include <QPalette>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QObject;
class QPainter;
class QWidget;
class TActionManager;
class TQELMenuBouton;
class TQELMenuConteneur;
struct TStyleVisuel;

// What the ribbon, its groups and its buttons share: the names given to the controls made at run
// time, the button made from an action, the separator line, and the colours of the "menu" variant
// of the active style.
namespace TQELMenuUtil {

// Nom when Owner is null or holds no object of that name (compared without regard to case); else
// Nom followed by the smallest number from 1 up that is free.
QString ObtenirNom(const QObject *Owner, const QString &Nom);
// "QELMenuConteneurHorizontal" and the page index (no check: one page holds one such container).
QString ObtenirNomConteneurH(int Index);
QString ObtenirNomConteneurV(const QObject *Owner);
QString ObtenirNomSeparateur(const QObject *Owner);
// "QELMenuBouton" and the action's name without any "ActionQELBouton" (any case), made free in Owner.
QString ObtenirNomBouton(const QObject *Owner, const QString &NomAction);

// A button bound to Action at the end of Conteneur: small with its picture on the left in a
// vertical group, large with its picture on top in a horizontal one, pictures from ActionM's small
// or large images when it has them.
TQELMenuBouton *CreerBouton(TQELMenuConteneur *Conteneur, QAction *Action, TActionManager *ActionM);

// A large ribbon button not bound to an action: caption under the theme's picture NomImage
// ("Commun\\Parametres"), hint Aide, and, with a Menu, a split button that opens it.
TQELMenuBouton *CreerBoutonRuban(const QString &Nom, const QString &Texte, const QString &Aide,
                                 const QString &NomImage, QMenu *Menu = nullptr);

// A line from TopLeft to BottomRight in the menu style's border colour (the current style's without
// a menu style).
void DessinerSeparateur(QPainter &Canvas, QPoint TopLeft, QPoint BottomRight);

// The menu variant of the active style ("_MENU"), or null when styles are off or none is applied.
const TStyleVisuel *StyleMenu();
// The menu style's palette, else the application's.
QPalette PaletteMenu();

// The button states the menu style has a colour for.
enum TEtatElement { eeNormal, eeSurvole, eeEnfonce, eeDesactive, eeDefaut };
QColor CouleurPanneau(const QPalette &Palette);
QColor CouleurBordure(const QPalette &Palette);
QColor CouleurElement(const QPalette &Palette, TEtatElement Etat);
QColor CouleurTexteElement(const QPalette &Palette, TEtatElement Etat);

// Round(Valeur x density / 96) with the density of the control's form (96 outside the base forms).
int Echelle(const QWidget *Controle, int Valeur);

} // namespace TQELMenuUtil
