// The supervisor workstation: signs the collaborator in, settles the cabinet, checks the bases and
// shows the main window.
#include "app/Programme.h"

int main(int argc, char *argv[])
{
    return ExecuterSuperviseur(argc, argv);
}
