#include "suite/client/SessionsClient.h"

#include "suite/client/MotDePasseHache.h"

#include <QHash>
#include <QMutex>

namespace SessionsClient {

namespace {

QMutex &Verrou()
{
    static QMutex verrou;
    return verrou;
}

QHash<QString, TSessionClient> &Sessions()
{
    static QHash<QString, TSessionClient> sessions;
    return sessions;
}

} // namespace

QString Ouvrir(const TSessionClient &Session)
{
    const QString jeton = MotDePasseHache::JetonAleatoire();
    const QMutexLocker verrou(&Verrou());
    Sessions().insert(jeton, Session);
    return jeton;
}

std::optional<TSessionClient> Trouver(const QString &Jeton)
{
    const QMutexLocker verrou(&Verrou());
    const auto it = Sessions().constFind(Jeton);
    if (it == Sessions().cend())
        return std::nullopt;
    return *it;
}

bool Accepter(const QString &Jeton, const TSessionClient &Demande)
{
    const std::optional<TSessionClient> session = Trouver(Jeton);
    return session && session->Collaborateur.compare(Demande.Collaborateur, Qt::CaseInsensitive) == 0 &&
           session->Serveur == Demande.Serveur && session->Base == Demande.Base;
}

void Fermer(const QString &Jeton)
{
    const QMutexLocker verrou(&Verrou());
    Sessions().remove(Jeton);
}

} // namespace SessionsClient
