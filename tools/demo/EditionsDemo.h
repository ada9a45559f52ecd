#pragma once

// The social organisations, memberships and contribution lines behind the demo's charges tables,
// written by qel_demo_seed and read again by the reports' tests: a URSSAF, a supplementary pension
// fund (type 1, through each contract's affiliation), a provident fund (type 9, through each contract's
// membership line) and a health insurer (type 33, through the establishment), their lines on every
// payslip of the dossier, and one contract under a special scheme (payroll item 4915).
class TMariaDBConnexion;

namespace EditionsDemo {

// The supplementary pension's item: in the range the tax and individual sheets and the pay journal put
// under the pension's first bracket ("Retraites T1", "RC NC T1"), so that their detail adds up to the
// payslips' total deductions.
inline constexpr int RubriqueRetraite = 3110;

// The social-security contributions: on the whole gross (the pay journal's "Brut SS") and on the gross
// up to the monthly ceiling ("Pld SS").
inline constexpr int RubriqueSSDeplafonnee = 2100;
inline constexpr int RubriqueSSPlafonnee = 2200;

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
// Into a dossier payroll base whose contracts carry their employment category: each employee's
// nationality as its code of the declarations' list (France, every fifth an other EU country) and each
// contract's conventional status (a manager's for the managers' category, an employee's otherwise),
// where they lack them, which the personnel register turns into their labels.
void PeuplerIdentite(TMariaDBConnexion &Dossier);
// Into a dossier payroll base whose payslips have their pay lines, before their totals: on every payslip
// that lacks them, the social-security contributions (old-age insurance on the whole gross, employee
// 0.40 % and employer 2.02 %, and on the gross up to the monthly ceiling, 6.90 % and 8.55 %).
void PeuplerSecuriteSociale(TMariaDBConnexion &Dossier);
// Into the common payroll base: the rubriques of the pay journal's totals (deductions, taxable net, net
// to pay) and of the paid-leave counters.
void PeuplerCommunePaie(TMariaDBConnexion &Commune);
// Into a dossier payroll base whose payslips are written: on every payslip that lacks them, a base
// salary, the total deductions, the taxable net and the net to pay on its contract's gross, and the
// paid-leave counters of the reference period in progress and of the previous one (and, for contracts
// of even id, of the one before), which the pay journal and the paid-leave reports read.
void PeuplerPaie(TMariaDBConnexion &Dossier);

// The demo's general reduction of employer contributions: the hourly minimum wage, and the maximum
// coefficient of a company of fewer than fifty employees.
inline constexpr double SmicHoraire = 11.88;
inline constexpr double CoefficientMaximal = 0.3194;
// Into the common payroll base: the rubriques of the general reduction (its line, printed, and the two
// lines of its computation's data, kept off the payslip).
void PeuplerCommuneReduction(TMariaDBConnexion &Commune);
// Into a dossier payroll base whose payslips have their pay lines and contributions, before their
// totals: on every payslip with a gross that lacks it, the general reduction as a payroll computes it
// (coefficient = maximum / 0.6 x (1.6 x minimum wage of the hours paid / gross - 1), at four decimals,
// between 0 and the maximum; reduction = gross x coefficient, at the cent, an employer's amount of
// item 2561 taken off, within the employer's contributions it is taken from, as the production caps
// it), the minimum wage of the hours paid and the usual salary (item 7561), and the salary paid (item
// 7562), which the reduction reports read.
void PeuplerReduction(TMariaDBConnexion &Dossier);
// Into a dossier payroll base whose payslips are written: on every payslip that lacks them, the day
// cost of its paid leave of each reference period (items 9006 N-1, 9007 N, 9008 in progress, amount
// 10), the gross of the month over 21.67 working days at the cent, which the valued paid leave and the
// provisions multiply the days by.
void PeuplerCoutsConges(TMariaDBConnexion &Dossier);

} // namespace EditionsDemo
