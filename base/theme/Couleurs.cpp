#include "base/theme/Couleurs.h"

#include <QGuiApplication>
#include <QPalette>

namespace Couleurs {

namespace {

QPalette PaletteApplication()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::palette();
    return QPalette();
}

} // namespace

bool EstCouleurSysteme(TColor Couleur)
{
    return (quint32(Couleur) & 0xFF000000u) == 0xFF000000u;
}

TColor ColorToRGB(TColor Couleur)
{
    if (!EstCouleurSysteme(Couleur))
        return Couleur;
    const QPalette palette = PaletteApplication();
    QPalette::ColorRole role = QPalette::Window;
    QPalette::ColorGroup groupe = QPalette::Active;
    switch (quint32(Couleur) & 0xFFu) {
    case 0x05:
        role = QPalette::Base;
        break;
    case 0x08:
        role = QPalette::WindowText;
        break;
    case 0x0D:
        role = QPalette::Highlight;
        break;
    case 0x0E:
        role = QPalette::HighlightedText;
        break;
    case 0x0F:
        role = QPalette::Button;
        break;
    case 0x11:
        role = QPalette::WindowText;
        groupe = QPalette::Disabled;
        break;
    case 0x12:
        role = QPalette::ButtonText;
        break;
    default:
        role = QPalette::Window;
        break;
    }
    return DepuisQColor(palette.color(groupe, role));
}

QColor VersQColor(TColor Couleur)
{
    const TColor rgb = ColorToRGB(Couleur);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor DepuisQColor(const QColor &Couleur)
{
    return TColor(Couleur.red() | (Couleur.green() << 8) | (Couleur.blue() << 16));
}

} // namespace Couleurs
