#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>

class TQELDataBase;
class TQelModuleInfosVariables;

// The headcount of men and of women.
struct TNombreEffectif
{
    double NbH = 0;
    double NbF = 0;
};

// One headcount per month, index 0 for January.
using TTableauEffectifsMensuels = std::array<TNombreEffectif, 12>;

// The population counted: each kind but the first three adds a condition on the contracts.
enum TTypeRechercheEffectif { TRETout, TRECDI, TRECDD, TREPartiel, TREEtablissement, TREEntreprise };

// The annual average headcount of an establishment for a calendar year, men and women apart: each
// contract counts, month by month, for the share of the month it covers and for its working time
// against the reference working time (payroll variables 33 and 2), each employee at most one per
// month, and the year's average divides the monthly totals by the number of months that have a
// headcount.
namespace TCalculEffectifMoyen {

// Rebuilds the last-payslip table for the year, then the average of every contract counted.
TNombreEffectif CalculerEffectifMoyenAnnuel(TQELDataBase *BaseDossier, int Annee, int EtabId,
                                            TQelModuleInfosVariables &ModuleInfosVariables);
// The monthly headcounts of one population; adds the year's average into Cumul (the sum, plus what
// Cumul held, divided by the months with a headcount). ListeEffectif, when given, holds "employee#month"
// = headcount already counted, so that populations counted one after the other never count an
// employee above one in a month. Uses the last-payslip table as ChargerKbm left it: without it no
// contract counts.
TTableauEffectifsMensuels CalculerEffectifMoyenAnnuelSpecifique(
    TQELDataBase *BaseDossier, TNombreEffectif &Cumul, TTypeRechercheEffectif TypeEffectif, int Annee,
    int EtabId, TQelModuleInfosVariables &ModuleInfosVariables, QStringList *ListeEffectif);
// Per contract, the end date ("yyyyMMdd") of its last payslip of the year; kept until LibererKbm.
void ChargerKbm(TQELDataBase *BaseDossier, int Annee);
void LibererKbm();
// The months from MoisDeb to MoisFinTraitement with a headcount; 1 when none or when the range is empty.
int NombreMoisPourDivisionEffectif(const TTableauEffectifsMensuels &Tableau, int MoisDeb,
                                   int MoisFinTraitement);
// The condition a population adds to the contract query.
QString ClausesTypeEffectif(TTypeRechercheEffectif TypeEffectif);
// The share of month Mois a contract covers: entry day JD in month MoisDebutTraitement, exit day JF in
// month MoisFinActivite.
double RatioPresenceMois(int Mois, int MoisDebutTraitement, int Annee, int JF, int JD, int MoisFinActivite);
// The contract's working time (variable 33: monthly hours, else weekly hours × 52 / 12 rounded to
// cents) against the reference (variable 2), at most 1; 1 without working time, 0 without reference.
double RatioTempsTravail(int EtabId, const QString &PcCode, TQelModuleInfosVariables &ModuleInfosVariables,
                         int Annee, int Mois, int CttId);

} // namespace TCalculEffectifMoyen
