/*
 * Exercises the writing and reading of zip archives, plain and encrypted, through round trips and
 * cross-checks with Info-ZIP's zip and unzip. The fixture gives every test an emptied folder with
 * three source files and a hook that collects message box texts. High-level extraction answers
 * false and reports through that hook, whereas the archive class and the writing functions throw,
 * so tests check either the collected messages or the exception. External tools run inside the
 * fixture's folder, which lets their relative names meet the paths built by the tests. Hostile
 * entries, links in the target and locked source files are covered by tests that also look for
 * leftovers.
 */
#include "base/CodePages.h"
#include "base/EncryptedZipFile.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELZip.h"
#include "tests/support/ArchiveHostileEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <cstring>
#include <limits>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// The folder's name is fixed within the process's folder and is emptied before a test, not after
// it, so the files of the last test stay on disk.
class Zip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dossier = TestSupport::ProcessFolder() + u"/zip"_s;
        // Leftover archives or extraction folders would falsify later checks, above all those that
        // expect an empty target.
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier + u"/src"_s);
        Hooks::DefinirMessageOK([this](const QString &texte, TMsgDlgType) { messages << texte; });
        // Incompressible data, so that the deflate and cipher paths see several blocks.
        binaire.resize(300 * 1024);
        // The fixed seed gives the same bytes on every run. The size, 307200 bytes, is a multiple
        // of four, so 76800 words fill the array exactly.
        QRandomGenerator(42).fillRange(reinterpret_cast<quint32 *>(binaire.data()), binaire.size() / 4);
        Ecrire(u"src/donnees.bin"_s, binaire);
        Ecrire(u"src/lisez-moi.txt"_s, "Bulletins de paie\r\n");
        // An empty source file brings the entry of length zero into every archive made from this
        // folder without a narrower mask.
        Ecrire(u"src/vide.txt"_s, QByteArray());
    }
    // The hook holds a pointer to the fixture object, which is destroyed after each test, so it
    // has to be taken out here.
    void TearDown() override { Hooks::DefinirMessageOK(nullptr); }

    QString Chemin(const QString &relatif) const { return dossier + u'/' + relatif; }
    void Ecrire(const QString &relatif, const QByteArray &contenu) const
    {
        // A failed assertion leaves only this helper. The file is closed on return, so its
        // contents are complete before an archive is made from it.
        QFile f(Chemin(relatif));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    QByteArray Lire(const QString &relatif) const
    {
        QFile f(Chemin(relatif));
        // A missing file gives the marker, so comparing with an empty array proves that an empty
        // file was really created.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Runs an Info-ZIP tool; returns its exit code.
    int Outil(const QString &programme, const QStringList &arguments) const
    {
        QProcess p;
        p.setWorkingDirectory(dossier);
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // With a UTF-8 locale the tools read names and passwords in the encoding in which QProcess
        // passes them.
        environnement.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        p.setProcessEnvironment(environnement);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(programme, arguments);
        p.closeWriteChannel(); // a tool asking a question gets no answer
        p.waitForFinished(60000);
        // A tool ended by a signal gives -1, a value no regular exit code takes, so a check for 0
        // cannot mistake it for success.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QString dossier;
    QStringList messages;
    QByteArray binaire;
};

} // namespace

TEST_F(Zip, PasswordRoundTripAndInfoZipReadsIt)
{
    QList<qint64> positions;
    // With no exclusion list (nullopt) the entries get bare names, as the list of names below
    // shows. The callback keeps only the positions reported for the binary file.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {Chemin(u"src/*"_s)}, u"s3cr3t"_s,
                                         u"Sauvegarde été"_s, false, std::nullopt,
                                         [&](const QString &nom, qint64 position) {
                                             if (nom == u"donnees.bin"_s)
                                                 positions << position;
                                         }));
    ASSERT_FALSE(positions.isEmpty());
    // Progress counts uncompressed bytes: the last position is the source's 307200, whatever size
    // the entry takes in the archive.
    EXPECT_EQ(positions.last(), binaire.size());

    TEncryptedZipFile archive(u"s3cr3t"_s);
    archive.Open(Chemin(u"a.zip"_s), zmRead);
    EXPECT_EQ(archive.FileNames(), (QStringList{u"donnees.bin"_s, u"lisez-moi.txt"_s, u"vide.txt"_s}));
    EXPECT_TRUE(archive.IsEncrypted(0));
    EXPECT_EQ(archive.ObtenirCommentaire(), u"Sauvegarde été"_s);
    archive.Close();

    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), u"s3cr3t"_s, false));
    EXPECT_EQ(Lire(u"dest/donnees.bin"_s), binaire);
    EXPECT_EQ(Lire(u"dest/lisez-moi.txt"_s), QByteArray("Bulletins de paie\r\n"));
    // The empty entry must come out as a real file, since an absent one would read as "<absent>".
    EXPECT_EQ(Lire(u"dest/vide.txt"_s), QByteArray());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    // Reading the archive with an independent tool catches errors that writer and reader could
    // share and that a round trip would hide. The wrong password further down must make the same
    // tool fail.
    EXPECT_EQ(Outil(u"unzip"_s, {u"-qq"_s, u"-P"_s, u"s3cr3t"_s, u"-d"_s, u"iz"_s, u"a.zip"_s}), 0);
    EXPECT_EQ(Lire(u"iz/donnees.bin"_s), binaire);
    EXPECT_NE(Outil(u"unzip"_s, {u"-qq"_s, u"-t"_s, u"-P"_s, u"autre"_s, u"a.zip"_s}), 0);
}

TEST_F(Zip, WrongPasswordIsRefusedAndWritesNothing)
{
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"a.zip"_s), Chemin(u"src/donnees.bin"_s), u"bon"_s, QString(),
                                        QString(), false));
    // Extraction really tries the password: check byte, then inflate and CRC.
    for (const QString &mauvais : {u"mauvais"_s, u"Bon"_s, u"bon "_s, u"x"_s}) {
        // The list has to be emptied for each password, as the comparison below expects exactly
        // one message.
        messages.clear();
        EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), mauvais, true));
        EXPECT_EQ(messages, QStringList{u"Mot de passe de l'archive incorrect !"_s}) << mauvais.toStdString();
        // A folder that was never created also counts as empty here.
        EXPECT_TRUE(QDir(Chemin(u"dest"_s)).isEmpty());
    }

    TEncryptedZipFile sansMotDePasse;
    sansMotDePasse.Open(Chemin(u"a.zip"_s), zmRead);
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    // Giving no password is a case of its own at this level: it raises its own exception type,
    // while a wrong one is reported as incorrect.
    EXPECT_THROW(sansMotDePasse.Read(0, tampon), EZipNoPassword);
}

TEST_F(Zip, DamagedEncryptedDataFailsItsCrc)
{
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"a.zip"_s), Chemin(u"src/lisez-moi.txt"_s), u"bon"_s,
                                        QString(), QString(), false));
    QFile f(Chemin(u"a.zip"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray octets = f.readAll();
    // Past the local header, its name and the 12-byte cipher header: the encrypted data itself.
    const int donnees = 30 + int(strlen("lisez-moi.txt")) + kTailleEnteteChiffrement;
    octets[donnees + 2] = char(octets[donnees + 2] ^ 0x55);
    // Reading left the position at the end, so without this the altered copy would be appended and
    // the original bytes kept.
    f.seek(0);
    f.write(octets);
    f.close();
    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), u"bon"_s, true));
    // Damage and a wrong password end in the same message, because a failed CRC cannot tell one
    // from the other.
    EXPECT_EQ(messages, QStringList{u"Mot de passe de l'archive incorrect !"_s});
}

TEST_F(Zip, ArchivesFromInfoZipOpen)
{
    // The -j option drops the folder, so the files come out directly under "dest" even though
    // extraction is asked to recreate folders.
    ASSERT_EQ(Outil(u"zip"_s, {u"-q"_s, u"-j"_s, u"-P"_s, u"motdepasse"_s, u"iz.zip"_s, u"src/donnees.bin"_s,
                               u"src/lisez-moi.txt"_s}),
              0);
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"iz.zip"_s), Chemin(u"dest"_s), u"motdepasse"_s, true));
    EXPECT_EQ(Lire(u"dest/donnees.bin"_s), binaire);
    // The name returned is that of the entry zip was given first, and no password is needed for
    // it.
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(Chemin(u"iz.zip"_s)), u"donnees.bin"_s);

    // Plain archives both ways.
    ASSERT_EQ(Outil(u"zip"_s, {u"-q"_s, u"-r"_s, u"plain.zip"_s, u"src"_s}), 0);
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"plain.zip"_s), Chemin(u"arbre"_s), QString(), true));
    EXPECT_EQ(Lire(u"arbre/src/donnees.bin"_s), binaire);
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"nous.zip"_s), Chemin(u"src/donnees.bin"_s), QString(),
                                        QString(), QString(), false));
    EXPECT_EQ(Outil(u"unzip"_s, {u"-qq"_s, u"-t"_s, u"nous.zip"_s}), 0);
}

TEST_F(Zip, ExtractionRefusesEntriesLeavingTheFolder)
{
    for (const QString &fixture : {u"evasion.zip"_s, u"absolu.zip"_s}) {
        messages.clear();
        const QString cible = Chemin(u"dest-"_s + fixture);
        EXPECT_FALSE(
            QELZip::ExtraireArchive(TestSupport::DataFile(u"base/"_s + fixture), cible, QString(), true));
        // The count is asserted first because taking the first element of an empty list would be
        // invalid.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(u"sort du répertoire de décompression"_s));
        // Nothing at all is written, not even the harmless entry.
        EXPECT_TRUE(QDir(cible).isEmpty()) << fixture.toStdString();
    }
    // This is the folder above the target, where an entry climbing one level would land.
    EXPECT_FALSE(QFile::exists(Chemin(u"evasion.txt"_s)));
    // Without folders, only the file part is used, which stays inside.
    ASSERT_TRUE(QELZip::ExtraireArchive(TestSupport::DataFile(u"base/evasion.zip"_s), Chemin(u"plat"_s),
                                        QString(), false));
    EXPECT_EQ(Lire(u"plat/evasion.txt"_s), QByteArray("dehors"));
}

// Archives that expand beyond the limits: refused on the sizes they declare before anything is
// written, or stopped while they expand when they lie about them; either way the extraction reports
// why and leaves none of its files behind, the harmless entry before the hostile one included.
TEST_F(Zip, ExpansionBeyondTheLimitsIsRefused)
{
    using ArchiveHostile::TEntree;
    // One hostile archive with the limits to apply to it and a fragment that the reported message
    // must contain.
    struct Cas
    {
        const char *Nom;
        QList<TEntree> Entrees;
        TLimitesExtraction Limites;
        QString Raison;
    };
    // As used here, the third field is a number of bytes to generate in place of the contents, and
    // the fourth is a false declared size, with -1 keeping the true one.
    const TEntree sain{u"a.txt"_s, "bulletins", 0, -1};
    // Only the limits per entry and for the total are lowered; the others keep their defaults.
    TLimitesExtraction petites;
    petites.TailleEntree = 4000;
    petites.TailleTotale = 6000;
    // The first two cases expand to 67108864 bytes: one is refused for its ratio, the other
    // because it declares only 1000. Next, 5000 bytes exceed the 4000 allowed per entry. Last, two
    // entries of 3500 each pass that limit but add up to 7000, over the total of 6000. The small
    // cases use random data, which hardly compresses, so the ratio does not refuse them first.
    const std::vector<Cas> cas{
        {"taux declare", {sain, {u"bombe.bin"_s, {}, qint64(64) << 20, -1}}, {}, u"taux de compression"_s},
        {"taille mentie", {sain, {u"bombe.bin"_s, {}, qint64(64) << 20, 1000}}, {}, u"qu'elle déclare"_s},
        {"entree trop grande",
         {sain, {u"b.bin"_s, binaire.left(5000), 0, -1}},
         petites,
         u"au-delà de 4000"_s},
        {"total trop grand",
         {{u"b.bin"_s, binaire.left(3500), 0, -1}, {u"c.bin"_s, binaire.left(3500), 0, -1}},
         petites,
         u"dépasse 6000"_s},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        messages.clear();
        const QString archive = Chemin(u"hostile.zip"_s);
        ASSERT_TRUE(ArchiveHostile::Ecrire(archive, c.Entrees));
        const QString cible = Chemin(u"dest"_s);
        // The target is cleared for each case, so that whatever is found in it afterwards comes
        // from this extraction.
        QDir(cible).removeRecursively();
        EXPECT_FALSE(QELZip::ExtraireArchive(archive, cible, QString(), false, c.Limites));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(c.Raison)) << messages.first().toStdString();
        EXPECT_TRUE(QDir(cible).isEmpty())
            << QDir(cible).entryList(QDir::AllEntries | QDir::Hidden).join(u' ').toStdString();
        // Reading an entry straight from the archive stops the same way.
        TEncryptedZipFile zip;
        // The archive class carries its own limits, which are set before opening so that they
        // apply to whatever is read.
        zip.Limites = c.Limites;
        zip.Open(archive, zmRead);
        TPuitsZip puits;
        // The loop is needed because the first entry may be harmless. In the case of the total no
        // entry is too large by itself, so the limit has to concern the archive as a whole.
        EXPECT_THROW(for (int i = 0; i < zip.FileCount(); ++i) zip.Read(i, puits), EZipTropGrand);
    }
    // Under the limits, the same shapes extract.
    messages.clear();
    // The default limits must let this entry of 524288 generated bytes through; tightening them
    // too far would show here.
    ASSERT_TRUE(ArchiveHostile::Ecrire(
        Chemin(u"sain.zip"_s),
        {sain, {u"zeros.bin"_s, {}, 512 * 1024, -1}, {u"b.bin"_s, binaire.left(3000), 0, -1}}));
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"sain.zip"_s), Chemin(u"sain"_s), QString(), false));
    EXPECT_EQ(QFileInfo(Chemin(u"sain/zeros.bin"_s)).size(), 512 * 1024);
    EXPECT_EQ(Lire(u"sain/b.bin"_s), binaire.left(3000));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Zip, ExclusionMasksAndFolderNames)
{
    Ecrire(u"src/brouillon.tmp"_s, "x");
    const QString entree = Chemin(u"src/*.*"_s);
    // The mask is in capitals and the file's extension is not, so exclusion ignores case. Giving a
    // list together with the folder flag also puts the folder path into the names.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {entree}, QString(), QString(), true,
                                         QStringList{u"*.TMP"_s}));
    TEncryptedZipFile archive;
    archive.Open(Chemin(u"a.zip"_s), zmRead);
    // Entry names are relative, so the leading slash of the absolute path is dropped: "/x/src/"
    // would become "x/src/".
    const QString prefixe = Chemin(u"src/"_s).mid(1);
    EXPECT_EQ(archive.FileNames(), (QStringList{prefixe + u"donnees.bin"_s, prefixe + u"lisez-moi.txt"_s,
                                                prefixe + u"vide.txt"_s}));
    EXPECT_FALSE(archive.IsEncrypted(0));
    // The same object is opened again on other archives below, so each use is closed first.
    archive.Close();

    // Files of the temporary folder go in without their folder.
    const QString temporaire = PrivateTemp::Folder() + u"/copie.txt"_s;
    QFile(Chemin(u"src/vide.txt"_s)).copy(temporaire);
    // An empty list is not the same as no list: it excludes nothing but still selects names with
    // folders. The bare name found below is therefore due to the temporary folder alone.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"t.zip"_s), {temporaire}, QString(), QString(), true,
                                         QStringList()));
    archive.Open(Chemin(u"t.zip"_s), zmRead);
    EXPECT_EQ(archive.FileNames(), QStringList{u"copie.txt"_s});
    archive.Close();

    // Without an exclusion list the names are bare, whatever ArchiverRepertoire says.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"b.zip"_s), {entree}, QString(), QString(), true));
    archive.Open(Chemin(u"b.zip"_s), zmRead);
    // Nothing is excluded this time, so the .tmp file joins the three others and comes first in
    // name order.
    EXPECT_EQ(archive.FileCount(), 4);
    EXPECT_EQ(archive.FileName(0), u"brouillon.tmp"_s);
}

TEST_F(Zip, WritingFailuresRaise)
{
    try {
        QELZip::ArchiverFichiers(Chemin(u"absent/a.zip"_s), {Chemin(u"src/*"_s)}, QString(), QString(),
                                 false);
        // Reached only when no exception came. FAIL() returns from the test and throws nothing, so
        // the handler below cannot swallow it.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Création de l'archive zip impossible !"_s);
    }
    try {
        // A missing source file, and a source that is a folder without a mask, must not raise. The
        // results are not compared; only an exception fails this part.
        QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {Chemin(u"src/absent.txt"_s), Chemin(u"src/*"_s)},
                                 QString(), QString(), false);
        QELZip::ArchiverFichiers(Chemin(u"b.zip"_s), {Chemin(u"src"_s)}, QString(), QString(), false);
    } catch (const Exception &e) {
        ADD_FAILURE() << e.what();
    }
    // No matching file still gives a valid (empty) archive.
    ASSERT_TRUE(
        QELZip::ArchiverFichiers(Chemin(u"c.zip"_s), {Chemin(u"src/*.xyz"_s)}, QString(), QString(), false));
    EXPECT_TRUE(TEncryptedZipFile::IsValid(Chemin(u"c.zip"_s)));
}

TEST_F(Zip, ReadingReportsThroughTheMessageBox)
{
    // The contents start like a zip but hold no archive structure, which separates the quick test
    // on the first letters from really opening the file.
    Ecrire(u"pas-une-archive.zip"_s, "PK mais pas une archive");
    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"absent.zip"_s), Chemin(u"d"_s), QString(), true));
    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"pas-une-archive.zip"_s), Chemin(u"d"_s), QString(), true));
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(Chemin(u"pas-une-archive.zip"_s)), QString());
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(Chemin(u"pas-une-archive.zip"_s)));
    // No "a.zip" exists in this test, yet the message is about the unsupported call and not about
    // a missing file, so the refusal comes before the file is looked for.
    EXPECT_FALSE(QELZip::ExtraireArchiveEnMemoire(Chemin(u"a.zip"_s), nullptr, QString()));
    const QString nonArchive =
        u"Le fichier \"%1\" n'est pas une archive !"_s.arg(Chemin(u"pas-une-archive.zip"_s));
    // Five calls leave five messages in the order of the calls. The three on the same bad file
    // share one text, whichever function opened it.
    EXPECT_EQ(messages,
              (QStringList{u"Le fichier de compression \"%1\" n'existe pas !"_s.arg(Chemin(u"absent.zip"_s)),
                           nonArchive, nonArchive, nonArchive, u"Code non pris en charge !"_s}));

    // Any file beginning with PK passes the quick test.
    EXPECT_TRUE(QELZip::EstFichierZip(Chemin(u"pas-une-archive.zip"_s)));
    EXPECT_FALSE(QELZip::EstFichierZip(Chemin(u"src/vide.txt"_s)));
    // A missing file raises here, where the functions above answer false with a message, so
    // callers of the quick test need their own handling.
    EXPECT_THROW(QELZip::EstFichierZip(Chemin(u"absent.zip"_s)), EInOutError);
}

TEST_F(Zip, GzipAndSmallHelpers)
{
    QELZip::CompresserFichierGZIP(Chemin(u"src/donnees.bin"_s), Chemin(u"donnees.bin.gz"_s));
    // The file is read back with zlib directly, independently of the code that wrote it.
    gzFile gz = gzopen(QFile::encodeName(Chemin(u"donnees.bin.gz"_s)).constData(), "rb");
    ASSERT_NE(gz, nullptr);
    // Ten spare bytes let surplus output show up: with a buffer of the exact size, extra data
    // would go unnoticed.
    QByteArray relu(binaire.size() + 10, '\0');
    const int n = gzread(gz, relu.data(), unsigned(relu.size()));
    gzclose(gz);
    EXPECT_EQ(relu.left(n), binaire);

    // The extension is added to the full source name, so "donnees.bin.gz" becomes
    // "donnees.bin.gz.zip". The archive then holds a .gz entry, which the next check must find.
    QELZip::CompresserFichier(Chemin(u"donnees.bin.gz"_s), QString(), u".zip"_s);
    EXPECT_TRUE(QELZip::VerifierPresenceGZ(Chemin(u"donnees.bin.gz.zip"_s)));
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"a.zip"_s), Chemin(u"src/lisez-moi.txt"_s), QString(),
                                        QString(), QString(), false));
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(Chemin(u"a.zip"_s)));

    EXPECT_EQ(QELZip::AjouterExtensionZip(u"sauvegarde"_s), u"sauvegarde.zip"_s);
    struct Cas
    {
        QString chemin;
        QStringList masques;
        bool attendu;
    };
    // Masks cover the whole path and ignore case. A star also spans slashes, while a question mark
    // stands for exactly one character, so "f12.txt" fails against "f?.txt". Parentheses and plus
    // signs are literal, "tmpx" shows that the end is anchored, and an empty list matches nothing.
    const Cas cas[] = {
        {u"/a/b/fichier.TMP"_s, {u"*.tmp"_s}, true},           {u"/a/b/fichier.tmpx"_s, {u"*.tmp"_s}, false},
        {u"/a/b/f1.txt"_s, {u"*.doc"_s, u"*/f?.txt"_s}, true}, {u"/a/b/f12.txt"_s, {u"*/f?.txt"_s}, false},
        {u"/a/b/(x)+.txt"_s, {u"*(x)+.txt"_s}, true},          {u"/a/b/c.txt"_s, {}, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(QELZip::VerifierCorrespondanceDansMasques(c.chemin, c.masques), c.attendu)
            << c.chemin.toStdString();
}

TEST_F(Zip, LargeEntriesAreStreamed)
{
    // 96 MiB written and read back; the peak memory must not grow by the entry's size.
    constexpr qint64 kTaille = 96LL * 1024 * 1024;
    {
        // The inner block closes the file, so its last bytes are on disk before it is archived.
        QFile f(Chemin(u"gros.bin"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bloc(1024 * 1024, 'a');
        for (qint64 ecrit = 0; ecrit < kTaille; ecrit += bloc.size())
            f.write(bloc);
    }
    // The peak is taken after the source has been written, so the difference covers archiving and
    // extraction only.
    rusage avant = {};
    getrusage(RUSAGE_SELF, &avant);
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"gros.zip"_s), Chemin(u"gros.bin"_s), u"pw"_s, QString(),
                                        QString(), false));
    // A run of one letter expands a thousand times: past the ratio a hostile archive may not pass.
    TLimitesExtraction sansTaux;
    // Only the ratio is lifted. The default size limits stay in force and must allow an entry of
    // 96 MiB.
    sansTaux.Taux = std::numeric_limits<qint64>::max();
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"gros.zip"_s), Chemin(u"dest"_s), u"pw"_s, false, sansTaux));
    rusage apres = {};
    getrusage(RUSAGE_SELF, &apres);
    EXPECT_EQ(QFileInfo(Chemin(u"dest/gros.bin"_s)).size(), kTaille);
    // Linux gives ru_maxrss in kilobytes, hence the factor 1024. The peak may grow by less than 32
    // MiB, a third of the entry, which holding it whole in memory would exceed.
    EXPECT_LT((apres.ru_maxrss - avant.ru_maxrss) * 1024, kTaille / 3);
}

namespace {

// The UTF-8 flag (bit 11) of every central record and of the local header it points to.
QList<std::pair<bool, bool>> DrapeauxUtf8(const QByteArray &archive)
{
    // Zip numbers are little-endian. The cast to an unsigned byte comes first, because a char of
    // 0x80 or more could otherwise be extended with its sign and spoil the upper bits.
    const auto lire16 = [&](qsizetype p) {
        return quint16(quint8(archive[p]) | (quint8(archive[p + 1]) << 8));
    };
    const auto lire32 = [&](qsizetype p) { return quint32(lire16(p)) | (quint32(lire16(p + 2)) << 16); };
    QList<std::pair<bool, bool>> drapeaux;
    // Central records are found by their signature and not by walking the directory, so the data
    // of the entries must not contain these four bytes.
    for (qsizetype p = archive.indexOf("PK\x01\x02"); p >= 0; p = archive.indexOf("PK\x01\x02", p + 4)) {
        // A central record keeps its flags at offset 8 and the position of its local header at
        // offset 42. The local header has its own flags at offset 6, and both copies are returned
        // so that a disagreement shows.
        const qsizetype local = lire32(p + 42);
        drapeaux.append({(lire16(p + 8) & 0x800) != 0, (lire16(local + 6) & 0x800) != 0});
    }
    return drapeaux;
}

// A shell word giving these exact bytes, whatever their encoding.
QString OctetsShell(const QByteArray &octets)
{
    QString format;
    // Each byte becomes a backslash and three octal digits: E9 gives \351, and a line feed gives
    // \012. The shell's printf turns them back into bytes, which allows ANSI text that QProcess
    // would otherwise pass as UTF-8.
    for (char c : octets)
        format += u"\\%1"_s.arg(uint(quint8(c)), 3, 8, QChar(u'0'));
    return u"\"$(printf '%1')\""_s.arg(format);
}

} // namespace

// Passwords with characters beyond ASCII: written in ANSI when they have an ANSI form, else in
// UTF-8 with the UTF-8 flag; read in either form, so that Info-ZIP's UTF-8 archives open.
TEST_F(Zip, NonAsciiPasswordsBothWays)
{
    // The euro sign exists in the Windows code page but not in Latin-1, so the second case fails
    // if ANSI is taken for Latin-1. The last two have characters without an ANSI form.
    const struct
    {
        QString motDePasse;
        bool ansi;
    } cas[] = {
        {u"pässwörd"_s, true},
        {u"prix€"_s, true},
        {u"пароль"_s, false},
        {u"mot✓passe"_s, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.motDePasse.toStdString());
        // Files from the previous password would make the content checks pass even if nothing were
        // extracted.
        QDir(Chemin(u"dest"_s)).removeRecursively();
        QDir(Chemin(u"iz"_s)).removeRecursively();
        messages.clear();

        // Info-ZIP's archive (UTF-8 bytes) opens with ours.
        QFile::remove(Chemin(u"iz.zip"_s));
        ASSERT_EQ(
            Outil(u"zip"_s, {u"-q"_s, u"-j"_s, u"-P"_s, c.motDePasse, u"iz.zip"_s, u"src/lisez-moi.txt"_s}),
            0);
        ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"iz.zip"_s), Chemin(u"dest"_s), c.motDePasse, false))
            << messages.join(u'\n').toStdString();
        EXPECT_EQ(Lire(u"dest/lisez-moi.txt"_s), QByteArray("Bulletins de paie\r\n"));

        // Ours, with the bytes the Windows programs expect when the password has an ANSI form.
        ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"a.zip"_s), Chemin(u"src/lisez-moi.txt"_s), c.motDePasse,
                                            QString(), QString(), false));
        // These are the bytes the writer should have used for the password and those of the other
        // encoding. Our reader accepts both forms, so only an outside tool can show which one was
        // written.
        const QByteArray ecrits = c.ansi ? CodePage::ToAnsi(c.motDePasse) : c.motDePasse.toUtf8();
        const QByteArray autres = c.ansi ? c.motDePasse.toUtf8() : CodePage::ToAnsi(c.motDePasse);
        // The command runs through a shell so that the password reaches unzip as raw bytes.
        EXPECT_EQ(Outil(u"sh"_s, {u"-c"_s, u"unzip -qq -P "_s + OctetsShell(ecrits) + u" -d iz a.zip"_s}), 0);
        EXPECT_EQ(Lire(u"iz/lisez-moi.txt"_s), QByteArray("Bulletins de paie\r\n"));
        EXPECT_NE(Outil(u"sh"_s, {u"-c"_s, u"unzip -qq -t -P "_s + OctetsShell(autres) + u" a.zip"_s}), 0);
        QFile f(Chemin(u"a.zip"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The archive has one entry, hence one pair, and the flag must agree in both headers: set
        // for the UTF-8 passwords, clear for the others.
        EXPECT_EQ(DrapeauxUtf8(f.readAll()), (QList<std::pair<bool, bool>>{{!c.ansi, !c.ansi}}));
        EXPECT_TRUE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), c.motDePasse, false));
        EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), u"autre"_s, false));
    }
}

// Names keep their ANSI form unless a character lacks one (or the password is UTF-8): then the
// name is UTF-8 and its entry flagged, and other tools extract it under its true name.
TEST_F(Zip, NonAsciiNames)
{
    // The accented name has an ANSI form and the Cyrillic one has none, which makes the second the
    // entry that is flagged under every password.
    Ecrire(u"src/Relevé été.txt"_s, "ansi");
    Ecrire(u"src/Отчёт.txt"_s, "utf8");
    for (const QString &motDePasse : {QString(), u"pässwörd"_s, u"пароль"_s}) {
        SCOPED_TRACE(motDePasse.toStdString());
        QDir(Chemin(u"iz"_s)).removeRecursively();
        ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"n.zip"_s), {Chemin(u"src/*.txt"_s)}, motDePasse,
                                             QString(), false, std::nullopt));
        TEncryptedZipFile archive(motDePasse);
        archive.Open(Chemin(u"n.zip"_s), zmRead);
        const QStringList noms = archive.FileNames();
        archive.Close();
        // Entries follow character codes, not the alphabet: the capital R comes before the small
        // letters, and Cyrillic comes last.
        EXPECT_EQ(noms,
                  (QStringList{u"Relevé été.txt"_s, u"lisez-moi.txt"_s, u"vide.txt"_s, u"Отчёт.txt"_s}));

        QFile f(Chemin(u"n.zip"_s));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray octets = f.readAll();
        const bool utf8 = motDePasse == u"пароль"_s;
        EXPECT_EQ(octets.contains(CodePage::ToAnsi(u"Relevé été.txt"_s)), !utf8);
        // A UTF-8 password flags all four entries, since the flag covers name and password alike.
        // Otherwise only the Cyrillic name is flagged, so one archive can mix both kinds.
        EXPECT_EQ(DrapeauxUtf8(octets),
                  (QList<std::pair<bool, bool>>{{utf8, utf8}, {utf8, utf8}, {utf8, utf8}, {true, true}}));

        // The password is given in the encoding the archive was written with, and the option is
        // left out when there is none.
        const QString mdp = utf8 ? u"-P "_s + OctetsShell(motDePasse.toUtf8()) + u' '
                            : motDePasse.isEmpty()
                                ? QString()
                                : u"-P "_s + OctetsShell(CodePage::ToAnsi(motDePasse)) + u' ';
        // An ANSI name is left out: its bytes are no valid file name here.
        EXPECT_EQ(Outil(u"sh"_s, {u"-c"_s, u"unzip -qq "_s + mdp + u"-d iz n.zip"_s +
                                               (utf8 ? QString() : u" Отчёт.txt"_s)}),
                  0);
        EXPECT_EQ(Lire(u"iz/Отчёт.txt"_s), QByteArray("utf8"));
        // Only with the UTF-8 password is the whole archive extracted, so the accented name can be
        // checked on disk just then.
        if (utf8) {
            EXPECT_EQ(Lire(u"iz/Relevé été.txt"_s), QByteArray("ansi"));
        }
    }
}

// A link already in the target folder, to a file or a folder, would have the extraction write
// outside it: the archive is refused before anything is written.
TEST_F(Zip, ExtractionRefusesLinksInTheTargetPath)
{
    Ecrire(u"victime.txt"_s, "intact");
    QDir().mkpath(Chemin(u"dehors"_s));
    // The empty exclusion list puts the folders into the names, so the same archive serves the
    // cases with folders and, by using only the file part, those without.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {Chemin(u"src/*.txt"_s)}, QString(), QString(),
                                         true, QStringList()));
    const QString prefixe = Chemin(u"src"_s).mid(1);
    // The link stands for the final file, for one that does not exist yet, for the topmost folder
    // of the path, or for a file deep below real folders. The dangling one matters because writing
    // through it would create its target.
    const struct
    {
        const char *nom;
        QString lien;
        QString cible;
        bool arborescence;
    } cas[] = {
        {"file link", u"lisez-moi.txt"_s, Chemin(u"victime.txt"_s), false},
        {"dangling file link", u"vide.txt"_s, Chemin(u"dehors/nouveau.txt"_s), false},
        {"folder link", prefixe.section(u'/', 0, 0), Chemin(u"dehors"_s), true},
        {"file link under folders", prefixe + u"/lisez-moi.txt"_s, Chemin(u"victime.txt"_s), true},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        messages.clear();
        const QString dest = Chemin(u"dest"_s);
        // Removing the folder deletes the links in it without following them, so the victim file
        // and the outside folder last through all the cases.
        QDir(dest).removeRecursively();
        // The folders above the link have to exist before it can be placed.
        QDir().mkpath(QFileInfo(dest + u'/' + c.lien).path());
        ASSERT_TRUE(QFile::link(c.cible, dest + u'/' + c.lien));
        EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), dest, QString(), c.arborescence));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(u"passe par le lien"_s)) << messages.first().toStdString();
        EXPECT_EQ(Lire(u"victime.txt"_s), QByteArray("intact"));
        EXPECT_TRUE(QDir(Chemin(u"dehors"_s)).isEmpty());
        // A real "vide.txt" would mean that part of the archive was extracted despite the refusal.
        // The link that one case puts under this name does not count.
        EXPECT_FALSE(QFile::exists(dest + u"/vide.txt"_s) && !QFileInfo(dest + u"/vide.txt"_s).isSymLink());
    }
    // A link to the target folder itself is the caller's choice, and is followed.
    ASSERT_TRUE(QFile::link(Chemin(u"dehors"_s), Chemin(u"vers-dehors"_s)));
    // Links are checked below the target, not in the path the caller names, so the files arrive in
    // the folder it points to.
    EXPECT_TRUE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"vers-dehors"_s), QString(), false));
    EXPECT_EQ(Lire(u"dehors/lisez-moi.txt"_s), QByteArray("Bulletins de paie\r\n"));
}

// Whether an archive is protected: the first entry's encryption, whatever the password given.
TEST_F(Zip, ProtectedArchiveTest)
{
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"chiffre.zip"_s), Chemin(u"src/lisez-moi.txt"_s), u"bon"_s,
                                        QString(), QString(), false));
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"clair.zip"_s), Chemin(u"src/lisez-moi.txt"_s), QString(),
                                        QString(), QString(), false));
    // The entry is made from an empty file, which shows that the answer rests on the encryption
    // mark and not on the amount of data.
    ASSERT_EQ(Outil(u"zip"_s, {u"-q"_s, u"-j"_s, u"-P"_s, u"x"_s, u"iz.zip"_s, u"src/vide.txt"_s}), 0);
    // No file matches, so the archive has no entry. A password given when it was written leaves
    // nothing to protect, and the expected answer is false.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"vide.zip"_s), {Chemin(u"src/*.xyz"_s)}, u"bon"_s, QString(),
                                         false));
    Ecrire(u"pas-une-archive.zip"_s, "PK mais pas une archive");
    const struct
    {
        QString fichier;
        QString motDePasse;
        bool protege;
    } cas[] = {
        {u"chiffre.zip"_s, u"bon"_s, true},
        {u"chiffre.zip"_s, u"mauvais"_s, true},
        {u"chiffre.zip"_s, QString(), true},
        {u"iz.zip"_s, u"autre"_s, true},
        {u"clair.zip"_s, u"bon"_s, false},
        {u"clair.zip"_s, QString(), false},
        {u"vide.zip"_s, u"bon"_s, false},
        {u"absent.zip"_s, u"bon"_s, false},
        {u"pas-une-archive.zip"_s, u"bon"_s, false},
    };
    for (const auto &c : cas)
        EXPECT_EQ(QELZip::TesterMotDePasseZip(Chemin(c.fichier), c.motDePasse), c.protege)
            << c.fichier.toStdString() << " / " << c.motDePasse.toStdString();
    // Missing and invalid files simply give false here, without the message box that extraction
    // would use for them.
    EXPECT_TRUE(messages.isEmpty());
}

// A file another program is writing (it holds an exclusive lock) is archived through a temporary
// copy, which is deleted afterwards; each failure has its own message.
TEST_F(Zip, LockedFilesGoThroughATemporaryCopy)
{
    // The copy's name is unique: it is found by its file name's stem.
    const auto copies = [] {
        // Folders are listed as well as files, because further down a folder takes the place of a
        // copy under the same name.
        return QDir(PrivateTemp::Folder())
            .entryInfoList({u"lisez-moi*.txt"_s}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    };
    QString copie;
    QFile verrouille(Chemin(u"src/lisez-moi.txt"_s));
    ASSERT_TRUE(verrouille.open(QIODevice::ReadWrite));
    // An flock belongs to the open file, not to the process. The archiver's own opening of the
    // same file therefore meets the lock as it would with another program.
    ASSERT_EQ(flock(verrouille.handle(), LOCK_EX), 0);

    QStringList vus;
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {Chemin(u"src/lisez-moi.txt"_s)}, u"pw"_s,
                                         QString(), false, std::nullopt, [&](const QString &nom, qint64) {
                                             vus << nom;
                                             EXPECT_EQ(copies().size(), 1);
                                         }));
    // The check on the copy sits inside the callback, so the callback must have run for it to mean
    // anything.
    EXPECT_FALSE(vus.isEmpty());
    EXPECT_TRUE(copies().isEmpty());
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), u"pw"_s, false));
    EXPECT_EQ(Lire(u"dest/lisez-moi.txt"_s), QByteArray("Bulletins de paie\r\n"));

    // The copy cannot be deleted: something else took its place while it was archived.
    {
        TEncryptedZipFile archive;
        // The first call that sees the copy remembers its path, deletes it and puts a folder
        // there. The subfolder keeps that folder from being empty, so an ordinary removal fails.
        // Later calls find no file and do nothing.
        archive.OnProgress = [&](const QString &, qint64) {
            if (copie.isEmpty() && copies().size() == 1)
                copie = copies().at(0).filePath();
            if (QFileInfo(copie).isFile()) {
                QFile::remove(copie);
                QDir().mkpath(copie + u"/occupe"_s);
            }
        };
        archive.Open(Chemin(u"b.zip"_s), zmWrite);
        // Add stands outside the try block, so the failure has to come from Close, where the copy
        // is to be deleted.
        archive.Add(Chemin(u"src/lisez-moi.txt"_s), u"lisez-moi.txt"_s);
        try {
            archive.Close();
            ADD_FAILURE();
        } catch (const EZipException &e) {
            EXPECT_EQ(e.Message(), u"Impossible de supprimer la copie du fichier, compression impossible"_s);
        }
    }
    // An empty path makes QDir mean the current folder, and the next line would then delete that.
    // This must therefore stop the test and not merely report.
    ASSERT_FALSE(copie.isEmpty());
    EXPECT_TRUE(QDir(copie).removeRecursively());

    // A file that cannot even be copied.
    const QString prise = Chemin(u"src/prise"_s);
    // A Unix socket has an entry in the file system but cannot be opened as a file, so neither
    // direct reading nor copying can succeed.
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un adresse = {};
    adresse.sun_family = AF_UNIX;
    const QByteArray natif = QFile::encodeName(prise);
    // The address field is a short fixed array. Being strictly shorter leaves room for the final
    // zero, which the zeroed structure already provides.
    ASSERT_LT(size_t(natif.size()), sizeof(adresse.sun_path));
    std::memcpy(adresse.sun_path, natif.constData(), size_t(natif.size()));
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&adresse), sizeof(adresse)), 0);
    TEncryptedZipFile archive;
    archive.Open(Chemin(u"c.zip"_s), zmWrite);
    try {
        // Here Add itself throws: the copy is made when the file is added, whereas its deletion
        // fails only at Close.
        archive.Add(prise, u"prise"_s);
        ADD_FAILURE();
    } catch (const EZipException &e) {
        EXPECT_EQ(e.Message(), u"Impossible de copier le fichier, compression impossible"_s);
    }
    close(s);
}

// Two locked files of the same name from two folders go into one archive through two copies: each
// entry keeps its own file's contents.
TEST_F(Zip, LockedFilesOfTheSameNameKeepTheirOwnContents)
{
    QDir().mkpath(Chemin(u"src/a"_s));
    QDir().mkpath(Chemin(u"src/b"_s));
    Ecrire(u"src/a/paie.txt"_s, "Janvier");
    Ecrire(u"src/b/paie.txt"_s, "Février, plus long");
    QFile a(Chemin(u"src/a/paie.txt"_s)), b(Chemin(u"src/b/paie.txt"_s));
    // Both locks are held until the end of the test, so the two files have to go through copies
    // that exist side by side in the temporary folder.
    for (QFile *f : {&a, &b}) {
        ASSERT_TRUE(f->open(QIODevice::ReadWrite));
        ASSERT_EQ(flock(f->handle(), LOCK_EX), 0);
    }
    {
        TEncryptedZipFile archive;
        archive.Open(Chemin(u"m.zip"_s), zmWrite);
        // The entry names differ, so both files can be extracted to one folder. Their sources
        // share a name, which would make the copies collide if it were used as it stands.
        archive.Add(Chemin(u"src/a/paie.txt"_s), u"paie-a.txt"_s);
        archive.Add(Chemin(u"src/b/paie.txt"_s), u"paie-b.txt"_s);
        archive.Close();
    }
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"m.zip"_s), Chemin(u"dest"_s), QString(), false));
    // The two texts also differ in length, so a mix-up of contents or of sizes between the copies
    // would show.
    EXPECT_EQ(Lire(u"dest/paie-a.txt"_s), QByteArray("Janvier"));
    EXPECT_EQ(Lire(u"dest/paie-b.txt"_s), QByteArray("Février, plus long"));
    EXPECT_TRUE(QDir(PrivateTemp::Folder()).entryList({u"paie*"_s}, QDir::Files).isEmpty());
}
