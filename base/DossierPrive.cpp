/*
 * Makes and clears working folders whose names carry the id of the process that made them. Creer
 * lets mkdir both create the folder and detect a taken name, so no separate existence test is
 * needed. Balayer parses the same name shape back, so a change to one name format must be made in
 * both.
 */
#include "base/DossierPrive.h"

#include "base/Exception.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace DossierPrive {

QString Creer(const QString &Parent, const QString &Prefixe)
{
    for (int essai = 0; essai < 8; ++essai) {
        const QString chemin = QDir(Parent).filePath(
            Prefixe + QString::number(::getpid()) + u'-' +
            QString::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, u'0'));
        // mkdir refuses a name that exists in any form, a link included, so success means that
        // this call made the folder. Only EEXIST draws another random name.
        if (::mkdir(QFile::encodeName(chemin).constData(), 0700) == 0)
            return chemin;
        if (errno != EEXIST)
            throw EInOutError(u"Impossible de créer le répertoire de travail %1 : %2"_s.arg(
                chemin, QString::fromLocal8Bit(std::strerror(errno))));
    }
    throw EInOutError(u"Impossible de créer un répertoire de travail dans %1"_s.arg(Parent));
}

void Balayer(const QString &Parent, const QString &Prefixe)
{
    const QRegularExpression nom(QRegularExpression::anchoredPattern(QRegularExpression::escape(Prefixe) +
                                                                     u"([0-9]+)-[0-9a-f]{16}"_s));
    const QDir dossier(Parent);
    for (const QString &entree : dossier.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = nom.match(entree);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        // Signal 0 delivers nothing and only tests that the process exists; EPERM means that it
        // runs under another user. An id since reused by another process keeps the folder for now.
        if (pid == ::getpid() || (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM)))
            continue;
        const QString chemin = dossier.filePath(entree);
        // Only a folder of ours, never a link planted under that name.
        struct stat st = {};
        if (::lstat(QFile::encodeName(chemin).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
            st.st_uid == ::getuid())
            QDir(chemin).removeRecursively();
    }
}

} // namespace DossierPrive
