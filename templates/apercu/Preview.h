#pragma once

#include <QScrollArea>
#include <QWidget>

#include <functional>

class TEnregistreurPages;

enum TZoomState { zsZoomToFit, zsZoomToWidth, zsZoomOther };

// One shown page of the preview recorder at a zoom in percent: a white sheet with the recorder's
// border, the page stretched inside it, a black frame and a shadow.
class TPageZoom : public QWidget
{
    Q_OBJECT

public:
    TPageZoom(TEnregistreurPages &Enregistreur, QWidget *Parent = nullptr);
    int Zoom() const { return FZoom; }
    // The page's size follows: the recorder's totals at the zoom, plus 4 for the shadow.
    void SetZoom(int Valeur);
    std::function<void(QMouseEvent *Event)> OnMouseDown;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    TEnregistreurPages &FEnregistreur;
    int FZoom = 100;
};

// The scrolling preview: a page of the recorder, centred where it is smaller than the view, under
// one of three zoom modes that a resize applies again.
class TPreview : public QScrollArea
{
    Q_OBJECT

public:
    // Resets the recorder: no viewer, no page-change event, no page.
    explicit TPreview(TEnregistreurPages &Enregistreur, QWidget *Parent = nullptr);

    TPageZoom *PageZoom() const { return FPageZoom; }
    int PageNumber() const { return FPageNumber; }
    // Scrolls to the top left; a page from 1 to the recorder's count is shown; the zoom is applied.
    void SetPageNumber(int Valeur);
    int Zoom() const { return FZoom; }
    // Another zoom puts the preview in zsZoomOther.
    void SetZoom(int Valeur);
    TZoomState ZoomState() const { return FZoomState; }
    // The smaller of the width and height ratios at 95 %.
    void ZoomToFit();
    // The width ratio at 92 %.
    void ZoomToWidth();
    void Rafraichir();
    std::function<void(QMouseEvent *Event)> OnMouseDown;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;

private:
    void AppliquerZoom();

    TEnregistreurPages &FEnregistreur;
    TPageZoom *FPageZoom = nullptr;
    int FPageNumber = 1;
    int FZoom = 100;
    TZoomState FZoomState = zsZoomToFit;
};
