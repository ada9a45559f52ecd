#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The mail server and account a message is submitted through.
struct TServeurSMTP
{
    QString Hote;
    // The submission port, where the connection turns to TLS before anything else (STARTTLS).
    int Port = 587;
    QString Utilisateur;
    QString MotDePasse;
    // A PEM file of authorities to trust instead of the system's (a server with a private authority).
    QString CheminCertificatsAC;
    // The longest wait for the connection and for each reply, in seconds.
    int DelaiSecondes = 60;
};

// Submission of one message over SMTP. The connection must turn to TLS (1.2 at least, peer and
// host name verified) before the account's name and password are sent; a server that does not
// offer it gets nothing.
namespace EnvoiSMTP {

// Sends Message (the whole Internet message) from Expediteur to each of Destinataires. False with
// the reason in Erreur when it failed; the password never appears in it.
bool Envoyer(const TServeurSMTP &Serveur, const QString &Expediteur, const QStringList &Destinataires,
             const QByteArray &Message, QString &Erreur);

// An address that may stand in the exchange's commands: not empty, with "@", without blanks, control
// characters or angle brackets, which would change the commands sent.
bool EstAdresseEnveloppe(const QString &Adresse);

} // namespace EnvoiSMTP
