#pragma once

#include "paytools/ihm/PlanComptable.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/windows/QELForm.h"

class QMenu;
class TAttente;
class TQELDbGrid;

// "Paramétrage OD" of the cabinet: the labels of the common chart of accounts as the cabinet renames
// them for all its dossiers, stored in the supervisor base's chart only where they differ from the
// common label.
class TFormParametreComptableCabinet : public TQELForm
{
    Q_OBJECT

public:
    TFormParametreComptableCabinet(TQELPaieDatabase &BaseCommun, TQELPaieDatabase &BaseCabinet,
                                   QWidget *Parent = nullptr);
    ~TFormParametreComptableCabinet() override;

    // The modal result; the charts are read again at each showing.
    int AfficherFeuille();
    // Reads both charts and loads the working table in the wait window.
    void DoShow();
    // Saves a pending edit.
    void DoClose();
    void AttentePlcSurTraitement(TAttente *Sender);
    void MenuItemReprendreValeurClick();

    TDataSet &kbmMemTablePlc() { return FTable; }
    TQELDbGrid *QELDbGridPlc() const { return FGrille; }
    QMenu *PopupMenuReprendre() const { return FMenu; }

protected:
    void done(int Resultat) override;

private:
    void AvantEnregistrement();
    void ApresEnregistrement();

    TQELPaieDatabase &FBaseCommun;
    TQELPaieDatabase &FBaseCabinet;
    PlanComptable::TPlan FCommun;
    PlanComptable::TPlan FCabinet;
    TDataSet FTable;
    TDataSource FSource;
    TQELDbGrid *FGrille;
    QMenu *FMenu;
    bool FChargement = false;
};
