#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TBanque(P) \
    P(Texte, Lib)                 \
    P(Texte, Iban)                \
    P(Texte, Bic)                 \
    P(Booleen, Active)
// clang-format on

// A bank account of the dossier, possibly no longer in use.
class TBanque : public TEntiteQelPaie
{
    QEL_ENTITE(TBanque, TEntiteQelPaie)

    // Lib + " - " + Iban + " " + Bic, after "(Obsolète) " for an account no longer in use.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TParametrageOps(P) \
    P(Id, BanqueId)                       \
    P(Id, EtablissementId)                \
    P(Texte, ModePaiment)                 \
    P(Entier, JourPaiement)               \
    P(Id, EtablissementPayeurId)          \
    P(Id, CaisseId)
// clang-format on

// How an establishment pays one organism: paying account and establishment, mode and day.
class TParametrageOps : public TEntiteQelPaie
{
    QEL_ENTITE(TParametrageOps, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TCoordsBancairesSpec(P) \
    P(Id, DsnId)                               \
    P(Texte, TypeUsage)                        \
    P(Texte, Bic)                              \
    P(Texte, Iban)
// clang-format on

// Bank details declared in one DSN for a given usage.
class TCoordsBancairesSpec : public TEntiteQelPaie
{
    QEL_ENTITE(TCoordsBancairesSpec, TEntiteQelPaie)
};

// DateheureValidation is a full date and time, kept as the value itself.
// clang-format off
#define QEL_PROPRIETES_TValidationVersementOps(P) \
    P(Texte, Collaborateur)                       \
    P(Texte, Poste)                               \
    P(Texte, VersionLogiciel)                     \
    P(Texte, Fraction)                            \
    P(Texte, NumeroOrdre)                         \
    P(Mois, MoisPrincipal)                        \
    P(Texte, Champ)                               \
    P(Texte, Metier)                              \
    P(Texte, Ops)                                 \
    P(Texte, Entite)                              \
    P(Texte, Bic)                                 \
    P(Texte, Iban)                                \
    P(Texte, Delegataire)                         \
    P(Texte, ModePaiement)                        \
    P(Date, DatePaiement)                         \
    P(Double, DateheureValidation)                \
    P(Booleen, Automatique)                       \
    P(Double, Montant)                            \
    P(Texte, TypeDecl)                            \
    P(Texte, EtaSiren)                            \
    P(Texte, EtaNic)
// clang-format on

// The record of one validated payment to an organism.
class TValidationVersementOps : public TEntiteQelPaie
{
    QEL_ENTITE(TValidationVersementOps, TEntiteQelPaie)
};
