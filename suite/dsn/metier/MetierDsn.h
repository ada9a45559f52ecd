#pragma once

#include "bridge/service/ClassementDsn.h"
#include "platform/dotnet/Composant.h"

#include <QString>
#include <memory>

namespace QelDsnMetier {

void DefinirClassementDsn(std::shared_ptr<IClassementDsn> Classement);

// Declares the DSN component "QelDsn.Metier.MetierDSN.MetierDSNCT": controls, generation and the
// validation of a file's payments to organisms, over the data-access component it is given
// (InitialiserMetierDSN). The record types and the data-access component must be declared before.
void EnregistrerMetierDsn(IRegistreNet &Registre);

} // namespace QelDsnMetier
