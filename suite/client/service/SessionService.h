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

    void Servir();
    // A question to the program of the call the calling thread is serving (FichiersFil and
    // RequeteFil::Question); [false] when there is none.
    static FilService::TMessageFil Question(const FilService::TMessageFil &Question);
    // One request's answer (for the tests, which talk to a session without a socket).
    FilService::TMessageFil Traiter(const FilService::TMessageFil &Requete);

private:
    struct TDonnees;
    std::unique_ptr<TDonnees> D;
};
