#pragma once

#include "base/Currency.h"
#include "reports/GenererEdition.h"
#include "reports/SommesRubriques.h"

#include <QHash>
#include <QPair>

#include <array>
#include <memory>
#include <vector>

class TListeEnregistrement;

// One employee's labour cost over a year: hours, gross, net, employee and employer contributions,
// total cost, rate of charges and hourly cost. Without hours the line has no figure.
struct TCoutSalarie
{
    bool SansHeures = true;
    Currency Heures, Brut, Net, PartSalariale, PartPatronale, Total, TauxCharges, CoutHoraire;
};

// The figures from the employee's payslip lines of the year (record list in payslip-line order), or
// from each of the employee's contracts' lines as numbers, in increasing rubrique.
TCoutSalarie CalculerCoutSalarie(const TListeEnregistrement &Lignes);
TCoutSalarie CalculerCoutSalarie(const std::vector<TLignesMontants> &Contrats);
// Rounded to 2 or 4 decimals, halves away from zero.
Currency ArrondirMontant(Currency Valeur, int Decimales);
// Employer part × 100 / gross rounded to 4 decimals, and total / hours rounded to 2: 0 when what
// divides is 0.
Currency TauxDeCharges(Currency PartPatronale, Currency Brut);
Currency CoutHoraire(Currency Total, Currency Heures);

// "Coût moyen de la main d'oeuvre": for one calendar year, each employee paid in each establishment
// with their figures, the establishment's totals and the company's (A4 landscape). The loading reads
// the year's lines once, the server adding up each contract's year by rubrique: the report's table (a
// row per establishment, employee and rubrique paid, which the export writes) and every employee's
// figures come from it, read as they come; each figure prints with its employee's line.
class TFormCoutMoyenMainOeuvre : public TFormQRBase
{
public:
    TFormCoutMoyenMainOeuvre();
    QString ClassName() const override { return QStringLiteral("TFormCoutMoyenMainOeuvre"); }
    static QString GetNom() { return QStringLiteral("Coût moyen de la main d'oeuvre"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

    // The company's totals once printed: hours, gross, net, employee and employer parts, total, rate of
    // charges, hourly cost (tests).
    const std::array<Currency, 8> &DerniersTotauxEntreprise() const { return FDerniersTotauxEntreprise; }

private:
    void Construire();
    void CalculerSalarie();

    int FAnnee = 0;
    std::array<Currency, 8> TabTotal{};
    std::array<Currency, 8> TabTotalEntreprise{};
    std::array<Currency, 8> FDerniersTotauxEntreprise{};
    TCoutSalarie FSalarie;
    // By establishment and employee.
    QHash<QPair<int, int>, TCoutSalarie> FCouts;
    TElementEtat *FDossier = nullptr;
    TElementEtat *FCabinet = nullptr;
    TElementEtat *FCabinetPied = nullptr;
    TElementEtat *FAnneeLib = nullptr;
};

class TIQRCoutMoyenMainOeuvre : public TIntegQRBase<TFormCoutMoyenMainOeuvre>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRCoutMoyenMainOeuvre"); }
};

class TGenererEditionCoutMoyenMainOeuvre
    : public TGenererEditionQRBase<TFormCoutMoyenMainOeuvre, TIQRCoutMoyenMainOeuvre>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PEMO"); }
};
