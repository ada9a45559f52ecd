#pragma once

#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"

#include <functional>
#include <memory>

// The service's side: the types the component's assembly declares, with the bridge's arrays and
// dates, in a registry of the service's own; and one connection of a program, whose objects live
// as long as it does.
class TRegistreService : public IRegistreNet
{
public:
    TRegistreService();
    ~TRegistreService() override;
    TTypeNet &DeclarerType(const QString &Nom) override;
    const TTypeNet *Type(const QString &Nom) const override;
    QStringList Noms() const { return FTypes.keys(); }
    // Whether the program may create objects of that type: the assembly's own, not the system's.
    bool Creable(const QString &Nom) const;
    // The rule asked before each request is served (the component's allow-list, by type and member;
    // "new" for a constructor): it raises to refuse. A registry without one serves what it declares
    // (the tests' own small types); the service never runs without the component's.
    std::function<void(const QString &Type, const QString &Membre)> Autorisation;
    void Autoriser(const QString &Type, const QString &Membre) const
    {
        if (Autorisation)
            Autorisation(Type, Membre);
    }

private:
    QHash<QString, TTypeNet *> FTypes;
};

// What one service holds at most, so that neither one collaborator's program nor all of them together
// can take every thread, all the memory or the disk. Each connection is served by a thread of its own
// (a session lives on its thread), so the connections bound the threads. The defaults leave room for
// two hundred collaborators with several programs each.
struct TLimitesService
{
    // Connections at once, in all and per system user (SO_PEERCRED uid).
    int Connexions = 1024;
    int ConnexionsParUtilisateur = 64;
    // A message once begun must arrive whole within this time (the wait between messages has none).
    qint64 DelaiMessageMs = 30000;
    // Bytes of the program's files held in the connections' private folders: per connection, and in
    // all. Nothing is held for a connection where no collaborator is signed in.
    qint64 DepotParConnexion = qint64(4) << 30;
    qint64 DepotTotal = qint64(16) << 30;
    // Bytes of requests a system user's connections may have on their way in at once (received, or
    // being received, and not yet answered). A request beyond it is refused at once, its bytes dropped
    // as they come; never below the largest request (TSessionService::TailleMaxRequete).
    qint64 OctetsParUtilisateur = qint64(32) << 20;
};

// Serves one connection until the peer closes it or breaks the wire format. The peer's uid and pid
// (SO_PEERCRED) are logged with each request; never an argument. Each request is answered, a
// component's refusal as [false, its messages].
class TSessionService
{
public:
    TSessionService(int Socket, TRegistreService &Registre);
    ~TSessionService();
    TSessionService(const TSessionService &) = delete;
    TSessionService &operator=(const TSessionService &) = delete;

    // The most one request may hold, by its kind: a deposit's piece of a file with its name, else
    // what any member takes (paths, codes, a remembered text, lists of numbers). A request beyond it is
    // refused with that reason before its body is held.
    static quint32 TailleMaxRequete(qint32 Genre);
    static void DefinirLimites(const TLimitesService &Limites);
    static const TLimitesService &Limites();
    // What the assembly the service loaded answers for the connection the calling thread serves: its
    // peer's uid is given to it (tokens are bound to it), and it tells whether a collaborator is
    // signed in there. Unset (the tests' own registries), nobody is ever signed in and no deposit is
    // refused for it.
    static void DefinirCrochets(void (*DefinirPair)(qint64), bool (*SessionOuverte)());
    // Counts a connection just accepted against the limits, before any thread serves it: true when it
    // may be served (a TSessionService on it then releases its place); otherwise it is answered the
    // refusal [false, why] and closed.
    static bool Admettre(int Socket);
    // The private folders that services killed before they could remove them left in the temporary
    // folder (files the programs had sent, a restore's dump among them): removed at start.
    static void NettoyerDepotsAbandonnes();

    void Servir();
    // A question to the program of the call the calling thread is serving (FichiersFil and
    // RequeteFil::Question); [false] when there is none.
    static FilService::TMessageFil Question(const FilService::TMessageFil &Question);
    // Whether the program of the call the calling thread is serving still holds its connection (true
    // when the thread serves none). Never reads from it.
    static bool AppelantPresent();
    // One request's answer (for the tests, which talk to a session without a socket).
    FilService::TMessageFil Traiter(const FilService::TMessageFil &Requete);

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> D;
};
