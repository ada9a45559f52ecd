#pragma once

#include "platform/office/QELExcel.h"
#include "templates/Composant.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>
#include <functional>

QEL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// A copied element: the kind to create on paste and its record.
struct TCopierColler
{
    std::function<TCComposant *()> Typologie;
    QByteArray PtrEnreg;
};

// The designer's clipboard of copied elements; it owns its items.
class TListeCopierColler
{
public:
    void Ajouter(TCopierColler Element) { FElements.append(std::move(Element)); }
    int Count() const { return static_cast<int>(FElements.size()); }
    TCopierColler LElements(int Idx) const { return FElements.at(Idx); }
    void ToutEffacer() { FElements.clear(); }

private:
    QList<TCopierColler> FElements;
};

// The process-wide cache of picture files: each file read once, by its name as given (case counts),
// then shared; an entry is never reloaded.
class TListeImages
{
public:
    // ".jpg" and ".jpeg" read as JPEG, ".png" as PNG, anything else as a bitmap file; a file that
    // cannot be read raises EFOpenError and adds nothing.
    const QImage &LImages(const QString &Value);
    void ToutSupprimer();
    int Count() const { return static_cast<int>(FImages.size()); }

private:
    QStringList FIndex;
    QList<QImage> FImages;
};

namespace UtilsEditeur {

TListeImages &ListeImages();

// The non-white pixels of an 8-bit or 24-bit picture as filled rectangles scaled into Cible, so that
// the page shows through the white ones (transparent pictures on printers).
void DessinerBitmapParPlages(TCanvas &Canvas, const QImage &Image, const TRect &Cible);
// The picture stretched into Cible; a transparent one lets what lies beneath show through its
// transparent colour.
void DessinerBitmapDIB(TCanvas &Canvas, const QImage &Image, const TRect &Cible, bool Transparent);

void NormaliserRect(TRect &R);
double PixelsEnCentimetres(int Pixels);
// Rounded to the nearest, halves to even, as the layout's conversions round.
inline int Arrondi(double Valeur)
{
    return static_cast<int>(std::nearbyint(Valeur));
}
// Rounded halves to even; ERangeError outside 32 bits.
int CentimetresEnPixels(double Centimetres);
int PointsEnPixels(int Resolution, double Points);
// Layouts are computed at 96 dots per inch whatever the screen.
int ResolutionEcran();
double DistanceEntrePoints(QPoint A, QPoint B);
bool PointsEgaux(QPoint A, QPoint B);
// A path of more than 30 characters as its first two characters, the separator, "..." and its last
// part.
QString RaccourcirChemin(const QString &Chemin);
// Reverses the text and turns the low byte of each character with the mask; applied twice it gives
// the text back. The mask is the machine setting "MasqueMotDePasseModele" (0xA5 when unset).
QString BrouillerMotDePasse(const QString &Texte);
// "B", "I", "U", "S" appended for bold, italic, underline, strike-out.
void StyleEnLettres(std::uint8_t Style, QString &Texte);
std::uint8_t LettresEnStyle(const QString &Texte);
// The field names of a query (its text cut before its first "WHERE", run only when it is then a
// single SELECT) or else of a table (an identifier), on the database named Alias; nothing without an
// alias. Refusals (TQELDALException) and opening errors reach the caller.
void ObtenirNomsChamps(const QString &Alias, const QString &Table, const QString &Requete,
                       QStringList &Liste);
// The side file of a template's source query: the file name's part before its first "." with ".src".
QString ObtenirFichierSrc(const QString &CheminModele);
// The whole text file, its lines joined without separator.
QString LireFichierTexte(const QString &Fichier);

// Office documents as pictures, through LibreOffice run headless (EQELExcel "not available" without it).
QImage OleEnBitmap(const QString &Fichier);
QImage DocumentWordEnBitmap(const QString &Fichier);
// A PDF's first page as a picture, drawn by Qt's PDF module at LibreOffice's 96 pixels an inch
// (EQELExcel for a file that is no readable PDF).
QImage PdfEnBitmap(const QString &Fichier);

// The page margins of a document, in pixels.
struct TMarges
{
    std::int32_t Gauche = 0;
    std::int32_t Droite = 0;
    std::int32_t Haut = 0;
    std::int32_t Bas = 0;
};
// The margins of a Word document's page at Resolution dots per inch: the document converted through
// LibreOffice into a flat OpenDocument text, whose first page style gives them (EQELExcel "not
// available" without LibreOffice, EQELExcel when the margins cannot be read).
void LireMargesWord(const QString &Fichier, int Resolution, TMarges &Marges);
// The margins, in points (left, right, top, bottom), of the page style of a flat OpenDocument text's
// first master page (else of its first page style); a margin not given is 0. EQELExcel when the text
// is not such a document or a margin is not a length.
std::array<double, 4> MargesOpenDocument(const QByteArray &Xml);
// The picture of the sheet the application's workbook opens on, through LibreOffice: its first
// printed page, or with PlageUtiliseeSeule only the part of it its used range's cells draw on.
// Connects the application first (EQELExcel "not available" without LibreOffice); EQELExcel without
// a workbook.
QImage FeuilleExcelEnImage(TExcelApplication &ExcelApplication, bool PlageUtiliseeSeule);
// The smallest part of Page holding everything drawn on it (what differs from its top-left pixel's
// colour and is not transparent); a blank page gives its top-left pixel.
QImage PartieDessinee(const QImage &Page);

} // namespace UtilsEditeur
