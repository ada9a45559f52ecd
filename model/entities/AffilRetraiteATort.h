#pragma once

#include "model/base/EntiteQelPaie.h"

// Corrections of an employee wrongly declared under a pension scheme.

// clang-format off
#define QEL_PROPRIETES_TAffilRetraiteATort(P) \
    P(Id, AffiliationPrevId)                  \
    P(Texte, Option)                          \
    P(Texte, RefAdheEmployeur)
// clang-format on

// The wrongly declared affiliation, attached to a provident affiliation.
class TAffilRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TAffilRetraiteATort, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TPerAffilRetraiteATort(P) \
    P(Id, VersementId)                           \
    P(Date, DateDeb)                             \
    P(Date, DateFin)
// clang-format on

// A period of wrong affiliation, attached to a payment.
class TPerAffilRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TPerAffilRetraiteATort, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TBaseAssujRetraiteATort(P) \
    P(Id, PerAffilRetraiteATortId)                \
    P(Texte, Code)                                \
    P(Date, DateDebRatt)                          \
    P(Date, DateFinRatt)                          \
    P(Double, Montant)                            \
    P(Texte, NumeroContratRatt)
// clang-format on

// A contribution base wrongly declared for a period of wrong affiliation.
class TBaseAssujRetraiteATort : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujRetraiteATort, TEntiteQelPaie)
};

// clang-format off
#define QEL_PROPRIETES_TBaseAssujRegVieillATort(P) \
    P(Id, VersementId)                             \
    P(Texte, Code)                                 \
    P(Date, DateDebRatt)                           \
    P(Date, DateFinRatt)                           \
    P(Double, Montant)                             \
    P(Texte, NumeroContratRatt)
// clang-format on

// A contribution base wrongly declared under the old-age scheme, attached to a payment.
class TBaseAssujRegVieillATort : public TEntiteQelPaie
{
    QEL_ENTITE(TBaseAssujRegVieillATort, TEntiteQelPaie)
};
