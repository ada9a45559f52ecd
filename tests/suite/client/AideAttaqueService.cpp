// What a collaborator's own program could send the component's service, in a process of its own that
// the tests run as another system user. Each mode prints its findings on standard output:
//   trames SOCKET N     opens N connections, each announcing a 16 MiB message and sending 100 bytes of
//                       it; prints "ENVOYEES <connections made>", waits for a line on standard input,
//                       then for the service to close each one (60 s at most in all) and prints
//                       "COUPEES <connections the service closed>"
//   depot SOCKET OCTETS sends that many bytes as a file's deposit, in pieces, without signing in; prints
//                       "DEPOSES <bytes accepted>" then "REFUS <why>" or "ACCEPTE"
//   jeton SOCKET CODE JETON SERVEUR BASE
//                       signs in with a session token for a password; prints "ACCEPTE" or
//                       "REFUSE <errmsg>"
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace FilService;
using namespace Qt::StringLiterals;

namespace {

int Connecter(const QString &Chemin)
{
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const QByteArray chemin = QFile::encodeName(Chemin);
    std::memcpy(adresse.sun_path, chemin.constData(), size_t(std::min<qsizetype>(chemin.size(), 107)));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

TMessageFil Demander(int Socket, const TMessageFil &Requete)
{
    Envoyer(Socket, Requete);
    const std::optional<TMessageFil> reponse = Recevoir(Socket);
    if (!reponse)
        throw EFil("le service a fermé la connexion");
    return *reponse;
}

QString Texte(const TMessageFil &Reponse)
{
    const QString *texte = Reponse.size() > 1 ? std::get_if<QString>(&Reponse.at(1)) : nullptr;
    return texte ? *texte : QString();
}

int Trames(const QString &Socket, int Nombre)
{
    std::vector<int> connexions;
    for (int i = 0; i < Nombre; ++i) {
        const int fd = Connecter(Socket);
        if (fd < 0)
            continue;
        char debut[104] = {};
        qToLittleEndian(quint32(TailleMax), debut);
        // Sent whether or not the service already closed the connection (refused at its door).
        [[maybe_unused]] const ssize_t n = ::send(fd, debut, sizeof debut, MSG_NOSIGNAL | MSG_DONTWAIT);
        connexions.push_back(fd);
    }
    std::printf("ENVOYEES %zu\n", connexions.size());
    std::fflush(stdout);
    std::string ligne;
    std::getline(std::cin, ligne);
    int coupees = 0;
    const QDeadlineTimer fin(60000);
    for (const int fd : connexions) {
        // Closed by the service: the end of the stream (after a refusal, if any) or a reset.
        for (;;) {
            pollfd attente{fd, POLLIN, 0};
            if (::poll(&attente, 1, int(std::max<qint64>(fin.remainingTime(), 0))) <= 0)
                break;
            char tampon[4096];
            const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
            if (n <= 0) {
                ++coupees;
                break;
            }
        }
        ::close(fd);
    }
    std::printf("COUPEES %d\n", coupees);
    return 0;
}

int Depot(const QString &Socket, qint64 Octets)
{
    const int fd = Connecter(Socket);
    if (fd < 0) {
        std::printf("INJOIGNABLE\n");
        return 1;
    }
    const QByteArray morceau(FichiersFil::Morceau, 'x');
    qint64 acceptes = 0;
    QString depot = u"depot.sql"_s;
    QString refus;
    try {
        while (acceptes < Octets && refus.isEmpty()) {
            const QByteArray piece =
                morceau.left(qsizetype(std::min<qint64>(Octets - acceptes, morceau.size())));
            const TMessageFil r = Demander(fd, {RequeteFil::Deposer, depot, piece, acceptes == 0});
            if (r.value(0) != TValeurFil(true))
                refus = Texte(r);
            else {
                depot = Texte(r);
                acceptes += piece.size();
            }
        }
    } catch (const EFil &e) {
        refus = QString::fromUtf8(e.what());
    }
    std::printf("DEPOSES %lld\n%s\n", acceptes,
                refus.isEmpty() ? "ACCEPTE" : qPrintable(u"REFUS "_s + refus));
    ::close(fd);
    return 0;
}

int Jeton(const QString &Socket, const QStringList &Arguments)
{
    const int fd = Connecter(Socket);
    if (fd < 0) {
        std::printf("INJOIGNABLE\n");
        return 1;
    }
    try {
        const TMessageFil cree = Demander(fd, {RequeteFil::Creer, u"QELVeyClientCOM.Connexion.QELConnexion"_s,
                                               qint64(NumeroSignature({}))});
        const auto *cnx = cree.size() == 2 ? std::get_if<TObjetFil>(&cree.at(1)) : nullptr;
        if (!cnx)
            throw EFil("objet refusé par le service");
        TMessageFil requete{RequeteFil::Appeler, *cnx, u"Connect"_s,
                            qint64(NumeroSignature(QStringList(4, u"System.String"_s)))};
        for (const QString &a : Arguments)
            requete << a;
        if (Demander(fd, requete) == TMessageFil{true, true})
            std::printf("ACCEPTE\n");
        else
            std::printf("REFUSE %s\n",
                        qPrintable(Texte(Demander(fd, {RequeteFil::Lire, *cnx, u"errmsg"_s, false}))));
    } catch (const EFil &e) {
        std::printf("REFUSE %s\n", e.what());
    }
    ::close(fd);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);
    if (mode == u"trames"_s && a.size() == 4)
        return Trames(a.at(2), a.at(3).toInt());
    if (mode == u"depot"_s && a.size() == 4)
        return Depot(a.at(2), a.at(3).toLongLong());
    if (mode == u"jeton"_s && a.size() == 7)
        return Jeton(a.at(2), a.mid(3));
    std::fprintf(stderr, "usage : %s trames|depot|jeton SOCKET ...\n", argv[0]);
    return 2;
}
