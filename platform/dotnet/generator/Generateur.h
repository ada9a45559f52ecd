#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

// The proxy generator: reads one descriptor table (one proxy unit) and writes the unit's proxy classes
// and, for the classes marked as records, the component side's registration of the same types, so
// that both sides come from one table.
//
// A table, one statement per line ('#' starts a comment):
//   unit <Unit.Name> <version>
//   import <table path from the source root>        classes and enumerations of another unit
//   enum <Name> <Member0> <Member1> ...            only the ordinal crosses (low byte of an Int32)
//   class <Name> <Component.Type.Name> [record]
//     create [<param>:<Kind> ...]                  a constructor (none: obtained from calls only)
//     property <Name>[=<WireName>] <Kind> [readonly]
//     field <Name>[=<WireName>] <Kind>
//     method <Name>[=<WireName>] [<param>:<Kind> ...] [-> <Kind>] [signature 0]
//   end
// Kinds: string, Boolean, Integer, Int64, Double, Decimal, an enumeration, a class (of the unit or of
// an imported one), Unreferenced or Unreferenced(<Component.Type.Name>) (any proxy may be passed).
// Every class also gets the root object's members Equals, GetHashCode, GetType and ToString.
namespace Generateur {

class EGenerateur : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TParametre
{
    QString Nom;
    QString Genre;
};

struct TMembre
{
    enum TSorte { Constructeur, Propriete, Champ, Methode };
    TSorte Sorte = Methode;
    QString Nom;    // the proxy's name
    QString NomFil; // the name that travels
    QString Genre;  // property or field kind, method result; empty: none
    bool LectureSeule = false;
    QList<TParametre> Parametres;
    std::optional<quint32> SignatureForcee;
    int Ligne = 0;
};

struct TClasse
{
    QString Nom;
    QString TypeNet;
    bool Enregistrement = false;
    QList<TMembre> Membres;
    QString Espace; // C++ namespace of its unit
    int Ligne = 0;
};

struct TEnumeration
{
    QString Nom;
    QStringList Valeurs;
    QString Espace;
};

struct TTable
{
    QString Unite;
    QString Version;
    QString Inclusion; // the generated header, from the source root ("platform/dotnet/Systeme.h")
    QStringList InclusionsImportees;
    QList<TClasse> Classes;
    QList<TEnumeration> Enumerations;
    // What the imported tables declare, by name.
    QList<TClasse> ClassesImportees;
    QList<TEnumeration> EnumerationsImportees;
};

// Reads a table. Chemin names it in messages and gives the header's name (its path from the source
// root, ".proxy" replaced by ".h"); LireImport returns the text of an imported table.
TTable Lire(const QString &Texte, const QString &Chemin,
            const std::function<QString(const QString &)> &LireImport);

// The component type names of a member's parameters, and its signature number.
QStringList TypesParametres(const TTable &Table, const TMembre &Membre);
quint32 Signature(const TTable &Table, const TMembre &Membre);

struct TSource
{
    QString Entete;
    QString Corps;
};

// The proxy unit: classes, enumerations and the unit's initialisation (its version check).
TSource Proxies(const TTable &Table);
// The component side: one typed property bag per record class, registered under its type name.
TSource Composant(const TTable &Table);

} // namespace Generateur
