#pragma once

// A leaver's final settlement on the payslip of the month the contract ends in: the paid leave not
// taken is paid as a compensation, so that the employee leaves with the counters at nil and the
// receipt of the settlement acknowledges what was paid.
#include <QtGlobal>

class TMariaDBConnexion;

namespace SoldeToutCompte {

// The compensation's pay lines, one per reference period with days left: the days as the base, the
// day cost as the rate, the amount.
struct TPeriodeConges
{
    int Compteur;  // the leave counter: acquired (amount 1), taken (amount 2)
    int CoutJour;  // the day cost of the period (amount 10)
    int Indemnite; // the compensation's item
    const char16_t *Libelle;
};
inline constexpr TPeriodeConges Periodes[] = {
    {9963, 9006, 1610, u"Indemnité compensatrice de congés payés N-1"},
    {9953, 9007, 1611, u"Indemnité compensatrice de congés payés N"},
    {9973, 9008, 1612, u"Indemnité compensatrice de congés payés en cours"},
};

// On the payslip (not a regularisation) of a contract whose leaving date lies in the payslip's month,
// when it has no compensation yet: for each counter with days left (acquired less taken) and a day cost,
// the compensation (days x day cost, at the cent) becomes a pay line and the days are counted taken;
// the gross grows by it; each contribution on the gross follows at the payslip's rates, with the sign
// of its amounts, the general reduction at its coefficient worked out again for the new gross; the totals,
// the taxable net (its share above the net in proportion to the gross), the net to pay and its footer, and
// the year's figures of this payslip and of the employee's later ones of the year, follow. False when there
// was nothing to settle.
bool Calculer(TMariaDBConnexion &Paie, qint64 Bulletin);

} // namespace SoldeToutCompte
