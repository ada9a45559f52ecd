#pragma once

#include "base/DateSerial.h"

#include <QString>
#include <QVariantList>

// The platform's text conversions, reading and writing numbers with the process-wide
// FormatSettings() (never the process locale). Bad texts raise EConvertError.
namespace Conversions {

// Decimal integers with an optional sign and leading blanks, or hexadecimal after "$" ("$1F").
// A "$" value that fills the unsigned range of the type wraps to a negative one ("$FFFFFFFF" is -1).
int StrToInt(const QString &text);
qint64 StrToInt64(const QString &text);
bool TryStrToInt(const QString &text, int &value);
bool TryStrToInt64(const QString &text, qint64 &value);

// A decimal number with the settings' decimal separator, an optional exponent ("1,5E-3") and blanks
// around it; no digit grouping.
double StrToFloat(const QString &text);
bool TryStrToFloat(const QString &text, double &value);

// The platform's text-to-Boolean reading: a number (0 is false, any other true) or "True"/"False"
// in any case, blanks around allowed; false for anything else.
bool TryStrToBool(const QString &text, bool &value);

// The platform's default float-to-text: at most 15 significant digits, no trailing zeros, fixed
// notation unless the value needs more than 15 integer digits or lies below 0.00001 ("1,5E-7").
QString FloatToStr(double value);
// The number FloatToStr's text of value reads back as (TryStrToFloat(FloatToStr(value))): value to
// 15 significant digits, 0 for what is no finite number; worked out without the text, for code that
// shows numbers as their texts would.
double RelireFloat(double value);

// The date by the settings' short date mask, then a blank and the time by the long time mask unless
// the time of day is exactly midnight ("13/12/2026 10:05:00").
QString DateTimeToStr(TDateTime value);
// The date by the settings' short date mask.
QString DateToStr(TDateTime value);
// The platform's date masks, letters in either case: d dd (day), ddd dddd (short and long day
// name), ddddd dddddd (short and long date mask), m mm (month, or minutes right after h or hh),
// mmm mmmm (month names), yy yyyy, h hh, n nn, s ss, z zzz (milliseconds), t tt (short and long
// time mask), c (DateTimeToStr), "/" and ":" (the settings' separators), text between quotes
// as it stands; any other character is copied.
QString FormatDateTime(const QString &format, TDateTime value);
// A date typed by the short date mask's order of day, month and year with the settings' date
// separator; the year may be left out (current year) or have two digits (within 50 years of now).
bool TryStrToDate(const QString &text, TDateTime &value);
TDateTime StrToDate(const QString &text);

// Whether a variant holds an integer of any width.
bool EstEntier(const QVariant &v);

// The platform's Format over a list of arguments (the "array of const" of the callers): each
// "%[index:][-][width][.precision]type" takes the next argument (or the one at index; width and
// precision may be "*", read from the arguments). Types:
//   d  integer (precision: at least that many digits)      u  unsigned integer
//   x  hexadecimal, upper case (precision: minimum digits)   s  text or character (precision: at most)
//   f  fixed, 2 decimals by default                          n  as f, with digit grouping
//   e  scientific, 15 significant digits by default ("1,00000000000000E+003")
//   g  general, as FloatToStr with the precision as significant digits
//   p  address, 16 hexadecimal digits                        %% a percent sign
// Numbers use the settings' separators. A malformed format or an argument of the wrong kind raises
// EConvertError.
QString Format(const QString &format, const QVariantList &args);

} // namespace Conversions
