#pragma once

#include "base/Exception.h"

#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextCharFormat;

// What the RTF reader and writer share: the page set-up of a document, the bookmark property of the
// text and the unit conversions. Lengths of an RTF file are twips (1/1440 inch); a QTextDocument's
// formats hold pixels at 96 per inch (kDpiFormats), which its layout scales to its device.
namespace FormatRTF {

inline constexpr double kTwipsParPouce = 1440.0;
inline constexpr double kDpiFormats = 96.0;

inline double TwipsVersPixels(double Twips, double Dpi)
{
    return Twips * Dpi / kTwipsParPouce;
}
int PixelsVersTwips(double Pixels, double Dpi);

// The text property holding the names of the bookmarks a character belongs to (a QStringList).
inline constexpr int kProprieteSignets = QTextFormat::UserProperty + 0x5247;

QStringList Signets(const QTextCharFormat &Format);
void SetSignets(QTextCharFormat &Format, const QStringList &Noms);

// The text property marking a field's result: "PAGE" (the page's number) or "NUMPAGES" (the number of
// pages); the text shows the value, which the pagination sets page by page.
inline constexpr int kProprieteChamp = QTextFormat::UserProperty + 0x5248;
inline const QString kChampPage = QStringLiteral("PAGE");
inline const QString kChampNombrePages = QStringLiteral("NUMPAGES");
QString Champ(const QTextCharFormat &Format);

} // namespace FormatRTF

// Paper size and margins in twips, as the document's "\paperw", "\paperh", "\margl", ... give them
// (the format's defaults when absent: US Letter, margins of 1800 and 1440).
struct TMiseEnPageRTF
{
    int LargeurPapier = 12240;
    int HauteurPapier = 15840;
    int MargeGauche = 1800;
    int MargeDroite = 1800;
    int MargeHaut = 1440;
    int MargeBas = 1440;
    bool Paysage = false;

    bool operator==(const TMiseEnPageRTF &) const = default;
};

// A text that is no RTF document, or one that goes beyond the reader's bounds (nesting, pictures).
QEL_DECLARE_EXCEPTION(ERTFInvalide, Exception);
