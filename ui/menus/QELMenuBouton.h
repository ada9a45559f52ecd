#pragma once

#include <QPointer>
#include <QPushButton>
#include <QSize>

#include <functional>
#include <optional>

#include <QMenu>
class TSVGIconImageCollection;

// Where a split button draws its arrow.
enum TPositionFleche { tpfBas, tpfDroite };
// A plain button, or a split button whose lower strip opens its drop-down menu.
enum TButtonStyle { bsPushButton, bsSplitButton };
// Where the picture sits against the caption.
enum TImageAlignment { iaLeft, iaTop };

// The ribbon's command button, bound to an action: large with its picture on top in horizontal
// groups, small with its picture on the left in vertical ones, optionally a split button with a
// drop-down menu. It paints itself in the menu variant of the active style.
class TQELMenuBouton : public QPushButton
{
    Q_OBJECT

public:
    // The height of the lower strip of a split button.
    static constexpr int HauteurZoneBasse = 15;

    explicit TQELMenuBouton(QWidget *Parent = nullptr);

    // The bound action gives caption, picture, hint, enabled and visible state; a click runs it.
    QAction *Action() const { return FAction; }
    void SetAction(QAction *Valeur);
    // Runs instead of the action when set.
    std::function<void()> OnClick;

    // With ActionDeZone, the click depends on the zone hit: the upper part runs the action, the lower
    // strip of a split button opens the menu.
    bool ActionDeZone() const { return FActionDeZone; }
    void SetActionDeZone(bool Valeur);
    TPositionFleche PositionFleche() const { return FPositionFleche; }
    void SetPositionFleche(TPositionFleche Valeur);
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle Valeur);
    QMenu *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu *Valeur);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Valeur);

    // The image list (not owned) the picture comes from, at TailleImages; without it, the action's
    // icon.
    TSVGIconImageCollection *Images() const { return FImages; }
    void SetImages(TSVGIconImageCollection *Valeur, QSize Taille);
    QSize TailleImages() const { return FTailleImages; }
    TImageAlignment ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TImageAlignment Valeur);
    // The picture's margins: its distance from the left (picture on the left) or top (on top).
    QMargins ImageMargins() const { return FImageMargins; }
    void SetImageMargins(QMargins Valeur);
    // The picture's place in the image list when no action gives one (-1: none).
    int IndexImage() const { return FIndexImage; }
    void SetIndexImage(int Valeur);
    // The picture drawn for the current state (null without one).
    QImage Image() const;

    // Whether the first ribbon among the parents has the acrylic look.
    bool Acrylic() const;
    // Tick count (milliseconds) when the drop-down menu was last opened; 0 before.
    quint32 TickOuvertureMenu() const { return FTickOuvertureMenu; }
    bool SurBoutonHaut() const { return FSurBoutonHaut; }
    bool SurBoutonBas() const { return FSurBoutonBas; }

    // The click: runs the action, and for a split button with a menu opens the menu as well; with
    // ActionDeZone only one of the two, by the zone the mouse is in.
    virtual void Click();
    // Pops Menu up under Bouton's bottom-left corner.
    static void OuvrirMenu(QWidget *Bouton, QMenu *Menu);
    // A monotonic millisecond count, as the tick of the menu opening.
    static quint32 Tick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    void ActionModifiee();
    void ClickNormal();
    // Where the mouse is, in the button: the point of the mouse event being handled, else the cursor.
    QPoint PositionSouris() const;
    void DessinerFleche(QPainter &Peintre, const QRect &Client, const QColor &Couleur) const;

    QPointer<QAction> FAction;
    QMetaObject::Connection FConnexionAction;
    quint32 FTickOuvertureMenu = 0;
    bool FActionDeZone = false;
    bool FSurBoutonHaut = false;
    bool FSurBoutonBas = false;
    bool FSourisDedans = false;
    TPositionFleche FPositionFleche = tpfBas;
    TButtonStyle FStyle = bsPushButton;
    QPointer<QMenu> FDropDownMenu;
    bool FWordWrap = false;
    TSVGIconImageCollection *FImages = nullptr;
    QSize FTailleImages{16, 16};
    TImageAlignment FImageAlignment = iaLeft;
    QMargins FImageMargins;
    int FIndexImage = -1;
    std::optional<QPoint> FPositionEvenement;
};
