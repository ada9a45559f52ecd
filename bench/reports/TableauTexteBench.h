#pragma once

// The whole-report peer of the report benchmarks: a report's figures printed by the text engine as one
// landscape table (a heading row, then the rows) onto an A4 QPdfWriter, as a plain program would print
// them.
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace TableauTexteBench {

// The faces a report prints in, for a peer that prints its lines as the report does: the body's, and
// the headings' (a report's column titles are bold, a second face embedded in its PDF).
struct TPolices
{
    QFont Corps;
    QFont Entetes;
    // Written as a program keeps a document it saves: through QSaveFile, on the disk before it takes
    // the file's name (the report writes its own file so); otherwise straight to the file.
    bool Enregistre = false;
};

// Cellule(Ligne, Colonne) gives each cell's text, rows from 0 in order, columns from 0 within a row.
// With LignesParBloc, the rows go in tables of that many rows one below the other (a report's blocks:
// the text engine lays many small tables out far faster than one long one). Returns the number of
// pages printed. Without Polices, everything in the application's default font.
template<class F>
int Imprimer(const QString &Titre, const QStringList &Entetes, int Lignes, F &&Cellule, const QString &Pdf,
             int LignesParBloc = 0, const std::optional<TPolices> &Polices = {})
{
    QSaveFile sauvegarde(Pdf);
    const bool enregistre = Polices && Polices->Enregistre;
    if (enregistre && !sauvegarde.open(QIODevice::WriteOnly))
        return 0;
    std::unique_ptr<QPdfWriter> ecrivain =
        enregistre ? std::make_unique<QPdfWriter>(&sauvegarde) : std::make_unique<QPdfWriter>(Pdf);
    QPdfWriter &writer = *ecrivain;
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(96);
    QTextDocument doc;
    // Laid out on the writer's pages, so that the page count is the printed one.
    doc.setPageSize(QSizeF(writer.width(), writer.height()));
    QTextCharFormat entete, corps;
    if (Polices) {
        doc.setDefaultFont(Polices->Corps);
        entete.setFont(Polices->Entetes);
        corps.setFont(Polices->Corps);
    }
    QTextCursor curseur(&doc);
    const auto ecrire = [&curseur, &Polices](const QString &Texte, const QTextCharFormat &Format) {
        if (Polices)
            curseur.insertText(Texte, Format);
        else
            curseur.insertText(Texte);
    };
    ecrire(Titre, corps);
    const int colonnes = int(Entetes.size());
    const int parBloc = LignesParBloc > 0 ? LignesParBloc : Lignes;
    // The cursor stands in a new table's first cell: each text, then the next cell.
    curseur.insertTable(qMin(parBloc, Lignes) + 1, colonnes);
    for (int c = 0; c < colonnes; ++c) {
        ecrire(Entetes.at(c), entete);
        curseur.movePosition(QTextCursor::NextCell);
    }
    for (int l = 0; l < Lignes; ++l) {
        if (l > 0 && l % parBloc == 0) {
            curseur.movePosition(QTextCursor::End);
            curseur.insertTable(qMin(parBloc, Lignes - l), colonnes);
        }
        for (int c = 0; c < colonnes; ++c) {
            ecrire(Cellule(l, c), corps);
            curseur.movePosition(QTextCursor::NextCell);
        }
    }
    doc.print(&writer);
    ecrivain.reset(); // the writer ends the file when it goes
    if (enregistre && !sauvegarde.commit())
        return 0;
    return doc.pageCount();
}

} // namespace TableauTexteBench
