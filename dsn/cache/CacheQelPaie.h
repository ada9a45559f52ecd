#pragma once

#include "base/EnumSet.h"
#include "dsn/cache/CacheDsnDossier.h"

#include <memory>

// The levels of what a cache holds: the norm's standard data shared by every cache of the process,
// the signed-in user's data and the dossier's data.
enum TNiveauCache { tncCommunStd, tncCommunPerso, tncDossier };
using TNiveauxCache = TEnumSet<TNiveauCache>;

// The dossier-level lists, one line each: the property, the element class and the service operation
// that fetches them.
// clang-format off
#define QEL_CACHE_DOSSIER_LISTES(X)                                                                          \
    X(Etablissements, TEtablissement, RecupEtablissements)                                                   \
    X(Contrats, TContrat, RecupContrats)                                                                     \
    X(Salaries, TSalarie, RecupSalaries)                                                                     \
    X(EtablissementsAdresses, TEtablissementAdresse, RecupEtablissementAdresses)                             \
    X(LieuxTravail, TLieuTravail, RecupLieuTravails)                                                         \
    X(ArretsTravail, TArretTravail, RecupArretTravails)                                                      \
    X(EntreprisesMillesimes, TEntrepriseMillesime, RecupEntrepriseMillesimes)                                \
    X(EtablissementsPeriodes, TEtablissementPeriode, RecupEtablissementPeriodes)                             \
    X(Banques, TBanque, RecupBanques)                                                                        \
    X(ParametragesOps, TParametrageOps, RecupParametragesOps)                                                \
    X(Caisses, TCaisse, RecupCaisses)                                                                        \
    X(ContratsCaisses, TContratCaisse, RecupContratCaisses)                                                  \
    X(SuspensionsTravail, TSuspensionTravail, RecupSuspensions)
// The norm's lists shared by every cache.
#define QEL_CACHE_STD_LISTES(X)                                                                              \
    X(DsnControles, TDsnControle, RecupDsnControles)                                                         \
    X(ListeDsns, TListeDsn, RecupListeDsns)                                                                  \
    X(CodesTypePers, TCodeTypePers, RecupCodesTypePers)
// clang-format on

// The lists of one opened dossier, between the screens and the payroll service: each is fetched from
// the service on its first read and kept until its level (or, for a declaration's lists, its own
// invalidation) drops it; the cache never checks whether the data changed behind it. What a property
// returns is held by the cache: callers read it and may change its items, never free it, and keep it
// no longer than the next invalidation that covers it.
//
// The norm's lists are shared by every cache of the process. Each cache keeps a share of the lists
// it handed out, so that a cache that drops them (its invalidation, its destruction, the creation
// of a new cache, after which the next reader reloads them through its own service) never frees a
// list that another cache still holds; a list goes when its last holder lets it go.
class TCacheQelPaie
{
public:
    template<class T>
    using TListe = TListeEntiteQelPaie<T>;

    TCacheQelPaie(TServiceQelPaieAbstrait *Service, bool OwnsService);
    ~TCacheQelPaie();
    TCacheQelPaie(const TCacheQelPaie &) = delete;
    TCacheQelPaie &operator=(const TCacheQelPaie &) = delete;

    TServiceQelPaieAbstrait *Service() const { return FService; }

#define QEL_CACHE_PROPRIETE(Propriete, Classe, Operation) TListe<Classe> *Propriete();
    QEL_CACHE_STD_LISTES(QEL_CACHE_PROPRIETE)
    QEL_CACHE_DOSSIER_LISTES(QEL_CACHE_PROPRIETE)
#undef QEL_CACHE_PROPRIETE
    TEntreprise *Entreprise();

    // The user's level: holders that nothing in the cache fills; the cache owns what is given.
    TCabinet *CabinetEnCours() const
    {
        return FCabinetEnCours.get();
    }
    void SetCabinetEnCours(std::unique_ptr<TCabinet> Value)
    {
        FCabinetEnCours = std::move(Value);
    }
    TCollaborateur *CollaborateurEnCours() const
    {
        return FCollaborateurEnCours.get();
    }
    void SetCollaborateurEnCours(std::unique_ptr<TCollaborateur> Value)
    {
        FCollaborateurEnCours = std::move(Value);
    }
    const QString &CodeDossierEnCours() const
    {
        return FCodeDossierEnCours;
    }
    void SetCodeDossierEnCours(const QString &Value)
    {
        FCodeDossierEnCours = Value;
    }
    // The dossier's declarations: a holder as well.
    TListe<TDsnDossier> *DsnDossiers() const
    {
        return FDsnDossiers.get();
    }
    void SetDsnDossiers(std::unique_ptr<TListe<TDsnDossier>> Value)
    {
        FDsnDossiers = std::move(Value);
    }

    // The lists of the declaration DsnId, through its per-declaration cache (created on first need).
#define QEL_CACHE_GET(Propriete, Liste, Operation)                                                           \
    Liste *Get##Propriete(qint64 DsnId)                                                                      \
    {                                                                                                        \
        return CacheDsn(DsnId)->Propriete();                                                                 \
    }
    QEL_CACHE_DSN_LISTES(QEL_CACHE_GET)
#undef QEL_CACHE_GET

    void InvaliderCache(TNiveauCache Niveau);
    // Each level of the set, in the enumeration's order.
    void InvaliderCache(TNiveauxCache Niveaux);
    void InvaliderResultatsCtrl(qint64 DsnId);
    void InvaliderVersementsOps(qint64 DsnId);
    void InvaliderListeDeclarationModifContrats(qint64 DsnId);
    // Every per-declaration cache that exists drops its control results.
    void InvaliderEnsembleResultatsCtrls();

private:
    TCacheDsnDossier *CacheDsn(qint64 DsnId);

    TServiceQelPaieAbstrait *FService;
    bool FOwnsService;
    std::unique_ptr<TCabinet> FCabinetEnCours;
    QString FCodeDossierEnCours;
    std::unique_ptr<TCollaborateur> FCollaborateurEnCours;
    std::unique_ptr<TListe<TDsnDossier>> FDsnDossiers;
    std::unique_ptr<TListe<TCacheDsnDossier>> FCacheDsnDossiers;
    std::unique_ptr<TEntreprise> FEntreprise;
#define QEL_CACHE_CHAMP(Propriete, Classe, Operation) std::unique_ptr<TListe<Classe>> F##Propriete;
    QEL_CACHE_DOSSIER_LISTES(QEL_CACHE_CHAMP)
#undef QEL_CACHE_CHAMP
    // This cache's shares of the norm's lists it handed out.
#define QEL_CACHE_PART(Propriete, Classe, Operation) std::shared_ptr<TListe<Classe>> F##Propriete;
    QEL_CACHE_STD_LISTES(QEL_CACHE_PART)
#undef QEL_CACHE_PART
};
