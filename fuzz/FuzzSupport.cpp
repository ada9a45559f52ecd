#include "FuzzSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#ifdef QEL_FUZZ_GUI
#include <QGuiApplication>
#endif

#include <cstdio>
#include <cstdlib>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> gDossier;
// Never destroyed: libFuzzer leaves through exit(), and the application object would outlive what
// it refers to.
QCoreApplication *gApplication = nullptr;

} // namespace

// libFuzzer calls it once before the first input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Nothing may depend on the process locale, and nothing may write outside a private folder.
    qputenv("LC_ALL", "C");
    gDossier = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qelfuzz-XXXXXX"));
    if (!gDossier->isValid())
        qFatal("qelfuzz: no temporary folder");
    const QByteArray racine = QFile::encodeName(gDossier->path());
    for (const char *sous : {"tmp", "config", "data", "cache", "travail"})
        QDir(gDossier->path()).mkdir(QString::fromLatin1(sous));
    qputenv("TMPDIR", racine + "/tmp");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CONFIG_HOME", racine + "/config");
    qputenv("XDG_DATA_HOME", racine + "/data");
    qputenv("XDG_CACHE_HOME", racine + "/cache");
#ifdef QEL_FUZZ_GUI
    // Fonts and rich texts (a template's comment zones) need a GUI application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gApplication = new QGuiApplication(*argc, *argv);
#else
    gApplication = new QCoreApplication(*argc, *argv);
#endif
    return 0;
}

namespace FuzzSupport {

QByteArray Octets(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString Texte(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

QStringList Lignes(const uint8_t *data, size_t size)
{
    QString texte = Texte(data, size);
    texte.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texte.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return texte.split(QLatin1Char('\n'));
}

QString Dossier()
{
    return gDossier->path() + QStringLiteral("/travail");
}

QString Fichier(const uint8_t *data, size_t size, const QString &nom)
{
    const QString chemin = Dossier() + QLatin1Char('/') + nom;
    QFile fichier(chemin);
    if (!fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        fichier.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        qFatal("qelfuzz: cannot write the input file");
    return chemin;
}

void Echec(const QString &Quoi)
{
    std::fprintf(stderr, "qelfuzz: %s\n", Quoi.toLocal8Bit().constData());
    std::abort();
}

int Selecteur(const uint8_t *&data, size_t &size, int choix)
{
    if (size == 0)
        return 0;
    const int valeur = data[0] % choix;
    ++data;
    --size;
    return valeur;
}

} // namespace FuzzSupport
