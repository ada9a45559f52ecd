#pragma once

#include <QByteArray>
#include <QString>

// The component's connection strings: a connection's login, password, server, base and dossier code
// enciphered into one text with AES-256-GCM (OpenSSL), so that a changed or forged text is refused, in
// Base64. The key is 32 bytes: the SHA-256 of a key text given by the caller (the launch parameter
// -QELID=), or the per-installation key file (0600). There is no built-in key.
struct TChaineConnexion
{
    QString Login;
    QString MotDePasse;
    QString Serveur;
    QString BDD;
    QString CodeDossier;
};

namespace ChaineConnexion {

// The installation's key file: $QEL_VEYCLIENT_CLE when set, else "QELVeyClient.cle" beside the system
// account file.
QString CheminCle();
// Creates a new random key in the key file (0600), replacing any earlier one.
void CreerCle(const QString &Chemin);
// The key of the key file; raises with a clear message when there is none or the file is not private.
QByteArray CleInstallation(const QString &Chemin);
// The key of a key text; raises for an empty text.
QByteArray CleDepuisTexte(const QString &Texte);

QString Crypter(const TChaineConnexion &Chaine, const QByteArray &Cle);
// Raises "Chaîne de connexion invalide ou clé incorrecte" for a wrong key or a changed text.
TChaineConnexion Decrypter(const QString &Texte, const QByteArray &Cle);

// Any bytes enciphered the same way (version byte, nonce, ciphertext, tag), and read back; reading
// raises "Chaîne de connexion invalide ou clé incorrecte" for a wrong key or changed bytes.
QByteArray ChiffrerOctets(const QByteArray &Clair, const QByteArray &Cle);
QByteArray DechiffrerOctets(const QByteArray &Chiffre, const QByteArray &Cle);

} // namespace ChaineConnexion
