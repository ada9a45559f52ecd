#pragma once

#include "suite/client/CompteSysteme.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class TConnexionClient;
class TMariaDBConnexion;

// The component's database tools on a server, signed in with a database account: back a base up to a
// file with mariadb-dump, restore a file into a base with the mariadb client (both run with argument
// lists, the password in a private options file, never on the command line), test whether a base
// exists, delete one. Base names must be identifiers. A restore goes into a new base first and
// replaces the old one only once it has fully succeeded; a failed restore leaves the old base as it
// was. The client programs end with the tool (killed with it), dumps are written mode 0600, and
// what a killed tool leaves (working bases of a restore, their accounts, option files) is removed at
// the next ConnectMaintenance. Each operation answers false on failure with the reason in
// ErrMsg/ErrMsgComplet.
//
// A dump to restore comes from a file that may have been crafted: it is checked whole before
// anything runs (TControleDump: no client command, no statement a dump of one base does not
// write, no name of another base), then run by the client in its sandbox, without its own commands
// and without local files, signed in with an account made for the restore that holds rights on the
// working bases only and is dropped afterwards.
//
// Called for a program whose collaborator is signed in on the calling thread (the service serves each
// program's connection on a thread of its own), with that collaborator's own database account: the
// tools keep a session of that collaborator, work with the installation's system account on the
// session's server (or a dossier server the cabinets' parameters name), and check before each
// operation that the base is "paie_<code>" or "dsn_<code>" of a dossier the collaborator has a right
// on. The collaborator's account needs no privilege beyond the data. Any other account (the
// installation's tools, which hold the system account) works with its own privileges; a restore
// needs one that may create the restore's account, and is refused otherwise.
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
    // ends with ".gz". A file whose name ends with ".gz" is restored through gzip likewise.
    bool Sauvegarde(const QString &NomBase, const QString &Repertoire, const QString &Fichier);
    bool Restaure(const QString &Fichier, const QString &NomBase);
    // Restores several bases together, each from its file (file, base): all are loaded into new bases
    // first, then swapped in by one statement; any failure leaves every existing base as it was.
    bool RestaureBases(const QList<QPair<QString, QString>> &FichiersBases);
    bool isBaseExiste(const QString &NomBase);
    bool supprime(const QString &NomBase);

    const QString &ErrMsg() const { return FErrMsg; }
    const QString &ErrMsgComplet() const { return FErrMsgComplet; }

private:
    bool Echec(const QString &Message, const QString &Complet = {});
    // Runs a client program with the session's account (or Compte); the output of failure in Erreur.
    // The program's output is compressed with gzip into SortieGzip when given; an input file whose
    // name ends with ".gz" is read through gzip.
    bool Lancer(const QString &Programme, const QStringList &Arguments, const QString &Entree,
                const QString &SortieGzip, QString &Erreur, const TCompteSysteme *Compte = nullptr) const;
    // The account of a restore's client: rights on the working bases only; its password is new, its
    // host the one the server gives this session (the client program connects the same way).
    bool CreerCompteRestauration(const QString &Suffixe, const QStringList &Bases, TCompteSysteme &Compte,
                                 QString &Hote, QString &Erreur);
    // For a collaborator's session: whether the base is one of his dossiers' (else false, with why).
    bool BaseAutorisee(const QString &NomBase);
    // Drops the account of that suffix at Hote, or at every host the server lists when Hote is null;
    // false when the server refused.
    bool SupprimerCompteRestauration(const QString &Suffixe, const QString &Hote = QString());
    QStringList Tables(const QString &NomBase);
    // Removes the leftovers of a tool whose process was killed: option files of processes that are
    // gone, working bases of a restore whose session no longer holds their lock.
    void NettoyerRestes();

    std::unique_ptr<TMariaDBConnexion> FConnexion;
    bool FCompteSurLeFil = false;
    std::unique_ptr<TConnexionClient> FSession;
    TCompteSysteme FCompte;
    QString FHote;
    int FPort = 3306;
    QString FErrMsg;
    QString FErrMsgComplet;
};
