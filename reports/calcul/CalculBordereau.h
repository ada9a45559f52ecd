#pragma once

#include "base/UtilsDate.h"
#include "reports/calcul/CalculBordereauAbstrait.h"

#include <QHash>
#include <QSet>

#include <memory>

class TQELDataBase;
class TQelCalculRegroupementPaie;
class TQelModuleInfosVariables;

// Turns one month's payslip lines into the lines of the URSSAF contribution slip: one line per CTP,
// qualifier, contract and rubrique, with base, rates and amounts. The object can run several months.
class TCalculBordereau : public TCalculBordereauAbstrait
{
public:
    TCalculBordereau();
    ~TCalculBordereau() override;

    // The slip lines of the month for every contract of TableCtt that has lines in TableBull (the
    // month's lines, for instance one establishment's). TableEtab stands on the establishment being
    // computed, with its current index on ETAB_ID; TableSal holds the employees; DataBaseCPaieQEL is the
    // common payroll base. The current records of TableBull, TableCtt and TableEtab move during the
    // run, so nothing else may use them meanwhile; TableBull's own filter, when set, is respected. The caller
    // owns the returned table (result layout, index "Primary" on CTP;QUALIF;CTT_ID;RUB_ID;DATE;INSEE). Any
    // error of a formula ends the run and reaches the caller; a conversion error names the line's CTP,
    // qualifier, rubrique and formula.
    std::unique_ptr<TDataSet> Calculer(TQelModuleInfosVariables *ModuleInfosVar,
                                       TQELDataBase *DataBaseCPaieQEL, TDataSet *TableEtab,
                                       TDataSet *TableSal, TDataSet *TableCtt, TDataSet *TableBull, int Annee,
                                       int Mois, double Effectif);

    // The contract columns the computation reads (the rules' tests run on a table of these alone), with
    // the payroll plan a variable's value would need: the contract table may hold only them. The
    // rules' formulas name no field of a contract, employee or establishment, so the employee table
    // may hold its ids alone.
    static const QStringList &ChampsContrat();

    // An empty, open table of the result layout: CTP, QUALIF, CTT_ID, ETAB_ID, RUB_ID, DATE ("yyyymm"),
    // INSEE (the establishment's for CTP 900 and 901), BASE, TAUX_SAL, TAUX_PAT, TAUX_DECL, MONTANT_SAL,
    // MONTANT_PAT (amounts with their sign changed for rubriques above 5000).
    static std::unique_ptr<TDataSet> CreerTableResultat();

    // The rate in percent that an amount carries on a base, to three decimals as the reports print
    // rates (halves away from zero); 0 on a zero base.
    static Currency TauxPorte(Currency Montant, Currency Base);

protected:
    void AjouterLigne(const QString &Ctp, const QString &Qualifiant, int Rubrique, const QString &Base,
                      const QString &TauxSal, const QString &TauxPat, const QString &TauxDecl,
                      const QString &MontantSal, const QString &MontantPat) override;
    TDataSet *GetTableCtt() override { return FTableCtt; }
    TDataSet *GetTableEtab() override { return FTableEtab; }
    double GetEffectif() override { return FEffectif; }
    Currency CalculerFormule(const QString &Formule) override;
    bool RubriqueSansLigne(int Rubrique) override { return !FRubriquesContrat.contains(Rubrique); }

private:
    Currency EvaluerMontant(const QString &Ctp, const QString &Qualifiant, int Rubrique,
                            const QString &Formule);
    // The rate of a rubrique in column 2 (employee) or 5 (employer) over the contract's lines of the
    // month: the rate they share, or, when their payslips carry different rates, the rate their amounts
    // carry (amount over base).
    Currency TauxRubrique(int Colonne, int Rubrique);
    // The formula with each rate term "F2[R]" or "F5[R]" replaced by that rate.
    QString AvecTaux(const QString &Formule);
    void EcrireLigne(const QString &Ctp, const QString &Qualifiant, int Rubrique, Currency Base,
                     Currency TauxSal, Currency TauxPat, Currency TauxDecl, Currency MontantSal,
                     Currency MontantPat);

    std::unique_ptr<TQelCalculRegroupementPaie> FCalculRegroup;
    std::unique_ptr<TDataSet> FKbmResult;
    TDataSet *FTableEtab = nullptr;
    TDataSet *FTableCtt = nullptr;
    std::unique_ptr<TDataSet> FTableBullCalc;
    // The rubriques of FTableBullCalc's lines.
    QSet<int> FRubriquesContrat;
    // The rates of the current contract already worked out, by column * 100000 + rubrique.
    QHash<int, Currency> FTauxContrat;
    TPeriode FPeriodeCalc;
    double FEffectif = 0;
    TQelModuleInfosVariables *FModuleInfosVar = nullptr;
};
