/*
 * Shows a vertical column of buttons bound to actions, of which one can be current. AjouterItem
 * fills the list, then Loaded saves each item under its first ID; from then on SynchroniserItems,
 * run at each paint, removes the items whose action is hidden and puts them back in their saved
 * order. Mouse handlers turn positions into row indexes, and a completed click selects the row,
 * triggers its action and then calls OnButtonClicked. Items must therefore be added before Loaded
 * to follow their action's visibility.
 */
#include "ui/menus/QELMenuSelecteur.h"

#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/menus/ActionQELBouton.h"
#include "ui/menus/QELMenuUtil.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An action with this tag keeps its caption where the group style would move it.
constexpr int kTagSansDecalage = 9;

} // namespace

// FID is the ID of the item now in the list and changes each time the button comes back, while the
// key in ItemsSauvegardes stays the first ID and gives the order.
TBoutonSelecteur::TBoutonSelecteur(const TGrpButtonItem &Bouton, QAction *Action, int ID)
    : FBouton(Bouton)
    , FAction(Action)
    , FID(ID)
{}

TQELMenuSelecteur::TQELMenuSelecteur(QWidget *Parent)
    : QWidget(Parent)
{
    QFont police = font();
    police.setPointSize(7);
    setFont(police);
    FButtonOptions = {gboFullSize, gboGroupStyle, gboShowCaptions};
    setFixedWidth(72);
    // Needed for the hover effect: without tracking, moves arrive only while a button is held.
    setMouseTracking(true);
    qApp->installEventFilter(this);
}

TQELMenuSelecteur::~TQELMenuSelecteur() = default;

// A change of visibility arrives here as well; the repaint it asks for is what runs
// SynchroniserItems.
void TQELMenuSelecteur::ActionModifiee()
{
    update();
}

// An empty caption is taken from the action's text and a negative image index from the action when
// it is a TActionQELBouton. The returned reference points into FItems, which SynchroniserItems
// inserts into, erases from and sorts, so it must not be kept.
TGrpButtonItem &TQELMenuSelecteur::AjouterItem(QAction *Action, const QString &Caption, int ImageIndex)
{
    TGrpButtonItem item;
    item.Action = Action;
    item.Caption = Caption.isEmpty() && Action ? Action->text() : Caption;
    const auto *actionQel = qobject_cast<const TActionQELBouton *>(Action);
    item.ImageIndex = ImageIndex < 0 && actionQel ? actionQel->ImageIndex() : ImageIndex;
    item.ID = FProchainID++;
    FItems.push_back(item);
    if (Action)
        // A member function: Qt refuses a unique connection to a lambda, and the selector would not
        // follow the action's caption or state.
        connect(Action, &QAction::changed, this, &TQELMenuSelecteur::ActionModifiee, Qt::UniqueConnection);
    update();
    return FItems.back();
}

void TQELMenuSelecteur::SetItemIndex(int Valeur)
{
    // Any index outside the list means no current button. Neither the action nor OnButtonClicked
    // is called from here.
    FItemIndex = Valeur >= 0 && Valeur < Count() ? Valeur : -1;
    update();
}

void TQELMenuSelecteur::SetButtonHeight(int Valeur)
{
    FButtonHeight = qMax(1, Valeur);
    update();
}

void TQELMenuSelecteur::SetButtonWidth(int Valeur)
{
    FButtonWidth = qMax(1, Valeur);
    update();
}

void TQELMenuSelecteur::SetButtonOptions(TGrpButtonOptions Valeur)
{
    FButtonOptions = Valeur;
    update();
}

void TQELMenuSelecteur::SetImages(TSVGIconImageCollection *Valeur, QSize Taille)
{
    FImages = Valeur;
    FTailleImages = Taille;
    update();
}

bool TQELMenuSelecteur::Acrylic() const
{
    return FAcrylic && QELUtilsStyle::EstParentAcrylic(this);
}

void TQELMenuSelecteur::SetAcrylic(bool Valeur)
{
    FAcrylic = Valeur;
    update();
}

void TQELMenuSelecteur::SetAutoSize(bool Valeur)
{
    FAutoSize = Valeur;
    if (Valeur) {
        SynchroniserItems();
        update();
    }
}

// Saves the full list before any hidden action is taken out of it. FCharge then lets palette
// changes restyle the selector.
void TQELMenuSelecteur::Loaded()
{
    FCharge = true;
    for (const TGrpButtonItem &item : FItems)
        ItemsSauvegardes[item.ID] = std::make_unique<TBoutonSelecteur>(item, item.Action, item.ID);
    AppliquerStyleMenu();
}

void TQELMenuSelecteur::AppliquerStyleMenu()
{
    FStyleEnAttente = false;
    const TStyleVisuel *menu = TQELMenuUtil::StyleMenu();
    FStyleName = menu ? menu->Nom : QString();
    setPalette(menu ? menu->Palette : QPalette());
    update();
}

int TQELMenuSelecteur::IndexParID(int ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[i].ID == ID)
            return i;
    return -1;
}

// Translates an item's present ID into its saved key, its rank in the original order; -1 for an
// item that was not saved.
int TQELMenuSelecteur::CleParID(int ID) const
{
    int cle = -1;
    for (const auto &[cleSauvee, bouton] : ItemsSauvegardes)
        if (bouton->FID == ID)
            cle = cleSauvee;
    return cle;
}

// With items 0, 1, 2, hiding the action of 1 leaves 0, 2. Showing it again inserts a new item with
// ID 3 at min(1, 2) = 1, and the saved key 1 now points to ID 3, so sorting by key gives 0, 3, 2.
void TQELMenuSelecteur::SynchroniserItems()
{
    bool modifie = false;
    // The current item follows its button.
    const int idCourant = FItemIndex >= 0 && FItemIndex < Count() ? FItems[FItemIndex].ID : -1;
    for (const auto &[cle, sauve] : ItemsSauvegardes) {
        // A button without an action has no visibility to follow and stays in the list.
        if (!sauve->FAction)
            continue;
        const int index = IndexParID(sauve->FID);
        if (sauve->FAction->isVisible() && index < 0) {
            TGrpButtonItem item = sauve->FBouton;
            item.ID = FProchainID++;
            item.Action = sauve->FAction;
            item.Caption = sauve->FBouton.Caption;
            // The saved key can exceed the length of a list shortened by hidden items, so it is
            // capped; the sort below settles the final place.
            const int position = std::min(cle, Count());
            FItems.insert(FItems.begin() + position, item);
            sauve->FID = item.ID;
            modifie = true;
        } else if (!sauve->FAction->isVisible() && index >= 0) {
            FItems.erase(FItems.begin() + index);
            modifie = true;
        }
    }
    if (modifie) {
        std::stable_sort(FItems.begin(), FItems.end(),
                         [this](const TGrpButtonItem &a, const TGrpButtonItem &b) {
                             return CleParID(a.ID) < CleParID(b.ID);
                         });
        // If the current button was hidden its ID is gone, so no button is current, and it does
        // not become current again on return because its ID is new.
        FItemIndex = IndexParID(idCourant);
        // These indexes may now point to other rows. Clearing them also drops a press in progress,
        // so its release triggers nothing.
        FHotIndex = FDownIndex = -1;
    }
    if (FAutoSize && Count() * FButtonHeight != 0) {
        // Four buttons of 40 give 162. The size is changed only when it differs, because this runs
        // during painting and a resize asks for another paint; an empty list keeps its height.
        const int hauteur = Count() * FButtonHeight + 2;
        if (height() != hauteur)
            resize(width(), hauteur);
    }
}

QRect TQELMenuSelecteur::RectangleBouton(int Ligne) const
{
    const int largeur = FButtonOptions.Contains(gboFullSize) ? width() : FButtonWidth;
    return {0, Ligne * FButtonHeight, largeur, FButtonHeight};
}

int TQELMenuSelecteur::IndexEn(const QPoint &Point) const
{
    for (int i = 0; i < Count(); ++i)
        if (RectangleBouton(i).contains(Point))
            return i;
    return -1;
}

void TQELMenuSelecteur::paintEvent(QPaintEvent *)
{
    // Synchronising can resize the widget while it is being painted, so a nested paint is refused.
    if (PaintEnCours)
        return;
    PaintEnCours = true;
    SynchroniserItems();
    QPainter peintre(this);
    const QPalette pal = palette();
    const bool acrylic = Acrylic();
    QColor fond = pal.color(QPalette::Window);
    if (acrylic)
        fond = Couleurs::VersQColor(QELUtilsTheme::ObtenirCouleurPourAcrylic(Couleurs::DepuisQColor(fond)));
    peintre.fillRect(rect(), fond);
    // Only rows that fit entirely are drawn: a height of 100 with buttons of 40 shows two. Counted
    // after the synchronisation, since the number of items may have changed.
    const int lignes = std::min(FButtonHeight > 0 ? height() / FButtonHeight : 0, Count());
    for (int i = 0; i < lignes; ++i)
        DrawButton(i, peintre, RectangleBouton(i), i == FHotIndex, i == FItemIndex, i == FDownIndex);
    PaintEnCours = false;
}

void TQELMenuSelecteur::DrawButton(int Index, QPainter &Canvas, const QRect &Rect, bool Hot, bool Selected,
                                   bool Down)
{
    using namespace TQELMenuUtil;
    const TGrpButtonItem &item = FItems.at(Index);
    const QPalette pal = palette();
    const bool acrylic = Acrylic();
    QColor texte = pal.color(QPalette::WindowText);
    const QRect r = Rect.adjusted(1, 1, -1, -1);
    if (!acrylic) {
        if (Selected || Down) {
            Canvas.fillRect(r, pal.color(QPalette::Highlight));
            texte = pal.color(QPalette::HighlightedText);
        } else if (Hot) {
            Canvas.fillRect(r, CouleurElement(pal, eeSurvole));
        }
    } else if (Selected || Down) {
        // On a translucent background the current button gets an accent bar at its left edge
        // instead of a filled row, and its text colour is unchanged.
        Canvas.setPen(QPen(pal.color(QPalette::Highlight), 4));
        Canvas.drawLine(r.left() + 2, r.top(), r.left() + 2, r.bottom());
    }

    const bool legendes = FButtonOptions.Contains(gboShowCaptions);
    int hautTexte = r.top();
    if (FImages && item.ImageIndex >= 0 && item.ImageIndex < FImages->Count()) {
        const QImage image = FImages->Image(item.ImageIndex, FTailleImages.width(), FTailleImages.height());
        int gauche = (FButtonWidth - FTailleImages.width()) / 2 + r.left();
        int haut = (FButtonHeight - FTailleImages.height()) / 2 + r.top();
        // Makes room for the caption. With a 7 point font, a height of 48 and an image of 32, the
        // first row's image moves from 9 to 9 - (3 + 4) = 2, and the caption starts at 2 + 32 + 2
        // = 36. It never goes above the row.
        if (legendes && !item.Caption.isEmpty())
            haut = qMax(haut - (font().pointSize() / 2 + 4), r.top());
        if (Down) {
            ++gauche;
            ++haut;
        }
        Canvas.drawImage(QPoint(gauche, haut), image);
        hautTexte = haut + FTailleImages.height() + 2;
    }

    if (legendes && !item.Caption.isEmpty()) {
        QFont police = font();
        police.setBold(!acrylic && (Selected || Down));
        Canvas.setFont(police);
        const QFontMetrics metriques(police);
        int gauche = (FButtonWidth - metriques.horizontalAdvance(item.Caption)) / 2;
        const auto *action = qobject_cast<const TActionQELBouton *>(item.Action.data());
        // In a button 72 wide, a caption of 60 starts at 6, within the limit of 9, and is moved to
        // 14; the 57 pixels left then shorten it with an ellipsis. With the special tag it stays
        // at 6 and fits in 65. A caption of 40 starts at 16 and does not move.
        if (FButtonOptions.Contains(gboGroupStyle) && gauche <= r.left() + 8 &&
            !(action && action->Tag() == kTagSansDecalage))
            gauche += 8;
        QRect zone(gauche, hautTexte, r.right() - gauche + 1, r.bottom() - 1 - hautTexte + 1);
        Canvas.setPen(texte);
        if (acrylic) {
            // Takes back the 8 pixels at the left; the caption is then centred in the zone and not
            // shortened.
            zone.setLeft(zone.left() - 8);
            Canvas.drawText(zone, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, item.Caption);
        } else {
            Canvas.drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                            metriques.elidedText(item.Caption, Qt::ElideRight, zone.width()));
        }
    }
}

bool TQELMenuSelecteur::event(QEvent *Event)
{
    // The help text depends on the row under the mouse, so the request is answered here and not by
    // the widget's single tooltip.
    if (Event->type() == QEvent::ToolTip) {
        auto *aide = static_cast<QHelpEvent *>(Event);
        const int index = IndexEn(aide->pos());
        const QAction *action = index >= 0 ? FItems[size_t(index)].Action.data() : nullptr;
        if (action && !action->toolTip().isEmpty())
            QToolTip::showText(aide->globalPos(), action->toolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(Event);
}

void TQELMenuSelecteur::mouseMoveEvent(QMouseEvent *Event)
{
    const int index = IndexEn(Event->position().toPoint());
    if (index != FHotIndex) {
        FHotIndex = index;
        update();
    }
    setCursor(index >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(Event);
}

void TQELMenuSelecteur::mousePressEvent(QMouseEvent *Event)
{
    const int index = Event->button() == Qt::LeftButton ? IndexEn(Event->position().toPoint()) : -1;
    if (index < 0) {
        QWidget::mousePressEvent(Event);
        return;
    }
    // A press only marks the button; selection and action wait for the release.
    FDownIndex = index;
    update();
}

void TQELMenuSelecteur::mouseReleaseEvent(QMouseEvent *Event)
{
    // The mark is cleared before anything else, so a release outside the button cancels the click
    // and leaves no row drawn as pressed.
    const int appuye = FDownIndex;
    FDownIndex = -1;
    update();
    // The click counts when the button pressed is still under the mouse.
    if (Event->button() != Qt::LeftButton || appuye < 0 || IndexEn(Event->position().toPoint()) != appuye) {
        QWidget::mouseReleaseEvent(Event);
        return;
    }
    // The button becomes current before its action runs, so code started by the action already
    // sees the new ItemIndex; OnButtonClicked comes last.
    SetItemIndex(appuye);
    if (QAction *action = FItems[appuye].Action)
        action->trigger();
    if (OnButtonClicked)
        OnButtonClicked(appuye);
}

void TQELMenuSelecteur::leaveEvent(QEvent *Event)
{
    FHotIndex = -1;
    QWidget::leaveEvent(Event);
    repaint();
}

bool TQELMenuSelecteur::eventFilter(QObject *Objet, QEvent *Event)
{
    // The application announces each new palette to itself; the style manager names the new style
    // after it has changed the palette, so the menu style is looked up once it has.
    if (Objet == qApp && Event->type() == QEvent::ApplicationPaletteChange && !FStyleEnAttente && FCharge) {
        FStyleEnAttente = true;
        QMetaObject::invokeMethod(this, &TQELMenuSelecteur::AppliquerStyleMenu, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(Objet, Event);
}
