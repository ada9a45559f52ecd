#include "suite/client/TraceClient.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

namespace TraceClient {

namespace {

QMutex Verrou;
QString Chemin;

} // namespace

bool Definir(const QString &NouveauChemin, bool Reinitialiser)
{
    const QMutexLocker verrou(&Verrou);
    Chemin.clear();
    if (NouveauChemin.isEmpty())
        return false;
    QFile fichier(NouveauChemin);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Text | (Reinitialiser ? QIODevice::Truncate : QIODevice::Append);
    if (!fichier.open(mode))
        return false;
    fichier.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Chemin = NouveauChemin;
    return true;
}

QString Fichier()
{
    const QMutexLocker verrou(&Verrou);
    return Chemin;
}

void Ecrire(const QString &Service, const QString &Texte)
{
    const QMutexLocker verrou(&Verrou);
    if (Chemin.isEmpty())
        return;
    QFile fichier(Chemin);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Append))
        return;
    fichier.write(u"%1 %2 : %3\n"_s
                      .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s), Service,
                           QString(Texte).replace(u'\n', u' '))
                      .toUtf8());
}

} // namespace TraceClient
