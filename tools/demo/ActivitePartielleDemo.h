#pragma once

// The partial-activity figures of the demo's first dossier in its current month, which the seed puts on
// two employees' payslips and the export test reads back: the arrangement form's number (amount 7 of one
// rubric of the measure), the hourly rate (amount 2 of the other one), the monthly hours of payroll
// variable 33, and the contract's public scheme, which gives the employee's category.
namespace DemoActivitePartielle {

struct TLigne
{
    int Salarie;       // rank of the employee in the dossier, from 0
    int RubriqueForme; // 5030 or 5031; the rate sits on the other one
    int Forme;         // 1 weekly package, 4 monthly package
    double TauxHoraire;
    double HeuresMensuelles;
    const char16_t *Dispositif;
};

inline constexpr TLigne Lignes[] = {{3, 5030, 4, 12.5, 151.67, u"07"}, {4, 5031, 1, 11.88, 151.67, u"05"}};

constexpr int RubriqueTaux(const TLigne &L)
{
    return L.RubriqueForme == 5030 ? 5031 : 5030;
}

} // namespace DemoActivitePartielle
