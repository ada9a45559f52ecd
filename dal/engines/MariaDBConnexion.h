#pragma once

#include "base/DateSerial.h"
#include "base/Exception.h"
#include "platform/dataset/DataSetTypes.h"

#include <QByteArray>
#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;

// An error reported by the server or the client library: its message and error number.
class EMariaDBError : public EDatabaseError
{
public:
    EMariaDBError(const QString &message, unsigned int code = 0);
    QString ClassName() const override { return QStringLiteral("EMariaDBError"); }
    unsigned int Code() const { return FCode; }

private:
    unsigned int FCode;
};

// Where and as whom a connection logs in. With an empty host the socket is used.
struct TMariaDBParametres
{
    QString Hote;
    int Port = 3306; // 0 means 3306
    QString Socket;
    QString Utilisateur;
    QString MotDePasse;
    QString Base; // the default schema; empty for none
    // Seconds a statement waits for a row or table lock held by another session before it fails.
    // With a network delay the session waits less than that delay (see DelaisSession).
    int DelaiVerrou = 60;
    // Seconds a read from or a write to the server may wait before the call fails; 0 waits forever.
    int DelaiReseau = 0;
    // The authentication plugins the client may answer, comma-separated; empty: the library's own.
    QString Authentifications;
    // A certificate authority file: when set, the connection requires TLS and verifies the server's
    // certificate and name against it.
    QString AutoriteTls;
    // The system user (uid) the server runs as, -1 when unchecked. When set, the connection goes
    // through the socket only, and only when the socket is that user's in a folder no one else may
    // write to, and the process answering on it runs as that user (its peer credentials), checked
    // before the connection signs in and again on the signed-in link: someone else listening at the
    // server's place gets neither a sign-in nor a statement.
    qint64 UidServeur = -1;
};

// The servers a process reaches through their socket, whatever address it is asked for: a connection
// to Adresse ("host:port", the host without regard to case; 3306 when the port is left out) goes
// through Socket, its server checked to run as Uid (a socket given beside a host is never used: the
// declaration takes its place). Declared by the
// installation's settings before the first connection; declaring an address again replaces it, with an
// empty Socket forgets it.
void DeclarerServeurParSocket(const QString &Adresse, const QString &Socket, qint64 Uid);
// The parameters with the socket declared for their address, if any (unchanged otherwise).
TMariaDBParametres AvecServeurDeclare(TMariaDBParametres Parametres);

// Refuses (EMariaDBError) a socket that does not stand for a server run by Uid: the socket file
// must be Uid's, its folder Uid's or root's and writable by no one else, and the process listening on
// it must run as Uid (asked of the kernel on a probe connection).
void VerifierSocketServeur(const QString &Socket, qint64 Uid);
// The same for the link a client library opened through that socket (its descriptor): refused when the
// process at its other end does not run as Uid.
void VerifierPairServeur(int Descripteur, const QString &Socket, qint64 Uid);

// One column of a result, with the field type the data layer gives it. Sizes count characters.
struct TMariaDBColonne
{
    QString Nom;
    QString Table;
    TFieldType Type = ftUnknown;
    int Taille = 0;
    bool Requis = false;
    int TypeServeur = 0; // enum_field_types
};

// The type table of result columns: the data-layer field type and size of a server column.
// `taille` is the column's width in bytes and `octetsParCaractere` the widest character of its set.
TFieldType TypeChampMariaDB(int typeServeur, unsigned int drapeaux, unsigned int jeuCaracteres,
                            unsigned long taille, unsigned int octetsParCaractere, int &tailleCaracteres);

// True for a variant holding a whole number (booleans excepted).
bool EstVariantEntier(const QVariant &valeur);

// A date, time or date-time text as the server writes it ("yyyy-mm-dd hh:mm:ss[.ffffff]"), or day
// first ("dd-mm-yyyy"), read into a day serial. The zero date gives 0 plus the time of day, if any.
// False when the text is not a date.
bool LireDateHeureMariaDB(QStringView texte, TDateTime &valeur);

// The delays a session runs with. A lock wait must end on the server before the client gives up
// reading: the other way round, the client would report a lost link while the statement stays
// queued on the server and runs once the lock is released. So with a network delay the lock wait
// is at most that delay less one second, and the network delay at least the lock wait plus one.
// Applied again to its own result it changes nothing.
TMariaDBParametres DelaisSession(TMariaDBParametres parametres);

// A connection to a MariaDB or MySQL server through Connector/C. The session is set explicitly on
// connect (utf8mb4, a pinned sql_mode, multi-statements, bounded lock waits) so that nothing depends
// on the server's defaults. A connection is used by one thread at a time: its owner (or the engines
// sharing it) serialise their work with Verrou().
class TMariaDBConnexion
{
public:
    TMariaDBConnexion() = default;
    ~TMariaDBConnexion();
    TMariaDBConnexion(const TMariaDBConnexion &) = delete;
    TMariaDBConnexion &operator=(const TMariaDBConnexion &) = delete;

    // The sql_mode every session runs with: strict, so that a value too long for its column or out
    // of its range is refused instead of cut; no ANSI_QUOTES (double quotes delimit strings, as the
    // application writes them), no ONLY_FULL_GROUP_BY, zero dates accepted (they mean "no date").
    static QString ModeSQL();

    // Parametres() then holds the delays the session runs with (DelaisSession).
    void Connecter(const TMariaDBParametres &parametres);
    // Closes the session; an open transaction is rolled back by the server.
    void Deconnecter();
    // False once the server stopped answering or the link broke: the session cannot be used again.
    bool Connectee() const { return FHandle != nullptr && !FPerdue; }
    const TMariaDBParametres &Parametres() const { return FParametres; }
    st_mysql *Handle() const { return FHandle; }
    QRecursiveMutex &Verrou() { return FVerrou; }

    // Makes `base` the default schema of the session.
    void ChangerBase(const QString &base);

    // Runs a text of one or more statements and drops any rows they return; the first failing
    // statement raises (the server runs none after it). Returns the rows changed by the last one.
    qint64 Executer(const QString &sql);
    // The auto-increment value the last INSERT of this session generated.
    qint64 DernierIdInsere() const;

    // The contents of a string literal, escaped for the session's character set and mode.
    QString Echapper(const QString &texte) const;
    // A complete string literal: '...' around the escaped text.
    QString Litteral(const QString &texte) const;
    // A binary literal: X'..' in hexadecimal (empty bytes give '').
    static QString LitteralBinaire(const QByteArray &octets);
    // A name between back-quotes, back-quotes inside doubled.
    static QString Identifiant(const QString &nom);

    void DebutTransaction();
    void Valider();
    void Annuler();
    bool TransactionEnCours() const { return FTransaction; }

    // Groups statements into texts of at most `maxInstructions` statements and `maxCaracteres`
    // characters (each trimmed and ended with ";"); a statement longer than the limit on its own
    // is a group of its own.
    static QList<QStringList> DecouperLots(const QStringList &instructions, int maxInstructions = 300,
                                           qsizetype maxCaracteres = 4194304);
    // Sends the groups of DecouperLots inside one transaction: committed when every statement
    // succeeded, rolled back otherwise, so that a failure leaves nothing half-written. Inside a
    // transaction already open, the caller commits or rolls back. `avantEnvoi` sees each group.
    void EnvoyerLots(const QStringList &instructions, int maxInstructions = 300,
                     qsizetype maxCaracteres = 4194304,
                     const std::function<void(const QStringList &)> &avantEnvoi = {});

    // Names of the tables of a schema (the current one when empty).
    QStringList Tables(const QString &base = {});

    // The server's number of this session (0 when not connected).
    unsigned long IdSession() const { return FIdSession; }

    // Before a statement is sent (the engine's own, the client component's bound statements): the
    // send hook (base/CrochetEnvoi.h) may refuse it (EMariaDBError) or cut the link first.
    void AvantEnvoi(const QString &sql) const;

    // Raises the session's last error, with `sql` named in the message. A lock wait that ran out or
    // a deadlock gets a message that says so. When the client gave up on a statement (the link lost
    // while it waited for the answer), the session is first ended on the server from a second
    // connection, so that the statement cannot run after the caller was told it failed.
    [[noreturn]] void Lever(const QString &sql = {}) const;
    // The same for an error the caller read elsewhere (a prepared command's).
    [[noreturn]] void Lever(unsigned int code, const QString &message, const QString &sql) const;

private:
    void EnvoyerTexte(const QString &sql);
    qint64 ViderResultats(const QString &sql);
    // Ends the session on the server and waits until it is gone; the text to add to the error.
    QString TerminerSurServeur() const;

    st_mysql *FHandle = nullptr;
    TMariaDBParametres FParametres;
    QRecursiveMutex FVerrou;
    bool FTransaction = false;
    mutable bool FPerdue = false;
    mutable unsigned long FIdSession = 0;
    // False for the session that ends another: its own loss ends nothing more.
    bool FTerminerSiPerdue = true;
};

// A statement prepared once on a session and run again with new values: the values travel apart
// from the text, so no value can change what the statement does. Its "?" are the parameters, in
// order. A command belongs to its session and must go before it.
class TMariaDBCommande
{
public:
    TMariaDBCommande(TMariaDBConnexion &connexion, const QString &sql);
    ~TMariaDBCommande();
    TMariaDBCommande(const TMariaDBCommande &) = delete;
    TMariaDBCommande &operator=(const TMariaDBCommande &) = delete;

    const QString &Texte() const { return FSql; }
    TMariaDBConnexion &Connexion() const { return FConnexion; }
    // True while the command can run on this session: prepared on it, and the session not reopened
    // since (a reopened session has forgotten its commands).
    bool Valide(const TMariaDBConnexion &connexion) const
    {
        return &connexion == &FConnexion && connexion.Connectee() && connexion.Handle() == FHandle;
    }
    int NbParametres() const { return FNbParametres; }
    // Runs the statement with one value per parameter (null: NULL; booleans 1/0; whole numbers,
    // decimals, bytes, QDate and QDateTime as such; anything else as text). Returns the rows changed.
    qint64 Executer(const QVariantList &valeurs);

private:
    [[noreturn]] void Lever() const;

    TMariaDBConnexion &FConnexion;
    QString FSql;
    st_mysql_stmt *FCommande = nullptr;
    st_mysql *FHandle = nullptr;
    int FNbParametres = 0;
};

// The rows of one statement, read forward as the server sends them (or stored whole when asked,
// which frees the connection for other statements while the rows are read).
class TMariaDBResultat
{
public:
    TMariaDBResultat(TMariaDBConnexion &connexion, const QString &sql, bool stocker = false);
    ~TMariaDBResultat();
    TMariaDBResultat(const TMariaDBResultat &) = delete;
    TMariaDBResultat &operator=(const TMariaDBResultat &) = delete;

    int NbColonnes() const { return int(FColonnes.size()); }
    const TMariaDBColonne &Colonne(int i) const { return FColonnes.at(i); }
    // Index of a column by name without regard to case, -1 when absent.
    int IndexColonne(const QString &nom) const;
    // Number of rows; only known for a stored result (-1 otherwise).
    qint64 NbLignes() const;

    // Moves to the next row: false at the end.
    bool Suivant();
    bool EstNull(int colonne) const { return FLigne[colonne] == nullptr; }
    QByteArray Brut(int colonne) const;
    // The column's bytes as the server sent them, valid until the next row (null for NULL).
    QByteArrayView Octets(int colonne) const
    {
        return FLigne && FLigne[colonne] ? QByteArrayView(FLigne[colonne], qsizetype(FLongueurs[colonne]))
                                         : QByteArrayView();
    }
    QString Texte(int colonne) const;
    // The column's value read straight from the row when the column is of that type and the text has
    // the server's usual form; false otherwise (NULL included), and Valeur reads it.
    bool EntierDirect(int colonne, qint64 &valeur) const;
    bool ReelDirect(int colonne, double &valeur) const;
    bool DateHeureDirecte(int colonne, TDateTime &valeur) const;
    // The value in the column's field type: int, qint64, double, TDateTime (a double), QString or
    // QByteArray; null for NULL.
    QVariant Valeur(int colonne) const;

private:
    void Terminer();

    TMariaDBConnexion &FConnexion;
    QString FSql;
    st_mysql_res *FResultat = nullptr;
    char **FLigne = nullptr;
    unsigned long *FLongueurs = nullptr;
    QList<TMariaDBColonne> FColonnes;
};
