/*
 * Keeps the sign-in sessions in one table for the whole process, from random token to session,
 * guarded by one mutex. Ouvrir stamps a session with the calling thread's peer and Trouver gives
 * it back only to a thread with the same peer, so DefinirPair must run before either on a thread
 * that serves a connection. Accepter also compares the collaborator, server and base.
 */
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

thread_local qint64 PairDuFil = -1;

} // namespace

void DefinirPair(qint64 Uid)
{
    PairDuFil = Uid;
}

qint64 Pair()
{
    return PairDuFil;
}

QString Ouvrir(const TSessionClient &Session)
{
    const QString jeton = MotDePasseHache::JetonAleatoire();
    // Whatever Uid the caller filled in is replaced.
    TSessionClient session = Session;
    session.Uid = PairDuFil;
    const QMutexLocker verrou(&Verrou());
    Sessions().insert(jeton, session);
    return jeton;
}

std::optional<TSessionClient> Trouver(const QString &Jeton)
{
    const QMutexLocker verrou(&Verrou());
    const auto it = Sessions().constFind(Jeton);
    if (it == Sessions().cend() || it->Uid != PairDuFil)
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
