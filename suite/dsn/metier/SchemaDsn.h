#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TBaseDsn;

// The dossier's DSN base as the project's schema file "DSN.STRUCT" describes it (carried in the
// component as a resource): one table per record kind, named as the kind upper-cased, one column per
// stored property, the key, and the indexes the list selections read by. The component creates the
// tables and completes those of an older base (missing columns and indexes) from it.
struct TColonneSchema
{
    QString Nom;  // upper-cased, as the format reads it
    QString Type; // the format's keyword: AUTOINC, VARCHAR, MEMO, INTEGER, BIGINT, BOOLEAN, DOUBLE
    int Taille = 0;
    bool NullInterdit = false;
    QString Defaut; // as written; empty or "NULL" for none
};

struct TIndexSchema
{
    QString Nom;
    QString Genre; // "P" primary, "U" unique, anything else plain
    QStringList Colonnes;
};

struct TTableSchema
{
    QString Nom;
    QList<TColonneSchema> Colonnes;
    QList<TIndexSchema> Index;
    const TColonneSchema *Colonne(const QString &Nom) const; // without regard to case
};

class TSchemaDsn
{
public:
    // The schema files the component carries, read once: the dossier's DSN base ("DSN.STRUCT") and
    // the common payroll base ("DB_C_PAIEQEL.STRUCT"), whose norm tables hold the reference lists.
    static const TSchemaDsn &Dossier();
    static const TSchemaDsn &Commun();

    // Parses the lines of a schema file: the field section ("#STRUCTURE - VERSION:n" first), then
    // "#INDEX", then "#TABLES". A line that does not read raises std::runtime_error naming it.
    void Lire(const QStringList &Lignes);
    int Version() const { return FVersion; }
    const QList<TTableSchema> &Tables() const { return FTables; }
    const TTableSchema *Table(const QString &Nom) const; // without regard to case

    // The column's definition for MariaDB.
    static QString DefinitionColonne(const TColonneSchema &Colonne);
    // Texte as the column can hold it: a text longer than the column (VARCHAR(n): n characters; MEMO:
    // the 65,535 bytes of UTF-8 of its TEXT) is cut, a character never in half, and ends with "…".
    static QString TexteAjuste(const TColonneSchema &Colonne, const QString &Texte);
    // Creates the tables that do not exist and completes those that do (columns, indexes); a base
    // holding all of them already is left as it is. Nothing is ever dropped.
    void CreerOuCompleter(TBaseDsn &Base, const QStringList &NomsTables) const;

private:
    QList<TTableSchema> FTables;
    QHash<QString, qsizetype> FPositions;
    int FVersion = -1;
};
