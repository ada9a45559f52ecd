/*
 * Ties a grid to a dataset in both directions. Dataset notifications fill the grid, repaint the
 * current row or move its selection; the grid's position changes move the dataset's record, and
 * Edit, Update and Reset start, store or drop a change to the current row. FOccupe is set while
 * the link itself moves or writes the dataset, so that the notifications this causes do not
 * re-enter the filling code. Rows and records match by number: with one fixed row, record 5 is on
 * row 5.
 */
#include "ui/grids/LienGrilleDataSet.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "ui/grids/QELLiveGrid.h"

#include <QScopedValueRollback>

TLienGrilleDataSet::TLienGrilleDataSet(TQELLiveGrid *Grille, TDataSource *Source, const QStringList &Champs)
    : FGrille(Grille)
    , FChamps(Champs)
{
    // The link registers itself before taking the source, so it is known to the grid by the time
    // the dataset can notify it. The grid is not owned and must outlive the link, whose destructor
    // still uses it.
    FGrille->Observers().SetEditGridLink(this);
    FGrille->Observers().AjouterPositionLink(this);
    SetDataSource(Source);
}

TLienGrilleDataSet::~TLienGrilleDataSet()
{
    // There is a single edit link, so it is cleared only if no other link has taken the place
    // since.
    if (FGrille->Observers().EditGridLink() == this)
        FGrille->Observers().SetEditGridLink(nullptr);
    FGrille->Observers().RetirerPositionLink(this);
}

// Maps a grid column to a field: by name from FChamps, otherwise by counting visible fields. With
// one fixed column, column 3 is the third visible field, so hidden fields in between are passed
// over. Null means no field, and callers skip such a column.
TField *TLienGrilleDataSet::Champ(int ACol) const
{
    TDataSet *ds = DataSet();
    const int i = ACol - FGrille->FixedCols();
    if (!ds || i < 0)
        return nullptr;
    if (!FChamps.isEmpty())
        return i < FChamps.size() ? ds->FindField(FChamps.at(i)) : nullptr;
    int visibles = 0;
    for (int f = 0; f < ds->FieldCount(); ++f)
        if (ds->Fields(f)->Visible() && visibles++ == i)
            return ds->Fields(f);
    return nullptr;
}

// Record numbers start at 1 and 0 stands for a fixed row: with one fixed row, row 0 gives 0 and
// row 1 gives 1.
int TLienGrilleDataSet::NumeroEnregistrement(int ARow) const
{
    return ARow < FGrille->FixedRows() ? 0 : ARow - FGrille->FixedRows() + 1;
}

void TLienGrilleDataSet::Remplir()
{
    TDataSet *ds = DataSet();
    const int fixes = FGrille->FixedRows();
    if (!Active() || !ds) {
        FGrille->SetRowCount(fixes + 1);
        for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c)
            FGrille->SetCells(c, fixes, {});
        return;
    }
    int colonnes = FChamps.size();
    if (FChamps.isEmpty())
        for (int f = 0; f < ds->FieldCount(); ++f)
            colonnes += ds->Fields(f)->Visible() ? 1 : 0;
    FGrille->SetColCount(FGrille->FixedCols() + colonnes);
    if (fixes > 0)
        for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c)
            if (TField *f = Champ(c))
                FGrille->SetCells(c, 0, f->DisplayLabel());
    // A record being edited stays where it is: only the current row is shown again.
    if (ds->State() != dsBrowse) {
        AfficherEnregistrementCourant();
        return;
    }
    const QScopedValueRollback occupe(FOccupe, true);
    const int nombre = ds->RecordCount();
    // The grid keeps one (empty) data row for an empty dataset, as the typed grid does.
    FGrille->SetRowCount(fixes + qMax(1, nombre));
    // The walk below moves the dataset's own cursor, so the current record is noted here and put
    // back after it.
    const int courant = ds->RecNo();
    ds->DisableControls();
    try {
        int ligne = fixes;
        for (ds->First(); !ds->Eof(); ds->Next(), ++ligne)
            for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c)
                if (TField *f = Champ(c))
                    FGrille->SetCells(c, ligne, f->AsString());
        if (nombre == 0)
            for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c)
                FGrille->SetCells(c, fixes, {});
        if (courant > 0)
            ds->SetRecNo(courant);
    } catch (...) {
        // DisableControls must be balanced even when reading a field throws, or the dataset's
        // controls would stay disabled.
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    // FOccupe is still set, so notifications sent by EnableControls were ignored; the selection is
    // aligned by a direct call.
    SuivreCurseur();
}

void TLienGrilleDataSet::AfficherEnregistrementCourant()
{
    TDataSet *ds = DataSet();
    if (!ds || !Active() || ds->RecNo() <= 0)
        return;
    const int ligne = ds->RecNo() + FGrille->FixedRows() - 1;
    if (ligne >= FGrille->RowCount())
        return;
    for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c)
        if (TField *f = Champ(c))
            FGrille->SetCells(c, ligne, f->AsString());
}

void TLienGrilleDataSet::SuivreCurseur()
{
    TDataSet *ds = DataSet();
    if (!ds || !Active() || ds->RecNo() <= 0)
        return;
    const int ligne = ds->RecNo() + FGrille->FixedRows() - 1;
    // Setting the row only when it differs ends the exchange with PositionChanged, which likewise
    // does nothing when the dataset is already on the record.
    if (ligne < FGrille->RowCount() && ligne != FGrille->Row())
        FGrille->SetRow(ligne);
}

void TLienGrilleDataSet::DataSetChanged()
{
    if (!FOccupe)
        Remplir();
}

void TLienGrilleDataSet::DataSetScrolled(int)
{
    if (!FOccupe)
        SuivreCurseur();
}

void TLienGrilleDataSet::RecordChanged(TField *)
{
    if (!FOccupe)
        AfficherEnregistrementCourant();
}

void TLienGrilleDataSet::PositionChanged()
{
    TDataSet *ds = DataSet();
    const int recNo = NumeroEnregistrement(FGrille->Row());
    // The upper bound matters for an empty dataset, whose one blank grid row would otherwise count
    // as record 1.
    if (!ds || !Active() || recNo <= 0 || recNo > ds->RecordCount() || recNo == ds->RecNo())
        return;
    const QScopedValueRollback occupe(FOccupe, true);
    ds->SetRecNo(recNo);
}

bool TLienGrilleDataSet::Edit()
{
    TDataSet *ds = DataSet();
    if (!ds || !Active())
        return false;
    // The record edited is the grid's current row's.
    if (!Editing())
        PositionChanged();
    // Refuses when the dataset could not be brought to the grid's row, since Update would then
    // write these cells into another record. An empty dataset is let through: its blank row
    // matches no record.
    if (NumeroEnregistrement(FGrille->Row()) != ds->RecNo() && ds->RecordCount() > 0)
        return false;
    // Entering edit must not show the stored record over the cell the user just changed.
    const QScopedValueRollback occupe(FOccupe, true);
    return TDataLink::Edit();
}

// Writes the grid's current row into the record being edited and posts it. It relies on Edit
// having put the dataset on that row.
void TLienGrilleDataSet::Update()
{
    TDataSet *ds = DataSet();
    if (!ds || !Editing())
        return;
    const int ligne = FGrille->Row();
    {
        const QScopedValueRollback occupe(FOccupe, true);
        for (int c = FGrille->FixedCols(); c < FGrille->ColCount(); ++c) {
            TField *f = Champ(c);
            if (!f || f->ReadOnly())
                continue;
            // Booleans are compared by value, not by text. A null one is written in any case, so
            // an unticked cell stores false instead of leaving null.
            if (f->DataType() == ftBoolean) {
                if (f->IsNull() || f->AsBoolean() != FGrille->Booleans(c, ligne))
                    f->SetAsBoolean(FGrille->Booleans(c, ligne));
            } else if (f->AsString() != FGrille->Cells(c, ligne)) {
                f->SetText(FGrille->Cells(c, ligne));
            }
        }
        // Posted with FOccupe still set, so its notifications cannot refill the grid midway. If it
        // throws, the flag is restored and the repaint below is skipped, leaving the typed cells
        // in place.
        ds->Post();
    }
    AfficherEnregistrementCourant();
}

// Drops a pending edit or insertion, then shows the dataset's values again over what was typed.
// Outside those two states nothing is cancelled and only the repaint takes place.
void TLienGrilleDataSet::Reset()
{
    TDataSet *ds = DataSet();
    if (!ds || !Active())
        return;
    {
        const QScopedValueRollback occupe(FOccupe, true);
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
    }
    AfficherEnregistrementCourant();
}
