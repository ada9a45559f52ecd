#pragma once

#include <QString>

#include <optional>

// The component's sign-in sessions, in memory only: a token handed out after a sign-in stands for the
// collaborator's password at the component's other services, on the same server and base, until the
// session that issued it ends. In the component's service, a token is bound to the system user whose
// program it was handed to (the kernel's SO_PEERCRED of its connection): read from another user's
// memory or screen, it opens nothing.
struct TSessionClient
{
    QString Collaborateur;
    QString Serveur;
    QString Base;
    // The system user of the program the session was opened for; -1 in the calling process itself.
    qint64 Uid = -1;
};

namespace SessionsClient {

// The system user of the program whose connection the calling thread serves (the service sets it
// per connection); -1, the default, in the component's own process.
void DefinirPair(qint64 Uid);
qint64 Pair();

// A new random token for the session, bound to the calling thread's peer.
QString Ouvrir(const TSessionClient &Session);

// The session of a live token issued to the calling thread's peer, none otherwise.
std::optional<TSessionClient> Trouver(const QString &Jeton);

// True when the token is live and was issued to that collaborator on that server and base.
bool Accepter(const QString &Jeton, const TSessionClient &Demande);

// Ends the session; the token is refused from then on.
void Fermer(const QString &Jeton);

} // namespace SessionsClient
