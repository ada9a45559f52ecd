#pragma once

#include "platform/dotnet/Composant.h"

namespace QelDsnMetier {

// Declares the report component "QelDsn.Metier.Editions.MetierEditionPaieCT": each of its Editer…
// members reads the dossier's DSN base through a session of its own and writes one PDF file at the
// path it is given, which must not exist yet (the file is created exclusively, never through a link,
// and removed again when it cannot be written whole). An empty selection gives a report saying so.
void EnregistrerEditionPaie(IRegistreNet &Registre);

} // namespace QelDsnMetier
