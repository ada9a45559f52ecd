/*
 * Checks when the dossier cache goes back to its service and when it serves what it already holds.
 * A spy service appends the name of each spied read to a list owned by the test, and the tests
 * compare that log after reading, dropping and reading again; they clear it to leave earlier reads
 * out. Lists are dropped by level, by declaration or for all declarations, and the norm's lists
 * are shared between caches. The last test covers who frees the service.
 */
#include "dsn/cache/CacheQelPaie.h"

#include "bridge/service/ServiceQelPaieMemoire.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The in-memory service, recording the read operations the caches call ("Operation(argument)"),
// failing on demand, and telling when it is freed.
class ServiceEspion : public TServiceQelPaieMemoire
{
public:
    // One control is stored so that the norm's list is not empty: the sharing test counts it,
    // reads its segment and watches for its removal.
    explicit ServiceEspion(QStringList &Appels, bool *Libere = nullptr)
        : FAppels(Appels)
        , FLibere(Libere)
    {
        TDsnControle c;
        c.SetSegment(u"S20.G00.05.001"_s);
        Stocker(c);
    }
    // Sets the flag through a pointer, so the bool must outlive the service. The tests declare it
    // first for that reason.
    ~ServiceEspion() override
    {
        if (FLibere)
            *FLibere = true;
    }

    bool Echouer = false;

// Each spied read records its name (and declaration) before the in-memory service answers.
#define ESPION(Op, T)                                                                                        \
    PListe<T> Op() override                                                                                  \
    {                                                                                                        \
        Noter(QStringLiteral(#Op));                                                                          \
        return TServiceQelPaieMemoire::Op();                                                                 \
    }
// The declaration goes into the log, as in "RecupActivitesParDsnId(5)", so that a test can tell
// which declaration was read again.
#define ESPION_DSN(Op, T)                                                                                    \
    PListe<T> Op(qint64 DsnId) override                                                                      \
    {                                                                                                        \
        Noter(QStringLiteral(#Op "(%1)").arg(DsnId));                                                        \
        return TServiceQelPaieMemoire::Op(DsnId);                                                            \
    }
    ESPION(RecupContrats, TContrat)
    ESPION(RecupDsnControles, TDsnControle)
    ESPION_DSN(RecupActivitesParDsnId, TActivite)
    ESPION_DSN(RecupVersementsParDsnId, TVersement)
    ESPION_DSN(RecupVersementOpssParDsnId, TVersementOps)
    ESPION_DSN(RecupComposantVersementsParDsnId, TComposantVersement)
    ESPION_DSN(RecupResultatCtrlsParDsnId, TResultatCtrl)
#undef ESPION
#undef ESPION_DSN

private:
    // Records before throwing, so a failed read is still counted in the log.
    void Noter(const QString &Appel)
    {
        FAppels << Appel;
        if (Echouer)
            throw Exception(u"Service indisponible"_s);
    }

    QStringList &FAppels;
    bool *FLibere;
};

// One dossier's cache over a spy service that it owns.
class CacheQelPaieTest : public ::testing::Test
{
protected:
    // The order of these members matters: the service keeps a reference to appels and the cache
    // deletes the service, so the cache must be destroyed first and appels last.
    QStringList appels;
    ServiceEspion *service = new ServiceEspion(appels);
    std::unique_ptr<TCacheQelPaie> cache = std::make_unique<TCacheQelPaie>(service, true);
};

TEST_F(CacheQelPaieTest, AListIsFetchedOnceUntilItsLevelIsDropped)
{
    TCacheQelPaie::TListe<TContrat> *contrats = cache->Contrats();
    ASSERT_NE(contrats, nullptr);
    // The same pointer is returned, not an equal copy, and the log shows a single fetch.
    EXPECT_EQ(cache->Contrats(), contrats);
    cache->DsnControles();
    EXPECT_EQ(appels, (QStringList{u"RecupContrats"_s, u"RecupDsnControles"_s}));

    appels.clear();
    // An empty set of levels drops nothing.
    cache->InvaliderCache(TNiveauxCache{});
    cache->Contrats();
    EXPECT_TRUE(appels.isEmpty());

    // Contracts belong to the dossier level and the norm's controls to tncCommunStd, so here the
    // contracts alone are fetched again. The log is not cleared before the last step, which is why
    // it then holds both names.
    cache->InvaliderCache(tncDossier);
    cache->Contrats();
    cache->DsnControles();
    EXPECT_EQ(appels, QStringList{u"RecupContrats"_s});

    cache->InvaliderCache(TNiveauxCache{tncCommunStd});
    cache->DsnControles();
    EXPECT_EQ(appels, (QStringList{u"RecupContrats"_s, u"RecupDsnControles"_s}));
}

// A read that throws must not leave an empty list behind as if it were loaded. Two reads fail,
// then the same two succeed: four calls in the log.
TEST_F(CacheQelPaieTest, AFailedReadLeavesTheListEmptyForTheNextRead)
{
    service->Echouer = true;
    EXPECT_THROW(cache->Contrats(), Exception);
    EXPECT_THROW(cache->GetActivites(5), Exception);
    service->Echouer = false;
    EXPECT_NE(cache->Contrats(), nullptr);
    EXPECT_NE(cache->GetActivites(5), nullptr);
    EXPECT_EQ(appels.size(), 4);
}

TEST_F(CacheQelPaieTest, DeclarationListsAreKeptPerDeclaration)
{
    auto *activites5 = cache->GetActivites(5);
    EXPECT_EQ(cache->GetActivites(5), activites5);
    cache->GetActivites(6);
    EXPECT_EQ(appels, (QStringList{u"RecupActivitesParDsnId(5)"_s, u"RecupActivitesParDsnId(6)"_s}));
}

// Payments to organisms and their components are dropped together. GetVersements(5) is still
// served from the cache, so its read is missing from the second log.
TEST_F(CacheQelPaieTest, PaymentsToOrganismsAreDroppedWithTheirComponentsOnly)
{
    // Dropping the lists of a declaration never read raises nothing.
    EXPECT_NO_THROW(cache->InvaliderVersementsOps(7));
    EXPECT_NO_THROW(cache->InvaliderResultatsCtrl(7));
    EXPECT_NO_THROW(cache->InvaliderListeDeclarationModifContrats(7));

    cache->GetVersementsOps(5);
    cache->GetComposantsVersements(5);
    cache->GetVersements(5);
    appels.clear();
    cache->InvaliderVersementsOps(5);
    cache->GetVersementsOps(5);
    cache->GetComposantsVersements(5);
    cache->GetVersements(5);
    EXPECT_EQ(appels,
              (QStringList{u"RecupVersementOpssParDsnId(5)"_s, u"RecupComposantVersementsParDsnId(5)"_s}));
}

// Dropping declaration 5 leaves 6 in the cache, so one read is logged; dropping the whole set
// makes both be read again.
TEST_F(CacheQelPaieTest, ControlResultsAreDroppedForOneOrEveryDeclaration)
{
    for (const qint64 dsn : {5, 6})
        cache->GetResultatsCtrl(dsn);
    appels.clear();
    cache->InvaliderResultatsCtrl(5);
    cache->GetResultatsCtrl(5);
    cache->GetResultatsCtrl(6);
    EXPECT_EQ(appels, QStringList{u"RecupResultatCtrlsParDsnId(5)"_s});
    appels.clear();
    cache->InvaliderEnsembleResultatsCtrls();
    cache->GetResultatsCtrl(5);
    cache->GetResultatsCtrl(6);
    EXPECT_EQ(appels, (QStringList{u"RecupResultatCtrlsParDsnId(5)"_s, u"RecupResultatCtrlsParDsnId(6)"_s}));
}

TEST_F(CacheQelPaieTest, TheNormsListsAreSharedAndNeverFreedUnderAnotherCache)
{
    QStringList appelsAutre;
    bool autreLibere = false;
    // The second cache has its own spy and its own log, so the test can tell which service filled
    // the shared list.
    auto autre = std::make_unique<TCacheQelPaie>(new ServiceEspion(appelsAutre, &autreLibere), true);

    // After the second cache's creation, the first reader loads the lists for both.
    auto *controles = cache->DsnControles();
    ASSERT_EQ(controles->Count(), 1);
    EXPECT_EQ(autre->DsnControles(), controles);
    EXPECT_EQ(appels, QStringList{u"RecupDsnControles"_s});
    EXPECT_TRUE(appelsAutre.isEmpty());

    // The other cache drops them and goes: this cache's list stays whole.
    int retires = 0;
    // The callback counts elements leaving the list, which reveals whether the list was emptied or
    // destroyed while this cache still holds it.
    controles->OnNotify = [&](TDsnControle *, TCollectionNotification Action) {
        if (Action == cnRemoved)
            ++retires;
    };
    autre->InvaliderCache(tncCommunStd);
    autre.reset();
    EXPECT_TRUE(autreLibere);
    EXPECT_EQ(retires, 0);
    EXPECT_EQ(controles->Items(0)->Segment(), u"S20.G00.05.001"_s);

    // The next read reloads them; the former list goes with this cache's last share.
    appels.clear();
    // This read replaces the cache's share of the old list, which is then destroyed with its
    // single control: hence one removal. From here on controles points to a freed list and must
    // not be used.
    auto *rechargees = cache->DsnControles();
    EXPECT_EQ(appels, QStringList{u"RecupDsnControles"_s});
    EXPECT_EQ(rechargees->Count(), 1);
    EXPECT_EQ(retires, 1);
}

// With false the cache leaves the service alone, which is vital here since it lives on the stack.
// With true, destroying the cache deletes the service and sets the flag.
TEST(CacheQelPaie, TheServiceIsFreedOnlyWhenOwned)
{
    QStringList appels;
    bool libere = false;
    ServiceEspion service(appels, &libere);
    {
        TCacheQelPaie cache(&service, false);
        cache.GetActivites(5);
        cache.Contrats();
    }
    EXPECT_FALSE(libere);
    {
        TCacheQelPaie cache(new ServiceEspion(appels, &libere), true);
    }
    EXPECT_TRUE(libere);
}

} // namespace
