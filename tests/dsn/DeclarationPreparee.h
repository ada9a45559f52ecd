#pragma once

// The declaration the DSN windows' tests open on the private MariaDB server.
#include "dal/NormeDsn.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/suite/dsn/metier/DeclarationEssai.h"
#include "tests/support/CheminsEssai.h"

#include <memory>

// The DSN components' test declaration of that many employees, with its organisms unless told
// otherwise, being prepared (state 10) under the norm's phase; the service over it.
inline std::unique_ptr<TServiceQelPaieCT> DeclarationEnPreparation(FabriqueServiceMariaDB &Fabrique,
                                                                   TDeclarationEssai &D, int NbSalaries,
                                                                   bool AvecOrganismes = true)
{
    ChargerNormeMariaDB(Fabrique.FBase, CheminEssai("COMMON_DIR"));
    std::unique_ptr<TServiceQelPaieCT> service =
        TDeclarationEssai::Service(Fabrique.FBase.Parametres(), Fabrique.FBase.Nom());
    D = TDeclarationEssai::Creer(*service, NbSalaries);
    if (AvecOrganismes)
        D.AjouterOrganismes(*service);
    auto dsn = service->RecupDsnDossier(D.DsnId);
    dsn->SetEtat(10);
    dsn->SetPhase(NormeDsn::PhaseNorme);
    service->Stocker(*dsn);
    return service;
}
