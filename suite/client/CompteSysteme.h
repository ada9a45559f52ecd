#pragma once

#include <QMap>
#include <QString>

// A database account. The system account is the installation's administration account, with which
// the component reaches its base, creates the dossiers' bases and keeps the collaborators' own accounts
// (ComptesCollaborateurs); it never leaves the component. It lives in a configuration file readable by
// its owner only, never in the component's base, and is never logged.
struct TCompteSysteme
{
    QString Login;
    QString Password;
    // When set ("acces=" in the file), the text a session must give to receive its account.
    QString Acces;
    // The installation's component base and its server ("serveur=", "base="): a sign-in reaches that
    // base only, and the system account no server but that one and those the base's own tables name.
    // Empty in a file written before they were kept (the caller then holds the file anyway).
    QString Serveur;
    QString Base;
    // The authentication methods the installation's servers use ("authentification=", a comma list
    // of the client library's plugin names); never a clear-text one unless TLS is verified.
    QString Authentification;
    // The certificate authority that signs the servers' certificates ("tls-ca="): when set, every
    // connection requires TLS and verifies the server's certificate and name.
    QString AutoriteTls;
    // The installation's server on this host ("socket=", "serveur-utilisateur="): its Unix socket and the
    // system user (by name or uid) it runs as. When set, every connection to the installation's server
    // goes through that socket, and only once the socket and the process answering there are found to
    // be that user's: whoever listens at the server's address while it is stopped gets no sign-in.
    QString Socket;
    QString UtilisateurServeur;
    // The collaborators the installation's system users stand for ("systeme.<user>=<collaborator>", the
    // user by name or uid): a launch string enciphered with the installation's key opens the session of
    // the collaborator its caller's system user stands for, and of no other.
    QMap<QString, QString> Collaborateurs;
};

namespace CompteSysteme {

// The file: $QEL_VEYCLIENT_CONFIG when set, else "QELVeyClient.conf" in the user's configuration
// folder under "QEL".
QString CheminParDefaut();

// The contents of a file that only its owner may read: refused with a clear message, naming the file
// as Quoi, when it is missing, a link, not a plain file, someone else's, or open to group or others.
QByteArray LireFichierPrive(const QString &Chemin, const QString &Quoi);

// How LireFichierSansLien checks a file before it reads it.
struct TLectureFichier
{
    // The owner's alone (the process's account, mode 0600 or narrower), as LireFichierPrive asks.
    bool Prive = true;
    // The largest size read (-1: no bound); a larger file is refused before it is read.
    qint64 TailleMax = -1;
    // The folder Chemin is relative to (an open descriptor), AT_FDCWD for a path of its own.
    int Dossier = -100; // AT_FDCWD
    // A file someone else dropped for the process: refused when it has another name (a hard link to a
    // file the dropper could not read himself) and, in the service, when it belongs to the service's
    // own account (one of its files, linked or copied there by no one else).
    bool Depose = false;
};

// The contents of a plain file, opened without following a link (nor waiting on a pipe) and checked on
// the open descriptor, so that what is checked is what is read: refused with a clear message, naming
// the file as Quoi, when it is missing, a link, not a plain file, too large or, when private, someone
// else's or open to group or others.
QByteArray LireFichierSansLien(const QString &Chemin, const QString &Quoi, const TLectureFichier &Lecture);

// How an error names one of the installation's private files: with its path, but in the service (whose
// callers' programs show the full error texts) without it, the path going to the service's log.
QString NommerFichier(const QString &Quoi, const QString &Chemin);

// Writes a file with mode 0600, through a private temporary file renamed over the old one.
void EcrireFichierPrive(const QString &Chemin, const QByteArray &Contenu, const QString &Quoi);

// The authentication methods a connection accepts when the file names none.
inline constexpr const char *AuthentificationParDefaut = "mysql_native_password,client_ed25519";

// Reads "login=", "password=", "acces=", "serveur=", "base=", "authentification=", "tls-ca=", "socket=",
// "serveur-utilisateur=" and "systeme.<user>=" lines
// ("#" starts a comment). Raises with a clear message
// when the file is missing, is a link or not a plain file, belongs to someone else, can be read or
// written by anyone but its owner, or lacks the login.
TCompteSysteme Lire(const QString &Chemin);

// From then on, Lire refuses a file that does not name the installation's server and base, or that
// names no way to authenticate that server (its socket and user, or a certificate authority): the
// component's service, whose callers do not hold the file, calls it once at its start.
void ExigerInstallation();

// The uid of the server's system user the file names, -1 when it names none; raises when that user
// does not exist.
qint64 UidServeur(const TCompteSysteme &Compte);

// The collaborator the system user Uid stands for in the account (by its name or its uid), empty when
// none.
QString CollaborateurDuCompteSysteme(const TCompteSysteme &Compte, qint64 Uid);

// Writes the file with mode 0600 (through a private temporary file renamed over the old one).
// Raises when a value holds a line break or the file cannot be written.
void Ecrire(const QString &Chemin, const TCompteSysteme &Compte);

} // namespace CompteSysteme
