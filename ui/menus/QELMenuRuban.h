#pragma once

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

#include "ui/menus/ActionQELBouton.h"
class TQELMenuConteneurHorizontal;
class TQELMenuRuban;

enum TEtatRuban { terFixe, terFlottant };

// A picture of the theme's icon collection that answers clicks.
class TVirtualImage : public QWidget
{
    Q_OBJECT

public:
    explicit TVirtualImage(QWidget *Parent = nullptr);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Valeur);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    int FImageIndex = -1;
};

// The ribbon's tab strip, painted in the menu style; presses and double clicks reach the ribbon.
class TQELMenuOnglets : public QTabBar
{
    Q_OBJECT

public:
    explicit TQELMenuOnglets(TQELMenuRuban *Ruban);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    TQELMenuRuban *FRuban;
    int FOngletSurvole = -1;
};

// The ribbon of a main window: tabs whose pages hold groups of command buttons, drawn in the menu
// variant of the active style. Fixed, it stays open under the title bar; floating, only its tab
// strip keeps room in the window and a click on a tab opens it over the content, a click anywhere
// else closes it. The state is kept per user for every ribbon of the program and applied at the
// first change (until then the ribbon shows whole).
//
// Each page holds one horizontal container, the page container, made when a page without controls
// becomes active; groups too wide for the ribbon scroll with the arrows at the right.
class TQELMenuRuban : public QTabWidget
{
    Q_OBJECT

public:
    // Sizes at 96 dots per inch, scaled by the form's density.
    static constexpr int HauteurPleine = 125;
    static constexpr int HauteurGroupes = 73;
    static constexpr int HauteurOnglets = 25;
    static constexpr int PasDecalage = 95;
    static constexpr int LimiteDecalage = 180;
    // Pictures of the theme's collection: the pin in each state and the scroll arrows.
    static constexpr int ImageFixe = 240;
    static constexpr int ImageFlottant = 241;
    static constexpr int ImageGauche = 242;
    static constexpr int ImageDroite = 243;

    explicit TQELMenuRuban(QWidget *Parent = nullptr);
    ~TQELMenuRuban() override;

    TActionManager *ActionManager() const { return FActionManager; }
    void SetActionManager(TActionManager *Valeur) { FActionManager = Valeur; }
    // True only when set and the form paints a translucent background.
    bool Acrylic() const { return LAcrylic(); }
    bool LAcrylic() const;
    void SetAcrylic(bool Valeur);

    // Basculer: toggles fixed and floating; otherwise applies the current state again. The state is
    // then kept in the user's settings.
    void BasculerEtat(bool Basculer);
    // Shows the scroll arrows when the groups of the active page are wider than the ribbon.
    void CalculerDisposition();
    // A page without controls gets its page container.
    void AssurerConteneurPage(QWidget *Page);
    void DecalerGauche();
    void DecalerDroite();

    TEtatRuban EtatRuban() const { return FEtatRuban; }
    bool FlottantOuvert() const { return FFlottantOuvert; }
    int WidthBtn() const { return FWidthBtn; }
    TVirtualImage *VirtualImage() const { return FVirtualImage; }
    QWidget *PanelNavig() const { return FPanelNavig; }
    TVirtualImage *VirtualImageDecalGauche() const { return FVirtualImageDecalGauche; }
    TVirtualImage *VirtualImageDecalDroite() const { return FVirtualImageDecalDroite; }
    QWidget *OverlayPadding() const { return FOverlayPadding; }
    // The active page's first control when it is a horizontal container.
    TQELMenuConteneurHorizontal *ConteneurPage() const;
    // Round(Valeur x the form's density / 96).
    int Echelle(int Valeur) const;

    // The kept state: true when the ribbons float.
    static bool LireMenuFlottant();
    static void EcrireMenuFlottant(bool Flottant);

    // A left press on the tab strip and a double click on it.
    void SourisAppuyee();
    void DoubleClic();

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    // Presses on the strip beside the tabs count as presses on the tab strip.
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void tabInserted(int Index) override;
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

private:
    void PageActiveModifiee();
    void PlacerConteneur(QWidget *Page);
    void PlacerImages();
    // Closes the open floating ribbon on a left press anywhere outside the ribbons and their controls.
    void FermerFlottantSurClic(QObject *Objet, QEvent *Event);
    void AppliquerStyleMenu();
    // Puts Nouveau in Ancien's place in the layout of the ribbon's first parent; false without one.
    bool Replacer(QWidget *Ancien, QWidget *Nouveau);

    QPointer<TActionManager> FActionManager;
    TVirtualImage *FVirtualImage = nullptr;
    TVirtualImage *FVirtualImageDecalGauche = nullptr;
    TVirtualImage *FVirtualImageDecalDroite = nullptr;
    QWidget *FPanelNavig = nullptr;
    bool FAcrylic = false;
    // The form is still being built until the ribbon is first shown: pages get no container yet.
    bool FChargement = true;
    bool FFlottantOuvert = false;
    bool FFermetureFlottant = false;
    bool FStyleEnAttente = false;
    int FWidthBtn = 0;
    QPointer<QWidget> FParentMenu;
    QPointer<QWidget> FOverlayPadding;
    QPointer<QWidget> FParentMenuSurveille;
    TEtatRuban FEtatRuban = terFixe;
};
