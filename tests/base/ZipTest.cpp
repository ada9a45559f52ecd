#include "base/EncryptedZipFile.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELZip.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

class Zip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dossier = TestSupport::ProcessFolder() + u"/zip"_s;
        QDir(dossier).removeRecursively();
        QDir().mkpath(dossier + u"/src"_s);
        Hooks::DefinirMessageOK([this](const QString &texte, TMsgDlgType) { messages << texte; });
        // Incompressible data, so that the deflate and cipher paths see several blocks.
        binaire.resize(300 * 1024);
        QRandomGenerator(42).fillRange(reinterpret_cast<quint32 *>(binaire.data()), binaire.size() / 4);
        Ecrire(u"src/donnees.bin"_s, binaire);
        Ecrire(u"src/lisez-moi.txt"_s, "Bulletins de paie\r\n");
        Ecrire(u"src/vide.txt"_s, QByteArray());
    }
    void TearDown() override { Hooks::DefinirMessageOK(nullptr); }

    QString Chemin(const QString &relatif) const { return dossier + u'/' + relatif; }
    void Ecrire(const QString &relatif, const QByteArray &contenu) const
    {
        QFile f(Chemin(relatif));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
    }
    QByteArray Lire(const QString &relatif) const
    {
        QFile f(Chemin(relatif));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
    }
    // Runs an Info-ZIP tool; returns its exit code.
    int Outil(const QString &programme, const QStringList &arguments) const
    {
        QProcess p;
        p.setWorkingDirectory(dossier);
        p.start(programme, arguments);
        p.waitForFinished(60000);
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
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {Chemin(u"src/*"_s)}, u"s3cr3t"_s,
                                         u"Sauvegarde été"_s, false, std::nullopt,
                                         [&](const QString &nom, qint64 position) {
                                             if (nom == u"donnees.bin"_s)
                                                 positions << position;
                                         }));
    ASSERT_FALSE(positions.isEmpty());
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
    EXPECT_EQ(Lire(u"dest/vide.txt"_s), QByteArray());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    EXPECT_EQ(Outil(u"unzip"_s, {u"-qq"_s, u"-P"_s, u"s3cr3t"_s, u"-d"_s, u"iz"_s, u"a.zip"_s}), 0);
    EXPECT_EQ(Lire(u"iz/donnees.bin"_s), binaire);
    EXPECT_NE(Outil(u"unzip"_s, {u"-qq"_s, u"-t"_s, u"-P"_s, u"autre"_s, u"a.zip"_s}), 0);
}

TEST_F(Zip, WrongPasswordIsRefusedAndWritesNothing)
{
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"a.zip"_s), Chemin(u"src/donnees.bin"_s), u"bon"_s, QString(),
                                        QString(), false));
    EXPECT_TRUE(QELZip::TesterMotDePasseZip(Chemin(u"a.zip"_s), u"bon"_s));
    // The test really tries the password: check byte, then inflate and CRC.
    for (const QString &mauvais : {u"mauvais"_s, u"Bon"_s, u"bon "_s, u"x"_s, u""_s})
        EXPECT_FALSE(QELZip::TesterMotDePasseZip(Chemin(u"a.zip"_s), mauvais)) << mauvais.toStdString();

    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"a.zip"_s), Chemin(u"dest"_s), u"mauvais"_s, true));
    EXPECT_EQ(messages, QStringList{u"Mot de passe de l'archive incorrect !"_s});
    EXPECT_TRUE(QDir(Chemin(u"dest"_s)).isEmpty());

    TEncryptedZipFile sansMotDePasse;
    sansMotDePasse.Open(Chemin(u"a.zip"_s), zmRead);
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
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
    f.seek(0);
    f.write(octets);
    f.close();
    EXPECT_FALSE(QELZip::TesterMotDePasseZip(Chemin(u"a.zip"_s), u"bon"_s));
}

TEST_F(Zip, ArchivesFromInfoZipOpen)
{
    ASSERT_EQ(Outil(u"zip"_s, {u"-q"_s, u"-j"_s, u"-P"_s, u"motdepasse"_s, u"iz.zip"_s, u"src/donnees.bin"_s,
                               u"src/lisez-moi.txt"_s}),
              0);
    EXPECT_TRUE(QELZip::TesterMotDePasseZip(Chemin(u"iz.zip"_s), u"motdepasse"_s));
    EXPECT_FALSE(QELZip::TesterMotDePasseZip(Chemin(u"iz.zip"_s), u"autre"_s));
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"iz.zip"_s), Chemin(u"dest"_s), u"motdepasse"_s, true));
    EXPECT_EQ(Lire(u"dest/donnees.bin"_s), binaire);
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(Chemin(u"iz.zip"_s)), u"donnees.bin"_s);

    // Plain archives both ways; an unencrypted archive is no password match.
    ASSERT_EQ(Outil(u"zip"_s, {u"-q"_s, u"-r"_s, u"plain.zip"_s, u"src"_s}), 0);
    EXPECT_FALSE(QELZip::TesterMotDePasseZip(Chemin(u"plain.zip"_s), u"x"_s));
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
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(u"sort du répertoire de décompression"_s));
        // Nothing at all is written, not even the harmless entry.
        EXPECT_TRUE(QDir(cible).isEmpty()) << fixture.toStdString();
    }
    EXPECT_FALSE(QFile::exists(Chemin(u"evasion.txt"_s)));
    // Without folders, only the file part is used, which stays inside.
    ASSERT_TRUE(QELZip::ExtraireArchive(TestSupport::DataFile(u"base/evasion.zip"_s), Chemin(u"plat"_s),
                                        QString(), false));
    EXPECT_EQ(Lire(u"plat/evasion.txt"_s), QByteArray("dehors"));
}

TEST_F(Zip, ExclusionMasksAndFolderNames)
{
    Ecrire(u"src/brouillon.tmp"_s, "x");
    const QString entree = Chemin(u"src/*.*"_s);
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"a.zip"_s), {entree}, QString(), QString(), true,
                                         QStringList{u"*.TMP"_s}));
    TEncryptedZipFile archive;
    archive.Open(Chemin(u"a.zip"_s), zmRead);
    const QString prefixe = Chemin(u"src/"_s).mid(1);
    EXPECT_EQ(archive.FileNames(), (QStringList{prefixe + u"donnees.bin"_s, prefixe + u"lisez-moi.txt"_s,
                                                prefixe + u"vide.txt"_s}));
    EXPECT_FALSE(archive.IsEncrypted(0));
    archive.Close();

    // Files of the temporary folder go in without their folder.
    const QString temporaire = PrivateTemp::Folder() + u"/copie.txt"_s;
    QFile(Chemin(u"src/vide.txt"_s)).copy(temporaire);
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"t.zip"_s), {temporaire}, QString(), QString(), true,
                                         QStringList()));
    archive.Open(Chemin(u"t.zip"_s), zmRead);
    EXPECT_EQ(archive.FileNames(), QStringList{u"copie.txt"_s});
    archive.Close();

    // Without an exclusion list the names are bare, whatever ArchiverRepertoire says.
    ASSERT_TRUE(QELZip::ArchiverFichiers(Chemin(u"b.zip"_s), {entree}, QString(), QString(), true));
    archive.Open(Chemin(u"b.zip"_s), zmRead);
    EXPECT_EQ(archive.FileCount(), 4);
    EXPECT_EQ(archive.FileName(0), u"brouillon.tmp"_s);
}

TEST_F(Zip, WritingFailuresRaise)
{
    try {
        QELZip::ArchiverFichiers(Chemin(u"absent/a.zip"_s), {Chemin(u"src/*"_s)}, QString(), QString(),
                                 false);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Création de l'archive zip impossible !"_s);
    }
    try {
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
    Ecrire(u"pas-une-archive.zip"_s, "PK mais pas une archive");
    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"absent.zip"_s), Chemin(u"d"_s), QString(), true));
    EXPECT_FALSE(QELZip::ExtraireArchive(Chemin(u"pas-une-archive.zip"_s), Chemin(u"d"_s), QString(), true));
    EXPECT_EQ(QELZip::RetournerNomFichierDansZip(Chemin(u"pas-une-archive.zip"_s)), QString());
    EXPECT_FALSE(QELZip::VerifierPresenceGZ(Chemin(u"pas-une-archive.zip"_s)));
    EXPECT_FALSE(QELZip::ExtraireArchiveEnMemoire(Chemin(u"a.zip"_s), nullptr, QString()));
    const QString nonArchive =
        u"Le fichier \"%1\" n'est pas une archive !"_s.arg(Chemin(u"pas-une-archive.zip"_s));
    EXPECT_EQ(messages,
              (QStringList{u"Le fichier de compression \"%1\" n'existe pas !"_s.arg(Chemin(u"absent.zip"_s)),
                           nonArchive, nonArchive, nonArchive, u"Code non pris en charge !"_s}));

    // Any file beginning with PK passes the quick test.
    EXPECT_TRUE(QELZip::EstFichierZip(Chemin(u"pas-une-archive.zip"_s)));
    EXPECT_FALSE(QELZip::EstFichierZip(Chemin(u"src/vide.txt"_s)));
    EXPECT_THROW(QELZip::EstFichierZip(Chemin(u"absent.zip"_s)), EInOutError);
}

TEST_F(Zip, GzipAndSmallHelpers)
{
    QELZip::CompresserFichierGZIP(Chemin(u"src/donnees.bin"_s), Chemin(u"donnees.bin.gz"_s));
    gzFile gz = gzopen(QFile::encodeName(Chemin(u"donnees.bin.gz"_s)).constData(), "rb");
    ASSERT_NE(gz, nullptr);
    QByteArray relu(binaire.size() + 10, '\0');
    const int n = gzread(gz, relu.data(), unsigned(relu.size()));
    gzclose(gz);
    EXPECT_EQ(relu.left(n), binaire);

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
        QFile f(Chemin(u"gros.bin"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bloc(1024 * 1024, 'a');
        for (qint64 ecrit = 0; ecrit < kTaille; ecrit += bloc.size())
            f.write(bloc);
    }
    rusage avant = {};
    getrusage(RUSAGE_SELF, &avant);
    ASSERT_TRUE(QELZip::ArchiverFichier(Chemin(u"gros.zip"_s), Chemin(u"gros.bin"_s), u"pw"_s, QString(),
                                        QString(), false));
    ASSERT_TRUE(QELZip::ExtraireArchive(Chemin(u"gros.zip"_s), Chemin(u"dest"_s), u"pw"_s, false));
    rusage apres = {};
    getrusage(RUSAGE_SELF, &apres);
    EXPECT_EQ(QFileInfo(Chemin(u"dest/gros.bin"_s)).size(), kTaille);
    EXPECT_LT((apres.ru_maxrss - avant.ru_maxrss) * 1024, kTaille / 3);
}
