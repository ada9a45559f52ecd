#pragma once

#include "base/ListeEnregistrement.h"
#include "platform/dataset/DataSet.h"

#include <QString>
#include <QVariantList>
#include <memory>

// The general utilities' in-memory table routines.

// Appends one row per record of DataSet, from its first to its last, holding the text of every
// field in field order. In trace mode the time taken is traced.
void TransfererDataSetMem(TDataSet *DataSet, TListeEnregistrement &Liste);

// Looks the key up on index NomIndex, then puts the table's previous index back, also on failure.
bool ChercherCleIndex(TDataSet *Table, const QString &NomIndex, const QVariantList &Cles);

// Saves the table as a text file of ';'-separated quoted values (UTF-8): a line of field names, a
// line of field types and sizes ("String:30"), then one line per record with the values in the
// format settings' number and date formats; a null value is an empty unquoted field. Every field is
// saved, calculated ones included. Raises EFCreateError when the file cannot be written.
void SauverMemTableCSV(TDataSet *Table, const QString &Fichier);
// A new, open table read back from such a file (calculated values come back as plain data). Raises
// EFOpenError when the file cannot be read and EConvertError when it is not such a file.
std::unique_ptr<TDataSet> ChargerMemTableCSV(const QString &Fichier);
