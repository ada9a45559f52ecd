#pragma once

// The dashboard's peer: the page a Qt programmer would write for the same dossier, with Qt's own
// views. The same frame as the dashboard (ribbon, period bar, the employees' search line and grid, a
// splitter, the declarations' filters and grid), each grid a QTableView over a QStandardItemModel
// holding the same rows and columns (establishment header rows spanning three cells, one row per
// contract with the chains merged, the same texts, icons and hidden columns), filled from the same
// statements as the data layer sends them (its text, the same-named columns given their table's name),
// sent on a MariaDB session of the data layer's own connection class.
#include "dal/engines/MariaDBConnexion.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QStandardItemModel;
class QTableView;
class QLineEdit;

class TTableauBordVuesQt : public QWidget
{
public:
    // Periodes: the dossier's periods ("YYYYMM", oldest first) and the index of the one shown, as the
    // dashboard's source gives them. Base: the session on the dossier's payroll base.
    TTableauBordVuesQt(TMariaDBConnexion &Base, const QString &NomDossier, const QStringList &Periodes,
                       int IndexPeriode, const QString &FichierReglages);

    // Reads the period's rows and fills both models.
    void Charger();

    QStandardItemModel *ModeleSalaries() const { return FModeleSalaries; }
    QStandardItemModel *ModeleDsn() const { return FModeleDsn; }
    QTableView *VueSalaries() const { return FVueSalaries; }
    QTableView *VueDsn() const { return FVueDsn; }

private:
    TMariaDBConnexion &FBase;
    QStringList FPeriodes;
    int FIndexPeriode;
    QString FFichierReglages;
    QLineEdit *FEditPeriode;
    QWidget *FGenererAmorcage;
    class QComboBox *FFiltreEtab;
    QStandardItemModel *FModeleSalaries;
    QStandardItemModel *FModeleDsn;
    QTableView *FVueSalaries;
    QTableView *FVueDsn;
};
