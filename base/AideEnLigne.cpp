/*
 * Keeps the help index in memory and turns a window's reference into a page address handed to the
 * desktop. ChargerFichierReference fills the folder and the index that the other functions read;
 * until it has run, the line count is 0 and AppelAide returns at once. One mutex guards both
 * globals, and each function that reads or replaces them takes it for itself.
 */
#include "base/AideEnLigne.h"

#include "base/Hooks.h"
#include "base/QELExecuter.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"
#include "base/QELSysteme.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace TAideEnLigne {

namespace {

const QString kFichierIndex = u"QELAide.cor"_s;

// Not recursive: code holding it must not call GetFichierReferenceCount, AideDisponible or
// GetRepertoireAide, which lock it again.
QMutex gVerrou;
QStringList gIndex;
QString gRepertoire;

// The value of the first line named Nom (without regard to case), as a string list's values read.
QString Valeur(const QStringList &Index, const QString &Nom)
{
    for (const QString &ligne : Index) {
        // Split at the first "=", so a page like "a.htm?x=1" stays whole; a line without "=" is
        // skipped.
        const qsizetype egal = ligne.indexOf(u'=');
        if (egal >= 0 && ligne.left(egal).compare(Nom, Qt::CaseInsensitive) == 0)
            return ligne.mid(egal + 1);
    }
    return QString();
}

} // namespace

void ChargerFichierReference(const QString &Repertoire)
{
    const QString repertoire = Repertoire.endsWith(u'/') ? Repertoire : Repertoire + u'/';
    QMutexLocker verrou(&gVerrou);
    gRepertoire = repertoire;
    // Emptied before the load, so a load that raises leaves no lines of the previous folder
    // behind.
    gIndex.clear();
    const QStringList trouves =
        QDir(repertoire).entryList(QStringList{kFichierIndex}, QDir::Files | QDir::Hidden, QDir::Name);
    gIndex = QELFichier::ChargerLignes(repertoire + (trouves.isEmpty() ? kFichierIndex : trouves.first()));
}

int GetFichierReferenceCount()
{
    QMutexLocker verrou(&gVerrou);
    return int(gIndex.size());
}

QString GetRepertoireAide()
{
    QMutexLocker verrou(&gVerrou);
    if (!gRepertoire.isEmpty())
        return gRepertoire;
    return QFileInfo(QELSysteme::ObtenirCheminExecutable()).absolutePath() + u"/Aide/DSN"_s;
}

QString GetUrlAide()
{
    return u"https://aide.vimel-tursk.fr/AideProd/DSN/"_s;
}

bool AideDisponible()
{
    return !GetUrlAide().isEmpty() && GetFichierReferenceCount() > 0;
}

void AppelAide(const QString &Reference)
{
    if (!AideDisponible())
        return;
    QString page;
    if (Reference.contains(u".htm"_s)) {
        page = Reference;
    } else {
        // Held for the lookup only: the lock is released before the message box or the browser is
        // opened.
        QMutexLocker verrou(&gVerrou);
        page = Valeur(gIndex, Reference);
        if (page.isEmpty())
            page = Valeur(gIndex, u"Default"_s);
    }
    if (page.isEmpty()) {
        Hooks::MessageOK(u"Aucune rubrique d'aide n'est associée à cette fenêtre !"_s, mtInformation);
        return;
    }
    // Blanks and other characters an address may not hold are escaped; the page stays on the site.
    const QUrl adresse(GetUrlAide() + page, QUrl::TolerantMode);
    QELLog::Ecrire(u"TAideEnLigne.AppelAide"_s, adresse.toString(QUrl::FullyEncoded));
    QELExecuter::LancePrg(adresse.toString(QUrl::FullyEncoded), QString(), false);
}

} // namespace TAideEnLigne
