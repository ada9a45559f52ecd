#pragma once

#include "base/Exception.h"

#include <QString>
#include <QStringList>

QEL_DECLARE_EXCEPTION(EQELExecuter, Exception);

// How the started program's window should show, as callers ask for it. Window placement belongs to
// the desktop here, so the code is accepted and not acted on.
enum TAffichageFenetre : quint16 {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3
};

// Starting programs, documents and command lines. Programs run from an argument list, never through a
// shell; documents and http(s) addresses open with the desktop's default program.
namespace QELExecuter {

// Starts the command line (a program, then its arguments; double quotes group words) without waiting.
// With ControlerExistance, raises EQELExecuter "Programme "%s" non trouvé !" when the program file is
// missing. Returns the process id, or 0 when the process could not be started or LibererHandle is set.
qint64 ExecWin(const QString &Programme, bool ControlerExistance, quint16 Affichage, bool LibererHandle);
// Starts the command line and waits for its end: its exit code, or -1 when it could not be started.
int ExecDOS(const QString &Programme, bool ControlerExistance, quint16 Affichage);
// The same with the arguments given one by one, so that no argument (a path with blanks or quotes) can
// change what runs.
int ExecDOS(const QString &Programme, const QStringList &Arguments, bool ControlerExistance,
            quint16 Affichage);
// Opens the document or runs the program with its parameters and waits for its end; with AffMess,
// tells the user whether it worked. Elevation (RunAdmin) does not exist here: the call is refused,
// logged, and false returned. True when the command ran.
bool ExecShellAttendre(const QString &Programme, const QString &Parametres, bool RunAdmin, bool AffMess,
                       int AffOption);
// Opens the document or starts the program (in its own folder when its path is absolute) without
// waiting. With VerifExistance and a missing file, warns "<Programme> <Parametres> introuvable !" and
// starts nothing. Every failure is said and logged, a document that no program opens too (once the
// desktop's opener has ended, through the event loop).
void LancePrg(const QString &Programme, const QString &Parametres, bool VerifExistance);

} // namespace QELExecuter
