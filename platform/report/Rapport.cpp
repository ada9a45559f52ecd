/*
 * Records report pages and replays them on screen, in images, on a printer or through a text
 * filter. A recorded page has two layers: what the caller paints goes straight into a QPicture,
 * while texts and fills are queued as traces that are drawn over that picture at output. A text is
 * shaped once when recorded, and its glyphs are reused on devices other than pictures. FPainter is
 * set only while a page is open. The drawing, export and print paths end it first, since a picture
 * can be played back only once its painter has finished.
 */
#include "platform/report/Rapport.h"

#include "base/Exception.h"
#include "base/theme/ExportFilter.h"
#include "platform/report/Glyphes.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <optional>

using namespace Qt::StringLiterals;

namespace Rapport {

// Only fonts sized in points are rescaled; a font sized in pixels reports a point size of -1 and
// is returned as it came. If pictures had 72 dpi, a 12 point font would become 12 x 96 / 72 = 16
// points, which covers the same 16 pixels.
QFont PoliceEnregistrement(const QFont &Police)
{
    // A picture takes the screen's resolution; fonts are scaled so that a point stays 1/72 inch of
    // a page laid out at kDpi.
    static const int dpiImage = QPicture().logicalDpiY();
    QFont police(Police);
    if (dpiImage > 0 && dpiImage != static_cast<int>(kDpi) && police.pointSizeF() > 0)
        police.setPointSizeF(police.pointSizeF() * kDpi / dpiImage);
    return police;
}

namespace {

// The device pages are recorded on: fonts resolve to its resolution as when texts were drawn on the
// page's picture itself.
const QPicture &AppareilEnregistrement()
{
    // Shared by measuring, shaping and scaling, so that the three agree on one resolution. Nothing
    // is ever drawn on it.
    static const QPicture appareil;
    return appareil;
}

} // namespace

// The font is bound to the recording device before anything is measured, so the width and ascent
// are in the same pixels as the trace positions.
TTexteForme FormerTexte(const QFont &Police, const QString &Texte)
{
    TTexteForme forme;
    forme.Texte = Texte;
    forme.Police = QFont(PoliceEnregistrement(Police), &AppareilEnregistrement());
    const QFontMetricsF mesures(forme.Police, &AppareilEnregistrement());
    forme.Ascent = mesures.ascent();
    // Without glyphs the width still comes from the font metrics, because right and centre
    // alignment need it. Forme stays false, which sends DessinerTraces to drawText.
    if (Texte.isEmpty() || !Glyphes::Formable(Texte)) {
        forme.Largeur = mesures.horizontalAdvance(Texte);
        return forme;
    }
    forme.Glyphes = Glyphes::SurLigneDeBase(Texte, forme.Police, &AppareilEnregistrement(), &forme.Largeur);
    forme.Forme = true;
    return forme;
}

} // namespace Rapport

namespace {

// Draws the page's fills and texts over its picture, scaled as the picture scales itself: from the
// resolution pictures are recorded at to the painter's device.
void DessinerTraces(QPainter &Painter, const TPageRapport &Page)
{
    // The early return leaves the painter untouched when the page has no traces. Otherwise the
    // scale maps recording pixels to the device: a 600 dpi printer against 96 dpi pictures gives
    // 6.25.
    if (Page.Traces.empty())
        return;
    Painter.save();
    const QPaintDevice *appareil = Painter.device();
    const QPicture &enregistrement = Rapport::AppareilEnregistrement();
    const double echelleX = double(appareil->logicalDpiX()) / enregistrement.logicalDpiX();
    const double echelleY = double(appareil->logicalDpiY()) / enregistrement.logicalDpiY();
    Painter.scale(echelleX, echelleY);
    // Glyphs drawn into a picture would be kept as outlines: a picture records the text itself.
    const bool versImage = appareil->devType() == QInternal::Picture;
    // Starts empty so that the first trace sets the hints whatever the painter had; later traces
    // touch them only when they differ.
    std::optional<int> indications;
    for (const TTraceRapport &trace : Page.Traces) {
        // The rendering the page's painter had, as a picture plays its own back.
        if (indications != trace.Indications) {
            indications = trace.Indications;
            const QPainter::RenderHints voulues = QPainter::RenderHints::fromInt(*indications);
            // The unwanted hints are cleared as well as the wanted ones set, otherwise hints the
            // caller enabled, such as the antialiasing of ImagePage, would leak into the traces.
            Painter.setRenderHints(~voulues, false);
            Painter.setRenderHints(voulues, true);
        }
        if (trace.Remplissage) {
            Painter.fillRect(trace.Zone, trace.Couleur);
            continue;
        }
        Painter.setPen(trace.Crayon);
        if (trace.Texte.Forme && !versImage) {
            for (const QGlyphRun &run : trace.Texte.Glyphes)
                Painter.drawGlyphRun(trace.Position, run);
        } else if (versImage) {
            Painter.setFont(trace.Texte.Police);
            Painter.drawText(trace.Position, trace.Texte.Texte);
        } else {
            // A font set on the painter takes the device's resolution: the text is drawn unscaled.
            const QTransform echelle = Painter.transform();
            // The inverse scale applies first and cancels the one set above, while the position is
            // multiplied by it: at 6.25, x = 100 is passed as 625 and lands where the scaled 100
            // would. Only the font escapes the scaling, which it would otherwise undergo twice.
            Painter.resetTransform();
            Painter.setTransform(QTransform::fromScale(1 / echelleX, 1 / echelleY) * echelle);
            Painter.setFont(trace.Texte.Police);
            Painter.drawText(QPointF(trace.Position.x() * echelleX, trace.Position.y() * echelleY),
                             trace.Texte.Texte);
            // The next trace expects the scaled transform again.
            Painter.setTransform(echelle);
        }
    }
    Painter.restore();
}

} // namespace

TRapport::TRapport(const QString &Titre, int LargeurPapier, int HauteurPapier)
    : FTitre(Titre)
    , FLargeurPapier(LargeurPapier)
    , FHauteurPapier(HauteurPapier)
{}

TRapport::~TRapport()
{
    FermerPage();
}

const TPageRapport &TRapport::Page(int Index) const
{
    // Callers count from 0 but the message counts from 1: index 2 in a report of 2 pages is
    // reported as page 3.
    if (Index < 0 || Index >= FPages.size())
        throw ERangeError(u"Page %1 hors des limites (%2 pages)"_s.arg(Index + 1).arg(FPages.size()));
    return *FPages.at(Index);
}

void TRapport::Vider()
{
    // The painter draws on a picture owned by the last page, so it must end before the list
    // releases that page.
    FermerPage();
    FPages.clear();
}

// The returned reference dies with the page: TerminerPage, the next CommencerPage or an output
// destroys the painter behind it.
QPainter &TRapport::CommencerPage()
{
    FermerPage();
    // Pages are held by pointer so that the picture keeps its address, which the painter holds,
    // when the list grows.
    FPages.append(std::make_shared<TPageRapport>());
    TPageRapport &page = *FPages.last();
    FPainter = std::make_unique<QPainter>(&page.Image);
    // The picture's bounds are the paper's, whatever is drawn on it.
    page.Image.setBoundingRect(QRect(0, 0, qRound(Rapport::VersPixels(FLargeurPapier)),
                                     qRound(Rapport::VersPixels(FHauteurPapier))));
    FPainter->setRenderHint(QPainter::TextAntialiasing);
    return *FPainter;
}

void TRapport::EcrireTexte(double X, double Y, const QFont &Police, const QString &Texte,
                           Qt::Alignment Alignement)
{
    EcrireTexte(X, Y, Police, Rapport::FormerTexte(Police, Texte), Alignement);
}

void TRapport::EcrireTexte(double X, double Y, const QFont &Police, Rapport::TTexteForme Texte,
                           Qt::Alignment Alignement)
{
    if (!FPainter)
        CommencerPage();
    // X is the anchor and x becomes the left edge. Right-aligned at 2000 tenths, a text 100 pixels
    // wide starts at 755.9 - 100 = 655.9 pixels.
    double x = Rapport::VersPixels(X);
    if (Alignement & Qt::AlignRight)
        x -= Texte.Largeur;
    else if (Alignement & Qt::AlignHCenter)
        x -= Texte.Largeur / 2;
    TPageRapport &page = *FPages.last();
    // The X kept for exports is the left edge after alignment, not the anchor received. This copy
    // of the text must precede the move into the trace below.
    page.Textes.append({Rapport::VersDixiemes(x), Y, Police, Alignement, Texte.Texte});
    TTraceRapport trace;
    // Hints and pen are captured now because drawing is deferred; later changes to the page's
    // painter don't affect this trace.
    trace.Indications = FPainter->renderHints().toInt();
    trace.Position = QPointF(x, Rapport::VersPixels(Y) + Texte.Ascent);
    trace.Crayon = FPainter->pen();
    trace.Texte = std::move(Texte);
    page.Traces.push_back(std::move(trace));
}

void TRapport::RemplirRectangle(const QRectF &Zone, const QColor &Couleur)
{
    if (!FPainter)
        CommencerPage();
    TTraceRapport trace;
    trace.Indications = FPainter->renderHints().toInt();
    trace.Remplissage = true;
    trace.Zone = Zone;
    trace.Couleur = Couleur;
    FPages.last()->Traces.push_back(std::move(trace));
}

void TRapport::TerminerPage()
{
    FermerPage();
}

// Harmless when no page is open, so every caller may use it unconditionally.
void TRapport::FermerPage()
{
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
}

void TRapport::DessinerPage(QPainter &Painter, int Index) const
{
    // Closing the page changes the report despite the const signature, and any reference from
    // CommencerPage becomes invalid.
    const_cast<TRapport *>(this)->FermerPage();
    // The picture scales itself from its resolution to the painter's device.
    const TPageRapport &page = Page(Index);
    Painter.drawPicture(0, 0, page.Image);
    DessinerTraces(Painter, page);
}

QImage TRapport::ImagePage(int Index, int Zoom) const
{
    // Zoom acts through the image's resolution, not a painter scale. At 200 percent the image is
    // set to 7559 dots per metre, or 192 dpi, and both the picture and the traces double. The
    // minimum of one pixel keeps the image valid at tiny zooms.
    const double echelle = Zoom / 100.0;
    QImage image(qMax(1, qRound(Rapport::VersPixels(FLargeurPapier) * echelle)),
                 qMax(1, qRound(Rapport::VersPixels(FHauteurPapier) * echelle)), QImage::Format_RGB32);
    const int dpm = qRound(Rapport::kDpi * echelle / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DessinerPage(painter, Index);
    return image;
}

QPicture TRapport::PageComplete(int Index) const
{
    // The inner block destroys the painter before the bounds are set and the picture is returned.
    QPicture image;
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        DessinerPage(painter, Index);
    }
    image.setBoundingRect(QRect(0, 0, qRound(Rapport::VersPixels(FLargeurPapier)),
                                qRound(Rapport::VersPixels(FHauteurPapier))));
    return image;
}

// A page without texts still adds an empty entry, so the form feeds keep matching page numbers.
QString TRapport::Texte() const
{
    QStringList pages;
    for (const std::shared_ptr<TPageRapport> &page : FPages) {
        QStringList lignes;
        for (const TTexteRapport &texte : page->Textes)
            lignes.append(texte.Texte);
        pages.append(lignes.join(u'\n'));
    }
    return pages.join(u'\f');
}

void TRapport::ExporterTexte(TExportFilter &Filtre) const
{
    const_cast<TRapport *>(this)->FermerPage();
    Filtre.Start(FLargeurPapier, FHauteurPapier, QFont());
    for (const std::shared_ptr<TPageRapport> &page : FPages) {
        Filtre.NewPage();
        for (const TTexteRapport &texte : page->Textes)
            Filtre.TextOut(texte.X, texte.Y, texte.Police, Qt::white, texte.Alignement, texte.Texte);
        Filtre.EndPage();
    }
    Filtre.Finish();
}

bool TRapport::Imprimer(QPrinter &Printer, int De, int A) const
{
    const_cast<TRapport *>(this)->FermerPage();
    int premiere = 1;
    int derniere = NbPages();
    // A bound of 0 leaves that side open: of 5 pages, (0, 3) prints 1 to 3 and (2, 0) prints 2 to
    // 5. (7, 0) is an empty range, refused before the printer is touched.
    if (De > 0 || A > 0) {
        premiere = qMax(1, De);
        derniere = A > 0 ? qMin(A, NbPages()) : NbPages();
    }
    if (premiere > derniere)
        return false;
    Printer.setFullPage(true);
    Printer.setPageLayout(QPageLayout(QPageSize(QSizeF(FLargeurPapier / 10.0, FHauteurPapier / 10.0),
                                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
    // A job name already set by the caller wins over the report's title.
    if (Printer.docName().isEmpty())
        Printer.setDocName(FTitre);
    QPainter painter;
    if (!painter.begin(&Printer))
        throw EInOutError(u"Impossible d'ouvrir l'imprimante %1"_s.arg(Printer.printerName()));
    for (int numero = premiere; numero <= derniere; ++numero) {
        // Opening the painter already starts the first sheet, so only later pages ask for a new
        // one.
        if (numero > premiere)
            Printer.newPage();
        DessinerPage(painter, numero - 1);
    }
    // The job is ended before the callback runs; a refused range or a printer that fails to open
    // never reaches it.
    painter.end();
    if (ApresImpression)
        ApresImpression();
    return true;
}
