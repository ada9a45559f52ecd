#pragma once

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
};

namespace CompteSysteme {

// The file: $QEL_VEYCLIENT_CONFIG when set, else "QELVeyClient.conf" in the user's configuration
// folder under "QEL".
QString CheminParDefaut();

// The contents of a file that only its owner may read: refused with a clear message, naming the file
// as Quoi, when it is missing, a link, not a plain file, someone else's, or open to group or others.
QByteArray LireFichierPrive(const QString &Chemin, const QString &Quoi);

// Writes a file with mode 0600, through a private temporary file renamed over the old one.
void EcrireFichierPrive(const QString &Chemin, const QByteArray &Contenu, const QString &Quoi);

// Reads "login=", "password=" and "acces=" lines ("#" starts a comment). Raises with a clear message
// when the file is missing, is a link or not a plain file, belongs to someone else, can be read or
// written by anyone but its owner, or lacks the login.
TCompteSysteme Lire(const QString &Chemin);

// Writes the file with mode 0600 (through a private temporary file renamed over the old one).
// Raises when a value holds a line break or the file cannot be written.
void Ecrire(const QString &Chemin, const TCompteSysteme &Compte);

} // namespace CompteSysteme
