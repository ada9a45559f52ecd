#pragma once

#include "ui/buttons/GlypheBouton.h"

#include <QImage>
#include <QPushButton>

class TSVGIconImageCollection;

// The dialog button that finds its own glyph from its caption ("Annuler" gets the cancel icon) and
// paints itself with the active style. With styles off ("/THEME-") it paints exactly as a
// QPushButton.
class TXPBitBtn : public QPushButton, public TBoutonAGlyphe
{
    Q_OBJECT

public:
    explicit TXPBitBtn(QWidget *Parent = nullptr);
    explicit TXPBitBtn(const QString &Libelle, QWidget *Parent = nullptr);

    // Take the glyph from the caption registry (default true).
    bool ImageAuto() const { return FImageAuto; }
    void SetImageAuto(bool Valeur);
    // A glyph set by code, drawn in place of any other.
    const QImage &CustomGlyph() const { return FCustomGlyph; }
    void SetCustomGlyph(const QImage &Valeur);
    // The image list (not owned) and the index of the button's image in it; images are rendered at
    // TailleImages (16 by 16 unless set).
    TSVGIconImageCollection *Images() const { return FImages; }
    void SetImages(TSVGIconImageCollection *Valeur);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Valeur);
    QSize TailleImages() const { return FTailleImages; }
    void SetTailleImages(QSize Valeur);

    struct TGlypheChoisi
    {
        QImage Image;
        int NbGlyphes = 1;
        // A glyph from the registry or the custom glyph: a tight button narrows its spacing.
        bool Serre = false;
    };
    // The glyph the styled painting draws: the custom glyph, else the registry's glyph of the
    // caption (ImageAuto), else the list's image, else the button's own glyph strip.
    TGlypheChoisi GlypheChoisi() const;
    // Disabled, pressed, under the mouse, else normal.
    TEtatBouton Etat() const;
    // With styles on, room for the glyph beside (or above) the caption, so layouts keep it whole.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

    // The styled painting: the style's button panel for the state, the focus frame, then caption and
    // glyph laid out together.
    void PeindreAvecStyle(QPainter &Peintre);
    // Called after the image list or the image index changed.
    virtual void ListeImagesModifiee() {}
    void GlypheModifie() override;

private:
    bool fHasFocus = false;
    bool fMouseOver = false;
    bool FImageAuto = true;
    QImage FCustomGlyph;
    TSVGIconImageCollection *FImages = nullptr;
    int FImageIndex = -1;
    QSize FTailleImages{16, 16};
};
