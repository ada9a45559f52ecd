// A dossier restore or backup run in a process of its own, for the tests that kill it half-way:
// arguments supervisor base, common base, dossier code, address id, archive, extraction folder (for
// a backup: "sauvegarde") and the step at which the process kills itself ("" for none); the server
// from QEL_TEST_MYSQL_*. Exit code 0 when the dossier was restored or backed up, 1 otherwise (the
// reason on standard error).

#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "tests/paytools/SauvegardeEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QCoreApplication>

#include <csignal>
#include <iostream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    TMariaDBParametres p;
    if (a.size() != 8 || !ServeurMariaDB::Parametres(p)) {
        std::cerr << "usage: aide_restauration_dossier sup commune code adr archive dossier|sauvegarde etape"
                  << std::endl;
        return 2;
    }
    NET::InitialiserUnite();
    NET::QELVeyClientCOM::InitialiserUnite();
    TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
    const QString arret = a[7];
    const auto tuer = [arret](const QString &Etape) {
        if (Etape == arret)
            ::raise(SIGKILL);
    };
    TRestaure::DefinirEtape(tuer);
    TSauve::DefinirEtape(tuer);
    try {
        SauvegardeEssai::BasesOuvertes bases(p, a[1], a[2]);
        if (a[6] == QStringLiteral("sauvegarde")) {
            TSauve sauve(bases.Environnement());
            if (sauve.CreerFichierAps(a[3], a[5], a[4]))
                return 0;
            std::cerr << "sauvegarde en échec" << std::endl;
            return 1;
        }
        TRestaure restaure(bases.Environnement());
        restaure.Question = [](const QString &) { return true; };
        if (restaure.Restaurer(a[5], a[6], a[3], a[4]) == TRestaure::irRestaure)
            return 0;
        std::cerr << "restauration refusée" << std::endl;
    } catch (const std::exception &e) {
        std::cerr << e.what() << std::endl;
    }
    return 1;
}
