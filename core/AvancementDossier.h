#pragma once

#include <QString>

class TQELPaieDatabase;

// The counters of a dossier's progress rows (AVANCEMENT_DOSSIER of the supervisor base) rebuilt from its
// payroll base, on bases the caller gives: the program passes the server's, the demo's seeding and the
// production stand-in their own, so that the general view shows the same figures whoever wrote them.
namespace AvancementDossier {

// Adds the payslip tracking rows of the contracts present in the period (entered by its month, not ended
// before it) or whose payslip of it was cancelled or forgotten, that have none yet.
void InsererSuivisBulletins(TQELPaieDatabase &Dossier, const QString &Periode);
// Drops the tracking rows of contracts without entry date.
void SupprimerSuivisOrphelins(TQELPaieDatabase &Dossier);
// Both, for every period already tracked, in one transaction.
void MettreAJourSuivisBulletins(TQELPaieDatabase &Dossier);

// Brings the tracking rows up to date, then rewrites every progress row's counters of the dossier
// (employees, payslips calculated, validated and transferred, DSN accepted and in all) in one
// transaction of the supervisor base. A period without a progress row gets none; a progress row whose
// period has no tracking row left counts zero.
void Recompter(TQELPaieDatabase &Superviseur, TQELPaieDatabase &Dossier, qint64 IdAdresse);

} // namespace AvancementDossier
