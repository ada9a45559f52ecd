#include "tests/support/TestSupport.h"

#include "tests/support/CheminsEssai.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace TestSupport {

namespace {
QString gDossier;
}

void DefinirDossierProcessus(const QString &dossier)
{
    gDossier = dossier;
}

QString ProcessFolder()
{
    return gDossier;
}

QString DataFile(const QString &relativePath)
{
    return QDir(CheminEssai("TEST_DATA_DIR")).filePath(relativePath);
}

int ModeFichier(const QString &Chemin)
{
    struct stat st = {};
    // A symbolic link is not followed: the bits are those of the link itself.
    if (::lstat(QFile::encodeName(Chemin).constData(), &st) != 0)
        return -1;
    // Drops the file type and keeps the set-id and sticky bits: 0100644 gives 0644.
    return int(st.st_mode & 07777);
}

TUmask::TUmask(unsigned Masque)
    : FAncien(::umask(mode_t(Masque)))
{}

TUmask::~TUmask()
{
    ::umask(mode_t(FAncien));
}

bool EcrireProgramme(const QString &Chemin, const QByteArray &Script)
{
    QFile f(Chemin);
    return f.open(QIODevice::WriteOnly) && f.write(Script) == Script.size() &&
           f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TProgrammesEnTete::~TProgrammesEnTete()
{
    Restaurer();
}

void TProgrammesEnTete::Placer(const QString &Dossier)
{
    // Undoes an earlier Placer first: otherwise FPath would take in that folder and the original
    // PATH would be lost.
    Restaurer();
    FPath = qgetenv("PATH");
    FPlace = true;
    qputenv("PATH", Dossier.toLocal8Bit() + ':' + FPath);
}

void TProgrammesEnTete::Restaurer()
{
    if (FPlace)
        qputenv("PATH", FPath);
    FPlace = false;
}

bool CertificatsEssai(const QString &Dossier, const QString &Hote, const QStringList &Autorites)
{
    const auto openssl = [&Dossier](const QStringList &Arguments) {
        QProcess p;
        p.setWorkingDirectory(Dossier);
        p.start(u"openssl"_s, Arguments);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The first authority signs below, so the list must hold at least one name.
    if (Autorites.isEmpty() || !QDir().mkpath(Dossier))
        return false;
    QFile ext(Dossier + u"/ext.cnf"_s);
    const bool ip = std::all_of(Hote.cbegin(), Hote.cend(),
                                [](QChar c) { return c.isDigit() || c == u'.' || c == u':'; });
    const QByteArray nom = ip ? "IP:" : "DNS:";
    if (!ext.open(QIODevice::WriteOnly) ||
        ext.write("subjectAltName=" + nom + Hote.toUtf8() + "\nbasicConstraints=CA:FALSE\n") < 0)
        return false;
    // Flushes the text to disk before openssl reads it through -extfile.
    ext.close();
    const QString ec = u"ec"_s, courbe = u"ec_paramgen_curve:prime256v1"_s;
    for (const QString &autorite : Autorites)
        if (!openssl({u"req"_s, u"-x509"_s, u"-newkey"_s, ec, u"-pkeyopt"_s, courbe, u"-nodes"_s,
                      u"-keyout"_s, autorite + u".key"_s, u"-out"_s, autorite + u".pem"_s, u"-days"_s, u"2"_s,
                      u"-subj"_s, u"/CN=Autorite "_s + autorite}))
            return false;
    // The others sign nothing here, which gives a test authorities that did not issue the server's
    // certificate.
    const QString ac = Autorites.first();
    return openssl({u"req"_s, u"-newkey"_s, ec, u"-pkeyopt"_s, courbe, u"-nodes"_s, u"-keyout"_s,
                    u"serveur.key"_s, u"-out"_s, u"serveur.csr"_s, u"-subj"_s, u"/CN="_s + Hote}) &&
           openssl({u"x509"_s, u"-req"_s, u"-in"_s, u"serveur.csr"_s, u"-CA"_s, ac + u".pem"_s, u"-CAkey"_s,
                    ac + u".key"_s, u"-CAcreateserial"_s, u"-out"_s, u"serveur.pem"_s, u"-days"_s, u"2"_s,
                    u"-extfile"_s, u"ext.cnf"_s});
}

} // namespace TestSupport
