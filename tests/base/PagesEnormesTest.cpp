#include "base/PagesEnormes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// A large load's blocks, given back when it is closed, are what the next load of that size takes:
// no new mapping, no page faulted in again. Blocks of another size are not handed out instead.
TEST(PagesEnormesTest, ABlockGivenBackIsTakenAgainByTheNextOfItsSize)
{
    using namespace PagesEnormes;
    void *a = Prendre(3 * Taille / 2);
    ASSERT_NE(a, nullptr);
    std::memset(a, 0x5a, 2 * Taille);
    Rendre(a, 3 * Taille / 2);
    void *autre = Prendre(Taille);
    EXPECT_NE(autre, a);
    // The same whole huge pages, still as they were left: a new mapping would read as zeros.
    void *b = Prendre(2 * Taille);
    EXPECT_EQ(b, a);
    EXPECT_EQ(static_cast<const unsigned char *>(b)[Taille + 7], 0x5a);
    Rendre(autre, Taille);
    Rendre(b, 2 * Taille);

    // The lists of records that grow large take their memory the same way.
    using TListe = std::vector<void *, TAllocateurGrand<void *>>;
    const void *avant = nullptr;
    {
        TListe liste(300000, &avant);
        avant = liste.data();
    }
    TListe suivante;
    suivante.reserve(300000);
    EXPECT_EQ(static_cast<const void *>(suivante.data()), avant);
    EXPECT_EQ(*reinterpret_cast<const void *const *>(suivante.data()), &avant);
}
