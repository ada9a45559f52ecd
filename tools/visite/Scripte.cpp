/*
 * Refuses to start without a capture folder, then hands the supervisor's run a callback that
 * registers the steps.
 */
#include "tools/visite/Scripte.h"

#include "app/Demarrage.h"
#include "app/Programme.h"
#include "tools/visite/CaptureEcran.h"

#include <cstdio>

int ExecuterScripte(int argc, char *argv[], const char *Nom, void (*Programmer)())
{
    if (qEnvironmentVariableIsEmpty("QEL_CAPTURE")) {
        std::fprintf(stderr, "%s: QEL_CAPTURE must name the folder of the pictures\n", Nom);
        return 2;
    }
    return ExecuterSuperviseur(argc, argv, [Programmer] {
        Programmer();
        // The folder is read when the window arrives, not at registration.
        DefinirSuiteFenetre(
            [](QWidget *Fenetre) { CaptureEcran::Programmer(Fenetre, CaptureEcran::Dossier()); });
    });
}
