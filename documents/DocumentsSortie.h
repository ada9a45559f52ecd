#pragma once

#include "documents/DocumentEditionBulletin.h"

#include <QDate>
#include <QList>
#include <QString>

// The rules of the leaving documents and of the re-employment letter that do not need the bases.
namespace DocumentsSortie {

// "Monsieur" for the title code "01" (or "M."), "Madame" otherwise: the same mapping as the contracts'
// and the reports' civility.
QString Civilite(const QString &Titre);
// The certificate kind from the contract's end reason and the affiliation types (ADH_I_TYPE_OPS) of the
// payslip: no portability for the reasons "088", "035", "037" or without affiliation; provident only
// (1 without 4), health only (4 without 1), both otherwise.
TTMonCMT TypeCertificat(const QString &MotifFin, const QList<int> &TypesAffiliations);
// The kind number the model choice takes: 0 both, 1 without portability, 2 provident, 3 health.
int TypeDeCertificat(TTMonCMT Type);
// The day before the first day of month MoisBascule, in the period's year, or the next year when that
// month comes before the period's; invalid for a month outside 1-12.
QDate JourBascule(int MoisBascule, const QString &Periode);
// The period's last day plus 15 months plus 1 day.
QDate DateReport(const QString &Periode);

} // namespace DocumentsSortie
