#pragma once

#include "model/base/EntiteQelPaie.h"

// What a declaration owes to the social-protection bodies: assessable bases and their
// complements, contribution statements and payments to the bodies. Montant is the effective value
// of MontantCalc (production) and MontantSaisi (entered), written by the same rule as the pay
// elements. IdCrmReg names the return report a regularisation row answers (empty otherwise).

// clang-format off
#define QEL_PROPRIETES_TBaseAssujettie(P) \
    P(Texte, Code)                        \
    P(Date, DateDebRatt)                  \
    P(Date, DateFinRatt)                  \
    P(Double, MontantCalc)                \
    P(Id, VersementId)                    \
    P(Nullable, MontantSaisi)             \
    P(Effectif, Montant)                  \
    P(Id, AffiliationPrevId)              \
    P(Booleen, Exclure)                   \
    P(Texte, IdCrmReg)
// clang-format on

class TBaseAssujettie : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujettie, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};

// clang-format off
#define QEL_PROPRIETES_TCpltBaseAssujettie(P) \
    P(Texte, TypeCba)                         \
    P(Double, MontantCalc)                    \
    P(Id, BaseAssujettieId)                   \
    P(Nullable, MontantSaisi)                 \
    P(Effectif, Montant)                      \
    P(Booleen, Exclure)                       \
    P(Texte, IdCrmReg)
// clang-format on

class TCpltBaseAssujettie : public TEntiteQelPaie
{
    QEL_ENTITE(TCpltBaseAssujettie, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};

// clang-format off
#define QEL_PROPRIETES_TBordereauCotisation(P) \
    P(Date, DateDebRatt)                       \
    P(Date, DateFinRatt)                       \
    P(Id, DeclarationContratCaisseId)          \
    P(Texte, IdCrmReg)
// clang-format on

// A contribution statement; its contributions are entities of their own that point to it.
class TBordereauCotisation : public TEntiteQelPaie
{
    QEL_ENTITE(TBordereauCotisation, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TVersementOps(P) \
    P(Effectif, Montant)                \
    P(Double, MontantCalc)              \
    P(Nullable, MontantSaisi)           \
    P(Id, BanqueId)                     \
    P(Date, DateDeb)                    \
    P(Date, DateFin)                    \
    P(Texte, ModePaiment)               \
    P(Date, DatePaiment)                \
    P(Texte, SiretPayeur)               \
    P(Booleen, Exclure)                 \
    P(Id, DeclarationCaisseId)          \
    P(Texte, Entite)                    \
    P(Texte, IdCrmReg)
// clang-format on

// A payment of the establishment to a social-protection body.
class TVersementOps : public TEntiteQelPaie
{
    QEL_ENTITE(TVersementOps, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};
