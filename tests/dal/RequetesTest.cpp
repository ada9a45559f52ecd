/*
 * Checks how the engine turns field values and records into SQL text, and how text is turned back
 * into typed field values. The fixture puts PARAM and CLIENT each on a new record, and the tests
 * read and fill those records through FieldByName. Expected statements are compared as exact
 * strings, down to the case of the first letter, and are not executed here. The engine's MySQL
 * flag is shared by every call in a test and changes quoting, so a test sets it just before the
 * calls that depend on it.
 */
#include "base/DateSerial.h"
#include "tests/dal/BaseSQLite.h"

using namespace Qt::StringLiterals;

namespace {

class RequetesTest : public BaseSQLite
{
protected:
    void SetUp() override
    {
        BaseSQLite::SetUp();
        param = Table(u"PARAM"_s);
        param->Open();
        // Append leaves the table on a new record, whose fields can be assigned; the tests never
        // post it.
        param->Append();
        client = Table(u"CLIENT"_s);
        client->Open();
        client->Append();
        client->FieldByName(u"CODE"_s)->SetAsString(u"x"_s);
    }
    std::unique_ptr<TTableTest> param, client;
};

TEST_F(RequetesTest, LiteralsFollowTheStructureAndKeepNullApartFromText)
{
    // MySQL comes last with a default so that rows can leave it out; only the row with a trailing
    // backslash sets it.
    struct TCas
    {
        TQELDataSet *DataSet;
        QString Champ, Valeur, Attendu;
        bool MySQL = false;
    } cas[] = {
        {client.get(), u"NOM"_s, QString(), u"null"_s},   // the structure forbids the empty string
        {client.get(), u"CODE"_s, QString(), u"''"_s},    // it allows it
        {param.get(), u"CLE"_s, QString(), u"''"_s},      // a key field is never NULL
        {client.get(), u"SOLDE"_s, QString(), u"null"_s}, // default NULL
        {client.get(), u"NOM"_s, u"null"_s, u"'null'"_s}, // a text, not NULL
        {client.get(), u"SOLDE"_s, u"null"_s, u"null"_s},
        {client.get(), u"NOM"_s, u"O'Brien"_s, u"'O''Brien'"_s},
        {client.get(), u"NOM"_s, u"O'Brien\\"_s, u"'O\\'Brien\\\\'"_s, true},
        {client.get(), u"SOLDE"_s, u"1234,5"_s, u"1234.5"_s},
        {client.get(), u"ACTIF"_s, u"vrai"_s, u"TRUE"_s},
        {param.get(), u"NB"_s, u" 42 "_s, u"42"_s},
        {param.get(), u"QUAND"_s, u"30/12/1899 10:30:00"_s, u"TIME('10:30:00')"_s},
        {param.get(), u"QUAND"_s, u"05/03/2024"_s, u"DATETIME('2024-03-05 00:00:00')"_s},
    };
    for (const TCas &c : cas) {
        // Set for every row, because escaping depends on it: the quote in O'Brien is doubled by
        // default but gets a backslash in MySQL mode. There the final backslash is doubled too, or
        // it would escape the closing quote.
        moteur->MySQL = c.MySQL;
        EXPECT_EQ(moteur->ValeurChamp(c.DataSet->FieldByName(c.Champ), c.Valeur, true), c.Attendu)
            << c.Champ.toStdString() << " " << c.Valeur.toStdString();
    }
    moteur->MySQL = false;
    // An invalid QVariant gives the bare word null, whereas the text "null" for the same field
    // gave a quoted literal above.
    EXPECT_EQ(moteur->ValeurVariantSQL(client->FieldByName(u"NOM"_s), QVariant(), true), u"null"_s);
    // Text that is no number never reaches a statement as code.
    EXPECT_THROW(moteur->ValeurChamp(param->FieldByName(u"NB"_s), u"1; DROP TABLE PARAM"_s, true),
                 EConvertError);
    // A boolean field is as strict as a number: text that merely starts with a digit is refused as
    // a whole.
    EXPECT_THROW(moteur->ValeurChamp(client->FieldByName(u"ACTIF"_s), u"1 OR 1=1"_s, true), EConvertError);
}

TEST_F(RequetesTest, StatementsOfARecord)
{
    // The apostrophe in the key makes quoting visible in the insert and delete statements below.
    param->FieldByName(u"CLE"_s)->SetAsString(u"K'1"_s);
    param->FieldByName(u"VALEUR"_s)->SetAsString(u"v"_s);
    // CODE-ALT is quoted in the column list because its hyphen would otherwise read as a
    // subtraction.
    EXPECT_EQ(moteur->RequeteSelect(param.get(), QString(), false),
              u"sELECT CLE,VALEUR,`CODE-ALT`,QUAND,NB FROM [PARAM]"_s);
    // Fields that were never assigned are still listed, with null as their value.
    EXPECT_EQ(
        moteur->RequeteInsert(param.get(), QVariant()),
        u"iNSERT INTO [PARAM] ([CLE],[VALEUR],[CODE-ALT],[QUAND],[NB]) VALUES ('K''1','v',null,null,null)"_s);
    // A text key compares as it is read, trailing blanks aside (the SQLite engine's form).
    EXPECT_EQ(
        moteur->RequeteDelete(param.get()),
        u"dELETE FROM [PARAM] WHERE (CLE >= 'K''1' AND CLE < 'K''1' || '!' AND RTRIM(CLE, ' ') = 'K''1')"_s);

    // A key changed from 1 to 2: the statement finds the row by the old value.
    QVariantList valeurs = Valeurs(*param).toList();
    // Positions follow the field order of the table, so 0 is CLE and 1 is VALEUR.
    valeurs[0] = u"2"_s;
    valeurs[1] = u"null"_s;
    // The field list limits SET to two columns although valeurs holds all five. The old key comes
    // as name=value, with the name's case ignored. Since '!' directly follows the blank in ASCII,
    // the range from '1' to '1!' takes in '1' with trailing blanks but not '10'; RTRIM then
    // settles equality.
    EXPECT_EQ(moteur->RequeteUpdate(param.get(), u"CLE,VALEUR"_s, valeurs, {u"cle=1"_s}),
              u"uPDATE [PARAM] SET [CLE] = '2',[VALEUR] = 'null' WHERE (CLE >= '1' AND CLE < '1' || '!' AND "
              "RTRIM(CLE, ' ') = '1')"_s);
    EXPECT_EQ(moteur->RequeteSelectListeCles(param.get(), u"CLE"_s, {u"a"_s, u"b'"_s}),
              u"sELECT CLE,VALEUR,`CODE-ALT`,QUAND,NB FROM [PARAM] WHERE CLE IN ('a','b''')"_s);
    // With several key fields, each entry holds its parts separated by "£¤", in the order of the
    // field list. NB is an integer, so its part is written without quotes.
    EXPECT_EQ(
        moteur->RequeteSelectListeCles(param.get(), u"CLE;NB"_s, {u"a£¤1"_s, u"b£¤2"_s}),
        u"sELECT CLE,VALEUR,`CODE-ALT`,QUAND,NB FROM [PARAM] WHERE (CLE='a' AND NB=1) OR (CLE='b' AND NB=2)"_s);
    moteur->MySQL = true;
    EXPECT_EQ(moteur->RequeteDelete(param.get()),
              u"dELETE FROM `PARAM` WHERE (CLE >= 'K\\'1' AND CLE < 'K\\'1' || '!' AND RTRIM(CLE, ' ') = "
              "'K\\'1')"_s);
}

TEST_F(RequetesTest, TextValuesIntoTypedFields)
{
    // Returns the field so that each assertion can read the result through the accessor of its
    // type.
    auto attribuer = [&](TQELDataSet *ds, const QString &champ, const QString &texte) {
        TField *f = ds->FieldByName(champ);
        TQELDAL::AttribuerValeurChamp(f, texte);
        return f;
    };
    EXPECT_TRUE(attribuer(client.get(), u"ACTIF"_s, QString())->AsBoolean());
    EXPECT_FALSE(attribuer(client.get(), u"ACTIF"_s, u"faux"_s)->AsBoolean());
    EXPECT_EQ(attribuer(param.get(), u"NB"_s, u"VRAI"_s)->AsInteger(), 1);
    // Unreadable text gives 0 in this integer field, while the float field at the end of the test
    // throws.
    EXPECT_EQ(attribuer(param.get(), u"NB"_s, u"x"_s)->AsInteger(), 0);
    // A value made of one blank is kept, though trailing blanks after other text are cut.
    EXPECT_EQ(attribuer(param.get(), u"VALEUR"_s, u" "_s)->AsString(), u" "_s);
    EXPECT_EQ(attribuer(param.get(), u"VALEUR"_s, u"ab  "_s)->AsString(), u"ab"_s);
    // From here on VALEUR keeps its trailing blanks; the name is matched without regard to case.
    param->SetListeChampsIgnorerTrimRight({u"valeur"_s});
    EXPECT_EQ(attribuer(param.get(), u"VALEUR"_s, u"ab  "_s)->AsString(), u"ab  "_s);
    EXPECT_TRUE(attribuer(param.get(), u"VALEUR"_s, u"null"_s)->IsNull());
    EXPECT_DOUBLE_EQ(attribuer(client.get(), u"SOLDE"_s, u"12.25"_s)->AsFloat(), 12.25);
    // The day comes first: 05/03/2024 is 5 March.
    EXPECT_EQ(attribuer(param.get(), u"QUAND"_s, u"05/03/2024"_s)->AsDateTime(),
              DateSerial::EncodeDate(2024, 3, 5));
    EXPECT_THROW(attribuer(client.get(), u"SOLDE"_s, u"douze"_s), EConvertError);
}

} // namespace
