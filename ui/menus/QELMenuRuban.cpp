/*
 * Draws and runs a tabbed command ribbon that is either fixed in its window or floating, where
 * only the tab strip keeps its place. BasculerEtat is the centre: tab presses, double clicks, the
 * pin picture and outside clicks end there, and it swaps the ribbon with a placeholder widget,
 * FOverlayPadding, in the window's layout or by hand when there is none. An event filter on the
 * application reports outside presses, palette changes and resizes. Page changes and resizes lead
 * to CalculerDisposition, which compares the groups' total width with the ribbon's and either fits
 * the page container or lets the arrows scroll it.
 */
#include "ui/menus/QELMenuRuban.h"

#include "base/Exception.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/menus/QELMenuBouton.h"
#include "ui/menus/QELMenuConteneur.h"
#include "ui/menus/QELMenuUtil.h"

#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const QString kCleFenetres = u"Software\\VIMEL-TURSK\\Global\\Fenetres\\FormMenuCompta"_s;
const QString kValeurFlottant = u"MenuFlottant"_s;
// The content of a page too wide for the ribbon is laid out on this width and scrolled.
constexpr int kLargeurDefilement = 2500;

} // namespace

// ---------------------------------------------------------------------------------------------------

TVirtualImage::TVirtualImage(QWidget *Parent)
    : QWidget(Parent)
{
    setCursor(Qt::PointingHandCursor);
}

void TVirtualImage::SetImageIndex(int Valeur)
{
    FImageIndex = Valeur;
    update();
}

void TVirtualImage::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    DataModuleTheme()->SVGIconImageCollection().Dessiner(peintre, rect(), FImageIndex);
}

// The base handler is not called, so the event stays accepted and does not travel up to the
// ribbon. Otherwise a click on the pin would first toggle to floating and then reach
// SourisAppuyee, which would open the ribbon just closed.
void TVirtualImage::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------------

TQELMenuOnglets::TQELMenuOnglets(TQELMenuRuban *Ruban)
    : QTabBar(Ruban)
    , FRuban(Ruban)
{
    setDrawBase(false);
    setExpanding(false);
    setMouseTracking(true);
}

// Repaints only when the mouse crosses into another tab; tabAt gives -1 beside the tabs, which
// clears the hover. This relies on the mouse tracking set in the constructor, without which moves
// arrive only while a button is held.
void TQELMenuOnglets::mouseMoveEvent(QMouseEvent *Event)
{
    const int onglet = tabAt(Event->position().toPoint());
    if (onglet != FOngletSurvole) {
        FOngletSurvole = onglet;
        update();
    }
    QTabBar::mouseMoveEvent(Event);
}

void TQELMenuOnglets::leaveEvent(QEvent *Event)
{
    FOngletSurvole = -1;
    update();
    QTabBar::leaveEvent(Event);
}

void TQELMenuOnglets::paintEvent(QPaintEvent *Event)
{
    using namespace TQELMenuUtil;
    if (!StyleMenu()) {
        QTabBar::paintEvent(Event);
        return;
    }
    const QPalette palette = PaletteMenu();
    const bool acrylic = FRuban->Acrylic();
    QPainter peintre(this);
    auto dessinerOnglet = [&](int Index) {
        QRect r = tabRect(Index);
        // A negative left edge means the tab is scrolled out at the left of the strip, so it is
        // skipped.
        if (r.left() < 0)
            return;
        const bool choisi = Index == currentIndex();
        if (choisi)
            r.adjust(0, -2, 0, 2);
        const bool survole = !choisi && Index == FOngletSurvole;
        if (!acrylic) {
            if (choisi) {
                peintre.fillRect(r, CouleurPanneau(palette));
                peintre.setPen(CouleurBordure(palette));
                // The outline has no bottom line, so the current tab runs into the panel below it,
                // which is filled with the same panel colour.
                peintre.drawPolyline(QPolygon{r.bottomLeft(), r.topLeft(), r.topRight(), r.bottomRight()});
                // The current tab is underlined with the accent, as in the floating ribbon.
                peintre.fillRect(QRect(r.left() + 6, r.bottom() - 3, r.width() - 12, 3),
                                 palette.color(QPalette::Active, QPalette::Highlight));
            } else if (survole) {
                peintre.fillRect(r, CouleurElement(palette, eeSurvole));
            }
        } else if (choisi) {
            peintre.setPen(QPen(palette.color(QPalette::Active, QPalette::Highlight), 3));
            const int y = r.height() - 3;
            peintre.drawLine(r.left(), y, r.right(), y);
        }
        QFont police = font();
        police.setBold(choisi);
        peintre.setFont(police);
        peintre.setPen(palette.color(QPalette::Active, QPalette::WindowText));
        QRect rectTexte = r;
        // For a tab starting at 0, the enlargement above puts the current one at -2, so -2 - 3 and
        // 0 - 5 both give -5: the captions of current and other tabs share the same top limit.
        // Starting above the tab shifts the centred text upwards.
        rectTexte.setTop(r.top() - (choisi ? 3 : 5));
        if (!tabIcon(Index).isNull()) {
            const QSize taille = iconSize();
            const QRect zone(r.left() + 6, r.top() + (r.height() - taille.height()) / 2, taille.width(),
                             taille.height());
            tabIcon(Index).paint(&peintre, zone, Qt::AlignCenter,
                                 isTabEnabled(Index) ? QIcon::Normal : QIcon::Disabled);
            rectTexte.setLeft(zone.right() + 4);
        }
        const QString texte = acrylic ? tabText(Index).trimmed() : tabText(Index);
        peintre.drawText(
            rectTexte, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip, texte);
    };
    // The current tab is drawn last so that its enlarged rectangle and border lie over its
    // neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != currentIndex())
            dessinerOnglet(i);
    if (currentIndex() >= 0)
        dessinerOnglet(currentIndex());
}

void TQELMenuOnglets::mousePressEvent(QMouseEvent *Event)
{
    // The base class selects the tab first, so the page has already changed when the ribbon opens
    // over the content.
    QTabBar::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        FRuban->SourisAppuyee();
}

void TQELMenuOnglets::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        FRuban->DoubleClic();
}

// ---------------------------------------------------------------------------------------------------

TQELMenuRuban::TQELMenuRuban(QWidget *Parent)
    : QTabWidget(Parent)
{
    // Qt requires the tab bar to be replaced before any page is added.
    setTabBar(new TQELMenuOnglets(this));
    setDocumentMode(true);
    // Created without a parent: BasculerEtat gives it one when the ribbon first floats, and until
    // then the destructor has to delete it directly.
    FOverlayPadding = new QWidget();
    FOverlayPadding->setObjectName(u"OverlayPadding"_s);
    FOverlayPadding->setAutoFillBackground(true);
    FOverlayPadding->setFixedHeight(Echelle(HauteurOnglets));
    FOverlayPadding->installEventFilter(this);
    setFixedHeight(Echelle(HauteurPleine));

    QFont police = font();
    police.setPointSize(10);
    setFont(police);

    FEtatRuban = LireMenuFlottant() ? terFlottant : terFixe;

    FVirtualImage = new TVirtualImage(this);
    FVirtualImage->setObjectName(u"VirtualImage"_s);
    // The pin picture is also read as state by BasculerEtat. Set to ImageFlottant here for a kept
    // floating state, it makes the first press on a tab open the ribbon over the content instead
    // of folding it.
    FVirtualImage->SetImageIndex(FEtatRuban == terFixe ? ImageFixe : ImageFlottant);
    FVirtualImage->OnClick = [this] { BasculerEtat(true); };

    FPanelNavig = new QWidget(this);
    FPanelNavig->setObjectName(u"PanelNavig"_s);
    FPanelNavig->setAutoFillBackground(true);
    FPanelNavig->hide();
    FVirtualImageDecalGauche = new TVirtualImage(FPanelNavig);
    FVirtualImageDecalGauche->SetImageIndex(ImageGauche);
    FVirtualImageDecalGauche->OnClick = [this] { DecalerGauche(); };
    FVirtualImageDecalDroite = new TVirtualImage(FPanelNavig);
    FVirtualImageDecalDroite->SetImageIndex(ImageDroite);
    FVirtualImageDecalDroite->OnClick = [this] { DecalerDroite(); };

    connect(this, &QTabWidget::currentChanged, this, &TQELMenuRuban::PageActiveModifiee);
    // A filter on the application sees the events of other widgets too, which is how a press
    // elsewhere in the program can close the floating ribbon. It runs for every event, so
    // eventFilter must stay cheap.
    qApp->installEventFilter(this);
    AppliquerStyleMenu();
    PlacerImages();
}

// FOverlayPadding is a QPointer and reads null if its parent has already destroyed it, so it is
// not deleted twice.
TQELMenuRuban::~TQELMenuRuban()
{
    // The overlay lives in the parent's layout, not under the ribbon; it may be the ribbon's parent.
    if (FOverlayPadding && !FOverlayPadding->parent())
        delete FOverlayPadding;
    else if (FOverlayPadding)
        FOverlayPadding->deleteLater();
}

int TQELMenuRuban::Echelle(int Valeur) const
{
    return TQELMenuUtil::Echelle(this, Valeur);
}

bool TQELMenuRuban::LAcrylic() const
{
    return FAcrylic && QELUtilsStyle::EstParentAcrylic(this);
}

void TQELMenuRuban::SetAcrylic(bool Valeur)
{
    FAcrylic = Valeur;
    update();
}

// Text that is not an integer counts as fixed, and any integer but zero as floating: "1" gives
// true, "0" and "abc" give false.
bool TQELMenuRuban::LireMenuFlottant()
{
    bool ok = false;
    const int valeur =
        QELRegistre::Lire(HKEY_CURRENT_USER, kCleFenetres, kValeurFlottant).trimmed().toInt(&ok);
    return ok && valeur != 0;
}

void TQELMenuRuban::EcrireMenuFlottant(bool Flottant)
{
    try {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, kCleFenetres, kValeurFlottant, Flottant ? u"1"_s : u"0"_s);
    } catch (const Exception &e) {
        // The ribbon works on; only the next start loses the state.
        QELLog::Ecrire(u"TQELMenuRuban.EcrireMenuFlottant"_s, e.Message());
    }
}

bool TQELMenuRuban::Replacer(QWidget *Ancien, QWidget *Nouveau)
{
    QLayout *disposition = FParentMenu ? FParentMenu->layout() : nullptr;
    if (!disposition || !Ancien || !Nouveau)
        return false;
    // replaceWidget returns the layout item of the replaced widget, or null when Ancien is not in
    // this layout. The caller owns that item, hence the delete below; the widget itself is left
    // alive.
    QLayoutItem *element = disposition->replaceWidget(Ancien, Nouveau);
    if (!element)
        return false;
    delete element;
    return true;
}

// Opening and folding a floating ribbon also come through here, with Basculer false. The floating
// branch folds when the pin does not yet show ImageFlottant (just toggled from fixed), when
// FFermetureFlottant is set, or when there is no parent; otherwise it opens.
void TQELMenuRuban::BasculerEtat(bool Basculer)
{
    // The first parent is remembered because a folded ribbon becomes a child of the overlay, and
    // parentWidget() would then no longer give the window area it belongs to.
    if (!FParentMenu)
        FParentMenu = parentWidget();
    QWidget *parentMenu = FParentMenu;
    // Without a layout nobody places the ribbon or the overlay, so their geometry is set by hand
    // here and kept up to date by eventFilter.
    const bool sansDisposition = parentMenu && !parentMenu->layout();
    const TEtatRuban cible = Basculer ? (FEtatRuban == terFixe ? terFlottant : terFixe) : FEtatRuban;
    const int pleine = Echelle(HauteurPleine);

    if (cible == terFixe) {
        FEtatRuban = terFixe;
        FFlottantOuvert = false;
        // The ribbon must leave the overlay before the overlay is hidden below, or it would be
        // hidden with it. When Replacer finds nothing to swap, setParent is called only if the
        // parent really differs, because it hides the widget.
        if (parentMenu && !Replacer(FOverlayPadding, this) && parentWidget() != parentMenu)
            setParent(parentMenu);
        if (sansDisposition)
            setGeometry(0, 0, parentMenu->width(), pleine);
        setFixedHeight(pleine);
        FOverlayPadding->setFixedHeight(0);
        FOverlayPadding->hide();
        show();
        FVirtualImage->SetImageIndex(ImageFixe);
    } else {
        FEtatRuban = terFlottant;
        const int onglets = Echelle(HauteurOnglets);
        if (parentMenu && !Replacer(this, FOverlayPadding) && FOverlayPadding->parentWidget() != parentMenu)
            FOverlayPadding->setParent(parentMenu);
        if (sansDisposition)
            FOverlayPadding->setGeometry(0, 0, parentMenu->width(), onglets);
        // The overlay fills its own background, so it takes the ribbon's palette to look like part
        // of it.
        FOverlayPadding->setPalette(palette());
        FOverlayPadding->setFixedHeight(onglets);
        FOverlayPadding->lower();
        FOverlayPadding->show();
        if (FVirtualImage->ImageIndex() != ImageFlottant || FFermetureFlottant || !parentMenu) {
            // Closed: only the tab strip shows through the overlay.
            if (parentWidget() != FOverlayPadding)
                setParent(FOverlayPadding);
            // The ribbon keeps its full height, but as a child of the overlay it is clipped to it:
            // at 96 dots per inch 25 of its 125 pixels show, which is the tab strip.
            setGeometry(0, 0, FOverlayPadding->width(), pleine);
            FFlottantOuvert = false;
        } else {
            // Open over the content.
            if (parentWidget() != parentMenu)
                setParent(parentMenu);
            // The position is the overlay's, so the tabs stay where they were. The height given
            // here does not last: setFixedHeight below sets the full one.
            setGeometry(FOverlayPadding->x(), FOverlayPadding->y(), parentMenu->width(), onglets);
            raise();
            FFlottantOuvert = true;
        }
        setFixedHeight(pleine);
        // setParent leaves a widget hidden, so the ribbon has to be shown again after any move
        // between parents.
        show();
        if (FFlottantOuvert)
            raise();
        // Set only now because the test above reads the previous picture to tell a fresh toggle
        // from a press on an already floating ribbon.
        FVirtualImage->SetImageIndex(ImageFlottant);
    }
    // The filter is installed once per parent; it lets eventFilter follow the parent's width.
    if (parentMenu && FParentMenuSurveille != parentMenu) {
        parentMenu->installEventFilter(this);
        FParentMenuSurveille = parentMenu;
    }
    // Written at each call, so opening and closing a floating ribbon write the same value again.
    EcrireMenuFlottant(FEtatRuban == terFlottant);
}

void TQELMenuRuban::SourisAppuyee()
{
    // When floating, this opens a folded ribbon and leaves an open one open; when fixed, only the
    // focus moves.
    if (FEtatRuban == terFlottant) {
        BasculerEtat(false);
        setFixedHeight(Echelle(HauteurPleine));
    }
    setFocus(Qt::MouseFocusReason);
}

void TQELMenuRuban::DoubleClic()
{
    // The first press of a double click has already gone through SourisAppuyee. A floating ribbon
    // therefore opens and then becomes fixed, while a fixed one goes straight to floating and
    // folded.
    BasculerEtat(true);
}

void TQELMenuRuban::mousePressEvent(QMouseEvent *Event)
{
    QTabWidget::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        SourisAppuyee();
}

// The base class is not called because QWidget treats a double click as one more press by default,
// which would call SourisAppuyee as well and open a ribbon just toggled to floating.
void TQELMenuRuban::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton)
        DoubleClic();
}

void TQELMenuRuban::FermerFlottantSurClic(QObject *Objet, QEvent *Event)
{
    // The application filter also sees the press delivered to the native window object, which is
    // no QWidget; it is ignored here and the press is judged when it reaches a widget.
    auto *controle = qobject_cast<QWidget *>(Objet);
    if (!controle || static_cast<QMouseEvent *>(Event)->button() != Qt::LeftButton)
        return;
    // Presses in the ribbons, their groups and buttons, and in pop-up menus leave the ribbon open.
    for (QWidget *w = controle; w; w = w->parentWidget())
        if (qobject_cast<TQELMenuRuban *>(w) || qobject_cast<TQELMenuConteneur *>(w) ||
            qobject_cast<TQELMenuSeparateur *>(w) || qobject_cast<TQELMenuBouton *>(w) ||
            qobject_cast<QMenu *>(w))
            return;
    if (FEtatRuban == terFlottant && height() > Echelle(HauteurOnglets) && FFlottantOuvert) {
        // The flag forces the folding branch of BasculerEtat, whose pin picture and state alone
        // would select the opening one. It must be cleared afterwards, or later tab presses could
        // not open the ribbon.
        FFermetureFlottant = true;
        BasculerEtat(false);
        FFlottantOuvert = false;
        FFermetureFlottant = false;
        FVirtualImage->SetImageIndex(ImageFlottant);
    }
}

TQELMenuConteneurHorizontal *TQELMenuRuban::ConteneurPage() const
{
    QWidget *page = currentWidget();
    if (!page)
        return nullptr;
    // Only the first child widget counts: if it is something other than a horizontal container,
    // the result is null even when a container follows it.
    for (QObject *enfant : page->children())
        if (auto *controle = qobject_cast<QWidget *>(enfant))
            return qobject_cast<TQELMenuConteneurHorizontal *>(controle);
    return nullptr;
}

void TQELMenuRuban::AssurerConteneurPage(QWidget *Page)
{
    // While the form is being built an empty page may still receive its controls, so nothing is
    // created before the first show; showEvent then catches up for the active page.
    if (!Page || FChargement)
        return;
    for (QObject *enfant : Page->children())
        if (enfant->isWidgetType())
            return;
    auto *conteneur = new TQELMenuConteneurHorizontal(Page, FActionManager);
    conteneur->setObjectName(TQELMenuUtil::ObtenirNomConteneurH(indexOf(Page)));
    conteneur->SetAlignement(alClient);
    conteneur->setGeometry(Page->rect());
    // A child created under a page already on screen stays hidden until it is shown explicitly.
    conteneur->show();
}

void TQELMenuRuban::CalculerDisposition()
{
    FWidthBtn = 0;
    TQELMenuConteneurHorizontal *conteneur = ConteneurPage();
    if (!conteneur)
        return;
    for (QObject *enfant : conteneur->children()) {
        auto *groupe = qobject_cast<TQELMenuConteneurHorizontal *>(enfant);
        // A group not shown yet counts unless it was hidden on purpose.
        if (groupe && !(groupe->isHidden() && groupe->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            FWidthBtn += qBound(groupe->minimumWidth(), groupe->sizeHint().width(), groupe->maximumWidth());
    }
    if (width() < FWidthBtn) {
        FPanelNavig->show();
        FPanelNavig->raise();
        // Done only on the change to scrolling, so later resizes keep the distance already
        // scrolled. alCustom also makes PlacerConteneur leave the container alone.
        if (conteneur->Alignement() != alCustom) {
            conteneur->SetAlignement(alCustom);
            conteneur->setGeometry(conteneur->x(), conteneur->y(), kLargeurDefilement,
                                   Echelle(HauteurGroupes));
        }
    } else {
        FPanelNavig->hide();
        // Once everything fits, the container fills the page again, which also returns it to the
        // left edge.
        conteneur->SetAlignement(alClient);
        PlacerConteneur(currentWidget());
    }
}

void TQELMenuRuban::DecalerGauche()
{
    // The container starts at 0 and moves in equal steps, so at an unchanged density it comes back
    // exactly to 0: -190, -95, 0.
    TQELMenuConteneurHorizontal *conteneur = ConteneurPage();
    if (conteneur && conteneur->x() < 0)
        conteneur->move(conteneur->x() + Echelle(PasDecalage), conteneur->y());
}

void TQELMenuRuban::DecalerDroite()
{
    TQELMenuConteneurHorizontal *conteneur = ConteneurPage();
    // Stops while part of the last group is still visible. At 96 dots per inch with groups of 950,
    // the limit is 180 - 950 = -770: a step is still allowed at -760 and leads to -855, where 95
    // pixels of groups remain in view.
    if (conteneur && conteneur->x() > Echelle(LimiteDecalage) - FWidthBtn)
        conteneur->move(conteneur->x() - Echelle(PasDecalage), conteneur->y());
}

void TQELMenuRuban::PageActiveModifiee()
{
    AssurerConteneurPage(currentWidget());
    CalculerDisposition();
}

void TQELMenuRuban::PlacerConteneur(QWidget *Page)
{
    if (!Page)
        return;
    for (QObject *enfant : Page->children()) {
        if (!enfant->isWidgetType())
            continue;
        // Only the first child widget is considered, as in ConteneurPage, and it is resized only
        // while aligned to the page.
        auto *conteneur = qobject_cast<TQELMenuConteneur *>(enfant);
        if (conteneur && conteneur->Alignement() == alClient)
            conteneur->setGeometry(Page->rect());
        return;
    }
}

void TQELMenuRuban::PlacerImages()
{
    const QSize epingle(Echelle(38), Echelle(18));
    // At 96 dots per inch and a width of 1000, the pin starts at 1000 - 38 - 4 = 958 and the arrow
    // panel at 1000 - 8 - 30 = 962, just under the tabs. Both are tied to the right edge, so this
    // must run again after each resize.
    FVirtualImage->setGeometry(width() - epingle.width() - Echelle(4), Echelle(3), epingle.width(),
                               epingle.height());
    FVirtualImage->raise();
    const int haut = Echelle(HauteurOnglets);
    const int largeur = Echelle(30);
    FPanelNavig->setGeometry(width() - Echelle(8) - largeur, haut, largeur,
                             qMax(0, height() - haut - Echelle(16)));
    const int fleche = Echelle(10);
    FVirtualImageDecalGauche->setGeometry(Echelle(4), 0, fleche, FPanelNavig->height());
    FVirtualImageDecalDroite->setGeometry(largeur - Echelle(4) - fleche, 0, fleche, FPanelNavig->height());
}

void TQELMenuRuban::AppliquerStyleMenu()
{
    // Cleared first so that the next palette or style change can queue another call. setPalette
    // does not raise the events that queue this method, so it does not restart itself.
    FStyleEnAttente = false;
    if (TQELMenuUtil::StyleMenu())
        setPalette(TQELMenuUtil::PaletteMenu());
    else
        setPalette(QPalette());
    if (FOverlayPadding)
        FOverlayPadding->setPalette(palette());
    update();
}

void TQELMenuRuban::resizeEvent(QResizeEvent *Event)
{
    QTabWidget::resizeEvent(Event);
    CalculerDisposition();
    if (FEtatRuban == terFixe)
        setFixedHeight(Echelle(HauteurPleine));
    PlacerImages();
}

void TQELMenuRuban::showEvent(QShowEvent *Event)
{
    QTabWidget::showEvent(Event);
    if (FChargement) {
        // Only the first show ends the building phase; the later ones, such as those from
        // BasculerEtat, skip this.
        FChargement = false;
        PageActiveModifiee();
    }
}

void TQELMenuRuban::paintEvent(QPaintEvent *Event)
{
    if (!TQELMenuUtil::StyleMenu()) {
        QTabWidget::paintEvent(Event);
        return;
    }
    QPainter peintre(this);
    const QColor panneau = TQELMenuUtil::CouleurPanneau(TQELMenuUtil::PaletteMenu());
    // An open floating ribbon lies over the window's content, so the translucent drawing is kept
    // for the fixed state and the floating one is filled solid.
    if (FEtatRuban == terFixe && Acrylic())
        QELUtilsTheme::DessinerElementAcrylic(peintre, Couleurs::DepuisQColor(panneau), rect());
    else
        peintre.fillRect(rect(), panneau);
}

void TQELMenuRuban::tabInserted(int Index)
{
    QTabWidget::tabInserted(Index);
    // The ribbon watches each page's size so that a container aligned to the page can follow it.
    if (QWidget *page = widget(Index))
        page->installEventFilter(this);
}

bool TQELMenuRuban::event(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        // The style manager names the new style after it has changed the palette: look once it has.
        if (!FStyleEnAttente) {
            // Several notifications for one change lead to a single queued call.
            FStyleEnAttente = true;
            QMetaObject::invokeMethod(this, &TQELMenuRuban::AppliquerStyleMenu, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QTabWidget::event(Event);
}

bool TQELMenuRuban::eventFilter(QObject *Objet, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ApplicationPaletteChange:
        // The application announces a new palette to itself; the ribbon is not always told.
        if (Objet == qApp && !FStyleEnAttente) {
            FStyleEnAttente = true;
            QMetaObject::invokeMethod(this, &TQELMenuRuban::AppliquerStyleMenu, Qt::QueuedConnection);
        }
        break;
    case QEvent::MouseButtonPress:
        FermerFlottantSurClic(Objet, Event);
        break;
    case QEvent::Resize:
        // A folded ribbon is a child of the overlay, outside any layout, so its width is copied
        // from the overlay.
        if (Objet == FOverlayPadding && parentWidget() == FOverlayPadding)
            resize(FOverlayPadding->width(), height());
        else if (Objet == FParentMenuSurveille) {
            QWidget *parentMenu = FParentMenuSurveille;
            if (!parentMenu->layout()) {
                if (FEtatRuban == terFixe)
                    setGeometry(0, 0, parentMenu->width(), height());
                else
                    FOverlayPadding->setGeometry(0, 0, parentMenu->width(), FOverlayPadding->height());
            }
            // An open ribbon floats outside the layout too, so it follows the parent's width
            // whether or not the parent has a layout.
            if (FEtatRuban == terFlottant && FFlottantOuvert)
                resize(parentMenu->width(), height());
        } else if (auto *page = qobject_cast<QWidget *>(Objet); page && indexOf(page) >= 0) {
            PlacerConteneur(page);
        }
        break;
    default:
        break;
    }
    // The filter only observes: nothing is consumed here, and a press that closes the ribbon still
    // reaches the widget under the mouse.
    return QTabWidget::eventFilter(Objet, Event);
}
