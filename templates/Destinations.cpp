/*
 * Holds the single set of output devices shared by the whole program and routes each document
 * operation to the device of its destination. The set is built as a whole on first access and
 * destroyed by Finaliser. A document goes through DebuterImpression, then NouvellePageImpression
 * for each further page, then TerminerImpression or AnnulerImpression, with the same destination
 * and the same PDF device passed throughout, as nothing here remembers them between calls.
 */
#include "templates/Destinations.h"

#include "base/QELLog.h"
#include "templates/ImprimanteFichier.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace Peripheriques {

namespace {

struct TPeripheriques
{
    TImprimante Imprimante;
    TPeripheriquePDF PDF;
    // Built from a reference to Imprimante, so that member must stay declared above it: members
    // are constructed in order of declaration and destroyed in reverse.
    TEnveloppeImprimante Enveloppe{Imprimante};
    TEnregistreurPages Apercu;
    TEnregistreurPages Vignette;
    TIVFImprimante ImprimanteFichier;
};

// Returns the pointer itself, which lets Finaliser empty it and ApercuSiCree test it without
// creating the devices.
std::unique_ptr<TPeripheriques> &Instance()
{
    static std::unique_ptr<TPeripheriques> instance;
    return instance;
}

TPeripheriques &Courants()
{
    // Made on first use too, so that a tool or a test need not start them by hand.
    if (!Instance())
        Instance() = std::make_unique<TPeripheriques>();
    return *Instance();
}

// Being noreturn, it can end the default branch of functions that return a value, with no dummy
// return after it.
[[noreturn]] void DestinationIncorrecte(TDestinationImpression Destination)
{
    throw EMoteurImpression(TCodeErreur::ceAutreErreur,
                            u"La destination d'impression n'est pas correcte (%1) !"_s.arg(int(Destination)));
}

TPeripheriquePDF &PDFDe(TPeripheriquePDF *PDF)
{
    // Courants is not called when a device is passed, so a caller with its own PDF device does not
    // bring the shared set to life.
    return PDF ? *PDF : Courants().PDF;
}

} // namespace

void Initialiser()
{
    // Called only for its effect of building the devices; a second call changes nothing.
    Courants();
}

void Finaliser()
{
    // References obtained earlier from the accessors are dangling after this. A later call to an
    // accessor builds a fresh set.
    Instance().reset();
}

TImprimante &Imprimante()
{
    return Courants().Imprimante;
}

TPeripheriquePDF &PDF()
{
    return Courants().PDF;
}

TEnveloppeImprimante &Enveloppe()
{
    return Courants().Enveloppe;
}

TEnregistreurPages &Apercu()
{
    return Courants().Apercu;
}

TEnregistreurPages *ApercuSiCree()
{
    // Tests Instance rather than going through Courants, which would create the devices.
    return Instance() ? &Instance()->Apercu : nullptr;
}

TEnregistreurPages &Vignette()
{
    return Courants().Vignette;
}

TIVFImprimante &ImprimanteFichier()
{
    return Courants().ImprimanteFichier;
}

TCanvas *CanvasDestination(TDestinationImpression Destination)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        return Vignette().Canvas();
    case TDestinationImpression::diImprimante:
        return Imprimante().Canvas();
    case TDestinationImpression::diPrevu:
    case TDestinationImpression::diEMF:
        return Apercu().Canvas();
    case TDestinationImpression::diPDF:
        return PDF().Canvas();
    default:
        // The preview's canvas also serves diEMF above, whereas the document operations below
        // refuse that destination.
        throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"Canvas non défini pour cette destination !"_s);
    }
}

void DebuterImpression(TDestinationImpression Destination, TOrientationPage Orientation, const QString &Titre,
                       TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
    case TDestinationImpression::diPrevu: {
        TEnregistreurPages &enregistreur =
            Destination == TDestinationImpression::diNeant ? Vignette() : Apercu();
        // The recorder already has its orientation when its document opens.
        enregistreur.Orientation = Orientation;
        enregistreur.BeginDoc();
        break;
    }
    case TDestinationImpression::diImprimante:
        Imprimante().BeginDoc(Orientation, Titre);
        break;
    case TDestinationImpression::diPDF: {
        TPeripheriquePDF &pdf = PDFDe(PDF);
        // Unlike the other devices, the PDF one has its first page opened explicitly here. The
        // orientation is set between the two calls so that it is in place when DebutPage runs.
        pdf.BeginDoc();
        pdf.Orientation = Orientation;
        pdf.DebutPage();
        break;
    }
    default:
        DestinationIncorrecte(Destination);
    }
}

void NouvellePageImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        Vignette().NewPage();
        break;
    case TDestinationImpression::diPrevu:
        Apercu().NewPage();
        break;
    case TDestinationImpression::diImprimante:
        Imprimante().NewPage();
        break;
    case TDestinationImpression::diPDF:
        // The same call that opened the first page. A page of another orientation needs the
        // device's Orientation changed beforehand.
        PDFDe(PDF).DebutPage();
        break;
    default:
        DestinationIncorrecte(Destination);
    }
}

bool ImpressionEnCours(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        return Vignette().State() == TEtatEnregistreur::mpBusy;
    case TDestinationImpression::diPrevu:
        return Apercu().State() == TEtatEnregistreur::mpBusy;
    case TDestinationImpression::diImprimante:
        return Imprimante().Printing();
    case TDestinationImpression::diPDF:
        return PDFDe(PDF).Printing();
    default:
        // A wrong destination raises an exception rather than answering false, so the caller
        // cannot take it for an idle device.
        DestinationIncorrecte(Destination);
    }
}

void AnnulerImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        Vignette().Cancel();
        break;
    case TDestinationImpression::diPrevu:
        Apercu().Cancel();
        break;
    case TDestinationImpression::diImprimante:
        Imprimante().Abort();
        break;
    case TDestinationImpression::diPDF:
        PDFDe(PDF).Abort();
        break;
    default:
        DestinationIncorrecte(Destination);
    }
}

// Answers from the device itself, so it gives what DebuterImpression set unless the orientation
// was changed since.
TOrientationPage OrientationImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        return Vignette().Orientation;
    case TDestinationImpression::diPrevu:
        return Apercu().Orientation;
    case TDestinationImpression::diImprimante:
        return Imprimante().Orientation();
    case TDestinationImpression::diPDF:
        return PDFDe(PDF).Orientation;
    default:
        DestinationIncorrecte(Destination);
    }
}

void TerminerImpression(TDestinationImpression Destination, TPeripheriquePDF *PDF)
{
    switch (Destination) {
    case TDestinationImpression::diNeant:
        Vignette().EndDoc();
        break;
    case TDestinationImpression::diPrevu:
        Apercu().EndDoc();
        break;
    case TDestinationImpression::diImprimante:
        Imprimante().EndDoc();
        break;
    case TDestinationImpression::diPDF: {
        TPeripheriquePDF &pdf = PDFDe(PDF);
        pdf.EndDoc();
        // Logged after EndDoc, so an exception raised there leaves no message of completion.
        QELLog::Signaler(u"Génération du PDF terminée : \"%1\""_s.arg(pdf.FichierSortie));
        break;
    }
    default:
        DestinationIncorrecte(Destination);
    }
}

} // namespace Peripheriques

// Undoes AjouterDecalageFeuille: a left edge at 120 on the sheet is at 100 on the page. The
// rectangle is shifted, not resized.
TRect RetirerDecalageFeuille(const TRect &R)
{
    return R.Decale(-20);
}

// From page to sheet: a left edge at 100 goes to 120. The shift must stay equal to the one in
// RetirerDecalageFeuille and in the integer versions, or a round trip would move the element.
TRect AjouterDecalageFeuille(const TRect &R)
{
    return R.Decale(20);
}
