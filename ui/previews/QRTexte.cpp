#include "ui/previews/QRTexte.h"

#include "platform/report/ExportPDF.h"
#include "platform/report/MiseEnPageTexte.h"
#include "platform/report/Rapport.h"
#include "ui/previews/FormPrevisuGen.h"

#include <QApplication>
#include <QPrinter>

namespace {

TQRTexte::TImpressionDirecte &ImpressionDirecte()
{
    static TQRTexte::TImpressionDirecte impression;
    return impression;
}

} // namespace

void TQRTexte::DefinirImpressionDirecte(TImpressionDirecte Impression)
{
    ImpressionDirecte() = std::move(Impression);
}

void TQRTexte::Imprimer() const
{
    auto rapport = std::make_shared<TRapport>();
    MiseEnPageTexte::MettreEnPage(*rapport, FTitre, FDonnees);
    if (!FApercu) {
        if (ImpressionDirecte()) {
            ImpressionDirecte()(*rapport);
            return;
        }
        QPrinter printer;
        rapport->Imprimer(printer);
        return;
    }
    auto *preview = new TFormPrevisuGen;
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->SetGererMacros(false);
    preview->SetQuickRepActif(rapport);
    // A modal window (the error list, a macro's form) blocks every window shown beside it: a preview
    // opened from it is modal too, above it, so that it can be read at once; the call still returns
    // without waiting.
    if (QApplication::activeModalWidget())
        preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
}

void TQRTexte::ExportPDF(const QString &Fichier) const
{
    TRapport rapport;
    MiseEnPageTexte::MettreEnPage(rapport, FTitre, FDonnees);
    ExportPDF::Exporter({&rapport}, Fichier, ExportPDF::ParametresExport(QString()));
}
