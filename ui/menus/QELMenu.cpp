/*
 * Replaces a window's frame with a painted bar and does by hand what the frame did: title,
 * minimise, maximise, close, moving and resizing. The constructor builds the bar inside the
 * window, then watches both through eventFilter, which puts the bar back in place, repaints it,
 * queues AppliquerStyleMenu or hands the mouse to GererSouris. An owner that is not a window
 * leaves FForm null, and the methods that need the window test it first. The pointers to widgets
 * and to the user menu are guarded, since those objects can be destroyed before this one.
 */
#include "ui/menus/QELMenu.h"

#include "base/theme/DataModuleTheme.h"
#include "ui/menus/QELMenuPopUpUtilisateur.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Width of the resizing strip inside each edge. In a window 100 pixels wide, columns 0 to 5 count
// as left and 94 to 99 as right.
constexpr int kZone = 6;

// The bar itself: the title colour and the centred title; the logo and the buttons are its children.
class TBarreTitre : public QWidget
{
public:
    TBarreTitre(TQELMenu *Menu, QWidget *Parent)
        : QWidget(Parent)
        , FMenu(Menu)
    {
        setObjectName(u"BarreTitre"_s);
        // Moves must arrive with no button held, or the cursor could not change over the resizing
        // edges.
        setMouseTracking(true);
        QFont police = font();
        police.setPointSizeF(11);
        police.setBold(true);
        setFont(police);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter peintre(this);
        peintre.fillRect(rect(), Couleurs::VersQColor(CouleurTitreMenu()));
        // The bar belongs to the window, not to the menu object, so it can outlive it; then only
        // the colour is painted.
        if (!FMenu)
            return;
        // Centred on the whole bar, kept clear of the logo and the buttons on either side.
        int marge = 0;
        for (const QWidget *enfant : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!enfant->isVisible())
                continue;
            const QRect g = enfant->geometry();
            // The wider side counts for both sides, which keeps the title centred. On an 800-pixel
            // bar with a logo ending at column 37 and the first button at 680, the margin is
            // max(38, 120) = 120 and the title gets columns 128 to 671.
            marge = qMax(marge, g.center().x() < width() / 2 ? g.right() + 1 : width() - g.left());
        }
        const QRect zone = rect().adjusted(marge + 8, 0, -(marge + 8), 0);
        peintre.setPen(Qt::white);
        peintre.drawText(zone, Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(FMenu->TitreAffiche(), Qt::ElideRight, zone.width()));
    }

private:
    QPointer<TQELMenu> FMenu;
};

enum TGenreBouton { gbReduire, gbAgrandir, gbFermer };

// The window's own buttons, drawn in white on the bar.
class TBoutonFenetre : public QAbstractButton
{
public:
    TBoutonFenetre(TGenreBouton Genre, QWidget *Parent)
        : QAbstractButton(Parent)
        , FGenre(Genre)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return QSize(40, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter peintre(this);
        if (underMouse() || isDown())
            peintre.fillRect(rect(),
                             FGenre == gbFermer ? QColor(0xE8, 0x11, 0x23) : QColor(255, 255, 255, 50));
        peintre.setRenderHint(QPainter::Antialiasing);
        // One-pixel strokes on pixel centres: every glyph crisp, none smeared over two rows.
        peintre.setPen(QPen(Qt::white, 1));
        // A 40 by 30 button gives (20.5, 15.5): a one-pixel line there fills row 15 exactly.
        const QPointF c(std::floor(width() / 2.0) + 0.5, std::floor(height() / 2.0) + 0.5);
        switch (FGenre) {
        case gbReduire:
            peintre.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
            break;
        case gbAgrandir:
            // Maximised, the glyph is a front square with the visible corner of a second one
            // behind it; otherwise a single square.
            if (window()->isMaximized()) {
                peintre.drawRect(QRectF(c.x() - 5, c.y() - 3, 8, 8));
                peintre.drawPolyline(QPolygonF({QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() - 3, c.y() - 5),
                                                QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 3),
                                                QPointF(c.x() + 3, c.y() + 3)}));
            } else {
                peintre.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
            }
            break;
        case gbFermer:
            peintre.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
            peintre.drawLine(QPointF(c.x() - 5, c.y() + 5), QPointF(c.x() + 5, c.y() - 5));
            break;
        }
    }

private:
    TGenreBouton FGenre;
};

// Expects at least one edge: an empty set would fall through to the horizontal cursor, so
// GererSouris tests for it first.
Qt::CursorShape Curseur(Qt::Edges Bords)
{
    if (Bords == (Qt::TopEdge | Qt::LeftEdge) || Bords == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (Bords == (Qt::TopEdge | Qt::RightEdge) || Bords == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (Bords & (Qt::TopEdge | Qt::BottomEdge))
        return Qt::SizeVerCursor;
    return Qt::SizeHorCursor;
}

} // namespace

TQELMenu::TQELMenu(QObject *Owner)
    : QObject(Owner)
{
    // The cast also gives null for a null owner. Leaving here keeps FForm null, which turns the
    // later window work off.
    auto *form = qobject_cast<QWidget *>(Owner);
    if (!form || !form->isWindow())
        return;
    FForm = form;
    // The bar and the logo do not exist yet, so this call only sets palettes; the logo is drawn
    // further down.
    AppliquerStyleMenu();

    // The window's frame gives way to the bar; the window keeps its place on screen.
    const bool visible = form->isVisible();
    // Changing a window flag hides the window, hence the visibility read before and the show
    // after.
    form->setWindowFlag(Qt::FramelessWindowHint, true);
    if (visible)
        form->show();
    form->setMouseTracking(true);
    const QMargins marges = form->contentsMargins();
    // Adds the bar's height to the top margin the window already had: 9 becomes 53. The bar is
    // placed by its geometry, outside these margins.
    form->setContentsMargins(marges.left(), marges.top() + HauteurBarre, marges.right(), marges.bottom());

    auto *barre = new TBarreTitre(this, form);
    FBarre = barre;
    auto *rangee = new QHBoxLayout(barre);
    rangee->setContentsMargins(8, 0, 0, 0);
    rangee->setSpacing(2);
    FLogo = new QLabel(barre);
    FLogo->setObjectName(u"IconeApplication"_s);
    rangee->addWidget(FLogo);
    rangee->addStretch(1);
    FBoutonUtilisateur = new QToolButton(barre);
    FBoutonUtilisateur->setObjectName(u"BoutonUtilisateur"_s);
    FBoutonUtilisateur->setAutoRaise(true);
    FBoutonUtilisateur->setIconSize(QSize(40, 40));
    FBoutonUtilisateur->setStyleSheet(u"QToolButton { border: none; background: transparent; }"_s);
    // Stays hidden until SetMenuUtilisateur receives a menu.
    FBoutonUtilisateur->hide();
    connect(FBoutonUtilisateur, &QToolButton::clicked, this, &TQELMenu::AfficherMenuUtilisateur);
    rangee->addWidget(FBoutonUtilisateur);
    auto *reduire = new TBoutonFenetre(gbReduire, barre);
    reduire->setObjectName(u"BoutonReduire"_s);
    connect(reduire, &QAbstractButton::clicked, form, &QWidget::showMinimized);
    auto *agrandir = new TBoutonFenetre(gbAgrandir, barre);
    agrandir->setObjectName(u"BoutonAgrandir"_s);
    // The state is read at each click, so the same button maximises and restores.
    connect(agrandir, &QAbstractButton::clicked, form,
            [form] { form->isMaximized() ? form->showNormal() : form->showMaximized(); });
    auto *fermer = new TBoutonFenetre(gbFermer, barre);
    fermer->setObjectName(u"BoutonFermer"_s);
    connect(fermer, &QAbstractButton::clicked, form, &QWidget::close);
    // Aligned to the top, the buttons keep their own height of 30 instead of filling the 44 pixels
    // of the bar.
    for (QWidget *bouton :
         {static_cast<QWidget *>(reduire), static_cast<QWidget *>(agrandir), static_cast<QWidget *>(fermer)})
        rangee->addWidget(bouton, 0, Qt::AlignTop);
    MettreAJourLogo();
    PlacerBarre();
    // A child added to a window already on screen stays hidden until it is shown explicitly.
    barre->show();
    // The filters go on last, so eventFilter first runs with the bar built and in place.
    barre->installEventFilter(this);
    form->installEventFilter(this);
}

void TQELMenu::SetTitre(const QString &Valeur)
{
    FTitre = Valeur;
    // Without a window there is no bar to repaint, but the title is still kept.
    if (FBarre)
        FBarre->update();
}

void TQELMenu::SetTitreAuto(bool Valeur)
{
    FTitreAuto = Valeur;
    if (FBarre)
        FBarre->update();
}

QString TQELMenu::TitreAffiche() const
{
    // Without a window the automatic title has no source, and the stored one is used even when
    // FTitreAuto is set.
    return FTitreAuto && FForm ? FForm->windowTitle() : FTitre;
}

TQELMenuPopUpUtilisateur *TQELMenu::MenuUtilisateur() const
{
    return FMenuUtilisateur;
}

void TQELMenu::SetMenuUtilisateur(TQELMenuPopUpUtilisateur *Valeur)
{
    // Stored before the window test, so MenuUtilisateur() answers even when there is no bar.
    FMenuUtilisateur = Valeur;
    if (!FForm)
        return;
    FBoutonUtilisateur->setVisible(Valeur != nullptr);
    if (!Valeur)
        return;
    MettreAJourImageUtilisateur();
    // The callback is held by the menu, which may live longer than this object; the guarded
    // pointer then makes it do nothing.
    QPointer<TQELMenu> moi(this);
    Valeur->FSurChangerInfosUtilisateur = [moi] {
        if (moi)
            moi->MettreAJourImageUtilisateur();
    };
}

void TQELMenu::MettreAJourImageUtilisateur()
{
    // With no active theme the previous picture stays as it is.
    if (!FForm || !FMenuUtilisateur || !DataModuleTheme()->GetEstThemeActif())
        return;
    const TColor titre = CouleurTitreMenu();
    // The size of 40 matches the button's icon size, so the picture is shown unscaled.
    FImageUtilisateur =
        ImageBadgeUtilisateur(FMenuUtilisateur->InfosUtilisateur(), 40, 25, titre, titre, clWhite);
    FBoutonUtilisateur->setIcon(QPixmap::fromImage(FImageUtilisateur));
}

void TQELMenu::AfficherMenuUtilisateur()
{
    if (!FForm || !FMenuUtilisateur)
        return;
    // Just under the bar, the menu's right edge on the button's.
    const int droite = FBoutonUtilisateur->mapTo(FForm, QPoint(FBoutonUtilisateur->width(), 0)).x();
    // Row 43 is the bar's last one: starting there leaves no gap between the bar and the menu.
    FMenuUtilisateur->Afficher(FForm->mapToGlobal(QPoint(droite, HauteurBarre - 1)));
}

void TQELMenu::AppliquerStyleMenu()
{
    // Cleared before the early return, or a call that finds no style would block later requests
    // for good.
    FStyleEnAttente = false;
    const TStyleVisuel *actif = GestionStyles::Enabled() ? GestionStyles::StyleActif() : nullptr;
    const TStyleVisuel *menu = StyleMenuActif();
    if (!FForm || !actif || !menu)
        return;
    FForm->setPalette(menu->Palette);
    // The window's palette passes down to its children, so each direct child gets the plain style
    // explicitly. Child windows are skipped, and so is the bar, which keeps the menu palette.
    for (QObject *enfant : FForm->children()) {
        auto *controle = qobject_cast<QWidget *>(enfant);
        if (controle && !controle->isWindow() && controle != FBarre)
            controle->setPalette(actif->Palette);
    }
    // The logo and the picture are drawn on the title colour, which goes with the style.
    MettreAJourLogo();
    MettreAJourImageUtilisateur();
    if (FBarre)
        FBarre->update();
}

// Corners are tested before sides, because a corner point also satisfies two side tests. In an 800
// by 600 window, (797, 2) is in the right strip (from 794) and the top one (up to 5), which gives
// top and right. A point outside the window gives no edge.
Qt::Edges TQELMenu::ZoneRedimensionnement(const QPoint &Point, const QSize &Taille)
{
    if (!QRect(QPoint(0, 0), Taille).contains(Point))
        return {};
    const bool gauche = Point.x() < kZone;
    const bool droite = Point.x() >= Taille.width() - kZone;
    const bool haut = Point.y() < kZone;
    const bool bas = Point.y() >= Taille.height() - kZone;
    if (bas && droite)
        return Qt::BottomEdge | Qt::RightEdge;
    if (bas && gauche)
        return Qt::BottomEdge | Qt::LeftEdge;
    if (haut && droite)
        return Qt::TopEdge | Qt::RightEdge;
    if (haut && gauche)
        return Qt::TopEdge | Qt::LeftEdge;
    if (haut)
        return Qt::TopEdge;
    if (gauche)
        return Qt::LeftEdge;
    if (droite)
        return Qt::RightEdge;
    // The bottom strip, which a window frame would have handled.
    if (bas)
        return Qt::BottomEdge;
    return {};
}

void TQELMenu::PlacerBarre()
{
    if (FForm && FBarre) {
        FBarre->setGeometry(0, 0, FForm->width(), HauteurBarre);
        // Keeps the bar above sibling widgets that were added or raised after it.
        FBarre->raise();
    }
}

void TQELMenu::MettreAJourLogo()
{
    // AppliquerStyleMenu also calls this from the constructor, before the logo exists.
    if (FLogo)
        FLogo->setPixmap(
            QPixmap::fromImage(DataModuleTheme()->ObtenirImageApplication(30, 30, CouleurTitreMenu())));
}

// Handles a mouse event of the window or the bar; true means it is consumed. The position is first
// converted to window coordinates, so one edge test serves both sources.
bool TQELMenu::GererSouris(QWidget *Source, QEvent *Event)
{
    auto *souris = static_cast<QMouseEvent *>(Event);
    const QPoint point = Source->mapTo(FForm, souris->position().toPoint());
    // A maximised or full-screen window has no resizing edges; its borders then act like the rest
    // of the surface.
    const bool plein = FForm->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const Qt::Edges bords = plein ? Qt::Edges() : ZoneRedimensionnement(point, FForm->size());
    switch (Event->type()) {
    case QEvent::MouseMove:
        // With a button held the cursor is left alone, so a drag does not make it flicker.
        if (souris->buttons() == Qt::NoButton) {
            if (bords)
                Source->setCursor(Curseur(bords));
            else
                Source->unsetCursor();
        }
        return false;
    case QEvent::MouseButtonPress:
        // The native window is what moves and resizes, and it exists only once the window has been
        // created on the platform.
        if (souris->button() != Qt::LeftButton || !FForm->windowHandle())
            return false;
        // Edges come before the move, so the bar's top six rows resize. If the platform refuses,
        // the result is false and the press follows its normal course.
        if (bords)
            return FForm->windowHandle()->startSystemResize(bords);
        if (Source == FBarre)
            return FForm->windowHandle()->startSystemMove();
        return false;
    case QEvent::MouseButtonDblClick:
        // Edges are excluded so that a double click meant for resizing does not maximise. When
        // maximised there are none, and the whole bar restores.
        if (Source == FBarre && souris->button() == Qt::LeftButton && !bords) {
            plein ? FForm->showNormal() : FForm->showMaximized();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TQELMenu::eventFilter(QObject *Objet, QEvent *Event)
{
    if (!FForm || (Objet != FForm && Objet != FBarre))
        return QObject::eventFilter(Objet, Event);
    switch (Event->type()) {
    // PlacerBarre itself makes the bar send these events. The comparison ends the loop: once the
    // bar is at (0, 0) with the window's width and a height of 44, nothing more is done.
    case QEvent::Resize:
    case QEvent::Move:
        // The bar follows the window's width, whatever else (the zoom) moved or sized it.
        if (FBarre && FBarre->geometry() != QRect(0, 0, FForm->width(), HauteurBarre))
            PlacerBarre();
        break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
        // The style manager names the new style after it has changed the palette: look once it has.
        if (Objet == FForm && !FStyleEnAttente) {
            // Several changes in a row share one queued call, until AppliquerStyleMenu clears the
            // flag. That call sets widget palettes, which does not raise the two events watched
            // here.
            FStyleEnAttente = true;
            QMetaObject::invokeMethod(this, &TQELMenu::AppliquerStyleMenu, Qt::QueuedConnection);
        }
        break;
    // The shown title may be the window's own, and the maximise glyph depends on the window's
    // state.
    case QEvent::WindowTitleChange:
    case QEvent::WindowStateChange:
        if (FBarre)
            FBarre->update();
        break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The cast is valid because only the window and the bar get past the test above.
        return GererSouris(static_cast<QWidget *>(Objet), Event);
    default:
        break;
    }
    return QObject::eventFilter(Objet, Event);
}
