#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QMutex>
#include <QPair>

#include <atomic>
#include <functional>
#include <thread>

// One request as the test server received it.
struct TRequeteRecue
{
    QByteArray Methode;
    QByteArray Cible;
    QList<QPair<QByteArray, QByteArray>> EnTetes;
    QByteArray Corps;

    // The value of the first header of that name (case ignored); empty when absent.
    QByteArray EnTete(const QByteArray &Nom) const;
    int NombreEnTetes(const QByteArray &Nom) const;
};

// What the server does with a request: answer with raw bytes, reset the connection, or say nothing
// until the client gives up.
struct TReponseEssai
{
    enum TAction { Repondre, Reinitialiser, Silence };
    TAction Action = Repondre;
    QByteArray Brut;
};

// A small HTTP/1.1 server on a loopback port, run by a thread of the test. It reads each request
// whole (answering "100 Continue" when asked), records it, and does what the handler says, then
// closes the connection.
class TServeurHttpEssai
{
public:
    using TGestionnaire = std::function<TReponseEssai(const TRequeteRecue &Requete, int Numero)>;

    explicit TServeurHttpEssai(TGestionnaire Gestionnaire);
    ~TServeurHttpEssai();
    TServeurHttpEssai(const TServeurHttpEssai &) = delete;
    TServeurHttpEssai &operator=(const TServeurHttpEssai &) = delete;

    int Port() const { return FPort; }
    QList<TRequeteRecue> Requetes() const;

    // A reply with its status line, Content-Length, "Connection: close", the extra header lines and
    // the body.
    static QByteArray Reponse(int Statut, const QByteArray &Raison, const QByteArray &Corps,
                              const QByteArrayList &EnTetes = {});

private:
    void Servir();
    void Traiter(int Socket);

    TGestionnaire FGestionnaire;
    int FEcoute = -1;
    int FPort = 0;
    std::atomic<bool> FArret{false};
    mutable QMutex FVerrou;
    QList<TRequeteRecue> FRequetes;
    std::thread FFil;
};

// A loopback port nothing listens on (bound, then released).
int PortLibre();
