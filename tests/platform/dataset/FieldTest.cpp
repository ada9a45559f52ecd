#include "DataSetFixture.h"

#include "base/FormatSettings.h"
#include "platform/dataset/MemIndex.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// One dataset with a field of every type, open and inserting.
struct TAllTypes
{
    TDataSet Data;
    TAllTypes()
    {
        for (TFieldType t :
             {ftString, ftWideString, ftMemo, ftWideMemo, ftSmallint, ftInteger, ftWord, ftLargeint,
              ftAutoInc, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftBlob})
            Data.AddField(CreateFieldOfType(t, FieldTypeName(t), IsStringType(t) ? 20 : 0));
        Data.Open();
        Data.Append();
    }
    TField *F(TFieldType t) { return Data.FieldByName(FieldTypeName(t)); }
};

} // namespace

TEST(Field, TextOfEachTypeRoundTrips)
{
    TAllTypes d;
    struct TCase
    {
        TFieldType Type;
        QString Input;
        QString Text;
    } cases[] = {
        {ftString, u"Abc "_s, u"Abc "_s},
        {ftWideMemo, u"ligne 1\r\nligne 2"_s, u"ligne 1\r\nligne 2"_s},
        {ftSmallint, u" -12 "_s, u"-12"_s},
        {ftInteger, u"2147483647"_s, u"2147483647"_s},
        {ftLargeint, u"9000000000"_s, u"9000000000"_s},
        {ftBoolean, u"Vrai"_s, u"True"_s},
        {ftBoolean, u"false"_s, u"False"_s},
        {ftFloat, u"1234,5"_s, u"1234,5"_s},
        {ftFloat, u"0.25"_s, u"0,25"_s},
        {ftCurrency, u"12,3456"_s, u"12,3456"_s},
        {ftDate, u"31/12/2024"_s, u"31/12/2024"_s},
        {ftTime, u"08:30:15"_s, u"08:30:15"_s},
        {ftDateTime, u"01/02/2023 14:05"_s, u"01/02/2023 14:05:00"_s},
        {ftDateTime, u"01/02/2023"_s, u"01/02/2023"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString() + " " + c.Input.toStdString());
        d.F(c.Type)->SetAsString(c.Input);
        EXPECT_EQ(d.F(c.Type)->AsString(), c.Text);
    }
    // An empty text clears a field that is not a text.
    d.F(ftInteger)->SetAsString(QString());
    EXPECT_TRUE(d.F(ftInteger)->IsNull());
    d.F(ftString)->SetAsString(QString());
    EXPECT_FALSE(d.F(ftString)->IsNull());
}

TEST(Field, TypedAccessorsConvert)
{
    TAllTypes d;
    d.F(ftCurrency)->SetAsFloat(12.5);
    EXPECT_EQ(d.F(ftCurrency)->AsCurrency(), Currency::FromRaw(125000));
    EXPECT_EQ(d.F(ftCurrency)->Value().value<Currency>(), Currency::FromRaw(125000));
    d.F(ftInteger)->SetAsFloat(2.5); // halves to even, as the platform
    EXPECT_EQ(d.F(ftInteger)->AsInteger(), 2);
    d.F(ftDate)->SetAsDateTime(DateSerial::EncodeDate(2024, 3, 1) + 0.75);
    EXPECT_DOUBLE_EQ(d.F(ftDate)->AsDateTime(), DateSerial::EncodeDate(2024, 3, 1)); // time dropped
    d.F(ftString)->SetAsInteger(42);
    EXPECT_EQ(d.F(ftString)->AsInteger(), 42);
    d.F(ftBlob)->SetAsBytes(QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.F(ftBlob)->AsBytes().size(), 3);
    d.F(ftBoolean)->SetAsBoolean(true);
    EXPECT_EQ(d.F(ftBoolean)->AsInteger(), -1);
    EXPECT_TRUE(d.F(ftFloat)->IsNull());
    EXPECT_EQ(d.F(ftFloat)->AsFloat(), 0.0);
    EXPECT_EQ(d.F(ftFloat)->AsString(), QString());
}

TEST(Field, BadValuesAreRefusedWithoutChangingTheField)
{
    TAllTypes d;
    d.F(ftInteger)->SetAsInteger(5);
    EXPECT_THROW(d.F(ftInteger)->SetAsString(u"12a"_s), EConvertError);
    EXPECT_EQ(d.F(ftInteger)->AsInteger(), 5);
    EXPECT_THROW(d.F(ftSmallint)->SetAsInteger(40000), EDatabaseError);
    EXPECT_THROW(d.F(ftWord)->SetAsInteger(-1), EDatabaseError);
    EXPECT_THROW(d.F(ftDate)->SetAsString(u"31/02/2024"_s), EConvertError);
    EXPECT_THROW(d.F(ftBoolean)->SetAsString(u"peut-être"_s), EConvertError);
    EXPECT_THROW(d.F(ftFloat)->SetAsString(u"1,2,3"_s), EConvertError);
    d.F(ftDate)->SetAsString(u"01/01/2024"_s);
    EXPECT_THROW(d.F(ftDate)->AsBoolean(), EDatabaseError);
    // Long texts are kept whole rather than cut at the field's size.
    d.F(ftString)->SetAsString(QString(30, u'x'));
    EXPECT_EQ(d.F(ftString)->AsString().size(), 30);
}

TEST(Field, NumbersBeyondTheTypeRangeAreRefused)
{
    TAllTypes d;
    // Currency and BCD hold ten-thousandths on 64 bits: integers up to 922 337 203 685 477.
    const qint64 maxMonnaie = std::numeric_limits<qint64>::max() / 10000;
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    for (TFieldType t : {ftCurrency, ftBCD}) {
        SCOPED_TRACE(FieldTypeName(t).toStdString());
        d.F(t)->SetValue(QVariant(maxMonnaie));
        EXPECT_EQ(d.F(t)->AsCurrency(), Currency::FromRaw(maxMonnaie * 10000));
        d.F(t)->SetValue(QVariant(-maxMonnaie));
        for (qint64 v : {maxMonnaie + 1, -maxMonnaie - 1, std::numeric_limits<qint64>::max(),
                         std::numeric_limits<qint64>::min()})
            EXPECT_THROW(d.F(t)->SetValue(QVariant(v)), EDatabaseError) << v;
        for (double v : {9.3e14, -9.3e14, 9223372036854775808.0, 1e300, inf, nan})
            EXPECT_THROW(d.F(t)->SetValue(QVariant(v)), EConvertError) << v;
        EXPECT_EQ(d.F(t)->AsCurrency(), Currency::FromRaw(-maxMonnaie * 10000));
    }
    // Doubles rounded into integer fields: 2^63 and beyond, infinities and NaN do not fit.
    for (TFieldType t : {ftLargeint, ftInteger, ftSmallint}) {
        SCOPED_TRACE(FieldTypeName(t).toStdString());
        d.F(t)->SetValue(QVariant(7.0));
        for (double v : {9223372036854775808.0, -9223372036854775808.0 * 2, 1e300, inf, -inf, nan})
            EXPECT_THROW(d.F(t)->SetValue(QVariant(v)), EDatabaseError) << v;
        EXPECT_EQ(d.F(t)->AsInteger(), 7);
    }
    d.F(ftLargeint)->SetValue(QVariant(-9223372036854775808.0));
    EXPECT_EQ(d.F(ftLargeint)->AsLargeInt(), std::numeric_limits<qint64>::min());
}

TEST(Field, TextEventsAndProperties)
{
    TPeople p;
    TField *name = p.Data.FieldByName(u"NAME"_s);
    name->OnGetText = [](TField *f, QString &text, bool display) {
        text = display ? f->AsString().toUpper() : f->AsString();
    };
    name->OnSetText = [](TField *f, const QString &text) { f->SetAsString(text.trimmed()); };
    p.Data.Append();
    name->SetText(u"  bob "_s);
    EXPECT_EQ(name->Text(), u"bob"_s);
    EXPECT_EQ(name->DisplayText(), u"BOB"_s);
    p.Data.Post();

    EXPECT_EQ(name->DisplayLabel(), u"NAME"_s);
    EXPECT_EQ(name->DisplayWidth(), 30);
    EXPECT_EQ(name->Alignment(), taLeftJustify);
    EXPECT_EQ(p.Data.FieldByName(u"AMOUNT"_s)->Alignment(), taRightJustify);
    EXPECT_EQ(name->FieldNo(), 3);
    EXPECT_EQ(name->Index(), 2);
    name->SetIndex(0);
    EXPECT_EQ(p.Data.Fields(0), name);
    EXPECT_EQ(name->AsString(), u"bob"_s); // moving a column keeps the values
    try {
        p.Data.FieldByName(u"NOPE"_s);
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), u"People: Champ 'NOPE' non trouvé."_s);
    }
}

TEST(Field, LookupFieldFollowsTheKey)
{
    auto owned = std::make_unique<TPeople>();
    TPeople &cities = *owned;
    cities.Add(u"P"_s, u"Paris"_s);
    cities.Add(u"L"_s, u"Lyon"_s);
    TDataSet people;
    auto *city = people.CreateField<TStringField>(u"CITY"_s, 1);
    auto *cityName = people.CreateField<TStringField>(u"CITY_NAME"_s, 30);
    cityName->SetFieldKind(fkLookup);
    cityName->SetLookupDataSet(&cities.Data);
    cityName->SetKeyFields(u"CITY"_s);
    cityName->SetLookupKeyFields(u"CODE"_s);
    cityName->SetLookupResultField(u"NAME"_s);
    people.Open();
    people.Append();
    city->SetAsString(u"L"_s);
    EXPECT_EQ(cityName->AsString(), u"Lyon"_s);
    city->SetAsString(u"?"_s);
    EXPECT_TRUE(cityName->IsNull());
    people.Post();
    // The lookup dataset freed: the field forgets it instead of pointing at freed memory.
    owned.reset();
    EXPECT_EQ(cityName->LookupDataSet(), nullptr);
    people.Edit();
    city->SetAsString(u"P"_s);
    EXPECT_TRUE(cityName->IsNull());
}

// A copy reads the stored values in place only while browsing: editing, the field's value is the edit
// buffer's, which the stored record does not hold yet.
TEST(Field, StoredValueIsTheBrowsedRecordsOnly)
{
    TPeople p;
    p.Add(u"A1"_s, u"Alice"_s, 12.5);
    p.Add(u"B2"_s, QString(), 7);
    TField *code = p.Data.FieldByName(u"CODE"_s);
    TField *amount = p.Data.FieldByName(u"AMOUNT"_s);
    TField *born = p.Data.FieldByName(u"BORN"_s);
    TField *id = p.Data.FieldByName(u"ID"_s);
    for (p.Data.First(); !p.Data.Eof(); p.Data.Next())
        for (TField *f : {code, amount, born, id, p.Data.FieldByName(u"NAME"_s)}) {
            SCOPED_TRACE(f->FieldName().toStdString());
            const TStoredValue *v = f->StoredValue();
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->Get(), f->Value());
            EXPECT_EQ(v->IsNull(), f->IsNull());
        }
    p.Data.First();
    qint64 n = 0;
    EXPECT_TRUE(id->StoredValue()->AsInteger(n));
    EXPECT_EQ(n, id->AsLargeInt());
    EXPECT_FALSE(amount->StoredValue()->AsInteger(n));
    EXPECT_EQ(code->StoredValue()->Get().toString(), u"A1"_s);
    p.Data.Edit();
    code->SetAsString(u"Z9"_s);
    EXPECT_EQ(code->StoredValue(), nullptr);
    p.Data.Cancel();
    EXPECT_EQ(code->StoredValue()->Get().toString(), u"A1"_s);
    p.Data.Close();
    EXPECT_EQ(code->StoredValue(), nullptr);
}

// Null and empty texts are kept without anything of their own: whichever way they are written (a
// field's text, a variant, the loaders' direct write), they read back as written (null or empty, never
// a null field), compare and sort as empty texts, survive an edit's copy, and a dataset holding them
// closes and opens again.
TEST(Field, NullAndEmptyTextsReadBackAsWritten)
{
    TDataSet d;
    auto *nom = d.CreateField<TStringField>(u"NOM"_s, 10);
    auto *note = d.CreateField<TWideMemoField>(u"NOTE"_s);
    d.Open();
    const QString vide = QString::fromUtf8(QByteArrayView("", 0)); // the library's shared empty text
    ASSERT_FALSE(vide.isNull());
    const struct
    {
        const char *Cas;
        std::function<void(TField *)> Ecrire;
        bool Nul; // the text read back is a null QString
    } cas[] = {
        {"null text", [](TField *f) { f->SetAsString(QString()); }, true},
        {"empty literal", [](TField *f) { f->SetAsString(u""_s); }, false},
        {"shared empty", [&](TField *f) { f->SetAsString(vide); }, false},
        {"variant of a null text", [](TField *f) { f->SetValue(QVariant(QString())); }, true},
        {"direct write, empty", [&](TField *f) { d.SetInsertedText(f, QString(vide)); }, false},
        {"direct write, null", [&](TField *f) { d.SetInsertedText(f, QString()); }, true},
        {"direct variant, empty", [&](TField *f) { d.SetInsertedValue(f, QVariant(vide)); }, false},
    };
    for (const auto &c : cas) {
        d.Append();
        c.Ecrire(nom);
        c.Ecrire(note);
        d.Post();
    }
    d.Append();
    nom->SetAsString(u"A"_s);
    d.Post();
    const auto verifier = [&](const char *Etape) {
        int i = 0;
        for (d.First(); !d.Eof() && i < int(std::size(cas)); d.Next(), ++i)
            for (TField *f : {static_cast<TField *>(nom), static_cast<TField *>(note)}) {
                SCOPED_TRACE(std::string(Etape) + ", " + cas[i].Cas + ", " + f->FieldName().toStdString());
                EXPECT_FALSE(f->IsNull());
                EXPECT_TRUE(f->AsString().isEmpty());
                EXPECT_EQ(f->AsString().isNull(), cas[i].Nul);
                const QVariant v = f->Value();
                EXPECT_EQ(v.typeId(), QMetaType::QString);
                EXPECT_EQ(v.toString().isNull(), cas[i].Nul);
                EXPECT_EQ(f->StoredValue()->Get(), v);
            }
    };
    verifier("stored");
    // An edit copies the stored values into its buffer and back.
    d.First();
    d.Edit();
    EXPECT_TRUE(nom->AsString().isNull());
    d.Post();
    verifier("after an edit");
    // Sorted on the text: the empty texts come before "A", in their order.
    d.SetIndexFieldNames(u"NOM"_s);
    d.Last();
    EXPECT_EQ(nom->AsString(), u"A"_s);
    EXPECT_TRUE(d.Locate(u"NOM"_s, QVariant(u""_s)));
    d.SetIndexFieldNames(QString());
    verifier("after the sort");
    d.Close();
    d.Open();
    EXPECT_EQ(d.RecordCount(), 0);
}

// A record keeps each value in 8 bytes: numbers bare, texts in the dataset's cells (one byte a
// character when every character fits in Latin-1, UTF-16 otherwise; a one-byte length up to 127
// characters, a longer one past), and whatever does not fit (numbers past 48 bits, the doubles whose
// bits the other kinds use) as a variant of its own. Whichever way it is written, each reads back as
// the very value written, bit for bit, after the post, through an edit's copy and a cancelled change.
TEST(Field, EveryValueReadsBackAsWrittenBitForBit)
{
    const auto bitsDe = [](quint64 bits) {
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    };
    const qint64 p47 = qint64(1) << 47;
    const QString latin1Long = QString(127, u'é') + u'x', utf16Long = QString(300, u'€');
    const struct
    {
        TFieldType Type;
        QVariant Valeur;
    } cas[] = {
        {ftInteger, std::numeric_limits<int>::min()},
        {ftInteger, std::numeric_limits<int>::max()},
        {ftInteger, -1},
        {ftLargeint, qlonglong(p47 - 1)},
        {ftLargeint, qlonglong(-p47)},
        {ftLargeint, qlonglong(p47)},
        {ftLargeint, std::numeric_limits<qlonglong>::min()},
        {ftLargeint, std::numeric_limits<qlonglong>::max()},
        {ftFloat, 0.0},
        {ftFloat, -0.0},
        {ftFloat, 1.25},
        {ftFloat, std::numeric_limits<double>::infinity()},
        {ftFloat, -std::numeric_limits<double>::infinity()},
        {ftFloat, std::numeric_limits<double>::denorm_min()},
        {ftFloat, bitsDe(0x7FF8000000000000ULL)}, // a quiet NaN
        {ftFloat, bitsDe(0xFFF8000000000000ULL)}, // the negative NaN that 0.0 / 0.0 gives
        {ftFloat, bitsDe(0xFFFFFFFFFFFFFFFFULL)},
        {ftFloat, bitsDe(0xFFF7FFFFFFFFFFFFULL)}, // a negative signalling NaN, just below the room
        {ftDateTime, 45000.4375},
        {ftCurrency, QVariant::fromValue(Currency::FromRaw(p47 - 1))},
        {ftCurrency, QVariant::fromValue(Currency::FromRaw(-p47 - 1))},
        {ftCurrency, QVariant::fromValue(Currency::FromRaw(std::numeric_limits<qint64>::max()))},
        {ftBoolean, true},
        {ftBoolean, false},
        {ftWideString, u"ASCII"_s},
        {ftWideString, u"é à ÿ"_s},
        {ftWideString, u"5 €"_s},
        {ftWideString, u"😀"_s},
        {ftWideMemo, QString(127, u'a')},
        {ftWideMemo, latin1Long},
        {ftWideMemo, utf16Long},
    };
    // The same value for both sides, bit for bit (a NaN equals itself here).
    const auto meme = [](const QVariant &a, const QVariant &b) {
        if (a.typeId() != b.typeId())
            return false;
        if (a.typeId() == QMetaType::Double)
            return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
        return a == b;
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(FieldTypeName(c.Type).toStdString() + " " + c.Valeur.toString().left(20).toStdString());
        TDataSet d;
        TField *f = d.AddField(CreateFieldOfType(c.Type, u"F"_s, IsStringType(c.Type) ? 400 : 0));
        TField *autre = d.CreateField<TStringField>(u"AUTRE"_s, 10);
        d.Open();
        const std::function<void()> ecritures[] = {
            [&] { f->SetValue(c.Valeur); },
            [&] { d.SetInsertedValue(f, c.Valeur); },
            [&] { d.SetInsertedValue(f, QVariant(c.Valeur)); },
            [&] {
                if (IsStringType(c.Type))
                    d.SetInsertedText(f, c.Valeur.toString());
                else
                    f->SetValue(c.Valeur);
            },
            [&] {
                const QString texte = c.Valeur.toString();
                if (IsStringType(c.Type) && QtPrivate::isLatin1(texte))
                    d.SetInsertedLatin1(f, QLatin1StringView(texte.toLatin1()));
                else
                    f->SetValue(c.Valeur);
            },
        };
        for (const auto &ecrire : ecritures) {
            d.Append();
            ecrire();
            EXPECT_TRUE(meme(f->Value(), c.Valeur));
            d.Post();
        }
        for (d.First(); !d.Eof(); d.Next()) {
            EXPECT_TRUE(meme(f->Value(), c.Valeur)) << d.RecNo();
            EXPECT_TRUE(meme(f->StoredValue()->Get(), c.Valeur)) << d.RecNo();
            d.Edit();
            autre->SetAsString(u"x"_s);
            EXPECT_TRUE(meme(f->Value(), c.Valeur)) << d.RecNo();
            d.Cancel();
            d.Edit();
            autre->SetAsString(u"y"_s);
            d.Post();
            EXPECT_TRUE(meme(f->Value(), c.Valeur)) << d.RecNo();
            if (IsStringType(c.Type))
                EXPECT_EQ(f->AsString(), c.Valeur.toString()) << d.RecNo();
        }
    }
}
