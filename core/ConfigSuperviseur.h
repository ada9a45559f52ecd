#pragma once

#include <QString>

// The installation's folders, read once per process: from the file named by "FICHIER_CONFIG=", else
// from "QELPaieSuperviseur.Config" in the current folder, else derived from the program's place.
class TConfigSuperviseur
{
public:
    // Raises Exception naming the missing keys ("REPBMP", "REPETAT", "REPCOMMUN", "REPEXE") when a folder
    // stays empty; a named file that cannot be read raises its loading error.
    TConfigSuperviseur();

    const QString &RepBMP() const { return FRepBMP; }
    const QString &RepEtat() const { return FRepEtat; }
    const QString &RepCommun() const { return FRepCommun; }
    const QString &RepExe() const { return FRepExe; }
    // The folder where the production generates the dossiers' DSN files ("REPDSN", optional): what a
    // restore reconciles with the restored declarations. Empty when the file does not name it.
    const QString &RepDsn() const { return FRepDsn; }
    // The common folder, one delimiter, then "base": where the structure files lie.
    QString RepCommunBase() const;
    // The private per-user temporary folder followed by "QELPaie/", created (one level) when missing.
    static QString RepertoireTempQELPaie();

    // The folders derived from the program's path: its parent's "Etats/BMP", "Etats/Paie", "Commun"
    // and "exe".
    static void DeriverDossiers(const QString &CheminProgramme, QString &RepBMP, QString &RepEtat,
                                QString &RepCommun, QString &RepExe);

private:
    QString FRepBMP;
    QString FRepEtat;
    QString FRepCommun;
    QString FRepExe;
    QString FRepDsn;
};

// The process's configuration, created on first use; a construction that raises leaves none, and
// the next call tries again.
TConfigSuperviseur *GetConfigSuperviseur();
// Frees the configuration (end of the process, tests).
void LibererConfigSuperviseur();
