#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class TQELPaieDatabase;
class TQELPaieDossier;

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
// True while the period's progress row asks the production for work (payslips to calculate,
// declarations to calculate or to generate) that it has not done yet.
bool TravailProductionDemande(qint64 IdAdresse, const QString &Periode);
// Opens the next period (created when missing) as the current one, asks the production for its
// payslips' calculation, resets the contracts' payslip states and carries the period's values over,
// written as EcrireDossierEtAvancement writes. A
// validation whose dossier part is stored and whose progress rows are owed is completed, not made again.
void ValiderPeriode(const QString &CodeDossier, qint64 IdAdresse, const QString &Periode);

// What a write over a dossier's base changes in its progress rows of the supervisor base. Each kind
// written twice gives what it gives once.
struct TAvancementDu
{
    enum TGenre {
        Creation,         // the period's row made when missing
        Ouverture,        // the period's row made when missing, made the only current one, and asking
                          // for its payslips' calculation
        Reinitialisation, // the period's flags of work to do cleared
        Retour,           // the period's row deleted, the previous period made the current one
        Changement,       // the period the dossier's only row, and its current one
        CalculBulletins,  // the period's row asks for its payslips' calculation
        CalculDsn,        // the period's row asks for its declarations' calculation
        GenerationDsn     // the period's row asks for its declarations' generation
    };
    TGenre Genre;
    qint64 IdAdresse;
    QString Periode;
};
// Writes TravailDossier's statements on the dossier base and Du on the supervisor base as one. Where
// both bases are on one server reached with one account (an installation's case), one transaction on
// the dossier's session holds both: a failure raises RienModifie with its cause. Otherwise the dossier's
// transaction commits with Du written as owed, then the supervisor base is written and the debt
// forgotten; a failure there raises DossierFait, saying that the rest follows at the dossier's next
// opening (TerminerAvancementDu; every write over both bases calls SolderAvancementDu first).
void EcrireDossierEtAvancement(const QString &CodeDossier, const TAvancementDu &Du,
                               const std::function<void(TQELPaieDossier &)> &TravailDossier,
                               const QString &RienModifie, const QString &DossierFait);
// The same over the bases given (TravailDossier writes on Dossier).
void EcrireDossierEtAvancement(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier, const TAvancementDu &Du,
                               const std::function<void()> &TravailDossier, const QString &RienModifie,
                               const QString &DossierFait);
// Writes into the supervisor base what a write committed in the dossier still owes it, then forgets
// the debt; returns it, nothing when nothing was owed.
std::optional<TAvancementDu> TerminerAvancementDu(const QString &CodeDossier);
std::optional<TAvancementDu> TerminerAvancementDu(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier);
// The progress change a dossier's payroll base owes, owed to the dossier of address IdAdresse: a base
// restored from another dossier's backup carries that dossier's address, whose progress rows the
// change would write.
void ReadresserAvancementDu(TQELPaieDatabase &Dossier, qint64 IdAdresse);
// Raises Message, its cause on the next line: what the user reads when a write over both bases fails.
[[noreturn]] void Echec(const QString &Message, const std::exception &Cause);
// The same as TerminerAvancementDu before a write over both bases, whose failure raises RienModifie with its
// cause.
std::optional<TAvancementDu> SolderAvancementDu(const QString &CodeDossier, const QString &RienModifie);
std::optional<TAvancementDu> SolderAvancementDu(TQELPaieDatabase &Sup, TQELPaieDatabase &Dossier,
                                                const QString &RienModifie);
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
