#include "base/theme/QELConvertir.h"

#include <QPainter>
#include <QPixmap>

namespace QELConvertir {

namespace {

// The classic button face, the colour behind a missing picture.
constexpr QRgb kCouleurFaceBouton = qRgb(240, 240, 240);

} // namespace

QImage ImageIcone(const QImage &Image, int Largeur, int Hauteur)
{
    QImage icone(qMax(Largeur, 1), qMax(Hauteur, 1), QImage::Format_RGB32);
    icone.fill(kCouleurFaceBouton);
    if (!Image.isNull() && Image.width() > 0 && Image.height() > 0) {
        QPainter peintre(&icone);
        peintre.setRenderHint(QPainter::SmoothPixmapTransform);
        peintre.drawImage(icone.rect(), Image);
    }
    // RGB32 carries no transparency: the icon is opaque everywhere, as a black mask makes it.
    return icone;
}

QIcon ConvertirBitmapEnIcone(const QImage &Image, int Largeur, int Hauteur)
{
    return QIcon(QPixmap::fromImage(ImageIcone(Image, Largeur, Hauteur)));
}

} // namespace QELConvertir
