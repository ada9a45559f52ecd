#pragma once

#include "base/DateSerial.h"
#include "platform/dataset/Component.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class TDataSet;
class TField;
class TQELDataBase;
class TQELDataSet;
class TQELDAL;

// Time-out classes of the engines' network requests: 10, 30, 60 and 90 seconds.
// Joins the values of one record's key fields in key strings and key caches.
inline const QString SeparateurCles = QStringLiteral("£¤");

enum TTimeOut { tmCourt, tmNormal, tmLong, tmTresLong };

// The four kinds of storage engine.
enum TGenreMoteurQEL { moJet, moMySQL, moSQLite, moWebService };

// One named parameter of a statement.
struct TChampValeur
{
    QString Parametre;
    QString Champ;
    QVariant Valeur;
};

// A statement with named parameters and the tables it touches.
struct TQELQueryInfos
{
    QString Chaine;
    QList<TChampValeur> ChampsValeurs;
    QStringList Tables;
};

// The settings a database hands to the engine it creates; each kind reads its own.
struct TParametresMoteur
{
    QString MotDePasse;
    QString Source;          // Jet and SQLite: the file
    QString Hote;            // MySQL
    int Port = 0;            // MySQL; 0 keeps the engine's default port
    QString NomBase;         // MySQL, SQLite, web service: the database name
    QString Utilisateur;     // MySQL
    QString Url;             // web service
    QString BaseDeReference; // web service
    // MySQL: an engine whose server connection the new engine shares; none when null.
    TQELDAL *ConnexionPartagee = nullptr;
};

// An engine class: its kind, its name and how to create one. The classes of the four kinds always
// exist; each engine library fills in its creator at start-up (EnregistrerClasseMoteur).
struct TClasseMoteurQEL
{
    TGenreMoteurQEL Genre;
    QString NomClasse;
    std::function<TQELDAL *(const TParametresMoteur &)> Creer;
};
using TTypeMoteurQEL = const TClasseMoteurQEL *;

// The class of a kind of engine (never null).
TTypeMoteurQEL ClasseMoteur(TGenreMoteurQEL genre);
// Gives the class of a kind its name and creator; an empty creator withdraws it.
void EnregistrerClasseMoteur(TGenreMoteurQEL genre, const QString &nomClasse,
                             std::function<TQELDAL *(const TParametresMoteur &)> creer);
// A new engine of the class, with no owner; a class whose creator is not registered raises message
// 64203.
TQELDAL *CreerMoteurDeClasse(TTypeMoteurQEL type, const TParametresMoteur &parametres);
// The class used when a database is asked for an engine without a class: Jet unless changed.
TTypeMoteurQEL TypeMoteurParDefaut();
void SetTypeMoteurParDefaut(TTypeMoteurQEL type);
// The status-bar panel that shows a request to the service under way, and the control that shows
// the panel. The program's main window sets both (the user interface implements them, so that the
// layer stays free of widgets); the web-service engine writes "1" into the panel while a read runs on
// the main thread and clears it afterwards, refreshing the control each time. Both empty at start.
class IPanneauActivite
{
public:
    virtual ~IPanneauActivite() = default;
    virtual void SetText(const QString &Texte) = 0;
};

class IControleActivite
{
public:
    virtual ~IControleActivite() = default;
    virtual void Repaint() = 0;
};

IPanneauActivite *PanneauActivite();
void SetPanneauActivite(IPanneauActivite *Panneau);
IControleActivite *ControleActivite();
void SetControleActivite(IControleActivite *Controle);

// The engine class a path or address calls for: an existing folder with a ".db" file gives SQLite,
// with another file (or an empty path) Jet; otherwise an address beginning with "HTTP" gives the
// web service and anything else MySQL.
TTypeMoteurQEL TypeMoteurSelonChemin(const QString &Chemin);

// The abstract storage engine. A database (TQELDataBase) owns one engine; the engine runs the
// application's statements, written in the Jet dialect, after rewriting them into its own.
class TQELDAL : public TComponent
{
public:
    explicit TQELDAL(TComponent *owner = nullptr);
    ~TQELDAL() override;
    QString ClassName() const override { return QStringLiteral("TQELDAL"); }

    virtual TGenreMoteurQEL GenreMoteur() const = 0;

    // Records a table in partial loading mode reads per batch (50 by default).
    int NbEnregLecture() const { return FNbEnregLecture; }
    void SetNbEnregLecture(int valeur) { FNbEnregLecture = valeur; }
    // Setting another class hands the engine its time-out in milliseconds (AppliquerTimeOut).
    TTimeOut TimeOut() const { return FTimeOut; }
    void SetTimeOut(TTimeOut valeur);
    // Escape the contents of literals for MySQL (on by default).
    bool GestionCaractereEchappement() const { return FGestionCaractereEchappement; }
    void SetGestionCaractereEchappement(bool valeur) { FGestionCaractereEchappement = valeur; }
    bool BlocTransactionnelActif() const { return FBlocTransactionnelActif; }
    // A statement of the open block failed: the block was undone, its later statements and its end
    // raise, so that a caller who goes on after the error never stores part of the block.
    bool BlocTransactionnelEchoue() const { return FBlocTransactionnelActif && FBlocTransactionnelEchoue; }
    bool BlocSynchronisationActif() const { return FBlocSynchronisationActif; }
    // The server locks of the session (user locks, which the server ends with the session) its
    // holder counts here: while any is held the engine keeps its session, and where it would have to
    // replace it (lost, closed, refreshed) it raises instead, so that the lock never goes in silence.
    void VerrouSessionPris() { ++FVerrousSession; }
    void VerrouSessionRendu() { FVerrousSession = qMax(0, FVerrousSession - 1); }
    int VerrousSession() const { return FVerrousSession; }
    // Statements given to the engine's unadapted sending are already in its dialect.
    bool RequeteDejaAdaptee() const { return FRequeteDejaAdaptee; }
    void SetRequeteDejaAdaptee(bool valeur) { FRequeteDejaAdaptee = valeur; }
    // The database name a web-service engine serves; empty for the other kinds.
    virtual QString NomBaseDeDonnees() const { return {}; }

    // The database this engine is attached to, and the synchronisation database while a
    // synchronisation block is prepared (MySQL).
    TQELDataBase *QELDataBaseReliee = nullptr;
    TQELDataBase *QELDatabaseSynchro = nullptr;
    // Inside the current transaction block, inserts need not return their auto-increment value.
    bool ChampAutoAIgnorer = false;
    // The MySQL engine's mark of its file synchronisation.
    bool SynchroEffectuee = false;

    virtual QString NomMoteur() const = 0;
    virtual void Rafraichir() = 0;
    virtual void OuvrirConnexion() = 0;
    virtual void FermerConnexion() = 0;
    virtual void CreerTable(bool AjouterIndex, TQELDataSet *QELDataSetSource,
                            TQELDataSet *QELDataSetDest) = 0;
    virtual void DetruireTable(TQELDataSet *QELDataSet) = 0;
    virtual void OuvrirTable(TQELDataSet *QELDataSet) = 0;
    virtual void ViderTable(const QString &Table) = 0;
    // ValeurChamps: the new values by field position, or null to take the fields' values.
    virtual void Ajouter(TQELDataSet *QELDataSet, const QVariant &ValeurChamps) = 0;
    // ChampsClePrimaireModifies: one "field=old value" line per changed key field.
    virtual void Modifier(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                          const QStringList &ChampsClePrimaireModifies,
                          const QVariant &ModifiesValeurChamps) = 0;
    virtual void Supprimer(TQELDataSet *QELDataSet) = 0;
    virtual void EnvoyerRequete(const QString &Requete) = 0;
    virtual void EnvoyerRequeteParametree(const TQELQueryInfos &QueryInfos) = 0;
    virtual void ExecuterSQL(TQELDataSet *QELDataSet, const QString &Requete, bool CreerChampsPersistants,
                             bool ForcerAdapterRequete, bool ForcerSynchrone, bool ForcerEnvoi) = 0;
    virtual int ExecuterSQLInsert(TQELDataSet *QELDataSet, const QString &Requete, bool RenvoyerAutoInc) = 0;
    virtual TDataSet *ObtenirDataSetReference(TQELDataSet *QELDataSet, const QString &ChampsClePrimaire) = 0;
    virtual bool BaseDeDonneesExiste(const QString &NomBase) = 0;
    virtual void ObtenirListeTables(QStringList &Liste) = 0;
    virtual void RenseignerTableDetail(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                       const QVariant &ValeursCle) = 0;
    // ValeurClesPrimaires: one line per record, its key values joined by "£¤".
    virtual void RecupererEnregistrements(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                          const QString &ChampsClePrimaire,
                                          const QStringList &ValeurClesPrimaires) = 0;
    virtual bool ChargerEnregistrement(TQELDataSet *QELDataSet, const QString &ChampsIndex,
                                       const QVariantList &KeyValues) = 0;
    virtual QVariant ObtenirValeurChamp(TQELDataSet *QELDataSet, TDataSet *DataSetReference,
                                        int NoQELDataSetChamp, int NoDataSetChamp) = 0;
    virtual int NbEnregFindKey(TQELDataSet *Table) = 0;

    // A table, field or database name checked (letters, digits, "_" and "$", at most 64 characters,
    // not only digits) and quoted for a dialect (Jet [N], SQLite "N", MySQL and the web service `N`);
    // a name that fails raises TQELDALException, so that no name can change what a statement does.
    // Every name that a file or a user gives to a statement goes through these: the one identifier
    // check of the program.
    static bool IdentifiantValide(const QString &Nom);
    static QString QuoterIdentifiant(const QString &Nom, TGenreMoteurQEL Genre);
    // The name as it stands, for a statement that names it unquoted, once checked as above.
    static QString VerifierIdentifiant(const QString &Nom);
    // A statement read from a file, to be opened only when it is one SELECT and nothing else: no
    // second statement, no comment (which could hide one from this reading or the server's), no
    // SELECT ... INTO, no literal left open, read with the literal rules of every dialect. Otherwise
    // TQELDALException, before anything runs.
    static void VerifierSelectUnique(const QString &Requete);

    // --- Records as SQL (QELDALRequetes.cpp) ---
    // Stores a text value into a typed field ("NULL" in any case clears it).
    static void AttribuerValeurChamp(TField *Field, const QString &Valeur);
    // The SQL literal of a text value for a field, with the structure's rules on empty strings and
    // NULL. The text "null" of a text field is data and stays a quoted text.
    QString ValeurChamp(TField *F, const QString &Valeur, bool GererCaractereEchap);
    QString RecupererValeurChamp(TField *F, bool GererCaractereEchap);
    // Table and field names quoted for the engine's dialect.
    QString NomTableMotReserve(const QString &NomTable);
    QString NomChampMotReserve(const QString &NomChamp);
    // Reads the listed fields of the dataset's table again into the dataset.
    void RemplirChamps(TQELDataSet *QELDataSet, const QString &ChampsARemplir);
    void EnvoyerRequeteInsert(TQELDataSet *QELDataSet, const QVariant &ArrayValeurChamps);
    void EnvoyerRequeteUpdate(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                              const QStringList &ChampsClePrimaireModifies,
                              const QVariant &ArrayValeurChamps);
    void EnvoyerRequeteDelete(TQELDataSet *QELDataSet);

protected:
    friend class TQELDataBase;

    virtual void AppliquerTimeOut(int Millisecondes) = 0;
    // Runs a statement that returns no rows; the number of rows affected.
    virtual int Executer(const QString &Requete) = 0;
    // Runs a statement and gives the lines it returns.
    virtual int Executer(const QString &Requete, QStringList &Liste) = 0;
    // Rewrites an application statement into the engine's dialect.
    virtual void AdapterRequete(QString &Requete) = 0;
    virtual void RemplirDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants) = 0;
    // Writes the key the store just gave an inserted row into the dataset's auto-increment field: into
    // the record being edited, or into the current record, posted. It is no change made by the user.
    static void EcrireCleInseree(TQELDataSet *QELDataSet, TField *Champ, qint64 Valeur);
    // Rewrites a statement the layer built itself; engines call this first, then add their steps.
    virtual void AdapterRequeteGeneree(QString &Requete);
    // The literal of a date-time; year, month and day are 0 when the date is the zero date.
    virtual QString ChaineDateSQL(quint16 Annee, quint16 Mois, quint16 Jour, TDateTime DateHeure) = 0;
    // Every engine calls ActiverBlocTransactionnel first.
    virtual void DebutBlocTransactionnel() = 0;
    virtual void FinBlocTransactionnel() = 0;
    // Ends the block by undoing what it did; engines that hold a real transaction roll it back.
    virtual void AnnulerBlocTransactionnel() { DesactiverBlocTransactionnel(); }

    // The statement builders: each ends with AdapterRequeteGeneree.
    // A Null variant is SQL NULL; any other value goes through ValeurChamp as its text.
    QString ValeurVariantSQL(TField *Field, const QVariant &Valeur, bool GererCaractereEchap);
    QString RequeteSelect(TQELDataSet *QELDataSet, const QString &Champs, bool Adapter);
    QString RequeteSelectCle(TQELDataSet *QELDataSet, const QString &ChampsCle, const QVariant &ValeursCle);
    // The condition of a read by key: the stored rows whose field equals the value. An engine whose
    // store compares texts otherwise than it reads them (trailing blanks) makes the two agree.
    virtual QString EgaliteCle(TField *Champ, const QString &Nom, const QVariant &Valeur);
    // One line of ValeursCles per record, its key values joined by "£¤".
    QString RequeteSelectListeCles(TQELDataSet *QELDataSet, const QString &ChampsCle,
                                   const QStringList &ValeursCles);
    QString RequeteInsert(TQELDataSet *QELDataSet, const QVariant &ValeurChamps);
    QString RequeteUpdate(TQELDataSet *QELDataSet, const QString &ChampsModifies,
                          const QVariant &ValeurChamps, const QStringList &ChampsClePrimaireModifies);
    QString RequeteDelete(TQELDataSet *QELDataSet);
    QString ClauseWhereCle(TQELDataSet *QELDataSet);
    QString ClauseWhereCleModifiee(TQELDataSet *QELDataSet, const QStringList &ChampsClePrimaireModifies,
                                   const QVariant &ValeurChamps);
    // Loads the SELECT the engine has just prepared into the dataset (RemplirDataSet) with the
    // dataset's handlers, master link, index maintenance and read-only flag held back, all restored
    // whatever happens.
    void AlimenterDataSet(TQELDataSet *QELDataSet, bool CreerChampsPersistants);
    // Whether names are back-quoted and texts escaped the MySQL way (the web-service engine
    // answers for the base it serves).
    virtual bool ServeurMySQL() const;

    // Opens a transaction block; a block already open raises message 64230 (blocks never nest).
    void ActiverBlocTransactionnel();
    void DesactiverBlocTransactionnel()
    {
        FBlocTransactionnelActif = false;
        FBlocTransactionnelEchoue = false;
    }
    // Marks the open block failed (nothing outside a block).
    void EchecBlocTransactionnel()
    {
        if (FBlocTransactionnelActif)
            FBlocTransactionnelEchoue = true;
    }
    // Raises the failed block's error when a statement is given to a failed block.
    void VerifierBlocTransactionnel() const;
    // Ends a failed block: the block closes and its error is raised.
    [[noreturn]] void TerminerBlocEchoue();
    // Runs a write of the engine: inside a block, a failed block refuses it and a failure fails the
    // block (the engine undoes it with AnnulerBlocTransactionnel).
    template<typename F>
    void EcrireDansBloc(F ecriture)
    {
        if (!FBlocTransactionnelActif) {
            ecriture();
            return;
        }
        VerifierBlocTransactionnel();
        try {
            ecriture();
        } catch (...) {
            EchouerBloc();
            throw;
        }
    }
    // Undoes the open block and marks it failed; the block stays open until its end.
    void EchouerBloc();
    // MySQL engines only: opens the synchronisation block and a transaction block on the
    // synchronisation database; the other kinds do nothing.
    void ActiverBlocSynchronisation();
    void DesactiverBlocSynchronisation();

    // The rewritings of the Jet, SQLite and MySQL dialects; the MySQL one also gives same-named
    // qualified columns of a SELECT distinct result names.
    void AdapterRequeteJet(QString &Requete);
    void AdapterRequeteSQLite(QString &Requete);
    void AdapterRequeteMySQL(QString &Requete, bool Traduire);

private:
    // The dataset's key fields, or the structure's primary key of its table.
    QStringList ChampsCleRequete(TQELDataSet *QELDataSet);

    int FNbEnregLecture = 50;
    TTimeOut FTimeOut = tmCourt;
    bool FGestionCaractereEchappement = true;
    bool FBlocTransactionnelActif = false;
    bool FBlocTransactionnelEchoue = false;
    bool FBlocSynchronisationActif = false;
    bool FRequeteDejaAdaptee = false;
    int FVerrousSession = 0;
};
