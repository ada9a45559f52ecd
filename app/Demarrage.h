#pragma once

#include <QWidget>

#include <functional>
#include <memory>

// The program's exit statuses.
enum TCodeSortie {
    csSucces = 0,           // the main window was shown and closed
    csConnexionEchouee = 1, // the sign-in failed or was abandoned
    csSansCabinet = 2,      // no cabinet for the collaborator, the choice abandoned, or the cabinet or
                            // dossier named at launch unknown or outside his rights
    csVersionBase = 3,      // a base's structure version differs from its structure file
    csErreur = 4,           // the component's server or the bases could not be reached, or another failure
};

// Makes the main window once the cabinet is settled and the bases checked.
using TFabriqueFenetrePrincipale = std::function<std::unique_ptr<QWidget>()>;

// What runs once the main window shows, before the message loop. The program itself sets nothing here:
// the developers' scripted runs (tools/visite) start driving the window from it.
using TSuiteFenetre = std::function<void(QWidget *FenetrePrincipale)>;
void DefinirSuiteFenetre(TSuiteFenetre Suite);

// The main window until the dossier grid exists: an empty window titled after the program.
std::unique_ptr<QWidget> CreerFenetrePrincipaleVide();

// The application object's settings: title "Superviseur QEL Paie", the payroll style (dark flag from
// the user's settings), the default font.
void PreparerApplication();

// The main block once the application object exists: reads the launch connection string, signs the
// collaborator in (by parameters, else through the component's dialog; a server out of reach ends it
// with csErreur), settles the cabinet (one named by "CABINET=" or "DOSSIER=" must be within the
// collaborator's rights, else it is refused with csSansCabinet), checks the bases' structure versions,
// then shows the main window and runs the message loop until it closes. Answers the exit status; an
// exception leaving it is the caller's (csErreur).
int ExecuterDemarrage(const TFabriqueFenetrePrincipale &Fabrique);
