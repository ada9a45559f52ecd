#include "DataSetFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Codes and names chosen so that case, duplicates and order all matter.
struct TSearchFixture : TPeople
{
    TSearchFixture()
    {
        Add(u"b2"_s, u"martin"_s, 20);
        Add(u"A1"_s, u"Durand"_s, 10);
        Add(u"C3"_s, u"Martin"_s, 30);
        Add(u"a4"_s, u"durand"_s, 10);
    }
};

} // namespace

TEST(Indexes, OrdersAndMaintenance)
{
    TSearchFixture p;
    p.Data.AddIndex(u"BY_CODE"_s, u"CODE"_s, {ixPrimary, ixUnique});
    p.Data.AddIndex(u"BY_CODE_CI"_s, u"CODE"_s, {ixCaseInsensitive});
    p.Data.AddIndex(u"BY_AMOUNT_NAME"_s, u"AMOUNT;NAME"_s, {}, u"AMOUNT"_s);

    p.Data.SetIndexName(u"BY_CODE"_s);
    EXPECT_EQ(p.Column(), Codes("A1 C3 a4 b2"));
    p.Data.SetIndexName(u"BY_CODE_CI"_s);
    EXPECT_EQ(p.Column(), Codes("A1 a4 b2 C3"));
    p.Data.SetIndexName(u"BY_AMOUNT_NAME"_s);
    EXPECT_EQ(p.Column(), Codes("C3 b2 A1 a4"));
    EXPECT_EQ(p.Data.IndexFieldNames(), u"AMOUNT;NAME"_s);

    // Edits move records within every index; the cursor follows the record.
    p.Data.Locate(u"CODE"_s, u"C3"_s);
    p.Data.Edit();
    p.Data.FieldByName(u"AMOUNT"_s)->SetAsFloat(1);
    p.Data.Post();
    EXPECT_EQ(p.Code(), u"C3"_s);
    EXPECT_EQ(p.Data.RecNo(), 4);
    p.Add(u"D5"_s, u"Zola"_s, 25);
    EXPECT_EQ(p.Column(), Codes("D5 b2 A1 a4 C3"));

    // The primary index refuses a second record with the same key.
    p.Data.Append();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"A1"_s);
    EXPECT_THROW(p.Data.Post(), EDatabaseError);
    p.Data.Cancel();

    // Switched off, indexes are not maintained; switched on, they are rebuilt.
    p.Data.SetEnableIndexes(false);
    p.Add(u"0"_s, u"First"_s, 99);
    EXPECT_EQ(p.Column().last(), u"0"_s);
    p.Data.SetEnableIndexes(true);
    EXPECT_EQ(p.Column().first(), u"0"_s);

    p.Data.DeleteIndex(u"BY_AMOUNT_NAME"_s);
    EXPECT_EQ(p.Data.IndexName(), QString());
    EXPECT_EQ(p.Column(), Codes("b2 A1 C3 a4 D5 0"));
    EXPECT_THROW(p.Data.SetIndexName(u"NONE"_s), EDatabaseError);
}

// Rows already in an index's order are taken as they stand; rows in any other order, ties between
// equal keys included, are ordered as ever (by key, then in the order they were added).
TEST(Indexes, BuiltOverRowsInTheirOrderOrNot)
{
    TPeople p;
    p.Add(u"A1"_s, u"Durand"_s, 10);
    p.Add(u"B2"_s, u"durand"_s, 10);
    p.Add(u"C3"_s, u"Martin"_s, 20);
    p.Add(u"D4"_s, u"Martin"_s, 5);
    p.Data.AddIndex(u"BY_CODE"_s, u"CODE"_s, {ixPrimary, ixUnique});
    p.Data.SetIndexName(u"BY_CODE"_s);
    EXPECT_EQ(p.Column(), Codes("A1 B2 C3 D4"));
    p.Data.AddIndex(u"BY_CODE_DESC"_s, u"CODE"_s, {}, u"CODE"_s);
    p.Data.SetIndexName(u"BY_CODE_DESC"_s);
    EXPECT_EQ(p.Column(), Codes("D4 C3 B2 A1"));
    // Equal names keep the order the rows were added in, however they came.
    p.Data.AddIndex(u"BY_NAME_CI"_s, u"NAME"_s, {ixCaseInsensitive});
    p.Data.SetIndexName(u"BY_NAME_CI"_s);
    EXPECT_EQ(p.Column(), Codes("A1 B2 C3 D4"));
    p.Data.AddIndex(u"BY_AMOUNT"_s, u"AMOUNT"_s, {});
    p.Data.SetIndexName(u"BY_AMOUNT"_s);
    EXPECT_EQ(p.Column(), Codes("D4 A1 B2 C3"));
    // Rebuilt once more over the rows as they now stand, the order holds after an edit.
    p.Data.SetIndexName(u"BY_CODE"_s);
    p.Data.Locate(u"CODE"_s, u"A1"_s);
    p.Data.Edit();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"E5"_s);
    p.Data.Post();
    p.Data.SetEnableIndexes(false);
    p.Data.SetEnableIndexes(true);
    EXPECT_EQ(p.Column(), Codes("B2 C3 D4 E5"));
}

TEST(Indexes, RepositionAfterPostAndNullUniqueKeys)
{
    TSearchFixture p;
    p.Data.AddIndex(u"UQ_BORN"_s, u"BORN"_s, {ixUnique});
    p.Data.SetIndexFieldNames(u"CODE"_s);
    p.Data.First(); // A1 C3 a4 b2
    p.Data.Edit();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"z9"_s);
    p.Data.Post();
    EXPECT_EQ(p.Code(), u"z9"_s); // the cursor follows the record to the end
    p.Data.SetAutoReposition(false);
    p.Data.First();
    p.Data.Edit();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"zz"_s);
    p.Data.Post();
    EXPECT_EQ(p.Data.RecNo(), 1); // the cursor stays at its position
    EXPECT_EQ(p.Code(), u"a4"_s);
    // Several records without a value do not break a unique index; two equal values do.
    p.Data.Edit();
    p.Data.FieldByName(u"BORN"_s)->SetAsString(u"01/01/2000"_s);
    p.Data.Post();
    p.Data.Next();
    p.Data.Edit();
    p.Data.FieldByName(u"BORN"_s)->SetAsString(u"01/01/2000"_s);
    EXPECT_THROW(p.Data.Post(), EDatabaseError);
}

TEST(Indexes, FieldNamesSortOnAndDefinitionsBeforeOpening)
{
    TSearchFixture p;
    p.Data.SetIndexFieldNames(u"NAME;CODE"_s);
    EXPECT_EQ(p.Column(), Codes("A1 C3 a4 b2"));
    p.Data.SortOn(u"AMOUNT:D;CODE"_s);
    EXPECT_EQ(p.Column(), Codes("C3 b2 A1 a4"));
    p.Data.SortOn(u"NAME"_s, {ixDescending, ixCaseInsensitive});
    EXPECT_EQ(p.Column(u"NAME"_s).first().toLower(), u"martin"_s);
    p.Data.SetIndexFieldNames(QString());
    EXPECT_EQ(p.Column(), Codes("b2 A1 C3 a4"));

    // Definitions given while closed are built at opening.
    TDataSet ds;
    ds.CreateField<TIntegerField>(u"N"_s);
    ds.IndexDefs().Add(u"DESC"_s, u"N"_s, {ixDescending});
    ds.SetIndexName(u"DESC"_s);
    ds.Open();
    for (int i : {2, 3, 1}) {
        ds.Append();
        ds.FieldByName(u"N"_s)->SetAsInteger(i);
        ds.Post();
    }
    ds.First();
    EXPECT_EQ(ds.FieldByName(u"N"_s)->AsInteger(), 3);
}

TEST(Search, FindKeyOnTheCurrentIndex)
{
    TSearchFixture p;
    EXPECT_THROW(p.Data.FindKey({u"A1"_s}), EDatabaseError); // no index
    p.Data.AddIndex(u"NAME_AMOUNT"_s, u"NAME;AMOUNT"_s, {ixCaseInsensitive});
    p.Data.SetIndexName(u"NAME_AMOUNT"_s);
    EXPECT_TRUE(p.Data.FindKey({u"MARTIN"_s, 30}));
    EXPECT_EQ(p.Code(), u"C3"_s);
    EXPECT_TRUE(p.Data.FindKey({u"durand"_s})); // leading fields only: first in index order
    EXPECT_EQ(p.Code(), u"A1"_s);
    EXPECT_FALSE(p.Data.FindKey({u"durand"_s, 11}));
    EXPECT_EQ(p.Code(), u"A1"_s); // a failed search does not move
    EXPECT_THROW(p.Data.FindKey({u"x"_s, 1, 2}), EDatabaseError);

    p.Data.SetKey();
    p.Data.FieldByName(u"NAME"_s)->SetAsString(u"Martin"_s);
    EXPECT_TRUE(p.Data.GotoKey());
    EXPECT_EQ(p.Data.FieldByName(u"NAME"_s)->AsString().toLower(), u"martin"_s);
    EXPECT_EQ(p.Data.State(), dsBrowse);
}

TEST(Search, LocateOptions)
{
    TSearchFixture p;
    struct TCase
    {
        QString Fields;
        QVariant Values;
        TLocateOptions Options;
        QString Found; // code, empty when none
    } cases[] = {
        {u"NAME"_s, u"Martin"_s, {}, u"C3"_s},
        {u"NAME"_s, u"MARTIN"_s, {}, {}},
        {u"NAME"_s, u"MARTIN"_s, {loCaseInsensitive}, u"b2"_s},
        {u"NAME"_s, u"Dur"_s, {loPartialKey}, u"A1"_s},
        {u"NAME"_s, u"dur"_s, {loPartialKey, loCaseInsensitive}, u"A1"_s},
        {u"NAME;AMOUNT"_s, QVariantList{u"durand"_s, 10}, {}, u"a4"_s},
        {u"AMOUNT"_s, u"30"_s, {}, u"C3"_s},
        {u"BORN"_s, QVariant(), {}, u"b2"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Fields.toStdString() + " " + c.Values.toString().toStdString());
        p.Data.Last();
        const bool found = p.Data.Locate(c.Fields, c.Values, c.Options);
        EXPECT_EQ(found, !c.Found.isEmpty());
        EXPECT_EQ(p.Code(), found ? c.Found : u"a4"_s);
    }
    EXPECT_THROW(p.Data.Locate(u"NAME;AMOUNT"_s, u"x"_s), EDatabaseError);

    // The same answers through indexes (current, and unique non-current).
    p.Data.AddIndex(u"PK"_s, u"CODE"_s, {ixPrimary, ixUnique});
    p.Data.SetIndexFieldNames(u"NAME"_s);
    EXPECT_TRUE(p.Data.Locate(u"NAME"_s, u"durand"_s));
    EXPECT_EQ(p.Code(), u"a4"_s);
    EXPECT_TRUE(p.Data.Locate(u"CODE"_s, u"C3"_s));
    EXPECT_EQ(p.Code(), u"C3"_s);
    EXPECT_FALSE(p.Data.Locate(u"CODE"_s, u"c3"_s));
}

TEST(Search, LookupReadsWithoutMoving)
{
    TSearchFixture p;
    p.Data.First();
    EXPECT_EQ(p.Data.Lookup(u"CODE"_s, u"C3"_s, u"NAME"_s).toString(), u"Martin"_s);
    const QVariantList both = p.Data.Lookup(u"CODE"_s, u"a4"_s, u"NAME;AMOUNT"_s).toList();
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both[1].value<Currency>(), Currency(10));
    EXPECT_TRUE(p.Data.Lookup(u"CODE"_s, u"zz"_s, u"NAME"_s).isNull());
    EXPECT_EQ(p.Code(), u"b2"_s);
}
