#pragma once

#include "reports/GenererEdition.h"

#include <memory>

// "Registre unique du personnel": every contract active during the period with the employee's
// identity, nationality, job, qualification, contract dates and nature, working-time arrangement and
// foreign-worker authorisation, the codes turned into the labels of the DSN code lists; then the
// trainees with their tutors. Exported as CSV only.
class TGenererEditionRegistreUniquePers : public TGenererEdition
{
public:
    TGenererEditionRegistreUniquePers();
    ~TGenererEditionRegistreUniquePers() override;

    QString GetNom() const override { return QStringLiteral("Registre unique du personnel"); }
    QString GetPlanClassCode() const override { return QStringLiteral("PRUP"); }
    TDataSet *GetSourceDonnees() override { return FTableCG.get(); }
    // The register's name in the export folder, without period.
    QString GetNomFicExport() override;
    // The register's lines, an empty line, the trainees' lines.
    void RemplirLignesCSV(QStringList &Lignes) override;
    // Refused: the register has no print preview.
    void AjouterEditionDansPrevisu(TPrevisualisationEditions &Prev) override;
    void ChargerParam(TParamsEdition *Params, const TBanqueEditions &Banques, TDataSet *KbmMemTable) override;

    TDataSet &TableStagiaires() { return *FTableStag; }

    // "M" for a social-security number starting with 1, 3, 5 or 7, "F" for another digit, empty for
    // an empty number or one that does not start with a digit.
    static QString SexeDepuisNir(const QString &Nir);
    // "" → "", "01" → "Visa", "02" → "Carte de séjour"; any other code raises EQELException.
    static QString ObtenirLibTypeTitreSejour(const QString &Code);

private:
    std::unique_ptr<TDataSet> FTableCG;
    std::unique_ptr<TDataSet> FTableStag;
};
