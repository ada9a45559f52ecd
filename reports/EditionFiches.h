#pragma once

#include "reports/GenererEdition.h"

#include <QString>

// The display of one figure of the individual sheet on the row labelled Libelle: empty when the
// value rounds to 0; "0" on the payslip count; raw on the total of a heading row and of the net to
// pay; "# #00.00" elsewhere.
QString TexteCelluleFicheIndividuelle(const QString &Libelle, double Valeur, bool Total);
// The display of one figure of the tax sheet: on the payslip count without zero nor cents, elsewhere
// without zero.
QString TexteCelluleFicheFiscale(const QString &Libelle, double Valeur);

// "Fiche individuelle": per contract and calendar year (a new page each), the employee's identity and
// the 36 rows of monthly figures (A4 landscape).
class TFormFicheIndividuelle : public TFormQRBase
{
public:
    TFormFicheIndividuelle();
    QString ClassName() const override { return QStringLiteral("TFormFicheIndividuelle"); }
    static QString GetNom() { return QStringLiteral("Fiche individuelle"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

private:
    void Construire();

    TElementEtat *FDossier = nullptr;
    TElementEtat *FCabinet = nullptr;
};

class TIQRFicheIndividuelle : public TIntegQRBase<TFormFicheIndividuelle>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRFicheIndividuelle"); }
};

class TGenererEditionFicheIndividuelle
    : public TGenererEditionQRBase<TFormFicheIndividuelle, TIQRFicheIndividuelle>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PFID"); }
    // The framework's period text, " - ", the year of the period's end.
    QString GetTextePeriode() const;
    QString GetNomFicExport() override;
};

// "Fiche fiscale": per establishment (a new page each), the 36 rows summed over the establishment for
// January to December of the period's first year (A4 landscape).
class TFormFicheFiscale : public TFormQRBase
{
public:
    TFormFicheFiscale();
    QString ClassName() const override { return QStringLiteral("TFormFicheFiscale"); }
    static QString GetNom() { return QStringLiteral("Fiche fiscale"); }
    QString Nom() const override { return GetNom(); }
    void Charger() override;
    void QuickRepBeforePrint(bool &PrintReport) override;

private:
    void Construire();

    int FAnnee = 0;
    QString FEtabMatricule;
    QString FEtabLibelle;
    TElementEtat *FDossier = nullptr;
    TElementEtat *FCabinet = nullptr;
};

class TIQRFicheFiscale : public TIntegQRBase<TFormFicheFiscale>
{
public:
    QString NomClasse() const override { return QStringLiteral("TIQRFicheFiscale"); }
};

class TGenererEditionFicheFiscale : public TGenererEditionQRBase<TFormFicheFiscale, TIQRFicheFiscale>
{
public:
    QString GetPlanClassCode() const override { return QStringLiteral("PFFI"); }
};
