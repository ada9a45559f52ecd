#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"

#include <QString>

// A span of dates, both ends included.
struct TPeriode
{
    TDateTime Deb = 0;
    TDateTime Fin = 0;

    TPeriode() = default;
    TPeriode(TDateTime deb, TDateTime fin)
        : Deb(deb)
        , Fin(fin)
    {}
};

// The kinds of serial date text: "YYYYMM", "YYYYMMDD", "YYYYMMDDHHNNSS".
enum TTypeSerialDate { tsdMois, tsdDate, tsdDateHeure };

// Payroll date helpers: serial date texts, payroll periods (a month of a year), ages and seniority.
namespace UtilsDate {

// By the trimmed text's length: 6, 8 or 14 digits; any other length gives 0. Parts that are no
// numbers and impossible dates raise EConvertError.
TDateTime StringSerialToDateTime(const QString &LaDate);
// Empty for the zero date; raises EConvertError "Format de date inconnu !" for an unknown kind.
QString DateTimeToStringSerial(TDateTime LaDate, TTypeSerialDate TypeSerial);
QString DateTimeStringSerialToString(const QString &LaDate, TTypeSerialDate TypeSerial);
int GetYearFromStringSerial(const QString &LaDate);
int GetMonthFromStringSerial(const QString &LaDate);
int GetDayFromStringSerial(const QString &LaDate); // 1 for texts of 7 characters or fewer
QString DateSql(int Annee, int Mois, int Jour, TTypeSerialDate TypeSerial);

void AnneeMoisPeriode(int Periode, int Millesime, int &Annee, int &Mois);
// The first and last day of month Periode of year Millesime.
TPeriode DatePeriode(int Periode, int Millesime);
int PeriodeDate(TDateTime D); // the month number

// Whole years from birth to Periode.
int Age(TDateTime DateNaissance, TDateTime Periode);
// Seniority in months (in years when EnAnnee), to four decimals: whole months between the two
// dates plus ModificationAnciennete, one more from a 1st to a month's last day, and the days'
// difference in thirtieths when PrendreEnCompteJours.
Currency CalculAnciennete(TDateTime DateAnc, TDateTime DateEnCours, bool EnAnnee, bool PrendreEnCompteJours,
                          Currency ModificationAnciennete);
// Whether DateActuelle lies between the bounds, both included; a bound of 0 is open.
bool DeterminerInclusionDates(TDateTime DateDebut, TDateTime DateActuelle, TDateTime DateFin);
// Whole days between the later start and the earlier end; 0 when the spans do not overlap.
int CalculerNbJoursCommun(TDateTime Deb1, TDateTime Fin1, TDateTime Deb2, TDateTime Fin2);
int CalculerNbJoursCommun(const QString &Deb1, const QString &Fin1, const QString &Deb2, const QString &Fin2);
int CalculerNbJoursCommun(const TPeriode &P1, const TPeriode &P2);
// "830" gives "8:30", "0830" gives "08:30"; blank gives empty.
QString AjoutSeparateurHoraireString(const QString &Horaire, const QString &Separateur);

} // namespace UtilsDate
