#pragma once

#include <QString>
#include <QStringList>

// The program's error and trace log: one text file per process, in which every part of the program
// reports failures and facts worth keeping (Signaler), and traces (Ecrire) that go to the same file in
// trace mode and otherwise to a ring of the 30 most recent lines in memory. Any thread may report or
// trace; the file is opened and closed around every line so that it stays complete if the process dies.
//
// Lines are stamped "dd/mm/yyyy hh:nn:ss:zzz", written in the ANSI code page and ended by CR LF.
namespace QELLog {

void DefinirSiActive(bool Valeur);
void Activer();
void Desactiver();
// Trace mode.
bool EstActive();
// A log file has been created and logging is on.
bool EstFichierErreurActif();
// The log file's full path, empty when there is none.
QString ObtenirNomFichierErreurEnCours();

// Creates (or empties) the log file Repertoire/NomFichier, or Repertoire/erreurs_<program>.rpt when
// NomFichier is empty, mode 0600, and writes its first heading line. On failure logging is off for the
// process and nothing is reported. True when a log file is active afterwards.
bool CreerFichierLog(const QString &Repertoire, const QString &NomFichier, bool Forcer);
// The default log file name of an executable: "erreurs_" and its name without folder and extension in
// lower case, then ".rpt".
QString NomFichierLogParDefaut(const QString &CheminExecutable);
// Heading lines of the program's version, folder and executable date.
void EcrireInfoAppli();

// Appends one stamped line (line breaks become blanks); nothing when no log file is active. A log file
// deleted meanwhile is created anew, with a line saying so. Raises EFOpenError when the line cannot be
// written, EInOutError when the file cannot be created anew.
void Signaler(const QString &Chaine);
// Records a trace line "TRACE|<Methode> -> <Chaine>": in the file (with the heap bytes in use) in trace
// mode, in the ring otherwise. Texts above 1024 characters are cut; line breaks become "<CRLF>".
void Ecrire(const QString &Methode, const QString &Chaine);

// Appends the ring's entries, oldest first.
void AjouterErreursEnCache(QStringList &Liste);
// Fills the list with the end of the trace: the last Limite - 1 lines of the file in trace mode, the
// ring's entries short of Limite otherwise.
void RetournerFinTracer(QStringList &Liste, int Limite);

} // namespace QELLog
