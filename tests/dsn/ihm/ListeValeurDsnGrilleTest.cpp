/*
 * Checks that one code list of the DSN norm loads alike into a choice edit and a live grid column.
 */
#include "NormeEssai.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/QELLiveGrid.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ListeValeurDsn;

TEST(ListeValeurDsn, CodeListsOfEditsAndGridColumns)
{
    const auto cache = CacheNormeEssai();
    TQELEditChoixListe edit;
    ChargerListeEditChoixListe(&edit, *cache, u"S21.G00.40.007"_s);
    // The values come out in code order, though stored as 02, 01, 03.
    EXPECT_EQ(edit.Liste(), QStringList({u"01=CDI"_s, u"02=CDD"_s, u"03=Intérim"_s}));
    TQELLiveGrid grille;
    grille.Colonnes().Add();
    grille.Colonnes().Add();
    ChargerListeLiveGrid(&grille, 1, *cache, u"S21.G00.40.007"_s);
    EXPECT_EQ(grille.Colonnes().Items(1)->ListeValeurs(), edit.Liste());
    // Only the column asked for is filled.
    EXPECT_TRUE(grille.Colonnes().Items(0)->ListeValeurs().isEmpty());
}
