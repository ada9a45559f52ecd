#pragma once

// The two peers every report of the dossier's "Éditions" menu is measured against, over any report:
// - the grouped query: the printed figures added up by the server, one column per printed amount
//   (a sum over the payslip lines of some rubriques of one amount column), read to the end;
// - the text engine: those figures laid out by QTextDocument as a table of as many rows and visible
//   columns as the report's in-memory table, printed to a QPdfWriter.
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "documents/RequeteDocuments.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTextTableFormat>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace AutresEditionsBench {

using namespace Qt::StringLiterals;

// One printed amount: the payslip lines whose rubrique passes Condition (SQL over RUB_ID), amount
// column LB_R_MT_<Colonne> summed. Colonne 0 counts the payslips instead.
struct TMontant
{
    QString Condition;
    int Colonne;
    // Printed by the detailed report only (the global one leaves it out).
    bool DetailSeul = false;
};

// The select list of the amounts, one SUM(CASE ...) each, so that one pass over the lines gives all.
inline QString SommesParMontant(const std::vector<TMontant> &Montants)
{
    QStringList s;
    for (const TMontant &m : Montants)
        s << (m.Colonne == 0
                  ? u"COUNT(DISTINCT B.BUL_ID)"_s
                  : u"SUM(CASE WHEN %1 THEN L.LB_R_MT_%2 ELSE 0 END)"_s.arg(m.Condition).arg(m.Colonne));
    return s.join(u", "_s);
}

inline bool EstMontant(const TField *F)
{
    return F->DataType() == ftFloat || F->DataType() == ftCurrency || F->DataType() == ftBCD;
}

// The query's rows read to the end, every value touched, as a report reads its figures.
inline double LireTout(TQELQuery &Q)
{
    double total = 0;
    const int n = Q.FieldCount();
    for (Q.First(); !Q.Eof(); Q.Next())
        for (int c = 0; c < n; ++c)
            if (EstMontant(Q.Fields(c)))
                total += Q.Fields(c)->AsFloat();
    return total;
}

// The shape of a report's table: its rows and its visible columns.
struct TForme
{
    int Lignes = 0;
    int Colonnes = 0;
};

inline TForme FormeDe(TDataSet &Table)
{
    TForme f{Table.RecordCount(), 0};
    for (int c = 0; c < Table.FieldCount(); ++c)
        if (Table.Fields(c)->Visible())
            ++f.Colonnes;
    return f;
}

// The page a report prints on, for its text peer to print on the same: orientation, margins (mm, all
// four sides) and body size (points, Arial as the reports). Zero margins and size leave the text
// engine's defaults.
struct TPage
{
    bool Paysage = true;
    double MargeMm = 0;
    double Points = 0;
};

// The query's figures printed by the text engine as a table of Forme's rows and columns (the query's
// rows taken again from the first when the report has more rows, its columns in turn when it has more
// columns), a heading line above, onto a QPdfWriter. The table is filled as the text engine is best
// used for it: the cells written in one edit block, no undo history, the document paginated once to
// the writer's page. With the report's margins and size, the table is set as tight as a report's
// rows (one-pixel padding, no spacing, collapsed thin borders) and the heading line in the report's
// title size, so that the rows the report fits on a page fit there too. Returns the pages printed.
inline int ImprimerTexte(TQELQuery &Q, TForme Forme, const QString &Titre, const TPage &Page,
                         const QString &Pdf)
{
    QPdfWriter writer(Pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(Page.Paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (Page.MargeMm > 0) {
        const double m = Page.MargeMm;
        writer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    }
    writer.setResolution(96);
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    QTextTableFormat tableau;
    QTextCharFormat titre;
    if (Page.Points > 0) {
        doc.setDocumentMargin(0);
        doc.setDefaultFont(QFont(u"Arial"_s, qRound(Page.Points)));
        tableau.setCellPadding(1);
        tableau.setCellSpacing(0);
        tableau.setBorder(0.5);
        tableau.setBorderCollapse(true);
        titre.setFontPointSize(14);
    }
    QTextCursor curseur(&doc);
    curseur.beginEditBlock();
    curseur.insertText(Titre, titre);
    const int colonnes = qMax(1, Forme.Colonnes);
    QTextTable *table = curseur.insertTable(Forme.Lignes + 1, colonnes, tableau);
    // Each cell written at its own position: within an edit block the cursor's move to the next cell
    // does not follow the new table, and every text went into its first cell.
    const auto cellule = [table](int Ligne, int Colonne, const QString &Texte) {
        table->cellAt(Ligne, Colonne).firstCursorPosition().insertText(Texte);
    };
    for (int c = 0; c < colonnes; ++c)
        cellule(0, c, u"Colonne %1"_s.arg(c + 1));
    Q.First();
    for (int l = 1; l <= Forme.Lignes; ++l) {
        if (Q.Eof())
            Q.First();
        for (int c = 0; c < colonnes; ++c) {
            TField *f = Q.Fields(c % Q.FieldCount());
            cellule(l, c, EstMontant(f) ? QString::number(f->AsFloat(), 'f', 2) : f->AsString());
        }
        Q.Next();
    }
    curseur.endEditBlock();
    doc.print(&writer);
    return doc.pageCount();
}

// The process's peak resident memory so far, in MiB (one benchmark per process gives that side's).
inline double PicMemoireMo()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

} // namespace AutresEditionsBench
