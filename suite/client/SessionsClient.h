#pragma once

#include <QString>

#include <optional>

// The component's sign-in sessions, in memory only: a token handed out after a sign-in stands for the
// collaborator's password at the component's other services, on the same server and base, until the
// session that issued it ends.
struct TSessionClient
{
    QString Collaborateur;
    QString Serveur;
    QString Base;
};

namespace SessionsClient {

// A new random token for the session.
QString Ouvrir(const TSessionClient &Session);

// The session of a live token, none otherwise.
std::optional<TSessionClient> Trouver(const QString &Jeton);

// True when the token is live and was issued to that collaborator on that server and base.
bool Accepter(const QString &Jeton, const TSessionClient &Demande);

// Ends the session; the token is refused from then on.
void Fermer(const QString &Jeton);

} // namespace SessionsClient
