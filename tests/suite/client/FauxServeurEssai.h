/*
 * A single thread accepts the connections in turn and either gives each one a relay thread or
 * plays the server's side of the handshake itself, up to a refusal. The constructor returns with
 * the socket already listening, so a test can connect at once to Adresse(). Atomics carry the
 * mode, the count and the result between the test and that thread, while the mutex guards the list
 * of relayed sockets. The destructor stops the accepting thread first, then the relays, and closes
 * their sockets last.
 */
#pragma once

// A server on loopback that speaks as a MariaDB server and asks for clear-text authentication, first
// in its greeting, then by an authentication switch: it records every connection and whether the
// password it waits for arrived. Given the port of a real server, it first relays each connection
// there, until Imposteur() (the real server gone for a restart, its port taken by someone else).
#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TFauxServeurEnClair
{
public:
    // PortReel is a port on loopback. Left at 0, it makes FRelais false, so the impostor answers
    // from the first connection.
    explicit TFauxServeurEnClair(const QByteArray &MotDePasse, int PortReel = 0)
        : FMotDePasse(MotDePasse)
        , FPortReel(PortReel)
        , FRelais(PortReel > 0)
    {
        FEcoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t taille = sizeof adresse;
        // The address still has port 0, so bind picks a free port and getsockname reads it back.
        // Listening starts here, before the thread does: early connections wait in the queue.
        if (FEcoute < 0 || ::bind(FEcoute, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0 ||
            ::listen(FEcoute, 8) != 0 ||
            ::getsockname(FEcoute, reinterpret_cast<sockaddr *>(&adresse), &taille) != 0)
            throw std::runtime_error("faux serveur impossible");
        FPort = ntohs(adresse.sin_port);
        // Started last, since Servir uses the listening socket as soon as it runs.
        FFil = std::thread([this] { Servir(); });
    }
    ~TFauxServeurEnClair()
    {
        ::shutdown(FEcoute, SHUT_RDWR);
        // The shutdown above makes the waiting accept4 fail, which ends Servir. After this join no
        // new relay can be added to the lists walked below.
        FFil.join();
        ::close(FEcoute);
        {
            // Shutting the relayed sockets wakes the poll of each relay thread, which otherwise
            // waits without limit.
            std::lock_guard verrou(FMutex);
            for (const int fd : FRelayes)
                ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread &t : FRelaisFils)
            t.join();
        // Closed only after the relay threads have ended: a descriptor number closed earlier could
        // be given out again while a thread still used it.
        for (const int fd : FRelayes)
            ::close(fd);
    }
    QString Adresse() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    // The connections the impostor met.
    int Connexions() const { return FConnexions; }
    bool MotDePasseRecu() const { return FRecu; }
    // From now on the real server is gone: the connections meet the impostor.
    void Imposteur() { FRelais = false; }

private:
    // Fills exactly Taille bytes, looping because recv on a stream may return fewer than asked.
    // False means the other side closed or failed, and the buffer may then be partly filled.
    static bool Lire(int Fd, char *Octets, size_t Taille)
    {
        while (Taille > 0) {
            const ssize_t n = ::recv(Fd, Octets, Taille, 0);
            if (n <= 0)
                return false;
            Octets += n;
            Taille -= size_t(n);
        }
        return true;
    }
    // Reads one packet and returns its body without the header, or nothing when the connection
    // ends first.
    static std::optional<QByteArray> Paquet(int Fd)
    {
        unsigned char entete[4];
        if (!Lire(Fd, reinterpret_cast<char *>(entete), 4))
            return std::nullopt;
        // The length takes three bytes, lowest first: 05 01 00 gives 5 + 256 = 261. The bytes are
        // unsigned so that values from 0x80 up don't turn negative; the fourth, the packet's
        // number, is not looked at.
        QByteArray corps(entete[0] | entete[1] << 8 | entete[2] << 16, '\0');
        if (!Lire(Fd, corps.data(), size_t(corps.size())))
            return std::nullopt;
        return corps;
    }
    // The reverse of Paquet: a body of 261 bytes goes out behind 05 01 00 and the packet's number.
    static void Envoyer(int Fd, const QByteArray &Corps, char Numero)
    {
        QByteArray paquet;
        paquet += char(Corps.size() & 0xFF);
        paquet += char((Corps.size() >> 8) & 0xFF);
        paquet += char((Corps.size() >> 16) & 0xFF);
        paquet += Numero;
        paquet += Corps;
        // MSG_NOSIGNAL turns a send to a client already gone into an error instead of a SIGPIPE
        // that would end the test process. The result can be dropped, as the next read sees the
        // closed connection.
        [[maybe_unused]] const ssize_t n =
            ::send(Fd, paquet.constData(), size_t(paquet.size()), MSG_NOSIGNAL);
    }
    // Copies each side's bytes to the other until one closes.
    void Relayer(int Client)
    {
        const int serveur = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        adresse.sin_port = htons(quint16(FPortReel));
        // With the real server unreachable the client is just closed; it counts neither as a relay
        // nor in Connexions().
        if (serveur < 0 || ::connect(serveur, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0) {
            ::close(Client);
            if (serveur >= 0)
                ::close(serveur);
            return;
        }
        // Once listed, both descriptors belong to the destructor, which closes them.
        std::lock_guard verrou(FMutex);
        FRelayes.push_back(Client);
        FRelayes.push_back(serveur);
        FRelaisFils.emplace_back([Client, serveur] {
            pollfd fds[2] = {{Client, POLLIN, 0}, {serveur, POLLIN, 0}};
            char tampon[65536];
            for (;;) {
                if (::poll(fds, 2, -1) < 0)
                    break;
                bool fin = false;
                for (int i = 0; i < 2 && !fin; ++i) {
                    // A hang-up or an error goes on to recv as well, whose result then ends the
                    // relay.
                    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                        continue;
                    const ssize_t n = ::recv(fds[i].fd, tampon, sizeof tampon, 0);
                    // n is tested before its conversion to size_t, where -1 would become a huge
                    // length. 1 - i is the other side, and a send that takes fewer than n bytes
                    // also ends the relay.
                    fin = n <= 0 || ::send(fds[1 - i].fd, tampon, size_t(n), MSG_NOSIGNAL) != n;
                }
                if (fin)
                    break;
            }
            ::shutdown(Client, SHUT_RDWR);
            ::shutdown(serveur, SHUT_RDWR);
        });
    }
    void Servir()
    {
        for (;;) {
            const int client = ::accept4(FEcoute, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            // Read once for each connection, so Imposteur() acts from the next one accepted;
            // relays already running go on.
            if (FRelais) {
                Relayer(client);
                continue;
            }
            ++FConnexions;
            // Long password, secure connection, 4.1 protocol, plugin authentication; no TLS.
            const quint32 capacites = 0x1 | 0x8 | 0x200 | 0x8000 | 0x10000 | 0x20000 | 0x80000;
            QByteArray accueil;
            accueil += char(10);
            accueil += QByteArray("5.5.5-10.11.0-MariaDB") + '\0';
            // The length is given because the text constructor would stop at the first zero byte.
            accueil += QByteArray("\x01\x00\x00\x00", 4);
            accueil += QByteArray("abcdefgh") + '\0';
            // The flags add up to 0xB8209 and travel in two halves: 09 82 here, then 0B 00 after
            // the character set and status bytes.
            accueil += char(capacites & 0xFF);
            accueil += char((capacites >> 8) & 0xFF);
            accueil += char(0x21);
            accueil += QByteArray("\x02\x00", 2);
            accueil += char((capacites >> 16) & 0xFF);
            accueil += char((capacites >> 24) & 0xFF);
            // Length of the authentication data: the 8 bytes sent above, the 12 sent below and the
            // closing zero make 21.
            accueil += char(21);
            accueil += QByteArray(10, '\0');
            accueil += QByteArray("ijklmnopqrst") + '\0';
            accueil += QByteArray("mysql_clear_password") + '\0';
            Envoyer(client, accueil, 0);
            std::optional<QByteArray> reponse = Paquet(client);
            if (reponse && !reponse->contains(FMotDePasse)) {
                // Packet 2, after the greeting at 0 and the client's reply at 1. It is sent only
                // if that first reply didn't already hold the password.
                Envoyer(client, QByteArray("\xFE") + "mysql_clear_password" + '\0', 2);
                if (std::optional<QByteArray> suite = Paquet(client))
                    *reponse += *suite;
            }
            if (reponse && reponse->contains(FMotDePasse))
                FRecu = true;
            // The client is refused whether or not the password came, so it gets no session from
            // the impostor.
            Envoyer(client, QByteArray("\xFF\x15\x04#28000Access denied", 21), 4);
            ::close(client);
        }
    }

    QByteArray FMotDePasse;
    int FPortReel = 0;
    std::atomic<bool> FRelais{false};
    int FEcoute = -1;
    int FPort = 0;
    std::atomic<int> FConnexions{0};
    std::atomic<bool> FRecu{false};
    std::thread FFil;
    std::mutex FMutex;
    std::vector<int> FRelayes;
    std::vector<std::thread> FRelaisFils;
};
