#pragma once

#include "base/DateSerial.h"
#include "base/FormatSettings.h"

#include <QString>

// Dates as the DSN writes them, digits without separators, and the calendar helpers shared by the
// entities and the declaration code. Throughout, the date value 0 means "no date" and converts to
// and from the empty text.

// Format kinds of DateToStrDsn.
inline constexpr int FormatDsnDateHeure = 0; // "YYYYMMDDHHNNSS"
inline constexpr int FormatDsnDate = 1;      // "YYYYMMDD"
inline constexpr int FormatDsnMois = 2;      // "YYYYMM"

// The empty text for 0 (whatever the kind); otherwise the value in the kind's format, the time
// written to the second with FormatDsnDateHeure. Raises "Format de date inconnu !" for another kind.
QString DateToStrDsn(int Kind, TDateTime Value);
// Reads the three DSN forms ("YYYYMM" is the first of the month); blanks around are ignored and an
// empty text gives 0. Raises EConvertError for a part that is not a number or an impossible date or
// time, ERangeError for a part outside 0..65535.
TDateTime StrDsnToDate(const QString &Texte);

// A date typed in the short date format of the settings; 0 for the empty text. A text that is not
// a date gives 0, or raises EConvertError when AvecErreur is true.
TDateTime ConvertirTexteEnDate(const QString &Texte, const TFormatSettings &Settings, bool AvecErreur);
TDateTime ConvertirTexteEnDate(const QString &Texte, bool AvecErreur);
// The date in the short date format of the settings; the empty text for 0.
QString ConvertirDateEnTexte(const TFormatSettings &Settings, TDateTime Date);
QString ConvertirDateEnTexte(TDateTime Date);

// "DD/MM/YYYY" with the date separator of the format settings, the zero date included (30/12/1899):
// the form the entities' display texts use.
QString TexteDateAffichage(TDateTime Date);

TDateTime PremierJourDuMois(TDateTime Date);
TDateTime DernierJourDuMois(TDateTime Date);

// A period from Debut to Fin, both days included; Fin 0 leaves the end open.
struct TPeriodeDates
{
    TDateTime Debut = 0;
    TDateTime Fin = 0;

    TPeriodeDates() = default;
    // Raises when Debut is after a non-zero Fin.
    TPeriodeDates(TDateTime ADebut, TDateTime AFin);
};

TPeriodeDates PeriodeDuMois(int Annee, int Mois);
