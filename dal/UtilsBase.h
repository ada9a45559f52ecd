#pragma once

#include "dal/QELBdd.h"
#include "platform/dataset/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The general utilities that need a database: short forwards to the facade and in-memory tables
// filled from a query. Databases are given by the name of an open one.

// The table in partial loading mode, on its index, opened. The caller frees it.
TQELTable *OuvrirTableBase(const QString &BDD, const QString &Table, const QString &Index);
// The query, opened. The caller frees it.
TQELQuery *OuvrirRequeteBase(const QString &BDD, const QString &SQL);
int CompterNbEnregRequeteBase(const QString &BDD, const QString &SQL);
void ExecuterSQLBase(const QString &BDD, const QString &SQL);
TQELDataBase *CreerConnexionBase(const QString &DataBase, const QString &Nom, bool Ouvrir, const QString &Mdp,
                                 const QString &RepFichStruct, const QString &FichStruct,
                                 const QString &Utilisateur);

// A new in-memory table with the query's fields and rows (Options plus cpStructure); the query is
// freed before returning, also on failure.
std::unique_ptr<TDataSet> CreerMemTableRequete(const QString &Base, const QString &SQL, TCopyOptions Options);
// The same, with one index per name (its fields and options at the same position), every index
// built and IndexActif, when given, made current. The three lists must be as long as each other
// (Exception otherwise, before the query runs).
std::unique_ptr<TDataSet> CreerMemTableRequeteIndexee(const QString &Base, const QString &SQL,
                                                      TCopyOptions Options, const QString &IndexActif,
                                                      const QStringList &Champs,
                                                      const QList<TIndexOptions> &OptionsIndex,
                                                      const QStringList &NomsIndex);
