#pragma once

#include <functional>

// The supervisor workstation's whole run: signs the collaborator in, settles the cabinet, checks the
// bases and shows the main window until it closes; answers the exit status (TCodeSortie). Preparer, when
// given, runs once the application object and the interface exist, before the sign-in: the program
// gives none; the developers' scripted runs (tools/visite) register their steps there.
int ExecuterSuperviseur(int argc, char *argv[], const std::function<void()> &Preparer = {});
