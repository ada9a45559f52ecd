#pragma once

// The whole-report peer of the report benchmarks: a report's figures printed by the text engine as one
// landscape table (a heading row, then the rows) onto an A4 QPdfWriter, as a plain program would print
// them.
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

namespace TableauTexteBench {

// Cellule(Ligne, Colonne) gives each cell's text, rows from 0 in order, columns from 0 within a row.
// With LignesParBloc, the rows go in tables of that many rows one below the other (a report's blocks:
// the text engine lays many small tables out far faster than one long one). Returns the number of
// pages printed.
template<class F>
int Imprimer(const QString &Titre, const QStringList &Entetes, int Lignes, F &&Cellule, const QString &Pdf,
             int LignesParBloc = 0)
{
    QPdfWriter writer(Pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(96);
    QTextDocument doc;
    // Laid out on the writer's pages, so that the page count is the printed one.
    doc.setPageSize(QSizeF(writer.width(), writer.height()));
    QTextCursor curseur(&doc);
    curseur.insertText(Titre);
    const int colonnes = int(Entetes.size());
    const int parBloc = LignesParBloc > 0 ? LignesParBloc : Lignes;
    // The cursor stands in a new table's first cell: each text, then the next cell.
    curseur.insertTable(qMin(parBloc, Lignes) + 1, colonnes);
    for (int c = 0; c < colonnes; ++c) {
        curseur.insertText(Entetes.at(c));
        curseur.movePosition(QTextCursor::NextCell);
    }
    for (int l = 0; l < Lignes; ++l) {
        if (l > 0 && l % parBloc == 0) {
            curseur.movePosition(QTextCursor::End);
            curseur.insertTable(qMin(parBloc, Lignes - l), colonnes);
        }
        for (int c = 0; c < colonnes; ++c) {
            curseur.insertText(Cellule(l, c));
            curseur.movePosition(QTextCursor::NextCell);
        }
    }
    doc.print(&writer);
    return doc.pageCount();
}

} // namespace TableauTexteBench
