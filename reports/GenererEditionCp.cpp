#include "reports/GenererEditionCp.h"

#include "reports/StyleEditions.h"

using namespace Qt::StringLiterals;
using namespace StyleEditions;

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

void TFormQRBaseCP::NoterNonImprimes(const QList<TEtabNonImprime> &Etabs)
{
    FNonImprimes = Etabs;
    TBandeEtat &resume = FEtat.Resume();
    if (Etabs.isEmpty())
        return;
    // Under the last establishment: a reader who misses one finds it named here with its reason.
    constexpr double Ligne = 4.5;
    const double l = FEtat.LargeurImprimable();
    resume.Hauteur = 9 + Ligne * double(Etabs.size());
    resume.AjouterTrait(0, 1, l, Filet);
    resume.AjouterLibelle(u"Etablissements non imprimés :"_s, 0, 3, l, Police(9, true)).Couleur = Bleu;
    double y = 8;
    for (const TEtabNonImprime &e : Etabs) {
        resume
            .AjouterLibelle(u"%1 %2 : %3"_s.arg(e.Matricule, e.Libelle, e.Raison).simplified(), 2, y, l - 2,
                            Police(8))
            .Couleur = Corps;
        y += Ligne;
    }
}
