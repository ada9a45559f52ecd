/*
 * Tells whether a remuneration comes from production and puts its production values back.
 */
#include "model/entities/ElementsPaie.h"

QEL_DEFINIR_ENTITE(TRemuneration)
QEL_DEFINIR_ENTITE(TPrime)
QEL_DEFINIR_ENTITE(TRevenuBrut)
QEL_DEFINIR_ENTITE(TRevenuNet)

bool TRemuneration::OrigineProd() const
{
    return HSuppCalc() != 0 || MontantCalc() != 0 || FpTxRemPosStatutCalc() != 0 ||
           TxCondCentNuclCalc() != 0 || TxMajResidCalc() != 0;
}

// Each setter receives the computed value, which is what clears the entry; TxRemCot is restored
// too, though OrigineProd ignores it.
void TRemuneration::RestaurerValsProd()
{
    SetHSupp(HSuppCalc());
    SetMontant(MontantCalc());
    SetFpTxRemPosStatut(FpTxRemPosStatutCalc());
    SetTxCondCentNucl(TxCondCentNuclCalc());
    SetTxMajResid(TxMajResidCalc());
    SetTxRemCot(TxRemCotCalc());
}
