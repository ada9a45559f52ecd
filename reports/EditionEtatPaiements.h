#pragma once

#include "base/Currency.h"
#include "reports/GenererEdition.h"

#include <QDate>
#include <QMap>

#include <memory>
#include <vector>

// "Etat des paiements": the net pay of every contract's payslips of the period, by payment mode (a new
// page each) and establishment, with the employee's account and contract dates, establishment totals
// and a running general total (A4 landscape).
class TFormEtatPaiements : public TFormQRBase
{
public:
    TFormEtatPaiements();
    QString ClassName() const override { return QStringLiteral("TFormEtatPaiements"); }
    static QString GetNom() { return QStringLiteral("Etat des paiements"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // The payment mode's title: transfer "01", cheque "02", cash "03", any other.
    static QString TitreMode(const QString &Mode);
    // "dd/mm/yyyy - dd/mm/yyyy", or "Depuis le dd/mm/yyyy" without exit date.
    static QString DatesContrat(const QString &Entree, const QString &Sortie);
    // The period asked: " Mois de mars 2024", or " De janvier 2024 à mars 2024" over several months.
    static QString LibellePeriode(const QDate &Debut, const QDate &Fin);
    // The months of the period asked, "yyyyMM", in order.
    QStringList MoisPeriode() const;
    // Each row's net pay by month ("yyyyMM"), in the table's order: what the export splits.
    const std::vector<QMap<QString, Currency>> &NetsParMois() const { return FNetsParMois; }
    // What the export writes: the visible columns, dates as "dd/mm/yyyy", then the net pay the report
    // prints, preceded by one column per month when the period has several.
    std::unique_ptr<TDataSet> TableExport();

private:
    void Construire();

    Currency FEtabTotal;
    Currency FTotal;
    Currency FPageTotal;
    QString FCodeEtablissement;
    std::vector<QMap<QString, Currency>> FNetsParMois;
    bool FEnteteImprime = false;
    bool FMemeEtablissement = false;
    TElementEtat *FDossier = nullptr;
    TElementEtat *FTitre = nullptr;
    TElementEtat *FPeriode = nullptr;
    TElementEtat *FCabinet = nullptr;
    TElementEtat *FSuite = nullptr;
};

class TIQREtatPaiements : public TIntegQRBase<TFormEtatPaiements>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQREtatPaiements"); }
};

class TGenererEditionEtatPaiements : public TGenererEditionQRBase<TFormEtatPaiements, TIQREtatPaiements>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEEP"); }
    void RemplirLignesCSV(QStringList &Lignes) override;
};
