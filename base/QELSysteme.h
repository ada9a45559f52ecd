#pragma once

#include <QString>
#include <QStringList>

// The computer, the user, the running executable and the other processes of the machine.
namespace QELSysteme {

// The running executable's full path (from /proc/self/exe), with its case kept.
QString ObtenirCheminExecutable();
// The executable's file name in lower case, double quotes removed.
QString ObtenirNomExecutable();
// The computer's host name trimmed; "?" when the system gives none.
QString ObtenirNomOrdinateur();
// The name of the account the program runs as; empty on failure.
QString ObtenirNomUtilisateur();
// Clears the list, then adds the executable file name of every running process.
void ObtenirListeProcessus(QStringList &Strings);
// Whether a running process has exactly that executable file name, ignoring case.
bool EstProcessusActif(const QString &NomProcessus);
// Whether the machine-wide setting "MSIX" under "SOFTWARE\Brantolis" reads "OUI" (packaged installation).
bool EstExecutionMSIX();

} // namespace QELSysteme
