#include "base/PrivateTemp.h"

#include "base/CrochetEnvoi.h"
#include "base/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateTemp {

namespace {

QString Racine()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime) + QStringLiteral("/qelpaie");
    QString tmp = QString::fromLocal8Bit(qgetenv("TMPDIR"));
    if (tmp.isEmpty() || !QFileInfo(tmp).isDir())
        tmp = QStringLiteral("/tmp");
    while (tmp.size() > 1 && tmp.endsWith(QLatin1Char('/')))
        tmp.chop(1);
    return tmp + QStringLiteral("/qelpaie-%1").arg(getuid());
}

} // namespace

QString Folder()
{
    const QString chemin = Racine();
    const QByteArray natif = QFile::encodeName(chemin);
    if (mkdir(natif.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("Impossible de créer le répertoire temporaire %1 : %2")
                              .arg(chemin, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st = {};
    // lstat: a link planted in a shared folder must not redirect our files.
    if (lstat(natif.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw EInOutError(
            QStringLiteral("Le répertoire temporaire %1 n'appartient pas à l'utilisateur").arg(chemin));
    if ((st.st_mode & 0777) != 0700)
        chmod(natif.constData(), 0700);
    return chemin;
}

bool CreatePrivateFile(const QString &path)
{
    const QByteArray natif = QFile::encodeName(path);
    const int fd = ::open(natif.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok;
}

bool RestrictFile(const QString &path)
{
    return chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

bool WritePrivateFile(const QString &path, const QByteArray &content, QString *error)
{
    const auto echec = [&](int code) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    const QFileInfo info(path);
    if (info.fileName().isEmpty())
        return echec(EISDIR);
    // A test's failure switch may refuse the write: the caller's road then fails as on a full disk.
    if (CrochetEnvoi::FichierRefuse(path)) {
        if (error)
            *error = CrochetEnvoi::MessageRefusFichier(path);
        return false;
    }
    // mkostemp creates the file 0600: no moment where it is readable by others.
    QByteArray temporaire = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                              QStringLiteral(".XXXXXX"));
    const int fd = mkostemp(temporaire.data(), O_CLOEXEC);
    if (fd < 0)
        return echec(errno);
    const auto abandon = [&](int code) {
        ::close(fd);
        ::unlink(temporaire.constData());
        return echec(code);
    };
    const char *p = content.constData();
    qsizetype reste = content.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, size_t(reste));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        p += n;
        reste -= n;
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temporaire.constData());
        return echec(code);
    }
    if (::rename(temporaire.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        ::unlink(temporaire.constData());
        return echec(code);
    }
    return true;
}

} // namespace PrivateTemp
