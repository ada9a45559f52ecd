#pragma once

#include "suite/client/CompteSysteme.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class TConnexionClient;
class TMariaDBConnexion;
namespace VerrousServeur {
class TDetention;
}

// The component's database tools on a server, signed in with a database account: back a base up to a
// dump file, restore a dump into a base, test whether a base exists, delete one. Base names must be
// identifiers. Every statement goes through the tools' own connection (the authentication methods and
// TLS of the account file): no client program runs, and no password leaves the process. Dumps are
// written mode 0600 in the format of TEcrivainDump, compressed with gzip when the file name ends with
// ".gz". A restore goes into new bases first and replaces the old ones only once all have fully
// succeeded; a failed restore leaves the old bases as they were, and what a killed restore leaves
// (working bases) is removed at the next ConnectMaintenance or the journal's next start. Each
// operation answers false on failure with the reason in ErrMsg/ErrMsgComplet.
//
// A dump to restore comes from a file that may have been crafted, and is data only: its text never
// reaches the server. A restore is of a dossier's base ("paie_<code>" from DB_PAIE.STRUCT, "dsn_<code>"
// from DSN.STRUCT of the installation's common folder, as base creation and upgrade read them): its
// tables are made from that structure, every dump is read whole first by TLecteurDump against it (a
// table or column the structure lacks, a column of another kind, a value past its column's size or the
// server's max_allowed_packet, a dump cut short or anything a backup does not write refuses the restore
// before anything is made, naming the line), then its rows are loaded as bound values. A collaborator's
// restores run one at a time in the process. The server must not follow symbolic links of tables
// (@@have_symlink), and the restore's session forbids folders in table creation (NO_DIR_IN_CREATE). Rows of
// an older structure's archive restore likewise, the missing columns taking their defaults, and the base's
// version is brought to the structure's.
//
// Called for a program whose collaborator is signed in on the calling thread (the service serves each
// program's connection on a thread of its own), with that collaborator's own database account: the
// tools keep a session of that collaborator, work with the installation's system account on the
// session's server (or a dossier server the cabinets' parameters name), and check before each
// operation that the base is "paie_<code>" or "dsn_<code>" of a dossier the collaborator has a right
// on. The collaborator's account needs no privilege beyond the data. Any other account (the
// installation's tools, which hold the system account) works with its own privileges.

// What makes a restored payroll base the target dossier's, applied to its working copy before the swap
// so that the swap brings it too: its company establishment points to the target's address (and takes
// the target's code where its code was the archive's), its restore lock is set, and the progress rows
// the supervisor base is still owed wait in its table QEL_RESTAU_AVANCEMENT. A restore without payroll
// base (a DSN base alone) brings only that table, in the DSN base.
struct TCibleDossier
{
    // The target's address id; empty: none of this.
    QString Adresse;
    // The archive's dossier code.
    QString CodeArchive;
    // The progress rows (the archive's ".svd" file) in hexadecimal.
    QString Avancement;
    // The server connection id of the session that holds the dossier's restore lock for the caller
    // (TOutilsSql::VerrouRestauration); given, the swap happens only while that session still holds
    // it, else the restore stops before any base changes with the message of MessageVerrouPerdu.
    QString Connexion;
};

class TOutilsSql
{
public:
    TOutilsSql();
    ~TOutilsSql();
    TOutilsSql(const TOutilsSql &) = delete;
    TOutilsSql &operator=(const TOutilsSql &) = delete;

    // Where each restore notes, while it runs, the server of its working bases and account, so that a
    // process killed in the middle (the component's service) finds them at its next start; unset,
    // nothing is noted and the leftovers wait for the next ConnectMaintenance on that server.
    static void DefinirJournal(const QString &Dossier);
    // Tells whether the program whose call the calling thread serves is still connected (the service
    // sets it); unset, the tools run inside the program, there as long as they run. A restore's swap
    // waits for readers only while it is.
    static void DefinirAppelant(bool (*Present)());
    // Drops, with the system account, what the restores the journal names left (working bases,
    // accounts, option files), once the server has freed their dead session's lock; at the start of
    // the process that keeps the journal, before it serves anyone.
    static void NettoyerJournal(const TCompteSysteme &Compte);

    bool ConnectMaintenance(const QString &Utilisateur, const QString &MotDePasse, const QString &Serveur);
    // Whether a tool of the calling thread is connected (its account proved to the server): the
    // service holds the program's files (a dump to restore) for such a connection too.
    static bool ConnecteSurLeFil();
    void Deconnect();
    // Writes the base into Repertoire/Fichier (a plain file name), compressed with gzip when the name
    // ends with ".gz". A dossier's base is read back against the installation's structure first, as its
    // restore will read it: one holding a table or column the structure lacks is refused, naming it,
    // and an earlier file at that name stays as it was. A restore reads a dump plain or gzip alike.
    bool Sauvegarde(const QString &NomBase, const QString &Repertoire, const QString &Fichier);
    bool Restaure(const QString &Fichier, const QString &NomBase);
    // Restores several bases together, each from its file (file, base): all are loaded into new bases
    // first, then swapped in by one statement; any failure leaves every existing base as it was. Cible,
    // when it names an address, applies to the first base.
    bool RestaureBases(const QList<QPair<QString, QString>> &FichiersBases, const TCibleDossier &Cible = {});
    bool isBaseExiste(const QString &NomBase);
    // The dossier's restore lock, taken for the calling program in a session of the tools' own (the
    // installation's account, under a name no collaborator's account can form: VerrousServeur), waiting
    // at most Attente seconds (0 to 30) for another to let it go. Answers the server connection id of
    // that session (to give as TCibleDossier::Connexion), or empty with ErrMsg naming who holds it, or
    // why it was refused (a dossier the collaborator has no right on). Held until
    // RendVerrouRestauration, the tools' disconnection, or the end of the program's connection to the
    // service. Asked again while held, it answers the same id as long as that session still holds it,
    // and empty once the lock was lost (the session ended by the server).
    QString VerrouRestauration(const QString &CodeDossier, int Attente);
    // Lets the dossier's restore lock go; true when the tools' session still held it.
    bool RendVerrouRestauration(const QString &CodeDossier);
    // Who holds the dossier's restore lock now, as the user is told; empty when nobody does.
    QString DetenteurRestauration(const QString &CodeDossier);
    // What a restore says when the dossier's restore lock was lost before its swap.
    static QString MessageVerrouPerdu(const QString &CodeDossier);
    bool supprime(const QString &NomBase);

    const QString &ErrMsg() const { return FErrMsg; }
    const QString &ErrMsgComplet() const { return FErrMsgComplet; }

private:
    bool Echec(const QString &Message, const QString &Complet = {});
    // Writes the base's dump into Fichier, from one consistent snapshot, compressed when Gzip.
    void EcrireDump(const QString &NomBase, const QString &Fichier, bool Gzip);
    // The installation's common folder (REPERTOIRE_COMMUN of the component's base), where the structure
    // files of the dossiers' bases are.
    QString RepertoireCommun();
    // For a collaborator's session: whether the base is one of his dossiers' (else false, with why).
    bool BaseAutorisee(const QString &NomBase);
    // Drops the account of a restore of an earlier version (which ran the client program under an
    // account of its own) at Hote, or at every host the server lists when Hote is null; false when the
    // server refused.
    bool SupprimerCompteRestauration(const QString &Suffixe, const QString &Hote = QString());
    QStringList Tables(const QString &NomBase);
    // Runs the swap of a restore, waiting for the bases' readers while the calling program is there;
    // false when it left first (nothing swapped). Garde, checked right before each attempt, stops it
    // by throwing.
    bool Basculer(const QString &Renommage, const std::function<void()> &Garde);
    // Removes the leftovers of a tool whose process was killed: working bases of a restore whose session
    // no longer holds their lock, and what earlier versions left (accounts of their restores, option
    // files that held a password for the client programs).
    void NettoyerRestes();

    // Whether the dossier's code may be locked by the caller (else false, with why).
    bool CodeAutorise(const QString &CodeDossier);
    // Lets the restore lock's session go (the server then lets the lock go).
    void FermerVerrou();

    std::unique_ptr<TMariaDBConnexion> FConnexion;
    // The session that holds a dossier's restore lock for the program, the dossier's code, and who
    // it holds it for.
    std::unique_ptr<TMariaDBConnexion> FSessionVerrou;
    QString FCodeVerrou;
    QString FNomVerrou;
    std::unique_ptr<VerrousServeur::TDetention> FDetention;
    bool FCompteSurLeFil = false;
    // The installation's tools connected to the server of the account file (where the component's base is).
    bool FServeurDuCompte = false;
    std::unique_ptr<TConnexionClient> FSession;
    // The code of the collaborator whose session the tools keep.
    QString FCodeCollaborateur;
    TCompteSysteme FCompte;
    QString FHote;
    int FPort = 3306;
    QString FErrMsg;
    QString FErrMsgComplet;
};
