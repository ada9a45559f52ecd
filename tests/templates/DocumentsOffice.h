#pragma once

// Small Office documents written by the tests as the Office applications write them (zipped XML
// parts), each with a layout known in advance, for the conversions through the real LibreOffice.
#include <QString>

namespace DocumentsOffice {

// The Word letter's page: A4, margins in inches (left 1, right 0.5, top 1.5, bottom 0.75), and one
// paragraph, shaded black across the width between the margins, saying TexteLettre.
inline constexpr double PouceGauche = 1.0;
inline constexpr double PouceDroite = 0.5;
inline constexpr double PouceHaut = 1.5;
inline constexpr double PouceBas = 0.75;
inline constexpr char16_t TexteLettre[] = u"Lettre d'embauche";

// The workbook's one sheet "Budget": "Poste"/"Montant" in A1:B1, "Loyer"/1200 in A2:B2, and C4
// filled black, the last cell of the used range A1:C4.
inline constexpr char16_t TexteClasseur[] = u"Loyer";
// With its total: "Annuel" in A3 and the formula B2*12 in B3, stored with the stale value 999 as a
// workbook saved before its last change holds it, and marked as written by Excel (whose stored values
// LibreOffice keeps unless told to recalculate).
inline constexpr double TotalClasseur = 14400;
inline constexpr double TotalClasseurPerime = 999;

// Write the documents at Fichier (a ".docx", an ".xlsx"); false when a part cannot be written.
bool EcrireLettreWord(const QString &Fichier);
bool EcrireClasseurExcel(const QString &Fichier, bool AvecTotal = false);

} // namespace DocumentsOffice
