#pragma once

#include "model/base/EntiteQelPaie.h"

#define QEL_PROPRIETES_TDeclarationArretTravail(P)                                                           \
    P(Texte, MotifDeb)                                                                                       \
    P(Date, DateDjtp)                                                                                        \
    P(Date, DateFinPrev)                                                                                     \
    P(Booleen, Subrogation)                                                                                  \
    P(Date, DateDebSub)                                                                                      \
    P(Date, DateFinSub)                                                                                      \
    P(Date, DateFin)                                                                                         \
    P(Texte, MotifFin)                                                                                       \
    P(Id, SalarieId)                                                                                         \
    P(Date, DateAccident)                                                                                    \
    P(Id, BanqueId)                                                                                          \
    P(Id, DsnId)                                                                                             \
    P(Id, ArretTravailId)                                                                                    \
    P(Texte, SiretCent)

// A work stoppage as declared in one DSN: a copy of the dossier's stoppage.
class TDeclarationArretTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationArretTravail, TEntiteQelPaie)

    TDeclarationArretTravail() = default;
    // A copy of ACopier, not modified, with Id 0 and no bank account; an empty entity for nullptr.
    explicit TDeclarationArretTravail(const TDeclarationArretTravail *ACopier);

    // "Arrêt du DD/MM/YYYY" from the last day worked, then " au DD/MM/YYYY" once work resumed.
    QString LibAffichage() const override;
};

#define QEL_PROPRIETES_TTempsPartielThera(P)                                                                 \
    P(Date, DateDeb)                                                                                         \
    P(Date, DateFin)                                                                                         \
    P(Effectif, Montant)                                                                                     \
    P(Double, MontantCalc)                                                                                   \
    P(Nullable, MontantSaisi)                                                                                \
    P(Booleen, Exclure)                                                                                      \
    P(Id, DeclarationArretId)

// A therapeutic part-time period of a declared stoppage.
class TTempsPartielThera : public TEntiteQelPaie
{
    QEL_ENTITE(TTempsPartielThera, TEntiteQelPaie)

    bool OrigineProd() const { return MontantCalc() != 0.0; }
};

#define QEL_PROPRIETES_TDeclarationSuspensionTravail(P)                                                      \
    P(Texte, Motif)                                                                                          \
    P(Date, DateDeb)                                                                                         \
    P(Date, DateFin)                                                                                         \
    P(Id, ContratId)                                                                                         \
    P(Id, DsnId)                                                                                             \
    P(Id, SuspensionId)                                                                                      \
    P(Texte, FpPosDetach)                                                                                    \
    P(Double, NbJourSusFrac)

// A suspension of a contract as declared in one DSN.
class TDeclarationSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TDeclarationSuspensionTravail, TEntiteQelPaie)

    TDeclarationSuspensionTravail() = default;
    // A copy of ACopier, not modified, with Id 0 and no secondment position; an empty entity for
    // nullptr.
    explicit TDeclarationSuspensionTravail(const TDeclarationSuspensionTravail *ACopier);
};

#define QEL_PROPRIETES_TAnciennete(P)                                                                        \
    P(Texte, TypeAnc)                                                                                        \
    P(Texte, Unite)                                                                                          \
    P(Entier, Valeur)                                                                                        \
    P(Id, DeclarationContratId)

// A seniority of a declared contract.
class TAnciennete : public TEntiteQelPaie
{
    QEL_ENTITE(TAnciennete, TEntiteQelPaie)
};

#define QEL_PROPRIETES_TPenibilite(P)                                                                        \
    P(Texte, Facteur)                                                                                        \
    P(Id, DeclarationContratId)                                                                              \
    P(Entier, AnneeRatt)

// An arduous-work factor of a declared contract.
class TPenibilite : public TEntiteQelPaie
{
    QEL_ENTITE(TPenibilite, TEntiteQelPaie)
};

#define QEL_PROPRIETES_TLigneService(P)                                                                      \
    P(Id, DeclarationContratId)                                                                              \
    P(Date, DateDebut)                                                                                       \
    P(Date, DateFin)                                                                                         \
    P(Texte, QuotTrav)                                                                                       \
    P(Id, LieuTravailId)                                                                                     \
    P(Entier, CatClass)                                                                                      \
    P(Texte, CatService)                                                                                     \
    P(Texte, LibEmploi)                                                                                      \
    P(Texte, Numero)                                                                                         \
    P(Texte, GenreNavigation)                                                                                \
    P(Double, CpNonPris)                                                                                     \
    P(Date, DateFinPrev)                                                                                     \
    P(Double, TpsTvlRef)                                                                                     \
    P(Double, TpsTvl)                                                                                        \
    P(Texte, Modalite)

// A service line of a declared contract.
class TLigneService : public TEntiteQelPaie
{
    QEL_ENTITE(TLigneService, TEntiteQelPaie)

    // Numero + " (DD/MM/YYYY - DD/MM/YYYY)", both dates written even when 0.
    QString LibAffichage() const override;
};

#define QEL_PROPRIETES_TDonneesPreceDecl(P)                                                                  \
    P(Id, DeclarationContratId)                                                                              \
    P(Texte, SiretDeclContratPrece)                                                                          \
    P(Texte, NumContratDeclPrece)

// The references under which a contract was declared before.
class TDonneesPreceDecl : public TEntiteQelPaie
{
    QEL_ENTITE(TDonneesPreceDecl, TEntiteQelPaie)
};
