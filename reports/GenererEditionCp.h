#pragma once

#include "reports/GenererEdition.h"

// The paid-leave reports' form over TParamsEditionCp (A4 portrait); their registration and generator
// are TIntegQRBaseCP and TGenererEditionQRBaseCP.
class TFormQRBaseCP : public TFormQRBase
{
public:
    TFormQRBaseCP();
    QString ClassName() const override { return QStringLiteral("TFormQRBaseCP"); }
    // Keeps the parameters and banks; with a table, the form's table takes its structure and records.
    void Initialiser(TParamsEditionCp *Params, const TBanqueEditions &Banques, TDataSet *PKbmMemTable);
    QString GetLibelle() const override;
    TParamsEditionCp *ParamsCp() const { return FParamsCp; }

protected:
    TParamsEditionCp *FParamsCp = nullptr;
};

template<class TForm>
using TIntegQRBaseCP = TIntegQRBase<TForm, TParamsEditionCp>;
template<class TForm, class TIQR>
using TGenererEditionQRBaseCP = TGenererEditionQRBase<TForm, TIQR, TParamsEditionCp>;
