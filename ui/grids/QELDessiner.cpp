/*
 * Paints the contents of grid cells (text, amounts, dates, rates, icons) on a painter whose brush
 * and, for text, font the caller has set beforehand. The text routines take no selection flag: a
 * cell counts as selected when the brush has the highlight colour. Date and Taux turn their value
 * into a string and go through Texte, while Monnaie does its own layout; both paths fill the cell,
 * choose a pen colour, write through Ecrire and have a guard object reset the pen. The Image
 * overloads lead from a list item to a collection index and then to the drawing itself. Two
 * further routines shape a widget's outline and fill a report picture.
 */
#include "ui/grids/QELDessiner.h"

#include "base/Conversions.h"
#include "base/FormatSettings.h"
#include "base/QELChaine.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsTheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cmath>

using namespace Qt::StringLiterals;

namespace QELDessiner {

namespace {

TColor CouleurPinceau(const QPainter &Canvas)
{
    return Couleurs::DepuisQColor(Canvas.brush().color());
}

bool SurSelection(const QPainter &Canvas)
{
    // The style is tested as well because a NoBrush brush still holds a colour, which says nothing
    // about the cell's background.
    return Canvas.brush().style() != Qt::NoBrush &&
           CouleurPinceau(Canvas) == Couleurs::ColorToRGB(clHighlight);
}

void DefinirCouleurTexte(QPainter &Canvas, TColor Couleur)
{
    Canvas.setPen(Couleurs::VersQColor(Couleur));
}

// The grid's ordinary text colour, which every routine leaves behind.
void RetablirCouleurTexte(QPainter &Canvas)
{
    DefinirCouleurTexte(Canvas,
                        QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcNormal, clDefault));
}

void Remplir(QPainter &Canvas, const QRect &Rect)
{
    // Without a brush, whatever already lies under the cell stays visible.
    if (Canvas.brush().style() != Qt::NoBrush)
        Canvas.fillRect(Rect, Canvas.brush());
}

// Writes Texte with its top-left corner at (X, Haut), clipped to Rect.
void Ecrire(QPainter &Canvas, const QRect &Rect, int X, int Haut, const QString &Texte)
{
    Canvas.save();
    // A clip set by the caller is narrowed rather than replaced, so a partial repaint stays inside
    // its area; the restore below brings it back.
    Canvas.setClipRect(Rect, Canvas.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // drawText takes the baseline, not the top: with Haut 2 and an ascent of 12 the text is placed
    // at y 14.
    Canvas.drawText(QPoint(X, Haut + QFontMetrics(Canvas.font()).ascent()), Texte);
    Canvas.restore();
}

// Resets the pen however the routine ends.
struct RetablirALaFin
{
    QPainter &Canvas;
    // The destructor also runs on early returns and when a conversion throws, so this cell's
    // colour does not leak into the next one.
    ~RetablirALaFin() { RetablirCouleurTexte(Canvas); }
};

} // namespace

void Texte(QPainter &Canvas, const QRect &Rect, const QString &Texte, bool Gras, TAlignment Alignement,
           TColor CouleurTexte, bool ForcerCouleur, bool CentrerVerticalement)
{
    RetablirALaFin fin{Canvas};
    Remplir(Canvas, Rect);
    QFont police = Canvas.font();
    police.setBold(Gras);
    Canvas.setFont(police);

    // On the highlight colour CouleurTexte is ignored unless forced, so the red or blue asked for
    // by Taux shows on unselected cells only.
    if (!SurSelection(Canvas) || ForcerCouleur)
        DefinirCouleurTexte(Canvas, QELUtilsTheme::ObtenirCouleurTexteAuto(
                                        CouleurPinceau(Canvas), QELUtilsTheme::ObtenirCouleurTexteGrille(
                                                                    QELUtilsTheme::atcNormal, CouleurTexte)));
    else
        DefinirCouleurTexte(Canvas,
                            QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcSelection, clDefault));

    // Measured with the boldness already applied, since bold text may be wider and the
    // right-aligned and centred positions depend on the width.
    const QFontMetrics mesures(police);
    // For a cell with top 10 and height 20 and a font 14 high, the text starts at 13 when centred
    // and at 12 otherwise.
    const int haut =
        CentrerVerticalement ? Rect.top() + (Rect.height() - mesures.height()) / 2 : Rect.top() + 2;
    const int largeur = mesures.horizontalAdvance(Texte);
    int x = Rect.left() + 2;
    // A right-aligned text too wide for the cell loses its beginning: 80 pixels in a cell 50 wide
    // from 0 start at -32 and are clipped. Centred text falls back to the left position instead.
    if (Alignement == taRightJustify)
        x = Rect.left() + Rect.width() - 2 - largeur;
    else if (Alignement == taCenter && largeur <= Rect.width())
        x = Rect.left() + (Rect.width() - largeur) / 2;
    Ecrire(Canvas, Rect, x, haut, Texte);
}

void Monnaie(QPainter &Canvas, const QRect &Rect, const QString &S, bool AffZeros, TQELTypeChamp Fmt,
             int Decalage)
{
    if (S.isEmpty())
        return;
    RetablirALaFin fin{Canvas};
    Remplir(Canvas, Rect);
    // Converted after the guard and the fill, so a text that raises leaves a filled cell. The
    // number only decides the zero test and the colour; the text written is formatted from S.
    const double valeur = Conversions::StrToFloat(S);
    if (!AffZeros && valeur == 0)
        return;
    if (SurSelection(Canvas))
        DefinirCouleurTexte(Canvas,
                            QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcSelection, clDefault));
    else
        DefinirCouleurTexte(Canvas, valeur < 0 ? QELUtilsTheme::ObtenirCouleurMontantNegatif()
                                               : QELUtilsTheme::ObtenirCouleurMontantPositif());
    const QString texte = QELFormater::Chaine(S, Fmt);
    const int largeur = QFontMetrics(Canvas.font()).horizontalAdvance(texte);
    // Decalage serves both ways: with 2, a text 40 wide in a cell 100 wide from 0 starts at x 58,
    // 2 pixels down.
    Ecrire(Canvas, Rect, Rect.left() + Rect.width() - Decalage - largeur, Rect.top() + Decalage, texte);
}

void Date(QPainter &Canvas, const QRect &Rect, TDateTime LaDate, bool Gras)
{
    Texte(Canvas, Rect, QELFormater::Date(LaDate), Gras, taLeftJustify, clBlack, false, false);
}

void Taux(QPainter &Canvas, const QRect &Rect, double Taux, bool Gras, TAlignment Alignement, int NbDecimal)
{
    const QChar separateur = FormatSettings().DecimalSeparator;
    QString entier = u"0"_s;
    QString decimales = u"0"_s;
    // An infinity or a NaN is shown as zero: with NbDecimal 2, the integer part 0 and the decimals
    // 00.
    if (std::isfinite(Taux)) {
        QString reste = Conversions::FloatToStr(Taux);
        entier = QELChaine::ExtraireEltSyntaxical(reste, separateur);
        decimales = reste;
    }
    // Only ever lengthens: with NbDecimal 2, the decimals 5 become 50 while 234 stays whole.
    if (decimales.size() < NbDecimal)
        decimales += QString(NbDecimal - decimales.size(), u'0');
    QELDessiner::Texte(Canvas, Rect, entier + separateur + decimales, Gras, Alignement,
                       Taux < 0 ? clRed : clBlue, false, false);
}

void Image(QPainter &Canvas, const QRect &Rect, int Index, TColor CouleurImage)
{
    if (Rect.isEmpty())
        return;
    const TSVGIconImageCollection &collection = DataModuleTheme()->SVGIconImageCollection();
    if (CouleurImage == clDefault) {
        collection.Dessiner(Canvas, Rect, Index);
        return;
    }
    QImage icone = collection.Image(Index, Rect.width(), Rect.height());
    if (icone.isNull())
        return;
    {
        // The icon's shape in the one colour, then laid on the brush.
        QPainter teinte(&icone);
        // SourceIn keeps the icon's transparency and replaces its colours, so the fill tints the
        // shape and not the whole rectangle.
        teinte.setCompositionMode(QPainter::CompositionMode_SourceIn);
        teinte.fillRect(icone.rect(), Couleurs::VersQColor(CouleurImage));
    }
    QImage rendu(Rect.size(), QImage::Format_ARGB32_Premultiplied);
    // Without a brush the picture stays transparent around the icon, so the cell's existing
    // background shows through.
    rendu.fill(Canvas.brush().style() != Qt::NoBrush ? Canvas.brush().color() : QColor(Qt::transparent));
    {
        QPainter fond(&rendu);
        fond.drawImage(0, 0, icone);
    }
    Canvas.drawImage(Rect.topLeft(), rendu);
}

void Image(QPainter &Canvas, const QRect &Rect, int Index, bool LigneSelectionnee)
{
    // The disc is skipped for a negative index, which would otherwise leave an empty disc on the
    // line.
    if (LigneSelectionnee && !Rect.isEmpty() && Index >= 0) {
        // A state icon keeps its colours on a selected line: an error must not look neutral there.
        // It lies on a disc of the grid's own background so that it reads on the selection colour.
        Canvas.save();
        Canvas.setRenderHint(QPainter::Antialiasing);
        Canvas.setPen(Qt::NoPen);
        Canvas.setBrush(QApplication::palette().color(QPalette::Base));
        // The disc reaches 1.5 pixels beyond Rect on each side: 19 pixels across for a 16 pixel
        // icon.
        Canvas.drawEllipse(QRectF(Rect).adjusted(-1.5, -1.5, 1.5, 1.5));
        Canvas.restore();
    }
    Image(Canvas, Rect, Index, clDefault);
}

void Image(QPainter &Canvas, const QRect &Rect, int Index, const QStringList &ImageList,
           bool LigneSelectionnee)
{
    if (Index < 0 || Index >= ImageList.size())
        return;
    Image(Canvas, Rect, DataModuleTheme()->SVGIconImageCollection().IndexOf(ImageList.at(Index)),
          LigneSelectionnee);
}

void ArrondirAngleControl(QWidget *Control, int TailleArrondi)
{
    if (!Control)
        return;
    QPainterPath chemin;
    // TailleArrondi is the diameter of the corner: 10 gives a radius of 5.
    chemin.addRoundedRect(QRectF(Control->rect()), TailleArrondi / 2.0, TailleArrondi / 2.0);
    // The mask is cut from the control's present size and does not follow a resize, so the call
    // must be repeated after one.
    Control->setMask(QRegion(chemin.toFillPolygon().toPolygon()));
    if (auto *edition = qobject_cast<QLineEdit *>(Control))
        edition->setTextMargins(4, 4, 4, 4);
    Control->update();
}

void DessinerIconeQRImage(QImage &QRImageADessiner, int IndexIcone, int WidthIcone, int HeightIcone)
{
    const QImage icone =
        DataModuleTheme()->SVGIconImageCollection().Image(IndexIcone, WidthIcone, HeightIcone);
    // The assignment replaces the whole picture, its size included, rather than drawing over it.
    if (!icone.isNull())
        QRImageADessiner = icone;
}

} // namespace QELDessiner
