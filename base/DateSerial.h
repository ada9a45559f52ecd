#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A date and time as a day serial: days since 30/12/1899 in the integer part, the time of day as
// the fraction. The serial 0 is the zero date, which the program reads as "no date". Negative
// serials (before the zero date) keep a positive time fraction: -1.25 is 29/12/1899 06:00.
using TDateTime = double;

namespace DateSerial {

inline constexpr TDateTime ZeroDate = 0.0;
inline constexpr double MSecsPerDay = 86400000.0;

// The zero date as a calendar date, 30/12/1899.
QDate Origine();

bool IsValidDate(int year, int month, int day);
// Raises EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime &result);
// Raises EConvertError for hours above 23, minutes or seconds above 59, milliseconds above 999.
TDateTime EncodeTime(int hour, int minute, int second, int msec);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
// Date and time together, as the platform combines them (the time is subtracted for negative dates).
TDateTime Compose(TDateTime date, TDateTime time);

// Decoding a serial beyond some 270 million years from the zero date (or not a number) raises
// EConvertError.
void DecodeDate(TDateTime value, int &year, int &month, int &day);
// The time of day rounded to the nearest millisecond.
void DecodeTime(TDateTime value, int &hour, int &minute, int &second, int &msec);

TDateTime DateOf(TDateTime value); // the day, time dropped
TDateTime TimeOf(TDateTime value); // the time of day, from 0 to under 1

QDate ToQDate(TDateTime value);
QDateTime ToQDateTime(TDateTime value); // local time, no time zone conversion
TDateTime FromQDate(const QDate &date); // 0 for an invalid QDate
TDateTime FromQDateTime(const QDateTime &value);
TDateTime FromQTime(const QTime &time);

TDateTime Now();
TDateTime Today();

// Whether the value is the zero date (time of day ignored).
bool IsZeroDate(TDateTime value);

} // namespace DateSerial
