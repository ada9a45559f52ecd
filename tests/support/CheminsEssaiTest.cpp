// The file of paths a test program reads beside itself (CheminsEssai.h).
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

// Runs Programme on the test below: its error output, empty when it passed.
QByteArray EchecDe(const QString &Programme)
{
    QProcess p;
    p.start(Programme, {u"--gtest_filter=CheminsEssai.LesClesDuProgramme"_s});
    if (!p.waitForFinished(60000))
        return "did not finish";
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return p.readAllStandardError() + p.readAllStandardOutput();
}

} // namespace

// The keys every program gets lead to the source tree, and a key of its own made of a generator
// expression names the program that runs.
TEST(CheminsEssai, LesClesDuProgramme)
{
    EXPECT_TRUE(QFileInfo::exists(CheminEssai("SOURCE_DIR") + u"/tests/support/CheminsEssaiTest.cpp"_s));
    EXPECT_TRUE(QFileInfo::exists(CheminEssai("COMMON_DIR") + u"/base/DB_PAIE.STRUCT"_s));
    EXPECT_TRUE(QFileInfo(TestSupport::DataFile(u"modeles/exemple.txt"_s)).isFile());
    EXPECT_EQ(QFileInfo(CheminEssai("PROGRAMME_ESSAI")).canonicalFilePath(),
              QCoreApplication::applicationFilePath());
}

// A key the build did not declare stops the program, naming the key and the file.
TEST(CheminsEssai, UneCleAbsenteArreteLeProgramme)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CheminEssai("CLE_ABSENTE"),
                 "CheminEssai\\(CLE_ABSENTE\\): no such key in .*test_support\\.chemins");
}

// The file is the one beside the running program, not the one of the build that compiled it: a copy
// elsewhere (another clone's build) without its file stops naming it, and with a file of its own reads it.
TEST(CheminsEssai, LeFichierEstCeluiDuProgrammeQuiTourne)
{
    const QString copie = TestSupport::ProcessFolder() + u"/copie"_s;
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copie));
    EXPECT_TRUE(EchecDe(copie).contains(QFile::encodeName(copie) + ".chemins cannot be read"));

    QFile original(QCoreApplication::applicationFilePath() + u".chemins"_s);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray chemins;
    for (const QByteArray &ligne : original.readAll().split('\n'))
        chemins += ligne.startsWith("PROGRAMME_ESSAI=") ? "PROGRAMME_ESSAI=" + QFile::encodeName(copie) + '\n'
                                                        : ligne + '\n';
    QFile propre(copie + u".chemins"_s);
    ASSERT_TRUE(propre.open(QIODevice::WriteOnly));
    propre.write(chemins);
    propre.close();
    EXPECT_EQ(EchecDe(copie), QByteArray());
}
