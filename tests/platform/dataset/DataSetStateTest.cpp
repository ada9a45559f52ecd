#include "DataSetFixture.h"

#include "platform/dataset/DataSource.h"
#include "platform/dataset/MemIndex.h"

#include <QDate>
#include <QStringList>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Records the dataset events by name, in the order they fire.
struct TEventLog
{
    QStringList Events;

    explicit TEventLog(TDataSet &ds)
    {
        auto log = [this](const char *name) {
            return [this, name](TDataSet *) { Events << QString::fromUtf8(name); };
        };
        ds.BeforeOpen = log("BeforeOpen");
        ds.AfterOpen = log("AfterOpen");
        ds.BeforeClose = log("BeforeClose");
        ds.AfterClose = log("AfterClose");
        ds.BeforeInsert = log("BeforeInsert");
        ds.AfterInsert = log("AfterInsert");
        ds.BeforeEdit = log("BeforeEdit");
        ds.AfterEdit = log("AfterEdit");
        ds.BeforePost = log("BeforePost");
        ds.AfterPost = log("AfterPost");
        ds.BeforeCancel = log("BeforeCancel");
        ds.AfterCancel = log("AfterCancel");
        ds.BeforeDelete = log("BeforeDelete");
        ds.AfterDelete = log("AfterDelete");
        ds.BeforeScroll = log("BeforeScroll");
        ds.AfterScroll = log("AfterScroll");
        ds.OnNewRecord = log("OnNewRecord");
    }
    QString Take()
    {
        const QString s = Events.join(u' ');
        Events.clear();
        return s;
    }
};

} // namespace

TEST(DataSetState, EventOrderOfEachOperation)
{
    TPeople p;
    p.Add(u"A"_s, u"Alice"_s);
    TEventLog log(p.Data);

    p.Data.Append();
    EXPECT_EQ(log.Take(), u"BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll"_s);
    EXPECT_EQ(p.Data.State(), dsInsert);
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"B"_s);
    p.Data.Post();
    EXPECT_EQ(log.Take(), u"BeforePost AfterPost"_s);

    p.Data.Edit();
    EXPECT_EQ(log.Take(), u"BeforeEdit AfterEdit"_s);
    p.Data.Cancel();
    EXPECT_EQ(log.Take(), u"BeforeCancel AfterCancel"_s);

    p.Data.Insert();
    log.Take();
    p.Data.Cancel();
    EXPECT_EQ(log.Take(), u"BeforeCancel BeforeScroll AfterCancel AfterScroll"_s);

    p.Data.Delete();
    EXPECT_EQ(log.Take(), u"BeforeDelete BeforeScroll AfterDelete AfterScroll"_s);

    p.Data.First();
    EXPECT_EQ(log.Take(), u"BeforeScroll AfterScroll"_s);

    // A modified record is posted by a move; an unmodified one is cancelled.
    p.Data.Edit();
    p.Data.FieldByName(u"NAME"_s)->SetAsString(u"Alicia"_s);
    log.Take();
    p.Data.Next();
    EXPECT_EQ(log.Take(), u"BeforePost AfterPost BeforeScroll AfterScroll"_s);

    // Refresh keeps the position.
    p.Data.BeforeRefresh = [&](TDataSet *) { log.Events << u"BeforeRefresh"_s; };
    p.Data.AfterRefresh = [&](TDataSet *) { log.Events << u"AfterRefresh"_s; };
    const TBookmark mark = p.Data.GetBookmark();
    p.Data.Refresh();
    EXPECT_EQ(log.Take(), u"BeforeRefresh AfterRefresh"_s);
    EXPECT_EQ(p.Data.GetBookmark(), mark);

    p.Data.Close();
    EXPECT_EQ(log.Take(), u"BeforeClose AfterClose"_s);
    EXPECT_THROW(p.Data.Refresh(), EDatabaseError);
    p.Data.Open();
    EXPECT_EQ(log.Take(), u"BeforeOpen AfterOpen"_s); // closing dropped the records: no scroll
}

TEST(DataSetState, CancelRestoresValuesAndPostFailureKeepsTheEdit)
{
    TPeople p;
    p.Data.FieldByName(u"NAME"_s)->SetRequired(true);
    p.Add(u"A"_s, u"Alice"_s);
    p.Data.Edit();
    p.Data.FieldByName(u"NAME"_s)->SetAsString(u"Bob"_s);
    EXPECT_EQ(p.Data.FieldByName(u"NAME"_s)->OldValue().toString(), u"Alice"_s);
    p.Data.Cancel();
    EXPECT_EQ(p.Data.FieldByName(u"NAME"_s)->AsString(), u"Alice"_s);

    p.Data.Append();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"B"_s);
    EXPECT_THROW(p.Data.Post(), EDatabaseError);
    EXPECT_EQ(p.Data.State(), dsInsert); // nothing lost: the user can complete the record
    p.Data.FieldByName(u"NAME"_s)->SetAsString(u"Bea"_s);
    p.Data.Post();
    EXPECT_EQ(p.Data.RecordCount(), 2);
}

TEST(DataSetState, WritesAreRefusedOutsideEditAndOnReadOnly)
{
    TPeople p;
    p.Add(u"A"_s, u"Alice"_s);
    EXPECT_THROW(p.Data.FieldByName(u"NAME"_s)->SetAsString(u"x"_s), EDatabaseError);
    p.Data.FieldByName(u"NAME"_s)->SetReadOnly(true);
    p.Data.Edit();
    EXPECT_THROW(p.Data.FieldByName(u"NAME"_s)->SetAsString(u"x"_s), EDatabaseError);
    p.Data.Cancel();
    p.Data.SetReadOnly(true);
    EXPECT_THROW(p.Data.Edit(), EDatabaseError);
    EXPECT_THROW(p.Data.Append(), EDatabaseError);
    EXPECT_THROW(p.Data.Delete(), EDatabaseError);
    EXPECT_EQ(p.Data.RecordCount(), 1);
}

TEST(DataSetState, ChangeHookSeesOldValueThenNewValue)
{
    // The data layer records each changed field with its value before the change.
    struct TTracking : TDataSet
    {
        QStringList Seen;
        void SetFieldData(TField *field, const QVariant &value) override
        {
            Seen << field->FieldName() + u':' + field->AsString() + u"->"_s + value.toString();
            TDataSet::SetFieldData(field, value);
        }
    } ds;
    ds.CreateField<TStringField>(u"CODE"_s, 10);
    ds.Open();
    QStringList validated, changed;
    TField *code = ds.FieldByName(u"CODE"_s);
    code->OnValidate = [&](TField *f) {
        validated << f->AsString();
        if (f->AsString() == u"BAD"_s)
            throw EDatabaseError(u"refused"_s);
    };
    code->OnChange = [&](TField *f) { changed << f->AsString(); };

    ds.Append();
    code->SetAsString(u"A"_s);
    ds.Post();
    ds.Edit();
    code->SetAsString(u"B"_s);
    EXPECT_THROW(code->SetAsString(u"BAD"_s), EDatabaseError);
    EXPECT_EQ(code->AsString(), u"B"_s); // a refused value is not stored
    ds.Post();

    EXPECT_EQ(ds.Seen, QStringList({u"CODE:->A"_s, u"CODE:A->B"_s, u"CODE:B->BAD"_s}));
    EXPECT_EQ(validated, QStringList({u"A"_s, u"B"_s, u"BAD"_s}));
    EXPECT_EQ(changed, QStringList({u"A"_s, u"B"_s}));
}

TEST(DataSetState, NavigationInsertAndDeletePositions)
{
    TPeople p;
    EXPECT_TRUE(p.Data.IsEmpty());
    EXPECT_TRUE(p.Data.Eof() && p.Data.Bof());
    for (const QString &c : Codes("A B C D"))
        p.Add(c, c);
    EXPECT_EQ(p.Column(), Codes("A B C D"));
    EXPECT_TRUE(p.Data.Eof());
    p.Data.Next();
    EXPECT_EQ(p.Code(), u"D"_s); // Next at the end stays on the last record
    p.Data.Prior();
    EXPECT_EQ(p.Data.RecNo(), 3);

    // Insert goes before the current record, Append at the end.
    p.Data.Insert();
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"X"_s);
    p.Data.Post();
    EXPECT_EQ(p.Code(), u"X"_s);
    EXPECT_EQ(p.Data.RecNo(), 3);
    EXPECT_EQ(p.Column(), Codes("A B X C D"));

    // Deleting moves to the next record, or to the previous one at the end.
    p.Data.SetRecNo(2);
    p.Data.Delete();
    EXPECT_EQ(p.Code(), u"X"_s);
    p.Data.Last();
    p.Data.Delete();
    EXPECT_EQ(p.Code(), u"C"_s);
    EXPECT_EQ(p.Data.MoveBy(-10), -2);
    EXPECT_TRUE(p.Data.Bof());
    EXPECT_EQ(p.Data.RecordCount(), 3);
}

// Next takes a short way when nothing watches or narrows the scan; it must step exactly as the full
// way does when a scroll handler or a listening source is there.
TEST(DataSetState, NextStepsAlikeWatchedOrNot)
{
    TPeople p;
    for (const QString &c : Codes("A B X C"))
        p.Add(c, c);
    p.Data.Insert(); // a record inside the natural order, as after an Insert in a grid
    p.Data.FieldByName(u"CODE"_s)->SetAsString(u"I"_s);
    p.Data.Post();
    auto parcours = [&p] {
        QStringList pas;
        p.Data.First();
        for (int i = 0; i < 7; ++i) {
            pas << p.Code() + (p.Data.Bof() ? u"<"_s : u""_s) + (p.Data.Eof() ? u">"_s : u""_s);
            p.Data.Next();
        }
        return pas;
    };
    const QStringList attendu = {u"A<"_s, u"B"_s, u"X"_s, u"I"_s, u"C"_s, u"C>"_s, u"C>"_s};
    EXPECT_EQ(parcours(), attendu);
    int defilements = 0;
    p.Data.AfterScroll = [&defilements](TDataSet *) { ++defilements; };
    EXPECT_EQ(parcours(), attendu);
    EXPECT_EQ(defilements, 8); // First and each Next
    p.Data.AfterScroll = nullptr;
    TDataSource source;
    source.SetDataSet(&p.Data);
    EXPECT_EQ(parcours(), attendu);
    p.Data.SetFilter(u"CODE <> 'X'"_s);
    p.Data.SetFiltered(true);
    EXPECT_EQ(parcours(), (QStringList{u"A<"_s, u"B"_s, u"I"_s, u"C"_s, u"C>"_s, u"C>"_s, u"C>"_s}));
}

TEST(DataSetState, BookmarksSurviveDeletesOfOtherRecords)
{
    TPeople p;
    for (const QString &c : Codes("A B C D E"))
        p.Add(c, c);
    p.Data.Locate(u"CODE"_s, u"D"_s);
    const TBookmark d = p.Data.GetBookmark();
    p.Data.Locate(u"CODE"_s, u"B"_s);
    const TBookmark b = p.Data.GetBookmark();
    p.Data.Delete();
    p.Data.First();
    p.Data.Delete();
    EXPECT_TRUE(p.Data.BookmarkValid(d));
    EXPECT_FALSE(p.Data.BookmarkValid(b));
    p.Data.GotoBookmark(d);
    EXPECT_EQ(p.Code(), u"D"_s);
    EXPECT_THROW(p.Data.GotoBookmark(b), EDatabaseError);
    EXPECT_EQ(p.Code(), u"D"_s);
    // Bookmarks follow the current order.
    p.Data.SortOn(u"CODE:D"_s);
    p.Data.First();
    EXPECT_EQ(p.Data.CompareBookmarks(p.Data.GetBookmark(), d), -1);
    p.Data.GotoBookmark(d);
    EXPECT_EQ(p.Data.RecNo(), 2);
}

TEST(DataSetState, AutoIncrementCounter)
{
    TPeople p;
    p.Add(u"A"_s, u"a"_s);
    p.Add(u"B"_s, u"b"_s);
    EXPECT_EQ(p.Data.FieldByName(u"ID"_s)->AsInteger(), 2);
    // A value given by the program is kept, and never handed out again.
    p.Data.Append();
    p.Data.FieldByName(u"ID"_s)->SetAsInteger(10);
    p.Data.Post();
    p.Add(u"C"_s, u"c"_s);
    EXPECT_EQ(p.Data.FieldByName(u"ID"_s)->AsInteger(), 11);
    EXPECT_EQ(p.Data.AutoIncMax(), 11);
    p.Data.SetIgnoreAutoIncPopulation(true);
    p.Add(u"D"_s, u"d"_s);
    EXPECT_TRUE(p.Data.FieldByName(u"ID"_s)->IsNull());
}

TEST(DataSetState, RequiredAndDefaultsSetWhileOpenApplyToTheNextRecord)
{
    TPeople p;
    p.Add(u"A"_s, QString());
    TField *name = p.Data.FieldByName(u"NAME"_s);
    name->SetRequired(true);
    p.Data.Append();
    EXPECT_THROW(p.Data.Post(), EDatabaseError);
    p.Data.Cancel();
    name->SetRequired(false);
    name->SetDefaultExpression(u"'Anonyme'"_s);
    p.Data.Append();
    p.Data.Post();
    EXPECT_EQ(p.Column(u"NAME"_s), QStringList({QString(), u"Anonyme"_s}));
}

TEST(DataSetState, RecordsHoldNoShareOfTheTextsWritten)
{
    // The records keep their texts in the dataset's own cells: the strings written stay the caller's
    // alone, and the records read back what was written.
    const QString a = QString::number(123456789), b = QString::number(987654321);
    TDataSet ds;
    TField *x = ds.CreateField<TStringField>(u"X"_s, 20);
    TField *y = ds.CreateField<TStringField>(u"Y"_s, 20);
    ds.Open();
    for (int i = 0; i < 1000; ++i) {
        ds.Append();
        ds.SetInsertedValue(x, QVariant(i % 3 == 0 ? a : b)); // shares of two blocks, interleaved
        ds.SetInsertedValue(y, QVariant(a));
        ds.Post();
    }
    EXPECT_TRUE(a.isDetached());
    EXPECT_TRUE(b.isDetached());
    int i = 0;
    for (ds.First(); !ds.Eof(); ds.Next(), ++i)
        ASSERT_EQ(x->AsString() + y->AsString(), (i % 3 == 0 ? a : b) + a) << i;
    ds.Close();
    // Texts held only by the records are freed with them (a sanitizer build sees a leak or a double free).
    ds.Open();
    for (int i = 0; i < 100; ++i) {
        ds.Append();
        ds.SetInsertedText(x, QString::number(i));
        ds.Post();
    }
    ds.Close();
}

TEST(DataSetState, EmptyingWhileAKeyIsTypedKeepsTheKeyBuffer)
{
    // The key buffer shares the records' memory: emptying gives the records back one by one around it,
    // and the key typed before, kept, still finds among the records added after.
    const QString a = QString::number(123456789);
    TDataSet ds;
    TField *x = ds.CreateField<TStringField>(u"X"_s, 20);
    ds.Open();
    ds.AddIndex(u"PAR_X"_s, u"X"_s, {});
    ds.SetIndexName(u"PAR_X"_s);
    auto ajouter = [&](const QString &texte) {
        ds.Append();
        ds.SetInsertedValue(x, QVariant(texte));
        ds.Post();
    };
    for (int i = 0; i < 500; ++i)
        ajouter(a);
    ds.SetKey();
    x->SetAsString(u"cherche"_s);
    ds.EmptyTable();
    EXPECT_TRUE(a.isDetached());
    EXPECT_EQ(ds.State(), dsSetKey);
    EXPECT_EQ(x->AsString(), u"cherche"_s);
    ds.Post(); // back to browsing, the key kept
    // As many records as before, so that memory given back would be taken again.
    for (int i = 0; i < 500; ++i)
        ajouter(u"z%1"_s.arg(i, 4, 10, QChar(u'0')));
    ajouter(u"cherche"_s);
    EXPECT_TRUE(ds.GotoKey());
    EXPECT_EQ(x->AsString(), u"cherche"_s);
    EXPECT_EQ(ds.RecordCount(), 501);
}

TEST(DataSetState, EmptyingGivesBackEveryShareOfTextTheRecordsHeld)
{
    // However the records came by their texts, they hold no share of the strings written, closing or
    // emptying the dataset gives back what they held (a sanitizer build sees a leak or a double free),
    // a text read out before stays readable, and records added after an emptying are given back in turn.
    enum TSuite { Ajouts, Modifie, Supprime, AParts, Calcule, TextesDistincts, TropDeTextes };
    const auto parts = [](const QString &s) {
        return const_cast<QString &>(s).data_ptr().d_ptr()->ref_.loadRelaxed();
    };
    for (TSuite suite : {Ajouts, Modifie, Supprime, AParts, Calcule, TextesDistincts, TropDeTextes}) {
        for (bool fermer : {false, true}) {
            SCOPED_TRACE(testing::Message() << "suite " << int(suite) << (fermer ? ", closed" : ", emptied"));
            const QString a = QString::number(123456789);
            const QString b = QString::number(987654321);
            // Texts of blocks of their own, each twice in a row: as many as a slot's count follows,
            // then more.
            const int nombreDistincts = suite == TextesDistincts ? 40 : suite == TropDeTextes ? 100 : 0;
            QStringList distincts;
            for (int i = 0; i < 100; ++i)
                distincts << QString::number(1000000 + i);
            bool charge = false;
            TDataSet ds;
            TField *x = ds.CreateField<TStringField>(u"X"_s, 20);
            TField *y = ds.CreateField<TStringField>(u"Y"_s, 20);
            TField *n = ds.CreateField<TIntegerField>(u"N"_s);
            const QByteArray octets("des octets");
            TField *z = suite == AParts ? ds.CreateField<TBlobField>(u"Z"_s) : nullptr;
            if (suite == Calcule) {
                TField *c = ds.CreateField<TStringField>(u"C"_s, 20);
                c->SetFieldKind(fkCalculated);
                // Once loaded, a stored record is calculated again, to another text.
                ds.OnCalcFields = [c, &a, &b, &charge](TDataSet *) { c->SetAsString(charge ? b : a); };
            }
            ds.Open();
            const auto ajouter = [&](int nombre) {
                for (int i = 0; i < nombre; ++i) {
                    ds.Append();
                    ds.SetInsertedValue(x, QVariant(i % 2 ? a : b));
                    ds.SetInsertedValue(y,
                                        QVariant(nombreDistincts ? distincts[i / 2 % nombreDistincts] : a));
                    ds.SetInsertedValue(n, QVariant(i));
                    ds.Post();
                }
            };
            ajouter(200);
            charge = true;
            ds.First();
            switch (suite) {
            case Modifie:
                ds.Edit();
                x->SetAsString(a);
                ds.Post();
                break;
            case Supprime:
                ds.Delete();
                break;
            case AParts: // values kept as variants of their own: bytes, a text without a block
                ds.Append();
                ds.SetInsertedValue(x, QVariant(u"littéral"_s));
                ds.SetInsertedValue(y, QVariant(a));
                ds.SetInsertedValue(z, QVariant(octets));
                ds.Post();
                break;
            default:
                break;
            }
            ds.Last();
            const QString lu = y->AsString();
            if (fermer) {
                ds.Close();
            } else {
                ds.EmptyTable();
                ajouter(10);
                ds.Close();
            }
            EXPECT_EQ(lu, nombreDistincts ? distincts[199 / 2 % nombreDistincts] : a);
            EXPECT_EQ(parts(a), 1);
            EXPECT_EQ(parts(b), 1);
            EXPECT_TRUE(octets.isDetached());
            for (const QString &d : distincts)
                EXPECT_EQ(parts(d), 1);
        }
    }
}

TEST(DataSetState, PostErrorHandlerRetriesOrAborts)
{
    TPeople p;
    p.Data.FieldByName(u"NAME"_s)->SetRequired(true);
    int calls = 0;
    p.Data.OnPostError = [&](TDataSet *ds, const Exception &, TDataAction &action) {
        ++calls;
        if (calls == 1) {
            ds->FieldByName(u"NAME"_s)->SetAsString(u"fixed"_s);
            action = daRetry;
        } else {
            action = daAbort;
        }
    };
    p.Data.Append();
    p.Data.Post();
    EXPECT_EQ(p.Data.FieldByName(u"NAME"_s)->AsString(), u"fixed"_s);
    p.Data.Append();
    p.Data.FieldByName(u"NAME"_s)->Clear();
    calls = 1;
    EXPECT_THROW(p.Data.Post(), EAbort);
    EXPECT_EQ(p.Data.State(), dsInsert);
}

TEST(DataSetState, DefaultsNewRecordAndCalculatedFields)
{
    TDataSet ds;
    auto *qty = ds.CreateField<TIntegerField>(u"QTY"_s);
    auto *price = ds.CreateField<TFloatField>(u"PRICE"_s);
    auto *flag = ds.CreateField<TBooleanField>(u"FLAG"_s);
    auto *total = ds.CreateField<TFloatField>(u"TOTAL"_s);
    total->SetFieldKind(fkCalculated);
    qty->SetDefaultExpression(u"1"_s);
    flag->SetDefaultExpression(u"True"_s);
    price->SetDefaultExpression(u"NULL"_s);
    ds.OnCalcFields = [&](TDataSet *) { total->SetAsFloat(qty->AsInteger() * price->AsFloat()); };
    ds.Open();
    ds.Append();
    EXPECT_EQ(qty->AsInteger(), 1);
    EXPECT_TRUE(flag->AsBoolean());
    EXPECT_TRUE(price->IsNull());
    price->SetAsFloat(2.5);
    EXPECT_DOUBLE_EQ(total->AsFloat(), 2.5); // recalculated while editing
    ds.Post();
    ds.SetDefaultValues(false);
    ds.Append();
    EXPECT_TRUE(qty->IsNull());
    qty->SetAsInteger(4);
    price->SetAsFloat(1);
    ds.Post();
    ds.First();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 2.5);
    ds.Next();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 4);
    EXPECT_THROW(total->SetAsFloat(1), EDatabaseError); // calculated outside the calculation
}

TEST(DataSetState, FieldsFromDefinitionsGoAtClose)
{
    TDataSet ds;
    ds.FieldDefs().Add(u"A"_s, ftString, 5, true);
    ds.FieldDefs().Add(u"B"_s, ftInteger);
    ds.Open();
    EXPECT_TRUE(ds.DefaultFields());
    EXPECT_EQ(ds.FieldNames(), QStringList({u"A"_s, u"B"_s}));
    EXPECT_TRUE(ds.FieldByName(u"a"_s)->Required());
    EXPECT_THROW(ds.AddField(std::make_unique<TStringField>(u"C"_s)), EDatabaseError);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);

    TDataSet none;
    EXPECT_THROW(none.Open(), EDatabaseError);
    EXPECT_FALSE(none.Active());
}

TEST(DataSetState, ReplaceFieldKeepsPositionAndProperties)
{
    TDataSet ds;
    ds.CreateField<TIntegerField>(u"ID"_s);
    auto *memo = ds.CreateField<TMemoField>(u"NOTE"_s);
    ds.CreateField<TIntegerField>(u"N"_s);
    memo->SetDisplayLabel(u"Note"_s);
    memo->SetVisible(false);
    memo->SetTag(7);
    memo->SetRequired(true);
    TField *wide = ds.ReplaceField(memo, std::make_unique<TWideMemoField>());
    EXPECT_EQ(ds.Fields(1), wide);
    EXPECT_EQ(wide->DataType(), ftWideMemo);
    EXPECT_EQ(wide->FieldName(), u"NOTE"_s);
    EXPECT_EQ(wide->DisplayLabel(), u"Note"_s);
    EXPECT_FALSE(wide->Visible());
    EXPECT_EQ(wide->Tag(), 7);
    EXPECT_TRUE(wide->Required());
    EXPECT_EQ(ds.FieldByName(u"NOTE"_s), wide);
}

// Fields are found by name without regard to case, accented names too, wherever they were added;
// a name taken in another case is refused, a renamed or deleted field is no longer found by its old
// name, and a field added after a first opening is checked at the next post.
TEST(DataSetState, FieldsAreFoundByNameWithoutRegardToCaseAsTheyComeAndGo)
{
    TDataSet ds;
    TField *nom = ds.CreateField<TStringField>(u"Nom"_s, 10);
    TField *ete = ds.CreateField<TStringField>(u"Été"_s, 10);
    TField *code = ds.InsertField(0, std::make_unique<TStringField>(u"CODE"_s, 10));
    const std::pair<QString, TField *> cas[] = {{u"NOM"_s, nom},     {u"nom"_s, nom},   {u" Nom "_s, nom},
                                                {u"ÉTÉ"_s, ete},     {u"été"_s, ete},   {u"code"_s, code},
                                                {u"ETE"_s, nullptr}, {u"NO"_s, nullptr}};
    for (const auto &[name, field] : cas)
        EXPECT_EQ(ds.FindField(name), field) << name.toStdString();
    EXPECT_THROW(ds.CreateField<TStringField>(u"nOM"_s, 10), EDatabaseError);
    EXPECT_THROW(ds.CreateField<TStringField>(u"été"_s, 10), EDatabaseError);
    nom->SetFieldName(u"Prénom"_s);
    EXPECT_EQ(ds.FindField(u"NOM"_s), nullptr);
    EXPECT_EQ(ds.FindField(u"PRÉNOM"_s), nom);
    ds.DeleteField(code);
    EXPECT_EQ(ds.FindField(u"CODE"_s), nullptr);

    ds.Open();
    ds.Close();
    ds.CreateField<TIntegerField>(u"Requis"_s)->SetRequired(true);
    ds.Open();
    ds.Append();
    ds.FieldByName(u"requis"_s)->SetAsInteger(1);
    ds.Post();
    ds.Append();
    EXPECT_THROW(ds.Post(), EDatabaseError);
}

TEST(DataSetState, RecordTagsFetchHookAndOutsideCompletion)
{
    // A loader completes records as they are reached, as partial loading does.
    struct TCompleting : TDataSet
    {
        int Fetches = 0;
        void RecordFetched(TGetMode) override
        {
            ++Fetches;
            if (RecordTag() == 0) {
                SetRecordValueAt(CursorPosition(), FieldByName(QStringLiteral("DETAIL")),
                                 FieldByName(QStringLiteral("ID"))->AsInteger() * 10);
                SetRecordTag(1);
            }
        }
    } ds;
    ds.CreateField<TIntegerField>(u"ID"_s);
    ds.CreateField<TIntegerField>(u"DETAIL"_s);
    ds.Open();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.FieldByName(u"ID"_s)->SetAsInteger(i);
        ds.Post();
    }
    for (int pos = 0; pos < 3; ++pos)
        ds.SetRecordTagAt(pos, 0);
    ds.First();
    ds.Next();
    EXPECT_EQ(ds.FieldByName(u"DETAIL"_s)->AsInteger(), 20);
    EXPECT_EQ(ds.RecordTagAt(1), 1);
    EXPECT_EQ(ds.RecordTagAt(2), 0);
    ds.SetRecordValueAt(1, ds.FieldByName(u"DETAIL"_s), 99);
    ds.RefreshCurrentRecord();
    EXPECT_EQ(ds.FieldByName(u"DETAIL"_s)->AsInteger(), 99);
}

TEST(DataSetState, LockSerialisesWritersOfSeveralThreads)
{
    TPeople p;
    auto writer = [&p](const QString &prefix) {
        for (int i = 0; i < 200; ++i) {
            p.Data.Lock();
            p.Data.Append();
            p.Data.FieldByName(u"CODE"_s)->SetAsString(prefix + QString::number(i));
            p.Data.Post();
            p.Data.Unlock();
        }
    };
    std::thread a(writer, u"A"_s), b(writer, u"B"_s);
    a.join();
    b.join();
    EXPECT_EQ(p.Data.RecordCount(), 400);
    EXPECT_EQ(p.Data.AutoIncMax(), 400);
}

// A record keeps each value in a compact slot: every value reads back as the very variant written
// (type and contents), whether kept bare or as a variant of its own, and a text read out and changed
// leaves the stored one as it was.
TEST(DataSetState, StoredValuesReadBackAsWritten)
{
    TDataSet ds;
    // A field of no type keeps any value as it is given.
    TField *champ = ds.AddField(std::make_unique<TField>(ftUnknown, u"V"_s));
    ds.CreateField<TStringField>(u"T"_s, 20);
    ds.Open();
    QString dansUnBloc = u"abcdef"_s;
    dansUnBloc.remove(0, 2); // characters inside their block, not at its start
    const QList<QVariant> cas = {
        QVariant(),
        QVariant(42),
        QVariant(-7),
        QVariant(qlonglong(1) << 40),
        QVariant(2.5),
        QVariant(true),
        QVariant(false),
        QVariant::fromValue(Currency::FromRaw(123456)),
        QVariant(u"texte"_s),
        QVariant(QString::fromUtf8("é")),
        QVariant(QString()),
        QVariant(dansUnBloc),
        QVariant(QString(100000, u'x')),
        QVariant(QStringLiteral("littéral")),
        QVariant(QByteArray("\x01\x02", 2)),
        QVariant(QDate(2024, 3, 1)),
    };
    for (const QVariant &valeur : cas) {
        ds.Append();
        ds.Post();
        const int pos = ds.OrderCount() - 1;
        ds.SetRecordValueAt(pos, champ, valeur);
        const QVariant lue = ds.RecordValueAt(pos, champ);
        SCOPED_TRACE(valeur.typeName() ? valeur.typeName() : "invalid");
        EXPECT_EQ(lue.metaType(), valeur.metaType());
        EXPECT_EQ(lue.isNull(), valeur.isNull());
        EXPECT_EQ(lue, valeur);
    }
    // A text goes through Edit and Post, and a copy read out and changed leaves it intact.
    TField *texte = ds.FieldByName(u"T"_s);
    ds.First();
    ds.Edit();
    texte->SetAsString(dansUnBloc);
    ds.Post();
    QString lu = texte->AsString();
    lu[0] = u'Z';
    ds.Edit();
    texte->SetAsString(texte->AsString() + u"!"_s);
    ds.Post();
    EXPECT_EQ(texte->AsString(), u"cdef!"_s);
    EXPECT_EQ(dansUnBloc, u"cdef"_s);
    EXPECT_EQ(lu, u"Zdef"_s);
}

// Texts kept one byte a character and texts kept in UTF-16 sort together by UTF-16 code units, with
// and without case, and are found by keys of either form.
TEST(DataSetState, TextsOfEitherFormSortTogether)
{
    TDataSet ds;
    TField *x = ds.CreateField<TWideStringField>(u"X"_s, 300);
    ds.Open();
    const QStringList textes = {u"b"_s,
                                u"B"_s,
                                u"é"_s,
                                u"€"_s,
                                u"a€"_s,
                                u"ab"_s,
                                u"É"_s,
                                QString(200, u'a'),
                                QString(200, u'a') + u"€"_s,
                                u"z"_s,
                                u"Z€"_s,
                                QString()};
    for (const QString &t : textes) {
        ds.Append();
        ds.SetInsertedText(x, QString(t));
        ds.Post();
    }
    ds.AddIndex(u"CASSE"_s, u"X"_s, {});
    ds.AddIndex(u"SANS_CASSE"_s, u"X"_s, {ixCaseInsensitive});
    for (bool casse : {true, false}) {
        SCOPED_TRACE(casse ? "with case" : "without case");
        QStringList attendus = textes;
        std::stable_sort(attendus.begin(), attendus.end(), [casse](const QString &a, const QString &b) {
            return QString::compare(a, b, casse ? Qt::CaseSensitive : Qt::CaseInsensitive) < 0;
        });
        ds.SetIndexName(casse ? u"CASSE"_s : u"SANS_CASSE"_s);
        QStringList lus;
        for (ds.First(); !ds.Eof(); ds.Next())
            lus << x->AsString();
        EXPECT_EQ(lus, attendus);
    }
    EXPECT_TRUE(ds.Locate(u"X"_s, u"z€"_s, {loCaseInsensitive}));
    EXPECT_EQ(x->AsString(), u"Z€"_s);
    EXPECT_TRUE(ds.FindKey({QString(200, u'A')}));
    EXPECT_EQ(x->AsString(), QString(200, u'a'));
}

// The texts of records changed or removed are gathered back once they outweigh those still held:
// the records' own, a buffer's being edited among them, move to new cells and read as before. Without
// it, each of these steps would leave a megabyte of texts behind.
TEST(DataSetState, TextsNoLongerHeldAreGatheredBack)
{
    TDataSet ds;
    TField *x = ds.CreateField<TWideMemoField>(u"X"_s);
    ds.Open();
    const QString garde = u"gardé, €"_s;
    ds.Append();
    ds.SetInsertedText(x, QString(garde));
    ds.Post();
    const auto texte = [](QChar c, int i) { return QString(10000, c) + QString::number(i); };
    for (int i = 0; i < 100; ++i) {
        ds.Append();
        ds.SetInsertedText(x, texte(QChar(u'a' + i % 26), i));
        ds.Post();
    }
    EXPECT_GT(ds.TextBytes(), size_t(1000000));
    // Whole records removed, while none is edited: 400 KB still held.
    ds.Last();
    for (int i = 0; i < 60; ++i)
        ds.Delete();
    EXPECT_LT(ds.TextBytes(), size_t(600000));
    // Texts replaced in place while the first record is being edited: its buffer's text moves too.
    ds.First();
    ds.Edit();
    for (int i = 1; i < ds.RecordCount(); ++i)
        ds.SetRecordValueAt(i, x, u"court"_s);
    EXPECT_LT(ds.TextBytes(), size_t(300000));
    EXPECT_EQ(x->AsString(), garde);
    ds.Post();
    EXPECT_EQ(x->AsString(), garde);
    ds.Next();
    EXPECT_EQ(x->AsString(), u"court"_s);
    // Inserts cancelled leave nothing behind either.
    for (int i = 0; i < 100; ++i) {
        ds.Append();
        ds.SetInsertedText(x, texte(u'c', i));
        ds.Cancel();
    }
    EXPECT_LT(ds.TextBytes(), size_t(300000));
    ds.First();
    EXPECT_EQ(x->AsString(), garde);
    EXPECT_EQ(ds.RecordCount(), 41);
}
