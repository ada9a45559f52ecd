#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

class TDsnDossier;
class TSalarie;

// clang-format off
#define QEL_PROPRIETES_TDeclarationSalarie(P) \
    QEL_PROPRIETES_SALARIE_IDENTITE(P)        \
    P(Id, SalarieId)                          \
    P(Id, DsnId)                              \
    QEL_PROPRIETES_SALARIE_SITUATION(P)
// clang-format on

// An employee as declared in one DSN: a copy of the employee that the declaration screens correct
// without touching the employee record.
class TDeclarationSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSalarie, TEntiteQelPaie)

    TDeclarationSalarie() = default;
    // The employee's values for Dsn (the date of birth as its text, valid date or not), not
    // modified, with Id 0.
    TDeclarationSalarie(const TSalarie &Sal, const TDsnDossier &Dsn);
    // A copy of ACopier with Id 0, not modified; an empty entity for nullptr.
    explicit TDeclarationSalarie(const TDeclarationSalarie *ACopier);

    // Code + " - " + the usual name (else the family name) in capitals + " " + Prenom.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TDeclarationModifSalarie(P) \
    P(Date, DateModif)                             \
    P(Texte, Nir)                                  \
    P(Texte, NomFam)                               \
    P(Texte, Prenom)                               \
    P(Date, NaissanceDate)                         \
    P(Id, SalarieId)                               \
    P(Id, DsnId)
// clang-format on

// A change of an employee's identity declared in a DSN; the values are the former ones.
class TDeclarationModifSalarie : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationModifSalarie, TEntiteQelPaie)
};
