// Sending over SMTP against a small server of the test: TLS first, the account, the envelope, the
// message as sent, and the failures that must send nothing.
#include "base/MotDePasse.h"
#include "base/PrivateTemp.h"
#include "base/QELLog.h"
#include "base/RegistryStore.h"
#include "platform/mail/QELMail.h"
#include "tests/platform/mail/ServeurSMTPEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSslSocket>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// Serves as the address in the settings and as the account name the server accepts, so a login
// with nothing passed by the caller proves that the settings were read.
const QString kAdresse = u"support@qel-essai.fr"_s;
const QString kMotDePasse = u"Ab12Cd34Ef56"_s;

QString Dossier()
{
    return PrivateTemp::Folder() + u"/smtp"_s;
}

// The support mailbox's machine settings, the password scrambled as it is stored.
void EcrireReglages(quint16 Port, const QString &Autorites)
{
    const QString machine = Dossier() + u"/machine.ini"_s;
    // Each call starts from an empty file, so values of an earlier case cannot remain beside the
    // new ones.
    QFile::remove(machine);
    {
        // The inner block ends the QSettings object, whose destructor writes the file out before
        // its path is announced below.
        QSettings fichier(machine, QSettings::IniFormat);
        const QString cle = u"Software/VIMEL-TURSK/Messagerie/(valeurs)/"_s;
        const QList<std::pair<QString, QString>> valeurs = {
            {u"AdresseSupport"_s, kAdresse},
            {u"MotDePasseSupport"_s, CrypterMotDePasse(kMotDePasse, CleMotDePasse(cmpCollaborateur))},
            {u"ServeurSMTP"_s, u"127.0.0.1"_s},
            {u"PortSMTP"_s, QString::number(Port)},
            {u"CheminCertificatsAC"_s, Autorites},
        };
        // The values follow the QSettings array layout: a "size" key, then entries numbered from
        // 1. AdresseSupport, at index 0, therefore goes under "1/Nom", "1/Type" and "1/Donnee".
        fichier.setValue(cle + u"size"_s, valeurs.size());
        for (int i = 0; i < valeurs.size(); ++i) {
            const QString n = cle + QString::number(i + 1) + u'/';
            fichier.setValue(n + u"Nom"_s, valeurs[i].first);
            fichier.setValue(n + u"Type"_s, u"REG_SZ"_s);
            fichier.setValue(n + u"Donnee"_s, valeurs[i].second);
        }
    }
    // The user settings name the file that stands for the machine registry. The temporary object
    // writes this when it is destroyed, at the end of the statement.
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(u"FichierRegistreMachine"_s, machine);
}

// Reads the current log whole. A log that cannot be opened reads as an empty string, so a check
// that expects some text in it fails.
QString Journal()
{
    QFile f(QELLog::ObtenirNomFichierErreurEnCours());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class SMTP : public ::testing::Test
{
protected:
    // Makes the certificates once for the whole suite. Without openssl or TLS support it returns
    // early, and the assertions in SetUp then report what is missing.
    static void SetUpTestSuite()
    {
        QDir().mkpath(Dossier());
        if (QStandardPaths::findExecutable(u"openssl"_s).isEmpty() || !QSslSocket::supportsSsl())
            return;
        // The tests use ac.pem as the authority under which the server's certificate is accepted,
        // and autre.pem as one under which it must be refused.
        TestSupport::CertificatsEssai(Dossier(), u"127.0.0.1"_s, {u"ac"_s, u"autre"_s});
    }

    // A fatal assertion here keeps the test body from running, so no test starts a server without
    // its certificate or log.
    void SetUp() override
    {
        ASSERT_TRUE(QSslSocket::supportsSsl());
        ASSERT_TRUE(QFile::exists(Dossier() + u"/serveur.pem"_s))
            << "openssl is missing (scripts/install-deps)";
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier(), u"mail.rpt"_s, true));
    }

    // The values are given by position and must keep the field order of TOptions. The account
    // defaults to the support mailbox.
    TServeurSMTPEssai::TOptions Options(bool StartTLS = true) const
    {
        return {StartTLS, Dossier() + u"/serveur.pem"_s, Dossier() + u"/serveur.key"_s, kAdresse,
                kMotDePasse};
    }
};

TEST_F(SMTP, SendsOverTlsFromTheSupportMailbox)
{
    // The constructor returns once the server listens, so Port() is already valid when the
    // settings are written.
    TServeurSMTPEssai serveur(Options());
    EcrireReglages(serveur.Port(), Dossier() + u"/ac.pem"_s);
    const QString piece = Dossier() + u"/bulletin.pdf"_s;
    {
        QFile f(piece);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 essai");
    }

    const bool envoye = TQELMail::EnvoyerSMTP(u" a@x.fr ;; b@y.fr; "_s, u"Bulletins de décembre"_s,
                                              u"Bonjour,\n.point en tête\nCordialement"_s,
                                              {piece, Dossier() + u"/absent.pdf"_s}, false);
    // Joins the server's thread. Its result fields have no lock, so they may be read only after
    // this.
    serveur.Terminer();
    EXPECT_TRUE(envoye) << qPrintable(Journal());

    EXPECT_TRUE(serveur.Chiffre);
    EXPECT_FALSE(serveur.AuthentifieEnClair);
    // No account was passed to the call, so this pair must come from the settings, with the
    // password unscrambled.
    EXPECT_EQ(serveur.Identifiants, kAdresse + u'/' + kMotDePasse);
    EXPECT_EQ(serveur.Expediteur, u"<support@qel-essai.fr>"_s);
    EXPECT_EQ(serveur.Destinataires, (QStringList{u"<a@x.fr>"_s, u"<b@y.fr>"_s}));

    const QByteArray &m = serveur.Donnees;
    // The second address stands on a folded header line, which starts with one space.
    EXPECT_TRUE(m.contains("\r\nFrom: support@qel-essai.fr\r\nTo: a@x.fr,\r\n b@y.fr\r\n")) << m.constData();
    EXPECT_TRUE(
        m.contains("Subject: =?UTF-8?B?" + u"Bulletins de décembre"_s.toUtf8().toBase64() + "?=\r\n"));
    // Line feeds become CR LF and ê becomes its two UTF-8 bytes, C3 AA. The dot that opens a line
    // is written =2E, so it cannot be taken for the end of the message.
    EXPECT_TRUE(m.contains("Content-Type: text/plain; charset=utf-8\r\n"
                           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                           "Bonjour,\r\n=2Epoint en t=C3=AAte\r\nCordialement\r\n"));
    // The file that exists is attached, the missing one skipped.
    EXPECT_TRUE(m.contains("Content-Disposition: attachment; filename=\"bulletin.pdf\"\r\n\r\n" +
                           QByteArray("%PDF-1.4 essai").toBase64() + "\r\n"));
    EXPECT_EQ(m.count("Content-Disposition: attachment"), 1);
    EXPECT_FALSE(Journal().contains(kMotDePasse));
}

// The account passed as arguments must win over the support mailbox, which the settings still
// hold. The server accepts just the passed account, so a fallback to the settings would be
// refused.
TEST_F(SMTP, HtmlBodyFromAnotherAccount)
{
    TServeurSMTPEssai::TOptions options = Options();
    options.Utilisateur = u"paie@cabinet.fr"_s;
    options.MotDePasse = u"secret"_s;
    TServeurSMTPEssai serveur(options);
    EcrireReglages(serveur.Port(), Dossier() + u"/ac.pem"_s);
    EXPECT_TRUE(TQELMail::EnvoyerSMTP(u"a@x.fr"_s, u"Essai"_s, u"<p>Bonjour</p>"_s, {}, true,
                                      u"paie@cabinet.fr"_s, u"secret"_s));
    serveur.Terminer();
    EXPECT_EQ(serveur.Expediteur, u"<paie@cabinet.fr>"_s);
    // A subject of plain ASCII goes out as it is, without the encoded form used for accents.
    EXPECT_TRUE(serveur.Donnees.contains("Subject: Essai\r\n"));
    EXPECT_TRUE(serveur.Donnees.contains("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(serveur.Donnees.contains("\r\n\r\n<p>Bonjour</p>\r\n"));
}

// Every failure answers false, writes the two log lines and never the password; a server that
// cannot be trusted, or does not turn to TLS, never sees the account.
TEST_F(SMTP, FailuresSendNothingAndAreLogged)
{
    const struct
    {
        const char *cas;
        bool startTLS;
        QString autorites;
        QString motDePasse;
        QString destinataire;
        // Whether the server is expected to receive credentials. Of these cases only the refused
        // password gets as far as the login.
        bool compteVu;
    } cas[] = {
        {"no STARTTLS offered", false, u"ac.pem"_s, kMotDePasse, u"a@x.fr"_s, false},
        {"untrusted certificate", true, u"autre.pem"_s, kMotDePasse, u"a@x.fr"_s, false},
        {"password refused", true, u"ac.pem"_s, u"Faux1234"_s, u"a@x.fr"_s, true},
        {"recipient that would add a command", true, u"ac.pem"_s, kMotDePasse,
         u"a@x.fr>\r\nRCPT TO:<b@y.fr"_s, false},
        {"no recipient", true, u"ac.pem"_s, kMotDePasse, u" ; "_s, false},
    };
    // Every case has its own server, since a server handles one session, and its own settings,
    // since the port changes with it.
    for (const auto &c : cas) {
        SCOPED_TRACE(c.cas);
        ASSERT_TRUE(QELLog::CreerFichierLog(Dossier(), u"mail.rpt"_s, true));
        TServeurSMTPEssai serveur(Options(c.startTLS));
        EcrireReglages(serveur.Port(), Dossier() + u'/' + c.autorites);
        EXPECT_FALSE(
            TQELMail::EnvoyerSMTP(c.destinataire, u"Essai"_s, u"Texte"_s, {}, false, kAdresse, c.motDePasse));
        // A case refused before any connection leaves the server waiting. Terminer ends that wait,
        // so the loop does not hang.
        serveur.Terminer();
        // The server fills Identifiants at each completed AUTH, even a refused one, and always
        // with a slash, so an empty string means that no login took place.
        EXPECT_EQ(!serveur.Identifiants.isEmpty(), c.compteVu);
        EXPECT_FALSE(serveur.AuthentifieEnClair);
        EXPECT_TRUE(serveur.Donnees.isEmpty());
        const QString journal = Journal();
        EXPECT_TRUE(journal.contains(u"EnvoyerMailSMTP : Exception sur connexion au serveur SMTP."_s))
            << qPrintable(journal);
        // Looks for the password tried in this case, which for the refused login is not the one in
        // the settings.
        EXPECT_FALSE(journal.contains(c.motDePasse));
    }
}

// The machine settings point to a file that does not exist and no account is passed. The call must
// fail, and the log must name the missing value, AdresseSupport. No server is started.
TEST_F(SMTP, WithoutSupportMailboxNothingIsSent)
{
    QSettings(RegistryStore::FichierUtilisateur(), QSettings::IniFormat)
        .setValue(u"FichierRegistreMachine"_s, Dossier() + u"/absent.ini"_s);
    EXPECT_FALSE(TQELMail::EnvoyerSMTP(u"a@x.fr"_s, u"Essai"_s, u"Texte"_s, {}, false));
    EXPECT_TRUE(Journal().contains(u"AdresseSupport"_s));
}

} // namespace
