/*
 * Checks the date helpers: conversion between dates and compact digit texts (year, month, day,
 * then time), month bounds and periods, and conversion through the short date format. Date 0
 * stands for "no date" in most of these conversions, where it matches an empty text. Expected
 * dates are built with DateHeure rather than parsed, so they do not depend on the functions under
 * test.
 */
#include "model/base/QelDates.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
TDateTime DateHeure(int a, int m, int j, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    return DateSerial::Compose(DateSerial::EncodeDate(a, m, j), DateSerial::EncodeTime(h, n, s, ms));
}
} // namespace

TEST(QelDates, StrDsnToDate)
{
    struct Cas
    {
        QString texte;
        TDateTime attendu;
    };
    // Missing parts take their lowest value: "202402" gives 1 February at midnight. Surrounding
    // blanks are ignored, and so is what follows the 14th digit, as in the last case.
    const Cas cas[] = {
        {u""_s, 0},
        {u"  \t "_s, 0},
        {u"  20240131 "_s, DateHeure(2024, 1, 31)},
        {u"202402"_s, DateHeure(2024, 2, 1)},
        {u"20240229"_s, DateHeure(2024, 2, 29)},
        {u"20240131235959"_s, DateHeure(2024, 1, 31, 23, 59, 59)},
        {u"2024013"_s, DateHeure(2024, 1, 3)},                   // a 7th character is a one-digit day
        {u"2024013123595"_s, DateHeure(2024, 1, 31, 23, 59, 5)}, // a 13th, a one-digit second
        {u"20240131235959999"_s, DateHeure(2024, 1, 31, 23, 59, 59)},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(StrDsnToDate(c.texte), c.attendu) << c.texte.toStdString();

    // These are all numbers but no real date or time: 29 February in a common year, month 13, hour
    // 24.
    for (const QString &t : {u"20230229"_s, u"20241301"_s, u"20240131240000"_s})
        EXPECT_THROW(StrDsnToDate(t), EConvertError) << t.toStdString();
    // A part that is not a number, an empty minute part included.
    for (const QString &t : {u"2024013123"_s, u"2024AB31"_s, u"202401312359"_s})
        EXPECT_THROW(StrDsnToDate(t), EConvertError) << t.toStdString();
    // The year part is "-001", which does read as a number, so the error is one of range and not
    // of conversion.
    EXPECT_THROW(StrDsnToDate(u"-0010101"_s), ERangeError);
}

TEST(QelDates, DateToStrDsn)
{
    // The 900 ms must be cut, not rounded: rounding up would give midnight on 1 February.
    const TDateTime d = DateHeure(2024, 1, 31, 23, 59, 59, 900);
    EXPECT_EQ(DateToStrDsn(FormatDsnDateHeure, d), u"20240131235959"_s); // whole seconds
    EXPECT_EQ(DateToStrDsn(FormatDsnDate, d), u"20240131"_s);
    EXPECT_EQ(DateToStrDsn(FormatDsnMois, d), u"202401"_s);
    // The year is padded to four digits, which keeps month and day at their fixed positions.
    EXPECT_EQ(DateToStrDsn(FormatDsnDate, DateHeure(987, 3, 4)), u"09870304"_s);
    // Date 0 gives an empty text whatever the kind, even kind 3, which raises below with a real
    // date.
    for (const int kind : {0, 1, 2, 3, -1})
        EXPECT_EQ(DateToStrDsn(kind, 0), QString()) << kind;
    try {
        DateToStrDsn(3, d);
        FAIL() << "kind 3 should raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Format de date inconnu !"_s);
    }
    // The day format loses the time, so reading it back gives midnight. The date and time format
    // loses only the milliseconds.
    EXPECT_EQ(StrDsnToDate(DateToStrDsn(FormatDsnDate, d)), DateHeure(2024, 1, 31));
    EXPECT_EQ(StrDsnToDate(DateToStrDsn(FormatDsnDateHeure, d)), DateHeure(2024, 1, 31, 23, 59, 59));
}

TEST(QelDates, MoisEtPeriodes)
{
    // Each day of February 2024 tried here leads to the 29th, a leap day, and the hour given is
    // dropped.
    for (const int jour : {1, 15, 29})
        EXPECT_EQ(DernierJourDuMois(DateHeure(2024, 2, jour, 10)), DateHeure(2024, 2, 29));
    // December is the month where a step to the next month would also change the year.
    EXPECT_EQ(DernierJourDuMois(DateHeure(2023, 12, 5)), DateHeure(2023, 12, 31));
    EXPECT_EQ(PremierJourDuMois(DateHeure(2023, 12, 5, 8)), DateHeure(2023, 12, 1));

    const TPeriodeDates mois = PeriodeDuMois(2023, 2);
    EXPECT_EQ(mois.Debut, DateHeure(2023, 2, 1));
    EXPECT_EQ(mois.Fin, DateHeure(2023, 2, 28));
    // An end of 0 is accepted although it is lower than the start. Any other end must not precede
    // the start, and a period of a single day is valid.
    EXPECT_NO_THROW(TPeriodeDates(DateHeure(2024, 5, 1), 0));
    EXPECT_NO_THROW(TPeriodeDates(DateHeure(2024, 5, 1), DateHeure(2024, 5, 1)));
    EXPECT_THROW(TPeriodeDates(DateHeure(2024, 5, 2), DateHeure(2024, 5, 1)), Exception);
}

TEST(QelDates, TexteEnDateSelonLeFormatCourt)
{
    EXPECT_EQ(ConvertirDateEnTexte(DateHeure(2021, 3, 2)), u"02/03/2021"_s);
    EXPECT_EQ(ConvertirDateEnTexte(0), QString());
    EXPECT_EQ(ConvertirTexteEnDate(u"02/03/2021"_s, true), DateHeure(2021, 3, 2));
    EXPECT_EQ(ConvertirTexteEnDate(u""_s, true), 0);
    // The last argument chooses how a bad text is reported: false returns 0, true raises.
    EXPECT_EQ(ConvertirTexteEnDate(u"31/02/2021"_s, false), 0);
    EXPECT_THROW(ConvertirTexteEnDate(u"31/02/2021"_s, true), EConvertError);
    EXPECT_THROW(ConvertirTexteEnDate(u"hier"_s, true), EConvertError);

    // A copy of the settings, so the changed format does not reach the conversions that use the
    // shared ones.
    TFormatSettings us = FormatSettings();
    us.ShortDateFormat = u"mm-dd-yyyy"_s;
    us.DateSeparator = u'-';
    EXPECT_EQ(ConvertirDateEnTexte(us, DateHeure(2021, 3, 2)), u"03-02-2021"_s);
    EXPECT_EQ(ConvertirTexteEnDate(u"03-02-2021"_s, us, true), DateHeure(2021, 3, 2));
    // The two-digit year 21 is read as 2021.
    EXPECT_EQ(ConvertirTexteEnDate(u"03-02-21"_s, us, true), DateHeure(2021, 3, 2));
    // A text without a year takes the current one, so the expected year has to come from the
    // clock.
    const int annee = QDate::currentDate().year();
    EXPECT_EQ(ConvertirTexteEnDate(u"03-02"_s, us, true), DateHeure(annee, 3, 2));
    // "/" is not the separator of these settings.
    EXPECT_EQ(ConvertirTexteEnDate(u"02/03/2021"_s, us, false), 0);
    EXPECT_THROW(ConvertirTexteEnDate(u"03-02-2021-1"_s, us, true), EConvertError);
    // Unlike ConvertirDateEnTexte, this one writes date 0 as the day it stands for in the
    // calendar.
    EXPECT_EQ(TexteDateAffichage(0), u"30/12/1899"_s);
}
