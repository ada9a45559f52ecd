#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"

#include <QString>

// The display formats of numbers, amounts, percentages and dates, chosen per field.
enum TQELTypeChamp {
    atcAlphaNum,
    atcNumerique,
    atcMonnetaire,
    atcPourcentage,
    atcMonnetaireSansZeroEtCts,
    atcMonnetaireSansZero,
    atc4Decimales,
    atcMonnetaireSansCts,
    atcMonnetaireCpt,
    atcMonnetaireSansZeroEtCtsCpt,
    atcMonnetaireSansZeroCpt,
    atcMonnetaireSansCtsCpt,
    atcPersonnalise,
    atcDate1,
    atcDate2,
    atc4DecimalesSansZeros,
    atc3DecimalesSansZeros,
    atc5Decimales,
};

// Turns values into the texts of grids, reports and documents with FormatSettings() (decimal ",",
// digit groups split by a plain blank), and holds the amounts' rounding rules: halves away from
// zero, never to even. The "Cpt" (accounting) kinds show a negative amount in parentheses.
namespace QELFormater {

// Formats a text holding a number (decimal separator of the settings), a date serial, or, for
// atcPersonnalise, a value and a custom mask. A text that is no number raises EConvertError
// "Paramètre incorrect dans le formatage de chaine !", and so does a number too large to round
// (magnitude 2^63 or more) or a date serial beyond the calendar; "#DPZ" gives an empty text for every
// numeric kind.
QString Chaine(const QString &Chn, TQELTypeChamp Fmt);
// Chaine of the number written with 15 significant digits.
QString Nombre(double Nb, TQELTypeChamp Fmt);
// Chaine(Conversions::FloatToStr(Nb), Fmt), the numeric kinds formatted straight from the number.
QString Decimal(double Nb, TQELTypeChamp Fmt);

// Empty for the zero date; "dd/mm/yy" for atcDate1, "dd/mm/yyyy" for atcDate2, "00/00/00" for any
// other kind.
QString Date(TDateTime Date, TQELTypeChamp Format);
// The short date text of a positive date; empty for 0, negative dates and dates past year 9999.
QString Date(TDateTime Date);
QString DatePourFichier(TDateTime DateJour); // "yyyymmdd"

// "value;mask". A date mask (EstFormatDatePerso) writes the date with "j", "m" and "a" standing
// for the digits of day, month and year, "mmmm"/"mmm" for the month's name and "dddd" for the
// day's; any other mask has each "x" replaced by the next character of the value. A value that is
// no date under a date mask (or a serial beyond the calendar) raises EConvertError "Format de
// date incorrect !".
QString ChainePersonnalisee(const QString &Chn);
bool EstFormatDatePerso(const QString &FmtPerso);
bool EstFormatDate(TQELTypeChamp Fmt, const QString &FmtPerso);
// The same kind without cents (atcMonnetaire gives atcMonnetaireSansCts, ...).
TQELTypeChamp EstFormatMonnetaireSansCts(TQELTypeChamp Fmt);
// What a zero value shows in a kind ("0", "0,00", or empty).
QString Zero(TQELTypeChamp Fmt);

// A number in fixed notation with `Decimales` decimals and at most 15 significant digits (the
// digits past them written as zeros), with the settings' decimal separator; a number with more than
// 15 integer digits in the platform's general form ("1E15"), an infinity as "INF" or "-INF".
QString NombreFixe(double Nb, int Decimales);

// Rounding of amounts, halves away from zero (with a 1e-8 tolerance below the half). The rounding
// to whole numbers raises ERangeError for a magnitude of 2^63 or more, or a value not a number.
qint64 Arrondi(double C);
double ArrondiDecimal(double C, int Decimales);
Currency ArrondiMonnetaire(double C); // to 2 decimals
// The ceiling: the next whole number up when X has a fraction (-1.5 gives -1).
qint64 ArrondiSuperieur(double X);
// Halves toward zero: rounds |X| up only when its fraction (to 4 decimals) exceeds one half.
qint64 ArrondiDefaut(double X);

// Years and months of a duration in years (2.5 gives 2 and 6); 100 years or more give 99 and 12;
// a duration below the integer range raises ERangeError.
void ConvertirDureeEnAnneeMois(double Duree, int &Annee, int &Mois);

} // namespace QELFormater
