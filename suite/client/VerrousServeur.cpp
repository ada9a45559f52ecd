/*
 * Derives the names of the server's named locks and tells who holds one; taking and releasing them
 * is left to the callers. Nom hashes the object's name with a key kept on the server, so sessions
 * sharing that key compute the same name. Detenteur asks the server for the holding session, then
 * looks it up in a process-wide table that TDetention fills for its lifetime, and falls back on
 * the session's account for holders in other processes. SessionDe reads the same table, so it
 * recognises only this process's sessions.
 */
#include "suite/client/VerrousServeur.h"

#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/MotDePasseHache.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace VerrousServeur {

namespace {

// Granted to no collaborator's role (their grants name the common bases' tables and their dossiers'
// bases only), so that only the installation's own accounts read the key.
const QString TableCle = u"`qel_verrous`.`CLE`"_s;

// Empty both when there is no row and when the value is NULL, so callers test only for emptiness.
QString Premier(TMariaDBConnexion &Connexion, const QString &Sql)
{
    TMariaDBResultat r(Connexion, Sql, true);
    QString valeur;
    if (r.Suivant() && !r.EstNull(0))
        valeur = r.Texte(0);
    while (r.Suivant()) {
    }
    return valeur;
}

QString LireCle(TMariaDBConnexion &Connexion)
{
    return Premier(Connexion, u"SELECT CLE FROM %1 WHERE ID = 1"_s.arg(TableCle));
}

// The server's key, made at first use. The first installation's account to write it wins (INSERT
// IGNORE), so that sessions making it at once read the same one. Never in a statement's text: an
// error names its statement, and errors are logged.
QByteArray Cle(TMariaDBConnexion &Connexion)
{
    QString cle;
    try {
        cle = LireCle(Connexion);
    } catch (const std::exception &) {
        // No key yet (or no right to read it: the statements below then refuse too).
    }
    if (cle.isEmpty()) {
        // MariaDB commits implicitly on CREATE, so the call that makes the key ends a transaction
        // open on this connection.
        Connexion.Executer(u"CREATE DATABASE IF NOT EXISTS `qel_verrous` CHARACTER SET utf8mb4"_s);
        Connexion.Executer(
            u"CREATE TABLE IF NOT EXISTS %1 (ID TINYINT NOT NULL PRIMARY KEY, CLE CHAR(64) NOT NULL)"_s.arg(
                TableCle));
        TMariaDBCommande(Connexion, u"INSERT IGNORE INTO %1 (ID, CLE) VALUES (1, ?)"_s.arg(TableCle))
            .Executer({MotDePasseHache::JetonAleatoire()});
        // Read back because the insert is ignored when row 1 already exists, and the token just
        // generated is then not the key.
        cle = LireCle(Connexion);
    }
    if (cle.size() < 32)
        throw Exception(u"Clé des verrous du serveur illisible."_s);
    return cle.toLatin1();
}

// Session numbers are unique only within one server, hence the host and port: session 42 gives
// "host:3306:42".
QString CleSession(const TMariaDBConnexion &Connexion, unsigned long Id)
{
    return u"%1:%2:%3"_s.arg(Connexion.Parametres().Hote).arg(Connexion.Parametres().Port).arg(Id);
}

QMutex &VerrouDetentions()
{
    static QMutex verrou;
    return verrou;
}

struct TDetenu
{
    QString Qui;
    QString Titulaire;
};

// Callers hold VerrouDetentions for as long as they use the table or an iterator into it.
QHash<QString, TDetenu> &Detentions()
{
    static QHash<QString, TDetenu> detentions;
    return detentions;
}

} // namespace

QString Nom(TMariaDBConnexion &Connexion, const QString &Prefixe, const QString &Objet)
{
    // The line break keeps pairs apart: "A" with "BC" and "AB" with "C" hash differently. The name
    // keeps 40 of the digest's 64 hexadecimal digits.
    const QByteArray mac = QMessageAuthenticationCode::hash((Prefixe + u'\n' + Objet).toUtf8(),
                                                            Cle(Connexion), QCryptographicHash::Sha256)
                               .toHex();
    return Prefixe + QString::fromLatin1(mac.left(40));
}

QString Detenteur(TMariaDBConnexion &Connexion, const QString &Nom)
{
    // IS_USED_LOCK gives NULL for a free lock, hence the empty answer. The lock may change hands
    // right after.
    const QString id = Premier(Connexion, u"SELECT IS_USED_LOCK(%1)"_s.arg(Connexion.Litteral(Nom)));
    if (id.isEmpty())
        return {};
    {
        const QMutexLocker verrou(&VerrouDetentions());
        const auto detenu = Detentions().constFind(CleSession(Connexion, id.toULong()));
        if (detenu != Detentions().cend() && !detenu->Qui.isEmpty())
            return detenu->Qui;
    }
    QString compte;
    try {
        compte =
            Premier(Connexion,
                    u"SELECT USER FROM information_schema.PROCESSLIST WHERE ID = %1"_s.arg(id.toULongLong()));
    } catch (const std::exception &) {
    }
    // The six final hexadecimal digits are anchored, so a code may itself contain underscores:
    // "qel_AB_1_0a1b2c" gives "AB_1".
    static const QRegularExpression collaborateur(u"^qel_([A-Za-z0-9_]+)_[0-9a-f]{6}$"_s);
    const QRegularExpressionMatch m = collaborateur.match(compte);
    if (m.hasMatch())
        return u"le collaborateur %1"_s.arg(m.captured(1));
    if (compte.isEmpty())
        return u"la session %1 du serveur"_s.arg(id);
    return u"la session %1 du compte %2"_s.arg(id, compte);
}

QString Collaborateur(const QVariantHash &Fiche)
{
    const QString code = Fiche.value(u"COL_CODE"_s).toString();
    const QString nom = (Fiche.value(u"COL_PRENOM"_s).toString().trimmed() + u' ' +
                         Fiche.value(u"COL_NOM"_s).toString().trimmed())
                            .trimmed();
    return nom.isEmpty() ? u"le collaborateur %1"_s.arg(code) : u"le collaborateur %1 (%2)"_s.arg(nom, code);
}

// Keep one per session at a time: the table has a single entry per session, and the destructor
// removes it by the key computed here.
TDetention::TDetention(TMariaDBConnexion &Connexion, const QString &Qui, const QString &Titulaire)
    : FCle(CleSession(Connexion, Connexion.IdSession()))
{
    const QMutexLocker verrou(&VerrouDetentions());
    Detentions().insert(FCle, {Qui, Titulaire});
}

TDetention::~TDetention()
{
    const QMutexLocker verrou(&VerrouDetentions());
    Detentions().remove(FCle);
}

// False for a session number of 0 or less and for a session with no entry; the holder's case is
// ignored.
bool SessionDe(const TMariaDBConnexion &Connexion, qint64 Id, const QString &Titulaire)
{
    if (Id <= 0)
        return false;
    const QMutexLocker verrou(&VerrouDetentions());
    const auto detenu = Detentions().constFind(CleSession(Connexion, static_cast<unsigned long>(Id)));
    return detenu != Detentions().cend() && detenu->Titulaire.compare(Titulaire, Qt::CaseInsensitive) == 0;
}

} // namespace VerrousServeur
