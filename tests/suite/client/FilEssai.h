/*
 * Speaks to the service directly over its Unix socket, so that a test chooses every request
 * itself. A request is a list whose first item is the RequeteFil code; Demander sends it and waits
 * for its reply, and the other calls all go through it. Creer returns the handle that Appeler and
 * Lire then name, and Connecter leaves the session's handle in FSession for later requests. One
 * connection lasts as long as the object.
 */
#pragma once

#include "platform/dotnet/Composant.h"
#include "suite/client/service/FilService.h"
#include "suite/client/service/ValeursFil.h"

#include <QFile>

#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A raw connection of a test's (or a bench's) own to the component's service, speaking its wire.
class TFil
{
public:
    explicit TFil(const QString &Socket)
    {
        sockaddr_un adresse{};
        adresse.sun_family = AF_UNIX;
        const QByteArray chemin = QFile::encodeName(Socket);
        // The structure was zeroed, so the copied path is ended by a zero that isn't copied.
        std::memcpy(adresse.sun_path, chemin.constData(), size_t(chemin.size()));
        FSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FSocket < 0 || ::connect(FSocket, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0)
            throw std::runtime_error("service injoignable");
    }
    ~TFil() { ::close(FSocket); }
    // The destructor closes FSocket, so a copy would close the same descriptor twice.
    TFil(const TFil &) = delete;
    TFil &operator=(const TFil &) = delete;

    int Socket() const { return FSocket; }
    // Throws EFil when the service closes the connection instead of answering.
    FilService::TMessageFil Demander(const FilService::TMessageFil &Requete)
    {
        FilService::Envoyer(FSocket, Requete);
        const std::optional<FilService::TMessageFil> reponse = FilService::Recevoir(FSocket);
        if (!reponse)
            throw FilService::EFil("le service a fermé la connexion");
        return *reponse;
    }
    FilService::TObjetFil Creer(const QString &Type)
    {
        // An empty list of types gives the number of the signature without parameters.
        return Objet(Demander({RequeteFil::Creer, Type, qint64(NumeroSignature({}))}));
    }
    static FilService::TObjetFil Objet(const FilService::TMessageFil &Reponse)
    {
        // The size is tested before the second item is read, so a shorter or different reply
        // throws here rather than passing for an object.
        if (Reponse.size() != 2 || !std::holds_alternative<FilService::TObjetFil>(Reponse.at(1)))
            throw std::runtime_error("objet refusé par le service");
        return std::get<FilService::TObjetFil>(Reponse.at(1));
    }
    // Types chooses the method's signature through its number; Arguments are added after it, one
    // for each type and in the same order.
    FilService::TMessageFil Appeler(const FilService::TObjetFil &O, const QString &Methode,
                                    const QStringList &Types, const FilService::TMessageFil &Arguments)
    {
        return Demander(
            FilService::TMessageFil{RequeteFil::Appeler, O, Methode, qint64(NumeroSignature(Types))} +
            Arguments);
    }
    FilService::TMessageFil Lire(const FilService::TObjetFil &O, const QString &Propriete)
    {
        return Demander({RequeteFil::Lire, O, Propriete, false});
    }
    // Signs the collaborator in on this connection.
    bool Connecter(const QString &Code, const QString &MotDePasse, const QString &Serveur,
                   const QString &Base)
    {
        // FSession is replaced before the answer is known, so it also changes when the sign-in is
        // refused.
        FSession = Creer(QStringLiteral("QELVeyClientCOM.Connexion.QELConnexion"));
        // The whole reply is compared: anything but exactly two true values counts as not signed
        // in.
        return Appeler(FSession, QStringLiteral("Connect"), QStringList(4, QStringLiteral("System.String")),
                       {Code, MotDePasse, Serveur, Base}) == FilService::TMessageFil{true, true};
    }
    // Signs A, the tests' collaborator, in.
    bool ConnecterA(const QString &Serveur, const QString &Base,
                    const QString &MotDePasse = QStringLiteral("motdepasse A"))
    {
        return Connecter(QStringLiteral("A"), MotDePasse, Serveur, Base);
    }
    FilService::TMessageFil Deposer(const QString &Nom, const QByteArray &Octets, bool Premier)
    {
        return Demander({RequeteFil::Deposer, Nom, Octets, Premier});
    }
    FilService::TObjetFil FSession;

private:
    int FSocket = -1;
};
