/*
 * Checks how datasets, data sources and their observers stay in step, and how values are loaded or
 * copied in bulk. A data source passes a dataset's changes on to its links; a recording link
 * writes them down so that a test can compare their exact order. A detail dataset uses the same
 * kind of source to follow its master's current key. The remaining tests cover direct writes into
 * a record being inserted, the detaching of freed components, and copies between datasets by field
 * name or by key.
 */
#include "DataSetFixture.h"

#include "platform/dataset/DataSource.h"

using namespace Qt::StringLiterals;

namespace {

// An observer that writes down what it is told.
struct TRecordingLink : TDataLink
{
    // Notices in the order received, until Take empties the list.
    QStringList Calls;
    void ActiveChanged() override { Calls << (Active() ? u"active"_s : u"inactive"_s); }
    void DataSetChanged() override { Calls << u"changed"_s; }
    void DataSetScrolled(int distance) override { Calls << u"scrolled %1"_s.arg(distance); }
    void RecordChanged(TField *field) override
    {
        // A null field means the notice names no field in particular; it is logged as "-".
        Calls << u"record "_s + (field ? field->FieldName() : u"-"_s);
    }
    void EditingChanged() override { Calls << (Editing() ? u"editing"_s : u"browsing"_s); }
    // Returns the notices since the previous call and forgets them, so an expectation covers just
    // the steps in between. Call it without using the result to drop the notices of a setup step.
    QString Take()
    {
        const QString s = Calls.join(u", "_s);
        Calls.clear();
        return s;
    }
};

// Orders with their lines: the detail follows the current order.
struct TOrders
{
    TDataSet Orders;
    TDataSet Lines;
    // Declared last, so it is destroyed first, while both datasets still exist.
    TDataSource OrdersSource;

    TOrders()
    {
        Orders.CreateField<TIntegerField>(u"ORD_ID"_s);
        Orders.Open();
        Lines.CreateField<TIntegerField>(u"ORDER_REF"_s);
        Lines.CreateField<TStringField>(u"ITEM"_s, 10);
        Lines.Open();
        for (int id : {1, 2, 3}) {
            Orders.Append();
            Orders.FieldByName(u"ORD_ID"_s)->SetAsInteger(id);
            Orders.Post();
        }
        // The lines of orders 1 and 2 are interleaved, so a detail view has to select by key and
        // cannot take a run of neighbours. Order 3 has no line, for the empty case.
        for (auto [id, item] : {std::pair{1, "pen"}, {2, "ink"}, {1, "pad"}, {2, "cap"}, {1, "box"}}) {
            Lines.Append();
            Lines.FieldByName(u"ORDER_REF"_s)->SetAsInteger(id);
            Lines.FieldByName(u"ITEM"_s)->SetAsString(QString::fromUtf8(item));
            Lines.Post();
        }
        OrdersSource.SetDataSet(&Orders);
    }

    // Walks the visible lines and leaves the Lines cursor at the end.
    QStringList Items()
    {
        QStringList items;
        for (Lines.First(); !Lines.Eof(); Lines.Next())
            items << Lines.FieldByName(u"ITEM"_s)->AsString();
        return items;
    }
};

} // namespace

TEST(MasterDetail, DetailFollowsTheMaster)
{
    // The detail side of the link comes either from the index, whose first field pairs with
    // ORD_ID, or from the detail fields. The index also sorts on ITEM, hence "box pad pen" against
    // the insertion order "pen pad box".
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "through an index" : "without an index");
        TOrders o;
        if (indexed)
            o.Lines.SetIndexFieldNames(u"ORDER_REF;ITEM"_s);
        else
            o.Lines.SetDetailFields(u"ORDER_REF"_s);
        o.Lines.SetMasterFields(u"ORD_ID"_s);
        o.Lines.SetMasterSource(&o.OrdersSource);
        o.Orders.First();
        EXPECT_EQ(o.Items(), indexed ? Codes("box pad pen") : Codes("pen pad box"));
        EXPECT_EQ(o.Lines.RecordCount(), 3);
        o.Orders.Next();
        EXPECT_EQ(o.Items(), indexed ? Codes("cap ink") : Codes("ink cap"));
        o.Orders.Next();
        EXPECT_TRUE(o.Lines.IsEmpty());
        // Changing the master key moves the detail with it.
        o.Orders.First();
        o.Orders.Edit();
        o.Orders.FieldByName(u"ORD_ID"_s)->SetAsInteger(2);
        // The order is not posted yet: the detail already follows the key in the edit buffer, 2,
        // which has two lines. Cancel brings back key 1 and its three lines.
        EXPECT_EQ(o.Lines.RecordCount(), 2);
        o.Orders.Cancel();
        EXPECT_EQ(o.Lines.RecordCount(), 3);
        // An empty master has no details; a closed one shows them all.
        o.Orders.EmptyTable();
        EXPECT_EQ(o.Lines.RecordCount(), 0);
        o.Orders.Close();
        EXPECT_EQ(o.Lines.RecordCount(), 5);
    }
}

TEST(MasterDetail, FreedMasterSourceLeavesNoDanglingLink)
{
    TDataSet orders, lines;
    orders.CreateField<TIntegerField>(u"ID"_s);
    lines.CreateField<TIntegerField>(u"ID"_s);
    orders.Open();
    lines.Open();
    lines.Append();
    lines.FieldByName(u"ID"_s)->SetAsInteger(7);
    lines.Post();
    auto source = std::make_unique<TDataSource>();
    source->SetDataSet(&orders);
    lines.SetDetailFields(u"ID"_s);
    lines.SetMasterFields(u"ID"_s);
    lines.SetMasterSource(source.get());
    // The master is open but has no record, so the line with ID 7 is hidden. Once the source is
    // freed the restriction goes with it and the line shows again.
    EXPECT_EQ(lines.RecordCount(), 0);
    source.reset();
    EXPECT_EQ(lines.MasterSource(), nullptr);
    EXPECT_EQ(lines.RecordCount(), 1);
    orders.Append(); // the master no longer reaches the detail
    orders.Cancel();
}

TEST(Observers, LinksHearStateScrollAndFieldChanges)
{
    TPeople p;
    p.Add(u"A"_s, u"a"_s);
    p.Add(u"B"_s, u"b"_s);
    TDataSource source;
    TRecordingLink link;
    // The link is attached before the source has a dataset, so it hears the dataset arrive as a
    // single "active".
    link.SetDataSource(&source);
    source.SetDataSet(&p.Data);
    EXPECT_EQ(link.Take(), u"active"_s);
    p.Data.First();
    EXPECT_EQ(link.Take(), u"changed"_s);
    p.Data.Next();
    EXPECT_EQ(link.Take(), u"scrolled 1"_s);
    p.Data.Edit();
    p.Data.FieldByName(u"NAME"_s)->SetAsString(u"bb"_s);
    p.Data.Post();
    // One string checks the order too: the state change comes before the record notice, the
    // written field follows, and the post reports the new state before the changed data.
    EXPECT_EQ(link.Take(), u"editing, record -, record NAME, browsing, changed"_s);

    // Controls disabled: one change when they are enabled again.
    p.Data.DisableControls();
    p.Data.First();
    p.Data.Next();
    // The comparison holds for an empty list, since joining it gives an empty text.
    EXPECT_EQ(link.Take(), QString());
    p.Data.EnableControls();
    EXPECT_EQ(link.Take(), u"changed"_s);

    // The grid reads any visible record without moving.
    EXPECT_EQ(p.Data.RecordValue(1, p.Data.FieldByName(u"CODE"_s)).toString(), u"A"_s);
    EXPECT_EQ(p.Data.RecNo(), 2);
    // ... and a field's text as its handler gives it for that record, the handler reading the record's
    // other fields; the cursor, the state and the edit buffer are as they were, the handler thrown out of.
    TField *nom = p.Data.FieldByName(u"NAME"_s);
    // The handler reads CODE through the dataset, so RecordText must make the requested record's
    // values readable there while it runs, then put things back.
    nom->OnGetText = [](TField *f, QString &t, bool affichage) {
        t = f->DataSet()->FieldByName(u"CODE"_s)->AsString() + u'-' + f->AsString() +
            (affichage ? u"!"_s : QString());
    };
    p.Data.Edit();
    nom->SetAsString(u"en cours"_s);
    link.Take();
    EXPECT_EQ(p.Data.RecordText(1, nom, true), u"A-a!"_s);
    // Record 2 is the one being edited, so its text comes from the edit buffer and not from the
    // stored "b".
    EXPECT_EQ(p.Data.RecordText(2, nom, false), u"B-en cours"_s);
    // There is no record 3. The result is empty, without the "-" and "!" the handler would have
    // added.
    EXPECT_EQ(p.Data.RecordText(3, nom, true), QString());
    nom->OnGetText = [](TField *, QString &, bool) { throw EDatabaseError(u"illisible"_s); };
    EXPECT_THROW(p.Data.RecordText(1, nom, true), EDatabaseError);
    EXPECT_EQ(p.Data.State(), dsEdit);
    EXPECT_EQ(p.Data.RecNo(), 2);
    // AsString does not go through OnGetText, so it can be read while the throwing handler is
    // still installed.
    EXPECT_EQ(nom->AsString(), u"en cours"_s);
    EXPECT_EQ(link.Take(), QString());
    p.Data.Cancel();
    nom->OnGetText = nullptr;
    link.Take();

    // A disabled source looks inactive to its links although the dataset stays open.
    source.SetEnabled(false);
    EXPECT_EQ(link.Take(), u"inactive"_s);
    source.SetEnabled(true);
    link.Take();
    p.Data.Close();
    EXPECT_EQ(link.Take(), u"inactive"_s);
}

TEST(Observers, LoadedValuesSkipFieldNoticesButKeepHandlersAndChecks)
{
    TPeople p;
    TDataSource source;
    TRecordingLink link;
    link.SetDataSource(&source);
    source.SetDataSet(&p.Data);
    link.Take();
    TField *code = p.Data.FieldByName(u"CODE"_s);
    TField *name = p.Data.FieldByName(u"NAME"_s);

    // Outside insert state nothing is written.
    EXPECT_THROW(p.Data.SetInsertedValue(code, QVariant(u"X"_s)), EDatabaseError);

    // A plain field: stored, no notice until the post.
    p.Data.Append();
    link.Take();
    p.Data.SetInsertedValue(code, QVariant(u"A"_s));
    EXPECT_EQ(link.Take(), QString());
    // The record still counts as modified, even though no notice went out.
    EXPECT_TRUE(p.Data.Modified());
    EXPECT_EQ(code->AsString(), u"A"_s);

    // A field with handlers: they run, with the notice, as on an ordinary write.
    QStringList heard;
    // The handler already reads the new value from the field, and it runs before OnChange.
    name->OnValidate = [&](TField *f) { heard << u"validate "_s + f->AsString(); };
    name->OnChange = [&](TField *f) { heard << u"change "_s + f->AsString(); };
    p.Data.SetInsertedValue(name, QVariant(u"Alice"_s));
    EXPECT_EQ(heard, QStringList({u"validate Alice"_s, u"change Alice"_s}));
    EXPECT_EQ(link.Take(), u"record NAME"_s);
    p.Data.Post();
    EXPECT_EQ(p.Column(), QStringList{u"A"_s});

    // A read-only field keeps its check; a field of another dataset is refused.
    TPeople other;
    p.Data.Append();
    // Set after Append, so the refusal below comes from the field's own check and not from the
    // dataset's state.
    code->SetReadOnly(true);
    EXPECT_THROW(p.Data.SetInsertedValue(code, QVariant(u"B"_s)), EDatabaseError);
    EXPECT_THROW(p.Data.SetInsertedValue(other.Data.FieldByName(u"CODE"_s), QVariant(u"B"_s)),
                 EDatabaseError);
    p.Data.Cancel();
}

TEST(Observers, LoadedVariantsAreConvertedThroughTheFieldAndLeftAsTheyWere)
{
    TDataSet ds;
    ds.CreateField<TStringField>(u"CODE"_s, 10);
    ds.CreateField<TIntegerField>(u"NUM"_s);
    ds.CreateField<TSmallintField>(u"SMALL"_s);
    ds.CreateField<TDateField>(u"DAY"_s);
    ds.CreateField<TCurrencyField>(u"AMOUNT"_s);
    ds.CreateField<TBooleanField>(u"FLAG"_s);
    ds.Open();
    struct TCase
    {
        const char *Field;
        QVariant Value;
        QString Stored; // AsString of the stored value; empty: null
    };
    const TCase cases[] = {
        {"CODE", QVariant(u"A"_s), u"A"_s},
        {"CODE", QVariant(42), u"42"_s},
        {"CODE", QVariant(QMetaType::fromType<QString>()), QString()}, // a typed null stays null
        {"NUM", QVariant(7), u"7"_s},
        {"NUM", QVariant(u"12"_s), u"12"_s},
        {"SMALL", QVariant(-5), u"-5"_s},
        {"DAY", QVariant(45000.0), u"15/03/2023"_s},
        {"DAY", QVariant(45000.75), u"15/03/2023"_s}, // the time of day is dropped
        {"AMOUNT", QVariant(5), u"5"_s},
        {"AMOUNT", QVariant::fromValue(Currency::FromRaw(12500)), u"1,25"_s},
        {"FLAG", QVariant(true), u"True"_s},
        {"FLAG", QVariant(0), u"False"_s},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.Field) + u" "_s + c.Value.toString()).toStdString());
        TField *f = ds.FieldByName(QString::fromLatin1(c.Field));
        const QVariant source = c.Value;
        ds.Append();
        ds.SetInsertedValue(f, source);
        ds.Post();
        // After the post the cursor is on the new record, so the field reads back what was stored.
        EXPECT_EQ(f->AsString(), c.Stored);
        EXPECT_EQ(f->IsNull(), c.Stored.isEmpty());
        // The loader may reuse its variant for the next record, so the write must not move the
        // value out of it.
        EXPECT_EQ(source, c.Value); // copied, not taken
    }

    // A value that does not fit raises and leaves the record being inserted to the caller.
    const QVariant tooLarge(70000);
    ds.Append();
    EXPECT_THROW(ds.SetInsertedValue(ds.FieldByName(u"SMALL"_s), tooLarge), EDatabaseError);
    // The failed write neither posts nor cancels; the caller has to do one or the other, here
    // Cancel.
    EXPECT_EQ(ds.State(), dsInsert);
    ds.Cancel();

    // Numbers and texts from a loader, without a variant: kept when of the stored type, else
    // converted the same way.
    const auto typed = [&](const char *field, auto write) {
        TField *f = ds.FieldByName(QString::fromLatin1(field));
        ds.Append();
        write(f);
        ds.Post();
        return f->AsString();
    };
    EXPECT_EQ(typed("NUM", [&](TField *f) { ds.SetInsertedInteger(f, 7); }), u"7"_s);
    EXPECT_EQ(typed("SMALL", [&](TField *f) { ds.SetInsertedInteger(f, -5); }), u"-5"_s);
    EXPECT_EQ(typed("AMOUNT", [&](TField *f) { ds.SetInsertedInteger(f, 5); }), u"5"_s);
    EXPECT_EQ(typed("CODE", [&](TField *f) { ds.SetInsertedInteger(f, 42); }), u"42"_s);
    EXPECT_EQ(typed("DAY", [&](TField *f) { ds.SetInsertedFloat(f, 45000.75); }), u"15/03/2023"_s);
    EXPECT_EQ(typed("FLAG", [&](TField *f) { ds.SetInsertedBoolean(f, true); }), u"True"_s);
    EXPECT_EQ(typed("CODE", [&](TField *f) { ds.SetInsertedText(f, u"Z"_s); }), u"Z"_s);
    EXPECT_EQ(typed("NUM", [&](TField *f) { ds.SetInsertedText(f, u"12"_s); }), u"12"_s);
    ds.Append();
    EXPECT_THROW(ds.SetInsertedInteger(ds.FieldByName(u"SMALL"_s), 70000), EDatabaseError);
    // 2^40 does not fit in 32 bits, and its low 32 bits are zero: cutting it down instead of
    // checking the range would store 0 without an error.
    EXPECT_THROW(ds.SetInsertedInteger(ds.FieldByName(u"NUM"_s), qint64(1) << 40), EDatabaseError);
    ds.Cancel();

    // A field with a handler takes the ordinary write, handler included.
    QStringList heard;
    TField *code = ds.FieldByName(u"CODE"_s);
    code->OnChange = [&](TField *f) { heard << f->AsString(); };
    const QVariant text(u"B"_s);
    ds.Append();
    ds.SetInsertedValue(code, text);
    ds.Post();
    EXPECT_EQ(heard, QStringList{u"B"_s});
}

TEST(Observers, FreeNotificationsAndOwnership)
{
    auto owner = std::make_unique<TComponent>();
    // Created with plain new because the owner frees its components. Deleting one by hand must
    // therefore take it off the owner's list, or it would be freed twice.
    auto *ds = new TDataSet(owner.get());
    auto *source = new TDataSource(owner.get());
    source->SetDataSet(ds);
    TRecordingLink link;
    link.SetDataSource(source);
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete ds; // the source forgets it, the owner too
    EXPECT_EQ(source->DataSet(), nullptr);
    EXPECT_EQ(owner->ComponentCount(), 1);
    owner.reset(); // frees the source; the link is detached
    EXPECT_EQ(link.DataSource(), nullptr);
}

TEST(Copy, LoadFromDataSetMatchesFieldsByName)
{
    TPeople p;
    p.Add(u"A"_s, u"Alice"_s, 1.5);
    p.Add(u"B"_s, u"Bob"_s, 2);
    p.Data.Locate(u"CODE"_s, u"B"_s);

    TDataSet copy;
    copy.LoadFromDataSet(&p.Data, {cpStructure});
    EXPECT_EQ(copy.FieldNames(), p.Data.FieldNames());
    EXPECT_EQ(copy.RecordCount(), 2);
    // The copy is left on its first record, Alice, whose 1.5 is 15000 ten-thousandths.
    EXPECT_EQ(copy.FieldByName(u"AMOUNT"_s)->AsCurrency(), Currency::FromRaw(15000));
    EXPECT_EQ(p.Code(), u"B"_s); // the source keeps its position

    TDataSet names;
    names.CreateField<TStringField>(u"NAME"_s, 30);
    names.CreateField<TIntegerField>(u"OTHER"_s);
    names.Open();
    // Without cpStructure the target keeps its own fields: NAME is filled by name, and OTHER,
    // which the source lacks, stays null. Two records come from this load and two more from the
    // append.
    names.LoadFromDataSet(&p.Data);
    names.LoadFromDataSet(&p.Data, {cpAppend});
    EXPECT_EQ(names.RecordCount(), 4);
    EXPECT_EQ(names.FieldByName(u"NAME"_s)->AsString(), u"Alice"_s);
    EXPECT_TRUE(names.FieldByName(u"OTHER"_s)->IsNull());
}

TEST(Copy, UpdateToDataSetEditsOrAppendsByKey)
{
    TPeople target, changes;
    target.Add(u"A"_s, u"Alice"_s, 1);
    target.Add(u"B"_s, u"Bob"_s, 2);
    changes.Add(u"B"_s, u"Robert"_s, 20);
    changes.Add(u"C"_s, u"Carol"_s, 30);
    // The dataset called is the source and the argument is the target. B is found by its code and
    // edited, C is missing and gets appended, and A, absent from the changes, stays as it was.
    changes.Data.UpdateToDataSet(&target.Data, u"CODE"_s);
    EXPECT_EQ(target.Column(), Codes("A B C"));
    EXPECT_EQ(target.Column(u"NAME"_s), Codes("Alice Robert Carol"));
}
