#pragma once

#include <QList>
#include <QString>

class TMariaDBConnexion;

// The guard of the firm's tables against a collaborator's held row locks. Every collaborator's account
// reads and writes the tables of the common bases (every dossier's progress rows, the payroll
// reference, the cabinets' parameters), which every dossier and the whole firm write; a data grant is
// enough for a locking read (FOR UPDATE, LOCK IN SHARE MODE, any read under SERIALIZABLE), and a
// transaction left open keeps its locks for as long as its session lives. The guard, run by the
// component's service with the installation's account, ends the session of a collaborator's account
// whose transaction has held, beyond a few seconds, a lock of a common base's table that another
// account's session waits on: the server undoes that transaction whole (its program is told its
// block was lost), and the waiting write goes through. Locks in a dossier's own bases are left alone:
// only that dossier's collaborators and passes wait there, and its long work is legitimate.
namespace GardeVerrous {

// A collaborator's session the guard ended, and the wait it ended it for.
struct TSessionTerminee
{
    qint64 Session = 0;
    QString Compte;
    // The table of the lock, as the server names it ("`base`.`table`").
    QString Table;
    qint64 SessionEnAttente = 0;
    QString CompteEnAttente;
    qint64 Secondes = 0;
};

// The collaborator an account `qel_<code>_<6 hex>` stands for, empty for any other account.
QString Collaborateur(const QString &Compte);

// The line that names an ended session, its collaborator and whom it held back.
QString Decrire(const TSessionTerminee &Fin);

// One pass on the server of Connexion (an account that sees every session and may end them): ends the
// sessions of the accounts of the installation's collaborators (those NomCompte gives for the component
// base BaseClient) on which a session of another account has waited DelaiSecondes or more for a lock
// of a common base's table, and returns them. Another installation's collaborators on the same server
// are its own service's to end. A session that ended meanwhile is not counted.
QList<TSessionTerminee> TerminerBloqueurs(TMariaDBConnexion &Connexion, int DelaiSecondes,
                                          const QString &BaseClient);

// Starts, once per process, the thread that runs a pass every second on the installation's server
// with the account of the installation's account file (read again at each pass) for the
// collaborators of the component base it names, each ended session
// written to the error output (the service's log).
void Demarrer(int DelaiSecondes);

} // namespace GardeVerrous
