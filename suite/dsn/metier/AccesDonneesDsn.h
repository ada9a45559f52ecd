#pragma once

#include "platform/dotnet/Composant.h"

// The business components' descriptor table, as text: the data-access component declares its members
// from it.
extern const char *const DescripteurMetier;

namespace QelDsnMetier {

// Declares the data-access component "QelDsn.Metier.MetierPaieAccesDonneesCT"; the record types must
// be declared before (the entity assembly).
void EnregistrerAccesDonnees(IRegistreNet &Registre);

} // namespace QelDsnMetier
