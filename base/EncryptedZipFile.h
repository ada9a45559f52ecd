#pragma once

#include "base/Exception.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

struct zip;

// Failures of the zip archives; the password failures have their own classes so that callers can
// tell a wrong password from a damaged archive.
QEL_DECLARE_EXCEPTION(EZipException, Exception);
QEL_DECLARE_EXCEPTION(EZipInvalidOperation, EZipException);
QEL_DECLARE_EXCEPTION(EZipPasswordException, EZipException);
QEL_DECLARE_EXCEPTION(EZipNoPassword, EZipPasswordException);
QEL_DECLARE_EXCEPTION(EZipInvalidPassword, EZipPasswordException);
// An entry or an archive that expands beyond what an extraction accepts.
QEL_DECLARE_EXCEPTION(EZipTropGrand, EZipException);

// What reading entries accepts: archives come from elsewhere and a few bytes of deflate data can
// expand to gigabytes. An entry is refused beyond TailleEntree bytes, the entries read from one
// archive beyond TailleTotale together, and an entry past TailleSansTaux bytes that expands more than
// Taux times its compressed size (below that size a high ratio costs little, and pictures stored
// plain in templates reach it). Sizes the archive declares are checked before reading, the bytes
// actually produced while reading (an entry producing more than it declares is refused too).
struct TLimitesExtraction
{
    qint64 TailleEntree = qint64(2) << 30;
    qint64 TailleTotale = qint64(4) << 30;
    qint64 Taux = 100;
    qint64 TailleSansTaux = qint64(16) << 20;
};

// The traditional PKWARE stream cipher ("ZipCrypto"): three 32-bit keys updated by every plain
// byte, as the published zip format describes it.
class TCryptor
{
public:
    // Sets the published initial keys, then feeds the password's bytes.
    void InitKeys(const QByteArray &APassword);
    quint8 EncryptByte(quint8 Value);
    quint8 DecryptByte(quint8 Value);
    void Encrypt(char *data, qint64 size);
    void Decrypt(char *data, qint64 size);

private:
    void MettreAJour(quint8 c);
    quint8 OctetFlux() const;

    std::array<quint32, 3> FKey = {0, 0, 0};
};

// The length of the encryption header in front of the data of an encrypted entry: 11 random bytes
// and the high byte of the entry's CRC-32, all encrypted.
inline constexpr int kTailleEnteteChiffrement = 12;

enum TZipCompression { zcStored, zcDeflate };
enum TZipMode { zmClosed, zmRead, zmWrite };

// Progress of an archive being written: the file being added and how many of its bytes are done.
using TZipProgressEvent = std::function<void(const QString &FileName, qint64 Position)>;

// A device that swallows what it is given: reading an entry into it checks the entry (password,
// inflate, CRC) without keeping its data.
class TPuitsZip : public QIODevice
{
public:
    TPuitsZip() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 taille) override { return taille; }
};

// A zip archive, optionally protected by a password. Written entries are deflated (or stored)
// and, with a password, encrypted with the traditional PKWARE cipher; entries are streamed in
// both directions, so that an entry of any size never sits whole in memory.
//
// Names and the password are written in the ANSI code page, as the Windows programs read them.
// A name with a character that has no ANSI form is written in UTF-8 with the entry's UTF-8 flag;
// a password with such a character is written in UTF-8, and then every entry is flagged UTF-8.
// Reading tries the password's ANSI bytes, then its UTF-8 bytes (Info-ZIP on Linux and most
// tools write those).
class TEncryptedZipFile
{
public:
    explicit TEncryptedZipFile(const QString &APassword = QString());
    ~TEncryptedZipFile();
    TEncryptedZipFile(const TEncryptedZipFile &) = delete;
    TEncryptedZipFile &operator=(const TEncryptedZipFile &) = delete;

    // True when the archive is given and carries a non-empty password.
    static bool HasPassword(const TEncryptedZipFile *ZipFile);
    const QString &Password() const { return FPassword; }

    // A file is a readable zip archive (its directory can be read).
    static bool IsValid(const QString &FileName);

    // Opens an archive for reading, or creates a new one (replacing any file of that name when
    // Close succeeds). Raises EZipException on failure.
    void Open(const QString &FileName, TZipMode Mode);
    // Writes a new archive out; raises EZipException when that fails (no archive is left then), or
    // when the temporary copy of a locked file cannot be deleted afterwards.
    void Close();
    TZipMode Mode() const { return FMode; }

    // The comment written with a new archive.
    void SetComment(const QString &Comment) { FComment = Comment; }
    // The comment of an archive read, decoded as its byte-order mark says, else as ANSI.
    QString ObtenirCommentaire() const;

    int FileCount() const;
    QString FileName(int Index) const;
    QStringList FileNames() const;
    bool IsEncrypted(int Index) const;
    qint64 UncompressedSize(int Index) const;
    qint64 CompressedSize(int Index) const;

    // The limits every Read checks; the entries read so far count towards TailleTotale.
    TLimitesExtraction Limites;
    // Raises EZipTropGrand when the sizes the entry declares pass the limits, given Deja bytes read
    // from the archive before it.
    void VerifierTailleDeclaree(int Index, qint64 Deja) const;

    // Adds a file under ArchiveName. A file that cannot be read while others read it (unreadable,
    // or locked by a program writing it) is first copied to the private temporary folder and the
    // copy is archived; raises EZipException when the copy fails. The data is read when the
    // archive is closed.
    void Add(const QString &FileName, const QString &ArchiveName, TZipCompression Compression = zcDeflate);

    // Streams the plain data of an entry into Target. Raises EZipNoPassword or EZipInvalidPassword
    // for an encrypted entry without or with a wrong password (check byte, inflate or CRC
    // failure), EZipTropGrand past the limits (what was written to Target stays: the caller
    // removes it), EZipException for a damaged entry.
    void Read(int Index, QIODevice &Target);

    TZipProgressEvent OnProgress;

private:
    void VerifierIndex(int Index) const;
    void LireTailles(int Index, qint64 &Taille, qint64 &Compressee) const;
    // The bytes of the password (ANSI or UTF-8) that open an encrypted entry.
    QByteArray OctetsMotDePasseEntree(int Index);
    // Streams an entry with the given password bytes (empty for a plain entry); the bytes produced.
    qint64 LireAvec(int Index, const QByteArray &MotDePasse, QIODevice &Target);
    [[noreturn]] void LeverTropGrand(int Index, const QString &Raison) const;
    void SupprimerCopiesTemporaires();
    [[noreturn]] void LeverErreurArchive(const QString &action) const;

    QString FPassword;
    QString FFileName;
    QString FComment;
    TZipMode FMode = zmClosed;
    zip *FZip = nullptr;
    QStringList FCopiesTemporaires;
    qint64 FTotalLu = 0;
};
