#pragma once

#include "base/Exception.h"

#include <QString>

#include <cstdint>

// Where a print run of the template engine goes.
enum class TDestinationImpression : std::uint8_t {
    diNeant,      // thumbnail recorder: pages kept, nothing shown
    diImprimante, // the program printer
    diFichiers,   // one template page file per page
    diFenModif,   // the same page files, for the fill-in sheet
    diPrevu,      // preview recorder
    diEMF,        // preview recorder, then page files
    diPDF         // a PDF device
};

// The template engine's error codes, in their stored order.
enum class TCodeErreur : std::uint8_t {
    ceOk,
    ceMauvaisFormat,
    ceOuvertureImpossible,
    ceLectureImpossible,
    ceEcritureImpossible,
    ceFichierEndommage,
    ceGenerationImpossible,
    ceRubriqueNonTrouvee,
    ceErreurCommentaires,
    ceErreurFormatCommentaires,
    ceRienAImprimer,
    ceNumEtatIncorrect,
    ceErreurFormatage,
    ceErreurBDD,
    ceCompressionImpossible,
    ceDecompressionImpossible,
    ceInteractionImpossible,
    ceQRNonMultiThread,
    ceAutreErreur
};

// A failure of the template engine: the code's text with its "%s" filled by the detail.
class EMoteurImpression : public Exception
{
public:
    EMoteurImpression(TCodeErreur Code, const QString &Detail);
    QString ClassName() const override { return QStringLiteral("EMoteurImpression"); }
    TCodeErreur CodeErreur() const { return FCodeErreur; }

    // The message of a code with its detail.
    static QString Texte(TCodeErreur Code, const QString &Detail);

private:
    TCodeErreur FCodeErreur;
};
