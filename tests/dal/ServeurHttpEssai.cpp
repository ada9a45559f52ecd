/*
 * Runs a minimal HTTP server on its own thread so that client code can be tested against chosen
 * replies and failures. The constructor opens the listening socket and starts Servir, which
 * accepts one connection at a time and hands it to Traiter. Traiter reads one request, records it
 * under FVerrou, asks the handler for a reply and closes the socket. The handler runs on the
 * server thread, so state it shares with the test needs care. The destructor stops the loop
 * through FArret, then joins.
 */
#include "tests/dal/ServeurHttpEssai.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits each wait for more request bytes, not the whole request.
constexpr int kAttenteMs = 5000;

// Also true when the peer has closed or the socket is in error; the recv that follows then returns
// 0 or less.
bool AttendreLecture(int Socket, int DelaiMs)
{
    pollfd p{Socket, POLLIN, 0};
    return poll(&p, 1, DelaiMs) > 0;
}

int OuvrirEcoute(int &Port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int oui = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    adresse.sin_port = 0;
    socklen_t taille = sizeof adresse;
    if (bind(s, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0 || listen(s, 8) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr *>(&adresse), &taille) != 0) {
        close(s);
        return -1;
    }
    Port = ntohs(adresse.sin_port);
    return s;
}

} // namespace

QByteArray TRequeteRecue::EnTete(const QByteArray &Nom) const
{
    for (const auto &e : EnTetes)
        if (e.first.compare(Nom, Qt::CaseInsensitive) == 0)
            return e.second;
    return {};
}

// Lets a test detect a header sent twice, which EnTete hides by returning the first.
int TRequeteRecue::NombreEnTetes(const QByteArray &Nom) const
{
    int n = 0;
    for (const auto &e : EnTetes)
        n += e.first.compare(Nom, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return n;
}

int PortLibre()
{
    int port = 0;
    const int s = OuvrirEcoute(port);
    close(s);
    return port;
}

TServeurHttpEssai::TServeurHttpEssai(TGestionnaire Gestionnaire)
    : FGestionnaire(std::move(Gestionnaire))
{
    // The socket must listen before the thread starts, since Servir polls it. Clients may connect
    // as soon as the constructor returns; they wait in the backlog until accepted.
    FEcoute = OuvrirEcoute(FPort);
    FFil = std::thread([this] { Servir(); });
}

TServeurHttpEssai::~TServeurHttpEssai()
{
    // The order matters: the flag ends the loop, join waits for the current connection, and only
    // then can the descriptor be closed without the thread still using it.
    FArret = true;
    FFil.join();
    close(FEcoute);
}

QList<TRequeteRecue> TServeurHttpEssai::Requetes() const
{
    // The list is copied under the lock, so the caller's copy is unaffected by later requests.
    QMutexLocker verrou(&FVerrou);
    return FRequetes;
}

QByteArray TServeurHttpEssai::Reponse(int Statut, const QByteArray &Raison, const QByteArray &Corps,
                                      const QByteArrayList &EnTetes)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(Statut) + ' ' + Raison + "\r\n";
    for (const QByteArray &e : EnTetes)
        r += e + "\r\n";
    r += "Content-Length: " + QByteArray::number(Corps.size()) + "\r\nConnection: close\r\n\r\n";
    return r + Corps;
}

void TServeurHttpEssai::Servir()
{
    while (!FArret) {
        // The short wait bounds how long the loop takes to notice FArret when no client comes.
        if (!AttendreLecture(FEcoute, 50))
            continue;
        const int s = accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        Traiter(s);
    }
}

void TServeurHttpEssai::Traiter(int Socket)
{
    QByteArray lu;
    // False means a timeout, a closed connection or an error; callers treat the three alike.
    const auto lire = [&]() {
        if (!AttendreLecture(Socket, kAttenteMs))
            return false;
        char tampon[8192];
        const ssize_t n = recv(Socket, tampon, sizeof tampon, 0);
        if (n <= 0)
            return false;
        lu.append(tampon, n);
        return true;
    };
    qsizetype fin = -1;
    while ((fin = lu.indexOf("\r\n\r\n")) < 0)
        if (!lire()) {
            // A request whose headers never end is dropped: it is not recorded and the handler is
            // not called.
            close(Socket);
            return;
        }

    TRequeteRecue requete;
    // Splitting on the line feed leaves a carriage return on each line, which trimmed removes.
    const QByteArrayList lignes = lu.left(fin).split('\n');
    const QByteArrayList premiere = lignes.value(0).trimmed().split(' ');
    requete.Methode = premiere.value(0);
    requete.Cible = premiere.value(1);
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QByteArray ligne = lignes.at(i).trimmed();
        const qsizetype deuxPoints = ligne.indexOf(':');
        // Only the first colon separates, so "A: b:c" gives the value "b:c". Lines without a name
        // are skipped.
        if (deuxPoints > 0)
            requete.EnTetes.append({ligne.left(deuxPoints).trimmed(), ligne.mid(deuxPoints + 1).trimmed()});
    }
    // A missing header gives an empty array, which converts to 0, so no body is awaited.
    const qsizetype longueur = requete.EnTete("Content-Length").toLongLong();
    // Removes the headers and their four-byte end mark; what is left is body that arrived in the
    // same reads.
    lu.remove(0, fin + 4);
    // Such a client may hold its body back until this interim reply; it is pointless once the body
    // is already here. 25 is the length of the text.
    if (longueur > lu.size() && requete.EnTete("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        send(Socket, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
    // If the client stops early, the request is still recorded, with the shorter body.
    while (lu.size() < longueur)
        if (!lire())
            break;
    requete.Corps = lu.left(longueur);

    int numero = 0;
    {
        // Recorded before the handler runs, so even a request that gets no reply is counted. The
        // lock is released first, which lets the handler call Requetes. Numbers start at 1.
        QMutexLocker verrou(&FVerrou);
        FRequetes.append(requete);
        numero = int(FRequetes.size());
    }
    const TReponseEssai reponse = FGestionnaire(requete, numero);
    switch (reponse.Action) {
    case TReponseEssai::Repondre: {
        qsizetype envoye = 0;
        // send may accept only part of the reply, so the loop resumes where it stopped.
        // MSG_NOSIGNAL turns a vanished client into an error instead of a signal that ends the
        // process.
        while (envoye < reponse.Brut.size()) {
            const ssize_t n = send(Socket, reponse.Brut.constData() + envoye,
                                   size_t(reponse.Brut.size() - envoye), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            envoye += n;
        }
        shutdown(Socket, SHUT_WR);
        // Lets the client read everything before the socket goes.
        char tampon[256];
        while (AttendreLecture(Socket, 1000) && recv(Socket, tampon, sizeof tampon, 0) > 0) {
        }
        break;
    }
    case TReponseEssai::Reinitialiser: {
        // Closing with a zero linger time sends a reset instead of an orderly end.
        const linger l{1, 0};
        setsockopt(Socket, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        break;
    }
    case TReponseEssai::Silence: {
        QElapsedTimer attente;
        attente.start();
        char tampon[256];
        // Waits in short slices so that the destructor is not held up, and ends when the client
        // closes or after 20 seconds. Bytes received meanwhile are discarded.
        while (!FArret && attente.elapsed() < 20000) {
            if (AttendreLecture(Socket, 50) && recv(Socket, tampon, sizeof tampon, 0) <= 0)
                break;
        }
        break;
    }
    }
    close(Socket);
}
