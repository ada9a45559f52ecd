#include "base/DateSerial.h"

#include "base/Exception.h"
#include "base/Rounding.h"

#include <cmath>

namespace DateSerial {

QDate Origine()
{
    return QDate(1899, 12, 30);
}

bool IsValidDate(int year, int month, int day)
{
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

bool TryEncodeDate(int year, int month, int day, TDateTime &result)
{
    // Counted here rather than through QDate, as loads count one for every date they read; the same
    // proleptic Gregorian calendar, on years 1 to 9999.
    static constexpr int JoursDuMois[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool bissextile = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > JoursDuMois[month - 1] + (month == 2 && bissextile ? 1 : 0))
        return false;
    // Days since 1 March of year 0, the leap day falling last in each year of the count.
    const int annee = year - (month <= 2 ? 1 : 0);
    const int cycle = annee / 400;
    const int anneeDuCycle = annee - cycle * 400;
    const int jourDeLAnnee = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int jourDuCycle = anneeDuCycle * 365 + anneeDuCycle / 4 - anneeDuCycle / 100 + jourDeLAnnee;
    // 1 March of year 0 is 693,899 days before the origin, 30 December 1899.
    result = static_cast<double>(qint64(cycle) * 146097 + jourDuCycle - 693899);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Argument incorrect pour l'encodage de date"));
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
        msec > 999)
        return false;
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, minute, second, msec, result))
        throw EConvertError(QStringLiteral("Argument d'heure incorrect (%1:%2:%3.%4)")
                                .arg(hour)
                                .arg(minute)
                                .arg(second)
                                .arg(msec));
    return result;
}

TDateTime Compose(TDateTime date, TDateTime time)
{
    return date < 0 ? date - time : date + time;
}

namespace {

// Some 270 million years either way: every day count below it converts to a qint64 and a QDate.
constexpr double JoursMax = 1e11;

// Day count and milliseconds of the day, the latter rounded and carried into the day. Raises
// EConvertError for a serial beyond the calendar (or not a number), which no cast may take.
void Decomposer(TDateTime value, qint64 &jours, qint64 &msecs)
{
    if (!(std::fabs(value) < JoursMax))
        throw EConvertError(QStringLiteral("%1 n'est pas une date valide").arg(value));
    jours = static_cast<qint64>(std::trunc(value));
    msecs = Rounding::HalfEven(std::fabs(value - std::trunc(value)) * MSecsPerDay);
    if (msecs >= static_cast<qint64>(MSecsPerDay)) {
        msecs -= static_cast<qint64>(MSecsPerDay);
        jours += value < 0 ? -1 : 1;
    }
}

} // namespace

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    const QDate d = ToQDate(value);
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec)
{
    qint64 jours = 0, ms = 0;
    Decomposer(value, jours, ms);
    hour = int(ms / 3600000);
    minute = int(ms / 60000 % 60);
    second = int(ms / 1000 % 60);
    msec = int(ms % 1000);
}

TDateTime DateOf(TDateTime value)
{
    return std::trunc(value);
}

TDateTime TimeOf(TDateTime value)
{
    return std::fabs(value - std::trunc(value));
}

QDate ToQDate(TDateTime value)
{
    qint64 jours = 0, ms = 0;
    Decomposer(value, jours, ms);
    return Origine().addDays(jours);
}

QDateTime ToQDateTime(TDateTime value)
{
    qint64 jours = 0, ms = 0;
    Decomposer(value, jours, ms);
    return QDateTime(Origine().addDays(jours), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TDateTime FromQDate(const QDate &date)
{
    return date.isValid() ? static_cast<double>(Origine().daysTo(date)) : 0.0;
}

TDateTime FromQTime(const QTime &time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / MSecsPerDay : 0.0;
}

TDateTime FromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0.0;
    return Compose(FromQDate(value.date()), FromQTime(value.time()));
}

TDateTime Now()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return FromQDate(QDate::currentDate());
}

bool IsZeroDate(TDateTime value)
{
    return std::trunc(value) == 0.0;
}

} // namespace DateSerial
