#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QMimeData;
class QAction;
#include "ui/menus/ActionQELBouton.h"

// How a control sits in its parent: stacked from the left (in a stack), filling it, or placed by
// its owner.
enum TAlign { alNone, alLeft, alClient, alCustom };

// A group of the ribbon: its controls stacked in one direction (horizontal groups side by side,
// vertical groups one under the other), painted in the menu style; a vertical group draws its title
// at its bottom and the separators among its controls. An action dropped on a group becomes a button
// at its end.
class TQELMenuConteneur : public QWidget
{
    Q_OBJECT

public:
    // The format of a dragged action: its object name, looked up in the group's action manager.
    static const QString FormatAction;

    TActionManager *ActionManager() const { return FActionManager; }
    void SetActionManager(TActionManager *Valeur) { FActionManager = Valeur; }
    QString Titre() const { return FTitre; }
    // A non-empty title leaves 5 pixels free at the bottom.
    void SetTitre(const QString &Valeur);
    Qt::Orientation Orientation() const { return FOrientation; }
    TAlign Alignement() const { return FAlignement; }
    void SetAlignement(TAlign Valeur) { FAlignement = Valeur; }
    // Adds a control at the end of the stack.
    void InsertControl(QWidget *Controle);
    QBoxLayout *Pile() const { return FPile; }

protected:
    TQELMenuConteneur(Qt::Orientation Orientation, QWidget *Parent, TActionManager *ActionM);

    void paintEvent(QPaintEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    QAction *ActionGlissee(const QMimeData *Donnees) const;

    QPointer<TActionManager> FActionManager;
    QString FTitre;
    Qt::Orientation FOrientation;
    TAlign FAlignement = alLeft;
    QBoxLayout *FPile = nullptr;
};

// Controls side by side; the group is as wide as they are.
class TQELMenuConteneurHorizontal : public TQELMenuConteneur
{
    Q_OBJECT

public:
    explicit TQELMenuConteneurHorizontal(QWidget *Parent = nullptr, TActionManager *ActionM = nullptr);
};

// Controls one under the other, with the group's title under them.
class TQELMenuConteneurVertical : public TQELMenuConteneur
{
    Q_OBJECT

public:
    explicit TQELMenuConteneurVertical(QWidget *Parent = nullptr, TActionManager *ActionM = nullptr);

    // Where the title is drawn: the measured title centred on the bottom strip (0, height - 5,
    // width, height), kept inside the group.
    QRect RectangleTitre() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The thin line between two groups.
class TQELMenuSeparateur : public QWidget
{
    Q_OBJECT

public:
    explicit TQELMenuSeparateur(QWidget *Parent = nullptr);

protected:
    void paintEvent(QPaintEvent *Event) override;
};
