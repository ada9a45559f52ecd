#include "base/Champ.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const TChamp kLigne[] = {
    {u"CODE"_s, u""_s, 2},
    {u"NOM"_s, u"NOM_BENEF"_s, 10},
    {u"MONTANT"_s, u""_s, 6, tvcNumerique},
};

} // namespace

TEST(Champ, ExtractsByPositionAndName)
{
    const QString ligne = u"03  DUPONT \t001234"_s;
    EXPECT_EQ(ExtraireChamp(ligne, 0, kLigne, false), u"03"_s);
    // Leading blanks stay, trailing blanks and control characters go.
    EXPECT_EQ(ExtraireChamp(ligne, 1, kLigne, false), u"  DUPONT"_s);
    EXPECT_EQ(ExtraireChamp(ligne, 2, kLigne, false), u"001234"_s);
    EXPECT_EQ(ExtraireChampNomme(ligne, u"MONTANT"_s, kLigne, false), u"001234"_s);
    // Names are compared exactly.
    EXPECT_EQ(ExtraireChampNomme(ligne, u"montant"_s, kLigne, false), QString());
    EXPECT_EQ(ExtraireChampNomme(ligne, u"INCONNU"_s, kLigne, false), QString());
    EXPECT_THROW(ExtraireChamp(ligne, 3, kLigne, false), ERangeError);
}

TEST(Champ, ShortLineGivesCutOrEmptyFields)
{
    const QString ligne = u"03  DUP"_s;
    EXPECT_EQ(ExtraireChamp(ligne, 1, kLigne, false), u"  DUP"_s);
    EXPECT_EQ(ExtraireChamp(ligne, 2, kLigne, false), QString());
}

TEST(Champ, ConvertsFromOemCodePage)
{
    // The line was read as ANSI text: byte 0x82 (é in code page 850) arrives as U+201A.
    const QString ligne = u"03CAF\u201A      000000"_s;
    EXPECT_EQ(ExtraireChampParNom(ligne, u"NOM"_s, kLigne), u"CAFé"_s);
    EXPECT_EQ(ExtraireChampNomme(ligne, u"NOM"_s, kLigne, false), u"CAF\u201A"_s);
}
