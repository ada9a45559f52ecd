/*
 * Paints a push button's panel through the active style, then places caption and glyph together
 * itself. The setters store a value and go through GlypheModifie, which asks for a new layout and
 * a repaint. GlypheChoisi picks the image afresh each time it is called, and both sizeHint and
 * PeindreAvecStyle use it, so the room reserved matches what is drawn. The focus and mouse
 * handlers keep two flags that Etat and the painting read. With styles off, size and painting are
 * left to QPushButton.
 */
#include "ui/buttons/XPBitBtn.h"

#include "base/theme/DataModuleTheme.h"
#include "base/theme/ReferentielImage.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

TXPBitBtn::TXPBitBtn(QWidget *Parent)
    : QPushButton(Parent)
{}

TXPBitBtn::TXPBitBtn(const QString &Libelle, QWidget *Parent)
    : QPushButton(Libelle, Parent)
{}

void TXPBitBtn::SetImageAuto(bool Valeur)
{
    if (Valeur != FImageAuto) {
        FImageAuto = Valeur;
        GlypheModifie();
    }
}

// Takes any image without comparing it to the old one. A null image hands the choice back to the
// other sources in GlypheChoisi.
void TXPBitBtn::SetCustomGlyph(const QImage &Valeur)
{
    FCustomGlyph = Valeur;
    GlypheModifie();
}

void TXPBitBtn::SetImages(TSVGIconImageCollection *Valeur)
{
    if (Valeur != FImages) {
        FImages = Valeur;
        // The hook runs once the new list is stored and before the repaint is requested, so an
        // override already sees the new list.
        ListeImagesModifiee();
        GlypheModifie();
    }
}

void TXPBitBtn::SetImageIndex(int Valeur)
{
    if (Valeur != FImageIndex) {
        FImageIndex = Valeur;
        ListeImagesModifiee();
        GlypheModifie();
    }
}

void TXPBitBtn::SetTailleImages(QSize Valeur)
{
    if (Valeur != FTailleImages) {
        FTailleImages = Valeur;
        GlypheModifie();
    }
}

TXPBitBtn::TGlypheChoisi TXPBitBtn::GlypheChoisi() const
{
    if (!FCustomGlyph.isNull())
        return {FCustomGlyph, 1, true};
    // Looked up by the current caption on each call, so a new caption may bring a new glyph. A
    // caption the registry does not know falls through to the list.
    if (FImageAuto)
        if (const QImage *image = ReferentielImage().TrouverImage(text()))
            return {*image, 1, true};
    if (FImages && FImageIndex >= 0) {
        QImage image = FImages->Image(FImageIndex, FTailleImages.width(), FTailleImages.height());
        if (!image.isNull())
            return {image, 1, false};
    }
    return {Glyph(), NumGlyphs(), false};
}

TEtatBouton TXPBitBtn::Etat() const
{
    // The order settles overlaps: a disabled button under the mouse is disabled, and a pressed one
    // is never shown as merely hovered.
    if (!isEnabled())
        return ebDesactive;
    if (isDown())
        return ebEnfonce;
    if (fMouseOver)
        return ebSurvole;
    return ebNormal;
}

QSize TXPBitBtn::sizeHint() const
{
    QSize taille = QPushButton::sizeHint();
    if (!GestionStyles::Enabled())
        return taille;
    const TGlypheChoisi glyphe = GlypheChoisi();
    const QSize image = GlypheBouton::TailleImage(glyphe.Image, glyphe.NbGlyphes);
    if (image.isEmpty())
        return taille;
    // With a base size of 80 by 24, a 16 by 16 glyph and a spacing of 4, a glyph at the side gives
    // 100 by 24 and one above or below gives 80 by 44.
    const int ecart = text().isEmpty() ? 0 : Spacing();
    if (Layout() == blGlyphLeft || Layout() == blGlyphRight)
        return {taille.width() + image.width() + ecart, qMax(taille.height(), image.height() + 8)};
    return {qMax(taille.width(), image.width() + 8), taille.height() + image.height() + ecart};
}

void TXPBitBtn::paintEvent(QPaintEvent *Event)
{
    if (!GestionStyles::Enabled()) {
        QPushButton::paintEvent(Event);
        return;
    }
    QPainter peintre(this);
    PeindreAvecStyle(peintre);
}

void TXPBitBtn::PeindreAvecStyle(QPainter &Peintre)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.state.setFlag(QStyle::State_MouseOver, fMouseOver && isEnabled());
    option.state.setFlag(QStyle::State_HasFocus, fHasFocus);
    // Emptied so that the style supplies the panel alone; caption and glyph are drawn further down
    // from one common layout.
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &Peintre, this);
    if (fHasFocus) {
        QStyleOptionFocusRect cadre;
        cadre.QStyleOption::operator=(option);
        cadre.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &cadre, &Peintre, this);
    }

    // Caption and glyph are both laid out in this rectangle, so shifting it moves them together
    // when the button is pressed.
    QRect client = rect();
    if (isDown())
        client.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                         style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const TGlypheChoisi glyphe = GlypheChoisi();
    const GlypheBouton::TDisposition disposition = GlypheBouton::Disposer(
        fontMetrics(), client, text(), GlypheBouton::TailleImage(glyphe.Image, glyphe.NbGlyphes), Layout(),
        Margin(), Spacing(), glyphe.Serre);
    style()->drawItemText(&Peintre, disposition.RectTexte,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                          disposition.Texte, QPalette::ButtonText);
    GlypheBouton::Dessiner(Peintre, disposition.PosGlyphe, glyphe.Image, glyphe.NbGlyphes, Etat());
}

void TXPBitBtn::focusInEvent(QFocusEvent *Event)
{
    fHasFocus = true;
    QPushButton::focusInEvent(Event);
}

void TXPBitBtn::focusOutEvent(QFocusEvent *Event)
{
    fHasFocus = false;
    QPushButton::focusOutEvent(Event);
}

void TXPBitBtn::enterEvent(QEnterEvent *Event)
{
    fMouseOver = true;
    if (GestionStyles::Enabled())
        update();
    QPushButton::enterEvent(Event);
}

void TXPBitBtn::leaveEvent(QEvent *Event)
{
    fMouseOver = false;
    if (GestionStyles::Enabled())
        update();
    QPushButton::leaveEvent(Event);
}

void TXPBitBtn::GlypheModifie()
{
    // sizeHint depends on the glyph, so a repaint alone would leave the layout with the old size.
    updateGeometry();
    update();
}
