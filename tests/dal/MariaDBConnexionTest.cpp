/*
 * Exercises the MariaDB connection layer against a real server; the tests on date texts and on the
 * cutting of batches need none. For the others the fixture opens a session, cnx, on a temporary
 * database made for the test. Tests that need another session copy the parameters of that
 * database, change a setting or two and connect again, often so that one session holds a lock the
 * other runs into. Failures are expected as EMariaDBError, and many tests then read the table
 * again to show that nothing was stored.
 */
#include "dal/engines/MariaDBConnexion.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/dal/ValeursPiegees.h"

#include <gtest/gtest.h>

#include <limits>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

using namespace Qt::StringLiterals;

namespace {

// A loopback listener that accepts connections (the system completes them) and never answers.
class TEcouteMuette
{
public:
    // The port is left at 0 in the address, so the system picks a free one and getsockname must be
    // asked which. FPort is set only when the three calls succeed; a Port() of 0 therefore means
    // there is no listener.
    TEcouteMuette()
    {
        FSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t longueur = sizeof adresse;
        if (bind(FSocket, reinterpret_cast<sockaddr *>(&adresse), longueur) == 0 && listen(FSocket, 4) == 0 &&
            getsockname(FSocket, reinterpret_cast<sockaddr *>(&adresse), &longueur) == 0)
            FPort = ntohs(adresse.sin_port);
    }
    // Closing the socket also drops the connections still waiting in its queue, so a listener must
    // outlive the attempt it is meant to stall.
    ~TEcouteMuette() { close(FSocket); }
    int Port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
};

// Gives the first column of the first row as text. The result object ends with the function, so
// calls can follow one another on the same session. EXPECT_TRUE is used because ASSERT_TRUE cannot
// be used in a function that returns a value.
QString LireUn(TMariaDBConnexion &cnx, const QString &sql)
{
    TMariaDBResultat r(cnx, sql);
    EXPECT_TRUE(r.Suivant()) << sql.toStdString();
    return r.Texte(0);
}

class MariaDBConnexionTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so tables with the same name in two tests do
    // not meet.
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(base);
        cnx.Connecter(base.Parametres());
    }
    // Declared before cnx on purpose: members are destroyed in reverse order, so the session is
    // gone before the temporary database object is.
    ServeurMariaDB::BaseTemporaire base;
    TMariaDBConnexion cnx;
};

TEST_F(MariaDBConnexionTest, SessionIsSetExplicitlyByHostAndBySocket)
{
    EXPECT_EQ(LireUn(cnx, u"SELECT @@character_set_client"_s), u"utf8mb4"_s);
    EXPECT_EQ(LireUn(cnx, u"SELECT @@character_set_results"_s), u"utf8mb4"_s);
    // These modes would change what the application's SQL means: ANSI_QUOTES makes "a" a column
    // name, ONLY_FULL_GROUP_BY refuses selected columns that are neither grouped nor aggregated,
    // and NO_ZERO_DATE is aimed at the 0000-00-00 used for "no date".
    const QString mode = LireUn(cnx, u"SELECT @@SESSION.sql_mode"_s);
    EXPECT_FALSE(mode.contains(u"ANSI_QUOTES"_s));
    EXPECT_FALSE(mode.contains(u"ONLY_FULL_GROUP_BY"_s));
    EXPECT_FALSE(mode.contains(u"NO_ZERO_DATE"_s));
    EXPECT_EQ(LireUn(cnx, u"SELECT @@SESSION.innodb_lock_wait_timeout"_s), u"60"_s);
    EXPECT_EQ(LireUn(cnx, u"SELECT DATABASE()"_s), base.Nom());
    // Double quotes delimit strings, as the application writes them; several statements in one text.
    cnx.Executer(
        u"CREATE TABLE T (V VARCHAR(10)); INSERT INTO T VALUES (\"a\"); INSERT INTO T VALUES ('b')"_s);
    EXPECT_EQ(LireUn(cnx, u"SELECT COUNT(*) FROM T"_s), u"2"_s);

    // A second session, asked for through the socket, must reach the same database: it sees the
    // two rows that the first one stored.
    TMariaDBParametres parSocket;
    ASSERT_TRUE(ServeurMariaDB::Parametres(parSocket, true));
    parSocket.Base = base.Nom();
    TMariaDBConnexion locale;
    locale.Connecter(parSocket);
    EXPECT_EQ(LireUn(locale, u"SELECT COUNT(*) FROM T"_s), u"2"_s);
}

// A server whose system user is checked is reached through its socket only, and only when the socket,
// its folder and the process listening there are that user's: a listener at its address or a socket
// someone else made gets no sign-in.
TEST_F(MariaDBConnexionTest, AServerCheckedByItsUserIsReachedOnlyThroughItsOwnSocket)
{
    TMariaDBParametres p = base.Parametres();
    // The user running the test stands for the server's user, so the first part succeeds only when
    // the server runs under the same account as the test.
    const qint64 moi = qint64(::geteuid());
    const QString socketReel = qEnvironmentVariable("QEL_TEST_MYSQL_SOCKET");
    // An address someone listens at once the server is stopped: declared, it is never dialled.
    TEcouteMuette muette;
    // The address declared is that of the mute listener. If the connection dialled it, nothing
    // would answer and the sign-in would fail after the delay, so a session that opens proves the
    // socket was taken instead.
    const QString adresse = u"127.0.0.1:%1"_s.arg(muette.Port());
    DeclarerServeurParSocket(adresse, socketReel, moi);
    // The declaration is made by a free function and not on a connection, so it would still hold
    // for later tests. The guard resets it however the test ends, including through a failed
    // ASSERT or the skip below.
    const auto oublier = qScopeGuard([&] { DeclarerServeurParSocket(adresse, {}, -1); });
    p.Hote = u"127.0.0.1"_s;
    p.Port = muette.Port();
    p.Socket.clear();
    p.DelaiReseau = 5;
    TMariaDBConnexion locale;
    locale.Connecter(p);
    EXPECT_TRUE(LireUn(locale, u"SELECT USER()"_s).endsWith(u"@localhost"_s)); // through the socket
    // The parameters still show the host the caller asked for, even though the session went
    // through the socket.
    EXPECT_EQ(locale.Parametres().Hote, u"127.0.0.1"_s);

    // Sockets that do not stand for the server's user.
    if (moi != 0)
        GTEST_SKIP() << "other users' sockets are made as root";
    // From here on the test runs as root and moi is 0; this identifier only has to be a different
    // one.
    const qint64 autre = 65534;
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    // Makes a folder with a listening socket in it, owned as asked, and returns the path with the
    // descriptor, which the caller has to close. The mode is set by chmod because the one given by
    // mkpath depends on the umask. A group of -1 leaves the group as it is.
    const auto creer = [&](const QString &Sous, qint64 UidDossier, int Mode, qint64 UidSocket) {
        const QString rep = dossier.filePath(Sous);
        EXPECT_TRUE(QDir().mkpath(rep));
        EXPECT_EQ(::chown(QFile::encodeName(rep).constData(), uid_t(UidDossier), gid_t(-1)), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(rep).constData(), mode_t(Mode)), 0);
        const QString chemin = rep + u"/sock"_s;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // The structure is zeroed and one byte is held back, so the path ends with a zero even if
        // it had to be cut.
        std::strncpy(a.sun_path, QFile::encodeName(chemin).constData(), sizeof a.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        // Comes after bind, which is what creates the socket file, owned at first by the test's
        // own user.
        EXPECT_EQ(::lchown(QFile::encodeName(chemin).constData(), uid_t(UidSocket), gid_t(-1)), 0);
        return std::pair{chemin, fd};
    };
    struct TCas
    {
        QString Nom;
        QString Socket;
        qint64 Attendu;
        QString Raison;
    };
    // In the second and third set-ups a single thing is wrong: the folder's mode, then the owner
    // of the socket. In the first both owners are wrong, and the reason expected is the folder,
    // which is thus reported before the socket.
    const auto [dAutre, fdAutre] = creer(u"autre"_s, autre, 0755, autre);
    const auto [dOuvert, fdOuvert] = creer(u"ouvert"_s, moi, 0777, moi);
    const auto [dSocket, fdSocket] = creer(u"socket"_s, moi, 0755, autre);
    const QList<TCas> cas{
        {u"folder and socket of another user"_s, dAutre, moi, u"le dossier de sa socket"_s},
        {u"folder anyone may write to"_s, dOuvert, moi, u"le dossier de sa socket"_s},
        {u"socket of another user"_s, dSocket, moi, u"sa socket appartient"_s},
        {u"the real server, another user expected"_s, socketReel, autre, u"appartient"_s},
        {u"no socket there"_s, dossier.filePath(u"absent"_s), moi, u"pas de socket"_s},
    };
    for (const TCas &c : cas) {
        // The host is cleared so that the socket is the one way left, and the expected user is set
        // directly in the parameters instead of being declared for an address.
        TMariaDBParametres q = base.Parametres();
        q.Hote.clear();
        q.Socket = c.Socket;
        q.UidServeur = c.Attendu;
        TMariaDBConnexion refusee;
        try {
            refusee.Connecter(q);
            ADD_FAILURE() << c.Nom.toStdString() << ": connected";
        } catch (const EMariaDBError &e) {
            // Both the reason and the word for a refusal are required, so an ordinary connection
            // failure cannot pass for a check that worked.
            EXPECT_TRUE(e.Message().contains(c.Raison) && e.Message().contains(u"refusé"_s))
                << c.Nom.toStdString() << ": " << e.Message().toStdString();
        }
        EXPECT_FALSE(refusee.Connectee()) << c.Nom.toStdString();
    }
    // None of the impostors' sockets was ever connected to.
    for (const int fd : {fdAutre, fdOuvert, fdSocket}) {
        // A listening socket becomes readable once a connection waits in its queue, and nobody
        // accepts here, so an attempt would still show. A result of 0 with no waiting time means
        // no one knocked.
        pollfd attente{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&attente, 1, 0), 0);
        ::close(fd);
    }
}

TEST_F(MariaDBConnexionTest, RefusedLoginNamesTheServerButNotThePassword)
{
    // The password is a distinctive text, so that looking for it in the message cannot match by
    // chance.
    TMariaDBParametres p = base.Parametres();
    p.MotDePasse = u"mauvais-secret-42"_s;
    TMariaDBConnexion autre;
    try {
        autre.Connecter(p);
        FAIL() << "connected with a wrong password";
    } catch (const EMariaDBError &e) {
        // The server's own error code must come through the exception, which lets a caller tell a
        // refused login from an unreachable server.
        EXPECT_EQ(e.Code(), unsigned(ER_ACCESS_DENIED_ERROR));
        EXPECT_TRUE(e.Message().contains(p.Hote));
        EXPECT_FALSE(e.Message().contains(p.MotDePasse));
    }
    EXPECT_FALSE(autre.Connectee());
    p.Port = -1;
    EXPECT_THROW(autre.Connecter(p), EMariaDBError);
}

TEST_F(MariaDBConnexionTest, ColumnsMapToFieldTypesBySize)
{
    cnx.Executer(
        u"CREATE TABLE TYPES (C_VARCHAR VARCHAR(30) NOT NULL, C_CHAR CHAR(2), C_TEXT TEXT, "
        "C_TINY TINYINT, C_SMALL SMALLINT, C_INT INT NOT NULL, C_UINT INT UNSIGNED, C_BIG BIGINT, "
        "C_DOUBLE DOUBLE, C_FLOAT FLOAT, C_DEC DECIMAL(12,4), C_DATE DATE, C_DATETIME DATETIME, "
        "C_TIMESTAMP TIMESTAMP NULL, C_TIME TIME, C_BLOB BLOB, C_LONGTEXT LONGTEXT, C_BIT BIT(1))"_s);
    // The table is empty: types, sizes and the NOT NULL flag come from the description of the
    // result, not from its rows. INT UNSIGNED needs ftLargeint because its values go up to
    // 4294967295, beyond a signed 32-bit integer.
    TMariaDBResultat r(cnx, u"SELECT * FROM TYPES"_s);
    const struct
    {
        const char16_t *nom;
        TFieldType type;
        int taille;
        bool requis;
    } attendus[] = {
        {u"C_VARCHAR", ftString, 30, true},    {u"C_CHAR", ftString, 2, false},
        {u"C_TEXT", ftMemo, 0, false},         {u"C_TINY", ftSmallint, 0, false},
        {u"C_SMALL", ftSmallint, 0, false},    {u"C_INT", ftInteger, 0, true},
        {u"C_UINT", ftLargeint, 0, false},     {u"C_BIG", ftLargeint, 0, false},
        {u"C_DOUBLE", ftFloat, 0, false},      {u"C_FLOAT", ftFloat, 0, false},
        {u"C_DEC", ftFloat, 0, false},         {u"C_DATE", ftDateTime, 0, false},
        {u"C_DATETIME", ftDateTime, 0, false}, {u"C_TIMESTAMP", ftDateTime, 0, false},
        {u"C_TIME", ftTime, 0, false},         {u"C_BLOB", ftBlob, 0, false},
        {u"C_LONGTEXT", ftMemo, 0, false},     {u"C_BIT", ftBoolean, 0, false},
    };
    ASSERT_EQ(r.NbColonnes(), int(std::size(attendus)));
    for (int i = 0; i < r.NbColonnes(); ++i) {
        const auto &a = attendus[i];
        SCOPED_TRACE(QString::fromUtf16(a.nom).toStdString());
        EXPECT_EQ(r.Colonne(i).Nom, QString::fromUtf16(a.nom));
        EXPECT_EQ(r.Colonne(i).Type, a.type);
        // The size is compared for strings alone; the 0 given for the other types in the table is
        // a filler.
        if (a.type == ftString) {
            EXPECT_EQ(r.Colonne(i).Taille, a.taille);
        }
        EXPECT_EQ(r.Colonne(i).Requis, a.requis);
    }
    EXPECT_FALSE(r.Suivant());
}

// A field finds its column without regard to case, ASCII or not, the first of two alike; a name that only
// starts like a column's, or has a sign where the column has a letter, finds none.
TEST_F(MariaDBConnexionTest, ColumnsAreFoundByNameWithoutRegardToCase)
{
    TMariaDBResultat r(cnx, u"SELECT 1 AS Code_A, 2 AS `Été`, 3 AS code_b, 4 AS `a@`, 5 AS CODE_A"_s);
    // "a`" must not find "a@": the two signs differ by the same single bit as an upper and a lower
    // case ASCII letter, so a comparison that ignored that bit everywhere would mix them up. "ETE"
    // must not find "Été" either, since accents count. Code_A and CODE_A are alike, and index 0
    // wins over 4.
    const struct
    {
        const char16_t *Nom;
        int Indice;
    } cas[] = {{u"CODE_A", 0}, {u"code_a", 0}, {u"Code_A", 0}, {u"ÉTÉ", 1},      {u"été", 1},  {u"CODE_B", 2},
               {u"A@", 3},     {u"a`", -1},    {u"CODE", -1},  {u"CODE_AB", -1}, {u"ETE", -1}, {u"", -1}};
    for (const auto &c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.Nom).toStdString());
        EXPECT_EQ(r.IndexColonne(QString::fromUtf16(c.Nom)), c.Indice);
    }
}

TEST_F(MariaDBConnexionTest, ValuesComeBackTypedAndZeroDatesMeanNoDate)
{
    cnx.Executer(
        u"CREATE TABLE V (I INT, B BIGINT UNSIGNED, D DOUBLE, M DECIMAL(12,4), DT DATETIME, DA DATE, "
        "TI TIME, BL BLOB, TX VARCHAR(20), BT BIT(1), N INT)"_s);
    cnx.Executer(u"INSERT INTO V VALUES (-7, 18446744073709551615, 1.5, 12.5, '2020-12-25 10:30:00', "
                 "'0000-00-00', '10:30:15', X'00FF10', 'été', b'1', NULL)"_s);
    // The second row sets two different texts against each other: the zero date, and 1899-12-30,
    // which is day zero of a TDateTime. Both read back as 0.0.
    cnx.Executer(u"INSERT INTO V (DT, DA) VALUES ('0000-00-00 00:00:00', '1899-12-30')"_s);
    TMariaDBResultat r(cnx, u"SELECT * FROM V"_s);
    ASSERT_TRUE(r.Suivant());
    EXPECT_EQ(r.Valeur(0), QVariant(-7));
    // The column type is unsigned but the value is handed over as a signed 64-bit integer:
    // 18446744073709551615 has all its bits set and so reads as -1.
    EXPECT_EQ(r.Valeur(1), QVariant(qint64(-1)));
    EXPECT_EQ(r.Valeur(2), QVariant(1.5));
    EXPECT_EQ(r.Valeur(3), QVariant(12.5));
    EXPECT_EQ(r.Valeur(4).toDouble(), DateSerial::Compose(DateSerial::EncodeDate(2020, 12, 25),
                                                          DateSerial::EncodeTime(10, 30, 0, 0)));
    EXPECT_EQ(r.Valeur(5).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(r.Valeur(6).toDouble(), DateSerial::EncodeTime(10, 30, 15, 0));
    // The length is given explicitly because the first byte is zero and would otherwise end the C
    // string at once.
    EXPECT_EQ(r.Valeur(7), QVariant(QByteArray("\x00\xff\x10", 3)));
    EXPECT_EQ(r.Valeur(8), QVariant(u"été"_s));
    EXPECT_EQ(r.Valeur(9), QVariant(true));
    EXPECT_TRUE(r.EstNull(10));
    EXPECT_TRUE(r.Valeur(10).isNull());
    ASSERT_TRUE(r.Suivant());
    EXPECT_EQ(r.Valeur(4).toDouble(), 0.0);
    EXPECT_EQ(r.Valeur(5).toDouble(), 0.0);
    EXPECT_FALSE(r.Suivant());
}

// Numbers at the edges of the plain forms read directly and of the general conversion behind them.
TEST_F(MariaDBConnexionTest, NumbersReadTheSameAtTheEdgesOfTheirPlainForms)
{
    cnx.Executer(u"CREATE TABLE NB (I INT, G BIGINT, D DOUBLE)"_s);
    // The limits of INT, BIGINT and DOUBLE, together with whole numbers of 18 digits, one digit
    // fewer than the BIGINT limits have. 5e-324 is the smallest positive double, easily lost as 0
    // by a careless conversion.
    cnx.Executer(u"INSERT INTO NB VALUES (-2147483648, -9223372036854775808, 1e300), "
                 "(2147483647, 9223372036854775807, -0.1), (0, 123456789012345678, 1.7976931348623157e308), "
                 "(-0, -999999999999999999, 5e-324)"_s);
    TMariaDBResultat r(cnx, u"SELECT * FROM NB"_s);
    const QList<QList<QVariant>> attendus = {
        {QVariant(std::numeric_limits<int>::min()), QVariant(std::numeric_limits<qint64>::min()),
         QVariant(1e300)},
        {QVariant(std::numeric_limits<int>::max()), QVariant(std::numeric_limits<qint64>::max()),
         QVariant(-0.1)},
        {QVariant(0), QVariant(qint64(123456789012345678)), QVariant(1.7976931348623157e308)},
        {QVariant(0), QVariant(qint64(-999999999999999999)), QVariant(5e-324)},
    };
    for (const QList<QVariant> &ligne : attendus) {
        ASSERT_TRUE(r.Suivant());
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r.Valeur(c), ligne[c]) << c;
    }
}

TEST(MariaDBDates, TextsOfDatesReadYearFirstOrDayFirst)
{
    const TDateTime noel = DateSerial::EncodeDate(2020, 12, 25);
    const TDateTime dixHeures = DateSerial::EncodeTime(10, 30, 0, 0);
    // A zero date counts as 0, so "0000-00-00 10:30:00" is the time alone, and the fraction
    // .250000 is worth 250 milliseconds. A day or month that does not exist, the hour 24, missing
    // separators and anything left over after the date are refused.
    const struct
    {
        const char16_t *texte;
        bool ok;
        TDateTime valeur;
    } cas[] = {
        {u"0000-00-00", true, 0},
        {u"0000-00-00 00:00:00", true, 0},
        {u"0000-00-00 10:30:00", true, dixHeures},
        {u"2020-12-25 10:30:00", true, noel + dixHeures},
        {u"2020-12-25 10:30:00.250000", true, noel + dixHeures + DateSerial::EncodeTime(0, 0, 0, 250)},
        {u"2020-12-25", true, noel},
        {u"25-12-2020", true, noel},
        {u"10:30:00", true, dixHeures},
        {u"2020-02-30", false, 0},
        {u"20201225", false, 0},
        {u"2020-12-25 xx", false, 0},
        {u"2020--25", false, 0},
        {u"2020-12-25-01", false, 0},
        {u"-2020-12-25", false, 0},
        {u"2020-12-25 24:00:00", false, 0},
        {u"2020-13-01 10:30:00", false, 0},
        {u"2020-12-2x 10:30:00", false, 0},
        {u" 2020-12-25 10:30:00", true, noel + dixHeures},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(QString::fromUtf16(c.texte).toStdString());
        // Starts from a value that no row expects, so that a call which reports success without
        // writing a result is noticed.
        TDateTime v = -99;
        EXPECT_EQ(LireDateHeureMariaDB(QString::fromUtf16(c.texte), v), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.valeur);
        }
    }
}

TEST_F(MariaDBConnexionTest, EscapedValuesNeverLeaveTheirLiteral)
{
    cnx.Executer(u"CREATE TABLE P (ID INT PRIMARY KEY, V TEXT, W VARCHAR(50))"_s);
    const QStringList valeurs = ValeursPiegees();
    // The literal is put in by the last arg call, so a marker such as %1 inside a value is not
    // filled in afterwards. Each value goes into two columns, one TEXT and one VARCHAR.
    for (int i = 0; i < valeurs.size(); ++i)
        cnx.Executer(u"INSERT INTO P VALUES (%1, %2, %2)"_s.arg(i).arg(cnx.Litteral(valeurs.at(i))));
    for (int i = 0; i < valeurs.size(); ++i) {
        SCOPED_TRACE(i);
        // Uses the value in a condition as well as in an insert. Exactly one row must come back,
        // the one with the same number: a literal that ended early would fail or match other rows.
        TMariaDBResultat r(cnx, u"SELECT ID, V, W FROM P WHERE W = %1"_s.arg(cnx.Litteral(valeurs.at(i))));
        ASSERT_TRUE(r.Suivant());
        EXPECT_EQ(r.Valeur(0).toInt(), i);
        EXPECT_EQ(r.Texte(1), valeurs.at(i));
        EXPECT_EQ(r.Texte(2), valeurs.at(i));
        EXPECT_FALSE(r.Suivant());
    }
    EXPECT_EQ(LireUn(cnx, u"SELECT COUNT(*) FROM P"_s).toInt(), valeurs.size());
    // Names are quoted too.
    EXPECT_EQ(TMariaDBConnexion::Identifiant(u"a`b"_s), u"`a``b`"_s);
    // The name holds a back quote and a semicolon. Without doubling the back quote, the name would
    // end there and the rest would be read as SQL.
    cnx.Executer(u"CREATE TABLE %1 (X INT)"_s.arg(TMariaDBConnexion::Identifiant(u"drôle`; nom"_s)));
    EXPECT_TRUE(cnx.Tables().contains(u"drôle`; nom"_s));
}

TEST(MariaDBLots, StatementsAreGroupedByCountAndLengthAndALongOneGoesAlone)
{
    QStringList instructions;
    for (int i = 0; i < 650; ++i)
        instructions.append(u"  INSERT INTO T VALUES (%1)  "_s.arg(i));
    QList<int> tailles;
    for (const QStringList &lot : TMariaDBConnexion::DecouperLots(instructions))
        tailles.append(int(lot.size()));
    EXPECT_EQ(tailles, (QList<int>{300, 300, 50}));
    // Besides grouping, the cutting trims each statement and ends it with one semicolon, so that
    // the statements of a group can be sent as a single text.
    EXPECT_EQ(TMariaDBConnexion::DecouperLots(instructions).first().first(), u"INSERT INTO T VALUES (0);"_s);

    // A limit of 20 characters: each group holds what fits; the 40-character statement goes alone.
    const QStringList melange = {u"A;"_s, u"B"_s, QString(40, u'x'), u"C;"_s, u""_s, u"D"_s};
    // "A;" and "B;" take 4 characters, and the long statement would pass 20, so the group is
    // closed. The long one is over the limit by itself but is sent whole. "C;" opens a third
    // group, the empty text is dropped and "D;" joins it. A semicolon already there is not
    // doubled, and the order is kept.
    const QList<QStringList> lots = TMariaDBConnexion::DecouperLots(melange, 300, 20);
    ASSERT_EQ(lots.size(), 3);
    EXPECT_EQ(lots[0], (QStringList{u"A;"_s, u"B;"_s}));
    EXPECT_EQ(lots[1], (QStringList{QString(40, u'x') + u";"_s}));
    EXPECT_EQ(lots[2], (QStringList{u"C;"_s, u"D;"_s}));
}

TEST_F(MariaDBConnexionTest, BatchesRunInOneTransactionAndAFailureLeavesNothing)
{
    // InnoDB is asked for by name because the rollback checked below needs a transactional engine.
    cnx.Executer(u"CREATE TABLE L (ID INT PRIMARY KEY) ENGINE=InnoDB"_s);
    QStringList instructions;
    for (int i = 0; i < 650; ++i)
        instructions.append(u"INSERT INTO L VALUES (%1)"_s.arg(i));
    QList<int> envoyes;
    // The callback receives each group in turn, which shows the sizes actually sent; the length
    // limit of 4194304 is far from reached by these short statements.
    cnx.EnvoyerLots(instructions, 300, 4194304,
                    [&](const QStringList &lot) { envoyes.append(int(lot.size())); });
    EXPECT_EQ(envoyes, (QList<int>{300, 300, 50}));
    EXPECT_EQ(LireUn(cnx, u"SELECT COUNT(*) FROM L"_s), u"650"_s);
    EXPECT_FALSE(cnx.TransactionEnCours());

    // The 620th statement repeats a key: the 600 already sent are rolled back with the rest.
    cnx.Executer(u"DELETE FROM L"_s);
    instructions[619] = u"INSERT INTO L VALUES (0)"_s;
    EXPECT_THROW(cnx.EnvoyerLots(instructions), EMariaDBError);
    // The transaction is closed by EnvoyerLots itself after a failure, so the caller has nothing
    // to cancel and can use the session at once.
    EXPECT_FALSE(cnx.TransactionEnCours());
    EXPECT_EQ(LireUn(cnx, u"SELECT COUNT(*) FROM L"_s), u"0"_s);
}

TEST_F(MariaDBConnexionTest, InsertIdComesFromTheSessionNotFromTheTable)
{
    cnx.Executer(u"CREATE TABLE A (ID INT AUTO_INCREMENT PRIMARY KEY, V INT)"_s);
    TMariaDBConnexion autre;
    autre.Connecter(base.Parametres());
    cnx.Executer(u"INSERT INTO A (V) VALUES (1)"_s);
    const qint64 mien = cnx.DernierIdInsere();
    autre.Executer(u"INSERT INTO A (V) VALUES (2)"_s);
    // Asked again after another session has inserted a row: a number taken from the table's
    // highest ID would now be that of the other row.
    EXPECT_EQ(cnx.DernierIdInsere(), mien);
    EXPECT_EQ(autre.DernierIdInsere(), mien + 1);
    EXPECT_EQ(LireUn(cnx, u"SELECT V FROM A WHERE ID = %1"_s.arg(mien)), u"1"_s);
}

TEST_F(MariaDBConnexionTest, LockWaitsEndWithAClearErrorAndALostSessionIsAnError)
{
    cnx.Executer(u"CREATE TABLE K (ID INT PRIMARY KEY, V INT) ENGINE=InnoDB; INSERT INTO K VALUES (1, 0)"_s);
    TMariaDBParametres p = base.Parametres();
    // One second keeps the test short, and it is also the figure expected in the message.
    p.DelaiVerrou = 1;
    TMariaDBConnexion patiente;
    patiente.Connecter(p);
    cnx.DebutTransaction();
    // The transaction stays open, so the lock on this row is held until Annuler and the second
    // session has to wait.
    cnx.Executer(u"UPDATE K SET V = 1 WHERE ID = 1"_s);
    try {
        patiente.Executer(u"UPDATE K SET V = 2 WHERE ID = 1"_s);
        FAIL() << "the row lock did not stop the second session";
    } catch (const EMariaDBError &e) {
        EXPECT_EQ(e.Code(), unsigned(ER_LOCK_WAIT_TIMEOUT));
        EXPECT_TRUE(e.Message().startsWith(u"Attente d'un verrou trop longue (1 s)"_s))
            << e.Message().toStdString();
    }
    cnx.Annuler();

    // The session's number is read before another one ends it. Both ways of sending SQL must then
    // raise an error: a silent reconnection would lose the session's settings and any transaction
    // in progress.
    const QString id = LireUn(patiente, u"SELECT CONNECTION_ID()"_s);
    cnx.Executer(u"KILL "_s + id);
    EXPECT_THROW(patiente.Executer(u"SELECT 1"_s), EMariaDBError);
    EXPECT_THROW(TMariaDBResultat(patiente, u"SELECT 1"_s), EMariaDBError);
}

// A statement the caller is told failed is never stored: a session's lock wait ends before its
// network delay, and when the client gives up first all the same (a server whose wait was made
// longer), the statement is ended on the server before the error is raised.
TEST_F(MariaDBConnexionTest, AStatementReportedAsFailedNeverRunsAfterwards)
{
    cnx.Executer(u"CREATE TABLE K (ID INT PRIMARY KEY, V INT) ENGINE=InnoDB; INSERT INTO K VALUES (1, 0)"_s);
    // Two ways for a blocked UPDATE to fail. In the first the server ends the wait and answers; in
    // the second its wait is raised to 30 seconds, so the client's network delay runs out first
    // and the statement has to be ended on the server.
    const struct
    {
        const char *Cas;
        int DelaiReseau;
        QString AttenteServeur; // a longer wait set on the session by hand, or none
        unsigned int Code;
        QString Message;
    } cas[] = {
        {"the lock wait ends first", 2, {}, ER_LOCK_WAIT_TIMEOUT, u"Attente d'un verrou trop longue (1 s)"_s},
        {"the client gives up first", 1, u"30"_s, CR_SERVER_LOST,
         u"La requête a été abandonnée sur le serveur."_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        TMariaDBParametres p = base.Parametres();
        p.DelaiReseau = c.DelaiReseau;
        TMariaDBConnexion appelant;
        appelant.Connecter(p);
        // The session's own lock wait is shorter than its network delay, whatever was asked.
        EXPECT_LT(appelant.Parametres().DelaiVerrou, appelant.Parametres().DelaiReseau);
        EXPECT_EQ(LireUn(appelant, u"SELECT @@SESSION.innodb_lock_wait_timeout"_s),
                  QString::number(appelant.Parametres().DelaiVerrou));
        EXPECT_EQ(LireUn(appelant, u"SELECT @@SESSION.lock_wait_timeout"_s),
                  QString::number(appelant.Parametres().DelaiVerrou));
        // Set after connecting, since Connecter fixes the wait itself, as the two checks above
        // confirm.
        if (!c.AttenteServeur.isEmpty())
            appelant.Executer(u"SET SESSION innodb_lock_wait_timeout = "_s + c.AttenteServeur);
        // Read now, because after the client has given up the session can no longer be asked for
        // its number.
        const QString id = QString::number(appelant.IdSession());

        cnx.DebutTransaction();
        cnx.Executer(u"UPDATE K SET V = 1 WHERE ID = 1"_s);
        try {
            appelant.Executer(u"UPDATE K SET V = 2 WHERE ID = 1"_s);
            ADD_FAILURE() << "the row lock did not stop the statement";
        } catch (const EMariaDBError &e) {
            EXPECT_EQ(e.Code(), c.Code);
            EXPECT_TRUE(e.Message().contains(c.Message)) << e.Message().toStdString();
        }
        // Releases the row. If the failed UPDATE were still queued, it would get the lock at this
        // moment and store 2.
        cnx.Annuler();
        // A statement still queued on the server would run now: wait until the session runs none.
        QElapsedTimer attente;
        attente.start();
        // Watches the failed session from cnx until it runs no query, for at most 5 seconds, so
        // the value is not read while a late UPDATE could still arrive.
        while (LireUn(cnx, u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1 "
                           "AND COMMAND = 'Query'"_s.arg(id)) != u"0"_s &&
               attente.elapsed() < 5000)
            QThread::msleep(20);
        // 0 means that neither write remains: the 1 was rolled back with cnx and the 2 was never
        // stored.
        EXPECT_EQ(LireUn(cnx, u"SELECT V FROM K WHERE ID = 1"_s), u"0"_s);
    }
}

// Two sessions that wait for each other: the one the server sacrifices gets a message that says so.
TEST_F(MariaDBConnexionTest, ADeadlockEndsWithAClearError)
{
    cnx.Executer(
        u"CREATE TABLE K (ID INT PRIMARY KEY, V INT) ENGINE=InnoDB; INSERT INTO K VALUES (1, 0), (2, 0)"_s);
    TMariaDBConnexion autre;
    autre.Connecter(base.Parametres());
    // Each session first locks one row and then asks for the other's, which makes the circle that
    // the server has to break.
    cnx.DebutTransaction();
    autre.DebutTransaction();
    cnx.Executer(u"UPDATE K SET V = 1 WHERE ID = 1"_s);
    autre.Executer(u"UPDATE K SET V = 1 WHERE ID = 2"_s);
    QStringList messages;
    QList<unsigned int> codes;
    QMutex garde;
    // Catches the error inside the call because an exception that left the thread's function would
    // end the program. The mutex is needed as both threads may add to the same lists.
    const auto essayer = [&](TMariaDBConnexion &session, const QString &sql) {
        try {
            session.Executer(sql);
        } catch (const EMariaDBError &e) {
            QMutexLocker verrou(&garde);
            codes << e.Code();
            messages << e.Message();
        }
    };
    std::thread premier([&] { essayer(cnx, u"UPDATE K SET V = 2 WHERE ID = 2"_s); });
    // A third session does the watching: cnx is in use by the thread until join, and autre must
    // stay free for the second UPDATE.
    TMariaDBConnexion observateur;
    observateur.Connecter(base.Parametres());
    QElapsedTimer attente;
    attente.start();
    // Waits until the server reports a blocked transaction. Without this, the second UPDATE could
    // start first, and the order in which the locks are requested would be left to chance.
    while (LireUn(observateur, u"SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                               "WHERE trx_state = 'LOCK WAIT'"_s) == u"0"_s &&
           attente.elapsed() < 5000)
        QThread::msleep(20);
    essayer(autre, u"UPDATE K SET V = 2 WHERE ID = 1"_s);
    // Must come before the lists are read below, which is done without the mutex.
    premier.join();
    // Exactly one session fails, and which one is the server's choice, so the test does not name
    // it. ASSERT also protects the call to first() that follows from an empty list.
    ASSERT_EQ(codes, QList<unsigned int>{ER_LOCK_DEADLOCK});
    EXPECT_TRUE(
        messages.first().startsWith(u"Conflit de verrous avec un autre accès (interblocage), abandon : "_s))
        << messages.first().toStdString();
    // Both are cancelled because either may be the survivor that still holds locks.
    cnx.Annuler();
    autre.Annuler();
}

TEST_F(MariaDBConnexionTest, OverlongAndOutOfRangeValuesAreRefusedNotCut)
{
    // Most of the values tried are just past a limit: TEXT holds 65535 bytes and is given 65536,
    // and VARCHAR(255) is updated with 256 characters.
    cnx.Executer(u"CREATE TABLE L (C VARCHAR(255), M TEXT, N TINYINT, D DATETIME)"_s);
    const struct
    {
        QString Sql;
    } cas[] = {
        {u"INSERT INTO L (C) VALUES (REPEAT('a', 300))"_s},
        {u"INSERT INTO L (M) VALUES (REPEAT('b', 65536))"_s},
        {u"INSERT INTO L (N) VALUES (1000)"_s},
        {u"UPDATE L SET C = REPEAT('c', 256)"_s},
    };
    // This row gives the UPDATE something to change: on an empty table it would touch nothing and
    // raise no error.
    cnx.Executer(u"INSERT INTO L (C) VALUES ('garde')"_s);
    for (const auto &c : cas)
        EXPECT_THROW(cnx.Executer(c.Sql), EMariaDBError) << c.Sql.toStdString();
    // One row that still says "garde" shows that no insert got through, even shortened, and that
    // the UPDATE did not alter it.
    EXPECT_EQ(LireUn(cnx, u"SELECT CONCAT(COUNT(*), '|', MAX(C)) FROM L"_s), u"1|garde"_s);
    // Values that fit, and the zero date that means "no date", still go in.
    cnx.Executer(
        u"INSERT INTO L (C, M, D) VALUES (REPEAT('a', 255), REPEAT('b', 65535), '0000-00-00 00:00:00')"_s);
    EXPECT_EQ(LireUn(cnx, u"SELECT COUNT(*) FROM L"_s), u"2"_s);
}

TEST_F(MariaDBConnexionTest, AServerThatStopsAnsweringFailsTheCallWithinTheNetworkDelay)
{
    // A statement that holds the answer back stands for a frozen server on an open session.
    TMariaDBParametres p = base.Parametres();
    p.DelaiReseau = 1;
    TMariaDBConnexion session;
    session.Connecter(p);
    QElapsedTimer chrono;
    chrono.start();
    try {
        // Six seconds exceed both the network delay and the 5 second bound below, so a call that
        // waited for the answer fails the test.
        session.Executer(u"SELECT SLEEP(6)"_s);
        FAIL() << "the call waited for the server";
    } catch (const EMariaDBError &e) {
        // One second more than asked: the lock wait, at least one second, ends before it.
        EXPECT_TRUE(e.Message().startsWith(u"Le serveur de données n'a pas répondu dans le délai de 2 s"_s))
            << e.Message().toStdString();
    }
    EXPECT_LT(chrono.elapsed(), 5000);
    // After such a delay the session counts as closed: a late answer could otherwise be taken for
    // that of the next statement.
    EXPECT_FALSE(session.Connectee());

    // A listener that accepts and never answers: the opening itself gives up.
    TEcouteMuette muet;
    // Makes sure the listener exists, as an attempt to reach port 0 would fail at once and prove
    // nothing about the delay.
    ASSERT_NE(muet.Port(), 0);
    TMariaDBParametres q = p;
    q.Hote = u"127.0.0.1"_s;
    // Without a socket, the address of the mute listener is the one way to connect. The same
    // connection object is used again after its failure.
    q.Socket.clear();
    q.Port = muet.Port();
    chrono.restart();
    EXPECT_THROW(session.Connecter(q), EMariaDBError);
    EXPECT_LT(chrono.elapsed(), 5000);
}

TEST_F(MariaDBConnexionTest, APreparedCommandRunsAgainWithValuesThatNeverBecomeCode)
{
    cnx.Executer(u"CREATE TABLE P (K VARCHAR(40), N INT, D DATETIME, B BLOB)"_s);
    // Prepared once and executed twice with different values, which travel apart from the SQL
    // text; Executer returns the number of rows affected.
    TMariaDBCommande commande(cnx, u"INSERT INTO P (K, N, D, B) VALUES (?, ?, ?, ?)"_s);
    EXPECT_EQ(commande.NbParametres(), 4);
    EXPECT_EQ(commande.Executer({u"x' OR '1'='1"_s, 7, QDateTime(QDate(2020, 12, 25), QTime(10, 30)),
                                 QByteArray("\0\1", 2)}),
              1);
    // An empty QVariant is stored as NULL, true as 1, and a date without a time as midnight.
    // CONCAT_WS leaves NULLs out, which is why the first row read back has two parts where the
    // other has four.
    EXPECT_EQ(commande.Executer({QVariant(), true, QDate(2021, 1, 2), QVariant()}), 1);
    EXPECT_EQ(LireUn(cnx, u"SELECT GROUP_CONCAT(CONCAT_WS('|', K, N, D, HEX(B)) ORDER BY N) FROM P"_s),
              u"1|2021-01-02 00:00:00,x' OR '1'='1|7|2020-12-25 10:30:00|0001"_s);
    // One value for four parameters is refused instead of being completed with NULLs. On the next
    // line the error comes from preparing the statement, before any value is given.
    EXPECT_THROW(commande.Executer({1}), EMariaDBError);
    EXPECT_THROW(TMariaDBCommande(cnx, u"INSERT INTO ABSENTE VALUES (?)"_s), EMariaDBError);
}

} // namespace
