#pragma once

#include "platform/richtext/FormatRTF.h"

#include <QByteArray>

class QTextDocument;

// The RTF reader: what the system's letters, contracts, annexes and comment zones use ("\rtf1\ansi",
// code page 1252, font and colour tables, character and paragraph formats, tabs, "\'hh" and "\uN"
// characters, tables, PNG and JPEG pictures, page size and margins, bookmarks). Destinations it does
// not know ("{\*...}", style sheets, headers, ...) are skipped; control words it does not know are
// ignored and the text around them kept.
namespace LecteurRTF {

// Groups may nest this deep, no more.
inline constexpr int kProfondeurMax = 200;
// One picture may hold this many bytes, and this many pixels once decoded.
inline constexpr qsizetype kOctetsImageMax = 32 * 1024 * 1024;
inline constexpr qint64 kPixelsImageMax = 40'000'000;

// Empties Document and fills it with the text, lengths in pixels at Dpi (1440 keeps twips). Every
// character gets its font, size and colour; pictures become image resources of the document. Returns
// the page set-up. Raises ERTFInvalide for a text that does not begin "{\rtf", a nesting deeper than
// kProfondeurMax, or a picture beyond the bounds above.
TMiseEnPageRTF Lire(const QByteArray &Texte, QTextDocument &Document, double Dpi);

} // namespace LecteurRTF
