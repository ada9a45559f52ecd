/*
 * Checks the SQL literals made from field values held as text. The static ValeurChamp writes the
 * forms shared by the dialects, while QELValSQLJet::Instance() gives the Jet dialect through the
 * QELValSQL base, with its own quoting and date forms. Values come in with French conventions,
 * such as a decimal comma and day before month, and a text that does not fit its type raises
 * EConvertError instead of reaching the SQL.
 */
#include "platform/dataset/QELValSQL.h"
#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(QELValSQL, FieldLiteralsCommonToEveryDialect)
{
    struct Cas
    {
        TFieldType type;
        QString valeur;
        QString litteral;
    };
    // An empty value depends on the type: NULL for a number, FALSE for a boolean, 0 for a date. A
    // date and time at midnight is reduced to its date, and one on 30/12/1899, day zero of
    // TDateTime, to its time. ftLargeint quotes a text that is not a number, where ftInteger
    // refuses it.
    const Cas cas[] = {
        {ftString, u"L'été"_s, u"'L''été'"_s},
        {ftMemo, u"ab"_s + QChar(0), u"'ab'"_s},
        {ftWideMemo, u"x'"_s, u"'x'''"_s},
        {ftInteger, u" "_s, u"NULL"_s},
        {ftInteger, u"-42"_s, u"-42"_s},
        {ftAutoInc, u" 7 "_s, u"7"_s},
        {ftFloat, u"1234,5"_s, u"1234.5"_s},
        {ftCurrency, u""_s, u"NULL"_s},
        {ftBCD, u"-0,25"_s, u"-0.25"_s},
        {ftBoolean, u"vrai"_s, u"TRUE"_s},
        {ftBoolean, u"0"_s, u"FALSE"_s},
        {ftBoolean, u"2"_s, u"TRUE"_s},
        {ftBoolean, u""_s, u"FALSE"_s},
        {ftBoolean, u"Faux"_s, u"FALSE"_s},
        {ftBoolean, u"true"_s, u"TRUE"_s},
        {ftDate, u"05/03/2024"_s, u"DATESERIAL(2024,3,5)"_s},
        {ftDateTime, u"05/03/2024 14:30:00"_s, u"'05-03-2024 14:30:00'"_s},
        {ftDateTime, u"05/03/2024 00:00:00"_s, u"DATESERIAL(2024,3,5)"_s},
        {ftDateTime, u"30/12/1899 08:15:30"_s, u"TIMESERIAL(8,15,30)"_s},
        {ftDate, u""_s, u"0"_s},
        {ftTime, u"14:30"_s, u"'14:30'"_s},
        {ftLargeint, u"1 OR 1=1"_s, u"'1 OR 1=1'"_s},
        {ftBlob, QString::fromLatin1("a'\0\xff", 4), u"X'612700ff'"_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELValSQL::ValeurChamp(c.type, c.valeur), c.litteral)
            << int(c.type) << " " << qPrintable(c.valeur);
}

TEST(QELValSQL, TextsThatAreNotWhatTheyClaimAreRefused)
{
    struct Cas
    {
        TFieldType type;
        QString valeur;
    };
    // 31/02/2024 has the right shape but names no real day, so checking the pattern alone would
    // not be enough.
    const Cas cas[] = {
        {ftInteger, u"1 OR 1=1"_s}, {ftSmallint, u"1;DROP TABLE T"_s},
        {ftWord, u"$1F"_s},         {ftBoolean, u"1=1"_s},
        {ftBoolean, u"OUI"_s},      {ftFloat, u"1.5.2"_s},
        {ftDate, u"demain"_s},      {ftDateTime, u"31/02/2024"_s},
    };
    for (const Cas &c : cas)
        EXPECT_THROW(QELValSQL::ValeurChamp(c.type, c.valeur), EConvertError) << qPrintable(c.valeur);
    EXPECT_THROW(QELValSQLJet::Instance().Valeur(u"0) OR (1=1"_s, ftInteger), EConvertError);
}

TEST(QELValSQLJet, DialectLiterals)
{
    const QELValSQL &jet = QELValSQLJet::Instance();
    const TDateTime moment =
        DateSerial::Compose(DateSerial::EncodeDate(2024, 3, 5), DateSerial::EncodeTime(14, 30, 0, 0));
    // The Jet form adds a date and a time, with spaces after the commas, where ValeurChamp writes
    // one quoted text.
    EXPECT_EQ(jet.DateHeure(moment), u"DATESERIAL(2024, 3, 5) + TIMESERIAL(14, 30, 0)"_s);
    EXPECT_EQ(jet.DateHeure(u"05/03/2024 14:30"_s), u"DATESERIAL(2024, 3, 5) + TIMESERIAL(14, 30, 0)"_s);
    EXPECT_EQ(jet.Texte(u"dit \"oui\""_s), u"\"dit \"\"oui\"\"\""_s);
    EXPECT_EQ(jet.Reel(1234.5), u"1234.5"_s);
    // Four decimals are implied in the raw value, so -12345 is written -1.2345.
    EXPECT_EQ(QELValSQL::Monnaie(Currency::FromRaw(-12345)), u"-1.2345"_s);
    EXPECT_EQ(QELValSQL::Double(0.1), u"0.1"_s);
    EXPECT_EQ(QELValSQL::BooleenFrancais(false), u"FAUX"_s);

    struct Cas
    {
        QString texte;
        TFieldType type;
        QString litteral;
    };
    // Jet texts stand between double quotes, so an inner double quote is doubled and an apostrophe
    // stays single, the reverse of ValeurChamp.
    const Cas cas[] = {
        {u"Faux"_s, ftBoolean, u"FALSE"_s},
        {u"faux"_s, ftBoolean, u"TRUE"_s}, // only the exact "Faux" is false here
        {u""_s, ftBoolean, u"FALSE"_s},
        {u"L'été"_s, ftString, u"\"L'été\""_s},
        {u"3,25"_s, ftFloat, u"3.25"_s},
        {u"05/03/2024"_s, ftDate, u"DATESERIAL(2024, 3, 5)"_s},
        {u"14:30:15"_s, ftTime, u"TIMESERIAL(14, 30, 15)"_s},
        {u"12"_s, ftInteger, u"12"_s},
        // Every type gives a literal, never the text as it stands.
        {u"x\" OR \"1\"=\"1"_s, ftWideString, u"\"x\"\" OR \"\"1\"\"=\"\"1\""_s},
        {u"12,50"_s, ftCurrency, u"12.5"_s},
        {u"-0,125"_s, ftBCD, u"-0.125"_s},
        {u""_s, ftCurrency, u"NULL"_s},
        {u"x'"_s, ftBlob, u"X'7827'"_s},
        {u"1) OR (1=1"_s, ftUnknown, u"\"1) OR (1=1\""_s},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(jet.Valeur(c.texte, c.type), c.litteral) << qPrintable(c.texte);
    for (const TFieldType type : {ftCurrency, ftBCD})
        EXPECT_THROW(jet.Valeur(u"0 OR 1=1"_s, type), EConvertError);
}
