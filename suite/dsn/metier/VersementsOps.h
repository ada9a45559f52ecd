#pragma once

#include "platform/dotnet/Composant.h"

#include <functional>

namespace QelDsnMetier {

// The data-access component a DSN component object works through (the one given to its
// InitialiserMetierDSN); raises when there is none.
using TAccesDonneesDsn = std::function<TRefNet(TObjetNet &)>;

// Declares on the DSN component's type its payments to organisms and its default deposit point:
// - CalculerVersementsOpsDeclarationCaisse(aDeclCaisse): the payments of a fund declaration computed
//   from its aggregated contributions (the sum of the contributions' amounts per organism entity and
//   period of attachment; for the tax administration, the withholding tax of the declaration's
//   payments plus the amounts of their withholding-tax regularisations), stored as VersementOps
//   records through the data-access component in one transaction, part of the caller's when one is
//   open.
//   A payment already stored for the same entity and period keeps what the user entered and gets the
//   new computed amount; a stored payment that no longer matches anything is kept with a computed
//   amount of 0, so nothing the user entered is lost.
// - PointDepotParDefaut(aEtablissementId, aDateMois): "02" (MSA) when the establishment's contracts
//   of the month (all of them when the month is empty) are all under the agricultural base regime
//   ("300" for health or old age), "01" (Net-entreprises) otherwise.
void DeclarerVersementsOps(IRegistreNet &Registre, TTypeNet &Type, TAccesDonneesDsn AccesDonnees);

} // namespace QelDsnMetier
