// qel_veyclient_service: the client component's privileged half, under its own system account. It
// alone reads the system account file, the collaborators' passwords file and the documents' key; the
// program reaches the component's objects through its socket (ServiceDistant), one connection per
// program, each with its own objects. See suite/client/README.md.
#include "suite/client/service/SessionService.h"
#include "suite/client/service/ValeursFil.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <mysql.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace FilService;

namespace {

int TubeArret[2] = {-1, -1};

void Arreter(int)
{
    const char octet = 1;
    [[maybe_unused]] const ssize_t n = ::write(TubeArret[1], &octet, 1);
}

int Ecouter(const QString &Chemin)
{
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray chemin = QFile::encodeName(Chemin);
    // Bound and listening under a name of its own first, then given its name: a program that finds the
    // socket finds it listening (between the bind and the listen a connection would be refused).
    const QByteArray provisoire = chemin + ".prepa" + QByteArray::number(::getpid());
    if (provisoire.size() >= qsizetype(sizeof adresse.sun_path))
        throw std::runtime_error("chemin de socket trop long");
    std::memcpy(adresse.sun_path, provisoire.constData(), size_t(provisoire.size()));
    // A socket left by a service that stopped is replaced; any other file is not.
    struct stat etat
    {};
    if (::lstat(chemin.constData(), &etat) == 0) {
        if (!S_ISSOCK(etat.st_mode))
            throw std::runtime_error(u"%1 existe et n'est pas une socket"_s.arg(Chemin).toStdString());
        ::unlink(chemin.constData());
    }
    ::unlink(provisoire.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket is the group's (the collaborators' accounts belong to the service's group): 0660.
    const mode_t masque = ::umask(0117);
    const int lie = fd < 0 ? -1 : ::bind(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse);
    ::umask(masque);
    if (lie != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::rename(provisoire.constData(), chemin.constData()) != 0) {
        const QString erreur = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(provisoire.constData());
        throw std::runtime_error(u"socket %1 : %2"_s.arg(Chemin, erreur).toStdString());
    }
    return fd;
}

// The service's temporary files (the tools' option files, the documents it hands out, the programs'
// deposits) go to a folder of its own under its state folder: the account's usual one is shared by
// every service and program the account runs on the host, whose leftovers' sweeps would take each
// other's files.
void DefinirTemporaire(const QString &Etat)
{
    const QString chemin = Etat + u"/tmp"_s;
    const QByteArray local = QFile::encodeName(chemin);
    QDir().mkpath(Etat);
    struct stat etat
    {};
    if ((::mkdir(local.constData(), 0700) != 0 && errno != EEXIST) ||
        ::lstat(local.constData(), &etat) != 0 || !S_ISDIR(etat.st_mode) || etat.st_uid != ::geteuid() ||
        ::chmod(local.constData(), 0700) != 0) {
        std::fprintf(stderr,
                     "qel_veyclient_service : dossier temporaire %s impossible à créer : celui du système "
                     "sert (sous systemd, le dossier privé de l'unité)\n",
                     local.constData());
        return;
    }
    ::setenv("TMPDIR", local.constData(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
}

// The thread that writes the log file from the pipe the service's error output goes to.
std::thread FilJournal;

// The peer account a line of the service names at its start ("uid N pid ...", alone or as a
// connection's), -1 for the service's own lines. Only the start is read: the rest of a line may quote
// what a peer sent, which must not charge another account.
qint64 CompteDeLaLigne(std::string_view Ligne)
{
    constexpr std::string_view prefixe = "qel_veyclient_service : ";
    if (!Ligne.starts_with(prefixe))
        return -1;
    Ligne.remove_prefix(prefixe.size());
    for (const std::string_view debut :
         {std::string_view("connexion ("), std::string_view("fin de connexion (")})
        if (Ligne.starts_with(debut)) {
            Ligne.remove_prefix(debut.size());
            break;
        }
    if (!Ligne.starts_with("uid "))
        return -1;
    Ligne.remove_prefix(4);
    qint64 uid = 0;
    size_t chiffres = 0;
    for (; chiffres < Ligne.size() && chiffres < 10 && Ligne[chiffres] >= '0' && Ligne[chiffres] <= '9';
         ++chiffres)
        uid = uid * 10 + (Ligne[chiffres] - '0');
    if (chiffres == 0 || !Ligne.substr(chiffres).starts_with(" pid "))
        return -1;
    return uid;
}

// The log file with a bound: the service's error output goes through a pipe to a thread of its own,
// which, once the file would pass Max bytes, renames it "<file>.1" (the previous one dropped) and
// begins a new one, so that a flood of hostile connections takes at most twice Max on the disk. Each
// peer account's lines take at most a quarter of a file: past it, its lines are left out (said once)
// until the file turns over, so that one account's flood of connections or refused requests cannot
// turn the log over by itself and push out the other collaborators' lines.
void JournaliserBorne(const QString &Fichier, qint64 Max)
{
    // The log names collaborators and the service's files: its owner's only, from its creation.
    const QByteArray chemin = QFile::encodeName(Fichier);
    const auto ouvrir = [chemin](int Drapeaux) {
        const int fd = ::open(chemin.constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | Drapeaux, 0600);
        if (fd >= 0 && ::fchmod(fd, 0600) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    const int fd = ouvrir(0);
    struct stat etat
    {};
    int tube[2] = {-1, -1};
    if (fd < 0 || ::fstat(fd, &etat) != 0 || ::pipe2(tube, O_CLOEXEC) != 0 ||
        ::dup2(tube[1], STDERR_FILENO) < 0)
        throw std::runtime_error(
            u"journal %1 : %2"_s.arg(Fichier, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
    ::close(tube[1]);
    FilJournal = std::thread(
        [fichier = fd, lecture = tube[0], taille = qint64(etat.st_size), chemin, Max, ouvrir]() mutable {
            // What each peer account wrote in the current file, and the lines of it left out.
            struct TPart
            {
                qint64 Octets = 0;
                qint64 Omises = 0;
            };
            std::map<qint64, TPart> parts;
            const qint64 partMax = Max / 4;
            const auto ecrire = [&](std::string_view Texte) {
                for (size_t ecrit = 0; fichier >= 0 && ecrit < Texte.size();) {
                    const ssize_t e = ::write(fichier, Texte.data() + ecrit, Texte.size() - ecrit);
                    if (e < 0 && errno == EINTR)
                        continue;
                    if (e <= 0)
                        break;
                    ecrit += size_t(e);
                }
                taille += qint64(Texte.size());
            };
            const auto tourner = [&](qint64 Octets) {
                if (taille == 0 || taille + Octets <= Max)
                    return;
                if (fichier >= 0)
                    ::close(fichier);
                ::rename(chemin.constData(), (chemin + ".1").constData());
                fichier = ouvrir(O_TRUNC);
                taille = 0;
                // The new file says what the previous one left out, then every account starts afresh.
                for (const auto &[uid, part] : parts)
                    if (part.Omises > 0)
                        ecrire("qel_veyclient_service : uid " + std::to_string(uid) + " : " +
                               std::to_string(part.Omises) + " lignes omises du journal précédent\n");
                parts.clear();
            };
            const auto ligne = [&](std::string_view Ligne) {
                const qint64 uid = CompteDeLaLigne(Ligne);
                if (uid >= 0) {
                    TPart &part = parts[uid];
                    if (part.Omises > 0 || part.Octets + qint64(Ligne.size()) > partMax) {
                        if (part.Omises++ == 0) {
                            const std::string note =
                                "qel_veyclient_service : uid " + std::to_string(uid) +
                                " : part du journal atteinte (" + std::to_string(partMax) +
                                " octets), lignes suivantes omises jusqu'au journal suivant\n";
                            tourner(qint64(note.size()));
                            ecrire(note);
                        }
                        return;
                    }
                    part.Octets += qint64(Ligne.size());
                }
                tourner(qint64(Ligne.size()));
                ecrire(Ligne);
            };
            std::vector<char> tampon(65536);
            std::string reste;
            for (;;) {
                const ssize_t n = ::read(lecture, tampon.data(), tampon.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                reste.append(tampon.data(), size_t(n));
                size_t debut = 0;
                for (size_t fin; (fin = reste.find('\n', debut)) != std::string::npos; debut = fin + 1)
                    ligne(std::string_view(reste).substr(debut, fin + 1 - debut));
                reste.erase(0, debut);
                // A line without end that long is written as it stands.
                if (reste.size() > tampon.size()) {
                    ligne(reste);
                    reste.clear();
                }
            }
            if (!reste.empty())
                ligne(reste);
            if (fichier >= 0)
                ::close(fichier);
            ::close(lecture);
        });
}

// What the log thread still holds goes to the file before the process ends.
void TerminerJournal()
{
    if (!FilJournal.joinable())
        return;
    const int nul = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nul >= 0) {
        ::dup2(nul, STDERR_FILENO);
        ::close(nul);
    }
    FilJournal.join();
}

} // namespace

int main(int argc, char **argv)
{
    // Everything the service writes (archives, extracted files, its temporary files) is its own.
    ::umask(077);
    // Memory freed goes back to the system: each connection's thread would otherwise get a heap of its
    // own (eight per processor) that keeps what its largest message took, and glibc raises the size
    // below which it serves blocks from those heaps to the largest block freed, so that a message's
    // buffers stay held after it. A fixed threshold keeps every buffer of a quarter of a megabyte or
    // more in pages of its own, returned when freed; the heaps are few.
    ::mallopt(M_ARENA_MAX, 8);
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"qel_veyclient_service"_s);
    QCommandLineParser options;
    options.setApplicationDescription(u"Service du composant client : la partie privilégiée du composant, "
                                      "sous son propre compte système."_s);
    options.addHelpOption();
    options.addOption(
        {u"socket"_s, u"Socket Unix où le service écoute."_s, u"chemin"_s, u"/run/qelclient/service.sock"_s});
    options.addOption(
        {u"assembly"_s, u"L'assembly du composant (libQELVeyClientCOM.so)."_s, u"chemin"_s,
         QCoreApplication::applicationDirPath() + u"/../../VeyClientCOM/libQELVeyClientCOM.so"_s});
    options.addOption({u"etat"_s,
                       u"Dossier d'état du service (journal des restaurations en cours), à lui seul."_s,
                       u"dossier"_s, u"/var/lib/qelclient"_s});
    options.addOption({u"journal"_s,
                       u"Fichier où le service écrit son journal (0600), au lieu de la sortie "
                       "d'erreur."_s,
                       u"fichier"_s});
    options.addOption({u"journal-max"_s,
                       u"Octets du journal au-delà desquels il est renommé « <fichier>.1 » (le précédent "
                       "supprimé) et recommencé."_s,
                       u"octets"_s, QString::number(16 * 1024 * 1024)});
    const TLimitesService defaut;
    options.addOption({u"connexions-max"_s, u"Connexions servies à la fois, en tout."_s, u"nombre"_s,
                       QString::number(defaut.Connexions)});
    options.addOption({u"connexions-par-utilisateur"_s,
                       u"Connexions servies à la fois pour un même utilisateur du système."_s, u"nombre"_s,
                       QString::number(defaut.ConnexionsParUtilisateur)});
    options.addOption({u"delai-message-ms"_s, u"Délai pour recevoir un message entier une fois commencé."_s,
                       u"ms"_s, QString::number(defaut.DelaiMessageMs)});
    options.addOption({u"depot-connexion-max"_s,
                       u"Octets des fichiers qu'un programme connecté peut transmettre au service."_s,
                       u"octets"_s, QString::number(defaut.DepotParConnexion)});
    options.addOption({u"depot-total-max"_s,
                       u"Octets des fichiers transmis que le service tient, toutes connexions comprises."_s,
                       u"octets"_s, QString::number(defaut.DepotTotal)});
    options.addOption({u"octets-par-utilisateur"_s,
                       u"Octets de requêtes que les connexions d'un même utilisateur du système peuvent "
                       "transmettre à la fois."_s,
                       u"octets"_s, QString::number(defaut.OctetsParUtilisateur)});
    options.addOption({u"verrou-attente-max"_s,
                       u"Secondes qu'une session peut attendre un verrou des bases communes tenu par la "
                       "transaction d'un collaborateur avant que le service termine la session de ce "
                       "dernier."_s,
                       u"secondes"_s, u"5"_s});
    options.process(app);

    try {
        const auto nombre = [&options](const QString &Nom, qint64 Minimum) {
            bool ok = false;
            const qint64 valeur = options.value(Nom).toLongLong(&ok);
            if (!ok || valeur < Minimum)
                throw std::runtime_error(
                    u"--%1 : nombre entier d'au moins %2 attendu"_s.arg(Nom).arg(Minimum).toStdString());
            return valeur;
        };
        if (options.isSet(u"journal"_s))
            JournaliserBorne(options.value(u"journal"_s), nombre(u"journal-max"_s, 4096));
        DefinirTemporaire(QFileInfo(options.value(u"etat"_s)).absoluteFilePath());
        TLimitesService limites;
        limites.Connexions = int(std::min<qint64>(nombre(u"connexions-max"_s, 1), 1 << 20));
        limites.ConnexionsParUtilisateur =
            int(std::min<qint64>(nombre(u"connexions-par-utilisateur"_s, 1), 1 << 20));
        limites.DelaiMessageMs = nombre(u"delai-message-ms"_s, 1);
        limites.DepotParConnexion = nombre(u"depot-connexion-max"_s, 0);
        limites.DepotTotal = nombre(u"depot-total-max"_s, 0);
        limites.OctetsParUtilisateur =
            nombre(u"octets-par-utilisateur"_s, TSessionService::TailleMaxRequete(RequeteFil::Deposer));
        TSessionService::DefinirLimites(limites);
        const int attenteVerrou = int(std::min<qint64>(nombre(u"verrou-attente-max"_s, 1), 3600));

        mysql_library_init(0, nullptr, nullptr);
        const QString assembly = QFileInfo(options.value(u"assembly"_s)).absoluteFilePath();
        void *module = ::dlopen(QFile::encodeName(assembly).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            throw std::runtime_error(
                u"assembly %1 : %2"_s.arg(assembly, QString::fromLocal8Bit(::dlerror())).toStdString());
        using TEnregistrer = void (*)(IRegistreNet &);
        auto enregistrer =
            reinterpret_cast<TEnregistrer>(::dlsym(module, "qel_veyclient_enregistrer_interne"));
        if (!enregistrer)
            throw std::runtime_error(
                u"%1 n'est pas l'assembly du composant client"_s.arg(assembly).toStdString());
        // The component's allow-list decides what each connection may ask: no service without it.
        using TAutoriser = void (*)(const QString &, const QString &);
        auto autoriser = reinterpret_cast<TAutoriser>(::dlsym(module, "qel_veyclient_autoriser"));
        if (!autoriser)
            throw std::runtime_error(
                u"%1 ne déclare pas ce que le service peut servir"_s.arg(assembly).toStdString());
        static TRegistreService registre;
        registre.Autorisation = autoriser;
        enregistrer(registre);
        // The windows the component shows inside a call (the manual filing's chooser) are the
        // program's: the service asks it.
        using TDefinirQuestion = void (*)(TMessageFil(*)(const TMessageFil &));
        if (auto definir =
                reinterpret_cast<TDefinirQuestion>(::dlsym(module, "qel_veyclient_definir_question")))
            definir(&TSessionService::Question);
        // A restore's swap waits for the bases' readers only while its program is there.
        if (auto definir =
                reinterpret_cast<void (*)(bool (*)())>(::dlsym(module, "qel_veyclient_definir_appelant")))
            definir(&TSessionService::AppelantPresent);
        // Sessions bound to their peer's uid, deposits only for a signed-in collaborator.
        auto definirPair = reinterpret_cast<void (*)(qint64)>(::dlsym(module, "qel_veyclient_definir_pair"));
        auto sessionOuverte = reinterpret_cast<bool (*)()>(::dlsym(module, "qel_veyclient_session_ouverte"));
        auto demarrer =
            reinterpret_cast<void (*)(const char *)>(::dlsym(module, "qel_veyclient_demarrer_service"));
        auto garder = reinterpret_cast<void (*)(int)>(::dlsym(module, "qel_veyclient_garder_verrous"));
        if (!definirPair || !sessionOuverte || !demarrer || !garder)
            throw std::runtime_error(
                u"%1 n'est pas l'assembly du composant client de ce service"_s.arg(assembly).toStdString());
        TSessionService::DefinirCrochets(definirPair, sessionOuverte);
        // What a killed predecessor left (a restore's working bases and account, the programs' files)
        // goes before anyone is served.
        TSessionService::NettoyerDepotsAbandonnes();
        demarrer(QFile::encodeName(QFileInfo(options.value(u"etat"_s)).absoluteFilePath()).constData());
        // No collaborator's transaction holds the firm's shared tables against the others for long.
        garder(attenteVerrou);

        if (::pipe2(TubeArret, O_CLOEXEC) != 0)
            throw std::runtime_error("tube d'arrêt impossible");
        std::signal(SIGTERM, Arreter);
        std::signal(SIGINT, Arreter);
        std::signal(SIGPIPE, SIG_IGN);
        const QString socket = options.value(u"socket"_s);
        const int ecoute = Ecouter(socket);
        std::fprintf(stderr, "qel_veyclient_service : à l'écoute sur %s (uid %u)\n", qPrintable(socket),
                     unsigned(::geteuid()));
        for (;;) {
            pollfd attente[2] = {{ecoute, POLLIN, 0}, {TubeArret[0], POLLIN, 0}};
            if (::poll(attente, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (attente[1].revents)
                break;
            const int client = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Beyond the limits, a connection is answered its refusal and closed here: no thread.
            if (!TSessionService::Admettre(client))
                continue;
            try {
                std::thread([client] { TSessionService(client, registre).Servir(); }).detach();
            } catch (const std::system_error &erreur) {
                // No thread to be had: the connection is closed and its place given back.
                std::fprintf(stderr, "qel_veyclient_service : connexion fermée : %s\n", erreur.what());
                const TSessionService fermee(client, registre);
            }
        }
        ::close(ecoute);
        ::unlink(QFile::encodeName(socket).constData());
        std::fprintf(stderr, "qel_veyclient_service : arrêté\n");
        TerminerJournal();
        // The sessions still open end with the process.
        std::_Exit(0);
    } catch (const std::exception &erreur) {
        std::fprintf(stderr, "qel_veyclient_service : %s\n", erreur.what());
        TerminerJournal();
        std::_Exit(1);
    }
}
