#pragma once

#include "platform/richtext/FormatRTF.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QColor;
class QPainter;
class QTextDocument;

// Replaces every "[...]" of the document's text (within a paragraph, across formatting runs) by what
// Evaluer answers for the text between the brackets and the paragraph's number (from 0), brackets of
// the answer removed; the answer takes the format of the code's first character. Returns how many codes
// were replaced. The editor's printing uses it on its own text, TDocumentRTF on its document.
int RemplacerCodesDocument(QTextDocument &Document,
                           const std::function<QString(const QString &Code, int Ligne)> &Evaluer);

// An RTF document as the template engine, the documents and the editor's printing use it: read from
// and written to RTF, its "[...]" codes replaced, laid out on a page given in twips and drawn on the
// caller's painter, so that rich text lands in the caller's print job or recorded page.
//
// The text is laid out on a device of 1440 dots per inch: the layout's lengths (pages, lines) are
// twips, whatever the screen; drawing scales to the painter's resolution. The formats' lengths are
// Qt's pixels at 96 per inch, as everywhere.
class TDocumentRTF
{
public:
    // The layout resolution: one unit of the document is one twip.
    static constexpr double kDpi = FormatRTF::kTwipsParPouce;

    TDocumentRTF();
    ~TDocumentRTF();
    TDocumentRTF(const TDocumentRTF &) = delete;
    TDocumentRTF &operator=(const TDocumentRTF &) = delete;

    QTextDocument &Document()
    {
        Preparer();
        return *FDocument;
    }
    const QTextDocument &Document() const
    {
        Preparer();
        return *FDocument;
    }
    const TMiseEnPageRTF &MiseEnPage() const { return FMiseEnPage; }
    void SetMiseEnPage(const TMiseEnPageRTF &Valeur) { FMiseEnPage = Valeur; }

    // Reads the file. Raises EFOpenError when it cannot be read, ERTFInvalide when it is no RTF
    // document or goes beyond the reader's bounds; the document is then left empty.
    void Charger(const QString &Fichier);
    void ChargerTexte(const QByteArray &Texte);
    QByteArray TexteRTF() const;
    // Writes the document through a temporary file renamed at the end, so that a failed save leaves the
    // previous file whole. Raises EFCreateError naming the file and the reason.
    void Enregistrer(const QString &Fichier) const;
    void Vider();
    bool EstVide() const;
    QString TexteBrut() const;

    // Selects the whole text and gives it that face, size in points and colour (the paragraph marks
    // too, so that empty lines keep the new size).
    void AppliquerPolice(const QString &Nom, double Taille, const QColor &Couleur);
    // RemplacerCodesDocument on the document.
    int RemplacerCodes(const std::function<QString(const QString &Code, int Ligne)> &Evaluer);
    // Removes the blanks, tabs and empty paragraphs that end the text.
    void SupprimerBlancsFin();

    // Lays the text out on a text area of that width and height in twips; a height of 0 or less lays it
    // out as one page as long as the text.
    void MettreEnPage(double Largeur, double Hauteur);
    // The same on the paper of MiseEnPage(), less its margins.
    void MettreEnPageSelonPapier();
    int NbPages() const;

    // Draws page Page (from 0) of the layout with its top-left corner at Cible's, clipped to Cible,
    // at ResX and ResY dots per inch of the painter's coordinates (0: the painter's device's). The
    // page-number and page-count fields show that page's values.
    void DessinerPage(QPainter &Painter, int Page, const QRectF &Cible, double ResX = 0,
                      double ResY = 0) const;
    // The lines of the layout in reading order (a table row counts as one line).
    int NbLignes() const;
    // Draws from line Ligne on (from 0) at Origine, as many whole lines as fit in Hauteur (in the
    // painter's units), at least one. Returns the first line left to draw, or -1 when the text is
    // complete.
    int DessinerLignes(QPainter &Painter, int Ligne, const QPointF &Origine, double Hauteur, double ResX = 0,
                       double ResY = 0) const;

private:
    struct TLigne
    {
        double Haut;
        double Bas;
    };
    QList<TLigne> Lignes() const;
    // Gives the document its layout at kDpi and its page, after a load left it without.
    void Preparer() const;
    void Dessiner(QPainter &Painter, const QRectF &Zone, const QPointF &Origine, double ResX,
                  double ResY) const;
    // Gives the page-number and page-count fields their values.
    void MajChamps(int Page, int NbPages) const;

    std::unique_ptr<QTextDocument> FDocument;
    mutable QImage FPeripherique; // the layout's device at kDpi
    QSizeF FPage;
    mutable bool FSansMiseEnPage = true;
    TMiseEnPageRTF FMiseEnPage;
};
