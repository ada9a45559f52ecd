/*
 * Paints a tool button over a kept copy of its parent's background. Each styled paint first
 * compares theme and parent with the recorded values, drops the copy if they differ, takes a new
 * one if none is held, then composes the button off screen. A null fBackgroundBuffer is the shared
 * sign that a copy is needed; moving, resizing and some changes of the enabled state set it too.
 * With styles off, painting goes to QToolButton.
 */
#include "ui/buttons/XPSpeedButton.h"

#include "base/theme/DataModuleTheme.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>

TXPSpeedButton::TXPSpeedButton(QWidget *Parent)
    : QToolButton(Parent)
{
    resize(50, 25);
    // Called for what it records, not for its answer: the first paint then compares against real
    // values.
    if (GestionStyles::Enabled())
        ThemeAChange();
}

bool TXPSpeedButton::ThemeAChange()
{
    const TStyleVisuel *style = GestionStyles::StyleActif();
    const QString nom = style ? style->Nom : QString();
    // The key identifies the palette's data rather than comparing colours. Equal colours under
    // another key merely cost a fresh copy.
    const qint64 couleurs = palette().cacheKey();
    const QString taille = font().toString();
    if (nom == fThemeName && couleurs == fColorBuf && taille == fSizeBuf)
        return false;
    fThemeName = nom;
    fColorBuf = couleurs;
    fSizeBuf = taille;
    return true;
}

bool TXPSpeedButton::ParentAChange()
{
    const QWidget *parent = parentWidget();
    // Under a parent that is not a window nothing is compared or recorded, and the answer is
    // false.
    if (!parent || !parent->isWindow() || !GestionStyles::Enabled())
        return false;
    const QColor couleur = parent->palette().color(QPalette::Window);
    if (couleur == fParentColor && parent->width() == fParentWidth && parent->height() == fParentHeight &&
        x() == fParentLeft && y() == fParentTop)
        return false;
    fParentColor = couleur;
    fParentWidth = parent->width();
    fParentHeight = parent->height();
    // Despite their names, fParentLeft and fParentTop hold the button's own position inside the
    // parent, not the window's place on screen.
    fParentLeft = x();
    fParentTop = y();
    return true;
}

TEtatBouton TXPSpeedButton::Etat() const
{
    if (!isEnabled())
        return ebDesactive;
    // A checked button counts as pressed even with the mouse over it, so it keeps its sunken look.
    if (isDown() || isChecked())
        return ebEnfonce;
    if (fMouseOver)
        return ebSurvole;
    return ebNormal;
}

void TXPSpeedButton::paintEvent(QPaintEvent *Event)
{
    if (!GestionStyles::Enabled()) {
        QToolButton::paintEvent(Event);
        return;
    }
    QPainter peintre(this);
    PeindreAvecStyle(peintre);
}

void TXPSpeedButton::PeindreAvecStyle(QPainter &Peintre)
{
    // Both tests run, so that both record what they saw.
    const bool styleChange = ThemeAChange();
    if (ParentAChange() || styleChange)
        fBackgroundBuffer = QPixmap();
    if (fBackgroundBuffer.isNull())
        CopierFond();

    // Painted off screen over the background copy, then put on the button at once.
    QPixmap image(size() * devicePixelRatio());
    // At a ratio of 2, a 50 by 25 button gets 100 by 50 pixels while the drawing below still uses
    // 50 by 25 coordinates.
    image.setDevicePixelRatio(devicePixelRatio());
    image.fill(Qt::transparent);
    {
        // The enclosing block ends this painter before the picture is drawn on the button; a
        // pixmap must not be read while it is being painted.
        QPainter p(&image);
        p.drawPixmap(0, 0, fBackgroundBuffer);
        QStyleOptionButton option;
        option.initFrom(this);
        const TEtatBouton etat = Etat();
        option.state.setFlag(QStyle::State_Sunken, etat == ebEnfonce);
        option.state.setFlag(QStyle::State_Raised, etat != ebEnfonce);
        option.state.setFlag(QStyle::State_MouseOver, etat == ebSurvole);
        option.state.setFlag(QStyle::State_On, isChecked());
        // A flat button shows its panel only under the mouse or pressed, as a tool bar's buttons.
        if (!autoRaise())
            style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, this);
        else if (etat == ebSurvole || etat == ebEnfonce)
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, this);
        // A painter on a pixmap does not start with the button's font, yet the layout below is
        // measured with it.
        p.setFont(font());
        const GlypheBouton::TDisposition disposition = GlypheBouton::Disposer(
            fontMetrics(), rect(), text(), GlypheBouton::TailleImage(Glyph(), NumGlyphs()), Layout(),
            Margin(), Spacing(), false);
        style()->drawItemText(&p, disposition.RectTexte,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(), isEnabled(),
                              disposition.Texte, QPalette::ButtonText);
        GlypheBouton::Dessiner(p, disposition.PosGlyphe, Glyph(), NumGlyphs(), etat);
    }
    Peintre.drawPixmap(0, 0, image);
}

void TXPSpeedButton::CopierFond()
{
    // Drawn into a local picture: rendering a parent not yet shown first sends it and its children
    // their pending move and resize events, which drop the kept copy.
    QPixmap copie(size() * devicePixelRatio());
    copie.setDevicePixelRatio(devicePixelRatio());
    copie.fill(Qt::transparent);
    // The parent alone, without its children: this button must not draw itself into its own copy.
    if (QWidget *parent = parentWidget())
        parent->render(&copie, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    // Without a parent the copy is just transparent, which still counts as held and is not taken
    // again at each paint.
    fBackgroundBuffer = copie;
}

void TXPSpeedButton::moveEvent(QMoveEvent *Event)
{
    // The copy shows what lies under the old place, so it is worthless after a move.
    fBackgroundBuffer = QPixmap();
    QToolButton::moveEvent(Event);
}

void TXPSpeedButton::resizeEvent(QResizeEvent *Event)
{
    fBackgroundBuffer = QPixmap();
    QToolButton::resizeEvent(Event);
}

void TXPSpeedButton::changeEvent(QEvent *Event)
{
    // Only a raised button lying directly on a window drops its copy here; others keep theirs when
    // enabled or disabled.
    if (Event->type() == QEvent::EnabledChange && !autoRaise() && parentWidget() &&
        parentWidget()->isWindow() && GestionStyles::Enabled()) {
        fBackgroundBuffer = QPixmap();
        update();
    }
    QToolButton::changeEvent(Event);
}

void TXPSpeedButton::enterEvent(QEnterEvent *Event)
{
    fMouseOver = true;
    update();
    QToolButton::enterEvent(Event);
}

void TXPSpeedButton::leaveEvent(QEvent *Event)
{
    fMouseOver = false;
    update();
    QToolButton::leaveEvent(Event);
}

void TXPSpeedButton::GlypheModifie()
{
    // No new layout is requested, since this class does not make its size hint depend on the
    // glyph.
    update();
}
