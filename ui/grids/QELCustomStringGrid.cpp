/*
 * Builds a string grid on QTableView. The model keeps the cell texts, the delegate sends painting
 * to DrawCell and editing to the in-place editor, and up to three overlay widgets paint the fixed
 * rows, the fixed columns and their corner above the scrolled viewport. A text written with
 * SetCells reaches the model, whose dataChanged repaints the view and the overlays it touches.
 * Column descriptions and their maxima by row live outside the model, so rows are inserted and
 * removed through the grid's methods, which shift both. Fixed counts, options and column
 * descriptions affect cell flags, so their setters refresh the model.
 */
#include "ui/grids/QELCustomStringGrid.h"

#include "base/Conversions.h"
#include "base/QELFormater.h"
#include "ui/grids/QELCustomStringGridInterne.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QToolTip>

using namespace Qt::StringLiterals;
using namespace QELCustomStringGridInterne;

// --- columns ---

void TQELCustomStringGridColonne::SetValeursMax(int ARow, int ValeurMax)
{
    // The list grows only as far as the highest row written and fills the gap with 0: writing row
    // 4 into an empty list makes five entries, rows 0 to 3 holding 0. Rows past the end read as 0
    // in GetValeurMax.
    if (ARow < 0)
        return;
    if (FListeValeursMax.size() < size_t(ARow) + 1)
        FListeValeursMax.resize(size_t(ARow) + 1, 0);
    FListeValeursMax[size_t(ARow)] = ValeurMax;
}

int TQELCustomStringGridColonne::GetValeurMax(int ARow) const
{
    return ARow >= 0 && size_t(ARow) < FListeValeursMax.size() ? FListeValeursMax[size_t(ARow)] : 0;
}

void TQELCustomStringGridColonne::InsererLigneMax(int ARow)
{
    // Only a row inside the list needs a shift. With three entries, inserting at 1 moves the old
    // entries 1 and 2 to 2 and 3, while inserting at 5 changes nothing because the rows there
    // already read as 0.
    if (ARow >= 0 && size_t(ARow) < FListeValeursMax.size())
        FListeValeursMax.insert(FListeValeursMax.begin() + ARow, 0);
}

void TQELCustomStringGridColonne::RetirerLigneMax(int ARow)
{
    if (ARow >= 0 && size_t(ARow) < FListeValeursMax.size())
        FListeValeursMax.erase(FListeValeursMax.begin() + ARow);
}

bool TQELCustomStringGridColonne::Libelle(const QString &Code, QString &Libelle) const
{
    // Entries have the form code=label and are split at the first equals sign, so the entry A=x=y
    // gives the label x=y for the code a. Case is ignored, entries without an equals sign are
    // skipped and the first match wins. When nothing matches, the output label is left as it was.
    for (const QString &ligne : FListeValeurs) {
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(Code, Qt::CaseInsensitive) == 0) {
            Libelle = ligne.mid(egal + 1);
            return true;
        }
    }
    return false;
}

TQELCustomStringGridColonne *TQELCustomStringGridColonneCollection::Add()
{
    // The collection holds pointers to the columns, so the address returned here stays valid when
    // later additions make the collection grow.
    FItems.push_back(std::make_unique<TQELCustomStringGridColonne>());
    return FItems.back().get();
}

void TQELCustomStringGridColonneCollection::Assign(const TQELCustomStringGridColonneCollection &Source)
{
    // Without this test, assigning a collection to itself would empty the source before it is
    // copied. In other cases the old columns are freed, and pointers taken from them earlier must
    // not be used again.
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto &colonne : Source.FItems)
        FItems.push_back(std::make_unique<TQELCustomStringGridColonne>(*colonne));
}

// --- the cells ---

class TQELCustomStringGrid::TModele : public QAbstractTableModel
{
public:
    // Owned by the grid, and freed with it.
    explicit TModele(TQELCustomStringGrid &Grille)
        : QAbstractTableModel(&Grille)
        , FGrille(Grille)
    {}

    int rowCount(const QModelIndex &Parent = {}) const override
    {
        // Qt also asks for the children of a cell; a table has none, so a valid parent must get 0.
        return Parent.isValid() ? 0 : int(FLignes.size());
    }
    int columnCount(const QModelIndex &Parent = {}) const override
    {
        return Parent.isValid() ? 0 : FColonnes;
    }

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole))
            return {};
        return Texte(Index.column(), Index.row());
    }

    Qt::ItemFlags flags(const QModelIndex &Index) const override
    {
        // The view's setCurrentIndex refuses a disabled cell, so with no flags a fixed cell cannot
        // become current by click, arrow key or Tab.
        if (!Index.isValid() || FGrille.IsFixedCell(Index.column(), Index.row()))
            return Qt::NoItemFlags;
        Qt::ItemFlags drapeaux = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (FGrille.CanEditShow(Index.column(), Index.row()))
            drapeaux |= Qt::ItemIsEditable;
        return drapeaux;
    }

    QString Texte(int ACol, int ARow) const
    {
        // A row's list may stop before the asked column; the missing cells read as empty, as do
        // cells outside the grid.
        if (ARow < 0 || ARow >= int(FLignes.size()) || ACol < 0)
            return {};
        const QStringList &ligne = FLignes[size_t(ARow)];
        return ACol < ligne.size() ? ligne.at(ACol) : QString();
    }

    void DefinirTexte(int ACol, int ARow, const QString &Valeur)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()) || ACol < 0 || ACol >= FColonnes)
            return;
        QStringList &ligne = FLignes[size_t(ARow)];
        // The row is filled up to the column first: writing column 3 of an empty row appends four
        // empty strings and then replaces the last one.
        while (ligne.size() <= ACol)
            ligne.append(QString());
        // An equal text sends no dataChanged, which spares the view and the fixed views a repaint.
        if (ligne.at(ACol) == Valeur)
            return;
        ligne[ACol] = Valeur;
        const QModelIndex i = index(ARow, ACol);
        Q_EMIT dataChanged(i, i);
    }

    void DefinirNombreLignes(int Nombre)
    {
        Nombre = qMax(0, Nombre);
        const int actuel = int(FLignes.size());
        if (Nombre > actuel) {
            // The begin and end calls must enclose the change so that the view and its selection
            // stay in step with the model. Their bounds are inclusive: going from 5 to 8 rows
            // announces rows 5 to 7.
            beginInsertRows({}, actuel, Nombre - 1);
            FLignes.resize(size_t(Nombre));
            endInsertRows();
        } else if (Nombre < actuel) {
            beginRemoveRows({}, Nombre, actuel - 1);
            FLignes.resize(size_t(Nombre));
            endRemoveRows();
        }
    }

    void DefinirNombreColonnes(int Nombre)
    {
        Nombre = qMax(0, Nombre);
        if (Nombre > FColonnes) {
            beginInsertColumns({}, FColonnes, Nombre - 1);
            FColonnes = Nombre;
            endInsertColumns();
        } else if (Nombre < FColonnes) {
            beginRemoveColumns({}, Nombre, FColonnes - 1);
            FColonnes = Nombre;
            // The texts of removed columns are dropped, so that going from 5 columns to 3 and back
            // to 5 shows columns 3 and 4 empty instead of bringing the old texts back.
            for (QStringList &ligne : FLignes)
                if (ligne.size() > Nombre)
                    ligne.resize(Nombre);
            endRemoveColumns();
        }
    }

    QStringList Ligne(int ARow) const
    {
        return ARow >= 0 && ARow < int(FLignes.size()) ? FLignes[size_t(ARow)] : QStringList();
    }

    void DefinirLigne(int ARow, const QStringList &Cellules)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()) || FColonnes <= 0)
            return;
        // The whole row is replaced. Cells past the column count are cut off, and columns for
        // which no cell is given become empty.
        FLignes[size_t(ARow)] = Cellules.mid(0, FColonnes);
        Q_EMIT dataChanged(index(ARow, 0), index(ARow, FColonnes - 1));
    }

    void InsererLigne(int ARow)
    {
        // The position is brought into range instead of being refused: in a grid of 5 rows, 9
        // appends the new row as row 5 and -2 inserts it as row 0.
        ARow = qBound(0, ARow, int(FLignes.size()));
        beginInsertRows({}, ARow, ARow);
        FLignes.insert(FLignes.begin() + ARow, QStringList());
        endInsertRows();
    }

    void RetirerLigne(int ARow)
    {
        if (ARow < 0 || ARow >= int(FLignes.size()))
            return;
        beginRemoveRows({}, ARow, ARow);
        FLignes.erase(FLignes.begin() + ARow);
        endRemoveRows();
    }

    // Flags may have changed (options, read-only answers): the view asks again.
    void Rafraichir()
    {
        // A grid without rows or columns has no first and last cell to name as the range, so
        // nothing is sent.
        if (!FLignes.empty() && FColonnes > 0)
            Q_EMIT dataChanged(index(0, 0), index(int(FLignes.size()) - 1, FColonnes - 1));
    }

private:
    TQELCustomStringGrid &FGrille;
    // A row's list may be shorter than FColonnes but never longer: the writers cut to the column
    // count, and removing columns trims the rows.
    std::vector<QStringList> FLignes;
    int FColonnes = 0;
};

// Painting goes to the grid's DrawCell; editors are the grid's in-place editor.
class TQELCustomStringGrid::TDelegue : public QStyledItemDelegate
{
public:
    explicit TDelegue(TQELCustomStringGrid &Grille)
        : QStyledItemDelegate(&Grille)
        , FGrille(Grille)
    {}

    void paint(QPainter *Peintre, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        TGridDrawState etat;
        const int col = Index.column();
        const int row = Index.row();
        if (FGrille.IsFixedCell(col, row))
            etat.Include(gdFixed);
        // A grid without records keeps one blank row under its titles: it is never shown selected.
        const bool seuleLigneVide = SeuleLigneVide(row);
        if ((Option.state & QStyle::State_Selected) && !seuleLigneVide)
            etat.Include(gdSelected);
        // As in any string grid, the current cell belongs to the selection.
        if (FGrille.currentIndex() == Index && !seuleLigneVide) {
            etat.Include(gdSelected);
            if (FGrille.hasFocus())
                etat.Include(gdFocused);
        }
        // DrawCell may leave the pen, brush or clipping changed; saving and restoring the painter
        // keeps that from reaching the focus frame and the next cells.
        Peintre->save();
        FGrille.DrawCell(*Peintre, col, row, Option.rect, etat);
        Peintre->restore();
        // The focused cell shows a focus frame, as in any string grid.
        if (etat.Contains(gdFocused) && !FGrille.Options().Contains(goRowSelect)) {
            QStyleOptionFocusRect focus;
            focus.initFrom(&FGrille);
            focus.rect = Option.rect;
            // Some styles draw the focus frame only when the focus is flagged as coming from the
            // keyboard, so the flag is set whatever gave the grid its focus.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = Option.palette.color(QPalette::Base);
            FGrille.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, Peintre, &FGrille);
        }
    }

    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &,
                          const QModelIndex &Index) const override
    {
        auto *editeur = new TInternalInplaceEditList(&FGrille, Index.column(), Index.row(), Parent);
        // The grid only borrows this pointer: the view disposes of the editor, and closeEditor
        // clears the pointer first.
        FGrille.FEditeur = editeur;
        return editeur;
    }

    void setEditorData(QWidget *Editeur, const QModelIndex &Index) const override
    {
        // Writes of the grid itself leave the open editor's text alone.
        if (FGrille.FEditUpdate > 0)
            return;
        if (auto *e = qobject_cast<TInternalInplaceEditList *>(Editeur))
            e->Rafraichir(FGrille.GetEditText(Index.column(), Index.row()));
    }

    void setModelData(QWidget *Editeur, QAbstractItemModel *, const QModelIndex &Index) const override
    {
        // The model argument is not used. The value goes through SetEditText, the same path as a
        // value changed by a cell button in mouseReleaseEvent.
        if (auto *e = qobject_cast<TInternalInplaceEditList *>(Editeur))
            FGrille.SetEditText(Index.column(), Index.row(), e->Valeur());
    }

    void updateEditorGeometry(QWidget *Editeur, const QStyleOptionViewItem &Option,
                              const QModelIndex &) const override
    {
        Editeur->setGeometry(Option.rect);
    }

private:
    bool SeuleLigneVide(int Row) const
    {
        // Only the first row under the titles can qualify, and only when it is the last one too:
        // with one fixed row, that is row 1 of a grid of two rows. The loop below also looks at
        // hidden columns, so a text in one of them is enough to make the row count as filled.
        if (Row != FGrille.FixedRows() || FGrille.RowCount() != FGrille.FixedRows() + 1)
            return false;
        for (int c = FGrille.FixedCols(); c < FGrille.ColCount(); ++c)
            if (!FGrille.Cells(c, Row).isEmpty())
                return false;
        return true;
    }

    TQELCustomStringGrid &FGrille;
};

namespace {

// A tip asked over a cell (Index) of a widget showing the grid's cells: the cell's whole text when its
// last painting cut it short, else no tip. False for any other event.
bool MontrerTexteCoupe(QEvent *Event, const QModelIndex &Index, QWidget &Vue,
                       const TQELCustomStringGrid &Grille)
{
    if (Event->type() != QEvent::ToolTip)
        return false;
    auto *aide = static_cast<QHelpEvent *>(Event);
    const QString texte = Index.isValid() ? Grille.TexteCoupe(Index.column(), Index.row()) : QString();
    if (texte.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(aide->globalPos(), texte, &Vue);
    // The tip event is consumed even when there is nothing to show, so that no other tip appears
    // for the cell.
    return true;
}

} // namespace

// The fixed rows, the fixed columns or their corner: the same cells, unscrolled in the direction
// they stay fixed in, painted over the grid's viewport from the grid's own model, headers and
// delegate. A plain widget rather than a view of its own: a view brings its two headers, scroll bars,
// selection model and a score of connections to the model, which cost more to make, show and free
// than the few cells it paints. Clicks go to the grid's FixedCellClick, wheels to the grid.
class TQELCustomStringGrid::TVueFixe : public QWidget
{
public:
    // SuitHorizontal: the fixed rows follow the grid's horizontal scrolling; otherwise the fixed
    // columns follow its vertical one (the corner follows neither).
    TVueFixe(TQELCustomStringGrid &Grille, bool SuitHorizontal, bool SuitVertical)
        : QWidget(&Grille)
        , FGrille(Grille)
        , FSuitHorizontal(SuitHorizontal)
        , FSuitVertical(SuitVertical)
    {
        // As an item view's viewport: filled with the base colour, and opaque, so that the grid's
        // viewport leaves the cells under it unpainted.
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        // The view stays hidden until PlacerFixes gives it an area that is not empty.
        hide();
    }

    // The cell under a point of this widget; invalid when none.
    QModelIndex IndexA(const QPoint &Point) const
    {
        // The hit test uses the same Section conversion as the painting, so a click or a tip finds
        // the cell that is drawn under the pointer.
        const int ligne = Section(*FGrille.verticalHeader(), Point.y(), FSuitVertical);
        const int colonne = Section(*FGrille.horizontalHeader(), Point.x(), FSuitHorizontal);
        return ligne < 0 || colonne < 0 ? QModelIndex() : FGrille.FModele->index(ligne, colonne);
    }

protected:
    // Paints as the grid's own table paints its viewport: each cell through the grid's delegate in its
    // rectangle less the grid line, then the grid lines within the cells' extent.
    void paintEvent(QPaintEvent *Event) override
    {
        const QHeaderView &entete = *FGrille.horizontalHeader();
        const QHeaderView &lignes = *FGrille.verticalHeader();
        if (entete.count() == 0 || lignes.count() == 0)
            return;
        QStyleOptionViewItem option;
        option.initFrom(&FGrille);
        option.state &= ~QStyle::State_HasFocus;
        const bool grille = FGrille.showGrid();
        const int trait = grille ? 1 : 0;
        const QPen crayonGrille(QColor::fromRgba(QRgb(FGrille.style()->styleHint(
                                    QStyle::SH_Table_GridLineColor, &option, &FGrille))),
                                1, FGrille.gridStyle());
        const int decalageX = FSuitHorizontal ? entete.offset() : 0;
        const int decalageY = FSuitVertical ? lignes.offset() : 0;
        // These are the last pixels covered by cells, in this widget's coordinates: columns 500
        // pixels wide in all, scrolled by 120, end at x = 379.
        const int droite = entete.length() - decalageX - 1;
        const int bas = lignes.length() - decalageY - 1;
        QPainter peintre(this);
        for (QRect zone : Event->region()) {
            // The area to paint is cut to the cells' extent. What lies beyond keeps the base
            // colour of the automatic fill, and a rectangle wholly beyond it becomes invalid and
            // is skipped.
            zone.setRight(qMin(zone.right(), droite));
            zone.setBottom(qMin(zone.bottom(), bas));
            if (!zone.isValid())
                continue;
            const int haut = Section(lignes, zone.top(), FSuitVertical);
            if (haut < 0)
                continue;
            const int basZone = Derniere(lignes, zone.bottom(), FSuitVertical);
            const int gauche = qMax(0, Section(entete, zone.left(), FSuitHorizontal));
            const int derniere = Derniere(entete, zone.right(), FSuitHorizontal);
            for (int r = haut; r <= basZone; ++r) {
                if (lignes.isSectionHidden(r))
                    continue;
                const int y = lignes.sectionPosition(r) - decalageY;
                for (int c = gauche; c <= derniere; ++c) {
                    if (entete.isSectionHidden(c))
                        continue;
                    // With the grid shown, a cell gives up its last pixel column and row to the
                    // lines: a row 24 pixels high gets a cell rectangle of 23, and its line is
                    // drawn 23 pixels below its top.
                    option.rect = QRect(entete.sectionPosition(c) - decalageX, y,
                                        entete.sectionSize(c) - trait, lignes.sectionSize(r) - trait);
                    FGrille.FDelegue->paint(&peintre, option, FGrille.FModele->index(r, c));
                }
            }
            if (!grille)
                continue;
            const QPen avant = peintre.pen();
            peintre.setPen(crayonGrille);
            for (int r = haut; r <= basZone; ++r)
                if (!lignes.isSectionHidden(r)) {
                    const int y = lignes.sectionPosition(r) - decalageY + lignes.sectionSize(r) - trait;
                    peintre.drawLine(zone.left(), y, zone.right(), y);
                }
            for (int c = gauche; c <= derniere; ++c)
                if (!entete.isSectionHidden(c)) {
                    const int x = entete.sectionPosition(c) - decalageX + entete.sectionSize(c) - trait;
                    peintre.drawLine(x, zone.top(), x, zone.bottom());
                }
            // The next rectangle of the region paints its cells with the same painter, so the pen
            // is put back first.
            peintre.setPen(avant);
        }
    }

    // The tip of a title cut short shows it whole.
    bool event(QEvent *Event) override
    {
        if (Event->type() == QEvent::ToolTip)
            return MontrerTexteCoupe(Event, IndexA(static_cast<QHelpEvent *>(Event)->pos()), *this, FGrille);
        return QWidget::event(Event);
    }
    void wheelEvent(QWheelEvent *Event) override { QApplication::sendEvent(FGrille.viewport(), Event); }
    // Mouse events that are not accepted go on to the parent, here the grid, whose handlers would
    // take the position for one in the viewport. Accepting them keeps them in this widget.
    void mousePressEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseMoveEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *Event) override { Event->accept(); }
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        // The click is reported at the release, for the cell under the pointer at that moment; a
        // release beyond the cells reports nothing.
        const QModelIndex i = IndexA(Event->position().toPoint());
        if (Event->button() == Qt::LeftButton && i.isValid())
            FGrille.FixedCellClick(i.column(), i.row());
        Event->accept();
    }

private:
    // The section at a position of this widget, scrolled with the grid or not; -1 beyond the last.
    static int Section(const QHeaderView &Entete, int Position, bool Suit)
    {
        // logicalIndexAt adds the header's scroll offset itself, so a view that does not follow
        // the scrolling takes it off beforehand. With an offset of 100, position 30 is passed as
        // -70 and the header finds the section at 30.
        return Entete.logicalIndexAt(Suit ? Position : Position - Entete.offset());
    }
    // The last section a span ending at Position reaches: the last one when Position lies beyond.
    static int Derniere(const QHeaderView &Entete, int Position, bool Suit)
    {
        const int i = Section(Entete, Position, Suit);
        return i < 0 ? Entete.count() - 1 : i;
    }

    TQELCustomStringGrid &FGrille;
    bool FSuitHorizontal;
    bool FSuitVertical;
};

// --- the grid ---

TQELCustomStringGrid::TQELCustomStringGrid(QWidget *Parent)
    : QTableView(Parent)
    , FModele(new TModele(*this))
    , FDelegue(new TDelegue(*this))
    , FColonnes(this)
{
    setModel(FModele);
    setItemDelegate(FDelegue);
    // The headers are hidden but still in use: they keep the section sizes, offsets and hidden
    // states that the fixed views paint from and ColWidths reads.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum of 0 lets code give columns and rows sizes below the style's own minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(FDefaultColWidth);
    verticalHeader()->setDefaultSectionSize(24);
    setTabKeyNavigation(true);
    setMouseTracking(true);
    FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goColSizing, goEditing, goFixedRowDefAlign};
    // scrollTo corrects the scroll bars by distances in pixels. With scrolling by item their
    // values would count rows and columns, and that correction would jump too far.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    FModele->DefinirNombreColonnes(5);
    FModele->DefinirNombreLignes(5);

    // The fixed views read the sizes and cells of the grid itself: they are placed and painted again
    // when these change.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TQELCustomStringGrid::PlacerFixes);
    connect(verticalHeader(), &QHeaderView::sectionResized, this, &TQELCustomStringGrid::PlacerFixes);
    // Testing the first cell of the range is enough: with one fixed row, a change starting at row
    // 0 repaints the title view, and one starting at row 3 cannot reach it. The corner needs both
    // a fixed row and a fixed column.
    connect(FModele, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &Haut) {
        // The changed range runs right and down from Haut.
        const bool lignes = Haut.row() < FFixedRows;
        const bool colonnes = Haut.column() < FFixedCols;
        if (lignes && FFixesLignes)
            FFixesLignes->update();
        if (colonnes && FFixesColonnes)
            FFixesColonnes->update();
        if (lignes && colonnes && FFixesCoin)
            FFixesCoin->update();
    });
    connect(FModele, &QAbstractItemModel::rowsInserted, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::rowsRemoved, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::columnsInserted, this, &TQELCustomStringGrid::PlacerFixes);
    connect(FModele, &QAbstractItemModel::columnsRemoved, this, &TQELCustomStringGrid::PlacerFixes);
    AppliquerOptions();
}

int TQELCustomStringGrid::LargeurFixe() const
{
    int largeur = 0;
    // The fixed count is not capped when it is set, so only columns that exist are measured. With
    // widths 40, hidden and 60, three fixed columns take 100 pixels.
    for (int c = 0; c < qMin(FFixedCols, ColCount()); ++c)
        if (!isColumnHidden(c))
            largeur += columnWidth(c);
    return largeur;
}

int TQELCustomStringGrid::HauteurFixe() const
{
    int hauteur = 0;
    // Hidden rows need no test here, because Qt gives them a height of 0.
    for (int r = 0; r < qMin(FFixedRows, RowCount()); ++r)
        hauteur += rowHeight(r);
    return hauteur;
}

void TQELCustomStringGrid::PlacerFixes()
{
    // The fixed views are children of the grid and not of its viewport, so their rectangles start
    // from the viewport's place in the grid. Their sizes are capped to the viewport so that they
    // never cover the scroll bars.
    const QRect vue = viewport()->geometry();
    const int largeur = qMin(LargeurFixe(), vue.width());
    const int hauteur = qMin(HauteurFixe(), vue.height());
    // Each view is made at its first need: many grids have fixed rows only, or none.
    const auto placer = [this](TVueFixe *&Vue, bool SuitHorizontal, bool SuitVertical, const QRect &Zone) {
        const bool utile = !Zone.isEmpty();
        if (!Vue && !utile)
            return;
        if (!Vue)
            Vue = new TVueFixe(*this, SuitHorizontal, SuitVertical);
        // A view once made is kept: an empty area only hides it, and it is shown again when fixed
        // cells come back.
        Vue->setGeometry(Zone);
        Vue->setVisible(utile);
        Vue->update();
    };
    placer(FFixesLignes, true, false, QRect(vue.x(), vue.y(), vue.width(), hauteur));
    placer(FFixesColonnes, false, true, QRect(vue.x(), vue.y(), largeur, vue.height()));
    placer(FFixesCoin, false, false, QRect(vue.x(), vue.y(), largeur, hauteur));
    // The views of the fixed rows and of the fixed columns both cover the top left area, each
    // scrolled in one direction, so the corner has to lie above the two of them.
    if (FFixesCoin)
        FFixesCoin->raise();
}

void TQELCustomStringGrid::Repeindre()
{
    // Updating the viewport does not reach the fixed views, which are its siblings, so they are
    // asked separately.
    viewport()->update();
    for (TVueFixe *vue : {FFixesLignes, FFixesColonnes, FFixesCoin})
        if (vue)
            vue->update();
}

void TQELCustomStringGrid::updateGeometries()
{
    // The base call may change the viewport's geometry, which PlacerFixes reads, so it has to come
    // first.
    QTableView::updateGeometries();
    PlacerFixes();
}

void TQELCustomStringGrid::scrollTo(const QModelIndex &Index, ScrollHint Indication)
{
    QTableView::scrollTo(Index, Indication);
    if (!Index.isValid())
        return;
    // A cell is not visible under the fixed rows and columns.
    const QRect rect = visualRect(Index);
    // QTableView counts a cell as visible even when the fixed views cover it. If the fixed rows
    // take 24 pixels and the cell's top ends at 10, the bar goes back by 14 and the cell starts
    // just below them. Fixed cells themselves need no correction.
    const int largeur = LargeurFixe();
    const int hauteur = HauteurFixe();
    if (Index.column() >= FFixedCols && rect.left() < largeur)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (largeur - rect.left()));
    if (Index.row() >= FFixedRows && rect.top() < hauteur)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - (hauteur - rect.top()));
}

// Does nothing here; TVueFixe calls it when the left button is released over a fixed cell.
void TQELCustomStringGrid::FixedCellClick(int, int) {}

// The model, the delegate and the fixed views are children of the grid, so Qt frees them with it.
TQELCustomStringGrid::~TQELCustomStringGrid() = default;

int TQELCustomStringGrid::ColCount() const
{
    return FModele->columnCount();
}

void TQELCustomStringGrid::SetColCount(int Valeur)
{
    FModele->DefinirNombreColonnes(Valeur);
}

int TQELCustomStringGrid::RowCount() const
{
    return FModele->rowCount();
}

void TQELCustomStringGrid::SetRowCount(int Valeur)
{
    FModele->DefinirNombreLignes(Valeur);
}

QStringList TQELCustomStringGrid::LigneCellules(int ARow) const
{
    QStringList cellules = FModele->Ligne(ARow);
    // Rows may be stored shorter than the grid is wide. The copy is padded so that a caller can
    // read any column of the grid from it; a row that does not exist gives a list of empty texts.
    while (cellules.size() < ColCount())
        cellules.append(QString());
    return cellules;
}

void TQELCustomStringGrid::SetLigneCellules(int ARow, const QStringList &Cellules)
{
    FModele->DefinirLigne(ARow, Cellules);
}

void TQELCustomStringGrid::InsererLigneCellules(int ARow)
{
    FModele->InsererLigne(ARow);
    // The maxima are kept by row number in the columns, not in the model. Without this shift, the
    // rows below the new one would read the maximum of a neighbouring row.
    for (int c = 0; c < FColonnes.Count(); ++c)
        FColonnes.Items(c)->InsererLigneMax(ARow);
}

void TQELCustomStringGrid::RetirerLigneCellules(int ARow)
{
    FModele->RetirerLigne(ARow);
    for (int c = 0; c < FColonnes.Count(); ++c)
        FColonnes.Items(c)->RetirerLigneMax(ARow);
}

QList<int> TQELCustomStringGrid::LigneValeursMax(int ARow) const
{
    QList<int> valeurs;
    for (int c = 0; c < FColonnes.Count(); ++c)
        valeurs << FColonnes.Items(c)->GetValeurMax(ARow);
    return valeurs;
}

void TQELCustomStringGrid::SetLigneValeursMax(int ARow, const QList<int> &Valeurs)
{
    // A 0 is written only where another maximum has to be cleared, so that copying a row without
    // maxima does not lengthen the lists. Columns for which no value is given keep theirs.
    for (int c = 0; c < FColonnes.Count() && c < Valeurs.size(); ++c)
        if (Valeurs.at(c) != 0 || FColonnes.Items(c)->GetValeurMax(ARow) != 0)
            FColonnes.Items(c)->SetValeursMax(ARow, Valeurs.at(c));
}

void TQELCustomStringGrid::SetFixedCols(int Valeur)
{
    FFixedCols = qMax(0, Valeur);
    // Fixed cells have no flags, so a new count changes what can be selected or edited, and the
    // view has to ask again before the fixed views are resized.
    FModele->Rafraichir();
    PlacerFixes();
}

void TQELCustomStringGrid::SetFixedRows(int Valeur)
{
    FFixedRows = qMax(0, Valeur);
    FModele->Rafraichir();
    PlacerFixes();
}

QString TQELCustomStringGrid::Cells(int ACol, int ARow) const
{
    return FModele->Texte(ACol, ARow);
}

void TQELCustomStringGrid::SetCells(int ACol, int ARow, const QString &Valeur)
{
    FModele->DefinirTexte(ACol, ARow, Valeur);
}

int TQELCustomStringGrid::Col() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int TQELCustomStringGrid::Row() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TQELCustomStringGrid::SetCol(int Valeur)
{
    // Without a current cell, the move starts from the first row under the titles; SetRow does the
    // same with the first column after the fixed ones.
    const int ligne = Row() >= 0 ? Row() : FFixedRows;
    setCurrentIndex(FModele->index(ligne, Valeur));
}

void TQELCustomStringGrid::SetRow(int Valeur)
{
    const int colonne = Col() >= 0 ? Col() : FFixedCols;
    setCurrentIndex(FModele->index(Valeur, colonne));
}

int TQELCustomStringGrid::ColWidths(int ACol) const
{
    return isColumnHidden(ACol) ? -1 : columnWidth(ACol);
}

void TQELCustomStringGrid::SetColWidths(int ACol, int Largeur)
{
    // A negative width hides the column, and ColWidths then answers -1. A width of 0 leaves it
    // shown but without any pixels, which is a different state for isColumnHidden.
    setColumnHidden(ACol, Largeur < 0);
    if (Largeur >= 0)
        setColumnWidth(ACol, Largeur);
    PlacerFixes();
}

void TQELCustomStringGrid::SetDefaultColWidth(int Valeur)
{
    FDefaultColWidth = Valeur;
    horizontalHeader()->setDefaultSectionSize(Valeur);
    PlacerFixes();
}

int TQELCustomStringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void TQELCustomStringGrid::SetDefaultRowHeight(int Valeur)
{
    verticalHeader()->setDefaultSectionSize(Valeur);
    PlacerFixes();
}

void TQELCustomStringGrid::SetOptions(TGridOptions Valeur)
{
    FOptions = Valeur;
    AppliquerOptions();
}

void TQELCustomStringGrid::AppliquerOptions()
{
    setEditTriggers(FOptions.Contains(goEditing)
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(FOptions.Contains(goRowSelect) ? SelectRows : SelectItems);
    setSelectionMode(FOptions.Contains(goRangeSelect) ? ContiguousSelection : SingleSelection);
    // Qt has a single switch for the lines of both directions, so either option turns it on.
    setShowGrid(FOptions.Contains(goVertLine) || FOptions.Contains(goHorzLine));
    FModele->Rafraichir();
    Repeindre();
}

TGridRect TQELCustomStringGrid::Selection() const
{
    const QModelIndexList choisis = selectionModel()->selectedIndexes();
    // Without a selection, the current cell stands for it. If there is no current cell either, the
    // four values are -1, which SetSelection takes as a request to clear.
    if (choisis.isEmpty())
        return {Col(), Row(), Col(), Row()};
    TGridRect r{choisis.first().column(), choisis.first().row(), choisis.first().column(),
                choisis.first().row()};
    for (const QModelIndex &i : choisis) {
        r.Left = qMin(r.Left, i.column());
        r.Right = qMax(r.Right, i.column());
        r.Top = qMin(r.Top, i.row());
        r.Bottom = qMax(r.Bottom, i.row());
    }
    return r;
}

void TQELCustomStringGrid::SetSelection(const TGridRect &Valeur)
{
    if (Valeur.Left < 0 || Valeur.Top < 0) {
        // Clearing the selection model also drops the current cell, so Col and Row answer -1
        // afterwards. EffacerSelection relies on this branch.
        selectionModel()->clear();
        return;
    }
    // NoUpdate moves the current cell without touching the selection; the select call that follows
    // then replaces the selection with the whole rectangle.
    selectionModel()->setCurrentIndex(FModele->index(Valeur.Top, Valeur.Left), QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        QItemSelection(FModele->index(Valeur.Top, Valeur.Left), FModele->index(Valeur.Bottom, Valeur.Right)),
        QItemSelectionModel::ClearAndSelect);
}

QRect TQELCustomStringGrid::CellRect(int ACol, int ARow) const
{
    return visualRect(FModele->index(ARow, ACol));
}

int TQELCustomStringGrid::TopRow() const
{
    // This is the row at the viewport's top edge, underneath the fixed rows: an unscrolled grid
    // answers 0 even when row 0 is a title. A grid without rows answers 0 as well.
    const int r = rowAt(0);
    return r < 0 ? 0 : r;
}

int TQELCustomStringGrid::LeftCol() const
{
    const int c = columnAt(0);
    return c < 0 ? 0 : c;
}

void TQELCustomStringGrid::SetColor(TColor Valeur)
{
    FColor = Valeur;
    viewport()->update();
}

void TQELCustomStringGrid::SetFixedColor(TColor Valeur)
{
    FFixedColor = Valeur;
    Repeindre();
}

bool TQELCustomStringGrid::EditorMode() const
{
    return state() == EditingState;
}

void TQELCustomStringGrid::SetColonnes(const TQELCustomStringGridColonneCollection &Valeur)
{
    FColonnes.Assign(Valeur);
    FModele->Rafraichir();
    Repeindre();
}

TQELCustomStringGridColonne *TQELCustomStringGrid::Colonne(int ACol) const
{
    // The grid may have more columns than descriptions. The extra ones give null here, and
    // NatureColonne treats them as plain text.
    return ACol >= 0 && ACol < FColonnes.Count() ? FColonnes.Items(ACol) : nullptr;
}

TNatureColonne TQELCustomStringGrid::NatureColonne(int ACol) const
{
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    return colonne ? colonne->Nature() : ncChaine;
}

void TQELCustomStringGrid::SetColorLectureSeule(TColor Valeur)
{
    if (Valeur == FColorLectureSeule)
        return;
    FColorLectureSeule = Valeur;
    // While updates are off a repaint request would be lost, and none is needed: Qt repaints the
    // widget when they are turned on again.
    if (updatesEnabled())
        viewport()->update();
}

void TQELCustomStringGrid::SetColorierLignePaire(bool Valeur)
{
    if (Valeur == FColorierLignePaire)
        return;
    FColorierLignePaire = Valeur;
    if (updatesEnabled())
        viewport()->update();
}

bool TQELCustomStringGrid::Booleans(int ACol, int ARow) const
{
    // A text that cannot be read as a Boolean, such as that of an empty cell, counts as false.
    bool valeur = false;
    return Conversions::TryStrToBool(Cells(ACol, ARow), valeur) && valeur;
}

void TQELCustomStringGrid::SetBooleans(int ACol, int ARow, bool Valeur)
{
    // Code that reads the cell's text directly has to expect -1 for true, not 1.
    SetCells(ACol, ARow, Valeur ? u"-1"_s : u"0"_s);
}

int TQELCustomStringGrid::Ints(int ACol, int ARow) const
{
    int valeur = 0;
    // An unreadable text gives 0, so this answer does not tell an empty cell from a real zero;
    // Floats behaves the same way.
    return Conversions::TryStrToInt(Cells(ACol, ARow), valeur) ? valeur : 0;
}

void TQELCustomStringGrid::SetInts(int ACol, int ARow, int Valeur)
{
    SetCells(ACol, ARow, QString::number(Valeur));
}

double TQELCustomStringGrid::Floats(int ACol, int ARow) const
{
    double valeur = 0;
    return Conversions::TryStrToFloat(Cells(ACol, ARow), valeur) ? valeur : 0;
}

void TQELCustomStringGrid::SetFloats(int ACol, int ARow, double Valeur)
{
    SetCells(ACol, ARow, Conversions::FloatToStr(Valeur));
}

bool TQELCustomStringGrid::EstDerniereCell() const
{
    int derniere = -1;
    // Hidden columns and columns without width do not count: with widths 50, 80 and -1 the last
    // column is 1, and being there on the last row is enough.
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) > 0)
            derniere = c;
    return Col() >= derniere && Row() == RowCount() - 1;
}

QString TQELCustomStringGrid::TexteAffichage(int ACol, int ARow) const
{
    // Only the shown text is worked out here; the cell keeps its own text, so a value that cannot
    // be read is shown as it was entered.
    const QString texte = Cells(ACol, ARow);
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    const TNatureColonne nature = colonne ? colonne->Nature() : ncChaine;
    const bool zeroVide = colonne && colonne->ZeroVide();
    if (EstNumerique(nature)) {
        double valeur = 0;
        if (!Conversions::TryStrToFloat(texte, valeur))
            return texte;
        // The test for zero comes before any formatting, so it blanks amounts and rates alike.
        if (valeur == 0 && zeroVide)
            return {};
        // Amounts in the program's one amounts' format, digits grouped as reports print them.
        if (nature == ncMontant)
            return QELFormater::Nombre(valeur, atcMonnetaire);
        // For ncTaux3, 12.5 is formatted with three decimals; the other numeric natures left at
        // this point get four.
        return Conversions::Format(nature == ncTaux3 ? u"%3.3f"_s : u"%4.4f"_s, {valeur});
    }
    if (EstDate(nature)) {
        TDateTime date = 0;
        if (!LireDate(texte, date))
            return texte;
        // A date of 0 is shown blank whatever ZeroVide says.
        if (date == 0)
            return {};
        return nature == ncDate ? Conversions::DateToStr(date)
                                : Conversions::FormatDateTime(u"mm/yyyy"_s, date);
    }
    if (nature == ncChoix && !texte.isEmpty()) {
        QString libelle;
        // The column cannot be null here, since a cell without one has the nature ncChaine. With
        // the entry 1=Oui, the text 1 is shown as Oui, or as 1 - Oui when the code is displayed
        // too.
        if (colonne->Libelle(texte, libelle))
            return colonne->AfficherCode() ? texte + u" - "_s + libelle : libelle;
        // The list is searched first, so a zero that has a label of its own shows that label; only
        // a zero missing from the list is blanked.
        double nombre = 0;
        if (zeroVide && Conversions::TryStrToFloat(texte, nombre) && nombre == 0)
            return {};
        // An unknown code stays visible with a notice beside it, while the cell's text is left
        // unchanged.
        return texte + u" - Valeur non autorisée"_s;
    }
    return texte;
}

void TQELCustomStringGrid::SetValeursMax(int ACol, int ARow, int ValeurMax)
{
    if (TQELCustomStringGridColonne *colonne = Colonne(ACol))
        colonne->SetValeursMax(ARow, ValeurMax);
}

void TQELCustomStringGrid::ChangerEtatCase(int ACol, int ARow)
{
    if (NatureColonne(ACol) != ncCoche || EstLectureSeule(ACol, ARow))
        return;
    SetBooleans(ACol, ARow, !Booleans(ACol, ARow));
    // The write has already scheduled a repaint through dataChanged; in the current row of a row
    // selection the cell is drawn at once instead of at the next paint event.
    if (FOptions.Contains(goRowSelect) && ARow == Row())
        viewport()->repaint(CellRect(ACol, ARow));
}

void TQELCustomStringGrid::EffacerSelection()
{
    SetSelection({-1, -1, -1, -1});
}

void TQELCustomStringGrid::RafraichirLigne(int ARow)
{
    // currentChanged passes -1 when there is no previous or no new current cell, so rows out of
    // range must be ignored.
    if (ARow < 0 || ARow >= RowCount())
        return;
    const QRect cellule = CellRect(0, ARow);
    // A hidden first column has no rectangle, so the strip then starts at 0. Scrolled by 50 in a
    // viewport 400 wide, it starts at -50 and is 450 wide, which still ends at the right edge.
    const int gauche = isColumnHidden(0) ? 0 : cellule.left();
    const int haut = rowViewportPosition(ARow);
    viewport()->update(QRect(gauche, haut, viewport()->width() - gauche, rowHeight(ARow)));
}

bool TQELCustomStringGrid::IsFixedCell(int ACol, int ARow) const
{
    // The coordinates -1 given by Col and Row without a current cell count as fixed even when the
    // grid has no fixed cells, so EstLectureSeule answers true for them.
    return ACol < FFixedCols || ARow < FFixedRows;
}

bool TQELCustomStringGrid::EstLectureSeule(int ACol, int ARow) const
{
    const TNatureColonne nature = NatureColonne(ACol);
    // These rules come first and the handler cannot lift them: it is asked only about cells that
    // pass them, and can only lock more.
    if (!FOptions.Contains(goEditing) || nature == ncImage || nature == ncBarreProgress ||
        IsFixedCell(ACol, ARow))
        return true;
    bool lectureSeule = false;
    if (SurGetLectureSeule)
        SurGetLectureSeule(const_cast<TQELCustomStringGrid *>(this), ACol, ARow, lectureSeule);
    return lectureSeule;
}

bool TQELCustomStringGrid::viewportEvent(QEvent *Event)
{
    // Only a tip event carries a position to look up. For other events the index stays invalid,
    // MontrerTexteCoupe answers false and QTableView handles them.
    const QModelIndex i =
        Event->type() == QEvent::ToolTip ? indexAt(static_cast<QHelpEvent *>(Event)->pos()) : QModelIndex();
    return MontrerTexteCoupe(Event, i, *viewport(), *this) || QTableView::viewportEvent(Event);
}

void TQELCustomStringGrid::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        const QPoint suivante = CelluleSuivanteTab();
        // CelluleSuivanteTab gives the column in x and the row in y, while index takes the row
        // first, hence the swap.
        setCurrentIndex(FModele->index(suivante.y(), suivante.x()));
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Space && NatureColonne(Col()) == ncCoche) {
        ChangerEtatCase(Col(), Row());
        // After Space the cursor goes down one row, so that pressing it repeatedly runs through a
        // column of check boxes; on the last row it stays. It moves even when the cell is
        // read-only and was not changed.
        if (Row() + 1 < RowCount())
            setCurrentIndex(FModele->index(Row() + 1, Col()));
        Event->accept();
        return;
    }
    QTableView::keyPressEvent(Event);
}

QModelIndex TQELCustomStringGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modificateurs)
{
    // The editor's Tab commits and asks for the next cell: the grid's own Tab order.
    if (Action == MoveNext || Action == MovePrevious) {
        const QPoint suivante = CelluleSuivanteTab();
        return FModele->index(suivante.y(), suivante.x());
    }
    return QTableView::moveCursor(Action, Modificateurs);
}

void TQELCustomStringGrid::closeEditor(QWidget *Editeur, QAbstractItemDelegate::EndEditHint Indication)
{
    // The pointer is cleared before the base call, which lets go of the editor, so that nothing
    // reaches it through FEditeur afterwards.
    if (Editeur == FEditeur)
        FEditeur = nullptr;
    // Tab from the editor moves in the grid's Tab order and leaves the next cell closed, as a Tab
    // outside the editor does.
    if (Indication == QAbstractItemDelegate::EditNextItem ||
        Indication == QAbstractItemDelegate::EditPreviousItem) {
        const QPoint suivante = CelluleSuivanteTab();
        // NoHint makes the view close the editor and nothing more; given the hint received, it
        // would move by itself and open the next cell.
        QTableView::closeEditor(Editeur, QAbstractItemDelegate::NoHint);
        setCurrentIndex(FModele->index(suivante.y(), suivante.x()));
        return;
    }
    QTableView::closeEditor(Editeur, Indication);
}

void TQELCustomStringGrid::mousePressEvent(QMouseEvent *Event)
{
    // While an editor is open or a drag selection is under way, the press is left to QTableView.
    if (Event->button() == Qt::LeftButton && (state() == NoState)) {
        const QModelIndex i = indexAt(Event->position().toPoint());
        if (i.isValid() && !IsFixedCell(i.column(), i.row()) && AfficheBouton(i.column(), i.row())) {
            FEtatBouton = 1;
            if (RectBouton(visualRect(i)).contains(Event->position().toPoint())) {
                // The value 3 records that the press fell on the button, and mouseReleaseEvent
                // calls SurCellBtnClic only in that state. The early return keeps QTableView from
                // starting a selection or an edit with the same press.
                FEtatBouton = 3;
                setCurrentIndex(i);
                viewport()->update(visualRect(i));
                return;
            }
        }
    }
    QTableView::mousePressEvent(Event);
}

void TQELCustomStringGrid::mouseMoveEvent(QMouseEvent *Event)
{
    if ((Event->buttons() & Qt::LeftButton) && FOptions.Contains(goRangeSelect)) {
        // The rows from the current one to the one under the pointer are repainted whole, both
        // included: with row 5 current and the pointer over row 2, these are rows 2 to 5. rowAt
        // gives -1 below the last row, and nothing is done then.
        const int sous = rowAt(int(Event->position().y()));
        if (sous >= 0 && Row() >= 0)
            for (int r = qMin(sous, Row()); r <= qMax(sous, Row()); ++r)
                RafraichirLigne(r);
    }
    QTableView::mouseMoveEvent(Event);
}

void TQELCustomStringGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    const QModelIndex i = indexAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && i.isValid() && !IsFixedCell(i.column(), i.row()) &&
        state() == NoState) {
        const int col = i.column();
        const int row = i.row();
        const TNatureColonne nature = NatureColonne(col);
        // Images and check boxes act on the release alone, without looking at where the press was;
        // only a button needs a press that began on it.
        if (nature == ncImage) {
            if (SurCellClicImage)
                SurCellClicImage(this, col, row);
        } else if (nature == ncCoche) {
            ChangerEtatCase(col, row);
        } else if (FEtatBouton == 3 && AfficheBouton(col, row)) {
            FEtatBouton = 1;
            viewport()->update(visualRect(i));
            if (SurCellBtnClic) {
                // The handler works on a copy. The copy is compared with the cell's text as it
                // stands after the call, so SetEditText is skipped when the handler changed
                // nothing or has already written the same value into the cell.
                QString valeur = Cells(col, row);
                SurCellBtnClic(this, col, row, valeur);
                if (valeur != Cells(col, row))
                    SetEditText(col, row, valeur);
            }
        }
    }
    // Any release ends the pressed state, including one outside the cells, so that a press on a
    // button cannot be completed by a later, unrelated release.
    FEtatBouton = 1;
    QTableView::mouseReleaseEvent(Event);
}

void TQELCustomStringGrid::currentChanged(const QModelIndex &Actuel, const QModelIndex &Precedent)
{
    QTableView::currentChanged(Actuel, Precedent);
    // With this handler set, the row left and the row entered are repainted over their full width,
    // not just at the two cells concerned.
    if (SurAffichageRectangleSelection) {
        RafraichirLigne(Precedent.row());
        RafraichirLigne(Actuel.row());
    }
}

void TQELCustomStringGrid::scrollContentsBy(int Dx, int Dy)
{
    // The fixed rows follow the horizontal scrolling, the fixed columns the vertical one.
    if (Dx != 0 && FFixesLignes)
        FFixesLignes->update();
    if (Dy != 0 && FFixesColonnes)
        FFixesColonnes->update();
    // QTableView scrolls by moving the pixels already drawn and painting only the strip uncovered.
    // A single progress bar column is enough to ask for the whole viewport instead, so the search
    // stops at the first one.
    for (int c = 0; c < FColonnes.Count(); ++c)
        if (FColonnes.Items(c)->Nature() == ncBarreProgress) {
            viewport()->update();
            break;
        }
    // This call sets the header offsets from which the fixed views paint. Their updates above are
    // only scheduled, so they are drawn afterwards with the new offsets.
    QTableView::scrollContentsBy(Dx, Dy);
}
