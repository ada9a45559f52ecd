#pragma once

#include <QString>

class QAbstractItemView;
class QPainter;
class TQELDbGrid;

// Helpers shared by the grids: the sort arrow of a column title and the copy of a DB grid to the
// clipboard. The arrows are the theme's sort icons: 0 ascending (A to Z), 1 descending (Z to A).
// Drawing routines take the painter of the surface the title row lies on: the DB grid's title row
// (its horizontal header's viewport) or the typed string grid's viewport.
namespace QELGrid {

// The sort arrow of column ACol's title. A typed string grid's title is the cell (ACol, 0), ascending
// when SensTri is ">"; a DB grid's title is its column's caption, whose last character is the marker
// (">" ascending, "<" descending; anything else draws nothing; SensTri is not used). Other views are
// ignored.
void AfficherIconeColonneTrie(QAbstractItemView *Grid, QPainter &Canvas, int ACol, bool ColonneTitreEnCours,
                              const QString &SensTri);

// Draws sort icon NumImage (none when negative) beside Titre in column ACol's title cell, unless the
// cell is too narrow for the title and the icon. A title still carrying its marker is first written
// again without it on the fixed-cell background. ContourOmbre adds a raised frame.
void AjouterImageTitre(QAbstractItemView *Grid, QPainter &Canvas, int ACol, int NumImage,
                       const QString &Titre, bool ContourOmbre, bool ColTitreEnCours);

// The grid's records as text on the clipboard: a title line with dgTitles, then one line per record
// (the selected rows with dgMultiSelect and several selected, else every record), the fields of the
// visible columns separated by tabs, each line ended by CR LF. Booleans read "O"/"N", the zero date
// nothing, currencies are formatted amounts; line breaks and tabs in values become blanks, double
// quotes and NUL characters go. With CurseurStatic the current record is kept and the grid is not
// redrawn meanwhile. Without an open dataset nothing happens.
void CopierDBGridDansClipBoard(TQELDbGrid *DBGrid, bool CurseurStatic);

} // namespace QELGrid
