#pragma once

// Texts laid out once as glyph runs on one line, for the pages that keep them (recorded report pages)
// and the canvas that draws them on a PDF file: shaping is the costly part of drawing a text.
#include <QGlyphRun>
#include <QList>

class QFont;
class QPaintDevice;
class QString;

namespace Glyphes {

// Whether the text can be drawn as glyphs laid out on one line: the painter draws a line break, a tab
// or another control character in its own way, which such glyphs would not reproduce.
bool Formable(const QString &Texte);

// The glyph runs of Texte on one unwrapped line in Police for Appareil, placed from the baseline's left
// end; Largeur, when given, receives the line's advance.
QList<QGlyphRun> SurLigneDeBase(const QString &Texte, const QFont &Police, const QPaintDevice *Appareil,
                                double *Largeur = nullptr);

} // namespace Glyphes
