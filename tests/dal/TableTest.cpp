// The table dataset: loading modes, deferred opening, partial loading, key cache.
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "tests/dal/BaseTables.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Each test starts with ARTICLE and LIGNE created on the engine under test; the tests fill ARTICLE
// themselves, so each one chooses its own row count.
class TableChargement : public BaseTables
{
protected:
    void SetUp() override
    {
        BaseTables::SetUp();
        // A skip or a fatal failure inside the base SetUp only leaves that function, so it has to
        // be tested again here; otherwise the tables would be created on a base that isn't ready.
        if (IsSkipped() || HasFailure())
            return;
        CreerTables({u"ARTICLE"_s, u"LIGNE"_s});
    }
};

// The SELECT statements the engine ran (before its own rewriting).
QStringList Selections(const TTraceTest &trace)
{
    QStringList lignes;
    // The match is case-sensitive on the exact spelling "sELECT": a statement traced as "SELECT"
    // or "select" isn't counted, and a change of that spelling in the engine would make the lists
    // come back empty.
    for (const QString &l : trace.Avec({u".ExecuterSQL ->"_s}))
        if (l.contains(u"sELECT"_s, Qt::CaseSensitive))
            lignes << l;
    return lignes;
}

// Counts the batch reads of ARTICLE from their trace lines, so tests compare numbers of reads
// rather than timings.
int Lots(const TTraceTest &trace)
{
    return int(trace.Avec({u"ARTICLE.RecupererEnregistrements|"_s}).size());
}

TEST_P(TableChargement, PartielLitLesClesALOuvertureEtCompleteParLotsDe50)
{
    RemplirArticles(1000);
    TTraceTest trace;
    auto t = Table(u"ARTICLE"_s);
    t->Open();

    // At opening: one SELECT of the key and index columns only, and the first batch for the first record.
    const QStringList selections = Selections(trace);
    ASSERT_EQ(selections.size(), 1) << selections.join(u"\n"_s).toStdString();
    EXPECT_TRUE(selections.first().contains(u"sELECT ID,CODE FROM"_s)) << selections.first().toStdString();
    EXPECT_EQ(Lots(trace), 1);
    EXPECT_EQ(t->RecordCount(), 1000);
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 1"_s);

    // Opening stands on record 1, so these 49 moves end on record 50, the last one of the first
    // batch. The single Next that follows reaches record 51 and has to fetch the second batch.
    for (int i = 2; i <= 50; ++i)
        t->Next();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 50"_s);
    EXPECT_EQ(Lots(trace), 1);
    t->Next();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 51"_s);
    EXPECT_DOUBLE_EQ(t->FieldByName(u"PRIX"_s)->AsFloat(), 25.5);
    EXPECT_EQ(Lots(trace), 2);
    const QStringList lot = trace.Avec({u"ARTICLE.RecupererEnregistrements|"_s});
    EXPECT_TRUE(lot.last().contains(u" - 50 "_s)) << lot.last().toStdString();

    // Scrolling on: every record once, 50 at a time; going back reads nothing more.
    while (!t->Eof())
        t->Next();
    // 1000 records at 50 a batch make 20 reads. The count must stay at 20 after First and Prior,
    // since records already completed are kept.
    EXPECT_EQ(Lots(trace), 20);
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 1000"_s);
    t->First();
    t->Prior();
    EXPECT_EQ(Lots(trace), 20);
    EXPECT_EQ(Selections(trace).size(), 1);
}

TEST_P(TableChargement, LectureALEnversCompleteLesEnregistrementsPrecedents)
{
    RemplirArticles(120);
    TTraceTest trace;
    auto t = Table(u"ARTICLE"_s);
    t->FastOpen();
    EXPECT_FALSE(t->TableChargee());
    t->Last();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 120"_s);
    // The count is taken after Last, because the deferred loading and the jump to the end may
    // fetch batches of their own. From record 120, 50 steps back lead to record 70, and they may
    // cost one more batch, not one read per record.
    const int avant = Lots(trace);
    for (int i = 0; i < 50; ++i)
        t->Prior();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 70"_s);
    EXPECT_EQ(Lots(trace), avant + 1);
}

TEST_P(TableChargement, ModeCompletLitTout)
{
    RemplirArticles(60);
    TTraceTest trace;
    auto t = Table(u"ARTICLE"_s, mcComplet);
    t->Open();
    // The single SELECT must ask for more than the key and index columns; with the records
    // complete from the start, even the jump to the last one triggers no batch.
    ASSERT_EQ(Selections(trace).size(), 1);
    EXPECT_FALSE(Selections(trace).first().contains(u"sELECT ID,CODE FROM"_s));
    t->Last();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 60"_s);
    EXPECT_EQ(Lots(trace), 0);
}

TEST_P(TableChargement, ModeCompletImpose)
{
    RemplirArticles(3);
    // The list held by the database wins over the mode of the table: the table below is created
    // without asking for full loading and still opens in it.
    base->SetTablesChargeesEnComplet({u"ARTICLE"_s});
    auto t = Table(u"ARTICLE"_s);
    t->Open();
    EXPECT_EQ(t->ModeChargement(), mcComplet);
    EXPECT_EQ(t->ModeChargementAsString(), u"Complet"_s);

    // A filter sees every row: a filtered table is read in full, before or after opening.
    base->SetTablesChargeesEnComplet({});
    auto filtree = Table(u"ARTICLE"_s);
    // Among "Article 1" to "Article 3" only the second label ends with 2, hence the count of 1.
    // The filter reads LIBELLE, which isn't among the key and index columns a partial opening
    // selects.
    filtree->OnFilterRecord = [](TDataSet *ds, bool &accepte) {
        accepte = ds->FieldByName(u"LIBELLE"_s)->AsString().endsWith(u'2');
    };
    filtree->SetFiltered(true);
    filtree->Open();
    EXPECT_EQ(filtree->ModeChargement(), mcComplet);
    EXPECT_EQ(filtree->RecordCount(), 1);

    // Here the table is already open when the filter arrives, so switching it on has to change the
    // loading mode of a live dataset and move to the one matching row.
    auto ensuite = Table(u"ARTICLE"_s);
    ensuite->Open();
    ensuite->SetFilter(u"CODE = 'A0003'"_s);
    ensuite->SetFiltered(true);
    EXPECT_EQ(ensuite->ModeChargement(), mcComplet);
    EXPECT_EQ(ensuite->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 3"_s);
}

TEST_P(TableChargement, ModeRechercheNeLitQueParFindKey)
{
    RemplirArticles(10);
    auto t = Table(u"ARTICLE"_s, mcRecherche);
    EXPECT_FALSE(t->SauvEnCache());
    t->Open();
    // Ten rows are stored but none is read at opening. Moving and searching calls are then refused
    // with one common message, because they would work on an empty set as if it were the whole
    // table.
    EXPECT_EQ(t->RecordCount(), 0);
    const QString refus = QELDALMsg::Texte(64218);
    EXPECT_MESSAGE_DAL(t->First(), refus);
    EXPECT_MESSAGE_DAL(t->Next(), refus);
    EXPECT_MESSAGE_DAL(t->Locate(u"ID"_s, 7), refus);
    EXPECT_MESSAGE_DAL(t->Lookup(u"ID"_s, 7, u"CODE"_s), refus);

    // FindKey brings in the record it finds, which becomes the only one in the set. A key that
    // isn't stored gives false, not an exception.
    EXPECT_TRUE(t->FindKey({7}));
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 7"_s);
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_FALSE(t->FindKey({99}));

    // Allowing changes lifts the refusal on First, but the cache stays refused in this mode, with
    // a message of its own.
    t->SetAutoriserModif(true);
    EXPECT_NO_THROW(t->First());
    EXPECT_MESSAGE_DAL(t->SetSauvEnCache(true), QELDALMsg::Texte(64219));
}

TEST_P(TableChargement, OuvertureDiffereeNeLitQuAuPremierAcces)
{
    RemplirArticles(5);
    TTraceTest trace;
    auto t = Table(u"ARTICLE"_s);
    t->FastOpen();
    // The table counts as active before anything has been read. The order of the checks matters:
    // RecordCount below is the first access that needs data, so it triggers the loading, and the
    // checks on the unloaded state must come before it.
    EXPECT_TRUE(t->Active());
    EXPECT_FALSE(t->TableChargee());
    EXPECT_TRUE(Selections(trace).isEmpty());
    EXPECT_EQ(t->RecordCount(), 5);
    EXPECT_TRUE(t->TableChargee());
    EXPECT_EQ(Selections(trace).size(), 1);
    EXPECT_EQ(t->FieldByName(u"CODE"_s)->AsString(), u"A0001"_s);
    // The indexes were switched back on by the loading.
    t->SetIndexName(u"IX_CODE"_s);
    t->Last();
    EXPECT_EQ(t->FieldByName(u"CODE"_s)->AsString(), u"A0005"_s);
}

TEST_P(TableChargement, ChargementDiffereEnEchecRendLesControles)
{
    RemplirArticles(5);
    auto t = Table(u"ARTICLE"_s);
    t->FastOpen();
    // Dropping the table between the opening and the first access makes the deferred loading fail.
    // The failed loading must then give back what it had switched: controls enabled,
    // EnAlimentation off, and the table still marked as not loaded.
    Executer(u"DROP TABLE ARTICLE"_s);
    EXPECT_THROW(t->RecordCount(), TQELDALException);
    EXPECT_FALSE(t->ControlsDisabled());
    EXPECT_FALSE(t->EnAlimentation);
    EXPECT_FALSE(t->TableChargee());
}

TEST_P(TableChargement, CacheDeClesReprisParLesOuverturesSuivantes)
{
    RemplirArticles(80);
    auto complete = Table(u"ARTICLE"_s, mcComplet);
    complete->Open();
    // The full opening is what fills the key cache; the check is fatal because the rest of the
    // test relies on that entry.
    ASSERT_NE(base->TableIndexEnCache(u"ARTICLE"_s), nullptr);

    // The trace starts after the first opening, so the SELECT of the full table isn't counted
    // against the second one.
    TTraceTest trace;
    auto partielle = Table(u"ARTICLE"_s);
    partielle->Open();
    // The keys come from the cache: the store is only asked for the first batch.
    EXPECT_TRUE(Selections(trace).isEmpty()) << Selections(trace).join(u"\n"_s).toStdString();
    EXPECT_EQ(partielle->RecordCount(), 80);
    EXPECT_EQ(Lots(trace), 1);
    partielle->Last();
    EXPECT_EQ(partielle->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 80"_s);

    // No cache for tables the database keeps out of it.
    base->SupprimerTableIndexEnCache(u"ARTICLE"_s);
    base->SetTablesPasMettreEnCache({u"*"_s});
    auto sansCache = Table(u"ARTICLE"_s, mcComplet);
    sansCache->Open();
    EXPECT_EQ(base->TableIndexEnCache(u"ARTICLE"_s), nullptr);
}

TEST_P(TableChargement, ChampsPersistants)
{
    RemplirArticles(3);
    // Only the listed fields, and the index fields invisibly; they go when the table closes.
    auto t = Table(u"ARTICLE"_s);
    t->SetChampsPersistants({u"LIBELLE"_s});
    t->Open();
    // The requested field comes first, then the fields the table adds for its own needs, which is
    // why ID and CODE follow LIBELLE.
    EXPECT_EQ(t->FieldNames(), (QStringList{u"LIBELLE"_s, u"ID"_s, u"CODE"_s}));
    EXPECT_FALSE(t->FieldByName(u"CODE"_s)->Visible());
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 1"_s);
    t->Close();
    EXPECT_EQ(t->FieldCount(), 0);

    // Fields of its own keep their place; a wrong size is corrected, or refused.
    auto propres = Table(u"ARTICLE"_s);
    // The declared size of 12 differs from the 40 of the column, so opening has to adjust it.
    // Unlike the listed fields above, three fields are still there after Close.
    propres->CreateField<TStringField>(u"LIBELLE"_s, 12);
    propres->Open();
    EXPECT_EQ(propres->FieldByName(u"LIBELLE"_s)->Size(), 40);
    EXPECT_EQ(propres->Fields(0)->FieldName(), u"LIBELLE"_s);
    propres->Close();
    EXPECT_EQ(propres->FieldCount(), 3);

    auto stricte = Table(u"ARTICLE"_s);
    stricte->CreateField<TStringField>(u"LIBELLE"_s, 12);
    // With automatic sizing off, the same mismatch makes Open raise, and the table must be left
    // closed and out of its feeding state.
    stricte->SetAutoTailleChamp(false);
    EXPECT_MESSAGE_DAL(stricte->Open(), QELDALMsg::Formater(64235, {u"LIBELLE"_s}));
    EXPECT_FALSE(stricte->Active());
    EXPECT_FALSE(stricte->EnAlimentation);
}

TEST_P(TableChargement, IndexParDefautDesChampsDemandes)
{
    RemplirArticles(3);
    auto t = Table(u"ARTICLE"_s, mcComplet);
    // The name INDEX_QEL is taken on purpose: the index made for the requested LIBELLE order must
    // avoid it and becomes INDEX_QEL_1.
    t->IndexDefs().Add(u"INDEX_QEL"_s, u"CODE"_s);
    t->SetIndexFieldNames(u"LIBELLE"_s);
    t->Open();
    const int index = t->IndexDefs().IndexOf(u"INDEX_QEL_1"_s);
    ASSERT_GE(index, 0);
    EXPECT_EQ(t->IndexDefs().Items(index).Fields, u"LIBELLE"_s);
    t->Last();
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 3"_s);
}

TEST_P(TableChargement, ErreursDOuverture)
{
    TQELTable sansBase;
    sansBase.SetTableName(u"ARTICLE"_s);
    EXPECT_MESSAGE_DAL(sansBase.Open(), QELDALMsg::Texte(64233));

    auto sansNom = Table(QString());
    EXPECT_MESSAGE_DAL(sansNom->Open(), QELDALMsg::Texte(64251));

    TQELTable inconnue;
    inconnue.SetDatabaseName(u"BASE_INCONNUE"_s);
    inconnue.SetTableName(u"ARTICLE"_s);
    EXPECT_MESSAGE_DAL(inconnue.Open(), QELDALMsg::Formater(64246, {u"BASE_INCONNUE"_s}));

    auto ouverte = Table(u"ARTICLE"_s);
    ouverte->Open();
    EXPECT_MESSAGE_DAL(ouverte->SetTableName(u"LIGNE"_s), QELDALMsg::Texte(64200));
    // Giving an open table the name it already has is accepted; only a real change is refused.
    EXPECT_NO_THROW(ouverte->SetTableName(u"ARTICLE"_s));
    EXPECT_FALSE(ouverte->OperationInterneEnCours());
}

// Each test runs once per engine, so an expectation added above has to hold on both.
INSTANTIATE_TEST_SUITE_P(Moteurs, TableChargement, ::testing::Values(moSQLite, moMySQL), NomGenre);

} // namespace
