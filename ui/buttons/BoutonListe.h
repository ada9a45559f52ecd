#pragma once

#include "ui/buttons/XPBitBtn.h"

#include <QPointer>

class QMenu;

// The drop-down button of the general utilities: a click pops its menu up under it. With the style
// active and an image list, it draws the drop-down arrow of the icon collection as its glyph. The
// right button's context menu is suppressed.
class TCBoutonListe : public TXPBitBtn
{
    Q_OBJECT

public:
    explicit TCBoutonListe(QWidget *Parent = nullptr);

    // The menu shown on click (not owned; forgotten when it is destroyed).
    QMenu *PopupMenu() const;
    void SetPopupMenu(QMenu *Valeur);
    // The menu's place, in screen coordinates: the button's left edge, just under its bottom.
    QPoint PositionMenu() const;

protected:
    // Runs on every click, programmatic ones included: pops the menu up when one is assigned.
    void Click();
    void ListeImagesModifiee() override;

private:
    // The arrow glyph needs the image list, which a button gets after it is built: it is made as soon
    // as the list and the index are set, once.
    void CreerGlyphe();

    QPointer<QMenu> FPopupMenu;
};
