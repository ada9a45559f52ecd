/*
 * Computes where a button's glyph and caption go, and extracts, makes transparent or greys the
 * glyph image for a given state. Disposer works on sizes alone, so a caller first gets the size of
 * one image from TailleImage and later passes the resulting position to Dessiner. Drawing goes
 * through ImagePourEtat, which cuts one image out of the strip. TBoutonAGlyphe stores the matching
 * properties and tells the button through GlypheModifie when they are set.
 */
#include "ui/buttons/GlypheBouton.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

// Measured with mnemonics in mind, so the "&" marker adds no width. An empty caption counts as 0
// by 0 and thus adds no height when glyph and caption are stacked.
QSize MesurerTexte(const QFontMetrics &Metriques, const QString &Texte)
{
    return Texte.isEmpty() ? QSize(0, 0) : Metriques.size(Qt::TextShowMnemonic, Texte);
}

// Bitmaps without alpha mark their transparent parts with the colour of the strip's bottom-left
// pixel.
QImage AvecTransparence(const QImage &Image, QRgb Transparente)
{
    if (Image.hasAlphaChannel())
        return Image;
    // This format gives each pixel an alpha value and 32 bits, which the QRgb access below relies
    // on.
    QImage resultat = Image.convertToFormat(QImage::Format_ARGB32);
    // Colours are compared without their alpha. Every pixel of the key colour becomes transparent,
    // including those inside the drawing.
    for (int y = 0; y < resultat.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(resultat.scanLine(y));
        for (int x = 0; x < resultat.width(); ++x)
            if ((ligne[x] & RGB_MASK) == (Transparente & RGB_MASK))
                ligne[x] = qRgba(0, 0, 0, 0);
    }
    return resultat;
}

} // namespace

namespace GlypheBouton {

TDisposition Disposer(const QFontMetrics &Metriques, const QRect &Client, const QString &Libelle,
                      QSize TailleGlyphe, TButtonLayout Disposition, int Marge, int Espacement, bool Serre)
{
    TDisposition resultat;
    resultat.Texte = Libelle;
    resultat.Espacement = Espacement;
    const bool aGlyphe = TailleGlyphe.width() > 0 && TailleGlyphe.height() > 0;
    const QSize glyphe = aGlyphe ? TailleGlyphe : QSize(0, 0);
    QSize texte = MesurerTexte(Metriques, resultat.Texte);
    // With a client width of 100, a glyph of 16 and spacing 4, a caption of 76 makes the button
    // tight (96 >= 96) and one of 75 does not. The result is not measured against the width again
    // after shortening.
    if (Serre && aGlyphe && glyphe.width() + Espacement + texte.width() >= Client.width() - Espacement) {
        resultat.Espacement = 2;
        if (resultat.Texte.endsWith(u"..."_s)) {
            resultat.Texte.chop(3);
            texte = MesurerTexte(Metriques, resultat.Texte);
        }
    }
    // Spacing only separates a glyph from a caption.
    const int ecart = aGlyphe && texte.width() > 0 ? resultat.Espacement : 0;

    QPoint posGlyphe;
    QPoint posTexte;
    if (Disposition == blGlyphLeft || Disposition == blGlyphRight) {
        posGlyphe.setY((Client.height() - glyphe.height() + 1) / 2);
        posTexte.setY((Client.height() - texte.height() + 1) / 2);
        const int total = glyphe.width() + ecart + texte.width();
        // Any negative margin centres the block, an odd pixel going before it. Width 100, glyph
        // 16, gap 4 and caption 50 make a total of 70 and a margin of 15: the glyph starts at 15
        // and the caption at 35. Content wider than the client gives a negative start and
        // overhangs both sides.
        const int marge = Marge < 0 ? (Client.width() - total + 1) / 2 : Marge;
        if (Disposition == blGlyphLeft) {
            posGlyphe.setX(marge);
            posTexte.setX(marge + glyphe.width() + ecart);
        } else {
            // Placed from the right edge inwards: with the same numbers the glyph starts at 69 and
            // the caption at 15.
            posGlyphe.setX(Client.width() - marge - glyphe.width());
            posTexte.setX(posGlyphe.x() - ecart - texte.width());
        }
    } else {
        // Stacked layouts centre each part on its own across the width; margin and gap then apply
        // to the height.
        posGlyphe.setX((Client.width() - glyphe.width() + 1) / 2);
        posTexte.setX((Client.width() - texte.width() + 1) / 2);
        const int total = glyphe.height() + ecart + texte.height();
        const int marge = Marge < 0 ? (Client.height() - total + 1) / 2 : Marge;
        if (Disposition == blGlyphTop) {
            posGlyphe.setY(marge);
            posTexte.setY(marge + glyphe.height() + ecart);
        } else {
            posGlyphe.setY(Client.height() - marge - glyphe.height());
            posTexte.setY(posGlyphe.y() - ecart - texte.height());
        }
    }
    // Everything above is relative to the client's corner, which is added only here.
    resultat.PosGlyphe = Client.topLeft() + posGlyphe;
    resultat.RectTexte = QRect(Client.topLeft() + posTexte, texte);
    return resultat;
}

QSize TailleImage(const QImage &Glyphe, int NbGlyphes)
{
    if (Glyphe.isNull())
        return {0, 0};
    // A strip of 64 by 16 with 4 images gives 16 by 16; a remainder of the division is left out at
    // the right end.
    return {Glyphe.width() / qBound(1, NbGlyphes, 4), Glyphe.height()};
}

QImage ImagePourEtat(const QImage &Glyphe, int NbGlyphes, TEtatBouton Etat)
{
    const QSize taille = TailleImage(Glyphe, NbGlyphes);
    // Leaving here also keeps the pixel read below away from a null image.
    if (taille.isEmpty())
        return {};
    const int nombre = qBound(1, NbGlyphes, 4);
    // A state beyond the strip's length falls back on the first image: with 2 images, ebSurvole
    // takes the second and ebEnfonce the first.
    const int rang = int(Etat) <= nombre ? int(Etat) : 1;
    // The key colour is read from the whole strip, not from the cut image, so all states share the
    // same transparent colour.
    const QImage image = AvecTransparence(Glyphe.copy(QRect(QPoint((rang - 1) * taille.width(), 0), taille)),
                                          Glyphe.pixel(0, Glyphe.height() - 1));
    // Greying applies to one-image glyphs only; a disabled state on a strip of 2 or 3 shows the
    // first image in its colours.
    return Etat == ebDesactive && nombre == 1 ? Griser(image) : image;
}

QImage Griser(const QImage &Image)
{
    QImage resultat = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < resultat.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(resultat.scanLine(y));
        for (int x = 0; x < resultat.width(); ++x) {
            const QRgb p = ligne[x];
            // For example, red 200, green 100 and blue 0 become a grey of 100.
            const int gris = (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            ligne[x] = qRgba(gris, gris, gris, qAlpha(p));
        }
    }
    return resultat;
}

void Dessiner(QPainter &Peintre, QPoint Position, const QImage &Glyphe, int NbGlyphes, TEtatBouton Etat)
{
    const QImage image = ImagePourEtat(Glyphe, NbGlyphes, Etat);
    if (!image.isNull())
        Peintre.drawImage(Position, image);
}

} // namespace GlypheBouton

void TBoutonAGlyphe::SetGlyph(const QImage &Valeur)
{
    // Stored and announced without comparing, unlike the other setters, which stay silent when the
    // value is unchanged.
    FGlyph = Valeur;
    GlypheModifie();
}

void TBoutonAGlyphe::SetNumGlyphs(int Valeur)
{
    // Clamped before the comparison, so asking for 9 when 4 is already set announces nothing.
    Valeur = qBound(1, Valeur, 4);
    if (Valeur != FNumGlyphs) {
        FNumGlyphs = Valeur;
        GlypheModifie();
    }
}

void TBoutonAGlyphe::SetLayout(TButtonLayout Valeur)
{
    if (Valeur != FLayout) {
        FLayout = Valeur;
        GlypheModifie();
    }
}

void TBoutonAGlyphe::SetMargin(int Valeur)
{
    if (Valeur != FMargin) {
        FMargin = Valeur;
        GlypheModifie();
    }
}

void TBoutonAGlyphe::SetSpacing(int Valeur)
{
    if (Valeur != FSpacing) {
        FSpacing = Valeur;
        GlypheModifie();
    }
}
