#pragma once

#include "base/EnumSet.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class TSVGIconImageCollection;

enum TGrpButtonOption { gboAllowReorder, gboFullSize, gboGroupStyle, gboShowCaptions };
using TGrpButtonOptions = TEnumSet<TGrpButtonOption>;

// One button of the selector. ID is its collection number: given once, in order of creation.
struct TGrpButtonItem
{
    QString Caption;
    int ImageIndex = -1;
    QPointer<QAction> Action;
    int ID = -1;
};

// A saved copy of an item, the action it stands for and the ID of the item now shown for it.
class TBoutonSelecteur
{
public:
    TBoutonSelecteur(const TGrpButtonItem &Bouton, QAction *Action, int ID);

    TGrpButtonItem FBouton;
    QPointer<QAction> FAction;
    int FID;
};

// The column of large buttons at the side of the main window (72 by 72, icon above caption), each
// bound to an action. An item whose action is hidden leaves the column and comes back at its first
// place when the action shows again.
class TQELMenuSelecteur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuSelecteur(QWidget *Parent = nullptr);
    ~TQELMenuSelecteur() override;

    // Adds an item at the end; its caption and picture come from the action when not given.
    TGrpButtonItem &AjouterItem(QAction *Action, const QString &Caption = {}, int ImageIndex = -1);
    int Count() const { return static_cast<int>(FItems.size()); }
    const TGrpButtonItem &Items(int Index) const { return FItems.at(Index); }

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Valeur);
    int HotIndex() const { return FHotIndex; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Valeur);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Valeur);
    TGrpButtonOptions ButtonOptions() const { return FButtonOptions; }
    void SetButtonOptions(TGrpButtonOptions Valeur);
    // The image list (not owned) of the items' pictures, drawn at TailleImages.
    void SetImages(TSVGIconImageCollection *Valeur, QSize Taille = QSize(32, 32));
    // The style the selector draws with: the menu variant of the active style.
    QString StyleName() const { return FStyleName; }

    bool Acrylic() const;
    void SetAcrylic(bool Valeur);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Valeur);

    // Once the form has built the items: each item is kept under its ID with its action, so that it
    // can come back; the selector takes the menu style.
    void Loaded();
    // Adds back the kept items whose action shows again, removes those whose action is hidden, keeps
    // the first order, and with AutoSize fits the height to the items.
    void SynchroniserItems();

    int IndexParID(int ID) const;
    int CleParID(int ID) const;
    // The item under a point of the control, or -1.
    int IndexEn(const QPoint &Point) const;

    // Runs after an item was clicked (and its action run), with its index.
    std::function<void(int)> OnButtonClicked;

protected:
    // The tip of a button is its action's hint.
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    bool eventFilter(QObject *Objet, QEvent *Event) override;

    virtual void DrawButton(int Index, QPainter &Canvas, const QRect &Rect, bool Hot, bool Selected,
                            bool Down);

private:
    QRect RectangleBouton(int Ligne) const;
    void AppliquerStyleMenu();
    void ActionModifiee();

    bool FAcrylic = false;
    bool PaintEnCours = false;
    bool FAutoSize = false;
    bool FStyleEnAttente = false;
    bool FCharge = false;
    std::map<int, std::unique_ptr<TBoutonSelecteur>> ItemsSauvegardes;
    std::vector<TGrpButtonItem> FItems;
    int FProchainID = 0;
    int FItemIndex = -1;
    int FHotIndex = -1;
    int FDownIndex = -1;
    int FButtonHeight = 72;
    int FButtonWidth = 72;
    TGrpButtonOptions FButtonOptions;
    TSVGIconImageCollection *FImages = nullptr;
    QSize FTailleImages{32, 32};
    QString FStyleName;
};
