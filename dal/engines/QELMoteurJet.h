#pragma once

#include "dal/engines/QELMoteurSQLite.h"

class TJetFichier;

// The storage engine of Access database files (.mdb), which this platform can only read: the file is
// read through mdbtools' libmdb when the connection opens and its tables are copied, with their
// types, into a private in-memory SQLite database that is then closed to writing. Statements run on
// that copy exactly as the SQLite engine runs them on a file, so the application's Jet dialect is
// rewritten by the same rules. Every write (records, statements that change data or structure,
// transaction blocks) is refused with a message naming the file, before anything is done.
class TQELMoteurJet : public TQELMoteurSQLite
{
public:
    explicit TQELMoteurJet(TComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TQELMoteurJet"); }
    TGenreMoteurQEL GenreMoteur() const override { return moJet; }
    QString NomMoteur() const override { return QStringLiteral("Jet"); }

    void CreerTable(bool AjouterIndex, TQELDataSet *QELDataSetSource, TQELDataSet *QELDataSetDest) override;
    void DetruireTable(TQELDataSet *QELDataSet) override;
    void ViderTable(const QString &Table) override;
    void Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps) override;
    void Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                  const QStringList &ChampsClePrimaireModifies,
                  const QVariant &ModifiesValeurChamps) override;
    void Supprimer(TQELDataSet *QELDataSet) override;
    // A SELECT runs on the copy and its rows are dropped; any other statement is refused.
    void EnvoyerRequete(const QString &Requete) override;
    void EnvoyerRequeteParametree(const TQELQueryInfos &QueryInfos) override;
    // SELECT statements load the dataset; writes are refused; other words raise message 64247.
    void ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete, bool CreerChampsPersistants,
                     bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi) override;
    int ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete, bool RenvoyerAutoInc) override;

    // The command word of a statement that would change the base (a SELECT ... INTO makes a table);
    // empty for a reading statement.
    static QString OrdreEcriture(const QString &Requete);
    // The column type of the copy for a column of the file.
    static QString TypeCopie(int TypeJet, int Taille);
    // The copy's value of a date of the file: "yyyy-mm-dd hh:nn:ss", or "hh:nn:ss" for a time alone,
    // as the SQLite engine stores them; empty for a value outside the years 100 to 9999.
    static QString DateCopie(double Serie);

protected:
    void OuvrirBase(TSQLiteConnexion &Connexion) override;
    // A SELECT runs and gives 0; any failure gives -1: a write too, refused (the refusal is logged,
    // the file untouched), and every other statement.
    int Executer(const QString &Requete) override;
    int Executer(const QString &Requete, QStringList &Liste) override;
    void DebutBlocTransactionnel() override;
    // No block can be open: ending one only clears the flag.
    void FinBlocTransactionnel() override;
    void AnnulerBlocTransactionnel() override;

private:
    [[noreturn]] void Refuser(const QString &Operation) const;
    static void CopierTables(const TJetFichier &Fichier, TSQLiteConnexion &Connexion);
};

// Makes the Jet engine the class that databases create for Access files (and by default).
void EnregistrerMoteurJet();
