#include "reports/GenererEditionCp.h"

using namespace Qt::StringLiterals;

TFormQRBaseCP::TFormQRBaseCP()
{
    FEtat.SetPaysage(false);
    FEtat.SetMarge(10);
}

void TFormQRBaseCP::Initialiser(TParamsEditionCp *Params, const TBanqueEditions &Banques,
                                TDataSet *PKbmMemTable)
{
    TFormQRBase::Initialiser(nullptr, Banques, PKbmMemTable);
    FParamsCp = Params;
}

QString TFormQRBaseCP::GetLibelle() const
{
    return FParamsCp ? FParamsCp->Infos().Cabinet.RaisonSociale + u" - "_s +
                           FParamsCp->Infos().Dossier.RaisonSociale
                     : QString();
}
