#pragma once

#include "suite/client/CompteSysteme.h"

#include <QString>

#include <unistd.h>

// The installation's account file as the component's service takes it, for the benches that start the
// service beside the private server: the service refuses a file that names neither the server's socket and
// system user nor a TLS authority, and the collaborators' accounts are then made for that socket only. The
// private server is the bench's own user's, reached by its socket, as an installation on one machine
// reaches its server (the tests' account file is made the same way).
inline TCompteSysteme CompteServiceBench(const QString &Login, const QString &MotDePasse,
                                         const QString &Adresse, const QString &Base)
{
    TCompteSysteme compte{Login, MotDePasse, {}, Adresse, Base};
    compte.Socket = qEnvironmentVariable("QEL_TEST_MYSQL_SOCKET");
    compte.UtilisateurServeur = qEnvironmentVariableIsSet("QEL_TEST_MYSQL_SERVEUR_UID")
                                    ? qEnvironmentVariable("QEL_TEST_MYSQL_SERVEUR_UID")
                                    : QString::number(::geteuid());
    return compte;
}
