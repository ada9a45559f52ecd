/*
 * Checks how datasets behave while records are edited, filtered and refreshed, how their fields
 * and indexes are built from the structure, and how the key caches follow the records. Some tests
 * use a dataset held in memory only, others the SQLite base and engine supplied by the BaseSQLite
 * fixture, where rows are often written straight through the connection so that the dataset does
 * not know of them until it is opened or refreshed. Errors are compared by a fragment of their
 * message, so the wording around it may change.
 */
#include "base/DateSerial.h"
#include "dal/QELDALException.h"
#include "tests/dal/BaseSQLite.h"

using namespace Qt::StringLiterals;

namespace {

QString Message(const std::function<void()> &action)
{
    // Catches the general Exception, so errors raised by fields and datasets are read as well as
    // those of the database layer. No exception gives an empty text, which the tests use to mean
    // that the action was accepted.
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

// --- Dataset base ---

class DataSetBaseTest : public BaseSQLite
{
protected:
    // An open in-memory dataset with a key CODE;NUM and a field SAL_CODE, no store behind it.
    std::unique_ptr<TTableTest> Memoire(const QString &cles)
    {
        auto ds = std::make_unique<TTableTest>(u"MEM"_s);
        ds->CreateField<TStringField>(u"CODE"_s, 10);
        ds->CreateField<TIntegerField>(u"NUM"_s);
        ds->CreateField<TStringField>(u"SAL_CODE"_s, 10);
        ds->CreateField<TWideMemoField>(u"NOTE"_s);
        // The key is whatever the caller passes, and the tests use CODE;NUM, SAL_CODE and CODE.
        // The fields stay the same, so a difference in behaviour comes from the key alone.
        ds->SetChampsClePrimaire(cles);
        ds->Open();
        // One posted record, with CODE A and NUM 1, is there to be edited, and Post leaves the
        // dataset out of edit mode for the caller.
        ds->Append();
        ds->FieldByName(u"CODE"_s)->SetAsString(u"A"_s);
        ds->FieldByName(u"NUM"_s)->SetAsInteger(1);
        ds->Post();
        return ds;
    }
};

TEST_F(DataSetBaseTest, ChangedKeyFieldsKeepTheirFirstOldValue)
{
    for (const QString &cles : {u"CODE;NUM"_s, u"SAL_CODE"_s}) {
        auto ds = Memoire(cles);
        ds->Edit();
        // CODE goes from A to B and then to C. It must be listed once, and the key list must keep
        // CODE=A, the value the stored record still has, not the intermediate B. NOTE is listed as
        // changed but never as part of the key.
        ds->FieldByName(u"CODE"_s)->SetAsString(u"B"_s);
        ds->FieldByName(u"CODE"_s)->SetAsString(u"C"_s);
        ds->FieldByName(u"NOTE"_s)->SetAsString(u"n"_s);
        EXPECT_EQ(ds->ListeChampsModifies, (QStringList{u"CODE"_s, u"NOTE"_s}));
        // CODE ends the key field SAL_CODE: it counts as a key field too.
        EXPECT_EQ(ds->ListeChampsClePrimaireModifies, QStringList{u"CODE=A"_s}) << cles.toStdString();
        // Giving up the edit must empty both lists, or the next edit would start with the changes
        // of this one.
        ds->Cancel();
        EXPECT_TRUE(ds->ListeChampsModifies.isEmpty());
        EXPECT_TRUE(ds->ListeChampsClePrimaireModifies.isEmpty());
    }
}

TEST_F(DataSetBaseTest, NewRecordsArraysCountsAndFilters)
{
    auto ds = Memoire(u"CODE"_s);
    ds->Append();
    // In a new record the text field already has a value while the integer stays null.
    EXPECT_FALSE(ds->FieldByName(u"SAL_CODE"_s)->IsNull());
    EXPECT_TRUE(ds->FieldByName(u"NUM"_s)->IsNull());
    // The array has one entry more than there are fields: five for the four fields here.
    EXPECT_EQ(ds->NouvellesValeurChamps.toList().size(), ds->FieldCount() + 1);
    ds->FieldByName(u"CODE"_s)->SetAsString(u"B"_s);
    ds->Post();
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"C"_s);
    ds->Post();

    // The cursor is put on B, the record the filter is about to hide, so filtering has to move it
    // to one that remains.
    ds->First();
    ds->Next();
    ds->SetFilter(u"CODE <> 'B'"_s);
    ds->SetFiltered(true);
    // Counting the filtered records, A and C, must leave the cursor where it was, which the same
    // bookmark before and after proves.
    const TBookmark ici = ds->GetBookmark();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->GetBookmark(), ici);

    // A pending record is posted before the filter changes, and kept.
    ds->Edit();
    ds->FieldByName(u"NUM"_s)->SetAsInteger(7);
    ds->SetFiltered(false);
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_TRUE(ds->Locate(u"NUM"_s, 7));

    ds->Close();
    // A closed dataset refuses to count or refresh, rather than answering zero or opening itself.
    EXPECT_TRUE(Message([&] { ds->RecordCount(); }).contains(u"ensemble de données fermé"_s));
    EXPECT_TRUE(Message([&] { ds->Refresh(); }).contains(u"ensemble de données fermé"_s));
}

TEST_F(DataSetBaseTest, HandlersAreSuspendedAndAUsersNewHandlerWins)
{
    auto ds = Memoire(u"CODE"_s);
    int avant = 0, ouvert = 0, change = 0;
    // The handlers are set after Memoire has posted its record, so the counters start from zero
    // and see only what the test does.
    ds->BeforePost = [&](TDataSet *) { ++avant; };
    ds->AfterOpen = [&](TDataSet *) { ++ouvert; };
    ds->FieldByName(u"CODE"_s)->OnChange = [&](TField *) { ++change; };
    // The handlers are taken off the dataset and its fields and handed to the caller, who must
    // give them back to RestaurerEvenements.
    auto sauves = ds->DesactiverEvenements();
    EXPECT_FALSE(ds->BeforePost);
    EXPECT_FALSE(ds->FieldByName(u"CODE"_s)->OnChange);
    int nouveau = 0;
    // Set while the others are suspended, this handler must survive the restoration: reopening
    // then raises `nouveau` to 1 and leaves `ouvert` at 0, while BeforePost and OnChange come back
    // and count once each.
    ds->AfterOpen = [&](TDataSet *) { ++nouveau; };
    ds->RestaurerEvenements(std::move(sauves));
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"Z"_s);
    ds->Post();
    ds->Close();
    ds->Open();
    EXPECT_EQ(avant, 1);
    EXPECT_EQ(change, 1);
    EXPECT_EQ(ouvert, 0);
    EXPECT_EQ(nouveau, 1);
}

TEST_F(DataSetBaseTest, RefreshReopensAndFindsTheRecordAgain)
{
    CreerTable(u"CLIENT"_s);
    for (const QString &code : {u"A"_s, u"B"_s, u"C"_s})
        moteur->Connexion().Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES (?, ?)"_s, {code, code});
    auto ds = Ouvrir(u"CLIENT"_s);
    // Refresh needs a way to load the rows again, and this closure provides it. It holds `ds` by
    // reference, so it is valid only while that variable is in scope.
    ds->Remplisseur = [&] { moteur->OuvrirTable(ds.get()); };
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"B"_s));
    // Written behind the dataset's back, so the new name can only appear if Refresh really reads
    // the store again. The cursor must then return to B, not to the first record.
    moteur->Connexion().Executer(u"UPDATE CLIENT SET NOM = 'nouveau' WHERE CODE = 'B'"_s);
    ds->Refresh();
    EXPECT_EQ(ds->FieldByName(u"CODE"_s)->AsString(), u"B"_s);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->AsString(), u"nouveau"_s);
    EXPECT_FALSE(ds->OperationInterneEnCours());

    // With nothing but a memo field there is no field by which to find the current record again,
    // so Refresh refuses.
    TTableTest memos(u"X"_s);
    memos.CreateField<TWideMemoField>(u"M"_s);
    memos.Open();
    EXPECT_TRUE(Message([&] { memos.Refresh(); }).contains(u"Aucun champ identifié"_s));
}

TEST(ChampsSQLiteTest, TextValuesReadAsNumbersAndDates)
{
    TTableTest ds(u"T"_s);
    auto *memo = ds.CreateField<TWideMemoFieldSQLite>(u"M"_s);
    auto *entier = ds.CreateField<TIntegerFieldSQLite>(u"I"_s);
    ds.Open();
    ds.Append();
    // An empty memo reads as zero in both number formats, whereas text that is no number, such as
    // "douze", raises an error.
    memo->SetAsString(QString());
    EXPECT_EQ(memo->AsInteger(), 0);
    EXPECT_EQ(memo->AsFloat(), 0.0);
    memo->SetAsString(u"12.5"_s);
    EXPECT_EQ(memo->AsFloat(), 12.5);
    memo->SetAsString(u"douze"_s);
    EXPECT_TRUE(Message([&] {
                    memo->AsFloat();
                }).contains(u"Erreur lors de la conversion de la valeur FLOAT : douze"_s));
    // The time of day is dropped: 10:00 on 5 March 2024 reads as that date alone.
    memo->SetAsString(u"2024-03-05 10:00:00"_s);
    EXPECT_EQ(memo->AsDateTime(), DateSerial::EncodeDate(2024, 3, 5));
    // Zero is the one integer shown here to read as a date, giving 0.0. Both 3 and a null field
    // raise an error.
    entier->SetAsInteger(0);
    EXPECT_EQ(entier->AsDateTime(), 0.0);
    entier->SetAsInteger(3);
    EXPECT_TRUE(Message([&] {
                    entier->AsDateTime();
                }).contains(u"Impossible de lire un champ Integer au format Date"_s));
    entier->Clear();
    EXPECT_FALSE(Message([&] { entier->AsDateTime(); }).isEmpty());
}

// --- Fields and indexes from the schema ---

TEST_F(DataSetBaseTest, FieldsDefaultsAndIndexesComeFromTheStructure)
{
    auto ds = Table(u"CLIENT"_s);
    EXPECT_EQ(ds->FieldByName(u"ID"_s)->DataType(), ftAutoInc);
    EXPECT_EQ(ds->FieldByName(u"NOTE"_s)->ClassName(), u"TWideMemoFieldSQLite"_s);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->ClassName(), u"TStringField"_s);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->Size(), 30);
    EXPECT_EQ(ds->FieldByName(u"ACTIF"_s)->DefaultExpression(), u"True"_s);
    EXPECT_EQ(ds->FieldByName(u"NOTE"_s)->DefaultExpression(), QString()); // written ""
    // A default written NULL is kept as that text, which keeps it apart from the empty default of
    // NOTE.
    EXPECT_EQ(ds->FieldByName(u"SOLDE"_s)->DefaultExpression(), u"NULL"_s);

    TTableTest types(u"T"_s);
    // The limit for text is 255 characters: at 256 the field becomes a memo, which still keeps 256
    // as its size, as checked after the loop.
    const struct
    {
        TFieldType Type;
        int Taille;
        QString Classe;
    } cas[] = {
        {ftString, 255, u"TStringField"_s},
        {ftString, 256, u"TWideMemoField"_s},
        {ftInteger, 0, u"TIntegerFieldSQLite"_s},
        {ftWideMemo, 0, u"TWideMemoFieldSQLite"_s},
        {ftBCD, 0, u"TFloatField"_s},
        {ftDate, 0, u"TDateTimeField"_s},
    };
    for (const auto &c : cas) {
        // The name is built from the current field count, F0, F1 and so on, so no two fields
        // clash. The last two arguments set visibility and the required flag, in that order.
        TField *f =
            base->CreerChamp(&types, c.Type, u"L"_s, u"F%1"_s.arg(types.FieldCount()), c.Taille, false, true);
        EXPECT_EQ(f->ClassName(), c.Classe) << int(c.Type) << " " << c.Taille;
        EXPECT_FALSE(f->Visible());
        EXPECT_TRUE(f->Required());
    }
    EXPECT_EQ(types.Fields(1)->Size(), 256);
    EXPECT_TRUE(Message([&] {
                    base->CreerChamp(&types, ftTime, {}, u"H"_s, 0, true, false);
                }).contains(u"Type de donnée non géré !"_s));

    // Named fields, invisible key and index fields, index definitions.
    auto partiel = std::make_unique<TTableTest>(u"CLIENT"_s);
    // Given a QStringList, an entry may hold several names separated by semicolons, case is
    // ignored and the unknown name is skipped. The std::vector overload below raises an error for
    // that same name.
    base->CreerChampsPersistantsTable(partiel.get(), QStringList{u"nom;solde"_s, u"absent"_s});
    EXPECT_EQ(partiel->FieldNames(), (QStringList{u"NOM"_s, u"SOLDE"_s}));
    EXPECT_TRUE(Message([&] {
                    base->CreerChampsPersistantsTable(partiel.get(), std::vector<QString>{u"absent"_s});
                }).contains(u"Champ 'absent' non trouvé."_s));
    // The dataset has only NOM and SOLDE so far. The key and index fields it lacks are added
    // hidden, so that they are available without being displayed.
    base->AjouterChampsClePrimaireInvisible(partiel.get());
    base->AjouterChampsIndexInvisible(partiel.get());
    EXPECT_FALSE(partiel->FieldByName(u"ID"_s)->Visible());
    EXPECT_FALSE(partiel->FieldByName(u"CODE"_s)->Visible());
    base->AjouterIndex(partiel.get(), QString(), true);
    const TIndexDefs &ix = partiel->IndexDefs();
    ASSERT_GE(ix.IndexOf(u"IX_NOM"_s), 0);
    // ACTIF is sorted D in the structure, but a boolean stays ascending.
    EXPECT_EQ(ix.Items(ix.IndexOf(u"IX_NOM"_s)).DescFields, u"NOM"_s);
    EXPECT_TRUE(ix.Items(ix.IndexOf(u"PK_CLIENT"_s)).Options.Contains(ixPrimary));
    EXPECT_TRUE(ix.Items(ix.IndexOf(u"IX_CODE"_s)).Options.Contains(ixUnique));

    TTableTest inconnue(u"INCONNUE"_s);
    // A table that the structure does not know is an error, not a dataset without fields.
    EXPECT_TRUE(Message([&] { base->CreerChampsPersistantsTable(&inconnue); }).contains(u"inexistante"_s));
    EXPECT_TRUE(Message([&] {
                    base->AjouterChampsClePrimaireInvisible(&inconnue);
                }).contains(u"Pas de clé primaire"_s));
}

// The key and index fields of a dataset's table, among the fields the dataset has.
TEST_F(DataSetBaseTest, KeyAndIndexFieldsOfADataSet)
{
    auto complet = Table(u"CLIENT"_s);
    EXPECT_EQ(base->ObtenirListeCleUnique(complet.get()), (QStringList{u"ID"_s, u"CODE"_s}));
    EXPECT_EQ(base->ObtenirListeChampsIndex(complet.get()),
              (QStringList{u"ID"_s, u"CODE"_s, u"NOM"_s, u"ACTIF"_s}));
    // The table name is matched without regard to case. This dataset lacks ID and ACTIF, so they
    // drop out of both lists, and the result keeps the order seen above, CODE before NOM, not that
    // in which the fields were created.
    TTableTest partiel(u"client"_s);
    base->CreerChampsPersistantsTable(&partiel, std::vector<QString>{u"NOM"_s, u"CODE"_s, u"SOLDE"_s});
    EXPECT_EQ(base->ObtenirListeCleUnique(&partiel), QStringList{u"CODE"_s});
    EXPECT_EQ(base->ObtenirListeChampsIndex(&partiel), (QStringList{u"CODE"_s, u"NOM"_s}));
}

TEST_F(DataSetBaseTest, SizesAndCalculatedFieldsAreChecked)
{
    auto ds = std::make_unique<TTableTest>(u"CLIENT"_s);
    // The structure gives NOM 30 characters, so a field declared with 20 is refused.
    ds->CreateField<TStringField>(u"NOM"_s, 20);
    EXPECT_TRUE(
        Message([&] { base->AttribuerTailleChamps(ds.get()); }).contains(u"a une taille incorrecte"_s));
    auto *calcule = ds->CreateField<TStringField>(u"LIBELLE"_s, 10);
    calcule->SetFieldKind(fkCalculated);
    EXPECT_TRUE(Message([&] { base->VerifierNomChampsCalcule(ds.get()); }).isEmpty());
    // The clash is with a column of the table in the structure: the dataset itself has no other
    // field called CODE.
    calcule->SetFieldName(u"CODE"_s);
    EXPECT_TRUE(
        Message([&] { base->VerifierNomChampsCalcule(ds.get()); }).contains(u"a le même nom que un champ"_s));
}

TEST_F(DataSetBaseTest, ATextLongerThanItsFieldIsRefusedAndNothingIsCut)
{
    CreerTable(u"CLIENT"_s);
    // A value the store holds beyond the size is read as it is: loading is not the user's change.
    moteur->EnvoyerRequete(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('LONG', '%1')"_s.arg(QString(40, u'x')));
    auto ds = Ouvrir(u"CLIENT"_s);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->AsString().size(), 40);

    ds->Append();
    const QString emoji = u"\U0001F600"_s; // one character, two UTF-16 units
    // Lengths count characters, not UTF-16 units. For NOM, limited to 30, 29 letters and the emoji
    // make 30 characters in 31 units and pass, while 30 letters and the emoji make 31 characters
    // and are refused. CODE takes 10 characters but not 11.
    const struct
    {
        QString Champ;
        QString Valeur;
        bool Accepte;
    } cas[] = {
        {u"NOM"_s, QString(30, u'n'), true},      {u"NOM"_s, QString(29, u'n') + emoji, true},
        {u"NOM"_s, QString(31, u'n'), false},     {u"NOM"_s, QString(30, u'n') + emoji, false},
        {u"CODE"_s, u"0123456789"_s, true},       {u"CODE"_s, u"0123456789A"_s, false},
        {u"NOTE"_s, QString(100000, u'm'), true}, // a memo without a size
    };
    for (const auto &c : cas) {
        TField *f = ds->FieldByName(c.Champ);
        // Emptied first, so that after a refusal an empty field proves that nothing of the value,
        // not even a shortened form, was stored.
        f->Clear();
        const QString message = Message([&] { f->SetAsString(c.Valeur); });
        EXPECT_EQ(message.isEmpty(), c.Accepte) << c.Champ.toStdString() << " " << c.Valeur.size();
        EXPECT_EQ(f->AsString(), c.Accepte ? c.Valeur : QString()) << c.Champ.toStdString();
        if (!c.Accepte)
            EXPECT_TRUE(message.contains(u"\"%1\" est trop longue"_s.arg(c.Champ))) << message.toStdString();
    }
    ds->Cancel();
}

// --- Key caches ---

TEST_F(DataSetBaseTest, KeyCacheFollowsTheRecordsAndRefusesWhatIsGone)
{
    CreerTable(u"CLIENT"_s);
    for (const QString &code : {u"A"_s, u"B"_s})
        moteur->Connexion().Executer(u"INSERT INTO CLIENT (CODE, NOM, ACTIF) VALUES (?, ?, 1)"_s,
                                     {code, code});
    auto ds = Ouvrir(u"CLIENT"_s);
    // The cache is filled from the dataset as it stands, with the listed fields as columns. Its
    // key, CODE;ACTIF, gives the order of the values in the calls below.
    base->AjouterTableIndexEnCache(ds.get(), {u"CODE"_s, u"ACTIF"_s}, u"CODE;ACTIF"_s);
    TDataSet *cache = base->TableIndexEnCache(u"client"_s);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->Name(), u"TableCacheCLIENT"_s);
    EXPECT_EQ(cache->RecordCount(), 2);

    // ACTIF was inserted as 1 but is looked up by the word "vrai", in either case of letters.
    // Finding the record means raising nothing.
    base->VerifierEnregCacheExiste(u"CLIENT"_s, {u"A"_s, u"vrai"_s});
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"B"_s));
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"B2"_s);
    // The values passed are the old key, which finds the cache row, and the new ones come from the
    // dataset. It is therefore called while the edited record is still current.
    base->ModifierEnregTableEnCache(ds.get(), {u"B"_s, u"VRAI"_s});
    ds->Post();
    const QString absent = Message([&] { base->VerifierEnregCacheExiste(u"CLIENT"_s, {u"B"_s, u"VRAI"_s}); });
    EXPECT_TRUE(absent.contains(u"Enregistrement introuvable dans la table \"CLIENT\" du cache"_s))
        << absent.toStdString();
    // Finding the row under B2 shows that the change above renamed it and did not add a second
    // one: one of the two rows is left.
    base->SupprimerEnregTableEnCache(u"CLIENT"_s, {u"B2"_s, u"VRAI"_s});
    EXPECT_EQ(cache->RecordCount(), 1);
    EXPECT_TRUE(Message([&] {
                    base->VerifierEnregCacheExiste(u"CLIENT"_s, {u"A"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s});
                }).contains(u"dépasse la limite de champs pour la clé primaire (5)!"_s));

    EXPECT_TRUE(base->AutoriserCache(u"CLIENT"_s));
    // The star bars every table from the cache, CLIENT included.
    base->SetTablesPasMettreEnCache({u"*"_s});
    EXPECT_FALSE(base->AutoriserCache(u"CLIENT"_s));
    // Takes a comma-separated list, ignoring case and the space after the comma. AUTRE has no
    // cache and is passed over without an error.
    base->SupprimerTableIndexEnCache(u"AUTRE, client"_s);
    EXPECT_EQ(base->TableIndexEnCache(u"CLIENT"_s), nullptr);
    // Tables without cache are left alone.
    base->VerifierEnregCacheExiste(u"CLIENT"_s, {u"Z"_s});
}

TEST_F(DataSetBaseTest, RulesNeedAnOpenDatabase)
{
    // The fixture supplies an open base, so it is closed here to show that both calls check the
    // connection first.
    base->Close();
    EXPECT_TRUE(Message([&] { TIntegritesBase::Creer(base.get()); }).contains(u"n'est pas connectée"_s));
    EXPECT_TRUE(Message([&] { base->AutoriserGestionRelations(); }).contains(u"n'est pas connectée"_s));
}

} // namespace
