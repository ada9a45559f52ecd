#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QString>

QEL_DECLARE_EXCEPTION(EQELWPTailleChaineException, Exception);

// Length-prefixed ANSI strings of at most 255 characters, as the word processor stores them.
namespace TQELWPChaine {

// `result` becomes the length byte followed by the text's Windows-1252 bytes. A text longer than
// 255 characters raises EQELWPTailleChaineException and leaves `result` untouched.
void ConvertirEnShortString(const QString &chaine, QByteArray &result);

} // namespace TQELWPChaine
