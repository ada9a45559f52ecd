#pragma once

#include "reports/EditionCongesPayes.h"
#include "reports/calcul/CalculRegroupementPaie.h"

#include <QColor>

class TQelModuleInfosVariables;

// The paid-leave days still due at the closing month, valued at the day cost of the closing month's
// payslip (rubriques 9008, 9007 and 9006, tenth amount), with the contract's social and tax charge
// percentages: the groupings CHARGES_SOCIALES and CHARGES_FISCALES over BASE_BRUTE_SS_PERIODE, month
// by month over the lines loaded, which are those of the closing month. A zero gross base leaves the
// percentages empty.
//
// When the three groupings are arithmetic over rubrique sums alone (TQelCalculRegroupementPaie::
// TermesSommes), only the lines of the leave counters, day costs and those sums' rubriques come back,
// the sums are added up as the contract's lines pass, and the calculator evaluates the groupings from
// them; a grouped query per establishment, joined to its contracts and read in the same statement,
// tells which contracts have lines the calculator would see and gives each contract paid in the month
// its identity, which the lines then do not carry. Otherwise each contract's lines of the month are
// read whole and lent to the calculator.
class TEditionProvisionCp : public TEditionCpBase
{
public:
    using TEditionCpBase::TEditionCpBase;
    ~TEditionProvisionCp() override;

    void Charger() override;

protected:
    std::vector<TDefChamp> ChampsEdition() const override;
    QString ColonnesLignes() const override;
    QString RubriquesLignes() const override;
    QString ConditionLignes() const override;
    QString ColonnesContrats() const override;
    QString JointuresContrats(int EtabId, RequeteDocuments::TValeurs &Valeurs) const override;
    void DebutEtablissement(int EtabId) override;
    TDataSet *IdentiteContrat(int CttId) override;
    bool IdentiteDesLignes() const override;
    void DebutContrat() override;
    void EcrireLigne(int Rubrique, TDataSet &Ligne, TDataSet &Table) override;
    void FinContrat(int CttId) override;
    // The contracts whose social charges rate is below nil: their payslip's reductions exceed the
    // employer's contributions, and their provisions on charges come out negative.
    QStringList AVerifier() override;

private:
    // The contracts' row of the contract, when it was paid in the closing month; null otherwise.
    TDataSet *Sommes(int CttId);
    // The closing month's first and last days, as the lines' dates are written.
    std::pair<QString, QString> BornesMois() const;
    Currency Regroupement(const QString &Code, int CttId);

    std::unique_ptr<TQelModuleInfosVariables> FModule;
    // The contract's own lines of the closing month, which the grouping calculator filters by month
    // and contract for each formula: given the whole establishment's lines it would walk them all
    // for every contract.
    std::unique_ptr<TDataSet> FLignesContrat;
    // One calculator for the whole loading: it reads the groupings' formulas once, not once per
    // contract; what it keeps of its results is by contract.
    std::unique_ptr<TQelCalculRegroupementPaie> FCalcul;
    // The sums the groupings read, when they read nothing else, and the contract's sums so far.
    std::optional<std::vector<TQelCalculRegroupementPaie::TTermeSomme>> FTermes;
    std::vector<Currency> FSommesContrat;
    std::vector<TField *> FChampsLignes;
    std::vector<TField *> FChampsTable;
    // The closing month's first and last days, as the lines' dates are written.
    QString FDebutMois, FFinMois;
    // The contracts' fields telling a contract paid in the closing month (CTT_ID, then its grouped row's,
    // employee's and establishment's ids), and how many of its lines the calculator would see.
    std::vector<TField *> FChampsPaye;
    TField *FNbLignes = nullptr;
    // Whether the closing month lies in the report's period.
    bool FMoisDansPeriode = false;
};

// "Provisions de congés payés": per establishment and employee, the days left, their value and the
// charges on it, as the balance, in detail per reference period, or for N-1 alone, with the
// establishment's totals.
class TFormEditionProvisionCP : public TFormQRBaseCP
{
public:
    TFormEditionProvisionCP();
    QString ClassName() const override { return QStringLiteral("TFormEditionProvisionCP"); }
    static QString GetNom() { return QStringLiteral("Provisions de congés payés"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // One reference period of the employee being printed: days left, day cost, amount, the charges on
    // the amount, the provision on charges and the total provision.
    struct TPeriodeProv
    {
        Currency Jours, CoutJour, Montant, PctSoc, PctFisc, ProvCharge, TotProv;
    };
    // The employee's or the establishment's totals.
    struct TTotaux
    {
        Currency Jours, Montant, PctSoc, PctFisc, ProvCharge, Prov;
    };
    // The charges of one period and of the totals at the given percentages, every product rounded to
    // the ten-thousandth, halves to even.
    static void CalculerCharges(TPeriodeProv &P, Currency PctSociale, Currency PctFiscale);
    static TTotaux CalculerTotaux(const TPeriodeProv (&Periodes)[3], Currency PctSociale,
                                  Currency PctFiscale);

private:
    void Construire();
    void LireEmploye();
    bool SocialeNegative() const { return !FPctVides && Pct_Sociale < Currency(); }

    TPeriodeCp FPeriodeCp = teCmSolde;
    QString FEtabId;
    TPeriodeProv FPeriodes[3];
    Currency Pct_Sociale, Pct_Fiscale;
    bool FPctVides = false;
    // The employee's social charges percentage, marked when below nil.
    TElementEtat *FPctSociale = nullptr;
    QColor FCouleurPct;
    TTotaux FTotal, FTotalEtab;

    EditionsCp::TEntete FEntete;
    TElementEtat *FNomCabinet = nullptr;
    TElementEtat *FTitrePeriode = nullptr;
    TElementEtat *FTitrePerTotal = nullptr;
    TElementEtat *FCoutNM1 = nullptr;
    TElementEtat *FMatricule = nullptr;
    TElementEtat *FJoursTotal = nullptr;
    std::vector<TElementEtat *> FStylesPied;
    std::vector<TBandeEtat *> FBandesPeriodes;
    TBandeEtat *FEnteteActivite = nullptr;
    TBandeEtat *FPiedActivite = nullptr;
};

class TIQRProvisionCp : public TIntegQRBaseCP<TFormEditionProvisionCP>
{
public:
    // The three paid-leave reports register under one name: one run gives one of them.
    QString NomClasse() const override { return QStringLiteral("TIQRCongesPayes"); }
};

class TGenererEditionProvisionCp : public TGenererEditionQRBaseCP<TFormEditionProvisionCP, TIQRProvisionCp>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PECP"); }
};
