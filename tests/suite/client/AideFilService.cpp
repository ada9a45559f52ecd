// What a collaborator's own program could send the component's service, speaking its wire directly in a
// process of its own that the tests run as another system user. Each mode prints its findings on
// standard output:
//   dialogue SOCKET     one request per line read on standard input, fields separated by tabs, one
//                       answer per line:
//                         creer TYPE                  -> "OK #<id>" or "NON <message>"
//                         appeler ID METHODE ARG...   -> "OK <value>" or "NON <message>"
//                         lire ID PROPRIETE           -> idem
//                       an argument is "s:text", "b:true"/"b:false", "i:<int32>", "p:<product>" or "o:<id>"
//                       (an object of the connection, of the type its creation answered); a value
//                       answered prints as its text, "true"/"false", its number, "#<id>" for an object,
//                       "null" for none
//   trames SOCKET N     opens N connections, each announcing a 16 MiB message and sending 100 bytes of
//                       it; prints "ENVOYEES <connections made>", waits for a line on standard input,
//                       then for the service to close each one (60 s at most in all) and prints
//                       "COUPEES <connections the service closed>"
//   depot SOCKET OCTETS sends that many bytes as a file's deposit, in pieces, without signing in; prints
//                       "DEPOSES <bytes accepted>" then "REFUS <why>" or "ACCEPTE"
//   jeton SOCKET CODE JETON SERVEUR BASE
//                       signs in with a session token for a password; prints "ACCEPTE" or
//                       "REFUSE <errmsg>"
// A service out of reach prints "NON service injoignable : <reason>" (dialogue) or "INJOIGNABLE".
#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cerrno>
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
    const int erreur = errno;
    if (fd >= 0)
        ::close(fd);
    errno = erreur;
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

// The text a refusal carries after its status.
QString Texte(const TMessageFil &Reponse)
{
    const QString *texte = Reponse.size() > 1 ? std::get_if<QString>(&Reponse.at(1)) : nullptr;
    return texte ? *texte : QString();
}

QString TexteValeur(const TValeurFil &Valeur)
{
    if (const auto *t = std::get_if<QString>(&Valeur))
        return *t;
    if (const auto *b = std::get_if<bool>(&Valeur))
        return *b ? u"true"_s : u"false"_s;
    if (const auto *i = std::get_if<qint32>(&Valeur))
        return QString::number(*i);
    if (const auto *i = std::get_if<qint64>(&Valeur))
        return QString::number(*i);
    if (const auto *o = std::get_if<TObjetFil>(&Valeur))
        return u"#"_s + QString::number(o->Id);
    return u"null"_s;
}

int Dialogue(const QString &Socket)
{
    const int fd = Connecter(Socket);
    if (fd < 0) {
        std::printf("NON service injoignable : %s\n", std::strerror(errno));
        return 1;
    }
    QHash<quint64, QString> types;
    std::string ligne;
    while (std::getline(std::cin, ligne)) {
        const QStringList champs = QString::fromStdString(ligne).split(u'\t');
        TMessageFil requete;
        const QString &verbe = champs.at(0);
        if (verbe == u"creer"_s && champs.size() == 2) {
            requete = {RequeteFil::Creer, champs.at(1), qint64(NumeroSignature({}))};
        } else if (verbe == u"lire"_s && champs.size() == 3) {
            const quint64 id = champs.at(1).toULongLong();
            requete = {RequeteFil::Lire, TObjetFil{id, types.value(id)}, champs.at(2), false};
        } else if (verbe == u"appeler"_s && champs.size() >= 3) {
            const quint64 id = champs.at(1).toULongLong();
            QStringList parametres;
            TMessageFil arguments;
            for (const QString &a : champs.mid(3)) {
                const QString v = a.mid(2);
                if (a.startsWith(u"s:"_s)) {
                    parametres << u"System.String"_s;
                    arguments << v;
                } else if (a.startsWith(u"b:"_s)) {
                    parametres << u"System.Boolean"_s;
                    arguments << (v == u"true"_s);
                } else if (a.startsWith(u"p:"_s)) {
                    parametres << u"QELVeyClientCOM.TypeProduit"_s;
                    arguments << qint32(v.toInt());
                } else if (a.startsWith(u"i:"_s)) {
                    parametres << u"System.Int32"_s;
                    arguments << qint32(v.toInt());
                } else {
                    parametres << types.value(v.toULongLong());
                    arguments << TObjetFil{v.toULongLong(), types.value(v.toULongLong())};
                }
            }
            requete = {RequeteFil::Appeler, TObjetFil{id, types.value(id)}, champs.at(2),
                       qint64(NumeroSignature(parametres))};
            requete << arguments;
        } else {
            std::printf("NON commande inconnue\n");
            std::fflush(stdout);
            continue;
        }
        try {
            Envoyer(fd, requete);
            const std::optional<TMessageFil> reponse = Recevoir(fd);
            if (!reponse) {
                std::printf("NON connexion fermée\n");
                return 1;
            }
            const bool ok = !reponse->isEmpty() && reponse->front() == TValeurFil(true);
            const QString valeur = reponse->size() > 1 ? TexteValeur(reponse->at(1)) : QString();
            if (ok && verbe == u"creer"_s)
                if (const auto *o = std::get_if<TObjetFil>(&reponse->at(1)))
                    types.insert(o->Id, o->Type);
            std::printf("%s %s\n", ok ? "OK" : "NON", qPrintable(valeur.simplified()));
        } catch (const std::exception &e) {
            std::printf("NON %s\n", e.what());
        }
        std::fflush(stdout);
    }
    ::close(fd);
    return 0;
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

// Connections one after another, each sending a request the service refuses: a flood of refusals.
int Refus(const QString &Socket, int Nombre)
{
    int refusees = 0;
    for (int i = 0; i < Nombre; ++i) {
        const int fd = Connecter(Socket);
        if (fd < 0)
            continue;
        try {
            if (Demander(fd, {RequeteFil::Creer, u"Type.Inconnu"_s, qint64(NumeroSignature({}))}).value(0) ==
                TValeurFil(false))
                ++refusees;
        } catch (const EFil &) {
        }
        ::close(fd);
    }
    std::printf("REFUSEES %d\n", refusees);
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
    if (mode == u"dialogue"_s && a.size() == 3)
        return Dialogue(a.at(2));
    if (mode == u"trames"_s && a.size() == 4)
        return Trames(a.at(2), a.at(3).toInt());
    if (mode == u"refus"_s && a.size() == 4)
        return Refus(a.at(2), a.at(3).toInt());
    if (mode == u"depot"_s && a.size() == 4)
        return Depot(a.at(2), a.at(3).toLongLong());
    if (mode == u"jeton"_s && a.size() == 7)
        return Jeton(a.at(2), a.mid(3));
    std::fprintf(stderr, "usage : %s dialogue|trames|refus|depot|jeton SOCKET ...\n", argv[0]);
    return 2;
}
