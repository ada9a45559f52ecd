#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Helpers shared by every test executable.
namespace TestSupport {

// The folder this test process works in (a fresh temporary folder, removed at exit). TMPDIR,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point inside it, so that no test writes into
// the user's folders or the working directory.
QString ProcessFolder();

// A file of tests/data.
QString DataFile(const QString &relativePath);

// Writes a stand-in program (a shell script) at Chemin, executable by its owner only. False when it
// cannot be written.
bool EcrireProgramme(const QString &Chemin, const QByteArray &Script);

// A file's permission bits (0600, 0644...), -1 when it cannot be read.
int ModeFichier(const QString &Chemin);

// Sets the process's umask for the object's life: a test of the mode a writer gives its files runs
// under the usual 022, where a file left to the umask is readable by all.
class TUmask
{
public:
    explicit TUmask(unsigned Masque = 022);
    ~TUmask();
    TUmask(const TUmask &) = delete;
    TUmask &operator=(const TUmask &) = delete;

private:
    unsigned FAncien;
};

// Puts a folder of stand-in programs first on PATH; the previous PATH comes back when the object
// goes (or at the next Placer).
class TProgrammesEnTete
{
public:
    TProgrammesEnTete() = default;
    ~TProgrammesEnTete();
    TProgrammesEnTete(const TProgrammesEnTete &) = delete;
    TProgrammesEnTete &operator=(const TProgrammesEnTete &) = delete;

    void Placer(const QString &Dossier);

private:
    void Restaurer();
    bool FPlace = false;
    QByteArray FPath;
};

// Test certificates made with the openssl program in Dossier: one self-signed authority per name of
// Autorites ("<name>.pem", "<name>.key"), and "serveur.pem" / "serveur.key" for Hote (a DNS name or
// an IP address) signed by the first one. False when a step fails (openssl missing included).
bool CertificatsEssai(const QString &Dossier, const QString &Hote, const QStringList &Autorites);

} // namespace TestSupport
