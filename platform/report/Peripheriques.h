#pragma once

#include "platform/report/Canvas.h"
#include "platform/report/ExportPDF.h"

#include <QList>
#include <QPicture>
#include <QString>

#include <memory>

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

enum class TEtatEnregistreur { mpReady, mpBusy };

// Pages recorded in memory as pictures of the design page (748 x 1078, turned in landscape) at 96
// dots per inch: the preview and the thumbnails.
class TEnregistreurPages
{
public:
    TEnregistreurPages();
    ~TEnregistreurPages();
    TEnregistreurPages(const TEnregistreurPages &) = delete;
    TEnregistreurPages &operator=(const TEnregistreurPages &) = delete;

    TOrientationPage Orientation = TOrientationPage::Portrait;
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Cancel();
    TEtatEnregistreur State() const
    {
        return FPainter ? TEtatEnregistreur::mpBusy : TEtatEnregistreur::mpReady;
    }
    TCanvas *Canvas() { return FCanvas.get(); }
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Pages from 1.
    const QPicture &Page(int Numero) const;
    QSize TaillePage(int Numero) const;
    // The page drawn on white at Zoom percent.
    QImage ImagePage(int Numero, int Zoom = 100) const;

private:
    void FermerPage();

    struct TPage
    {
        QPicture Image;
        QSize Taille;
    };
    QList<std::shared_ptr<TPage>> FPages;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TCanvasPainter> FCanvas;
};
