#pragma once

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPen>
#include <QPicture>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TExportFilter;

// The paged report every preview and printout of the program shares. A report is a list of pages of
// one paper size, given in tenths of a millimetre. Each page is recorded once as a picture, drawn at a
// fixed logical 96 DPI so that text fitting never depends on the screen, and keeps the texts it
// prints with their positions, for text exports and search.
namespace Rapport {

// The resolution at which pages are recorded.
inline constexpr double kDpi = 96.0;
// Tenths of a millimetre per inch.
inline constexpr double kDixiemesParPouce = 254.0;

inline double VersPixels(double Dixiemes)
{
    return Dixiemes * kDpi / kDixiemesParPouce;
}
inline double VersDixiemes(double Pixels)
{
    return Pixels * kDixiemesParPouce / kDpi;
}

// A font as pages record it: the same point size on any screen (see kDpi).
QFont PoliceEnregistrement(const QFont &Police);

// A text laid out and shaped once, as a page records it: its glyphs with their positions from the
// text's left end on its baseline, its width and ascent in pixels at kDpi. The preview, the printer
// and the PDF file draw these glyphs as they are, without shaping the text again. A text the glyphs
// cannot stand for (a control character, which the painter draws its own way) keeps only its text.
struct TTexteForme
{
    QString Texte;
    // The recording font (PoliceEnregistrement).
    QFont Police;
    QList<QGlyphRun> Glyphes;
    double Largeur = 0;
    double Ascent = 0;
    bool Forme = false;
};
TTexteForme FormerTexte(const QFont &Police, const QString &Texte);

} // namespace Rapport

// One text a page prints: its top-left corner in tenths of a millimetre, its font and its text.
struct TTexteRapport
{
    double X = 0;
    double Y = 0;
    QFont Police;
    Qt::Alignment Alignement = Qt::AlignLeft;
    QString Texte;
};

// A fill or a text a page draws over its picture, in recording order, in pixels at kDpi.
struct TTraceRapport
{
    bool Remplissage = false;
    // The page painter's render hints when it was recorded.
    int Indications = 0;
    QRectF Zone;
    QColor Couleur;
    // The text's left end on its baseline, drawn with the pen the page's painter had.
    QPointF Position;
    QPen Crayon;
    Rapport::TTexteForme Texte;
};

// A page: what its painter drew (Image), then the fills and texts recorded through the report
// (Traces) over it, and its texts for exports and search.
struct TPageRapport
{
    QPicture Image;
    std::vector<TTraceRapport> Traces;
    QList<TTexteRapport> Textes;
};

class TRapport
{
public:
    // An A4 portrait report when no size is given.
    explicit TRapport(const QString &Titre = QString(), int LargeurPapier = 2100, int HauteurPapier = 2970);
    ~TRapport();
    TRapport(const TRapport &) = delete;
    TRapport &operator=(const TRapport &) = delete;

    const QString &Titre() const { return FTitre; }
    void SetTitre(const QString &Valeur) { FTitre = Valeur; }
    int LargeurPapier() const { return FLargeurPapier; }
    int HauteurPapier() const { return FHauteurPapier; }
    // Changes the paper of the pages recorded from now on (tenths of a millimetre).
    void SetPapier(int Largeur, int Hauteur)
    {
        FLargeurPapier = Largeur;
        FHauteurPapier = Hauteur;
    }

    int NbPages() const { return static_cast<int>(FPages.size()); }
    // The page of that index, from 0. Raises ERangeError outside 0..NbPages-1.
    const TPageRapport &Page(int Index) const;
    void Vider();

    // Recording: CommencerPage opens a page and gives its painter, whose units are pixels at kDpi
    // (Rapport::VersPixels); EcrireTexte draws a text with the painter's pen and keeps the text;
    // RemplirRectangle fills a zone; TerminerPage closes the page. Texts and fills recorded through
    // the report are drawn over what the painter draws, in their own order. A page still open is
    // closed by the next CommencerPage and by every output below.
    QPainter &CommencerPage();
    // Draws Texte with its top-left corner (or top-right with Qt::AlignRight, centre with
    // Qt::AlignHCenter) at X, Y in tenths of a millimetre.
    void EcrireTexte(double X, double Y, const QFont &Police, const QString &Texte,
                     Qt::Alignment Alignement = Qt::AlignLeft);
    // The same with a text already shaped by Rapport::FormerTexte from Police.
    void EcrireTexte(double X, double Y, const QFont &Police, Rapport::TTexteForme Texte,
                     Qt::Alignment Alignement = Qt::AlignLeft);
    // Fills a zone given in pixels at kDpi.
    void RemplirRectangle(const QRectF &Zone, const QColor &Couleur);
    void TerminerPage();

    // Draws the page at the painter's origin, scaled to the painter's device resolution.
    void DessinerPage(QPainter &Painter, int Index) const;
    // The page as an image at Zoom percent of its size at kDpi, on white.
    QImage ImagePage(int Index, int Zoom = 100) const;
    // The page as one picture holding all it shows, its texts drawn as texts: Page().Image alone lacks
    // the texts and fills recorded through the report, which are kept beside it.
    QPicture PageComplete(int Index) const;
    // Every text of every page, the pages' texts one line each in recording order, pages separated by
    // a form feed.
    QString Texte() const;
    // Hands the pages' texts to an export filter (Start, then NewPage / TextOut / EndPage per page,
    // Finish), positions in tenths of a millimetre.
    void ExporterTexte(TExportFilter &Filtre) const;

    // Prints pages De to A (from 1; 0 and 0 print all) on the printer, on the report's paper size.
    // Prints nothing and answers false when the range holds no page. Raises EInOutError when the
    // printer cannot be opened.
    bool Imprimer(QPrinter &Printer, int De = 0, int A = 0) const;

    // Run after the report was written to a printer or a PDF file.
    std::function<void()> ApresImpression;

private:
    void FermerPage();

    QString FTitre;
    int FLargeurPapier;
    int FHauteurPapier;
    QList<std::shared_ptr<TPageRapport>> FPages;
    std::unique_ptr<QPainter> FPainter;
};
