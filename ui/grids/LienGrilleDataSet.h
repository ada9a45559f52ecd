#pragma once

#include "platform/dataset/DataSource.h"
#include "ui/grids/LiveObservers.h"

#include <QStringList>

class TQELLiveGrid;
class TField;

// Binds a live grid to a dataset: one data row per record, one data column per field (after the
// grid's fixed columns), the titles in the first fixed row. The grid's edits are written to the
// current record through the fields and posted at once; a value the dataset refuses cancels the edit
// and shows the record again. The dataset's cursor follows the grid's row when the grid reports a
// move, and the grid's row follows the dataset's scrolls. The grid and the source must outlive the
// link, or the link be freed first.
class TLienGrilleDataSet : public TDataLink, public IEditGridLinkObserver, public IPositionLinkObserver
{
public:
    // Champs: the fields shown, in order; empty means every visible field.
    TLienGrilleDataSet(TQELLiveGrid *Grille, TDataSource *Source, const QStringList &Champs = {});
    ~TLienGrilleDataSet() override;

    // The field of a grid column; null for a fixed or unbound column.
    TField *Champ(int ACol) const;
    // Shows the dataset's records in the grid again.
    void Remplir();

    bool Edit() override;
    void Modified() override {}
    bool IsEditing() const override { return Editing(); }
    void Update() override;
    void Reset() override;
    void PositionChanged() override;

protected:
    void ActiveChanged() override { Remplir(); }
    void DataSetChanged() override;
    void DataSetScrolled(int Distance) override;
    void RecordChanged(TField *Field) override;

private:
    // The record number of a grid row; 0 for a fixed row.
    int NumeroEnregistrement(int ARow) const;
    void AfficherEnregistrementCourant();
    void SuivreCurseur();

    TQELLiveGrid *FGrille;
    QStringList FChamps;
    // Set while the link itself moves or writes the dataset, so that its own notices are ignored.
    bool FOccupe = false;
};
