#pragma once

#include "templates/Composant.h"

#include <QImage>

#include <functional>
#include <memory>

class QPainter;
class QRectF;
class TDataSet;
class TDocumentRTF;
namespace CommentaireRTF {
struct TCodeCommentaire;
}

// The fixed elements of a template: texts, figures, pictures, OLE documents, buttons, the comment
// zone and charts. Each is stored as one record of its type (several classes share a type and come
// back as the first class of that type).

// The default text record: new texts and comment zones take their settings from it. The designer's
// "Fonte par défaut" changes its font for the rest of the run; elements already made keep theirs.
struct TEnregLabelDefaut
{
    QString Caption = QStringLiteral("#VIDE");
    bool Transparent = true;
    bool AutoSize = true;
    TColor Color = clWhite;
    TFont Font{QStringLiteral("Times New Roman"), 8, 0, clBlack, 0};
};
TEnregLabelDefaut &EnregLabelDefaut();

// A text label (record type 1).
class TCLabel : public TCComposant
{
public:
    TCLabel();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teLabel; }
    int TailleEnreg() const override { return 322; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    TRect Imprime(TDestinationImpression Destination) override;

    // The font colour is the background colour.
    bool Invisible() const { return Font.Color == Color; }
    // Long lines are wrapped at spaces when printed (only without auto-size).
    bool RetourALaLigne = false;
    // The label draws its text itself; oriented labels draw their own.
    bool DessinerTexte = true;

    // The text with CR LF put after the last space that keeps each line within Largeur pixels on the
    // canvas; a line without a space stays whole (it is cut when drawn).
    static QString CouperLignes(TCanvas &Canvas, const QString &Texte, int Largeur);
    // The canvas font made one pixel smaller, or larger, until the caption's longest line just fits
    // in Largeur + 2 pixels (captions of more than three characters only).
    static void AjusterTaillePolice(TCanvas &Canvas, const QString &Texte, int Largeur);

protected:
    // The text block (322 bytes) shared by the dynamic fields.
    void EcrireTexte(TBlocEcriture &Bloc) const;
    void LireTexte(const TBlocLecture &Bloc);
    // Draws the caption's lines in R on the canvas.
    void DessinerLignes(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination) const;
};

// White text on black; stored and read back as a text label.
class TCLabelReverse : public TCLabel
{
public:
    TCLabelReverse();
};

// A text label whose caption keeps 64 characters in the file (record type 11).
class TCLabelCourt : public TCLabel
{
public:
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teLabelCourt; }
    int TailleEnreg() const override { return 131; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
};

// A text drawn at an angle (record type 4).
class TCXLabel : public TCLabel
{
public:
    TCXLabel();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teXLabel; }
    int TailleEnreg() const override { return 325; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    TRect Imprime(TDestinationImpression Destination) override;

    int Angle() const { return FAngle; }
    // Kept between -179 and 180.
    void SetAngle(int Valeur);
    static int NormaliserAngle(int Valeur);
    bool Relief = false;
    // Draws the caption turned by the angle with its drawn box's top-left corner at (X, Y); with
    // Redimensionner the label takes the size of that box.
    void DessinerTexteOriente(TCanvas &Canvas, int X, int Y, bool Redimensionner);

private:
    int FAngle = 0;
};

// The stamp the preview lays over pages; stored as an oriented label.
class TCTampon : public TCXLabel
{
public:
    // Laid for one output only.
    bool Temporaire = false;
};

// Figure kinds, as stored.
enum class TCShapeType : std::uint8_t {
    cstRectangle,
    cstRoundRect,
    cstEllipse,
    cstVGLigne,
    cstVDLigne,
    cstHHLigne,
    cstHBLigne,
    cstGDLigne,
    cstDGLigne,
    cstHGArc,
    cstHDArc,
    cstBDArc,
    cstBGArc,
    cstPoints
};

// A figure (record type 2): rectangle, rounded rectangle, ellipse, lines, quarter arcs, dots.
class TCShape : public TCComposant
{
public:
    explicit TCShape(TCShapeType Forme = TCShapeType::cstRectangle);
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teShape; }
    int TailleEnreg() const override { return 31; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    TRect Imprime(TDestinationImpression Destination) override;
    // Draws the figure in R.
    virtual void Dessiner(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination);

    TPen Pen;
    TBrush Brush;
    // The fill colour, that of the brush.
    void SetColor(TColor Valeur)
    {
        Color = Valeur;
        Brush.Color = Valeur;
    }
    // Outline width in pixels, 0 = none.
    int Contour() const { return FContour; }
    void SetContour(int Valeur);
    TCShapeType Shape() const { return FShape; }
    // Vertical lines become 5 wide, horizontal lines and dots 5 high.
    void SetShape(TCShapeType Valeur);

protected:
    void EcrireFigure(TBlocEcriture &Bloc) const;
    void LireFigure(const TBlocLecture &Bloc);

private:
    int FContour = 1;
    TCShapeType FShape = TCShapeType::cstRectangle;
};

// Each figure kind as a class of its own; all are stored as figures and read back as TCShape.
template<TCShapeType Forme>
class TCFigure : public TCShape
{
public:
    TCFigure()
        : TCShape(Forme)
    {}
};
using TCRRect = TCFigure<TCShapeType::cstRoundRect>;
using TCCercle = TCFigure<TCShapeType::cstEllipse>;
using TCVGLigne = TCFigure<TCShapeType::cstVGLigne>;
using TCVDLigne = TCFigure<TCShapeType::cstVDLigne>;
using TCHHLigne = TCFigure<TCShapeType::cstHHLigne>;
using TCHBLigne = TCFigure<TCShapeType::cstHBLigne>;
using TCGDLigne = TCFigure<TCShapeType::cstGDLigne>;
using TCDGLigne = TCFigure<TCShapeType::cstDGLigne>;
using TCHGArc = TCFigure<TCShapeType::cstHGArc>;
using TCHDArc = TCFigure<TCShapeType::cstHDArc>;
using TCBDArc = TCFigure<TCShapeType::cstBDArc>;
using TCBGArc = TCFigure<TCShapeType::cstBGArc>;
using TCPoints = TCFigure<TCShapeType::cstPoints>;

// The end-of-detail line (record type 15): a line on the bottom edge, printed only under the last
// detail line that fits on a page above its footer.
class TCLigneDer : public TCShape
{
public:
    TCLigneDer();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teLigneDer; }
    // (0, 0, 0, 0) and nothing drawn on the other detail lines.
    TRect Imprime(TDestinationImpression Destination) override;
    // Height of the page footer, given by the print engine after loading.
    std::int32_t HauteurBDP = 0;
};

// Gives a program field met in a text its value (its Valeur; left empty, the field shows its code).
using TComposantEvnt = std::function<void(TCChampDynamique *Composant)>;

// A frame showing a rich-text file (record type 14). Its bracketed codes are replaced when the file is
// loaded; a text longer than the zone is drawn over several pages: LgnDebut above 0 after a drawing
// says where the next one continues, and the print engine draws again while it stays so.
class TCCommentaire : public TCShape
{
public:
    TCCommentaire();
    ~TCCommentaire() override;
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teCommentaire; }
    int TailleEnreg() const override { return 586; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    // The frame, then (but in the designer) the text: the local page of a full-page zone, or the
    // lines from LgnDebut on, LgnDebut taking where the next drawing starts.
    void Dessiner(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination) override;

    // Loads the file (folder "\" or "/" separated, read within the template's and the picture folders
    // only), gives it the engine's comment font, replaces its codes when SurCodeCommentaire is set and
    // removes its trailing blanks. A missing file is created with an empty text. LgnDebut is kept.
    // False when the text stays empty because the file was missing, refused or not named.
    bool ChargerFichierRTF();
    // The file ChargerFichierRTF reads or creates; empty when the stored path leaves the allowed folders.
    QString FichierAutorise() const;
    // The value of a code, suffix included: what the field's kind and SurCodeCommentaire give, or
    // "#VALEUR".
    QString EvaluerCode(const QString &Code) const;

    bool PageComplete() const { return FPageComplete; }
    // A full-page zone covers its mother band, with a clear brush and no outline.
    void SetPageComplete(bool Valeur);

    TDocumentRTF &Texte() { return *FTexte; }

    QString Chemin;
    QString Fichier;
    std::uint8_t AlignementTexte = 0;
    TComposantEvnt SurCodeCommentaire;
    // The first line of the next drawing (0: from the beginning).
    std::int32_t LgnDebut = 0;
    // Data source of the data codes; not owned.
    TDataSet *Donnees = nullptr;
    // A folder the program itself chose for the file (a working copy of a model): a file named there is
    // read even outside the template's folders. Never taken from a template file.
    QString DossierProgramme;

private:
    // The caption of the field a code asks for; raises when the value does not fit its display kind.
    QString ValeurCode(const CommentaireRTF::TCodeCommentaire &Code) const;

    bool FPageComplete = false;
    std::unique_ptr<TDocumentRTF> FTexte;
};

// A picture read from a file (record type 3).
class TCImage : public TCComposant
{
public:
    TCImage();
    // Loads the picture through the picture cache (within the template's and the picture folders);
    // with Redimensionner the element takes its size. A missing picture leaves the caption "name?".
    void ChargerFichier(const QString &Fichier, bool Redimensionner);
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teImage; }
    int TailleEnreg() const override { return 274; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    bool ConvertirFormat(int Version, TFluxMQT &Flux) override;
    TRect Imprime(TDestinationImpression Destination) override;

    QString FichierImage;
};

// An Office or PDF document shown as a picture (record type 17).
class TCOle : public TCComposant
{
public:
    TCOle();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teOle; }
    int TailleEnreg() const override { return 275; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    // The picture, or the frame with the caption "name?" when the document could not be imaged.
    TRect Imprime(TDestinationImpression Destination) override;
    // Takes the document to show and images it through the Office bridge (nothing when the name is
    // the current one); a failure is logged and leaves the caption "name?".
    void ChargerOle(const QString &Fichier);
    // Loads the same document again.
    void Rafraichir();
    void SetAutoSize(bool Valeur);

    QString FichierDocument;
    bool FeuilleExcelComplete = false;
    QImage Picture;

private:
    void Imager();
    bool FAImager = false;
};

// A button that runs instructions on the fill-in sheet (record type 16).
class TCBouton : public TCComposant
{
public:
    TCBouton();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teBouton; }
    int TailleEnreg() const override { return 338; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;

    QString Instructions;
};

// One series of a chart, as the designer edits it.
struct TCSerie
{
    QString NomSerie;
    // 0 bars, 1 pie, 2 line.
    std::uint8_t TypeSerie = 0;
    // "V" shows the point marks.
    QChar Marques = u'V';
    TColor Couleur = 0;
    // Entries separated by "\": a field code, one separating character, the label between double quotes.
    QString Champs;
};

// A chart (record type 9): bar, pie or line series whose points are the values of data fields of its
// band. The series are described as text in a 4096-byte buffer stored with the element, each series
// opened by the character $FF.
class TCChart : public TCComposant
{
public:
    TCChart();
    TTypeEnreg TypeEnreg() const override { return TTypeEnreg::teChart; }
    int TailleEnreg() const override { return 4382; }
    QByteArray Copier() const override;
    void Coller(const TBlocLecture &Bloc) override;
    void SetBandeMere(TCBande *Bande) override;
    // Drawn at one and a half times its size, then scaled into its rectangle.
    TRect Imprime(TDestinationImpression Destination) override;
    // Draws the chart into R of a painter (Qt Charts under a widgets application).
    void Dessiner(QPainter &Painter, const QRectF &R) const;

    std::int32_t Pourcentage3D = 0;
    TColor CouleurFond = clWhite;
    TColor CouleurGraphe = clWhite;
    QString Titre = QStringLiteral("Sans titre");
    bool Legende = false;
    // 4096 bytes.
    QByteArray Series;

    // The buffer's text up to its first zero.
    QString Buffer() const { return FTmpBuf; }
    // Stored in the ANSI code page; a text longer than the buffer is refused (EMoteurImpression).
    void SetBuffer(const QString &Texte);
    int NbSeries() const { return static_cast<int>(FTmpBuf.count(QChar(0xFF))); }
    // Series from 1.
    TCSerie LSeries(int Numero) const;
    void ESeries(int Numero, const TCSerie &Serie);
    void AjouterSerie(const TCSerie &Serie);
    void EffacerSerie(int Numero);
    int RechercherSerie(const QString &Nom) const;
    static QString CoderSerie(const TCSerie &Serie);

    TListeComposants *ListeComposants() const { return FListeComposants; }
    void SetListeComposants(TListeComposants *Liste);
    // Rebuilds the points of every series from the field values; a type other than 0, 1 or 2 raises.
    void MAJSeries();

    struct TPointSerie
    {
        QString Libelle;
        double Valeur = 0;
    };
    // The points of each series as MAJSeries last computed them.
    const QList<QList<TPointSerie>> &Points() const { return FPoints; }
    // The value axis of bars and lines: from the lowest point (or 0) to the highest (or 0), a tenth
    // further past an end that is not 0, so that negative points show below 0; 0 to 1 when every
    // point is 0.
    std::pair<double, double> PlageValeurs() const;

private:
    double ValeurRubrique(const QString &Code) const;
    // Start and end of series n in the text; -1 when there is none.
    std::pair<qsizetype, qsizetype> BornesSerie(int Numero) const;

    QString FTmpBuf;
    TListeComposants *FListeComposants = nullptr;
    QList<QList<TPointSerie>> FPoints;
};

// Where a path stored in a template may be read from: inside the template's folder or the picture
// folder, nowhere else. Empty when the path leaves them.
QString CheminStockeAutorise(const QString &Stocke, const QString &DossierModele);
// The picture folder of the picture elements (empty: pictures keep their own folder).
QString &DossierImages();
