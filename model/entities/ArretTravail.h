#pragma once

#include "model/base/EntiteQelPaie.h"
#include "model/entities/ProprietesPartagees.h"

// Events in an employee's working life: work stoppages, notices and suspensions.

// clang-format off
#define QEL_PROPRIETES_TArretTravail(P) \
    QEL_PROPRIETES_ARRET_TRAVAIL(P)     \
    P(Texte, SiretCent)
// clang-format on

// A work stoppage of an employee. It has no start date of its own: DateDjtp is the last day
// worked; DateFin is the day work resumed, 0 while it runs. BanqueId is the account that receives
// the subrogated allowances.
class TArretTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TArretTravail, TEntiteQelPaie)

public:
    // "Arrêt du DD/MM/YYYY", then " au DD/MM/YYYY" when DateFin is after the zero date.
    QString LibAffichage() const override;
};

// clang-format off
#define QEL_PROPRIETES_TPreavis(P) \
    P(Texte, TypePreavis)          \
    P(Date, DateDeb)               \
    P(Date, DateFin)               \
    P(Id, ContratId)               \
    P(Id, DsnId)
// clang-format on

// A notice period of a contract, declared in the declaration DsnId.
class TPreavis : public TEntiteQelPaie
{
    QEL_ENTITE(TPreavis, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TSuspensionTravail(P) \
    P(Texte, Motif)                          \
    P(Date, DateDeb)                         \
    P(Date, DateFin)                         \
    P(Id, ContratId)                         \
    P(Texte, FpPosDetach)                    \
    P(Double, NbJourSusFrac)
// clang-format on

// A suspension of a contract.
class TSuspensionTravail : public TEntiteQelPaie
{
    QEL_ENTITE(TSuspensionTravail, TEntiteQelPaie)
};
