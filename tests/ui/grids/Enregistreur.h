/*
 * Lets a test read painted output as data instead of pixels. A QPainter opened on the device
 * fetches the engine, which copies pen, brush and font as they change and appends to the device's
 * two public lists when text or rectangles are drawn. The lists follow the painting order and grow
 * until the caller empties them, so a test can index them by draw call. Pixmaps and polygons are
 * accepted and leave no trace.
 */
#pragma once

#include <QBrush>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRectF>
#include <QString>

#include <vector>

// A paint device that keeps what is drawn on it: each text with its baseline point, pen and font,
// and each filled rectangle with its brush. Painters' texts and colours are checked on it.
class TEnregistreur : public QPaintDevice
{
public:
    struct TTexte
    {
        QString Texte;
        QPointF Point; // baseline start
        QColor Couleur;
        bool Gras;
    };
    struct TRemplissage
    {
        QRectF Rect;
        QColor Couleur;
    };

    TEnregistreur(int Largeur = 400, int Hauteur = 200)
        : FLargeur(Largeur)
        , FHauteur(Hauteur)
        , FMoteur(*this)
    {}

    // Qt wants a non-const engine from a const method, hence the cast; the engine lives inside the
    // device and must not be deleted by the caller.
    QPaintEngine *paintEngine() const override { return const_cast<Moteur *>(&FMoteur); }

    std::vector<TTexte> Textes;
    std::vector<TRemplissage> Remplissages;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return FLargeur;
        case PdmHeight:
            return FHauteur;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Moteur : public QPaintEngine
    {
    public:
        explicit Moteur(TEnregistreur &Appareil)
            : QPaintEngine(AllFeatures)
            , FAppareil(Appareil)
        {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Only the parts flagged dirty are copied, so the pen, brush and font kept here stay
        // current between drawing calls.
        void updateState(const QPaintEngineState &Etat) override
        {
            if (Etat.state() & DirtyPen)
                FPen = Etat.pen();
            if (Etat.state() & DirtyBrush)
                FBrush = Etat.brush();
            if (Etat.state() & DirtyFont)
                FFont = Etat.font();
        }
        void drawRects(const QRectF *Rects, int Nombre) override
        {
            // A rectangle drawn without a brush is only an outline and is not recorded as a fill.
            for (int i = 0; i < Nombre; ++i)
                if (FBrush.style() != Qt::NoBrush)
                    FAppareil.Remplissages.push_back({Rects[i], FBrush.color()});
        }
        void drawRects(const QRect *Rects, int Nombre) override
        {
            // Each integer rectangle goes through the floating-point overload, so the brush test
            // applies to both.
            for (int i = 0; i < Nombre; ++i) {
                const QRectF rect(Rects[i]);
                drawRects(&rect, 1);
            }
        }
        void drawTextItem(const QPointF &Point, const QTextItem &Element) override
        {
            FAppareil.Textes.push_back({Element.text(), Point, FPen.color(), Element.font().bold()});
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        TEnregistreur &FAppareil;
        QPen FPen;
        QBrush FBrush;
        QFont FFont;
    };

    int FLargeur;
    int FHauteur;
    Moteur FMoteur;
};
