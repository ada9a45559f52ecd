#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The dumps of a dossier's bases, as the backup writes them (and as mariadb-dump wrote them for earlier
// versions of the program): SQL text, but data for us. They are never handed to the server: a restore
// reads them with TLecteurDump, which knows exactly the lines a backup writes (the set-up lines, each
// table's definition, read for its columns' names and kinds only, and its rows as "INSERT INTO ...
// VALUES" lines), and loads the rows as bound values into tables made from the installation's own
// structure. A dump may have been crafted: anything else (another statement, a setting, a table option,
// a byte the format does not allow) raises before the restore creates anything, naming the line.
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

class TLecteurDump
{
public:
    // Reads the file, through gzip when it is compressed. Raises when it cannot be opened.
    explicit TLecteurDump(const QString &Fichier);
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
    TEcrivainDump(const QString &Fichier, const QString &Base, bool Gzip);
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
