// The batch move between datasets of the layer: its five modes, error list and progress.
#include "dal/QELBatchMove.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "tests/dal/BaseTables.h"
#include "tests/dal/ConduitePannes.h"

using namespace Qt::StringLiterals;

namespace {

// Every body runs once per engine, with five ARTICLE rows as the source and an empty COPIE as the
// destination. Both table objects start closed, so a test about an open destination opens it
// before Execute.
class BatchMove : public BaseTables
{
protected:
    void SetUp() override
    {
        BaseTables::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, perhaps
        // before base is set; going on would use the missing database.
        if (IsSkipped() || HasFailure())
            return;
        // The names count only on SQLite: on MySQL CreerTables runs its whole script whatever the
        // list says.
        CreerTables({u"ARTICLE"_s, u"COPIE"_s});
        // The insert gives no ID, so the tests rely on automatic numbering from 1 to 5, matching
        // CODE A0001 to A0005 and PRIX 0.5 to 2.5.
        RemplirArticles(5);
        source = Table(u"ARTICLE"_s, mcComplet);
        destination = Table(u"COPIE"_s);
    }
    // The display handler is set through a static call and would outlive the test, while the
    // lambda of AjoutAvecProgression refers to that test's local variables.
    void TearDown() override { TAttente::DefinirAfficheur({}); }

    std::unique_ptr<TQELTable> source, destination;
};

TEST_P(BatchMove, AjoutAvecProgression)
{
    int affichages = 0;
    QList<int> positions;
    // The handler takes the place of the waiting window and has to call Traiter itself. The
    // progress callback is set before that call to catch the positions, and cleared after it
    // because it refers to a local list.
    TAttente::DefinirAfficheur([&](TAttente &attente) {
        ++affichages;
        EXPECT_EQ(attente.Texte(), u"Traitement des données ..."_s);
        EXPECT_EQ(attente.Maximum(), 5);
        attente.SurProgression = [&](int position, int) { positions << position; };
        attente.Traiter();
        attente.SurProgression = nullptr;
    });
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    batch.SetBarreProgression(true);
    batch.Execute();

    EXPECT_EQ(batch.NbProbleme(), 0) << batch.Erreurs().join(u"\n"_s).toStdString();
    // One display covers the whole run; only the position moves with the records.
    EXPECT_EQ(affichages, 1);
    EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4, 5}));
    // Both datasets are closed again, as they were.
    EXPECT_FALSE(source->Active());
    EXPECT_FALSE(destination->Active());
    // Stocke reads through another connection, so these rows have to be committed and not merely
    // present in the destination object. Row 5 has PRIX 5 / 2 = 2.5.
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 4, u"LIBELLE"_s).toString(), u"Article 4"_s);
    EXPECT_DOUBLE_EQ(Stocke(u"COPIE"_s, u"ID"_s, 5, u"PRIX"_s).toDouble(), 2.5);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"ACTIF"_s).toBool(), true);
}

// One batch object is run three times on the same tables, so each step starts from the rows the
// previous one left.
TEST_P(BatchMove, MiseAJourEtAjoutMiseAJour)
{
    // IDs 1 and 2 exist with old texts and 3 to 5 are missing: an update must change the first two
    // and pass over the others without counting a problem.
    Executer(u"INSERT INTO COPIE (ID, CODE, LIBELLE) VALUES (1, 'X', 'Ancien 1'), (2, 'Y', 'Ancien 2')"_s);
    // The update modes match records through the destination's index; the next test shows the
    // message given when none is named.
    destination->SetIndexName(u"PK_COPIE"_s);
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    batch.SetMode(batUpdate);
    batch.Execute();
    EXPECT_EQ(batch.NbProbleme(), 0) << batch.Erreurs().join(u"\n"_s).toStdString();
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 2, u"LIBELLE"_s).toString(), u"Article 2"_s);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 3, u"LIBELLE"_s).toString(), u"<absent>"_s);

    batch.SetMode(batAppendUpdate);
    batch.Execute();
    EXPECT_EQ(batch.NbProbleme(), 0);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 3, u"LIBELLE"_s).toString(), u"Article 3"_s);

    // With mappings, only the mapped fields change, and the key is found through its mapping.
    Executer(u"UPDATE COPIE SET LIBELLE = 'Ancien', CODE = 'Ancien' WHERE ID = 1"_s);
    batch.SetMode(batUpdate);
    // A mapping reads destination=source: LIBELLE receives the source's CODE, A0001, while the
    // destination's own CODE keeps "Ancien".
    batch.SetMappings({u"ID=ID"_s, u"LIBELLE=CODE"_s});
    batch.Execute();
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"LIBELLE"_s).toString(), u"A0001"_s);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"CODE"_s).toString(), u"Ancien"_s);
}

// Covers four refusals. The missing index and the unmapped key are reported in the error list,
// while the unknown field and the shared dataset raise an exception.
TEST_P(BatchMove, MiseAJourSansCleDitPourquoi)
{
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    batch.SetMode(batAppendUpdate);
    batch.Execute();
    EXPECT_EQ(batch.Erreurs(), QStringList{QELDALMsg::Texte(64254)});
    EXPECT_EQ(batch.NbProbleme(), 1);

    destination->SetIndexName(u"PK_COPIE"_s);
    // ID is the key of PK_COPIE but has no mapping here, so no record can be matched.
    batch.SetMappings({u"LIBELLE=LIBELLE"_s});
    batch.Execute();
    // The list holds this message alone, which shows that Execute drops the errors of the run
    // before.
    EXPECT_EQ(batch.Erreurs(), QStringList{QELDALMsg::Formater(64252, {u"ARTICLE"_s, u"ID"_s})});
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"LIBELLE"_s).toString(), u"<absent>"_s);

    batch.SetMappings({u"ID=ID"_s, u"LIBELLE=INCONNU"_s});
    EXPECT_MESSAGE_DAL(batch.Execute(), QELDALMsg::Formater(64252, {u"ARTICLE"_s, u"INCONNU"_s}));
    // The mapping to INCONNU is still set, yet the message is now 64253: using one dataset on both
    // sides is detected before the mappings are checked.
    batch.SetDestination(source.get());
    EXPECT_MESSAGE_DAL(batch.Execute(), QELDALMsg::Texte(64253));
}

TEST_P(BatchMove, ValeursNonConvertiblesDansLaListeDErreurs)
{
    // CODE ("A0001") is not an integer: each record reports it and QTE stays empty.
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    batch.SetMappings({u"ID=ID"_s, u"QTE=CODE"_s});
    batch.Execute();
    EXPECT_EQ(batch.NbProbleme(), 5);
    EXPECT_TRUE(batch.Erreurs().first().contains(u"'A0001'"_s)) << batch.Erreurs().first().toStdString();
    // Stocke answers "<absent>" for a missing row, which is not null, so this also proves that row
    // 1 was stored in spite of its error.
    EXPECT_TRUE(Stocke(u"COPIE"_s, u"ID"_s, 1, u"QTE"_s).isNull());

    struct TCas
    {
        const char *source;
        const char *destination;
        QString valeur;
        bool erreur;
        // Left null when the field must keep the value it had, either because the value is refused
        // or because the pair of types is skipped.
        QVariant attendu;
    };
    // Each case sends a text straight to AffecterValeur. "1,5" is refused for an integer and "oui"
    // for a boolean, while "True" becomes 1. PRIX to CODE reports no error but writes nothing.
    const TCas cas[] = {
        {"ID", "QTE", u"12"_s, false, 12},           {"ID", "QTE", u"1,5"_s, true, {}},
        {"ACTIF", "QTE", u"True"_s, false, 1},       {"ACTIF", "ACTIF", u""_s, true, {}},
        {"ACTIF", "ACTIF", u"Faux"_s, false, false}, {"ACTIF", "ACTIF", u"oui"_s, true, {}},
        {"PRIX", "QTE", u"3"_s, false, 3},           {"PRIX", "CODE", u"3"_s, false, {}},
    };
    source->Open();
    destination->Open();
    for (const TCas &c : cas) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.destination + " '" + c.valeur.toStdString() + "'");
        destination->Append();
        TField *champ = destination->FieldByName(QString::fromLatin1(c.destination));
        // Read after Append, so that it is the new record's starting value that a refused or
        // skipped text must leave in place.
        const QVariant avant = champ->Value();
        // AffecterValeur adds to the list, so it is emptied for each case to make the expected
        // size 1 or 0.
        batch.SetErreurs({});
        batch.AffecterValeur(source->FieldByName(QString::fromLatin1(c.source)), champ->FieldName(),
                             c.valeur);
        EXPECT_EQ(batch.Erreurs().size(), c.erreur ? 1 : 0);
        // A refused value leaves the field as it was; a skipped one too.
        EXPECT_EQ(champ->Value(), c.attendu.isNull() ? avant : c.attendu);
        // Nothing is posted: each case gets a fresh record and COPIE stays unchanged.
        destination->Cancel();
    }
}

TEST_P(BatchMove, AjoutEnEchecAnnule)
{
    // ID 3 is already taken, so a plain append of IDs 1 to 5 must collide with it.
    Executer(u"INSERT INTO COPIE (ID, CODE, LIBELLE) VALUES (3, 'X', 'Déjà là')"_s);
    destination->Open();
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    EXPECT_THROW(batch.Execute(), Exception);
    // Row 1 did not collide with anything; its absence shows that the whole run is undone, not
    // just the failing record.
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"LIBELLE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 3, u"LIBELLE"_s).toString(), u"Déjà là"_s);
    EXPECT_FALSE(base->Moteur()->BlocTransactionnelActif());
    // The destination shows the store again.
    EXPECT_TRUE(destination->Active());
    // Only the row that was there before remains, so no record appended by the failed run lingers
    // in the open dataset.
    EXPECT_EQ(destination->RecordCount(), 1);
}

// The store refusing the block's end (its commit), with the destination open: the run raises, the
// destination shows the store (no row it never took), and a later append-update stores its rows.
TEST_P(BatchMove, RefusAFinDuBlocLaDestinationMontreLaBase)
{
    destination->Open();
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    {
        // The fault object lives only in this inner block, apart from the later Execute, which
        // needs its own commit to succeed. Declenchee confirms that the planned fault was really
        // reached, since the exception alone could have another cause.
        PanneEssai::TComptage panne(PanneEssai::TGenre::Validation, 1);
        EXPECT_THROW(batch.Execute(), Exception);
        EXPECT_TRUE(PanneEssai::Declenchee());
    }
    EXPECT_FALSE(base->Moteur()->BlocTransactionnelActif());
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"LIBELLE"_s).toString(), u"<absent>"_s);
    ASSERT_TRUE(destination->Active());
    // The five records had been sent before the commit was refused, so a count of 5 would mean the
    // dataset was showing rows the store never kept.
    EXPECT_EQ(destination->RecordCount(), 0);

    destination->SetIndexName(u"PK_COPIE"_s);
    batch.SetMode(batAppendUpdate);
    batch.Execute();
    EXPECT_EQ(batch.NbProbleme(), 0);
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 4, u"LIBELLE"_s).toString(), u"Article 4"_s);
}

// The append-update of an open destination, failed at each of its statements, its commit, and with the
// link cut before each statement.
TEST_P(BatchMove, AjoutMiseAJourEntierOuAbsentQuelleQueSoitLaPanne)
{
    Executer(u"INSERT INTO COPIE (ID, CODE, LIBELLE) VALUES (2, 'Y', 'Ancien 2')"_s);
    // Opens its own connection because base has already been released when Preparer calls it. Only
    // COPIE is reset, as the batch just reads ARTICLE.
    const auto effacer = [this] {
        if (GetParam() == moMySQL) {
            TMariaDBConnexion cnx;
            cnx.Connecter(serveur->Parametres());
            cnx.Executer(
                u"DELETE FROM COPIE; INSERT INTO COPIE (ID, CODE, LIBELLE) VALUES (2, 'Y', 'Ancien 2')"_s);
        } else {
            TSQLiteConnexion cnx;
            cnx.Ouvrir(chemin);
            cnx.ExecuterScript(
                u"DELETE FROM COPIE; INSERT INTO COPIE (ID, CODE, LIBELLE) VALUES (2, 'Y', 'Ancien 2')"_s);
        }
    };
    std::unique_ptr<TQELBatchMove> batch;
    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    // Rebuilds everything, since a failed run may leave a dead connection behind. The order
    // matters: the batch points to the tables and the tables to base, so they are released in that
    // order, and COPIE is reset before the new connection opens.
    route.Preparer = [&] {
        batch.reset();
        source.reset();
        destination.reset();
        base.reset();
        effacer();
        base = Connexion();
        source = Table(u"ARTICLE"_s, mcComplet);
        destination = Table(u"COPIE"_s);
        destination->SetIndexName(u"PK_COPIE"_s);
        destination->Open();
        batch = std::make_unique<TQELBatchMove>();
        batch->SetSource(source.get());
        batch->SetDestination(destination.get());
        batch->SetMode(batAppendUpdate);
    };
    route.Rouler = [&] {
        // A full run updates row 2 and adds rows 1, 3, 4 and 5, which makes the five records
        // expected below.
        batch->Execute();
        // What the destination shows is what the store holds.
        return batch->NbProbleme() == 0 && destination->RecordCount() == 5;
    };
    // Reads COPIE from the file or the server directly, not through base, whose link may have been
    // cut.
    route.Empreintes = [&] {
        return GetParam() == moMySQL ? ConduitePannes::EmpreintesMariaDB(serveur->Parametres(), {u"COPIE"_s})
                                     : ConduitePannes::EmpreintesSQLite(chemin, {u"COPIE"_s});
    };
    // Names whatever is still open after a run: the engine's block and, on MySQL, also the locks
    // left on COPIE.
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes;
        if (base->Moteur()->BlocTransactionnelActif())
            ouvertes << u"bloc du moteur"_s;
        if (GetParam() == moMySQL)
            ouvertes << ConduitePannes::VerrousRestes(serveur->Parametres(), {u"COPIE"_s});
        return ouvertes;
    };
    // An empty text means success. ID 90 lies outside 1 to 5, so it cannot collide whether the run
    // stored its rows or none.
    route.SauverApres = [&]() -> QString {
        // The destination, as it stands, takes a new record that the store then holds.
        destination->Append();
        destination->FieldByName(u"ID"_s)->SetValue(90);
        destination->FieldByName(u"CODE"_s)->SetValue(u"Z"_s);
        destination->FieldByName(u"LIBELLE"_s)->SetValue(u"Après"_s);
        destination->Post();
        if (Stocke(u"COPIE"_s, u"ID"_s, 90, u"LIBELLE"_s).toString() != u"Après"_s)
            return u"l'enregistrement 90 est absent de la base"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 3);
    // A single commit for the whole run is what makes it all or nothing; a second one would allow
    // a half-stored state between them.
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

TEST_P(BatchMove, SuppressionEtCopie)
{
    Executer(u"INSERT INTO COPIE (ID, CODE) VALUES (1, 'X'), (2, 'Y')"_s);
    TQELBatchMove batch;
    batch.SetSource(source.get());
    batch.SetDestination(destination.get());
    // Removes the destination rows whose key is in the source; unlike the update modes, it is run
    // here without an index name.
    batch.SetMode(batDelete);
    batch.Execute();
    EXPECT_EQ(Stocke(u"COPIE"_s, u"ID"_s, 1, u"CODE"_s).toString(), u"<absent>"_s);

    // A blob column has no keyword to be created with: the copy leaves the photo out.
    auto articles = Table(u"ARTICLE"_s, mcComplet);
    articles->SetChampsPersistants({u"ID"_s, u"CODE"_s, u"LIBELLE"_s, u"NOTE"_s, u"PRIX"_s, u"ACTIF"_s});
    auto copie = Table(u"COPIE_ARTICLE"_s, mcComplet);
    if (GetParam() == moMySQL) {
        // That engine creates no tables: the copy is refused with its message.
        EXPECT_THROW(copie->BatchMove(articles.get(), batCopy), TQELDALException);
        return;
    }
    // COPIE_ARTICLE was not created by SetUp: batCopy makes the table from the chosen fields, then
    // fills it.
    copie->BatchMove(articles.get(), batCopy);
    EXPECT_EQ(Stocke(u"COPIE_ARTICLE"_s, u"ID"_s, 5, u"LIBELLE"_s).toString(), u"Article 5"_s);
}

// NomGenre gives the end of each test name, as in AjoutAvecProgression/SQLite; SetUp turns the
// slash into "_" to name the file AjoutAvecProgression_SQLite.db.
INSTANTIATE_TEST_SUITE_P(Moteurs, BatchMove, ::testing::Values(moSQLite, moMySQL), NomGenre);

} // namespace
