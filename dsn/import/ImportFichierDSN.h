#pragma once

#include "base/DateSerial.h"
#include "base/Exception.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TBlocDSN;
class TDataSet;
class TField;

// A DSN file that the import refuses (wrong extension, not a monthly declaration, not a DSN file).
QEL_DECLARE_EXCEPTION(EFichier, Exception);
// A block that lacks the context a value needs.
QEL_DECLARE_EXCEPTION(EBloc, Exception);

// One column of a memory table: its name, its type ("string", "integer", "boolean", "date", "float"),
// the rubric number that feeds it inside its block ("001") and the value function that computes it.
struct TDefinitionChamp
{
    const char16_t *Nom;
    const char16_t *TypeChamp;
    const char16_t *Segment;
    const char16_t *Fonction;
};

// The identity data of monthly DSN files in six memory tables: company, establishments, employees,
// contracts (activities), workplaces and base pay. Successive files add to the tables until Raz; an
// establishment, employee or contract met again is updated in place, keyed as the file's blocks say.
// The rows met again are found through an index of each table by its key (a file of 100,000
// employees would otherwise scan the tables once per block), so that a file's import grows with its
// size alone. A file refused, whenever its fault shows, leaves the tables as they were.
class TImportFichierDSN
{
public:
    TImportFichierDSN();
    ~TImportFichierDSN();
    TImportFichierDSN(const TImportFichierDSN &) = delete;
    TImportFichierDSN &operator=(const TImportFichierDSN &) = delete;

    // Empties the six tables; the identifier counters keep their values, so that no identifier is
    // given twice by one importer.
    void Raz();
    // Adds one DSN file to the tables. Date is the period the window shows (kept for the callers).
    // A file refused (extension, not a DSN file, incomplete, a declaration that is not monthly, a value
    // that cannot be read) leaves the tables and the identifier counters as they were: what its blocks
    // had added or changed is taken back before the error goes up.
    void ImporterFichier(const QString &CheminFichier, TDateTime Date);
    // The months ("yyyyMM") the files read since the last Raz declare (S20.G00.05.005), in order.
    QStringList MoisDeclares() const { return FMoisDeclares; }
    // The company whose files the dossier takes (its SIREN): a file declaring another is refused by
    // name, since its employees would become the dossier's. Empty when the dossier's SIREN is not
    // known; the files read together must then still be of one company, the first one's.
    void DefinirSiren(const QString &Siren) { FSiren = Siren.trimmed(); }

    // Appends one part to a lookup key: its length, then its text, so that no text can run into the
    // next part.
    static void AjouterPartieCle(QString &Cle, const QString &Partie);

    // The mapping tables, in column order.
    static const QList<TDefinitionChamp> &DefinitionsENTREPRISE();
    static const QList<TDefinitionChamp> &DefinitionsETABLISSEMENT();
    static const QList<TDefinitionChamp> &DefinitionsSALARIE();
    static const QList<TDefinitionChamp> &DefinitionsACTIVITE();
    static const QList<TDefinitionChamp> &DefinitionsLIEU_TRAVAIL();
    static const QList<TDefinitionChamp> &DefinitionsREMUNERATION();

    // The value functions, by the names the mapping tables give. Segment is the rubric number inside
    // the block.
    QVariant RecupererValeurString(const TBlocDSN &Bloc, const QString &Segment) const;
    QVariant RecupererValeurInteger(const TBlocDSN &Bloc, const QString &Segment) const;
    QVariant RecupererValeurBooleen(const TBlocDSN &Bloc, const QString &Segment) const;
    // A date from an eight-character text DDMMYYYY, else 0 (no date); EConvertError when the eight
    // characters form no date.
    QVariant RecupererValeurDate(const TBlocDSN &Bloc, const QString &Segment) const;
    QVariant RecupererValeurCurrency(const TBlocDSN &Bloc, const QString &Segment) const;
    QVariant NouveauEtaIdImp(const TBlocDSN &, const QString &) { return ++IdImpEta; }
    QVariant NouveauSalIdImp(const TBlocDSN &, const QString &) { return ++IdImpSal; }
    QVariant NouveauActIdImp(const TBlocDSN &, const QString &) { return ++IdImpAct; }
    QVariant NouveauLtIdImp(const TBlocDSN &, const QString &) { return ++IdImpLt; }
    QVariant NouveauRemIdImp(const TBlocDSN &, const QString &) { return ++IdImpRem; }
    QVariant RecupererEtaIdImp(const TBlocDSN &, const QString &) const { return IdImpEta; }
    QVariant RecupererSalIdImp(const TBlocDSN &, const QString &) const { return IdImpSal; }
    QVariant RecupererActIdImp(const TBlocDSN &, const QString &) const { return IdImpAct; }
    QVariant RecupererLtIdImp(const TBlocDSN &, const QString &) const { return IdImpLt; }
    QVariant RecupererRemIdImp(const TBlocDSN &, const QString &) const { return IdImpRem; }
    // The date of rubric 007 of the declaration block above Bloc; EBloc when there is none.
    QVariant RecupererEntDateExport(const TBlocDSN &Bloc, const QString &Segment) const;
    // The SAL_NIR of the employee table's current row.
    QVariant RecupererSalNir(const TBlocDSN &Bloc, const QString &Segment) const;

    std::unique_ptr<TDataSet> TableKbmENTREPRISE;
    std::unique_ptr<TDataSet> TableKbmETABLISSEMENT;
    std::unique_ptr<TDataSet> TableKbmSALARIE;
    std::unique_ptr<TDataSet> TableKbmACTIVITE;
    std::unique_ptr<TDataSet> TableKbmLIEU_TRAVAIL;
    std::unique_ptr<TDataSet> TableKbmREMUNERATION;

private:
    QStringList FMoisDeclares;
    QString FSiren;
    // The month the file being read declares.
    QString FMoisFichier;
    static std::unique_ptr<TDataSet> CreerTableMemoire(const QList<TDefinitionChamp> &Definitions);
    void ImporterBloc(const TBlocDSN &Bloc);
    void VerifierNature(const TBlocDSN &Bloc) const;
    // Refuses a company block of another SIREN than the dossier's, or than the files read before.
    void VerifierSiren(const QString &Siren) const;
    // Moves to the first row whose Champs hold Valeurs; false (and no move) when none does.
    bool Localiser(TDataSet &Table, const QStringList &Champs, const QVariantList &Valeurs);
    // Records the current row (just posted) under its key, unless an earlier row holds the key.
    void Indexer(TDataSet &Table);
    // Takes back what the file being imported added or changed.
    void Annuler();
    // Finds the row whose Champs hold Valeurs, or appends one, then fills it from the block.
    void ImporterLigne(TDataSet &Table, const QList<TDefinitionChamp> &Definitions, const QStringList &Champs,
                       const QVariantList &Valeurs, const TBlocDSN &Bloc);
    void RemplirChamps(TDataSet &Table, const QList<TDefinitionChamp> &Definitions, const TBlocDSN &Bloc,
                       bool Nouvelle);
    QVariant Appeler(const QString &Fonction, const TBlocDSN &Bloc, const QString &Segment);

    // A table's index: the key's fields, the first row (record number) of each key, and the row count
    // it was built for (a table changed by its users is indexed again).
    struct TIndex
    {
        QList<TField *> Champs;
        QHash<QString, int> Lignes;
        int NbLignes = -1;
    };
    QHash<const TDataSet *, TIndex> FIndex;
    // During a file's import: each table's row count before it and the former values of the rows it
    // changed, by record number.
    struct TAvant
    {
        int NbLignes = 0;
        QHash<int, QVariantList> Valeurs;
    };
    QHash<TDataSet *, TAvant> FAvant;

    qint32 IdImpEta = 0;
    qint32 IdImpSal = 0;
    qint32 IdImpAct = 0;
    qint32 IdImpLt = 0;
    qint32 IdImpRem = 0;
};
