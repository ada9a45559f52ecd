#pragma once

#include "model/base/EntiteQelPaie.h"

// The elements of an individual payment: remunerations, bonuses, other gross income and net
// income. Values come from payroll production (XCalc) and may be overridden in the declaration
// (XSaisi); X is the effective value. Writing X the computed value clears the entry, any other
// value is entered (an entered 0 overrides too).

// clang-format off
#define QEL_PROPRIETES_TRemuneration(P)   \
    P(Date, DateDeb)                      \
    P(Date, DateFin)                      \
    P(Texte, TypeRem)                     \
    P(Effectif, HSupp)                    \
    P(Double, HSuppCalc)                  \
    P(Nullable, HSuppSaisi)               \
    P(Effectif, Montant)                  \
    P(Double, MontantCalc)                \
    P(Nullable, MontantSaisi)             \
    P(Id, VersementId)                    \
    P(Booleen, Exclure)                   \
    P(Effectif, FpTxRemPosStatut)         \
    P(Double, FpTxRemPosStatutCalc)       \
    P(Nullable, FpTxRemPosStatutSaisi)    \
    P(Effectif, TxCondCentNucl)           \
    P(Double, TxCondCentNuclCalc)         \
    P(Nullable, TxCondCentNuclSaisi)      \
    P(Effectif, TxMajResid)               \
    P(Double, TxMajResidCalc)             \
    P(Nullable, TxMajResidSaisi)          \
    P(Id, LigneServiceId)                 \
    P(Double, TxRemCotCalc)               \
    P(Nullable, TxRemCotSaisi)            \
    P(Effectif, TxRemCot)                 \
    P(Double, TxExApp)
// clang-format on

class TRemuneration : public TEntiteQelPaie
{
    QEL_ENTITE(TRemuneration, TEntiteQelPaie)

public:
    // Produced by payroll: HSuppCalc, MontantCalc, FpTxRemPosStatutCalc, TxCondCentNuclCalc or
    // TxMajResidCalc is not 0 (TxRemCotCalc does not count).
    bool OrigineProd() const;
    // Puts the six production values back, clearing every entry.
    void RestaurerValsProd();
};

// clang-format off
#define QEL_PROPRIETES_TPrime(P) \
    P(Texte, TypePrime)          \
    P(Effectif, Montant)         \
    P(Double, MontantCalc)       \
    P(Nullable, MontantSaisi)    \
    P(Date, DateDebRatt)         \
    P(Date, DateFinRatt)         \
    P(Id, VersementId)           \
    P(Date, DateVersOrigine)     \
    P(Booleen, Exclure)
// clang-format on

class TPrime : public TEntiteQelPaie
{
    QEL_ENTITE(TPrime, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};

// clang-format off
#define QEL_PROPRIETES_TRevenuBrut(P) \
    P(Texte, TypeRevenu)              \
    P(Effectif, Montant)              \
    P(Double, MontantCalc)            \
    P(Nullable, MontantSaisi)         \
    P(Date, DateDebRatt)              \
    P(Date, DateFinRatt)              \
    P(Id, VersementId)                \
    P(Booleen, Exclure)
// clang-format on

class TRevenuBrut : public TEntiteQelPaie
{
    QEL_ENTITE(TRevenuBrut, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};

// clang-format off
#define QEL_PROPRIETES_TRevenuNet(P) \
    P(Texte, TypeRevenu)             \
    P(Effectif, Montant)             \
    P(Double, MontantCalc)           \
    P(Nullable, MontantSaisi)        \
    P(Date, DateDeb)                 \
    P(Date, DateFin)                 \
    P(Id, VersementId)               \
    P(Booleen, Exclure)
// clang-format on

class TRevenuNet : public TEntiteQelPaie
{
    QEL_ENTITE(TRevenuNet, TEntiteQelPaie)

public:
    bool OrigineProd() const { return MontantCalc() != 0; }
};
