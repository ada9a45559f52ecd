#pragma once

#include "reports/GenererEditionCp.h"

#include <memory>

class TDataSet;

// The paid-leave days of the closing month (the month of the period's end), read from the leave
// counters the payroll leaves on that month's payslip: rubrique 9973 for the reference period in
// progress, 9953 for the previous one (N), 9963 for the one before (N-1); days acquired in the first
// amount, days taken in the second. One row per contract of the chosen establishments, categories
// and services that has such a line.
class TEditionCongesPayes
{
public:
    explicit TEditionCongesPayes(TFormQRBaseCP *Parent);
    ~TEditionCongesPayes();
    TEditionCongesPayes(const TEditionCongesPayes &) = delete;
    TEditionCongesPayes &operator=(const TEditionCongesPayes &) = delete;

    // Fills and sorts the form's table; raises ERienAImprimerException when no row remains.
    void Charger();

private:
    void DefinirStructure();
    void ChargerEtablissements();
    void ChargerLignes(int EtabId, const QString &MoisCloture);
    void ChargerContrats(int EtabId);
    void AjouterContrats(const QString &PeriodeEnCours, const QString &PeriodeN, const QString &PeriodeNM1);

    TFormQRBaseCP *FParent;
    std::unique_ptr<TDataSet> FKbmEtab;
    std::unique_ptr<TDataSet> FKbmCtt;
    std::unique_ptr<TDataSet> FkbmLigneBulletin;
};

// "Jours de congés payés": per establishment and employee, the days acquired, taken and left, as the
// balance, in detail per reference period, or for N-1 alone.
class TFormEditionCP : public TFormQRBaseCP
{
public:
    TFormEditionCP();
    QString ClassName() const override { return QStringLiteral("TFormEditionCP"); }
    static QString GetNom() { return QStringLiteral("Jours de congés payés"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

private:
    void Construire();
    void LireMontants();

    TPeriodeCp FPeriodeCp = teCmSolde;
    QString FIdEtab;
    Currency CPAcquis_EnCours, CpPris_EnCours, CPSolde_EnCours;
    Currency CPAcquis_N, CpPris_N, CPSolde_N;
    Currency CPAcquis_NM1, CpPris_NM1, CPSolde_NM1;
    Currency CPAcquis_Global, CpPris_Global, CPSolde_Global;

    TElementEtat *FMillesime = nullptr;
    TElementEtat *FNomDossier = nullptr;
    TElementEtat *FNomCabinet = nullptr;
    TElementEtat *FSuite = nullptr;
    TElementEtat *FTitrePeriode = nullptr;
    TBandeEtat *FPiedActivite = nullptr;
    TBandeEtat *FSeparateur = nullptr;
    TBandeEtat *FEnteteActivite = nullptr;
    TGroupeEtat *FGroupeEtab = nullptr;
    std::vector<TElementEtat *> FStylesPied;
    TElementEtat *FTotal = nullptr;
};

class TIQRCongesPayes : public TIntegQRBaseCP<TFormEditionCP>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionCongesPayes : public TGenererEditionQRBaseCP<TFormEditionCP, TIQRCongesPayes>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
