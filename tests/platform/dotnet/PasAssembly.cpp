// A shared library that is no assembly of the bridge, or one built for another version of it.
#ifdef QEL_AUTRE_VERSION
#include "platform/dotnet/Composant.h"

extern "C" __attribute__((visibility("default"))) const char *qel_assembly_version()
{
    return "1.9.0";
}
extern "C" __attribute__((visibility("default"))) void qel_assembly_enregistrer(IRegistreNet &) {}
#else
extern "C" int qel_rien()
{
    return 0;
}
#endif
