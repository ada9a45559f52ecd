/*
 * Gathers the database work an application calls by plain functions: opening connections on each
 * kind of engine, building tables and queries, moving through and editing records, running
 * statements, and counting or looking up values. Statements are mostly written in the Jet dialect,
 * with names and literals passed through Nom and Texte, then carried by a TQELQuery that
 * NouvelleRequete builds; the overloads taking a TQELDataBase use that very object, those taking a
 * name let the layer resolve it. The creation functions hold the new object in a unique_ptr until
 * everything has succeeded and then release it, so the caller owns the pointer returned. Calls are
 * logged through QELLog along the way.
 */
#include "dal/QELBdd.h"

#include "base/CodePages.h"
#include "base/Conversions.h"
#include "base/QELChaine.h"
#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "dal/QELDataBase.h"
#include "dal/QELDataSet.h"
#include "dal/QELQuery.h"
#include "dal/engines/MariaDBConnexion.h"
#include "dal/engines/QELMoteurJet.h"
#include "dal/engines/QELMoteurMySQL.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "dal/engines/QELMoteurWebService.h"
#include "dal/engines/TexteSQL.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/QELValSQL.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Held by BloquerTables for its whole wait. A function-local static is built on first use, and the
// language makes that first use thread-safe.
QMutex &SectionBlocage()
{
    static QMutex section;
    return section;
}

// A mutex apart from SectionBlocage: a thread in BloquerTables may be waiting for a table while
// holding its own section, and with one shared mutex no other thread could unlock anything through
// DebloquerTables meanwhile.
QMutex &SectionDeblocage()
{
    static QMutex section;
    return section;
}

// A table or field name checked and written in the application's dialect; a name that could change
// the statement is refused.
QString Nom(const QString &nom)
{
    return TQELDAL::QuoterIdentifiant(nom.trimmed(), moJet);
}

// A text value as a literal of the application's dialect; each engine escapes it for its own.
QString Texte(const QString &valeur)
{
    return QELValSQLJet::Instance().Texte(valeur);
}

using TRequete = std::unique_ptr<TQELQuery>;

// The query comes back already open, with parameter checking on, and is freed with the TRequete. A
// failed opening throws, so callers never receive a closed query.
TRequete Ouvrir(const QString &BDD, const QString &requete)
{
    return TRequete(QELBdd::CreerRequete(BDD, requete, true, true));
}

TRequete Ouvrir(TQELDataBase *base, const QString &requete)
{
    return TRequete(QELBdd::CreerRequete(base, requete, true));
}

// An empty result gives an empty string, so a caller cannot tell a missing record from a field
// that holds no text.
QString PremiereValeur(TQELQuery &q, const QString &champ)
{
    if (q.IsEmpty())
        return {};
    q.First();
    return q.FieldByName(champ)->AsString();
}

// Empty text, which PremiereValeur gives for a missing record, becomes a zero amount instead of
// reaching the conversion.
Currency EnMonnaie(const QString &texte)
{
    return texte.isEmpty() ? Currency() : Currency::FromString(texte);
}

// As for amounts, empty text counts as 0 and is kept away from StrToInt.
int EnEntier(const QString &texte)
{
    return texte.isEmpty() ? 0 : Conversions::StrToInt(texte);
}

// The engine's own database name comes first, since that is the name the server shows in its
// process list; the DatabaseName of the connection, which may be another label, serves only when
// the engine is absent or has none.
QString NomBase(TQELDataBase *base)
{
    if (base->Moteur() && !base->Moteur()->NomBaseDeDonnees().isEmpty())
        return base->Moteur()->NomBaseDeDonnees();
    return base->DatabaseName();
}

// Opens a closed connection as a side effect and leaves it open. The comparison ignores case and
// the blanks around the requested name: " clients " matches a table listed as CLIENTS.
bool TableDansListe(TQELDataBase *base, const QString &table)
{
    if (!base->Connected())
        base->Open();
    QStringList tables;
    base->GetTableNames(tables, false);
    for (const QString &t : tables)
        if (t.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// --- TQELBddConnexion ---

TQELBddConnexion TQELBddConnexion::CreateDepuisHotePort(const QString &AHote, int APort,
                                                        const QString &AUtilisateur,
                                                        const QString &AMotDePasse)
{
    return {AHote, APort, AUtilisateur, AMotDePasse};
}

// A port written in the address wins over APortParDefaut, which is used only when the address has
// no colon.
TQELBddConnexion TQELBddConnexion::CreateDepuisAdresse(const QString &AAdresse, const QString &AUtilisateur,
                                                       const QString &AMotDePasse, int APortParDefaut)
{
    TQELBddConnexion c;
    c.SetAdresse(AAdresse, APortParDefaut);
    c.Utilisateur = AUtilisateur;
    c.MotDePasse = AMotDePasse;
    return c;
}

TQELBddConnexion TQELBddConnexion::CreateDepuisAdresse(const QString &AAdresse, int APortParDefaut)
{
    return CreateDepuisAdresse(AAdresse, {}, {}, APortParDefaut);
}

// Cuts at the first colon: "srv:3307" gives host "srv" and port 3307, while "srv" alone gives the
// default port. With "srv:abc" the result is false, but the host is already set to "srv" and the
// port to 0, so a caller that needs a valid port must test the result.
bool TQELBddConnexion::ExtraireHotePortDepuisAdresse(const QString &AAdresse, QString &AHote, int &APort,
                                                     int APortParDefaut)
{
    const qsizetype deuxPoints = AAdresse.indexOf(u':');
    if (deuxPoints < 0) {
        AHote = AAdresse;
        APort = APortParDefaut;
        return true;
    }
    AHote = AAdresse.left(deuxPoints);
    bool ok = false;
    APort = AAdresse.mid(deuxPoints + 1).toInt(&ok);
    return ok;
}

void TQELBddConnexion::AuthentifierParSocket(const QString &AAdresse, const QString &ASocket, qint64 AUid)
{
    DeclarerServeurParSocket(AAdresse, ASocket, AUid);
}

// Gives the socket path when a server has been declared for this address, and the address
// unchanged in the other cases: unreadable port, empty host or no declaration. 3306, the usual
// MySQL port, completes an address without one so that it can be compared with the declared
// servers.
QString TQELBddConnexion::AdresseDirecte(const QString &AAdresse)
{
    TMariaDBParametres p;
    if (!ExtraireHotePortDepuisAdresse(AAdresse, p.Hote, p.Port, 3306) || p.Hote.isEmpty())
        return AAdresse;
    p = AvecServeurDeclare(p);
    // A negative uid marks an address for which no server was declared.
    if (p.UidServeur < 0)
        return AAdresse;
    // The socket is checked against the declared uid before its path is handed to the caller; keep
    // this ahead of the return.
    VerifierSocketServeur(p.Socket, p.UidServeur);
    return p.Socket;
}

void TQELBddConnexion::SetAdresse(const QString &AAdresse, int APortParDefaut)
{
    ExtraireHotePortDepuisAdresse(AAdresse, Hote, Port, APortParDefaut);
}

QString TQELBddConnexion::GetAdresse() const
{
    return u"%1:%2"_s.arg(Hote).arg(Port);
}

namespace QELBdd {

// --- Connections ---

TQELDataBase *CreerConnexion(const QString &DataBase, const QString &Nom, bool Ouvrir, const QString &Mdp,
                             const QString &RepFichStruct, const QString &FichStruct,
                             const QString &Utilisateur)
{
    // Owned here until release() at the end, so that a failure while creating the engine or
    // opening the base destroys the half-built object.
    auto base = std::make_unique<TQELDataBase>();
    base->SetDatabaseName(Nom);
    base->SetRepertoireStructure(RepFichStruct);
    // Without a given name, the structure file takes the file name up to its first dot:
    // "data/compta.2024.mdb" gives "DB_compta". No extension is added here, unlike in the MariaDB
    // and web service functions.
    base->SetNomFichierStruct(
        FichStruct.isEmpty() ? u"DB_"_s + QFileInfo(DataBase).fileName().section(u'.', 0, 0) : FichStruct);
    // The engine the address names is registered here, whichever kind it is: the facade needs no
    // registration made earlier.
    const TTypeMoteurQEL type = TypeMoteurSelonChemin(DataBase);
    switch (type->Genre) {
    case moMySQL:
        EnregistrerMoteurMySQL();
        break;
    case moSQLite:
        EnregistrerMoteurSQLite();
        break;
    case moJet:
        EnregistrerMoteurJet();
        break;
    case moWebService:
        EnregistrerMoteurWebService();
        break;
    }
    // Must come after the switch, which registers the engine class that this call creates.
    base->CreerMoteur(type, DataBase, Mdp, Nom, QString(), Utilisateur);
    QELLog::Ecrire(u"CreerDataBase"_s, u"\r\n"_s + DataBase);
    if (Ouvrir) {
        base->Open();
        QELLog::Ecrire(u"CreerDataBase"_s, u"Base ouverte"_s);
    }
    return base.release();
}

// Registers the MySQL engine and then delegates; NouvelleConnexionMariaDB does no registration of
// its own.
TQELDataBase *CreerConnexionMariaDB(const QString &NomConnexion, const QString &HostConnexion,
                                    const QString &PortConnexion, const QString &UtilConnexion,
                                    const QString &MdpConnexion, const QString &RepBase,
                                    const QString &NomFicStruct, bool Connecter)
{
    EnregistrerMoteurMySQL();
    return NouvelleConnexionMariaDB(NomConnexion, HostConnexion, PortConnexion, UtilConnexion, MdpConnexion,
                                    RepBase, NomFicStruct, Connecter);
}

// Expects the MySQL engine to be registered already. The default structure file for a connection
// named "compta" is "DB_compta.STRUCT".
TQELDataBase *NouvelleConnexionMariaDB(const QString &NomConnexion, const QString &HostConnexion,
                                       const QString &PortConnexion, const QString &UtilConnexion,
                                       const QString &MdpConnexion, const QString &RepBase,
                                       const QString &NomFicStruct, bool Connecter)
{
    auto base = std::make_unique<TQELDataBase>();
    base->SetRepertoireStructure(RepBase);
    base->CreerMoteur(ClasseMoteur(moMySQL));
    // The host, port and account setters belong to the MySQL engine class, hence the cast. A
    // missing engine or one of another class is refused with an exception, and the base is freed
    // on the way out.
    auto *moteur = dynamic_cast<TQELMoteurMySQL *>(base->Moteur());
    if (!moteur)
        throw TQELDALException(QELDALMsg::Formater(64202, {NomConnexion}));
    moteur->SetNomBaseDeDonnees(NomConnexion);
    moteur->SetHost(HostConnexion);
    moteur->SetPort(QELChaine::ConvertirEnEntier(PortConnexion, false));
    moteur->SetNomUtilisateur(UtilConnexion);
    moteur->SetMotDePasse(MdpConnexion);
    base->SetNomFichierStruct(NomFicStruct.isEmpty() ? u"DB_%1.STRUCT"_s.arg(NomConnexion) : NomFicStruct);
    // Last step, because connecting uses the host, account and database name set above. With
    // Connecter false the object is returned configured but closed.
    base->SetConnected(Connecter);
    return base.release();
}

TQELDataBase *CreerConnexionWebService(const QString &UrlConnexion, const QString &NomConnexion,
                                       const QString &RepBase, const QString &NomFicStruct, bool Connecter)
{
    EnregistrerMoteurWebService();
    auto base = std::make_unique<TQELDataBase>();
    base->SetRepertoireStructure(RepBase);
    base->CreerMoteur(ClasseMoteur(moWebService), UrlConnexion, QString(), NomConnexion);
    // The long timeout is set before SetConnected, so that it already holds for the first exchange
    // with the service.
    base->Moteur()->SetTimeOut(tmLong);
    base->SetNomFichierStruct(NomFicStruct.isEmpty() ? u"DB_%1.STRUCT"_s.arg(NomConnexion) : NomFicStruct);
    base->SetConnected(Connecter);
    return base.release();
}

// A dataset is closed before it changes database and is not reopened afterwards: the caller must
// open again those it needs.
void AssignerDataBase(TQELDataBase *Base, const QList<TQELDataSet *> &Datasets)
{
    QELLog::Ecrire(u"AssignerDataBase (QEL)"_s, QString::number(Datasets.size()));
    for (TQELDataSet *ds : Datasets) {
        if (ds->Active())
            ds->Close();
        ds->SetDataBase(Base);
    }
}

// Drops the connection and makes it again on the same object, so pointers to the base stay valid.
// A failure to reconnect reaches the caller with the base disconnected.
void RafraichirDataBase(TQELDataBase *DataBase)
{
    QELLog::Ecrire(u"RafraichirDataBase"_s, DataBase->DatabaseName());
    DataBase->SetConnected(false);
    DataBase->SetConnected(true);
}

// Uses two connections: the first sends CREATE DATABASE, the second runs the script in the new
// database, so it must be set up to point there. The name is put in lower case, "Compta" becoming
// "compta". A failed creation throws before the script is read; errors of single script statements
// are returned as text, and an empty result means none was reported.
QString CreerBase(TQELDataBase *MySQLDataBasePourCreation, TQELDataBase *MySQLDataBaseDestination,
                  const QString &Base, const QString &FichierSQL)
{
    ExecuterSQL(MySQLDataBasePourCreation, u"CREATE DATABASE %1 CHARACTER SET utf8mb4;"_s.arg(
                                               TQELDAL::QuoterIdentifiant(Base.toLower(), moMySQL)));
    QString erreurs;
    if (!FichierSQL.isEmpty())
        ExecuterRequeteFichier(MySQLDataBaseDestination, FichierSQL, erreurs);
    return erreurs;
}

void LibererMoteur(QVariant &Moteur)
{
    Moteur.clear();
    // Blocks the calling thread for two full seconds after the reference is dropped, so this
    // should not be called where a pause would be felt.
    QThread::msleep(2000);
}

// --- Datasets ---

namespace {

// Common body of the CreerTable overloads. A null base means that the database is found through
// the name BDD, and a null champs means that no persistent field is created.
TQELTable *NouvelleTable(TQELDataBase *base, const QString &BDD, const QString &Table, const QString &Index,
                         const QStringList *champs, bool Ouvrir, TQELModeChargement MChargement,
                         bool VolImportant)
{
    const QString detail = (base ? base->DatabaseName() : BDD) + u"|"_s + Table + u"|"_s + Index;
    QELLog::Ecrire(u"CreerTable (Début)"_s, detail);
    auto table = std::make_unique<TQELTable>();
    if (base)
        table->SetDataBase(base);
    else
        table->SetDatabaseName(BDD);
    table->SetTableName(Table);
    table->SetIndexName(Index);
    table->SetModeChargement(MChargement);
    table->SetVolumeImportant(VolImportant);
    if (champs) {
        // Persistent fields are built by the database object, so it must be resolved by now; a
        // name that leads to no base is refused. This has to happen before Open, so that the
        // dataset opens with the chosen fields.
        TQELDataBase *b = table->DataBase();
        if (!b)
            throw TQELDALException(QELDALMsg::Texte(64233));
        b->CreerChampsPersistantsTable(table.get(), std::vector<QString>(champs->begin(), champs->end()));
    }
    if (Ouvrir)
        table->Open();
    QELLog::Ecrire(u"CreerTable (Fin)"_s, detail);
    return table.release();
}

} // namespace

TQELTable *CreerTable(TQELDataBase *QELDataBase, const QString &Table, const QString &Index, bool Ouvrir,
                      TQELModeChargement MChargement, bool VolImportant)
{
    return NouvelleTable(QELDataBase, QString(), Table, Index, nullptr, Ouvrir, MChargement, VolImportant);
}

TQELTable *CreerTable(const QString &BDD, const QString &Table, const QString &Index, bool Ouvrir,
                      TQELModeChargement MChargement, bool VolImportant)
{
    return NouvelleTable(nullptr, BDD, Table, Index, nullptr, Ouvrir, MChargement, VolImportant);
}

// Only this overload limits the table to a list of fields. The list is passed by address and read
// during the call, not kept by NouvelleTable.
TQELTable *CreerTable(const QString &BDD, const QString &Table, const QString &Index,
                      const QStringList &Champs, bool Ouvrir, TQELModeChargement MChargement,
                      bool VolImportant)
{
    return NouvelleTable(nullptr, BDD, Table, Index, &Champs, Ouvrir, MChargement, VolImportant);
}

namespace {

// A query on the database object given, or on the database found by name when none is given.
std::unique_ptr<TQELQuery> NouvelleRequete(TQELDataBase *Base, const QString &BDD, const QString &Requete,
                                           bool PCheck, bool VolImportant, bool ForcerSynchrone,
                                           bool ForcerEnvoiRequete)
{
    auto query = std::make_unique<TQELQuery>();
    // Set ahead of SetQ, so that the choice about parameters is already in force when the
    // statement text arrives.
    query->SetParamCheck(PCheck);
    // A database object given is the one used: never another one of the same name (another
    // thread's, for one).
    if (Base)
        query->SetDataBase(Base);
    else
        query->SetDatabaseName(BDD);

    // Jet escapes its wildcards as [#], [?], [*]; they are plain characters in written values.
    QString texte = Requete;
    // Leading blanks are trimmed for the test, otherwise a statement starting with a line break
    // would not be recognised by its first six letters.
    const QString debut = TexteSQL::RognerGauche(Requete);
    const QString ordre = debut.left(6).toUpper();
    // Other statements keep their brackets: in a SELECT, [#] stands in a LIKE pattern where it
    // must go on meaning the plain character.
    if ((texte.contains(u"[#]"_s) || texte.contains(u"[?]"_s) || texte.contains(u"[*]"_s)) &&
        (ordre == u"INSERT"_s || ordre == u"UPDATE"_s)) {
        const auto remplacer = [](QString t) {
            return t.replace(u"[#]"_s, u"#"_s).replace(u"[?]"_s, u"?"_s).replace(u"[*]"_s, u"*"_s);
        };
        // From here on the trimmed text is used, so that the position of WHERE is computed on the
        // same string that is cut.
        texte = debut;
        if (ordre == u"INSERT"_s) {
            texte = remplacer(texte);
        } else {
            // Only the assignments before WHERE hold written values; the condition may hold
            // patterns and is kept. "UPDATE T SET A='5[#]' WHERE B LIKE '[#]*'" becomes "UPDATE T
            // SET A='5#' WHERE B LIKE '[#]*'". With a second WHERE, in a subquery or inside a
            // value, the limit cannot be told and nothing is replaced.
            const QString majuscules = texte.toUpper();
            const qsizetype where = majuscules.indexOf(u"WHERE"_s);
            if (where < 0)
                texte = remplacer(texte);
            else if (majuscules.indexOf(u"WHERE"_s, where + 1) < 0)
                texte = remplacer(texte.left(where)) + texte.mid(where);
        }
    }
    query->SetQ({texte});
    query->SetVolumeImportant(VolImportant);
    query->SetSynchrone(ForcerSynchrone);
    query->SetForcerEnvoi(ForcerEnvoiRequete);
    return query;
}

} // namespace

// Looks the database up by name. When opening fails, the statement and the message are both
// logged, the exception goes on to the caller and the query is freed; with Ouvrir false the query
// is returned ready but not sent.
TQELQuery *CreerRequete(const QString &BDD, const QString &Requete, bool Ouvrir, bool PCheck,
                        bool VolImportant, bool ForcerSynchrone, bool ForcerEnvoiRequete)
{
    QELLog::Ecrire(u"CreerRequete (Début)"_s,
                   BDD + u"|Ouvrir="_s + (Ouvrir ? u"OUI"_s : u"NON"_s) + u"|"_s + Requete);
    std::unique_ptr<TQELQuery> query =
        NouvelleRequete(nullptr, BDD, Requete, PCheck, VolImportant, ForcerSynchrone, ForcerEnvoiRequete);
    if (Ouvrir) {
        try {
            query->Open();
        } catch (const std::exception &e) {
            QELLog::Signaler(BDD + u" "_s + Requete);
            // The layer's Exception carries its message as a QString; other standard exceptions
            // give bytes, read here as UTF-8.
            const auto *ex = dynamic_cast<const Exception *>(&e);
            QELLog::Signaler(ex ? ex->Message() : QString::fromUtf8(e.what()));
            throw;
        }
    }
    QELLog::Ecrire(u"CreerRequete (Fin)"_s, BDD + u"|"_s + Requete);
    return query.release();
}

// Runs on the object given, with parameter checking on and the other options off. An opening
// failure is not logged here, only passed on.
TQELQuery *CreerRequete(TQELDataBase *Base, const QString &Requete, bool Ouvrir)
{
    QELLog::Ecrire(u"CreerRequete (Début)"_s, Base->DatabaseName() + u"|"_s + Requete);
    std::unique_ptr<TQELQuery> query = NouvelleRequete(Base, QString(), Requete, true, false, false, false);
    if (Ouvrir) {
        query->Open();
        QELLog::Ecrire(u"CreerRequete (QEL)"_s, Base->DatabaseName() + u"|"_s + Requete);
    }
    return query.release();
}

// Brings each table up to date by the lightest means that works: Open when closed, close and
// reopen when empty, Refresh otherwise, with a reopening if Refresh throws.
void RafraichirTables(const QList<TQELDataSet *> &Tables)
{
    QELLog::Ecrire(u"RafraichirTables"_s, QString::number(Tables.size()));
    for (TQELDataSet *table : Tables) {
        // The cached index table goes first; otherwise the reading that follows, or a later count
        // by name, could still use the old records.
        if (TQELDataBase *base = table->DataBase())
            base->SupprimerTableIndexEnCache(table->NomTable());
        if (!table->Active()) {
            table->Open();
        } else if (table->IsEmpty()) {
            table->Close();
            table->Open();
        } else {
            try {
                table->Refresh();
            } catch (const std::exception &) {
                table->Close();
                table->Open();
            }
        }
    }
}

void RafraichirDataSets(const QList<TDataSet *> &Datasets)
{
    QELLog::Ecrire(u"RafraichirDataSets (QEL)"_s, QString::number(Datasets.size()));
    for (TDataSet *ds : Datasets) {
        if (ds->Active())
            ds->Refresh();
        else
            ds->Open();
    }
}

// Reopens the query and tries to return to the record that was current, found by its value in
// Champ. With Champ empty, a closed or empty query, or an empty value, it goes to the first
// record.
void RafraichirRequete(TQELQuery *Query, const QString &Champ)
{
    QELLog::Ecrire(u"RafraichirRequete"_s, u"%1 %2"_s.arg(Query->Name(), Query->SQL().join(u"\r\n"_s)));
    // Each DisableControls needs its EnableControls, hence the catch that restores the controls
    // before rethrowing: a failed reopening would otherwise leave the screen frozen.
    Query->DisableControls();
    try {
        QString valeur;
        // Read before Close, since the current record is lost with it.
        if (!Champ.isEmpty() && Query->Active() && !Query->IsEmpty())
            valeur = Query->FieldByName(Champ)->AsString();
        Query->Close();
        Query->Open();
        if (!valeur.isEmpty())
            Query->Locate(Champ, valeur, TLocateOptions{loPartialKey});
        else
            Query->First();
    } catch (...) {
        Query->EnableControls();
        throw;
    }
    Query->EnableControls();
}

// Locks all the tables or none. Callers pass one at a time through the mutex, so two threads
// asking for overlapping lists cannot each hold half of them and wait for the other.
void BloquerTables(const QList<TDataSet *> &Tables, int DelaiMs)
{
    QMutexLocker section(&SectionBlocage());
    QList<TDataSet *> bloquees;
    for (TDataSet *table : Tables) {
        // The delay starts afresh for each table: three tables with 2000 ms can wait nearly six
        // seconds. With 0, a table that is not ready fails at once; with a negative value,
        // QDeadlineTimer never expires.
        const QDeadlineTimer limite(DelaiMs);
        while (!(table->Active() && table->State() == dsBrowse)) {
            if (limite.hasExpired()) {
                // Gives back the tables this call had already locked, since the caller receives an
                // exception and will not know which ones to unlock.
                for (TDataSet *t : bloquees)
                    t->Unlock();
                throw TQELDALException(u"La table \"%1\" n'est pas disponible : elle est restée fermée ou en "
                                       u"cours de modification "
                                       "plus de %2 ms !"_s.arg(table->Name())
                                           .arg(DelaiMs));
            }
            QThread::msleep(25);
        }
        table->Lock();
        bloquees.append(table);
    }
}

// Counterpart of BloquerTables, to be called with the same list once the work is done. It does not
// check that the tables are locked.
void DebloquerTables(const QList<TDataSet *> &Tables)
{
    QMutexLocker section(&SectionDeblocage());
    for (TDataSet *table : Tables)
        table->Unlock();
}

// --- Records ---

void AjouterEnreg(TQELDataSet *Table, int NbEnregTables)
{
    // NbEnregTables lets the caller spare a count: 0 says that the table is known to be empty, -1
    // asks for the count to be made here, any other value means that there are records. Insert is
    // chosen only for an empty table that is filtered or tied to a master; everything else
    // appends.
    QELLog::Ecrire(u"AjouterEnreg"_s, Table->NomTable(true));
    if ((Table->Filtered() || Table->MasterSource()) &&
        (NbEnregTables == 0 || (NbEnregTables == -1 && EstTableVide(Table))))
        Table->Insert();
    else
        Table->Append();
}

// Does nothing when the record is already being edited or inserted, so it can be called before
// each change.
void EditerEnreg(TQELTable *Table)
{
    QELLog::Ecrire(u"EditerEnreg (Table)"_s, Table->NomTable(true));
    if (Table->State() != dsEdit && Table->State() != dsInsert)
        Table->Edit();
}

void EditerEnreg(TDataSet *DataSet)
{
    QELLog::Ecrire(u"EditerEnreg (DataSet)"_s, DataSet->Name());
    if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
        DataSet->Edit();
}

// Tries up to NbEssais times, pausing between attempts but not after the last: 3 attempts with a
// delay of 200 pause 400 ms at most. When all fail, no exception leaves the function, so the
// caller must look at State to know whether editing began.
void EditerEnreg(TDataSet *DataSet, int NbEssais, int Delai)
{
    QELLog::Ecrire(u"EditerEnreg (DataSet + Essais)"_s, DataSet->Name());
    if (NbEssais <= 0 || DataSet->State() == dsEdit || DataSet->State() == dsInsert)
        return;
    for (int essai = 1; essai <= NbEssais; ++essai) {
        try {
            DataSet->Edit();
            return;
        } catch (const std::exception &) {
            if (essai < NbEssais)
                QThread::msleep(ulong(qMax(0, Delai)));
        }
    }
}

// Outside editing or insertion there is nothing to post and the call returns. A refused Post is
// logged with the table's name and rethrown, leaving the decision to the caller.
void ValiderEnreg(TQELDataSet *Table)
{
    const QString nom = Table->NomTable(true);
    QELLog::Ecrire(u"ValiderEnreg"_s, nom);
    if (Table->State() != dsEdit && Table->State() != dsInsert)
        return;
    try {
        Table->Post();
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        QELLog::Signaler(u"ValiderEnreg | "_s + nom);
        QELLog::Signaler(ex ? ex->Message() : QString::fromUtf8(e.what()));
        throw;
    }
}

// A record still being inserted is not in the table yet, so it is abandoned with Cancel; Delete is
// for existing records.
void SupprimerEnreg(TDataSet *Table)
{
    QELLog::Ecrire(u"SupprimerEnreg"_s, Table->Name());
    if (Table->State() == dsInsert)
        Table->Cancel();
    else
        Table->Delete();
}

void AllerDernierEnreg(TDataSet *Table)
{
    QELLog::Ecrire(u"AllerDernierEnreg"_s, Table->Name());
    if (!Table->IsEmpty())
        Table->Last();
}

// Reaches the end by stepping through each remaining record, where AllerDernierEnreg jumps with
// Last. It starts from the current position and stops once Eof is true; the controls are off
// meanwhile so that they do not follow each step.
void ForcerDernierEnreg(TDataSet *Table)
{
    QELLog::Ecrire(u"ForcerDernierEnreg"_s, Table->Name());
    Table->DisableControls();
    try {
        while (!Table->Eof())
            Table->Next();
    } catch (...) {
        Table->EnableControls();
        throw;
    }
    Table->EnableControls();
}

// Closed first, so that EstTableVide counts through the database instead of the open dataset's
// RecordCount. The table is open on return even if it was closed before; if emptying fails, it
// stays closed.
void ViderTable(TQELDataSet *Table)
{
    Table->Close();
    if (!EstTableVide(Table))
        Table->EmptyTable();
    Table->Open();
}

bool EstTableVide(TQELDataSet *Table)
{
    QELLog::Ecrire(u"EstTableVide"_s, Table->NomTable(true));
    return CompterNbEnregTable(Table) == 0;
}

// --- Statements ---

void ExecuterSQL(TQELDataBase *Base, const QString &Requete)
{
    // Goes straight to the engine without a TQELQuery, so the Jet wildcard rewriting of
    // NouvelleRequete does not apply here. The engine must exist already; its absence is reported
    // by an exception.
    QELLog::Ecrire(u"ExecuterSQL (QEL)"_s, Base->DatabaseName() + u"|"_s + Requete);
    if (!Base->Moteur())
        throw TQELDALException(QELDALMsg::Formater(64202, {Base->DatabaseName()}));
    Base->Moteur()->EnvoyerRequete(Requete);
}

// The query is created unopened, since ExecSQL is what runs it, and with parameter checking off so
// that a colon inside a value is not taken for a parameter.
void ExecuterSQL(const QString &BDD, const QString &Requete, bool ForcerSynchrone)
{
    TRequete query(CreerRequete(BDD, Requete, false, false, false, ForcerSynchrone, false));
    QELLog::Ecrire(u"Executer"_s, BDD + u"|"_s + Requete);
    query->ExecSQL();
}

void Executer(const QString &BDD, const QString &Requete, bool ForcerSynchrone)
{
    ExecuterSQL(BDD, Requete, ForcerSynchrone);
}

// Only the first word, up to the first space, is tested, without regard to case: " insert into T"
// passes, "UPDATE T" throws before anything is sent.
int ExecuterSQLInsert(const QString &BDD, const QString &Requete, bool RenvoyerAutoInc)
{
    QELLog::Ecrire(u"ExecuterSQLInsert"_s, BDD + u"|"_s + Requete);
    const QString premier = Requete.trimmed().toUpper().section(u' ', 0, 0);
    if (premier != u"INSERT"_s)
        throw Exception(u"ExecuterSQLInsert: Requête ne correspond pas à une requête d'insertion !"_s);
    TRequete query(CreerRequete(BDD, Requete, false, true));
    return query->ExecSQLInsert(RenvoyerAutoInc);
}

// Runs a script statement by statement. A missing file is reported in Erreurs, while one that
// exists but cannot be opened throws. A statement refused by the engine adds its message to
// Erreurs and the run goes on, so an empty Erreurs is the sign of success.
void ExecuterRequeteFichier(TQELDataBase *Base, const QString &Fichier, QString &Erreurs)
{
    if (!Base)
        throw Exception(u"\"QELDataBase\" non renseignée !"_s);
    Erreurs.clear();
    QFile fichier(Fichier);
    if (!fichier.exists()) {
        Erreurs = u"Fichier \"%1\" non trouvé !"_s.arg(Fichier);
        return;
    }
    if (!Base->Connected())
        Base->Open();
    if (!fichier.open(QIODevice::ReadOnly))
        throw EFOpenError(
            u"Impossible d'ouvrir le fichier \"%1\" : %2"_s.arg(Fichier, fichier.errorString()));
    const QByteArray octets = fichier.readAll();
    // Scripts are UTF-8; older ones were written in the ANSI code page.
    auto decodeur = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is turned into a QString, so this assignment must
    // come before hasError() is asked.
    QString texte = decodeur(octets);
    if (decodeur.hasError())
        texte = CodePage::FromAnsi(octets);

    QString enCours;
    for (QString ligne : texte.split(u'\n')) {
        ligne = ligne.trimmed();
        if (ligne.isEmpty() || ligne.startsWith(u"--"_s))
            continue;
        // Lines are joined by a space until one ends with ";": "INSERT INTO T", then "VALUES (1);"
        // are sent as "INSERT INTO T VALUES (1);". Blank lines and lines starting with "--" are
        // skipped even inside a statement. Scripts must therefore close each statement with ";" at
        // the end of a line, with no comment after it.
        enCours = enCours.isEmpty() ? ligne : enCours + u" "_s + ligne;
        if (!enCours.endsWith(u';'))
            continue;
        try {
            Base->Moteur()->EnvoyerRequete(enCours);
        } catch (const Exception &e) {
            // Reported and dropped: the next statement is sent on its own.
            if (!Erreurs.isEmpty())
                Erreurs += u"\r\n"_s;
            Erreurs += e.Message();
        }
        // Also done after a failure, otherwise the refused text would be glued to the next
        // statement.
        enCours.clear();
    }
}

QString ExtraireOrdre(const QString &Requete)
{
    return TexteSQL::Ordre(Requete);
}

// Refuses by exception a name that does not start with "TMP_", in capitals, so that a permanent
// table is not dropped by mistake. A DROP that fails, for instance because the table does not
// exist, only gives false.
bool DetruireTableTemp(const QString &NomBDD, const QString &NomTable)
{
    QELLog::Ecrire(u"DetruireTableTemp"_s, NomBDD + u"|"_s + NomTable);
    if (NomTable.left(4) != u"TMP_"_s)
        throw EDetruireTableTemp(u"Nom de table temporaire incorrect \"%1\" ! "_s.arg(NomTable));
    try {
        Executer(NomBDD, u"DROP TABLE "_s + Nom(NomTable));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Here a table that does not exist is no error, thanks to IF EXISTS; other failures reach the
// caller as exceptions. The "TMP_" prefix is not required.
void DetruireTableTemp(TQELDataBase *Base, const QString &NomTable)
{
    QELLog::Ecrire(u"DetruireTableTemp (QEL)"_s, NomTable);
    ExecuterSQL(Base, u"DROP TABLE IF EXISTS "_s + Nom(NomTable));
}

// Writes the date as an SQL expression and drops the time. Month and day are not padded: 5 March
// 2024 gives DATE('2024-3-5').
QString TDateTimeToStr(TDateTime D)
{
    int a = 0, m = 0, j = 0;
    DateSerial::DecodeDate(D, a, m, j);
    return u"DATE('%1-%2-%3')"_s.arg(a).arg(m).arg(j);
}

// --- Counting ---

int CompterNbEnregTable(const QString &BDD, const QString &Table)
{
    // A cached index table with records answers without a query. A count of 0 may mean an unknown
    // base, no cache or an empty cache, so in that case the database is asked.
    QELLog::Ecrire(u"CompterNbEnregTable"_s, BDD + u"|"_s + Table);
    int n = 0;
    if (TQELDataBase *base = TQELDataBase::ObtenirDataBaseParNom(BDD))
        if (TDataSet *cache = base->TableIndexEnCache(Table))
            n = cache->RecordCount();
    if (n > 0)
        return n;
    TRequete q = Ouvrir(BDD, u"SELECT COUNT(*) AS NB_ENREG FROM "_s + Nom(Table));
    return q->FieldByName(u"NB_ENREG"_s)->AsInteger();
}

// Always asks the database, without looking at the cached index table as the overload by name
// does.
int CompterNbEnregTable(TQELDataBase *Base, const QString &Table)
{
    QELLog::Ecrire(u"CompterNbEnregTable (QEL)"_s, Base->DatabaseName() + u"|"_s + Table);
    TRequete q = Ouvrir(Base, u"SELECT COUNT(*) AS NB_ENREG FROM "_s + Nom(Table));
    return q->FieldByName(u"NB_ENREG"_s)->AsInteger();
}

// An open dataset answers with its own RecordCount. A closed one is counted through its database
// object when it has no database name, and by name otherwise, which may use the cache.
int CompterNbEnregTable(TQELDataSet *Table)
{
    int n = 0;
    if (Table->Active())
        n = Table->RecordCount();
    else if (Table->DataBase() && Table->DatabaseName().isEmpty())
        n = CompterNbEnregTable(Table->DataBase(), Table->NomTable());
    else
        n = CompterNbEnregTable(Table->DatabaseName(), Table->NomTable());
    QELLog::Ecrire(u"CompterNbEnregTable (%1)"_s.arg(Table->NomTable(true)), u"RecordCount=%1"_s.arg(n));
    return n;
}

int CompterNbEnregRequete(const QString &BDD, const QString &Requete)
{
    // The temporary query lives until the end of the full expression, so it is still open when
    // RecordCount is read and is freed just after.
    return Ouvrir(BDD, Requete)->RecordCount();
}

int CompterNbEnregRequete(TQELDataBase *Base, const QString &Requete)
{
    return Ouvrir(Base, Requete)->RecordCount();
}

// Counts the connections working on this database, leaving out the sleeping ones. The connection
// that runs the query is itself active and so is part of the count.
int CompterNbUtilisateurConnecteDossierWeb(TQELDataBase *Base)
{
    const QString nom = NomBase(Base);
    // Looks first whether the server offers the PROCESSLIST view; without it, the rows of SHOW
    // PROCESSLIST are filtered below by the same two conditions.
    TRequete vue = Ouvrir(
        Base, u"SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME = \"PROCESSLIST\""_s);
    if (vue->FieldByName(u"NB"_s)->AsInteger() > 0) {
        TRequete q = Ouvrir(Base, u"SELECT COUNT(*) AS NB FROM INFORMATION_SCHEMA.PROCESSLIST WHERE DB = %1 "
                                  "AND COMMAND <> \"Sleep\""_s.arg(Texte(nom)));
        return q->FieldByName(u"NB"_s)->AsInteger();
    }
    TRequete q = Ouvrir(Base, u"SHOW PROCESSLIST"_s);
    int n = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(u"db"_s)->AsString() == nom &&
            q->FieldByName(u"command"_s)->AsString().toUpper() != u"SLEEP"_s)
            ++n;
    return n;
}

bool UtilisateurEstConnecteWeb(TQELDataBase *Base)
{
    // More than 1, because the connection asking the question counts for one.
    return CompterNbUtilisateurConnecteDossierWeb(Base) > 1;
}

// --- Existence tests ---

bool ExisteTable(const QString &Base, const QString &Table)
{
    QELLog::Ecrire(u"ExisteTable"_s, Base + u" "_s + Table);
    // A name that matches no database throws instead of answering false, so false does mean that
    // the table is not in the list.
    TQELDataBase *base = TQELDataBase::ObtenirDataBaseParNom(Base);
    if (!base)
        throw TQELDALException(QELDALMsg::Texte(64233));
    return TableDansListe(base, Table);
}

bool ExisteTable(TQELDataBase *Base, const QString &Table)
{
    QELLog::Ecrire(u"ExisteTable (QEL)"_s, Base->DatabaseName() + u" "_s + Table);
    return TableDansListe(Base, Table);
}

bool ExisteChamp(TQELDataBase *Base, const QString &Table, const QString &Champ)
{
    QELLog::Ecrire(u"ExisteChamp (QEL)"_s, Base->DatabaseName() + u" "_s + Table + u" "_s + Champ);
    // With Champ "A_B", the pattern also brings back a column "AXB"; the loop then compares the
    // first result column, the column's name, and keeps only "A_B".
    TRequete q = Ouvrir(Base, u"SHOW COLUMNS FROM %1 LIKE %2"_s.arg(Nom(Table), Texte(Champ)));
    // LIKE treats "_" as a wildcard: only the column of exactly that name counts.
    int n = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (q->Fields(0)->AsString().compare(Champ, Qt::CaseInsensitive) == 0)
            ++n;
    return n == 1;
}

bool ExisteIndex(TQELDataBase *Base, const QString &Table, const QString &Index)
{
    QELLog::Ecrire(u"ExisteIndex (QEL)"_s, Base->DatabaseName() + u" "_s + Table + u" "_s + Index);
    return Ouvrir(Base, u"show index from %1 where Key_Name = %2"_s.arg(Nom(Table), Texte(Index)))
               ->RecordCount() == 1;
}

// ClauseWhere is placed as it stands after the table name, so it must contain the word WHERE
// itself; left empty, the function tells whether the table has any record. TOP 1 stops at the
// first match, since only its existence matters.
bool ExisteClause(const QString &Base, const QString &Table, const QString &ClauseWhere)
{
    return !Ouvrir(Base, u"SELECT TOP 1 TRUE FROM %1 %2"_s.arg(Nom(Table), ClauseWhere))->IsEmpty();
}

bool ExisteClause(TQELDataBase *Base, const QString &Table, const QString &ClauseWhere)
{
    return !Ouvrir(Base, u"SELECT TOP 1 TRUE FROM %1 %2"_s.arg(Nom(Table), ClauseWhere))->IsEmpty();
}

bool ExisteValeur(TQELDataBase *Base, const QString &Table, const QString &Champ, const QString &Valeur)
{
    return !Ouvrir(Base,
                   u"SELECT TOP 1 TRUE FROM %1 WHERE (%2 = %3)"_s.arg(Nom(Table), Nom(Champ), Texte(Valeur)))
                ->IsEmpty();
}

bool ExisteValeur(const QString &Base, const QString &Table, const QString &Champ, const QString &Valeur)
{
    return !Ouvrir(Base, u"SELECT TOP 1 'TRUE' FROM %1 WHERE (%2 = %3)"_s.arg(Nom(Table), Nom(Champ),
                                                                              Texte(Valeur)))
                ->IsEmpty();
}

// The number is written bare, without quotes, for a numeric field; the text overloads pass their
// value through Texte.
bool ExisteValeur(TQELDataBase *Base, const QString &Table, const QString &Champ, int Valeur)
{
    return !Ouvrir(Base,
                   u"SELECT TOP 1 TRUE FROM %1 WHERE (%2 = %3)"_s.arg(Nom(Table), Nom(Champ)).arg(Valeur))
                ->IsEmpty();
}

bool ExisteValeur(const QString &Base, const QString &Table, const QString &Champ, int Valeur)
{
    return !Ouvrir(Base,
                   u"SELECT TOP 1 TRUE FROM %1 WHERE (%2 = %3)"_s.arg(Nom(Table), Nom(Champ)).arg(Valeur))
                ->IsEmpty();
}

// --- One value by key ---

namespace {

// Builds the lookup shared by the RecupererValeurChampStr overloads. Litteral goes in unchanged,
// so callers must give it already in SQL form: Texte(...) for a text key, plain digits for a
// number.
QString SelectValeur(const QString &Table, const QString &Cle, const QString &Litteral, const QString &Champ)
{
    return u"SELECT %1 FROM %2 WHERE (%3 = %4)"_s.arg(Nom(Champ), Nom(Table), Nom(Cle), Litteral);
}

} // namespace

// The value of Champ in the first record whose key matches, as text. If several match, no order is
// asked for, so Cle should identify a single record.
QString RecupererValeurChampStr(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ)
{
    TRequete q = Ouvrir(Base, SelectValeur(Table, Cle, Texte(ValeurCle), Champ));
    return PremiereValeur(*q, Champ);
}

QString RecupererValeurChampStr(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ)
{
    TRequete q = Ouvrir(Base, SelectValeur(Table, Cle, QString::number(ValeurCle), Champ));
    return PremiereValeur(*q, Champ);
}

QString RecupererValeurChampStr(const QString &Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ)
{
    TRequete q = Ouvrir(Base, SelectValeur(Table, Cle, Texte(ValeurCle), Champ));
    return PremiereValeur(*q, Champ);
}

QString RecupererValeurChampStr(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ)
{
    TRequete q = Ouvrir(Base, SelectValeur(Table, Cle, QString::number(ValeurCle), Champ));
    return PremiereValeur(*q, Champ);
}

// The amount is read as text first, then converted; no matching record gives a zero amount, just
// like an empty field.
Currency RecupererValeurChampCurr(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                  const QString &ValeurCle, const QString &Champ)
{
    return EnMonnaie(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

Currency RecupererValeurChampCurr(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                  const QString &Champ)
{
    return EnMonnaie(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

Currency RecupererValeurChampCurr(const QString &Base, const QString &Table, const QString &Cle,
                                  const QString &ValeurCle, const QString &Champ)
{
    return EnMonnaie(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

Currency RecupererValeurChampCurr(const QString &Base, const QString &Table, const QString &Cle,
                                  int ValeurCle, const QString &Champ)
{
    return EnMonnaie(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

// The integer form of the same lookup: a missing record and an empty field both give 0, so use
// ExisteValeur where the difference matters.
int RecupererValeurChampInteger(TQELDataBase *Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ)
{
    return EnEntier(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

int RecupererValeurChampInteger(TQELDataBase *Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ)
{
    return EnEntier(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

int RecupererValeurChampInteger(const QString &Base, const QString &Table, const QString &Cle,
                                const QString &ValeurCle, const QString &Champ)
{
    return EnEntier(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

int RecupererValeurChampInteger(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                                const QString &Champ)
{
    return EnEntier(RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ));
}

// The field's text is put in capitals and compared with the layer's French word for true. A
// missing record gives empty text, which is compared in the same way.
bool ValeurEstChampBoolean(const QString &Base, const QString &Table, const QString &Cle,
                           const QString &ValeurCle, const QString &Champ)
{
    return RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ).toUpper() ==
           QELValSQL::BooleenFrancais(true);
}

bool ValeurEstChampBoolean(const QString &Base, const QString &Table, const QString &Cle, int ValeurCle,
                           const QString &Champ)
{
    return RecupererValeurChampStr(Base, Table, Cle, ValeurCle, Champ).toUpper() ==
           QELValSQL::BooleenFrancais(true);
}

} // namespace QELBdd
