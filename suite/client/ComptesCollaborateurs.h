#pragma once

#include "suite/client/CompteSysteme.h"

#include <QString>
#include <QStringList>

class TMariaDBConnexion;

// The database account of each collaborator: the account a signed-in session hands the program to
// open the payroll bases, in place of the installation's system account. It reaches the data of the
// tables of the installation's common bases (SELECT, INSERT, UPDATE, DELETE on each table, nothing on
// the bases themselves) and the data (SELECT, INSERT, UPDATE, DELETE) of the two bases ("paie_<code>",
// "dsn_<code>") of each dossier the collaborator's rights give: never a table's shape, a view, routine,
// trigger or event; nothing else, no global privilege, without the right to grant. Of the supervisor
// base's progress rows (AVANCEMENT_DOSSIER) it writes only its dossiers' (every dossier's with the
// administration right, none when locked): triggers of that table, the same for every installation on
// the server, read the addresses each account may write from a table of the supervisor base itself
// (QEL_AVANCEMENT_DROIT, never granted to a collaborator), which the alignments below keep in step
// with the rights; an account named "qel_..." that the table does not list writes none, and the
// installation's own accounts (never named so) write them all. Those grants are held
// by the server's roles (see RolesDroits), made once for every collaborator who shares them: the account
// holds the role of its rights only, as its default role; when a change of rights takes from it more
// than it gives, its open sessions are closed (they would keep the role they started with). The component
// creates it and brings it in step with the rights at each session's request; the administration command
// brings it in step whenever it changes a right or a lock. Both work with the system account.
//
// Its password is drawn at random the first time and kept in the component's private file beside the
// system account file (mode 0600, owner only); it is never logged, and the statements that set it
// carry only its hash.
namespace ComptesCollaborateurs {

// The common bases every collaborator's account reaches: the supervisor's and the common payroll base.
QStringList BasesCommunes();

// The passwords file that goes with a system account file: $QEL_VEYCLIENT_COMPTES when set (the
// service's state folder; a file left beside the account file is copied there the first time), else
// "QELVeyClient.comptes" in the account file's folder.
QString CheminMotsDePasse(const QString &CheminCompte);

// The account's password: the one the passwords file Chemin keeps, or a new random one written there
// first. The read, draw and write happen under the file's lock, so that two sessions never draw two
// passwords.
QString MotDePasseCompte(const QString &Chemin, const QString &Compte);
// How many times a session of this process found that lock taken (by another process: the sessions of
// one process take their turn before they ask for it).
qint64 AttentesVerrouFichier();

// The account's name: "qel_", the collaborator's code, "_" and six hexadecimal digits drawn from the
// component base's name, so that two installations on one server never share an account.
QString NomCompte(const QString &BaseClient, const QString &Collaborateur);

// The roles of these rights (BasesAutorisees): the role of the set of dossiers' bases ("qel_droits_", the
// installation's six digits, sixteen of the set's SHA-256), which holds their data and the second one,
// the common bases' role ("qel_communs_" and the six digits), which holds the data of their tables.
// None for no base (a locked collaborator).
QStringList RolesDroits(const QString &BaseClient, const QStringList &Bases);

// The bases the collaborator's account must reach, read from the rights in the component base
// BaseClient: none for a locked collaborator; dossiers whose code cannot name a base are left out.
// Raises for an unknown collaborator.
QStringList BasesAutorisees(TMariaDBConnexion &Connexion, const QString &BaseClient,
                            const QString &Collaborateur);

// For a session: creates the collaborator's account when missing (on the host of the system
// account's own entry), sets its password from the passwords file (drawn and written there the first
// time), and grants and revokes until it reaches exactly BasesAutorisees: an account holding anything
// more (a global privilege, another role, a grant on any base, table, column or routine, the right
// to grant or to pass a role on) first loses every grant and role. Connexion is signed in with
// the system account. The roles of the rights are made or put right first when they differ (by one
// session of the process at a time, so that sessions at once make them once; never under a lock of the
// server, which any account could hold). Gives the account's login and password. Raises with a message
// that never holds the password.
TCompteSysteme CompteSession(TMariaDBConnexion &Connexion, const QString &BaseClient,
                             const QString &Collaborateur, const QString &CheminMotsDePasse);

// Raises, naming what it found, when a common base holds a view, a routine, a trigger or an event:
// the installation makes none there but the triggers that keep each collaborator's account to the
// progress rows of his dossiers (accepted only exactly as the component makes them), so such a thing
// was planted, and it would run with the rights of the system or administration account that reads
// it. Both check before they work.
void ControlerBasesCommunes(TMariaDBConnexion &Connexion);
// The same for other bases that the system account reads where collaborators' accounts once could
// write (a dossier's bases); Quoi names them in the message ("La base paie_X").
void ControlerBases(TMariaDBConnexion &Connexion, const QStringList &Bases, const QString &Quoi);

// After a change of rights, lock or dossiers: brings the collaborator's account, on each host it
// exists for, to exactly BasesAutorisees. A role that reached beyond the new rights is taken from the
// account and its sessions are closed first, whatever then happens to the new role; should that fail,
// the collaborator is blocked and the error raised says so. Leaves its password alone; false when the
// collaborator has no account yet (its first session creates it). Then clears the rows of accounts
// that are gone from the table of addresses; that upkeep never fails the alignment: when it cannot
// finish, it says so in the component's trace and in Reporte, and the next alignment takes it up.
bool Aligner(TMariaDBConnexion &Connexion, const QString &BaseClient, const QString &Collaborateur,
             QString *Reporte = nullptr);

} // namespace ComptesCollaborateurs
