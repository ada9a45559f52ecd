#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"

#include <QString>

// A duration or time of day in hours, minutes and seconds; the hours may exceed 23.
struct TQELHrsMinSec
{
    qint32 Heures = 0;
    quint16 Minutes = 0;
    quint16 Secondes = 0;

    friend bool operator==(const TQELHrsMinSec &, const TQELHrsMinSec &) = default;
};

// Date and time conversions: stored date texts ("yyyyMMdd", "yyyyMMddhhnnss", "hhnnss"), the shown
// date "dd/mm/yyyy", hour texts ("151:40", "08:30:15"), decimal hours (held as Currency) and the
// calendar arithmetic of payroll (working days, 30-day months). Texts use FormatSettings(). Errors
// of the stored-text conversions are EQELException named "QELDateHeure.<operation>(<argument>)".
namespace QELDateHeure {

// --- Stored texts ---

// "dd/mm/yyyy" to "yyyyMMdd"; anything but a valid date in that form raises.
QString ConvertirChaineDateEnChaineBase(const QString &Valeur);
// "yyyyMMdd" to "dd/MM/yyyy"; any length but 8 raises.
QString ConvertirChaineBaseEnChaineDate(const QString &Valeur);
// "yyyyMMdd" to a date; empty gives 0. A day past the month's end raises EConvertError.
TDateTime ConvertirChaineDateBaseEnDateTime(const QString &ChaineDate);
// "hhnnss" to a time of day; empty gives 0.
TDateTime ConvertirChaineHeureBaseEnDateTime(const QString &ChaineHeure);
// "yyyyMMddhhnnss" to a date and time.
TDateTime ConvertirChaineDateHeureBaseEnDateTime(const QString &ChaineDateHeure);
// "yyyyMMdd" of a date; an impossible date raises EConvertError.
QString ConvertirAnMoJoEnChaineBase(int Annee, int Mois, int Jour);
QString ConvertirAnMoJoEnChaineBase(const QString &Annee, const QString &Mois, const QString &Jour);
bool VerifDate(const QString &D); // a date by the short date mask
bool VerifDate(quint16 A, quint16 M, quint16 J);

// --- Hours ---

// "151:40", or "151:40:05" with seconds; hours on at least two digits.
QString ConvertirHrsMinSecEnChaineHeures(const TQELHrsMinSec &HrsMinSec, bool AvecSecondes);
// Splits "h:m[:s]"; a part that is no number raises EConvertError.
TQELHrsMinSec ConvertirChaineHeuresEnHrsMinSec(const QString &ChaineHeures);
Currency ConvertirHrsMinSecEnHeuresDec(const TQELHrsMinSec &HrsMinSec);
// Both raise ERangeError when the hours do not fit in the record's 32 bits.
TQELHrsMinSec ConvertirHeuresDecEnHrsMinSec(Currency HeuresDecimales);
TQELHrsMinSec ConvertirDateTimeEnHrsMinSec(TDateTime DateTime);
TDateTime ConvertirHrsMinSecEnDateTime(const TQELHrsMinSec &HrsMinSec);
TDateTime ConvertirChaineHeuresEnDateTime(const QString &ChaineHeures);
QString ConvertirDateTimeEnChaineHeures(TDateTime DateTime, bool AvecSecondes);
Currency ConvertirDateTimeEnHeuresDec(TDateTime DateTime);
TDateTime ConvertirHeuresDecEnDateTime(Currency HeuresDecimales);
// Hours and minutes from HeureDeb to HeureFin (seconds ignored); 0 unless HeureDeb < HeureFin.
Currency ConvertirPlageHoraireEnNbHeuresDec(TDateTime HeureDeb, TDateTime HeureFin);
// The date and time text; empty for 0.
QString ConvertirDateTimeEnChaine(TDateTime DateTime);

// A duration "h:mm" (or "h:mm:ss" with seconds), hours unbounded; false with the reason in MsgErr.
bool ValiderChaineHeures(const QString &ChaineHeures, bool AvecSecondes, QString &MsgErr);
// A time of day: a valid duration of 5 or 8 characters with hours below 24.
bool ValiderChaineHeure(const QString &ChaineHeure, bool AvecSecondes, QString &MsgErr);
// "h:mm", "h:mm:ss" or decimal hours.
bool EstUneDureeEnHeures(const QString &Valeur);
bool ConvertirChaineEnHrsMinSec(const QString &Chaine, TQELHrsMinSec &HrsMinSec, QString &MsgErr);
bool ConvertirChaineEnHeuresDec(const QString &Chaine, Currency &HeuresDecimales, QString &MsgErr);
// The same, raising EQELException on a text that is no duration.
Currency ConvertirChaineEnHeuresDec(const QString &Chaine);
// Normalises a typed time: "830" and "8:30" give "08:30", "083015" gives "08:30:15".
QString NettoyerChaineHeure(const QString &ChaineHeure, bool AvecSecondes);

// --- Calendar ---

// Raises ERangeError for a month outside 1 to 12.
int NbJoursMois(int Mois, int Annee);
// JourTest, or the month's last day when JourTest is past it.
int TestJour(int JourTest, int MoisTest, int AnneeTest);
// Sunday 1 .. Saturday 7 to Monday 1 .. Sunday 7.
int ConvertirDayOfWeekVersNumJourSem(int pDayOfWeek);
int ObtenirNumJourSemaine(TDateTime LaDate);         // Monday 1 .. Sunday 7
TDateTime ObtenirDateDebutSemaine(TDateTime LaDate); // the Monday, time kept
TDateTime ObtenirDateFinSemaine(TDateTime LaDate);   // the Sunday, time kept
QString ObtenirNomJourDepuisNum(int NumJour);        // "lundi" for 1; empty outside 1 to 7
bool EstJourOuvre(TDateTime DateTraitement);         // Monday to Friday
// Monday-to-Friday days between the two dates, both included, in either order.
int NombreJoursOuvres(TDateTime DateDeb, TDateTime DateFin);
// Calendar months from the earlier date's month to the later one's.
int DifferenceMois(TDateTime D1, TDateTime D2);
// Days by 30-day months and 360-day years, both ends counted: 1 January to 30 December is 360.
int TaillePeriode(TDateTime D1, TDateTime D2);
int NbMoisPeriode(TDateTime D1, TDateTime D2);
// Days from Deb to Fin (ordered) in 30-day months, a month's last day counting as the 30th.
int NbJours(TDateTime Deb, TDateTime Fin);
TDateTime DatePlusNJour(TDateTime LaDate, int NbJourEnPlus); // time dropped
// The same day N months later, cut to a shorter month's end; a month's last day gives the target
// month's last day (28 February plus one month is 31 March).
TDateTime DatePlusNMois(TDateTime LaDate, int NbMoisEnPlus);
TDateTime DatePlusNAnnee(TDateTime LaDate, int NbAnneeEnPlus);
// One calendar year later (earlier), one day less (more) when JourInclu.
TDateTime DatePlusUnAn(TDateTime D, bool JourInclu);
TDateTime DateMoinsUnAn(TDateTime D, bool JourInclu);
// Milliseconds since 01/01/1970 00:00 local time; 0 for earlier dates.
qint64 CompterNbMillisecondesDepuis1Janvier1970(TDateTime DateFin);
qint64 CompterNbMillisecondesDepuis1Janvier1970();

} // namespace QELDateHeure
