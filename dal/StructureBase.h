#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

class TQELDataSet;

// One field row of a structure file: TABLE;CHAMP;TYPE;TAILLE;VIDE_AUTORISE;NULL_INTERDIT;DEFAUT.
struct TLigneStructure
{
    QString Table;        // upper-cased, at most 50 characters
    QString Champ;        // upper-cased, at most 50
    QString Type;         // upper-cased type keyword ("VARCHAR", "AUTOINC"...), at most 50
    QString Taille;       // upper-cased size text, at most 3
    QString VideAutorise; // "O" when an empty string is allowed, at most 1
    QString NullInterdit; // "O" when NULL is forbidden, at most 1
    QString Defaut;       // as written, at most 255
    int Ordre = 0;        // rows numbered from 1 in file order
};

// One index row: TABLE;INDEX;PROP then pairs of field and order.
struct TLigneIndex
{
    QString Table;  // as written, at most 50
    QString Index;  // as written, at most 50
    QString Prop;   // "P" primary, "U" unique, anything else plain; at most 1
    QString Tri;    // each order followed by ";" ("A;D;"), at most 10
    QString Champs; // field names joined by ";", at most 200
};

// The description of a database read from its structure file (".STRUCT"): the field rows, the
// index rows, the table names and the version. Every query on the field rows holds the structure
// lock and every query on the index rows the index lock, for its whole duration; a query that needs
// both takes the index lock first. Table and field names are compared upper-cased unless said
// otherwise.
class TStructureBase
{
public:
    // Replaces the content by the parse of a structure file's lines (LireFichierStruct).
    void Lire(const QStringList &lignes);
    // Reads the file at `chemin`; a missing file leaves the structure empty with version -1.
    void ChargerFichier(const QString &chemin);
    void Vider();

    // The number after "VERSION:" of the last "#STRUCTURE" line: 0 without "VERSION:", -1 when it is
    // not an integer or when there is no "#STRUCTURE" line.
    int NumVersion() const { return FNumVersion; }
    // The names of the "#TABLES" section, in file order.
    QStringList Tables() const;

    // The field row of the field; false when the structure does not describe it.
    bool TrouverChamp(const QString &table, const QString &champ, TLigneStructure &ligne) const;
    // True when the field is not described or its VIDE_AUTORISE is "O".
    bool ChaineVideAutorisee(const QString &table, const QString &champ) const;
    // True when the field is not described or its NULL_INTERDIT is "O".
    bool NullInterdit(const QString &table, const QString &champ) const;
    bool StructureTableExiste(const QString &table) const;
    bool StructureChampExiste(const QString &champ, const QString &table) const;
    // The first field of the table (file order) of type "AUTOINC"; empty when none.
    QString ObtenirChampAutoInc(const QString &table) const;
    // Name and fields ("A;B") of the table's primary index; empty when none.
    QString ObtenirIndexClePrimaire(const QString &table) const;
    QString ObtenirChampsClePrimaire(const QString &table) const;
    // True when `champ` is one of the primary-key fields, compared as whole names.
    bool ChampClePrimaire(const QString &table, const QString &champ) const;
    bool ExisteIndexUnique(const QString &table) const;
    // The distinct fields of the table's primary and unique indexes (ObtenirListeCleUnique), or of
    // all its indexes (ObtenirListeChampsIndex), that the dataset has (`champsDataSet`), in index-row
    // order.
    QStringList ObtenirListeCleUnique(const QString &table, const QStringList &champsDataSet) const;
    QStringList ObtenirListeChampsIndex(const QString &table, const QStringList &champsDataSet) const;
    // The same for the dataset's table and fields.
    QStringList ObtenirListeCleUnique(TQELDataSet *dataSet) const;
    QStringList ObtenirListeChampsIndex(TQELDataSet *dataSet) const;
    // True when the field name (compared exactly) is described at least once and every row of that
    // name has the type "BOOLEAN". Rows of one name with different types are logged.
    bool ChampBoolean(const QString &nomChamp) const;

    // The field type of the field; raises "<field>: type de champ non trouvé !" when not described.
    TFieldType ObtenirTypeChamp(const QString &table, const QString &champ) const;
    // True and the field's type and size when described.
    bool RenseignerInfosChamp(const QString &table, const QString &champ, TFieldType &typeChamp,
                              int &tailleChamp) const;

    // The field type of a keyword (case-sensitive); an unknown keyword raises message 64270.
    static TFieldType TypeDepuisMotCle(const QString &motCle);
    // The keyword written for a field type; a type without keyword raises message 64210.
    static QString MotCleDepuisType(TFieldType type);

    // Appends a field row: table upper-cased, field unchanged, "O"/"N" flags, no default.
    void AjouterStructureTable(const QString &table, const QString &champ, int taille, TFieldType dataType,
                               bool videAutorise, bool nullInterdit);
    // Appends an index row, table upper-cased.
    void AjouterStructureIndex(const QString &table, const QString &nomIndex, const QString &prop,
                               const QString &tri, const QString &champs);
    // Delete every field row / index row of the table, matched exactly.
    void SupprimerStructureTable(const QString &table);
    void SupprimerStructureIndex(const QString &table);

    // Fills the memory tables of the rows: `table` gets the columns, indexes and rows of the field
    // structure (TABLE, CHAMP, TYPE, TAILLE, VIDE_AUTORISE, NULL_INTERDIT, DEFAUT, ORDRE) or of the
    // index structure (TABLE, INDEX, PROP, TRI, CHAMPS), defined once, and is left open.
    void RemplirTableStruct(TDataSet &table) const;
    void RemplirTableIndex(TDataSet &table) const;

    // Copies of the rows (of one table when `table` is not empty, in file order).
    QList<TLigneStructure> LignesChamps(const QString &table = QString()) const;
    QList<TLigneIndex> LignesIndex(const QString &table = QString()) const;

private:
    QStringList ChampsIndex(const QString &table, const QStringList &champsDataSet, bool clesSeulement) const;

    mutable QRecursiveMutex FSCIndex;
    mutable QRecursiveMutex FSCStructure;
    QList<TLigneStructure> FChamps;
    QList<TLigneIndex> FIndex;
    QStringList FTables;
    int FNumVersion = -1;
    int FOrdreSuivant = 1;
};
