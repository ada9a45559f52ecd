#pragma once

#include "bridge/service/ServiceQelPaieMemoire.h"

#include <memory>

// The services the contract suite runs against. Each factory makes a service over an empty dossier
// and stores records directly (for the kinds the interface cannot add and to set up data).
struct FabriqueServiceMemoire
{
    std::unique_ptr<TServiceQelPaieAbstrait> Creer()
    {
        auto service = std::make_unique<TServiceQelPaieMemoire>();
        FService = service.get();
        return service;
    }
    void Stocker(TEntiteQelPaie &Entite) { FService->Stocker(Entite); }

    TServiceQelPaieMemoire *FService = nullptr;
};
