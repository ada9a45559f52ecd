#pragma once

#include "platform/richtext/FormatRTF.h"

#include <QByteArray>

class QTextDocument;

// The RTF writer: the document as the reader reads it back (code page 1252, characters outside it as
// "\uN"; font and colour tables, character and paragraph formats, tabs, tables, PNG and JPEG
// pictures, page size and margins, bookmarks). Lengths go from pixels at Dpi to twips.
namespace EcrivainRTF {

QByteArray Ecrire(const QTextDocument &Document, const TMiseEnPageRTF &Page, double Dpi);

} // namespace EcrivainRTF
