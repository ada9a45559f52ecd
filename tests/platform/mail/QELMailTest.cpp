// Address checks and the compose-window roads, against a recording stand-in for the desktop's
// mail program.
#include "platform/mail/QELMail.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A message the code under test wanted to show, recorded by the hook in place of a dialog.
struct TMessage
{
    QString Texte;
    TMsgDlgType Type;
};

class QELMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDossier = PrivateTemp::Folder() + u"/bin"_s;
        QDir().mkpath(FDossier);
        // The file from an earlier test must go first; otherwise ArgumentsRecus could report a run
        // that did not happen in this test.
        QFile::remove(Arguments());
        // The script writes each argument followed by a zero byte into a file beside itself, so a
        // line break inside the body cannot be taken for a separator. It then exits with
        // CODE_MESSAGERIE, or 0 when that is not set.
        ASSERT_TRUE(TestSupport::EcrireProgramme(FDossier + u"/xdg-email"_s,
                                                 "#!/bin/sh\nprintf '%s\\0' \"$@\" > \"$(dirname "
                                                 "\"$0\")/arguments\"\nexit ${CODE_MESSAGERIE:-0}\n"));
        FProgrammes.Placer(FDossier);
        // A test that sets a failing exit code leaves it in the environment of the process, so
        // each test starts by clearing it.
        qunsetenv("CODE_MESSAGERIE");
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType Type) {
            Messages.append({Texte, Type});
        });
    }
    // The hook captures this fixture and must be removed before the fixture is destroyed.
    void TearDown() override { Hooks::DefinirMessageOK(nullptr); }

    QString Arguments() const { return FDossier + u"/arguments"_s; }
    // The arguments the mail program was given; empty when it did not run.
    QStringList ArgumentsRecus() const
    {
        QFile f(Arguments());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList resultat;
        for (const QByteArray &a : f.readAll().split('\0'))
            resultat.append(QString::fromUtf8(a));
        // Each argument ends with a zero byte, so the split yields one empty piece too many: two
        // arguments a and b give three pieces, the last of them empty.
        resultat.removeLast();
        return resultat;
    }

    QList<TMessage> Messages;

private:
    QString FDossier;
    TestSupport::TProgrammesEnTete FProgrammes;
};

TEST_F(QELMail, AddressChecks)
{
    const struct
    {
        QString adresse;
        bool valide;
        // Kept apart from the validity: an empty or blank address is invalid but raises no
        // message.
        bool message;
    } cas[] = {
        {u"jean.dupont-2@cabinet.paie.fr"_s, true, false},
        {u"a_b@x.io"_s, true, false},
        {u"jean@cabinet"_s, false, true},     // domain without a dot
        {u"jean@cabinet.f"_s, false, true},   // last part of one letter
        {u"jean dupont@x.fr"_s, false, true}, // blank
        {u"jean@x.fr\n"_s, false, true},      // a line break after a valid address
        {u"éric@x.fr"_s, false, true},
        {QString(), false, false},
        {u"   "_s, false, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.adresse.toStdString());
        Messages.clear();
        EXPECT_EQ(TQELMail::VerifierEmailValide(c.adresse, true), c.valide);
        // This has to stop the test on failure, because the first message is read just below.
        ASSERT_EQ(Messages.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(Messages[0].Texte, u"L'adresse : "_s + c.adresse + u" est invalide."_s);
            EXPECT_EQ(Messages[0].Type, mtError);
        }
        Messages.clear();
        // The second parameter asks for the message. With false, an invalid address must stay
        // silent.
        TQELMail::VerifierEmailValide(c.adresse, false);
        EXPECT_TRUE(Messages.isEmpty());
    }
}

TEST_F(QELMail, ComposeWindowGetsRecipientsSubjectBodyAndThe32FirstFiles)
{
    QStringList fichiers;
    for (int i = 0; i < 40; ++i)
        fichiers.append(u"/tmp/piece%1.pdf"_s.arg(i));
    // Recipients are separated by semicolons and the blank one between them is dropped. The two
    // that remain are joined by a comma in a single mailto argument.
    EXPECT_TRUE(
        TQELMail::EnvoyerMAPI(u"a@x.fr; ;b@y.fr"_s, u"Bulletins"_s, u"Bonjour,\nci-joint."_s, fichiers));

    QStringList attendu{u"--subject"_s, u"Bulletins"_s, u"--body"_s, u"Bonjour,\nci-joint."_s};
    // Of the 40 files only the first 32 are passed, each with its own option: 4 + 64 + 1 = 69
    // arguments in all.
    for (int i = 0; i < 32; ++i)
        attendu << u"--attach"_s << fichiers[i];
    attendu << u"mailto:a@x.fr,b@y.fr"_s;
    EXPECT_EQ(ArgumentsRecus(), attendu);

    // One file, or none when empty; no subject or body given, none passed.
    EXPECT_TRUE(TQELMail::EnvoyerMAPI(u"a@x.fr"_s, QString(), QString(), u"/tmp/f.pdf"_s));
    // The script overwrites its file at each run, so only the arguments of the latest call are
    // seen here.
    EXPECT_EQ(ArgumentsRecus(), (QStringList{u"--attach"_s, u"/tmp/f.pdf"_s, u"mailto:a@x.fr"_s}));
    EXPECT_TRUE(TQELMail::EnvoyerMAPI(u"a@x.fr"_s, u"S"_s, u"T"_s, QString()));
    EXPECT_EQ(ArgumentsRecus(),
              (QStringList{u"--subject"_s, u"S"_s, u"--body"_s, u"T"_s, u"mailto:a@x.fr"_s}));
}

TEST_F(QELMail, RecipientsCannotPassForOptions)
{
    // The prefix mailto: keeps a recipient that starts with dashes from being read as an option.
    // The slash, the question mark and the equals sign are percent-encoded, so "?bcc=" stays part
    // of the address and opens no field of its own; the @ is kept.
    EXPECT_TRUE(TQELMail::EnvoyerMAPI(u"--attach;/home/u/.ssh/id_rsa;x@y.fr?bcc=z@w.fr"_s, u"S"_s, u"T"_s));
    EXPECT_EQ(ArgumentsRecus(),
              (QStringList{u"--subject"_s, u"S"_s, u"--body"_s, u"T"_s,
                           u"mailto:--attach,%2Fhome%2Fu%2F.ssh%2Fid_rsa,x@y.fr%3Fbcc%3Dz@w.fr"_s}));
}

TEST_F(QELMail, MailProgramFailures)
{
    qputenv("CODE_MESSAGERIE", "1");
    EXPECT_FALSE(TQELMail::EnvoyerMAPI(u"a@x.fr"_s, u"S"_s, u"T"_s));
    // The program did run and received its arguments, so the false above comes from its exit code.
    EXPECT_FALSE(ArgumentsRecus().isEmpty());

    // The script sits in the bin folder below this one, which is not searched, so the mail program
    // cannot be found at all. The arguments are not checked here, since the file of the previous
    // run is still there.
    qputenv("PATH", PrivateTemp::Folder().toLocal8Bit());
    EXPECT_FALSE(TQELMail::EnvoyerMAPI(u"a@x.fr"_s, u"S"_s, u"T"_s));
}

TEST_F(QELMail, OutlookRoadChecksTheAddressFirst)
{
    EXPECT_FALSE(TQELMail::EnvoyerEmailOutlook(u"jean@cabinet"_s, u"S"_s, u"T"_s, QStringList(), false));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0].Texte, u"L'adresse : jean@cabinet est invalide."_s);
    // The invalid address must stop the call before the mail program is started.
    EXPECT_TRUE(ArgumentsRecus().isEmpty());

    // Nothing here can send unseen.
    EXPECT_FALSE(TQELMail::EnvoyerEmailOutlook(u"jean@cabinet.fr"_s, u"S"_s, u"T"_s, QStringList(), true));
    // With the last parameter true the call is refused although the address is valid, and no
    // compose window opens in its place.
    EXPECT_TRUE(ArgumentsRecus().isEmpty());

    // The body may be a variant that holds a number, which is passed on as the text 42, and a
    // single file may be given as a plain string.
    EXPECT_TRUE(
        TQELMail::EnvoyerEmailOutlook(u"jean@cabinet.fr"_s, u"S"_s, QVariant(42), u"/tmp/f.pdf"_s, false));
    EXPECT_EQ(ArgumentsRecus(), (QStringList{u"--subject"_s, u"S"_s, u"--body"_s, u"42"_s, u"--attach"_s,
                                             u"/tmp/f.pdf"_s, u"mailto:jean@cabinet.fr"_s}));
}

} // namespace
