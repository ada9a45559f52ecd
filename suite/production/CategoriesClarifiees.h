#pragma once

// The simplified payslip's categories (a line's LB_I_CODE_CLARIFIE, the index of its category in the
// payslip documents' table) that the payroll gives the lines it writes: a line without one (0) is left
// off the simplified payslip, and a category with a heading of its own prints that heading as the
// line's name, so that each contribution and total is named there.
namespace CategoriesClarifiees {

inline constexpr int SalaireDeBase = 1;
inline constexpr int Brut = 30;
inline constexpr int SecuriteSociale = 60;   // "Sécurité sociale - Maladie Maternité Invalidité Décès"
inline constexpr int SSPlafonnee = 121;      // "Sécurité Sociale plafonnée", under "RETRAITE"
inline constexpr int SSDeplafonnee = 131;    // "Sécurité Sociale déplafonnée", under "RETRAITE"
inline constexpr int Allegements = 293;      // the general reduction among the allowances of contributions
inline constexpr int TotalCotisations = 299; // "TOTAL DES COTISATIONS ET CONTRIBUTIONS"

} // namespace CategoriesClarifiees
