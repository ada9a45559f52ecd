#pragma once

#include <QString>

// Undoing work on a dossier: the reset of a period (its payslips, declarations and derived data
// deleted), the return to the previous period, and the restart of the whole dossier on a typed period.
// Each writes the dossier's payroll base and the supervisor base's progress rows as
// TGestionPeriode::EcrireDossierEtAvancement does: one transaction where the bases share a server and
// an account, so that a failure leaves both as they were. Periods are checked ("YYYYMM", a real month)
// before anything is deleted.
namespace TDevalidationPeriode {

// True when payslips exist on the period after Periode (the reset and the restart are then refused).
bool PresenceBulletinPeriodeSuivante(const QString &CodeDossier, const QString &Periode);

// Deletes the period's payslips, variables, kept values, hours computed, tracking records, handled
// events and leave tracking, gives back the advance repayments the period's payslips took, and resets
// the contracts' states. The declarations of the period's tracking records are deleted in the DSN
// module once the dossier's changes are committed; when the module is missing and a record has a
// declaration, nothing is done. The period's payslip documents are then removed from the document
// store when it is connected.
void ReinitialiserPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode);

// The reset of Periode in its return form, its progress row deleted and the previous period made the
// dossier's current one.
void RetourPeriodePrecedente(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode);

// The typed text "YYYY/MM" (or "YYYYMM") as a period; raises EConvertError for anything but a real
// month.
QString PeriodeSaisie(const QString &Texte);

// Every calculated datum of the dossier deleted and the dossier restarted on the typed period, which
// becomes its only progress row and its current period.
void ChangerPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &TextePeriode);

} // namespace TDevalidationPeriode
