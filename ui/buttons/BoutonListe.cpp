#include "ui/buttons/BoutonListe.h"

#include "base/theme/DataModuleTheme.h"

#include <QMenu>

namespace {

// The drop-down arrow is drawn small.
constexpr int TailleFleche = 12;

} // namespace

TCBoutonListe::TCBoutonListe(QWidget *Parent)
    : TXPBitBtn(Parent)
{
    // The event is taken here, so that neither the button nor its parent opens a context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Connected first: the menu pops up before the other receivers of the click run; it is not
    // modal, so they may still fill it.
    connect(this, &QAbstractButton::clicked, this, &TCBoutonListe::Click);
    CreerGlyphe();
}

QMenu *TCBoutonListe::PopupMenu() const
{
    return FPopupMenu;
}

void TCBoutonListe::SetPopupMenu(QMenu *Valeur)
{
    FPopupMenu = Valeur;
}

QPoint TCBoutonListe::PositionMenu() const
{
    return mapToGlobal(QPoint(0, height()));
}

void TCBoutonListe::Click()
{
    if (FPopupMenu)
        FPopupMenu->popup(PositionMenu());
}

void TCBoutonListe::ListeImagesModifiee()
{
    CreerGlyphe();
}

void TCBoutonListe::CreerGlyphe()
{
    if (!CustomGlyph().isNull() || !Images() || ImageIndex() < 0 || !DataModuleTheme()->GetEstThemeActif())
        return;
    SetCustomGlyph(
        DataModuleTheme()->SVGIconImageCollection().Image(IndexImageFlecheListe, TailleFleche, TailleFleche));
}
