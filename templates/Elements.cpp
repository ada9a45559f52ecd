/*
 * Draws and stores the elements a print template is made of: labels, figures, comment zones,
 * pictures, OLE documents, buttons and charts. An element is written by Copier into a record of
 * fixed offsets and read back by Coller at the same offsets. Printing goes through Imprime, which
 * takes the rectangle computed by TCComposant, finds the canvas of the destination and draws on
 * it. Files named in a record are resolved against the template's folder or the shared images
 * folder before they are opened, so DossierModele must be set before an element loads or prints
 * one. The label defaults and the images folder are shared by the whole program through two
 * accessor functions.
 */
#include "templates/Elements.h"

#include "base/CodePages.h"
#include "base/QELFormater.h"
#include "base/QELLog.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/Peripheriques.h"
#include "platform/richtext/CommentaireRTF.h"
#include "platform/richtext/DocumentRTF.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "templates/FichierMQT.h"
#include "templates/ImpressionMQT.h"
#include "templates/UtilsEditeur.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A canvas is needed to draw; the destinations without one raise.
TCanvas &CanvasDe(const TCComposant &Composant, TDestinationImpression Destination)
{
    TCanvas *canvas = Composant.CanvasImpression(Destination);
    if (!canvas)
        throw EMoteurImpression(TCodeErreur::ceAutreErreur, u"Canvas non défini pour cette destination !"_s);
    return *canvas;
}

// Chemin must already be canonical; Dossier is made canonical here, and a folder that does not
// exist contains nothing. The "/" added to the root keeps a neighbour with the same beginning out:
// with "/m/img" as the folder, "/m/img/a.png" matches and "/m/img2/a.png" does not.
bool EstDans(const QString &Chemin, const QString &Dossier)
{
    if (Dossier.isEmpty())
        return false;
    const QString racine = QFileInfo(Dossier).canonicalFilePath();
    return !racine.isEmpty() && (Chemin == racine || Chemin.startsWith(racine + u'/'));
}

} // namespace

// Callers get a reference to the one shared string, so assigning to the result changes the folder
// for every later lookup. Empty means that no images folder is set.
QString &DossierImages()
{
    static QString dossier;
    return dossier;
}

namespace {

// Where a stored path points, before any check.
QString CheminStockeCandidat(const QString &Stocke, const QString &DossierModele)
{
    // With an images folder set, only the last part of the name counts, even for an absolute path:
    // "C:\logos\a.png" becomes "a.png" in that folder. Without one, an absolute path is kept and a
    // relative one is taken from the template's folder.
    QString nom = Stocke;
    nom.replace(u'\\', u'/');
    QString chemin;
    if (!DossierImages().isEmpty())
        chemin = DossierImages() + u'/' + nom.section(u'/', -1);
    else if (QDir::isAbsolutePath(nom))
        chemin = nom;
    else if (nom.size() > 1 && nom.at(1) == u':')
        // A path of the other system's drives: only its file name can be looked for, beside the template.
        chemin = DossierModele + u'/' + nom.section(u'/', -1);
    else
        chemin = DossierModele + u'/' + nom;
    return chemin;
}

// The test is made on the canonical path, with links and ".." already resolved, so a link placed
// in the template's folder is judged by the place it points to.
bool DansDossiersAutorises(const QString &Canonique, const QString &DossierModele)
{
    return EstDans(Canonique, DossierModele) || EstDans(Canonique, DossierImages());
}

} // namespace

// Gives the canonical path of an existing file inside the allowed folders, otherwise an empty
// string. The two failures differ in one way: a file that exists elsewhere is logged here, while a
// missing one returns silently and is left to the caller to report.
QString CheminStockeAutorise(const QString &Stocke, const QString &DossierModele)
{
    if (Stocke.isEmpty())
        return QString();
    const QString canonique = QFileInfo(CheminStockeCandidat(Stocke, DossierModele)).canonicalFilePath();
    if (canonique.isEmpty())
        return QString();
    if (DansDossiersAutorises(canonique, DossierModele))
        return canonique;
    QELLog::Signaler(u"Chemin hors des dossiers du modèle refusé : \"%1\""_s.arg(Stocke));
    return QString();
}

// --- text label

TEnregLabelDefaut &EnregLabelDefaut()
{
    // Read when a label or a comment zone is constructed, so a change made through this reference
    // applies to elements created afterwards and not to those that exist.
    static TEnregLabelDefaut enreg;
    return enreg;
}

TCLabel::TCLabel()
{
    const TEnregLabelDefaut &defaut = EnregLabelDefaut();
    Caption = defaut.Caption;
    Transparent = defaut.Transparent;
    AutoSize = defaut.AutoSize;
    Color = defaut.Color;
    Font = defaut.Font;
}

// The offsets are the stored format and must stay in step with LireTexte. A string field takes one
// byte more than its maximum length: 255 characters from offset 16 fill 256 bytes, which puts the
// next field at 272. The font occupies 278 to 319.
void TCLabel::EcrireTexte(TBlocEcriture &Bloc) const
{
    Bloc.Bornes(0, BoundsRect());
    Bloc.Chaine(16, 255, Caption);
    Bloc.Booleen(272, Transparent);
    Bloc.Booleen(273, AutoSize);
    Bloc.Couleur(274, Color);
    Bloc.Fonte(278, Font);
    Bloc.Octet(320, Alignment);
    Bloc.Octet(321, static_cast<std::uint8_t>(AncreStyle));
}

void TCLabel::LireTexte(const TBlocLecture &Bloc)
{
    Caption = Bloc.Chaine(16, 255);
    AutoSize = Bloc.Booleen(273);
    SetBoundsRect(Bloc.Bornes(0));
    Transparent = Bloc.Booleen(272);
    Color = Bloc.Couleur(274);
    Alignment = Bloc.Octet(320);
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(321));
    Font = Bloc.Fonte(278);
}

QByteArray TCLabel::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireTexte(bloc);
    return bloc.Octets;
}

void TCLabel::Coller(const TBlocLecture &Bloc)
{
    LireTexte(Bloc);
}

using UtilsEditeur::Arrondi;

// Wraps by character count rather than by measuring each line. For "aaa bbb ccc", 11 characters
// measuring 110 in a width of 80, c is 80 * 11 / 110 = 8, so a line is cut when it reaches 7
// characters: the result is "aaa ", "bbb " and "ccc". The space at the cut stays at the end of its
// line.
QString TCLabel::CouperLignes(TCanvas &Canvas, const QString &Texte, int Largeur)
{
    if (Texte.isEmpty())
        return Texte;
    // "§" serves as the paragraph mark here, so one typed in the text breaks the line just as
    // "\r\n" does.
    QStringList paragraphes = QString(Texte).replace(u"\r\n"_s, u"§"_s).split(u'§');
    for (QString &paragraphe : paragraphes) {
        // The width depends on the font of the canvas, which must therefore be set before the
        // call. An empty paragraph measures 0 and is kept as it is, which also avoids a division
        // by zero below.
        const int w = Canvas.TextWidth(paragraphe);
        if (w <= 0)
            continue;
        const int c = Arrondi(double(Largeur) * paragraphe.size() / w);
        if (c < 2)
            continue;
        QString resultat;
        QString ligne;
        qsizetype espace = -1;
        for (const QChar car : std::as_const(paragraphe)) {
            ligne += car;
            if (car == u' ')
                espace = ligne.size() - 1;
            if (ligne.size() == c - 1 && espace >= 0) {
                resultat += ligne.left(espace + 1) + u"\r\n"_s;
                ligne = ligne.mid(espace + 1);
                // The remainder begins just after the last space, so this gives -1 until another
                // space is met.
                espace = ligne.lastIndexOf(u' ');
            }
        }
        paragraphe = resultat + ligne;
    }
    return paragraphes.join(u"\r\n"_s);
}

// Changes the font size of the canvas, not of the label, until the widest line comes close to
// Largeur, shrinking or growing as needed. Texts of three characters or fewer keep their size.
void TCLabel::AjusterTaillePolice(TCanvas &Canvas, const QString &Texte, int Largeur)
{
    if (Texte.size() <= 3)
        return;
    QString longue;
    int largeurLongue = -1;
    for (const QString &ligne : Texte.split(u"\r\n"_s)) {
        const int l = Canvas.TextWidth(ligne);
        if (l > largeurLongue)
            largeurLongue = l, longue = ligne;
    }
    // Sizes in pixels at the canvas's resolution, back to points for the font; bounded so that the
    // loop ends whatever the width.
    const int resolution = std::max(1, Canvas.Resolution());
    // Size 10 at 300 dots per inch gives 41.67, so 42 pixels, and appliquer turns 42 back into 10
    // points. Neighbouring pixel values can round to the same point size (43 also gives 10), so
    // the width may stay unchanged for several steps; the loops therefore count pixels and not
    // points.
    int pixels = std::max(1, Arrondi(Canvas.Font.Size * resolution / 72.0));
    auto appliquer = [&](int p) { Canvas.Font.Size = std::max(1, Arrondi(p * 72.0 / resolution)); };
    auto largeur = [&] { return Canvas.TextWidth(longue); };
    if (largeur() > Largeur + 2) {
        while (pixels > 1 && largeur() > Largeur + 2)
            appliquer(--pixels);
    } else {
        // Growth stops at 16 times the starting size, which ends the loop even for a text whose
        // width does not grow.
        const int plafond = pixels * 16;
        while (pixels < plafond && largeur() < Largeur + 2)
            appliquer(++pixels);
        // The loop leaves with the first size that reached the limit, so one step back is taken.
        appliquer(--pixels);
    }
}

void TCLabel::DessinerLignes(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination) const
{
    QString texte = Caption;
    const int largeur = R.Width();
    // Wrapping is for zones of fixed size. An AutoSize label keeps its own line breaks and, on the
    // printer, has its font fitted to the width instead.
    if (!AutoSize && RetourALaLigne)
        texte = CouperLignes(Canvas, texte, largeur);
    if (Destination == TDestinationImpression::diImprimante && AutoSize)
        AjusterTaillePolice(Canvas, texte, largeur);
    const int h = Canvas.TextHeight(u"Tj"_s);
    // Starts one line above the zone because the loop moves down before it draws, which puts the
    // first line at R.Top.
    int y = SoustraireCoordonnees(R.Top, h);
    for (QString ligne : texte.split(u"\r\n"_s)) {
        y = AjouterCoordonnees(y, h);
        if (ligne.isEmpty())
            ligne = u" "_s;
        const int l = Canvas.TextWidth(ligne);
        if (!AutoSize && l > largeur && l > 0) {
            // Estimates how many characters fit from the mean width and drops one more as a
            // margin: 30 characters measuring 150 in a width of 100 give 20, so 19 are kept. A
            // right-aligned line keeps its end, the others their beginning.
            const int n = std::max(1, Arrondi(largeur / (double(l) / ligne.size())) - 1);
            ligne = Alignment == 1 ? ligne.right(n) : ligne.left(n);
        }
        const int w = Canvas.TextWidth(ligne);
        // Alignment 1 is right, 2 is centred, and any other value is left. The 64-bit arithmetic
        // keeps the subtraction from overflowing with extreme bounds.
        qint64 x = R.Left;
        if (Alignment == 1)
            x = qint64(R.Right) - w;
        else if (Alignment == 2)
            x = R.Left + (qint64(R.Right) - R.Left) / 2 - w / 2;
        Canvas.TextOut(static_cast<int>(x), y, ligne);
    }
}

// Leaves the label's font on the canvas on purpose, even when DessinerTexte is false:
// TCXLabel::Imprime calls this method first and then measures and draws with that font.
TRect TCLabel::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCComposant::Imprime(Destination);
    if (Invisible())
        return r;
    TCanvas &canvas = CanvasDe(*this, Destination);
    if (Destination == TDestinationImpression::diNeant) {
        // The thumbnail shows a text as a line at mid-height.
        if (DessinerTexte) {
            canvas.Pen = TPen{clBlack, 1, TPenStyle::psSolid};
            const int y = static_cast<int>(r.Top + (qint64(r.Bottom) - r.Top) / 2);
            canvas.MoveTo(AjouterCoordonnees(r.Left, 16), y);
            canvas.LineTo(SoustraireCoordonnees(r.Right, 16), y);
        }
        return r;
    }
    canvas.Font = Font;
    canvas.Font.Orientation = 0;
    canvas.Brush = TBrush{Color, TBrushStyle::bsSolid};
    // Comes after the font and brush are set and before the background fill, so a class that draws
    // its own text also has to paint its own background.
    if (!DessinerTexte)
        return r;
    if (!Transparent)
        canvas.FillRect({r.Left, r.Top, AjouterCoordonnees(r.Right, 1), AjouterCoordonnees(r.Bottom, 1)});
    canvas.Brush.Style = TBrushStyle::bsClear;
    DessinerLignes(canvas, r, Destination);
    return r;
}

// Runs after the TCLabel constructor has applied the shared defaults, so these three values win
// over them while the rest of the defaults stay.
TCLabelReverse::TCLabelReverse()
{
    Transparent = false;
    Color = clBlack;
    Font.Color = clWhite;
}

// Same fields as the TCLabel record but with a caption limited to 64 characters, which takes 65
// bytes from 16 to 80 and moves the following fields. Coller below must use the same offsets.
QByteArray TCLabelCourt::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Chaine(16, 64, Caption);
    bloc.Booleen(81, Transparent);
    bloc.Booleen(82, AutoSize);
    bloc.Couleur(83, Color);
    bloc.Fonte(87, Font);
    bloc.Octet(129, Alignment);
    bloc.Octet(130, static_cast<std::uint8_t>(AncreStyle));
    return bloc.Octets;
}

void TCLabelCourt::Coller(const TBlocLecture &Bloc)
{
    Caption = Bloc.Chaine(16, 64);
    AutoSize = Bloc.Booleen(82);
    SetBoundsRect(Bloc.Bornes(0));
    Transparent = Bloc.Booleen(81);
    Color = Bloc.Couleur(83);
    Alignment = Bloc.Octet(129);
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(130));
    Font = Bloc.Fonte(87);
}

// --- oriented label

TCXLabel::TCXLabel()
{
    // With DessinerTexte false, TCLabel::Imprime draws neither straight text nor background;
    // DessinerTexteOriente does both.
    Transparent = true;
    DessinerTexte = false;
}

// Brings an angle into the range above -180 up to 180, on which the quadrant tests of
// DessinerTexteOriente rely. The C++ remainder keeps the sign, hence the two corrections: 270
// becomes -90, -270 becomes 90 and -180 becomes 180.
int TCXLabel::NormaliserAngle(int Valeur)
{
    int angle = Valeur % 360;
    if (angle > 180)
        angle -= 360;
    if (angle <= -180)
        angle += 360;
    return angle;
}

void TCXLabel::SetAngle(int Valeur)
{
    FAngle = NormaliserAngle(Valeur);
}

// Follows the TCLabel layout up to the font, then stores the angle as an integer at 320 where
// TCLabel has its alignment byte, so the anchor style moves to 324.
QByteArray TCXLabel::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Chaine(16, 255, Caption);
    bloc.Booleen(272, Transparent);
    bloc.Booleen(273, AutoSize);
    bloc.Couleur(274, Color);
    bloc.Fonte(278, Font);
    bloc.Entier(320, FAngle);
    bloc.Octet(324, static_cast<std::uint8_t>(AncreStyle));
    return bloc.Octets;
}

void TCXLabel::Coller(const TBlocLecture &Bloc)
{
    Caption = Bloc.Chaine(16, 255);
    Transparent = Bloc.Booleen(272);
    AutoSize = Bloc.Booleen(273);
    SetBoundsRect(Bloc.Bornes(0));
    Color = Bloc.Couleur(274);
    // Goes through the setter so that an angle outside the range in the record is normalised
    // before it is used for drawing.
    SetAngle(Bloc.Entier(320));
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(324));
    Font = Bloc.Fonte(278);
}

// X and Y are the top left corner of the box around the turned text, not the point where the text
// starts. The font must be on the canvas before the call; it is put back at the end, while the
// brush is left clear.
void TCXLabel::DessinerTexteOriente(TCanvas &Canvas, int X, int Y, bool Redimensionner)
{
    if (Caption.isEmpty())
        return;
    const TFont avant = Canvas.Font;
    // The font's orientation is counted in tenths of a degree.
    Canvas.Font.Orientation = FAngle * 10;
    const QSize taille = Canvas.TextExtent(Caption);
    const int cx = taille.width();
    const int cy = taille.height();
    const double a = FAngle * M_PI / 180.0;
    const int r = Relief ? 1 : 0;
    // Size of the box that encloses the turned text. For a text of 100 by 20 at 30 degrees, the
    // width is 86.6 + 10, rounded to 97, and the height 50 + 17.3, rounded to 67. The relief adds
    // one pixel for its shadow.
    const int wd = Arrondi(std::abs(std::cos(a)) * cx + std::abs(std::sin(a)) * cy) + r;
    const int hd = Arrondi(std::abs(std::sin(a)) * cx + std::abs(std::cos(a)) * cy) + r;
    int dx = 0;
    int dy = 0;
    // Finds where the text's own origin falls inside that box, one case per quadrant. At 30
    // degrees the text of 100 by 20 rises to the right, so its origin is 50 below the top; at 180
    // degrees it runs back from the right, with dx at 100 and dy at the full height of 20.
    if (FAngle >= 0 && FAngle <= 90)
        dy = std::abs(Arrondi(cx * std::sin(a)));
    else if (FAngle < 0 && FAngle >= -90)
        dx = std::abs(Arrondi(cy * std::sin(a)));
    else if (FAngle > 90)
        dx = std::abs(Arrondi(cx * std::cos(a))), dy = hd;
    else
        dx = wd, dy = std::abs(Arrondi(cy * std::cos(a)));
    if (!Transparent) {
        Canvas.Brush = TBrush{Color, TBrushStyle::bsSolid};
        Canvas.FillRect({X, Y, AjouterCoordonnees(X, wd), AjouterCoordonnees(Y, hd)});
    }
    Canvas.Brush.Style = TBrushStyle::bsClear;
    // The gray copy goes one pixel right and down and is drawn first, so that the text in its own
    // colour lies over it.
    if (Relief) {
        const TColor couleur = Canvas.Font.Color;
        Canvas.Font.Color = clGray;
        Canvas.TextOut(AjouterCoordonnees(X, dx + 1), AjouterCoordonnees(Y, dy + 1), Caption);
        Canvas.Font.Color = couleur;
    }
    Canvas.TextOut(AjouterCoordonnees(X, dx), AjouterCoordonnees(Y, dy), Caption);
    Canvas.Font = avant;
    if (Redimensionner) {
        Width = wd;
        Height = hd;
    }
}

TRect TCXLabel::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCLabel::Imprime(Destination);
    if (Invisible() || Destination == TDestinationImpression::diNeant)
        return r;
    DessinerTexteOriente(CanvasDe(*this, Destination), r.Left, r.Top, false);
    return r;
}

// --- figures

TCShape::TCShape(TCShapeType Forme)
{
    // A new figure shows what lies under it: a clear fill and its outline drawn inside its bounds.
    Width = 80;
    Height = 80;
    // Must follow the default sizes, since a line shape replaces one of them: a new cstHBLigne
    // figure is 80 wide and 5 high.
    SetShape(Forme);
    SetContour(1);
    Brush = TBrush{clWhite, TBrushStyle::bsClear};
    Color = clWhite;
}

// Keeps the pen in step with the stored contour. A contour of 0 hides the outline through the
// pen's style, since a width of 0 alone does not say that nothing is drawn.
void TCShape::SetContour(int Valeur)
{
    FContour = Valeur;
    Pen.Width = Valeur;
    Pen.Style = Valeur == 0 ? TPenStyle::psClear : TPenStyle::psInsideFrame;
}

// Choosing a line shape also resets its thin dimension to 5, so bounds that must be kept have to
// be set after this call.
void TCShape::SetShape(TCShapeType Valeur)
{
    FShape = Valeur;
    switch (Valeur) {
    case TCShapeType::cstVGLigne:
    case TCShapeType::cstVDLigne:
        Width = 5;
        break;
    case TCShapeType::cstHHLigne:
    case TCShapeType::cstHBLigne:
    case TCShapeType::cstPoints:
        Height = 5;
        break;
    default:
        break;
    }
}

// Fills bytes 0 to 30. TCCommentaire starts its record with this same block and puts its own
// fields from 31 on, so a field added here would overlap them.
void TCShape::EcrireFigure(TBlocEcriture &Bloc) const
{
    Bloc.Bornes(0, BoundsRect());
    Bloc.Octet(16, static_cast<std::uint8_t>(Brush.Style));
    Bloc.Entier(17, FContour);
    Bloc.Couleur(21, Brush.Color);
    Bloc.Octet(25, static_cast<std::uint8_t>(FShape));
    Bloc.Couleur(26, Pen.Color);
    Bloc.Octet(30, static_cast<std::uint8_t>(AncreStyle));
}

void TCShape::LireFigure(const TBlocLecture &Bloc)
{
    SetContour(Bloc.Entier(17));
    SetShape(static_cast<TCShapeType>(Bloc.Octet(25)));
    // Must come after SetShape, which would otherwise replace the stored width or height of a line
    // by 5.
    SetBoundsRect(Bloc.Bornes(0));
    SetColor(Bloc.Couleur(21));
    // A byte beyond the last known style is brought back to bsDiagCross, so the cast gives a valid
    // brush style.
    Brush.Style = static_cast<TBrushStyle>(std::min<int>(Bloc.Octet(16), int(TBrushStyle::bsDiagCross)));
    Pen.Color = Bloc.Couleur(26);
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(30));
}

QByteArray TCShape::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireFigure(bloc);
    return bloc.Octets;
}

void TCShape::Coller(const TBlocLecture &Bloc)
{
    LireFigure(Bloc);
}

TRect TCShape::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCComposant::Imprime(Destination);
    Dessiner(CanvasDe(*this, Destination), r, Destination);
    return r;
}

void TCShape::Dessiner(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination)
{
    // The canvas gets copies, so the adjustments made below for a destination do not alter the
    // figure's own pen and brush.
    Canvas.Pen = Pen;
    Canvas.Brush = Brush;
    double f = 1;
    // The thumbnail and the PDF get a plain solid outline instead of the inside-frame style. In
    // the thumbnail the width is also halved, with 1 becoming 0, and black is softened to gray.
    if (Pen.Style == TPenStyle::psInsideFrame &&
        (Destination == TDestinationImpression::diNeant || Destination == TDestinationImpression::diPDF)) {
        if (Destination == TDestinationImpression::diNeant) {
            Canvas.Pen.Width /= 2;
            if (Canvas.Pen.Color == clBlack)
                Canvas.Pen.Color = clGray;
        }
        Canvas.Pen.Style = TPenStyle::psSolid;
    }
    if (Destination == TDestinationImpression::diImprimante) {
        const TImprimante &imprimante = Peripheriques::Imprimante();
        // Scale from template to printer, taken from the printable height and the page
        // orientation. A height of 3234 in portrait gives 3234 / 1078 = 3, so a pen of 4 becomes 4
        // * 3 / 2 = 6 and the corners of a rounded rectangle become 48. For other destinations f
        // stays 1.
        f = imprimante.InfosMarges().Hauteur /
            (imprimante.Orientation() == TOrientationPage::Paysage ? 748.0 : 1078.0);
        // A thin line is not scaled; above 300 dots per inch it is raised to 2 so that it does not
        // become too faint.
        if (Canvas.Pen.Width < 2) {
            if (imprimante.ResolutionX() > 300)
                Canvas.Pen.Width = 2;
        } else {
            Canvas.Pen.Width = static_cast<int>(std::nearbyint(Canvas.Pen.Width * f / 2));
        }
    }
    const int L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    // Midpoints are computed in 64 bits, as the distance between two extreme coordinates may not
    // fit in an int.
    const int mx = static_cast<int>(L + (qint64(Rr) - L) / 2);
    const int my = static_cast<int>(T + (qint64(B) - T) / 2);
    const bool conception = Destination == TDestinationImpression::diFenModif;
    auto ligne = [&](int x1, int y1, int x2, int y2) {
        Canvas.MoveTo(x1, y1);
        Canvas.LineTo(x2, y2);
    };
    switch (FShape) {
    case TCShapeType::cstRectangle:
        Canvas.Rectangle(R);
        break;
    case TCShapeType::cstRoundRect: {
        const int coin = static_cast<int>(std::nearbyint(16 * f));
        Canvas.RoundRect(R, coin, coin);
        break;
    }
    case TCShapeType::cstEllipse:
        Canvas.Ellipse(R);
        break;
    case TCShapeType::cstVGLigne:
        ligne(L, T, L, B);
        break;
    case TCShapeType::cstVDLigne:
        // In the designer window the right line, like the bottom one further down, is moved one
        // pixel inwards so that it lies inside the element's rectangle.
        ligne(conception ? SoustraireCoordonnees(Rr, 1) : Rr, T,
              conception ? SoustraireCoordonnees(Rr, 1) : Rr, B);
        break;
    case TCShapeType::cstHHLigne:
        ligne(L, T, Rr, T);
        break;
    case TCShapeType::cstHBLigne:
        ligne(L, conception ? SoustraireCoordonnees(B, 1) : B, Rr,
              conception ? SoustraireCoordonnees(B, 1) : B);
        break;
    case TCShapeType::cstGDLigne:
        ligne(L, T, Rr, B);
        break;
    case TCShapeType::cstDGLigne:
        ligne(Rr, T, L, B);
        break;
    case TCShapeType::cstHGArc:
        // In the four arc cases the two points run counter-clockwise from the middle of one side
        // to the middle of the next, here from the top to the left. Their order selects the
        // quarter, so they are not interchangeable.
        Canvas.Arc(R, QPoint(mx, T), QPoint(L, my));
        break;
    case TCShapeType::cstHDArc:
        Canvas.Arc(R, QPoint(Rr, my), QPoint(mx, T));
        break;
    case TCShapeType::cstBDArc:
        Canvas.Arc(R, QPoint(mx, B), QPoint(Rr, my));
        break;
    case TCShapeType::cstBGArc:
        Canvas.Arc(R, QPoint(L, my), QPoint(mx, B));
        break;
    case TCShapeType::cstPoints: {
        Canvas.Brush = TBrush{Canvas.Pen.Color, TBrushStyle::bsSolid};
        // Side of the square dots, spaced four sides apart along the bottom edge: a pen of 1 at
        // scale 3 gives dots of 3 starting at 0, 12, 24 from the left. The minimum of 1 matters,
        // because a side of 0 would leave the loop below without progress.
        const int s = std::max(1, static_cast<int>(std::nearbyint(std::max(1, Pen.Width) * f)));
        for (qint64 x = L; x + s < Rr; x += 4 * qint64(s))
            Canvas.FillRect({static_cast<int>(x), SoustraireCoordonnees(B, s), static_cast<int>(x + s), B});
        break;
    }
    }
}

TCLigneDer::TCLigneDer()
    : TCShape(TCShapeType::cstHBLigne)
{}

TRect TCLigneDer::Imprime(TDestinationImpression Destination)
{
    // The designer shows the line whatever its position, so that it can be selected and edited;
    // the page test applies to a real run.
    if (!ModeConception()) {
        // Only the last detail line that fits above the footer gets the line.
        const TCBande *bande = GetBandeMere();
        if (!bande || bande->TypeBande() != TTypeBande::tbDetail || !ImpressionMQT)
            return TRect{};
        // Bottom that one more detail band plus the footer would reach. With a page height of
        // 1000, a band of 20, a footer of 60 and a line of height 5, Top 900 gives 985 and nothing
        // is drawn, while Top 920 gives 1005 and the line appears.
        const qint64 bas = qint64(Top) + Height + bande->Height + HauteurBDP;
        if (bas <= ImpressionMQT->HauteurPageOrg())
            return TRect{};
    }
    return TCShape::Imprime(Destination);
}

// --- comment zone

TCCommentaire::TCCommentaire()
    : FTexte(std::make_unique<TDocumentRTF>())
{
    Font = EnregLabelDefaut().Font;
    Width = 256;
    Height = 128;
}

// Defined here because deleting the document held by the unique_ptr needs the complete
// TDocumentRTF type.
TCCommentaire::~TCCommentaire() = default;

// Turning the option on takes over the bounds of the parent band and removes fill and outline.
// Turning it off changes the flag alone and does not bring the former bounds or outline back.
// Without a parent band the bounds stay as they are.
void TCCommentaire::SetPageComplete(bool Valeur)
{
    FPageComplete = Valeur;
    if (!Valeur)
        return;
    if (const TCBande *bande = GetBandeMere())
        SetBoundsRect(bande->BoundsRect());
    Brush.Style = TBrushStyle::bsClear;
    SetContour(0);
}

// Gives the path to load, or an empty string. It tries the program's folder when Chemin is exactly
// that folder, then an existing file in the allowed folders, and last a name for a file yet to be
// created.
QString TCCommentaire::FichierAutorise() const
{
    if (Fichier.trimmed().isEmpty())
        return QString();
    if (!DossierProgramme.isEmpty() && Chemin == DossierProgramme) {
        // Containment is checked again on the canonical path, as Fichier may itself contain ".."
        // or lead through a link out of the program's folder.
        const QString canonique = QFileInfo(QDir(Chemin).filePath(Fichier)).canonicalFilePath();
        if (!canonique.isEmpty() && EstDans(canonique, DossierProgramme))
            return canonique;
    }
    // Stored on the other system with "\" between folders; an empty folder is the template's own.
    const QString stocke = Chemin.isEmpty() ? Fichier : Chemin + u'/' + Fichier;
    // An empty result covers both a missing file and a refused one, so the candidate is looked at
    // again below to tell them apart.
    if (const QString existant = CheminStockeAutorise(stocke, DossierModele); !existant.isEmpty())
        return existant;
    const QFileInfo candidat(CheminStockeCandidat(stocke, DossierModele));
    // exists() follows links and is false for a link whose target is gone; the second test keeps
    // such a link from being taken for a free name.
    if (candidat.exists() || candidat.isSymLink())
        return QString(); // there but outside the allowed folders: already reported
    // A missing file is created, and only in an allowed folder.
    const QString dossier = QFileInfo(candidat.absolutePath()).canonicalFilePath();
    // A missing file has no canonical path, so its folder is checked instead and the bare file
    // name is added to it. A folder that does not exist is refused as well.
    if (!dossier.isEmpty() && DansDossiersAutorises(dossier, DossierModele))
        return dossier + u'/' + candidat.fileName();
    QELLog::Signaler(u"Chemin hors des dossiers du modèle refusé : \"%1\""_s.arg(stocke));
    return QString();
}

// The steps depend on their order. The document is emptied first, so a failed load leaves no
// earlier text to print; trailing blanks are removed last, because a code replaced by an empty
// value can leave some behind.
bool TCCommentaire::ChargerFichierRTF()
{
    FTexte->Vider();
    const QString nom = FichierAutorise();
    if (nom.isEmpty())
        return false;
    const QFileInfo info(nom);
    if (!CommentaireRTF::Charger(*FTexte, info.absolutePath(), info.fileName()))
        return false;
    if (ImpressionMQT && ImpressionMQT->FontZoneCommentaire) {
        const TFont &police = *ImpressionMQT->FontZoneCommentaire;
        FTexte->AppliquerPolice(police.Name, police.Size, CouleursPage::VersQColor(police.Color));
    }
    if (SurCodeCommentaire)
        CommentaireRTF::RemplacerCodes(
            *FTexte, [this](const CommentaireRTF::TCodeCommentaire &Code) { return ValeurCode(Code); });
    FTexte->SupprimerBlancsFin();
    return true;
}

QString TCCommentaire::EvaluerCode(const QString &Code) const
{
    return CommentaireRTF::EvaluerCode(
        Code, [this](const CommentaireRTF::TCodeCommentaire &Code) { return ValeurCode(Code); });
}

// Builds a temporary field of the kind the code asks for, lets the program's callback or the data
// source fill it, then formats its value. It serves both whole documents and the single strings
// given to EvaluerCode.
QString TCCommentaire::ValeurCode(const CommentaireRTF::TCodeCommentaire &Code) const
{
    static const QHash<QChar, TQELTypeChamp> types = {{u'A', atcAlphaNum},
                                                      {u'C', atcDate1},
                                                      {u'L', atcDate2},
                                                      {u'M', atcMonnetaire},
                                                      {u'N', atcNumerique},
                                                      {u'P', atcPourcentage},
                                                      {u'V', atcMonnetaireSansCts},
                                                      {u'W', atcMonnetaireSansZero},
                                                      {u'Z', atcMonnetaireSansZeroEtCts}};
    // A display letter absent from the table is treated as plain text.
    const TQELTypeChamp type = types.value(Code.Affichage, atcAlphaNum);
    std::unique_ptr<TCChampDynamique> champ;
    if (Code.Genre == CommentaireRTF::gcDonnee)
        champ = std::make_unique<TCRubrique>();
    else
        champ = std::make_unique<TCDyna>();
    champ->Code = Code.Code;
    champ->TypeChamp = static_cast<std::uint8_t>(type);
    // Starts empty so that an empty value further down means that nobody supplied one.
    champ->Valeur.clear();
    if (Code.Genre == CommentaireRTF::gcProgramme && SurCodeCommentaire)
        SurCodeCommentaire(champ.get());
    if (Code.Genre == CommentaireRTF::gcDonnee && Donnees) {
        // Merged from the zone's data source, opened for it and closed again when it was closed.
        auto *rubrique = static_cast<TCRubrique *>(champ.get());
        rubrique->Donnees = Donnees;
        const bool ouverte = Donnees->Active();
        if (!ouverte)
            Donnees->Open();
        rubrique->Fusion();
        if (!ouverte)
            Donnees->Close();
        // This caption is returned as it stands, which leaves the mark visible in the text and
        // skips the list of missing values.
        if (rubrique->Caption == u"#CHAMP"_s)
            return rubrique->Caption;
    }
    if (champ->Valeur.isEmpty()) {
        // The designer shows the code; a document given out prints nothing there, and its engine lists
        // the value as missing for the run to tell the user.
        if (ModeConception())
            return u"["_s + champ->Code + u"]"_s;
        if (ImpressionMQT) {
            // A data code is listed under its first part when it has one, and any other code under
            // its full text. A name is listed once, however often the code occurs.
            const QString cle = PartieCode(champ->Code, 1);
            const QString nom = Code.Genre == CommentaireRTF::gcDonnee && !cle.isEmpty() ? cle : champ->Code;
            if (!ImpressionMQT->ValeursManquantes.contains(nom))
                ImpressionMQT->ValeursManquantes << nom;
        }
        return QString();
    }
    return type == atcAlphaNum ? champ->Valeur : QELFormater::Chaine(champ->Valeur, type);
}

void TCCommentaire::Dessiner(TCanvas &Canvas, const TRect &R, TDestinationImpression Destination)
{
    // The frame and background come first, so the text lies over them. In the designer the text is
    // not drawn, just the anchor mark.
    TCShape::Dessiner(Canvas, R, Destination);
    if (ModeConception()) {
        DessinerAncreStyle(Canvas);
        return;
    }
    const QSize taille(R.Width() + 1, R.Height() + 1);
    if (taille.width() <= 0 || taille.height() <= 0)
        return;
    // The zone's pixels are the template's, at 96 per inch.
    const CommentaireRTF::TPageZone page = CommentaireRTF::MesurerPage(Width, Height, Pen.Width, 96);
    const double resolution = Canvas.Resolution();
    QPicture image;
    {
        // The painter lives in this inner block so that it is finished before the recorded picture
        // is played on the canvas.
        QPainter painter(&image);
        const QRect zone(QPoint(0, 0), taille);
        if (FPageComplete) {
            LgnDebut = FTexte->EstVide()
                           ? 0
                           : CommentaireRTF::DessinerPageComplete(*FTexte, painter, zone, page,
                                                                  std::max(1, NumeroDePageLocal), resolution,
                                                                  resolution);
        } else {
            const bool imprimante = Destination == TDestinationImpression::diImprimante;
            const int hauteur = imprimante ? Peripheriques::Imprimante().InfosMarges().Hauteur : 0;
            // LgnDebut goes in as the starting line and is replaced by the value returned, so the
            // next print of the zone resumes from there. An empty text sets it back to 0.
            LgnDebut = FTexte->EstVide()
                           ? 0
                           : CommentaireRTF::DessinerZone(*FTexte, painter, zone, page, Pen.Width,
                                                          std::max(0, LgnDebut), imprimante, hauteur,
                                                          resolution, resolution);
        }
    }
    Canvas.DessinerPage(R, image, taille);
}

// The figure block ends at 30, so the font starts at 31; the two strings take 256 bytes each, from
// 73 and from 329, which puts the alignment at 585.
QByteArray TCCommentaire::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    EcrireFigure(bloc);
    bloc.Fonte(31, Font);
    bloc.Chaine(73, 255, Chemin);
    bloc.Chaine(329, 255, Fichier);
    bloc.Octet(585, AlignementTexte);
    return bloc.Octets;
}

void TCCommentaire::Coller(const TBlocLecture &Bloc)
{
    LireFigure(Bloc);
    Chemin = Bloc.Chaine(73, 255);
    Fichier = Bloc.Chaine(329, 255);
    AlignementTexte = Bloc.Octet(585);
    Font = Bloc.Fonte(31);
}

// Reads the 592-byte record of versions up to 5, whose figure block is the same but whose other
// fields lie a few bytes further on. For a later version it returns false before touching the
// stream.
bool TCCommentaire::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 5)
        return false;
    const TBlocLecture bloc = LireBloc(Flux, 592);
    LireFigure(bloc);
    Chemin = bloc.Chaine(76, 255);
    Fichier = bloc.Chaine(332, 255);
    AlignementTexte = bloc.Octet(588);
    Font = bloc.Fonte(32);
    return true;
}

// --- picture

TCImage::TCImage()
{
    Font.Size = 10;
    Caption = u"#AUCUNE"_s;
}

// Caption carries the state: empty when the image was found, the file name followed by "?"
// otherwise. FichierImage is set before the lookup, so the stored name survives a missing file and
// is written back by Copier.
void TCImage::ChargerFichier(const QString &Fichier, bool Redimensionner)
{
    FichierImage = Fichier;
    // Both kinds of separator are accepted: "C:\img\logo.bmp" gives "logo.bmp".
    const QString nom = QString(Fichier).replace(u'\\', u'/').section(u'/', -1);
    try {
        const QString chemin = CheminStockeAutorise(Fichier, DossierModele);
        QImage image;
        if (!chemin.isEmpty())
            image = UtilsEditeur::ListeImages().LImages(chemin);
        if (image.isNull()) {
            QELLog::Signaler(u"Fichier \"%1\" non trouvé !"_s.arg(Fichier));
            Caption = nom + u'?';
            return;
        }
        if (Redimensionner) {
            Width = image.width();
            Height = image.height();
        }
        Caption.clear();
    } catch (const Exception &e) {
        QELLog::Signaler(e.Message());
        Caption = nom + u'?';
    }
}

QByteArray TCImage::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Chaine(16, 255, FichierImage);
    bloc.Octet(272, static_cast<std::uint8_t>(AncreStyle));
    bloc.Booleen(273, Transparent);
    return bloc.Octets;
}

// Loads nothing: Imprime resolves the name and fetches the image at each print.
void TCImage::Coller(const TBlocLecture &Bloc)
{
    SetBoundsRect(Bloc.Bornes(0));
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(272));
    Transparent = Bloc.Booleen(273);
    FichierImage = Bloc.Chaine(16, 255);
    Caption.clear();
}

bool TCImage::ConvertirFormat(int Version, TFluxMQT &Flux)
{
    if (Version > 7)
        return false;
    // This record of 273 bytes ends with byte 272 and has no transparency field, so the anchor and
    // transparency receive fixed values instead of being read.
    const TBlocLecture bloc = LireBloc(Flux, 273);
    SetBoundsRect(bloc.Bornes(0));
    AncreStyle = TEltStyle::esAucun;
    Transparent = true;
    FichierImage = bloc.Chaine(16, 255);
    Caption.clear();
    return true;
}

TRect TCImage::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCComposant::Imprime(Destination);
    TCanvas &canvas = CanvasDe(*this, Destination);
    const QString chemin = CheminStockeAutorise(FichierImage, DossierModele);
    QImage image;
    if (!chemin.isEmpty()) {
        // A failure to load is logged and leaves the image null, so it ends in the same
        // placeholder as a missing file.
        try {
            image = UtilsEditeur::ListeImages().LImages(chemin);
        } catch (const Exception &e) {
            QELLog::Signaler(e.Message());
        }
    }
    // Widened by one to cover the last column and row of the zone.
    const TRect cible{r.Left, r.Top, AjouterCoordonnees(r.Right, 1), AjouterCoordonnees(r.Bottom, 1)};
    if (!image.isNull()) {
        if (Destination == TDestinationImpression::diImprimante && Transparent)
            UtilsEditeur::DessinerBitmapParPlages(canvas, image, cible);
        else
            canvas.StretchDraw(cible, image, Transparent);
    } else if (Destination != TDestinationImpression::diNeant) {
        QELLog::Signaler(u"Fichier \"%1\" non trouvé !"_s.arg(FichierImage));
        canvas.Pen = TPen{};
        canvas.Brush = TBrush{clWhite, TBrushStyle::bsClear};
        canvas.Rectangle(cible);
        canvas.Font = TFont{u"Arial"_s, 10, 0, clBlack, 0};
        canvas.TextOut(r.Left + 2, r.Top + 2,
                       QString(FichierImage).replace(u'\\', u'/').section(u'/', -1) + u'?');
    }
    return r;
}

// --- OLE document

QByteArray TCOle::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Chaine(16, 255, FichierDocument);
    bloc.Octet(272, static_cast<std::uint8_t>(AncreStyle));
    // Byte 273 is not written here; AutoSize belongs at 274, where Coller reads it.
    bloc.Booleen(274, AutoSize);
    return bloc.Octets;
}

void TCOle::Coller(const TBlocLecture &Bloc)
{
    SetBoundsRect(Bloc.Bornes(0));
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(272));
    AutoSize = Bloc.Booleen(274);
    // Imaged when first printed: the template's folder, within which the name resolves, is known
    // only once the record is read.
    FichierDocument = Bloc.Chaine(16, 255);
    // Must be cleared, as Imprime draws the picture only when the caption is empty.
    Caption.clear();
    Picture = QImage();
    FAImager = !FichierDocument.isEmpty();
}

TCOle::TCOle()
{
    AutoSize = true;
    Width = 50;
    Height = 50;
    Font.Size = 10;
    Caption = u"(OLE)"_s;
}

// Images the document at once and cancels any imaging left pending by Coller. The name already
// held is ignored, even if the file has changed since; Rafraichir is the way to read it again.
void TCOle::ChargerOle(const QString &Fichier)
{
    if (Fichier == FichierDocument)
        return;
    FichierDocument = Fichier;
    Caption.clear();
    Picture = QImage();
    FAImager = false;
    if (!Fichier.isEmpty())
        Imager();
}

// Chooses the converter from the kind of file, with the generic OLE one as the last resort. A
// std::exception raised on the way is logged, the picture is dropped and the caption becomes the
// name with "?", which Imprime then shows in a frame.
void TCOle::Imager()
{
    const QString &Fichier = FichierDocument;
    try {
        const QString chemin = CheminStockeAutorise(Fichier, DossierModele);
        if (chemin.isEmpty())
            throw EMoteurImpression(TCodeErreur::ceOuvertureImpossible, Fichier);
        if (EstFichierExcel(chemin)) {
            TExcelApplication excel;
            excel.Classeur = chemin;
            Picture = UtilsEditeur::FeuilleExcelEnImage(excel, !FeuilleExcelComplete);
        } else if (EstFichierWord(chemin)) {
            Picture = UtilsEditeur::DocumentWordEnBitmap(chemin);
        } else if (EstFichierPDF(chemin)) {
            Picture = UtilsEditeur::PdfEnBitmap(chemin);
        } else {
            Picture = UtilsEditeur::OleEnBitmap(chemin);
        }
        // With AutoSize the element takes the size of its picture; otherwise the picture is
        // stretched to the element when printed.
        if (AutoSize && !Picture.isNull()) {
            Width = Picture.width();
            Height = Picture.height();
        }
    } catch (const std::exception &e) {
        QELLog::Signaler(u"%1 : %2"_s.arg(Fichier, QString::fromUtf8(e.what())));
        Picture = QImage();
        Caption = Fichier + u'?';
    }
}

// Works on a copy of the name, since the first call empties FichierDocument. That detour is needed
// because ChargerOle does nothing when given the name it already holds.
void TCOle::Rafraichir()
{
    const QString fichier = FichierDocument;
    ChargerOle(QString());
    ChargerOle(fichier);
}

// Turning it on applies the size of the picture already held; turning it off leaves the current
// size.
void TCOle::SetAutoSize(bool Valeur)
{
    if (Valeur == AutoSize)
        return;
    AutoSize = Valeur;
    if (AutoSize && !Picture.isNull()) {
        Width = Picture.width();
        Height = Picture.height();
    }
}

TRect TCOle::Imprime(TDestinationImpression Destination)
{
    const TRect r = TCComposant::Imprime(Destination);
    TCanvas &canvas = CanvasDe(*this, Destination);
    if (FAImager) {
        // Reset before the attempt, so a document that cannot be imaged is tried once and not
        // again at each print.
        FAImager = false;
        Imager();
    }
    const TRect cible{r.Left, r.Top, AjouterCoordonnees(r.Right, 1), AjouterCoordonnees(r.Bottom, 1)};
    if (Caption.isEmpty()) {
        if (!Picture.isNull())
            canvas.StretchDraw(cible, Picture);
    } else if (Destination != TDestinationImpression::diNeant) {
        canvas.Pen = TPen{};
        canvas.Brush = TBrush{clWhite, TBrushStyle::bsClear};
        canvas.Rectangle(cible);
        canvas.Font = TFont{u"Arial"_s, 10, 0, clBlack, 0};
        canvas.TextOut(r.Left + 2, r.Top + 2, Caption);
    }
    return r;
}

// --- button

TCBouton::TCBouton()
{
    Width = 75;
    Height = 25;
    Caption = u"..."_s;
}

QByteArray TCBouton::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Chaine(16, 64, Caption);
    // The caption takes 65 bytes from 16 and the instructions 256 from 81, hence the anchor style
    // at 337.
    bloc.Chaine(81, 255, Instructions);
    bloc.Octet(337, static_cast<std::uint8_t>(AncreStyle));
    return bloc.Octets;
}

void TCBouton::Coller(const TBlocLecture &Bloc)
{
    SetBoundsRect(Bloc.Bornes(0));
    Caption = Bloc.Chaine(16, 64);
    Instructions = Bloc.Chaine(81, 255);
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(337));
}

// --- chart

QByteArray TCChart::Copier() const
{
    TBlocEcriture bloc(TailleEnreg());
    bloc.Bornes(0, BoundsRect());
    bloc.Entier(16, Pourcentage3D);
    bloc.Couleur(20, CouleurFond);
    bloc.Couleur(24, CouleurGraphe);
    bloc.Chaine(28, 255, Titre);
    bloc.Octet(284, static_cast<std::uint8_t>(AncreStyle));
    bloc.Booleen(285, Legende);
    // The series are the last field and are limited to 4096 bytes; anything beyond that is not
    // stored.
    bloc.Brut(286, Series.left(4096));
    return bloc.Octets;
}

void TCChart::Coller(const TBlocLecture &Bloc)
{
    SetBoundsRect(Bloc.Bornes(0));
    Pourcentage3D = Bloc.Entier(16);
    CouleurFond = Bloc.Couleur(20);
    CouleurGraphe = Bloc.Couleur(24);
    Titre = Bloc.Chaine(28, 255);
    AncreStyle = static_cast<TEltStyle>(Bloc.Octet(284));
    Legende = Bloc.Booleen(285);
    Series = Bloc.Brut(286, 4096);
    // The block read back has a fixed size, so its text ends at the first zero byte. The decoded
    // text goes to FTmpBuf, while Series keeps the raw bytes that Copier writes again.
    QByteArray texte = Series;
    if (const qsizetype zero = texte.indexOf('\0'); zero >= 0)
        texte.truncate(zero);
    FTmpBuf = CodePage::FromAnsi(texte);
}
