#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QChar>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;
class TDocumentRTF;

// The rich text of a template's comment zone: the file loaded (a missing one created with an empty
// text), its bracketed codes replaced through the zone's evaluation with their format suffixes, its
// page measured from the zone, and its drawing page by page or continued from zone to zone.
namespace CommentaireRTF {

// The text a missing comment file is created with.
QByteArray TexteVide();

// Loads Chemin + "/" + Fichier into Document. A missing file is created holding TexteVide() and the
// document left empty: the answer is then false. A file that cannot be read or is no RTF raises
// (EFOpenError, ERTFInvalide); a missing file that cannot be created raises EFCreateError.
bool Charger(TDocumentRTF &Document, const QString &Chemin, const QString &Fichier);

// What a code's format suffix ("#" and two or three letters) asks for.
enum TGenreCode {
    gcProgramme, // "D", and a code without suffix: the program gives the value
    gcDonnee     // "R": a field of the zone's data source
};

struct TCodeCommentaire
{
    QString Code; // upper-cased, without its suffix
    TGenreCode Genre = gcProgramme;
    QChar Affichage = u'A';     // the display kind: A, C, L, M, N, P, V, W or Z
    bool AlignerDroite = false; // third letter "D": right-aligned in 12 characters
};

// A suffix too short or with an unknown letter.
QEL_DECLARE_EXCEPTION(ECodeCommentaire, Exception);

// Reads a code (the text between the brackets). Raises ECodeCommentaire for a bad suffix.
TCodeCommentaire AnalyserCode(const QString &Code);

// The value that replaces a code: Valeur answers the field's caption (its formatted value, or its
// bracketed code when it got none) for the analysed code; right-aligned in 12 characters when asked.
// A bad suffix or any failure of Valeur gives "#VALEUR".
using TValeurCode = std::function<QString(const TCodeCommentaire &Code)>;
QString EvaluerCode(const QString &Code, const TValeurCode &Valeur);

// Replaces every code of the document by EvaluerCode (brackets of the answer removed); returns the
// number of codes.
int RemplacerCodes(TDocumentRTF &Document, const TValeurCode &Valeur);

// The page the zone gives its text, in twips, from the zone's size in pixels at PixelsParPouce and its
// pen width: four margins of (pen + 12) pixels, a page as wide and high as the zone less one margin.
struct TPageZone
{
    double Marge = 0;
    double Largeur = 0;
    double Hauteur = 0;
    double LargeurTexte() const { return Largeur - 2 * Marge; }
    double HauteurTexte() const { return Hauteur - 2 * Marge; }
};
TPageZone MesurerPage(int LargeurZone, int HauteurZone, int LargeurStylo, double PixelsParPouce);

// Full-page zone: lays the text out on the page, draws page NumeroDePageLocal (from 1) in Rect (inside
// the page's margins) and answers the next LgnDebut: 1 while pages remain after this one, else 0.
int DessinerPageComplete(TDocumentRTF &Document, QPainter &Painter, const QRect &Rect, const TPageZone &Page,
                         int NumeroDePageLocal, double ResX = 0, double ResY = 0);

// Zone: draws from line LgnDebut within the zone's inner margin (12 plus the pen width, both scaled by
// HauteurImprimante / 1078 on the printer) and answers the next LgnDebut: the first line left over, or 0
// when the text is complete.
int DessinerZone(TDocumentRTF &Document, QPainter &Painter, const QRect &Rect, const TPageZone &Page,
                 int LargeurStylo, int LgnDebut, bool SurImprimante = false, int HauteurImprimante = 0,
                 double ResX = 0, double ResY = 0);

} // namespace CommentaireRTF
