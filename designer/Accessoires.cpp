/*
 * Starts the desktop's calculator or character map, and opens the help page in the browser. Lancer
 * keeps the process id and path of its last launch of each accessory in a static table. It asks
 * EnCours whether that process still runs before it searches the PATH again. The table lasts as
 * long as the program, so an accessory started in an earlier run is not recognised.
 */
#include "designer/Accessoires.h"

#include "base/AideEnLigne.h"
#include "base/Hooks.h"
#include "base/QELExecuter.h"
#include "base/QELLog.h"
#include "base/QELVersionFichier.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Accessoires {

namespace {

struct TLance
{
    qint64 Pid = 0;
    QString Programme;
};

QHash<int, TLance> &Lances()
{
    static QHash<int, TLance> lances;
    return lances;
}

// Whether the process started before is still that program: its pid may have been given to another.
bool EnCours(const TLance &Lance)
{
    if (Lance.Pid <= 0)
        return false;
    QFile ligne(u"/proc/%1/cmdline"_s.arg(Lance.Pid));
    if (!ligne.open(QIODevice::ReadOnly))
        return false;
    // The arguments in this file are separated by NUL bytes, so the path must equal a whole
    // argument: /usr/bin/kcalc does not match /usr/bin/kcalc2. Once the process has gone, the open
    // above fails instead.
    return ligne.readAll().split('\0').contains(Lance.Programme.toLocal8Bit());
}

QString Nom(TAccessoire Accessoire)
{
    return Accessoire == TAccessoire::Calculatrice ? u"calculatrice"_s : u"table de caractères"_s;
}

} // namespace

const QStringList &Programmes(TAccessoire Accessoire)
{
    static const QStringList calculatrices = {
        u"gnome-calculator"_s, u"kcalc"_s,       u"mate-calc"_s, u"galculator"_s,
        u"qalculate-gtk"_s,    u"speedcrunch"_s, u"xcalc"_s};
    static const QStringList tables = {u"gucharmap"_s, u"kcharselect"_s, u"gnome-characters"_s};
    return Accessoire == TAccessoire::Calculatrice ? calculatrices : tables;
}

qint64 Lancer(TAccessoire Accessoire)
{
    // A first call creates the entry with Pid 0, which EnCours rejects. Being a reference, it also
    // lets the successful launch below update the table.
    TLance &lance = Lances()[int(Accessoire)];
    if (EnCours(lance))
        return lance.Pid;
    QString programme;
    for (const QString &nom : Programmes(Accessoire)) {
        programme = QStandardPaths::findExecutable(nom);
        if (!programme.isEmpty())
            break;
    }
    if (programme.isEmpty()) {
        Hooks::MessageOK(u"Aucune %1 n'est installée sur ce poste (%2)."_s.arg(
                             Nom(Accessoire), Programmes(Accessoire).join(u", "_s)),
                         mtWarning);
        return 0;
    }
    qint64 pid = 0;
    if (!QProcess::startDetached(programme, {}, QString(), &pid) || pid <= 0) {
        QELLog::Signaler(u"Accessoires.Lancer : impossible de lancer "_s + programme);
        Hooks::MessageOK(u"Impossible de lancer « %1 »."_s.arg(programme), mtWarning);
        return 0;
    }
    // Recorded only after a successful start; the full path is kept because EnCours compares it
    // with the command line.
    lance = {pid, programme};
    return pid;
}

QUrl PageAide()
{
    const QString page = u"Aide%1/VirizurUzeze/VirizurUzeze.htm"_s.arg(
        QELVersionFichier::EstVersionAlpha() ? u"Alpha"_s : u"Prod"_s);
    // The site's root: the program's help address names one section of it.
    return QUrl(TAideEnLigne::GetUrlAide()).resolved(QUrl(u"/"_s + page));
}

void OuvrirAide()
{
    QELExecuter::LancePrg(PageAide().toString(QUrl::FullyEncoded), QString(), false);
}

} // namespace Accessoires
