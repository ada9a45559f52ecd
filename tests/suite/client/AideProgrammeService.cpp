// What the supervisor does with the client component at start, in a process of its own that a test
// runs as another system user and whose memory it then searches: the assembly through the bridge,
// over the component's service (QEL_VEYCLIENT_SERVICE), a collaborator's sign-in (password on
// standard input), the dashboard's lists and the collaborator's own database account. Prints
// "PRET <dossiers> <login>" and waits for standard input to close. With --compte <path>, first tries to
// read that file and prints "COMPTE LISIBLE" or "COMPTE REFUSE".
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "tests/support/CheminsEssai.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

using namespace NET::QELVeyClientCOM;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) {
        std::fprintf(stderr, "usage : %s <collaborateur> <serveur> <base> [--compte <fichier>]\n", argv[0]);
        return 2;
    }
    if (a.size() == 6 && a.at(4) == QStringLiteral("--compte")) {
        QFile compte(a.at(5));
        std::printf("%s\n", compte.open(QIODevice::ReadOnly) ? "COMPTE LISIBLE" : "COMPTE REFUSE");
        std::fflush(stdout);
    }
    std::string mdp;
    std::getline(std::cin, mdp);
    try {
        NET::InitialiserUnite();
        InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
        auto cnx = QELConnexion::Create();
        if (!cnx->Connect(a.at(1), QString::fromStdString(mdp), a.at(2), a.at(3))) {
            std::printf("CONNEXION REFUSEE %s\n", qPrintable(cnx->errmsg()));
            return 1;
        }
        const int dossiers = cnx->getNbDossiersAutorises();
        for (int i = 0; i < dossiers; ++i)
            cnx->getDossierAutorise(i)->nom();
        auto compte = cnx->getCompteQELSys(QStringLiteral("@aide"));
        std::printf("PRET %d %s\n", dossiers, compte ? qPrintable(compte->login()) : "-");
        std::fflush(stdout);
        while (std::getline(std::cin, mdp)) {
        }
    } catch (const std::exception &e) {
        std::printf("ERREUR %s\n", e.what());
        return 1;
    }
    return 0;
}
