#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

class TContrat;
class TDsnDossier;

// clang-format off
#define QEL_PROPRIETES_TDeclarationContrat(P) \
    QEL_PROPRIETES_CONTRAT_DEBUT(P)           \
    P(Id, DsnId)                              \
    P(Id, ContratId)                          \
    P(Booleen, Inclure)                       \
    QEL_PROPRIETES_CONTRAT_SUITE(P)
// clang-format on

// An employment contract as declared in one DSN: a copy of the contract that the declaration
// screens correct, to which most per-declaration items of an employee point.
class TDeclarationContrat : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationContrat, TEntiteQelPaie)

    TDeclarationContrat() = default;
    // The contract's values for Dsn, included, not modified, with Id 0. The workplace, the
    // part-time rate, the seafaring, disabled-worker, public-policy, CNIEG and partial-activity codes,
    // the electricity and gas industry data and the civil-service data but the CTI index are not
    // taken from the contract.
    TDeclarationContrat(const TContrat &Ct, const TDsnDossier &Dsn);
    // A copy of ACopier, included, not modified, with Id 0, of the values the constructor above
    // takes from a contract, less the PAP notice months, the FCTU month, the leave balance, the
    // FINESS number, the grade and the CTI index; an empty entity for nullptr.
    explicit TDeclarationContrat(const TDeclarationContrat *ACopier);

    // "Contrat du DD/MM/YYYY" ("00/00/0000" without start date), then " au DD/MM/YYYY" when it ends.
    QString LibAffichage() const override;
};
