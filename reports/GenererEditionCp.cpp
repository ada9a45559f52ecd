/*
 * Keeps the paid-leave parameters beside the common report form, builds the report's label from
 * them and writes the closing notes into the summary band. Initialiser has to come first: until it
 * has stored parameters, GetLibelle gives an empty string. The notes are placed by a running
 * vertical position, which finally becomes the band's height.
 */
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
    // The base gets a null pointer since its field holds another parameter class; code working on
    // this form reads ParamsCp(), not Params().
    TFormQRBase::Initialiser(nullptr, Banques, PKbmMemTable);
    FParamsCp = Params;
}

QString TFormQRBaseCP::GetLibelle() const
{
    return FParamsCp ? FParamsCp->Infos().Cabinet.RaisonSociale + u" - "_s +
                           FParamsCp->Infos().Dossier.RaisonSociale
                     : QString();
}

void TFormQRBaseCP::NoterNonImprimes(const QList<TEtabNonImprime> &Etabs, const QStringList &Manques,
                                     const QStringList &AVerifier)
{
    FNonImprimes = Etabs;
    FManques = Manques;
    FAVerifier = AVerifier;
    TBandeEtat &resume = FEtat.Resume();
    // The lists are stored before this return, so the getters answer for an empty outcome too.
    if (Etabs.isEmpty() && Manques.isEmpty() && AVerifier.isEmpty())
        return;
    // Under the last establishment: a reader who misses one finds it named here with its reason, and a
    // figure printed as zero for want of its data says so.
    constexpr double Ligne = 4.5;
    const double l = FEtat.LargeurImprimable();
    double y = 3;
    // Each section moves y on for the next. One establishment alone: 3, 8 after the heading, 12.5
    // after its line, 13.5 after the gap, hence a height of 13.5.
    const auto rubrique = [&](const QString &Titre, const QStringList &Lignes) {
        if (Lignes.isEmpty())
            return;
        resume.AjouterLibelle(Titre, 0, y, l, Police(9, true)).Couleur = Bleu;
        y += 5;
        for (const QString &t : Lignes) {
            // Line breaks inside a text become blanks, as each entry is given the height of one
            // line.
            resume.AjouterLibelle(t.simplified(), 2, y, l - 2, Police(8)).Couleur = Corps;
            y += Ligne;
        }
        y += 1;
    };
    resume.AjouterTrait(0, 1, l, Filet);
    QStringList etabs;
    for (const TEtabNonImprime &e : Etabs)
        etabs << u"%1 %2 : %3"_s.arg(e.Matricule, e.Libelle, e.Raison);
    rubrique(u"Etablissements non imprimés :"_s, etabs);
    rubrique(u"Données absentes des bulletins :"_s, Manques);
    rubrique(u"Points à vérifier :"_s, AVerifier);
    resume.Hauteur = y;
}
