#pragma once

#include "dal/engines/MariaDBConnexion.h"

#include <gtest/gtest.h>

#include <QString>

// The private MariaDB server scripts/test starts. Without it the MySQL tests are skipped on a
// developer's machine and fail in CI, where the server must be there.
namespace ServeurMariaDB {

// Fills the connection settings from QEL_TEST_MYSQL_*; false when the server is not given.
bool Parametres(TMariaDBParametres &parametres, bool parSocket = false);

// True under CI (CI=true), where a missing server is a failure.
bool EnIntegrationContinue();

// A schema of its own for one test, created empty and dropped at the end, so that tests running in
// parallel never see each other's tables.
class BaseTemporaire
{
public:
    BaseTemporaire();
    ~BaseTemporaire();
    BaseTemporaire(const BaseTemporaire &) = delete;
    BaseTemporaire &operator=(const BaseTemporaire &) = delete;
    bool Disponible() const { return FDisponible; }
    const QString &Nom() const { return FNom; }
    // Settings that open this schema.
    TMariaDBParametres Parametres() const;

private:
    bool FDisponible = false;
    QString FNom;
    TMariaDBParametres FParametres;
};

} // namespace ServeurMariaDB

// Skips the test (or fails it under CI) when the private server is not given.
#define QEL_EXIGER_SERVEUR_MARIADB(base)                                                                     \
    do {                                                                                                     \
        if (!(base).Disponible()) {                                                                          \
            if (ServeurMariaDB::EnIntegrationContinue())                                                     \
                FAIL() << "QEL_TEST_MYSQL_* missing: scripts/test starts the private MariaDB server";        \
            GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";                             \
        }                                                                                                    \
    } while (false)
