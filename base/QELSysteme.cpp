/*
 * Answers questions about the machine, mostly from /proc and the C library. ObtenirListeProcessus
 * walks the numeric folders of /proc and names each process through NomProcessus;
 * EstProcessusActif searches that list. Most failures come back as an empty text or "?" rather
 * than an exception.
 */
#include "base/QELSysteme.h"

#include "base/QELRegistre.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace QELSysteme {

namespace {

// The executable file name of one process: its program file when we may read that link, else the
// first word of its command line, else the kernel's short name.
QString NomProcessus(const QString &dossierProcessus)
{
    // The link target is empty when the link cannot be read, as for another user's process; the
    // next sources then serve.
    const QString exe = QFileInfo(dossierProcessus + u"/exe"_s).symLinkTarget();
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile cmdline(dossierProcessus + u"/cmdline"_s);
    if (cmdline.open(QIODevice::ReadOnly)) {
        // The arguments are separated by null bytes, so the first piece is the program as it was
        // started.
        const QByteArray premier = cmdline.readAll().split('\0').value(0);
        if (!premier.isEmpty())
            return QFileInfo(QFile::decodeName(premier)).fileName();
    }
    QFile comm(dossierProcessus + u"/comm"_s);
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}

} // namespace

QString ObtenirCheminExecutable()
{
    return QFileInfo(u"/proc/self/exe"_s).symLinkTarget();
}

QString ObtenirNomExecutable()
{
    return QFileInfo(ObtenirCheminExecutable()).fileName().remove(u'"').toLower();
}

QString ObtenirNomOrdinateur()
{
    // The zeroed buffer and the size less one guarantee a final null, even if the name is cut.
    char nom[256] = {};
    if (gethostname(nom, sizeof nom - 1) != 0)
        return u"?"_s;
    const QString texte = QString::fromLocal8Bit(nom).trimmed();
    return texte.isEmpty() ? u"?"_s : texte;
}

QString ObtenirNomUtilisateur()
{
    struct passwd pw = {};
    struct passwd *resultat = nullptr;
    char tampon[4096];
    // An unknown user gives return code 0 with a null resultat, so both are tested.
    if (getpwuid_r(geteuid(), &pw, tampon, sizeof tampon, &resultat) != 0 || resultat == nullptr)
        return QString();
    // pw_name points into tampon, so it is converted before the function returns.
    return QString::fromLocal8Bit(resultat->pw_name);
}

void ObtenirListeProcessus(QStringList &Strings)
{
    Strings.clear();
    const QStringList pids = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        bool numerique = false;
        pid.toLongLong(&numerique);
        // /proc also holds folders that are not processes; only numeric names are process ids.
        if (!numerique)
            continue;
        const QString nom = NomProcessus(u"/proc/"_s + pid);
        // A process may end between the listing and the reading, which leaves no name to add.
        if (!nom.isEmpty())
            Strings.append(nom);
    }
}

bool EstProcessusActif(const QString &NomProcessus)
{
    QStringList processus;
    ObtenirListeProcessus(processus);
    // The list is a snapshot and includes the calling program itself.
    return processus.contains(NomProcessus, Qt::CaseInsensitive);
}

bool EstExecutionMSIX()
{
    // A missing key or value reads as empty and so gives false; the comparison is case-sensitive.
    return QELRegistre::Lire(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Brantolis"_s, u"MSIX"_s) == u"OUI"_s;
}

} // namespace QELSysteme
