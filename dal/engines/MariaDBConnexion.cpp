/*
 * Runs SQL against a MariaDB server through its C client library and turns what comes back into Qt
 * values. A session is opened with bounded waits and, where a system user is given for the server,
 * after checks on its Unix socket. Text statements, reading cursors and prepared statements then
 * share that one link, so results must be drained before the next statement goes out. Statements
 * pass a hook before they are sent, and failures of the library are turned into one exception type
 * that also records a lost link. Cells arrive as text and are converted by fast readers for the
 * usual forms, with general readers behind them.
 */
#include "dal/engines/MariaDBConnexion.h"

#include "base/CrochetEnvoi.h"
#include "base/QuestionTransactionMariaDB.h"

#include <charconv>
#include <iterator>

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <QThread>
#include <vector>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The character set number a result column carries when it holds bytes. BLOB and TEXT columns
// arrive under the same type codes, so TypeChampMariaDB needs this number to tell them apart.
constexpr unsigned int JeuBinaire = 63;
// Upper bound for opening a session, in seconds. TerminerSurServeur also takes it as its network
// delay when the lost session had none, so that its own wait ends.
constexpr unsigned int DelaiConnexionSecondes = 10;

// Set while a session is ended from a second one: that control session is no step of the work.
thread_local bool gHorsComptage = false;

QString MessageSession(MYSQL *handle)
{
    // The library keeps this text inside the handle, and a later call or mysql_close replaces or
    // frees it. The QString is a copy, so take it before touching the handle again.
    return QString::fromUtf8(mysql_error(handle));
}

// Reads `n` digits at `pos`, or fewer when the text ends or a non-digit comes first.
bool LireNombre(QStringView texte, qsizetype &pos, int &valeur)
{
    // Nine digits at most are taken, so the value cannot pass 999,999,999 and fits an int. A tenth
    // digit stays at `pos`, where callers see that the text was not used up and refuse it. False
    // means that no digit was found.
    const qsizetype debut = pos;
    valeur = 0;
    while (pos < texte.size() && texte[pos].isDigit() && pos - debut < 9) {
        valeur = valeur * 10 + texte[pos].digitValue();
        ++pos;
    }
    return pos > debut;
}

// The usual forms of numbers the server sends, read without the general conversion: an optional minus
// and at most `maxChiffres` digits. Anything else (blanks, a plus, more digits) takes the general way.
bool EntierSimple(QByteArrayView texte, qsizetype maxChiffres, qint64 &valeur)
{
    // A lone "-" leaves no digits and is refused. The callers pass 9 digits for an int and 18 for
    // a qint64: 999,999,999 and eighteen nines both lie inside those types, so the loop needs no
    // overflow test. `valeur` is written on success alone.
    const bool negatif = !texte.isEmpty() && texte.front() == '-';
    const QByteArrayView chiffres = negatif ? texte.sliced(1) : texte;
    if (chiffres.isEmpty() || chiffres.size() > maxChiffres)
        return false;
    qint64 v = 0;
    for (char c : chiffres) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    valeur = negatif ? -v : v;
    return true;
}

// A decimal number with a point and an exponent at most, correctly rounded as the general conversion
// rounds it; anything else takes the general way.
bool ReelSimple(QByteArrayView texte, double &valeur)
{
    // The first character must be a digit or a minus, which keeps out the "inf" and "nan" that
    // from_chars would accept.
    if (texte.isEmpty() || !(texte.front() == '-' || (texte.front() >= '0' && texte.front() <= '9')))
        return false;
    for (char c : texte)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    // from_chars ignores the locale and stops at the first character it cannot use. The test on
    // r.ptr therefore refuses a text read in part: "1-2" passes the character filter, but the
    // reading ends after the 1.
    const char *fin = texte.data() + texte.size();
    const auto r = std::from_chars(texte.data(), fin, valeur);
    return r.ec == std::errc() && r.ptr == fin;
}

// Reads "H", "H:M", "H:M:S" or "H:M:S.fraction", each part through LireNombre, and hands the
// numbers to TryEncodeTime, which decides whether they make a time. Parts left out count as zero.
// Text remaining after the last part read, as in "10:30 PM", makes the reading fail.
bool LireHeure(QStringView texte, TDateTime &heure)
{
    qsizetype pos = 0;
    int h = 0, m = 0, s = 0, ms = 0;
    if (!LireNombre(texte, pos, h))
        return false;
    if (pos < texte.size() && texte[pos] == u':') {
        ++pos;
        if (!LireNombre(texte, pos, m))
            return false;
        if (pos < texte.size() && texte[pos] == u':') {
            ++pos;
            if (!LireNombre(texte, pos, s))
                return false;
            if (pos < texte.size() && texte[pos] == u'.') {
                ++pos;
                const qsizetype debut = pos;
                int fraction = 0;
                if (!LireNombre(texte, pos, fraction))
                    return false;
                // Microseconds and finer are cut to milliseconds, as a day serial holds them.
                qsizetype chiffres = pos - debut;
                // The fraction is brought to exactly three digits by its length, not its value:
                // "123456" has six digits and is divided three times to 123, while "5" has one and
                // is multiplied twice to 500. Leading zeros count as digits, so "05" gives 50.
                while (chiffres > 3) {
                    fraction /= 10;
                    --chiffres;
                }
                while (chiffres < 3) {
                    fraction *= 10;
                    ++chiffres;
                }
                ms = fraction;
            }
        }
    }
    if (pos != texte.size())
        return false;
    return DateSerial::TryEncodeTime(h, m, s, ms, heure);
}

} // namespace

EMariaDBError::EMariaDBError(const QString &message, unsigned int code)
    : EDatabaseError(message)
    , FCode(code)
{}

// Chooses the field type from the column's wire type, flags and character set. Integer types widen
// when unsigned values would not fit: an unsigned SHORT reaches 65,535 and becomes ftInteger, an
// unsigned LONG reaches 4,294,967,295 and becomes ftLargeint. `tailleCaracteres` stays 0 except
// for ftString.
TFieldType TypeChampMariaDB(int typeServeur, unsigned int drapeaux, unsigned int jeuCaracteres,
                            unsigned long taille, unsigned int octetsParCaractere, int &tailleCaracteres)
{
    tailleCaracteres = 0;
    const bool nonSigne = drapeaux & UNSIGNED_FLAG;
    const bool binaire = jeuCaracteres == JeuBinaire;
    switch (typeServeur) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
        return ftSmallint;
    case MYSQL_TYPE_SHORT:
        return nonSigne ? ftInteger : ftSmallint;
    case MYSQL_TYPE_INT24:
        return ftInteger;
    case MYSQL_TYPE_LONG:
        return nonSigne ? ftLargeint : ftInteger;
    case MYSQL_TYPE_LONGLONG:
        return ftLargeint;
    case MYSQL_TYPE_BIT:
        // For a BIT column the width counts bits: BIT(1) is a boolean, and wider ones become a
        // number that Valeur assembles from raw bytes.
        return taille == 1 ? ftBoolean : ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ftFloat;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return ftDateTime;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return ftTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        return binaire || typeServeur == MYSQL_TYPE_GEOMETRY ? ftBlob : ftMemo;
    case MYSQL_TYPE_JSON:
        return ftMemo;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
    case MYSQL_TYPE_NULL:
    default:
        // A string type in the binary character set holds bytes, not text. ENUM and SET are told
        // by their flags, because they may arrive here as plain strings, and an untyped NULL
        // column stays a string.
        if (binaire && typeServeur != MYSQL_TYPE_NULL && !(drapeaux & (ENUM_FLAG | SET_FLAG)))
            return ftBlob;
        // The server gives widths in bytes of the result's character set: n characters of
        // utf8mb4 are 4n bytes.
        tailleCaracteres = int(taille / (octetsParCaractere ? octetsParCaractere : 1));
        // With utf8mb4, a VARCHAR(50) is announced as 200 bytes, and 200 / 4 gives back 50
        // characters. An unknown width of 0 is taken as 1 to avoid a division by zero.
        return ftString;
    }
}

// Tells which variants TMariaDBCommande::Executer binds as 64-bit integers. Bool is not among
// them: the caller tests it apart and sends 0 or 1.
bool EstVariantEntier(const QVariant &valeur)
{
    switch (valeur.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

namespace {

// A date and a time of day read: the zero date "0000-00-00" stands for the time alone.
bool Composer(int annee, int mois, int jour, TDateTime heure, TDateTime &valeur)
{
    // All three parts must be zero for this case. A date with only some zero parts, such as
    // "2024-00-00", goes on to TryEncodeDate like any other.
    if (annee == 0 && mois == 0 && jour == 0) {
        valeur = heure;
        return true;
    }
    TDateTime jourSerie = 0;
    if (!DateSerial::TryEncodeDate(annee, mois, jour, jourSerie))
        return false;
    valeur = DateSerial::Compose(jourSerie, heure);
    return true;
}

// The server's own forms, "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS", read by position: a result holds
// many of them. `lue` false for any other text, which the general reading takes.
inline char16_t Code(QChar c)
{
    return c.unicode();
}
// Going through uchar keeps a byte above 0x7F from being sign-extended, so that bytes and UTF-16
// units can be compared by the same template code.
inline char16_t Code(char c)
{
    return char16_t(uchar(c));
}

// Reports two things: `lue` says whether the text had one of the two forms, the return value
// whether it also made a valid date. With `lue` true and a false result the text is a badly valued
// date, and another reading would not help. It serves both QStringView and the raw bytes of a
// cell.
template<typename TVue>
bool LireFormeServeur(TVue texte, TDateTime &valeur, bool &lue)
{
    lue = false;
    const qsizetype n = texte.size();
    // The length is tested first, which makes the fixed positions below valid to read.
    // "06-05-2024" also has 10 characters, but position 4 holds a 5 instead of a dash, so it is
    // left to the general reading.
    if ((n != 10 && n != 19) || Code(texte[4]) != u'-' || Code(texte[7]) != u'-' ||
        (n == 19 && (Code(texte[10]) != u' ' || Code(texte[13]) != u':' || Code(texte[16]) != u':')))
        return false;
    const auto chiffres = [&](qsizetype debut, qsizetype nb, int &v) {
        v = 0;
        for (qsizetype i = debut; i < debut + nb; ++i) {
            const char16_t c = Code(texte[i]);
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        return true;
    };
    int annee = 0, mois = 0, jour = 0, h = 0, m = 0, sec = 0;
    if (!chiffres(0, 4, annee) || !chiffres(5, 2, mois) || !chiffres(8, 2, jour) ||
        (n == 19 && (!chiffres(11, 2, h) || !chiffres(14, 2, m) || !chiffres(17, 2, sec))))
        return false;
    // Set before the values are encoded: from here on the form is recognised, and a refusal by
    // DateSerial is final.
    lue = true;
    TDateTime heure = 0;
    if (n == 19 && !DateSerial::TryEncodeTime(h, m, sec, 0, heure))
        return false;
    return Composer(annee, mois, jour, heure, valeur);
}

} // namespace

// Reads a date, a date with a time, or a time alone. The server's fixed forms are tried first;
// other texts are trimmed, cut at the first blank, and the part before it is split at its dashes.
// A time with fractions, "2024-05-06 10:30:00.500", takes this second way because of its 23
// characters.
bool LireDateHeureMariaDB(QStringView texte, TDateTime &valeur)
{
    bool lue = false;
    const bool ok = LireFormeServeur(texte, valeur, lue);
    if (lue)
        return ok;
    texte = texte.trimmed();
    const qsizetype blanc = texte.indexOf(u' ');
    const QStringView date = blanc < 0 ? texte : texte.left(blanc);
    const QStringView reste = blanc < 0 ? QStringView() : texte.mid(blanc + 1).trimmed();

    TDateTime heure = 0;
    if (!date.contains(u'-')) {
        // A time column alone ("10:30:00").
        if (!reste.isEmpty() || !LireHeure(date, heure))
            return false;
        valeur = heure;
        return true;
    }
    // The three parts between the dashes, found without building a list (a result holds many dates).
    const qsizetype tiret1 = date.indexOf(u'-');
    const qsizetype tiret2 = date.indexOf(u'-', tiret1 + 1);
    // Exactly two dashes are required; a third one is refused here.
    if (tiret2 < 0 || date.indexOf(u'-', tiret2 + 1) >= 0)
        return false;
    const QStringView parties[3] = {date.left(tiret1), date.sliced(tiret1 + 1, tiret2 - tiret1 - 1),
                                    date.sliced(tiret2 + 1)};
    int nombres[3];
    for (int i = 0; i < 3; ++i) {
        qsizetype pos = 0;
        // Each part must consist of digits to its end. In "2024-05-06T10:30:00" the last part is
        // "06T10:30:00", where the reading stops at the T, so that form is refused.
        if (!LireNombre(parties[i], pos, nombres[i]) || pos != parties[i].size())
            return false;
    }
    // Year first when the first "-" comes after at least three characters, else day first.
    const bool anneeDabord = date.indexOf(u'-') >= 3;
    // In "2024-05-06" the first dash is at index 4, so the year comes first. In "06-05-2024" it is
    // at index 2, so the numbers are taken as day 6, month 5, year 2024.
    const int annee = anneeDabord ? nombres[0] : nombres[2];
    const int mois = nombres[1];
    const int jour = anneeDabord ? nombres[2] : nombres[0];
    if (!reste.isEmpty() && !LireHeure(reste, heure))
        return false;
    return Composer(annee, mois, jour, heure, valeur);
}

namespace {

// What was declared for one host and port: the socket to reach the server by and the uid it must
// run under. With a uid of -1 nothing is checked, and Connecter keeps going by the host even
// though a socket is known.
struct TServeurDeclare
{
    QString Socket;
    qint64 Uid = -1;
};

// Guards gServeursDeclares, which sessions opened in several threads read while declarations may
// change it.
QMutex gVerrouServeurs;
QHash<QString, TServeurDeclare> gServeursDeclares;

QString CleServeur(const QString &Hote, int Port)
{
    return u"%1:%2"_s.arg(Hote.trimmed().toLower()).arg(Port <= 0 ? 3306 : Port);
}

// A user by name and uid, for the messages.
QString NomUtilisateur(qint64 Uid)
{
    // sysconf may answer -1 when it has no limit to give, hence the fixed size. The strings of
    // `entree` point into `tampon`, so the name is copied into a QString before the buffer goes.
    long taille = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray tampon(taille > 0 ? taille : 16384, Qt::Uninitialized);
    struct passwd entree
    {};
    struct passwd *trouve = nullptr;
    if (::getpwuid_r(uid_t(Uid), &entree, tampon.data(), size_t(tampon.size()), &trouve) == 0 && trouve)
        return u"%1 (uid %2)"_s.arg(QString::fromLocal8Bit(trouve->pw_name)).arg(Uid);
    return u"uid %1"_s.arg(Uid);
}

// Throws in all cases. The socket checks below rely on it: the code after a call may assume that
// the condition tested was met.
[[noreturn]] void RefuserServeur(const QString &Socket, const QString &Raison)
{
    throw EMariaDBError(u"Serveur de données %1 refusé : %2. Ce n'est pas le serveur de l'installation "
                        u"(ou il n'est pas démarré) : rien ne lui est envoyé."_s.arg(Socket, Raison));
}

// The uid of the process at the other end of a connected Unix socket, -1 when unknown.
qint64 UidPair(int Fd)
{
    struct ucred pair
    {};
    socklen_t taille = sizeof pair;
    // The kernel fills in these credentials, not the peer. A descriptor below 0, a failing call or
    // an answer of another size gives -1, which matches no uid from 0 up.
    if (Fd < 0 || ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) != 0 || taille != sizeof pair)
        return -1;
    return qint64(pair.uid);
}

} // namespace

// Records, replaces or, with an empty socket, removes the declaration for "host:port". Without a
// colon the port is 3306; a port that is not a number reads as 0, which CleServeur also turns into
// 3306. Connections opened earlier are not affected, since the table is read when Connecter runs.
void DeclarerServeurParSocket(const QString &Adresse, const QString &Socket, qint64 Uid)
{
    const qsizetype deuxPoints = Adresse.lastIndexOf(u':');
    const QString hote = deuxPoints < 0 ? Adresse : Adresse.left(deuxPoints);
    const int port = deuxPoints < 0 ? 3306 : Adresse.mid(deuxPoints + 1).toInt();
    QMutexLocker verrou(&gVerrouServeurs);
    if (Socket.isEmpty())
        gServeursDeclares.remove(CleServeur(hote, port));
    else
        gServeursDeclares.insert(CleServeur(hote, port), {Socket, Uid});
}

// Fills in the socket and uid declared for the host. Parameters that already carry a uid are
// returned unchanged, which matters when TerminerSurServeur reuses those of the lost session: it
// goes back to the same socket even if the declaration has changed since.
TMariaDBParametres AvecServeurDeclare(TMariaDBParametres Parametres)
{
    // A socket given beside a host is not used: the host decides, and the declaration for it.
    if (Parametres.Hote.isEmpty() || Parametres.UidServeur >= 0)
        return Parametres;
    QMutexLocker verrou(&gVerrouServeurs);
    const auto trouve = gServeursDeclares.constFind(CleServeur(Parametres.Hote, Parametres.Port));
    if (trouve != gServeursDeclares.cend()) {
        Parametres.Socket = trouve->Socket;
        Parametres.UidServeur = trouve->Uid;
    }
    return Parametres;
}

// Checks, from the outside in, the folder, the socket file and the listening process, and throws
// at the first mismatch. Connecter calls it before the client library opens the link, so a refusal
// comes before the user name and password are used. The probe opened here sends no data and is
// closed on return.
void VerifierSocketServeur(const QString &Socket, qint64 Uid)
{
    const QFileInfo info(Socket);
    const QByteArray dossier = QFile::encodeName(info.absolutePath());
    const QByteArray nom = QFile::encodeName(info.fileName());
    if (!info.isAbsolute() || nom.isEmpty())
        RefuserServeur(Socket, u"le chemin de sa socket n'est pas absolu"_s);
    // The folder first: once only the server's user (or root) may write there, the socket checked is
    // the one connected to below. Opened as a path only: a server's folder may be crossed by others
    // without being listed (0711), which is all a client needs.
    const int fdDossier = ::open(dossier.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fdDossier < 0)
        RefuserServeur(Socket, u"dossier de sa socket illisible (%1)"_s.arg(
                                   QString::fromLocal8Bit(std::strerror(errno))));
    // Closes the folder on every way out, including the exceptions thrown by RefuserServeur.
    const auto fermer = qScopeGuard([fdDossier] { ::close(fdDossier); });
    struct stat etat
    {};
    if (::fstat(fdDossier, &etat) != 0)
        RefuserServeur(Socket, u"dossier de sa socket illisible"_s);
    // Write permission for group or others is refused whatever the owner: 0755 & 0022 is 0 and
    // passes, 0775 & 0022 is 0020 and does not. Uids are compared as qint64 so that a Uid of -1
    // cannot equal an unsigned uid_t.
    if ((qint64(etat.st_uid) != Uid && etat.st_uid != 0) || (etat.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        RefuserServeur(Socket, u"le dossier de sa socket appartient à %1, droits %2 : il doit être à %3 "
                               u"(ou à root) et fermé en écriture aux autres"_s.arg(
                                   NomUtilisateur(etat.st_uid), QString::number(etat.st_mode & 07777, 8),
                                   NomUtilisateur(Uid)));
    // Looked up relative to the folder already opened, so the entry belongs to the folder just
    // checked even if its path is renamed meanwhile. Symbolic links are not followed: a link is
    // examined as itself and then fails the S_ISSOCK test.
    if (::fstatat(fdDossier, nom.constData(), &etat, AT_SYMLINK_NOFOLLOW) != 0)
        RefuserServeur(Socket, u"pas de socket (%1)"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISSOCK(etat.st_mode))
        RefuserServeur(Socket, u"ce n'est pas une socket"_s);
    if (qint64(etat.st_uid) != Uid)
        RefuserServeur(Socket, u"sa socket appartient à %1, le serveur de l'installation est à %2"_s.arg(
                                   NomUtilisateur(etat.st_uid), NomUtilisateur(Uid)));
    // The process listening there, as the kernel knows it.
    const QByteArray chemin = QFile::encodeName(Socket);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    // The equal case is refused too, so that one zero byte always remains after the path; the
    // structure was zero-filled, and memcpy copies no terminator.
    if (size_t(chemin.size()) >= sizeof adresse.sun_path)
        RefuserServeur(Socket, u"chemin de sa socket trop long"_s);
    std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
    const int sonde = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sonde < 0)
        RefuserServeur(Socket, u"sonde impossible"_s);
    const auto fermerSonde = qScopeGuard([sonde] { ::close(sonde); });
    if (::connect(sonde, reinterpret_cast<const sockaddr *>(&adresse), sizeof adresse) != 0)
        RefuserServeur(Socket, u"connexion à sa socket impossible (%1)"_s.arg(
                                   QString::fromLocal8Bit(std::strerror(errno))));
    if (const qint64 pair = UidPair(sonde); pair != Uid)
        RefuserServeur(
            Socket, u"le processus à l'écoute tourne sous %1, le serveur de l'installation sous %2"_s.arg(
                        pair < 0 ? u"un utilisateur inconnu"_s : NomUtilisateur(pair), NomUtilisateur(Uid)));
}

// Makes the check of the listening process once more on the descriptor of the real session, since
// the probe of VerifierSocketServeur was a separate connection. An unknown peer counts as a
// mismatch.
void VerifierPairServeur(int Descripteur, const QString &Socket, qint64 Uid)
{
    if (const qint64 pair = UidPair(Descripteur); pair != Uid)
        RefuserServeur(
            Socket, u"le processus connecté tourne sous %1, le serveur de l'installation sous %2"_s.arg(
                        pair < 0 ? u"un utilisateur inconnu"_s : NomUtilisateur(pair), NomUtilisateur(Uid)));
}

// Keeps the lock wait at least one second shorter than the network delay, so that the server
// reports a lock time-out before the client gives up on the link. Lock 30 and network 5 become 4
// and 5; lock 30 and network 1 become 1 and 2. A network delay of 0 or less sets no limit and
// leaves the lock wait alone.
TMariaDBParametres DelaisSession(TMariaDBParametres parametres)
{
    parametres.DelaiVerrou = qMax(1, parametres.DelaiVerrou);
    if (parametres.DelaiReseau > 0) {
        parametres.DelaiVerrou = qMin(parametres.DelaiVerrou, qMax(1, parametres.DelaiReseau - 1));
        parametres.DelaiReseau = qMax(parametres.DelaiReseau, parametres.DelaiVerrou + 1);
    }
    return parametres;
}

// --- TMariaDBConnexion ---

TMariaDBConnexion::~TMariaDBConnexion()
{
    Deconnecter();
}

QString TMariaDBConnexion::ModeSQL()
{
    return u"STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"_s;
}

// Opens a session in place of the current one. The port is checked before Deconnecter, so a wrong
// one leaves the old session open; a later failure leaves the object closed. The new handle stays
// local until the last check has passed, and the failure paths after mysql_init must close it
// themselves.
void TMariaDBConnexion::Connecter(const TMariaDBParametres &demandes)
{
    const TMariaDBParametres parametres = DelaisSession(AvecServeurDeclare(demandes));
    if (parametres.Port < 0)
        throw EMariaDBError(u"Port de connexion incorrect : %1"_s.arg(parametres.Port));
    Deconnecter();
    // A server whose user is checked is reached through its socket, never by an address anyone may
    // listen at once it is stopped.
    if (parametres.UidServeur >= 0) {
        if (parametres.Socket.isEmpty())
            throw EMariaDBError(
                u"Serveur de données %1:%2 : son utilisateur système ne se vérifie que par sa "
                u"socket, qui n'est pas nommée"_s.arg(parametres.Hote)
                    .arg(parametres.Port ? parametres.Port : 3306));
        VerifierSocketServeur(parametres.Socket, parametres.UidServeur);
    }
    MYSQL *handle = mysql_init(nullptr);
    if (!handle)
        throw EMariaDBError(u"Mémoire insuffisante pour une connexion au serveur de données"_s);

    // A shorter network time-out bounds the opening too (a server that accepts and never answers).
    const unsigned int delaiConnexion = parametres.DelaiReseau > 0
                                            ? qMin(DelaiConnexionSecondes, unsigned(parametres.DelaiReseau))
                                            : DelaiConnexionSecondes;
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &delaiConnexion);
    // A server that stops answering makes the call fail instead of holding the program.
    if (parametres.DelaiReseau > 0) {
        // The delays are given before mysql_real_connect, because options set on the handle are
        // applied when the link is opened.
        const unsigned int delaiReseau = unsigned(parametres.DelaiReseau);
        mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &delaiReseau);
        mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &delaiReseau);
    }
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Files on the client machine are never offered to the server.
    const unsigned int sansFichierLocal = 0;
    mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &sansFichierLocal);
    // Row locks (InnoDB) and table and metadata locks wait alike.
    const QByteArray initialisation =
        u"SET SESSION sql_mode = '%1', SESSION lock_wait_timeout = %2, SESSION innodb_lock_wait_timeout = %2"_s
            .arg(ModeSQL())
            .arg(parametres.DelaiVerrou)
            .toUtf8();
    mysql_options(handle, MYSQL_INIT_COMMAND, initialisation.constData());
    // A server may ask for any plugin, among them one that sends the password in clear: only those
    // named are answered.
    const QByteArray authentifications = parametres.Authentifications.toUtf8();
    if (!authentifications.isEmpty())
        mysql_optionsv(handle, MARIADB_OPT_RESTRICTED_AUTH, authentifications.constData());
    const QByteArray autorite = QFile::encodeName(parametres.AutoriteTls);
    // Naming an authority makes encryption compulsory and has the server's certificate verified
    // against it. Without one, these options are left as the library sets them.
    if (!autorite.isEmpty()) {
        const my_bool oui = 1;
        mysql_options(handle, MYSQL_OPT_SSL_CA, autorite.constData());
        mysql_options(handle, MYSQL_OPT_SSL_ENFORCE, &oui);
        mysql_options(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &oui);
    }

    const QByteArray hote = parametres.Hote.toUtf8();
    const QByteArray socket = parametres.Socket.toUtf8();
    const QByteArray utilisateur = parametres.Utilisateur.toUtf8();
    const QByteArray motDePasse = parametres.MotDePasse.toUtf8();
    const QByteArray base = parametres.Base.toUtf8();
    // The socket is used when no host is given or when the server's user is checked. With a host
    // and no uid, the host and port decide even if a socket is filled in.
    const bool parSocket =
        !parametres.Socket.isEmpty() && (parametres.Hote.isEmpty() || parametres.UidServeur >= 0);
    // CLIENT_MULTI_STATEMENTS lets one text carry several statements, which EnvoyerLots depends
    // on. The price is that one send may bring several results, all of which have to be read.
    if (!mysql_real_connect(handle, parSocket ? nullptr : hote.constData(), utilisateur.constData(),
                            motDePasse.constData(), base.isEmpty() ? nullptr : base.constData(),
                            parSocket ? 0 : (parametres.Port == 0 ? 3306u : unsigned(parametres.Port)),
                            parSocket ? socket.constData() : nullptr, CLIENT_MULTI_STATEMENTS)) {
        // The message names the server, never the password.
        const EMariaDBError erreur(
            u"Connexion au serveur de données %1 impossible : %2"_s.arg(
                parSocket ? parametres.Socket
                          : u"%1:%2"_s.arg(parametres.Hote).arg(parametres.Port ? parametres.Port : 3306),
                MessageSession(handle)),
            mysql_errno(handle));
        mysql_close(handle);
        throw erreur;
    }
    // Checked again on the link itself: the statements go to the process the kernel names.
    if (parametres.UidServeur >= 0) {
        try {
            VerifierPairServeur(int(mysql_get_socket(handle)), parametres.Socket, parametres.UidServeur);
        } catch (const EMariaDBError &) {
            mysql_close(handle);
            throw;
        }
    }
    FHandle = handle;
    FParametres = parametres;
    FTransaction = false;
    FPerdue = false;
    // Kept apart from the handle so that TerminerSurServeur can name this session to the server
    // once the link no longer answers.
    FIdSession = mysql_thread_id(handle);
}

// May be called on a closed session. The hook is told while the handle still exists. The server
// rolls back a transaction left open when its session ends, which is why the flag is merely reset.
// FParametres keeps its last values.
void TMariaDBConnexion::Deconnecter()
{
    if (FHandle) {
        CrochetEnvoi::Fin(this);
        mysql_close(FHandle);
        FHandle = nullptr;
    }
    FTransaction = false;
    FPerdue = false;
    FIdSession = 0;
}

// Throws in both cases: a fixed message when no session is open, otherwise the handle's latest
// error. Callers use it as the end of their failure branch, before another call on the handle can
// replace that error.
void TMariaDBConnexion::Lever(const QString &sql) const
{
    if (!FHandle)
        throw EMariaDBError(u"La connexion au serveur de données n'est pas ouverte"_s);
    Lever(mysql_errno(FHandle), MessageSession(FHandle), sql);
}

// Builds the message from the code and throws. Prepared statements call this form directly,
// because their errors are kept on the statement and not on the session. Up to 2000 characters of
// the SQL are added at the end.
void TMariaDBConnexion::Lever(unsigned int code, const QString &erreur, const QString &sql) const
{
    QString message = erreur;
    if (code == ER_LOCK_WAIT_TIMEOUT)
        message = u"Attente d'un verrou trop longue (%1 s), abandon : %2"_s.arg(FParametres.DelaiVerrou)
                      .arg(message);
    else if (code == ER_LOCK_DEADLOCK)
        message = u"Conflit de verrous avec un autre accès (interblocage), abandon : %1"_s.arg(message);
    if (code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR) {
        // The link is gone (a server that did not answer in time is cut by the client library):
        // the session is dead, a new one is needed.
        FPerdue = true;
        if (FParametres.DelaiReseau > 0)
            message = u"Le serveur de données n'a pas répondu dans le délai de %1 s ou la connexion a été "
                      u"perdue : %2"_s.arg(FParametres.DelaiReseau)
                          .arg(message);
        // Lost while waiting for the answer: the server may still hold the statement.
        if (code == CR_SERVER_LOST)
            message += TerminerSurServeur();
    }
    if (!sql.isEmpty())
        message += u"\r\n"_s + sql.left(2000);
    throw EMariaDBError(message, code);
}

// Opens a second session to end the lost one and returns a sentence for the error message, empty
// when there is nothing to add. Errors of type EMariaDBError met on the way become part of that
// sentence, so the caller's original failure is still the one thrown.
QString TMariaDBConnexion::TerminerSurServeur() const
{
    // Taking the id out first means that one session is ended once at most, even if further calls
    // on the lost link fail in the same way.
    const unsigned long id = std::exchange(FIdSession, 0);
    if (id == 0 || !FTerminerSiPerdue)
        return {};
    // The base is cleared because neither KILL nor the query on the process list needs one, so
    // opening the session does not depend on it.
    TMariaDBParametres parametres = FParametres;
    parametres.Base.clear();
    const bool horsComptage = std::exchange(gHorsComptage, true);
    const auto retablir = qScopeGuard([horsComptage] { gHorsComptage = horsComptage; });
    // Ending the session must not hang either.
    if (parametres.DelaiReseau <= 0)
        parametres.DelaiReseau = int(DelaiConnexionSecondes);
    try {
        TMariaDBConnexion controle;
        // Without this, losing the control session would make it open another one to end itself,
        // and so on.
        controle.FTerminerSiPerdue = false;
        controle.Connecter(parametres);
        try {
            controle.Executer(u"KILL CONNECTION %1"_s.arg(id));
        } catch (const EMariaDBError &e) {
            if (e.Code() == ER_NO_SUCH_THREAD)
                return {}; // already ended by the server: nothing of it can run any more
            throw;
        }
        // The statement is rolled back once its session is gone; the caller hears of the failure
        // only then.
        const QString encore = u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1"_s.arg(id);
        QElapsedTimer attente;
        attente.start();
        // Asks every 10 ms whether the session is still listed, for as long as the network delay:
        // with 5 seconds the loop ends after about 5000 ms and the message says that the server is
        // not done yet.
        do {
            TMariaDBResultat reste(controle, encore, true);
            if (reste.Suivant() && reste.Texte(0) == u"0"_s)
                return u" La requête a été abandonnée sur le serveur."_s;
            QThread::msleep(10);
        } while (attente.elapsed() < 1000LL * parametres.DelaiReseau);
        return u" L'abandon de la requête a été demandé au serveur, qui ne l'a pas encore terminée."_s;
    } catch (const EMariaDBError &e) {
        return u" Le serveur n'a pas pu être joint pour y abandonner la requête, qui peut encore s'y exécuter : "_s +
               e.Message();
    }
}

namespace {

// Whether the session at `Session` (a TMariaDBConnexion) holds a transaction, asked of the server on the
// session's own link without passing the hook; -1 when it cannot say (a lost link, a result still read).
int EnTransaction(const void *Session)
{
    return CrochetEnvoi::EnTransactionMariaDB(static_cast<const TMariaDBConnexion *>(Session)->Handle());
}

} // namespace

// Shows the statement to the hook before it is sent. A refusal throws while the link is still
// untouched, so the session stays usable. After a cut it returns normally: the caller goes on to
// send, and an error reported by the library takes the usual way through Lever.
void TMariaDBConnexion::AvantEnvoi(const QString &sql) const
{
    if (gHorsComptage || !FHandle)
        return;
    switch (CrochetEnvoi::Avant(this, u"mariadb", FParametres.Base, sql, &EnTransaction)) {
    case CrochetEnvoi::TAction::Envoyer:
        return;
    case CrochetEnvoi::TAction::Refuser:
        throw EMariaDBError(CrochetEnvoi::MessageRefus(sql), ER_UNKNOWN_ERROR);
    case CrochetEnvoi::TAction::Couper:
        CrochetEnvoi::CouperSocket(int(mysql_get_socket(FHandle)));
        return;
    }
}

// The stored base follows once the server has accepted the change, because AvantEnvoi reports it
// to the hook and a control session starts from a copy of these parameters.
void TMariaDBConnexion::ChangerBase(const QString &base)
{
    if (!FHandle)
        Lever();
    if (mysql_select_db(FHandle, base.toUtf8().constData()) != 0)
        Lever();
    FParametres.Base = base;
}

// Sends the text and checks the first answer, no more. The results stay on the link until
// ViderResultats has read them; another statement sent before that is rejected by the client
// library as out of order.
void TMariaDBConnexion::EnvoyerTexte(const QString &sql)
{
    if (!FHandle)
        Lever();
    AvantEnvoi(sql);
    const QByteArray texte = sql.toUtf8();
    if (mysql_real_query(FHandle, texte.constData(), texte.size()) != 0)
        Lever(sql);
}

// Reads the results of a text one by one until none is left and returns the row count of the last
// statement that gave no rows. For an UPDATE of 3 rows, a SELECT and an UPDATE of 2 rows, that is
// 2.
qint64 TMariaDBConnexion::ViderResultats(const QString &sql)
{
    qint64 modifiees = 0;
    for (;;) {
        if (MYSQL_RES *resultat = mysql_store_result(FHandle))
            mysql_free_result(resultat);
        else if (mysql_field_count(FHandle) != 0)
            Lever(sql);
        else
            modifiees = qint64(mysql_affected_rows(FHandle));
        // mysql_next_result gives 0 for a further result, -1 for the end and a positive number
        // when a later statement failed. The statements before the failing one have already run.
        const int suite = mysql_next_result(FHandle);
        if (suite < 0)
            return modifiees;
        if (suite > 0)
            Lever(sql);
    }
}

qint64 TMariaDBConnexion::Executer(const QString &sql)
{
    EnvoyerTexte(sql);
    return ViderResultats(sql);
}

// Reads what the client library kept from the latest statement on the link, so it must be asked
// before another one is sent. A closed session gives 0.
qint64 TMariaDBConnexion::DernierIdInsere() const
{
    return FHandle ? qint64(mysql_insert_id(FHandle)) : 0;
}

// Needs an open session, since escaping depends on the connection's character set and on the
// server's SQL mode. The result carries no quotes; Litteral adds them.
QString TMariaDBConnexion::Echapper(const QString &texte) const
{
    if (!FHandle)
        Lever();
    const QByteArray source = texte.toUtf8();
    // At worst each byte gets a backslash, and the library adds a final zero. The 3 bytes of a'b
    // get a buffer of 7 and use 4, which is the length kept by truncate.
    QByteArray cible(source.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n =
        mysql_real_escape_string(FHandle, cible.data(), source.constData(), source.size());
    cible.truncate(qsizetype(n));
    return QString::fromUtf8(cible);
}

QString TMariaDBConnexion::Litteral(const QString &texte) const
{
    return u"'"_s + Echapper(texte) + u"'"_s;
}

// Writes bytes as a hexadecimal literal: 0x41 0x00 becomes X'4100'. Hexadecimal digits need no
// escaping, so this works without a session.
QString TMariaDBConnexion::LitteralBinaire(const QByteArray &octets)
{
    if (octets.isEmpty())
        return u"''"_s;
    return u"X'"_s + QString::fromLatin1(octets.toHex()) + u"'"_s;
}

// Quotes a name with backquotes and doubles those inside it, so the name cannot end its own
// quoting.
QString TMariaDBConnexion::Identifiant(const QString &nom)
{
    QString double_ = nom;
    double_.replace(u"`"_s, u"``"_s);
    return u"`"_s + double_ + u"`"_s;
}

// The flag is set after the server has accepted the statement, so a failure leaves it false. A
// START TRANSACTION sent while another is open commits that one on the server.
void TMariaDBConnexion::DebutTransaction()
{
    Executer(u"START TRANSACTION"_s);
    FTransaction = true;
}

// If the COMMIT fails, the exception leaves the flag true and the caller can still call Annuler.
void TMariaDBConnexion::Valider()
{
    Executer(u"COMMIT"_s);
    FTransaction = false;
}

// Drops the flag first, then sends ROLLBACK if the link is still usable. A ROLLBACK that the
// server does not accept raises no error here, which keeps the failure that led to it in view. It
// goes straight to the library and does not pass AvantEnvoi.
void TMariaDBConnexion::Annuler()
{
    FTransaction = false;
    if (FHandle && !FPerdue && mysql_query(FHandle, "ROLLBACK") == 0)
        ViderResultats(u"ROLLBACK"_s);
}

// Groups statements into batches, keeping their order, with both limits applied. Blank statements
// are dropped, and a missing final semicolon is added because the batch is joined into one text.
// With a limit of 10 characters, two "DO 1" count 6 each, and 6 + 6 > 10 puts the second in a new
// batch.
QList<QStringList> TMariaDBConnexion::DecouperLots(const QStringList &instructions, int maxInstructions,
                                                   qsizetype maxCaracteres)
{
    QList<QStringList> lots;
    QStringList lot;
    qsizetype longueur = 0;
    for (const QString &brute : instructions) {
        QString instruction = brute.trimmed();
        if (instruction.isEmpty())
            continue;
        if (!instruction.endsWith(u';'))
            instruction += u';';
        const qsizetype ajout = instruction.size() + 1; // with its line break
        // Tested before adding, so a batch is closed without the statement that would exceed a
        // limit. The test for a non-empty batch prevents an empty one from being stored ahead of
        // an oversized statement.
        if (!lot.isEmpty() && (lot.size() >= maxInstructions || longueur + ajout > maxCaracteres)) {
            lots.append(lot);
            lot.clear();
            longueur = 0;
        }
        // A statement longer than the limit on its own still goes, alone.
        lot.append(instruction);
        longueur += ajout;
    }
    if (!lot.isEmpty())
        lots.append(lot);
    return lots;
}

// Sends the batches in one transaction, calling `avantEnvoi` with each batch just before it goes.
// An exception from that callback undoes the work just as a failing statement does. Statements
// that MariaDB commits implicitly, such as CREATE TABLE, escape the rollback.
void TMariaDBConnexion::EnvoyerLots(const QStringList &instructions, int maxInstructions,
                                    qsizetype maxCaracteres,
                                    const std::function<void(const QStringList &)> &avantEnvoi)
{
    const QList<QStringList> lots = DecouperLots(instructions, maxInstructions, maxCaracteres);
    if (lots.isEmpty())
        return;
    QMutexLocker verrou(&FVerrou);
    // When the caller already has a transaction open, it is used as it is and neither committed
    // nor rolled back here: the exception reaches the caller, who decides.
    const bool propre = !FTransaction;
    if (propre)
        DebutTransaction();
    try {
        for (const QStringList &lot : lots) {
            if (avantEnvoi)
                avantEnvoi(lot);
            Executer(lot.join(u'\n'));
        }
    } catch (...) {
        if (propre)
            Annuler();
        throw;
    }
    if (propre)
        Valider();
}

// Lists the names in a base, or in the session's current one when `base` is empty.
// INFORMATION_SCHEMA.TABLES also holds views, so these appear as well. The rows are stored on the
// client before the loop reads them.
QStringList TMariaDBConnexion::Tables(const QString &base)
{
    const QString schema = base.isEmpty() ? u"DATABASE()"_s : Litteral(base.toLower());
    TMariaDBResultat resultat(*this,
                              u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = %1 "
                              "ORDER BY TABLE_NAME"_s.arg(schema),
                              true);
    QStringList noms;
    while (resultat.Suivant())
        noms.append(resultat.Texte(0));
    return noms;
}

// --- TMariaDBResultat ---

TMariaDBResultat::TMariaDBResultat(TMariaDBConnexion &connexion, const QString &sql, bool stocker)
    : FConnexion(connexion)
    , FSql(sql)
{
    // Sends the statement and prepares the columns of its first result; the rows come through
    // Suivant. The connection is held by reference and must outlive this object.
    MYSQL *handle = connexion.Handle();
    if (!handle)
        connexion.Lever();
    connexion.AvantEnvoi(sql);
    const QByteArray texte = sql.toUtf8();
    if (mysql_real_query(handle, texte.constData(), texte.size()) != 0)
        connexion.Lever(sql);
    // Stored rows are copied to the client at once. With mysql_use_result they stay on the link
    // and are fetched one by one, which saves memory but blocks other statements on the session
    // until Terminer has run.
    FResultat = stocker ? mysql_store_result(handle) : mysql_use_result(handle);
    if (!FResultat) {
        if (mysql_field_count(handle) != 0)
            connexion.Lever(sql);
        // A statement without rows: an empty result, further results drained.
        Terminer();
        return;
    }
    const unsigned int n = mysql_num_fields(FResultat);
    const MYSQL_FIELD *champs = mysql_fetch_fields(FResultat);
    FColonnes.reserve(n);
    for (unsigned int i = 0; i < n; ++i) {
        const MYSQL_FIELD &champ = champs[i];
        TMariaDBColonne colonne;
        colonne.Nom = QString::fromUtf8(champ.name, champ.name_length);
        // The table's own name and not the alias used in the query; it is empty for a computed
        // column.
        colonne.Table = QString::fromUtf8(champ.org_table, champ.org_table_length);
        const MARIADB_CHARSET_INFO *jeu = mariadb_get_charset_by_nr(champ.charsetnr);
        colonne.Type = TypeChampMariaDB(champ.type, champ.flags, champ.charsetnr, champ.length,
                                        jeu ? jeu->char_maxlen : 1, colonne.Taille);
        colonne.Requis = champ.flags & NOT_NULL_FLAG;
        colonne.TypeServeur = champ.type;
        FColonnes.append(colonne);
    }
}

// Runs Terminer so that the link is free for the next statement. An exception must not leave a
// destructor, hence the catch.
TMariaDBResultat::~TMariaDBResultat()
{
    try {
        Terminer();
    } catch (...) {
        // A failure of a later statement of the text was already the caller's to see while reading.
    }
}

// Frees the current result and reads away those of the statements that follow in the text. A later
// statement that failed is raised here. A second call finds nothing left to do, and the cell
// readers answer as for NULL afterwards because FLigne is null.
void TMariaDBResultat::Terminer()
{
    MYSQL *handle = FConnexion.Handle();
    if (FResultat) {
        // Rows not read are fetched and dropped so that the connection is free again.
        mysql_free_result(FResultat);
        FResultat = nullptr;
    }
    FLigne = nullptr;
    if (!handle)
        return;
    while (mysql_more_results(handle)) {
        if (mysql_next_result(handle) > 0)
            FConnexion.Lever(FSql);
        if (MYSQL_RES *suite = mysql_store_result(handle))
            mysql_free_result(suite);
    }
}

namespace {

// Two names alike without regard to case, as QString::compare without case finds them: that compare
// folds one code unit at a time, so names of different lengths differ; ASCII letters are folded here,
// and only a name beyond ASCII takes the general compare. A statement's fields are paired with its
// columns this way, every field against the columns before its own: the general compare cost more
// than a row of the statement's cells.
bool MemeNom(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // One unit beyond ASCII in this pair is enough to hand over the whole names, since case
        // folding there goes further than setting one bit.
        if ((x | y) >= 0x80)
            return QtPrivate::compareStrings(a, b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 turns "A" (0x41) into "a" (0x61). It also makes "@" (0x40) equal to "`"
        // (0x60), and the range test for letters excludes such pairs.
        const char16_t lettre = x | 0x20;
        if (lettre != (y | 0x20) || lettre < u'a' || lettre > u'z')
            return false;
    }
    return true;
}

} // namespace

// Searches from the left, so the first of several columns with the same name is found; -1 when
// none matches.
int TMariaDBResultat::IndexColonne(const QString &nom) const
{
    for (int i = 0; i < FColonnes.size(); ++i)
        if (MemeNom(FColonnes.at(i).Nom, nom))
            return i;
    return -1;
}

// The total is known for a stored result. For one read from the link, the library counts the rows
// fetched so far, so the number is complete after the last row.
qint64 TMariaDBResultat::NbLignes() const
{
    return FResultat ? qint64(mysql_num_rows(FResultat)) : 0;
}

// Moves to the next row and must be called before the first one is read. False means the end; a
// failure while fetching raises instead. The cell pointers belong to the library and hold until
// the next fetch, so the readers below copy what they return.
bool TMariaDBResultat::Suivant()
{
    if (!FResultat)
        return false;
    FLigne = mysql_fetch_row(FResultat);
    if (!FLigne) {
        // The end of the rows, or a connection lost while reading them.
        if (mysql_errno(FConnexion.Handle()) != 0)
            FConnexion.Lever(FSql);
        return false;
    }
    // Cells may contain zero bytes, so their length has to come from here and not from a search
    // for a terminator.
    FLongueurs = mysql_fetch_lengths(FResultat);
    return true;
}

// Reads an integer cell without building a QVariant. False does not mean an error: the cell may be
// NULL, of another type, a BIT, or longer than the quick reading takes. 2147483647 has 10 digits,
// more than the 9 allowed for ftInteger, and is left to Valeur.
bool TMariaDBResultat::EntierDirect(int colonne, qint64 &valeur) const
{
    const TMariaDBColonne &c = FColonnes.at(colonne);
    if (!FLigne || !FLigne[colonne] || c.TypeServeur == MYSQL_TYPE_BIT)
        return false;
    const qsizetype max = c.Type == ftSmallint || c.Type == ftInteger ? 9 : c.Type == ftLargeint ? 18 : 0;
    return max > 0 && EntierSimple(Octets(colonne), max, valeur);
}

bool TMariaDBResultat::ReelDirect(int colonne, double &valeur) const
{
    return FLigne && FLigne[colonne] && FColonnes.at(colonne).Type == ftFloat &&
           ReelSimple(Octets(colonne), valeur);
}

// Takes the cell's bytes directly, without decoding them. False covers NULL, other column types,
// other text forms such as fractions of a second, and dates that DateSerial refuses.
bool TMariaDBResultat::DateHeureDirecte(int colonne, TDateTime &valeur) const
{
    if (!FLigne || !FLigne[colonne] || FColonnes.at(colonne).Type != ftDateTime)
        return false;
    bool lue = false;
    return LireFormeServeur(Octets(colonne), valeur, lue) && lue;
}

QByteArray TMariaDBResultat::Brut(int colonne) const
{
    if (!FLigne || !FLigne[colonne])
        return {};
    return QByteArray(FLigne[colonne], qsizetype(FLongueurs[colonne]));
}

QString TMariaDBResultat::Texte(int colonne) const
{
    if (!FLigne || !FLigne[colonne])
        return {};
    return QString::fromUtf8(FLigne[colonne], qsizetype(FLongueurs[colonne]));
}

// Converts a cell according to the column's field type. NULL gives an invalid QVariant, and a text
// that does not fit its type raises an error naming the column. The quick readers come first in
// the number cases; what they refuse takes Qt's conversions, so the two ways must agree on the
// values they share.
QVariant TMariaDBResultat::Valeur(int colonne) const
{
    if (!FLigne || !FLigne[colonne])
        return {};
    const char *donnee = FLigne[colonne];
    const qsizetype longueur = qsizetype(FLongueurs[colonne]);
    const QByteArrayView vue(donnee, longueur);
    bool ok = true;
    switch (FColonnes.at(colonne).Type) {
    case ftSmallint:
    case ftInteger: {
        qint64 simple = 0;
        if (EntierSimple(vue, 9, simple))
            return int(simple);
        const int v = vue.toInt(&ok);
        if (ok)
            return v;
        break;
    }
    case ftLargeint: {
        if (FColonnes.at(colonne).TypeServeur == MYSQL_TYPE_BIT) {
            qint64 v = 0;
            // BIT values arrive as raw bytes with the highest first, not as digits: 0x01 0x02
            // gives (1 << 8) | 2 = 258.
            for (qsizetype i = 0; i < longueur; ++i)
                v = (v << 8) | quint8(donnee[i]);
            return v;
        }
        qint64 simple = 0;
        if (EntierSimple(vue, 18, simple))
            return simple;
        const qint64 v = vue.toLongLong(&ok);
        if (ok)
            return v;
        // An unsigned value beyond the signed range keeps its bits.
        const quint64 u = vue.toULongLong(&ok);
        if (ok)
            return qint64(u);
        break;
    }
    case ftBoolean:
        // ftBoolean comes from BIT(1) columns, whose cell is a raw byte: the comparison is with
        // the value 0 and not with the character "0".
        return longueur > 0 && donnee[0] != 0;
    case ftFloat: {
        double simple = 0;
        if (ReelSimple(vue, simple))
            return simple;
        const double v = vue.toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    case ftDateTime:
    case ftTime: {
        // Read from a copy on the stack: a result holds many of these short Latin-1 texts.
        TDateTime v = 0;
        char16_t tampon[64];
        const bool court = longueur <= qsizetype(std::size(tampon));
        // Cells of up to 64 bytes use the buffer, longer ones a QString. Each byte becomes one
        // UTF-16 unit, so the length is the same in both.
        if (court)
            for (qsizetype i = 0; i < longueur; ++i)
                tampon[i] = char16_t(uchar(donnee[i]));
        if (court ? LireDateHeureMariaDB(QStringView(tampon, longueur), v)
                  : LireDateHeureMariaDB(QString::fromLatin1(donnee, longueur), v))
            return v;
        ok = false;
        break;
    }
    case ftBlob:
        return QByteArray(donnee, longueur);
    default:
        return QString::fromUtf8(donnee, longueur);
    }
    throw EMariaDBError(u"Erreur de conversion pour le champ \"%1\"\r\n%2"_s.arg(
        FColonnes.at(colonne).Nom, QString::fromUtf8(donnee, longueur)));
}

// --- TMariaDBCommande ---

TMariaDBCommande::TMariaDBCommande(TMariaDBConnexion &connexion, const QString &sql)
    : FConnexion(connexion)
    , FSql(sql)
{
    // Prepares the statement once for repeated calls of Executer. The text goes to the server here
    // without passing AvantEnvoi; the hook sees the executions.
    if (!connexion.Handle())
        connexion.Lever();
    FHandle = connexion.Handle();
    FCommande = mysql_stmt_init(FHandle);
    if (!FCommande)
        connexion.Lever(sql);
    const QByteArray texte = sql.toUtf8();
    if (mysql_stmt_prepare(FCommande, texte.constData(), (unsigned long)texte.size()) != 0) {
        // The destructor does not run when a constructor throws, so the statement is closed here.
        // Lever comes first because it reads its error from the statement about to be closed.
        try {
            Lever();
        } catch (...) {
            mysql_stmt_close(FCommande);
            FCommande = nullptr;
            throw;
        }
    }
    FNbParametres = int(mysql_stmt_param_count(FCommande));
}

TMariaDBCommande::~TMariaDBCommande()
{
    // Safe after the session closed: the client library detaches its statements then.
    if (FCommande)
        mysql_stmt_close(FCommande);
}

void TMariaDBCommande::Lever() const
{
    FConnexion.Lever(mysql_stmt_errno(FCommande), QString::fromUtf8(mysql_stmt_error(FCommande)), FSql);
}

// Binds the values by position, runs the statement and returns the number of rows changed. The
// count must match the markers in the SQL, because the library reads as many bindings as the
// statement has parameters.
qint64 TMariaDBCommande::Executer(const QVariantList &valeurs)
{
    if (valeurs.size() != FNbParametres)
        throw EMariaDBError(
            u"%1 valeurs données pour les %2 paramètres de la requête\r\n%3"_s.arg(valeurs.size())
                .arg(FNbParametres)
                .arg(FSql.left(2000)));
    const auto n = size_t(FNbParametres);
    // The bindings hold addresses inside these vectors. They get their full size here and must
    // neither grow nor go away before mysql_stmt_execute, which reads the values through those
    // addresses.
    std::vector<MYSQL_BIND> liens(n);
    std::vector<QByteArray> octets(n);
    std::vector<long long> entiers(n);
    std::vector<double> reels(n);
    std::vector<MYSQL_TIME> dates(n);
    std::vector<unsigned long> longueurs(n);
    for (size_t i = 0; i < n; ++i) {
        MYSQL_BIND &b = liens[i];
        std::memset(&b, 0, sizeof b);
        const QVariant &v = valeurs.at(qsizetype(i));
        // Covers a NULL of any type as well as an invalid variant, so the cases below deal with
        // real values.
        if (v.isNull() || !v.isValid()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        if (EstVariantEntier(v) || v.typeId() == QMetaType::Bool) {
            entiers[i] = v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &entiers[i];
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            reels[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &reels[i];
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            // A QDate is sent as a date and time at the start of its day, so both kinds share the
            // filling of MYSQL_TIME below.
            const QDateTime d = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
            MYSQL_TIME &t = dates[i];
            std::memset(&t, 0, sizeof t);
            t.year = unsigned(d.date().year());
            t.month = unsigned(d.date().month());
            t.day = unsigned(d.date().day());
            t.hour = unsigned(d.time().hour());
            t.minute = unsigned(d.time().minute());
            t.second = unsigned(d.time().second());
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &t;
            break;
        }
        case QMetaType::QByteArray:
            // Bytes are bound as BLOB and reach the server without a character set conversion.
            // Types with no case of their own go as the text that QVariant gives for them, in
            // UTF-8.
            octets[i] = v.toByteArray();
            b.buffer_type = MYSQL_TYPE_BLOB;
            break;
        default:
            octets[i] = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        if (b.buffer_type == MYSQL_TYPE_BLOB || b.buffer_type == MYSQL_TYPE_STRING) {
            // The text or bytes are passed with an explicit length, so zero bytes inside them are
            // sent as data. `octets[i]` owns the memory that b.buffer points to.
            longueurs[i] = (unsigned long)octets[i].size();
            b.buffer = octets[i].data();
            b.buffer_length = longueurs[i];
            b.length = &longueurs[i];
        }
    }
    if (n > 0 && mysql_stmt_bind_param(FCommande, liens.data()) != 0)
        Lever();
    // Called after the binding, so a value list that cannot be bound fails before the hook counts
    // the statement as sent.
    FConnexion.AvantEnvoi(FSql);
    if (mysql_stmt_execute(FCommande) != 0)
        Lever();
    // Read before the result is freed and before another execution replaces the count.
    const qint64 modifiees = qint64(mysql_stmt_affected_rows(FCommande));
    mysql_stmt_free_result(FCommande);
    return modifiees;
}
