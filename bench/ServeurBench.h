#pragma once

#include "dal/engines/MariaDBConnexion.h"

#include <cstdio>
#include <cstdlib>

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

// Ends the benchmark (status 2) when those variables are not given: there is no server to run beside.
inline void Exiger()
{
    if (qEnvironmentVariable("QEL_TEST_MYSQL_USER").isEmpty()) {
        fprintf(stderr, "QEL_TEST_MYSQL_* missing: start scripts/mariadb-test-server first\n");
        std::exit(2);
    }
}

} // namespace ServeurBench
