#include "dsn/cache/CacheQelPaie.h"

namespace {

// The process's current norm lists: empty until a cache loads them, emptied when a cache drops its
// standard level or a new cache is created.
#define QEL_CACHE_PARTAGEE(Propriete, Classe, Operation)                                                     \
    std::shared_ptr<TListeEntiteQelPaie<Classe>> g##Propriete;
QEL_CACHE_STD_LISTES(QEL_CACHE_PARTAGEE)
#undef QEL_CACHE_PARTAGEE

void OublierListesPartagees()
{
#define QEL_CACHE_OUBLIER(Propriete, Classe, Operation) g##Propriete.reset();
    QEL_CACHE_STD_LISTES(QEL_CACHE_OUBLIER)
#undef QEL_CACHE_OUBLIER
}

} // namespace

TCacheQelPaie::TCacheQelPaie(TServiceQelPaieAbstrait *Service, bool OwnsService)
    : FService(Service)
    , FOwnsService(OwnsService)
{
    // The next read reloads the norm's lists through this cache's service; the caches that hold the
    // former ones keep them.
    OublierListesPartagees();
}

TCacheQelPaie::~TCacheQelPaie()
{
    InvaliderCache(TNiveauxCache{tncCommunStd, tncCommunPerso, tncDossier});
    if (FOwnsService)
        delete FService;
}

// The shared list when there is one, else a new one from this cache's service; this cache takes a
// share of what it hands out.
#define QEL_CACHE_LIRE_STD(Propriete, Classe, Operation)                                                     \
    TCacheQelPaie::TListe<Classe> *TCacheQelPaie::Propriete()                                                \
    {                                                                                                        \
        if (!g##Propriete)                                                                                   \
            g##Propriete = FService->Operation();                                                            \
        F##Propriete = g##Propriete;                                                                         \
        return F##Propriete.get();                                                                           \
    }
QEL_CACHE_STD_LISTES(QEL_CACHE_LIRE_STD)
#undef QEL_CACHE_LIRE_STD

#define QEL_CACHE_LIRE(Propriete, Classe, Operation)                                                         \
    TCacheQelPaie::TListe<Classe> *TCacheQelPaie::Propriete()                                                \
    {                                                                                                        \
        if (!F##Propriete)                                                                                   \
            F##Propriete = FService->Operation();                                                            \
        return F##Propriete.get();                                                                           \
    }
QEL_CACHE_DOSSIER_LISTES(QEL_CACHE_LIRE)
#undef QEL_CACHE_LIRE

TEntreprise *TCacheQelPaie::Entreprise()
{
    if (!FEntreprise)
        FEntreprise = FService->RecupEntreprise();
    return FEntreprise.get();
}

TCacheDsnDossier *TCacheQelPaie::CacheDsn(qint64 DsnId)
{
    if (!FCacheDsnDossiers)
        FCacheDsnDossiers = std::make_unique<TListe<TCacheDsnDossier>>(true);
    if (TCacheDsnDossier *cache = FCacheDsnDossiers->Trouver(DsnId))
        return cache;
    auto cache = std::make_unique<TCacheDsnDossier>(FService);
    cache->SetId(DsnId);
    TCacheDsnDossier *resultat = cache.get();
    FCacheDsnDossiers->Add(std::move(cache));
    return resultat;
}

// Each reference is emptied before what it held is freed (reset() does both in that order).
void TCacheQelPaie::InvaliderCache(TNiveauCache Niveau)
{
    switch (Niveau) {
    case tncCommunStd:
        OublierListesPartagees();
#define QEL_CACHE_LACHER(Propriete, Classe, Operation) F##Propriete.reset();
        QEL_CACHE_STD_LISTES(QEL_CACHE_LACHER)
        break;
    case tncCommunPerso:
        FCabinetEnCours.reset();
        FCollaborateurEnCours.reset();
        FCodeDossierEnCours.clear();
        break;
    case tncDossier:
        FEntreprise.reset();
        QEL_CACHE_DOSSIER_LISTES(QEL_CACHE_LACHER)
#undef QEL_CACHE_LACHER
        FDsnDossiers.reset();
        FCacheDsnDossiers.reset();
        break;
    }
}

void TCacheQelPaie::InvaliderCache(TNiveauxCache Niveaux)
{
    for (const TNiveauCache niveau : {tncCommunStd, tncCommunPerso, tncDossier})
        if (Niveaux.Contains(niveau))
            InvaliderCache(niveau);
}

void TCacheQelPaie::InvaliderResultatsCtrl(qint64 DsnId)
{
    CacheDsn(DsnId)->InvaliderResultatsCtrl();
}

void TCacheQelPaie::InvaliderVersementsOps(qint64 DsnId)
{
    CacheDsn(DsnId)->InvaliderVersementsOps();
}

void TCacheQelPaie::InvaliderListeDeclarationModifContrats(qint64 DsnId)
{
    CacheDsn(DsnId)->InvaliderListeDeclarationModifContrats();
}

void TCacheQelPaie::InvaliderEnsembleResultatsCtrls()
{
    if (FCacheDsnDossiers)
        for (TCacheDsnDossier *cache : *FCacheDsnDossiers)
            cache->InvaliderResultatsCtrl();
}
