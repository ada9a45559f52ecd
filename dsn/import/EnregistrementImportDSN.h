#pragma once

#include "base/DateSerial.h"
#include "core/QELPaieDatabase.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class TDataSet;
class TImportFichierDSN;

// What the import window writes into a dossier's payroll base from the importer's tables: the ticked
// establishments with their collective agreement, their workplaces, employees, contracts and base pay.
// A row that already exists (same NIC; same NIR, birth name and first name; same employee,
// establishment and start date; same SIRET; same contract and pay dates) is updated, else added.
// Everything is written in one transaction: a failure leaves the base as it was.
class TEnregistrementImportDSN
{
public:
    TEnregistrementImportDSN(TQELPaieDatabase &Base, TImportFichierDSN &Import, int AdrId,
                             const QString &SiegeNic, TDateTime DatePeriode);
    ~TEnregistrementImportDSN();

    // Writes the establishments whose ETA_IMPORTER is set; returns how many were written. Avancer is
    // called after each establishment row, written or not.
    int EnregistrerDonnees(const std::function<void()> &Avancer = {});
    // The employees and contracts of the base the last EnregistrerDonnees wrote (added or updated),
    // each once: one person in the files of two establishments is one employee.
    int NbSalaries() const
    {
        return int(QSet<qint64>(TableauCorrespSal.cbegin(), TableauCorrespSal.cend()).size());
    }
    int NbContrats() const
    {
        return int(QSet<qint64>(TableauCorrespAct.cbegin(), TableauCorrespAct.cend()).size());
    }
    // Of those, the rows the last write added and the rows it found and updated, per table
    // ("ETABLISSEMENT", "SALARIE", "CONTRAT"): a second import of the same files adds nothing, and the
    // user is told so rather than reading that everything was imported again.
    int NbCrees(const QString &Table) const { return int(FCrees.value(Table).size()); }
    int NbMisAJour(const QString &Table) const
    {
        return int((FEcrits.value(Table) - FCrees.value(Table)).size());
    }
    // The employees the last write gave another code than their file's, because another person of the
    // dossier already held it: one sentence each, for the user.
    QStringList Renumerotations() const { return FRenumerotations; }

    // Why an establishment code typed by the user cannot be written (empty when it can): the
    // ETAB_MATRICULE column's width, only letters, digits, "-" and "_" (the code later names files, so
    // that no "/" or ".." may reach a path), and no other establishment of the base (another NIC)
    // holding it already.
    static QString VerifierCode(TQELPaieDatabase &Base, const QString &Code, const QString &Nic);
    // Likewise for the company name (ETAB_LIBELLE's width).
    static QString VerifierRaisonSociale(const QString &Rs);

private:
    // Inserts (Id -1) or updates the row; returns its identifier.
    qint64 EnregistrerTable(const QString &Table, const TValeursSQL &Valeurs, qint64 Id);
    qint64 Chercher(const QString &Requete, const TValeursSQL &Valeurs);
    void EnregistrerEtablissement();
    void EnregistrerSalarie();
    void EnregistrerContrat();
    void EnregistrerLieuTravail();
    void EnregistrerSalaireDeBase();

    struct TIndex;
    std::unique_ptr<TIndex> FIndex;
    TQELPaieDatabase &FBase;
    TImportFichierDSN &Import;
    int FAdrId;
    QString SiegeNic;
    TDateTime FDatePeriode;
    // The employee code a new employee receives when his file's is another person's: the next number
    // after the dossier's highest numeric code, as wide as the file's.
    QString CodeLibre(const QString &Code) const;

    QHash<QString, QSet<qint64>> FCrees, FEcrits;
    QStringList FRenumerotations;
    QHash<int, qint64> TableauCorrespEtab, TableauCorrespSal, TableauCorrespAct, TableauCorrespLt,
        TableauCorrespRem;
};
