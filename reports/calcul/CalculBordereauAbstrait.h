#pragma once

#include "base/Currency.h"

#include <QSet>
#include <QString>

class TDataSet;

// The rules of the URSSAF contribution slip: for the contract being computed, one rule per CTP and
// qualifier decides, rubrique by rubrique, whether the rubrique feeds the CTP's line (by asking the
// mapping table) and with which formulas of base, rates and amounts. The rules reach their data only
// through the five abstract operations.
class TCalculBordereauAbstrait
{
public:
    TCalculBordereauAbstrait() = default;
    virtual ~TCalculBordereauAbstrait() = default;
    TCalculBordereauAbstrait(const TCalculBordereauAbstrait &) = delete;
    TCalculBordereauAbstrait &operator=(const TCalculBordereauAbstrait &) = delete;

    // Runs every rule, in order, for the current contract.
    void CalculerRegles();

    // The contract tests of the rules, on the current contract and establishment.
    bool EstRegime01Ou03();
    bool EstTypeExo17();
    bool EstEtabAlsaceMoselle();
    bool EstDispositifPublic();
    bool EstNatureContrat80();
    bool EstRisqueRegime140();
    bool EstEffectif50EtPlus();

    // The number of rules that CalculerRegles runs.
    static int NombreRegles();

    // Every rubrique whose lines a rule reads, whatever the contract: a line of any other rubrique
    // changes no slip line, so a caller may leave such lines out before the computation.
    static const QSet<int> &RubriquesLues();

    // One rule: its CTP and qualifier, its condition, the rubriques it asks of the mapping table and
    // the lines it adds without asking.
    struct TRegle;

protected:
    // Adds one slip line from six formula texts: base, employee rate, employer rate, declared rate,
    // employee amount, employer amount.
    virtual void AjouterLigne(const QString &Ctp, const QString &Qualifiant, int Rubrique,
                              const QString &Base, const QString &TauxSal, const QString &TauxPat,
                              const QString &TauxDecl, const QString &MontantSal,
                              const QString &MontantPat) = 0;
    // The contract table, on the contract being computed.
    virtual TDataSet *GetTableCtt() = 0;
    // The establishment table, on the establishment being computed.
    virtual TDataSet *GetTableEtab() = 0;
    virtual double GetEffectif() = 0;
    // The value of a formula text, four decimals.
    virtual Currency CalculerFormule(const QString &Formule) = 0;
    // Whether the contract has no payslip line of the rubrique, so that every amount term of it is 0.
    // A line whose base and amounts only combine such terms is 0 and never written: the rules skip it
    // without building or evaluating its formulas. By default every rubrique may have lines.
    virtual bool RubriqueSansLigne(int Rubrique);

    // F1, F2, F5, "0", F3, F6 of the rubrique.
    void AjouterLigneStandard(const QString &Ctp, const QString &Qualifiant, int Rubrique);

private:
    void ExecuterRegle(const TRegle &Regle);
    // Whether the mapping table gives the rubrique to this CTP and qualifier for the contract.
    bool RubriqueAttendue(int Rubrique, const QString &Ctp, const QString &Qualifiant);
    void AjouterLigneForme(const QString &Ctp, const QString &Qualifiant, int Rubrique, int Forme);
    // Whether the line of that form would have a zero base and zero amounts for the contract.
    bool LigneNulle(int Rubrique, int Forme);
    void AjouterLignesProratisees(const QString &Ctp, const QString &Qualifiant, int Forme);
};
