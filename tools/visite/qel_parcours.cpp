// The journey (scripts/journey): the supervisor's own run, the month's work clicked through its windows.
#include "tools/visite/Parcours.h"
#include "tools/visite/Scripte.h"

int main(int argc, char *argv[])
{
    return ExecuterScripte(argc, argv, "qel_parcours", ProgrammerParcours);
}
