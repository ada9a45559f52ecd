#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELQuery.h"
#include "tests/dal/BaseMariaDB.h"

using namespace Qt::StringLiterals;

namespace {

// The sizes of the batches the engine traced, most recent last.
QList<int> LotsEnvoyes()
{
    QStringList lignes;
    QELLog::RetournerFinTracer(lignes, 30);
    QList<int> tailles;
    for (const QString &l : lignes)
        if (l.contains(u"TQELMoteurMySQL.EnvoyerBloc"_s))
            tailles << l.section(u" -> "_s, 1).trimmed().toInt();
    return tailles;
}

class MoteurMySQLTest : public BaseMariaDB
{};

TEST_F(MoteurMySQLTest, RowsLoadIntoAQueryWithFieldsTypedByTheTypeTable)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM, NOTE, ACTIF, NAISSANCE, SOLDE) VALUES "
                 "('C1', 'Dupont  ', 'long\r\ntexte', 0, '0000-00-00 00:00:00', -12.5), "
                 "('C2', ' ', NULL, 1, '2020-12-25 10:30:00', NULL)"_s);
    std::unique_ptr<TQELQuery> q(
        QELBdd::CreerRequete(base.get(), u"SELECT * FROM CLIENT ORDER BY ID"_s, true));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName(u"ID"_s)->DataType(), ftInteger);
    EXPECT_EQ(q->FieldByName(u"CODE"_s)->DataType(), ftString);
    EXPECT_EQ(q->FieldByName(u"CODE"_s)->Size(), 10);
    EXPECT_EQ(q->FieldByName(u"NOM"_s)->Size(), 30);
    EXPECT_TRUE(q->FieldByName(u"NOTE"_s)->IsBlob());
    // A small integer the schema declares boolean is a boolean field.
    EXPECT_EQ(q->FieldByName(u"ACTIF"_s)->DataType(), ftBoolean);
    EXPECT_EQ(q->FieldByName(u"NAISSANCE"_s)->DataType(), ftDateTime);
    EXPECT_EQ(q->FieldByName(u"SOLDE"_s)->DataType(), ftFloat);

    q->First();
    EXPECT_EQ(q->FieldByName(u"NOM"_s)->AsString(), u"Dupont"_s); // trailing blanks go
    EXPECT_EQ(q->FieldByName(u"NOTE"_s)->AsString(), u"long\r\ntexte"_s);
    EXPECT_FALSE(q->FieldByName(u"ACTIF"_s)->AsBoolean());
    EXPECT_EQ(q->FieldByName(u"NAISSANCE"_s)->AsFloat(), 0.0); // the zero date is no date
    EXPECT_EQ(q->FieldByName(u"SOLDE"_s)->AsFloat(), -12.5);
    q->Next();
    EXPECT_EQ(q->FieldByName(u"NOM"_s)->AsString(), u" "_s); // a single blank stays
    EXPECT_TRUE(q->FieldByName(u"NOTE"_s)->IsNull());
    EXPECT_TRUE(q->FieldByName(u"SOLDE"_s)->IsNull());
    EXPECT_DOUBLE_EQ(
        q->FieldByName(u"NAISSANCE"_s)->AsDateTime(),
        DateSerial::Compose(DateSerial::EncodeDate(2020, 12, 25), DateSerial::EncodeTime(10, 30, 0, 0)));
    EXPECT_TRUE(q->ReadOnly());
}

TEST_F(MoteurMySQLTest, ATransactionBlockSendsBatchesOfThreeHundredInOneTransaction)
{
    base->DebutBlocTransactionnel(false);
    for (int i = 0; i < 650; ++i)
        moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (%1, \"C\")"_s.arg(i));
    EXPECT_EQ(moteur->NbRequetesEnAttente(), 650);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    base->FinBlocTransactionnel();
    EXPECT_EQ(LotsEnvoyes(), (QList<int>{300, 300, 50}));
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    EXPECT_EQ(Compter(u"COMMANDE"_s), 650);
}

TEST_F(MoteurMySQLTest, AFailingStatementRollsTheWholeBlockBack)
{
    base->DebutBlocTransactionnel(false);
    // The 300th statement sends a first batch at once; it stays uncommitted.
    for (int i = 0; i < 310; ++i)
        moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i), false, false, false,
                            false);
    EXPECT_EQ(moteur->NbRequetesEnAttente(), 10);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (999)"_s);
    EXPECT_THROW(base->FinBlocTransactionnel(), EMariaDBError);
    EXPECT_FALSE(moteur->BlocTransactionnelActif());
    EXPECT_EQ(moteur->NbRequetesEnAttente(), 0);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);

    // The engine goes on working after the rollback.
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 1);
}

TEST_F(MoteurMySQLTest, InsertIdsComeFromTheSessionAndBlocksRefuseThem)
{
    auto ds = Ouvrir(u"CLIENT"_s);
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"A"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"premier"_s);
    moteur->Ajouter(ds.get(), Valeurs(*ds));
    const int premier = ds->FieldByName(u"ID"_s)->AsInteger();
    EXPECT_GT(premier, 0);
    // Another session's later row does not change what this session reads back.
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('B', 'autre')"_s);
    const int second = QELBdd::ExecuterSQLInsert(
        serveur.Nom(), u"INSERT INTO CLIENT (CODE, NOM) VALUES (\"C\", \"troisième\")"_s, true);
    EXPECT_EQ(Lire(u"SELECT NOM FROM CLIENT WHERE ID = %1"_s.arg(second)), u"troisième"_s);
    EXPECT_EQ(second, premier + 2);
    ds->Cancel();

    base->DebutBlocTransactionnel(false);
    EXPECT_EQ(MessageDe([&] {
                  moteur->ExecuterSQLInsert(ds.get(),
                                            u"INSERT INTO CLIENT (CODE, NOM) VALUES (\"D\", \"d\")"_s, true);
              }),
              QELDALMsg::Texte(64229));
    base->FinBlocTransactionnel();
    // Blocks opened without auto-increment values gather such inserts.
    base->DebutBlocTransactionnel(true);
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"E"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"e"_s);
    moteur->Ajouter(ds.get(), Valeurs(*ds));
    ds->Cancel();
    base->FinBlocTransactionnel();
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM CLIENT WHERE CODE = 'E'"_s), u"1"_s);
}

TEST_F(MoteurMySQLTest, ClosingWithAnUnfinishedBlockReportsItAndWritesNothing)
{
    base->DebutBlocTransactionnel(false);
    for (int i = 0; i < 305; ++i)
        moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i), false, false, false,
                            false);
    const QString message = MessageDe([&] { base->Close(); });
    EXPECT_EQ(message, QELDALMsg::Formater(64197, {serveur.Nom(), 5}));
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
}

TEST_F(MoteurMySQLTest, StatementsTheEngineDoesNotRunOutsideABlock)
{
    EXPECT_EQ(MessageDe([&] {
                  moteur->ExecuterSQL(nullptr, u"CREATE TABLE X (A INT)"_s, false, false, false, false);
              }),
              QELDALMsg::Texte(64247));
    EXPECT_EQ(MessageDe([&] { moteur->CreerTable(false, nullptr, nullptr); }), QELDALMsg::Texte(64226));
    // DROP TABLE IF EXISTS drops the table it names.
    cnx.Executer(u"CREATE TABLE TMP_A (X INT)"_s);
    moteur->ExecuterSQL(nullptr, u"DROP TABLE IF EXISTS TMP_A"_s, false, false, false, false);
    EXPECT_FALSE(cnx.Tables().contains(u"tmp_a"_s));
}

TEST_F(MoteurMySQLTest, RecordsFoundByKeyAndZeroDatesWrittenBack)
{
    auto ds = Ouvrir(u"PARAM"_s);
    ds->Append();
    ds->FieldByName(u"CLE"_s)->SetAsString(u"Z"_s);
    ds->FieldByName(u"QUAND"_s)->SetAsDateTime(0);
    moteur->Ajouter(ds.get(), Valeurs(*ds));
    ds->Post();
    EXPECT_EQ(Lire(u"SELECT QUAND FROM PARAM WHERE CLE = 'Z'"_s), u"0000-00-00 00:00:00"_s);

    const TDateTime noel =
        DateSerial::Compose(DateSerial::EncodeDate(2020, 12, 25), DateSerial::EncodeTime(10, 30, 0, 0));
    for (const char16_t *cle : {u"N1", u"N2"}) {
        ds->Append();
        ds->FieldByName(u"CLE"_s)->SetAsString(QString::fromUtf16(cle));
        ds->FieldByName(u"VALEUR"_s)->SetAsString(u"double"_s);
        ds->FieldByName(u"QUAND"_s)->SetAsDateTime(noel);
        moteur->Ajouter(ds.get(), Valeurs(*ds));
        ds->Post();
    }
    EXPECT_EQ(Lire(u"SELECT QUAND FROM PARAM WHERE CLE = 'N1'"_s), u"2020-12-25 10:30:00"_s);

    auto lu = Table(u"PARAM"_s);
    EXPECT_FALSE(moteur->ChargerEnregistrement(lu.get(), u"CLE"_s, {u"absent"_s}));
    EXPECT_FALSE(lu->Active());
    EXPECT_EQ(MessageDe([&] { moteur->ChargerEnregistrement(lu.get(), u"VALEUR"_s, {u"double"_s}); }),
              QELDALMsg::Texte(64222));
    ASSERT_TRUE(moteur->ChargerEnregistrement(lu.get(), u"CLE"_s, {u"N2"_s}));
    EXPECT_EQ(lu->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(lu->FieldByName(u"QUAND"_s)->AsDateTime(), noel);
}

TEST_F(MoteurMySQLTest, ParameterisedStatementsAndServerQuestions)
{
    TQELQueryInfos infos;
    infos.Chaine = u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES (:ID, :IDX, :NB)"_s;
    infos.ChampsValeurs = {
        {u"ID"_s, u"CLE"_s, u"k"_s}, {u"IDX"_s, u"VALEUR"_s, u"fin\\' OR 1=1 --"_s}, {u"NB"_s, u"NB"_s, 12}};
    moteur->EnvoyerRequeteParametree(infos);
    EXPECT_EQ(Lire(u"SELECT CONCAT(CLE, '|', VALEUR, '|', NB) FROM PARAM"_s), u"k|fin\\' OR 1=1 --|12"_s);

    EXPECT_TRUE(moteur->BaseDeDonneesExiste(serveur.Nom()));
    EXPECT_FALSE(moteur->BaseDeDonneesExiste(u"absente\" OR \"1\"=\"1"_s));
    QStringList tables;
    moteur->ObtenirListeTables(tables);
    EXPECT_EQ(tables, (QStringList{u"client"_s, u"commande"_s, u"param"_s}));
    moteur->ViderTable(u"PARAM"_s);
    EXPECT_EQ(Compter(u"PARAM"_s), 0);
}

TEST_F(MoteurMySQLTest, PartialReadsFetchTheListedKeys)
{
    cnx.Executer(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (1, 'a'), (2, 'b'), (3, 'c')"_s);
    auto ds = Table(u"COMMANDE"_s);
    std::unique_ptr<TDataSet> reference(moteur->ObtenirDataSetReference(ds.get(), u"NUM"_s));
    moteur->RecupererEnregistrements(ds.get(), reference.get(), u"NUM"_s, {u"1"_s, u"3"_s});
    EXPECT_EQ(reference->RecordCount(), 2);
    moteur->RecupererEnregistrements(ds.get(), reference.get(), u"NUM"_s, {});
    EXPECT_EQ(reference->RecordCount(), 0);
}

} // namespace
