/*
 * Computes colours channel by channel, in two groups. The TColor functions resolve system colours
 * where they do arithmetic, and mostly come down to DecalerCouleur or a test on the three
 * channels. The QColor functions rest on relative luminance: they measure a contrast, then move a
 * text or a background until the pair reads well. Nothing is stored between calls.
 */
#include "base/theme/QELUtilsStyle.h"

#include "base/theme/DataModuleTheme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace QELUtilsStyle {

namespace {

// The lowest byte is red and the third is blue: here blue is 255, green and red are 91.
constexpr TColor BleuClair = 0xFF5B5B;
constexpr TColor RougeClair = 0x4646FF;

int Canal(TColor Couleur, int Decalage)
{
    return (quint32(Couleur) >> Decalage) & 0xFFu;
}

} // namespace

TColor DecalerCouleur(TColor Couleur, int Delta, int Niveau)
{
    // Shifting a system colour's value would name another system element, not a nearby colour.
    quint32 valeur = quint32(Couleurs::ColorToRGB(Couleur));
    // Clamping happens at every level: with Delta 10 and Niveau 2, a channel at 240 goes to 250,
    // then 255. A Niveau of 0 or less only resolves the colour.
    for (int n = 0; n < Niveau; ++n) {
        quint32 resultat = valeur & 0xFF000000u;
        for (int decalage : {0, 8, 16})
            resultat |= quint32(std::clamp(Canal(TColor(valeur), decalage) + Delta, 0, 255)) << decalage;
        valeur = resultat;
    }
    return TColor(valeur);
}

// Lightness is judged once, on the starting colour, so deeper levels keep moving the same way:
// white at level 2 gives 235 in each channel.
TColor DeterminerCouleurAlternative(TColor Couleur, qint16 NivProf)
{
    return DecalerCouleur(Couleur, EstCouleurClaire(Couleur) ? -10 : 10, NivProf);
}

TColor EclaircirCouleur(TColor Couleur, qint16 Delta)
{
    return DecalerCouleur(Couleur, Delta, 1);
}

TColor AssombrirCouleur(TColor Couleur, qint16 Delta)
{
    return DecalerCouleur(Couleur, -Delta, 1);
}

// One low channel is enough to count as dark: pure yellow (255, 255, 0) does, because its blue is
// 0.
bool EstCouleurClaire(TColor Couleur)
{
    const TColor rgb = Couleurs::ColorToRGB(Couleur);
    return Canal(rgb, 0) >= 128 && Canal(rgb, 8) >= 128 && Canal(rgb, 16) >= 128;
}

TColor ExtraireCouleurDeTheme(QStyle::PrimitiveElement Detail)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return clDefault;
    QImage image(10, 10, QImage::Format_RGB32);
    // An element that paints nothing at (1, 1) therefore answers white.
    image.fill(Qt::white);
    QStyleOption option;
    option.rect = QRect(0, 0, 10, 10);
    option.state = QStyle::State_Enabled;
    const TStyleVisuel *style = DataModuleTheme()->StyleEnCours();
    option.palette = style ? style->Palette : QApplication::palette();
    {
        // The inner block ends the painter before the pixel is read.
        QPainter peintre(&image);
        QApplication::style()->drawPrimitive(Detail, &option, &peintre);
    }
    return Couleurs::DepuisQColor(image.pixelColor(1, 1));
}

TColor ObtenirNegatifCouleur(TColor Couleur)
{
    return TColor(~quint32(Couleurs::ColorToRGB(Couleur)) & 0xFFFFFFu);
}

bool EstParentAcrylic(const QWidget *)
{
    return false;
}

// Compares exact values without resolving system colours; a neighbouring shade of blue does not
// match.
bool EstCouleurBleu(TColor Couleur)
{
    return Couleur == clBlue || Couleur == BleuClair || Couleur == clNavy;
}

bool EstCouleurRouge(TColor Couleur)
{
    return Couleur == clRed || Couleur == RougeClair || Couleur == clMaroon;
}

bool EstCouleurVert(TColor Couleur)
{
    return Couleur == clGreen || Couleur == ObtenirCouleurVertClair();
}

TColor ObtenirCouleurBleuClair()
{
    return BleuClair;
}

TColor ObtenirCouleurRougeClair()
{
    return RougeClair;
}

TColor ObtenirCouleurVertClair()
{
    return EclaircirCouleur(clGreen, 120);
}

namespace {

double Luminance(const QColor &Couleur)
{
    const auto canal = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = Couleur.toRgb();
    return 0.2126 * canal(rgb.redF()) + 0.7152 * canal(rgb.greenF()) + 0.0722 * canal(rgb.blueF());
}

} // namespace

double RapportContraste(const QColor &A, const QColor &B)
{
    const double a = Luminance(A);
    const double b = Luminance(B);
    // The 0.05 terms keep the division defined on black: white against black gives 1.05 / 0.05 =
    // 21.
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

QColor CouleurLisible(const QColor &Texte, const QColor &Fond, double Rapport)
{
    // Around 0.18 black and white contrast equally with the background: 0.23 / 0.05 = 4.6 for
    // black, 1.05 / 0.23 = about 4.57 for white.
    const QColor cible = Luminance(Fond) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    QColor couleur = Texte.toRgb();
    // Small steps towards the target: the first one that reads is the closest to the given colour.
    for (int pas = 1; pas <= 20 && RapportContraste(couleur, Fond) < Rapport; ++pas) {
        // Each step starts again from Texte, so rounding does not build up. Step 20 is the target
        // itself, returned even if Rapport is still not reached.
        const double t = pas / 20.0;
        const auto canal = [t](int a, int b) { return qRound(a + (b - a) * t); };
        couleur = QColor(canal(Texte.red(), cible.red()), canal(Texte.green(), cible.green()),
                         canal(Texte.blue(), cible.blue()));
    }
    return couleur;
}

QColor FondSelonTheme(const QColor &Fond, const QColor &Base)
{
    if (Luminance(Base) > 0.18 || Luminance(Fond) <= 0.18)
        return Fond;
    // A channel at 255 over a base of 32 becomes 32 + 223 * 0.25, rounded to 88.
    const auto canal = [](int fond, int base) { return qRound(base + (fond - base) * 0.25); };
    const QColor f = Fond.toRgb(), b = Base.toRgb();
    return QColor(canal(f.red(), b.red()), canal(f.green(), b.green()), canal(f.blue(), b.blue()));
}

} // namespace QELUtilsStyle
