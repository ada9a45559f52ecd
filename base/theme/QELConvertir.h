#pragma once

#include <QIcon>
#include <QImage>

// Turns pictures into window icons: the styled forms take the application logo as their icon.
namespace QELConvertir {

// The icon's picture: Largeur by Hauteur, fully opaque, with Image stretched into it, or plain
// button-face grey when Image is null or of zero size.
QImage ImageIcone(const QImage &Image, int Largeur, int Hauteur);

// An icon made of ImageIcone. Needs the GUI application (icons are held as pixmaps).
QIcon ConvertirBitmapEnIcone(const QImage &Image, int Largeur, int Hauteur);

} // namespace QELConvertir
