#pragma once

// The social organisations, memberships and contribution lines behind the demo's charges tables,
// written by qel_demo_seed and read again by the reports' tests: a URSSAF, a supplementary pension
// fund (type 1, through each contract's affiliation), a provident fund (type 9, through each contract's
// membership line) and a health insurer (type 33, through the establishment), their lines on every
// payslip of the dossier, and one contract under a special scheme (payroll item 4915).
class TMariaDBConnexion;

namespace EditionsDemo {

// The organisations' ids in the common base.
inline constexpr int OrgUrssaf = 1;
inline constexpr int OrgRetraite = 2;
inline constexpr int OrgPrevoyance = 3;
inline constexpr int OrgMutuelle = 4;

// Into the common payroll base: the rubriques of the lines, the organisations, contribution codes and
// employment categories. Rows already there are kept.
void PeuplerCommune(TMariaDBConnexion &Commune);
// Into a dossier payroll base whose establishments, contracts and payslips are written: memberships of
// every establishment, each contract's affiliation and membership line, and the contribution lines of
// every payslip.
void PeuplerDossier(TMariaDBConnexion &Dossier);
// Into the common payroll base: the rubriques of the pay journal's totals (deductions, taxable net, net
// to pay) and of the paid-leave counters.
void PeuplerCommunePaie(TMariaDBConnexion &Commune);
// Into a dossier payroll base whose payslips are written: on every payslip that lacks them, a base
// salary, the total deductions, the taxable net and the net to pay on its contract's gross, and the
// paid-leave counters of the reference period in progress and of the previous one (and, for contracts
// of even id, of the one before), which the pay journal and the paid-leave reports read.
void PeuplerPaie(TMariaDBConnexion &Dossier);

} // namespace EditionsDemo
