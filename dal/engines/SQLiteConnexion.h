#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// An error reported by SQLite: its message, the extended result code and the statement text
// (values travel as bound parameters, so the text never holds them).
class ESQLiteError : public EDatabaseError
{
public:
    ESQLiteError(const QString &message, int code = 0);
    QString ClassName() const override { return QStringLiteral("ESQLiteError"); }
    int Code() const { return FCode; }

private:
    int FCode;
};

// A database file opened through libsqlite3. One connection per thread; the connection is not
// guarded, its owner serialises its use.
class TSQLiteConnexion
{
public:
    TSQLiteConnexion();
    ~TSQLiteConnexion();
    TSQLiteConnexion(const TSQLiteConnexion &) = delete;
    TSQLiteConnexion &operator=(const TSQLiteConnexion &) = delete;

    // Opens the file, creating it (mode 0600) when missing and `creer` is set. A file that is not a
    // plain SQLite file is refused when a password is given: such files were written ciphered by
    // another program and cannot be read here; the message names the file.
    void Ouvrir(const QString &chemin, const QString &motDePasse = {}, bool creer = true);
    void Fermer();
    bool Ouverte() const { return FBase != nullptr; }
    const QString &Chemin() const { return FChemin; }
    sqlite3 *Handle() const { return FBase; }

    // Runs one or more statements separated by ";" that return no rows.
    void ExecuterScript(const QString &sql);
    // Runs one statement with its parameters bound in order (a null QVariant binds SQL NULL);
    // returns the number of rows it changed.
    int Executer(const QString &sql, const QVariantList &parametres = {});

    // The rowid of the last row inserted on this connection.
    qint64 DernierIdInsere() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int NbModifications() const;

    // Real transactions: BEGIN, COMMIT, ROLLBACK.
    void DebutTransaction();
    void Valider();
    void Annuler();
    // True while a transaction is open on the connection.
    bool TransactionEnCours() const;

    // Names of the file's tables (sqlite_master), in the catalogue's order.
    QStringList Tables() const;
    // True when the table exists, compared without regard to case.
    bool TableExiste(const QString &table) const;

    // Raises ESQLiteError with the connection's last message when `code` is an error.
    void Verifier(int code, const QString &sql = {}) const;

    // True when the file begins with SQLite's header (an empty or missing file counts as plain).
    static bool FichierSQLiteClair(const QString &chemin);

    // How long a statement retries while another connection holds the file locked, without any of
    // them committing meanwhile, before it fails (milliseconds); applies at once to an open file. The
    // wait starts again at each commit made on the file: among many writers each gets its turn in the
    // end, however slow the disk, while a lock that really stays fails after that time.
    int DelaiVerrou() const { return FDelaiVerrou; }
    void SetDelaiVerrou(int millisecondes);

private:
    struct TAttente;
    static int AttendreVerrou(void *attente, int essais);

    sqlite3 *FBase = nullptr;
    QString FChemin;
    int FDelaiVerrou = 10000;
    std::unique_ptr<TAttente> FAttente;
};

// One prepared statement. Parameters are numbered from 1, columns from 0.
class TSQLiteRequete
{
public:
    TSQLiteRequete(TSQLiteConnexion &connexion, const QString &sql);
    ~TSQLiteRequete();
    TSQLiteRequete(const TSQLiteRequete &) = delete;
    TSQLiteRequete &operator=(const TSQLiteRequete &) = delete;

    const QString &Texte() const { return FTexte; }
    // True when the text held no statement (blank or only a comment).
    bool Vide() const { return FStmt == nullptr; }

    int NbParametres() const;
    // Index of a named parameter written ":NOM" (the name given without the colon); 0 when absent.
    int IndexParametre(const QString &nom) const;
    // Binds a value by its type: null QVariant as NULL, integers and booleans as integers, doubles as
    // reals, QByteArray as a blob, anything else as its text.
    void Lier(int index, const QVariant &valeur);
    void Lier(const QString &nom, const QVariant &valeur);
    void EffacerLiens();

    // Steps once: true when a row is available.
    bool Suivant();
    // Steps to the end, ignoring rows.
    void Executer();
    // Ready to run again with new bindings.
    void Reinitialiser();

    int NbColonnes() const;
    QString NomColonne(int colonne) const;
    // The column's declared type, upper-cased ("VARCHAR(30)", "INTEGER"); empty for expressions.
    QString TypeDeclare(int colonne) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL of the current row.
    int TypeValeur(int colonne) const;
    bool EstNull(int colonne) const;
    qint64 Entier(int colonne) const;
    double Reel(int colonne) const;
    QString Texte(int colonne) const;
    // The text's UTF-8 bytes, valid until the next step or read of the column in another type.
    QByteArrayView TexteUtf8(int colonne) const;
    QByteArray Blob(int colonne) const;
    // The value of the current row in its stored type (null for NULL).
    QVariant Valeur(int colonne) const;

private:
    TSQLiteConnexion &FConnexion;
    sqlite3_stmt *FStmt = nullptr;
    QString FTexte;
};

// A transaction that rolls back unless committed.
class TSQLiteTransaction
{
public:
    explicit TSQLiteTransaction(TSQLiteConnexion &connexion);
    ~TSQLiteTransaction();
    TSQLiteTransaction(const TSQLiteTransaction &) = delete;
    TSQLiteTransaction &operator=(const TSQLiteTransaction &) = delete;
    void Valider();

private:
    TSQLiteConnexion &FConnexion;
    bool FTerminee = false;
};
