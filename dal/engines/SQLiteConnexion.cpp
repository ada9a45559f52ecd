#include "dal/engines/SQLiteConnexion.h"

#include "base/CrochetEnvoi.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The 16 bytes every plain SQLite file starts with.
constexpr char EnteteSQLite[] = "SQLite format 3";

QString Message(sqlite3 *base, int code)
{
    if (base)
        return QString::fromUtf8(sqlite3_errmsg(base));
    return QString::fromUtf8(sqlite3_errstr(code));
}

// Creates the file with mode 0600 before SQLite sees it, so that neither the base nor its journals
// (SQLite gives them the base's mode) are ever readable by others.
void CreerFichierPrive(const QString &chemin)
{
    const QByteArray nom = QFile::encodeName(chemin);
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST)
        throw ESQLiteError(u"Impossible de créer la base de données \"%1\" : %2"_s.arg(
            chemin, QString::fromLocal8Bit(strerror(errno))));
}

// SQLite reads a statement only up to its first NUL character: a NUL inside a literal is written as
// the literal's end, "|| char(0) ||" and a new literal, so that the value arrives whole.
QByteArray TexteSQLite(const QString &sql)
{
    if (!sql.contains(QChar(0)))
        return sql.toUtf8();
    QString resultat;
    resultat.reserve(sql.size() + 32);
    QChar quote;
    for (const QChar c : sql) {
        if (quote.isNull()) {
            if (c == u'\'' || c == u'"')
                quote = c;
        } else if (c == quote) {
            quote = QChar();
        } else if (c.isNull()) {
            resultat += quote + u" || char(0) || "_s + quote;
            continue;
        }
        resultat += c;
    }
    return resultat.toUtf8();
}

} // namespace

// The state of a connection's wait for a lock: the file's change counter when last seen and when it
// last moved. SQLite's own wait counts from the first try and sleeps longer and longer (up to 100 ms
// between tries), so a writer among several on a slow disk keeps missing the short moments the file
// is free and fails while the others go on.
struct TSQLiteConnexion::TAttente
{
    sqlite3_file *Fichier = nullptr;
    int Delai = 0;
    QByteArray Compteur;
    std::chrono::steady_clock::time_point Progres;
    std::minstd_rand Hasard{std::random_device{}()};
};

int TSQLiteConnexion::AttendreVerrou(void *attente, int essais)
{
    auto &a = *static_cast<TAttente *>(attente);
    const auto maintenant = std::chrono::steady_clock::now();
    // Bytes 24-27 of the header count the commits made on the file (journal modes other than WAL).
    // Read through SQLite's own descriptor: opening the file again and closing it would drop the
    // process's locks on it.
    char compteur[4] = {};
    if (a.Fichier && a.Fichier->pMethods &&
        a.Fichier->pMethods->xRead(a.Fichier, compteur, sizeof compteur, 24) == SQLITE_OK) {
        const QByteArray lu(compteur, sizeof compteur);
        if (essais == 0 || lu != a.Compteur) {
            a.Compteur = lu;
            a.Progres = maintenant;
        }
    } else if (essais == 0) {
        a.Progres = maintenant;
    }
    if (maintenant - a.Progres >= std::chrono::milliseconds(a.Delai))
        return 0;
    // Short, uneven sleeps: no waiter falls into step with the others or lags behind them.
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(500, 4000)(a.Hasard)));
    return 1;
}

ESQLiteError::ESQLiteError(const QString &message, int code)
    : EDatabaseError(message)
    , FCode(code)
{}

// --- TSQLiteConnexion ---

TSQLiteConnexion::TSQLiteConnexion() = default;

TSQLiteConnexion::~TSQLiteConnexion()
{
    Fermer();
}

bool TSQLiteConnexion::FichierSQLiteClair(const QString &chemin)
{
    QFile fichier(chemin);
    if (!fichier.exists() || fichier.size() == 0)
        return true;
    if (!fichier.open(QIODevice::ReadOnly))
        return true; // SQLite reports the real cause when it opens the file
    const QByteArray entete = fichier.read(sizeof EnteteSQLite);
    return entete == QByteArray(EnteteSQLite, sizeof EnteteSQLite);
}

void TSQLiteConnexion::Ouvrir(const QString &chemin, const QString &motDePasse, bool creer)
{
    Fermer();
    if (!motDePasse.isEmpty() && !FichierSQLiteClair(chemin))
        throw ESQLiteError(
            u"La base de données \"%1\" est chiffrée : ce format n'est pas pris en charge, seules les bases "
            "SQLite non chiffrées peuvent être ouvertes."_s.arg(chemin));
    // One connection per thread, serialised by its owner: SQLite's own locking would only add cost.
    int options = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (creer) {
        if (!QFileInfo::exists(chemin))
            CreerFichierPrive(chemin);
        options |= SQLITE_OPEN_CREATE;
    }
    sqlite3 *base = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(chemin).constData(), &base, options, nullptr);
    if (code != SQLITE_OK) {
        const QString message = Message(base, code);
        sqlite3_close_v2(base);
        throw ESQLiteError(u"Ouverture de la base de données \"%1\" impossible : %2"_s.arg(chemin, message),
                           code);
    }
    sqlite3_extended_result_codes(base, 1);
    FAttente = std::make_unique<TAttente>();
    FAttente->Delai = FDelaiVerrou;
    sqlite3_busy_handler(base, &TSQLiteConnexion::AttendreVerrou, FAttente.get());
    FBase = base;
    FChemin = chemin;
    // A file that is not a database is only noticed at its first read; do it now, while the
    // message can still name the file.
    try {
        TSQLiteRequete lecture(*this, u"SELECT count(*) FROM sqlite_master"_s);
        lecture.Suivant();
    } catch (const ESQLiteError &e) {
        Fermer();
        throw ESQLiteError(
            u"Ouverture de la base de données \"%1\" impossible : %2"_s.arg(chemin, e.Message()), e.Code());
    }
    // The main file stays open as long as the connection: its handle serves the waits for a lock.
    sqlite3_file_control(FBase, "main", SQLITE_FCNTL_FILE_POINTER, &FAttente->Fichier);
}

void TSQLiteConnexion::Fermer()
{
    if (!FBase)
        return;
    CrochetEnvoi::Fin(this);
    // Statements still prepared keep the handle alive until they are finalised: they wait no more
    // through the state freed below.
    sqlite3_busy_handler(FBase, nullptr, nullptr);
    sqlite3_close_v2(FBase);
    FBase = nullptr;
    FChemin.clear();
    FAttente.reset();
}

void TSQLiteConnexion::Verifier(int code, const QString &sql) const
{
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE)
        return;
    QString message = Message(FBase, code);
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        message = u"La base de données est restée verrouillée par un autre accès plus de %1 ms : %2"_s
                      .arg(FDelaiVerrou)
                      .arg(message);
    if (!sql.isEmpty())
        message += u"\r\n"_s + sql;
    throw ESQLiteError(message, code);
}

void TSQLiteConnexion::SetDelaiVerrou(int millisecondes)
{
    FDelaiVerrou = qMax(0, millisecondes);
    if (FAttente)
        FAttente->Delai = FDelaiVerrou;
}

namespace {

int EnTransaction(const void *Session)
{
    return static_cast<const TSQLiteConnexion *>(Session)->TransactionEnCours() ? 1 : 0;
}

// The send hook (base/CrochetEnvoi.h), before a statement of `connexion` runs. A cut link is a file whose
// connection was lost with its transaction: what the transaction wrote is undone and the statement
// fails.
void AvantEnvoi(TSQLiteConnexion &connexion, QStringView sql)
{
    switch (CrochetEnvoi::Avant(&connexion, u"sqlite", connexion.Chemin(), sql, &EnTransaction)) {
    case CrochetEnvoi::TAction::Envoyer:
        return;
    case CrochetEnvoi::TAction::Refuser:
        throw ESQLiteError(CrochetEnvoi::MessageRefus(sql), SQLITE_ERROR);
    case CrochetEnvoi::TAction::Couper:
        if (connexion.TransactionEnCours())
            sqlite3_exec(connexion.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw ESQLiteError(
            u"Connexion à la base perdue (panne provoquée par l'essai) : %1"_s.arg(sql.left(200)),
            SQLITE_IOERR);
    }
}

} // namespace

void TSQLiteConnexion::ExecuterScript(const QString &sql)
{
    if (!FBase)
        throw ESQLiteError(u"La base de données n'est pas ouverte."_s);
    const QByteArray texte = TexteSQLite(sql);
    const char *debut = texte.constData();
    const char *fin = debut + texte.size();
    while (debut < fin) {
        sqlite3_stmt *stmt = nullptr;
        const char *reste = nullptr;
        const int code = sqlite3_prepare_v2(FBase, debut, int(fin - debut), &stmt, &reste);
        if (code != SQLITE_OK)
            Verifier(code, QString::fromUtf8(debut, fin - debut));
        if (stmt) {
            try {
                AvantEnvoi(*this, QString::fromUtf8(sqlite3_sql(stmt)));
            } catch (...) {
                sqlite3_finalize(stmt);
                throw;
            }
            int pas;
            do {
                pas = sqlite3_step(stmt);
            } while (pas == SQLITE_ROW);
            const QString instruction = QString::fromUtf8(sqlite3_sql(stmt));
            sqlite3_finalize(stmt);
            if (pas != SQLITE_DONE)
                Verifier(pas, instruction);
        }
        if (!reste || reste == debut)
            break;
        debut = reste;
    }
}

int TSQLiteConnexion::Executer(const QString &sql, const QVariantList &parametres)
{
    TSQLiteRequete requete(*this, sql);
    for (int i = 0; i < parametres.size(); ++i)
        requete.Lier(i + 1, parametres.at(i));
    requete.Executer();
    return NbModifications();
}

qint64 TSQLiteConnexion::DernierIdInsere() const
{
    return FBase ? sqlite3_last_insert_rowid(FBase) : 0;
}

int TSQLiteConnexion::NbModifications() const
{
    return FBase ? sqlite3_changes(FBase) : 0;
}

void TSQLiteConnexion::DebutTransaction()
{
    ExecuterScript(u"BEGIN"_s);
}

void TSQLiteConnexion::Valider()
{
    ExecuterScript(u"COMMIT"_s);
}

void TSQLiteConnexion::Annuler()
{
    // SQLite may already have rolled back by itself (a full disk, an interrupt): nothing left to undo.
    if (TransactionEnCours())
        ExecuterScript(u"ROLLBACK"_s);
}

bool TSQLiteConnexion::TransactionEnCours() const
{
    return FBase && sqlite3_get_autocommit(FBase) == 0;
}

QStringList TSQLiteConnexion::Tables() const
{
    QStringList tables;
    TSQLiteRequete requete(
        const_cast<TSQLiteConnexion &>(*this),
        u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
        "ESCAPE '\\' ORDER BY rowid"_s);
    while (requete.Suivant())
        tables << requete.Texte(0);
    return tables;
}

bool TSQLiteConnexion::TableExiste(const QString &table) const
{
    return Tables().contains(table, Qt::CaseInsensitive);
}

// --- TSQLiteRequete ---

TSQLiteRequete::TSQLiteRequete(TSQLiteConnexion &connexion, const QString &sql)
    : FConnexion(connexion)
    , FTexte(sql)
{
    if (!connexion.Handle())
        throw ESQLiteError(u"La base de données n'est pas ouverte."_s);
    const QByteArray texte = TexteSQLite(sql);
    const int code =
        sqlite3_prepare_v2(connexion.Handle(), texte.constData(), int(texte.size()), &FStmt, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        connexion.Verifier(code, sql);
    }
}

TSQLiteRequete::~TSQLiteRequete()
{
    sqlite3_finalize(FStmt);
}

int TSQLiteRequete::NbParametres() const
{
    return FStmt ? sqlite3_bind_parameter_count(FStmt) : 0;
}

int TSQLiteRequete::IndexParametre(const QString &nom) const
{
    if (!FStmt)
        return 0;
    return sqlite3_bind_parameter_index(FStmt, (u":"_s + nom).toUtf8().constData());
}

void TSQLiteRequete::Lier(int index, const QVariant &valeur)
{
    if (!FStmt)
        return;
    int code;
    if (valeur.isNull()) {
        code = sqlite3_bind_null(FStmt, index);
    } else {
        switch (valeur.metaType().id()) {
        case QMetaType::Bool:
            code = sqlite3_bind_int(FStmt, index, valeur.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            code = sqlite3_bind_int64(FStmt, index, valeur.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            code = sqlite3_bind_double(FStmt, index, valeur.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray octets = valeur.toByteArray();
            code = sqlite3_bind_blob64(FStmt, index, octets.constData(), sqlite3_uint64(octets.size()),
                                       SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray texte = valeur.toString().toUtf8();
            code = sqlite3_bind_text64(FStmt, index, texte.constData(), sqlite3_uint64(texte.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    FConnexion.Verifier(code, FTexte);
}

void TSQLiteRequete::Lier(const QString &nom, const QVariant &valeur)
{
    const int index = IndexParametre(nom);
    if (index == 0)
        throw ESQLiteError(u"Paramètre \"%1\" absent de la requête.\r\n%2"_s.arg(nom, FTexte));
    Lier(index, valeur);
}

void TSQLiteRequete::EffacerLiens()
{
    if (FStmt)
        sqlite3_clear_bindings(FStmt);
}

bool TSQLiteRequete::Suivant()
{
    if (!FStmt)
        return false;
    if (!sqlite3_stmt_busy(FStmt))
        AvantEnvoi(FConnexion, FTexte);
    const int code = sqlite3_step(FStmt);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        sqlite3_reset(FStmt);
        FConnexion.Verifier(code, FTexte);
    }
    return false;
}

void TSQLiteRequete::Executer()
{
    while (Suivant()) {
    }
}

void TSQLiteRequete::Reinitialiser()
{
    if (FStmt)
        sqlite3_reset(FStmt);
}

int TSQLiteRequete::NbColonnes() const
{
    return FStmt ? sqlite3_column_count(FStmt) : 0;
}

QString TSQLiteRequete::NomColonne(int colonne) const
{
    return QString::fromUtf8(sqlite3_column_name(FStmt, colonne));
}

QString TSQLiteRequete::TypeDeclare(int colonne) const
{
    return QString::fromUtf8(sqlite3_column_decltype(FStmt, colonne)).toUpper();
}

int TSQLiteRequete::TypeValeur(int colonne) const
{
    return sqlite3_column_type(FStmt, colonne);
}

bool TSQLiteRequete::EstNull(int colonne) const
{
    return sqlite3_column_type(FStmt, colonne) == SQLITE_NULL;
}

qint64 TSQLiteRequete::Entier(int colonne) const
{
    return sqlite3_column_int64(FStmt, colonne);
}

double TSQLiteRequete::Reel(int colonne) const
{
    return sqlite3_column_double(FStmt, colonne);
}

QString TSQLiteRequete::Texte(int colonne) const
{
    // Stored as UTF-8: decoding here spares SQLite a converted copy of every text.
    const auto *texte = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, colonne));
    const int octets = sqlite3_column_bytes(FStmt, colonne);
    return texte ? QString::fromUtf8(texte, octets) : QString();
}

QByteArrayView TSQLiteRequete::TexteUtf8(int colonne) const
{
    const auto *texte = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, colonne));
    return texte ? QByteArrayView(texte, sqlite3_column_bytes(FStmt, colonne)) : QByteArrayView();
}

QByteArray TSQLiteRequete::Blob(int colonne) const
{
    const auto *octets = static_cast<const char *>(sqlite3_column_blob(FStmt, colonne));
    const int taille = sqlite3_column_bytes(FStmt, colonne);
    return octets ? QByteArray(octets, taille) : QByteArray();
}

QVariant TSQLiteRequete::Valeur(int colonne) const
{
    switch (sqlite3_column_type(FStmt, colonne)) {
    case SQLITE_INTEGER:
        return Entier(colonne);
    case SQLITE_FLOAT:
        return Reel(colonne);
    case SQLITE_TEXT:
        return Texte(colonne);
    case SQLITE_BLOB:
        return Blob(colonne);
    default:
        return {};
    }
}

// --- TSQLiteTransaction ---

TSQLiteTransaction::TSQLiteTransaction(TSQLiteConnexion &connexion)
    : FConnexion(connexion)
{
    FConnexion.DebutTransaction();
}

TSQLiteTransaction::~TSQLiteTransaction()
{
    if (FTerminee)
        return;
    try {
        FConnexion.Annuler();
    } catch (const std::exception &) {
        // A destructor must not throw; the connection keeps the error for the next statement.
    }
}

void TSQLiteTransaction::Valider()
{
    FConnexion.Valider();
    FTerminee = true;
}
