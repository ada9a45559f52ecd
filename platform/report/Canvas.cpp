/*
 * Drawing calls in whole pixels, made with a current pen, brush, font and pen position, become Qt
 * pens, brushes and fractional outlines. TCanvas applies the pixel rules once and passes the
 * resulting geometry to the Peindre steps and RemplirRectangle; TCanvasPainter carries these out
 * on a QPainter, while TCanvasEnregistreur writes each as a line of text in FJournal. Pen, Brush
 * and Font are read at the moment of each call, so they must be set before it. Text sizes come
 * from a cache kept per font, which measuring, drawing and the painter's shaped glyphs share.
 */
#include "platform/report/Canvas.h"

#include "platform/report/Glyphes.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace CouleursPage {

namespace {

// The classic desktop scheme, by system colour index (RRGGBB).
constexpr std::array<std::uint32_t, 31> kSysteme = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0};

} // namespace

QColor VersQColor(TColor Couleur)
{
    if (Couleur == clAucune)
        return QColor(Qt::transparent);
    const auto valeur = static_cast<std::uint32_t>(Couleur);
    // A high byte of 0xFF marks a system colour whose index is the low byte: 0xFF000005 is entry 5
    // of the table.
    if ((valeur >> 24) == 0xFF) {
        const std::uint32_t index = valeur & 0xFF;
        // An index past the table's 31 entries gives black instead of reading outside it.
        const std::uint32_t rgb = index < kSysteme.size() ? kSysteme[index] : 0;
        return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    if (Couleur == clParDefaut)
        return QColor(Qt::black);
    // A TColor holds red in its low byte, the reverse of the table's RRGGBB: 0xFF8000 is red 0,
    // green 128, blue 255.
    return QColor(valeur & 0xFF, (valeur >> 8) & 0xFF, (valeur >> 16) & 0xFF);
}

TColor RGB(int Rouge, int Vert, int Bleu)
{
    // Each component keeps its low 8 bits only, so 256 counts as 0. RGB(255, 128, 0) gives
    // 0x0080FF, which VersQColor takes apart in the same order.
    return static_cast<TColor>((Rouge & 0xFF) | ((Vert & 0xFF) << 8) | ((Bleu & 0xFF) << 16));
}

} // namespace CouleursPage

// The fallback of 96 keeps the resolution positive: PoliceQt multiplies by it, and a zero would
// bring each font down to one pixel.
TCanvas::TCanvas(int Resolution)
    : FResolution(Resolution > 0 ? Resolution : 96)
{}

TCanvas::~TCanvas() = default;

namespace {

// The size is left unset on purpose: PoliceEnPoints gives it in points and TCanvas::PoliceQt in
// pixels, and in a QFont the last one set wins.
QFont PoliceStylee(const TFont &Police)
{
    QFont police(Police.Name);
    police.setBold(Police.Style & StylePolice::fsBold);
    police.setItalic(Police.Style & StylePolice::fsItalic);
    police.setUnderline(Police.Style & StylePolice::fsUnderline);
    police.setStrikeOut(Police.Style & StylePolice::fsStrikeOut);
    return police;
}

} // namespace

QFont PoliceEnPoints(const TFont &Police)
{
    QFont police = PoliceStylee(Police);
    // Qt refuses a point size of zero or less, hence the floor of 1.
    police.setPointSize(std::max(1, Police.Size));
    return police;
}

TFont PoliceDeQt(const QFont &Police, TColor Couleur)
{
    TFont f;
    f.Name = Police.family();
    // A QFont sized in pixels answers -1 for its point size; such a font becomes size 8.
    f.Size = Police.pointSize() > 0 ? Police.pointSize() : 8;
    f.Style = static_cast<std::uint8_t>((Police.bold() ? StylePolice::fsBold : 0) |
                                        (Police.italic() ? StylePolice::fsItalic : 0) |
                                        (Police.underline() ? StylePolice::fsUnderline : 0) |
                                        (Police.strikeOut() ? StylePolice::fsStrikeOut : 0));
    f.Color = Couleur;
    return f;
}

// Size 10 gives 13 pixels at a resolution of 96 (13.33) and 42 at 300 (41.67). The sign of Size is
// dropped, and the result stays at 1 or more because Qt refuses a pixel size of zero.
QFont TCanvas::PoliceQt(const TFont &Police, int Resolution)
{
    QFont police = PoliceStylee(Police);
    // Points to pixels as the drawing calls did: size x resolution / 72, rounded.
    police.setPixelSize(
        std::max(1, static_cast<int>(std::lround(std::abs(Police.Size) * Resolution / 72.0))));
    // Widths must not depend on the screen's hinting, nor on kerning the layouts did not know.
    police.setHintingPreference(QFont::PreferNoHinting);
    police.setKerning(false);
    return police;
}

QFont TCanvas::PoliceQt() const
{
    return PoliceQt(Font, FResolution);
}

QPen TCanvas::StyloQt() const
{
    // Both ways of asking for no outline end in Qt::NoPen, the style that the figure methods test
    // to choose their geometry.
    if (Pen.Style == TPenStyle::psClear || Pen.Color == CouleursPage::clAucune)
        return QPen(Qt::NoPen);
    QPen stylo(CouleursPage::VersQColor(Pen.Color));
    // Qt draws a width of 0 as a hairline that ignores the painter's scale; at least 1 makes the
    // line grow with the page.
    stylo.setWidth(std::max(1, Pen.Width));
    stylo.setJoinStyle(Qt::MiterJoin);
    // A square cap adds half the width at each end, so a one-pixel line drawn between pixel
    // centres covers its first and last pixels whole.
    stylo.setCapStyle(Qt::SquareCap);
    switch (Pen.Style) {
    case TPenStyle::psDash:
        stylo.setStyle(Qt::DashLine);
        break;
    case TPenStyle::psDot:
        stylo.setStyle(Qt::DotLine);
        break;
    case TPenStyle::psDashDot:
        stylo.setStyle(Qt::DashDotLine);
        break;
    case TPenStyle::psDashDotDot:
        stylo.setStyle(Qt::DashDotDotLine);
        break;
    // psInsideFrame comes here too: it is drawn solid, and its difference lies in the outline that
    // TraceFigure moves inwards.
    default:
        stylo.setStyle(Qt::SolidLine);
        break;
    }
    return stylo;
}

QBrush TCanvas::PinceauQt() const
{
    // Tested before the style, so that a brush without colour gives no brush at all, not a pattern
    // in a transparent colour.
    if (Brush.Color == CouleursPage::clAucune)
        return QBrush(Qt::NoBrush);
    const QColor couleur = CouleursPage::VersQColor(Brush.Color);
    switch (Brush.Style) {
    case TBrushStyle::bsSolid:
        return QBrush(couleur, Qt::SolidPattern);
    case TBrushStyle::bsClear:
        return QBrush(Qt::NoBrush);
    case TBrushStyle::bsHorizontal:
        return QBrush(couleur, Qt::HorPattern);
    case TBrushStyle::bsVertical:
        return QBrush(couleur, Qt::VerPattern);
    case TBrushStyle::bsFDiagonal: // lines going down from left to right
        return QBrush(couleur, Qt::FDiagPattern);
    case TBrushStyle::bsBDiagonal:
        return QBrush(couleur, Qt::BDiagPattern);
    case TBrushStyle::bsCross:
        return QBrush(couleur, Qt::CrossPattern);
    case TBrushStyle::bsDiagCross:
        return QBrush(couleur, Qt::DiagCrossPattern);
    }
    // Reached only by a style value not listed above; the figure then stays unfilled.
    return QBrush(Qt::NoBrush);
}

QRectF TCanvas::TraceFigure(const TRect &R) const
{
    // The outline runs through the centres of the first and last pixels, Right - 1 and Bottom - 1
    // included; a wide inside-frame pen moves in by half its width so that it stays within R.
    const double largeur = std::max(1, Pen.Width);
    // With R from 0 to 10, a plain pen gives an outline from 0.5 to 9.5, the centre of pixel 9. An
    // inside-frame pen of width 4 gives 2 to 8, and its stroke then covers exactly 0 to 10.
    const double retrait = (Pen.Style == TPenStyle::psInsideFrame && largeur > 1) ? largeur / 2.0 : 0.5;
    // A rectangle smaller than twice the inset gets a size of zero; a negative one would turn the
    // outline inside out.
    return QRectF(R.Left + retrait, R.Top + retrait, std::max(0.0, R.Width() - 2 * retrait),
                  std::max(0.0, R.Height() - 2 * retrait));
}

void TCanvas::MoveTo(int X, int Y)
{
    FPenPos = QPoint(X, Y);
}

void TCanvas::LineTo(int X, int Y)
{
    const QPoint debut = FPenPos;
    // The position moves before the early return below, so a line with no pen or no length still
    // sets the start of the next one.
    FPenPos = QPoint(X, Y);
    // Taken in 64 bits, since the difference of two far apart int coordinates may not fit an int.
    const qint64 dx = qint64(X) - debut.x();
    const qint64 dy = qint64(Y) - debut.y();
    const qint64 pas = std::max(std::llabs(dx), std::llabs(dy));
    const QPen stylo = StyloQt();
    if (pas == 0 || stylo.style() == Qt::NoPen)
        return;
    // Pixel centres, the end pixel left out: the line stops one step of its longer axis short.
    const QPointF a(debut.x() + 0.5, debut.y() + 0.5);
    // From (0, 0) to (10, 0) there are 10 steps and the line ends at 9.5, in pixel 9. To (10, 5)
    // it stops at (9.5, 5): one step back on x, half a step on y. The next LineTo starts on the
    // pixel left out, so joined segments do not paint it twice.
    const QPointF b(X + 0.5 - double(dx) / pas, Y + 0.5 - double(dy) / pas);
    PeindreLigne(QLineF(a, b), stylo);
}

void TCanvas::Rectangle(const TRect &R)
{
    const QPen stylo = StyloQt();
    if (stylo.style() == Qt::NoPen) {
        // Without outline the fill covers one pixel less on the right and at the bottom.
        PeindreRectangle(
            QRectF(R.Left, R.Top, std::max(0.0, R.Width() - 1.0), std::max(0.0, R.Height() - 1.0)), stylo,
            PinceauQt());
        return;
    }
    // With an outline, fill and stroke follow the same path, the stroke lying over the edge of the
    // fill.
    PeindreRectangle(TraceFigure(R), stylo, PinceauQt());
}

void TCanvas::Ellipse(const TRect &R)
{
    const QPen stylo = StyloQt();
    // Same two geometries as Rectangle: without a pen, R from 0 to 10 is filled from 0 to 9.
    if (stylo.style() == Qt::NoPen) {
        PeindreEllipse(QRectF(R.Left, R.Top, std::max(0.0, R.Width() - 1.0), std::max(0.0, R.Height() - 1.0)),
                       stylo, PinceauQt());
        return;
    }
    PeindreEllipse(TraceFigure(R), stylo, PinceauQt());
}

void TCanvas::RoundRect(const TRect &R, int LargeurCoin, int HauteurCoin)
{
    const QPen stylo = StyloQt();
    const QRectF trace = stylo.style() == Qt::NoPen ? QRectF(R.Left, R.Top, std::max(0.0, R.Width() - 1.0),
                                                             std::max(0.0, R.Height() - 1.0))
                                                    : TraceFigure(R);
    // The corner sizes are the full width and height of the corner's ellipse, whereas the painting
    // step takes radii: 10 becomes 5.
    PeindreRectangleArrondi(trace, LargeurCoin / 2.0, HauteurCoin / 2.0, stylo, PinceauQt());
}

void TCanvas::Arc(const TRect &R, QPoint Debut, QPoint Fin)
{
    const QPen stylo = StyloQt();
    // An empty rectangle must leave here, because its half width and half height are divisors
    // below.
    if (stylo.style() == Qt::NoPen || R.Width() <= 0 || R.Height() <= 0)
        return;
    const double cx = (double(R.Left) + R.Right) / 2.0;
    const double cy = (double(R.Top) + R.Bottom) / 2.0;
    const double a = R.Width() / 2.0;
    const double b = R.Height() / 2.0;
    // The rays through the two points, turned into the ellipse's parameter (Qt's angles), y upwards.
    auto parametre = [&](QPoint p) {
        // Dividing by the half axes turns the direction of the ray into the ellipse's own angle.
        // In a rectangle 200 wide and 100 high, a point 100 right of the centre and 50 above it
        // gives atan2(1, 1), 45 degrees, though the ray itself rises by only about 27.
        double degres = std::atan2(-(p.y() - cy) / b, (p.x() - cx) / a) * 180.0 / M_PI;
        // atan2 answers from -180 to 180; the start angle is wanted from 0 to 360.
        if (degres < 0)
            degres += 360.0;
        return degres;
    };
    const double debut = parametre(Debut);
    double etendue = parametre(Fin) - debut;
    // The arc runs anticlockwise from Debut to Fin: from 350 to 10 degrees the difference of -340
    // becomes 20. Two points on the same ray give 360, the whole ellipse.
    while (etendue <= 0)
        etendue += 360.0;
    // Qt counts arc angles in sixteenths of a degree, so 45 degrees is passed as 720.
    PeindreArc(TraceFigure(R), static_cast<int>(std::lround(debut * 16)),
               static_cast<int>(std::lround(etendue * 16)), stylo);
}

void TCanvas::FillRect(const TRect &R)
{
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // Unlike Rectangle without a pen, this covers the full width and height of R, and the pen
    // plays no part.
    RemplirRectangle(QRectF(R.Left, R.Top, R.Width(), R.Height()), PinceauQt());
}

namespace {

// Texts measured per font are forgotten past this many, so that a long run of distinct values (amounts,
// names) cannot grow the canvas without bound.
constexpr qsizetype kTextesMesuresMax = 20000;

} // namespace

TCanvas::TPoliceMesuree &TCanvas::PoliceMesuree() const
{
    // Shortcut for a run of texts in one font, which skips building the key. Colour and
    // orientation are left out of the comparison and of the key, since they change neither widths
    // nor glyph shapes.
    if (FDerniereMesure && FDernierePolice.Name == Font.Name && FDernierePolice.Size == Font.Size &&
        FDernierePolice.Style == Font.Style)
        return *FDerniereMesure;
    const QString cle = u"%1|%2|%3"_s.arg(Font.Name).arg(Font.Size).arg(Font.Style);
    // The entry is held through a shared pointer, so the measured font stays where it is when the
    // table grows; FDerniereMesure and the references handed out rely on that.
    std::shared_ptr<TPoliceMesuree> &entree = FPolices[cle];
    if (!entree) {
        entree = std::make_shared<TPoliceMesuree>();
        // The very font used for drawing is the one measured, so cells and glyphs agree.
        entree->Police = PoliceQt(Font, FResolution);
        const QFontMetrics mesure(entree->Police);
        entree->Ascent = mesure.ascent();
        entree->Descent = mesure.descent();
    }
    FDernierePolice = Font;
    FDerniereMesure = entree.get();
    return *entree;
}

int TCanvas::Largeur(TPoliceMesuree &Police, const QString &Texte) const
{
    if (const auto trouve = Police.Largeurs.constFind(Texte); trouve != Police.Largeurs.cend())
        return *trouve;
    // The whole table is emptied rather than one entry, and the texts still in use are measured
    // again. The width is returned by value, so clearing leaves no caller with a dangling
    // reference.
    if (Police.Largeurs.size() >= kTextesMesuresMax)
        Police.Largeurs.clear();
    const int largeur = QFontMetrics(Police.Police).horizontalAdvance(Texte);
    Police.Largeurs.insert(Texte, largeur);
    return largeur;
}

void TCanvas::TextOut(int X, int Y, const QString &Texte)
{
    TPoliceMesuree &police = PoliceMesuree();
    // (X, Y) is the top left corner of the cell, not the baseline; the ascent passed below tells
    // the painting step where the baseline lies.
    const QRectF cellule(X, Y, Largeur(police, Texte), police.Ascent + police.Descent);
    // An opaque brush fills behind the text; clear and hatched brushes leave it transparent.
    const QBrush fond = (Brush.Style == TBrushStyle::bsSolid && Brush.Color != CouleursPage::clAucune)
                            ? QBrush(CouleursPage::VersQColor(Brush.Color))
                            : QBrush(Qt::NoBrush);
    // Orientation is in tenths of a degree: 450 turns the text by 45. The font passed must be the
    // current one's, because TCanvasPainter looks up its glyph cache through PoliceMesuree again.
    PeindreTexte(cellule, police.Ascent, Font.Orientation / 10.0, police.Police,
                 CouleursPage::VersQColor(Font.Color), fond, Texte);
    // The position ends at the right edge of the cell on the same Y, ready for a text that follows
    // on.
    FPenPos = QPoint(AjouterCoordonnees(X, static_cast<int>(cellule.width())), Y);
}

QSize TCanvas::TextExtent(const QString &Texte) const
{
    TPoliceMesuree &police = PoliceMesuree();
    // Same cache and same sum as the cell in TextOut, so a layout computed from this size matches
    // what is drawn.
    return QSize(Largeur(police, Texte), police.Ascent + police.Descent);
}

void TCanvas::StretchDraw(const TRect &R, const QImage &Image, bool Transparent)
{
    if (Image.isNull() || R.Width() <= 0 || R.Height() <= 0)
        return;
    // QImage shares its pixels, so this copy costs nothing when no transparency is asked for.
    QImage image = Image;
    if (Transparent) {
        // The bottom-left pixel's colour is the transparent one.
        image = Image.convertToFormat(QImage::Format_ARGB32);
        const QRgb cle = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y) {
            // The 32-bit format set above is what allows the line to be read as QRgb. scanLine()
            // detaches the image first, so the caller's picture stays as it was.
            auto *ligne = reinterpret_cast<QRgb *>(image.scanLine(y));
            // Alpha is masked out of the comparison: a pixel of the key colour matches whatever
            // its opacity, and becomes 0, fully transparent.
            for (int x = 0; x < image.width(); ++x)
                if ((ligne[x] & 0xFFFFFF) == (cle & 0xFFFFFF))
                    ligne[x] = 0;
        }
    }
    PeindreImage(QRectF(R.Left, R.Top, R.Width(), R.Height()), image);
}

void TCanvas::DessinerPage(const TRect &R, const QPicture &Page, QSize TaillePage)
{
    // The page size divides the zone's size when the painter scales, so an empty one must not get
    // through.
    if (TaillePage.isEmpty() || R.Width() <= 0 || R.Height() <= 0)
        return;
    PeindrePage(QRectF(R.Left, R.Top, R.Width(), R.Height()), Page, TaillePage);
}

// --- over a painter

TCanvasPainter::TCanvasPainter(QPainter &Painter, int Resolution)
    : TCanvas(Resolution > 0 ? Resolution : (Painter.device() ? Painter.device()->logicalDpiX() : 96))
    , FPainter(Painter)
    , FGlyphes(Painter.isActive() && Painter.paintEngine() &&
               Painter.paintEngine()->type() == QPaintEngine::Pdf)
{}

void TCanvasPainter::PeindreRectangle(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau)
{
    // Pen and brush are set and left in place without save and restore; that holds because the
    // next figure sets its own.
    FPainter.setPen(Stylo);
    FPainter.setBrush(Pinceau);
    FPainter.drawRect(Trace);
}

void TCanvasPainter::PeindreEllipse(const QRectF &Trace, const QPen &Stylo, const QBrush &Pinceau)
{
    FPainter.setPen(Stylo);
    FPainter.setBrush(Pinceau);
    FPainter.drawEllipse(Trace);
}

void TCanvasPainter::PeindreRectangleArrondi(const QRectF &Trace, double Rx, double Ry, const QPen &Stylo,
                                             const QBrush &Pinceau)
{
    FPainter.setPen(Stylo);
    FPainter.setBrush(Pinceau);
    FPainter.drawRoundedRect(Trace, Rx, Ry);
}

void TCanvasPainter::PeindreLigne(const QLineF &Ligne, const QPen &Stylo)
{
    // The brush is not touched, as a line has no inside.
    FPainter.setPen(Stylo);
    FPainter.drawLine(Ligne);
}

void TCanvasPainter::PeindreArc(const QRectF &Trace, int Debut, int Etendue, const QPen &Stylo)
{
    FPainter.setPen(Stylo);
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawArc(Trace, Debut, Etendue);
}

void TCanvasPainter::RemplirRectangle(const QRectF &Zone, const QBrush &Pinceau)
{
    // fillRect() ignores the painter's pen, so one left by an earlier figure adds no border.
    FPainter.fillRect(Zone, Pinceau);
}

namespace {

// The glyph runs of a text from its baseline's left end, shaped once per font: Formes are the font's.
const QList<QGlyphRun> &GlyphesGardes(QHash<QString, QList<QGlyphRun>> &Formes, QPaintDevice *Appareil,
                                      const QFont &Police, const QString &Texte)
{
    // The text alone is the key, so Formes must belong to the font passed. The reference returned
    // points into the table and holds only until the next insertion or clearing.
    if (const auto forme = Formes.constFind(Texte); forme != Formes.cend())
        return *forme;
    if (Formes.size() >= kTextesMesuresMax)
        Formes.clear();
    const QList<QGlyphRun> runs =
        Texte.isEmpty() ? QList<QGlyphRun>() : Glyphes::SurLigneDeBase(Texte, Police, Appareil);
    // An empty text is stored with an empty list, over which the callers' loops do nothing.
    return *Formes.insert(Texte, runs);
}

} // namespace

void TCanvasPainter::PeindreTexte(const QRectF &Cellule, double Ascendante, double Angle, const QFont &Police,
                                  const QColor &Couleur, const QBrush &Fond, const QString &Texte)
{
    // Blanks without a line through or under them leave no mark: only their background is drawn (their
    // glyphs are those of the empty text).
    const bool vide = !Police.underline() && !Police.strikeOut() && !Police.overline() && !Texte.isEmpty() &&
                      Texte.trimmed().isEmpty();
    // FGlyphes is set for a PDF engine only. On other devices, and for texts that
    // Glyphes::Formable refuses, drawText() is used further down.
    const bool glyphes = FGlyphes && (vide || (!Texte.isEmpty() && Glyphes::Formable(Texte)));
    if (glyphes && Angle == 0) {
        // Straight glyphs are placed on the page itself: a matrix set for each text made the PDF writer
        // write its whole state again (matrix, colours, line style) for each.
        if (Fond.style() != Qt::NoBrush)
            FPainter.fillRect(Cellule, Fond);
        FPainter.setPen(Couleur);
        // Glyph runs are placed by the left end of their baseline, hence the ascent added to the
        // top of the cell.
        const QPointF origine = Cellule.topLeft() + QPointF(0, Ascendante);
        for (const QGlyphRun &run :
             GlyphesGardes(PoliceMesuree().Formes, FPainter.device(), Police, vide ? QString() : Texte))
            FPainter.drawGlyphRun(origine, run);
        return;
    }
    // With glyphs only the transform changes, put back by hand rather than saving the painter's whole
    // state; the pen stays the text's colour (every figure sets its own), so that a run of texts of one
    // colour does not set the file's colour again for each.
    const QTransform transformation = FPainter.worldTransform();
    // Only the drawText() road needs the full save: it changes the font as well as the transform,
    // and restore() at the end undoes both along with the pen.
    if (!glyphes)
        FPainter.save();
    // The origin goes to the top left corner before the rotation, so that background and text turn
    // together around that corner.
    FPainter.translate(Cellule.topLeft());
    // Qt turns clockwise for positive angles, while Angle counts anticlockwise.
    if (Angle != 0)
        FPainter.rotate(-Angle);
    if (Fond.style() != Qt::NoBrush)
        FPainter.fillRect(QRectF(QPointF(0, 0), Cellule.size()), Fond);
    FPainter.setPen(Couleur);
    if (glyphes) {
        // The font given is the current one's, which TextOut passes on.
        for (const QGlyphRun &run :
             GlyphesGardes(PoliceMesuree().Formes, FPainter.device(), Police, vide ? QString() : Texte))
            FPainter.drawGlyphRun(QPointF(0, Ascendante), run);
        // This takes the place of restore(): no state was saved on this road, so calling restore()
        // here would undo one saved by a caller.
        FPainter.setWorldTransform(transformation);
        return;
    }
    FPainter.setFont(Police);
    FPainter.drawText(QPointF(0, Ascendante), Texte);
    FPainter.restore();
}

void TCanvasPainter::PeindreImage(const QRectF &Zone, const QImage &Image)
{
    FPainter.drawImage(Zone, Image);
}

void TCanvasPainter::PeindrePage(const QRectF &Zone, const QPicture &Page, QSize TaillePage)
{
    // Saved because the state is reset, moved and scaled for the picture; the caller gets its own
    // back at the end.
    FPainter.save();
    // A picture records only what differs from a fresh painter: it plays from that state, not from
    // the pen and brush left by the figure drawn before (a clear pen would hide its texts).
    FPainter.setPen(QPen());
    FPainter.setBrush(QBrush());
    FPainter.setFont(QFont());
    FPainter.setBackgroundMode(Qt::TransparentMode);
    FPainter.translate(Zone.topLeft());
    // Scaled after the move, so the zone's corner is not scaled itself. A page of 800 by 1000 in a
    // zone of 400 by 500 is drawn at one half, and its far corner falls on the zone's. The two
    // factors are independent, so other proportions stretch the page.
    FPainter.scale(Zone.width() / TaillePage.width(), Zone.height() / TaillePage.height());
    FPainter.drawPicture(0, 0, Page);
    FPainter.restore();
}

// --- recording

namespace {

QString Nombre(double Valeur)
{
    // Ten significant digits hide the last digits of rounding noise, and the format drops trailing
    // zeros: 9.50 is written "9.5" and 10.0 "10". The decimal sign is a point in any locale, which
    // keeps recorded lines comparable between machines.
    return QString::number(Valeur, 'g', 10);
}

QString Rect(const QRectF &R)
{
    // The last two numbers are width and height, not the right and bottom edges: an outline from
    // 0.5 to 9.5 both ways reads "0.5 0.5 9 9".
    return u"%1 %2 %3 %4"_s.arg(Nombre(R.left()), Nombre(R.top()), Nombre(R.width()), Nombre(R.height()));
}

QString Stylo(const QPen &Stylo)
{
    if (Stylo.style() == Qt::NoPen)
        return u"stylo aucun"_s;
    // Width and colour only: pens that differ in their dashes alone give the same text.
    return u"stylo %1 %2"_s.arg(Stylo.width()).arg(Stylo.color().name());
}

QString Pinceau(const QBrush &Pinceau)
{
    switch (Pinceau.style()) {
    case Qt::NoBrush:
        return u"pinceau aucun"_s;
    case Qt::SolidPattern:
        return u"pinceau plein "_s + Pinceau.color().name();
    // The number is Qt's own brush style value, so horizontal hatching reads "hachures9".
    default:
        return u"pinceau hachures%1 %2"_s.arg(int(Pinceau.style())).arg(Pinceau.color().name());
    }
}

} // namespace

// The base class still measures fonts and applies the pixel rules, so the journal holds the final
// geometry, one line per painting step in drawing order.
TCanvasEnregistreur::TCanvasEnregistreur(int Resolution)
    : TCanvas(Resolution)
{}

void TCanvasEnregistreur::PeindreRectangle(const QRectF &Trace, const QPen &S, const QBrush &P)
{
    // An outlined R from 0 to 10 with a black pen and no brush reads "Rectangle 0.5 0.5 9 9 stylo
    // 1 #000000 pinceau aucun".
    FJournal << u"Rectangle %1 %2 %3"_s.arg(Rect(Trace), Stylo(S), Pinceau(P));
}

void TCanvasEnregistreur::PeindreEllipse(const QRectF &Trace, const QPen &S, const QBrush &P)
{
    FJournal << u"Ellipse %1 %2 %3"_s.arg(Rect(Trace), Stylo(S), Pinceau(P));
}

void TCanvasEnregistreur::PeindreRectangleArrondi(const QRectF &Trace, double Rx, double Ry, const QPen &S,
                                                  const QBrush &P)
{
    FJournal << u"RectangleArrondi %1 %2 %3 %4 %5"_s.arg(Rect(Trace), Nombre(Rx), Nombre(Ry), Stylo(S),
                                                         Pinceau(P));
}

void TCanvasEnregistreur::PeindreLigne(const QLineF &Ligne, const QPen &S)
{
    // The end point is the one LineTo already drew back: (0, 0) to (10, 0) is recorded as "0.5 0.5
    // 9.5 0.5".
    FJournal << u"Ligne %1 %2 %3 %4 %5"_s.arg(Nombre(Ligne.x1()), Nombre(Ligne.y1()), Nombre(Ligne.x2()),
                                              Nombre(Ligne.y2()), Stylo(S));
}

void TCanvasEnregistreur::PeindreArc(const QRectF &Trace, int Debut, int Etendue, const QPen &S)
{
    // Turned back from sixteenths into degrees, so 720 is recorded as 45.
    FJournal << u"Arc %1 %2 %3 %4"_s.arg(Rect(Trace), Nombre(Debut / 16.0), Nombre(Etendue / 16.0), Stylo(S));
}

void TCanvasEnregistreur::RemplirRectangle(const QRectF &Zone, const QBrush &P)
{
    FJournal << u"Remplir %1 %2"_s.arg(Rect(Zone), Pinceau(P));
}

void TCanvasEnregistreur::PeindreTexte(const QRectF &Cellule, double Ascendante, double Angle,
                                       const QFont &Police, const QColor &Couleur, const QBrush &Fond,
                                       const QString &Texte)
{
    // The values go in through a single arg() call, which replaces the markers in one pass: a "%1"
    // inside the drawn text is kept as it is. Chained calls would fill it with a later value.
    FJournal << u"Texte %1 base %2 angle %3 %4 %5px %6 fond %7 \"%8\""_s.arg(
        Rect(Cellule), Nombre(Ascendante), Nombre(Angle), Police.family(),
        QString::number(Police.pixelSize()), Couleur.name(),
        Fond.style() == Qt::NoBrush ? u"aucun"_s : Fond.color().name(), Texte);
}

void TCanvasEnregistreur::PeindreImage(const QRectF &Zone, const QImage &Image)
{
    // Only the zone and the pixel size are noted: two pictures of the same size cannot be told
    // apart in the journal.
    FJournal << u"Image %1 %2x%3"_s.arg(Rect(Zone)).arg(Image.width()).arg(Image.height());
}

void TCanvasEnregistreur::PeindrePage(const QRectF &Zone, const QPicture &, QSize TaillePage)
{
    // The picture is not played, so what is drawn inside the page leaves no lines of its own.
    FJournal << u"Page %1 depuis %2x%3"_s.arg(Rect(Zone)).arg(TaillePage.width()).arg(TaillePage.height());
}
