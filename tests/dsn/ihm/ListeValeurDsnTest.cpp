#include "dsn/ihm/ListeValeurDsn.h"
#include "NormeEssai.h"
#include "base/Exception.h"
#include "dsn/cache/CacheQelPaie.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ListeValeurDsn;

TEST(ListeValeurDsn, ComboBoxOfTheAllowedValues)
{
    const auto cache = CacheNormeEssai();
    QComboBox combo;
    ChargerComboBox(*cache, u"S21.G00.40.007"_s, &combo, 3, true, u"\"01\" \"02\""_s);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), QString());
    EXPECT_EQ(combo.itemText(1), u"01 - CDI"_s);
    EXPECT_EQ(combo.itemText(2), u"02 - CDD"_s);
    EXPECT_EQ(IndexValeurComboBox(u"02"_s, &combo), 2);
    EXPECT_EQ(IndexValeurComboBox(QString(), &combo), 0);
    EXPECT_EQ(IndexValeurComboBox(u"03"_s, &combo), -1);
    combo.setCurrentIndex(2);
    EXPECT_EQ(ValeurComboBox(&combo), u"02"_s);
    combo.setCurrentIndex(0);
    EXPECT_EQ(ValeurComboBox(&combo), QString());

    // Without an empty item, an empty code finds nothing.
    ChargerComboBox(*cache, u"S21.G00.40.007"_s, &combo, 3, false, QString());
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(IndexValeurComboBox(QString(), &combo), -1);

    // A rubric without a control in the phase: the combo box is emptied (the empty item added).
    EXPECT_THROW(ChargerComboBox(*cache, u"S21.G00.40.007"_s, &combo, 2, true, QString()), EListError);
    EXPECT_EQ(combo.count(), 1);
}

// A cache that lets the norm's lists go (its invalidation, and the next reader loads them again)
// leaves the open combo boxes whole: what they show and answer does not live in those lists.
TEST(ListeValeurDsn, ComboBoxesOutliveTheNormListsTheyCameFrom)
{
    const auto cache = CacheNormeEssai();
    QComboBox combo;
    ChargerComboBox(*cache, u"S21.G00.40.007"_s, &combo, 3, true, QString());
    combo.setCurrentIndex(IndexValeurComboBox(u"03"_s, &combo));
    cache->InvaliderCache(tncCommunStd);
    ASSERT_GT(cache->ListeDsns()->Count(), 0); // read again: new items
    EXPECT_EQ(ValeurComboBox(&combo), u"03"_s);
    EXPECT_EQ(IndexValeurComboBox(u"01"_s, &combo), 1);
    EXPECT_EQ(IndexValeurComboBox(QString(), &combo), 0);
}
