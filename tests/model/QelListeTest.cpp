/*
 * Checks a generic list of entities: searches and sums by predicate, lookup and sorting by Id,
 * deletion, and above all who frees the objects. The fixture fills an owning list with three
 * entities and notes the live instance counter beforehand, so that tests can tell whether an
 * object was freed, shared or copied. Sub-lists and non-owning lists share the objects of the
 * source, while an owning copy makes its own.
 */
#include "EntiteEssai.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using TListe = TListeEntiteQelPaie<TEntiteEssai>;
using TPredicat = TListe::TPredicat;

// Three items: Id 3 "b", Id 1 "a", Id 2 "b".
class QelListe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the first entity is created, so Vivants() counts only those made since,
        // including entities that a test declares on its stack.
        vivantsAvant = TEntiteEssai::Vivants;
        liste.Add(NouvelleEntite(3, u"b"_s));
        liste.Add(NouvelleEntite(1, u"a"_s));
        liste.Add(NouvelleEntite(2, u"b"_s));
    }
    int Vivants() const { return TEntiteEssai::Vivants - vivantsAvant; }
    static TPredicat NomEst(const QString &nom)
    {
        // The name is captured by value because the predicate is used after the argument may be
        // gone.
        return [nom](TEntiteEssai *e) { return e->Nom() == nom; };
    }

    int vivantsAvant = 0;
    TListe liste{true};
};

QList<qint64> Ids(const TQelListeAbstraite<TEntiteEssai> &l)
{
    QList<qint64> ids;
    for (const TEntiteEssai *e : l)
        ids << e->Id();
    return ids;
}

} // namespace

TEST_F(QelListe, RechercheComptageEtSommes)
{
    // Ids 3 and 2 both carry "b". The search returns the one at the lower index.
    EXPECT_EQ(liste.Trouver(NomEst(u"b"_s))->Id(), 3);
    EXPECT_EQ(liste.TrouverIndex(NomEst(u"a"_s)), 1);
    EXPECT_EQ(liste.Trouver(NomEst(u"z"_s)), nullptr);
    EXPECT_EQ(liste.TrouverIndex(NomEst(u"z"_s)), -1);
    EXPECT_EQ(liste.Compter(NomEst(u"b"_s)), 2);
    EXPECT_TRUE(liste.Any(NomEst(u"a"_s)));
    EXPECT_FALSE(liste.All(NomEst(u"a"_s)));
    EXPECT_TRUE(liste.All([](TEntiteEssai *e) { return e->Id() > 0; }));
    // The type returned by the lambda decides between an integer and a floating sum: 3+1+2 = 6
    // here, 1.5+0.5+1.0 = 3.0 below.
    EXPECT_EQ(liste.Somme([](TEntiteEssai *e) { return int(e->Id()); }), 6);
    EXPECT_DOUBLE_EQ(liste.Somme([](TEntiteEssai *e) { return e->Id() / 2.0; }), 3.0);

    int appels = 0;
    liste.Any([&](TEntiteEssai *e) { return ++appels, e->Id() == 3; });
    EXPECT_EQ(appels, 1); // Any stops at the first match

    // A single value is already too large: 3 shifted by 32 bits does not fit in an int.
    EXPECT_THROW(liste.Somme([](TEntiteEssai *e) { return e->Id() << 32; }), EIntOverflow);
    // Here each value fits in an int, but adding the largest int to the 6 already there does not.
    liste.Add(NouvelleEntite(std::numeric_limits<int>::max()));
    EXPECT_THROW(liste.Somme([](TEntiteEssai *e) { return int(e->Id()); }), EIntOverflow);
}

TEST(QelListeVide, ReponsesNeutres)
{
    TListeEntiteQelPaie<TEntiteEssai> vide(true);
    const auto toujours = [](TEntiteEssai *) { return true; };
    EXPECT_EQ(vide.Trouver(toujours), nullptr);
    EXPECT_EQ(vide.TrouverIndex(toujours), -1);
    // The 64-bit argument selects the search by Id instead of the one by predicate.
    EXPECT_EQ(vide.Trouver(Q_INT64_C(0)), nullptr);
    EXPECT_EQ(vide.Compter(toujours), 0);
    // On an empty list All is true even for a predicate that is always false, since no item
    // contradicts it.
    EXPECT_TRUE(vide.All([](TEntiteEssai *) { return false; }));
    EXPECT_FALSE(vide.Any(toujours));
    EXPECT_EQ(vide.Somme([](TEntiteEssai *) { return 1; }), 0);
    EXPECT_EQ(vide.Somme([](TEntiteEssai *) { return 1.5; }), 0.0);
    // No match still gives a list, empty and non-owning, rather than null.
    const auto sous = vide.SousEnsemble(toujours);
    EXPECT_EQ(sous->Count(), 0);
    EXPECT_FALSE(sous->OwnsObjects());
}

TEST_F(QelListe, SuppressionParPredicatEtParIndex)
{
    // The second argument says whether finding no match is an error. With false the call does
    // nothing.
    liste.Delete(NomEst(u"z"_s), false);
    EXPECT_EQ(liste.Count(), 3);
    try {
        liste.Delete(NomEst(u"z"_s), true);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Aucune élément ne correspond à la recheche"_s);
    }
    // With three items the valid indexes are 0 to 2. These are the nearest ones outside.
    for (const int idx : {-1, 3})
        EXPECT_THROW(liste.Delete(idx), EArgumentOutOfRangeException) << idx;
    EXPECT_EQ(Ids(liste), (QList<qint64>{3, 1, 2}));

    liste.Delete(NomEst(u"b"_s), true); // the first match only, freed
    EXPECT_EQ(Ids(liste), (QList<qint64>{1, 2}));
    EXPECT_EQ(Vivants(), 2);
    // An exception raised by the predicate reaches the caller unchanged, and nothing is deleted.
    EXPECT_THROW(liste.Delete([](TEntiteEssai *) -> bool { throw EAbort(u"x"_s); }, true), EAbort);
    EXPECT_EQ(liste.Count(), 2);
}

TEST_F(QelListe, SousListesNePossedentRien)
{
    {
        const auto sous = liste.SousEnsemble(NomEst(u"b"_s));
        EXPECT_EQ(Ids(*sous), (QList<qint64>{3, 2}));
        TListeEntiteQelPaie<TEntiteEssai> filtre(liste, false);
        EXPECT_EQ(filtre.Count(), 3);
    }
    // Both lists above are destroyed by now. Had either owned its items, the source would hold
    // freed objects.
    EXPECT_EQ(Vivants(), 3);
    EXPECT_EQ(liste.Count(), 3);
    EXPECT_EQ(liste.Items(0)->Nom(), u"b"_s);
}

TEST_F(QelListe, ComparaisonEtTriParIdentifiant)
{
    // Both Ids lie beyond 32 bits. Narrowed to an int they would each become 0 and sort between
    // the wrong neighbours.
    liste.Add(NouvelleEntite(Q_INT64_C(1) << 33));
    liste.Add(NouvelleEntite(-(Q_INT64_C(1) << 33)));
    liste.Add(NouvelleEntite(2, u"doublon"_s));

    // This object is not in the list. It is found at index 1 because it has the same Id as the
    // item there.
    TEntiteEssai autre;
    autre.SetId(1);
    EXPECT_EQ(liste.IndexOf(&autre), 1);
    EXPECT_TRUE(liste.Contains(&autre));
    EXPECT_EQ(liste.Trouver(Q_INT64_C(2))->Nom(), u"b"_s); // the lower index wins
    EXPECT_EQ(liste.TrouverIndex(Q_INT64_C(1) << 33), 3);
    // 2^32 + 1 has the same low 32 bits as 1, so a narrowed comparison would wrongly find Id 1.
    EXPECT_EQ(liste.Trouver(Q_INT64_C(1) + (Q_INT64_C(1) << 32)), nullptr);

    liste.Sort();
    EXPECT_EQ(Ids(liste), (QList<qint64>{-(Q_INT64_C(1) << 33), 1, 2, 2, 3, Q_INT64_C(1) << 33}));

    // Remove takes the first item with the same Id, and frees it.
    EXPECT_EQ(liste.Remove(&autre), 1);
    // Six items were in the list, one has been freed, and "autre" adds one to the count.
    EXPECT_EQ(Vivants(), 6 - 1 + 1); // "autre" itself is still alive
    EXPECT_EQ(liste.Count(), 5);

    // Without the identifier comparer, only the object itself is found.
    TListeEntiteQelPaie<TEntiteEssai> parIdentite;
    TEntiteEssai *e = NouvelleEntite(7);
    parIdentite.Add(e);
    TEntiteEssai copie;
    copie.SetId(7);
    EXPECT_EQ(parIdentite.IndexOf(&copie), -1);
    EXPECT_EQ(parIdentite.IndexOf(e), 0);
    // The search by Id does not need the comparer, unlike IndexOf.
    EXPECT_EQ(parIdentite.Trouver(Q_INT64_C(7)), e);
    // Extract removes the item without freeing it, so the test has to delete it.
    EXPECT_EQ(parIdentite.Extract(e), e);
    EXPECT_EQ(parIdentite.Count(), 0);
    delete e;
}

TEST_F(QelListe, ProprieteEtLiberation)
{
    {
        // Delete and Clear on a non-owning list only drop pointers, so the three entities survive.
        TListeEntiteQelPaie<TEntiteEssai> nonProprietaire(false);
        for (TEntiteEssai *e : liste)
            nonProprietaire.Add(e);
        nonProprietaire.Delete(0);
        nonProprietaire.Clear();
    }
    EXPECT_EQ(Vivants(), 3);

    // Copying an owning list never gives two owners the same objects: the new owner has copies.
    {
        TListeEntiteQelPaie<TEntiteEssai> copie(liste, true);
        // Three originals and three copies. The copies go with their list at the end of the block.
        EXPECT_EQ(Vivants(), 6);
        EXPECT_EQ(Ids(copie), Ids(liste));
        EXPECT_NE(copie.Items(0), liste.Items(0));
        EXPECT_EQ(copie.Items(0)->Nom(), u"b"_s);
        EXPECT_EQ(copie.Items(0)->ClassName(), u"TEntiteEssai"_s);
    }
    EXPECT_EQ(Vivants(), 3);

    QList<std::pair<qint64, TCollectionNotification>> notes;
    // The handler reads the Id, so a removed item must still be alive when the notification is
    // sent.
    liste.OnNotify = [&](TEntiteEssai *e, TCollectionNotification n) { notes.append({e->Id(), n}); };
    // Index 2 holds Id 2 and index 0, deleted below, holds Id 3, which gives the order of the
    // expected notes.
    TEntiteEssai *extrait = liste.Extract(liste.Items(2));
    EXPECT_EQ(Vivants(), 3);
    delete extrait;
    liste.Delete(0);
    EXPECT_EQ(notes, (QList<std::pair<qint64, TCollectionNotification>>{{2, cnExtracted}, {3, cnRemoved}}));
    // The handler refers to the local "notes". The list belongs to the fixture and outlives it, so
    // the handler must be detached before the last item is freed.
    liste.OnNotify = nullptr;

    {
        // The move passes on the remaining item together with its ownership: it is freed with
        // "deplacee", and "liste" must not free it again.
        TListe deplacee(std::move(liste));
        EXPECT_EQ(deplacee.Count(), 1);
    }
    EXPECT_EQ(Vivants(), 0);
}
