#pragma once

#include "dal/IntegritesBase.h"
#include "platform/dataset/DataSetTypes.h"

#include <QString>
#include <QStringList>
#include <vector>

// One client-side referential-integrity rule: a table, the fields of its key and the related
// tables whose rows refer to that key. Deleting a record deletes the referring rows first, level by
// level; changing its key rewrites the key in the related tables (one level). The rule works with
// SQL statements run on the open database named NomBase; values reach them as checked literals of
// the key fields' types, and names are checked identifiers.
class TTableIntegrite : public TTableIntegriteBase
{
public:
    // The related rules are not owned: whoever declares the rules keeps them.
    TTableIntegrite(const QString &NomBaseDeDonnees, const QString &NomTableTR, const QString &IndexTR,
                    const QString &ChampRenommeDetailTR, const std::vector<TFieldType> &TypeChampsTR,
                    const std::vector<TTableIntegrite *> &TablesTR);

    QString IndexTable() const override { return FIndexTable; }
    const QString &NomBase() const { return FNomBase; }
    const QString &NomTable() const { return FNomTable; }
    const QString &ChampRenommeDetail() const { return FChampRenommeDetail; }

    // Deletes the rows of this table that the key strings designate (values joined by "£¤"),
    // after their dependants. No parent for the table whose record is deleted.
    void Supprimer(const QStringList &ValeursASupp, TTableIntegriteBase *TableIntegriteParent) override;
    // Rewrites the key ValeurOrigine to NouvelleValeur in this table and, at the top level, in the
    // related tables.
    void Modifier(const QString &ValeurOrigine, const QString &NouvelleValeur,
                  TTableIntegriteBase *TableIntegriteParent) override;

private:
    // The fields designating this table's rows, and their types, seen from the parent.
    QStringList ChampsCondition(const TTableIntegrite *Parent) const;
    const std::vector<TFieldType> &TypesCondition(const TTableIntegrite *Parent) const;
    QString ConditionValeurs(const QStringList &Cles, const TTableIntegrite *Parent) const;
    static QString Litteral(TFieldType Type, const QString &Valeur);

    QString FNomBase;
    QString FNomTable;
    QString FIndexTable;
    QString FChampRenommeDetail;
    std::vector<TFieldType> TypeChamps;
    std::vector<TTableIntegrite *> ListeTablesReliees;
};
