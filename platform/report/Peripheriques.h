#pragma once

#include "platform/report/Canvas.h"
#include "platform/report/ExportPDF.h"

#include <QImage>
#include <QList>
#include <QPicture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;
class QPrinter;
class QWidget;

enum class TOrientationPage { Portrait, Paysage };

// The printable page of a printer job, in printer pixels: Page inside the printable area, at least
// 6 mm from the sheet's edges.
struct TInfosMargesImp
{
    TRect Page;
    int Largeur = 0;
    int Hauteur = 0;
};

// The page of a printer of that resolution whose sheet is Physique pixels and whose printable area
// is Imprimable (its offset from the sheet's corner, its size).
TInfosMargesImp CalculerPageImprimante(double DpiX, double DpiY, QSize Physique, QRect Imprimable);
// A x B / C rounded to the nearest, halves away from zero, in 64 bits.
int MulDiv(int A, int B, int C);

// The program printer: a QPrinter (CUPS) whose jobs draw through a canvas at the printer's own
// resolution, with the page rectangle of each job.
class TImprimante
{
public:
    TImprimante();
    ~TImprimante();
    TImprimante(const TImprimante &) = delete;
    TImprimante &operator=(const TImprimante &) = delete;

    QPrinter &Printer();
    // Chooses a printer by its name; false when there is none of that name.
    bool SetNomImprimante(const QString &Nom);
    QString NomImprimante() const;
    int Copies() const;
    // The number of copies changes only between jobs: false while a job runs.
    bool SetCopies(int Copies);
    // The print dialog on the program printer; false when cancelled.
    bool ChoisirImprimante(QWidget *Parent);

    // Aborts a job still running, then starts one with that orientation and title.
    void BeginDoc(TOrientationPage Orientation, const QString &Titre);
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return FPainter != nullptr; }
    bool Aborted() const { return FAbandon; }
    TOrientationPage Orientation() const { return FOrientation; }
    // Takes effect at the next page of a job.
    void SetOrientation(TOrientationPage Valeur);
    // The job's canvas; nullptr between jobs.
    TCanvas *Canvas() { return FCanvas.get(); }
    const TInfosMargesImp &InfosMarges() const { return FInfosMarges; }
    int ResolutionX() const;
    // A rectangle of the 748 x 1078 design page scaled onto the job's page.
    TRect VersPage(const TRect &R) const;

private:
    void AppliquerOrientation();
    void CalculerPage();

    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvasPainter> FCanvas;
    TInfosMargesImp FInfosMarges;
    TOrientationPage FOrientation = TOrientationPage::Portrait;
    bool FAbandon = false;
};

// Rich-text documents print through the program printer: inside the job already running, or in a
// job of their own.
class TEnveloppeImprimante
{
public:
    explicit TEnveloppeImprimante(TImprimante &Imprimante);
    void BeginDoc(const QString &Titre);
    void EndDoc();
    void NewPage() { FImprimante.NewPage(); }
    bool Printing() const { return FImprimante.Printing(); }
    TCanvas *Canvas() { return FImprimante.Canvas(); }
    // The wrapper started the current job itself.
    bool ImpressionSeparee = false;

private:
    TImprimante &FImprimante;
};

// The PDF device: pages of 748 x 1078 design pixels (turned in landscape) plus a margin of 6 mm on
// every side, drawn at 96 dots per inch by Qt's PDF writer into a private temporary file; at the end
// of the document libqpdf writes the producer, the dates, the outline, the compression choice and the
// encryption into the output file.
class TPeripheriquePDF
{
public:
    TPeripheriquePDF();
    ~TPeripheriquePDF();
    TPeripheriquePDF(const TPeripheriquePDF &) = delete;
    TPeripheriquePDF &operator=(const TPeripheriquePDF &) = delete;

    QString FichierSortie;
    // Producer "QEL-GROUPE", streams compressed unless "/COMPRESSPDF-", no encryption until the
    // monitor sets it.
    TParametresPDF Parametres;
    // How a reader opens the file; none keeps the writer's way (the outline shown when there are
    // bookmarks).
    TModesPDF Modes;
    TOrientationPage Orientation = TOrientationPage::Portrait;
    // The margin in pixels: 6 mm at 96 dots per inch.
    int Marge() const { return FMarge; }
    int LargeurPageEnCours() const { return FLargeurPageEnCours; }
    int HauteurPageEnCours() const { return FHauteurPageEnCours; }

    void BeginDoc();
    // Starts a page of the current orientation (ends the current one first).
    void DebutPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return FWriter != nullptr; }
    TCanvas *Canvas() { return FCanvas.get(); }
    int NbPages() const { return FNbPages; }
    // A named destination at (1, 1) of the current page and a first-level outline entry.
    void CreerSignet(const QString &Nom);
    // A page of another PDF file laid under the current page, into Zone (pixels of the page), kept
    // vector; laid when the document ends.
    void PoserFond(const QString &Fichier, int PageSource, const QRectF &Zone);

private:
    void Liberer();

    int FMarge;
    int FLargeurPageEnCours = 0;
    int FHauteurPageEnCours = 0;
    int FNbPages = 0;
    QString FTemporaire;
    QList<TSignetPDF> FSignets;
    QList<TFondPagePDF> FFonds;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvasPainter> FCanvas;
};

// mpReady: no document; mpBusy: recording; mpFinished: recorded, its pages can be shown.
enum class TEtatEnregistreur { mpReady, mpBusy, mpFinished };

// Where a recorder takes its pages instead of recording them: a PDF document read by a viewer.
class TVisualisateurPages
{
public:
    virtual ~TVisualisateurPages() = default;
    virtual int NbPages() const = 0;
    // Page from 0, in points.
    virtual QSizeF TaillePage(int Page) const = 0;
    // Page from 0 drawn into an image of that size.
    virtual QImage RendrePage(int Page, QSize Taille) const = 0;
};

// Pages recorded in memory as pictures of the design page (748 x 1078, turned in landscape) at 96
// dots per inch: the preview and the thumbnails. Shown pages have a blank border of 5 mm on every
// side (19 pixels). A recorder may instead take its pages from a viewer of a PDF document, one page at
// a time as it is shown. The page-change event draws over the shown page: what it draws on Canvas()
// while it runs is added to the page.
class TEnregistreurPages
{
public:
    TEnregistreurPages();
    ~TEnregistreurPages();
    TEnregistreurPages(const TEnregistreurPages &) = delete;
    TEnregistreurPages &operator=(const TEnregistreurPages &) = delete;

    TOrientationPage Orientation = TOrientationPage::Portrait;
    // Called whenever the shown page is set.
    std::function<void(TEnregistreurPages *Enregistreur)> SurChangementDePage;
    // Shows the preview window (Preview).
    std::function<void()> OnPreview;

    // Drops a finished document, then records a new one (pages from Visualisateur when given, not
    // owned). A document still being recorded is dropped too, so that a run that failed half-way
    // never blocks the next one.
    void BeginDoc(TVisualisateurPages *Visualisateur = nullptr);
    // Only while recording.
    void NewPage();
    // Only while recording; then shows page 1.
    void EndDoc();
    // Stops a recording and drops its pages.
    void Cancel();
    // Frees a finished document's pages.
    void CleanUp();
    // The viewer the pages come from (null for recorded pages).
    TVisualisateurPages *Visualisateur() const { return FVisualisateur; }
    // Drops the document, and its page-change event, when its pages come from that viewer: its owner is
    // about to free it.
    void Detacher(const TVisualisateurPages *Visualisateur);
    bool Canceled() const { return FCancel; }
    void SetCanceled(bool Valeur) { FCancel = Valeur; }
    TEtatEnregistreur State() const { return FStatus; }
    TEtatEnregistreur Status() const { return FStatus; }
    // The canvas of the page being recorded, or of the shown page while the page-change event runs.
    TCanvas *Canvas() { return FCanvas.get(); }
    int PageCount() const { return FPageCount; }
    // Pages from 1.
    const QPicture &Page(int Numero) const;
    QSize TaillePage(int Numero) const;
    // The page drawn on white at Zoom percent.
    QImage ImagePage(int Numero, int Zoom = 100) const;

    // The shown page, from 1; setting it outside 1..PageCount keeps the page but still fires the event.
    int PageNumber() const { return FPageNumber; }
    void SetPageNumber(int Numero);
    // The shown page's picture (empty before a document is finished).
    const QPicture &PageAffichee() const;
    QImage ImagePageAffichee(int Zoom = 100) const;

    int Resolution() const { return 96; }
    int LargeurPage() const;
    int HauteurPage() const;
    // Round(96 x 5 / 25.4) = 19 pixels on each side.
    int LeftWaste() const;
    int TopWaste() const;
    int TotalLargeurPage() const { return LargeurPage() + 2 * LeftWaste(); }
    int TotalHauteurPage() const { return HauteurPage() + 2 * TopWaste(); }

    // PNG files stand for the page metafiles: the shown page, or every page as Nom + "_pg" + N + ".png"
    // with the page shown before shown again. Raise EInOutError when a file cannot be written.
    void SauverPageEMF(const QString &NomFichier) const;
    void SauverEtatEMF(const QString &NomFichier);
    // The shown page on the clipboard as an image.
    void CopierPageDansClipBoard() const;
    // The OnPreview event; false when none is set.
    bool Preview();

private:
    void FermerPage();
    void OuvrirPage();
    // No document any more: pages, shown page and viewer dropped.
    void Vider();
    void OublierPageAffichee();

    struct TPage
    {
        QPicture Image;
        QSize Taille;
    };
    QList<std::shared_ptr<TPage>> FPages;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvasPainter> FCanvas;
    TEtatEnregistreur FStatus = TEtatEnregistreur::mpReady;
    TVisualisateurPages *FVisualisateur = nullptr;
    int FPageCount = 0;
    int FPageNumber = 1;
    bool FCancel = false;
    // The shown page: what was drawn on it, over a viewer's rendered page when there is one.
    QPicture FPageAffichee;
    QImage FFondAffiche;
    mutable std::optional<QPicture> FPageComposee;
    QSize FTailleAffichee;
};
