/*
 * Draws and runs a ribbon button that mirrors a QAction and, in split style, also opens a menu.
 * Each change of the action goes through ActionModifiee, which copies its caption, tip, state and
 * visibility. A click reaches Click, which runs the command, opens the menu or does both, using
 * the position mouseReleaseEvent keeps for it. Mouse moves set the hover flags that paintEvent
 * turns into lit zones. sizeHint reserves the room that paintEvent fills with the same offsets, so
 * the two must change together.
 */
#include "ui/menus/QELMenuBouton.h"

#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/buttons/GlypheBouton.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/menus/QELMenuUtil.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// A press this soon after the menu opened is the one that closed it.
constexpr quint32 kDelaiFermetureMenu = 100;
// The caption of a large button starts under its picture.
constexpr int kDecalageTexte = 40;

// The caption on two lines as balanced as its blanks allow: the width of the wider line.
int LargeurDeuxLignes(const QFontMetrics &Metriques, const QString &Texte)
{
    // The full width is the starting value, so a caption without blanks stays on one line. With
    // words of 50, 45 and 35 and blanks of 4, the whole is 138, the first cut gives max(50, 84) =
    // 84 and the second max(99, 35) = 99: the result is 84.
    int meilleure = Metriques.horizontalAdvance(Texte);
    for (int i = 0; i < Texte.size(); ++i)
        if (Texte.at(i) == u' ')
            meilleure = qMin(meilleure, qMax(Metriques.horizontalAdvance(Texte.left(i)),
                                             Metriques.horizontalAdvance(Texte.mid(i + 1))));
    return meilleure;
}

} // namespace

TQELMenuBouton::TQELMenuBouton(QWidget *Parent)
    : QPushButton(Parent)
{
    QFont police = font();
    police.setPointSize(10);
    setFont(police);
    setMouseTracking(true);
    // This signal also covers the keyboard and calls to click(), where no mouse position is
    // stored.
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

void TQELMenuBouton::SetAction(QAction *Valeur)
{
    if (FAction == Valeur)
        return;
    // Without this, the previous action would go on refreshing the button.
    disconnect(FConnexionAction);
    FAction = Valeur;
    if (FAction) {
        FConnexionAction = connect(FAction, &QAction::changed, this, &TQELMenuBouton::ActionModifiee);
        // Binding emits no change notification, so the first copy is made by hand. A null action
        // skips it and leaves the last caption and state in place.
        ActionModifiee();
    }
}

void TQELMenuBouton::ActionModifiee()
{
    if (!FAction)
        return;
    setText(FAction->text());
    setToolTip(FAction->toolTip());
    setEnabled(FAction->isEnabled());
    // A button without parent would become a window of its own if shown.
    if (parentWidget() || !FAction->isVisible())
        setVisible(FAction->isVisible());
    // A new caption can change the size hint, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void TQELMenuBouton::SetActionDeZone(bool Valeur)
{
    FActionDeZone = Valeur;
    update();
}

void TQELMenuBouton::SetPositionFleche(TPositionFleche Valeur)
{
    FPositionFleche = Valeur;
    update();
}

void TQELMenuBouton::SetStyle(TButtonStyle Valeur)
{
    FStyle = Valeur;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetDropDownMenu(QMenu *Valeur)
{
    FDropDownMenu = Valeur;
    update();
}

void TQELMenuBouton::SetWordWrap(bool Valeur)
{
    FWordWrap = Valeur;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetImages(TSVGIconImageCollection *Valeur, QSize Taille)
{
    FImages = Valeur;
    FTailleImages = Taille;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetImageAlignment(TImageAlignment Valeur)
{
    FImageAlignment = Valeur;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetImageMargins(QMargins Valeur)
{
    FImageMargins = Valeur;
    updateGeometry();
    update();
}

void TQELMenuBouton::SetIndexImage(int Valeur)
{
    FIndexImage = Valeur;
    updateGeometry();
    update();
}

QImage TQELMenuBouton::Image() const
{
    QImage image;
    const auto *action = qobject_cast<const TActionQELBouton *>(FAction.data());
    // The action's own index wins when it is zero or more; a plain QAction or an index of -1 falls
    // back on FIndexImage. The list is then tried before the action's icon: -1 with an FIndexImage
    // of 4 draws picture 4, and only without a list or an index does the icon serve.
    const int index = action && action->ImageIndex() >= 0 ? action->ImageIndex() : FIndexImage;
    if (FImages && index >= 0)
        image = FImages->Image(index, FTailleImages.width(), FTailleImages.height());
    else if (FAction && !FAction->icon().isNull())
        image = FAction->icon().pixmap(FTailleImages).toImage();
    if (!image.isNull() && !isEnabled())
        image = GlypheBouton::Griser(image);
    return image;
}

bool TQELMenuBouton::Acrylic() const
{
    // The buttons may sit several containers deep, so the parents are climbed; the nearest ribbon
    // decides.
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto *ruban = qobject_cast<TQELMenuRuban *>(parent))
            return ruban->Acrylic();
    return false;
}

quint32 TQELMenuBouton::Tick()
{
    using namespace std::chrono;
    // Cut to 32 bits, the counter wraps after about 49 days. Unsigned subtraction still gives the
    // right delay: from 4294967290 to 20 is 26 milliseconds. The steady clock ignores changes of
    // the system time.
    return static_cast<quint32>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void TQELMenuBouton::OuvrirMenu(QWidget *Bouton, QMenu *Menu)
{
    // Opens just under the button and returns at once, without waiting for a choice.
    if (Bouton && Menu)
        Menu->popup(Bouton->mapToGlobal(QPoint(0, Bouton->height())));
}

void TQELMenuBouton::ClickNormal()
{
    // A handler set on the button replaces the action's trigger; the two never both run.
    if (OnClick)
        OnClick();
    else if (FAction)
        FAction->trigger();
}

QPoint TQELMenuBouton::PositionSouris() const
{
    // During a mouse release the event's own position is used, as the cursor may have moved since.
    // Otherwise, as for a key press, the cursor's current place decides.
    return FPositionEvenement ? *FPositionEvenement : mapFromGlobal(QCursor::pos());
}

void TQELMenuBouton::Click()
{
    // Without zones, the whole button runs the command and a split button then opens its menu as
    // well.
    if (!FActionDeZone)
        ClickNormal();
    if (FStyle != bsSplitButton || !FDropDownMenu)
        return;
    // With zones, the upper part runs the command and the lower strip opens the menu. This test
    // must stay the opposite of the one in mouseMoveEvent, so that the part lit is the part that
    // acts.
    if (FActionDeZone && PositionSouris().y() <= height() - HauteurZoneBasse) {
        ClickNormal();
        return;
    }
    OuvrirMenu(this, FDropDownMenu);
    // Read by mousePressEvent to recognise a press that comes right after the opening.
    FTickOuvertureMenu = Tick();
}

void TQELMenuBouton::mousePressEvent(QMouseEvent *Event)
{
    // The press that closed the menu must not leave the button holding the mouse.
    if (Event->button() == Qt::LeftButton && FTickOuvertureMenu != 0 &&
        Tick() - FTickOuvertureMenu <= kDelaiFermetureMenu && mouseGrabber() == this)
        releaseMouse();
    QPushButton::mousePressEvent(Event);
}

void TQELMenuBouton::mouseReleaseEvent(QMouseEvent *Event)
{
    // The base class emits clicked during its release handling, so the position must be set before
    // and cleared after; left in place, it would mislead a later keyboard click.
    FPositionEvenement = Event->position().toPoint();
    QPushButton::mouseReleaseEvent(Event);
    FPositionEvenement.reset();
}

void TQELMenuBouton::mouseMoveEvent(QMouseEvent *Event)
{
    // One of the two flags is set after any move; both are false until the first move and after
    // leaving.
    FSurBoutonBas = Event->position().y() > height() - HauteurZoneBasse;
    FSurBoutonHaut = !FSurBoutonBas;
    update();
    QPushButton::mouseMoveEvent(Event);
}

void TQELMenuBouton::enterEvent(QEnterEvent *Event)
{
    FSourisDedans = true;
    update();
    QPushButton::enterEvent(Event);
}

void TQELMenuBouton::leaveEvent(QEvent *Event)
{
    FSourisDedans = false;
    FSurBoutonHaut = FSurBoutonBas = false;
    update();
    QPushButton::leaveEvent(Event);
}

QSize TQELMenuBouton::sizeHint() const
{
    const QFontMetrics metriques(font());
    const QString texte = text();
    const int largeurTexte = metriques.horizontalAdvance(texte);
    const int fleche = FStyle == bsSplitButton ? 12 : 0;
    // Picture on top: with a 32-pixel picture and a wrapped caption of 84, the width is max(48,
    // 96) = 96, and never under 48. The height always counts two text lines, so captions of one
    // and two lines give equal buttons.
    if (FImageAlignment == iaTop) {
        // A large button wraps its caption on two lines under its picture; a small one keeps one line.
        const int largeur = qMax(FTailleImages.width() + 16,
                                 (FWordWrap ? LargeurDeuxLignes(metriques, texte) : largeurTexte) + 12);
        return {qMax(largeur, 48), kDecalageTexte + 2 * metriques.height() + HauteurZoneBasse};
    }
    // Picture at the side: a left margin of 3, a picture of 16 and a caption of 60 give 3 + 16 + 4
    // + 60 + 8 = 91, plus 12 for the arrow of a split button.
    return {FImageMargins.left() + FTailleImages.width() + 4 + largeurTexte + 8 + fleche,
            qMax(FTailleImages.height(), metriques.height()) + 6};
}

void TQELMenuBouton::DessinerFleche(QPainter &Peintre, const QRect &Client, const QColor &Couleur) const
{
    const int l = Client.left(), t = Client.top();
    // These are one past the last column and row, unlike QRect's own right() and bottom(). For a
    // 60 by 90 button the lower arrow has its corners at (26, 80), (34, 80) and (30, 84).
    const int r = l + Client.width(), b = t + Client.height();
    const int w2 = Client.width() / 2, h2 = Client.height() / 2;
    QPolygon triangle;
    if (FPositionFleche == tpfBas)
        triangle << QPoint(l + w2 - 4, b - 10) << QPoint(l + w2 + 4, b - 10) << QPoint(l + w2, b - 6);
    else
        triangle << QPoint(r - 10, t + h2 - 2) << QPoint(r - 2, t + h2 - 2) << QPoint(r - 6, t + h2 + 2);
    Peintre.save();
    Peintre.setRenderHint(QPainter::Antialiasing, false);
    Peintre.setPen(Couleur);
    Peintre.setBrush(Couleur);
    Peintre.drawPolygon(triangle);
    Peintre.restore();
}

void TQELMenuBouton::paintEvent(QPaintEvent *)
{
    using namespace TQELMenuUtil;
    QPainter peintre(this);
    const QPalette palette = PaletteMenu();
    const bool acrylic = Acrylic();
    // Zero in a vertical container, where the caption is centred in its zone; elsewhere it starts
    // at a fixed row under the picture.
    const int decalage = qobject_cast<TQELMenuConteneurVertical *>(parentWidget()) ? 0 : kDecalageTexte;
    const QRect client = rect();

    // The order matters: disabled hides pressed, and pressed hides hovered.
    TEtatElement etat = eeDefaut;
    if (!isEnabled())
        etat = eeDesactive;
    else if (isDown())
        etat = eeEnfonce;
    else if (FSourisDedans)
        etat = eeSurvole;

    auto dessinerElement = [&](const QRect &Zone, TEtatElement Etat) {
        if (acrylic) {
            QELUtilsTheme::DessinerElementAcrylic(
                peintre, Couleurs::DepuisQColor(CouleurElement(palette, Etat)), Zone);
            return;
        }
        peintre.fillRect(Zone, CouleurElement(palette, Etat));
        if (Etat == eeSurvole || Etat == eeEnfonce) {
            peintre.setPen(palette.color(QPalette::Active, QPalette::Highlight));
            peintre.setBrush(Qt::NoBrush);
            // An outline covers one pixel more than its rectangle's size, so it is reduced to stay
            // inside the zone.
            peintre.drawRect(Zone.adjusted(0, 0, -1, -1));
        }
    };

    const bool split = FStyle == bsSplitButton;
    QRect zoneTexte = client;
    if (split) {
        // The two parts are drawn apart only while the mouse is inside and has moved; until then
        // the split button is one plain surface.
        const bool zones = FActionDeZone && FSourisDedans && (FSurBoutonHaut || FSurBoutonBas) && isEnabled();
        if (zones) {
            const TEtatElement actif = isDown() ? eeEnfonce : eeSurvole;
            QRect haut(0, 0, width(), height() - HauteurZoneBasse);
            QRect bas(0, height() - HauteurZoneBasse, width(), HauteurZoneBasse);
            if (FSurBoutonHaut)
                bas.adjust(1, 0, -1, -1);
            else
                haut.adjust(1, 1, -1, 0);
            dessinerElement(haut, FSurBoutonHaut ? actif : eeNormal);
            dessinerElement(bas, FSurBoutonBas ? actif : eeNormal);
            peintre.setPen(Qt::gray);
            // Drawn after both parts, whose fills would otherwise cover it.
            peintre.drawLine(0, height() - HauteurZoneBasse - 1, width(), height() - HauteurZoneBasse - 1);
        } else {
            dessinerElement(client, eeNormal);
        }
        // Keeps the caption out of the lower strip.
        zoneTexte.setBottom(client.bottom() - HauteurZoneBasse);
    } else {
        dessinerElement(client, etat);
    }

    const QImage image = Image();
    if (!image.isNull()) {
        // Measured in logical pixels: a 64-pixel image with a ratio of 2 counts as 32.
        const QSize taille = image.deviceIndependentSize().toSize();
        const QPoint position = FImageAlignment == iaTop
                                    ? QPoint((width() - taille.width()) / 2, FImageMargins.top())
                                    : QPoint(FImageMargins.left(), (height() - taille.height()) / 2);
        peintre.drawImage(position, image);
        if (FImageAlignment == iaLeft)
            zoneTexte.setLeft(FImageMargins.left() + taille.width() + 4);
    }

    const QColor couleurTexte = CouleurTexteElement(palette, etat);
    peintre.setPen(couleurTexte);
    peintre.setFont(font());
    // Beside its icon a caption starts at one left edge, so that a column of small buttons lines up.
    const int drapeaux = (FImageAlignment == iaLeft && !image.isNull() ? Qt::AlignLeft : Qt::AlignHCenter) |
                         Qt::AlignVCenter | Qt::TextShowMnemonic |
                         (FWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    QRect rectTexte = zoneTexte;
    if (decalage > 0) {
        // The box is as high as the measured text, so vertical centring has no effect and each
        // caption starts at the same row, whether it takes one line or two.
        const QRect mesure = peintre.boundingRect(zoneTexte, drapeaux, text());
        rectTexte = QRect(zoneTexte.left(), decalage, zoneTexte.width(), mesure.height());
    }
    peintre.drawText(rectTexte, drapeaux, text());

    // Comes last, so that neither the zones nor the picture cover the arrow.
    if (split)
        DessinerFleche(peintre, client, couleurTexte);
}
