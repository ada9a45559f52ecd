/*
 * Runs registered report classes and draws their pages through the print engine. One process-wide
 * list owns the integrations registered as objects, and a table keyed by class name holds
 * factories for those an engine creates itself. At loading, ChargerQR finds or creates the
 * integration, runs it and keeps copies of its pages, size and title in the engine. ImprimerQR
 * later draws these stored pages, so it can be repeated without running the report again.
 */
#include "templates/IntegrationQR.h"

#include "base/Exception.h"
#include "platform/report/Peripheriques.h"
#include "platform/report/Rapport.h"
#include "templates/Destinations.h"
#include "templates/ImpressionMQT.h"

#include <QHash>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Built at first use, so a registration made while other statics are being initialised finds the
// list ready.
std::vector<std::unique_ptr<TIntegrationQR>> &Liste()
{
    static std::vector<std::unique_ptr<TIntegrationQR>> liste;
    return liste;
}

QHash<QString, TFabriqueIntegrationQR> &Fabriques()
{
    static QHash<QString, TFabriqueIntegrationQR> fabriques;
    return fabriques;
}

} // namespace

TIntegrationQR::TIntegrationQR(const QString &Lib, bool IntegrerListe)
    : FLibelle(Lib)
{
    if (IntegrerListe)
        ListeIntegrationQR::Ajouter(this);
}

TIntegrationQR::~TIntegrationQR() = default;

namespace ListeIntegrationQR {

void Ajouter(TIntegrationQR *Integration)
{
    // The list takes ownership of the raw pointer: the integration must come from new and must not
    // be deleted by its creator.
    Liste().emplace_back(Integration);
}

int Count()
{
    return static_cast<int>(Liste().size());
}

TIntegrationQR *LIQR(int Index)
{
    return Liste().at(static_cast<std::size_t>(Index)).get();
}

TIntegrationQR *TrouverIQR(const QString &NomClasse)
{
    for (const auto &integration : Liste())
        if (integration->NomClasse().compare(NomClasse, Qt::CaseInsensitive) == 0)
            return integration.get();
    return nullptr;
}

QString LibelleIQR(const QString &NomClasse)
{
    const TIntegrationQR *integration = TrouverIQR(NomClasse);
    return integration ? integration->Libelle() : QString();
}

void Vider()
{
    Liste().clear();
}

} // namespace ListeIntegrationQR

void EnregistrerClasseQR(const QString &NomClasse, TFabriqueIntegrationQR Fabrique)
{
    // The key is in upper case, as in CreerIntegrationQR, so the case of the name does not matter.
    // Registering the same name again replaces the earlier factory.
    Fabriques().insert(NomClasse.toUpper(), std::move(Fabrique));
}

std::unique_ptr<TIntegrationQR> CreerIntegrationQR(const QString &NomClasse)
{
    const auto fabrique = Fabriques().constFind(NomClasse.toUpper());
    return fabrique == Fabriques().constEnd() ? nullptr : (*fabrique)();
}

// --- print engine side

TIntegrationQR *TImpressionMQT::IQR()
{
    if (FIQR)
        return FIQR;
    // The leading "*" is dropped and the text split at the first "|": "*Ventes|2024" gives class
    // "Ventes" and parameter "2024". A later "|" stays in the parameter.
    const QString nom = FFichierSource.mid(1).left(255);
    const qsizetype barre = nom.indexOf(u'|');
    const QString classe = barre < 0 ? nom : nom.left(barre);
    const QString parametre = barre < 0 ? QString() : nom.mid(barre + 1);
    FIQR = ListeIntegrationQR::TrouverIQR(classe);
    if (!FIQR) {
        std::unique_ptr<TIntegrationQR> cree = CreerIntegrationQR(classe);
        if (!cree)
            throw EClassNotFound(u"TImpressionMQT.IQR : Classe non trouvée \"%1\" !"_s.arg(classe));
        // Not in the list, so the engine itself holds this one; FIQRPropre tells it from an
        // integration the list owns.
        FIQR = cree.release();
        FIQRPropre = true;
    }
    FIQR->Param = parametre;
    return FIQR;
}

void TImpressionMQT::ChargerQR()
{
    if (FMultiThread)
        throw EMoteurImpression(TCodeErreur::ceQRNonMultiThread, QString());
    TIntegrationQR *integration = IQR();
    integration->Preparer();
    integration->Executer();
    const TRapport &rapport = integration->QuickRep();
    // Paper wider than high is landscape (1); square paper counts as portrait (0).
    Header.Orientation = rapport.LargeurPapier() > rapport.HauteurPapier() ? 1 : 0;
    FTitreQR = rapport.Titre();
    FTaillePageQR = QSize(static_cast<int>(Rapport::VersPixels(rapport.LargeurPapier())),
                          static_cast<int>(Rapport::VersPixels(rapport.HauteurPapier())));
    // The pages must be taken before Liberer, which may free what the report was built on.
    for (int n = 0; n < rapport.NbPages(); ++n)
        FPagesQR << rapport.PageComplete(n);
    FEtatVide = rapport.NbPages() == 0;
    integration->Liberer();
}

TRect TImpressionMQT::RectanglePageDestination()
{
    switch (DestImp) {
    case TDestinationImpression::diImprimante: {
        const TInfosMargesImp &marges = Peripheriques::Imprimante().InfosMarges();
        return marges.Page;
    }
    case TDestinationImpression::diPDF: {
        const TPeripheriquePDF *pdf = PeripheriquePDFUtilise();
        return {0, 0, pdf->LargeurPageEnCours(), pdf->HauteurPageEnCours()};
    }
    default:
        return {0, 0, LargeurPageOrg(), HauteurPageOrg()};
    }
}

void TImpressionMQT::ImprimerQR()
{
    if (DestImp == TDestinationImpression::diFichiers || DestImp == TDestinationImpression::diFenModif)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"Canvas non défini pour cette destination !"_s);
    OuvrirDestination(QString());
    if (FPagesQR.isEmpty()) {
        if (DestImp != TDestinationImpression::diNeant) {
            TCanvas *canvas = CanvasDestination();
            canvas->Font = TFont{u"Arial"_s, 12, 0, clBlack, 0};
            canvas->Brush.Style = TBrushStyle::bsClear;
            canvas->TextOut(32, 32, u"("_s + FTitreQR + u" : Aucune information à imprimer.)"_s);
        }
    } else {
        // OuvrirDestination has already begun the first page, so a page change comes only before
        // the later ones. The last page has no change after it: its stamps are drawn by the call
        // below the loop.
        for (int n = 0; n < FPagesQR.size(); ++n) {
            if (n > 0)
                PageSuivante(true);
            CanvasDestination()->DessinerPage(RectanglePageDestination(), FPagesQR.at(n), FTaillePageQR);
        }
    }
    ImprimerTampons();
    FermerDestination();
}
