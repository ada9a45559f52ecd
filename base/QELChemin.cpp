#include "base/QELChemin.h"

#include "base/Exception.h"
#include "base/PrivateTemp.h"
#include "base/QELFichier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace QELChemin {

namespace {

// Opens and closes at once; whether the open succeeded.
bool PeutOuvrir(const QString &chemin, int options)
{
    const int fd = ::open(QFile::encodeName(chemin).constData(), options | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString GetCheminTemp()
{
    try {
        return PrivateTemp::Folder();
    } catch (const Exception &) {
        return QString();
    }
}

QString CheminBureau()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool CheminEstRelatif(const QString &Chemin)
{
    return !Chemin.isEmpty() && !Chemin.startsWith(u'/');
}

bool CheminEstAccessible(const QString &Chemin, bool Ecriture)
{
    const QString chemin = Chemin.trimmed();
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString dossier = chemin.left(barre + 1);
    const QString nom = QELFichier::SupprimerCaracteresInterdit(chemin.mid(barre + 1));
    const QString repertoire = dossier.isEmpty() ? u"./"_s : dossier;
    if (!QFileInfo(repertoire).isDir())
        return false;
    const QFileInfo fichier(repertoire + nom);
    if (!nom.isEmpty() && fichier.exists()) {
        if (fichier.isDir())
            return false;
        return PeutOuvrir(fichier.filePath(), Ecriture ? O_RDWR : O_RDONLY);
    }
    // A probe that cannot clobber anything: created new, removed at once.
    const QString sonde = repertoire + u"_QEL_TEST_.tmp"_s;
    const int fd = ::open(QFile::encodeName(sonde).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    QFile::remove(sonde);
    return true;
}

QString ConvertirCheminIPVersHote(const QString &Chemin)
{
    static const QRegularExpression adresseIP(
        u"\\b(?:(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\b"_s);
    const QRegularExpressionMatch trouve = adresseIP.match(Chemin);
    if (!trouve.hasMatch())
        return Chemin;
    const QString adresse = trouve.captured();

    struct sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    char hote[NI_MAXHOST] = {};
    if (inet_pton(AF_INET, adresse.toLatin1().constData(), &sa.sin_addr) != 1 ||
        getnameinfo(reinterpret_cast<const struct sockaddr *>(&sa), sizeof sa, hote, sizeof hote, nullptr, 0,
                    NI_NAMEREQD) != 0)
        throw Exception(u"Impossible de récupérer le nom d'hôte de l'adresse : "_s + adresse);
    const QString nomHote = QString::fromLocal8Bit(hote);
    QString resultat = Chemin;
    resultat.replace(adresseIP, nomHote);
    if (resultat == Chemin)
        throw Exception(u"Impossible d'effectuer la conversion de l'adresse "_s + adresse +
                        u" avec le nom d'hôte "_s + nomHote);
    return resultat;
}

} // namespace QELChemin
