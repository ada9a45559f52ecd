/*
 * Appends trace lines to one file chosen for the whole process. A mutex guards the path and stays
 * held through each write, so threads take turns; the file is reopened for every line.
 */
#include "suite/client/TraceClient.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace TraceClient {

namespace {

QMutex Verrou;
QString Chemin;

} // namespace

bool Definir(const QString &NouveauChemin, bool Reinitialiser)
{
    const QMutexLocker verrou(&Verrou);
    // Cleared before any check, so a failure below leaves tracing off instead of continuing in the
    // previous file.
    Chemin.clear();
    if (NouveauChemin.isEmpty())
        return false;
    // The owner's only from its creation (a mode set afterwards leaves a moment where others open it).
    const int fd =
        ::open(QFile::encodeName(NouveauChemin).constData(),
               O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (Reinitialiser ? O_TRUNC : O_APPEND), 0600);
    if (fd < 0)
        return false;
    // The mode passed to open applies only to a file it creates; an existing one is narrowed here.
    const bool prive = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!prive)
        return false;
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
    // The three values are substituted in a single pass, so a %1 inside the text stays as written.
    fichier.write(u"%1 %2 : %3\n"_s
                      .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s), Service,
                           QString(Texte).replace(u'\n', u' '))
                      .toUtf8());
}

} // namespace TraceClient
