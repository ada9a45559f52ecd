#pragma once

#include "dal/engines/MariaDBConnexion.h"

// The MariaDB server the benchmarks run beside: the private server scripts/mariadb-test-server starts,
// given by the same QEL_TEST_MYSQL_* variables as the tests.
namespace ServeurBench {

inline TMariaDBParametres Parametres()
{
    TMariaDBParametres p;
    p.Hote = qEnvironmentVariable("QEL_TEST_MYSQL_HOST");
    p.Port = qEnvironmentVariableIntValue("QEL_TEST_MYSQL_PORT");
    p.Utilisateur = qEnvironmentVariable("QEL_TEST_MYSQL_USER");
    p.MotDePasse = qEnvironmentVariable("QEL_TEST_MYSQL_PASSWORD");
    return p;
}

} // namespace ServeurBench
