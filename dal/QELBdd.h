#pragma once

#include "base/Currency.h"
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "dal/QELDAL.h"
#include "dal/QELTable.h"

#include <QList>
#include <QString>
#include <QVariant>

class TDataSet;
class TQELDataBase;
class TQELDataSet;
class TQELQuery;

// Raised for a name that is not a temporary table's.
QEL_DECLARE_EXCEPTION(EDetruireTableTemp, Exception);

// A server connection: host, port, user and password, built from "host[:port]" addresses.
struct TQELBddConnexion
{
    QString Hote;
    int Port = 0;
    QString Utilisateur;
    QString MotDePasse;

    static TQELBddConnexion CreateDepuisHotePort(const QString &AHote, int APort,
                                                 const QString &AUtilisateur = {},
                                                 const QString &AMotDePasse = {});
    static TQELBddConnexion CreateDepuisAdresse(const QString &AAdresse, const QString &AUtilisateur,
                                                const QString &AMotDePasse, int APortParDefaut);
    static TQELBddConnexion CreateDepuisAdresse(const QString &AAdresse, int APortParDefaut);
    // An address without ":" is the host alone with the default port (true); otherwise the host is
    // the text before the first ":" and the result tells whether the rest is an integer port.
    static bool ExtraireHotePortDepuisAdresse(const QString &AAdresse, QString &AHote, int &APort,
                                              int APortParDefaut);
    void SetAdresse(const QString &AAdresse, int APortParDefaut);
    QString GetAdresse() const;
    // From now on the process reaches the server at AAdresse through its socket ASocket only, once the
    // socket and the process answering there are found to run as the system user AUid.
    static void AuthentifierParSocket(const QString &AAdresse, const QString &ASocket, qint64 AUid);
    // The address to hand to a component that connects by itself (with its own client library): the
    // socket of a server reached through its socket, checked now (its folder is its user's alone, so
    // the component connects to that very server), else AAdresse as it is.
    static QString AdresseDirecte(const QString &AAdresse);
};

// The facade through which the program reaches its data: connections, tables and queries, statements,
// counts, existence tests and single values read by key. Databases are given as objects or by the
// name of an open one. Tables and queries it returns have no owner: the caller frees them; temporary
// queries are freed before returning, also on failure. Values reach statements as escaped literals
// and names are checked and quoted; existence tests answer false only for what is absent: a failure
// (a lost connection, a refused statement) raises.
namespace QELBdd {

// --- Connections ---
TQELDataBase *CreerConnexion(const QString &DataBase, const QString &Nom, bool Ouvrir, const QString &Mdp,
                             const QString &RepFichStruct, const QString &FichStruct,
                             const QString &Utilisateur);
TQELDataBase *CreerConnexionMariaDB(const QString &NomConnexion, const QString &HostConnexion,
                                    const QString &PortConnexion, const QString &UtilConnexion,
                                    const QString &MdpConnexion, const QString &RepBase,
                                    const QString &NomFicStruct, bool Connecter);
// The same with the engine's class registered already (by a database of it): writes nothing
// process-wide, for a connection made on another thread.
TQELDataBase *NouvelleConnexionMariaDB(const QString &NomConnexion, const QString &HostConnexion,
                                       const QString &PortConnexion, const QString &UtilConnexion,
                                       const QString &MdpConnexion, const QString &RepBase,
                                       const QString &NomFicStruct, bool Connecter);
TQELDataBase *CreerConnexionWebService(const QString &UrlConnexion, const QString &NomConnexion,
                                       const QString &RepBase, const QString &NomFicStruct, bool Connecter);
void AssignerDataBase(TQELDataBase *Base, const QList<TQELDataSet *> &Datasets);
void RafraichirDataBase(TQELDataBase *DataBase);
// Creates the base (utf8mb4) on the first database, then runs the script on the second; returns the
// script's errors (empty when none).
QString CreerBase(TQELDataBase *MySQLDataBasePourCreation, TQELDataBase *MySQLDataBaseDestination,
                  const QString &Base, const QString &FichierSQL);
void LibererMoteur(QVariant &Moteur);

// --- Datasets ---
TQELTable *CreerTable(TQELDataBase *QELDataBase, const QString &Table, const QString &Index, bool Ouvrir,
                      TQELModeChargement MChargement, bool VolImportant);
TQELTable *CreerTable(const QString &BDD, const QString &Table, const QString &Index, bool Ouvrir,
                      TQELModeChargement MChargement, bool VolImportant);
// Creates only the listed persistent fields before opening.
TQELTable *CreerTable(const QString &BDD, const QString &Table, const QString &Index,
                      const QStringList &Champs, bool Ouvrir, TQELModeChargement MChargement,
                      bool VolImportant);
TQELQuery *CreerRequete(const QString &BDD, const QString &Requete, bool Ouvrir, bool PCheck = true,
                        bool VolImportant = false, bool ForcerSynchrone = false,
                        bool ForcerEnvoiRequete = false);
TQELQuery *CreerRequete(TQELDataBase *Base, const QString &Requete, bool Ouvrir);
void RafraichirTables(const QList<TQELDataSet *> &Tables);
void RafraichirDataSets(const QList<TDataSet *> &Datasets);
void RafraichirRequete(TQELQuery *Query, const QString &Champ);
// Waits (polling every 25 ms) until each table is in browse state, then takes its lock. A table that
// stays closed or in edition longer than `DelaiMs` ends the wait with an error; the locks already
// taken are released first.
void BloquerTables(const QList<TDataSet *> &Tables, int DelaiMs = 30000);
void DebloquerTables(const QList<TDataSet *> &Tables);

// --- Records ---
void AjouterEnreg(TQELDataSet *Table, int NbEnregTables);
// Edits unless already editing or inserting; the table's form and the dataset's form log under their
// own labels.
void EditerEnreg(TQELTable *Table);
void EditerEnreg(TDataSet *DataSet);
void EditerEnreg(TDataSet *DataSet, int NbEssais, int Delai);
void ValiderEnreg(TQELDataSet *Table);
void SupprimerEnreg(TDataSet *Table);
void AllerDernierEnreg(TDataSet *Table);
void ForcerDernierEnreg(TDataSet *Table);
void ViderTable(TQELDataSet *Table);
bool EstTableVide(TQELDataSet *Table);

// --- Statements ---
void ExecuterSQL(TQELDataBase *Base, const QString &Requete);
void ExecuterSQL(const QString &BDD, const QString &Requete, bool ForcerSynchrone = false);
void Executer(const QString &BDD, const QString &Requete, bool ForcerSynchrone = false);
int ExecuterSQLInsert(const QString &BDD, const QString &Requete, bool RenvoyerAutoInc);
// Runs a script file statement by statement (each ends with ";"); a statement that fails is
// reported in Erreurs and dropped.
void ExecuterRequeteFichier(TQELDataBase *Base, const QString &Fichier, QString &Erreurs);
QString ExtraireOrdre(const QString &Requete);
bool DetruireTableTemp(const QString &NomBDD, const QString &NomTable);
void DetruireTableTemp(TQELDataBase *Base, const QString &NomTable);
QString TDateTimeToStr(TDateTime D);

// --- Counting ---
int CompterNbEnregTable(const QString &BDD, const QString &Table);
int CompterNbEnregTable(TQELDataBase *Base, const QString &Table);
int CompterNbEnregTable(TQELDataSet *Table);
int CompterNbEnregRequete(const QString &BDD, const QString &Requete);
int CompterNbEnregRequete(TQELDataBase *Base, const QString &Requete);
int CompterNbUtilisateurConnecteDossierWeb(TQELDataBase *Base);
bool UtilisateurEstConnecteWeb(TQELDataBase *Base);

// --- Existence tests ---
bool ExisteTable(const QString &Base, const QString &Table);
bool ExisteTable(TQELDataBase *Base, const QString &Table);
bool ExisteChamp(TQELDataBase *Base, const QString &Table, const QString &Champ);
// True when the index covers exactly one column.
bool ExisteIndex(TQELDataBase *Base, const QString &Table, const QString &Index);
// The clause is the caller's SQL ("WHERE" included), appended as given.
bool ExisteClause(const QString &Base, const QString &Table, const QString &ClauseWhere);
bool ExisteClause(TQELDataBase *Base, const QString &Table, const QString &ClauseWhere);
bool ExisteValeur(TQELDataBase *Base, const QString &Table, const QString &Champ, const QString &Valeur);
bool ExisteValeur(const QString &Base, const QString &Table, const QString &Champ, const QString &Valeur);
bool ExisteValeur(TQELDataBase *Base, const QString &Table, const QString &Champ, int Valeur);
bool ExisteValeur(const QString &Base, const QString &Table, const QString &Champ, int Valeur);

// --- One value by key ---
QString RecupererValeurChampStr(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ);
QString RecupererValeurChampStr(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ);
QString RecupererValeurChampStr(const QString &Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ);
QString RecupererValeurChampStr(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ);
Currency RecupererValeurChampCurr(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                  const QString &ValeurCle, const QString &Champ);
Currency RecupererValeurChampCurr(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                  const QString &Champ);
Currency RecupererValeurChampCurr(const QString &Base, const QString &Table, const QString &Cle,
                                  const QString &ValeurCle, const QString &Champ);
Currency RecupererValeurChampCurr(const QString &Base, const QString &Table, const QString &Cle,
                                  int ValeurCle, const QString &Champ);
int RecupererValeurChampInteger(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ);
int RecupererValeurChampInteger(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ);
int RecupererValeurChampInteger(const QString &Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ);
int RecupererValeurChampInteger(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ);
bool ValeurEstChampBoolean(const QString &Base, const QString &Table, const QString &Cle,
                           const QString &ValeurCle, const QString &Champ);
bool ValeurEstChampBoolean(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                           const QString &Champ);

// --- Access files ---
// The size of a column of an Access file's table, as its fields announce it: characters for texts,
// bytes for numbers and dates, 0 for memos. An unknown table or column raises.
int RecupererLongueurChamp(const QString &CheminBase, const QString &Table, const QString &Champ);

} // namespace QELBdd
