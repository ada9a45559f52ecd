// PDF documents printed page by page with the style elements and stamps laid over them; Excel and
// Word documents converted to PDF through LibreOffice first.
#include "base/QELLog.h"
#include "platform/office/QELExcel.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"

#include <QPdfDocument>

#include <cmath>

using namespace Qt::StringLiterals;

void TImpressionMQT::ExecuterMacroXLS(bool Interaction)
{
    if (Macro.isEmpty() || ExecutionMacro == TExecutionMacro::emJamais ||
        (ExecutionMacro == TExecutionMacro::emInteraction && !Interaction))
        return;
    QELLog::Signaler(
        u"Erreur ExecuterMacroXLS: %1|%2"_s.arg(Macro.section(u';', 0, 0), QELExcel::MessageNonDisponible()));
    throw EQELExcel(QELExcel::MessageNonDisponible());
}

void TImpressionMQT::ConvertirOfficeEnPdf()
{
    const TFormatEtat format = FormatEtat();
    if (format == TFormatEtat::feExcel && FichierExcelEnPdf.isEmpty()) {
        // A macro due before the conversion cannot run here: the print run fails with that reason.
        ExecuterMacroXLS(false);
        FichierExcelEnPdf = QELExcel::EnregistrerFichierExcelEnPdf(FFichierSource);
    } else if (format == TFormatEtat::feWord && FichierStyle.isEmpty() && FichierWordEnPdf.isEmpty()) {
        try {
            FichierWordEnPdf = QELExcel::ConvertirDocument(FFichierSource, u"pdf"_s);
        } catch (const Exception &e) {
            QELLog::Signaler(u"Conversion en PDF impossible (%1) : %2"_s.arg(FFichierSource, e.Message()));
        }
    }
}

void TImpressionMQT::ImprimerElementsAncres(int Page)
{
    for (TCComposant *composant : FComposants.Elements()) {
        if (composant->AncreStyle == TEltStyle::esAucun || dynamic_cast<TCOle *>(composant) ||
            dynamic_cast<TCTampon *>(composant))
            continue;
        composant->NumeroDePageLocal = Page;
        if (auto *dyna = dynamic_cast<TCDyna *>(composant))
            dyna->Evaluer();
        else if (auto *systeme = dynamic_cast<TCSysteme *>(composant)) {
            if (systeme->Code == u"PAGE(G)"_s)
                systeme->NbPagesAvant = NbPagesAvant;
            systeme->Evaluer();
        }
        DessinerElement(*composant);
    }
}

void TImpressionMQT::ImprimerPDF()
{
    if (!FichierExcelEnPdf.isEmpty())
        FFichierSource = FichierExcelEnPdf;
    if (!FichierWordEnPdf.isEmpty())
        FFichierSource = FichierWordEnPdf;
    struct TRetour
    {
        TImpressionMQT &M;
        ~TRetour()
        {
            if (!M.FichierExcelEnPdf.isEmpty())
                M.FFichierSource = M.FFichierSourceOrigine;
        }
    } retour{*this};
    QPdfDocument document;
    if (document.load(FFichierSource) != QPdfDocument::Error::None)
        throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, FFichierSource);
    const int nombre = document.pageCount();
    auto paysage = [&](int Page) {
        const QSizeF taille = document.pagePointSize(Page);
        return taille.width() >= taille.height();
    };
    Header.Orientation = nombre > 0 && paysage(0) ? 1 : 0;
    // No page file can hold a PDF page: these destinations produce nothing.
    if (DestImp == TDestinationImpression::diFichiers || DestImp == TDestinationImpression::diFenModif) {
        QELLog::Signaler(
            u"Document PDF non transférable en fichiers de pages : \"%1\""_s.arg(FFichierSource));
        return;
    }
    OuvrirDestination(QString());
    // On a PDF output the source pages are laid under the pages and stay vector.
    const bool vectoriel = DestImp == TDestinationImpression::diPDF;
    const int dernierePage = DestImp == TDestinationImpression::diNeant ? std::min(nombre, 1) : nombre;
    for (int page = 0; page < dernierePage; ++page) {
        if (page > 0) {
            if (vectoriel)
                PeripheriquePDFUtilise()->Orientation =
                    paysage(page) ? TOrientationPage::Paysage : TOrientationPage::Portrait;
            PageSuivante(true);
        }
        const TRect zone = RectanglePageDestination();
        if (vectoriel) {
            PeripheriquePDFUtilise()->PoserFond(FFichierSource, page,
                                                QRectF(zone.Left, zone.Top, zone.Width(), zone.Height()));
        } else {
            const QSize taille(std::max(1, zone.Width()) * 2, std::max(1, zone.Height()) * 2);
            const QImage image = document.render(page, taille);
            CanvasDestination()->StretchDraw(zone, image);
        }
        ImprimerElementsAncres(page + 1);
    }
    ImprimerTampons();
    FermerDestination();
    // The thumbnail takes one page; the count stays the document's.
    if (DestImp == TDestinationImpression::diNeant)
        NumPageEnCoursImpression = std::max(1, nombre);
}
