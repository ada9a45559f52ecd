#include "platform/report/Rapport.h"

#include "base/Exception.h"
#include "base/theme/ExportFilter.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace Rapport {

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

} // namespace Rapport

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
    if (Index < 0 || Index >= FPages.size())
        throw ERangeError(u"Page %1 hors des limites (%2 pages)"_s.arg(Index + 1).arg(FPages.size()));
    return *FPages.at(Index);
}

void TRapport::Vider()
{
    FermerPage();
    FPages.clear();
}

QPainter &TRapport::CommencerPage()
{
    FermerPage();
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
    if (!FPainter)
        CommencerPage();
    const QFont police = Rapport::PoliceEnregistrement(Police);
    const QFontMetricsF mesures(police, &FPages.last()->Image);
    double x = Rapport::VersPixels(X);
    if (Alignement & Qt::AlignRight)
        x -= mesures.horizontalAdvance(Texte);
    else if (Alignement & Qt::AlignHCenter)
        x -= mesures.horizontalAdvance(Texte) / 2;
    FPainter->setFont(police);
    FPainter->drawText(QPointF(x, Rapport::VersPixels(Y) + mesures.ascent()), Texte);
    FPages.last()->Textes.append({Rapport::VersDixiemes(x), Y, Police, Alignement, Texte});
}

void TRapport::TerminerPage()
{
    FermerPage();
}

void TRapport::FermerPage()
{
    if (FPainter) {
        FPainter->end();
        FPainter.reset();
    }
}

void TRapport::DessinerPage(QPainter &Painter, int Index) const
{
    const_cast<TRapport *>(this)->FermerPage();
    // The picture scales itself from its resolution to the painter's device.
    Painter.drawPicture(0, 0, Page(Index).Image);
}

QImage TRapport::ImagePage(int Index, int Zoom) const
{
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
    if (Printer.docName().isEmpty())
        Printer.setDocName(FTitre);
    QPainter painter;
    if (!painter.begin(&Printer))
        throw EInOutError(u"Impossible d'ouvrir l'imprimante %1"_s.arg(Printer.printerName()));
    for (int numero = premiere; numero <= derniere; ++numero) {
        if (numero > premiere)
            Printer.newPage();
        DessinerPage(painter, numero - 1);
    }
    painter.end();
    if (ApresImpression)
        ApresImpression();
    return true;
}
