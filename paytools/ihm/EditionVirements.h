#pragma once

#include "paytools/Etebac.h"
#include "reports/GenererEdition.h"

#include <memory>

// What the transfer report's header prints besides the dossier: the settings of the run's SEPA
// conversion and the execution date.
struct TEnteteVirements
{
    QString Banque;
    QString IbanSwift;
    QString Format;
    QString TypeVirement;
    QString DateExec;
};

// "Virements": the transfers of a run, one line per employee with the account paid and the amount, a
// page per establishment, then their total and number.
class TFormVirements : public TFormQRBase
{
public:
    TFormVirements();
    QString ClassName() const override { return QStringLiteral("TFormVirements"); }
    static QString GetNom() { return QStringLiteral("Virements"); }
    QString Nom() const override { return GetNom(); }
    // The report prints the transfer table it is given.
    void Charger() override {}
    void QuickRepBeforePrint(bool &PrintReport) override;

    // The header of the run being printed.
    static TEnteteVirements &Entete();
    // The transfer table as the report's memory table.
    static std::unique_ptr<TDataSet> Table(const TTableVirements &Virements);

private:
    void Construire();

    TElementEtat *FDossier = nullptr;
    TElementEtat *FEntreprise = nullptr;
    TElementEtat *FBanque = nullptr;
    TElementEtat *FIban = nullptr;
    TElementEtat *FDate = nullptr;
    TElementEtat *FFormat = nullptr;
    TElementEtat *FType = nullptr;
    TElementEtat *FCabinet = nullptr;
};

class TIQRVirements : public TIntegQRBase<TFormVirements>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRVirements"); }
};

class TGenererEditionVirements : public TGenererEditionQRBase<TFormVirements, TIQRVirements>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PVIR"); }
};

namespace EditionVirements {

// Gives the report engine its transfer report.
void Enregistrer();
// Prints the transfer table through the report engine (preview, filed under "PVIR"); Params gets the
// execution date.
void Imprimer(const TTableVirements &Virements, const TEnteteVirements &Entete, TParamsEdition &Params);

} // namespace EditionVirements
