#pragma once

#include "reports/EditionCongesPayes.h"

// The paid-leave days valued at the day cost the payroll leaves on the closing month's payslip
// (rubrique 9008 for the period in progress, 9007 for N, 9006 for N-1, in the tenth amount), and the
// part of the acquired days of rubrique 9979 (one amount per period).
class TEditionCpValorise : public TEditionCpBase
{
public:
    using TEditionCpBase::TEditionCpBase;

protected:
    std::vector<TDefChamp> ChampsEdition() const override;
    QString ColonnesLignes() const override;
    QString RubriquesLignes() const override;
    void DebutContrat() override;
    void EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table) override;

private:
    Currency FCoutEnCours, FCoutN, FCoutNM1;
};

// "Valorisation des jours de congés payés": per establishment and employee, the days acquired, taken
// and left with their value, as the balance, in detail per reference period, or for N-1 alone.
class TFormEditionCPValorises : public TFormQRBaseCP
{
public:
    TFormEditionCPValorises();
    QString ClassName() const override { return QStringLiteral("TFormEditionCPValorises"); }
    static QString GetNom() { return QStringLiteral("Valorisation des jours de congés payés"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // The amounts of one reference period of the employee being printed.
    struct TMontants
    {
        Currency Acquis, Pris, Solde, Prorata, AcquisProv, PrisProv, SoldeProv;
        // Acquired, taken and balance: the days that make a line worth printing.
        Currency Jours() const { return Acquis + Pris + Solde; }
    };

private:
    void Construire();
    void LireMontants();
    void LigneMontants(TBandeEtat &Bande, const TMontants *M, double Y, const QFont &Police);

    TPeriodeCp FPeriodeCp = teCmSolde;
    QString FIdEtab;
    TMontants FEnCours, FN, FNM1, FGlobal;

    EditionsCp::TEntete FEntete;
    TElementEtat *FNomCabinet = nullptr;
    TElementEtat *FTitrePeriode = nullptr;
    TElementEtat *FTotal = nullptr;
    TElementEtat *FTotalAcquis = nullptr;
    TElementEtat *FTotalAcquisProv = nullptr;
    std::vector<TElementEtat *> FJoursPied, FValeursPied, FIdentitePied;
    TBandeEtat *FEnteteActivite = nullptr;
    TBandeEtat *FPiedActivite = nullptr;
    TBandeEtat *FSeparateur = nullptr;
    TGroupeEtat *FGroupeEtab = nullptr;
};

class TIQRCpValorises : public TIntegQRBaseCP<TFormEditionCPValorises>
{
public:
    // The three paid-leave reports register under one name: one run gives one of them.
    QString NomClasse() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionCpValorise : public TGenererEditionQRBaseCP<TFormEditionCPValorises, TIQRCpValorises>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
