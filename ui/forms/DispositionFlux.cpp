#include "ui/forms/DispositionFlux.h"

#include <QWidget>

TDispositionFlux::TDispositionFlux(QWidget *Parent, int Espacement)
    : QLayout(Parent)
    , FEspacement(Espacement)
{}

TDispositionFlux::~TDispositionFlux()
{
    while (QLayoutItem *element = takeAt(0))
        delete element;
}

void TDispositionFlux::addItem(QLayoutItem *Element)
{
    FElements.append(Element);
}

QLayoutItem *TDispositionFlux::takeAt(int Index)
{
    if (Index < 0 || Index >= FElements.size())
        return nullptr;
    if (FDebutDroite > Index)
        --FDebutDroite;
    return FElements.takeAt(Index);
}

int TDispositionFlux::heightForWidth(int Largeur) const
{
    return Disposer(QRect(0, 0, Largeur, 0), false);
}

QSize TDispositionFlux::minimumSize() const
{
    // As narrow as its widest item: the others go to the next rows.
    QSize taille;
    for (const QLayoutItem *element : FElements)
        if (!element->isEmpty())
            taille = taille.expandedTo(element->minimumSize());
    const QMargins m = contentsMargins();
    return taille + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TDispositionFlux::sizeHint() const
{
    // All on one row.
    int largeur = 0;
    int hauteur = 0;
    for (const QLayoutItem *element : FElements) {
        if (element->isEmpty())
            continue;
        largeur += (largeur > 0 ? FEspacement : 0) + element->sizeHint().width();
        hauteur = qMax(hauteur, element->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {largeur + m.left() + m.right(), hauteur + m.top() + m.bottom()};
}

void TDispositionFlux::setGeometry(const QRect &Rect)
{
    QLayout::setGeometry(Rect);
    Disposer(Rect, true);
    // Splitters and windows size by minimum sizes, not by height for width: the rows in use become
    // the widget's minimum height, so that no row is covered by what lies below.
    if (QWidget *hote = parentWidget()) {
        const int hauteur = heightForWidth(Rect.width());
        if (hote->minimumHeight() != hauteur)
            hote->setMinimumHeight(hauteur);
    }
}

int TDispositionFlux::Disposer(const QRect &Rect, bool Placer) const
{
    const QRect zone = Rect.marginsRemoved(contentsMargins());
    // Rows of visible items, each as wide as its hint (never beyond the zone).
    struct TLigne
    {
        QList<QLayoutItem *> Elements;
        QList<int> Largeurs;
        int Largeur = 0;
        int Hauteur = 0;
        int DebutDroite = -1;
    };
    QList<TLigne> lignes(1);
    bool droitePlacee = false;
    for (int i = 0; i < FElements.size(); ++i) {
        QLayoutItem *element = FElements.at(i);
        if (element->isEmpty())
            continue;
        const int largeur = qMin(element->sizeHint().width(), qMax(zone.width(), 0));
        TLigne *ligne = &lignes.last();
        const int ajout = (ligne->Elements.isEmpty() ? 0 : FEspacement) + largeur;
        if (!ligne->Elements.isEmpty() && ligne->Largeur + ajout > zone.width()) {
            lignes.append(TLigne{});
            ligne = &lignes.last();
        }
        // The first shown item of the right-hand group starts it on its row.
        if (!droitePlacee && FDebutDroite >= 0 && i >= FDebutDroite) {
            ligne->DebutDroite = int(ligne->Elements.size());
            droitePlacee = true;
        }
        ligne->Largeur += (ligne->Elements.isEmpty() ? 0 : FEspacement) + largeur;
        ligne->Hauteur = qMax(ligne->Hauteur, element->sizeHint().height());
        ligne->Elements.append(element);
        ligne->Largeurs.append(largeur);
    }
    int y = zone.top();
    for (const TLigne &ligne : lignes) {
        if (ligne.Elements.isEmpty())
            continue;
        if (Placer) {
            // The right-hand group moves by what the row leaves free.
            const int libre = qMax(0, zone.width() - ligne.Largeur);
            int x = zone.left();
            for (int i = 0; i < ligne.Elements.size(); ++i) {
                if (i == ligne.DebutDroite)
                    x += libre;
                const int h = ligne.Elements.at(i)->sizeHint().height();
                ligne.Elements.at(i)->setGeometry(
                    QRect(x, y + (ligne.Hauteur - h) / 2, ligne.Largeurs.at(i), h));
                x += ligne.Largeurs.at(i) + FEspacement;
            }
        }
        y += ligne.Hauteur + FEspacement;
    }
    const int hauteur = y - zone.top() - (y > zone.top() ? FEspacement : 0);
    const QMargins m = contentsMargins();
    return hauteur + m.top() + m.bottom();
}
