/*
 * Checks date and time conversions, hour-text validation, calendar arithmetic, 30-day month
 * counts, age and seniority against literal expected values. Small helpers build the inputs: dates
 * and times are encoded apart and added as one serial number of days, and decimal hours are given
 * in ten-thousandths. The tests share no state, so they can run in any order. Larger sets of cases
 * sit in local tables walked by a loop, where a new case is one more row. Error wordings are
 * compared to the letter, accents included, so rewording a message in the library means changing
 * it here too.
 */
#include "base/Exception.h"
#include "base/QELDateHeure.h"
#include "base/QELException.h"
#include "base/UtilsDate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace QELDateHeure;

namespace {

// Year comes first here, whereas NbJoursMois, TestJour and DatePeriode take the year last;
// swapping them still compiles, since the arguments are plain integers.
TDateTime D(int annee, int mois, int jour)
{
    return DateSerial::EncodeDate(annee, mois, jour);
}

// Gives a fraction of a day, so D(...) + H(...) is a date with its time and 1 + H(2, 30) is a
// duration of 26:30.
TDateTime H(int heures, int minutes, int secondes = 0)
{
    return DateSerial::EncodeTime(heures, minutes, secondes, 0);
}

// Used in failure messages, where a raw serial number would tell the reader nothing.
QString Texte(TDateTime d)
{
    return DateSerial::ToQDateTime(d).toString(u"dd/MM/yyyy hh:mm:ss"_s);
}

// The message of the EQELException a call raises, empty when it raises none.
template<typename F>
QString MessageEQEL(F appel)
{
    // Only EQELException is caught. Another exception type leaves the helper and fails the test,
    // so a comparison with the expected text also pins the type that was thrown.
    try {
        appel();
    } catch (const EQELException &e) {
        return e.Message();
    }
    return QString();
}

// The argument counts ten-thousandths: C(12525) is 1.2525. Working in raw integers keeps
// floating-point rounding out of the expected values.
Currency C(qint64 dixMilliemes)
{
    return Currency::FromRaw(dixMilliemes);
}

} // namespace

TEST(QELDateHeure, StoredDateTexts)
{
    // The stored form is year, month, day without separators; the displayed form is
    // day/month/year. Both directions are checked with a day and month below 10 so that a lost
    // leading zero shows.
    EXPECT_EQ(ConvertirChaineDateEnChaineBase(u"05/03/2024"_s), u"20240305"_s);
    EXPECT_EQ(ConvertirChaineBaseEnChaineDate(u"20240305"_s), u"05/03/2024"_s);
    // Wrong length, and the right length without a valid date: nothing may be stored.
    for (const QString &faux :
         {u"5/3/2024"_s, u"ab/cd/efgh"_s, u"31/04/2024"_s, u"05-03-2024"_s, u"00/00/0000"_s})
        EXPECT_EQ(
            MessageEQEL([&] { ConvertirChaineDateEnChaineBase(faux); }),
            u"QELDateHeure.ConvertirChaineDateEnChaineBase(Valeur) : Echec de conversion de la chaine ("_s +
                faux + u')')
            << faux.toStdString();
    EXPECT_EQ(
        MessageEQEL([] { ConvertirChaineBaseEnChaineDate(u"2024035"_s); }),
        u"QELDateHeure.ConvertirChaineBaseEnChaineDate(Valeur) : Echec de conversion de la chaine (2024035)"_s);

    // An empty text means no date and gives 0 without an error, unlike the malformed texts below.
    EXPECT_EQ(ConvertirChaineDateBaseEnDateTime(QString()), 0);
    EXPECT_EQ(ConvertirChaineDateBaseEnDateTime(u"20240229"_s), D(2024, 2, 29));
    const QString f = u"QELDateHeure.ConvertirChaineDateBaseEnDateTime(ChaineDate) : "_s;
    // Three worded errors are told apart, in this order: seven characters fail on length,
    // "2024ab05" has the length but not the digits, and "20241305" has the digits but a month 13.
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineDateBaseEnDateTime(u"2024035"_s); }),
              f + u"Le format donné est invalide (\"2024035\")"_s);
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineDateBaseEnDateTime(u"2024ab05"_s); }),
              f + u"La date donnée est invalide (\"2024ab05\")"_s);
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineDateBaseEnDateTime(u"20241305"_s); }),
              f + u"La date donnée est incohérente (\"20241305\")"_s);
    // A day that exists in some months but not in this one, such as 31 April, gets past the worded
    // checks and surfaces as EConvertError from the encoding. Callers that catch only
    // EQELException would not see it as the month 13 case.
    EXPECT_THROW(ConvertirChaineDateBaseEnDateTime(u"20240431"_s), EConvertError);
    EXPECT_THROW(ConvertirChaineDateBaseEnDateTime(u"20230229"_s), EConvertError);

    // Times are binary fractions of a day, so they are compared with EXPECT_DOUBLE_EQ, which
    // tolerates a few units in the last place; whole dates are exact and use EXPECT_EQ.
    EXPECT_DOUBLE_EQ(ConvertirChaineHeureBaseEnDateTime(u"083015"_s), H(8, 30, 15));
    EXPECT_EQ(ConvertirChaineHeureBaseEnDateTime(QString()), 0);
    const QString g = u"QELDateHeure.ConvertirChaineHeureBaseEnDateTime(ChaineHeure) : "_s;
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineHeureBaseEnDateTime(u"0830"_s); }),
              g + u"Le format donné est invalide (\"0830\")"_s);
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineHeureBaseEnDateTime(u"08h015"_s); }),
              g + u"La date donnée est invalide (\"08h015\")"_s);
    // Hour 24 is refused: a stored time is a time of day, from 000000 to 235959, and not a
    // duration.
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineHeureBaseEnDateTime(u"240000"_s); }),
              g + u"La date donnée est incohérente (\"240000\")"_s);

    EXPECT_DOUBLE_EQ(ConvertirChaineDateHeureBaseEnDateTime(u"20240305083015"_s),
                     D(2024, 3, 5) + H(8, 30, 15));
    // Twelve digits, a time without its seconds, are refused; the combined form needs all
    // fourteen.
    EXPECT_FALSE(MessageEQEL([] { ConvertirChaineDateHeureBaseEnDateTime(u"202403050830"_s); }).isEmpty());

    EXPECT_EQ(ConvertirAnMoJoEnChaineBase(2024, 3, 5), u"20240305"_s);
    // The text overload accepts unpadded numbers and pads them itself: "3" and "5" become "03" and
    // "05".
    EXPECT_EQ(ConvertirAnMoJoEnChaineBase(u"2024"_s, u"3"_s, u"5"_s), u"20240305"_s);
    EXPECT_THROW(ConvertirAnMoJoEnChaineBase(2024, 2, 30), EConvertError);
    EXPECT_THROW(ConvertirAnMoJoEnChaineBase(u"an"_s, u"1"_s, u"1"_s), EConvertError);

    EXPECT_TRUE(VerifDate(u"05/03/2024"_s));
    EXPECT_FALSE(VerifDate(u"31/02/2024"_s));
    EXPECT_TRUE(VerifDate(2024, 2, 29));
    EXPECT_FALSE(VerifDate(2023, 2, 29));
}

TEST(QELDateHeure, HoursAndDecimalHours)
{
    // 1:15:09 is 1 + 15/60 + 9/3600 = 1.2525 hours, which four decimals hold exactly, so the
    // conversion can be checked in both directions.
    const TQELHrsMinSec h1_15_9{1, 15, 9};
    EXPECT_EQ(ConvertirHrsMinSecEnHeuresDec(h1_15_9), C(12525));
    EXPECT_EQ(ConvertirHeuresDecEnHrsMinSec(C(12525)), h1_15_9);
    // The 167 row shows the rounding: 0.0167 hour is 60.12 seconds and must come out as one
    // minute, not as 0:01:01 or 0:00:60. The 151.5 row shows that hours are not limited to a day.
    const struct
    {
        qint64 dec;
        TQELHrsMinSec hms;
    } cas[] = {{5000, {0, 30, 0}}, {77500, {7, 45, 0}}, {167, {0, 1, 0}}, {1515000, {151, 30, 0}}};
    for (const auto &c : cas) {
        const TQELHrsMinSec r = ConvertirHeuresDecEnHrsMinSec(C(c.dec));
        EXPECT_EQ(r, c.hms) << c.dec << " gave " << r.Heures << ":" << r.Minutes << ":" << r.Secondes;
    }

    // Hours are padded to two digits but never cut, so 151 keeps its three digits. The flag
    // decides whether the seconds are written.
    EXPECT_EQ(ConvertirHrsMinSecEnChaineHeures({151, 40, 0}, false), u"151:40"_s);
    EXPECT_EQ(ConvertirHrsMinSecEnChaineHeures({8, 5, 3}, true), u"08:05:03"_s);
    EXPECT_EQ(ConvertirChaineHeuresEnHrsMinSec(u"151:40"_s), (TQELHrsMinSec{151, 40, 0}));
    EXPECT_EQ(ConvertirChaineHeuresEnHrsMinSec(u"8:30:15"_s), (TQELHrsMinSec{8, 30, 15}));
    EXPECT_THROW(ConvertirChaineHeuresEnHrsMinSec(u"x:30"_s), EConvertError);

    // A day and a half hours: hours past 23 carry into days and back.
    const TDateTime vingtSix = 1 + H(2, 30);
    EXPECT_EQ(ConvertirDateTimeEnHrsMinSec(vingtSix), (TQELHrsMinSec{26, 30, 0}));
    EXPECT_DOUBLE_EQ(ConvertirHrsMinSecEnDateTime({26, 30, 0}), vingtSix);
    EXPECT_DOUBLE_EQ(ConvertirChaineHeuresEnDateTime(u"26:30"_s), vingtSix);
    EXPECT_EQ(ConvertirDateTimeEnChaineHeures(vingtSix, false), u"26:30"_s);
    EXPECT_EQ(ConvertirDateTimeEnHeuresDec(vingtSix), C(265000));
    EXPECT_DOUBLE_EQ(ConvertirHeuresDecEnDateTime(C(265000)), vingtSix);

    // Hours past the record's 32 bits are refused rather than wrapped.
    EXPECT_EQ(ConvertirHeuresDecEnHrsMinSec(C(Q_INT64_C(2147483647) * 10000)).Heures, 2147483647);
    // The lowest 32-bit value is written as a subtraction because 2147483648 alone does not fit an
    // int.
    EXPECT_EQ(ConvertirHeuresDecEnHrsMinSec(C(Q_INT64_C(-2147483648) * 10000)).Heures, -2147483647 - 1);
    // The first two values lie one past each end of the 32-bit range. The last is the largest
    // whole number of hours that still fits a 64-bit count of ten-thousandths, so the
    // multiplication here does not overflow.
    for (qint64 heures : {Q_INT64_C(2147483648), Q_INT64_C(-2147483649), Q_INT64_C(922337203685477)})
        EXPECT_THROW(ConvertirHeuresDecEnHrsMinSec(C(heures * 10000)), ERangeError) << heures;
    // 89478486 days are 2147483664 hours, just past 2147483647. The huge values check that the
    // range is tested before the double is turned into an integer, since that cast is undefined
    // when the value does not fit.
    for (double jours : {89478486.0, 1e10, 1e300})
        EXPECT_THROW(ConvertirDateTimeEnHrsMinSec(jours), ERangeError) << jours;
    // One day fewer gives 89478485 * 24 = 2147483640 hours, which still fits.
    EXPECT_EQ(ConvertirDateTimeEnHrsMinSec(89478485).Heures, 2147483640);

    // 1 h 20 is 1.3333 hours. In the next case the 59 seconds are dropped, leaving 30 minutes or
    // 0.5, and an end before its start gives 0 rather than a negative duration.
    EXPECT_EQ(ConvertirPlageHoraireEnNbHeuresDec(H(8, 0), H(9, 20)), C(13333));
    EXPECT_EQ(ConvertirPlageHoraireEnNbHeuresDec(H(8, 0), H(8, 30, 59)), C(5000));
    EXPECT_EQ(ConvertirPlageHoraireEnNbHeuresDec(H(9, 0), H(8, 0)), C(0));
    // 0 stands for no date and is shown as an empty text, not as the calendar day behind serial 0.
    EXPECT_EQ(ConvertirDateTimeEnChaine(0), QString());
    EXPECT_EQ(ConvertirDateTimeEnChaine(D(2024, 3, 5) + H(8, 30, 15)), u"05/03/2024 08:30:15"_s);
}

TEST(QELDateHeure, ValidatingAndCleaningHourTexts)
{
    // These texts are durations, so 35 hours are valid. With seconds required, a text that lacks
    // them gets the same message as seconds that are not digits.
    const struct
    {
        QString texte;
        bool secondes;
        QString erreur; // empty when valid
    } cas[] = {
        {u"35:20"_s, false, QString()},
        {u"1:20:59"_s, true, QString()},
        {u"3520"_s, false, u"Le format n'est pas valide"_s},
        {u"a:20"_s, false, u"Les heures ne sont pas de forme numérique"_s},
        {u"-1:20"_s, false, u"Les heures sont négatives"_s},
        {u"1:b"_s, false, u"Les minutes ne sont pas de forme numérique"_s},
        {u"1:60"_s, false, u"Les minutes ne sont pas dans la plage 0-59"_s},
        {u"1:20:00"_s, false, u"Il ne doit pas y avoir de secondes"_s},
        {u"1:20"_s, true, u"Les secondes ne sont pas de forme numérique"_s},
        {u"1:20:x"_s, true, u"Les secondes ne sont pas de forme numérique"_s},
        {u"1:20:60"_s, true, u"Les secondes ne sont pas dans la plage 0-59"_s},
    };
    for (const auto &c : cas) {
        // Declared inside the loop so that a message left by one row cannot satisfy the next;
        // valid rows must leave it empty.
        QString msg;
        EXPECT_EQ(ValiderChaineHeures(c.texte, c.secondes, msg), c.erreur.isEmpty()) << c.texte.toStdString();
        EXPECT_EQ(msg, c.erreur) << c.texte.toStdString();
    }

    QString msg;
    // ValiderChaineHeure checks a time of day, so it is stricter than ValiderChaineHeures above:
    // hours stop at 23 and the width is fixed, which makes "8:30" invalid while "08:30" passes.
    EXPECT_FALSE(ValiderChaineHeure(u"35:20"_s, false, msg));
    EXPECT_EQ(msg, u"Les heures dépassent 23 heures"_s);
    EXPECT_FALSE(ValiderChaineHeure(u"8:30"_s, false, msg));
    EXPECT_EQ(msg, u"La taille est invalide"_s);
    EXPECT_TRUE(ValiderChaineHeure(u"08:30"_s, false, msg));
    EXPECT_TRUE(ValiderChaineHeure(u"23:30:15"_s, true, msg));

    // A duration may be written with colons or as decimal hours. The decimal separator is the
    // comma: "7,5" is accepted and "7.5" is not.
    for (const QString &oui : {u"35:20"_s, u"1:20:30"_s, u"7,5"_s})
        EXPECT_TRUE(EstUneDureeEnHeures(oui)) << oui.toStdString();
    for (const QString &non : {u"7.5"_s, u"abc"_s, u"1:75"_s})
        EXPECT_FALSE(EstUneDureeEnHeures(non)) << non.toStdString();

    TQELHrsMinSec hms;
    // 7,5 hours become 7:30:00. The two failures below show which reading was tried: "abc" is
    // reported as bad decimal hours, while "1:75" has a colon and gets the minutes message.
    EXPECT_TRUE(ConvertirChaineEnHrsMinSec(u"7,5"_s, hms, msg));
    EXPECT_EQ(hms, (TQELHrsMinSec{7, 30, 0}));
    EXPECT_TRUE(ConvertirChaineEnHrsMinSec(u"1:20:30"_s, hms, msg));
    EXPECT_EQ(hms, (TQELHrsMinSec{1, 20, 30}));
    EXPECT_FALSE(ConvertirChaineEnHrsMinSec(u"abc"_s, hms, msg));
    EXPECT_EQ(msg, u"Echec de conversion des heures décimales en heures, minutes et secondes"_s);
    EXPECT_FALSE(ConvertirChaineEnHrsMinSec(u"1:75"_s, hms, msg));
    EXPECT_EQ(msg, u"Les minutes ne sont pas dans la plage 0-59"_s);

    EXPECT_EQ(ConvertirChaineEnHeuresDec(u"1:15:09"_s), C(12525));
    EXPECT_EQ(MessageEQEL([] { ConvertirChaineEnHeuresDec(u"abc"_s); }),
              u"QELDateHeure.ConvertirChaineEnHeuresDec(Chaine) : Echec de conversion de la chaine (abc)"_s);

    // Bare digits get their colons, short hours a leading zero and missing seconds "00"; blanks
    // are removed even inside, so " 12 30 " becomes 12:30. An empty text becomes midnight, not an
    // error.
    const struct
    {
        QString avant;
        bool secondes;
        QString apres;
    } nettoyages[] = {
        {u"830"_s, false, u"08:30"_s},       {u"8:30"_s, false, u"08:30"_s},
        {u"083015"_s, true, u"08:30:15"_s},  {QString(), false, u"00:00"_s},
        {QString(), true, u"00:00:00"_s},    {u"8:30"_s, true, u"08:30:00"_s},
        {u"830"_s, true, u"08:30:00"_s},     {u" 12 30 "_s, false, u"12:30"_s},
        {u"8:30:15"_s, true, u"08:30:15"_s},
    };
    for (const auto &n : nettoyages)
        EXPECT_EQ(NettoyerChaineHeure(n.avant, n.secondes), n.apres) << n.avant.toStdString();
}

TEST(QELDateHeure, CalendarAndWeeks)
{
    // 2100 divides by 4 and by 100 but not by 400, so it is not a leap year, while 2000 is.
    EXPECT_EQ(NbJoursMois(2, 2100), 28);
    EXPECT_EQ(NbJoursMois(2, 2000), 29);
    EXPECT_EQ(NbJoursMois(2, 2024), 29);
    EXPECT_EQ(NbJoursMois(2, 2023), 28);
    EXPECT_EQ(NbJoursMois(4, 2023), 30);
    EXPECT_THROW(NbJoursMois(13, 2023), ERangeError);
    EXPECT_THROW(NbJoursMois(0, 2023), ERangeError);
    // A day past the end of its month is brought back to the last one, 31 February 2024 to 29;
    // other days come back unchanged.
    EXPECT_EQ(TestJour(31, 2, 2024), 29);
    EXPECT_EQ(TestJour(15, 2, 2024), 15);

    // The input counts from Sunday = 1 to Saturday = 7, the result from Monday = 1 to Sunday = 7.
    // The week functions below use the second numbering.
    EXPECT_EQ(ConvertirDayOfWeekVersNumJourSem(1), 7);
    EXPECT_EQ(ConvertirDayOfWeekVersNumJourSem(2), 1);
    EXPECT_EQ(ConvertirDayOfWeekVersNumJourSem(7), 6);
    // 5 March 2024 is a Tuesday. The week's bounds are Monday the 4th and Sunday the 10th, and
    // both keep the 10:00 of the input, so callers comparing whole days must allow for it.
    const TDateTime mardi = D(2024, 3, 5) + H(10, 0);
    EXPECT_EQ(ObtenirNumJourSemaine(mardi), 2);
    EXPECT_DOUBLE_EQ(ObtenirDateDebutSemaine(mardi), D(2024, 3, 4) + H(10, 0));
    EXPECT_DOUBLE_EQ(ObtenirDateFinSemaine(mardi), D(2024, 3, 10) + H(10, 0));
    EXPECT_EQ(ObtenirNomJourDepuisNum(1), u"lundi"_s);
    EXPECT_EQ(ObtenirNomJourDepuisNum(7), u"dimanche"_s);
    EXPECT_EQ(ObtenirNomJourDepuisNum(0), QString());
    EXPECT_EQ(ObtenirNomJourDepuisNum(8), QString());
    EXPECT_TRUE(EstJourOuvre(D(2024, 3, 8)));
    EXPECT_FALSE(EstJourOuvre(D(2024, 3, 9)));

    // Both ends count and their order does not matter. January 2024 has 23 weekdays with Monday
    // the 1st among them, so public holidays are not taken off.
    EXPECT_EQ(NombreJoursOuvres(D(2024, 3, 2), D(2024, 3, 8)), 5); // Saturday to Friday
    EXPECT_EQ(NombreJoursOuvres(D(2024, 3, 8), D(2024, 3, 2)), 5);
    EXPECT_EQ(NombreJoursOuvres(D(2024, 3, 9), D(2024, 3, 10)), 0);
    EXPECT_EQ(NombreJoursOuvres(D(2024, 1, 1), D(2024, 1, 31)), 23);
    // Only year and month enter the count: 12 + 2 = 14, although the fourteenth month is not
    // complete on 3 March.
    EXPECT_EQ(DifferenceMois(D(2024, 1, 15), D(2025, 3, 3)), 14);
    EXPECT_EQ(DifferenceMois(D(2025, 3, 3), D(2024, 1, 15)), 14);

    // One day and one second are 86,401 seconds. A date before 1970 gives 0 instead of a negative
    // count.
    EXPECT_EQ(CompterNbMillisecondesDepuis1Janvier1970(D(1970, 1, 2) + H(0, 0, 1)), 86401000);
    EXPECT_EQ(CompterNbMillisecondesDepuis1Janvier1970(D(1969, 12, 31)), 0);
    EXPECT_GT(CompterNbMillisecondesDepuis1Janvier1970(), qint64(1700000000000));
}

TEST(QELDateHeure, ThirtyDayCountsAndMonthArithmetic)
{
    // Months count as 30 days and both ends are included. TaillePeriode uses the real day number:
    // 15 to 28 February is 28 - 15 + 1 = 14. NbJours treats the last day of a month as the 30th:
    // 30 - 15 + 1 = 16.
    const struct
    {
        TDateTime d1, d2;
        int taille, nbJours;
    } periodes[] = {
        {D(2024, 1, 1), D(2024, 12, 30), 360, 360},
        {D(2024, 1, 1), D(2024, 12, 31), 361, 360}, // the 31st counts as 31, or as 30 when last
        {D(2023, 1, 1), D(2023, 1, 31), 31, 30},
        {D(2023, 2, 15), D(2023, 2, 28), 14, 16},
        {D(2024, 2, 1), D(2024, 2, 29), 29, 30},
        {D(2024, 1, 10), D(2024, 2, 9), 30, 30},
    };
    for (const auto &p : periodes) {
        EXPECT_EQ(TaillePeriode(p.d1, p.d2), p.taille)
            << Texte(p.d1).toStdString() << " " << Texte(p.d2).toStdString();
        EXPECT_EQ(NbJours(p.d1, p.d2), p.nbJours)
            << Texte(p.d1).toStdString() << " " << Texte(p.d2).toStdString();
    }
    // Equal dates give 0, not the 1 that counting both ends would give. Reversed dates may go
    // negative: 1 March to 28 February is -30 + 27 + 1 = -2.
    EXPECT_EQ(TaillePeriode(D(2024, 3, 5), D(2024, 3, 5)), 0);
    EXPECT_EQ(TaillePeriode(D(2024, 3, 1), D(2024, 2, 28)), -2);
    EXPECT_EQ(NbMoisPeriode(D(2024, 1, 1), D(2024, 6, 30)), 6);
    EXPECT_EQ(NbMoisPeriode(D(2024, 1, 1), D(2024, 1, 15)), 1); // half a month rounds up

    const TDateTime dix = H(10, 0);
    // Adding days drops the time of day, whereas adding months keeps it in most rows below.
    EXPECT_DOUBLE_EQ(DatePlusNJour(D(2024, 3, 5) + dix, 3), D(2024, 3, 8));
    // The last day of a month moves to the last day of the target month, so 30 April plus one is
    // 31 May. That jump also drops the time, as the row with 10:00 shows, yet adding 0 months
    // leaves date and time untouched. The last row crosses two year ends backwards.
    const struct
    {
        TDateTime de;
        int mois;
        TDateTime attendu;
    } ajouts[] = {
        {D(2024, 4, 30), 1, D(2024, 5, 31)},
        {D(2024, 1, 31), 1, D(2024, 2, 29)},
        {D(2023, 1, 31), 1, D(2023, 2, 28)},
        {D(2023, 2, 28), 1, D(2023, 3, 31)},
        {D(2024, 3, 31), -1, D(2024, 2, 29)},
        {D(2024, 11, 15), 3, D(2025, 2, 15)},
        {D(2024, 1, 15) + dix, 1, D(2024, 2, 15) + dix},
        {D(2024, 4, 30) + dix, 1, D(2024, 5, 31)},
        {D(2024, 4, 30) + dix, 0, D(2024, 4, 30) + dix},
        {D(2024, 3, 15), -15, D(2022, 12, 15)},
    };
    for (const auto &a : ajouts)
        EXPECT_DOUBLE_EQ(DatePlusNMois(a.de, a.mois), a.attendu)
            << Texte(a.de).toStdString() << " + " << a.mois << " gave "
            << Texte(DatePlusNMois(a.de, a.mois)).toStdString();
    EXPECT_DOUBLE_EQ(DatePlusNAnnee(D(2024, 2, 29), 1), D(2025, 2, 28));
    EXPECT_DOUBLE_EQ(DatePlusNAnnee(D(2023, 2, 28), 1), D(2024, 2, 29));

    // With true, the far end moves one day nearer, so that start and result enclose exactly one
    // year: 1 March 2023 gives 29 February 2024, and going back from 1 March 2024 gives 2 March
    // 2023.
    EXPECT_DOUBLE_EQ(DatePlusUnAn(D(2023, 3, 1), true), D(2024, 2, 29));
    EXPECT_DOUBLE_EQ(DatePlusUnAn(D(2024, 3, 5) + dix, false), D(2025, 3, 5) + dix);
    EXPECT_DOUBLE_EQ(DatePlusUnAn(D(2024, 2, 29), false), D(2025, 2, 28));
    EXPECT_DOUBLE_EQ(DateMoinsUnAn(D(2024, 3, 1), true), D(2023, 3, 2));
    EXPECT_DOUBLE_EQ(DateMoinsUnAn(D(2024, 2, 29), false), D(2023, 2, 28));
}

TEST(UtilsDate, SerialTextsAndPeriods)
{
    const TDateTime d = D(2024, 3, 5) + H(8, 30, 15);
    // The length selects the form: six digits give the first of the month, eight a date, fourteen
    // a date and time. Surrounding blanks are ignored, and a text too short for a month gives 0
    // rather than an exception.
    EXPECT_DOUBLE_EQ(UtilsDate::StringSerialToDateTime(u"202403"_s), D(2024, 3, 1));
    EXPECT_DOUBLE_EQ(UtilsDate::StringSerialToDateTime(u"20240305"_s), D(2024, 3, 5));
    EXPECT_DOUBLE_EQ(UtilsDate::StringSerialToDateTime(u" 20240305083015 "_s), d);
    EXPECT_EQ(UtilsDate::StringSerialToDateTime(u"2024"_s), 0);
    EXPECT_THROW(UtilsDate::StringSerialToDateTime(u"2024ab"_s), EConvertError);
    EXPECT_THROW(UtilsDate::StringSerialToDateTime(u"20240231"_s), EConvertError);

    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(0, tsdDate), QString());
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(d, tsdMois), u"202403"_s);
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(d, tsdDate), u"20240305"_s);
    EXPECT_EQ(UtilsDate::DateTimeToStringSerial(d, tsdDateHeure), u"20240305083015"_s);
    // A value outside the enumeration must be refused, not silently formatted as one of the known
    // forms.
    EXPECT_THROW(UtilsDate::DateTimeToStringSerial(d, TTypeSerialDate(7)), EConvertError);
    EXPECT_EQ(UtilsDate::DateTimeStringSerialToString(u"20240305083015"_s, tsdMois), u"202403"_s);
    EXPECT_EQ(UtilsDate::DateSql(2024, 3, 5, tsdDate), u"20240305"_s);

    EXPECT_EQ(UtilsDate::GetYearFromStringSerial(u"20240305"_s), 2024);
    EXPECT_EQ(UtilsDate::GetMonthFromStringSerial(u"20240305"_s), 3);
    EXPECT_EQ(UtilsDate::GetDayFromStringSerial(u"20240305"_s), 5);
    // With seven characters the day is read from the single digit that remains after year and
    // month.
    EXPECT_EQ(UtilsDate::GetDayFromStringSerial(u"2024031"_s), 1);

    int annee = 0, mois = 0;
    UtilsDate::AnneeMoisPeriode(3, 2024, annee, mois);
    EXPECT_EQ(annee, 2024);
    EXPECT_EQ(mois, 3);
    const TPeriode fevrier = UtilsDate::DatePeriode(2, 2024);
    EXPECT_EQ(fevrier.Deb, D(2024, 2, 1));
    EXPECT_EQ(fevrier.Fin, D(2024, 2, 29));
    EXPECT_EQ(UtilsDate::PeriodeDate(d), 3);

    // The common part runs from 15 to 31 January and counts 31 - 15 = 16: the difference of the
    // dates, without adding one for the end day. That is why periods touching at one date share 0
    // days.
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 1), D(2024, 1, 31), D(2024, 1, 15), D(2024, 2, 28)),
              16);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(u"20240101"_s, u"20240131"_s, u"20240115"_s, u"20240228"_s),
              16);
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(TPeriode(D(2024, 1, 1), D(2024, 1, 15)),
                                               TPeriode(D(2024, 1, 15), D(2024, 1, 31))),
              0); // touching at one date
    EXPECT_EQ(UtilsDate::CalculerNbJoursCommun(D(2024, 1, 1), D(2024, 1, 10), D(2024, 2, 1), D(2024, 2, 10)),
              0);

    // The date tested is the middle argument. A bound of 0 is open, and both bounds are included.
    EXPECT_TRUE(UtilsDate::DeterminerInclusionDates(0, d, 0));
    EXPECT_TRUE(UtilsDate::DeterminerInclusionDates(d, d, d));
    EXPECT_FALSE(UtilsDate::DeterminerInclusionDates(d + 1, d, 0));
    EXPECT_FALSE(UtilsDate::DeterminerInclusionDates(0, d, d - 1));

    // The separator goes before the last two digits, so "830" gives 8:30 without a leading zero
    // being added.
    EXPECT_EQ(UtilsDate::AjoutSeparateurHoraireString(u"830"_s, u":"_s), u"8:30"_s);
    EXPECT_EQ(UtilsDate::AjoutSeparateurHoraireString(u"0830"_s, u"h"_s), u"08h30"_s);
    EXPECT_EQ(UtilsDate::AjoutSeparateurHoraireString(u"  "_s, u":"_s), QString());
}

TEST(UtilsDate, AgeAndSeniority)
{
    EXPECT_EQ(UtilsDate::Age(D(1990, 6, 15), D(2024, 6, 14)), 33);
    EXPECT_EQ(UtilsDate::Age(D(1990, 6, 15), D(2024, 6, 15)), 34);
    // Someone born on 29 February turns a year older on 1 March in a common year, and on the day
    // itself in a leap year.
    EXPECT_EQ(UtilsDate::Age(D(2000, 2, 29), D(2023, 2, 28)), 22);
    EXPECT_EQ(UtilsDate::Age(D(2000, 2, 29), D(2023, 3, 1)), 23);
    EXPECT_EQ(UtilsDate::Age(D(2000, 2, 29), D(2024, 2, 29)), 24);

    // The first row is 59 months between January 2020 and December 2024, plus the extra one, so
    // 60. With days counted, the last row is 28/30 = 0.9333 plus that extra month, 1.9333. The
    // modification is added to the months: 48 + 2.5 = 50.5.
    const struct
    {
        TDateTime anc, courant;
        bool enAnnee, jours;
        qint64 modification, attendu; // ten-thousandths
    } cas[] = {
        {D(2020, 1, 1), D(2024, 12, 31), false, false, 0, 600000}, // from a 1st to a month's end: one more
        {D(2020, 1, 1), D(2024, 12, 31), true, false, 0, 50000},
        {D(2020, 3, 15), D(2024, 5, 10), false, true, 0, 498333}, // 50 months less 5/30
        {D(2020, 3, 15), D(2024, 5, 10), true, true, 0, 41528},   // 49.8333 / 12, to four decimals
        {D(2020, 3, 15), D(2024, 3, 15), false, false, 25000, 505000},
        {D(2024, 2, 1), D(2024, 2, 29), false, true, 0, 19333}, // leap February's end
    };
    for (const auto &c : cas)
        EXPECT_EQ(UtilsDate::CalculAnciennete(c.anc, c.courant, c.enAnnee, c.jours, C(c.modification)).Raw(),
                  c.attendu)
            << Texte(c.anc).toStdString() << " " << Texte(c.courant).toStdString();
}
