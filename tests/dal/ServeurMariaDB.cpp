/*
 * Gives database tests their own schema on a MariaDB server described by environment variables.
 * Parametres reads the settings, and BaseTemporaire uses them to create a uniquely named schema
 * and later drop it. Without settings the object stays unavailable and neither step contacts a
 * server.
 */
#include "tests/dal/ServeurMariaDB.h"

#include <QCoreApplication>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace ServeurMariaDB {

bool EnIntegrationContinue()
{
    return qEnvironmentVariable("CI").compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

bool Parametres(TMariaDBParametres &parametres, bool parSocket)
{
    const QString hote = qEnvironmentVariable("QEL_TEST_MYSQL_HOST");
    const QString socket = qEnvironmentVariable("QEL_TEST_MYSQL_SOCKET");
    const QString utilisateur = qEnvironmentVariable("QEL_TEST_MYSQL_USER");
    // The user is required in both modes, plus the socket or the host depending on parSocket. On
    // false the caller's settings are left untouched.
    if (utilisateur.isEmpty() || (parSocket ? socket.isEmpty() : hote.isEmpty()))
        return false;
    parametres = {};
    parametres.Hote = parSocket ? QString() : hote;
    parametres.Port = qEnvironmentVariableIntValue("QEL_TEST_MYSQL_PORT");
    parametres.Socket = socket;
    parametres.Utilisateur = utilisateur;
    parametres.MotDePasse = qEnvironmentVariable("QEL_TEST_MYSQL_PASSWORD");
    return true;
}

BaseTemporaire::BaseTemporaire()
{
    if (!ServeurMariaDB::Parametres(FParametres))
        return;
    FNom = u"qeltest_"_s + QUuid::createUuid().toString(QUuid::Id128).left(16);
    // Connects before Base is set, because the schema does not exist yet. FDisponible comes last,
    // once the creation has succeeded.
    TMariaDBConnexion cnx;
    cnx.Connecter(FParametres);
    cnx.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(TMariaDBConnexion::Identifiant(FNom)));
    FParametres.Base = FNom;
    FDisponible = true;
}

BaseTemporaire::~BaseTemporaire()
{
    if (!FDisponible)
        return;
    // An exception leaving a destructor would end the process, so a failed drop is swallowed.
    try {
        TMariaDBParametres p = FParametres;
        // Connects to the server without selecting the schema about to be dropped.
        p.Base.clear();
        TMariaDBConnexion cnx;
        cnx.Connecter(p);
        cnx.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(FNom)));
    } catch (...) {
        // The server's folder is removed with it at the end of the run.
    }
}

TMariaDBParametres BaseTemporaire::Parametres() const
{
    return FParametres;
}

} // namespace ServeurMariaDB
