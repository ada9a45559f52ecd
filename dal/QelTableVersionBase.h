#pragma once

#include <QString>

#include <memory>

class TQELDataBase;

// The kinds of base of the suite; the ordinal is the kind stored in VERSION_BASE.VB_I_TYPE.
enum TypeBdd { tbInconnu, tbDsn, tbPaie, tbCPaieQel, tbSuperviseur };

// Reads the structure history a base keeps in its table VERSION_BASE: the current structure version of
// a kind of base, and the structure files of its latest version, written into the working folder's
// "Struct" sub-folder so that they can be compared with a base or used to upgrade it.
class TQelTableVersionBase
{
public:
    // Opens a connection of its own (through the facade, without structure file) to the base DataBase
    // (a server address "host[:port]" or a file) under the name Nom, and frees it with the reader.
    TQelTableVersionBase(const QString &DataBase, const QString &Nom, const QString &Utilisateur,
                         const QString &Mdp, const QString &RepTemp);
    // Works on an open base that stays the caller's.
    TQelTableVersionBase(TQELDataBase *Connexion, const QString &RepTemp);
    ~TQelTableVersionBase();
    TQelTableVersionBase(const TQelTableVersionBase &) = delete;
    TQelTableVersionBase &operator=(const TQelTableVersionBase &) = delete;

    // The base file name of the kind ("DB_PAIE", ...; none for tbInconnu) followed by Suffixe.
    static QString GetNomFichier(TypeBdd T, const QString &Suffixe);
    // The current structure version of the kind. Raises Exception "Structure de base de données de type
    // %d introuvable" when the base holds none.
    int GetVersionBase(TypeBdd T);
    // Records a new structure version of the kind, with the structure file's text as its latest .STRUCT
    // file (values bound, never spliced into the statement).
    void EnregistrerVersion(TypeBdd T, int Version, const QString &TexteStructure);
    // Writes the latest .STRUCT file of the kind into the working folder; its full path.
    QString GetFichierStructureDal(TypeBdd T);
    // Writes the latest INI and SQL structure files of the kind into the working folder and gives their
    // full paths (both cleared first, so that a failure leaves them empty).
    void GetFichierStructureQelSql(TypeBdd T, QString &FichierIni, QString &FichierSql);

    // The working folder, ending with "Struct/".
    const QString &RepFichiers() const { return FRepFichiers; }

private:
    void PreparerRepertoire(const QString &RepTemp);
    // The latest version's columns of the kind, memo-formatted; raises when the kind has no row.
    QStringList LireDerniereVersion(TypeBdd T, const QString &Colonnes);

    TQELDataBase *FConnexion = nullptr;
    std::unique_ptr<TQELDataBase> FConnexionPossedee;
    QString FRepFichiers;
};
