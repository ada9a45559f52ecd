#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class TQELDataBase;

// What the cascades of a database need of one integrity rule: the key fields of its parent table
// and the two cascades, which change or delete the parent record and its dependants. The table
// integrity rules derive it.
class TTableIntegriteBase
{
public:
    virtual ~TTableIntegriteBase() = default;
    // The parent table's key fields joined by ";".
    virtual QString IndexTable() const = 0;
    // Gives the record of key AncienneCle the key NouvelleCle (key values joined by "£¤").
    virtual void Modifier(const QString &AncienneCle, const QString &NouvelleCle,
                          TTableIntegriteBase *Parent) = 0;
    // Deletes the records of the listed keys (one line per record) and their dependants.
    virtual void Supprimer(const QStringList &Cles, TTableIntegriteBase *Parent) = 0;
};

// The integrity rules of one database, by parent table. Refused with message 64245 when the
// database is not connected; the database owns its rules and frees them when it closes.
class TIntegritesBase
{
public:
    // Creates the database's (empty) rules and hands them to it.
    static TIntegritesBase *Creer(TQELDataBase *QELDataBase);
    explicit TIntegritesBase(TQELDataBase *QELDataBase);
    ~TIntegritesBase();
    TIntegritesBase(const TIntegritesBase &) = delete;
    TIntegritesBase &operator=(const TIntegritesBase &) = delete;

    // Adds a rule of the table: the first goes under the table's name, the next ones under the name,
    // "__" and their number from 2.
    void Ajouter(const QString &Table, std::unique_ptr<TTableIntegriteBase> Regle);
    // The rules of the table in order (its name, then the numbered names up to the first missing).
    std::vector<TTableIntegriteBase *> Regles(const QString &Table) const;

    TQELDataBase *DataBase;

private:
    // Upper-cased name (with its number) -> rule.
    std::map<QString, std::unique_ptr<TTableIntegriteBase>> FListeTablesIntegrite;
};
