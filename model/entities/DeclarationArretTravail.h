#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

class TArretTravail;
class TDsnDossier;

// clang-format off
#define QEL_PROPRIETES_TDeclarationArretTravail(P) \
    QEL_PROPRIETES_ARRET_TRAVAIL(P)                \
    P(Id, DsnId)                                   \
    P(Id, ArretTravailId)                          \
    P(Texte, SiretCent)
// clang-format on

// A work stoppage as declared in one DSN: a copy of the dossier's stoppage.
class TDeclarationArretTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationArretTravail, TEntiteQelPaie)

    TDeclarationArretTravail() = default;
    // The stoppage's values for Dsn, not modified, with Id 0.
    TDeclarationArretTravail(const TArretTravail &At, const TDsnDossier &Dsn);
    // A copy of ACopier, not modified, with Id 0 and no bank account; an empty entity for nullptr.
    explicit TDeclarationArretTravail(const TDeclarationArretTravail *ACopier);

    // "Arrêt du DD/MM/YYYY" from the last day worked, then " au DD/MM/YYYY" once work resumed.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TTempsPartielThera(P) \
    P(Date, DateDeb)                         \
    P(Date, DateFin)                         \
    P(Effectif, Montant)                     \
    P(Double, MontantCalc)                   \
    P(Nullable, MontantSaisi)                \
    P(Booleen, Exclure)                      \
    P(Id, DeclarationArretId)
// clang-format on

// A therapeutic part-time period of a declared stoppage.
class TTempsPartielThera : public TEntiteQelPaie
{
    QEL_ENTITE(TTempsPartielThera, TEntiteQelPaie)

    bool OrigineProd() const { return MontantCalc() != 0.0; }
};

// clang-format off
#define QEL_PROPRIETES_TDeclarationSuspensionTravail(P) \
    P(Texte, Motif)                                     \
    P(Date, DateDeb)                                    \
    P(Date, DateFin)                                    \
    P(Id, ContratId)                                    \
    P(Id, DsnId)                                        \
    P(Id, SuspensionId)                                 \
    P(Texte, FpPosDetach)                               \
    P(Double, NbJourSusFrac)
// clang-format on

// A suspension of a contract as declared in one DSN.
class TDeclarationSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSuspensionTravail, TEntiteQelPaie)

    TDeclarationSuspensionTravail() = default;
    // A copy of ACopier, not modified, with Id 0 and no secondment position; an empty entity for
    // nullptr.
    explicit TDeclarationSuspensionTravail(const TDeclarationSuspensionTravail *ACopier);
};

// clang-format off
#define QEL_PROPRIETES_TAnciennete(P) \
    P(Texte, TypeAnc)                 \
    P(Texte, Unite)                   \
    P(Entier, Valeur)                 \
    P(Id, DeclarationContratId)
// clang-format on

// A seniority of a declared contract.
class TAnciennete : public TEntiteQelPaie
{
    QEL_ENTITE(TAnciennete, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TPenibilite(P) \
    P(Texte, Facteur)                 \
    P(Id, DeclarationContratId)       \
    P(Entier, AnneeRatt)
// clang-format on

// An arduous-work factor of a declared contract.
class TPenibilite : public TEntiteQelPaie
{
    QEL_ENTITE(TPenibilite, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TLigneService(P) \
    P(Id, DeclarationContratId)         \
    P(Date, DateDebut)                  \
    P(Date, DateFin)                    \
    P(Texte, QuotTrav)                  \
    P(Id, LieuTravailId)                \
    P(Entier, CatClass)                 \
    P(Texte, CatService)                \
    P(Texte, LibEmploi)                 \
    P(Texte, Numero)                    \
    P(Texte, GenreNavigation)           \
    P(Double, CpNonPris)                \
    P(Date, DateFinPrev)                \
    P(Double, TpsTvlRef)                \
    P(Double, TpsTvl)                   \
    P(Texte, Modalite)
// clang-format on

// A service line of a declared contract.
class TLigneService : public TEntiteQelPaie
{
    QEL_ENTITE(TLigneService, TEntiteQelPaie)

    // Numero + " (DD/MM/YYYY - DD/MM/YYYY)", both dates written even when 0.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TDonneesPreceDecl(P) \
    P(Id, DeclarationContratId)             \
    P(Texte, SiretDeclContratPrece)         \
    P(Texte, NumContratDeclPrece)
// clang-format on

// The references under which a contract was declared before.
class TDonneesPreceDecl : public TEntiteQelPaie
{
    QEL_ENTITE(TDonneesPreceDecl, TEntiteQelPaie)
};
