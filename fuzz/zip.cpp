// Zip archives: the directory, the comment, each entry read (with and without a password), and an
// extraction into a folder with its checks of entry paths.
#include "FuzzSupport.h"

#include "base/EncryptedZipFile.h"
#include "base/QELZip.h"

#include <QDir>
#include <QIODevice>

using FuzzSupport::Essayer;

namespace {

// Counts what an entry gives and refuses more than 64 MiB, so that a small archive that inflates
// without end stops there.
class TPuits : public QIODevice
{
public:
    TPuits() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 taille) override
    {
        FTotal += taille;
        return FTotal > (qint64(64) << 20) ? -1 : taille;
    }

private:
    qint64 FTotal = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = FuzzSupport::Fichier(data, size, QStringLiteral("archive.zip"));
    for (const QString &motDePasse : {QString(), QStringLiteral("secret")}) {
        Essayer([&] {
            TEncryptedZipFile zip(motDePasse);
            zip.Open(archive, zmRead);
            zip.ObtenirCommentaire();
            for (int i = 0; i < zip.FileCount() && i < 64; ++i) {
                zip.FileName(i);
                zip.IsEncrypted(i);
                zip.UncompressedSize(i);
                TPuits puits;
                Essayer([&] { zip.Read(i, puits); });
            }
        });
    }
    Essayer([&] { QELZip::TesterMotDePasseZip(archive, QStringLiteral("secret")); });
    Essayer([&] { QELZip::RetournerNomFichierDansZip(archive); });
    const QString cible = FuzzSupport::Dossier() + QStringLiteral("/extraction");
    Essayer([&] { QELZip::ExtraireArchive(archive, cible, QString(), true); });
    QDir(cible).removeRecursively();
    return 0;
}
