#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QFontMetrics;
class QPainter;

// Where a button puts its glyph against its caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The state a glyph is drawn for; the value is the image's place in a glyph strip (from 1).
enum TEtatBouton { ebNormal = 1, ebSurvole = 2, ebEnfonce = 3, ebDesactive = 4 };

// Glyph and caption of the themed buttons: the layout inside the button and the drawing of a glyph
// for a state.
namespace GlypheBouton {

struct TDisposition
{
    QPoint PosGlyphe;
    QRect RectTexte;
    // The caption as drawn (a tight button drops its trailing "...").
    QString Texte;
    // The spacing the layout kept: the button's own, or 2 when the button is tight.
    int Espacement = 0;
};

// Lays a glyph of TailleGlyphe and a caption (with "&" mnemonics) out inside Client. Marge -1
// centres the block. With Serre (a glyph from the caption registry or a custom glyph), a button where
// glyph width + spacing + caption width reaches the client width - spacing gets spacing 2 and draws
// its caption without a trailing "...".
TDisposition Disposer(const QFontMetrics &Metriques, const QRect &Client, const QString &Libelle,
                      QSize TailleGlyphe, TButtonLayout Disposition, int Marge, int Espacement, bool Serre);

// Width and height of one image of a glyph strip of NbGlyphes images.
QSize TailleImage(const QImage &Glyphe, int NbGlyphes);

// The image of a strip to draw for a state: the state's image (pressed 3, hot 2, disabled 4,
// normal 1; the first when the strip is shorter), or, for a disabled one-image glyph, a grey copy.
// An image without alpha takes its bottom-left pixel's colour as transparent.
QImage ImagePourEtat(const QImage &Glyphe, int NbGlyphes, TEtatBouton Etat);

// Grey copy: each pixel becomes the average of its red, green and blue; alpha is kept.
QImage Griser(const QImage &Image);

// Draws ImagePourEtat at Position; an empty glyph draws nothing.
void Dessiner(QPainter &Peintre, QPoint Position, const QImage &Glyphe, int NbGlyphes, TEtatBouton Etat);

} // namespace GlypheBouton

// The glyph properties both themed buttons share: an own glyph (a strip of NumGlyphs images side by
// side) and its placement.
class TBoutonAGlyphe
{
public:
    virtual ~TBoutonAGlyphe() = default;

    const QImage &Glyph() const { return FGlyph; }
    void SetGlyph(const QImage &Valeur);
    int NumGlyphs() const { return FNumGlyphs; }
    // 1 to 4 images.
    void SetNumGlyphs(int Valeur);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Valeur);
    // -1 centres glyph and caption together.
    int Margin() const { return FMargin; }
    void SetMargin(int Valeur);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Valeur);

protected:
    // Called after a property changed, so the button repaints.
    virtual void GlypheModifie() = 0;

private:
    QImage FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
};
