#pragma once

#include "model/base/EntiteQelPaie.h"

// clang-format off
#define QEL_PROPRIETES_TVersement(P)         \
    P(Date, Date)                            \
    P(EffectifLecture, NetVerse)             \
    P(Double, NetVerseCalc)                  \
    P(Nullable, NetVerseSaisi)               \
    P(Id, ContratId)                         \
    P(EffectifLecture, NetFiscal)            \
    P(Double, NetFiscalCalc)                 \
    P(Nullable, NetFiscalSaisi)              \
    P(Entier, Numero)                        \
    P(Id, DsnId)                             \
    P(Double, NetFiscalPotentiel)            \
    P(Double, TauxPas)                       \
    P(Double, MttPas)                        \
    P(Texte, TypeTauxPas)                    \
    P(Texte, IdTauxPas)                      \
    P(EffectifLecture, MttNonImposable)      \
    P(Double, MttNonImposableCalc)           \
    P(Nullable, MttNonImposableSaisi)        \
    P(EffectifLecture, MttAbattementFiscal)  \
    P(Double, MttAbattementFiscalCalc)       \
    P(Nullable, MttAbattementFiscalSaisi)    \
    P(EffectifLecture, MttSoumisPas)         \
    P(Double, MttSoumisPasCalc)              \
    P(Nullable, MttSoumisPasSaisi)           \
    P(Booleen, CopieVers)                    \
    P(Texte, MoisRattacheFCTU)
// clang-format on

// One payment of pay to an employee under a contract, in one declaration. Its main amounts come
// as computed/entered pairs: X reads XSaisi when the user entered one (0 included), else XCalc.
class TVersement : public TEntiteQelPaie
{
    QEL_ENTITE(TVersement, TEntiteQelPaie)

public:
    // Whether payroll production made the payment: one of its five computed amounts is not 0.
    bool OrigineProd() const;
    // "Versement du DD/MM/YYYY", then " (Numero)" when Numero is not 0.
    QString LibAffichage() const override;
};
