#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Sending e-mails with attachments, and checking addresses. Every sending operation answers true on
// success and never raises.
//
// The compose-window roads hand the message to the desktop's mail program ("xdg-email"): its compose
// window opens filled in and the user sends it. Direct sending goes over SMTP from the deployment's
// support mailbox, whose address, server and password are machine settings of the key
// "Software\VIMEL-TURSK\Messagerie" (the password kept scrambled).
namespace TQELMail {

// Opens the mail program's compose window for Destinataire (addresses separated by ";"), Sujet and
// Texte, with the first 32 files of Fichiers attached. True when the mail program took the message.
bool EnvoyerMAPI(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers = {});
// The same with one attachment, none when Fichier is empty.
bool EnvoyerMAPI(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QString &Fichier);

// One recipient entry, checked first (an invalid address is shown and nothing else happens). Without
// window the message would have to leave unseen, which the desktop's mail program cannot do: false.
// With window, as EnvoyerMAPI.
bool EnvoyerEmailOutlook(const QString &Destinataire, const QString &Sujet, const QVariant &Texte,
                         const QStringList &ListeFichier, bool SansFenetre);
bool EnvoyerEmailOutlook(const QString &Destinataire, const QString &Sujet, const QVariant &Texte,
                         const QString &Fichier, bool SansFenetre);

// Sends over SMTP from the support mailbox to Destinataire (addresses separated by ";"), with the
// files of Fichiers that exist attached; Texte is the HTML body with estBodyHtml, else the plain one.
// Failures are logged.
bool EnvoyerSMTP(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers, bool estBodyHtml);
// The same from the account Expediteur with its password Mdp, through the support mailbox's server.
bool EnvoyerSMTP(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers, bool estBodyHtml, const QString &Expediteur,
                 const QString &Mdp);

// Whether Email reads as an address. When it does not, AfficherMsgDefaut is set and it is not blank,
// an error box says so.
bool VerifierEmailValide(const QString &Email, bool AfficherMsgDefaut);

// The settings key of the support mailbox.
QString CleReglages();

} // namespace TQELMail
