#pragma once

#include <QString>
#include <QVariant>

// One element of the argument lists that callers pass as QVariantList (integers, booleans,
// characters, texts, ANSI byte strings, floating point, Currency, or any other variant value).
namespace QELVarRec {

// Integers in decimal, booleans "VRAI"/"FAUX", characters and texts as they are, QByteArray as
// Windows-1252 text, floating point by Conversions::FloatToStr, Currency by its own text, any other
// value through QELVariant::ConvertirEnChaine. Pointers, objects and values with no text form raise
// EQELException.
QString ConvertirEnChaine(const QVariant &value);

} // namespace QELVarRec
