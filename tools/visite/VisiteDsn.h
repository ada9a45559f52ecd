#pragma once

#include <QString>

class TGestionDsnCom;

// The scripted tour's way of showing a declaration opened from the dashboard: the window stays open
// (modeless) for the capture and its controls run. Messages the window would show make the tour fail;
// the frames' information messages go to the log.
void DefinirFenetreDsnVisite(TGestionDsnCom &Com);
// Once the opening command returned (the module counted the results again, dropping the window's list),
// the window lists its results again and jumps, as a double click does, to the first faulty control of
// an employee, whose frame then shows. Raises when no window is open, no employee's control fails or the
// jump does not reach the employee's frame.
void AllerAuControleSalarieVisite();
// Selects, in the open declaration window, the first node of the picture Image (a value of
// TFormDetailDsn::TImageNoeud), whose frame then shows. Raises when its frame did not show; without
// an open window, or without such a node in the declaration, the log says so.
void AllerAuNoeudVisite(int Image);
// Shows the tab Onglet (its object name) of the contract frame the open declaration window shows; the
// log says so when no contract frame is shown or it has no such tab.
void MontrerOngletContratVisite(const QString &Onglet);
// Closes the declaration windows the tour left open (none when the dossier had no declaration to open);
// how many there were.
int FermerFenetresDsnVisite();

// The synthesis report of the open declaration, every section, produced by its service and not shown;
// empty when no declaration is open.
QString EditionSyntheseVisite();
