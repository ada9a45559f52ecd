// The demo's smoke tour (scripts/demo --smoke): the supervisor's own run, every window pictured step by step.
#include "tools/visite/Scripte.h"
#include "tools/visite/VisiteSuperviseur.h"

int main(int argc, char *argv[])
{
    return ExecuterScripte(argc, argv, "qel_visite", ProgrammerVisite);
}
