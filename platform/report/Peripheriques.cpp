/*
 * Offers three targets for page drawing through the same canvas type: a printer, a PDF file, and
 * pages recorded as pictures for display. Each holds a painter and a canvas built on it, released
 * canvas first. The PDF device draws into a temporary file, gathers bookmarks and backgrounds on
 * the way, and has ExportPDF write the final file at EndDoc. The recorder stores its own pages or,
 * when given a viewer, has the viewer render the page each time the page number changes. All three
 * share one drawing area, which the printer stretches to its own page and the PDF device surrounds
 * with margins.
 */
#include "platform/report/Peripheriques.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELParametre.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Pixels at kDpi, about 198 by 285 mm. With the PDF device's margin of 23 on each side the page
// becomes 794 by 1124, close to A4.
constexpr int kLargeurDessin = 748;
constexpr int kHauteurDessin = 1078;
constexpr int kDpi = 96;

QSize TailleDessin(TOrientationPage Orientation)
{
    return Orientation == TOrientationPage::Paysage ? QSize(kHauteurDessin, kLargeurDessin)
                                                    : QSize(kLargeurDessin, kHauteurDessin);
}

} // namespace

// Computes A * B / C with a 64-bit product, rounding halves away from zero: 3 * 1 / 2 gives 2 and
// -3 * 1 / 2 gives -2. A zero divisor gives -1.
int MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    const long long produit = static_cast<long long>(A) * B;
    const long long quotient = (std::llabs(produit) + std::llabs(C) / 2) / std::llabs(C);
    return static_cast<int>(((produit < 0) != (C < 0)) ? -quotient : quotient);
}

// Keeps 6 mm clear of the sheet's edges, in coordinates that start at the printable area's corner,
// so the unprintable strip is deducted from the margin. At 600 dpi the margin is 142; with a sheet
// 4960 wide and 4760 printable from 100, Left is 42, Right 4718 and Largeur 4676. Where the strip
// is wider than the margin, the printable edge itself is the limit.
TInfosMargesImp CalculerPageImprimante(double DpiX, double DpiY, QSize Physique, QRect Imprimable)
{
    const int mx = static_cast<int>(std::lround(DpiX * 6 / 25.4));
    const int my = static_cast<int>(std::lround(DpiY * 6 / 25.4));
    const int offX = Imprimable.left();
    const int offY = Imprimable.top();
    const int droiteNonImprimable = Physique.width() - Imprimable.width() - offX;
    const int basNonImprimable = Physique.height() - Imprimable.height() - offY;
    TInfosMargesImp infos;
    infos.Page.Left = std::max(0, mx - offX);
    infos.Page.Top = std::max(0, my - offY);
    infos.Page.Right = Imprimable.width() - std::max(0, mx - droiteNonImprimable);
    infos.Page.Bottom = Imprimable.height() - std::max(0, my - basNonImprimable);
    infos.Largeur = infos.Page.Right - infos.Page.Left;
    infos.Hauteur = infos.Page.Bottom - infos.Page.Top;
    return infos;
}

// --- printer

TImprimante::TImprimante() = default;

// A job still open at destruction is dropped, not sent to the printer as if complete.
TImprimante::~TImprimante()
{
    if (Printing())
        Abort();
}

// The printer is created on first need; until then the const getters answer with defaults and
// create nothing.
QPrinter &TImprimante::Printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *FPrinter;
}

// An unknown name returns false and leaves the current printer selected.
bool TImprimante::SetNomImprimante(const QString &Nom)
{
    if (QPrinterInfo::printerInfo(Nom).isNull())
        return false;
    Printer().setPrinterName(Nom);
    return true;
}

QString TImprimante::NomImprimante() const
{
    return FPrinter ? FPrinter->printerName() : QPrinterInfo::defaultPrinterName();
}

int TImprimante::Copies() const
{
    return FPrinter ? FPrinter->copyCount() : 1;
}

bool TImprimante::SetCopies(int Copies)
{
    if (Printing())
        return false;
    Printer().setCopyCount(std::max(1, Copies));
    return true;
}

bool TImprimante::ChoisirImprimante(QWidget *Parent)
{
    QPrintDialog dialogue(&Printer(), Parent);
    return dialogue.exec() == QDialog::Accepted;
}

int TImprimante::ResolutionX() const
{
    return FPrinter ? FPrinter->logicalDpiX() : kDpi;
}

void TImprimante::AppliquerOrientation()
{
    Printer().setPageOrientation(FOrientation == TOrientationPage::Paysage ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
}

// Only stored here: a page already begun keeps its orientation, and the next NewPage applies the
// new one.
void TImprimante::SetOrientation(TOrientationPage Valeur)
{
    FOrientation = Valeur;
}

void TImprimante::CalculerPage()
{
    QPrinter &printer = Printer();
    const QRect papier = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    FInfosMarges = CalculerPageImprimante(printer.logicalDpiX(), printer.logicalDpiY(), papier.size(), page);
}

void TImprimante::BeginDoc(TOrientationPage Orientation, const QString &Titre)
{
    if (Printing())
        Abort();
    FOrientation = Orientation;
    AppliquerOrientation();
    CalculerPage();
    QPrinter &printer = Printer();
    printer.setDocName(Titre);
    FAbandon = false;
    auto painter = std::make_unique<QPainter>();
    // The painter is stored only once begun, so a failed start leaves no inactive painter in
    // FPainter.
    if (!painter->begin(&printer))
        throw EInOutError(u"Impression impossible sur \"%1\""_s.arg(printer.printerName()));
    FPainter = std::move(painter);
    FCanvas = std::make_unique<TCanvasPainter>(*FPainter, printer.logicalDpiX());
}

void TImprimante::NewPage()
{
    if (!Printing())
        return;
    // The orientation must be set before newPage to apply to the new page, and the margins
    // measured after, since turning the sheet changes them.
    AppliquerOrientation();
    Printer().newPage();
    CalculerPage();
}

void TImprimante::EndDoc()
{
    if (!Printing())
        return;
    FCanvas.reset();
    FPainter->end();
    FPainter.reset();
}

void TImprimante::Abort()
{
    if (!Printing())
        return;
    // Must come before the painter ends, as ending it would complete the job normally. FAbandon
    // then stays true until the next BeginDoc.
    Printer().abort();
    FAbandon = true;
    FCanvas.reset();
    FPainter->end();
    FPainter.reset();
}

// Maps a rectangle from the drawing area to the printer page, scaling each axis separately. In
// portrait, with Largeur 4676 and Left 42, x = 374 becomes 374 * 4676 / 748 + 42 = 2380. Landscape
// swaps the two divisors.
TRect TImprimante::VersPage(const TRect &R) const
{
    const bool paysage = FOrientation == TOrientationPage::Paysage;
    const int diviseurX = paysage ? kHauteurDessin : kLargeurDessin;
    const int diviseurY = paysage ? kLargeurDessin : kHauteurDessin;
    const TInfosMargesImp &m = FInfosMarges;
    return {MulDiv(R.Left, m.Largeur, diviseurX) + m.Page.Left,
            MulDiv(R.Top, m.Hauteur, diviseurY) + m.Page.Top,
            MulDiv(R.Right, m.Largeur, diviseurX) + m.Page.Left,
            MulDiv(R.Bottom, m.Hauteur, diviseurY) + m.Page.Top};
}

TEnveloppeImprimante::TEnveloppeImprimante(TImprimante &Imprimante)
    : FImprimante(Imprimante)
{}

// Joins a job that is already open, or starts one. ImpressionSeparee records which, so that EndDoc
// closes only a job started here and leaves a joined one to its owner.
void TEnveloppeImprimante::BeginDoc(const QString &Titre)
{
    if (FImprimante.Printing()) {
        ImpressionSeparee = false;
        return;
    }
    FImprimante.BeginDoc(FImprimante.Orientation(), Titre);
    ImpressionSeparee = true;
}

void TEnveloppeImprimante::EndDoc()
{
    if (ImpressionSeparee)
        FImprimante.EndDoc();
    ImpressionSeparee = false;
}

// --- PDF

TPeripheriquePDF::TPeripheriquePDF()
    : FMarge(static_cast<int>(std::lround(kDpi * 6 / 25.4)))
{
    // Unlike the default in TParametresPDF, this device starts without encryption.
    Parametres.CrypterFichier = false;
    Parametres.CompresserFlux = !QELParametre::Existe(u"/COMPRESSPDF-"_s);
    Parametres.Producteur = u"QEL-GROUPE"_s;
    FichierSortie = PrivateTemp::Folder() + u"/defaut.pdf"_s;
}

TPeripheriquePDF::~TPeripheriquePDF()
{
    Liberer();
}

// Shared by the start, the end, the abort and the destructor, and harmless when repeated. The
// order matters: the painter ends while its writer exists, and the writer is gone before its file
// is deleted.
void TPeripheriquePDF::Liberer()
{
    FCanvas.reset();
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FPainter.reset();
    FWriter.reset();
    if (!FTemporaire.isEmpty())
        QFile::remove(FTemporaire);
    FTemporaire.clear();
}

void TPeripheriquePDF::BeginDoc()
{
    Liberer();
    QTemporaryFile temporaire(PrivateTemp::Folder() + u"/peripherique_XXXXXX.pdf"_s);
    // The object only reserves a unique name, which the PDF writer then opens itself. With
    // automatic removal the file would vanish when this function returns; Liberer deletes it
    // instead.
    temporaire.setAutoRemove(false);
    if (!temporaire.open())
        throw EInOutError(u"Impossible de créer un fichier temporaire : %1"_s.arg(temporaire.errorString()));
    FTemporaire = temporaire.fileName();
    temporaire.close();
    FWriter = std::make_unique<QPdfWriter>(FTemporaire);
    FWriter->setResolution(kDpi);
    FWriter->setCreator(Parametres.Producteur);
    FWriter->setPageMargins(QMarginsF());
    FSignets.clear();
    FFonds.clear();
    FNbPages = 0;
}

void TPeripheriquePDF::DebutPage()
{
    if (!Printing())
        return;
    const QSize dessin = TailleDessin(Orientation);
    FLargeurPageEnCours = dessin.width() + 2 * FMarge;
    FHauteurPageEnCours = dessin.height() + 2 * FMarge;
    // 794 pixels become 595.5 points. ExactMatch keeps Qt from taking a nearby standard size such
    // as A4. A landscape page is described by its wider size and stays in Portrait layout, since
    // Landscape would swap the sides again.
    const QPageSize taille(QSizeF(FLargeurPageEnCours * 72.0 / kDpi, FHauteurPageEnCours * 72.0 / kDpi),
                           QPageSize::Point, QString(), QPageSize::ExactMatch);
    FWriter->setPageLayout(QPageLayout(taille, QPageLayout::Portrait, QMarginsF()));
    // The painter begins with the first page rather than in BeginDoc, because beginning it opens
    // the PDF's first page, whose size must already be set. Later pages go through newPage.
    if (!FPainter) {
        FPainter = std::make_unique<QPainter>();
        if (!FPainter->begin(FWriter.get())) {
            Liberer();
            throw EInOutError(u"Impossible d'écrire le fichier PDF %1"_s.arg(FichierSortie));
        }
        FCanvas = std::make_unique<TCanvasPainter>(*FPainter, kDpi);
    } else {
        FWriter->newPage();
    }
    ++FNbPages;
}

// Marks the top-left corner of the page being drawn; before the first page the call does nothing.
void TPeripheriquePDF::CreerSignet(const QString &Nom)
{
    if (FNbPages > 0)
        FSignets.append(TSignetPDF{Nom, FNbPages - 1, 0.75, 0.75});
}

// Zone is in pixels of the current page and is converted to points by 0.75. The source is only
// noted here and laid under the page at EndDoc.
void TPeripheriquePDF::PoserFond(const QString &Fichier, int PageSource, const QRectF &Zone)
{
    if (FNbPages == 0)
        return;
    const double f = 72.0 / kDpi;
    FFonds.append(TFondPagePDF{FNbPages - 1, Fichier, PageSource, Zone.x() * f, Zone.y() * f,
                               Zone.width() * f, Zone.height() * f});
}

void TPeripheriquePDF::EndDoc()
{
    if (!Printing())
        return;
    // Ending the painter completes the temporary file, so this has to happen before
    // FinaliserFichier reads it.
    FCanvas.reset();
    if (FPainter)
        FPainter->end();
    FPainter.reset();
    FWriter.reset();
    try {
        ExportPDF::FinaliserFichier(FTemporaire, FichierSortie, Parametres, FSignets, FFonds, Modes);
    } catch (...) {
        // The temporary file is deleted on failure too, and the exception goes on to the caller.
        Liberer();
        throw;
    }
    Liberer();
}

// FichierSortie is written only by EndDoc, so an abandoned document leaves it untouched.
void TPeripheriquePDF::Abort()
{
    Liberer();
}

// --- recorders

TEnregistreurPages::TEnregistreurPages() = default;

TEnregistreurPages::~TEnregistreurPages()
{
    // The painter must end while the picture it records into still exists.
    FermerPage();
}

void TEnregistreurPages::FermerPage()
{
    FCanvas.reset();
    if (FPainter)
        FPainter->end();
    FPainter.reset();
}

void TEnregistreurPages::OuvrirPage()
{
    // Held by pointer, so that the picture keeps its address for the painter while FPages grows.
    auto page = std::make_shared<TPage>();
    page->Taille = TailleDessin(Orientation);
    FPages.append(page);
    FPainter = std::make_unique<QPainter>(&page->Image);
    FCanvas = std::make_unique<TCanvasPainter>(*FPainter, kDpi);
}

void TEnregistreurPages::BeginDoc(TVisualisateurPages *Visualisateur)
{
    // The handler is cleared for each new document, so it has to be set after BeginDoc.
    SurChangementDePage = nullptr;
    FermerPage();
    FPages.clear();
    OublierPageAffichee();
    FVisualisateur = Visualisateur;
    FCancel = false;
    FStatus = TEtatEnregistreur::mpBusy;
    FPageNumber = 1;
    if (FVisualisateur) {
        FPageCount = FVisualisateur->NbPages();
    } else {
        FPageCount = 1;
        OuvrirPage();
    }
}

void TEnregistreurPages::NewPage()
{
    if (FStatus != TEtatEnregistreur::mpBusy)
        return;
    if (!FVisualisateur) {
        FermerPage();
        OuvrirPage();
    }
    ++FPageCount;
}

void TEnregistreurPages::EndDoc()
{
    if (FStatus != TEtatEnregistreur::mpBusy)
        return;
    FermerPage();
    // Set before SetPageNumber, which ignores requests in any other state.
    FStatus = TEtatEnregistreur::mpFinished;
    SetPageNumber(1);
}

void TEnregistreurPages::Vider()
{
    FermerPage();
    FPages.clear();
    OublierPageAffichee();
    FPageCount = 0;
    FVisualisateur = nullptr;
    FStatus = TEtatEnregistreur::mpReady;
}

void TEnregistreurPages::Cancel()
{
    FCancel = true;
    Vider();
}

void TEnregistreurPages::CleanUp()
{
    if (FStatus == TEtatEnregistreur::mpFinished)
        Vider();
}

// Lets go of a viewer before it disappears. A viewer other than the current one changes nothing.
void TEnregistreurPages::Detacher(const TVisualisateurPages *Visualisateur)
{
    if (!Visualisateur || FVisualisateur != Visualisateur)
        return;
    SurChangementDePage = nullptr;
    Vider();
}

const QPicture &TEnregistreurPages::Page(int Numero) const
{
    if (Numero < 1 || Numero > PageCount())
        throw ERangeError(u"Page %1 hors limites"_s.arg(Numero));
    // With a viewer only the shown page is held.
    if (FVisualisateur)
        return PageAffichee();
    return FPages.at(Numero - 1)->Image;
}

const QPicture &TEnregistreurPages::PageAffichee() const
{
    if (FFondAffiche.isNull())
        return FPageAffichee;
    // A picture records an image as PNG: the rendered page goes into one only when a caller asks
    // for the page as a picture, never on the way to the screen.
    if (!FPageComposee) {
        // Built once and kept until the shown page changes: the rendered image reduced to the
        // drawing size, then the handler's additions on top.
        QPicture page;
        QPainter peintre(&page);
        peintre.drawImage(QRect(QPoint(0, 0), FTailleAffichee), FFondAffiche);
        peintre.drawPicture(0, 0, FPageAffichee);
        peintre.end();
        FPageComposee = page;
    }
    return *FPageComposee;
}

// The composed picture derives from the other two, so it is dropped with them.
void TEnregistreurPages::OublierPageAffichee()
{
    FPageAffichee = QPicture();
    FFondAffiche = QImage();
    FPageComposee.reset();
}

QSize TEnregistreurPages::TaillePage(int Numero) const
{
    // Called for its range check; the result is not used.
    Page(Numero);
    if (FVisualisateur)
        return FTailleAffichee;
    return FPages.at(Numero - 1)->Taille;
}

namespace {

// Zoom is a percentage: a 748 by 1078 page at 50 gives 374 by 539. Fond, when present, is
// stretched over the page and drawn first, so the recorded drawing stays visible.
QImage DessinerSurBlanc(const QPicture &Page, QSize Taille, int Zoom, const QImage &Fond = QImage())
{
    QImage image(Taille * Zoom / 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(Zoom / 100.0, Zoom / 100.0);
    if (!Fond.isNull())
        painter.drawImage(QRect(QPoint(0, 0), Taille), Fond);
    painter.drawPicture(0, 0, Page);
    return image;
}

} // namespace

QImage TEnregistreurPages::ImagePage(int Numero, int Zoom) const
{
    if (FVisualisateur) {
        Page(Numero);
        return ImagePageAffichee(Zoom);
    }
    return DessinerSurBlanc(Page(Numero), TaillePage(Numero), Zoom);
}

QImage TEnregistreurPages::ImagePageAffichee(int Zoom) const
{
    // The size is invalid until a page has been shown; the result is then a blank page in the
    // current orientation.
    return DessinerSurBlanc(FPageAffichee,
                            FTailleAffichee.isValid() ? FTailleAffichee : TailleDessin(Orientation), Zoom,
                            FFondAffiche);
}

// Shows a page, then lets the handler draw over it. A number out of range keeps the current page,
// but the handler still runs on it. Without a viewer the stored page is only copied into
// FPageAffichee, so the handler's additions never reach FPages and coming back to a page starts
// from its recorded content.
void TEnregistreurPages::SetPageNumber(int Numero)
{
    if (FStatus == TEtatEnregistreur::mpFinished && Numero >= 1 && Numero <= FPageCount) {
        FPageNumber = Numero;
        if (FVisualisateur) {
            // A fresh picture of the viewer's page; its shape decides the orientation.
            const QSizeF points = FVisualisateur->TaillePage(Numero - 1);
            Orientation =
                points.width() >= points.height() ? TOrientationPage::Paysage : TOrientationPage::Portrait;
            FTailleAffichee = TailleDessin(Orientation);
            OublierPageAffichee();
            // Kept as rendered, drawn under what the page handler adds (FPageAffichee).
            FFondAffiche = FVisualisateur->RendrePage(Numero - 1, FTailleAffichee * 2);
        } else {
            FPageAffichee = FPages.at(Numero - 1)->Image;
            FTailleAffichee = FPages.at(Numero - 1)->Taille;
        }
    }
    if (!SurChangementDePage || FStatus != TEtatEnregistreur::mpFinished)
        return;
    // The handler draws over the page: its former content first, then what the handler adds.
    QPicture page;
    FPainter = std::make_unique<QPainter>(&page);
    FPainter->drawPicture(0, 0, FPageAffichee);
    FCanvas = std::make_unique<TCanvasPainter>(*FPainter, kDpi);
    // Declared after the local picture and so destroyed before it: if the handler throws, the
    // painter still ends while its picture exists.
    struct TFermeture
    {
        TEnregistreurPages &E;
        ~TFermeture() { E.FermerPage(); }
    } fermeture{*this};
    SurChangementDePage(this);
    // The picture is complete only once its painter has ended, so this precedes the copy.
    FermerPage();
    FPageAffichee = page;
    FPageComposee.reset();
}

int TEnregistreurPages::LargeurPage() const
{
    return TailleDessin(Orientation).width();
}

int TEnregistreurPages::HauteurPage() const
{
    return TailleDessin(Orientation).height();
}

int TEnregistreurPages::LeftWaste() const
{
    return static_cast<int>(std::lround(Resolution() * 5 / 25.4));
}

int TEnregistreurPages::TopWaste() const
{
    return LeftWaste();
}

// Writes PNG whatever extension the name has, including what the handler drew.
void TEnregistreurPages::SauverPageEMF(const QString &NomFichier) const
{
    if (!ImagePageAffichee().save(NomFichier, "PNG"))
        throw EInOutError(u"Impossible d'écrire la page dans le fichier \"%1\""_s.arg(NomFichier));
}

void TEnregistreurPages::SauverEtatEMF(const QString &NomFichier)
{
    const int avant = FPageNumber;
    // Puts the starting page back on every way out, even when a page cannot be written.
    struct TRetour
    {
        TEnregistreurPages &E;
        int Page;
        ~TRetour() { E.SetPageNumber(Page); }
    } retour{*this, avant};
    for (int n = 1; n <= FPageCount; ++n) {
        // Each page is really shown, so that the handler's additions are in its file; the names
        // end in _pg1.png, _pg2.png and so on.
        SetPageNumber(n);
        SauverPageEMF(NomFichier + u"_pg"_s + QString::number(n) + u".png"_s);
    }
}

void TEnregistreurPages::CopierPageDansClipBoard() const
{
    if (QClipboard *pressePapiers = QGuiApplication::clipboard())
        pressePapiers->setImage(ImagePageAffichee());
}

bool TEnregistreurPages::Preview()
{
    if (!OnPreview)
        return false;
    OnPreview();
    return true;
}
