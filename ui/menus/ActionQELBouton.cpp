/*
 * Keeps an action's picture index, telling its bound buttons when it changes, and gives a window's
 * manager two picture lists and a lookup over its child actions.
 */
#include "ui/menus/ActionQELBouton.h"

TActionQELBouton::TActionQELBouton(QObject *Owner)
    : QAction(Owner)
{}

void TActionQELBouton::SetImageIndex(int Valeur)
{
    // Setting the same index again emits nothing, which spares the bound buttons a redraw.
    if (FImageIndex == Valeur)
        return;
    FImageIndex = Valeur;
    // Bound buttons redraw on the action's change notification.
    Q_EMIT changed();
}

TActionManager::TActionManager(QObject *Owner)
    : QObject(Owner)
{}

void TActionManager::SetImages(TSVGIconImageCollection *Valeur, QSize Taille)
{
    FImages = Valeur;
    FTailleImages = Taille;
}

void TActionManager::SetLargeImages(TSVGIconImageCollection *Valeur, QSize Taille)
{
    FLargeImages = Valeur;
    FTailleGrandesImages = Taille;
}

QList<QAction *> TActionManager::Actions() const
{
    return findChildren<QAction *>(Qt::FindDirectChildrenOnly);
}

QAction *TActionManager::ActionParNom(const QString &Nom) const
{
    // An empty name finds nothing, so unnamed actions never match.
    for (QAction *action : Actions())
        if (!Nom.isEmpty() && action->objectName().compare(Nom, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}
