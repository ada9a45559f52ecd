// The web-service engine end to end: the engine's requests go over loopback HTTP to the stand-in
// data web service, which runs them on a schema of the private MariaDB server.
#include "base/CryptageAES.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/RegistryStore.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurWebService.h"
#include "suite/webservice/ServiceDonnees.h"
#include "tests/dal/BaseMariaDB.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dal/ServeurHttpEssai.h"
#include "tests/dal/ServiceWebEssai.h"
#include "tests/dal/ValeursPiegees.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

// The engine's protected parts within reach of the tests.
class TMoteurWS : public TQELMoteurWebService
{
public:
    using TQELDAL::ChaineDateSQL;
    using TQELMoteurWebService::DebutBlocTransactionnel;
    using TQELMoteurWebService::Executer;
    using TQELMoteurWebService::FinBlocTransactionnel;
};

// Fixture for the tests that need a real store: a request leaves the engine behind ws, crosses
// http, and service runs it on the schema that serveur describes. The tests prepare rows with cnx
// and check them with Lire or Compter, which do not go through the engine, so a write is judged by
// what the database holds and not by what the engine reports.
class MoteurWebServiceTest : public BaseMariaDB
{
protected:
    // Builds the chain from the store towards the client: the fixed key, the service, the HTTP
    // server, then the connection. Each step needs the one before it, the connection for instance
    // needing the port the server listens on.
    void SetUp() override
    {
        BaseMariaDB::SetUp();
        // A skip or a fatal failure in the base class only leaves the base's own SetUp, so it has
        // to be tested here. Without this return the rest would run with no database behind it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The engine works with the fixed key stored here, while the service receives the same
        // value as an argument. The two have to agree before Open, otherwise the opening is
        // refused, as AWrongConnectionKeyIsRefusedAndRunsNothing shows.
        EcrireCleFixe(kCleFixe);
        service = std::make_unique<TServiceDonnees>(kCleFixe, kCleConnexion, serveur.Parametres());
        // This handler runs in the server's thread and reaches the fixture through this, so
        // service and AvantTraitement must outlive the server.
        http = std::make_unique<TServeurHttpEssai>([this](const TRequeteRecue &r, int) {
            if (AvantTraitement)
                AvantTraitement(r);
            // The service's status and body are passed on unchanged; just the reason phrase is
            // made here, "OK" for 200 and "Erreur" for any other status. Error statuses thus reach
            // the engine as real HTTP errors.
            const TReponseService reponse = service->Traiter(r.Cible, r.Corps);
            return TReponseEssai{TReponseEssai::Repondre,
                                 TServeurHttpEssai::Reponse(
                                     reponse.Statut, reponse.Statut == 200 ? "OK" : "Erreur", reponse.Corps)};
        });
        ws = Connexion(kCleConnexion);
        ws->Open();
        // Borrowed from ws, which owns the engine. A test that replaces ws has to take this
        // pointer again, as the Preparer steps further down do.
        mws = static_cast<TQELMoteurWebService *>(ws->Moteur());
    }
    // Takes the chain down from the client's end: the connection goes while the server can still
    // answer it, the server goes before the service its handler uses, and the base class comes
    // last. After a skipped SetUp the pointers are null and the resets do nothing.
    void TearDown() override
    {
        ws.reset();
        http.reset();
        BaseMariaDB::TearDown();
    }

    // Returns a connection that is configured but not yet open, so that a test can choose its key
    // or set the service up before calling Open. A Port of 0 stands for the port of the fixture's
    // own server.
    std::unique_ptr<TQELDataBase> Connexion(const QString &Cle, int Port = 0)
    {
        // The address carries a path and a parameter on purpose: the engine has to put its service
        // and action names between the two, so "/Api?x=1" ends up as
        // "/api/ServiceQelProd.svc/OuvrirConnexion?x=1".
        std::unique_ptr<TQELDataBase> b(QELBdd::CreerConnexionWebService(
            u"http://127.0.0.1:%1/Api?x=1"_s.arg(Port ? Port : http->Port()), serveur.Nom(),
            TestSupport::DataFile(u"dal"_s), u"DB_CLIENTS.STRUCT"_s, false));
        // The connection's name differs from the schema's name by its "ws_" prefix. The log test
        // searches for this prefixed name to recognise the lines of this connection.
        b->SetDatabaseName(u"ws_"_s + serveur.Nom());
        auto *m = dynamic_cast<TQELMoteurWebService *>(b->Moteur());
        EXPECT_NE(m, nullptr);
        m->SetCleEncryptage(Cle);
        // Keeps a refused opening quiet, so that a test can call Open with a wrong key and then
        // look at Connecte.
        m->SetAffichageErreurConnexion(false);
        return b;
    }

    // Opens a table through the fixture's current connection. The fields, the primary key and the
    // auto-increment field are set before OuvrirTable, and Ajouter later puts the new key into
    // that auto-increment field. The caller owns the result and must drop it before ws is
    // replaced.
    std::unique_ptr<TTableTest> OuvrirWS(const QString &table)
    {
        auto ds = std::make_unique<TTableTest>(table);
        ds->SetDataBase(ws.get());
        ws->CreerChampsPersistantsTable(ds.get());
        ds->SetChampsClePrimaire(ws->ObtenirChampsClePrimaire(table));
        ds->SetChampAutoInc(ws->ObtenirChampAutoInc(table));
        mws->OuvrirTable(ds.get());
        return ds;
    }

    // Gives the action names in the order the service recorded them and leaves the SQL texts out.
    // The history belongs to the service and covers the whole test, the fixture's opening included
    // if it was recorded.
    QStringList Actions() const
    {
        QStringList a;
        for (const auto &[action, sql] : service->Historique())
            a << action;
        return a;
    }

    // Called by the server's thread before each request is served.
    std::function<void(const TRequeteRecue &)> AvantTraitement;
    // Declared before http, so it is destroyed after it: members go in reverse order, and the
    // server's handler calls this object.
    std::unique_ptr<TServiceDonnees> service;
    std::unique_ptr<TServeurHttpEssai> http;
    std::unique_ptr<TQELDataBase> ws;
    TQELMoteurWebService *mws = nullptr;
};

// Covers what the engine decides without a server: how an address is split, the order of the
// checks before an opening, and how many records a keyed read asks for at a time.
TEST(MoteurWebService, AddressKeysAndReadBatchSizes)
{
    EcrireCleFixe(kCleFixe);
    TQELMoteurWebService m;
    EXPECT_EQ(m.Service(), u"ServiceQelProd.svc/"_s);
    // The query part is cut off and kept aside, and the rest gets a closing slash if it has none.
    // The case of the letters is left as typed at this stage.
    m.SetUrl(u"HTTPS://LocalHost:1/Api?x=1"_s);
    EXPECT_EQ(m.ParamsUrl(), u"?x=1"_s);
    EXPECT_EQ(m.Url(), u"HTTPS://LocalHost:1/Api/"_s);
    m.SetUrl(u"http://hote"_s);
    EXPECT_EQ(m.Url(), u"http://hote/"_s);
    EXPECT_TRUE(m.ParamsUrl().isEmpty());

    // The key has 15 characters, one fewer than the 16 of the other connection key written out in
    // these tests, "Autre-cle-16-car".
    EXPECT_EQ(MessageDe([&] { m.SetCleEncryptage(u"quinze-caracter"_s); }), QELDALMsg::Texte(64161));
    EXPECT_EQ(MessageDe([&] { m.BaseMySQL(); }), QELDALMsg::Texte(64245));
    // The settings are checked one after the other: database name, then service, then address.
    // Each step below repairs the previous error and creates the next one, so each message proves
    // that the earlier checks passed. No request is needed for these errors.
    EXPECT_EQ(MessageDe([&] { m.OuvrirConnexion(); }), QELDALMsg::Texte(64195));
    m.SetNomBaseDeDonnees(u"base"_s);
    m.SetService(QString());
    EXPECT_EQ(MessageDe([&] { m.OuvrirConnexion(); }), QELDALMsg::Texte(64243));
    m.SetService(u"S.svc"_s);
    m.SetUrl(QString());
    EXPECT_EQ(MessageDe([&] { m.OuvrirConnexion(); }), QELDALMsg::Texte(64244));

    // A tenth of the records, halves to even, between 10 and 50.
    const struct
    {
        // Worked cases: 105 gives 10.5 and goes to the even 10, while 115 gives 11.5 and goes to
        // 12. 106 gives 10.6, so 11, and 114 gives 11.4, so 11 as well. 495 gives 49.5, which goes
        // to 50, 0 is raised to 10, and 2000 gives 200, which is cut to 50.
        int Enregistrements, Attendu;
    } cas[] = {{0, 10}, {105, 10}, {106, 11}, {114, 11}, {115, 12}, {494, 49}, {495, 50}, {2000, 50}};
    for (const auto &c : cas) {
        // The records live in an in-memory table with a single field, since nothing but their
        // number matters to the calculation. A new table for each case keeps the counts apart.
        TTableTest t(u"T"_s);
        t.AddField(CreateFieldOfType(ftInteger, u"N"_s));
        t.Open();
        for (int i = 0; i < c.Enregistrements; ++i) {
            t.Append();
            t.Post();
        }
        EXPECT_EQ(m.NbEnregFindKey(&t), c.Attendu) << c.Enregistrements;
    }
    // Without a table there is nothing to count, and the lower bound applies.
    EXPECT_EQ(m.NbEnregFindKey(nullptr), 10);
}

// The engine here has never been opened, and its literals have the MySQL form. The Jet form needs
// a service that says it is one, so it is checked at the end of TheOpeningAnswerChoosesTheDialect.
TEST(MoteurWebService, DateLiteralsOfBothServiceKinds)
{
    TMoteurWS m;
    // The time is 12:05:09, chosen because its minutes and seconds have one digit: the literals
    // show that no leading zero is added, "12:5:9".
    const TDateTime midi = DateSerial::EncodeTime(12, 5, 9, 0);
    // The form follows from which parts are present. With neither date nor time it is DATE(0-0-0),
    // with a time alone a plain quoted text with a zero date, and with both a TIMESTAMP.
    EXPECT_EQ(m.ChaineDateSQL(0, 0, 0, 0), u"DATE(0-0-0)"_s);
    EXPECT_EQ(m.ChaineDateSQL(0, 0, 0, midi), u"'0-0-0 12:5:9'"_s);
    EXPECT_EQ(m.ChaineDateSQL(2024, 3, 7, DateSerial::EncodeDate(2024, 3, 7) + midi),
              u"TIMESTAMP('2024-3-7 12:5:9')"_s);
}

TEST(MoteurWebService, AnOpeningThatFailsForGoodEndsTheProgramAfterSayingSo)
{
    EcrireCleFixe(kCleFixe);
    // The port comes from PortLibre and the test starts no server on it, so the engine meets a
    // connection failure and not an HTTP error.
    const int port = PortLibre();
    // The statement runs in a child process, because the engine ends the process it runs in. The
    // pattern is compared with the child's stderr, which is why the message hook prints there.
    // Hooks set inside the statement do not reach the other tests.
    EXPECT_EXIT(
        {
            Hooks::DefinirMessageOK([](const QString &Texte, TMsgDlgType) {
                fprintf(stderr, "%s\n", Texte.toUtf8().constData());
            });
            TQELMoteurWebService m;
            m.SetUrl(u"http://127.0.0.1:%1/"_s.arg(port));
            m.SetNomBaseDeDonnees(u"base"_s);
            m.SetCleEncryptage(kCleConnexion);
            m.OuvrirConnexion();
        },
        ::testing::ExitedWithCode(1), "Impossible d'effectuer la connexion au serveur !");
}

// Covers an opening with a connection window defined, where the user's choice decides. Going on
// sends the opening again, and giving up raises an exception instead of ending the process.
TEST(MoteurWebService, FailedOpeningsShowTheConnectionWindowUntilTheUserGivesUp)
{
    EcrireCleFixe(kCleFixe);
    int ouvertures = 0;
    int echecs = 0;
    // Refuses the first echecs openings with status 500 and accepts the later ones. The counters
    // are captured by reference, so the second half of the test can set them back and use the same
    // server.
    TServeurHttpEssai http([&](const TRequeteRecue &, int) {
        ++ouvertures;
        const bool echec = ouvertures <= echecs;
        return TReponseEssai{TReponseEssai::Repondre,
                             echec ? TServeurHttpEssai::Reponse(500, "Erreur", "service indisponible")
                                   : TServeurHttpEssai::Reponse(200, "OK", "{\"typeMoteurStr\":\"MYSQL\"}")};
    });
    QList<int> fenetres;
    bool reessayer = true;
    // The window is shared by the engines of the whole process, since it is set through a static
    // function. This one refers to local variables and has to be removed before the test returns.
    TQELMoteurWebService::DefinirFenetreErreurServeur([&](int essai) {
        fenetres << essai;
        return reessayer;
    });
    // Four failures: the silent resend, then the window at each one, without a limit.
    echecs = 4;
    TQELMoteurWebService m;
    m.SetUrl(u"http://127.0.0.1:%1/"_s.arg(http.Port()));
    m.SetNomBaseDeDonnees(u"base"_s);
    m.SetCleEncryptage(kCleConnexion);
    m.OuvrirConnexion();
    EXPECT_TRUE(m.Connecte());
    // Openings 1 and 2 fail before a window is shown, the second being the silent resend. Window 1
    // leads to opening 3, window 2 to opening 4, and window 3 to opening 5, which succeeds.
    EXPECT_EQ(fenetres, (QList<int>{1, 2, 3}));
    EXPECT_EQ(ouvertures, 5);

    // The user chooses to close: the error reaches the caller with its help topic, the program
    // is not ended here.
    ouvertures = 0;
    // More failures than the engine will meet, so it is the user's refusal that stops the attempts
    // and not a success.
    echecs = 100;
    fenetres.clear();
    reessayer = false;
    TQELMoteurWebService abandon;
    abandon.SetUrl(u"http://127.0.0.1:%1/"_s.arg(http.Port()));
    abandon.SetNomBaseDeDonnees(u"base"_s);
    abandon.SetCleEncryptage(kCleConnexion);
    // A plain try block and not MessageDe, because the help topic is checked along with the text.
    try {
        abandon.OuvrirConnexion();
        ADD_FAILURE() << "the opening did not fail";
    } catch (const TQELDALException &e) {
        EXPECT_EQ(e.HelpContext(), 12);
        EXPECT_TRUE(e.Message().startsWith(QELDALMsg::Texte(64242))) << e.Message().toStdString();
    }
    // Removed before the checks below, and in any case before fenetres and reessayer go out of
    // scope.
    TQELMoteurWebService::DefinirFenetreErreurServeur({});
    EXPECT_EQ(fenetres, QList<int>{1});
    EXPECT_FALSE(abandon.Connecte());
}

// An answer with status 200 can still be unusable. The first half covers numbers expected after a
// write, the second the opening answer that names the kind of store.
TEST(MoteurWebService, RepliesThatAreNotWhatWasAskedAreErrors)
{
    EcrireCleFixe(kCleFixe);
    // A number was asked: a count or a key of 0 is never made up.
    QByteArray reponse;
    TServiceEssai service;
    // Returns whatever the test last put in reponse, so one opened engine serves the whole table
    // of cases.
    service.Lecture = [&](int, int &) { return reponse; };
    TMoteurWS m;
    OuvrirSurService(m, service);
    const struct
    {
        QByteArray Reponse;
        bool Nombre;
        int Valeur;
    } cas[] = {{"12", true, 12}, {" 7\r\n", true, 7}, {"", false, 0}, {"abc", false, 0}, {"1.5", false, 0}};
    // Blanks and line ends around a number are accepted, so " 7\\r\\n" is 7. An empty answer,
    // letters and a decimal number are refused. Each answer is tried twice, once as a count of
    // rows and once as a new key.
    for (const auto &c : cas) {
        reponse = c.Reponse;
        // -1 is not among the expected values, so a result that was never assigned cannot pass for
        // a right one.
        int compte = -1, cle = -1;
        const QString erreurCompte = MessageDe([&] { compte = m.Executer(u"DELETE FROM T"_s); });
        const QString erreurCle = MessageDe([&] {
            cle = m.ExecuterSQLInsert(nullptr, u"INSERT INTO T (N) VALUES (%1)"_s.arg(c.Valeur), true);
        });
        EXPECT_EQ(erreurCompte.isEmpty(), c.Nombre) << c.Reponse.constData();
        EXPECT_EQ(erreurCle.isEmpty(), c.Nombre) << c.Reponse.constData();
        if (c.Nombre) {
            EXPECT_EQ(compte, c.Valeur);
            EXPECT_EQ(cle, c.Valeur);
        } else {
            EXPECT_TRUE(erreurCompte.contains(u"un nombre était attendu"_s)) << erreurCompte.toStdString();
        }
    }

    // An opening reply that does not say which store the service runs: no dialect is guessed.
    QByteArray ouverture;
    TServeurHttpEssai http([&](const TRequeteRecue &, int) {
        return TReponseEssai{TReponseEssai::Repondre, TServeurHttpEssai::Reponse(200, "OK", ouverture)};
    });
    // In turn: a text that is not JSON, an array where an object is needed, an object without the
    // kind, and a kind that is not a string. An empty string as kind is another matter, and
    // TheOpeningAnswerChoosesTheDialect shows it accepted as not MySQL.
    for (const QByteArray &texte : {QByteArray("pas du JSON"), QByteArray("[\"MYSQL\"]"),
                                    QByteArray("{\"Msg\":\"\"}"), QByteArray("{\"typeMoteurStr\":3}")}) {
        ouverture = texte;
        // A new engine for each answer, so that nothing learnt from an earlier opening can help.
        TQELMoteurWebService w;
        w.SetUrl(u"http://127.0.0.1:%1/"_s.arg(http.Port()));
        w.SetNomBaseDeDonnees(u"base"_s);
        w.SetCleEncryptage(kCleConnexion);
        EXPECT_TRUE(
            MessageDe([&] { w.OuvrirConnexion(); }).startsWith(u"Réponse d'ouverture du service illisible"_s))
            << texte.constData();
        EXPECT_FALSE(w.Connecte());
    }
}

TEST(MoteurWebService, AFailingReadIsResentWithLongerTimeOutsThenThroughTheWindow)
{
    EcrireCleFixe(kCleFixe);
    TServiceEssai service;
    // Four failures: the silent resend after the opening, the longer time-out, then two windows.
    service.Lecture = [](int n, int &statut) -> QByteArray {
        statut = n <= 4 ? 500 : 200;
        return n <= 4 ? "panne" : kUneLigne;
    };
    QList<int> fenetres;
    TQELMoteurWebService::DefinirFenetreErreurServeur([&](int essai) {
        fenetres << essai;
        return true;
    });
    TQELMoteurWebService m;
    EXPECT_TRUE(LireUnEnregistrement(m, service));
    TQELMoteurWebService::DefinirFenetreErreurServeur({});
    EXPECT_EQ(fenetres, (QList<int>{1, 2}));
    // Read 2 is the silent resend and read 3 the one with the longer time-out. Window 1 leads to
    // read 4 and window 2 to read 5, which makes five reads for two windows.
    EXPECT_EQ(service.Lectures, 5);

    // Without a window, or with a 400 answer, the error goes to the caller at once.
    TServiceEssai refus;
    // A 400 answer says the request itself is wrong, so asking the user to try again would change
    // nothing. The body of the answer becomes the message of the exception.
    refus.Lecture = [](int, int &statut) -> QByteArray {
        statut = 400;
        return "requête incorrecte";
    };
    // Defined although it must not be called: with no window at all, the test could not tell a
    // window held back by the 400 answer from a window that was missing.
    TQELMoteurWebService::DefinirFenetreErreurServeur([&](int) {
        ADD_FAILURE() << "no window for a 400 answer";
        return true;
    });
    TQELMoteurWebService m400;
    EXPECT_EQ(MessageDe([&] { LireUnEnregistrement(m400, refus); }), u"requête incorrecte"_s);
    TQELMoteurWebService::DefinirFenetreErreurServeur({});
    EXPECT_EQ(refus.Lectures, 2); // the one silent resend after the opening
}

// The user always chooses to go on here, so the end comes from the engine's own limit. The
// openings have no such limit, but a read stops after the fifth window.
TEST(MoteurWebService, ReadsThatKeepFailingEndTheProgramAfterFiveTries)
{
    // The pattern wants the fifth window first and the service's message somewhere after it. The
    // group (.|\\n)* lets other lines stand between the two even where a dot does not match a line
    // end.
    EXPECT_EXIT(
        {
            EcrireCleFixe(kCleFixe);
            Hooks::DefinirMessageOK([](const QString &Texte, TMsgDlgType) {
                fprintf(stderr, "%s\n", Texte.toUtf8().constData());
            });
            TQELMoteurWebService::DefinirFenetreErreurServeur([](int essai) {
                fprintf(stderr, "fenetre %d\n", essai);
                return true;
            });
            TServiceEssai service;
            service.Lecture = [](int, int &statut) -> QByteArray {
                statut = 500;
                return "panne durable";
            };
            TQELMoteurWebService m;
            LireUnEnregistrement(m, service);
        },
        ::testing::ExitedWithCode(1), "fenetre 5\n(.|\n)*panne durable");
}

// Closing the service's side is a request of its own. It differs from a read in that a failure is
// neither sent again nor raised as an exception.
TEST(MoteurWebService, ClosingTheServiceConnectionGoesOnceAndAFailureEndsTheProgram)
{
    EcrireCleFixe(kCleFixe);
    TServiceEssai service;
    service.Lecture = [](int, int &) -> QByteArray { return ""; };
    TQELMoteurWebService m;
    OuvrirSurService(m, service);
    m.FermerConnexionService();
    EXPECT_FALSE(m.Connecte());
    // The two targets are the opening and the closing, so the closing was sent once.
    ASSERT_EQ(service.Cibles.size(), 2);
    EXPECT_TRUE(service.Cibles[1].endsWith("/FermerConnexion")) << service.Cibles[1].constData();

    // Not resent, even as the first request after the opening: the program ends after saying so.
    EXPECT_EXIT(
        {
            Hooks::DefinirMessageOK([](const QString &Texte, TMsgDlgType Type) {
                fprintf(stderr, "%d %s\n", int(Type), Texte.toUtf8().constData());
            });
            TServiceEssai panne;
            panne.Lecture = [](int n, int &statut) -> QByteArray {
                statut = 500;
                fprintf(stderr, "envoi %d\n", n);
                return "panne";
            };
            TQELMoteurWebService p;
            OuvrirSurService(p, panne);
            p.FermerConnexionService();
        },
        ::testing::ExitedWithCode(1),
        QStringLiteral("envoi 1\n%1 Impossible d'effectuer la connexion au serveur !\n$")
            .arg(int(mtError))
            .toUtf8()
            .constData());
}

TEST(MoteurWebService, AServiceCacheErrorReopensTheConnectionOnceAndTracesAskTheServiceToo)
{
    EcrireCleFixe(kCleFixe);
    TServiceEssai service;
    // The text of the answer matters, not just its status: this one makes the engine open the
    // connection again before it repeats the read.
    service.Lecture = [](int n, int &statut) -> QByteArray {
        statut = n == 1 ? 500 : 200;
        return n == 1 ? "Erreur cache du service" : kUneLigne;
    };
    // Tracing is on for this read alone and goes off before the checks, so that a failed ASSERT
    // cannot leave it on for the tests that follow.
    QELLog::Activer();
    TQELMoteurWebService m;
    const bool lu = LireUnEnregistrement(m, service);
    QELLog::Desactiver();
    EXPECT_TRUE(lu);
    // The four targets are the opening, the read refused with the cache error, the second opening,
    // and the read sent again. The last one carries LOG=1 because tracing is on.
    ASSERT_EQ(service.Cibles.size(), 4);
    EXPECT_TRUE(service.Cibles[2].contains("/OuvrirConnexion"));
    EXPECT_TRUE(service.Cibles[3].endsWith("/Select?LOG=1")) << service.Cibles[3].constData();
}

TEST(MoteurWebService, FolderNamesAndTimingFailures)
{
    const struct
    {
        // The result is the last part of the path, closed by a backslash whether or not the path
        // had a final separator. Both kinds of slash are understood, so "/srv/paie/D1" gives
        // "D1\\" too, and an empty path stays empty.
        const char16_t *Rep, *Attendu;
    } dossiers[] = {{u"C:\\Paie\\D1\\", u"D1\\"}, {u"C:\\Paie\\D1", u"D1\\"}, {u"D1", u"D1\\"}, {u"", u""},
                    {u"/srv/paie/D1/", u"D1\\"},  {u"/srv/paie/D1", u"D1\\"}};
    for (const auto &d : dossiers)
        EXPECT_EQ(TQELMoteurWebService::RepertoireDossier(QString::fromUtf16(d.Rep)),
                  QString::fromUtf16(d.Attendu));

    EcrireCleFixe(kCleFixe);
    const struct
    {
        // An error that says the action is unknown gets a message of its own, 64164. Any other
        // error is placed inside message 64163.
        QByteArray Reponse;
        int Message;
    } cas[] = {{"RecupererTempsTransmission : action inconnue", 64164}, {"panne", 64163}};
    for (const auto &c : cas) {
        TServiceEssai service;
        service.Lecture = [&](int, int &statut) {
            statut = 500;
            return c.Reponse;
        };
        // The engine gets its settings but is not opened by the test, and the measuring call is
        // made directly.
        TQELMoteurWebService m;
        m.SetUrl(u"http://127.0.0.1:%1/"_s.arg(service.Serveur.Port()));
        m.SetNomBaseDeDonnees(u"base"_s);
        m.SetCleEncryptage(kCleConnexion);
        const QString message = MessageDe([&] { m.RecupererTempsTransmission(u"SELECT 1"_s); });
        EXPECT_EQ(message,
                  c.Message == 64164 ? QELDALMsg::Texte(64164) : QELDALMsg::Formater(64163, {u"panne"_s}));
        EXPECT_EQ(service.Lectures, 1); // never resent
    }
}

// The service names its kind of store in the opening answer, and the SQL the engine writes
// afterwards follows from it: date forms and the quoting of names.
TEST(MoteurWebService, TheOpeningAnswerChoosesTheDialect)
{
    EcrireCleFixe(kCleFixe);
    QByteArray genre;
    // The same answer is given to each request, whatever its action, including the statement that
    // ViderTable sends at the end.
    TServeurHttpEssai http([&](const TRequeteRecue &, int) {
        return TReponseEssai{
            TReponseEssai::Repondre,
            TServeurHttpEssai::Reponse(200, "OK", "{\"typeMoteurStr\":\"" + genre + "\",\"Msg\":\"\"}")};
    });
    const struct
    {
        // The comparison ignores case. A kind other than MySQL, even an empty one, gives an engine
        // that is not a MySQL one, without an error.
        QByteArray Genre;
        bool MySQL;
    } cas[] = {{"mysql", true}, {"MySQL", true}, {"JET", false}, {"", false}};
    for (const auto &c : cas) {
        genre = c.Genre;
        TMoteurWS m;
        m.SetUrl(u"http://127.0.0.1:%1"_s.arg(http.Port()));
        m.SetNomBaseDeDonnees(u"base"_s);
        m.SetCleEncryptage(kCleConnexion);
        m.OuvrirConnexion();
        EXPECT_EQ(m.BaseMySQL(), c.MySQL) << c.Genre.constData();
        // The address has no path here, so the action starts with the service name and has no
        // leading slash. The fixture's address has one and gives "/api/ServiceQelProd.svc/".
        EXPECT_EQ(m.ActionWebPost(), u"ServiceQelProd.svc/"_s);
    }
    // A Jet service's date literals.
    genre = "JET";
    TMoteurWS m;
    m.SetUrl(u"http://127.0.0.1:%1"_s.arg(http.Port()));
    m.SetNomBaseDeDonnees(u"base"_s);
    m.SetCleEncryptage(kCleConnexion);
    m.OuvrirConnexion();
    const TDateTime midi = DateSerial::EncodeTime(12, 5, 9, 0);
    // With neither date nor time the Jet literal is a bare 0, and a part that stands alone becomes
    // a TIMESERIAL or DATESERIAL call. Date and time together become a quoted text, day first and
    // padded with zeros: 7 March 2024 at 12:05:09 is '07-03-2024 12:05:09'.
    EXPECT_EQ(m.ChaineDateSQL(0, 0, 0, 0), u"0"_s);
    EXPECT_EQ(m.ChaineDateSQL(0, 0, 0, midi), u"TIMESERIAL(12,5,9)"_s);
    EXPECT_EQ(m.ChaineDateSQL(2024, 3, 7, DateSerial::EncodeDate(2024, 3, 7)), u"DATESERIAL(2024,3,7)"_s);
    EXPECT_EQ(m.ChaineDateSQL(2024, 3, 7, DateSerial::EncodeDate(2024, 3, 7) + midi),
              u"'07-03-2024 12:05:09'"_s);

    // The names the engine writes itself are in the service's dialect.
    m.ViderTable(u"CLIENT"_s);
    // Read straight after ViderTable without waiting, so the statement must have been sent by the
    // time that call returns.
    const QJsonObject corps = QJsonDocument::fromJson(http.Requetes().last().Corps).object();
    // The statement travels under two keys, the fixed one and the connection's. The test prepares
    // both as CryptageAES handles, decrypts the Rq field with them in that order, and releases
    // each pair at the end.
    quint32 contexteFixe = 0, cleFixe = 0, contexte = 0, cle = 0;
    CryptageAES::CreerCle(kCleFixe, contexteFixe, cleFixe);
    CryptageAES::CreerCle(kCleConnexion, contexte, cle);
    // The brackets around the name are the point of the check: they are Jet's quoting, taken from
    // the kind given at the opening.
    EXPECT_EQ(CryptageAES::DecrypterDouble(cleFixe, cle, corps.value(u"Rq"_s).toString()),
              u"DELETE FROM [CLIENT]"_s);
    CryptageAES::LibererCle(contexteFixe, cleFixe);
    CryptageAES::LibererCle(contexte, cle);
}

// A write that fails as the first request after an opening is not resent: the service may have stored
// it before its answer was lost. Synchronous or queued alike.
TEST(MoteurWebService, TheFirstWriteAfterAnOpeningIsNeverSentTwice)
{
    EcrireCleFixe(kCleFixe);
    for (const bool synchrone : {true, false}) {
        TServiceEssai service;
        service.Lecture = [](int, int &statut) -> QByteArray {
            statut = 500;
            return "réponse perdue";
        };
        TQELMoteurWebService m;
        OuvrirSurService(m, service);
        if (synchrone) {
            // The two calls differ in their third flag alone: true waits for the answer and raises
            // the error here, false puts the write in the queue.
            EXPECT_THROW(m.ExecuterSQL(nullptr, u"INSERT INTO T (N) VALUES (1)"_s, false, false, true, false),
                         TQELDALException);
        } else {
            m.ExecuterSQL(nullptr, u"INSERT INTO T (N) VALUES (1)"_s, false, false, false, false);
            // The queued call returned without an error. The failure can be read from
            // ErreurAsynchrone once the queue has been waited for.
            m.AttendreFinEnvoi();
            EXPECT_FALSE(m.ErreurAsynchrone().isEmpty());
        }
        // A read in the same position would have been sent a second time. For an insert that could
        // store the row twice, so one send is all that is allowed.
        EXPECT_EQ(service.Lectures, 1) << synchrone;
    }
}

// The program giving up on the service while a block's batch awaits its answer: the writes of the
// batch are in the log before the process ends.
TEST(MoteurWebService, GivingUpLogsTheWritesNotConfirmed)
{
    EcrireCleFixe(kCleFixe);
    // The log is created before the child process starts, and its name is kept here so that the
    // test can read the file once the child has ended.
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"abandon.rpt"_s, true));
    const QString journal = QELLog::ObtenirNomFichierErreurEnCours();
    // The empty pattern accepts any output: the exit code is checked here, and the log afterwards.
    EXPECT_EXIT(
        {
            Hooks::DefinirMessageOK([](const QString &, TMsgDlgType) {});
            TServiceEssai service;
            service.Lecture = [](int, int &statut) -> QByteArray {
                statut = 500;
                return "Erreur cache du service";
            };
            TMoteurWS m;
            OuvrirSurService(m, service);
            m.DebutBlocTransactionnel();
            for (int i = 0; i < 3; ++i)
                m.EnvoyerRequete(u"INSERT INTO T (N) VALUES (%1)"_s.arg(i));
            m.FinBlocTransactionnel();
        },
        ::testing::ExitedWithCode(1), "");
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        QString::fromUtf8(f.readAll()).count(u"Transaction non confirmée par le service (Requete n° "_s), 3);
}

// Checks the opening as it looks on the wire, then that the lists of tables and databases come
// back through the service.
TEST_F(MoteurWebServiceTest, OpeningTellsTheKindAndTheRequestsFollowTheAddress)
{
    EXPECT_TRUE(mws->Connecte());
    EXPECT_TRUE(mws->BaseMySQL());
    // The path is in lower case although the address was given as "/Api".
    EXPECT_EQ(mws->ActionWebPost(), u"/api/ServiceQelProd.svc/"_s);
    const QList<TRequeteRecue> recues = http->Requetes();
    ASSERT_FALSE(recues.isEmpty());
    EXPECT_EQ(recues.first().Cible, "/api/ServiceQelProd.svc/OuvrirConnexion?x=1");
    EXPECT_EQ(recues.first().EnTete("User-Agent"), "QelDalWS");
    EXPECT_EQ(recues.first().EnTete("Content-Type"), "application/json");
    // Names travel encrypted: the plain database name is nowhere in the body.
    EXPECT_FALSE(recues.first().Corps.contains(serveur.Nom().toUtf8()));
    EXPECT_TRUE(recues.first().Corps.startsWith("{\"Db\":\""));

    QStringList tables;
    mws->ObtenirListeTables(tables);
    // Compared without case because the spelling in which MariaDB returns table names depends on
    // the server's settings.
    EXPECT_TRUE(tables.contains(u"client"_s, Qt::CaseInsensitive));
    EXPECT_TRUE(mws->BaseDeDonneesExiste(serveur.Nom()));
    EXPECT_FALSE(mws->BaseDeDonneesExiste(u"absente_ws"_s));
}

TEST_F(MoteurWebServiceTest, AnUpdateNoticeAtOpeningIsShownAsAWarning)
{
    QList<QPair<QString, TMsgDlgType>> messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType Type) { messages.append({Texte, Type}); });
    // Set after the fixture's own connection was opened, so the notice can be seen by the second
    // connection alone and exactly one message is expected.
    service->SetMessageOuverture(u"Une Mise à jour du service est prévue."_s);
    auto autre = Connexion(kCleConnexion);
    autre->Open();
    // The hook refers to the local list, so it is taken away before that list disappears.
    Hooks::DefinirMessageOK({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().second, mtWarning);
}

// Takes one record through reading, insertion, change and deletion, then loads records by key. The
// rows are checked in the database itself after each write.
TEST_F(MoteurWebServiceTest, TablesReadAndWriteThroughTheService)
{
    // The first row holds the text 'NULL' in NOTE and the second a real NULL, so a reader that
    // confused them would fail on one of the two.
    cnx.Executer(
        u"INSERT INTO CLIENT (CODE, NOM, NOTE, ACTIF, NAISSANCE, SOLDE) VALUES "
        "('C1', 'Dupont', 'NULL', 0, '2020-12-25 10:30:00', -12.5), ('C2', 'Durand', NULL, 1, NULL, 3)"_s);
    auto ds = OuvrirWS(u"CLIENT"_s);
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->AsString(), u"Dupont"_s);
    // The text "NULL" is data; SQL NULL reads as null.
    EXPECT_EQ(ds->FieldByName(u"NOTE"_s)->AsString(), u"NULL"_s);
    EXPECT_FALSE(ds->FieldByName(u"ACTIF"_s)->AsBoolean());
    EXPECT_DOUBLE_EQ(ds->FieldByName(u"SOLDE"_s)->AsFloat(), -12.5);
    EXPECT_DOUBLE_EQ(
        ds->FieldByName(u"NAISSANCE"_s)->AsDateTime(),
        DateSerial::Compose(DateSerial::EncodeDate(2020, 12, 25), DateSerial::EncodeTime(10, 30, 0, 0)));
    ds->Next();
    EXPECT_TRUE(ds->FieldByName(u"NOTE"_s)->IsNull());
    EXPECT_TRUE(ds->FieldByName(u"NAISSANCE"_s)->IsNull());

    // An insert returns the service's new key into the record.
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"C3"_s);
    // Both kinds of quotes in one value: the text has to survive the JSON body and the SQL
    // statement unchanged.
    ds->FieldByName(u"NOM"_s)->SetAsString(u"O'Hara \"le\" 2"_s);
    // Ajouter waits for the service's answer, because the new key is read from the record on the
    // next line, before Post.
    mws->Ajouter(ds.get(), Valeurs(*ds));
    const int id = ds->FieldByName(u"ID"_s)->AsInteger();
    ds->Post();
    EXPECT_EQ(Lire(u"SELECT NOM FROM CLIENT WHERE ID = %1"_s.arg(id)), u"O'Hara \"le\" 2"_s);

    ds->Edit();
    ds->FieldByName(u"SOLDE"_s)->SetAsFloat(7.25);
    mws->Modifier(ds.get(), u"SOLDE"_s, {}, Valeurs(*ds));
    ds->Post();
    // Modifier and Supprimer put their statement in the queue. Lire asks the database directly and
    // would not wait for it, so the queue has to be emptied before the check.
    mws->AttendreFinEnvoi();
    EXPECT_EQ(Lire(u"SELECT SOLDE FROM CLIENT WHERE ID = %1"_s.arg(id)), u"7.25"_s);

    mws->Supprimer(ds.get());
    mws->AttendreFinEnvoi();
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM CLIENT WHERE ID = %1"_s.arg(id)), u"0"_s);
    EXPECT_TRUE(Actions().contains(u"Insert"_s));
    EXPECT_TRUE(Actions().contains(u"Update"_s));
    EXPECT_TRUE(Actions().contains(u"Delete"_s));

    // Records by key: one, none, and a key that finds two.
    auto seul = std::make_unique<TTableTest>(u"CLIENT"_s);
    seul->SetDataBase(ws.get());
    ws->CreerChampsPersistantsTable(seul.get());
    EXPECT_TRUE(mws->ChargerEnregistrement(seul.get(), u"CODE"_s, {u"C2"_s}));
    EXPECT_EQ(seul->FieldByName(u"NOM"_s)->AsString(), u"Durand"_s);
    EXPECT_FALSE(mws->ChargerEnregistrement(seul.get(), u"CODE"_s, {u"absent"_s}));
    // Makes NOM ambiguous: C2 and C4 are now both called Durand. A key that finds two records
    // raises an error, while one that finds none just returns false.
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('C4', 'Durand')"_s);
    EXPECT_EQ(MessageDe([&] { mws->ChargerEnregistrement(seul.get(), u"NOM"_s, {u"Durand"_s}); }),
              QELDALMsg::Texte(64222));
}

TEST_F(MoteurWebServiceTest, HostileKeysBesideHostileValuesStayData)
{
    // The reading function asks the database directly and quotes the key through cnx. A key
    // changed on its way through the engine would therefore not be found under its original text.
    VerifierClesPiegees(*ws, ws->DatabaseName(), [&](const QString &cle) {
        // Writes go out in the background.
        mws->AttendreFinEnvoi();
        return Lire(u"SELECT VALEUR FROM PARAM WHERE CLE = "_s + cnx.Litteral(cle));
    });
}

TEST_F(MoteurWebServiceTest, QueriesTakeTheirFieldsFromTheServiceDescriptions)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('A', 'un'), ('B', 'deux');"
                 "INSERT INTO COMMANDE (NUM, CODE_CLIENT, LIBELLE) VALUES (1, 'A', 'x')"_s);
    // Two result columns are named CODE, one from CLIENT and one from the joined COMMANDE. This is
    // what makes the engine rename the second one CODE_1.
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(
        ws.get(),
        u"SELECT CLIENT.CODE, NOM, COMMANDE.CODE_CLIENT AS CODE FROM CLIENT LEFT JOIN COMMANDE "
        "ON COMMANDE.CODE_CLIENT = CLIENT.CODE ORDER BY CLIENT.CODE"_s,
        true));
    ASSERT_EQ(q->RecordCount(), 2);
    // A second column of the same name gets a suffix.
    ASSERT_NE(q->FindField(u"CODE_1"_s), nullptr);
    EXPECT_EQ(q->FieldByName(u"NOM"_s)->DataType(), ftString);
    // The size does not depend on the rows: the longest name here has four letters, and the field
    // still reports the 30 of the column.
    EXPECT_EQ(q->FieldByName(u"NOM"_s)->Size(), 30);
    q->First();
    EXPECT_EQ(q->FieldByName(u"CODE_1"_s)->AsString(), u"A"_s);
    q->Next();
    // Client B has no order, so the left join leaves the second column null. If CODE_1 were filled
    // from CLIENT.CODE by mistake, it would hold B.
    EXPECT_TRUE(q->FieldByName(u"CODE_1"_s)->IsNull());
    // The application's Jet statement reached the service in MySQL's dialect.
    const auto historique = service->Historique();
    EXPECT_FALSE(historique.last().second.contains(u'['));
}

TEST_F(MoteurWebServiceTest, TheSameReadTwiceInARowIsAnsweredFromTheLastAnswer)
{
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('A', 'un')"_s);
    const QString sql = u"SELECT CODE, NOM FROM CLIENT ORDER BY CODE"_s;
    std::unique_ptr<TQELQuery> q(QELBdd::CreerRequete(ws.get(), sql, true));
    ASSERT_EQ(q->RecordCount(), 1);
    // The number of requests is the evidence here. It must stay the same after the second read and
    // grow by one after the forced one.
    const qsizetype envoyees = http->Requetes().size();
    // Nothing is sent for the second read: the rows added meanwhile by another session are not seen.
    cnx.Executer(u"INSERT INTO CLIENT (CODE, NOM) VALUES ('B', 'deux')"_s);
    std::unique_ptr<TQELQuery> q2(QELBdd::CreerRequete(ws.get(), sql, true));
    EXPECT_EQ(q2->RecordCount(), 1);
    EXPECT_EQ(http->Requetes().size(), envoyees);
    // A forced send reads again.
    std::unique_ptr<TQELQuery> q3(QELBdd::CreerRequete(ws.get(), sql, false));
    // The last argument forces the send. The answer then has two rows, which shows that it came
    // from the database and not from the answer kept earlier.
    mws->ExecuterSQL(q3.get(), sql, true, false, false, true);
    EXPECT_EQ(q3->RecordCount(), 2);
    EXPECT_EQ(http->Requetes().size(), envoyees + 1);
}

TEST_F(MoteurWebServiceTest, PartialReadsAndTableStatements)
{
    cnx.Executer(
        u"INSERT INTO COMMANDE (NUM, CODE_CLIENT, LIBELLE) VALUES (1, 'a', 'x'), (2, 'b', 'y'), (3, 'c', 'z')"_s);
    auto ds = OuvrirWS(u"COMMANDE"_s);
    // The engine creates this data set and the caller owns it. It receives the records asked for
    // by key and leaves the rows of ds alone.
    std::unique_ptr<TDataSet> reference(mws->ObtenirDataSetReference(ds.get(), u"NUM"_s));
    mws->RecupererEnregistrements(ds.get(), reference.get(), u"NUM"_s, {u"1"_s, u"3"_s});
    ASSERT_EQ(reference->RecordCount(), 2);
    const int libelle = ds->FieldByName(u"LIBELLE"_s)->Index();
    // The value is read from the current row of the reference set. Going from "x" straight to "z"
    // shows that order 2, which was not asked for, is absent.
    EXPECT_EQ(mws->ObtenirValeurChamp(ds.get(), reference.get(), libelle, libelle).toString(), u"x"_s);
    reference->Next();
    EXPECT_EQ(mws->ObtenirValeurChamp(ds.get(), reference.get(), libelle, libelle).toString(), u"z"_s);

    // This call finds the connection by its database name, without the engine pointer. The
    // double-quoted literals reach the store as ordinary text values.
    const int id = QELBdd::ExecuterSQLInsert(ws->DatabaseName(),
                                             u"INSERT INTO CLIENT (CODE, NOM) VALUES (\"K\", \"k\")"_s, true);
    EXPECT_EQ(Lire(u"SELECT CODE FROM CLIENT WHERE ID = %1"_s.arg(id)), u"K"_s);

    mws->ViderTable(u"COMMANDE"_s);
    mws->AttendreFinEnvoi();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    // A table name that carries a second statement is refused with an error, and the CLIENT table
    // is not dropped.
    EXPECT_FALSE(MessageDe([&] { mws->ViderTable(u"COMMANDE; DROP TABLE CLIENT"_s); }).isEmpty());
    cnx.Executer(u"CREATE TABLE TMP_WS (X INT)"_s);
    TTableTest tmp(u"TMP_WS"_s);
    mws->DetruireTable(&tmp);
    EXPECT_FALSE(cnx.Tables().contains(u"tmp_ws"_s));
}

TEST_F(MoteurWebServiceTest, FoldersAreKeptInStepFileByFile)
{
    const QString racine = TestSupport::ProcessFolder() + u"/ws-fichiers"_s;
    service->SetRepertoireFichiers(racine);
    const QString rep = u"C:\\Paie\\D1\\"_s;
    // A content longer than one Base64 line, with accents and line breaks.
    const QString contenu = u"première ligne\r\n"_s + QString(120, u'x') + u"\nfin"_s;
    mws->EnvoyerFichiers(rep, QString(), u"b.cfg"_s, contenu);
    mws->EnvoyerFichiers(rep, QString(), u"c.txt"_s, u"identique"_s);
    mws->EnvoyerFichiers(rep, QString(), u"d.txt"_s, u"à supprimer"_s);
    // The service files the contents under its root, in a folder named after the database, then in
    // the last part of the client's path: "C:\\Paie\\D1\\" becomes D1.
    const QString dossier = racine + u'/' + serveur.Nom() + u"/D1"_s;
    QFile b(dossier + u"/b.cfg"_s);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(b.readAll()), contenu);
    const QList<TRequeteRecue> recues = http->Requetes();
    EXPECT_TRUE(recues.last().Corps.contains("\"Fs\":[]")) << recues.last().Corps.constData();

    // The second argument lists the files to delete, each followed by a semicolon. With no file
    // name given, the request carries an empty Cf object, just as the earlier sends without
    // deletions carried an empty Fs list.
    mws->EnvoyerFichiers(rep, u"d.txt;"_s, QString(), QString());
    EXPECT_FALSE(QFileInfo::exists(dossier + u"/d.txt"_s));
    EXPECT_TRUE(http->Requetes().last().Corps.contains("\"Cf\":{}"));

    const QString empreinte =
        QString::fromLatin1(QCryptographicHash::hash("identique", QCryptographicHash::Md5).toHex());
    QString absents;
    // The client declares c.txt with its right MD5 and z.txt, which the service does not have.
    // c.txt is identical and appears nowhere, z.txt goes into absents, and b.cfg, which exists on
    // the service alone, has to be fetched. d.txt was deleted above and is not reported.
    const QString aRecuperer = mws->ObtenirFichiersModifies(
        rep, {u"C:\\Paie\\D1\\c.txt="_s + empreinte, u"C:\\Paie\\D1\\z.txt=00"_s},
        {u"C:\\Paie\\D1\\c.txt=9"_s, u"C:\\Paie\\D1\\z.txt=1"_s}, {u"cfg"_s, u"txt"_s}, absents);
    EXPECT_EQ(aRecuperer, u"b.cfg;"_s);
    EXPECT_EQ(absents, u"z.txt;"_s);
    EXPECT_EQ(mws->RecevoirFichier(u"C:\\Paie\\D1\\b.cfg"_s), contenu);

    QList<QString> avertissements;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { avertissements << Texte; });
    // A file the service lacks gives an empty content and a warning with its bare name, not an
    // exception. The name ".." ends the same way, which makes two warnings.
    EXPECT_TRUE(mws->RecevoirFichier(u"C:\\Paie\\D1\\absent.cfg"_s).isEmpty());
    EXPECT_TRUE(mws->RecevoirFichier(u".."_s).isEmpty());
    Hooks::DefinirMessageOK({});
    EXPECT_EQ(avertissements.value(0), QELDALMsg::Formater(64199, {u"absent.cfg"_s}));
    EXPECT_EQ(avertissements.size(), 2);
    // A folder name that would leave the base's folders is refused; nothing is written.
    EXPECT_FALSE(
        MessageDe([&] { mws->EnvoyerFichiers(u"C:\\.."_s, QString(), u"e.txt"_s, u"e"_s); }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(racine + u'/' + serveur.Nom() + u"/e.txt"_s));

    const TTempsTransmission temps = mws->RecupererTempsTransmission(u"SELECT COUNT(*) FROM CLIENT"_s);
    // The durations depend on the machine, so their order is checked and not their size.
    EXPECT_GE(temps.TpsClientVersServeur, temps.TpsServeurVersService);
}

TEST_F(MoteurWebServiceTest, StatementsTheServiceEngineRefuses)
{
    // The leading spaces show that the statement is recognised after they are skipped. The write
    // is not synchronous, so an error raised by this very call is the engine's own and not the
    // server's.
    EXPECT_EQ(MessageDe([&] {
                  mws->ExecuterSQL(nullptr, u"  CREATE TABLE X (A INT)"_s, false, false, false, false);
              }),
              QELDALMsg::Formater(64193, {mws->Name()}));
    // A statement whose first word the engine does not handle is refused as well, and the message
    // names that word.
    EXPECT_EQ(
        MessageDe([&] { mws->ExecuterSQL(nullptr, u"GRANT ALL ON X TO Y"_s, false, false, false, false); }),
        QELDALMsg::Formater(64194, {u"GRANT"_s}));
    EXPECT_EQ(MessageDe([&] { mws->CreerTable(false, nullptr, nullptr); }), QELDALMsg::Texte(64226));
    // A synchronous write the server rejects comes back at once with the server's message.
    const QString message = MessageDe([&] {
        mws->ExecuterSQL(nullptr, u"INSERT INTO ABSENTE (A) VALUES (1)"_s, false, false, true, false);
    });
    EXPECT_TRUE(message.contains(u"absente"_s, Qt::CaseInsensitive)) << message.toStdString();
}

TEST_F(MoteurWebServiceTest, BackgroundWritesKeepTheirOrderAndTheirFailuresSurfaceAtTheNextRequest)
{
    // Twenty inserts, then an update of the twentieth row: if the update overtook its insert it
    // would match no row and the label would remain "v20".
    for (int i = 1; i <= 20; ++i)
        mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM, LIBELLE) VALUES (%1, \"v%1\")"_s.arg(i), false,
                         false, false, false);
    mws->ExecuterSQL(nullptr, u"UPDATE COMMANDE SET LIBELLE = \"dernier\" WHERE NUM = 20"_s, false, false,
                     false, false);
    // A read waits for every queued write.
    std::unique_ptr<TQELQuery> q(
        QELBdd::CreerRequete(ws.get(), u"SELECT NUM, LIBELLE FROM COMMANDE ORDER BY NUM"_s, true));
    EXPECT_EQ(q->RecordCount(), 20);
    q->Last();
    EXPECT_EQ(q->FieldByName(u"LIBELLE"_s)->AsString(), u"dernier"_s);

    // The first write fails on the server and the second is valid. Neither call raises, as both
    // are just queued.
    mws->ExecuterSQL(nullptr, u"INSERT INTO ABSENTE (A) VALUES (1)"_s, false, false, false, false);
    mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (99)"_s, false, false, false, false);
    mws->AttendreFinEnvoi();
    // The write after the failed one was still sent.
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM COMMANDE WHERE NUM = 99"_s), u"1"_s);
    // Waiting for the queue keeps the error without raising it. The next request raises it in
    // place of its own result and clears it, so the request after that works normally.
    EXPECT_TRUE(mws->ErreurAsynchrone().contains(u"absente"_s, Qt::CaseInsensitive));
    const QString message = MessageDe([&] {
        QStringList t;
        mws->ObtenirListeTables(t);
    });
    EXPECT_TRUE(message.startsWith(u"Le serveur à renvoyé une erreur"_s)) << message.toStdString();
    EXPECT_TRUE(mws->ErreurAsynchrone().isEmpty());
    QStringList tables;
    mws->ObtenirListeTables(tables);
    EXPECT_FALSE(tables.isEmpty());

    // An insert that waits for its key and is refused says so and leaves the record as typed.
    auto ds = OuvrirWS(u"CLIENT"_s);
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"Z"_s);
    ds->FieldByName(u"NOM"_s)->SetAsString(u"z"_s);
    // This first insert succeeds and takes the code Z, which prepares the duplicate that follows.
    mws->Ajouter(ds.get(), Valeurs(*ds));
    ds->Post();
    ds->Append();
    ds->FieldByName(u"CODE"_s)->SetAsString(u"Z"_s); // duplicate of a unique index
    ds->FieldByName(u"NOM"_s)->SetAsString(u"z2"_s);
    EXPECT_TRUE(MessageDe([&] {
                    mws->Ajouter(ds.get(), Valeurs(*ds));
                }).startsWith(u"Le serveur à renvoyé une erreur"_s));
    // The refused insert leaves the record in insertion with the typed values, so a user could
    // correct the code and try again.
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_EQ(ds->FieldByName(u"NOM"_s)->AsString(), u"z2"_s);
    ds->Cancel();
}

TEST_F(MoteurWebServiceTest, ClosingWithWritesStillGatheredLogsEachAndSendsNone)
{
    ASSERT_TRUE(QELLog::CreerFichierLog(TestSupport::ProcessFolder(), u"ws.rpt"_s, true));
    ws->DebutBlocTransactionnel(false);
    // Inside a block EnvoyerRequete gathers the statements without sending them, which is why
    // three are waiting below.
    for (int i = 0; i < 3; ++i)
        mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i));
    EXPECT_EQ(mws->NbTransactionsEnAttente(), 3);
    // Closing gives the block up: nothing is sent and each statement left goes to the log, under
    // the connection's prefixed name. The block does not survive the closing, so ending it
    // afterwards is an error.
    ws->Close();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
    QFile journal(QELLog::ObtenirNomFichierErreurEnCours());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(journal.readAll());
    EXPECT_EQ(texte.count(u"ws_%1 - Transaction non envoy"_s.arg(serveur.Nom())), 3);
    EXPECT_EQ(MessageDe([&] { ws->FinBlocTransactionnel(); }), QELDALMsg::Texte(64231));
}

TEST_F(MoteurWebServiceTest, TransactionBlocksGoInBatchesAndAFailingOneWritesNothing)
{
    ws->DebutBlocTransactionnel(false);
    // Statements 1 to 300 leave as one batch as soon as the 300th is added, and the last 10 wait
    // for the end of the block. The count of 300, read from outside the engine, shows that the
    // first batch is already committed at that point.
    for (int i = 0; i < 310; ++i)
        mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i));
    EXPECT_EQ(Compter(u"COMMANDE"_s), 300); // the first full batch went at once
    ws->FinBlocTransactionnel();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 310);
    int blocs = 0;
    for (const TRequeteRecue &r : http->Requetes())
        blocs += r.Cible.endsWith("/BlocTransactionnel?x=1") ? 1 : 0;
    EXPECT_EQ(blocs, 2);

    // Auto-increment values cannot come back from a block.
    auto ds = OuvrirWS(u"CLIENT"_s);
    ws->DebutBlocTransactionnel(false);
    ds->Append();
    ds->FieldByName(u"NOM"_s)->SetAsString(u"x"_s);
    // The refusal comes from Ajouter itself, before anything is added to the block, so the block
    // can go on with the statements below.
    EXPECT_EQ(MessageDe([&] { mws->Ajouter(ds.get(), Valeurs(*ds)); }), QELDALMsg::Texte(64229));
    ds->Cancel();
    mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1000)"_s);
    // Number 5 was stored by the first block. It is placed after 1000 on purpose: if the batch is
    // undone as a whole, the valid insert before it disappears too.
    mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s); // duplicate key
    EXPECT_FALSE(MessageDe([&] { ws->FinBlocTransactionnel(); }).isEmpty());
    // A failed end still leaves the block, and the engine is ready for another one.
    EXPECT_FALSE(mws->BlocTransactionnelActif());
    EXPECT_EQ(Lire(u"SELECT COUNT(*) FROM COMMANDE WHERE NUM = 1000"_s), u"0"_s);
}

TEST_F(MoteurWebServiceTest, ABatchThatFailsInsideABlockFailsTheBlock)
{
    cnx.Executer(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s);
    ws->DebutBlocTransactionnel(false);
    // Rows 100 to 398 make 299 statements, one short of a full batch.
    for (int i = 0; i < 299; ++i)
        mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i + 100));
    // The 300th statement sends the batch, which holds a duplicate key; the caller goes on.
    EXPECT_FALSE(
        MessageDe([&] { mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s); }).isEmpty());
    // The block stays open but is marked as failed. From here on it refuses new statements, and
    // its end raises an error too, so a caller that ignored the first exception cannot believe the
    // block was stored.
    EXPECT_TRUE(mws->BlocTransactionnelEchoue());
    EXPECT_THROW(mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s), TQELDALException);
    EXPECT_THROW(ws->FinBlocTransactionnel(), TQELDALException);
    EXPECT_FALSE(mws->BlocTransactionnelActif());
    // The one row is the 5 inserted at the start through cnx, so none of the 299 valid statements
    // was kept.
    EXPECT_EQ(Compter(u"COMMANDE"_s), 1);
    // Outside a block the engine works again.
    mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (1)"_s);
    mws->AttendreFinEnvoi();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 2);
}

// A direct statement goes after the writes still queued: a table emptied at once would otherwise be
// emptied before the queued rows arrive.
TEST_F(MoteurWebServiceTest, ADirectStatementWaitsForTheQueuedWrites)
{
    // Slows each insert down in the server's thread. Ten inserts at 20 ms take about 200 ms, so
    // most of them are still in the queue when ViderTable is called.
    AvantTraitement = [](const TRequeteRecue &r) {
        if (r.Cible.contains("/Insert"))
            QThread::msleep(20);
    };
    for (int i = 1; i <= 10; ++i)
        mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i), false, false, false,
                         false);
    mws->ViderTable(u"COMMANDE"_s);
    mws->AttendreFinEnvoi();
    // Changed once nothing is being sent any more, because the server's thread reads this function
    // for each request.
    AvantTraitement = nullptr;
    EXPECT_EQ(Compter(u"COMMANDE"_s), 0);
}

// A background write refused just before the closing is said by the closing.
TEST_F(MoteurWebServiceTest, ClosingSaysABackgroundWriteThatFailed)
{
    mws->ExecuterSQL(nullptr, u"INSERT INTO ABSENTE (A) VALUES (1)"_s, false, false, false, false);
    // No wait comes before this call: the closing itself has to let the queue finish before it can
    // report the refusal. It raises the error and still ends up disconnected.
    const QString message = MessageDe([&] { mws->FermerConnexion(); });
    EXPECT_TRUE(message.startsWith(u"Le serveur à renvoyé une erreur"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"absente"_s, Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_FALSE(mws->Connecte());
}

// A block of more than one batch is committed batch by batch by the service: a later batch's failure
// says what the earlier ones already stored.
TEST_F(MoteurWebServiceTest, ABlockFailingAfterItsFirstBatchSaysWhatIsAlreadyStored)
{
    cnx.Executer(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s);
    ws->DebutBlocTransactionnel(false);
    // Rows 100 to 399 fill the first batch exactly, and it is stored with the 300th statement. The
    // duplicate 5 then goes alone in the second batch, at the end of the block.
    for (int i = 0; i < 300; ++i)
        mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (%1)"_s.arg(i + 100));
    mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM) VALUES (5)"_s);
    const QString message = MessageDe([&] { ws->FinBlocTransactionnel(); });
    EXPECT_TRUE(message.contains(u"Les 300 premières écritures du bloc"_s)) << message.toStdString();
    // The 300 rows of the first batch and the row inserted at the start.
    EXPECT_EQ(Compter(u"COMMANDE"_s), 301);
}

// A block of writes through the service, with each statement the service runs refused, its commit
// refused and its link to the store cut before each statement: the block is stored whole or not at all,
// the failure reaches the caller and the engine goes on.
TEST_F(MoteurWebServiceTest, ABlockThroughTheServiceIsWholeOrAbsentWhateverStepFails)
{
    // The route hands the steps of the scenario to ConduitePannes as functions: prepare, run, take
    // digests, look for work left open, and write once more afterwards.
    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    // Starts from an empty table and a new connection, so that a failure met in one run cannot
    // weigh on the next. mws is taken again because the old engine went away with ws.
    route.Preparer = [&] {
        cnx.Executer(u"DELETE FROM COMMANDE"_s);
        ws.reset();
        ws = Connexion(kCleConnexion);
        ws->Open();
        mws = static_cast<TQELMoteurWebService *>(ws->Moteur());
    };
    route.Rouler = [&] {
        ws->DebutBlocTransactionnel(false);
        try {
            for (int i = 1; i <= 3; ++i)
                mws->EnvoyerRequete(u"INSERT INTO COMMANDE (NUM, LIBELLE) VALUES (%1, 'b%1')"_s.arg(i));
            ws->FinBlocTransactionnel();
        } catch (...) {
            if (mws->BlocTransactionnelActif())
                ws->AnnulerBlocTransactionnel();
            throw;
        }
        return true;
    };
    route.Empreintes = [&] {
        return ConduitePannes::EmpreintesMariaDB(serveur.Parametres(), {u"COMMANDE"_s});
    };
    // Collects what a failure might leave behind on either side: locks on the table in the store,
    // and a block still active in the engine.
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes = ConduitePannes::VerrousRestes(serveur.Parametres(), {u"COMMANDE"_s});
        if (mws->BlocTransactionnelActif())
            ouvertes << u"bloc du moteur"_s;
        return ouvertes;
    };
    // An empty text means that all is well. The write is synchronous, so once it returns without
    // an error the row must be visible in the database at once.
    route.SauverApres = [&]() -> QString {
        mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (500)"_s, false, false, true, false);
        if (Lire(u"SELECT COUNT(*) FROM COMMANDE WHERE NUM = 500"_s) != u"1"_s)
            return u"l'écriture synchrone annoncée faite est absente"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    // The lower bound makes sure that failures were really tried at several statements. One commit
    // is expected, since three inserts are far below the size of a batch.
    EXPECT_GE(rendu.Etapes, 4);
    EXPECT_EQ(rendu.Validations, 1);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

TEST_F(MoteurWebServiceTest, AWrongConnectionKeyIsRefusedAndRunsNothing)
{
    const qsizetype avant = service->Historique().size();
    auto intrus = Connexion(u"Autre-cle-16-car"_s);
    intrus->Open(); // refused twice, quietly: the engine stays unconnected
    auto *m = static_cast<TQELMoteurWebService *>(intrus->Moteur());
    EXPECT_FALSE(m->Connecte());
    // An engine whose opening was refused answers with the same message as one that was never
    // opened.
    EXPECT_EQ(MessageDe([&] { m->EnvoyerRequete(u"DELETE FROM CLIENT"_s); }), QELDALMsg::Texte(64245));
    EXPECT_EQ(service->Historique().size(), avant);
    const QList<TRequeteRecue> recues = http->Requetes();
    ASSERT_FALSE(recues.isEmpty());
    // The refusal is the service's answer, not a lost connection.
    EXPECT_GE(recues.size(), 4);

    // A fixed key that differs from the service's is refused the same way.
    EcrireCleFixe(u"AutreFixe-012345"_s);
    auto autreFixe = Connexion(kCleConnexion);
    autreFixe->Open();
    EXPECT_FALSE(static_cast<TQELMoteurWebService *>(autreFixe->Moteur())->Connecte());
    EXPECT_EQ(service->Historique().size(), avant);
}

} // namespace

namespace {

// The queue's writes of the road below, one per table, so that each table's digest tells which of them
// the service stored.
const QStringList TablesFile{u"COMMANDE"_s, u"CLIENT"_s, u"PARAM"_s};

} // namespace

// Background writes outside a block, queued then waited for: with each statement the service runs
// refused and its link to the store cut before each statement, every write the service did not store is
// said by the next request, named by its order and its entry, and the others are stored; nothing is
// said stored that is not, and the engine goes on.
TEST_F(MoteurWebServiceTest, QueuedWritesAreStoredOrSaidWhateverStepFails)
{
    ConduitePannes::TRoute route;
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    // Limited to a refused statement and a cut link, the two failures described above.
    route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure};
    route.Preparer = [&] {
        cnx.Executer(u"DELETE FROM COMMANDE; DELETE FROM PARAM; DELETE FROM CLIENT"_s);
        // Gives the queued update a row to change. Going from 'avant' to 'après' alters the digest
        // of CLIENT, which shows whether the update was stored.
        cnx.Executer(u"INSERT INTO CLIENT (ID, CODE, NOM) VALUES (1, 'A', 'avant')"_s);
        ws.reset();
        ws = Connexion(kCleConnexion);
        ws->Open();
        mws = static_cast<TQELMoteurWebService *>(ws->Moteur());
    };
    route.Rouler = [&] {
        // The order matters: it is the order of TablesFile and of ordres in EtatDit, where the
        // position of a write serves as its number. A change to one of the three has to be made in
        // the others.
        for (const QString &sql : {u"INSERT INTO COMMANDE (NUM, LIBELLE) VALUES (1, 'file')"_s,
                                   u"UPDATE CLIENT SET NOM = 'après' WHERE ID = 1"_s,
                                   u"INSERT INTO PARAM (CLE, VALEUR) VALUES ('file', 'v')"_s})
            mws->ExecuterSQL(nullptr, sql, false, false, false, false);
        mws->AttendreFinEnvoi();
        // The next request says what the queue could not store.
        QStringList tables;
        // The queued calls and the wait do not raise a failed write. This request does, and so
        // passes the queue's failure on to the driver as the error of the run.
        mws->ObtenirListeTables(tables);
        return true;
    };
    route.Empreintes = [&] { return ConduitePannes::EmpreintesMariaDB(serveur.Parametres(), TablesFile); };
    // Besides locks in the store, a write still waiting in the engine counts as unfinished work.
    route.TransactionsOuvertes = [&] {
        QStringList ouvertes = ConduitePannes::VerrousRestes(serveur.Parametres(), TablesFile);
        if (mws->NbTransactionsEnAttente() > 0)
            ouvertes << u"écritures en file"_s;
        return ouvertes;
    };
    // The writes are independent: the failure names each one not stored (its entry is its rank in the
    // queue), and exactly those tables are as before.
    route.EtatDit = [](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                       const ConduitePannes::TEmpreintes &Avant, const ConduitePannes::TEmpreintes &Apres) {
        const QString ordres[] = {u"Insert"_s, u"Update"_s, u"Insert"_s};
        for (int i = 0; i < TablesFile.size(); ++i) {
            const QString &table = TablesFile[i];
            // Builds the label the message uses, such as "(Update n° 2)" for i = 1. If that is the
            // one label found, CLIENT must be as before the run while COMMANDE and PARAM must be
            // as after a full one.
            const bool dite = Erreur.contains(u"(%1 n° %2)"_s.arg(ordres[i]).arg(i + 1));
            // Works in both directions: a write reported as failed but stored gives false, and so
            // does a write that is missing without having been reported.
            if (Etat.value(table) != (dite ? Avant : Apres).value(table))
                return false;
        }
        return true;
    };
    route.SauverApres = [&]() -> QString {
        mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (500)"_s, false, false, true, false);
        if (Lire(u"SELECT COUNT(*) FROM COMMANDE WHERE NUM = 500"_s) != u"1"_s)
            return u"l'écriture synchrone annoncée faite est absente"_s;
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    // One statement for each of the three writes is the least that must have been tried.
    EXPECT_GE(rendu.Etapes, 3);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    EXPECT_FALSE(rendu.EtatsDits.isEmpty());
}

// Two background writes refused before the next request: both are said, the first is not lost behind the
// second.
TEST_F(MoteurWebServiceTest, EveryRefusedBackgroundWriteIsSaidByTheNextRequest)
{
    mws->ExecuterSQL(nullptr, u"INSERT INTO ABSENTE (A) VALUES (1)"_s, false, false, false, false);
    mws->ExecuterSQL(nullptr, u"INSERT INTO COMMANDE (NUM) VALUES (7)"_s, false, false, false, false);
    // Third in the queue after a write that succeeds. The number in the message is the rank among
    // the queued writes and not among the failures, so this one is reported as 3.
    mws->ExecuterSQL(nullptr, u"UPDATE AUTRE_ABSENTE SET A = 2"_s, false, false, false, false);
    mws->AttendreFinEnvoi();
    EXPECT_EQ(Compter(u"COMMANDE"_s), 1);
    const QString message = MessageDe([&] {
        QStringList t;
        mws->ObtenirListeTables(t);
    });
    EXPECT_TRUE(message.contains(u"absente"_s, Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"autre_absente"_s, Qt::CaseInsensitive)) << message.toStdString();
    // The numbers tell the two failures apart, since the first table's name is contained in the
    // second's. Number 2 was stored and must not be mentioned.
    EXPECT_TRUE(message.contains(u"(Insert n° 1)"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"(Update n° 3)"_s)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"n° 2"_s)) << message.toStdString();
}
