#pragma once

#include "ui/grids/LiveObservers.h"
#include "ui/grids/QELCustomStringGrid.h"

// The typed string grid as the grid of a binding: every change the user makes in a cell (typed
// text, a check box toggled, a list value picked, a code chosen with the ellipsis) is written to the
// bound data at once through the edit-grid-link observer, and the binding is told when the current
// row moves. Without an edit-grid-link observer it behaves as the typed grid.
class TQELLiveGrid : public TQELCustomStringGrid
{
    Q_OBJECT

public:
    explicit TQELLiveGrid(QWidget *Parent = nullptr);

    TObservers &Observers() { return FObservers; }

    void ChangerEtatCase(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &Value) override;
    void ClicBoutonEdition() override;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void closeEditor(QWidget *Editeur, QAbstractItemDelegate::EndEditHint Indication) override;

private:
    // Enters edit, marks it modified and writes the grid's values; a refusal of the data resets the
    // edit, gives the focus back to the grid and is shown (Hooks::MessageOK).
    void PosterModification();
    void NotifierDeplacement();
    // Tab: the next visible column, or the first one of the next row; never past the last row.
    void Tabuler();

    TObservers FObservers;
    // Text committed by the editor and not yet written to the bound data.
    bool FSaisieEnAttente = false;
};
