#pragma once

#include "ui/buttons/GlypheBouton.h"

#include <QColor>
#include <QPixmap>
#include <QToolButton>

// The tool-box button of the template designer: painted with the active style over a kept copy of
// what lies under it. With styles off ("/THEME-") it paints exactly as a QToolButton.
class TXPSpeedButton : public QToolButton, public TBoutonAGlyphe
{
    Q_OBJECT

public:
    explicit TXPSpeedButton(QWidget *Parent = nullptr);

    // Whether the active style's name, palette or font differ from the ones last recorded; the new
    // ones are then recorded.
    bool ThemeAChange();
    // With styles on and a window as parent: whether the window's colour or size, or the button's
    // position, differ from the ones last recorded; the new ones are then recorded.
    bool ParentAChange();
    // Disabled, down (pressed or checked), under the mouse, else normal.
    TEtatBouton Etat() const;
    // Whether a copy of the background is kept.
    bool ABackgroundBuffer() const { return !fBackgroundBuffer.isNull(); }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void GlypheModifie() override;

    void PeindreAvecStyle(QPainter &Peintre);

private:
    void CopierFond();

    QPixmap fBackgroundBuffer;
    bool fMouseOver = false;
    QColor fParentColor;
    int fParentLeft = 0;
    int fParentHeight = 0;
    int fParentTop = 0;
    int fParentWidth = 0;
    QString fThemeName;
    qint64 fColorBuf = 0;
    QString fSizeBuf;
};
