#pragma once

#include "platform/dotnet/Composant.h"

#include <QString>
#include <memory>

// Where a generated DSN file is filed: the document store's folder "DSN à déposer", under the
// criterion DSN_ID with the declaration's Id. Without a store set, generation files nothing.
class IClassementDsn
{
public:
    virtual ~IClassementDsn() = default;
    virtual void Classer(const QString &Fichier, const QString &Dossier, const QString &Critere,
                         const QString &Valeur) = 0;
};

namespace QelDsnMetier {

void DefinirClassementDsn(std::shared_ptr<IClassementDsn> Classement);

// Declares the DSN component "QelDsn.Metier.MetierDSN.MetierDSNCT": controls, generation and the
// validation of a file's payments to organisms, over the data-access component it is given
// (InitialiserMetierDSN). The record types and the data-access component must be declared before.
void EnregistrerMetierDsn(IRegistreNet &Registre);

} // namespace QelDsnMetier
