#pragma once

#include <QString>
#include <QVariant>

// Loosely typed values as text.
namespace QELVariant {

// Floating point by Conversions::FloatToStr, Currency by its own text, dates and times by
// Conversions::DateTimeToStr, booleans "True"/"False", null and invalid values empty, anything else
// by its text. A value with no text form (a list, a pointer) raises EConvertError.
QString ConvertirEnChaine(const QVariant &v);

} // namespace QELVariant
