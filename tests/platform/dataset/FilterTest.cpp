/*
 * Checks which records a dataset shows under a filter expression, its options and a record event.
 * The fixture builds five people whose names, amounts, flags and dates the conditions can tell
 * apart; the tests set a filter text, then compare the visible codes, in record order, and the
 * record count. Filtering must be switched on for the text to count. A refused text has to leave
 * the previous one in force, so the error tests read the view again after the exceptions.
 */
#include "DataSetFixture.h"

using namespace Qt::StringLiterals;

namespace {

// The expected codes rest on this end state: A1 is born on 15/06/1980, C1 has a null name in place
// of "Zola", and A2 and B2 are inactive.
struct TFilterFixture : TPeople
{
    TFilterFixture()
    {
        Add(u"A1"_s, u"Martin"_s, 10);
        Add(u"A2"_s, u"martinez"_s, 0, false);
        Add(u"B1"_s, u"Durand"_s, 25);
        Add(u"B2"_s, u"O'Neil"_s, 25, false);
        Add(u"C1"_s, u"Zola"_s, 40);
        Data.Locate(u"CODE"_s, u"A1"_s);
        Data.Edit();
        Data.FieldByName(u"BORN"_s)->SetAsString(u"15/06/1980"_s);
        Data.Post();
        // C1 was added last, so Last reaches it. Clear makes its name null, whereas writing an
        // empty text would leave a text field non-null.
        Data.Last();
        Data.Edit();
        Data.FieldByName(u"NAME"_s)->Clear();
        Data.Post();
    }
};

} // namespace

TEST(Filter, ExpressionGrammar)
{
    TFilterFixture p;
    struct TCase
    {
        QString Filter;
        // Expected codes in record order, one space apart. A case must match at least one record:
        // splitting an empty text still gives one element, so the count check would expect 1.
        QString Codes;
    } cases[] = {
        {u"CODE = 'A1'"_s, u"A1"_s},
        {u"CODE <> 'A1'"_s, u"A2 B1 B2 C1"_s},
        {u"AMOUNT >= 25"_s, u"B1 B2 C1"_s},
        {u"AMOUNT > 10 and AMOUNT < 40"_s, u"B1 B2"_s},
        {u"CODE = 'A*'"_s, u"A1 A2"_s},
        {u"NAME = 'Mart*' OR AMOUNT = 40"_s, u"A1 C1"_s},
        {u"NOT (CODE = 'B*') AND ACTIVE"_s, u"A1 C1"_s},
        {u"ACTIVE = FALSE"_s, u"A2 B2"_s},
        {u"NAME = \"O'Neil\""_s, u"B2"_s},
        {u"NAME = 'O''Neil'"_s, u"B2"_s},
        {u"NAME IS NULL"_s, u"C1"_s},
        {u"NAME <> NULL"_s, u"A1 A2 B1 B2"_s},
        {u"NAME <> 'Zola'"_s, u"A1 A2 B1 B2"_s}, // a null name is not different, it is unknown
        {u"BORN = '15/06/1980'"_s, u"A1"_s},
        {u"[AMOUNT] = AMOUNT and (CODE='B1' or CODE='B2')"_s, u"B1 B2"_s},
        {u"AMOUNT < 0.5"_s, u"A2"_s},
    };
    p.Data.SetFiltered(true);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Filter.toStdString());
        p.Data.SetFilter(c.Filter);
        EXPECT_EQ(p.Column().join(u' '), c.Codes);
        EXPECT_EQ(p.Data.RecordCount(), c.Codes.split(u' ').size());
    }
}

TEST(Filter, OptionsAndErrors)
{
    TFilterFixture p;
    p.Data.SetFilter(u"NAME = 'MARTIN*'"_s);
    p.Data.SetFiltered(true);
    EXPECT_EQ(p.Data.RecordCount(), 0);
    p.Data.SetFilterOptions({foCaseInsensitive});
    EXPECT_EQ(p.Column(), Codes("A1 A2"));
    // With partial comparison off the star is an ordinary character, and no name is literally
    // "martin*".
    p.Data.SetFilterOptions({foCaseInsensitive, foNoPartialCompare});
    EXPECT_EQ(p.Data.RecordCount(), 0);

    // A faulty text is refused and the filter in force stays.
    p.Data.SetFilterOptions({});
    p.Data.SetFilter(u"CODE = 'B1'"_s);
    for (const QString &bad :
         {u"CODE = "_s, u"CODE = 'B1"_s, u"NOPE = 1"_s, u"(CODE = 'B1'"_s, u"AMOUNT = 'abc'"_s})
        EXPECT_THROW(p.Data.SetFilter(bad), EDatabaseError) << bad.toStdString();
    EXPECT_EQ(p.Data.Filter(), u"CODE = 'B1'"_s);
    EXPECT_EQ(p.Column(), Codes("B1"));
}

TEST(Filter, NestingIsBoundedAndChainsStayFlat)
{
    TFilterFixture p;
    p.Data.SetFiltered(true);
    const auto nested = [](int depth, const QString &open, const QString &close) {
        return open.repeated(depth) + u"CODE = 'B1'"_s + close.repeated(depth);
    };
    // Up to the limit, parentheses and NOTs read as usual.
    p.Data.SetFilter(nested(128, u"("_s, u")"_s));
    EXPECT_EQ(p.Column(), Codes("B1"));
    // An even number of NOTs cancels out, so B1 is still the match.
    p.Data.SetFilter(nested(128, u"NOT "_s, QString()));
    EXPECT_EQ(p.Column(), Codes("B1"));
    // NOT and the parenthesis each take a level: 64 pairs make exactly 128, and the 65 pairs below
    // make 130.
    p.Data.SetFilter(nested(64, u"NOT ("_s, u")"_s));
    EXPECT_EQ(p.Column(), Codes("B1"));

    // Past it, or far past it, a clear error and the filter in force stays.
    for (const QString &bad :
         {nested(129, u"("_s, u")"_s), nested(129, u"NOT "_s, QString()), nested(65, u"NOT ("_s, u")"_s),
          nested(100000, u"("_s, u")"_s), u"("_s.repeated(200000), u"NOT "_s.repeated(100000)}) {
        try {
            p.Data.SetFilter(bad);
            ADD_FAILURE() << "accepted at " << bad.size() << " characters";
        } catch (const EDatabaseError &e) {
            // The last two texts are also incomplete, yet the message must be the one about depth:
            // the limit has to stop the parser before it reaches the missing operand.
            EXPECT_TRUE(e.Message().contains(u"imbrication trop profonde"_s));
        }
    }
    EXPECT_EQ(p.Column(), Codes("B1"));

    // Long AND / OR chains hold no depth: they parse, evaluate and are released without recursion.
    p.Data.SetFilter(QStringList(50000, u"CODE = 'C1'"_s).join(u" OR "_s) + u" OR CODE = 'A2'"_s);
    EXPECT_EQ(p.Column(), Codes("A2 C1"));
    // AMOUNT > 5 drops A2, and NOT ACTIVE then keeps B2 alone. The last term differs from the
    // rest, so the chain must be evaluated to its end.
    p.Data.SetFilter(QStringList(50000, u"AMOUNT > 5"_s).join(u" AND "_s) + u" AND NOT ACTIVE"_s);
    EXPECT_EQ(p.Column(), Codes("B2"));
}

TEST(Filter, NumbersOutOfRangeAreRefused)
{
    TFilterFixture p;
    p.Data.SetFiltered(true);
    // Past the 64-bit range a whole number no longer reads as 0 (which matched A2); past the currency
    // range it is refused like any value the field cannot hold.
    for (const QString &bad : {u"AMOUNT = 99999999999999999999"_s, u"AMOUNT = 922337203685478"_s,
                               u"AMOUNT = -922337203685478"_s, u"AMOUNT > 9223372036854775807"_s})
        EXPECT_THROW(p.Data.SetFilter(bad), EDatabaseError) << bad.toStdString();
    // The largest whole amount that fits: times 10000 it is 9223372036854770000, just under 2^63,
    // while one more unit goes past it.
    p.Data.SetFilter(u"AMOUNT < 922337203685477"_s);
    EXPECT_EQ(p.Data.RecordCount(), 5);
}

TEST(Filter, RecordEventAndCountWithoutMoving)
{
    TFilterFixture p;
    p.Data.Locate(u"CODE"_s, u"B1"_s);
    const TBookmark before = p.Data.GetBookmark();
    int scrolls = 0;
    p.Data.AfterScroll = [&](TDataSet *) { ++scrolls; };
    p.Data.OnFilterRecord = [](TDataSet *ds, bool &accept) {
        accept = ds->FieldByName(u"AMOUNT"_s)->AsCurrency() > Currency(20);
    };
    p.Data.SetFiltered(true);
    scrolls = 0;
    // B1 has an amount of 25, which the event accepts, so the bookmark is still reachable. It
    // becomes record 1 of the view because A1 and A2 are hidden.
    p.Data.GotoBookmark(before);
    scrolls = 0;
    EXPECT_EQ(p.Data.RecordCount(), 3);
    EXPECT_EQ(p.Data.GetBookmark(), before);
    EXPECT_EQ(p.Data.RecNo(), 1);
    EXPECT_EQ(scrolls, 0);
    // Expression and event both apply.
    p.Data.SetFilter(u"ACTIVE"_s);
    EXPECT_EQ(p.Column(), Codes("B1 C1"));
    // A record edited out of the filter leaves the view.
    p.Data.First();
    p.Data.Edit();
    p.Data.FieldByName(u"ACTIVE"_s)->SetAsBoolean(false);
    p.Data.Post();
    // B1 has left the view on the post, and the cursor lands on the next visible record.
    EXPECT_EQ(p.Code(), u"C1"_s);
    EXPECT_EQ(p.Data.RecordCount(), 1);
    p.Data.SetFiltered(false);
    EXPECT_EQ(p.Data.RecordCount(), 5);
}
