// PDF documents printed page by page with the style elements and stamps laid over them; Excel and
// Word documents converted to PDF through LibreOffice first.
#include "base/QELLog.h"
#include "platform/office/QELExcel.h"
#include "platform/report/Peripheriques.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"

#include <QFileInfo>
#include <QPdfDocument>

#include <cmath>

using namespace Qt::StringLiterals;

void TImpressionMQT::ExecuterMacroXLS(bool Interaction)
{
    if (Macro.isEmpty() || ExecutionMacro == TExecutionMacro::emJamais ||
        (ExecutionMacro == TExecutionMacro::emInteraction && !Interaction))
        return;
    // A workbook's own macros cannot run here. What LibreOffice run headless can do for them, the
    // recalculation of the workbook, is done by every conversion; the output goes on without the macro
    // rather than failing whole, and the log says so.
    QELLog::Signaler(
        u"Macro \"%1\" du classeur %2 non exécutée : les macros d'un classeur ne "
        u"s'exécutent pas sur ce poste, le classeur est recalculé à sa conversion"_s.arg(
            Macro.section(u';', 0, 0),
            QFileInfo(FFichierSourceOrigine.isEmpty() ? FFichierSource : FFichierSourceOrigine).fileName()));
}

void TImpressionMQT::ConvertirOfficeEnPdf()
{
    const TFormatEtat format = FormatEtat();
    if (format == TFormatEtat::feExcel && FichierExcelEnPdf.isEmpty()) {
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

namespace {

// The preview's pages straight from the PDF document, rendered when shown.
class TVisualisateurPDF : public TVisualisateurPages
{
public:
    int NbPages() const override { return Document.pageCount(); }
    QSizeF TaillePage(int Page) const override { return Document.pagePointSize(Page); }
    QImage RendrePage(int Page, QSize Taille) const override { return Document.render(Page, Taille); }

    // Rendering a page is no change of the document, though the class does not say so.
    mutable QPdfDocument Document;
};

} // namespace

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
    auto visualisateur = std::make_unique<TVisualisateurPDF>();
    QPdfDocument &document = visualisateur->Document;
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
    if (DestImp == TDestinationImpression::diPrevu) {
        ApercuPDF(std::move(visualisateur));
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

void TImpressionMQT::ApercuPDF(std::unique_ptr<TVisualisateurPages> Visualisateur)
{
    // Nothing is rendered up front: the recorder asks the document for each page as it is shown, and the
    // anchored elements and stamps are drawn over it then.
    TEnregistreurPages &apercu = Peripheriques::Apercu();
    apercu.BeginDoc(Visualisateur.get());
    // The former document went with BeginDoc; only now may its viewer go.
    FVisualisateurApercu = std::move(Visualisateur);
    apercu.SurChangementDePage = [this](TEnregistreurPages *Enregistreur) {
        // A later output run may have moved the engine elsewhere: the shown page is still the preview's.
        const TDestinationImpression destination = DestImp;
        DestImp = TDestinationImpression::diPrevu;
        struct TRetour
        {
            TImpressionMQT &M;
            TDestinationImpression D;
            ~TRetour() { M.DestImp = D; }
        } retour{*this, destination};
        ImprimerElementsAncres(Enregistreur->PageNumber());
        ImprimerTampons();
    };
    apercu.EndDoc();
    NumPageEnCoursImpression = std::max(1, FVisualisateurApercu->NbPages());
}
