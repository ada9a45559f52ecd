/*
 * Paints the grid's cells and works out the rectangle that surrounds its selection. DrawCell
 * handles fixed cells itself and passes data cells to DessinerCellule, which reads the text by the
 * column's nature, settles font, pen and brush, lets a callback change them, then draws in a fixed
 * order. The painter carries those settings from step to step and on to SurDessinCellule, so an
 * early return must come after they are set if later drawing is to use them. DessinerTexte records
 * in FTextesCoupes the full text of cells shown shortened. The selection rectangle is worked out
 * separately, after the base class has painted.
 */
#include "ui/grids/QELCustomStringGrid.h"

#include "base/Conversions.h"
#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/grids/QELCustomStringGridInterne.h"
#include "ui/grids/QELDessiner.h"

#include <QPainter>
#include <QStyleOption>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace QELCustomStringGridInterne;

// --- painting ---

void TQELCustomStringGrid::AjouterBarreDeProgession(QPainter &Canvas, int ACol, int ARow, bool EstThemeSombre)
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    // A maximum of zero or less means no bar, which also keeps the ratio below from dividing by
    // zero.
    if (!colonne || colonne->GetValeurMax(ARow) <= 0)
        return;
    const int maximum = colonne->GetValeurMax(ARow);
    const int valeur = Ints(ACol, ARow);
    // A value beyond its maximum fills the bar, no more.
    const double ratio = qMin(1.0, double(valeur) / maximum);
    TColor remplissage = 0x00BFD3AD;
    TColor contour = clWindowText;
    if (EstThemeSombre) {
        remplissage = QELUtilsStyle::ObtenirNegatifCouleur(remplissage);
        contour = QELUtilsStyle::ObtenirNegatifCouleur(clBlack);
    }
    const QRect cellule = CellRect(ACol, ARow);
    const QRect exterieur = cellule.adjusted(3, 3, -3, -3);
    // The outline may be a system colour such as clWindowText, so it is resolved to a real one
    // before the conversion; the fill is already a plain value.
    Canvas.setPen(Couleurs::VersQColor(Couleurs::ColorToRGB(contour)));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
    // hence the reduction by one to stay inside.
    Canvas.drawRect(exterieur.adjusted(0, 0, -1, -1));
    // A zero or negative value leaves the outline empty.
    if (ratio > 0) {
        // For a cell 100 wide starting at 0, the outline runs from 3 to 96. Half full gives 93 *
        // 0.5 + 3 = 49.5, cut to 49, so the fill covers 4 to 48; when full it stops at 95, just
        // inside the outline.
        const int droite = int(std::trunc((exterieur.width() - 1) * ratio + exterieur.left()));
        const QRect interieur(QPoint(exterieur.left() + 1, exterieur.top() + 1),
                              QPoint(droite - 1, exterieur.bottom() - 1));
        Canvas.fillRect(interieur, Couleurs::VersQColor(remplissage));
    }
    // A clear brush that keeps the cell's colour: the text's colour is chosen against it.
    Canvas.setBrush(QBrush(Canvas.brush().color(), Qt::NoBrush));
    // The figures are left out when the bar is lower than one line of text.
    if (exterieur.height() >= QFontMetrics(Canvas.font()).height())
        QELDessiner::Texte(Canvas, cellule, QString::number(valeur) + u'/' + QString::number(maximum), false,
                           taCenter, clWindowText, false, true);
}

TColor TQELCustomStringGrid::CouleurLignePaireEffective() const
{
    // A colour set explicitly wins over the theme, and without an active theme the stored colour
    // is the only one.
    if (FCouleurLignePaireDefinie || !DataModuleTheme()->GetEstThemeActif())
        return FCouleurLignePaire;
    return QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcAlternatif, FCouleurLignePaire);
}

bool TQELCustomStringGrid::AfficheBouton(int ACol, int ARow) const
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    // The comparison relies on the declaration order of TNatureColonne: ncChoix and every nature
    // after it are refused this button.
    if (!colonne || !colonne->AfficherBouton() || colonne->Nature() >= ncChoix || IsFixedCell(ACol, ARow))
        return false;
    // Without a callback the button shows; with one, the callback decides. The cast is needed
    // because the callback takes a non-const grid.
    return !SurAffichageBouton || SurAffichageBouton(const_cast<TQELCustomStringGrid *>(this), ACol, ARow);
}

QRect TQELCustomStringGrid::RectBouton(const QRect &Cellule) const
{
    // A square against the right edge, one pixel inside the cell. For a 100 by 20 cell at the
    // origin, the height is 18 and the left edge 98 + 1 - 18 = 81.
    QRect r = Cellule.adjusted(1, 1, -1, -1);
    r.setLeft(r.right() + 1 - r.height());
    return r;
}

TAlignment TQELCustomStringGrid::AlignementCellule(int ACol, int) const
{
    // Amounts and rates line up on their decimals, as the dataset's numeric fields do.
    return EstNumerique(NatureColonne(ACol)) ? taRightJustify : taLeftJustify;
}

void TQELCustomStringGrid::DessinerBouton(QPainter &Canvas, const QRect &Rect, bool Case, bool Coche,
                                          bool Enfonce) const
{
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = Rect;
    // Replaces the state that initFrom copied from the grid, so the grid's own focus or hover does
    // not show on the button.
    option.state = QStyle::State_Enabled;
    if (Case) {
        // The box keeps its own size, centred in the cell.
        const int cote = qMin(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                              qMin(Rect.width(), Rect.height()));
        // With a 13-pixel box in a 60 by 16 area, the offsets are 23 and 1; the division drops the
        // odd pixel.
        option.rect = QRect(Rect.left() + (Rect.width() - cote) / 2, Rect.top() + (Rect.height() - cote) / 2,
                            cote, cote);
        option.state |= Coche ? QStyle::State_On : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &Canvas, this);
        return;
    }
    option.state |= Enfonce ? QStyle::State_Sunken : QStyle::State_Raised;
    option.text = u"..."_s;
    style()->drawControl(QStyle::CE_PushButton, &option, &Canvas, this);
}

// Entry point for one cell. SurDessinCellule runs last for fixed and data cells alike, so it draws
// on top, even when DessinerCellule returned early.
void TQELCustomStringGrid::DrawCell(QPainter &Canvas, int ACol, int ARow, const QRect &ARect,
                                    TGridDrawState AState)
{
    if (IsFixedCell(ACol, ARow)) {
        Canvas.fillRect(ARect, Couleurs::VersQColor(Couleurs::ColorToRGB(FFixedColor)));
        Canvas.setPen(Couleurs::VersQColor(
            QELUtilsTheme::ObtenirCouleurTexteGrille(QELUtilsTheme::atcFixe, clDefault)));
        // A title stays within its column, cut short with an ellipsis, and sits over its values.
        const QRect zone = ARect.adjusted(3, 2, -3, -2);
        // Only the title rows follow the alignment of their values; a fixed cell beside the data
        // rows stays on the left.
        const Qt::Alignment alignement =
            ARow < FFixedRows && AlignementCellule(ACol, FFixedRows) == taRightJustify ? Qt::AlignRight
                                                                                       : Qt::AlignLeft;
        // The clip is confined to the title; restoring the painter keeps it from limiting what
        // SurDessinCellule draws next.
        Canvas.save();
        Canvas.setClipRect(ARect, Qt::IntersectClip);
        DessinerTexte(Canvas, ACol, ARow, zone, alignement | Qt::AlignTop, Cells(ACol, ARow));
        Canvas.restore();
    } else {
        DessinerCellule(Canvas, ACol, ARow, ARect, AState);
    }
    if (SurDessinCellule)
        SurDessinCellule(this, ACol, ARow, Canvas, ARect, AState);
}

void TQELCustomStringGrid::DessinerTexte(QPainter &Canvas, int ACol, int ARow, const QRect &Zone,
                                         Qt::Alignment Alignement, const QString &Texte)
{
    // One line: the breaks of a multi-line text read as spaces, as the single-line drawing shows them.
    QString ligne = Texte;
    // The pair is replaced first, otherwise a Windows line break would give two spaces.
    ligne.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    // In a very narrow column the margins make the width negative, so it is held at zero.
    const QString affiche = Canvas.fontMetrics().elidedText(ligne, Qt::ElideRight, qMax(0, Zone.width()));
    // The comparison is with the one-line form, so a multi-line text that fits does not count as
    // cut. The original text is kept with its breaks, and the entry goes away as soon as a repaint
    // finds room.
    if (affiche != ligne)
        FTextesCoupes.insert({ACol, ARow}, Texte);
    else
        FTextesCoupes.remove({ACol, ARow});
    Canvas.drawText(Zone, Alignement | Qt::TextSingleLine, affiche);
}

// Draws a data cell in numbered steps. The rectangle is taken by value because it may be enlarged
// here, and the stored text is kept apart from the displayed one so that the final test for
// emptiness ignores what a callback shows.
void TQELCustomStringGrid::DessinerCellule(QPainter &Canvas, int ACol, int ARow, QRect ARect,
                                           TGridDrawState AState)
{
    // Without horizontal lines the cell grows one pixel down, over the place the line would take.
    if (!FOptions.Contains(goHorzLine))
        ARect.setBottom(ARect.bottom() + 1);
    // A column without a definition is treated as plain text.
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    const QString texte = Cells(ACol, ARow);

    // 2. The value, read by nature.
    bool lue = false;
    double nombre = 0;
    if (EstNumerique(nature))
        lue = Conversions::TryStrToFloat(texte, nombre);
    else if (EstDate(nature)) {
        TDateTime date = 0;
        lue = LireDate(texte, date);
    } else if (nature == ncImage) {
        // An image cell is left entirely to its callback: no colours are set and no fill, button
        // or frame follows.
        if (SurCellDrawImage)
            SurCellDrawImage(this, ACol, ARow, Canvas, ARect, AState);
        return;
    } else if (nature == ncCoche) {
        // The box is drawn before the background. For a checked column, lue means that the cell
        // holds a text: when it is empty, the default drawing in step 7 fills over the box and the
        // cell looks blank.
        DessinerBouton(Canvas, ARect.adjusted(2, 2, -2, -2), true, Booleans(ACol, ARow), false);
        lue = !texte.isEmpty();
    }

    // 3. Font colour, 4. brush.
    QFont police = font();
    QPen crayon(palette().color(QPalette::Text));
    const bool sombre = DataModuleTheme()->GetEstThemeActif() && DataModuleTheme()->EstThemeSombre();
    QBrush pinceau(Qt::SolidPattern);
    // The focused cell of a selection keeps its ordinary colours unless one of the two options
    // asks for the highlight.
    const bool selectionnee = AState.Contains(gdSelected) &&
                              (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) ||
                               FOptions.Contains(goRowSelect));
    // Highlight comes before read-only, and read-only before the normal fill; the even-row colour
    // then replaces either of the last two. Parity is that of the grid's row index, so with one
    // fixed row the second data row is the first one tinted.
    if (selectionnee) {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlight)));
        crayon.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlightText)));
    } else if (EstLectureSeule(ACol, ARow)) {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(FColorLectureSeule)));
    } else {
        pinceau.setColor(Couleurs::VersQColor(Couleurs::ColorToRGB(FColor)));
    }
    // A selected cell keeps the highlight its text colour was chosen for.
    if (FColorierLignePaire && ARow % 2 == 0 && !selectionnee)
        pinceau.setColor(Couleurs::VersQColor(CouleurLignePaireEffective()));
    // Zero takes the positive colour, and text that does not parse as a number keeps the
    // palette's.
    if (EstNumerique(nature) && lue && !selectionnee) {
        // The dark theme takes the readable counterpart of blue and red on the cell's own fill.
        QColor montant = Couleurs::VersQColor(nombre < 0 ? clRed : clBlue);
        if (sombre)
            montant = QELUtilsStyle::CouleurLisible(
                Couleurs::VersQColor(nombre < 0 ? QELUtilsTheme::ObtenirCouleurMontantNegatif()
                                                : QELUtilsTheme::ObtenirCouleurMontantPositif()),
                pinceau.color());
        crayon.setColor(montant);
    }

    // 5. The caller's last word on the colours.
    if (SurCellGetProprietesAffichage)
        SurCellGetProprietesAffichage(this, ACol, ARow, police, pinceau, crayon, AState);
    // A row's or cell's own colour is chosen for the light theme: on a dark one it is toned down to
    // the theme's base, and its text made to read on it.
    if (!selectionnee) {
        // This comes after the callback so that the colours it chose are converted too. If the
        // fill comes back unchanged, the text colour is left alone.
        const QColor fond = QELUtilsStyle::FondSelonTheme(pinceau.color(), palette().color(QPalette::Base));
        if (fond != pinceau.color()) {
            pinceau.setColor(fond);
            crayon.setColor(QELUtilsStyle::CouleurLisible(crayon.color(), fond));
        }
    }
    // From here on the settings are read back from the painter, by the fills below, the bar's text
    // and SurDessinCellule.
    Canvas.setFont(police);
    Canvas.setBrush(pinceau);
    Canvas.setPen(crayon);

    // 6. Progress bars draw nothing else.
    if (nature == ncBarreProgress) {
        // The whole cell is filled first because the bar starts three pixels inside it.
        Canvas.fillRect(ARect, Canvas.brush());
        AjouterBarreDeProgession(Canvas, ACol, ARow, sombre);
        return;
    }

    // 7. The text. A cell painted over whole keeps the brush, pen and font above for the drawing over
    // it, and nothing more.
    const bool recouverte = CelluleRecouverte(ACol, ARow);
    // Turning default drawing off skips only the fill and the text; the button and the red frame
    // are still drawn.
    if (FDefaultDrawing) {
        // The box from step 2 already shows the value, and the fill below would cover it.
        if (nature == ncCoche && lue)
            return;
        QString affiche = TexteAffichage(ACol, ARow);
        if (SurGetTexteAffichage)
            SurGetTexteAffichage(this, ACol, ARow, affiche);
        if (recouverte) {
            // No text is drawn here, so none can be cut; an older entry must not survive.
            FTextesCoupes.remove({ACol, ARow});
            FDerniereValeur = affiche;
            return;
        }
        Qt::Alignment alignement = Qt::AlignLeft;
        switch (AlignementCellule(ACol, ARow)) {
        case taRightJustify:
            alignement = Qt::AlignRight;
            break;
        case taCenter:
            alignement = Qt::AlignHCenter;
            break;
        default:
            break;
        }
        Canvas.fillRect(ARect, Canvas.brush());
        // In a 100 by 20 cell at the origin the text may reach 96; with a button starting at 81 it
        // stops at 79.
        QRect zone = ARect.adjusted(3, 2, -3, -2);
        // The text stops short of the cell's button.
        if (AfficheBouton(ACol, ARow))
            zone.setRight(qMin(zone.right(), RectBouton(ARect).left() - 2));
        DessinerTexte(Canvas, ACol, ARow, zone, alignement | Qt::AlignTop, affiche);
        FDerniereValeur = affiche;
    }

    if (recouverte)
        return;

    // 8. The cell's button.
    if (AfficheBouton(ACol, ARow))
        DessinerBouton(Canvas, RectBouton(ARect), false, false,
                       FEtatBouton == 3 && Col() == ACol && Row() == ARow);

    // 9. An empty mandatory cell is framed in red.
    if (colonne && !EstLectureSeule(ACol, ARow) && !colonne->CelluleVideAutorisee() &&
        (texte.isEmpty() || (EstDate(nature) && texte == DateZero))) {
        // The test reads the stored text, and a date column also counts DateZero as empty.
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(QPen(Couleurs::VersQColor(clRed), 1));
        Canvas.drawRect(ARect.adjusted(0, 0, -1, -1));
    }
}

// Stores the selection's rectangle and pen. SurAffichageRectangleSelection must be set, since it
// is called here without a test; with no current data cell the rectangle stays empty.
void TQELCustomStringGrid::CalculerRectangleSelection()
{
    const int ligne = Row();
    const int colonne = Col();
    FRectangleSelection = QRect();
    if (ligne < FFixedRows || colonne < 0)
        return;
    // rowAt gives -1 where there is no row, as below the last one in a tall viewport; the first
    // and last rows stand in for it.
    const int premiereVisible = rowAt(0) < 0 ? 0 : rowAt(0);
    const int derniereVisible =
        rowAt(viewport()->height() - 1) < 0 ? RowCount() - 1 : rowAt(viewport()->height() - 1);
    // When the current column has scrolled off to the left, the first visible column takes its
    // place.
    QRect rect = CellRect(qMax(colonne, LeftCol()), ligne);
    if (FOptions.Contains(goRangeSelect)) {
        const TGridRect selection = Selection();
        // The range is cut to the visible rows so that both edges come from cells on screen.
        const int haut = qMax(selection.Top, premiereVisible);
        const int bas = qMin(selection.Bottom, derniereVisible);
        rect.setTop(CellRect(colonne, haut).top());
        rect.setBottom(CellRect(colonne, bas).bottom());
    } else if (!FOptions.Contains(goDrawFocusSelected)) {
        // This changes the grid's options for good, and DessinerCellule reads the new setting at
        // later paints.
        FOptions.Include(goDrawFocusSelected);
    }
    if (FOptions.Contains(goRowSelect)) {
        // The right edge is the furthest one among the columns from LeftCol on; hidden columns, of
        // zero width, are skipped.
        int droite = rect.right();
        for (int c = LeftCol(); c < ColCount(); ++c)
            if (ColWidths(c) > 0)
                droite = qMax(droite, CellRect(c, ligne).right());
        rect.setLeft(CellRect(LeftCol(), ligne).left());
        rect.setRight(droite);
    }
    QPen crayon;
    SurAffichageRectangleSelection(this, colonne, ligne, crayon, {}, rect);
    FCrayonSelection = crayon;
    // A pen straddles its path, so the rectangle shrinks until the stroke stays within the cells.
    // Width 3 moves the sides by 1, 1, -2 and -2, width 4 by 2, 2, -2 and -2; odd widths need one
    // pixel more at right and bottom.
    const int w = crayon.width();
    if (w == 1)
        rect.adjust(0, 0, -1, -1);
    else if (w % 2 == 1)
        rect.adjust(w / 2, w / 2, -(w / 2 + 1), -(w / 2 + 1));
    else
        rect.adjust(w / 2, w / 2, -(w / 2), -(w / 2));
    FRectangleSelection = rect;
}

void TQELCustomStringGrid::paintEvent(QPaintEvent *Event)
{
    // The cells are painted first, then the rectangle is refreshed, and only if the callback it
    // depends on is set.
    QTableView::paintEvent(Event);
    if (SurAffichageRectangleSelection)
        CalculerRectangleSelection();
}
