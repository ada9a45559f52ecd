#include <gtest/gtest.h>

#ifdef QEL_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace TestSupport {
void DefinirDossierProcessus(const QString &dossier);
}

int main(int argc, char **argv)
{
    // Nothing may depend on the process locale.
    qputenv("LC_ALL", "C");
    QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/qeltest-XXXXXX"));
    if (!dossier.isValid())
        return 2;
    const QByteArray racine = QFile::encodeName(dossier.path());
    for (const char *sous : {"tmp", "config", "data", "cache"})
        QDir(dossier.path()).mkdir(QString::fromLatin1(sous));
    qputenv("TMPDIR", racine + "/tmp");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", racine + "/config");
    qputenv("XDG_DATA_HOME", racine + "/data");
    qputenv("XDG_CACHE_HOME", racine + "/cache");
    // The tests hold the system account themselves: the client component runs in their process, unless
    // a test names its service.
    if (qEnvironmentVariableIsEmpty("QEL_VEYCLIENT_SERVICE"))
        qputenv("QEL_VEYCLIENT_SERVICE", "interne");
    TestSupport::DefinirDossierProcessus(dossier.path());

#ifdef QEL_TEST_WIDGETS
    // Listing the tests (ctest's discovery) runs without the tests' environment: never ask for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
