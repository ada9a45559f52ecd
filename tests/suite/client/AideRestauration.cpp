// A restore run in a process of its own, for the tests that kill it half-way: arguments server,
// account, file and base; the account's password on standard input. Exit code 0 when the restore
// succeeded, 1 when it failed (its message on standard error).

#include "suite/client/OutilsSql.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) {
        std::cerr << "usage: AideRestauration server account file base < password" << std::endl;
        return 2;
    }
    std::string motDePasse;
    std::getline(std::cin, motDePasse);
    TOutilsSql outils;
    if (!outils.ConnectMaintenance(arguments[2], QString::fromStdString(motDePasse), arguments[1]) ||
        !outils.Restaure(arguments[3], arguments[4])) {
        std::cerr << outils.ErrMsgComplet().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
