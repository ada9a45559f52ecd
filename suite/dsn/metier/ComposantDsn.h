#pragma once

#include "platform/dotnet/Composant.h"

namespace QelDsnMetier {

// Declares the DSN component "QelDsn.Metier.MetierDSN.MetierDSNCT" with what it holds so far: its
// calling program, the data-access component it works through (InitialiserMetierDSN), the payments
// to organisms and the default deposit point. Its other members are not declared yet: the bridge
// refuses them by name.
void EnregistrerComposantDsn(IRegistreNet &Registre);

} // namespace QelDsnMetier
