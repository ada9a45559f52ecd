#pragma once

#include "platform/report/Peripheriques.h"
#include "templates/Composant.h"

class TIVFImprimante;

// The process-wide output devices of the template engine and the operations that open, page, query,
// cancel and close a document on a destination. Initialiser creates them at start-up, in order: the
// program printer, the PDF device (output "defaut.pdf" in the private temporary folder), the printer
// wrapper, the preview and thumbnail recorders, the print-to-file device; Finaliser frees them.
namespace Peripheriques {

void Initialiser();
void Finaliser();

TImprimante &Imprimante();
TPeripheriquePDF &PDF();
TEnveloppeImprimante &Enveloppe();
TEnregistreurPages &Apercu();
// The preview recorder when the devices exist (null before Initialiser or after Finaliser): what an
// object going away may look at without bringing the devices back.
TEnregistreurPages *ApercuSiCree();
TEnregistreurPages &Vignette();
TIVFImprimante &ImprimanteFichier();

// The canvas of a destination: the thumbnail recorder's for diNeant, the printer's, the preview
// recorder's for diPrevu and diEMF, the program-wide PDF device's; the page-file destinations have
// none (ceAutreErreur).
TCanvas *CanvasDestination(TDestinationImpression Destination);

// Each takes the PDF device to use for diPDF (nullptr: the program-wide one) and raises ceAutreErreur
// for a destination other than diNeant, diImprimante, diPrevu and diPDF.
void DebuterImpression(TDestinationImpression Destination, TOrientationPage Orientation, const QString &Titre,
                       TPeripheriquePDF *PDF = nullptr);
void NouvellePageImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);
bool ImpressionEnCours(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);
void AnnulerImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);
TOrientationPage OrientationImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);
void TerminerImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF = nullptr);

} // namespace Peripheriques

// The designer's sheet shows the page 20 pixels right and down of its origin.
TRect RetirerDecalageFeuille(const TRect &R);
TRect AjouterDecalageFeuille(const TRect &R);
inline int RetirerDecalageFeuille(int Valeur)
{
    return Valeur - 20;
}
inline int AjouterDecalageFeuille(int Valeur)
{
    return Valeur + 20;
}
