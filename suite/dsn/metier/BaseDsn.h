#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <mysql.h>
#include <variant>

// A value bound to a prepared statement: NULL, a UTF-8 text, an integer or a double.
using TParametreDsn = std::variant<std::monostate, QByteArray, qint64, double>;

// One session on the MariaDB server for the data-access component: connection by address ("host",
// "host:port" or a socket path), statements, rows as texts (a null column is a null QString), the new
// key of the last insert read from the session, transactions. Errors raise std::runtime_error with the
// server's message; a failed login names the server, never the password.
class TBaseDsn
{
public:
    TBaseDsn() = default;
    ~TBaseDsn();
    TBaseDsn(const TBaseDsn &) = delete;
    TBaseDsn &operator=(const TBaseDsn &) = delete;

    // Connects and selects Base, created when it does not exist yet.
    void Connecter(const QString &Adresse, const QString &Base, const QString &Utilisateur,
                   const QString &MotDePasse);
    void Deconnecter();
    bool Connectee() const { return FSession != nullptr; }

    void Executer(const QString &Requete);
    QList<QStringList> Lire(const QString &Requete);
    // The same rows handed one by one to Ligne, as the bytes of each column (null pointer for NULL) and
    // their lengths, valid during the call only: for readers that convert them without a text each.
    // The rows arrive while Ligne runs, so Ligne sends nothing on this session.
    using TLigneBrute = std::function<void(unsigned int Colonnes, const char *const *Valeurs,
                                           const unsigned long *Longueurs)>;
    // Differees false: a read that needs none of the rows held back (below), as one by a key none of them
    // has; they stay held.
    void Parcourir(const QString &Requete, const TLigneBrute &Ligne, bool Differees = true);
    // Rows the last UPDATE or DELETE matched (found rows, not only changed ones).
    qint64 LignesTouchees() const;
    qint64 DernierIdInsere() const;
    // Runs a statement with "?" for its parameters, prepared once per session and text and kept for
    // the next runs; gives the key of the row it inserted (0 for none). An insert with Reserve above 1
    // also keeps the next Reserve - 1 keys of the series from every other insert, theirs (Cles gives
    // them): the server spaces its next key that far.
    qint64 ExecuterPrepare(const QString &Requete, const QList<TParametreDsn> &Parametres, int Reserve = 1,
                           QList<qint64> *Cles = nullptr);
    // The most keys one insert reserves on this session (the server's bound on its key spacing).
    int ReserveMaximale();

    // Inside a transaction, a row of an insert held back to be sent with the others of the same head
    // ("INSERT INTO `T` (...) VALUES ") as one statement: before any other statement of the session,
    // at a transaction's start or end, and once the rows held are many. Undoing the transaction drops
    // the rows of its level. Outside a transaction the row is sent at once.
    void Differer(const QString &Entete, const QString &Ligne);
    // Moves whenever rows may have changed otherwise than by an insert of this session inside its open
    // transaction (a statement run, a transaction ended or undone, a new session): what a caller
    // learned of rows it inserted holds while it stays the same.
    quint64 Generation() const { return FGeneration; }

    // Transactions that nest: the outermost opens and ends the server's transaction, an inner one is a
    // savepoint of it, so that its end commits nothing and its undoing undoes only its own work. A
    // START TRANSACTION inside an open transaction would commit it first, on the server's own rule.
    void DebuterTransaction();
    void ValiderTransaction();
    // Undoes the innermost transaction; when the server has already undone the whole (a deadlock), its
    // refusal is raised and the outer levels end with their own undoing.
    void AnnulerTransaction();
    int ProfondeurTransaction() const { return FProfondeur; }

    // A text as a quoted SQL literal escaped by the session; a null text is NULL.
    QString Litteral(const QString &Texte) const;
    static QString Identifiant(const QString &Nom);

private:
    [[noreturn]] void Erreur(const QString &Contexte) const;
    void AvantEnvoi(const QString &Requete);
    // Whether the session of the TBaseDsn at `Base` holds a transaction, asked of the server on its own
    // link without passing the send hook; -1 when it cannot say.
    static int EnTransaction(const void *Base);
    void Retablir();
    // Marks the session lost when the server's answer says the link is gone.
    void NoterPerte(unsigned int Code) const;
    MYSQL *FSession = nullptr;
    // The server or the link dropped the session: it is replaced before the next statement outside a
    // block.
    mutable bool FPerdue = false;
    // Where the session logs in, to replace it when the server closed it while idle.
    QString FBase;
    QString FAdresse;
    QString FUtilisateur;
    QString FMotDePasse;
    QHash<QString, MYSQL_STMT *> FPreparees;
    int FProfondeur = 0;
    // The statement run as it is: no rows held back sent first, the generation left as it is.
    void Envoyer(const QString &Requete);
    void EnvoyerDifferees();
    struct TDifferees
    {
        QString Entete;
        QStringList Lignes;
        qsizetype Taille = 0;
    };
    QList<TDifferees> FDifferees;
    // One batch of held rows sent; refused, every row still held is dropped and the level marked lost.
    void EnvoyerLot(const TDifferees &Lot);
    // Rows held back were lost with a statement the server refused: their level cannot be committed.
    bool FDiffereesPerdues = false;
    quint64 FGeneration = 0;
    // The session's key series (@@auto_increment_increment, 0 until read), and whether a spacing
    // is still to be taken back.
    int FPasCles = 0;
    bool FEspacementARetablir = false;
    void RetablirEspacement();
    // The longest statement of rows held back, in UTF-16 units, from the server's packet size read with
    // the key series.
    qsizetype FTailleEnvoi = 0;
    void LireReglages();
    // Rows per statement: past a few hundred, a longer statement saves little and holds more memory.
    static constexpr qsizetype LignesParEnvoi = 1000;
    static constexpr qsizetype TailleEnvoiMaximale = 1'000'000;
};
