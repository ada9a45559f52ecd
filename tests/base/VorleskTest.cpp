// Certification of PDF files by the signing client: settings, the password file, the client's command
// line and exit code, against a recording script and against the client stand-in.
#include "base/Vorlesk.h"
#include "base/MotDePasse.h"
#include "base/QELExecuter.h"
#include "base/QELRegistre.h"
#include "base/RegistryStore.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QUuid>

#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

// GoogleTest looks this function up by argument type, and QString lives in the global namespace.
// It therefore has to stay outside the anonymous namespace below, or failed comparisons would no
// longer print readable text.
inline void PrintTo(const QString &texte, std::ostream *os)
{
    *os << '"' << texte.toStdString() << '"';
}

namespace {

// Both RepInstall and Session are stored under this key of the current user, so the tests steer
// the certification code by writing here.
const QString Cle = u"SOFTWARE\\QELSuite\\QELVorlesk"_s;

// An action that throws nothing gives an empty text, so comparing the result with an expected
// message also catches a missing exception. Other exception types pass through and fail the test.
QString MessageDe(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EGestionQELVorlesk &e) {
        return e.Message();
    }
    return {};
}

QByteArray Contenu(const QString &fichier)
{
    QFile f(fichier);
    // The marker keeps a file that cannot be opened distinct from one that is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// The assertion needs a function returning void, and it ends only this helper, not the calling
// test. The file is flushed and closed on return, before a client can read it.
void Ecrire(const QString &fichier, const QByteArray &contenu)
{
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenu);
}

QString NouveauDossier(const QString &nom = {})
{
    // A new UUID for each call keeps the tests apart. The optional suffix puts spaces or quotes
    // into the folder's name.
    const QString dossier =
        QDir(TestSupport::ProcessFolder()).filePath(QUuid::createUuid().toString(QUuid::Id128) + nom);
    QDir().mkpath(dossier);
    return dossier;
}

class VorleskTest : public ::testing::Test
{
protected:
    // Removing the user's settings file makes each test start with no install folder and no
    // session, whatever the previous one stored.
    void SetUp() override { QFile::remove(RegistryStore::FichierUtilisateur()); }

    // An install folder whose client records its arguments in "arguments.txt" and ends with the
    // given shell statement; remembered as the installed client.
    QString InstallerClient(const QString &fin)
    {
        const QString rep = NouveauDossier();
        const QString programme = rep + u'/' + NomProgrammeVorlesk();
        // The script writes one argument per line beside itself, so a space inside an argument
        // does not split it. The statement given comes last and decides the exit code.
        EXPECT_TRUE(TestSupport::EcrireProgramme(
            programme, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n" +
                           fin.toUtf8() + "\n"));
        // Writing the setting is followed by reading it again, as is done before each
        // certification that depends on a changed RepInstall.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, rep);
        EXPECT_TRUE(LireRepertoireInstallationVorlesk());
        return rep;
    }
};

TEST_F(VorleskTest, InstallFolderAndSessionComeFromTheUserSettings)
{
    EXPECT_FALSE(LireRepertoireInstallationVorlesk());
    EXPECT_EQ(NumeroSessionVorlesk(), 1);
    // Reading a missing key does not create it.
    TRegistryKey cle;
    EXPECT_FALSE(cle.Ouvrir(HKEY_CURRENT_USER, Cle, false));

    // An empty value counts as not installed even though the key now exists. A non-empty path is
    // accepted although the test creates no such folder.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, QString());
    EXPECT_FALSE(LireRepertoireInstallationVorlesk());
    EXPECT_EQ(NumeroSessionVorlesk(), 1);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, u"/opt/vorlesk"_s);
    EXPECT_TRUE(LireRepertoireInstallationVorlesk());

    // The session is the stored number plus one: "41" gives 42. Text that is no number, or an
    // empty one, gives 1, and so does 2147483647, where adding one would overflow a 32-bit
    // integer.
    const struct
    {
        QString Stocke;
        int Session;
    } cas[] = {{u"41"_s, 42}, {u"abc"_s, 1}, {QString(), 1}, {u"2147483647"_s, 1}};
    for (const auto &c : cas) {
        QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"Session"_s, c.Stocke);
        EXPECT_EQ(NumeroSessionVorlesk(), c.Session) << c.Stocke.toStdString();
    }
    // The writes above have created the key, so opening it without creation now succeeds. A
    // session stored as an integer must count like one stored as text.
    ASSERT_TRUE(cle.Ouvrir(HKEY_CURRENT_USER, Cle, false));
    ASSERT_TRUE(cle.EcrireEntier(u"Session"_s, 41));
    EXPECT_EQ(NumeroSessionVorlesk(), 42);
}

TEST_F(VorleskTest, TheClientGetsThePathAndSessionAndThePasswordOnlyThroughTheFile)
{
    const QString rep = InstallerClient(u"exit 2"_s);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"Session"_s, u"41"_s);
    // Spaces and quotes in the folder and an accent in the file name check that the path arrives
    // as one unaltered argument. The PDF itself is not created, since the script never opens it.
    const QString dossier = NouveauDossier(u" avec \"guillemets\""_s);
    const QString pdf = dossier + u"/bulletin été.pdf"_s;

    EXPECT_TRUE(CertifierFichierVorlesk(pdf, u"secret"_s, u"défaut"_s));
    // Comparing the whole recording shows that no further argument, and so no password, was
    // passed. Session 42 follows from the stored 41.
    EXPECT_EQ(Contenu(rep + u"/arguments.txt"_s),
              (u"-CHEMIN_REP="_s + pdf + u"\n-SESSION=42\n-FORCE_CERTIF=1\n"_s).toUtf8());

    const QString fichierMdp = dossier + u"/MdpDoc.ini"_s;
    const QString brouille = CrypterMotDePasse(u"secret"_s, CleMotDePasse(cmpDocumentSigne));
    // Each é is the single byte E9, so the file is written in ANSI and not in UTF-8. The
    // document's own password wins over the default.
    EXPECT_EQ(Contenu(fichierMdp), "[MDPDOC]\r\nDOC_bulletin \xE9t\xE9.pdf=" + brouille.toLatin1() + "\r\n");
    // Neither group nor others may read it.
    EXPECT_EQ(QFile::permissions(fichierMdp) & 0x00FF, QFile::Permissions());

    // Without a password of its own the default one is used; the second PDF replaces the first's line.
    EXPECT_TRUE(CertifierFichierVorlesk(dossier + u"/second.pdf"_s, QString(), u"défaut"_s));
    EXPECT_EQ(Contenu(fichierMdp),
              "[MDPDOC]\r\nDOC_second.pdf=" +
                  CrypterMotDePasse(u"défaut"_s, CleMotDePasse(cmpDocumentSigne)).toLatin1() + "\r\n");
}

TEST_F(VorleskTest, AnythingButExitCodeTwoIsAFailure)
{
    const QString pdf = NouveauDossier() + u"/a.pdf"_s;
    // The message carries the file name without its folder, so one text serves for PDFs in
    // different folders.
    const QString message =
        u"QELVorlesk : erreur lors de la procédure de certification du fichier \"a.pdf\""_s;
    // A client killed by signal 2 has not answered 2.
    for (const QString &fin : {u"exit 0"_s, u"exit 3"_s, u"kill -INT $$"_s}) {
        InstallerClient(fin);
        EXPECT_EQ(MessageDe([&] { CertifierFichierVorlesk(pdf, u"x"_s, QString()); }), message)
            << fin.toStdString();
    }

    // A client that cannot be started, then one that was never installed.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, NouveauDossier());
    // This folder exists but holds no client. The setting is still accepted, and the failure only
    // shows when the program is started.
    ASSERT_TRUE(LireRepertoireInstallationVorlesk());
    EXPECT_EQ(MessageDe([&] { CertifierFichierVorlesk(pdf, u"x"_s, QString()); }), message);
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, QString());
    ASSERT_FALSE(LireRepertoireInstallationVorlesk());
    // A fresh folder is needed because the attempts above may have left a password file beside the
    // first PDF. With no client installed, none may be written.
    const QString autre = NouveauDossier() + u"/a.pdf"_s;
    EXPECT_EQ(MessageDe([&] { CertifierFichierVorlesk(autre, u"x"_s, QString()); }), message);
    EXPECT_FALSE(QFile::exists(QFileInfo(autre).absolutePath() + u"/MdpDoc.ini"_s));
}

TEST_F(VorleskTest, TheStandInClientChecksItsArgumentsTheFileAndThePassword)
{
    const QString client = CheminEssai("VORLESK_CLT_DIR") + u'/' + NomProgrammeVorlesk();
    const QString dossier = NouveauDossier();
    const QString pdf = dossier + u"/doc 1.pdf"_s;
    Ecrire(pdf, "%PDF-1.4\n%%EOF\n");
    Ecrire(dossier + u"/texte.pdf"_s, "pas un PDF");

    // Missing or malformed arguments give 1, and an absent file or one without a PDF header gives
    // 3. The last case gives 4 because no password file lies beside the PDF yet, so it has to run
    // before the certification below.
    const struct
    {
        QStringList Arguments;
        int Code;
    } cas[] = {{{}, 1},
               {{u"-CHEMIN_REP="_s + pdf}, 1},
               {{u"-CHEMIN_REP="_s + pdf, u"-SESSION=x"_s}, 1},
               {{u"-CHEMIN_REP="_s + dossier + u"/absent.pdf"_s, u"-SESSION=1"_s}, 3},
               {{u"-CHEMIN_REP="_s + dossier + u"/texte.pdf"_s, u"-SESSION=1"_s}, 3},
               {{u"-CHEMIN_REP="_s + pdf, u"-SESSION=1"_s, u"-FORCE_CERTIF=1"_s}, 4}};
    for (const auto &c : cas)
        EXPECT_EQ(QELExecuter::ExecDOS(client, c.Arguments, true, SW_SHOWNORMAL), c.Code)
            << c.Arguments.join(u' ').toStdString();

    // Through the certification: the password file written beside the PDF satisfies the client.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, Cle, u"RepInstall"_s, CheminEssai("VORLESK_CLT_DIR"));
    ASSERT_TRUE(LireRepertoireInstallationVorlesk());
    EXPECT_TRUE(CertifierFichierVorlesk(pdf, u"secret"_s, QString()));
    // The entry has the right name but stands in another section, so the client answers 4 again.
    // It is started directly here because the certification would write the password file anew.
    Ecrire(dossier + u"/MdpDoc.ini"_s, "[AUTRE]\r\nDOC_doc 1.pdf=#00\r\n");
    EXPECT_EQ(QELExecuter::ExecDOS(client, {u"-CHEMIN_REP="_s + pdf, u"-SESSION=1"_s}, true, SW_SHOWNORMAL),
              4);
}

} // namespace
