#pragma once

#include "base/theme/Couleurs.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPicture>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QPainter;
class QPaintDevice;

// Colours are the program's TColor values (red in the low byte; 0xFF in the high byte names a system
// colour). On pages, system colours take the classic desktop scheme rather than the screen's theme,
// so that a page looks the same on every machine and in every theme.
namespace CouleursPage {
inline constexpr TColor clAucune = 0x1FFFFFFF;
inline constexpr TColor clParDefaut = 0x20000000;
inline constexpr TColor clSysteme(int Index)
{
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(Index & 0xFF));
}
// The colour drawn for a value; clAucune is transparent.
QColor VersQColor(TColor Couleur);
TColor RGB(int Rouge, int Vert, int Bleu);
} // namespace CouleursPage

// Sums and differences of coordinates wrap around 32 bits as the stored files expect: any four
// stored bounds give a width and a height and the same bounds back.
inline int AjouterCoordonnees(int A, int B)
{
    return static_cast<int>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}
inline int SoustraireCoordonnees(int A, int B)
{
    return static_cast<int>(static_cast<std::uint32_t>(A) - static_cast<std::uint32_t>(B));
}

// A rectangle as the drawing code gives it: Right and Bottom are one past the last pixel, so
// Right = Left + Width.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return SoustraireCoordonnees(Right, Left); }
    int Height() const { return SoustraireCoordonnees(Bottom, Top); }
    bool operator==(const TRect &) const = default;
    static TRect DeTaille(int Left, int Top, int Width, int Height)
    {
        return {Left, Top, AjouterCoordonnees(Left, Width), AjouterCoordonnees(Top, Height)};
    }
    // Moved by D on every side.
    TRect Decale(int D) const
    {
        return {AjouterCoordonnees(Left, D), AjouterCoordonnees(Top, D), AjouterCoordonnees(Right, D),
                AjouterCoordonnees(Bottom, D)};
    }
};

enum class TPenStyle : std::uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
// In the order the figure records store them.
enum class TBrushStyle : std::uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Font style bits, as the records store them.
namespace StylePolice {
inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;
} // namespace StylePolice

struct TPen
{
    TColor Color = clBlack;
    // In device pixels; 0 draws one pixel.
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont
{
    QString Name = QStringLiteral("Arial");
    // Points; the pixel height follows the canvas's resolution.
    int Size = 8;
    std::uint8_t Style = 0;
    TColor Color = clBlack;
    // Text direction in tenths of a degree, counter-clockwise.
    int Orientation = 0;
};

// The font as Qt's in points with its four styles, for the screen's widgets and the font dialog
// (TCanvas::PoliceQt gives it in pixels for a page).
QFont PoliceEnPoints(const TFont &Police);
// A font of Qt's (as the font dialog chose it) as a template stores it, in the colour given.
TFont PoliceDeQt(const QFont &Police, TColor Couleur);

// The drawing surface the template elements paint on, with the rules of the drawing calls they were
// written for: a text is placed by the top-left corner of its cell; rectangles, ellipses and lines stop
// one pixel before their right, bottom and end coordinates; arcs run counter-clockwise between the rays
// through two points; a pen marked "inside frame" stays inside the figure; an opaque brush fills behind
// the text, a clear one leaves it transparent, and hatched brushes draw only their lines.
// Coordinates are device pixels at Resolution() dots per inch.
class TCanvas
{
public:
    explicit TCanvas(int Resolution);
    virtual ~TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    TPen Pen;
    TBrush Brush;
    TFont Font;

    int Resolution() const { return FResolution; }
    QPoint PenPos() const { return FPenPos; }

    void MoveTo(int X, int Y);
    // From the pen position to (X, Y), the end pixel left out; the pen position becomes (X, Y).
    void LineTo(int X, int Y);
    // Outline with the pen, inside filled with the brush; without pen the fill stops one pixel short
    // on the right and at the bottom.
    void Rectangle(const TRect &R);
    void Ellipse(const TRect &R);
    // LargeurCoin and HauteurCoin: the size of the ellipse that rounds the corners.
    void RoundRect(const TRect &R, int LargeurCoin, int HauteurCoin);
    // Arc of the ellipse inscribed in R, counter-clockwise from the ray through Debut to the ray
    // through Fin (the whole ellipse when both rays are the same).
    void Arc(const TRect &R, QPoint Debut, QPoint Fin);
    // Fills exactly R with the brush.
    void FillRect(const TRect &R);
    // The text with its cell's top-left corner at (X, Y), turned by the font's orientation around
    // that corner.
    void TextOut(int X, int Y, const QString &Texte);
    QSize TextExtent(const QString &Texte) const;
    int TextWidth(const QString &Texte) const { return TextExtent(Texte).width(); }
    int TextHeight(const QString &Texte) const { return TextExtent(Texte).height(); }
    // The picture stretched into R; a transparent picture lets its bottom-left pixel's colour through.
    void StretchDraw(const TRect &R, const QImage &Image, bool Transparent = false);
    // A recorded page of TaillePage pixels played back into R.
    void DessinerPage(const TRect &R, const QPicture &Page, QSize TaillePage);

    // The font as Qt draws it at this canvas's resolution.
    QFont PoliceQt() const;
    static QFont PoliceQt(const TFont &Police, int Resolution);

protected:
    // What the rules above resolve to, in device coordinates: one call per figure.
    virtual void PeindreRectangle(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) = 0;
    virtual void PeindreEllipse(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) = 0;
    virtual void PeindreRectangleArrondi(const QRectF &Trace, double Rx, double Ry, const QPen &Stylo,
                                         const QBrush &Pinceau) = 0;
    virtual void PeindreLigne(const QLineF &Ligne, const QPen &Stylo) = 0;
    // Angles in sixteenths of a degree, Qt's way (counter-clockwise, parameter of the ellipse).
    virtual void PeindreArc(const QRectF &Trace, int Debut, int Etendue, const QPen &Stylo) = 0;
    virtual void RemplirRectangle(const QRectF &Zone, const QBrush &Pinceau) = 0;
    // Cellule: the text's cell (top-left at the given corner, before turning); Angle in degrees,
    // counter-clockwise; Fond: Qt::NoBrush when transparent.
    virtual void PeindreTexte(const QRectF &Cellule, double Ascendante, double Angle, const QFont &Police,
                              const QColor &Couleur, const QBrush &Fond, const QString &Texte) = 0;
    virtual void PeindreImage(const QRectF &Zone, const QImage &Image) = 0;
    virtual void PeindrePage(const QRectF &Zone, const QPicture &Page, QSize TaillePage) = 0;

    QPen StyloQt() const;
    QBrush PinceauQt() const;

    // A font as this canvas draws it, with what was measured of it. A template prints the same labels
    // and many of the same values on every page: each text is measured (and, for a device that draws
    // glyphs, shaped) once per font while the canvas lives, not at every call.
    struct TPoliceMesuree
    {
        QFont Police;
        int Ascent = 0;
        int Descent = 0;
        QHash<QString, int> Largeurs;
        // The texts shaped for devices that draw glyph runs (TCanvasPainter on a PDF file).
        QHash<QString, QList<QGlyphRun>> Formes;
    };
    // The entry of Font at this resolution (orientation and colour do not change a measure).
    TPoliceMesuree &PoliceMesuree() const;
    int Largeur(TPoliceMesuree &Police, const QString &Texte) const;

private:
    // The outline's path for a figure in R: pixel centres, shrunk for an inside-frame pen.
    QRectF TraceFigure(const TRect &R) const;

    int FResolution;
    QPoint FPenPos;
    // By font name, size and style; the last one looked up kept aside, as texts come in runs of one font.
    mutable QHash<QString, std::shared_ptr<TPoliceMesuree>> FPolices;
    mutable TFont FDernierePolice;
    mutable TPoliceMesuree *FDerniereMesure = nullptr;
};

// The canvas over a painter: the device's resolution unless another is given (pages recorded at the
// fixed 96 dots per inch).
class TCanvasPainter : public TCanvas
{
public:
    explicit TCanvasPainter(QPainter &Painter, int Resolution = 0);
    QPainter &Painter() { return FPainter; }

protected:
    void PeindreRectangle(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) override;
    void PeindreEllipse(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) override;
    void PeindreRectangleArrondi(const QRectF &Trace, double Rx, double Ry, const QPen &Stylo,
                                 const QBrush &Pinceau) override;
    void PeindreLigne(const QLineF &Ligne, const QPen &Stylo) override;
    void PeindreArc(const QRectF &Trace, int Debut, int Etendue, const QPen &Stylo) override;
    void RemplirRectangle(const QRectF &Zone, const QBrush &Pinceau) override;
    void PeindreTexte(const QRectF &Cellule, double Ascendante, double Angle, const QFont &Police,
                      const QColor &Couleur, const QBrush &Fond, const QString &Texte) override;
    void PeindreImage(const QRectF &Zone, const QImage &Image) override;
    void PeindrePage(const QRectF &Zone, const QPicture &Page, QSize TaillePage) override;

private:
    QPainter &FPainter;
    // Glyph runs are drawn as the PDF file's text without shaping it again; pictures keep texts as
    // texts and screens draw them as they always did.
    bool FGlyphes = false;
};

// A canvas that draws nothing and logs each figure as one line of text, for tests and traces:
// "Rectangle 10.5 10.5 9 9 stylo 1 #000000 pinceau plein #ffffff", "Ligne ...", "Arc ... 90 90",
// "Texte x y l h angle police taille fond \"texte\"", ...
class TCanvasEnregistreur : public TCanvas
{
public:
    explicit TCanvasEnregistreur(int Resolution = 96);
    const QStringList &Journal() const { return FJournal; }
    void Vider() { FJournal.clear(); }

protected:
    void PeindreRectangle(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) override;
    void PeindreEllipse(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau) override;
    void PeindreRectangleArrondi(const QRectF &Trace, double Rx, double Ry, const QPen &Stylo,
                                 const QBrush &Pinceau) override;
    void PeindreLigne(const QLineF &Ligne, const QPen &Stylo) override;
    void PeindreArc(const QRectF &Trace, int Debut, int Etendue, const QPen &Stylo) override;
    void RemplirRectangle(const QRectF &Zone, const QBrush &Pinceau) override;
    void PeindreTexte(const QRectF &Cellule, double Ascendante, double Angle, const QFont &Police,
                      const QColor &Couleur, const QBrush &Fond, const QString &Texte) override;
    void PeindreImage(const QRectF &Zone, const QImage &Image) override;
    void PeindrePage(const QRectF &Zone, const QPicture &Page, QSize TaillePage) override;

private:
    QStringList FJournal;
};
