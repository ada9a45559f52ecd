/*
 * Checks how TParams turns the named parameters of an SQL text into question marks and how it
 * carries values from one text to the next. ParseSQL fills the list and returns the rewritten
 * text, so it must run before a parameter is reached by name; the lookup ignores case.
 */
#include "platform/dataset/Params.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(Params, ParseFindsNamesOutsideQuotedText)
{
    TParams params;
    const QString text = params.ParseSQL(
        u"SELECT * FROM T WHERE A = :ID AND B = ':NOT' AND C = \":NOR\" AND [X:Y] = :id2 AND D = '12:30' "
        "AND E::TEXT = :Id AND F = 12:30"_s,
        true);
    // Three question marks are written but the count is 2, because :ID and :Id are one parameter
    // and keep the first spelling. The doubled colon in E::TEXT comes out as a single one.
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Items(0).Name(), u"ID"_s);
    EXPECT_EQ(params.Items(1).Name(), u"id2"_s);
    EXPECT_EQ(text,
              u"SELECT * FROM T WHERE A = ? AND B = ':NOT' AND C = \":NOR\" AND [X:Y] = ? AND D = '12:30' "
              "AND E:TEXT = ? AND F = 12:30"_s);
    EXPECT_EQ(&params.ParamByName(u"Id"_s), &params.Items(0));
    EXPECT_THROW(params.ParamByName(u"NONE"_s), EDatabaseError);
}

TEST(Params, TypedValuesAndValuesKeptAcrossTexts)
{
    TParams params;
    params.ParseSQL(u"select * from T where A = :A and B = :B and C = :C"_s, true);
    params.ParamByName(u"A"_s).SetAsInteger(5);
    // Raw currency counts ten-thousandths, so 125000 is 12.5, shown with a decimal comma.
    params.ParamByName(u"B"_s).SetAsCurrency(Currency::FromRaw(125000));
    params.ParamByName(u"C"_s).SetValue(u"x"_s);
    EXPECT_EQ(params.ParamByName(u"A"_s).DataType(), ftInteger);
    EXPECT_EQ(params.ParamByName(u"B"_s).AsString(), u"12,5"_s);
    EXPECT_EQ(params.ParamByName(u"C"_s).DataType(), ftString);

    // A new text: same-named parameters keep their values, new ones start empty.
    TParams next;
    next.ParseSQL(u"select * from T where B = :b and D = :D"_s, true);
    next.AssignValues(params);
    EXPECT_EQ(next.ParamByName(u"B"_s).AsCurrency(), Currency::FromRaw(125000));
    EXPECT_EQ(next.ParamByName(u"B"_s).DataType(), ftCurrency);
    EXPECT_TRUE(next.ParamByName(u"D"_s).IsNull());
    EXPECT_EQ(next.ParamByName(u"D"_s).DataType(), ftUnknown);

    TParam date;
    date.SetAsDate(DateSerial::EncodeDate(2024, 5, 17) + 0.5);
    EXPECT_EQ(date.AsString(), u"17/05/2024"_s);
    EXPECT_EQ(date.DataType(), ftDate);
}
