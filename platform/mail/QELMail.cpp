/*
 * Mail leaves by two roads here: a compose window opened through xdg-email, or a message built in
 * memory and handed to an SMTP sender. The compose functions all end in OuvrirRedaction, whose
 * exit code decides the answer. The SMTP overload without an account looks up the support mailbox
 * and calls the other one, which fills a TServeurSMTP and a TMessageMail and sends them. Nothing
 * is kept between calls: each send asks for the settings again.
 */
#include "platform/mail/QELMail.h"

#include "base/Conversions.h"
#include "base/Hooks.h"
#include "base/MotDePasse.h"
#include "base/QELExecuter.h"
#include "base/QELLog.h"
#include "base/QELRegistre.h"
#include "platform/mail/EnvoiSMTP.h"
#include "platform/mail/MessageMail.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace TQELMail {

namespace {

// EnvoyerMAPI alone applies these two limits; the other functions pass their lists on whole.
constexpr int kMaxPiecesJointes = 32;
constexpr int kMaxDestinataires = 255;

// Recipients split at ";", trimmed, blanks dropped.
QStringList Destinataires(const QString &Texte)
{
    // Order and duplicates are kept: "A; ;B;A" gives A, B, A, and a text of blanks gives an empty
    // list.
    QStringList resultat;
    for (const QString &partie : Texte.split(u';')) {
        const QString d = partie.trimmed();
        if (!d.isEmpty())
            resultat.append(d);
    }
    return resultat;
}

// Hands the message to the desktop's mail program, which shows its compose window. Recipients
// travel inside one "mailto:" address, so that none can pass for an option of the program.
bool OuvrirRedaction(const QString &Fonction, const QStringList &Destinataires, const QString &Sujet,
                     const QString &Texte, const QStringList &Fichiers)
{
    QStringList arguments;
    if (!Sujet.isEmpty())
        arguments << u"--subject"_s << Sujet;
    if (!Texte.isEmpty())
        arguments << u"--body"_s << Texte;
    // A relative path is resolved against this process's current folder, and an absolute one
    // cannot start with a dash and read as an option.
    for (const QString &fichier : Fichiers)
        arguments << u"--attach"_s << QFileInfo(fichier).absoluteFilePath();
    if (!Destinataires.isEmpty()) {
        QByteArrayList adresses;
        // Beyond letters, digits and "-._~", only "@" is spared by the encoding: a comma inside an
        // entry becomes %2C, so the commas joined below do nothing but separate recipients.
        for (const QString &d : Destinataires)
            adresses.append(QUrl::toPercentEncoding(d, "@"));
        arguments << u"mailto:"_s + QString::fromLatin1(adresses.join(','));
    }
    // -1 means that the program never ran, any other non-zero code is its own refusal. Zero says
    // that the message was taken, not that the user sent it.
    const int code = QELExecuter::ExecDOS(u"xdg-email"_s, arguments, false, SW_SHOWNORMAL);
    if (code == -1)
        QELLog::Signaler(u"%1 : le programme de messagerie (xdg-email) n'a pu être lancé."_s.arg(Fonction));
    else if (code != 0)
        QELLog::Signaler(u"%1 : le programme de messagerie a répondu %2."_s.arg(Fonction).arg(code));
    return code == 0;
}

struct TReglagesSupport
{
    QString Adresse;
    QString MotDePasse;
    // LireReglages leaves its user and password unset: EnvoyerSMTP fills them with the account it
    // was given.
    TServeurSMTP Serveur;
};

TReglagesSupport LireReglages()
{
    const auto lire = [](const QString &nom) {
        return QELRegistre::Lire(HKEY_LOCAL_MACHINE, CleReglages(), nom).trimmed();
    };
    TReglagesSupport r;
    r.Adresse = lire(u"AdresseSupport"_s);
    // Read without the helper's trimming: a blank cut from the scrambled text would change what is
    // decrypted.
    r.MotDePasse =
        DecrypterMotDePasse(QELRegistre::Lire(HKEY_LOCAL_MACHINE, CleReglages(), u"MotDePasseSupport"_s),
                            CleMotDePasse(cmpCollaborateur));
    r.Serveur.Hote = lire(u"ServeurSMTP"_s);
    // A missing or non-numeric port leaves the one TServeurSMTP starts with.
    int port = 0;
    if (Conversions::TryStrToInt(lire(u"PortSMTP"_s), port))
        r.Serveur.Port = port;
    r.Serveur.CheminCertificatsAC = lire(u"CheminCertificatsAC"_s);
    return r;
}

void SignalerEchecSMTP(const QString &Message)
{
    QELLog::Signaler(u"EnvoyerMailSMTP : Exception sur connexion au serveur SMTP."_s);
    QELLog::Signaler(Message);
}

} // namespace

QString CleReglages()
{
    return u"Software\\VIMEL-TURSK\\Messagerie"_s;
}

bool EnvoyerMAPI(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers)
{
    return OuvrirRedaction(u"TQELMail.EnvoyerMAPI"_s, Destinataires(Destinataire).mid(0, kMaxDestinataires),
                           Sujet, Texte, Fichiers.mid(0, kMaxPiecesJointes));
}

bool EnvoyerMAPI(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QString &Fichier)
{
    return EnvoyerMAPI(Destinataire, Sujet, Texte, Fichier.isEmpty() ? QStringList() : QStringList{Fichier});
}

bool EnvoyerEmailOutlook(const QString &Destinataire, const QString &Sujet, const QVariant &Texte,
                         const QStringList &ListeFichier, bool SansFenetre)
{
    if (!VerifierEmailValide(Destinataire, true))
        return false;
    // Tested after the address, so an invalid one is shown even when no window is wanted.
    if (SansFenetre)
        return false;
    return OuvrirRedaction(u"TQELMail.EnvoyerEmailOutlook"_s, {Destinataire}, Sujet, Texte.toString(),
                           ListeFichier);
}

bool EnvoyerEmailOutlook(const QString &Destinataire, const QString &Sujet, const QVariant &Texte,
                         const QString &Fichier, bool SansFenetre)
{
    return EnvoyerEmailOutlook(Destinataire, Sujet, Texte,
                               Fichier.isEmpty() ? QStringList() : QStringList{Fichier}, SansFenetre);
}

bool EnvoyerSMTP(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers, bool estBodyHtml)
{
    const TReglagesSupport reglages = LireReglages();
    if (reglages.Adresse.isEmpty()) {
        SignalerEchecSMTP(
            u"Aucune adresse de messagerie d'assistance n'est réglée (%1, AdresseSupport)."_s.arg(
                CleReglages()));
        return false;
    }
    return EnvoyerSMTP(Destinataire, Sujet, Texte, Fichiers, estBodyHtml, reglages.Adresse,
                       reglages.MotDePasse);
}

bool EnvoyerSMTP(const QString &Destinataire, const QString &Sujet, const QString &Texte,
                 const QStringList &Fichiers, bool estBodyHtml, const QString &Expediteur, const QString &Mdp)
{
    try {
        // Only the server is taken from the settings; the login and the sender are the caller's
        // account.
        TServeurSMTP serveur = LireReglages().Serveur;
        serveur.Utilisateur = Expediteur;
        serveur.MotDePasse = Mdp;

        TMessageMail message;
        message.Expediteur = Expediteur;
        message.Destinataires = Destinataires(Destinataire);
        message.Sujet = Sujet;
        message.Texte = Texte;
        message.EstHtml = estBodyHtml;
        // Folders and missing files are left out without a log line. A file that can no longer be
        // read after this check makes Construire raise, which ends in the handlers below.
        for (const QString &fichier : Fichiers)
            if (QFileInfo(fichier).isFile())
                message.Fichiers.append(fichier);

        QString erreur;
        // The message is built before Envoyer is entered, so an unreadable attachment means that
        // nothing is sent.
        if (EnvoiSMTP::Envoyer(serveur, Expediteur, message.Destinataires, message.Construire(), erreur))
            return true;
        SignalerEchecSMTP(erreur);
    } catch (const Exception &e) {
        SignalerEchecSMTP(e.Message());
    } catch (const std::exception &e) {
        SignalerEchecSMTP(QString::fromUtf8(e.what()));
    }
    return false;
}

bool VerifierEmailValide(const QString &Email, bool AfficherMsgDefaut)
{
    // Anchored on the whole text: a "$" alone would also accept an address followed by a line break.
    static const QRegularExpression modele(
        QRegularExpression::anchoredPattern(u"[\\w\\.-]+@[a-zA-Z\\d\\.-]+\\.[a-zA-Z]{2,}"_s));
    // The local part takes ASCII letters, digits, "_", "." and "-"; the domain must end in a dot
    // and at least two letters. Nothing is trimmed first, so a blank at either end makes the
    // address invalid.
    const bool valide = modele.match(Email).hasMatch();
    if (!valide && AfficherMsgDefaut && !Email.trimmed().isEmpty())
        Hooks::MessageOK(u"L'adresse : "_s + Email + u" est invalide."_s, mtError);
    return valide;
}

} // namespace TQELMail
