#pragma once

#include "bridge/service/ServiceQelPaie.h"

#include <memory>

// The lists of one declaration, one line each: the property, the list type and the service
// operation that fetches it by the declaration's identifier.
// clang-format off
#define QEL_CACHE_DSN_LISTES(X)                                                                              \
    X(Activites, TListeEntiteQelPaie<TActivite>, RecupActivitesParDsnId)                                     \
    X(AffectationsFiscales, TListeEntiteQelPaie<TAffectationFiscale>, RecupAffectationFiscalesParDsnId)       \
    X(AffiliationsPrevs, TListeEntiteQelPaie<TAffiliationPrev>, RecupAffiliationPrevsParDsnId)                \
    X(Anciennetes, TListeEntiteQelPaie<TAnciennete>, RecupAnciennetesParDsnId)                               \
    X(AssujettissementsFiscaux, TListeEntiteQelPaie<TAssujettissementFiscal>, RecupAssujettissementFiscalsParDsnId) \
    X(BasesAssujetties, TListeEntiteQelPaie<TBaseAssujettie>, RecupBaseAssujettiesParDsnId)                  \
    X(BordereauxCotisations, TListeEntiteQelPaie<TBordereauCotisation>, RecupBordereauCotisationsParDsnId)    \
    X(ComposantsVersements, TListeEntiteQelPaie<TComposantVersement>, RecupComposantVersementsParDsnId)       \
    X(ContactsDsn, TListeEntiteQelPaie<TContactDsn>, RecupContactDsnsParDsnId)                               \
    X(CotisationsAgregees, TListeEntiteQelPaie<TCotisationAgregee>, RecupCotisationAgregeesParDsnId)          \
    X(CotisationsEtablissements, TListeEntiteQelPaie<TCotisationEtablissement>, RecupCotisationEtablissementsParDsnId) \
    X(CotisationsProportionnelles, TListeEntiteQelPaie<TCotisationProportionnelle>, RecupCotisationProportionnellesParDsnId) \
    X(CpltsBasesAssujetties, TListeEntiteQelPaie<TCpltBaseAssujettie>, RecupCpltBaseAssujettiesParDsnId)     \
    X(DeclarationsArrets, TListeEntiteQelPaie<TDeclarationArretTravail>, RecupDeclarationArretsParDsnId)      \
    X(DeclarationsCaisses, TListeEntiteQelPaie<TDeclarationCaisse>, RecupDeclarationCaissesParDsnId)          \
    X(DeclarationsContratsCaisses, TListeEntiteQelPaie<TDeclarationContratCaisse>, RecupDeclarationContratCaissesParDsnId) \
    X(DeclarationsContrats, TListeEntiteQelPaie<TDeclarationContrat>, RecupDeclarationContratsParDsnId)       \
    X(DeclarationsDestinataires, TListeEntiteQelPaie<TDeclarationDestinataire>, RecupDeclarationDestinatairesParDsnId) \
    X(ListeDeclarationModifContrats, TQelListe<TListeDeclarationModifContrat>, RecupListeDeclarationModifContratsParDsnId) \
    X(DeclarationsSalaries, TListeEntiteQelPaie<TDeclarationSalarie>, RecupDeclarationSalariesParDsnId)       \
    X(DeclarationsModifsSalaries, TListeEntiteQelPaie<TDeclarationModifSalarie>, RecupDeclarationModifSalariesParDsnId) \
    X(DeclarationsSuspensions, TListeEntiteQelPaie<TDeclarationSuspensionTravail>, RecupDeclarationSuspensionsParDsnId) \
    X(Penibilites, TListeEntiteQelPaie<TPenibilite>, RecupPenibilitesParDsnId)                               \
    X(DonneesPreceDecl, TListeEntiteQelPaie<TDonneesPreceDecl>, RecupDonneesPreceDeclParDsnId)               \
    X(Primes, TListeEntiteQelPaie<TPrime>, RecupPrimesParDsnId)                                              \
    X(Remunerations, TListeEntiteQelPaie<TRemuneration>, RecupRemunerationsParDsnId)                         \
    X(ResultatsCtrl, TListeEntiteQelPaie<TResultatCtrl>, RecupResultatCtrlsParDsnId)                         \
    X(RevenusBruts, TListeEntiteQelPaie<TRevenuBrut>, RecupRevenuBrutsParDsnId)                              \
    X(TempsPartielsTheras, TListeEntiteQelPaie<TTempsPartielThera>, RecupTempsPartielTherasParDsnId)          \
    X(Preavis, TListeEntiteQelPaie<TPreavis>, RecupPreavisParDsnId)                                          \
    X(Versements, TListeEntiteQelPaie<TVersement>, RecupVersementsParDsnId)                                  \
    X(VersementsOps, TListeEntiteQelPaie<TVersementOps>, RecupVersementOpssParDsnId)                         \
    X(Titres, TListeEntiteQelPaie<TTitre>, RecupTitresParDsnId)                                              \
    X(RegularisationPass, TListeEntiteQelPaie<TRegularisationPas>, RecupRegularisationPassParDsnId)           \
    X(BeneficiairesHonoraires, TListeEntiteQelPaie<TBeneficiaireHonoraire>, RecupBeneficiaireHonorairesParDsnId) \
    X(Honoraires, TListeEntiteQelPaie<THonoraire>, RecupHonorairesParDsnId)                                  \
    X(AffilRetraitesATort, TListeEntiteQelPaie<TAffilRetraiteATort>, RecupAffilRetraiteATortParDsnId)        \
    X(PerAffilRetraitesATort, TListeEntiteQelPaie<TPerAffilRetraiteATort>, RecupPerAffilRetraiteATortParDsnId) \
    X(BaseAssujRetraitesATort, TListeEntiteQelPaie<TBaseAssujRetraiteATort>, RecupBaseAssujRetraiteATortParDsnId) \
    X(BaseAssujRegVieillsATort, TListeEntiteQelPaie<TBaseAssujRegVieillATort>, RecupBaseAssujRegVieillATortParDsnId) \
    X(LigneServices, TListeEntiteQelPaie<TLigneService>, RecupLigneServiceParDsnId)                          \
    X(CoordsBancairesSpecs, TListeEntiteQelPaie<TCoordsBancairesSpec>, RecupCoordsBancairesSpecsParDsnId)     \
    X(CpltOeths, TListeEntiteQelPaie<TCpltOeth>, RecupCpltOethsParDsnId)                                     \
    X(RevenusNets, TListeEntiteQelPaie<TRevenuNet>, RecupRevenuNetsParDsnId)
// clang-format on

// The lists of one DSN declaration, each fetched from the payroll service on its first read, by the
// declaration's identifier (the object's Id), and kept until dropped. The service cache creates one
// per declaration asked for and owns it; the service is the service cache's, never freed here.
// Lists are returned as held: callers read them and may change their items, never free them.
class TCacheDsnDossier : public TEntiteQelPaie
{
public:
    static const TClasseEntite &ClasseStatique();
    const TClasseEntite &ClasseEntite() const override { return ClasseStatique(); }

    explicit TCacheDsnDossier(TServiceQelPaieAbstrait *Service = nullptr);
    ~TCacheDsnDossier() override;

#define QEL_CACHE_DSN_PROPRIETE(Propriete, Liste, Operation) Liste *Propriete();
    QEL_CACHE_DSN_LISTES(QEL_CACHE_DSN_PROPRIETE)
#undef QEL_CACHE_DSN_PROPRIETE

    // The lists that can be dropped one by one, to be fetched again on their next read.
    void InvaliderResultatsCtrl();
    // The payments to social organisms, then their components.
    void InvaliderVersementsOps();
    void InvaliderListeDeclarationModifContrats();

protected:
    // A cache holds lists of its own: it is never copied.
    void CopierDe(const TEntiteBase &Source) override;

private:
    TServiceQelPaieAbstrait *FService;
#define QEL_CACHE_DSN_CHAMP(Propriete, Liste, Operation) std::unique_ptr<Liste> F##Propriete;
    QEL_CACHE_DSN_LISTES(QEL_CACHE_DSN_CHAMP)
#undef QEL_CACHE_DSN_CHAMP
};
