/*
 * Works out facts about paths by asking the system instead of judging the text alone: it opens
 * files to test access, reads the mount table to find the network form of a local path, and
 * queries the name resolver for a host. The public functions do not call one another and share no
 * changing state. Failure takes several forms here, an empty text, false, the unchanged input or
 * an exception, so callers need to know which one each function uses.
 */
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
    // The mode 0600 counts only if the options ask for creation; the caller here passes plain read
    // or read-write, so a missing file is not created.
    const int fd = ::open(QFile::encodeName(chemin).constData(), options | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Unescapes the octal escapes (\040 for a blank) of /proc/self/mountinfo fields.
QString ChampMontage(const QByteArray &champ)
{
    QByteArray texte;
    // Bytes are gathered first and decoded once at the end, so a multi-byte character is not
    // split. "\040" is read in base 8 as 32, a blank; a backslash without three octal digits after
    // it is kept as it is.
    for (qsizetype i = 0; i < champ.size(); ++i) {
        if (champ[i] == '\\' && i + 3 < champ.size()) {
            bool ok = false;
            const int code = champ.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                texte.append(char(code));
                i += 3;
                continue;
            }
        }
        texte.append(champ[i]);
    }
    return QFile::decodeName(texte);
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
    // Sessions without a desktop (a server, a fresh account) have no such folder: every default path
    // built on it (PDF files, exports, backups) would fail on first use.
    const QString bureau = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(bureau).isDir() ? bureau : QDir::homePath();
}

bool CheminEstRelatif(const QString &Chemin)
{
    return !Chemin.isEmpty() && !Chemin.startsWith(u'/');
}

bool CheminEstAccessible(const QString &Chemin, bool Ecriture)
{
    const QString chemin = Chemin.trimmed();
    // "a/b.txt" splits into "a/" and "b.txt". Without a slash the index is -1, which leaves the
    // folder empty and makes the whole text the name.
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString dossier = chemin.left(barre + 1);
    const QString nom = QELFichier::SupprimerCaracteresInterdit(chemin.mid(barre + 1));
    const QString repertoire = dossier.isEmpty() ? u"./"_s : dossier;
    if (!QFileInfo(repertoire).isDir())
        return false;
    const QFileInfo fichier(repertoire + nom);
    if (!nom.isEmpty() && fichier.exists()) {
        // A folder can be opened read-only on Linux, so it has to be ruled out before the open is
        // tried.
        if (fichier.isDir())
            return false;
        return PeutOuvrir(fichier.filePath(), Ecriture ? O_RDWR : O_RDONLY);
    }
    // A probe that cannot clobber anything: created new, removed at once.
    const QString sonde = repertoire + u"_QEL_TEST_.tmp"_s;
    // O_EXCL makes the open fail when the name already exists, even as a symbolic link, so the
    // removal below concerns the file just created.
    const int fd = ::open(QFile::encodeName(sonde).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    QFile::remove(sonde);
    return true;
}

QString ConvertirEnUNC(const QString &FichierOuRepertoire, bool IgnorerErreur)
{
    const QString absolu = QFileInfo(FichierOuRepertoire).absoluteFilePath();
    QFile montages(u"/proc/self/mountinfo"_s);
    QString meilleurPoint;
    QString meilleureSource;
    if (montages.open(QIODevice::ReadOnly)) {
        // Fields: id parent major:minor root mount-point options... - type source super-options
        for (const QByteArray &ligne : montages.readAll().split('\n')) {
            const QList<QByteArray> champs = ligne.split(' ');
            // The number of optional fields varies from line to line, so type and source are
            // located from the "-" and not by a fixed index.
            const qsizetype tiret = champs.indexOf("-");
            if (champs.size() < 5 || tiret < 0 || tiret + 2 >= champs.size())
                continue;
            const QString point = ChampMontage(champs[4]);
            const QByteArray type = champs[tiret + 1];
            const QString source = ChampMontage(champs[tiret + 2]);
            // The added slash stops "/mnt/data2" from passing as lying inside "/mnt/data"; the
            // root already ends in one.
            const bool dedans =
                absolu == point || absolu.startsWith(point.endsWith(u'/') ? point : point + u'/');
            // The longest mount point wins, and at equal length the later line, since a later
            // mount covers an earlier one.
            if (!dedans || point.size() < meilleurPoint.size())
                continue;
            meilleurPoint = point;
            // Cleared so that a local disk mounted inside a network share does not inherit the
            // share's source.
            meilleureSource.clear();
            if (type == "cifs" || type == "smb3" || type == "smbfs")
                meilleureSource = source; // already "//server/share"
            else if (type.startsWith("nfs") && source.contains(u":/"_s))
                meilleureSource = u"//"_s + source.section(u':', 0, 0) + source.section(u':', 1);
        }
    }
    if (!meilleureSource.isEmpty()) {
        QString reste = absolu.mid(meilleurPoint.size());
        // With "/" as mount point the cut has also taken the leading slash, which is put back
        // here.
        if (!reste.isEmpty() && !reste.startsWith(u'/'))
            reste.prepend(u'/');
        while (meilleureSource.endsWith(u'/'))
            meilleureSource.chop(1);
        return meilleureSource + reste;
    }
    if (IgnorerErreur)
        return FichierOuRepertoire;
    // ENOTCONN is a fixed code for "not on a share", not the errno of a failed call.
    throw EOSError(
        u"Echec de conversion de \"%1\" en UNC.\nCode d'erreur système : %2"_s.arg(FichierOuRepertoire)
            .arg(ENOTCONN));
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
