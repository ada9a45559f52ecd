#pragma once

// The payroll reference data and payslip history behind the demo's payslips and documents, written by
// qel_demo_seed and read again by the documents' tests, so that both see the same rows: rubriques in
// several families, general variables in two versions, a conventional layer, pay plans with dated
// lines, memories, the filing plan's functions, and a first quarter of 2024 of payslips (a leap
// February with a regularisation payslip) for two contracts of one establishment.
#include <QtGlobal>

class TMariaDBConnexion;

namespace DocumentsDemo {

// Convention code of the conventional layer.
inline constexpr const char16_t *Convention = u"1486";

// Into the common payroll base.
void PeuplerCommune(TMariaDBConnexion &Commune);
// Into a dossier payroll base, for two contracts of the same establishment.
void PeuplerDossier(TMariaDBConnexion &Dossier, qint64 ContratA, qint64 ContratB);

} // namespace DocumentsDemo
