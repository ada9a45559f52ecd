#include "base/QELExecuter.h"

#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "base/QELFichier.h"
#include "base/QELLog.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace QELExecuter {

namespace {

enum TCible { ciProgramme, ciDocument, ciAdresse, ciInconnue };

// A program is a file we may run that the system can load (a binary or a script); anything else that
// exists is a document. A file merely marked executable (as on some mounted disks) stays a document.
bool EstExecutable(const QFileInfo &fichier)
{
    if (!fichier.isFile() || !fichier.isExecutable())
        return false;
    QFile f(fichier.filePath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray debut = f.read(4);
    return debut.startsWith("\x7f"
                            "ELF") ||
           debut.startsWith("#!");
}

// What "open" means for a name: run a program, open a document or an http(s) address, or nothing.
TCible Classer(const QString &programme, QString &chemin)
{
    if (programme.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
        programme.startsWith(u"https://"_s, Qt::CaseInsensitive)) {
        chemin = programme;
        return ciAdresse;
    }
    const QFileInfo fichier(programme);
    if (fichier.isFile()) {
        chemin = fichier.absoluteFilePath();
        return EstExecutable(fichier) ? ciProgramme : ciDocument;
    }
    if (!programme.isEmpty() && !programme.contains(u'/')) {
        chemin = QStandardPaths::findExecutable(programme);
        if (!chemin.isEmpty())
            return ciProgramme;
    }
    return ciInconnue;
}

// The program file of a command line: between the leading double quotes, or up to the first blank.
QString ProgrammeDeLigne(const QString &ligne)
{
    if (ligne.startsWith(u'"')) {
        const qsizetype fin = ligne.indexOf(u'"', 1);
        return fin < 0 ? ligne.mid(1) : ligne.mid(1, fin - 1);
    }
    const qsizetype blanc = ligne.indexOf(u' ');
    return blanc < 0 ? ligne : ligne.left(blanc);
}

void ControlerProgramme(const QString &programme)
{
    const QFileInfo fichier(programme);
    if (!fichier.exists() || fichier.isDir())
        throw EQELExecuter(u"Programme \"%1\" non trouvé !"_s.arg(programme));
}

// The program to run and its arguments for a target: the program itself, or the desktop's opener.
void Commande(TCible cible, const QString &chemin, const QString &parametres, QString &programme,
              QStringList &arguments)
{
    if (cible == ciProgramme) {
        programme = chemin;
        arguments = QProcess::splitCommand(parametres);
    } else {
        programme = u"xdg-open"_s;
        arguments = QStringList{chemin};
    }
}

} // namespace

qint64 ExecWin(const QString &Programme, bool ControlerExistance, quint16 Affichage, bool LibererHandle)
{
    Q_UNUSED(Affichage);
    if (ControlerExistance)
        ControlerProgramme(ProgrammeDeLigne(Programme));
    QStringList arguments = QProcess::splitCommand(Programme);
    if (arguments.isEmpty())
        return 0;
    const QString programme = arguments.takeFirst();
    qint64 pid = 0;
    if (!QProcess::startDetached(programme, arguments, QString(), &pid))
        return 0;
    return LibererHandle ? 0 : pid;
}

int ExecDOS(const QString &Programme, bool ControlerExistance, quint16 Affichage)
{
    if (ControlerExistance)
        ControlerProgramme(ProgrammeDeLigne(Programme));
    QStringList arguments = QProcess::splitCommand(Programme);
    if (arguments.isEmpty())
        return -1;
    const QString programme = arguments.takeFirst();
    return ExecDOS(programme, arguments, false, Affichage);
}

int ExecDOS(const QString &Programme, const QStringList &Arguments, bool ControlerExistance,
            quint16 Affichage)
{
    Q_UNUSED(Affichage);
    if (ControlerExistance)
        ControlerProgramme(Programme);
    if (Programme.isEmpty())
        return -1;
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedChannels);
    processus.setInputChannelMode(QProcess::ForwardedInputChannel);
    processus.start(Programme, Arguments);
    if (!processus.waitForStarted(-1))
        return -1;
    processus.waitForFinished(-1);
    // A program killed by a signal has no exit code of its own.
    return processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
}

bool ExecShellAttendre(const QString &Programme, const QString &Parametres, bool RunAdmin, bool AffMess,
                       int AffOption)
{
    Q_UNUSED(AffOption);
    bool ok = false;
    if (RunAdmin) {
        QELLog::Signaler(
            u"QELExecuter.ExecShellAttendre : exécution en administrateur impossible sur ce système, "
            u"\"%1\" n'est pas lancé"_s.arg(Programme));
    } else {
        QString chemin;
        const TCible cible = Classer(Programme, chemin);
        if (cible == ciInconnue) {
            QELLog::Signaler(u"QELExecuter.ExecShellAttendre : \"%1\" introuvable"_s.arg(Programme));
        } else {
            QString programme;
            QStringList arguments;
            Commande(cible, chemin, Parametres, programme, arguments);
            QProcess processus;
            processus.setProcessChannelMode(QProcess::ForwardedChannels);
            processus.start(programme, arguments);
            ok = processus.waitForStarted(-1);
            if (ok)
                processus.waitForFinished(-1);
            else
                QELLog::Signaler(
                    u"QELExecuter.ExecShellAttendre : \"%1\" : %2"_s.arg(Programme, processus.errorString()));
        }
    }
    if (AffMess) {
        if (ok)
            Hooks::MessageOK(u"La commande été exécutée avec succès !"_s, mtInformation);
        else
            Hooks::MessageOK(u"Erreur à l'exécution de la commande !"_s, mtWarning);
    }
    return ok;
}

void LancePrg(const QString &Programme, const QString &Parametres, bool VerifExistance)
{
    if (VerifExistance && !QELFichier::Existe(Programme)) {
        Hooks::MessageOK(Programme + u' ' + Parametres + u" introuvable !"_s, mtWarning);
        return;
    }
    QString chemin;
    const TCible cible = Classer(Programme, chemin);
    // Nothing the user asked for fails unseen: each failure is said in words, and logged.
    const auto echec = [](const QString &Texte) {
        QELLog::Signaler(u"QELExecuter.LancePrg : "_s + Texte);
        Hooks::MessageOK(Texte, mtWarning);
    };
    if (cible == ciInconnue) {
        echec(u"« %1 » est introuvable : le document ou le programme n'est pas installé sur ce poste."_s.arg(
            QFileInfo(Programme).fileName().isEmpty() ? Programme : QFileInfo(Programme).fileName()));
        return;
    }
    QString programme;
    QStringList arguments;
    Commande(cible, chemin, Parametres, programme, arguments);
    QString dossier;
    if (cible == ciProgramme && !QELChemin::CheminEstRelatif(Programme))
        dossier = QFileInfo(chemin).absolutePath();
    const QString nom = cible == ciAdresse ? Programme : QFileInfo(chemin).fileName();
    if (cible == ciProgramme) {
        if (!QProcess::startDetached(programme, arguments, dossier))
            echec(u"Impossible de lancer « %1 »."_s.arg(nom));
        return;
    }
    // The opener says by its exit code whether a program took the document (a help or PDF file with
    // no viewer installed would otherwise fail unseen), so it is followed to its end without waiting
    // for it. It is never freed while it runs: the program's end must not stop a viewer started by it.
    auto *ouvreur = new QProcess;
    ouvreur->setStandardInputFile(QProcess::nullDevice());
    ouvreur->setStandardOutputFile(QProcess::nullDevice());
    ouvreur->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(ouvreur, &QProcess::errorOccurred, ouvreur,
                     [ouvreur, echec, nom](QProcess::ProcessError Erreur) {
                         if (Erreur != QProcess::FailedToStart)
                             return;
                         echec(u"Impossible d'ouvrir « %1 » : aucun programme d'ouverture des documents "
                               "n'est installé sur ce poste (xdg-open)."_s.arg(nom));
                         ouvreur->deleteLater();
                     });
    QObject::connect(ouvreur, &QProcess::finished, ouvreur,
                     [ouvreur, echec, nom](int Code, QProcess::ExitStatus Etat) {
                         if (Etat != QProcess::NormalExit || Code != 0)
                             echec(u"Impossible d'ouvrir « %1 » : aucun programme de ce poste n'ouvre "
                                   "ce document."_s.arg(nom));
                         ouvreur->deleteLater();
                     });
    ouvreur->start(programme, arguments);
}

} // namespace QELExecuter
