// The memory of the client component's service when one system user's 64 connections (the most the
// service serves a user) all send it the largest requests it takes at once: the real
// qel_veyclient_service on the private server, a component base of the bench's own with one
// collaborator, signed in on every connection (a deposit is taken only there). Once all are signed in,
// the service's peak resident set (VmHWM) is reset (/proc/<pid>/clear_refs), then each connection sends
// --tours rounds of its two largest requests: a request of any kind but a deposit, as large as the
// service takes one (a type's name: refused, the way a wrong or hostile program's would be), and a
// deposit's piece of a file, as large as the service takes one (named "..", so that it is received,
// decoded and refused without a file written). The bench prints the service's resident set before,
// its peak during the rounds, and its resident set a few seconds after the connections closed, with
// the answers' counts (accepted, refused by the service's bounds, refused otherwise).
//
// Run on the private server, as the service's own user (the bench resets its peak):
//   eval "$(scripts/mariadb-test-server start | grep ^export)"
//   cmake --build build --target bench_service_memoire qel_veyclient_service QELVeyClientCOM
//   build/bench/service/bench_service_memoire
// Options: --connexions N (64), --tours N (4), --requete OCTETS and --depot OCTETS (the largest request
// and deposit piece the service takes: TSessionService::TailleMaxRequete); QEL_BENCH_SERVICE=<path>
// names another build of the service (laid out as in the build folder, its assembly in
// ../../VeyClientCOM), to compare; an earlier service took any message up to 16 MiB:
//   QEL_BENCH_SERVICE=<old>/suite/client/qel_veyclient_service build/bench/service/bench_service_memoire \
//       --requete 16777000 --depot 16777000
//
// Figures (Debug builds of both services; the machine's 8 processors shared with seven other engineers'
// builds and tests; 64 connections, all signed in).
//   At the end (11:06 UTC, load average 39 to 44): this service, 4 rounds: peak 67.0 MB (32 MB before
//     the rounds), 27.6 MB three seconds after the connections closed; the previous service, 1 round of
//     16 MiB messages: peak 2,105 MB, 2,103 MB still held after: 31x this one's peak.
//   Earlier (load average 41 to 49):
//   this service, 4 rounds: resident 24 MB at start, 32 MB once the 64 are signed in; peak during the
//     rounds 72.0 MB (VmHWM); 28 MB three seconds after the connections closed. Of the 512 requests,
//     369 were refused by the bound on a user's bytes in flight (32 MiB: some seven deposit pieces at
//     once), the others for what they held (the long name, the ".." deposit).
//   this service, 1 round: peak 78.7 MB, 28 MB after.
//   this service sent the previous one's largest messages (--requete 16777000 --depot 16777000), 1
//     round: each refused from its length, its bytes dropped as they came: peak 35.2 MB, 30 MB after.
//   the previous service (any message up to 16 MiB: --requete 16777000 --depot 16777000), 1 round:
//     peak 2,115 MB, and 2,103 MB still held three seconds after the connections closed (the heaps of
//     the connections' threads keep what the messages took). An earlier run, 13 of the 64 signed in
//     (the others refused by the sign-in throttle, their sign-ins sent at once): peak 3,354 MB, 429 MB
//     after. Four rounds would take several times that, which this shared machine was not asked for.
#include "bench/ServeurBench.h"
#include "bench/service/CompteServiceBench.h"
#include "bench/service/StatutProcessus.h"
#include "dal/engines/MariaDBConnexion.h"
#include "platform/dotnet/Composant.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/service/FilService.h"
#include "suite/client/service/SessionService.h"
#include "suite/client/service/ValeursFil.h"
#include "tests/suite/client/FilEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace FilService;

namespace {

const QString Collaborateur = u"M1"_s;
const QString Base = u"qel_bench_memoire_service"_s;

QString MotDePasse()
{
    return u"bench-memoire-"_s + Collaborateur; // a bench base's password only
}

QString Adresse()
{
    const int port = qEnvironmentVariableIntValue("QEL_TEST_MYSQL_PORT");
    return qEnvironmentVariable("QEL_TEST_MYSQL_HOST") + u':' + QString::number(port == 0 ? 3306 : port);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServeurBench::Exiger();
    const QStringList arguments = app.arguments();
    const auto option = [&arguments](const QString &Nom, qint64 Defaut) {
        const qsizetype i = arguments.indexOf(Nom);
        return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1).toLongLong() : Defaut;
    };
    const int nbConnexions = int(option(u"--connexions"_s, 64));
    const int nbTours = int(option(u"--tours"_s, 4));
    // The bytes of the message less its envelope (kind, names, flags: under a hundred bytes).
    const qint64 requete = option(u"--requete"_s, TSessionService::TailleMaxRequete(RequeteFil::Creer)) - 100;
    const qint64 depot = option(u"--depot"_s, TSessionService::TailleMaxRequete(RequeteFil::Deposer)) - 100;

    // The bench's component base, made again at each run.
    TMariaDBParametres serveur = ServeurBench::Parametres();
    {
        TMariaDBConnexion cnx;
        cnx.Connecter(serveur);
        cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(Base));
    }
    QTemporaryDir dossier;
    const TCompteSysteme compte =
        CompteServiceBench(serveur.Utilisateur, serveur.MotDePasse, Adresse(), Base);
    {
        TAdministrationClient admin(compte, Adresse(), Base);
        admin.CreerBase();
        admin.AjouterCollaborateur(Collaborateur, u"Mémoire"_s, u"Banc"_s, 1);
        admin.DefinirMotDePasse(Collaborateur, MotDePasse());
    }
    CompteSysteme::Ecrire(dossier.filePath(u"compte.conf"_s), compte);
    QDir().mkpath(dossier.filePath(u"etat"_s));
    const QString socket = dossier.filePath(u"s.sock"_s);
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QEL_VEYCLIENT_CONFIG"_s, dossier.filePath(u"compte.conf"_s));
    env.insert(u"QEL_VEYCLIENT_CLE"_s, dossier.filePath(u"QELVeyClient.cle"_s));
    env.insert(u"QEL_VEYCLIENT_COMPTES"_s, dossier.filePath(u"etat/QELVeyClient.comptes"_s));
    env.remove(u"QEL_VEYCLIENT_SERVICE"_s);
    service.setProcessEnvironment(env);
    service.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString programme = qEnvironmentVariableIsEmpty("QEL_BENCH_SERVICE")
                                  ? CheminEssai("SERVICE_CLIENT")
                                  : qEnvironmentVariable("QEL_BENCH_SERVICE");
    service.start(programme, {u"--socket"_s, socket, u"--etat"_s, dossier.filePath(u"etat"_s), u"--journal"_s,
                              dossier.filePath(u"journal"_s)});
    while (!QFileInfo::exists(socket) && service.state() != QProcess::NotRunning)
        service.waitForFinished(20);
    if (!QFileInfo::exists(socket)) {
        std::fprintf(stderr, "qel_veyclient_service n'a pas démarré\n");
        return 1;
    }
    const qint64 pid = service.processId();
    std::printf("service %s (pid %lld), %d connexions, %d tours, requête %lld octets, dépôt %lld octets\n",
                qPrintable(programme), pid, nbConnexions, nbTours, requete + 100, depot + 100);
    std::printf("au démarrage : VmRSS %lld kB\n", StatutProcessus(pid, "VmRSS"));

    std::vector<std::unique_ptr<TFil>> fils;
    for (int i = 0; i < nbConnexions; ++i)
        fils.push_back(std::make_unique<TFil>(socket));
    // One after the other: sign-ins of one collaborator at once would count as attempts against his
    // throttle.
    int connectes = 0;
    for (auto &fil : fils)
        try {
            if (fil->Connecter(Collaborateur, MotDePasse(), Adresse(), Base))
                ++connectes;
        } catch (const std::exception &) {
        }
    std::printf("connectés : %d sur %d ; VmRSS %lld kB (pic des connexions %lld kB)\n", connectes,
                nbConnexions, StatutProcessus(pid, "VmRSS"), StatutProcessus(pid, "VmHWM"));
    // The sign-ins' password checks (64 MiB each) are not what is measured: the peak starts here.
    {
        QFile raz(u"/proc/%1/clear_refs"_s.arg(pid));
        if (!raz.open(QIODevice::WriteOnly) || raz.write("5") != 1)
            std::fprintf(stderr,
                         "pic du service non remis à zéro (lancez le banc sous le compte du service)\n");
    }
    const qint64 avant = StatutProcessus(pid, "VmRSS");
    std::atomic<int> acceptes{0}, bornes{0}, refuses{0}, coupes{0};
    {
        const QString nom(int(requete / 2), u'x'); // two bytes a character once decoded, one on the wire
        const QByteArray octets(int(depot), 'x');
        std::vector<std::thread> envois;
        for (auto &fil : fils)
            envois.emplace_back([&] {
                for (int t = 0; t < nbTours; ++t) {
                    for (const TMessageFil &m :
                         {TMessageFil{RequeteFil::Creer, QString(nom + u'é'), qint64(NumeroSignature({}))},
                          TMessageFil{RequeteFil::Deposer, u".."_s, octets, true}}) {
                        try {
                            const TMessageFil reponse = fil->Demander(m);
                            const QString *texte =
                                reponse.size() > 1 ? std::get_if<QString>(&reponse.at(1)) : nullptr;
                            if (reponse.value(0) == TValeurFil(true))
                                ++acceptes;
                            else if (texte && texte->startsWith(u"Message refusé"_s))
                                ++bornes;
                            else
                                ++refuses;
                        } catch (const std::exception &) {
                            ++coupes;
                            return;
                        }
                    }
                }
            });
        for (std::thread &t : envois)
            t.join();
    }
    std::printf("pendant les envois : VmHWM %lld kB (VmRSS avant %lld kB) ; réponses : %d acceptées, "
                "%d refusées par les bornes, %d refusées autrement, %d connexions coupées\n",
                StatutProcessus(pid, "VmHWM"), avant, acceptes.load(), bornes.load(), refuses.load(),
                coupes.load());
    fils.clear();
    QThread::sleep(3);
    std::printf("3 s après la fin des connexions : VmRSS %lld kB\n", StatutProcessus(pid, "VmRSS"));
    std::fflush(stdout);
    service.terminate();
    service.waitForFinished(30000);
    TMariaDBConnexion cnx;
    cnx.Connecter(serveur);
    cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(Base));
    // Every request sent is one the service must refuse, on every connection signed in: anything else is
    // an error of the run (a refused sign-in measures nothing), and the status says so.
    const int erreurs = (nbConnexions - connectes) + acceptes.load() + coupes.load();
    if (erreurs > 0) {
        std::fprintf(stderr, "ERROR OCCURRED: %d connexions refusées, %d requêtes acceptées, %d coupées\n",
                     nbConnexions - connectes, acceptes.load(), coupes.load());
        return 1;
    }
    return 0;
}
