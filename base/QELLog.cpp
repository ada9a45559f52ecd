/*
 * Keeps the log file and the in-memory ring of traces. Signaler stamps a line and appends it to
 * the file at gChemin; Ecrire formats a trace and, depending on gTrace, hands it to Signaler or
 * stores it in gAnneau. RetournerFinTracer reads from whichever of the two the current mode uses.
 * CreerFichierLog has to succeed first, because Signaler drops its lines while gChemin is empty.
 * File and ring have separate mutexes, and no function here holds both at once.
 */
#include "base/QELLog.h"

#include "base/CodePages.h"
#include "base/Exception.h"
#include "base/QELSysteme.h"
#include "base/QELVersionFichier.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace QELLog {

namespace {

constexpr int kTailleAnneau = 30;
constexpr int kLongueurTrace = 1024;

// Atomic because Ecrire and RetournerFinTracer read it without holding a mutex.
std::atomic<bool> gTrace{false};

// Guards the path and every creation of and write to the file.
QMutex gVerrouFichier;
// Empty means that no log file is active; CreerFichierLog sets it only once the heading is
// written.
QString gChemin;

// The last traces kept in memory: the moment and the line, the time written out only when they are
// read (reading the local time zone for every statement an engine traces costs more than the trace).
struct TTrace
{
    qint64 Moment; // milliseconds since the epoch
    QString Ligne;
};
QMutex gVerrouAnneau;
QList<TTrace> gAnneau;

QString Horodatage(const QDateTime &moment = QDateTime::currentDateTime())
{
    return moment.toString(u"dd/MM/yyyy hh:mm:ss:zzz"_s);
}

QString LigneHorodatee(const QString &texte)
{
    return Horodatage() + u' ' + texte;
}

// Writes bytes to the file, created mode 0600 when missing, appended to or rewritten. Empty on success,
// else the system's reason.
QString EcrireOctets(const QString &chemin, const QByteArray &octets, bool ajouter)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int options = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (ajouter ? O_APPEND : O_TRUNC);
    const int fd = ::open(QFile::encodeName(chemin).constData(), options, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString erreur;
    // The mode passed to open counts only for a file it creates, so a rewritten file that already
    // existed needs its rights set here.
    if (!ajouter && fchmod(fd, 0600) != 0)
        erreur = QString::fromLocal8Bit(std::strerror(errno));
    qsizetype ecrit = 0;
    // write may accept only part of the bytes, so the loop resumes after those taken; a call
    // interrupted by a signal is simply repeated.
    while (erreur.isEmpty() && ecrit < octets.size()) {
        const ssize_t n = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            erreur = QString::fromLocal8Bit(std::strerror(errno));
        else
            ecrit += n;
    }
    // close can report a write error that came late, but the first error met is the one returned.
    if (::close(fd) != 0 && erreur.isEmpty())
        erreur = QString::fromLocal8Bit(std::strerror(errno));
    return erreur;
}

// UTF-8, so that the log reads right in every tool; older logs appended to keep their ANSI lines.
QByteArray Ligne(const QString &texte)
{
    return LigneHorodatee(texte).toUtf8() + "\r\n";
}

// Line breaks of any convention; CR LF counts as one.
QString RemplacerSautsDeLigne(QString texte, const QString &par)
{
    // The pair must go first: otherwise "a\r\nb" would receive the replacement twice.
    texte.replace(u"\r\n"_s, par);
    texte.replace(u'\r', par);
    texte.replace(u'\n', par);
    return texte;
}

// Adds the heap blocks in use to the large blocks that malloc maps separately.
qint64 OctetsTasUtilises()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

void DefinirSiActive(bool Valeur)
{
    if (Valeur)
        Activer();
    else
        Desactiver();
}

void Activer()
{
    gTrace = true;
}

void Desactiver()
{
    gTrace = false;
}

bool EstActive()
{
    return gTrace;
}

bool EstFichierErreurActif()
{
    QMutexLocker verrou(&gVerrouFichier);
    return !gChemin.isEmpty();
}

QString ObtenirNomFichierErreurEnCours()
{
    QMutexLocker verrou(&gVerrouFichier);
    return gChemin;
}

QString NomFichierLogParDefaut(const QString &CheminExecutable)
{
    QString nom = CheminExecutable;
    // QFileInfo splits on "/" alone here, so "C:\App\Gestion.exe" needs this to give
    // "erreurs_gestion.rpt".
    nom.replace(u'\\', u'/');
    return u"erreurs_%1.rpt"_s.arg(QFileInfo(nom).completeBaseName().toLower());
}

bool CreerFichierLog(const QString &Repertoire, const QString &NomFichier, bool Forcer)
{
    // The program always runs as its own process: the log is never shared with a host program.
    Q_UNUSED(Forcer);
    QMutexLocker verrou(&gVerrouFichier);
    // Cleared before any attempt, so each failing return leaves logging off even if an earlier
    // file was active.
    gChemin.clear();
    if (Repertoire.isEmpty())
        return false;
    const QString nom =
        NomFichier.isEmpty() ? NomFichierLogParDefaut(QELSysteme::ObtenirCheminExecutable()) : NomFichier;
    QString chemin = Repertoire;
    if (!chemin.endsWith(u'/'))
        chemin += u'/';
    chemin += nom;
    const QString entete = u"Rapport d'erreurs (%1/%2)"_s.arg(QELSysteme::ObtenirNomOrdinateur(),
                                                              QELSysteme::ObtenirNomUtilisateur());
    // EcrireOctets takes no lock itself, which lets it run while this function holds the
    // non-recursive gVerrouFichier; calling Signaler here would deadlock.
    if (!EcrireOctets(chemin, Ligne(entete), false).isEmpty())
        return false;
    gChemin = chemin;
    return true;
}

// Each Signaler call locks separately, so lines from other threads may fall between these.
void EcrireInfoAppli()
{
    const QString executable = QELSysteme::ObtenirCheminExecutable();
    Signaler(u"Version du logiciel : "_s +
             QELVersionFichier::ObtenirChaineDepuisFichier(executable, qelfvfMajMinSsVerConstr));
    Signaler(u"Nom du répertoire : "_s + executable);
    Signaler(u"Date de l'exécutable : "_s +
             QFileInfo(executable).lastModified().toString(u"dd/MM/yyyy hh:mm:ss"_s));
}

void Signaler(const QString &Chaine)
{
    QMutexLocker verrou(&gVerrouFichier);
    if (gChemin.isEmpty())
        return;
    // A missing file is rewritten with a notice first; the caller's line is then appended below
    // it.
    if (!QFileInfo::exists(gChemin)) {
        const QString erreur = EcrireOctets(gChemin,
                                            Ligne(u"*** Droits insuffisants sur le répertoire (droit de "
                                                  u"listage) ou fichier de log recréé suite à "
                                                  u"effacement !"_s),
                                            false);
        if (!erreur.isEmpty())
            throw EInOutError(u"Erreur d'E/S sur \"%1\" : %2"_s.arg(gChemin, erreur));
    }
    // Keeps one report on one line, which readers that split the file at CR LF rely on.
    const QString texte = RemplacerSautsDeLigne(Chaine, u" "_s);
    const QString erreur = EcrireOctets(gChemin, Ligne(texte), true);
    // The exception carries the text that could not be logged, so whoever catches it still has it.
    if (!erreur.isEmpty())
        throw EFOpenError(u"Ecriture dans le fichier de log impossible (\"%1\"/\"%2\"/\"%3\"/\"%4\") !"_s.arg(
            QELSysteme::ObtenirNomUtilisateur(), gChemin, Chaine, erreur));
}

void Ecrire(const QString &Methode, const QString &Chaine)
{
    QString texte = Chaine;
    // Cut before the line breaks are expanded, so the stored line can exceed the limit: 1500
    // characters become 1024 plus "[...]", and each break among them then grows to "<CRLF>".
    if (texte.size() > kLongueurTrace)
        texte = texte.left(kLongueurTrace) + u"[...]"_s;
    if (!texte.isEmpty())
        texte = u" -> "_s + RemplacerSautsDeLigne(texte, u"<CRLF>"_s);
    const QString ligne = Methode + texte;

    if (gTrace) {
        // Signaler takes the file mutex and may raise, so in trace mode a plain trace can raise
        // too.
        Signaler(u"TRACE|(%1)|"_s.arg(OctetsTasUtilises()) + ligne);
        return;
    }
    QMutexLocker verrou(&gVerrouAnneau);
    // Makes room before appending, so the ring never holds more than kTailleAnneau entries.
    while (gAnneau.size() >= kTailleAnneau)
        gAnneau.removeFirst();
    gAnneau.append({QDateTime::currentMSecsSinceEpoch(), u"TRACE|"_s + ligne});
}

void AjouterErreursEnCache(QStringList &Liste)
{
    QMutexLocker verrou(&gVerrouAnneau);
    // The stored moment is formatted here, giving the time of the trace and not of the reading.
    for (const TTrace &t : std::as_const(gAnneau))
        Liste.append(Horodatage(QDateTime::fromMSecsSinceEpoch(t.Moment)) + u' ' + t.Ligne);
}

void RetournerFinTracer(QStringList &Liste, int Limite)
{
    Liste.clear();
    if (gTrace) {
        QByteArray contenu;
        {
            QMutexLocker verrou(&gVerrouFichier);
            QFile fichier(gChemin);
            // Liste is already cleared, so a missing or unreadable file yields an empty list.
            if (gChemin.isEmpty() || !fichier.open(QIODevice::ReadOnly))
                return;
            contenu = fichier.readAll();
        }
        QStringList lignes = CodePage::FromUtf8OrAnsi(contenu).split(u"\r\n"_s);
        // The last line also ends in CR LF, so the split leaves an empty element that would count
        // against Limite.
        if (!lignes.isEmpty() && lignes.last().isEmpty())
            lignes.removeLast();
        // With 12 lines and a Limite of 10, the copy starts at index 3 and keeps the last 9.
        if (lignes.size() > Limite)
            lignes = lignes.mid(lignes.size() - qMax(0, Limite - 1));
        Liste = lignes;
        return;
    }
    AjouterErreursEnCache(Liste);
    // Drops the oldest first: 30 entries and a Limite of 10 leave the newest 9. A Limite of 1 or
    // less empties the list.
    while (!Liste.isEmpty() && Liste.size() >= Limite)
        Liste.removeFirst();
}

} // namespace QELLog
