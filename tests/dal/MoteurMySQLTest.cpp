#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELQuery.h"
#include "tests/dal/BaseMariaDB.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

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

// Every kind of cell comes back as the server holds it, over enough rows that repeated texts are shared
// and the columns' lookups grow: NULLs and empty texts apart, long and accented texts, decimals and
// large integers exact, dates, date-times and bytes as stored.
TEST_F(MoteurMySQLTest, EveryKindOfCellReadsBackAsStored)
{
    cnx.Executer(u"CREATE TABLE LECTURE (ID INT PRIMARY KEY, T VARCHAR(80), M TEXT, D DECIMAL(12,4), "
                 "G BIGINT, J DATE, H DATETIME, B BLOB, F DOUBLE)"_s);
    const QString long_ = u"Évaluation détaillée ; "_s.repeated(5);
    const auto texte = [](int i) { return i % 3 == 0 ? u""_s : u"Ville %1 à l'est"_s.arg(i % 5); };
    const int n = 60;
    QStringList lignes;
    for (int i = 0; i < n; ++i)
        lignes << u"(%1, %2, %3, %4, %5, %6, '2024-12-31 23:59:59', X'00FF%7', %8)"_s.arg(i)
                      .arg(i % 4 == 1 ? u"NULL"_s : cnx.Litteral(texte(i)))
                      .arg(i % 2 ? cnx.Litteral(long_) : u"''"_s)
                      .arg(i % 7 == 3 ? u"NULL"_s : u"%1.5678"_s.arg(i - 1234))
                      .arg(9007199254740993LL + i)
                      .arg(i % 6 == 5 ? u"NULL"_s : u"'2024-02-29'"_s)
                      .arg(i, 2, 16, QChar(u'0'))
                      .arg(i % 5 == 2 ? u"NULL"_s : u"%1e-1"_s.arg(i));
    cnx.Executer(u"INSERT INTO LECTURE VALUES "_s + lignes.join(u", "_s));
    std::unique_ptr<TQELQuery> q(
        QELBdd::CreerRequete(base.get(), u"SELECT * FROM LECTURE ORDER BY ID"_s, true));
    ASSERT_EQ(q->RecordCount(), n);
    const auto champ = [&q](const char *Nom) { return q->FieldByName(QString::fromLatin1(Nom)); };
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(champ("ID")->AsInteger(), i);
        EXPECT_EQ(champ("T")->IsNull(), i % 4 == 1);
        if (i % 4 != 1) {
            EXPECT_EQ(champ("T")->AsString(), texte(i));
            EXPECT_FALSE(champ("T")->AsString().isNull());
        }
        EXPECT_FALSE(champ("M")->IsNull());
        EXPECT_EQ(champ("M")->AsString(), i % 2 ? long_ : QString());
        EXPECT_EQ(champ("D")->IsNull(), i % 7 == 3);
        if (i % 7 != 3)
            EXPECT_DOUBLE_EQ(champ("D")->AsFloat(), (i - 1234) + (i - 1234 < 0 ? -0.5678 : 0.5678));
        EXPECT_EQ(champ("G")->AsLargeInt(), 9007199254740993LL + i);
        EXPECT_EQ(champ("J")->IsNull(), i % 6 == 5);
        if (i % 6 != 5)
            EXPECT_EQ(champ("J")->AsDateTime(), DateSerial::EncodeDate(2024, 2, 29));
        EXPECT_DOUBLE_EQ(
            champ("H")->AsDateTime(),
            DateSerial::Compose(DateSerial::EncodeDate(2024, 12, 31), DateSerial::EncodeTime(23, 59, 59, 0)));
        EXPECT_EQ(champ("B")->AsBytes(), QByteArray("\x00\xFF", 2) + char(i));
        EXPECT_EQ(champ("F")->IsNull(), i % 5 == 2);
        if (i % 5 != 2)
            EXPECT_DOUBLE_EQ(champ("F")->AsFloat(), i / 10.0);
    }
}

// A boolean the schema keeps in a small integer reads as any non-zero number being true, whatever its
// sign or size, NULL staying null.
TEST_F(MoteurMySQLTest, BooleansKeptAsNumbersReadTrueForAnyNonZero)
{
    const struct
    {
        const char16_t *Stocke;
        int Attendu; // -1: null
    } cas[] = {{u"0", 0}, {u"1", 1}, {u"-1", 1}, {u"2", 1}, {u"127", 1}, {u"-128", 1}, {u"NULL", -1}};
    QStringList lignes;
    for (size_t i = 0; i < std::size(cas); ++i)
        lignes << u"('B%1', 'N', %2)"_s.arg(i).arg(QString::fromUtf16(cas[i].Stocke));
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM, ACTIF) VALUES "_s + lignes.join(u", "_s));
    std::unique_ptr<TQELQuery> q(
        QELBdd::CreerRequete(base.get(), u"SELECT CODE, ACTIF FROM CLIENT ORDER BY ID"_s, true));
    ASSERT_EQ(q->FieldByName(u"ACTIF"_s)->DataType(), ftBoolean);
    ASSERT_EQ(q->RecordCount(), int(std::size(cas)));
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i) {
        SCOPED_TRACE(QString::fromUtf16(cas[i].Stocke).toStdString());
        const TField *actif = q->FieldByName(u"ACTIF"_s);
        EXPECT_EQ(actif->IsNull(), cas[i].Attendu < 0);
        if (cas[i].Attendu >= 0) {
            EXPECT_EQ(actif->AsBoolean(), cas[i].Attendu == 1);
            EXPECT_EQ(actif->Value().typeId(), QMetaType::Bool);
        }
    }
}

TEST_F(MoteurMySQLTest, ATransactionBlockSendsBatchesOfThreeHundredInOneTransaction)
{
    base->DebutBlocTransactionnel(false);
    // Each full batch leaves at once, whatever road its statements took; none is committed yet.
    QList<int> lots;
    for (int i = 0; i < 650; ++i) {
        moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM, CODE_CLIENT) VALUES (%1, \"C\")"_s.arg(i));
        if (i == 299 || i == 599)
            lots << LotsEnvoyes().value(LotsEnvoyes().size() - 1);
    }
    EXPECT_EQ(moteur->NbRequetesEnAttente(), 50);
    EXPECT_EQ(moteur->NbRequetesBloc(), 650);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    base->FinBlocTransactionnel();
    lots << LotsEnvoyes().value(LotsEnvoyes().size() - 1);
    EXPECT_EQ(lots, (QList<int>{300, 300, 50}));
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

TEST_F(MoteurMySQLTest, ClosingWithAnUnfinishedBlockReportsEveryStatementAndWritesNothing)
{
    // Batches already sent are lost with the rest: the count is the whole block's.
    for (const int n : {1, 300, 305, 600}) {
        if (!base->Connected())
            base->Open();
        base->DebutBlocTransactionnel(false);
        for (int i = 0; i < n; ++i)
            moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i), false, false,
                                false, false);
        auto ds = Ouvrir(u"COMMANDE"_s);
        base->AjouterQELDataSetRelie(ds.get());
        const QString message = MessageDe([&] { base->Close(); });
        EXPECT_EQ(message, QELDALMsg::Formater(64197, {serveur.Nom(), n})) << n;
        EXPECT_EQ(Compter(u"COMMANDE"_s), 0) << n;
        // The database is closed and has let its datasets go even so.
        EXPECT_FALSE(base->Connected());
        EXPECT_FALSE(ds->Active());
        EXPECT_EQ(base->NbQELDataSetRelies(), 0);
        EXPECT_FALSE(moteur->BlocTransactionnelActif());
    }
}

TEST_F(MoteurMySQLTest, AFailureInsideABlockFailsTheBlockOnEveryRoad)
{
    // The 300th statement sends a batch holding a duplicate key; the caller catches and goes on.
    const std::function<void(int)> routes[] = {
        [&](int n) { moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(n)); },
        [&](int n) {
            moteur->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(n), false, false,
                                false, false);
        },
        [&](int n) {
            moteur->EnvoyerRequeteSansAdaptation(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(n));
        },
    };
    for (const auto &route : routes) {
        base->DebutBlocTransactionnel(false);
        for (int i = 0; i < 299; ++i)
            route(i % 298);
        EXPECT_THROW(route(299), EMariaDBError);
        EXPECT_TRUE(moteur->BlocTransactionnelEchoue());
        // What follows in the block is refused, on every road, and never autocommitted.
        EXPECT_THROW(route(1000), TQELDALException);
        TQELQueryInfos infos;
        infos.Chaine = u"INSERT INTO COMMANDE (NUM) VALUES (:N)"_s;
        infos.ChampsValeurs = {{u"N"_s, u"NUM"_s, 1001}};
        EXPECT_THROW(moteur->EnvoyerRequeteParametree(infos), TQELDALException);
        EXPECT_THROW(moteur->ViderTable(u"COMMANDE"_s), TQELDALException);
        // Reading still works.
        EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM COMMANDE"_s), u"0"_s);
        EXPECT_THROW(base->FinBlocTransactionnel(), TQELDALException);
        EXPECT_FALSE(moteur->BlocTransactionnelActif());
        EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    }
    // A failing parameterised command fails its block as well.
    base->DebutBlocTransactionnel(false);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s);
    TQELQueryInfos infos;
    infos.Chaine = u"INSERT INTO COMMANDE (NUM) VALUES (:N)"_s;
    infos.ChampsValeurs = {{u"N"_s, u"NUM"_s, 1}};
    EXPECT_THROW(moteur->EnvoyerRequeteParametree(infos), EMariaDBError);
    EXPECT_THROW(moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (2)"_s), TQELDALException);
    EXPECT_THROW(base->FinBlocTransactionnel(), TQELDALException);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    // The next block starts afresh; a statement run at once keeps its place after the gathered ones.
    base->DebutBlocTransactionnel(false);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (3)"_s);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (4)"_s);
    moteur->ViderTable(u"COMMANDE"_s);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (3)"_s);
    EXPECT_EQ(moteur->NbRequetesBloc(), 4);
    base->FinBlocTransactionnel();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 1);
}

TEST_F(MoteurMySQLTest, ASessionLostInsideABlockFailsItAndTheNextUseOpensANewOne)
{
    base->DebutBlocTransactionnel(false);
    for (int i = 0; i < 10; ++i)
        moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i));
    cnx.Executer(u"KILL "_s + Lire(u"SELECT ID FROM INFORMATION_SCHEMA.PROCESSLIST WHERE DB = '%1' AND ID <> "
                                   "CONNECTION_ID() ORDER BY ID DESC LIMIT 1"_s.arg(serveur.Nom())));
    for (int i = 10; i < 299; ++i)
        moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i));
    EXPECT_THROW(moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (299)"_s), EMariaDBError);
    EXPECT_THROW(base->FinBlocTransactionnel(), TQELDALException);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    moteur->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s);
    EXPECT_EQ(Compter(u"COMMANDE"_s), 1);
}

TEST_F(MoteurMySQLTest, OverlongTextsAreRefusedByTheFieldAndByTheServer)
{
    auto ds = Ouvrir(u"CLIENT"_s);
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"L"_s);
    // The sized field refuses what the column could not hold; the value it had stays.
    EXPECT_THROW(ds->FieldByName(u"NOM"_s)->SetAsString(QString(31, u'n')), TQELDALException);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->AsString(), QString());
    ds->FieldByName(u"NOM"_s)->SetAsString(QString(30, u'n'));
    moteur->Ajouter(ds.get(), Valeurs(*ds));
    ds->Cancel();
    // A statement that bypasses the fields meets the strict session.
    EXPECT_THROW(moteur->EnvoyerRequete(u"UPDATE CLIENT SET NOM = \"%1\""_s.arg(QString(31, u'x'))),
                 EMariaDBError);
    EXPECT_THROW(moteur->EnvoyerRequete(u"UPDATE CLIENT SET NOTE = \"%1\""_s.arg(QString(65536, u'x'))),
                 EMariaDBError);
    EXPECT_EQ(Lire(u"SELECT CONCAT(NOM, '|', IFNULL(NOTE, '-')) FROM CLIENT"_s), QString(30, u'n') + u"|-"_s);
}

TEST_F(MoteurMySQLTest, TheEngineTimeOutBoundsTheSessionsReadsAndWrites)
{
    // The short class at first, the class set afterwards for the sessions made next; a lock wait
    // always ends on the server before the client would give up reading.
    EXPECT_EQ(moteur->MySQLDataBase()->Parametres().DelaiReseau, 10);
    {
        TMariaDBResultat attente(*moteur->MySQLDataBase(), u"SELECT @@SESSION.innodb_lock_wait_timeout"_s);
        ASSERT_TRUE(attente.Suivant());
        EXPECT_EQ(attente.Texte(0), u"9"_s);
    }
    moteur->SetTimeOut(tmLong);
    base->Close();
    base->Open();
    EXPECT_EQ(moteur->MySQLDataBase()->Parametres().DelaiReseau, 60);
    EXPECT_EQ(moteur->MySQLDataBase()->Parametres().DelaiVerrou, 59);
}

TEST_F(MoteurMySQLTest, AnUnreadableDateKeyIsAnErrorNotTheZeroDate)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM, NAISSANCE) VALUES ('Z', 'zero', '0000-00-00 00:00:00'), "
                 "('N', 'noel', '2020-12-25 10:30:00')"_s);
    auto ds = Table(u"CLIENT"_s);
    std::unique_ptr<TDataSet> reference(moteur->ObtenirDataSetReference(ds.get(), u"NAISSANCE"_s));
    for (const QString &texte : {u"pas une date"_s, u"31/02/2020"_s, u"25/12/2020 99:00:00"_s})
        EXPECT_THROW(moteur->RecupererEnregistrements(ds.get(), reference.get(), u"NAISSANCE"_s, {texte}),
                     TQELDALException)
            << texte.toStdString();
    moteur->RecupererEnregistrements(ds.get(), reference.get(), u"NAISSANCE"_s, {u"25/12/2020 10:30:00"_s});
    EXPECT_EQ(reference->RecordCount(), 1);
    moteur->RecupererEnregistrements(ds.get(), reference.get(), u"NAISSANCE"_s, {u"30/12/1899"_s});
    ASSERT_EQ(reference->RecordCount(), 1);
    EXPECT_EQ(reference->FieldByName(u"CODE"_s)->AsString(), u"Z"_s);
}

TEST_F(MoteurMySQLTest, ARepeatedParameterisedStatementIsPreparedOnce)
{
    const auto preparations = [&] {
        TMariaDBResultat r(*moteur->MySQLDataBase(), u"SHOW SESSION STATUS LIKE 'Com_stmt_prepare'"_s, true);
        return r.Suivant() ? r.Texte(1).toInt() : -1;
    };
    const int avant = preparations();
    TQELQueryInfos infos;
    infos.Chaine = u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES (:CLE, ':CLE', :NB)"_s;
    for (int i = 0; i < 3; ++i) {
        infos.ChampsValeurs = {{u"NB"_s, u"NB"_s, i}, {u"CLE"_s, u"CLE"_s, u"k%1'"_s.arg(i)}};
        moteur->EnvoyerRequeteParametree(infos);
    }
    EXPECT_EQ(preparations() - avant, 1);
    EXPECT_EQ(Lire(u"SELECT GROUP_CONCAT(CONCAT(CLE, VALEUR, NB) ORDER BY NB) FROM PARAM"_s),
              u"k0':CLE0,k1':CLE1,k2':CLE2"_s);
    // Another text is prepared anew; a parameter without a value is refused.
    infos.Chaine = u"DELETE FROM PARAM WHERE NB = :NB"_s;
    moteur->EnvoyerRequeteParametree(infos);
    EXPECT_EQ(preparations() - avant, 2);
    EXPECT_EQ(Compter(u"PARAM"_s), 2);
    infos.Chaine = u"DELETE FROM PARAM WHERE NB = :AUTRE"_s;
    EXPECT_ANY_THROW(moteur->EnvoyerRequeteParametree(infos));
    EXPECT_EQ(Compter(u"PARAM"_s), 2);
    // A reopened session has forgotten the command: it is prepared again there.
    moteur->Rafraichir();
    infos.Chaine = u"DELETE FROM PARAM WHERE NB = :NB"_s;
    infos.ChampsValeurs = {{u"NB"_s, u"NB"_s, 1}};
    moteur->EnvoyerRequeteParametree(infos);
    EXPECT_EQ(Compter(u"PARAM"_s), 1);
}

TEST_F(MoteurMySQLTest, OpeningLetsAnIdleSessionGoAndRefreshingReopensASharedOne)
{
    const auto idConnexion = [&](TQELMoteurMySQL *m) {
        TMariaDBResultat r(*m->MySQLDataBase(), u"SELECT CONCAT(CONNECTION_ID(), '|', DATABASE())"_s);
        return r.Suivant() ? r.Texte(0) : QString();
    };
    const QString session = idConnexion(moteur);
    // Used by a reference dataset: kept.
    {
        auto ds = Table(u"COMMANDE"_s);
        std::unique_ptr<TDataSet> reference(moteur->ObtenirDataSetReference(ds.get(), u"NUM"_s));
        moteur->OuvrirConnexion();
        EXPECT_EQ(idConnexion(moteur), session);
    }
    // Idle: let go, made again on next use.
    moteur->OuvrirConnexion();
    EXPECT_NE(idConnexion(moteur), session);

    // An engine on the shared session refreshes it on its owner's schema.
    TQELDataBase autre;
    autre.SetRepertoireStructure(TestSupport::DataFile(QStringLiteral("dal")));
    autre.SetNomFichierStruct(QStringLiteral("DB_CLIENTS.STRUCT"));
    autre.CreerMoteurReference(ClasseMoteur(moMySQL), base.get(), true);
    auto *partage = dynamic_cast<TQELMoteurMySQL *>(autre.Moteur());
    ASSERT_NE(partage, nullptr);
    ASSERT_EQ(partage->MySQLDataBase(), moteur->MySQLDataBase());
    const QString avant = idConnexion(partage);
    partage->Rafraichir();
    const QString apres = idConnexion(partage);
    EXPECT_NE(avant.section(u'|', 0, 0), apres.section(u'|', 0, 0));
    EXPECT_EQ(apres.section(u'|', 1), serveur.Nom());
    EXPECT_EQ(partage->MySQLDataBase(), moteur->MySQLDataBase());
    // Never while a block holds the session's transaction.
    base->DebutBlocTransactionnel(false);
    EXPECT_THROW(partage->Rafraichir(), TQELDALException);
    base->FinBlocTransactionnel();
}

// A server lock belongs to the session that took it: while its holder counts it on the engine, the
// session is kept where an idle one would be let go, a refresh is refused, and a session lost or
// closed is not replaced in silence (the next use raises) until the holder counts the lock off.
TEST_F(MoteurMySQLTest, ASessionHoldingAServerLockIsNeverReplacedInSilence)
{
    const QString verrou = u"qel_essai_"_s + serveur.Nom();
    const auto session = [&] {
        TMariaDBResultat r(*moteur->MySQLDataBase(), u"SELECT CONNECTION_ID()"_s);
        return r.Suivant() ? r.Texte(0) : QString();
    };
    const auto detenteur = [&] { return Lire(u"SELECT IS_USED_LOCK('%1')"_s.arg(verrou)); };
    // The server lets a closed or killed session's lock go once it has seen the connection end.
    const auto attendreLibre = [&] {
        QElapsedTimer montre;
        montre.start();
        while (!detenteur().isEmpty() && montre.elapsed() < 30000)
            QThread::msleep(20);
        return detenteur().isEmpty();
    };
    const auto prendre = [&] {
        const QString id = session();
        TMariaDBResultat r(*moteur->MySQLDataBase(), u"SELECT GET_LOCK('%1', 0)"_s.arg(verrou));
        EXPECT_TRUE(r.Suivant() && r.Texte(0) == u"1"_s);
        moteur->VerrouSessionPris();
        EXPECT_EQ(detenteur(), id);
        return id;
    };

    // Kept where an idle session is let go, and never refreshed.
    const QString id = prendre();
    moteur->OuvrirConnexion();
    EXPECT_EQ(session(), id);
    EXPECT_THROW(moteur->Rafraichir(), TQELDALException);
    EXPECT_EQ(session(), id);
    EXPECT_EQ(detenteur(), id);
    moteur->VerrouSessionRendu();
    {
        TMariaDBResultat r(*moteur->MySQLDataBase(), u"SELECT RELEASE_LOCK('%1')"_s.arg(verrou));
    }

    // Lost (killed by the server) or closed: the next use raises, and keeps raising, until the lock is
    // counted off; then a new session is made.
    const std::pair<const char *, std::function<void(const QString &)>> pertes[] = {
        {"killed",
         [&](const QString &Id) {
             cnx.Executer(u"KILL CONNECTION "_s + Id);
             EXPECT_ANY_THROW(session()); // the dead session's own error
         }},
        {"closed",
         [&](const QString &) {
             base->Close();
             EXPECT_THROW(base->Open(), TQELDALException);
         }},
    };
    for (const auto &[cas, perdre] : pertes) {
        SCOPED_TRACE(cas);
        const QString tenu = prendre();
        perdre(tenu);
        ASSERT_TRUE(attendreLibre());
        EXPECT_THROW(session(), TQELDALException);
        EXPECT_TRUE(detenteur().isEmpty());
        moteur->VerrouSessionRendu();
        base->Open();
        EXPECT_NE(session(), tenu);
    }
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
