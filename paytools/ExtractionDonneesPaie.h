#pragma once

#include "platform/dataset/DataSet.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class TQELDataBase;
class TQELPaieDatabase;

// The payroll data extraction: one row per contract (or per contract and month with the monthly
// break), one column per chosen entry: a field of the contract, employee or establishment, an amount of
// one payslip line, or a payroll grouping.
namespace ExtractionDonneesPaie {

// One entry of the column list: its name (what the column holds) and its title.
using TElement = QPair<QString, QString>;
using TListeElements = QList<TElement>;

// One field of the catalogue the user picks from.
struct TChampSignaletique
{
    QString Code;
    QString Libelle;
    QString Type; // "string", "Integer", "double"
    int Taille = 0;
};
// The 68 fields: 28 of the employee, 15 of the establishment, 25 of the contract, in that order.
const QList<TChampSignaletique> &Catalogue();
const TChampSignaletique *ChampCatalogue(const QString &Code);
// A date of the catalogue, which the dossier stores as a "yyyymmdd" text.
bool EstChampDate(const QString &Code);

// Adds an entry unless its name is in the list already.
void AjouterElement(TListeElements &Liste, const QString &Nom, const QString &Titre);
// A payslip-line entry: "<rubrique>_<column>"; false for any other name.
bool EstLigneBulletin(const QString &Nom, int *Rubrique = nullptr, QString *Colonne = nullptr);
// ETAB_MATRICULE then SAL_MATRICULE first, added from the catalogue when missing.
void PlacerMatricules(TListeElements &Liste);

// The settings file (".Peb"): one "name=title" line per entry, then "RUPTURE" or "PAS_RUPTURE"; ANSI,
// lines ended by CR LF. Raises Exception when it cannot be written or read.
void SauverParametrage(const QString &Fichier, const TListeElements &Liste, bool Rupture);
// Reads a settings file: the entries in their order; "RUPTURE" and "PAS_RUPTURE" set Rupture, other
// lines without "=" are ignored.
TListeElements ChargerParametrage(const QByteArray &Contenu, bool &Rupture);
TListeElements ChargerParametrage(const QString &Fichier, bool &Rupture);

// What is extracted: the code ranges (bounds in either order), the months and the columns.
struct TDemande
{
    QString PremierEtab, DernierEtab;
    QString PremierSalarie, DernierSalarie;
    int MoisDeb = 0, AnneeDeb = 0, MoisFin = 0, AnneeFin = 0;
    bool Rupture = false;
    TListeElements Elements;
};

// The result table, sorted on its index "TRI"; rows appear as they are computed. Raises Exception when a
// value cannot be computed (an unknown field, a grouping, a database error); the rows before stay.
class TExtraction
{
public:
    // Neither base is owned.
    TExtraction(TQELPaieDatabase &Dossier, TQELDataBase *BaseCommune);

    // Builds the result for the demand, matricules placed first.
    void Extraire(TDemande Demande);
    TDataSet *Resultat() const { return FResultat.get(); }
    const TListeElements &Elements() const { return FElements; }
    // The CSV file of the result: the column titles, then the rows in "TRI" order; ";" without quoting,
    // decimal separator of the settings, dates as "dd/mm/yyyy", Booleans as True or False; CR LF.
    void ExporterCsv(const QString &Fichier) const;
    // The result as a spreadsheet (first row the column titles, numbers as numbers with amounts shown
    // with their cents, dates as dates), written with
    // libxlsxwriter under a temporary name and renamed when complete. Raises Exception when the file
    // cannot be written; an existing file of that name is then left as it was.
    void ExporterXlsx(const QString &Fichier) const;
    // The export's name: a name without extension gets "_ExportQELPaie.csv".
    static QString NomExport(const QString &Fichier);

private:
    TQELPaieDatabase &FDossier;
    TQELDataBase *FBaseCommune;
    TListeElements FElements;
    std::unique_ptr<TDataSet> FResultat;
};

} // namespace ExtractionDonneesPaie
