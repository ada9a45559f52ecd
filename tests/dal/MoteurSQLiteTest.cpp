/*
 * Exercises the SQLite engine against real database files: tables created from a structure
 * description, records posted and deleted, key changes cascaded by integrity rules, transaction
 * blocks, lock waits, value conversion and catalogue reading. The fixture tests share `base`,
 * `moteur` and the file at `chemin`, and many begin with `Remplir`, which supplies known clients
 * and orders. Results are often checked with raw SQL through `Lire` or in a newly opened dataset,
 * so that the comparison is with what was stored and not with what an edited dataset still holds.
 * Where the structure is examined after a table was created or rebuilt, `Rafraichir` comes first,
 * because the structure rows are held in memory. Two tests at the end work without the fixture, on
 * files of their own.
 */
#include "base/DateSerial.h"
#include "dal/QELBdd.h"
#include "dal/QELDALException.h"
#include "tests/dal/BaseSQLite.h"
#include "tests/dal/ConduitePannes.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs the action and expects an `Exception` whose message contains the text. Both a wrong message
// and a missing exception are recorded as non-fatal failures, so callers can ignore the result and
// the test goes on. An exception of another type is not caught here and leaves the function.
bool MessageContient(const std::function<void()> &action, const QString &texte)
{
    try {
        action();
    } catch (const Exception &e) {
        // The full message is printed on a mismatch, since the test output would otherwise show
        // just that the search for the text was false.
        EXPECT_TRUE(e.Message().contains(texte)) << e.Message().toStdString();
        return e.Message().contains(texte);
    }
    // Reached when the action returned normally; without this line a refusal that no longer
    // happens would go unnoticed by callers that drop the return value.
    ADD_FAILURE() << "no exception, expected: " << texte.toStdString();
    return false;
}

// An integrity rule over CLIENT.CODE: a new code follows into COMMANDE, a deletion takes the orders.
// `EchouerApres` makes it fail after its first statement, as a rule meeting a store error would.
class TRegleCommandes : public TTableIntegriteBase
{
public:
    explicit TRegleCommandes(TQELMoteurSQLite &moteur)
        : FMoteur(moteur)
    {}
    QString IndexTable() const override { return u"CODE"_s; }
    // Moves the client first and its orders second, as two separate statements. The rule opens no
    // transaction of its own, so undoing the first when the second is not reached rests on its
    // caller. With `EchouerApres` set, C1 to X1 has changed CLIENT while COMMANDE still says C1 at
    // the moment of the throw.
    void Modifier(const QString &Ancienne, const QString &Nouvelle, TTableIntegriteBase *) override
    {
        // Values are bound in placeholder order: the new code fills SET and the old one fills
        // WHERE. Swapped, the statement would look for the new code and normally match no row.
        FMoteur.Connexion().Executer(u"UPDATE CLIENT SET CODE = ? WHERE CODE = ?"_s, {Nouvelle, Ancienne});
        if (EchouerApres)
            throw TQELDALException(u"règle en échec"_s);
        FMoteur.Connexion().Executer(u"UPDATE COMMANDE SET CODE_CLIENT = ? WHERE CODE_CLIENT = ?"_s,
                                     {Nouvelle, Ancienne});
    }
    // For each key the orders go before the client. The throw sits between the two, so a failure
    // leaves a client without its orders unless the caller undoes the deletion.
    void Supprimer(const QStringList &Cles, TTableIntegriteBase *) override
    {
        for (const QString &cle : Cles) {
            FMoteur.Connexion().Executer(u"DELETE FROM COMMANDE WHERE CODE_CLIENT = ?"_s, {cle});
            if (EchouerApres)
                throw TQELDALException(u"règle en échec"_s);
            FMoteur.Connexion().Executer(u"DELETE FROM CLIENT WHERE CODE = ?"_s, {cle});
        }
    }
    // Read at the time of each call, so a test can switch it after the rule has been handed over,
    // through a pointer it kept.
    bool EchouerApres = false;

private:
    // A reference, not owned: the engine must outlive the rule.
    TQELMoteurSQLite &FMoteur;
};

// A disk whose synchronous writes are slow, the same on every machine: a SQLite file system over the
// default one whose sync first waits the given time. It is the default for the object's lifetime, so
// that the connections opened meanwhile write through it.
class TDisqueLent
{
public:
    // Clones the current default file system and replaces just its opening. The other entry
    // points, such as deletion and access checks, stay the default's own functions, and they find
    // the private data they need because the whole structure was copied.
    explicit TDisqueLent(std::chrono::microseconds Latence)
    {
        // A null name asks SQLite for the default file system. It must be fetched before the
        // registration below; afterwards the answer would be this wrapper, and `Ouvrir` would call
        // itself without end. For the same reason two of these objects must not exist at once.
        Reel = sqlite3_vfs_find(nullptr);
        Attente = Latence;
        FVfs = *Reel;
        // The name has to differ from the real one, as SQLite looks file systems up by name.
        FVfs.zName = "disque_lent";
        // SQLite allocates this many bytes for each file it opens. The block holds the wrapper
        // followed directly by the real file object, so both sizes are added; with the wrapper's
        // size alone the real file system would write past the end.
        FVfs.szOsFile = int(sizeof(TFichier)) + Reel->szOsFile;
        FVfs.xOpen = &Ouvrir;
        // The copy brought along the default's link in SQLite's list of file systems. Registration
        // sets the link anew.
        FVfs.pNext = nullptr;
        // The last argument makes it the default. SQLite keeps the pointer and not a copy, so
        // `FVfs` has to stay in place until it is unregistered.
        sqlite3_vfs_register(&FVfs, 1);
    }
    // Connections opened through the wrapper must be closed by now, since they still refer to
    // `FVfs`. Connections opened before the object existed are not concerned: they kept the file
    // system they were opened with.
    ~TDisqueLent()
    {
        sqlite3_vfs_register(Reel, 1);
        sqlite3_vfs_unregister(&FVfs);
    }
    // Not copyable: SQLite holds the address of this object's `FVfs`, and a copy's destructor
    // would also put the default back while the first object is still in use.
    TDisqueLent(const TDisqueLent &) = delete;
    TDisqueLent &operator=(const TDisqueLent &) = delete;

private:
    // Static because SQLite calls plain function pointers, which have no object to carry the real
    // file system or the delay. `Attente` is set before registration and not changed afterwards,
    // so several threads can read it.
    static inline sqlite3_vfs *Reel = nullptr;
    static inline std::chrono::microseconds Attente{};

    // The file object SQLite sees. `Base` must be the first member: SQLite handles the block as a
    // `sqlite3_file` and reads its method table from there.
    struct TFichier
    {
        sqlite3_file Base;
        sqlite3_file *Reel;
    };
    // Goes from the file SQLite passes in to the real one. The methods below must hand on this
    // result and not `f`, as the real functions expect their own layout behind the pointer.
    static sqlite3_file *R(sqlite3_file *f) { return reinterpret_cast<TFichier *>(f)->Reel; }

    // Opens the real file in the tail of the block SQLite allocated and returns the real result
    // code unchanged. The wrapper's own arguments are passed through, except that the real file
    // system receives itself as first argument.
    static int Ouvrir(sqlite3_vfs *, sqlite3_filename nom, sqlite3_file *f, int options, int *sortie)
    {
        auto *fichier = reinterpret_cast<TFichier *>(f);
        // One past the wrapper is where the extra `Reel->szOsFile` bytes begin.
        fichier->Reel = reinterpret_cast<sqlite3_file *>(fichier + 1);
        const int code = Reel->xOpen(Reel, nom, fichier->Reel, options, sortie);
        // SQLite calls xClose whenever the method table is set, even after a failed open. Copying
        // the null or non-null state of the real file gives it a close exactly when the real file
        // needs one.
        fichier->Base.pMethods = fichier->Reel->pMethods ? &Methodes : nullptr;
        return code;
    }
    // Entries are matched by position, in the order of SQLite's declaration. Version 3 announces
    // the shared memory and memory mapping entries too, so the wrapped file system must provide
    // them. All of them forward directly but xSync, which sleeps first.
    static constexpr sqlite3_io_methods Methodes = {
        3,
        [](sqlite3_file *f) { return R(f)->pMethods->xClose(R(f)); },
        [](sqlite3_file *f, void *b, int n, sqlite3_int64 o) { return R(f)->pMethods->xRead(R(f), b, n, o); },
        [](sqlite3_file *f, const void *b, int n, sqlite3_int64 o) {
            return R(f)->pMethods->xWrite(R(f), b, n, o);
        },
        [](sqlite3_file *f, sqlite3_int64 t) { return R(f)->pMethods->xTruncate(R(f), t); },
        [](sqlite3_file *f, int o) {
            // Paid for each sync and not for each commit: a commit that syncs its journal and then
            // the database waits twice. The calling thread sleeps with whatever file locks it
            // holds, which is what makes the other writers queue.
            std::this_thread::sleep_for(Attente);
            return R(f)->pMethods->xSync(R(f), o);
        },
        [](sqlite3_file *f, sqlite3_int64 *t) { return R(f)->pMethods->xFileSize(R(f), t); },
        [](sqlite3_file *f, int l) { return R(f)->pMethods->xLock(R(f), l); },
        [](sqlite3_file *f, int l) { return R(f)->pMethods->xUnlock(R(f), l); },
        [](sqlite3_file *f, int *r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); },
        [](sqlite3_file *f, int o, void *a) { return R(f)->pMethods->xFileControl(R(f), o, a); },
        [](sqlite3_file *f) { return R(f)->pMethods->xSectorSize(R(f)); },
        [](sqlite3_file *f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
        [](sqlite3_file *f, int p, int t, int e, void volatile **m) {
            return R(f)->pMethods->xShmMap(R(f), p, t, e, m);
        },
        [](sqlite3_file *f, int o, int n, int d) { return R(f)->pMethods->xShmLock(R(f), o, n, d); },
        [](sqlite3_file *f) { R(f)->pMethods->xShmBarrier(R(f)); },
        [](sqlite3_file *f, int d) { return R(f)->pMethods->xShmUnmap(R(f), d); },
        [](sqlite3_file *f, sqlite3_int64 o, int n, void **p) {
            return R(f)->pMethods->xFetch(R(f), o, n, p);
        },
        [](sqlite3_file *f, sqlite3_int64 o, void *p) { return R(f)->pMethods->xUnfetch(R(f), o, p); },
    };

    sqlite3_vfs FVfs{};
};

// Adds a common data set to the base fixture. Counts expected in the tests, such as 3 clients and
// 2 orders, come from `Remplir`, so changing its rows means changing those expectations.
class MoteurSQLiteTest : public BaseSQLite
{
protected:
    // Three clients and two orders of the first.
    std::unique_ptr<TTableTest> Remplir()
    {
        // ID and ACTIF are left unset on purpose below: the tests expect the keys 1, 2 and 3 in
        // insertion order and the structure's default for ACTIF.
        CreerTable(u"CLIENT"_s);
        CreerTable(u"COMMANDE"_s);
        auto ds = Ouvrir(u"CLIENT"_s);
        // Each row carries a trap: a quote in a name, the text "null" beside a real NULL, trailing
        // blanks, an empty name, and a note with a line break and SQL in it. A value pasted
        // unescaped into a statement, or a script split at semicolons, would show up here.
        const struct
        {
            QString Code, Nom;
            QVariant Note;
        } lignes[] = {
            {u"C1"_s, u"O'Brien"_s, u"null"_s},
            {u"C2"_s, u"Dupont  "_s, QVariant()},
            {u"C3"_s, QString(), u"a\r\nb ; DROP TABLE CLIENT; --"_s},
        };
        for (const auto &l : lignes) {
            ds->Append();
            ds->FieldByName(u"CODE"_s)->SetAsString(l.Code);
            ds->FieldByName(u"NOM"_s)->SetAsString(l.Nom);
            ds->FieldByName(u"NOTE"_s)->SetValue(l.Note);
            // A leap day, so a conversion that loses or shifts a day gives a visibly different or
            // invalid date.
            ds->FieldByName(u"NAISSANCE"_s)->SetAsDateTime(DateSerial::EncodeDate(1980, 2, 29));
            ds->FieldByName(u"SOLDE"_s)->SetAsFloat(-12.5);
            Poster(*ds);
        }
        auto cmd = Ouvrir(u"COMMANDE"_s);
        for (int n : {1, 2}) {
            cmd->Append();
            cmd->FieldByName(u"NUM"_s)->SetAsInteger(n);
            cmd->FieldByName(u"CODE_CLIENT"_s)->SetAsString(u"C1"_s);
            Poster(*cmd);
        }
        // The cursor is still on the last row added, C3. Tests that need another client call
        // `Locate` first.
        return ds;
    }
};

TEST_F(MoteurSQLiteTest, TableFromTheSchemaIsCreatedAndReadBackFromTheCatalogue)
{
    // False while the base has no table, then true once one has been created and not yet re-read.
    EXPECT_FALSE(base->RafraichirBaseDeDonnees());
    CreerTable(u"CLIENT"_s);
    EXPECT_TRUE(base->RafraichirBaseDeDonnees());
    // The exact text is compared because the structure is later rebuilt by reading it. `COLLATE
    // RTRIM` makes SQLite ignore trailing blanks when comparing, so 'Dupont' equals 'Dupont  '.
    EXPECT_EQ(
        Lire(u"select sql from sqlite_master where name = 'CLIENT'"_s).toString(),
        u"CREATE TABLE [CLIENT] (ID INTEGER,CODE VARCHAR(10) COLLATE RTRIM,NOM VARCHAR(30) COLLATE RTRIM,"
        "NOTE TEXT,ACTIF BIT,"
        "NAISSANCE DATETIME,SOLDE FLOAT, CONSTRAINT \"PK_CLIENT\" PRIMARY KEY (ID))"_s);
    // Index names are unique within an SQLite schema and not per table, hence the table's name in
    // front. The structure gives them back without it: CLIENT_IX_NOM is read as IX_NOM.
    EXPECT_EQ(Lire(u"select count(*) from sqlite_master where name in ('CLIENT_IX_CODE', 'CLIENT_IX_NOM')"_s),
              2);
    MessageContient([&] { CreerTable(u"CLIENT"_s); }, u"existe déjà"_s);

    // The structure now comes from the catalogue: the schema's rows are replaced.
    moteur->Rafraichir();
    EXPECT_FALSE(base->RafraichirBaseDeDonnees());
    EXPECT_TRUE(moteur->TablesModifiees().isEmpty());
    EXPECT_EQ(base->ObtenirChampAutoInc(u"CLIENT"_s), u"ID"_s);
    EXPECT_EQ(base->ObtenirIndexClePrimaire(u"CLIENT"_s), u"PK_CLIENT"_s);
    TLigneStructure nom;
    ASSERT_TRUE(base->Structure().TrouverChamp(u"CLIENT"_s, u"NOM"_s, nom));
    EXPECT_EQ(nom.Type, u"VARCHAR"_s);
    EXPECT_EQ(nom.Taille, u"30"_s);
    // The flag turns a missing index into a failure; the checks inside the loop would simply not
    // run. `Tri` has one mark per column, so NOM;ACTIF, both ascending, gives "C;C;".
    bool trouve = false;
    for (const TLigneIndex &ix : base->Structure().LignesIndex(u"CLIENT"_s)) {
        if (ix.Index == u"IX_NOM"_s) {
            trouve = true;
            EXPECT_EQ(ix.Prop, u"D"_s);
            EXPECT_EQ(ix.Champs, u"NOM;ACTIF"_s);
            EXPECT_EQ(ix.Tri, u"C;C;"_s);
        }
        if (ix.Index == u"IX_CODE"_s) {
            EXPECT_EQ(ix.Prop, u"U"_s);
        }
    }
    EXPECT_TRUE(trouve);
}

TEST_F(MoteurSQLiteTest, RecordsAreWrittenEditedAndReadBackWithTheirValues)
{
    // The dataset is still on C3, the third insertion, so its ID must be 3 although nothing
    // assigned it.
    auto ds = Remplir();
    // Keys come from the rows this connection inserted.
    EXPECT_EQ(ds->FieldByName(u"ID"_s)->AsInteger(), 3);
    // `typeof` separates the text 'null' from a real NULL, which a comparison of displayed values
    // could confuse: C1 must give "text" and C2 "null".
    EXPECT_EQ(Lire(u"select typeof(NOTE) from CLIENT where CODE = 'C1'"_s), u"text"_s);
    EXPECT_EQ(Lire(u"select NOTE from CLIENT where CODE = 'C1'"_s), u"null"_s);
    EXPECT_EQ(Lire(u"select typeof(NOTE) from CLIENT where CODE = 'C2'"_s), u"null"_s);
    EXPECT_EQ(Lire(u"select NOTE from CLIENT where CODE = 'C3'"_s), u"a\r\nb ; DROP TABLE CLIENT; --"_s);
    // NOM forbids the empty string: it is stored as NULL.
    EXPECT_EQ(Lire(u"select typeof(NOM) from CLIENT where CODE = 'C3'"_s), u"null"_s);

    // Edit the second client, delete the first.
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"C2"_s));
    ds->Edit();
    ds->FieldByName(u"NOM"_s)->SetAsString(u"Durand"_s);
    ds->FieldByName(u"ACTIF"_s)->SetAsBoolean(false);
    Poster(*ds);
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"C1"_s));
    // The deletion in the base is asked for while C1 is still the dataset's current record;
    // `Delete` then takes the record out of the dataset.
    moteur->Supprimer(ds.get());
    ds->Delete();

    // A second dataset reads the file again, so values kept in memory by `ds` cannot hide a write
    // that went wrong.
    auto relu = Ouvrir(u"CLIENT"_s);
    ASSERT_EQ(relu->RecordCount(), 2);
    ASSERT_TRUE(relu->Locate(u"CODE"_s, u"C2"_s));
    EXPECT_EQ(relu->FieldByName(u"NOM"_s)->AsString(), u"Durand"_s);
    EXPECT_FALSE(relu->FieldByName(u"ACTIF"_s)->AsBoolean());
    EXPECT_EQ(relu->FieldByName(u"NAISSANCE"_s)->AsDateTime(), DateSerial::EncodeDate(1980, 2, 29));
    EXPECT_DOUBLE_EQ(relu->FieldByName(u"SOLDE"_s)->AsFloat(), -12.5);
    EXPECT_TRUE(relu->FieldByName(u"NOTE"_s)->IsNull());
    ASSERT_TRUE(relu->Locate(u"CODE"_s, u"C3"_s));
    EXPECT_TRUE(relu->FieldByName(u"ACTIF"_s)->AsBoolean()); // the structure's default VRAI
    // Deleting C1 does not renumber the others.
    EXPECT_EQ(relu->FieldByName(u"ID"_s)->AsInteger(), 3);
}

TEST_F(MoteurSQLiteTest, KeyChangeCascadesAndAFailingRuleLeavesTheBaseAsItWas)
{
    // The rule is reached through `r` after `std::move` has emptied `regle`; the pointer is good
    // for as long as the rules keep the object.
    auto ds = Remplir();
    TIntegritesBase *regles = TIntegritesBase::Creer(base.get());
    auto regle = std::make_unique<TRegleCommandes>(*moteur);
    TRegleCommandes *r = regle.get();
    regles->Ajouter(u"CLIENT"_s, std::move(regle));
    // The table's own key is ID. Declaring CODE as the dataset's key is what makes a change of
    // CODE a key change, handled by the rule registered for that field.
    ds->SetChampsClePrimaire(u"CODE"_s);

    // A failure in the middle of the block: nothing of it stays, and the block is closed.
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"C1"_s));
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"X1"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"Autre"_s);
    r->EchouerApres = true;
    // The rule throws after CLIENT has been updated and before COMMANDE. The two counts below
    // would then be 0 and 2 if the first statement had stayed.
    MessageContient([&] { Poster(*ds); }, u"règle en échec"_s);
    // The failed post leaves the record in edit state; cancelling brings back C1 in the dataset,
    // which the second attempt starts from.
    ds->Cancel();
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    EXPECT_EQ(Lire(u"select count(*) from CLIENT where CODE = 'C1' and NOM = 'O''Brien'"_s), 1);
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE where CODE_CLIENT = 'C1'"_s), 2);

    // The same change goes through: the key follows into the orders and the other field is kept.
    r->EchouerApres = false;
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"X1"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"Autre"_s);
    Poster(*ds);
    EXPECT_EQ(Lire(u"select NOM from CLIENT where CODE = 'X1'"_s), u"Autre"_s);
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE where CODE_CLIENT = 'X1'"_s), 2);

    // Deletion through the rule, inside a block the caller opened and then undoes.
    base->DebutBlocTransactionnel(false);
    // Inside the caller's block the cascade must not commit by itself, otherwise the undo two
    // lines below would bring nothing back.
    base->SuppressionCascade(ds.get());
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 0);
    base->AnnulerBlocTransactionnel();
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 2);
    // The same dataset is used again: undoing the block restored the rows, and the cursor still
    // designates X1. With no block opened by the caller, this deletion stays.
    base->SuppressionCascade(ds.get());
    EXPECT_EQ(Lire(u"select count(*) from CLIENT where CODE = 'X1'"_s), 0);
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 0);

    // A changed key without its old value is refused before anything is sent.
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"C2"_s));
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"Y2"_s);
    // Drops the record of the old key values that the edit collected. Without "C2" the engine
    // could not tell which row to move, so it has to refuse and not guess.
    ds->ListeChampsClePrimaireModifies.clear();
    MessageContient([&] { Poster(*ds); }, u"Valeur de la clé primaire introuvable !"_s);
}

// A second rule over the same table's key: it follows the key change too, not only the first.
class TRegleTemoin : public TTableIntegriteBase
{
public:
    QString IndexTable() const override { return u"CODE"_s; }
    void Modifier(const QString &Ancienne, const QString &Nouvelle, TTableIntegriteBase *) override
    {
        // Notes the call as "old>new", so C1 becoming X1 is kept as "C1>X1". It writes nothing to
        // the base, which leaves the effects on the tables to the other rule.
        Appels << Ancienne + u'>' + Nouvelle;
    }
    void Supprimer(const QStringList &Cles, TTableIntegriteBase *) override { Appels << Cles.join(u','); }
    QStringList Appels;
};

TEST_F(MoteurSQLiteTest, EveryRuleOfATableFollowsItsKeyChange)
{
    auto ds = Remplir();
    TIntegritesBase *regles = TIntegritesBase::Creer(base.get());
    // The writing rule goes first and the witness second, so an engine that stopped after the
    // first rule would leave `Appels` empty.
    regles->Ajouter(u"CLIENT"_s, std::make_unique<TRegleCommandes>(*moteur));
    auto temoin = std::make_unique<TRegleTemoin>();
    TRegleTemoin *t = temoin.get();
    regles->Ajouter(u"CLIENT"_s, std::move(temoin));
    ds->SetChampsClePrimaire(u"CODE"_s);
    ASSERT_TRUE(ds->Locate(u"CODE"_s, u"C1"_s));
    ds->Edit();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"X1"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"Autre"_s);
    Poster(*ds);
    // Comparing the whole list also catches a witness called twice.
    EXPECT_EQ(t->Appels, QStringList{u"C1>X1"_s});
    EXPECT_EQ(Lire(u"select NOM from CLIENT where CODE = 'X1'"_s), u"Autre"_s);
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE where CODE_CLIENT = 'X1'"_s), 2);
}

// The key change through the rule, failed at each statement, its commit, and with the file's link cut
// before each statement: the client and its orders move together or not at all.
TEST_F(MoteurSQLiteTest, KeyChangeCascadeIsWholeOrAbsentWhateverStepFails)
{
    auto ds = Remplir();
    TIntegritesBase *regles = TIntegritesBase::Creer(base.get());
    regles->Ajouter(u"CLIENT"_s, std::make_unique<TRegleCommandes>(*moteur));
    ds->SetChampsClePrimaire(u"CODE"_s);
    ConduitePannes::TRoute route;
    // Puts the data back in its starting state, whether or not the last attempt succeeded. The
    // client is found by ID, as its CODE may be C1 or X1 by then; the orders need no condition
    // because both belong to that client. The dataset is reopened last, or it would go on showing
    // the previous attempt's values.
    route.Preparer = [&] {
        if (ds->State() != dsBrowse)
            ds->Cancel();
        moteur->Connexion().ExecuterScript(u"UPDATE CLIENT SET CODE = 'C1', NOM = 'O''Brien' WHERE ID = 1; "
                                           "UPDATE COMMANDE SET CODE_CLIENT = 'C1'"_s);
        ds->Close();
        moteur->OuvrirTable(ds.get());
    };
    // One attempt at the operation. False means that C1 was not found and so nothing was tried.
    // The edit changes NOM as well as the key, so the fields outside the rule have to follow the
    // same all-or-nothing outcome.
    route.Rouler = [&] {
        if (ds->State() != dsBrowse)
            ds->Cancel();
        if (!ds->Locate(u"CODE"_s, u"C1"_s))
            return false;
        ds->Edit();
        ds->FieldByName(u"CODE"_s)->SetAsString(u"X1"_s);
        ds->FieldByName(u"NOM"_s)->SetAsString(u"Autre"_s);
        Poster(*ds);
        return true;
    };
    // Given the file's path and not the engine's connection, together with the two tables the
    // cascade touches.
    route.Empreintes = [&] { return ConduitePannes::EmpreintesSQLite(chemin, {u"CLIENT"_s, u"COMMANDE"_s}); };
    // Looks at both the engine's own block flag and SQLite's state, since one could be cleared
    // while the other remains. An empty list means that nothing was left open.
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes;
        if (moteur->BlocTransactionnelActif())
            ouvertes << u"bloc du moteur"_s;
        if (moteur->Connexion().TransactionEnCours())
            ouvertes << u"transaction SQLite"_s;
        return ouvertes;
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 4);
    // One commit covers the rule's two updates and the change of NOM. With two commits, a failure
    // between them would leave half of the change in the file.
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

TEST_F(MoteurSQLiteTest, DatesAreReadFromSQLitesTextAndBadOnesNamed)
{
    CreerTable(u"PARAM"_s);
    // `Sql` is a literal placed as it is in the statement, so the quoted cases are stored as text
    // and the last one as the number 0. Dates are counted in days with the time as a fraction:
    // 09:05:00 is 545 minutes of 1440, about 0.378.
    const struct
    {
        QString Sql;
        TDateTime Attendu;
    } cas[] = {
        {u"'2024-03-05 10:30:15'"_s,
         DateSerial::EncodeDate(2024, 3, 5) + DateSerial::EncodeTime(10, 30, 15, 0)},
        {u"'2024-03-05'"_s, DateSerial::EncodeDate(2024, 3, 5)},
        {u"' 2024-03-05 '"_s, DateSerial::EncodeDate(2024, 3, 5)},
        {u"'09:05:00'"_s, DateSerial::EncodeTime(9, 5, 0, 0)},
        {u"0"_s, 0},
    };
    int n = 0;
    for (const auto &c : cas)
        moteur->Connexion().ExecuterScript(
            u"INSERT INTO PARAM (CLE, QUAND) VALUES ('%1', %2)"_s.arg(++n).arg(c.Sql));
    auto ds = Ouvrir(u"PARAM"_s);
    // Restarted so that the keys 1 to 5 match the cases again in the same order.
    n = 0;
    for (const auto &c : cas) {
        ASSERT_TRUE(ds->Locate(u"CLE"_s, QString::number(++n)));
        EXPECT_DOUBLE_EQ(ds->FieldByName(u"QUAND"_s)->AsDateTime(), c.Attendu) << c.Sql.toStdString();
    }
    // SQLite stores the 30th of February without complaint, as its column types do not check
    // dates. The error therefore comes when the table is read, and it must name the field.
    moteur->Connexion().ExecuterScript(u"INSERT INTO PARAM (CLE, QUAND) VALUES ('x', '2024-02-30')"_s);
    MessageContient([&] { Ouvrir(u"PARAM"_s); }, u"Erreur de conversion pour le champ \"QUAND\""_s);
}

// Each stored type read into each field type a query creates, as the field keeps it: blanks trimmed
// from strings (not from memos, nor when the dataset keeps them), dates from text and numbers,
// integers in their field's range, non-ASCII text decoded.
TEST_F(MoteurSQLiteTest, StoredValuesLoadAsTheirFieldsKeepThem)
{
    // Supplies the table name for a dataset that has no structure entry; its fields come from the
    // query.
    class TRequeteV : public TQELDataSet
    {
    public:
        QString NomTable(bool) override { return u"V"_s; }
    };
    // The values sit at the edges: -32768 and 32767 bound a 16-bit integer, and 9007199254740993
    // is 2^53 + 1, which a double would round to ...992. A BIT of 2 must read as true, and a DATE
    // column may hold a time.
    moteur->Connexion().ExecuterScript(
        u"CREATE TABLE V (N INTEGER, C VARCHAR(10), M TEXT, S SMALLINT, B BIT, F FLOAT, D DATE, "
        "H DATETIME, L BIGINT); "
        "INSERT INTO V VALUES (1, 'ab  ', 'ab  ', -32768, 2, 3, '2024-03-05 10:30:00', ' 2024-03-05 ', "
        "9007199254740993); "
        "INSERT INTO V VALUES (2, 'Éé ', NULL, 32767, 0, 2.5, NULL, '10:30', -1); "
        "INSERT INTO V VALUES (3, ' ', '', NULL, NULL, NULL, 45000, 45000.5, NULL)"_s);
    // The blanks option is set before the query, because that call is the one that loads the rows.
    const auto charger = [&](bool garderBlancs) {
        auto ds = std::make_unique<TRequeteV>();
        ds->SetDataBase(base.get());
        ds->SetIgnorerTrimRight(garderBlancs);
        moteur->ExecuterSQL(ds.get(), u"SELECT * FROM V ORDER BY N"_s, true, false, false, false);
        return ds;
    };
    auto ds = charger(false);
    ASSERT_EQ(ds->RecordCount(), 3);
    // Captures `ds` by reference, so it reads the new dataset after the reassignment further down.
    const auto valeur = [&](const char *champ) {
        return ds->FieldByName(QString::fromLatin1(champ))->Value();
    };
    ds->First();
    EXPECT_EQ(valeur("C"), QVariant(u"ab"_s));
    EXPECT_EQ(valeur("M"), QVariant(u"ab  "_s));
    EXPECT_EQ(valeur("S"), QVariant(-32768));
    EXPECT_EQ(valeur("B"), QVariant(true));
    EXPECT_EQ(valeur("F"), QVariant(3.0));
    EXPECT_DOUBLE_EQ(valeur("D").toDouble(),
                     DateSerial::EncodeDate(2024, 3, 5) + DateSerial::EncodeTime(10, 30, 0, 0));
    EXPECT_DOUBLE_EQ(valeur("H").toDouble(), DateSerial::EncodeDate(2024, 3, 5));
    EXPECT_EQ(valeur("L"), QVariant(qlonglong(9007199254740993)));
    ds->Next();
    EXPECT_EQ(valeur("C"), QVariant(u"Éé"_s));
    EXPECT_FALSE(valeur("M").isValid());
    EXPECT_EQ(valeur("S"), QVariant(32767));
    EXPECT_EQ(valeur("B"), QVariant(false));
    EXPECT_EQ(valeur("F"), QVariant(2.5));
    EXPECT_FALSE(valeur("D").isValid());
    EXPECT_DOUBLE_EQ(valeur("H").toDouble(), DateSerial::EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(valeur("L"), QVariant(qlonglong(-1)));
    ds->Next();
    // A lone blank stays a blank, whereas 'ab  ' loses its two. The empty memo on the next line
    // must likewise stay an empty string, distinct from the NULL of row 2.
    EXPECT_EQ(valeur("C"), QVariant(u" "_s));
    EXPECT_EQ(valeur("M"), QVariant(QString(u""_s)));
    EXPECT_FALSE(valeur("S").isValid());
    EXPECT_DOUBLE_EQ(valeur("D").toDouble(), 45000);
    // Numbers are taken as day counts: 45000.5 is noon of day 45000.
    EXPECT_DOUBLE_EQ(valeur("H").toDouble(), 45000.5);

    ds = charger(true);
    ds->First();
    EXPECT_EQ(valeur("C"), QVariant(u"ab  "_s));

    // One more than the largest 16-bit value. The load has to fail and name the field, where a
    // narrowing cast would have given -32768.
    moteur->Connexion().ExecuterScript(u"INSERT INTO V (N, S) VALUES (4, 32768)"_s);
    MessageContient([&] { charger(false); }, u"Erreur de conversion pour le champ \"S\""_s);
}

// Texts of every kind a reader meets load as written, past the rows where the reader still looks
// texts up: codes that never repeat (kept as their bytes once judged), towns that do, texts past
// Latin-1 and long ones; an index sorts them all together.
TEST_F(MoteurSQLiteTest, TextsOfEveryKindLoadAsWritten)
{
    class TRequeteT : public TQELDataSet
    {
    public:
        QString NomTable(bool) override { return u"T"_s; }
    };
    constexpr int Lignes = 6000;
    // Produces both the inserted and the expected text, so no list has to be kept. Row 205, for
    // instance, gives "C205", "Ville 2", a name with the euro sign because 205 is odd, and a note
    // of 70 + 5 = 75 letters 'x' (205 % 26 = 23).
    const auto attendu = [](int i, int colonne) {
        switch (colonne) {
        case 0:
            return u"C%1"_s.arg(i);
        case 1:
            return u"Ville %1"_s.arg(i % 7);
        case 2:
            return i % 2 ? u"Prénom %1 €"_s.arg(i) : u"Prénom %1"_s.arg(i);
        default:
            return QString(70 + i % 200, QChar(u'a' + i % 26));
        }
    };
    moteur->Connexion().ExecuterScript(
        u"CREATE TABLE T (N INTEGER, CODE VARCHAR(10), VILLE VARCHAR(20), PRENOM VARCHAR(30), NOTE TEXT)"_s);
    {
        // One transaction for the 6000 inserts; otherwise each would be a commit with its own disk
        // syncs. The inner scope also ends the statement and the transaction object before the
        // table is read.
        TSQLiteTransaction tr(moteur->Connexion());
        TSQLiteRequete ins(moteur->Connexion(), u"INSERT INTO T VALUES (?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < Lignes; ++i) {
            // SQLite refuses new bindings on a statement that has been run and not reset.
            ins.Reinitialiser();
            // Parameters count from 1. N takes the first, so text column `c` goes to `c + 2`.
            ins.Lier(1, i);
            for (int c = 0; c < 4; ++c)
                ins.Lier(c + 2, attendu(i, c));
            ins.Executer();
        }
        tr.Valider();
    }
    TRequeteT ds;
    ds.SetDataBase(base.get());
    moteur->ExecuterSQL(&ds, u"SELECT * FROM T ORDER BY N"_s, true, false, false, false);
    ASSERT_EQ(ds.RecordCount(), Lignes);
    const QStringList champs = {u"CODE"_s, u"VILLE"_s, u"PRENOM"_s, u"NOTE"_s};
    int i = 0;
    // `i` follows the rows because the query sorts by N. The assertion is fatal, so one faulty
    // reading does not print thousands of failures.
    for (ds.First(); !ds.Eof(); ds.Next(), ++i)
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(ds.FieldByName(champs[c])->AsString(), attendu(i, c)) << i << " " << c;
    ds.SetIndexFieldNames(u"PRENOM"_s);
    QStringList lus, tries;
    for (ds.First(); !ds.Eof(); ds.Next())
        lus << ds.FieldByName(u"PRENOM"_s)->AsString();
    for (int j = 0; j < Lignes; ++j)
        tries << attendu(j, 2);
    // QString's default order compares code units: "Prénom 10" comes before "Prénom 2". The names
    // all differ, so there are no ties, and the dataset's index must give exactly this sequence
    // with Latin-1 and wider texts mixed.
    std::sort(tries.begin(), tries.end());
    EXPECT_EQ(lus, tries);
}

// What the engine writes, it reads back as it was: a time of day alone stays without a date.
TEST_F(MoteurSQLiteTest, DatesWrittenByTheEngineComeBackAsTheyWere)
{
    CreerTable(u"PARAM"_s);
    const TDateTime heure = DateSerial::EncodeTime(9, 5, 30, 0);
    const TDateTime jour = DateSerial::EncodeDate(2024, 3, 5);
    // `Stocke` is the text expected in the file. A day without a time is written with midnight,
    // but a time alone without any date. The 1899-12-31 case guards the limit: in Delphi's day
    // count it is day 1, right after the zero a time alone has, and it must keep its date.
    const struct
    {
        TDateTime Valeur;
        QString Stocke;
    } cas[] = {
        {jour + heure, u"2024-03-05 09:05:30"_s},
        {jour, u"2024-03-05 00:00:00"_s},
        {heure, u"09:05:30"_s},
        {DateSerial::EncodeDate(1899, 12, 31) + heure, u"1899-12-31 09:05:30"_s},
    };
    auto ds = Ouvrir(u"PARAM"_s);
    int n = 0;
    for (const auto &c : cas) {
        ds->Append();
        ds->FieldByName(u"CLE"_s)->SetAsString(QString::number(++n));
        ds->FieldByName(u"QUAND"_s)->SetAsDateTime(c.Valeur);
        Poster(*ds);
    }
    // An update writes the same forms, and Jet's TIMESERIAL is a time alone too.
    ASSERT_TRUE(ds->Locate(u"CLE"_s, u"2"_s));
    // Turns case 2 from a day into a time alone, which is why the loop below makes an exception
    // for `n == 2`.
    ds->Edit();
    ds->FieldByName(u"QUAND"_s)->SetAsDateTime(heure);
    Poster(*ds);
    moteur->ExecuterSQL(nullptr, u"INSERT INTO PARAM (CLE, QUAND) VALUES ('ts', TIMESERIAL(9,5,30))"_s, false,
                        true, false, false);

    auto relu = Ouvrir(u"PARAM"_s);
    n = 0;
    for (const auto &c : cas) {
        const QString cle = QString::number(++n);
        const TDateTime attendu = n == 2 ? heure : c.Valeur;
        // The stored text is checked as well as the value read back; a writer and a reader wrong
        // in the same way would pass the second check alone.
        EXPECT_EQ(Lire(u"select QUAND from PARAM where CLE = '%1'"_s.arg(cle)).toString(),
                  n == 2 ? u"09:05:30"_s : c.Stocke);
        ASSERT_TRUE(relu->Locate(u"CLE"_s, cle));
        EXPECT_DOUBLE_EQ(relu->FieldByName(u"QUAND"_s)->AsDateTime(), attendu) << c.Stocke.toStdString();
    }
    ASSERT_TRUE(relu->Locate(u"CLE"_s, u"ts"_s));
    EXPECT_DOUBLE_EQ(relu->FieldByName(u"QUAND"_s)->AsDateTime(), heure);
}

TEST_F(MoteurSQLiteTest, TransactionBlocksAreTransactions)
{
    auto ds = Remplir();
    base->DebutBlocTransactionnel(false);
    // The refused second opening must leave the first block usable: the emptying and the undo that
    // follow still belong to it.
    MessageContient([&] { base->DebutBlocTransactionnel(false); }, u"Bloc transactionnel est déjà actif !"_s);
    moteur->ViderTable(u"COMMANDE"_s);
    base->AnnulerBlocTransactionnel();
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 2);
    base->DebutBlocTransactionnel(false);
    moteur->ViderTable(u"COMMANDE"_s);
    base->FinBlocTransactionnel();
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 0);

    // A connection closed after each statement stays open inside a block, or the block would be lost.
    moteur->SetConserverConnexion(false);
    base->DebutBlocTransactionnel(false);
    // Two deletions are needed here: had the first closed the connection, its work would be lost
    // or kept outside the block, and the count of 3 after the undo would be wrong or the undo
    // would fail.
    moteur->ExecuterSQL(nullptr, u"DELETE FROM CLIENT WHERE CODE = 'C1'"_s, false, false, false, false);
    moteur->ExecuterSQL(nullptr, u"DELETE FROM CLIENT WHERE CODE = 'C2'"_s, false, false, false, false);
    base->AnnulerBlocTransactionnel();
    EXPECT_EQ(Lire(u"select count(*) from CLIENT"_s), 3);
    // Outside a block the same call stands on its own, so the deletion remains.
    moteur->ExecuterSQL(nullptr, u"DELETE FROM CLIENT WHERE CODE = 'C3'"_s, false, false, false, false);
    EXPECT_EQ(Lire(u"select count(*) from CLIENT"_s), 2);
}

TEST_F(MoteurSQLiteTest, AFailureInsideABlockFailsTheBlock)
{
    auto ds = Remplir();
    // The caller catches the failing statement and goes on: nothing of the block is kept.
    const std::function<void()> echecs[] = {
        [&] { moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s); },
        [&] {
            moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (2)"_s, false, false, false,
                                false);
        },
        [&] { moteur->ViderTable(u"ABSENTE"_s); },
    };
    for (const auto &echec : echecs) {
        base->DebutBlocTransactionnel(false);
        // A valid row written before the failure. It must vanish with the block, and it can be
        // inserted again at the next turn precisely because it was undone.
        moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (10)"_s, false, false, false, false);
        EXPECT_ANY_THROW(echec());
        EXPECT_TRUE(moteur->BlocTransactionnelEchoue());
        // This insert would succeed in a sound block; it is refused because the block has already
        // failed, so later work cannot be kept without the earlier part.
        EXPECT_THROW(moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (11)"_s, false, false,
                                         false, false),
                     TQELDALException);
        EXPECT_THROW(moteur->EnvoyerRequete(u"DELETE FROM CLIENT"_s), TQELDALException);
        // Ending a failed block throws instead of committing, and still closes it. A caller that
        // swallowed the first error thus learns of the loss here.
        EXPECT_THROW(base->FinBlocTransactionnel(), TQELDALException);
        EXPECT_FALSE(moteur->BlocTransactionnelActif());
        EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 2);
        EXPECT_EQ(Lire(u"select count(*) from CLIENT"_s), 3);
    }
    // The next block works.
    base->DebutBlocTransactionnel(false);
    // Shows that the failure mark does not survive the block: the two orders of `Remplir` plus
    // this one make 3.
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (12)"_s);
    base->FinBlocTransactionnel();
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 3);
}

TEST_F(MoteurSQLiteTest, ALockedFileIsWaitedForWithinTheEngineTimeOut)
{
    Remplir();
    // The delays are in milliseconds: 10 seconds at first, then 30 once the engine's time-out is
    // `tmNormal`.
    EXPECT_EQ(moteur->Connexion().DelaiVerrou(), 10000);
    moteur->SetTimeOut(tmNormal);
    EXPECT_EQ(moteur->Connexion().DelaiVerrou(), 30000);

    // Another connection holds the file: a short wait ends with a clear error, a long enough one
    // gets through once the lock goes.
    TSQLiteConnexion autre;
    autre.Ouvrir(chemin, {}, false);
    // EXCLUSIVE takes the lock at once, where a plain BEGIN would wait for the first access to the
    // tables.
    autre.ExecuterScript(u"BEGIN EXCLUSIVE"_s);
    moteur->Connexion().SetDelaiVerrou(200);
    QElapsedTimer chrono;
    chrono.start();
    try {
        moteur->EnvoyerRequete(u"DELETE FROM COMMANDE"_s);
        FAIL() << "the lock did not stop the statement";
    } catch (const ESQLiteError &e) {
        EXPECT_TRUE(e.Message().contains(u"verrouillée par un autre accès plus de 200 ms"_s))
            << e.Message().toStdString();
    }
    // The lower bound proves that the engine waited and did not fail at the first refusal. It is
    // set under the 200 ms asked for, to leave room for timer inaccuracy.
    EXPECT_GE(chrono.elapsed(), 150);
    moteur->Connexion().SetDelaiVerrou(5000);
    // The lock goes after 300 ms, well within the 5000 ms now allowed. Until `join`, `autre` is
    // used by this thread alone, while the main one is held in its own statement.
    std::thread liberation([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        autre.ExecuterScript(u"COMMIT"_s);
    });
    moteur->EnvoyerRequete(u"DELETE FROM COMMANDE"_s);
    // Must come before `autre` and the thread object go out of scope: destroying a thread that can
    // still be joined ends the program.
    liberation.join();
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s), 0);
}

// Eight writers of one file, each with its own engine, insert rows one statement at a time on a disk
// whose syncs take 5 ms: each waits for the file while the others commit, and every one gets through.
TEST_F(MoteurSQLiteTest, WritersOfOneFileOnASlowDiskAllGetThrough)
{
    CreerTable(u"COMMANDE"_s);
    constexpr int Ecrivains = 8;
    constexpr int Lignes = 50;
    // Sized before the threads start: each writes to its own slot and the vector does not move, so
    // no lock is needed.
    std::vector<QString> erreurs(Ecrivains);
    {
        // Created before the writers open their connections and destroyed after they are joined,
        // so that it is the default for all of them and no longer in use when it goes. At one sync
        // per commit, the 400 commits already take 2 seconds, as long as the delay given to a
        // single wait.
        const TDisqueLent disque(std::chrono::milliseconds(5));
        std::vector<std::thread> fils;
        for (int e = 0; e < Ecrivains; ++e)
            fils.emplace_back([&, e] {
                try {
                    // Declared before `base`, so it is destroyed after the base that points to it.
                    // Each thread has its own pair; just the file is shared.
                    TMoteurTest ecrivain;
                    TQELDataBase base;
                    base.SetRepertoireStructure(TestSupport::DataFile(u"dal"_s));
                    base.SetNomFichierStruct(u"DB_CLIENTS.STRUCT"_s);
                    base.SetDatabaseName(chemin);
                    ecrivain.SetSource(chemin);
                    base.SetMoteur(&ecrivain);
                    base.Open();
                    // Two seconds without any commit on the file would mean a lock that stays.
                    ecrivain.Connexion().SetDelaiVerrou(2000);
                    // The numbers do not collide: writer 0 inserts 0 to 49, writer 1 inserts 1000
                    // to 1049, up to 7049 for writer 7. Each request is a commit of its own, so
                    // the writers compete for the file at every row.
                    for (int i = 0; i < Lignes; ++i)
                        ecrivain.EnvoyerRequete(
                            u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(e * 1000 + i));
                } catch (const Exception &x) {
                    // An exception leaving the thread's function would end the program, so the
                    // message is kept and reported once the threads are joined.
                    erreurs[e] = x.Message();
                }
            });
        for (std::thread &f : fils)
            f.join();
    }
    for (int e = 0; e < Ecrivains; ++e)
        EXPECT_TRUE(erreurs[e].isEmpty()) << e << ": " << erreurs[e].toStdString();
    // 8 x 50 = 400 rows: a row lost without an error would show here and not in the messages
    // above.
    EXPECT_EQ(Lire(u"select count(*) from COMMANDE"_s).toInt(), Ecrivains * Lignes);
}

TEST_F(MoteurSQLiteTest, JetPrimaryKeyIndexRebuildsAnEmptyTable)
{
    // SQLite cannot add a primary key to an existing table, so the Jet form WITH PRIMARY has to be
    // carried out by rebuilding the table with the constraint in its text.
    moteur->ExecuterSQL(nullptr, u"CREATE TABLE T (A INTEGER, B TEXT(20))"_s, false, true, false, false);
    moteur->ExecuterSQL(nullptr, u"CREATE INDEX IX_B ON T (B DESC)"_s, false, false, false, false);
    EXPECT_EQ(Lire(u"select count(*) from sqlite_master where name = 'T_IX_B'"_s), 1);
    moteur->ExecuterSQL(nullptr, u"CREATE INDEX PK ON T (A) WITH PRIMARY"_s, false, false, false, false);
    EXPECT_TRUE(Lire(u"select sql from sqlite_master where name = 'T'"_s)
                    .toString()
                    .endsWith(u", CONSTRAINT \"PK\" PRIMARY KEY(A))"_s));
    // SQLite drops a table's indexes along with the table, so finding IX_B again means that the
    // rebuild created it anew.
    EXPECT_EQ(Lire(u"select count(*) from sqlite_master where name = 'T_IX_B'"_s), 1);
    MessageContient(
        [&] {
            moteur->ExecuterSQL(nullptr, u"CREATE INDEX PK2 ON T (B) WITH PRIMARY"_s, false, false, false,
                                false);
        },
        u"Impossible de créer l'index primaire"_s);
    moteur->Connexion().Executer(u"INSERT INTO T VALUES (1, 'x')"_s);
    moteur->ExecuterSQL(nullptr, u"CREATE TABLE U (A INTEGER)"_s, false, false, false, false);
    // One row is enough for the refusal: the key is accepted only on an empty table, so the
    // rebuild has no rows to carry over.
    moteur->Connexion().Executer(u"INSERT INTO U VALUES (1)"_s);
    MessageContient(
        [&] {
            moteur->ExecuterSQL(nullptr, u"CREATE INDEX PK ON U (A) WITH PRIMARY"_s, false, false, false,
                                false);
        },
        u"Impossible de créer la clé primaire sur une table non vide"_s);

    // The re-read gives the descending index and the named key.
    moteur->Rafraichir();
    // Flags gathered over all the rows, so the test does not depend on the order in which the
    // indexes are listed.
    bool desc = false, cle = false;
    for (const TLigneIndex &ix : base->Structure().LignesIndex(u"T"_s)) {
        desc = desc || (ix.Index == u"IX_B"_s && ix.Tri == u"D;"_s && ix.Prop == u"D"_s);
        cle = cle || (ix.Index == u"PK"_s && ix.Prop == u"P"_s && ix.Champs == u"A"_s);
    }
    EXPECT_TRUE(desc);
    EXPECT_TRUE(cle);
}

TEST_F(MoteurSQLiteTest, CatalogueRowsGiveTheStructuresIndexes)
{
    // Catalogue rows and the index rows expected from them. "IX|U|C;D;|A;B" reads: T_IX without
    // its table prefix, unique, A ascending and B descending. An index without that prefix gets an
    // empty name, as does an unnamed key. The automatic index, which has no SQL text, and the
    // AUTOINCREMENT key give no row.
    struct TCas
    {
        QString Type, Nom, Sql, Attendu; // Attendu: "name|prop|tri|fields" per row, ", " between rows
    } cas[] = {
        {u"index"_s, u"T_IX"_s, u"CREATE UNIQUE INDEX T_IX ON T (A, B DESC)"_s, u"IX|U|C;D;|A;B"_s},
        {u"index"_s, u"AUTRE"_s, u"CREATE INDEX AUTRE ON T (\"A\")"_s, u"|D|C;|A"_s},
        {u"index"_s, u"sqlite_autoindex_T_1"_s, QString(), QString()},
        {u"table"_s, u"T"_s, u"CREATE TABLE T (A INTEGER, B TEXT, CONSTRAINT \"PK\" PRIMARY KEY (A, B))"_s,
         u"PK|P|C;C;|A;B"_s},
        {u"table"_s, u"T"_s, u"CREATE TABLE T (A INTEGER PRIMARY KEY, B TEXT)"_s, u"|P|C;|A"_s},
        {u"table"_s, u"T"_s, u"CREATE TABLE T (A INTEGER CONSTRAINT \"K\" PRIMARY KEY, B TEXT)"_s,
         u"K|P|C;|A"_s},
        {u"table"_s, u"T"_s, u"CREATE TABLE T (A INTEGER PRIMARY KEY AUTOINCREMENT, B TEXT)"_s, QString()},
    };
    for (const TCas &c : cas) {
        QStringList lu;
        // Called on the class with text alone, so these forms are tested without creating the
        // tables. When nothing is returned the join is empty, which is what the cases without a
        // row expect.
        for (const auto &l : TQELMoteurSQLite::LireIndexCatalogue(c.Type, c.Nom, u"T"_s, c.Sql))
            lu << QStringList{l.Nom, l.Prop, l.Tri, l.Champs}.join(u'|');
        EXPECT_EQ(lu.join(u", "_s), c.Attendu) << c.Sql.toStdString();
    }
}

TEST_F(MoteurSQLiteTest, LookupsByKeyAndPartialLoading)
{
    auto ds = Remplir();
    auto un = Table(u"CLIENT"_s);
    // One row of the three must be loaded.
    moteur->RenseignerTableDetail(un.get(), u"CODE"_s, u"C2"_s);
    ASSERT_EQ(un->RecordCount(), 1);
    EXPECT_EQ(un->FieldByName(u"NOM"_s)->AsString(), u"Dupont"_s); // trailing blanks dropped

    auto charge = Table(u"CLIENT"_s);
    EXPECT_TRUE(moteur->ChargerEnregistrement(charge.get(), u"CODE"_s, {u"C1"_s}));
    EXPECT_EQ(charge->FieldByName(u"NOM"_s)->AsString(), u"O'Brien"_s);
    // The quote belongs to the value. Pasted into the SQL text, this condition would be true for
    // every client; treated as data, it matches none and the call returns false.
    EXPECT_FALSE(moteur->ChargerEnregistrement(charge.get(), u"CODE"_s, {u"' OR 1=1 --"_s}));
    // The three clients are all active by default, so this key designates three rows where a
    // single one is required.
    MessageContient([&] { moteur->ChargerEnregistrement(charge.get(), u"ACTIF"_s, {true}); },
                    u"La requête a renvoyé plus qu'un enregistrement !"_s);

    std::unique_ptr<TDataSet> reference(moteur->ObtenirDataSetReference(ds.get(), u"CODE;ACTIF"_s));
    auto partiel = Table(u"CLIENT"_s);
    // A key joins the values of CODE and ACTIF with the separator "£¤". The case of "vrai" does
    // not matter, so C1 and C3 are both found.
    moteur->RecupererEnregistrements(partiel.get(), reference.get(), u"CODE;ACTIF"_s,
                                     {u"C1£¤vrai"_s, u"C3£¤VRAI"_s, u"C2£¤FAUX"_s});
    EXPECT_EQ(reference->RecordCount(), 2); // C2 is active: its key does not match
    reference->First();
    // The column's position is looked up in each dataset separately, as the two need not list
    // their fields in the same order.
    const int no = reference->FieldByName(u"NOM"_s)->Index();
    EXPECT_EQ(moteur->ObtenirValeurChamp(partiel.get(), reference.get(),
                                         partiel->FieldByName(u"NOM"_s)->Index(), no),
              QVariant(u"O'Brien"_s));
}

TEST_F(MoteurSQLiteTest, RefusalsCarryTheirMessages)
{
    CreerTable(u"CLIENT"_s);
    auto ds = Table(u"CLIENT"_s);
    MessageContient([&] { moteur->Executer(u"SELECT 1"_s); },
                    u"\"Executer\" - n'est pas géré par le moteur \"TQELMoteurSQLite\" !"_s);
    MessageContient(
        [&] { moteur->ExecuterSQL(ds.get(), u"PRAGMA user_version"_s, false, false, false, false); },
        u"Ordre SQL non reconnu !"_s);
    TTableTest monnaie(u"M"_s);
    monnaie.FieldDefs().Add(u"X"_s, ftCurrency);
    MessageContient([&] { moteur->CreerTable(false, &monnaie, nullptr); },
                    u"Currency n'est pas un DataType connue !"_s);
    TTableTest vide(u"V"_s);
    MessageContient([&] { moteur->CreerTable(false, &vide, nullptr); }, u"Aucun champ n'a été indiqué"_s);
    // The message must carry the name of the missing table; the rest of its wording is not fixed
    // here.
    MessageContient(
        [&] { moteur->ExecuterSQL(ds.get(), u"SELECT * FROM ABSENTE"_s, false, false, false, false); },
        u"ABSENTE"_s);

    // DROP TABLE drops the table it names, never the dataset's own.
    moteur->ExecuterSQL(nullptr, u"CREATE TABLE AUTRE (A INTEGER)"_s, false, false, false, false);
    // The dataset passed in is bound to CLIENT while the statement names AUTRE; the list below
    // must still contain CLIENT.
    moteur->ExecuterSQL(ds.get(), u"DROP TABLE AUTRE"_s, false, false, false, false);
    QStringList tables;
    moteur->ObtenirListeTables(tables);
    EXPECT_EQ(tables, QStringList{u"CLIENT"_s});
    moteur->DetruireTable(ds.get());
    // The same list is passed again and must come back empty, so the call replaces its content and
    // does not add to it.
    moteur->ObtenirListeTables(tables);
    EXPECT_TRUE(tables.isEmpty());
}

TEST(MoteurSQLiteFichierTest, CipheredFileIsRefusedByName)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(u"chiffree.db"_s);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An SQLite file begins with a fixed readable header. One repeated byte gives a file that
    // cannot be recognised as a database, as an enciphered one would be.
    f.write(QByteArray(2048, '\x17'));
    f.close();
    // Registers the engine's class before `ClasseMoteur` is asked for it; this test has no fixture
    // to do so.
    EnregistrerMoteurSQLite();
    TQELDataBase base;
    base.SetDatabaseName(chemin);
    base.CreerMoteur(ClasseMoteur(moSQLite), chemin, u"motdepasse"_s);
    ASSERT_NE(base.Moteur(), nullptr);
    // The path in the message tells the user which file was refused. The base must then remain
    // closed, not half open.
    MessageContient([&] { base.Open(); }, chemin);
    EXPECT_FALSE(base.Connected());
}

} // namespace

namespace {

TEST(MoteurSQLiteFacadeTest, TheFacadeOpensAnSQLiteFileWithTheSQLiteEngine)
{
    const QString chemin = QDir(TestSupport::ProcessFolder()).filePath(u"facade.db"_s);
    // The caller owns the connection returned, hence the smart pointer. The engine is not named in
    // the call, and the checks below establish that the SQLite one was chosen and that the base is
    // already open.
    std::unique_ptr<TQELDataBase> base(QELBdd::CreerConnexion(chemin, u"FACADE"_s, true, QString(),
                                                              TestSupport::DataFile(u"dal"_s),
                                                              u"DB_CLIENTS.STRUCT"_s, QString()));
    ASSERT_NE(base->Moteur(), nullptr);
    EXPECT_EQ(base->Moteur()->NomMoteur(), u"SQLite"_s);
    EXPECT_TRUE(base->Connected());
}

} // namespace
