#pragma once

#include <QString>
#include <QStringList>

class TMariaDBConnexion;
class TStructureBase;
struct TLigneIndex;
struct TLigneStructure;

// The client component's own base on the MariaDB server: its schema file (carried in the library)
// turned into tables, and its version.
namespace BaseClient {

// The schema file's name and its version number.
QString NomFichierStructure(); // "DB_QELVEYCLIENT.STRUCT"
int VersionStructure();

// The schema file's lines, as the library carries them.
QStringList LignesStructure();

// True for a base name the component accepts: letters, digits and "_", 1 to 64 characters, not
// starting with a digit. Names reach statements quoted, but a name is also a file and a command
// argument elsewhere, so nothing else passes.
bool NomBaseValide(const QString &Nom);

// The CREATE TABLE and CREATE INDEX statements of a structure, for MariaDB, each idempotent.
QStringList InstructionsCreation(const TStructureBase &Structure);
// The same for one table of the structure, unqualified (they run in the session's base).
QStringList InstructionsCreationTable(const TStructureBase &Structure, const QString &Table);

// A field's MariaDB type ("VARCHAR(20)", "INT", ...) and its whole column definition; raises for a
// keyword, size or default the column cannot take. Text defaults become string literals.
QString TypeColonne(const TLigneStructure &Champ);
QString Colonne(const TLigneStructure &Champ);
// The ALTER TABLE clause that adds an index row ("ADD PRIMARY KEY (...)", "ADD UNIQUE INDEX ...").
QString AjoutIndex(const TLigneIndex &Index);

// Creates the base (utf8mb4) when missing, its tables and indexes when missing, and records the
// schema's version. Raises for an invalid name or a refused statement.
void CreerBase(TMariaDBConnexion &Connexion, const QString &NomBase);

// The version recorded in the base, 0 when none.
int VersionInstallee(TMariaDBConnexion &Connexion, const QString &NomBase);

} // namespace BaseClient
