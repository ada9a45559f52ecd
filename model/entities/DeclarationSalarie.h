#pragma once

#include "model/base/EntiteQelPaie.h"

class TDsnDossier;
class TSalarie;

// clang-format off
#define QEL_PROPRIETES_TDeclarationSalarie(P) \
    P(Texte, Code)                            \
    P(Texte, NomUsage)                        \
    P(Texte, Civilite)                        \
    P(Texte, Mail)                            \
    P(Texte, Ntt)                             \
    P(Texte, NaissanceDep)                    \
    P(Texte, NaissancePays)                   \
    P(Texte, NaissanceLieu)                   \
    P(Texte, LibVoie)                         \
    P(Texte, CodePostal)                      \
    P(Texte, Localite)                        \
    P(Texte, Pays)                            \
    P(Texte, CodeDistrib)                     \
    P(Texte, Nir)                             \
    P(Texte, NomFam)                          \
    P(Texte, Prenom)                          \
    P(Date, NaissanceDate)                    \
    P(Texte, CpltLoc)                         \
    P(Texte, ServiceDistrib)                  \
    P(Texte, CodeUe)                          \
    P(Id, SalarieId)                          \
    P(Id, DsnId)                              \
    P(Entier, NbEnfants)                      \
    P(Texte, StatutEtr)                       \
    P(Texte, Embauche)                        \
    P(Texte, NiveauFormation)                 \
    P(Texte, NivDiplome)                      \
    P(Texte, LibNaissance)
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
