#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The dumps of a dossier's bases, as the backup writes them (and as mariadb-dump wrote them for earlier
// versions of the program): SQL text, but data for us. They are never handed to the server: a restore
// reads them with TLecteurDump, which knows exactly the lines a backup writes (the set-up lines, each
// table's definition, read for its columns' names and kinds only, and its rows as "INSERT INTO ...
// VALUES" lines), and loads the rows as bound values into tables made from the installation's own
// structure. A dump may have been crafted: anything else (another statement, a setting, a table option,
// a byte the format does not allow) raises before the restore creates anything, naming the line. What
// the reader holds is bounded whatever the file says: each value by its column, each row, and the
// dump's size once uncompressed. A dump counts as whole only when it ends with the line by which its
// writer closes it ("-- Sauvegarde terminée", or mariadb-dump's "-- Dump completed"): one cut short,
// at a line or down to nothing, is refused. Nor does its closing line alone make it whole: TEcrivainDump
// declares every table before the first and closes each with its number of rows, and the reader
// refuses a dump that lacks a declared table or row; one that declares none (mariadb-dump's, or of an
// earlier version) must hold a table at least.
// TEcrivainDump writes the same format, so that the restore of earlier versions reads it too.

// The kinds of column a row's value is checked against.
enum class TGenreColonne { Entier, Reel, Temps, Texte, Octets };

struct TColonneDump
{
    QString Nom;
    TGenreColonne Genre = TGenreColonne::Texte;
};

// A value of a row: null, or its bytes (a string's unescaped, a number's digits).
struct TValeurDump
{
    bool Nulle = true;
    QByteArray Octets;
};

// The most a dump's text or bytes value holds (a memo of a dossier's base), and a whole row.
constexpr qint64 kOctetsValeurDump = qint64(8) << 20;
constexpr qint64 kOctetsLigneDump = qint64(16) << 20;
// The most bytes of a dump once uncompressed.
constexpr qint64 kOctetsDump = qint64(16) << 30;

// What a value of a column may hold: bytes, and for a text of limited size its characters (-1: any).
struct TBorneColonne
{
    qint64 Octets = kOctetsValeurDump;
    qint64 Caracteres = -1;
};

class TLecteurDump
{
public:
    // Reads the file, through gzip when it is compressed, up to OctetsMax bytes once uncompressed.
    // Raises when it cannot be opened.
    explicit TLecteurDump(const QString &Fichier, qint64 OctetsMax = kOctetsDump);
    ~TLecteurDump();
    TLecteurDump(const TLecteurDump &) = delete;
    TLecteurDump &operator=(const TLecteurDump &) = delete;

    enum TElement { Fin, Table, Ligne };
    // Reads on to the next table definition or row; Fin at the end of the dump. Raises Exception
    // ("... (ligne N)") on anything a backup does not write.
    TElement Suivant();
    // The table last defined, its columns in the dump's order, and the row last read.
    const QString &NomTable() const;
    const QList<TColonneDump> &Colonnes() const;
    const QList<TValeurDump> &Valeurs() const;
    // The line being read (1 for the first).
    qint64 NumeroLigne() const;
    // Narrows the bounds of the rows of the table just defined (once Suivant answered Table): for each
    // of its columns in the dump's order, what a value may hold, and the bytes of a whole row's values.
    // Until then a number's or a date's value holds 64 bytes at most, a text's or bytes' value
    // kOctetsValeurDump, a row kOctetsLigneDump. A value past its bound is refused, naming its line,
    // before more of it is held.
    void Borner(const QList<TBorneColonne> &Colonnes, qint64 OctetsLigne);

    // The kind of a column type as the server writes it ("int(11)", "varchar(20)", "longblob", ...);
    // false for any other type.
    static bool GenreDuType(const QString &Type, TGenreColonne &Genre);

private:
    struct TEtat;
    std::unique_ptr<TEtat> F;
};

// Writes a base's dump: created mode 0600 (never over an existing file), compressed with gzip when
// asked. The caller says so from the name the file will end under: a dump is written under a temporary
// name first.
class TEcrivainDump
{
public:
    // Tables: every table the dump will hold, in the order they are written; the dump declares them
    // before the first, so that a reader knows it whole only once it has read them all.
    TEcrivainDump(const QString &Fichier, const QString &Base, const QStringList &Tables, bool Gzip);
    ~TEcrivainDump();
    TEcrivainDump(const TEcrivainDump &) = delete;
    TEcrivainDump &operator=(const TEcrivainDump &) = delete;

    // A table: its definition as the server shows it (SHOW CREATE TABLE), then its rows, whose values
    // of the columns marked as numbers go unquoted.
    void Table(const QString &Nom, const QString &Definition, const QList<bool> &Nombres);
    void Ligne(const QList<TValeurDump> &Valeurs);
    // Ends the last table and the dump, and closes the file; raises when a write failed.
    void Terminer();

    // A string literal as the backup writes it: quoted, with \0 \n \r \\ \' \" and \Z escaped.
    static QByteArray Litteral(const QByteArray &Octets);

private:
    void Ecrire(const QByteArray &Octets);
    void FinTable();

    struct TEtat;
    std::unique_ptr<TEtat> F;
};
