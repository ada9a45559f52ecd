#pragma once

#include "dal/QelTableVersionBase.h"

#include <QHash>
#include <QString>
#include <QStringList>

class TMariaDBConnexion;
class TStructureBase;

// Creation and upgrade of a base on a MariaDB server from its structure file, as the data access
// layer reads it.
//
// An upgrade never alters the base in place: the server runs no DDL inside a transaction, so a series
// of ALTER TABLE statements that failed half-way would leave a base that is neither old nor new.
// Instead every table that must change is rebuilt in a scratch base (a copy of the table, the missing
// columns and indexes added, the columns whose type changed modified, the rows copied back), the new
// tables are created there, and one RENAME TABLE statement, which the server applies to every table or
// to none, swaps them in. Whatever fails before that statement (a column type the rows do not fit, a
// unique index the rows break, a refused statement, a lost link) drops the scratch base and leaves the
// base as it was (on a session of its own when the upgrade's link is lost). Tables the structure does not
// describe, and columns it no longer names, are kept.
//
// The rows are copied while the base stays open: the upgrade is meant to run when a dossier is opened,
// before anyone writes to it.
namespace MajStructureBase {

// What a base lacks against its structure.
struct TPlan
{
    bool BaseAbsente = false;
    QStringList TablesAbsentes;
    // Per existing table to rebuild: the ALTER TABLE clauses to apply to its copy.
    QHash<QString, QStringList> Modifications;
    int VersionInstallee = 0;
    int VersionFichier = 0;
    // A version row goes into VERSION_BASE.
    bool AjouterVersion = false;

    bool AJour() const
    {
        return !BaseAbsente && TablesAbsentes.isEmpty() && Modifications.isEmpty() && !AjouterVersion;
    }
};

// The kind of base of a structure file, from its name as the version reader gives it ("DB_PAIE.STRUCT"
// is tbPaie, "DSN.STRUCT" tbDsn, ...); tbInconnu for any other name.
TypeBdd TypeDepuisFichier(const QString &NomFichier);

// Compares the base with the structure. The version is the highest VB_I_VERSION of the kind in its
// VERSION_BASE table, when the structure describes that table and the kind is known. Raises when the
// base is more recent than the structure, or for an invalid base name.
TPlan Comparer(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
               TypeBdd Type);

// Creates the base when missing, then brings it to the structure and records the structure's version
// (with the file's text in VB_BLOB_STRUCT_DAL when the table has that column). False when there was
// nothing to do. Raises with a clear message on failure, the base being left as it was (a base it had
// just created is removed again). Runs under the server's named lock on the base's upgrades (waiting
// for another workstation's upgrade AttenteSecondes, then raising with who holds it), and first drops the
// scratch bases that an upgrade killed half-way left behind, which hold copies of the base's rows.
bool Appliquer(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
               TypeBdd Type, const QString &TexteStructure, int AttenteSecondes = 60);

// For a base just made from the structure and filled with the rows of an archive (a restore's working
// base): records the structure's version when the base's own rows hold an older one, as an upgrade
// would. Raises when they hold a more recent one.
void EnregistrerVersion(TMariaDBConnexion &Connexion, const QString &Base, const TStructureBase &Structure,
                        TypeBdd Type, const QString &TexteStructure);

// Reads a structure file into Structure and its text into Texte. Raises when the file is missing,
// cannot be read or describes no table.
void LireFichier(const QString &Chemin, TStructureBase &Structure, QString &Texte);

// Base names the component never creates nor changes for a caller: the server's own schemas.
bool BaseSysteme(const QString &Base);

} // namespace MajStructureBase
