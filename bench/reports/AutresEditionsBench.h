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

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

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

// The query's figures printed by the text engine as a table of Forme's rows and columns (the query's
// rows taken again from the first when the report has more rows, its columns in turn when it has more
// columns), a heading line above, onto a QPdfWriter. The table is filled as the text engine is best
// used for it: one cursor walking the cells in one edit block, no undo history, the document paginated
// once to the writer's page. Returns the pages printed.
inline int ImprimerTexte(TQELQuery &Q, TForme Forme, const QString &Titre, bool Paysage, const QString &Pdf)
{
    QPdfWriter writer(Pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(Paysage ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setResolution(96);
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
    QTextCursor curseur(&doc);
    curseur.beginEditBlock();
    curseur.insertText(Titre);
    const int colonnes = qMax(1, Forme.Colonnes);
    curseur.insertTable(Forme.Lignes + 1, colonnes);
    for (int c = 0; c < colonnes; ++c) {
        curseur.insertText(u"Colonne %1"_s.arg(c + 1));
        curseur.movePosition(QTextCursor::NextCell);
    }
    Q.First();
    for (int l = 1; l <= Forme.Lignes; ++l) {
        if (Q.Eof())
            Q.First();
        for (int c = 0; c < colonnes; ++c) {
            TField *f = Q.Fields(c % Q.FieldCount());
            curseur.insertText(EstMontant(f) ? QString::number(f->AsFloat(), 'f', 2) : f->AsString());
            curseur.movePosition(QTextCursor::NextCell);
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
