// The table dataset's key search, master/detail reading and write-through, and the integrity rules.
#include "dal/IntegritesBase.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/TableIntegrite.h"
#include "platform/dataset/DataSource.h"
#include "tests/dal/BaseTables.h"
#include "tests/dal/ConduitePannes.h"

#include <QRandomGenerator>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

class TableEcriture : public BaseTables
{
protected:
    void SetUp() override
    {
        BaseTables::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        CreerTables({u"ARTICLE"_s, u"LIGNE"_s, u"SOUS_LIGNE"_s, u"REPERE"_s});
        RemplirArticles(5);
        Executer(u"INSERT INTO LIGNE (NUM, CODE_ARTICLE, QTE, TEXTE) VALUES (1, 'A0001', 10, 'a'), "
                 u"(2, 'A0001', 20, 'b'), (3, 'A0002', 30, 'c'), (4, 'A0003', 40, 'd')"_s);
        Executer(u"INSERT INTO SOUS_LIGNE (ID_SOUS, NUM_LIGNE) VALUES (1, 1), (2, 1), (3, 3)"_s);
    }

    // LIGNE, not opened yet, as the detail of the ARTICLE records of `source` by CODE.
    std::unique_ptr<TQELTable> LignesDe(TDataSource &source)
    {
        auto lignes = Table(u"LIGNE"_s);
        lignes->SetIndexName(u"IX_ARTICLE"_s);
        lignes->SetMasterSource(&source);
        lignes->SetMasterFields(u"CODE"_s);
        return lignes;
    }
};

TEST_P(TableEcriture, RechercheParCle)
{
    auto t = Table(u"ARTICLE"_s);
    EXPECT_MESSAGE_DAL(t->FindKey({1}), QELDALMsg::Texte(64183));
    t->Open();

    // Without an index of its own the table searches by its primary key, and keeps its order.
    EXPECT_TRUE(t->FindKey({4}));
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 4"_s);
    EXPECT_TRUE(t->IndexName().isEmpty());
    int defilements = 0;
    t->AfterScroll = [&](TDataSet *) { ++defilements; };
    EXPECT_TRUE(t->FindKey({4}));
    EXPECT_EQ(defilements, 1);
    EXPECT_FALSE(t->FindKey({42}));
    // A row another connection added is found once the table is read again.
    Executer(u"INSERT INTO ARTICLE (ID, CODE, LIBELLE) VALUES (42, 'A0042', 'Article 42')"_s);
    EXPECT_FALSE(t->FindKey({42}, false));
    EXPECT_TRUE(t->FindKey({42}, true));
    EXPECT_EQ(t->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 42"_s);
    EXPECT_MESSAGE_DAL(t->FindKey({4, 5}), QELDALMsg::Texte(64179));

    t->SetIndexName(u"IX_CODE"_s);
    EXPECT_TRUE(t->FindKey({u"A0002"_s}));
    EXPECT_EQ(t->FieldByName(u"ID"_s)->AsInteger(), 2);

    // A failed search on a field read only on demand is no answer: it is refused.
    EXPECT_TRUE(t->Locate(u"CODE"_s, u"A0005"_s));
    EXPECT_MESSAGE_DAL(t->Locate(u"LIBELLE"_s, u"Article 9"_s), QELDALMsg::Texte(64211));

    // Fewer values than the index has fields: a search on the leading fields.
    auto lignes = Table(u"LIGNE"_s);
    lignes->SetIndexName(u"IX_ARTICLE"_s);
    lignes->Open();
    EXPECT_TRUE(lignes->FindKey({u"A0002"_s}));
    EXPECT_EQ(lignes->FieldByName(u"NUM"_s)->AsInteger(), 3);
    EXPECT_TRUE(lignes->FindKey({u"A0001"_s, 2}));
    EXPECT_EQ(lignes->FieldByName(u"TEXTE"_s)->AsString(), u"b"_s);
}

// The engines read texts without their trailing blanks: a key compares under the same rule on every
// road, whatever trailing blanks the caller's key or the stored one has. Inner and leading blanks
// count.
TEST_P(TableEcriture, UneCleAvecDesBlancsFinauxTrouveLaLigneLueDuStockage)
{
    Executer(u"INSERT INTO REPERE (CODE, LIBELLE) VALUES ('A ', 'a'), ('B C', 'bc'), ('D  ', 'd'), "
             u"('', 'vide')"_s);
    const QString absent = u"<absent>"_s;
    const auto lu = [&](TQELTable &t, bool trouve) {
        return trouve ? t.FieldByName(u"LIBELLE"_s)->AsString() : absent;
    };
    const struct
    {
        const char *Route;
        TQELModeChargement Mode;
        std::function<QString(TQELTable &, const QString &)> Chercher;
    } routes[] = {
        {"FindKey, complet", mcComplet,
         [&](TQELTable &t, const QString &c) { return lu(t, t.FindKey({c})); }},
        // LIBELLE is read on demand, by the key as it was read.
        {"FindKey, partiel", mcPartiel,
         [&](TQELTable &t, const QString &c) { return lu(t, t.FindKey({c})); }},
        // Nothing in memory: the record is read from the store by the key.
        {"FindKey, recherche", mcRecherche,
         [&](TQELTable &t, const QString &c) { return lu(t, t.FindKey({c})); }},
        {"Locate", mcPartiel, [&](TQELTable &t, const QString &c) { return lu(t, t.Locate(u"CODE"_s, c)); }},
        {"Lookup", mcComplet,
         [&](TQELTable &t, const QString &c) {
             const QVariant v = t.Lookup(u"CODE"_s, c, u"LIBELLE"_s);
             return v.isNull() ? absent : v.toString();
         }},
    };
    const struct
    {
        QString Cle;
        QString Libelle;
    } cas[] = {
        {u"A"_s, u"a"_s},    {u"A "_s, u"a"_s},     {u"A  "_s, u"a"_s},  {u" A"_s, absent},
        {u"B C"_s, u"bc"_s}, {u"B C  "_s, u"bc"_s}, {u"B  C"_s, absent}, {u"BC"_s, absent},
        {u"D"_s, u"d"_s},    {u"D "_s, u"d"_s},     {u""_s, u"vide"_s},  {u"Z "_s, absent},
    };
    for (const auto &route : routes) {
        for (const auto &c : cas) {
            SCOPED_TRACE(std::string(route.Route) + " [" + c.Cle.toStdString() + "]");
            auto t = Table(u"REPERE"_s, route.Mode);
            t->Open();
            EXPECT_EQ(route.Chercher(*t, c.Cle), c.Libelle);
        }
    }

    // A detail's rows whose link holds trailing blanks belong to the master read without them.
    Executer(u"INSERT INTO ARTICLE (CODE, LIBELLE) VALUES ('E', 'Article E')"_s);
    Executer(
        u"INSERT INTO LIGNE (NUM, CODE_ARTICLE, QTE, TEXTE) VALUES (7, 'E ', 1, 'e'), (8, 'E  ', 2, 'f')"_s);
    auto articles = Table(u"ARTICLE"_s, mcComplet);
    articles->Open();
    TDataSource source;
    source.SetDataSet(articles.get());
    auto lignes = LignesDe(source);
    lignes->Open();
    ASSERT_TRUE(articles->Locate(u"CODE"_s, u"E "_s));
    EXPECT_EQ(lignes->RecordCount(), 2);
}

// Writes follow the rule reads follow, the MariaDB server's comparison of texts (trailing blanks
// aside): an update or a delete of a row read without its trailing blanks reaches that row, an
// equality in a statement finds it, and a key that differs from a stored one by trailing blanks only
// is the same key, refused a second time.
TEST_P(TableEcriture, EcrituresEtClesUniquesSuiventLaRegleDesLectures)
{
    const auto contenu = [&] {
        auto autre = Connexion();
        auto t = Table(u"REPERE"_s, mcComplet, autre.get());
        t->Open();
        QStringList lignes;
        for (t->First(); !t->Eof(); t->Next())
            lignes << t->FieldByName(u"CODE"_s)->AsString() + u'=' + t->FieldByName(u"LIBELLE"_s)->AsString();
        lignes.sort();
        return lignes;
    };
    // Each case on a database object of its own: the key cache of the case before knows other rows.
    std::unique_ptr<TQELDataBase> baseDuCas;
    const auto table = [&] {
        auto t = Table(u"REPERE"_s, mcPartiel, baseDuCas.get());
        t->Open();
        return t;
    };
    const auto modifier = [&](const QString &Cle, const QString &Champ, const QString &Valeur) {
        auto t = table();
        ASSERT_TRUE(t->FindKey({Cle}));
        t->Edit();
        t->FieldByName(Champ)->SetAsString(Valeur);
        t->Post();
    };
    const auto supprimer = [&](const QString &Cle) {
        auto t = table();
        ASSERT_TRUE(t->FindKey({Cle}));
        t->Delete();
    };
    const auto ajouter = [&](const QString &Cle) {
        auto t = table();
        t->Append();
        t->FieldByName(u"CODE"_s)->SetAsString(Cle);
        t->FieldByName(u"LIBELLE"_s)->SetAsString(u"nouveau"_s);
        t->Post();
    };
    const struct
    {
        const char *Cas;
        std::function<void()> Ecrire;
        bool Refuse;
        QStringList Apres;
    } cas[] = {
        {"modification par la clé lue",
         [&] { modifier(u"A"_s, u"LIBELLE"_s, u"a2"_s); },
         false,
         {u"A=a2"_s, u"B=b"_s}},
        {"modification par la clé avec blancs",
         [&] { modifier(u"B  "_s, u"LIBELLE"_s, u"b2"_s); },
         false,
         {u"A=a"_s, u"B=b2"_s}},
        {"changement de clé", [&] { modifier(u"A"_s, u"CODE"_s, u"C"_s); }, false, {u"B=b"_s, u"C=a"_s}},
        {"suppression", [&] { supprimer(u"A"_s); }, false, {u"B=b"_s}},
        {"égalité d'une requête",
         [&] { Executer(u"UPDATE REPERE SET LIBELLE = 'x' WHERE CODE = 'A'"_s); },
         false,
         {u"A=x"_s, u"B=b"_s}},
        {"égalité d'une requête de suppression",
         [&] { Executer(u"DELETE FROM REPERE WHERE CODE = 'B '"_s); },
         false,
         {u"A=a"_s}},
        {"clé en double par une table", [&] { ajouter(u"B "_s); }, true, {u"A=a"_s, u"B=b"_s}},
        {"clé en double par une requête",
         [&] { Executer(u"INSERT INTO REPERE (CODE, LIBELLE) VALUES ('A', 'double')"_s); },
         true,
         {u"A=a"_s, u"B=b"_s}},
        {"clé nouvelle", [&] { ajouter(u"A B"_s); }, false, {u"A B=nouveau"_s, u"A=a"_s, u"B=b"_s}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        Executer(u"DELETE FROM REPERE"_s);
        Executer(u"INSERT INTO REPERE (CODE, LIBELLE) VALUES ('A ', 'a'), ('B', 'b')"_s);
        baseDuCas = Connexion();
        bool refuse = false;
        try {
            c.Ecrire();
        } catch (const Exception &) {
            refuse = true;
        }
        EXPECT_EQ(refuse, c.Refuse);
        EXPECT_EQ(contenu(), c.Apres);
    }
}

TEST_P(TableEcriture, MaitreDetailLitLesLignesDuMaitreCourant)
{
    auto articles = Table(u"ARTICLE"_s, mcComplet);
    articles->Open();
    TDataSource source;
    source.SetDataSet(articles.get());
    auto lignes = LignesDe(source);
    EXPECT_FALSE(lignes->SauvEnCache());
    EXPECT_MESSAGE_DAL(lignes->SetModeChargement(mcRecherche), QELDALMsg::Texte(64221));
    lignes->Open();

    EXPECT_EQ(lignes->RecordCount(), 2);
    articles->Next();
    EXPECT_EQ(lignes->RecordCount(), 1);
    EXPECT_EQ(lignes->FieldByName(u"TEXTE"_s)->AsString(), u"c"_s);
    articles->Next();
    articles->Next();
    EXPECT_EQ(lignes->RecordCount(), 0);
    articles->First();
    EXPECT_EQ(lignes->RecordCount(), 2);

    // A new detail record takes the master's value, and reaches the store.
    lignes->Append();
    EXPECT_EQ(lignes->FieldByName(u"CODE_ARTICLE"_s)->AsString(), u"A0001"_s);
    lignes->FieldByName(u"NUM"_s)->SetAsInteger(9);
    lignes->Post();
    EXPECT_EQ(lignes->RecordCount(), 3);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 9, u"CODE_ARTICLE"_s).toString(), u"A0001"_s);
}

TEST_P(TableEcriture, InsertionAutoIncModificationMemoSuppression)
{
    auto t = Table(u"ARTICLE"_s);
    t->Open();
    t->Append();
    t->FieldByName(u"CODE"_s)->SetAsString(u"N1"_s);
    t->FieldByName(u"LIBELLE"_s)->SetAsString(u"Nouveau"_s);
    t->Post();
    // The store's value, in the record as soon as it is posted.
    const QVariant id = t->FieldByName(u"ID"_s)->Value();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(id.toInt(), 6);
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"CODE"_s, u"N1"_s, u"ID"_s).toInt(), 6);

    // Only the memo changes: its digest tells, and the change is sent.
    ASSERT_TRUE(t->FindKey({2}));
    t->Edit();
    t->FieldByName(u"NOTE"_s)->SetAsString(u"Une note\r\nsur deux lignes"_s);
    t->Post();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 2, u"NOTE"_s).toString(), u"Une note\r\nsur deux lignes"_s);

    // Only the blob changes: the same.
    const QByteArray octets("photo 1");
    t->Edit();
    t->FieldByName(u"PHOTO"_s)->SetAsBytes(octets);
    t->Post();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 2, u"PHOTO"_s).toByteArray(), octets);

    t->Edit();
    t->FieldByName(u"LIBELLE"_s)->SetAsString(u"O'Brien \\ \"cité\""_s);
    t->Post();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 2, u"LIBELLE"_s).toString(), u"O'Brien \\ \"cité\""_s);

    ASSERT_TRUE(t->FindKey({3}));
    t->Delete();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 3, u"LIBELLE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(t->RecordCount(), 5);
}

// Blob bytes reach the store unchanged, whatever they are: none of them may be read as text.
TEST_P(TableEcriture, BlobsOctetPourOctet)
{
    QByteArray tous(256, 0);
    for (int i = 0; i < 256; ++i)
        tous[i] = char(i);
    QByteArray aleatoire(1 << 20, 0);
    QRandomGenerator graine(20261213);
    graine.fillRange(reinterpret_cast<quint32 *>(aleatoire.data()), aleatoire.size() / 4);
    const struct
    {
        const char *nom;
        QByteArray octets;
    } cas[] = {
        {"vide", QByteArray()},         {"NUL au milieu", QByteArray("ab\0cd", 5)},
        {"0x00 a 0xFF", tous},          {"quotes et barres", QByteArray("'\"\\\x1a\xff\xfe")},
        {"1 Mio aleatoire", aleatoire},
    };
    auto t = Table(u"ARTICLE"_s);
    t->Open();
    int n = 0;
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const QString code = u"B%1"_s.arg(++n);
        t->Append();
        t->FieldByName(u"CODE"_s)->SetAsString(code);
        t->FieldByName(u"PHOTO"_s)->SetAsBytes(c.octets);
        t->Post();
        EXPECT_EQ(Stocke(u"ARTICLE"_s, u"CODE"_s, code, u"PHOTO"_s).toByteArray(), c.octets);

        ASSERT_TRUE(t->FindKey({1}));
        t->Edit();
        t->FieldByName(u"PHOTO"_s)->SetAsBytes(c.octets);
        t->FieldByName(u"LIBELLE"_s)->SetAsString(code);
        t->Post();
        EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 1, u"PHOTO"_s).toByteArray(), c.octets);
    }
}

TEST_P(TableEcriture, DeuxConnexionsSurLaMemeLigne)
{
    auto autreBase = Connexion();
    auto a = Table(u"ARTICLE"_s);
    auto b = Table(u"ARTICLE"_s, mcPartiel, autreBase.get());
    a->Open();
    b->Open();
    ASSERT_TRUE(a->FindKey({3}));
    ASSERT_TRUE(b->FindKey({3}));
    EXPECT_EQ(a->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 3"_s);

    // B changes the row: A sees B's values as its edit begins, and its own change keeps them.
    b->Edit();
    b->FieldByName(u"LIBELLE"_s)->SetAsString(u"Par B"_s);
    b->FieldByName(u"NOTE"_s)->SetAsString(u"Note de B"_s);
    b->FieldByName(u"PHOTO"_s)->SetAsBytes(QByteArray("\x01\x02", 2));
    b->Post();
    a->Edit();
    EXPECT_EQ(a->FieldByName(u"LIBELLE"_s)->AsString(), u"Par B"_s);
    EXPECT_EQ(a->FieldByName(u"NOTE"_s)->AsString(), u"Note de B"_s);
    EXPECT_EQ(a->FieldByName(u"PHOTO"_s)->AsBytes(), QByteArray("\x01\x02", 2));
    a->FieldByName(u"PRIX"_s)->SetAsFloat(9.5);
    a->Post();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 3, u"LIBELLE"_s).toString(), u"Par B"_s);
    EXPECT_DOUBLE_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 3, u"PRIX"_s).toDouble(), 9.5);

    // B deletes it: A's edit is refused before anything is typed, and A stays usable.
    ASSERT_TRUE(b->FindKey({3}));
    b->Delete();
    EXPECT_MESSAGE_DAL(a->Edit(), QELDALMsg::Formater(64176, {u"ARTICLE"_s}));
    EXPECT_EQ(a->State(), dsBrowse);
    EXPECT_FALSE(a->OperationInterneEnCours());
    ASSERT_TRUE(a->FindKey({4}));
    a->Edit();
    a->FieldByName(u"LIBELLE"_s)->SetAsString(u"Encore"_s);
    a->Post();
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 4, u"LIBELLE"_s).toString(), u"Encore"_s);

    // Without re-reading, the edit shows what memory holds.
    ASSERT_TRUE(b->FindKey({5}));
    b->Edit();
    b->FieldByName(u"LIBELLE"_s)->SetAsString(u"B encore"_s);
    b->Post();
    ASSERT_TRUE(a->FindKey({5}));
    a->EditAsync();
    EXPECT_EQ(a->FieldByName(u"LIBELLE"_s)->AsString(), u"Article 5"_s);
    a->Cancel();
}

// Rules: a LIGNE's key NUM is referred to by SOUS_LIGNE.NUM_LIGNE; an ARTICLE's CODE by LIGNE.CODE_ARTICLE.
class Regles
{
public:
    explicit Regles(TQELDataBase *base)
    {
        const QString nom = base->DatabaseName();
        sousLignes = std::make_unique<TTableIntegrite>(nom, u"SOUS_LIGNE"_s, u"ID_SOUS"_s, u"NUM_LIGNE"_s,
                                                       std::vector<TFieldType>{ftInteger},
                                                       std::vector<TTableIntegrite *>{});
        lignes = std::make_unique<TTableIntegrite>(nom, u"LIGNE"_s, u"NUM"_s, u"CODE_ARTICLE"_s,
                                                   std::vector<TFieldType>{ftInteger},
                                                   std::vector<TTableIntegrite *>{sousLignes.get()});
        TIntegritesBase *regles = TIntegritesBase::Creer(base);
        auto ligne = std::make_unique<TTableIntegrite>(nom, u"LIGNE"_s, u"NUM"_s, QString(),
                                                       std::vector<TFieldType>{ftInteger},
                                                       std::vector<TTableIntegrite *>{sousLignes.get()});
        racineLigne = ligne.get();
        regles->Ajouter(u"LIGNE"_s, std::move(ligne));
        auto article = std::make_unique<TTableIntegrite>(nom, u"ARTICLE"_s, u"CODE"_s, QString(),
                                                         std::vector<TFieldType>{ftString},
                                                         std::vector<TTableIntegrite *>{lignes.get()});
        racineArticle = article.get();
        regles->Ajouter(u"ARTICLE"_s, std::move(article));
    }
    std::unique_ptr<TTableIntegrite> sousLignes, lignes;
    TTableIntegrite *racineLigne = nullptr;
    TTableIntegrite *racineArticle = nullptr;
};

TEST_P(TableEcriture, CascadesDeSuppressionEtDeCle)
{
    Regles regles(base.get());
    auto lignes = Table(u"LIGNE"_s);
    lignes->Open();

    // Deleting line 1 deletes its sub-lines first.
    ASSERT_TRUE(lignes->FindKey({1}));
    lignes->Delete();
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 1, u"NUM_LIGNE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 2, u"NUM_LIGNE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 3, u"NUM_LIGNE"_s).toInt(), 3);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 1, u"TEXTE"_s).toString(), u"<absent>"_s);

    // A new key reaches the referring rows.
    ASSERT_TRUE(lignes->FindKey({3}));
    lignes->Edit();
    lignes->FieldByName(u"NUM"_s)->SetAsInteger(33);
    lignes->Post();
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 33, u"TEXTE"_s).toString(), u"c"_s);
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 3, u"NUM_LIGNE"_s).toInt(), 33);
    EXPECT_FALSE(base->Moteur()->BlocTransactionnelActif());
}

TEST_P(TableEcriture, CascadeSurDeuxNiveauxEtValeursPiegees)
{
    Regles regles(base.get());
    // Values that would end a literal or escape its end are data, not SQL.
    const QString piege = u"Z'\\"_s;
    Executer(u"INSERT INTO LIGNE (NUM, CODE_ARTICLE, QTE, TEXTE) VALUES (7, 'Z''\\', 1, 'p')"_s);
    Executer(u"INSERT INTO SOUS_LIGNE (ID_SOUS, NUM_LIGNE) VALUES (7, 7)"_s);
    ASSERT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 7, u"CODE_ARTICLE"_s).toString(), piege);

    regles.racineArticle->Supprimer({piege}, nullptr);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 7, u"TEXTE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 7, u"NUM_LIGNE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 4, u"TEXTE"_s).toString(), u"d"_s);

    // Deleting article A0001 reaches its lines and, through each line's keys, their sub-lines.
    regles.racineArticle->Supprimer({u"A0001"_s}, nullptr);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 2, u"TEXTE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"SOUS_LIGNE"_s, u"ID_SOUS"_s, 1, u"NUM_LIGNE"_s).toString(), u"<absent>"_s);
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"CODE"_s, u"A0001"_s, u"ID"_s).toString(), u"<absent>"_s);

    // A key change is passed one level down, with the referring field's own name.
    regles.racineArticle->Modifier(u"A0002"_s, piege, nullptr);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 3, u"CODE_ARTICLE"_s).toString(), piege);
    EXPECT_EQ(Stocke(u"ARTICLE"_s, u"ID"_s, 2, u"CODE"_s).toString(), piege);
    EXPECT_THROW(regles.racineArticle->Modifier(u"A0003"_s, u"A£¤B"_s, nullptr), Exception);

    // A key that is not what its type claims never reaches the statement.
    EXPECT_THROW(regles.racineLigne->Supprimer({u"1 OR 1=1"_s}, nullptr), Exception);
    EXPECT_EQ(Stocke(u"LIGNE"_s, u"NUM"_s, 4, u"TEXTE"_s).toString(), u"d"_s);
}

// A table's deletion and key change through the integrity rules, failed at each statement, each commit and
// with the link cut before each statement, on both engines: the row and the rows referring to it go
// together or not at all, and the table shows the store again.
TEST_P(TableEcriture, CascadesEntieresOuAbsentesQuelleQueSoitLaPanne)
{
    const auto remettre = [this] {
        const QString sql = u"DELETE FROM SOUS_LIGNE; DELETE FROM LIGNE; "
                            "INSERT INTO LIGNE (NUM, CODE_ARTICLE, QTE, TEXTE) VALUES (1, 'A0001', 10, 'a'), "
                            "(2, 'A0001', 20, 'b'), (3, 'A0002', 30, 'c'), (4, 'A0003', 40, 'd'); "
                            "INSERT INTO SOUS_LIGNE (ID_SOUS, NUM_LIGNE) VALUES (1, 1), (2, 1), (3, 3)"_s;
        if (GetParam() == moMySQL) {
            TMariaDBConnexion cnx;
            cnx.Connecter(serveur->Parametres());
            cnx.Executer(sql);
        } else {
            TSQLiteConnexion cnx;
            cnx.Ouvrir(chemin);
            cnx.ExecuterScript(sql);
        }
    };
    const struct
    {
        const char *Nom;
        std::function<bool(TQELTable &)> Route;
    } routes[] = {
        {"suppression",
         [](TQELTable &T) {
             if (!T.FindKey({1}))
                 return false;
             T.Delete();
             return true;
         }},
        {"clé",
         [](TQELTable &T) {
             if (!T.FindKey({3}))
                 return false;
             T.Edit();
             T.FieldByName(u"NUM"_s)->SetAsInteger(33);
             T.Post();
             return true;
         }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Nom);
        std::unique_ptr<Regles> regles;
        std::unique_ptr<TQELTable> lignes;
        ConduitePannes::TRoute route;
        route.Echantillon = ConduitePannes::EchantillonCI(0);
        route.Preparer = [&] {
            lignes.reset();
            regles.reset();
            base.reset();
            remettre();
            base = Connexion();
            regles = std::make_unique<Regles>(base.get());
            lignes = Table(u"LIGNE"_s);
            lignes->Open();
        };
        route.Rouler = [&] {
            if (lignes->State() != dsBrowse)
                lignes->Cancel();
            return r.Route(*lignes);
        };
        route.Empreintes = [&] {
            const QStringList tables{u"LIGNE"_s, u"SOUS_LIGNE"_s};
            return GetParam() == moMySQL ? ConduitePannes::EmpreintesMariaDB(serveur->Parametres(), tables)
                                         : ConduitePannes::EmpreintesSQLite(chemin, tables);
        };
        route.TransactionsOuvertes = [&] {
            QStringList ouvertes;
            if (base->Moteur()->BlocTransactionnelActif())
                ouvertes << u"bloc du moteur"_s;
            if (GetParam() == moMySQL)
                ouvertes << ConduitePannes::VerrousRestes(serveur->Parametres(),
                                                          {u"LIGNE"_s, u"SOUS_LIGNE"_s});
            return ouvertes;
        };
        route.SauverApres = [&]() -> QString {
            if (lignes->State() != dsBrowse)
                lignes->Cancel();
            lignes->Append();
            lignes->FieldByName(u"NUM"_s)->SetAsInteger(90);
            lignes->FieldByName(u"CODE_ARTICLE"_s)->SetAsString(u"A0004"_s);
            lignes->FieldByName(u"TEXTE"_s)->SetAsString(u"après"_s);
            lignes->Post();
            if (Stocke(u"LIGNE"_s, u"NUM"_s, 90, u"TEXTE"_s).toString() != u"après"_s)
                return u"la ligne 90 est absente de la base"_s;
            return {};
        };
        route.Terminer = [&] {
            lignes.reset();
            regles.reset();
        };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 2);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Moteurs, TableEcriture, ::testing::Values(moSQLite, moMySQL), NomGenre);

} // namespace
