#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The user's format settings as the program reads them: decimal and thousands separators, date and
// time masks, month and day names. Every display or parse of a number or a date goes through one
// of these, never through the process locale (LC_ALL may be C).
struct TFormatSettings
{
    QChar DecimalSeparator;
    QChar ThousandSeparator;
    QChar DateSeparator;
    QChar TimeSeparator;
    QString ShortDateFormat; // as the system writes masks: "dd/mm/yyyy"
    QString LongDateFormat;
    QString ShortTimeFormat; // "hh:nn"
    QString LongTimeFormat;  // "hh:nn:ss"
    QString CurrencyString;
    int CurrencyDecimals = 2;
    QStringList ShortMonthNames; // 12 entries, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7 entries, Sunday first
    QStringList LongDayNames;

    // The French settings: "," decimal, a blank between digit groups, "dd/mm/yyyy", "hh:nn:ss".
    static TFormatSettings Francais();
};

// The process-wide settings object (French unless a test or the start-up code replaces it).
const TFormatSettings &FormatSettings();
// Replaces the process-wide settings; meant for start-up and tests, not for concurrent use.
void DefinirFormatSettings(const TFormatSettings &settings);
