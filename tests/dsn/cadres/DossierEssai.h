#pragma once

#include "bridge/service/ServiceQelPaie.h"

#include <QString>
#include <memory>

class TCacheQelPaie;
class TServiceQelPaieMemoire;

// A dossier in memory for the frames: the norm values the employee and titles frames load, one
// declaration (nature 01, being prepared, phase 3) and one declared employee of it.
struct TDossierEssai
{
    // AutreService: the in-memory service to use (a new one when null).
    explicit TDossierEssai(const QString &Nature = QStringLiteral("01"), int Etat = 10,
                           std::unique_ptr<TServiceQelPaieMemoire> AutreService = nullptr);
    ~TDossierEssai();

    // Stores Dsn as a second declaration with an employee of its own; the employee as the cache has it.
    TDeclarationSalarie *AutreSalarie();

    TServiceQelPaieMemoire *Service = nullptr;
    std::unique_ptr<TCacheQelPaie> Cache;
    TDsnDossier *Dsn = nullptr;
    TDeclarationSalarie *Salarie = nullptr;

private:
    std::unique_ptr<TDsnDossier> FDsn;
    std::unique_ptr<TDsnDossier> FAutreDsn;
};

// The norm values of the frames' rubrics, phase 3, as the service's reference lists.
void SemerNormeEssai(TServiceQelPaieMemoire &Service);
