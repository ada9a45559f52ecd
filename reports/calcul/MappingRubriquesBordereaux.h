#pragma once

#include <QString>

// Under which contribution-type code (CTP) and qualifier of the URSSAF slip a payslip rubrique
// belongs for a contract, by the contract's pay-plan code and complementary compulsory regime. The
// table is read once from the library's data and never changes afterwards, so lookups need no lock.
class TRubriquesBordereaux
{
public:
    TRubriquesBordereaux() = delete;

    // CTP * 1000 + qualifier (727920 is CTP "727", qualifier "920"), or 0. First hit wins among
    // Rub_PPCode_Regime, Rub_PPCode_DEFAUT, Rub_DEFAUT_Regime and Rub_DEFAUT_DEFAUT; keys are
    // compared exactly, with regard to case and without trimming.
    static int TrouverCtpRubrique(const QString &Rub, const QString &PPCode,
                                  const QString &CpltRegimeObligatoire);

    // The number of keys of the table.
    static int NombreEntrees();
};
