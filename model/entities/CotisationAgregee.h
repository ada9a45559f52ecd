#pragma once

#include "model/base/EntiteQelPaie.h"

// The amounts of these lines come in pairs: XCalc from the payroll calculation, XSaisi entered by
// the user (or none), and X the one in force. OrigineProd tells a line that the payroll produced,
// by a calculated amount other than 0.

// clang-format off
#define QEL_PROPRIETES_TCotisationAgregee(P) \
    P(Texte, Code)                           \
    P(Texte, AssQual)                        \
    P(Effectif, AssMontant)                  \
    P(Effectif, CotMontant)                  \
    P(Id, BordereauCotisationId)             \
    P(Texte, Insee)                          \
    P(Double, AssMontantCalc)                \
    P(Double, CotTaux)                       \
    P(Double, CotMontantCalc)                \
    P(Nullable, AssMontantSaisi)             \
    P(Nullable, CotMontantSaisi)             \
    P(Entier, Ordre)                         \
    P(Double, TauxDeclare)                   \
    P(Texte, IdCrmReg)
// clang-format on

// An aggregated contribution line of a contribution slip.
class TCotisationAgregee : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationAgregee, TEntiteQelPaie)

    bool OrigineProd() const { return AssMontantCalc() != 0.0 || CotMontantCalc() != 0.0; }
};

// clang-format off
#define QEL_PROPRIETES_TCotisationProportionnelle(P) \
    P(Texte, Code)                                   \
    P(Id, DeclarationContratCaisseId)                \
    P(Double, AssMontantCalc)                        \
    P(Nullable, AssMontantSaisi)                     \
    P(Effectif, AssMontant)                          \
    P(Double, CotMontantCalc)                        \
    P(Nullable, CotMontantSaisi)                     \
    P(Effectif, CotMontant)                          \
    P(Id, BaseAssujettieId)                          \
    P(Texte, Insee)                                  \
    P(Booleen, Exclure)                              \
    P(Texte, IdCrmReg)                               \
    P(Double, TxCotCalc)                             \
    P(Nullable, TxCotSaisi)                          \
    P(Effectif, TxCot)
// clang-format on

// An individual contribution computed on a contribution base of an employee.
class TCotisationProportionnelle : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationProportionnelle, TEntiteQelPaie)

    // The rate plays no part: a line with a rate alone was not produced by the payroll.
    bool OrigineProd() const { return AssMontantCalc() != 0.0 || CotMontantCalc() != 0.0; }
};

// clang-format off
#define QEL_PROPRIETES_TCotisationEtablissement(P) \
    P(Id, DeclarationContratCaisseId)              \
    P(Texte, Code)                                 \
    P(Date, DateDebRatt)                           \
    P(Date, DateFinRatt)                           \
    P(Effectif, Montant)                           \
    P(Nullable, MontantSaisi)                      \
    P(Double, MontantCalc)                         \
    P(Booleen, Exclure)                            \
    P(Texte, IdCrmReg)
// clang-format on

// A contribution due at establishment level under a declared membership contract.
class TCotisationEtablissement : public TEntiteQelPaie
{
    QEL_ENTITE(TCotisationEtablissement, TEntiteQelPaie)

    bool OrigineProd() const { return MontantCalc() != 0.0; }
};

// clang-format off
#define QEL_PROPRIETES_TComposantVersement(P) \
    P(Double, MontantCalc)                    \
    P(Nullable, MontantSaisi)                 \
    P(Texte, TypePop)                         \
    P(Texte, CodeAff)                         \
    P(Texte, PerAffectation)                  \
    P(Id, VersementOpsId)                     \
    P(Effectif, Montant)                      \
    P(Texte, IdCrmReg)
// clang-format on

// A component of a payment to an organism.
class TComposantVersement : public TEntiteQelPaie
{
    QEL_ENTITE(TComposantVersement, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TActivite(P) \
    P(Texte, TypeAct)               \
    P(Effectif, Mesure)             \
    P(Double, MesureCalc)           \
    P(Nullable, MesureSaisi)        \
    P(Texte, Unite)                 \
    P(Id, RemunerationId)           \
    P(Booleen, Exclure)
// clang-format on

// A working-time or activity measure of a remuneration.
class TActivite : public TEntiteQelPaie
{
    QEL_ENTITE(TActivite, TEntiteQelPaie)

    bool OrigineProd() const { return MesureCalc() != 0.0; }
};
