/*
 * Keeps a database connection together with the engine that runs its statements, the structure
 * file that describes its tables and the datasets opened on it. Each object enters a registry
 * shared by all threads when it is built and leaves it when destroyed, which allows a search by
 * name. An engine must be attached before opening; opening loads the structure, then connects the
 * engine, and closing lets go of both along with the linked datasets. Transaction and
 * synchronisation blocks are passed on to the engine. Two separate locks guard the registry and
 * the list of datasets.
 */
#include "dal/QELDataBase.h"

#include "dal/IntegritesBase.h"
#include "dal/QELBdd.h"

#include "base/QELLog.h"
#include "dal/QELDALException.h"
#include "dal/QELDALMsg.h"
#include "platform/dataset/DataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// `Verrou` protects both containers, and also the name of each registered database, which searches
// read from other threads.
struct TRegistreBases
{
    QMutex Verrou;
    QList<TQELDataBase *> Bases;
    // The thread that created each database: a name is looked up among the caller's own first.
    QHash<const TQELDataBase *, QThread *> Threads;
};

TRegistreBases &Registre()
{
    // Built at the first call, so a database created during the program's start still finds it
    // ready; the language makes this first construction happen once even with several threads.
    static TRegistreBases registre;
    return registre;
}

// Inserts at the sorted place and ignores a value already there. The list must already be sorted.
// Adding "B" to "A", "C" puts it at index 1; adding "C" again changes nothing. The comparison is
// case-sensitive.
void InsererTrie(QStringList &liste, const QString &valeur)
{
    const auto it = std::lower_bound(liste.begin(), liste.end(), valeur);
    if (it == liste.end() || *it != valeur)
        liste.insert(it, valeur);
}

QStringList CopieTriee(const QStringList &liste)
{
    QStringList copie;
    for (const QString &ligne : liste)
        InsererTrie(copie, ligne);
    return copie;
}

// The name of a file without its folder and last extension.
QString NomSansExtension(const QString &chemin)
{
    return QFileInfo(chemin).completeBaseName();
}

// The file of `dossier` named `nom` without regard to case; `dossier/nom` when none is there.
QString TrouverFichier(const QString &dossier, const QString &nom)
{
    const QDir d(dossier);
    if (!nom.isEmpty() && d.exists()) {
        for (const QString &entree : d.entryList(QDir::Files)) {
            if (entree.compare(nom, Qt::CaseInsensitive) == 0)
                return d.filePath(entree);
        }
    }
    return dossier + u'/' + nom;
}

} // namespace

TQELDataBase::TQELDataBase(TComponent *owner)
    : TComponent(owner)
{
    TRegistreBases &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    registre.Bases.append(this);
    registre.Threads.insert(this, QThread::currentThread());
}

TQELDataBase::~TQELDataBase()
{
    if (FConnected) {
        try {
            Close();
        } catch (const std::exception &) {
            // The engine's own failure was logged when raised; the object goes anyway.
        }
    }
    // Destroying the synchronisation database takes the registry lock in its own destructor, so
    // this must come before that lock is taken below: a QMutex cannot be locked twice by the same
    // thread.
    FBaseSynchro.reset();
    SetMoteur(nullptr); // frees the engine this database made
    for (TDataSet *dataSet : FListeQELDataSetRelie)
        RemoveFreeNotification(dataSet);
    FListeQELDataSetRelie.clear();
    TRegistreBases &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    registre.Threads.remove(this);
    if (!registre.Bases.removeOne(this))
        TQELDALException(
            QELDALMsg::Formater(64271, {u"ListeQELDataBase"_s})); // logged: a destructor raises nothing
}

// Called when a component this database watches is destroyed. The pointer to it is dropped, and
// for the engine the ownership mark as well, so that it is not deleted a second time.
void TQELDataBase::Notification(TComponent *component, TOperation operation)
{
    if (operation == opRemove) {
        if (component == FMoteur) {
            FMoteur = nullptr;
            DetruireMoteur = false;
        }
        QMutexLocker verrou(&FVerrouDataSets);
        // The pointers are compared as TComponent addresses; the dying object is not used in any
        // other way.
        std::erase_if(FListeQELDataSetRelie, [component](TDataSet *dataSet) {
            return static_cast<TComponent *>(dataSet) == component;
        });
    }
    TComponent::Notification(component, operation);
}

TQELDataBase *TQELDataBase::ObtenirDataBaseParNom(const QString &Nom)
{
    TRegistreBases &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    // Another thread's database is never handed to this one while it has its own of that name: a
    // database and its datasets belong to the thread that made them.
    TQELDataBase *autre = nullptr;
    // The whole list is searched before another thread's database is accepted, since the caller's
    // own may come later. The first foreign match is kept for that case, and the result is null
    // when no name fits.
    for (TQELDataBase *base : std::as_const(registre.Bases)) {
        if (base->FDatabaseName.compare(Nom, Qt::CaseInsensitive) != 0)
            continue;
        if (registre.Threads.value(base) == QThread::currentThread())
            return base;
        if (!autre)
            autre = base;
    }
    return autre;
}

QList<TQELDataBase *> TQELDataBase::ListeQELDataBase()
{
    TRegistreBases &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    // The list is copied while the lock is held, so the caller can go through it without being
    // disturbed by additions or removals.
    return registre.Bases;
}

// --- Lifecycle ---

void TQELDataBase::Open()
{
    // A connected database whose structure was dropped goes through the opening again.
    if (FConnected && FStructure)
        return;
    if (!FMoteur)
        throw TQELDALException(QELDALMsg::Formater(64237, {Name()}));
    FConnected = true;
    ChargerFichierStruct();
    // If the engine cannot connect, the connected mark and the structure are both undone, so a
    // later Open starts from the beginning.
    try {
        FMoteur->OuvrirConnexion();
    } catch (const std::exception &e) {
        QELLog::Ecrire(u"TQELDataBase.Open"_s, QString::fromUtf8(e.what()));
        FConnected = false;
        FStructure.reset();
        throw;
    }
}

void TQELDataBase::Close()
{
    // The engine may report what its closing lost; the database is closed all the same, and the
    // first error is raised once everything is let go.
    std::exception_ptr erreur;
    // Each step has its own catch, so a failing engine does not prevent the datasets from being
    // released.
    try {
        if (FMoteur)
            FMoteur->FermerConnexion();
    } catch (...) {
        erreur = std::current_exception();
    }
    try {
        SupprimerQELDataSetRelie();
    } catch (...) {
        if (!erreur)
            erreur = std::current_exception();
    }
    // What was learnt from the closed base is forgotten here. Structure() reads the file again if
    // it is asked for later, even before the next Open.
    ListeTableIndexEnCache.clear();
    FConnected = false;
    FStructure.reset();
    FRelationsIntegrites.reset();
    if (erreur)
        std::rethrow_exception(erreur);
}

void TQELDataBase::SetConnected(bool valeur)
{
    if (valeur && !FConnected)
        Open();
    else if (!valeur && FConnected)
        Close();
}

// The new structure is loaded aside and put in place only when complete, so a failed reading
// leaves the previous one and its version number unchanged.
void TQELDataBase::ChargerFichierStruct()
{
    auto structure = std::make_unique<TStructureBase>();
    structure->ChargerFichier(CheminFichierStruct());
    FNumVersionFichierStruct = structure->NumVersion();
    FStructure = std::move(structure);
}

// Loads the structure on first demand, without needing a connection. The reference becomes invalid
// when the structure is reloaded or the database closed.
TStructureBase &TQELDataBase::Structure()
{
    if (!FStructure)
        ChargerFichierStruct();
    return *FStructure;
}

// The dataset is created once, kept by this database and filled again at each call. The caller
// receives the same object each time and must not delete it.
TDataSet *TQELDataBase::GetTableStruct()
{
    if (!FTableStruct)
        FTableStruct = std::make_unique<TDataSet>();
    Structure().RemplirTableStruct(*FTableStruct);
    return FTableStruct.get();
}

TDataSet *TQELDataBase::GetTableIndex()
{
    if (!FTableIndex)
        FTableIndex = std::make_unique<TDataSet>();
    Structure().RemplirTableIndex(*FTableIndex);
    return FTableIndex.get();
}

// --- Engine ---

void TQELDataBase::SetMoteur(TQELDAL *moteur)
{
    // Setting the same engine again must do nothing: going on would delete an engine that this
    // database owns, then keep a pointer to it.
    if (moteur == FMoteur)
        return;
    // An engine linked to another database is accepted only if both have the same name.
    if (moteur && moteur->QELDataBaseReliee && moteur->QELDataBaseReliee != this &&
        moteur->QELDataBaseReliee->DatabaseName() != FDatabaseName)
        throw TQELDALException(QELDALMsg::Formater(64214, {moteur->Name()}));
    if (FMoteur) {
        // A shared engine may be linked to another database of the same name; that link is left
        // alone.
        if (FMoteur->QELDataBaseReliee == this)
            FMoteur->QELDataBaseReliee = nullptr;
        RemoveFreeNotification(FMoteur);
        if (DetruireMoteur) {
            // An engine this database made and no longer uses would otherwise be lost.
            TQELDAL *ancien = FMoteur;
            // The field is emptied before the deletion, so that nothing run by the engine's
            // destructor can reach it through this database.
            FMoteur = nullptr;
            DetruireMoteur = false;
            delete ancien;
        }
    }
    FMoteur = moteur;
    // An engine received from outside stays the property of its giver. CreerMoteurAvec claims the
    // ones it makes by setting the mark after this call.
    DetruireMoteur = false;
    if (FMoteur) {
        if (!FMoteur->QELDataBaseReliee)
            FMoteur->QELDataBaseReliee = this;
        FreeNotification(FMoteur);
    }
}

// Sorts the general connection arguments into the parameters each kind of engine expects. A null
// type selects the default engine, and an empty password falls back on the one stored in the
// database.
void TQELDataBase::CreerMoteur(TTypeMoteurQEL TypeMoteurQEL, const QString &CheminBase, const QString &Mdp,
                               const QString &NomBase, const QString &BaseReference, const QString &User)
{
    const TTypeMoteurQEL type = TypeMoteurQEL ? TypeMoteurQEL : TypeMoteurParDefaut();
    TParametresMoteur p;
    p.MotDePasse = Mdp.isEmpty() ? FPassword : Mdp;
    switch (type->Genre) {
    case moJet:
        p.Source = CheminBase;
        break;
    case moMySQL: {
        // The path is a host with an optional port: "serveur:3307" gives the host "serveur" and
        // the port 3307. Without a colon, or with a port that is not a number, the parameter keeps
        // its initial port.
        const qsizetype deuxPoints = CheminBase.indexOf(u':');
        p.Hote = deuxPoints < 0 ? CheminBase : CheminBase.left(deuxPoints);
        bool ok = false;
        const int port = deuxPoints < 0 ? 0 : CheminBase.mid(deuxPoints + 1).toInt(&ok);
        if (ok)
            p.Port = port;
        p.NomBase = NomSansExtension(NomBase);
        p.Utilisateur = User;
        break;
    }
    case moSQLite:
        p.Source = CheminBase;
        if (!NomBase.isEmpty())
            p.NomBase = NomSansExtension(NomBase);
        break;
    case moWebService:
        p.Url = CheminBase;
        p.NomBase = NomSansExtension(NomBase);
        p.BaseDeReference = BaseReference;
        break;
    }
    CreerMoteurAvec(type, p);
}

void TQELDataBase::CreerMoteurAvec(TTypeMoteurQEL type, TParametresMoteur parametres)
{
    // A server database name reaches SQL ("USE name"): it must be a plain identifier.
    if ((type->Genre == moMySQL || type->Genre == moWebService) && !parametres.NomBase.isEmpty() &&
        !TQELDAL::IdentifiantValide(parametres.NomBase))
        throw TQELDALException(u"Nom de base de données \"%1\" incorrect !"_s.arg(parametres.NomBase));
    // The new engine is made before the old one is released, so a failure here leaves the database
    // with its current engine.
    TQELDAL *moteur = CreerMoteurDeClasse(type, parametres);
    SetMoteur(nullptr);
    SetMoteur(moteur);
    // Must come last, since SetMoteur clears the mark each time it attaches an engine.
    DetruireMoteur = true;
}

void TQELDataBase::CreerMoteurReference(TTypeMoteurQEL TypeMoteurQEL, TQELDataBase *QELDataBaseReference,
                                        bool UtiliserMemeConnexion)
{
    const TTypeMoteurQEL type = TypeMoteurQEL ? TypeMoteurQEL : TypeMoteurParDefaut();
    // Without a connected reference there is nothing to take over, and the engine is made with
    // default parameters.
    if (!QELDataBaseReference || !QELDataBaseReference->Connected()) {
        CreerMoteurAvec(type, {});
        return;
    }
    TQELDAL *reference = QELDataBaseReference->Moteur();
    if (!reference)
        throw TQELDALException(QELDALMsg::Formater(64202, {QELDataBaseReference->DatabaseName()}));
    TParametresMoteur p;
    // A web service passes on the name of its base as the reference. A connection is shared only
    // when it is asked for and both engines are MySQL; other pairs keep the default parameters.
    if (reference->GenreMoteur() == moWebService)
        p.BaseDeReference = reference->NomBaseDeDonnees();
    else if (UtiliserMemeConnexion && reference->GenreMoteur() == moMySQL && type->Genre == moMySQL)
        p.ConnexionPartagee = reference;
    CreerMoteurAvec(type, p);
}

// The caller chooses the message number, so the refusal fits the operation; the text is filled
// with the database's name.
void TQELDataBase::VerifierMoteur(int message) const
{
    if (!FMoteur)
        throw TQELDALException(QELDALMsg::Formater(message, {FDatabaseName}));
}

// --- Blocks ---

void TQELDataBase::DebutBlocTransactionnel(bool IgnorerRecupChampAuto)
{
    VerifierMoteur(64215);
    // Starting a block opens the database if needed. The flag is set afterwards, just before the
    // engine's block begins, and both ways of ending the block clear it.
    if (!FConnected)
        Open();
    FMoteur->ChampAutoAIgnorer = IgnorerRecupChampAuto;
    FMoteur->DebutBlocTransactionnel();
}

void TQELDataBase::FinBlocTransactionnel()
{
    VerifierMoteur(64215);
    try {
        FMoteur->FinBlocTransactionnel();
    } catch (...) {
        FMoteur->ChampAutoAIgnorer = false;
        throw;
    }
    FMoteur->ChampAutoAIgnorer = false;
}

void TQELDataBase::AnnulerBlocTransactionnel()
{
    VerifierMoteur(64215);
    // Cleared before the cancellation, so the flag does not outlive the block even if the engine
    // raises an error.
    FMoteur->ChampAutoAIgnorer = false;
    FMoteur->AnnulerBlocTransactionnel();
}

void TQELDataBase::DebutBlocSynchronisation(const QString &CheminBase, const QString &MdpBase,
                                            const QString &CheminStruct, const QString &FichierStruct)
{
    // Without a file at that path no block is started and nothing is raised. A caller that needs
    // the block must check for it.
    if (!QFileInfo(CheminBase).isFile())
        return;
    VerifierMoteur(64215);
    // A block already open keeps its base (and the transaction it holds) untouched.
    if (FMoteur->BlocSynchronisationActif())
        throw TQELDALException(QELDALMsg::Texte(64184));
    // Only the part before the first dot is kept: "ventes.2024.db" gives the connection name
    // "ventes_SYNCHRO".
    const QString nom = QFileInfo(CheminBase).fileName().section(u'.', 0, 0);
    // Through the facade, which registers the engine the file needs.
    std::unique_ptr<TQELDataBase> synchro;
    try {
        synchro.reset(QELBdd::CreerConnexion(CheminBase, nom + u"_SYNCHRO"_s, true, MdpBase, CheminStruct,
                                             FichierStruct, QString()));
    } catch (const std::exception &) {
        throw TQELDALException(QELDALMsg::Texte(64187));
    }
    // This database owns the synchronisation base and the engine only borrows its address, which
    // is why FinBlocSynchronisation clears the engine's pointer before destroying the base.
    FBaseSynchro = std::move(synchro);
    FMoteur->QELDatabaseSynchro = FBaseSynchro.get();
    FMoteur->ActiverBlocSynchronisation();
}

void TQELDataBase::FinBlocSynchronisation()
{
    VerifierMoteur(64215);
    FMoteur->DesactiverBlocSynchronisation();
    FMoteur->QELDatabaseSynchro = nullptr;
    FBaseSynchro.reset();
}

// --- Statements ---

int TQELDataBase::Executer(const QString &Requete)
{
    VerifierMoteur(64202);
    return FMoteur->Executer(Requete);
}

int TQELDataBase::Executer(const QString &Requete, QStringList &Liste)
{
    VerifierMoteur(64202);
    return FMoteur->Executer(Requete, Liste);
}

void TQELDataBase::GetTableNames(QStringList &Liste, bool LireFichierStruct)
{
    // Reading the names from the structure file needs neither an engine nor a connection.
    if (LireFichierStruct) {
        Liste = Structure().Tables();
        return;
    }
    VerifierMoteur(64202);
    FMoteur->ObtenirListeTables(Liste);
}

// --- Datasets ---

void TQELDataBase::AjouterQELDataSetRelie(TDataSet *QELDataSet)
{
    QMutexLocker verrou(&FVerrouDataSets);
    // Removing the dataset before adding it keeps it listed once; one that is linked again moves
    // to the end.
    std::erase(FListeQELDataSetRelie, QELDataSet);
    FListeQELDataSetRelie.push_back(QELDataSet);
    FreeNotification(QELDataSet);
}

void TQELDataBase::RetirerQELDataSet(TDataSet *QELDataSet)
{
    QMutexLocker verrou(&FVerrouDataSets);
    if (std::erase(FListeQELDataSetRelie, QELDataSet) > 0)
        RemoveFreeNotification(QELDataSet);
}

int TQELDataBase::NbQELDataSetRelies() const
{
    QMutexLocker verrou(&FVerrouDataSets);
    return int(FListeQELDataSetRelie.size());
}

void TQELDataBase::SupprimerQELDataSetRelie()
{
    for (;;) {
        TDataSet *premier = nullptr;
        {
            // The lock covers only the reading of the first entry and is released before the
            // dataset closes, because closing can change this same list.
            QMutexLocker verrou(&FVerrouDataSets);
            if (FListeQELDataSetRelie.empty())
                return;
            premier = FListeQELDataSetRelie.front();
        }
        if (premier->Active())
            premier->Close(); // the layer's datasets leave the list as they close
        // A dataset that stays listed is forgotten, so that the loop always ends.
        QMutexLocker verrou(&FVerrouDataSets);
        // The first entry is checked again since closing may already have removed it.
        // RetirerQELDataSet locks the same mutex while it is held here, so this relies on a
        // recursive mutex.
        if (!FListeQELDataSetRelie.empty() && FListeQELDataSetRelie.front() == premier)
            RetirerQELDataSet(premier);
    }
}

// --- Instantiation ban ---

void TQELDataBase::InterdireInstanciationTable(const QString &Table)
{
    // Names are stored in capitals and in sorted order, which the binary search of
    // InstanciationInterdite depends on. Any other way of adding a name must keep both rules.
    InsererTrie(ListeInstanciationsInterdites, Table.toUpper());
}

void TQELDataBase::RetirerInterdireInstanciationTable(const QString &Table)
{
    ListeInstanciationsInterdites.removeAll(Table.toUpper());
}

bool TQELDataBase::InstanciationInterdite(const QString &Table) const
{
    return std::binary_search(ListeInstanciationsInterdites.cbegin(), ListeInstanciationsInterdites.cend(),
                              Table.toUpper());
}

// --- Properties ---

void TQELDataBase::SetDatabaseName(const QString &valeur)
{
    if (valeur == FDatabaseName)
        return;
    // The name takes part in finding the structure file, so it cannot change while connected.
    if (FConnected)
        throw TQELDALException(QELDALMsg::Texte(64189));
    // Other threads read the name while they search the registry.
    TRegistreBases &registre = Registre();
    QMutexLocker verrou(&registre.Verrou);
    FDatabaseName = valeur;
}

void TQELDataBase::SetRepertoireStructure(const QString &valeur)
{
    QString dossier = valeur;
    // TrouverFichier adds its own separator, so trailing ones are removed. The size test keeps a
    // lone "/" as the root folder.
    while (dossier.size() > 1 && (dossier.endsWith(u'/') || dossier.endsWith(u'\\')))
        dossier.chop(1);
    FRepertoireStructure = dossier;
}

// Gives the file name without looking at the disk. A database name with an extension is treated as
// a file: "Ventes.mdb" gives "DB_Ventes.STRUCT", while a plain "Ventes" gives "Ventes.STRUCT". A
// name set explicitly only receives the extension if it has none.
QString TQELDataBase::NomFichierStruct() const
{
    QString nom = FNomFichierStruct;
    if (nom.isEmpty()) {
        nom = FDatabaseName;
        if (!QFileInfo(FDatabaseName).suffix().isEmpty())
            nom = u"DB_"_s + NomSansExtension(FDatabaseName);
    }
    if (QFileInfo(nom).suffix().isEmpty())
        nom += u".STRUCT"_s;
    return nom;
}

// Tries the configured name in the structure folder first. Otherwise the name is worked out again,
// and the folder defaults to the application's own when none is set. The path returned may be that
// of a file that does not exist.
QString TQELDataBase::CheminFichierStruct()
{
    if (!FNomFichierStruct.isEmpty()) {
        const QString chemin = TrouverFichier(FRepertoireStructure, FNomFichierStruct);
        if (QFileInfo(chemin).isFile())
            return chemin;
    }
    const QString dossier = FRepertoireStructure.trimmed().isEmpty() ? QCoreApplication::applicationDirPath()
                                                                     : FRepertoireStructure;
    QString nom = FNomFichierStruct;
    if (nom.isEmpty()) {
        nom = FDatabaseName;
        if (!QFileInfo(FDatabaseName).suffix().isEmpty())
            nom = u"DB_"_s + NomSansExtension(FDatabaseName);
    }
    // The prefixed name is stored, so later calls start from it. The database name "Ventes" leads
    // to "DB_Ventes.STRUCT", whereas "abc", with only three characters, stays "abc.STRUCT".
    if (nom.size() > 3 && !nom.startsWith(u"DB_"_s, Qt::CaseInsensitive))
        FNomFichierStruct = u"DB_"_s + nom;
    return TrouverFichier(dossier, NomFichierStruct());
}

void TQELDataBase::SetTablesPasMettreEnCache(const QStringList &liste)
{
    // The list is stored sorted and without duplicates, whatever the order received.
    FTablesPasMettreEnCache = CopieTriee(liste);
}

void TQELDataBase::SetTablesChargeesEnComplet(const QStringList &liste)
{
    FTablesChargeesEnComplet = CopieTriee(liste);
}

void TQELDataBase::SetTablesSansFastOpen(const QStringList &liste)
{
    // Letter case is kept as given, unlike the list of banned tables, which is put in capitals.
    FTablesSansFastOpen = CopieTriee(liste);
}
