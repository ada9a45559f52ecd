/*
 * Shows the recorded pages in a scroll area, one at a time, at a zoom given in percent. TPreview
 * decides the zoom and the page, and TPageZoom sizes itself and paints the sheet. Both refer to
 * the same page recorder, which must outlive them and supplies the page size, the margins and the
 * image. Changes of page or zoom go through AppliquerZoom, and a resize works the zoom out again
 * when a fit mode is active.
 */
#include "templates/apercu/Preview.h"

#include "platform/report/Peripheriques.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TPageZoom::TPageZoom(TEnregistreurPages &Enregistreur, QWidget *Parent)
    : QWidget(Parent)
    , FEnregistreur(Enregistreur)
{
    setObjectName(QStringLiteral("PageZoom"));
    resize(100, 50);
}

void TPageZoom::SetZoom(int Valeur)
{
    FZoom = Valeur;
    // A zoom of 0 or less leaves the bare frame.
    const int largeur = std::max(0, MulDiv(FEnregistreur.TotalLargeurPage(), Valeur, 100)) + 4;
    // The 4 extra pixels hold the frame and the shadow: a page 800 high at 50 gives 404.
    const int hauteur = std::max(0, MulDiv(FEnregistreur.TotalHauteurPage(), Valeur, 100)) + 4;
    setFixedSize(largeur, hauteur);
    update();
}

void TPageZoom::paintEvent(QPaintEvent *)
{
    QPainter peintre(this);
    const int w = width();
    const int h = height();
    peintre.fillRect(QRect(QPoint(0, 0), QPoint(w - 4, h - 4)), Qt::white);
    // Until the recorder has finished, only a blank sheet is drawn.
    if (FEnregistreur.Status() == TEtatEnregistreur::mpFinished) {
        const int bl = MulDiv(FEnregistreur.LeftWaste(), FZoom, 100);
        const int bt = MulDiv(FEnregistreur.TopWaste(), FZoom, 100);
        const QRect zone(QPoint(bl + 1, bt + 1), QPoint(w - 3 - bl, h - 3 - bt));
        // At a very small zoom the margins can take up the whole sheet, leaving no room for an
        // image.
        if (zone.width() > 0 && zone.height() > 0) {
            const QImage page = FEnregistreur.ImagePageAffichee();
            peintre.setRenderHint(QPainter::SmoothPixmapTransform);
            peintre.drawImage(zone, page);
        }
    }
    peintre.setPen(QPen(Qt::black, 1));
    peintre.drawPolyline(
        QPolygon({QPoint(0, 0), QPoint(0, h - 3), QPoint(w - 3, h - 3), QPoint(w - 3, 0), QPoint(0, 0)}));
    // These two bands form the shadow; their offset of 2 leaves the corners free.
    peintre.fillRect(QRect(QPoint(w - 2, 2), QPoint(w, h)), Qt::black);
    peintre.fillRect(QRect(QPoint(2, h - 2), QPoint(w, h)), Qt::black);
}

void TPageZoom::mousePressEvent(QMouseEvent *Event)
{
    if (OnMouseDown)
        OnMouseDown(Event);
    else
        QWidget::mousePressEvent(Event);
}

TPreview::TPreview(TEnregistreurPages &Enregistreur, QWidget *Parent)
    : QScrollArea(Parent)
    , FEnregistreur(Enregistreur)
{
    setObjectName(QStringLiteral("Preview"));
    FPageZoom = new TPageZoom(Enregistreur);
    // The scroll area takes ownership of the page widget.
    setWidget(FPageZoom);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setCursor(Qt::OpenHandCursor);
    // Cleared first, so that going to page 1 calls no earlier handler.
    FEnregistreur.SurChangementDePage = nullptr;
    FEnregistreur.SetPageNumber(1);
    // OnMouseDown is read at each click, so it can be set after construction.
    FPageZoom->OnMouseDown = [this](QMouseEvent *Event) {
        if (OnMouseDown)
            OnMouseDown(Event);
    };
    resize(250, 250);
    FPageZoom->SetZoom(FZoom);
}

// Scrolls back to the top left even when the number is out of range and the page stays the same.
void TPreview::SetPageNumber(int Valeur)
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    if (Valeur != FPageNumber && Valeur > 0 && Valeur <= FEnregistreur.PageCount()) {
        FEnregistreur.SetPageNumber(Valeur);
        FPageNumber = Valeur;
    }
    AppliquerZoom();
}

void TPreview::SetZoom(int Valeur)
{
    if (Valeur == FZoom)
        return;
    FZoomState = zsZoomOther;
    FZoom = Valeur;
    AppliquerZoom();
}

void TPreview::ZoomToFit()
{
    // The smaller ratio wins, so the whole page fits: 600 over 800 gives 71, 500 over 1000 gives
    // 48, and 48 is kept. The factor 95 leaves a margin.
    FZoom = std::min(static_cast<int>(std::lround(double(width()) / FEnregistreur.TotalLargeurPage() * 95)),
                     static_cast<int>(std::lround(double(height()) / FEnregistreur.TotalHauteurPage() * 95)));
    FZoomState = zsZoomToFit;
    AppliquerZoom();
}

void TPreview::ZoomToWidth()
{
    // A width of 1000 for a page of 800 gives 115.
    FZoom = MulDiv(width(), 92, FEnregistreur.TotalLargeurPage());
    FZoomState = zsZoomToWidth;
    AppliquerZoom();
}

void TPreview::Rafraichir()
{
    FPageZoom->SetZoom(FZoom);
    FPageZoom->update();
}

void TPreview::AppliquerZoom()
{
    // The scroll positions are kept across the new size.
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    FPageZoom->SetZoom(FZoom);
    // The bars limit these values to their new range, so a smaller page cannot be scrolled past
    // its end.
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
}

void TPreview::resizeEvent(QResizeEvent *Event)
{
    QScrollArea::resizeEvent(Event);
    // A zoom set by hand keeps its percentage; the two fit modes compute theirs from the new size.
    switch (FZoomState) {
    case zsZoomToFit:
        ZoomToFit();
        break;
    case zsZoomToWidth:
        ZoomToWidth();
        break;
    case zsZoomOther:
        AppliquerZoom();
        break;
    }
}

void TPreview::mousePressEvent(QMouseEvent *Event)
{
    if (OnMouseDown)
        OnMouseDown(Event);
    else
        QScrollArea::mousePressEvent(Event);
}
