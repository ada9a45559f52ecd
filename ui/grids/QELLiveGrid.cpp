#include "ui/grids/QELLiveGrid.h"

#include "base/Exception.h"
#include "base/Hooks.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

TQELLiveGrid::TQELLiveGrid(QWidget *Parent)
    : TQELCustomStringGrid(Parent)
{}

void TQELLiveGrid::PosterModification()
{
    FSaisieEnAttente = false;
    IEditGridLinkObserver *lien = FObservers.EditGridLink();
    if (!lien)
        return;
    if (lien->Edit())
        lien->Modified();
    if (!lien->IsEditing())
        return;
    try {
        lien->Update();
    } catch (const Exception &e) {
        lien->Reset();
        setFocus();
        // Every post comes from a key, a click or the editor: an exception passed on through the
        // event dispatch would end the program, so the refusal is shown here.
        Hooks::MessageOK(e.Message(), mtError);
    } catch (...) {
        lien->Reset();
        setFocus();
        throw;
    }
}

void TQELLiveGrid::NotifierDeplacement()
{
    if (!FObservers.EditGridLink())
        return;
    // A copy: an observer may detach itself while it is told.
    const std::vector<IPositionLinkObserver *> observateurs = FObservers.PositionLinks();
    for (IPositionLinkObserver *o : observateurs)
        o->PositionChanged();
}

void TQELLiveGrid::ChangerEtatCase(int ACol, int ARow)
{
    TQELCustomStringGrid::ChangerEtatCase(ACol, ARow);
    PosterModification();
}

void TQELLiveGrid::ClicBoutonEdition()
{
    TQELCustomStringGrid::ClicBoutonEdition();
    PosterModification();
}

void TQELLiveGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    TQELCustomStringGrid::SetEditText(ACol, ARow, Value);
    const TQELCustomStringGridColonne *colonne = Colonne(ACol);
    // A value picked in a drop-down list is written at once, before the editor closes.
    if (colonne && colonne->Nature() == ncListe && ACol == Col() && ARow == Row())
        PosterModification();
    else
        FSaisieEnAttente = true;
}

void TQELLiveGrid::closeEditor(QWidget *Editeur, QAbstractItemDelegate::EndEditHint Indication)
{
    const bool tab = Indication == QAbstractItemDelegate::EditNextItem ||
                     Indication == QAbstractItemDelegate::EditPreviousItem;
    if (Indication == QAbstractItemDelegate::RevertModelCache)
        FSaisieEnAttente = false;
    TQELCustomStringGrid::closeEditor(Editeur, tab ? QAbstractItemDelegate::NoHint : Indication);
    // Text committed by the editor (Enter, Tab, focus leaving) reaches the bound data before moving.
    if (FSaisieEnAttente)
        PosterModification();
    if (tab)
        Tabuler();
}

void TQELLiveGrid::Tabuler()
{
    int suivante = -1;
    for (int c = Col() + 1; c < ColCount() && suivante < 0; ++c)
        if (ColWidths(c) > 0)
            suivante = c;
    if (suivante >= 0) {
        SetCol(suivante);
        return;
    }
    // The last visible column: the first visible data column of the next row, none after the last.
    if (Row() >= RowCount() - 1)
        return;
    int premiere = FixedCols();
    for (int c = FixedCols(); c < ColCount(); ++c)
        if (ColWidths(c) > 0) {
            premiere = c;
            break;
        }
    setCurrentIndex(model()->index(Row() + 1, premiere));
    NotifierDeplacement();
}

void TQELLiveGrid::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Tab || Event->key() == Qt::Key_Backtab) {
        Tabuler();
        Event->accept();
        return;
    }
    TQELCustomStringGrid::keyPressEvent(Event);
}

void TQELLiveGrid::focusOutEvent(QFocusEvent *Event)
{
    TQELCustomStringGrid::focusOutEvent(Event);
    // The grid's own editor or list taking the focus is no exit.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    NotifierDeplacement();
}

void TQELLiveGrid::paintEvent(QPaintEvent *Event)
{
    TQELCustomStringGrid::paintEvent(Event);
    if (Row() < FixedRows() || !SurAffichageRectangleSelection)
        return;
    const QRect r = RectangleSelection();
    if (r.height() <= 1)
        return;
    QPainter canvas(viewport());
    canvas.setPen(CrayonSelection());
    const QPoint points[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    canvas.drawPolyline(points, 5);
}
