#pragma once

#include <QString>
#include <QStringList>

// A dossier's payroll periods ("YYYYMM") and its progress rows (AVANCEMENT_DOSSIER of the supervisor
// base): period arithmetic, creation, the counters rebuilt from the dossier's payroll base, and the
// validation that opens the next period and carries values over. Address ids are the dossier's id in
// the client component.
namespace TGestionPeriode {

// Raises EConvertError unless Periode is six digits naming a month (01 to 12).
void VerifierPeriode(const QString &Periode);
void AnneeMois(const QString &Periode, int &Mois, int &Annee);
QString PeriodePrecedente(const QString &Periode);
QString PeriodeSuivante(const QString &Periode);
// The period's first day as "mmmm yyyy" ("janvier 2024").
QString DateFormatAffichage(const QString &Periode);

bool TesterPeriodeExiste(qint64 IdAdresse, const QString &PeriodeATester);
// The progress row of the period and the period's payslip tracking rows, in one transaction per base.
void CreerPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &PeriodeACreer);
// Adds the payslip tracking rows of the contracts present in the period (or whose payslip of it was
// cancelled or forgotten) that have none, then drops the rows of contracts without entry date.
void MiseAJourDSB(const QString &CodeDossier, const QString &Periode);
// The same for every period already tracked.
void MiseAJourDSB(const QString &CodeDossier);
// Rebuilds every progress row's counters of the dossier from its payroll base, in one transaction; a
// failure retries once from the start unless AppelDepuisErreur.
void MajAVANCMENT_DOSSIER(const QString &CodeDossier, qint64 IdAdresse, bool AppelDepuisErreur = false);
// Fills the list with the dossier's periods in order and returns the current period's index; raises
// EQELException when the current period is not among them.
int RemplirStringListPeriode(qint64 IdAdresse, QStringList &ListePeriode);
// Makes Periode the dossier's only current period.
void MiseAJourAvancementDossier(qint64 IdAdresse, const QString &Periode);
void DiminuerNbDSNTotal(qint64 IdAdresse, const QString &Periode);
// True when every DSN of the period is accepted (at least one) and no contract present in the period
// has a payslip short of validated.
bool TesterValidationPeriodePossible(const QString &CodeDossier, qint64 IdAdresse,
                                     const QString &PeriodeActuelle);
// What the period lacks to be validated, in the user's words ("Validation impossible : ..."), each
// missing thing with its count: declarations not accepted (or none at all), contracts of the period
// whose payslip is not validated; empty when it can be validated.
QString ObstacleValidationPeriode(const QString &CodeDossier, qint64 IdAdresse,
                                  const QString &PeriodeActuelle);
// Opens the next period (created when missing) as the current one, resets the contracts' payslip
// states and carries the period's values over, all or nothing.
void ValiderPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode);
// The carry-over steps of the validation, each on its own: the apprenticeship tax exemption no longer
// forced for the establishments with payslips in the period; the payroll mass of the period stored as
// the dossier's setting "MASSE_SALARIALE"; the kept values of the contracts going on copied into the
// next period.
void GestionTaxeApprentiExo(const QString &CodeDossier, const QString &Periode);
void CalculerEtSauvegarderMasseSalariale(const QString &CodeDossier, const QString &Periode);
void ReporterValeursReferencesMaintenues(const QString &CodeDossier, const QString &Periode);

} // namespace TGestionPeriode

namespace TGestionAD {
// The dossier's current period, empty when none.
QString PeriodeEnCoursDossier(qint64 IdAdresse);
// The same for a dossier given by its code (its address id asked to the client component).
QString PeriodeEnCoursDossier(const QString &CodeDossier);
} // namespace TGestionAD

namespace TGestionRestauration {
// Valeur becomes the dossier's setting "BLOQUE_ACCES_RESTAU" when it is stored ("1": a restore is
// under way); left unchanged otherwise.
void RecupValeurAccesRestau(const QString &CodeDossier, QString &Valeur);
} // namespace TGestionRestauration

namespace QELSuperviseur {
QString GetNomApplication(); // "QEL Paie"
} // namespace QELSuperviseur
