// The journey (scripts/journey): the supervisor's own run, its steps driving the main window once it
// shows, a picture of each window (or of each failing step) in the folder QEL_CAPTURE names.
#include "tools/visite/Parcours.h"

#include "app/Demarrage.h"
#include "app/Programme.h"
#include "tools/visite/CaptureEcran.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QEL_CAPTURE")) {
        std::fputs("qel_parcours: QEL_CAPTURE must name the folder of the pictures\n", stderr);
        return 2;
    }
    return ExecuterSuperviseur(argc, argv, [] {
        ProgrammerParcours();
        DefinirSuiteFenetre(
            [](QWidget *Fenetre) { CaptureEcran::Programmer(Fenetre, CaptureEcran::Dossier()); });
    });
}
