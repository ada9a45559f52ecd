#pragma once

#include <QByteArray>
#include <QString>

namespace UTF8 {

// Converts UTF-8 bytes into a caller's buffer. No source gives 0; no destination (or a capacity of
// 0) gives the number of characters needed. Otherwise at most MaxDestChars characters are written
// and counted; when they fill the buffer and are more than one, the last slot gets a terminating
// zero instead. SourceBytes -1 reads up to and including the source's terminating zero.
quint32 ToUnicode(QChar *Dest, quint32 MaxDestChars, const char *Source, qint64 SourceBytes);

// The text of Size UTF-8 bytes of S (all of S when Size is negative or beyond it), of any length.
QString ConvertirEnChaine(const QByteArray &S, qsizetype Size = -1);

// Repairs UTF-8 text that was decoded a second time as Windows-1252 (French accents, "€", "°",
// "œ"), by a fixed table of replacements applied in order.
QString Decoder(const QString &Chaine);

} // namespace UTF8

namespace JSONEncoder {

// Escapes a text for use inside a JSON string literal: quotes, backslashes and control characters.
// CR LF and lone CR or LF each become "\n". Apply it to values, not to a whole JSON body.
QString Encoder(const QString &Chaine);

} // namespace JSONEncoder
