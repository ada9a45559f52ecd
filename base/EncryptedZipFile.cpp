/*
 * Reads and writes zip archives through libzip, with the traditional PKWARE cipher when a password
 * is set. Add only queues a TSourceEntree; its file is deflated and encrypted when Close calls
 * zip_close, which pulls the data through Rappel. Read checks the declared sizes, finds which byte
 * form of the password fits, then LireAvec streams the entry under running limits. FMode and FZip
 * carry the state between calls: Open sets both and Close clears both, while FTotalLu adds up what
 * the Read calls produced. A password without an ANSI form switches entry names and flags to UTF-8
 * as well.
 */
#include "base/EncryptedZipFile.h"

#include "base/CodePages.h"
#include "base/PrivateTemp.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cstring>
#include <limits>
#include <sys/file.h>
#include <zip.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Size of one buffered read in the copying, compressing and extracting loops, so that memory use
// does not grow with the size of a file.
constexpr qint64 kTailleBloc = 64 * 1024;

quint32 EtapeCrc(quint32 crc, quint8 octet)
{
    // zlib's crc32 pre- and post-inverts; the cipher wants the bare table step.
    return quint32(crc32(crc ^ 0xFFFFFFFFu, &octet, 1)) ^ 0xFFFFFFFFu;
}

// The text's ANSI bytes, when every character has an ANSI form.
bool EnAnsi(const QString &texte, QByteArray &octets)
{
    octets.clear();
    octets.reserve(texte.size());
    for (QChar c : texte) {
        uchar octet = 0;
        // One character without an ANSI form fails the whole text. The output then holds only a
        // prefix, so callers must test the result before using the bytes.
        if (!CodePage::AnsiByte(c, octet))
            return false;
        octets.append(char(octet));
    }
    return true;
}

// The bytes a password is written with: ANSI, as the Windows programs expect, unless a character
// has no ANSI form; then UTF-8, as the other tools write it, rather than a "?" nobody can type.
QByteArray OctetsEcriture(const QString &motDePasse)
{
    QByteArray ansi;
    return EnAnsi(motDePasse, ansi) ? ansi : motDePasse.toUtf8();
}

// The bytes a password may have been written with, in the order they are tried: ANSI (our
// archives and the Windows tools), then UTF-8 (Info-ZIP on Linux and most other tools).
QList<QByteArray> OctetsLecture(const QString &motDePasse)
{
    QList<QByteArray> candidats;
    QByteArray ansi;
    if (EnAnsi(motDePasse, ansi))
        candidats << ansi;
    const QByteArray utf8 = motDePasse.toUtf8();
    // When both forms have the same bytes, as for plain ASCII, there is a single candidate and a
    // single attempt.
    if (!candidats.contains(utf8))
        candidats << utf8;
    return candidats;
}

quint32 Lire32(const QByteArray &octets, qsizetype position)
{
    quint32 valeur = 0;
    // Zip fields are little-endian, so the loop starts from the last byte: 78 56 34 12 gives
    // 0x12345678. There is no length check here beyond that of at(), so callers first make sure
    // that the whole field is present.
    for (int i = 3; i >= 0; --i)
        valeur = (valeur << 8) | quint8(octets.at(position + i));
    return valeur;
}

quint64 Lire64(const QByteArray &octets, qsizetype position)
{
    return quint64(Lire32(octets, position)) | (quint64(Lire32(octets, position + 4)) << 32);
}

quint16 Lire16(const QByteArray &octets, qsizetype position)
{
    return quint16(quint8(octets.at(position)) | (quint8(octets.at(position + 1)) << 8));
}

// Sets the flag of the two-byte field at Position of the file.
bool PoserBit(QFile &fichier, qint64 position, quint16 bit)
{
    if (!fichier.seek(position))
        return false;
    const QByteArray champ = fichier.read(2);
    if (champ.size() != 2)
        return false;
    // The bit is added to the flags already there, so the encryption flag survives and a second
    // run changes nothing.
    const quint16 valeur = Lire16(champ, 0) | bit;
    const char nouveau[2] = {char(valeur & 0xFF), char(valeur >> 8)};
    // The read moved the position two bytes on, hence the second seek.
    return fichier.seek(position) && fichier.write(nouveau, 2) == 2;
}

constexpr quint16 kDrapeauUtf8 = 1u << 11;

// Marks every entry of a written archive as UTF-8 (general-purpose bit 11, in its central record
// and its local header), which tells readers that the names and the password are UTF-8. The zip
// library sets it only for names that need it.
bool MarquerUtf8(const QString &nomFichier)
{
    // Patches the finished file on disk, so it must run after zip_close has written it.
    QFile fichier(nomFichier);
    if (!fichier.open(QIODevice::ReadWrite))
        return false;
    // The end record lies in the last 22 bytes plus at most a 65,535-byte comment.
    const qint64 debutQueue = qMax<qint64>(0, fichier.size() - (22 + 0xFFFF));
    if (!fichier.seek(debutQueue))
        return false;
    const QByteArray queue = fichier.readAll();
    // The last match is taken, as compressed data in the tail may hold the same four bytes and the
    // end record comes after all of it.
    const qsizetype fin = queue.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (fin < 0 || fin + 22 > queue.size())
        return false;
    quint64 nombre = Lire16(queue, fin + 10);
    quint64 debutRepertoire = Lire32(queue, fin + 16);
    // All ones in either field is the format's sign that the real value did not fit and is kept in
    // the ZIP64 record.
    if (nombre == 0xFFFF || debutRepertoire == 0xFFFFFFFFu) {
        // ZIP64: the locator in front of the end record gives the ZIP64 end record.
        const qsizetype localisateur = fin - 20;
        if (localisateur < 0 || queue.mid(localisateur, 4) != QByteArray("PK\x06\x07", 4) ||
            !fichier.seek(qint64(Lire64(queue, localisateur + 8))))
            return false;
        const QByteArray fin64 = fichier.read(56);
        if (fin64.size() != 56 || !fin64.startsWith(QByteArray("PK\x06\x06", 4)))
            return false;
        nombre = Lire64(fin64, 32);
        debutRepertoire = Lire64(fin64, 48);
    }
    qint64 position = qint64(debutRepertoire);
    for (quint64 i = 0; i < nombre; ++i) {
        if (!fichier.seek(position))
            return false;
        const QByteArray entete = fichier.read(46);
        if (entete.size() != 46 || !entete.startsWith(QByteArray("PK\x01\x02", 4)))
            return false;
        const int longueurNom = Lire16(entete, 28);
        const int longueurExtra = Lire16(entete, 30);
        const int longueurCommentaire = Lire16(entete, 32);
        quint64 enteteLocal = Lire32(entete, 42);
        if (enteteLocal == 0xFFFFFFFFu) {
            // The ZIP64 extra field holds, in order, the sizes that overflowed, then the offset.
            const QByteArray extra = fichier.read(longueurNom + longueurExtra).mid(longueurNom);
            qsizetype p = 0;
            bool trouve = false;
            while (p + 4 <= extra.size() && !trouve) {
                const quint16 id = Lire16(extra, p);
                const quint16 taille = Lire16(extra, p + 2);
                if (id == 0x0001) {
                    qsizetype champ = p + 4;
                    // Each size is present only if its 32-bit field is all ones. With both
                    // overflowed the offset starts 16 bytes into the data, with neither it starts
                    // at once.
                    champ += Lire32(entete, 24) == 0xFFFFFFFFu ? 8 : 0;
                    champ += Lire32(entete, 20) == 0xFFFFFFFFu ? 8 : 0;
                    if (champ + 8 > extra.size())
                        return false;
                    enteteLocal = Lire64(extra, champ);
                    trouve = true;
                }
                // An extra field is a 4-byte head (id, then size) followed by its data, so fields
                // of other kinds are stepped over by their size.
                p += 4 + taille;
            }
            if (!trouve)
                return false;
        }
        // The same flags field lies at offset 8 in the central record but at offset 6 in the local
        // header, which has no "version made by" field in front.
        if (!PoserBit(fichier, position + 8, kDrapeauUtf8) ||
            !PoserBit(fichier, qint64(enteteLocal) + 6, kDrapeauUtf8))
            return false;
        // A record is 46 fixed bytes and three variable parts: with a 10-byte name, 20 bytes of
        // extra fields and no comment, the next one starts 76 bytes on.
        position += 46 + longueurNom + longueurExtra + longueurCommentaire;
    }
    // The writes are buffered and may fail only now, so the flush decides the result.
    return fichier.flush();
}

// Whether a file can be read while others keep reading it: a program writing it holds an
// exclusive lock.
bool LisiblePartage(const QString &nomFichier)
{
    QFile fichier(nomFichier);
    // A file that cannot be opened also gives false. Add then tries to copy it, fails to open it
    // again and raises the error there.
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    // LOCK_NB makes this a probe that returns at once instead of waiting for the writer. The lock
    // is advisory: it reveals only programs that take a lock themselves.
    if (flock(fichier.handle(), LOCK_SH | LOCK_NB) != 0)
        return false;
    flock(fichier.handle(), LOCK_UN);
    return true;
}

QString TexteErreur(zip_error_t *erreur)
{
    return QString::fromLocal8Bit(zip_error_strerror(erreur));
}

// Entry names: our archives and the Windows programs write ANSI; tools that write UTF-8 either
// set the UTF-8 flag or produce valid UTF-8 anyway.
QString DecoderNom(zip_t *archive, zip_uint64_t index)
{
    const char *brut = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (brut == nullptr)
        return QString();
    const QByteArray octets(brut);
    // Strict mode converts a name without the UTF-8 flag from CP437. Getting the stored bytes back
    // therefore means that the flag is set or that the conversion had nothing to change, as with
    // ASCII.
    const char *strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // Stateless, so that a sequence cut short at the end counts as an error instead of waiting for
    // more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texteUtf8 = utf8.decode(octets);
    const bool drapeauUtf8 = strict != nullptr && octets == QByteArray(strict);
    // The error state is meaningful only after decode has run. A lone byte 0xE9 between ASCII
    // letters is invalid UTF-8, which sends the name to the ANSI decoding.
    if (drapeauUtf8 || !utf8.hasError())
        return texteUtf8;
    return CodePage::FromAnsi(octets);
}

// The data of one entry being written: read from its file, deflated and encrypted on the fly
// while the archive is written out.
struct TSourceEntree
{
    // The fields down to Progression are filled in by Add before libzip gets the source; the rest
    // is working state.
    QString Fichier;
    QString NomArchive;
    QByteArray MotDePasse;
    TZipCompression Compression = zcDeflate;
    qint64 Taille = 0;
    time_t DateModif = 0;
    // Points at the archive object's own handler rather than a copy, so one set after Add still
    // applies. The archive object must therefore outlive its sources.
    TZipProgressEvent *Progression = nullptr;

    QFile Flux;
    z_stream Deflate = {};
    bool DeflateOuvert = false;
    TCryptor Cryptor;
    // Output ready for libzip. Bytes before PositionAttente are already delivered, and the buffer
    // is emptied only once all of it is.
    QByteArray EnAttente;
    qsizetype PositionAttente = 0;
    QByteArray Bloc;
    QByteArray Sortie;
    quint32 CrcAttendu = 0;
    quint32 Crc = 0;
    qint64 Lus = 0;
    bool CrcConnu = false;
    // FinFichier says that the input is exhausted, Fini that the last output has been placed in
    // EnAttente too. Lire may stop only on Fini.
    bool FinFichier = false;
    bool Fini = false;
    zip_error_t Erreur = {};

    bool Chiffre() const { return !MotDePasse.isEmpty(); }
    // Encrypted entries are always deflated (level 0 when stored is asked): the container copies
    // pre-encrypted data as it stands only for deflated entries.
    bool Deflater() const { return Compression == zcDeflate || Chiffre(); }

    // A source callback fails by returning -1; libzip then asks for the cause with
    // ZIP_SOURCE_ERROR, which reads Erreur.
    qint64 Echouer(int code, int systeme = 0)
    {
        zip_error_set(&Erreur, code, systeme);
        return -1;
    }

    bool CalculerCrc()
    {
        quint32 crc = quint32(crc32(0, nullptr, 0));
        QByteArray tampon(kTailleBloc, Qt::Uninitialized);
        for (;;) {
            const qint64 n = Flux.read(tampon.data(), tampon.size());
            if (n < 0)
                return false;
            if (n == 0)
                break;
            crc = quint32(crc32(crc, reinterpret_cast<const Bytef *>(tampon.constData()), uInt(n)));
        }
        CrcAttendu = crc;
        // Back to the start for the second reading, the one that is compressed. If the seek fails,
        // so does the opening.
        return Flux.seek(0);
    }

    qint64 Ouvrir()
    {
        Flux.setFileName(Fichier);
        if (!Flux.open(QIODevice::ReadOnly))
            return Echouer(ZIP_ER_OPEN, errno);
        EnAttente.clear();
        PositionAttente = 0;
        Crc = quint32(crc32(0, nullptr, 0));
        Lus = 0;
        CrcConnu = false;
        FinFichier = false;
        Fini = false;
        if (Deflater()) {
            Deflate = {};
            const int niveau = Compression == zcDeflate ? Z_DEFAULT_COMPRESSION : Z_NO_COMPRESSION;
            // Negative window bits give a raw deflate stream, without zlib's header and trailer,
            // as zip entries require.
            if (deflateInit2(&Deflate, niveau, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return Echouer(ZIP_ER_ZLIB);
            DeflateOuvert = true;
        }
        if (Chiffre()) {
            // The check byte is the CRC's high byte, so the CRC is computed before writing.
            if (!CalculerCrc())
                return Echouer(ZIP_ER_READ, errno);
            Cryptor.InitKeys(MotDePasse);
            // All but the last byte are random, so two entries under one password reach their data
            // with different keys.
            QByteArray entete(kTailleEnteteChiffrement, Qt::Uninitialized);
            QRandomGenerator::system()->generate(entete.begin(),
                                                 entete.begin() + kTailleEnteteChiffrement - 1);
            // With a CRC of 0x1A2B3C4D this byte is 0x1A. A reader compares it after decrypting
            // the header, which turns away all but about one wrong password in 256.
            entete[kTailleEnteteChiffrement - 1] = char(CrcAttendu >> 24);
            Cryptor.Encrypt(entete.data(), entete.size());
            // Queued ahead of the data, as Produire appends to this buffer. The keys are not reset
            // in between: the data continues the key stream begun by the header.
            EnAttente = entete;
        }
        return 0;
    }

    // May run twice, on CLOSE and again on FREE, which also covers a source dropped while open.
    // The flag keeps deflateEnd to one call for each deflateInit2.
    void Fermer()
    {
        Flux.close();
        if (DeflateOuvert) {
            deflateEnd(&Deflate);
            DeflateOuvert = false;
        }
    }

    // Produces the next piece of output into EnAttente; false on failure.
    bool Produire()
    {
        Bloc.resize(kTailleBloc);
        const qint64 n = Flux.read(Bloc.data(), Bloc.size());
        if (n < 0) {
            zip_error_set(&Erreur, ZIP_ER_READ, errno);
            return false;
        }
        Bloc.resize(n);
        // An empty read is the only sign of the end, so the last call brings no data and serves to
        // check the CRC and finish the deflate stream.
        FinFichier = n == 0;
        if (n > 0) {
            Crc = quint32(crc32(Crc, reinterpret_cast<const Bytef *>(Bloc.constData()), uInt(n)));
            Lus += n;
            // The handler gets the running count of uncompressed bytes. The earlier pass of
            // CalculerCrc is not reported.
            if (Progression != nullptr && *Progression)
                (*Progression)(NomArchive, Lus);
        }
        if (FinFichier) {
            CrcConnu = true;
            if (Chiffre() && Crc != CrcAttendu) {
                // The file changed between the two readings: its check byte would be wrong.
                zip_error_set(&Erreur, ZIP_ER_CHANGED, 0);
                return false;
            }
        }
        if (Deflater()) {
            Sortie.resize(qMax<qsizetype>(deflateBound(&Deflate, uLong(n)) + 64, kTailleBloc));
            Deflate.next_in = reinterpret_cast<Bytef *>(Bloc.data());
            Deflate.avail_in = uInt(n);
            qsizetype produits = 0;
            // Until the end of the file deflate may hold input back and give no output for a
            // block.
            const int vidage = FinFichier ? Z_FINISH : Z_NO_FLUSH;
            int resultat = Z_OK;
            // A full output buffer means that more may be waiting, so the loop goes round again.
            // At the end of the file it also continues until deflate reports the end of the
            // stream.
            do {
                // The estimate covers this block only; input held back from earlier blocks may
                // come out with it and need more room.
                if (produits == Sortie.size())
                    Sortie.resize(Sortie.size() * 2);
                // Worked out afresh on each pass, as the resize may have moved the buffer.
                Deflate.next_out = reinterpret_cast<Bytef *>(Sortie.data() + produits);
                Deflate.avail_out = uInt(Sortie.size() - produits);
                resultat = deflate(&Deflate, vidage);
                // Z_BUF_ERROR is not a failure here: it only says that an extra pass, made after
                // the buffer was filled exactly, had nothing left to do.
                if (resultat == Z_STREAM_ERROR) {
                    zip_error_set(&Erreur, ZIP_ER_ZLIB, 0);
                    return false;
                }
                produits = Sortie.size() - Deflate.avail_out;
            } while (Deflate.avail_out == 0 || (FinFichier && resultat != Z_STREAM_END));
            Sortie.resize(produits);
        } else {
            Sortie = Bloc;
        }
        // Encryption follows compression, as encrypted bytes no longer compress. Blocks must pass
        // in order, since each byte changes the keys for the next.
        if (Chiffre())
            Cryptor.Encrypt(Sortie.data(), Sortie.size());
        EnAttente += Sortie;
        if (FinFichier)
            Fini = true;
        return true;
    }

    // Serves pending output and calls Produire whenever it runs out. Fewer bytes than asked means
    // that the end was reached, and 0 that nothing is left. A failure returns -1 even if part of
    // the request had been copied.
    qint64 Lire(char *donnees, qint64 taille)
    {
        qint64 copies = 0;
        while (copies < taille) {
            if (PositionAttente >= EnAttente.size()) {
                EnAttente.clear();
                PositionAttente = 0;
                if (Fini)
                    break;
                if (!Produire())
                    return -1;
                // Produire may have added nothing, so the buffer is tested again before any copy.
                continue;
            }
            const qint64 n = qMin<qint64>(taille - copies, EnAttente.size() - PositionAttente);
            std::memcpy(donnees + copies, EnAttente.constData() + PositionAttente, size_t(n));
            PositionAttente += n;
            copies += n;
        }
        return copies;
    }

    qint64 Stat(zip_stat_t *st)
    {
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        // Until the file has been read through, this is the size noted by Add; afterwards it is
        // the number of bytes counted.
        st->size = zip_uint64_t(CrcConnu ? Lus : Taille);
        st->mtime = DateModif;
        // These two methods describe the bytes as Lire delivers them. They match what Add asks of
        // the entry, so libzip neither compresses nor encrypts them a second time.
        st->comp_method = Deflater() ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
        st->encryption_method = Chiffre() ? ZIP_EM_TRAD_PKWARE : ZIP_EM_NONE;
        // Crc covers the uncompressed data and is complete only at the end of the file, so it is
        // not declared valid before.
        if (CrcConnu) {
            st->valid |= ZIP_STAT_CRC;
            st->crc = Crc;
        }
        return sizeof(*st);
    }

    // libzip's only way into the source. A reading runs OPEN, READ until it returns 0, then CLOSE;
    // STAT and ERROR may come in between, and FREE comes last.
    static zip_int64_t Rappel(void *utilisateur, void *donnees, zip_uint64_t taille,
                              zip_source_cmd_t commande)
    {
        auto *source = static_cast<TSourceEntree *>(utilisateur);
        switch (commande) {
        case ZIP_SOURCE_OPEN:
            return source->Ouvrir();
        case ZIP_SOURCE_READ:
            return source->Lire(static_cast<char *>(donnees), qint64(taille));
        case ZIP_SOURCE_CLOSE:
            source->Fermer();
            return 0;
        case ZIP_SOURCE_STAT:
            if (taille < sizeof(zip_stat_t))
                return source->Echouer(ZIP_ER_INVAL);
            return source->Stat(static_cast<zip_stat_t *>(donnees));
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->Erreur, donnees, taille);
        case ZIP_SOURCE_FREE:
            source->Fermer();
            zip_error_fini(&source->Erreur);
            // Once zip_source_function has accepted the object, libzip decides when it dies, and
            // this is the place. Nothing may use the pointer afterwards.
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // The list ends with -1. Seeking is not offered, so the data is taken in one forward
            // pass.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            return source->Echouer(ZIP_ER_OPNOTSUPP);
        }
    }
};

// The smallest archive: an end-of-directory record alone, with its comment. The zip library
// writes no file for an archive without entries.
bool EcrireArchiveVide(const QString &fichier, const QByteArray &commentaire)
{
    // Signature (4 bytes), zeroed counts, size and offset (16) and the comment's length, low byte
    // first (2): 22 bytes in all, the minimum that IsValid and Open ask for.
    QByteArray fin("PK\x05\x06", 4);
    fin.append(16, '\0');
    fin.append(char(commentaire.size() & 0xFF));
    fin.append(char((commentaire.size() >> 8) & 0xFF));
    fin.append(commentaire);
    // The target is replaced only by commit, so a failed write does not leave half a record under
    // its name.
    QSaveFile sortie(fichier);
    return sortie.open(QIODevice::WriteOnly) && sortie.write(fin) == fin.size() && sortie.commit();
}

QByteArray CoderCommentaire(const QString &commentaire)
{
    // The zip library takes ASCII or UTF-8 only; a byte-order mark tells readers how to decode.
    bool ascii = true;
    for (QChar c : commentaire)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        return commentaire.toLatin1();
    // ObtenirCommentaire recognises this mark when the comment is read back.
    return QByteArray("\xEF\xBB\xBF") + commentaire.toUtf8();
}

} // namespace

void TCryptor::InitKeys(const QByteArray &APassword)
{
    // Each stream starts from the same three values, then the password goes through the same
    // update as data bytes do. Call this before each new stream, as the keys otherwise carry on
    // from the previous one.
    FKey = {0x12345678u, 0x23456789u, 0x34567890u};
    for (char c : APassword)
        MettreAJour(quint8(c));
}

// Takes the clear byte, whether encrypting or decrypting. The keys form a chain, the first feeding
// the second and the second's high byte the third, so the three lines must stay in this order. The
// unsigned arithmetic is meant to wrap at 32 bits.
void TCryptor::MettreAJour(quint8 c)
{
    FKey[0] = EtapeCrc(FKey[0], c);
    FKey[1] = (FKey[1] + (FKey[0] & 0xFFu)) * 134775813u + 1u;
    FKey[2] = EtapeCrc(FKey[2], quint8(FKey[1] >> 24));
}

// Depends on the third key alone and changes nothing. Only bits 8 to 15 of the product are kept:
// with a third key of 0x34567890, t is 0x34567892 and the result is 0xAB.
quint8 TCryptor::OctetFlux() const
{
    const quint32 t = FKey[2] | 2u;
    return quint8((t * (t ^ 1u)) >> 8);
}

quint8 TCryptor::EncryptByte(quint8 Value)
{
    const quint8 flux = OctetFlux();
    // The stream byte was taken before this update, and the update uses the clear value.
    // DecryptByte does the same, which keeps the reader's keys in step with the writer's.
    MettreAJour(Value);
    return Value ^ flux;
}

quint8 TCryptor::DecryptByte(quint8 Value)
{
    // Decrypted first, because the update needs the clear byte and not the one received.
    const quint8 clair = Value ^ OctetFlux();
    MettreAJour(clair);
    return clair;
}

// Works in place. The keys persist between calls, so data cut into blocks at any point gives the
// same bytes as a single call.
void TCryptor::Encrypt(char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(EncryptByte(quint8(data[i])));
}

void TCryptor::Decrypt(char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(DecryptByte(quint8(data[i])));
}

TEncryptedZipFile::TEncryptedZipFile(const QString &APassword)
    : FPassword(APassword)
{}

TEncryptedZipFile::~TEncryptedZipFile()
{
    // An archive still open is dropped without being written: additions reach the disk only
    // through Close. This also frees the queued sources before their temporary copies are removed.
    if (FZip != nullptr)
        zip_discard(FZip);
    for (const QString &copie : std::as_const(FCopiesTemporaires))
        QFile::remove(copie);
}

bool TEncryptedZipFile::HasPassword(const TEncryptedZipFile *ZipFile)
{
    return ZipFile != nullptr && !ZipFile->FPassword.isEmpty();
}

bool TEncryptedZipFile::IsValid(const QString &FileName)
{
    // An empty file would read as an archive without entries.
    if (QFileInfo(FileName).size() < 22)
        return false;
    int code = 0;
    // Opening reads the directory but not the entries, so neither their data nor a password is
    // tested.
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY, &code);
    if (archive == nullptr)
        return false;
    zip_discard(archive);
    return true;
}

void TEncryptedZipFile::Open(const QString &FileName, TZipMode Mode)
{
    if (FMode != zmClosed)
        throw EZipInvalidOperation(u"Archive déjà ouverte"_s);
    int code = 0;
    const QByteArray natif = QFile::encodeName(FileName);
    if (Mode == zmRead) {
        if (QFileInfo(FileName).size() < 22)
            code = ZIP_ER_NOZIP;
        else
            FZip = zip_open(natif.constData(), ZIP_RDONLY, &code);
    } else if (Mode == zmWrite) {
        const QFileInfo info(FileName);
        // libzip writes the file only at Close, so a missing folder is caught here rather than
        // after all the additions.
        if (!info.absoluteDir().exists() || info.isDir())
            code = ZIP_ER_OPEN;
        else
            FZip = zip_open(natif.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    } else {
        throw EZipInvalidOperation(u"Invalid Stream operation!"_s);
    }
    if (FZip == nullptr) {
        zip_error_t erreur;
        zip_error_init_with_code(&erreur, code);
        const QString texte = TexteErreur(&erreur);
        zip_error_fini(&erreur);
        throw EZipException(u"Ouverture de l'archive \"%1\" impossible : %2"_s.arg(FileName, texte));
    }
    // Reached only on success: a failed opening leaves the object closed and ready for another
    // try.
    FFileName = FileName;
    FMode = Mode;
    FComment.clear();
}

void TEncryptedZipFile::Close()
{
    if (FZip == nullptr)
        return;
    const TZipMode mode = FMode;
    // Both members are cleared before anything can throw. A failed Close thus leaves the object
    // closed, and the destructor does not discard the same handle again.
    FMode = zmClosed;
    zip_t *archive = FZip;
    FZip = nullptr;
    if (mode == zmRead) {
        zip_discard(archive);
        return;
    }
    const QByteArray commentaire = CoderCommentaire(FComment);
    // Counted now, because the handle no longer exists after a successful zip_close.
    const bool vide = zip_get_num_entries(archive, 0) == 0;
    if (!commentaire.isEmpty() &&
        zip_set_archive_comment(archive, commentaire.constData(), zip_uint16_t(commentaire.size())) != 0) {
        const QString texte = TexteErreur(zip_get_error(archive));
        zip_discard(archive);
        throw EZipException(u"Commentaire de l'archive refusé : %1"_s.arg(texte));
    }
    // The files queued by Add are read during this call, so one that has vanished or changed since
    // shows up as this error. On failure the handle stays alive, hence the discard.
    if (zip_close(archive) != 0) {
        const QString texte = TexteErreur(zip_get_error(archive));
        zip_discard(archive);
        throw EZipException(u"Ecriture de l'archive \"%1\" impossible : %2"_s.arg(FFileName, texte));
    }
    if (vide && !EcrireArchiveVide(FFileName, commentaire))
        throw EZipException(u"Ecriture de l'archive \"%1\" impossible"_s.arg(FFileName));
    // The same test as in Add: when the password went out in UTF-8, the entries must carry the
    // flag, even those whose names are plain ASCII.
    QByteArray ansi;
    if (!vide && !EnAnsi(FPassword, ansi) && !MarquerUtf8(FFileName))
        throw EZipException(u"Ecriture de l'archive \"%1\" impossible"_s.arg(FFileName));
    // Must come after zip_close, as the queued entries refer to these copies by path and are read
    // only there.
    SupprimerCopiesTemporaires();
}

void TEncryptedZipFile::SupprimerCopiesTemporaires()
{
    // The copies of locked files have been read: none may stay behind in the temporary folder.
    const QStringList copies = std::exchange(FCopiesTemporaires, QStringList());
    bool supprimees = true;
    // remove stands to the left of the last &&, so the remaining copies are still tried after one
    // has failed. A copy that is already gone counts as removed.
    for (const QString &copie : copies)
        supprimees = (QFile::remove(copie) || !QFileInfo::exists(copie)) && supprimees;
    if (!supprimees)
        throw EZipException(u"Impossible de supprimer la copie du fichier, compression impossible"_s);
}

QString TEncryptedZipFile::ObtenirCommentaire() const
{
    if (FZip == nullptr)
        return QString();
    int longueur = 0;
    const char *brut = zip_get_archive_comment(FZip, &longueur, ZIP_FL_ENC_RAW);
    if (brut == nullptr || longueur <= 0)
        return QString();
    const QByteArray octets(brut, longueur);
    // A byte-order mark selects the decoding and is dropped from the text; without one the bytes
    // are read as ANSI.
    if (auto encodage = QStringConverter::encodingForData(octets)) {
        QStringDecoder decodeur(*encodage);
        return decodeur.decode(octets);
    }
    return CodePage::FromAnsi(octets);
}

void TEncryptedZipFile::VerifierIndex(int Index) const
{
    if (FZip == nullptr)
        throw EZipInvalidOperation(u"Archive fermée"_s);
    // Callers cast the index to an unsigned type, where a negative one would turn into a huge
    // number.
    if (Index < 0 || Index >= FileCount())
        throw EZipException(u"Index d'entrée hors limites (%1)"_s.arg(Index));
}

// Does not return: callers go on to use the result of the call that failed, and rely on this
// exception to stop them. Needs an open archive, whose last error gives the text.
void TEncryptedZipFile::LeverErreurArchive(const QString &action) const
{
    throw EZipException(u"%1 : %2"_s.arg(action, TexteErreur(zip_get_error(FZip))));
}

int TEncryptedZipFile::FileCount() const
{
    // A closed archive counts as empty, so FileNames returns an empty list where FileName would
    // raise.
    if (FZip == nullptr)
        return 0;
    return int(zip_get_num_entries(FZip, 0));
}

QString TEncryptedZipFile::FileName(int Index) const
{
    VerifierIndex(Index);
    return DecoderNom(FZip, zip_uint64_t(Index));
}

QStringList TEncryptedZipFile::FileNames() const
{
    QStringList noms;
    for (int i = 0; i < FileCount(); ++i)
        noms << FileName(i);
    return noms;
}

bool TEncryptedZipFile::IsEncrypted(int Index) const
{
    VerifierIndex(Index);
    zip_stat_t st;
    if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &st) != 0)
        LeverErreurArchive(u"Lecture de l'entrée %1 impossible"_s.arg(Index));
    // libzip fills in only the fields announced in valid, so the bit is tested before the method
    // is compared.
    return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

void TEncryptedZipFile::LireTailles(int Index, qint64 &Taille, qint64 &Compressee) const
{
    VerifierIndex(Index);
    zip_stat_t st;
    if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &st) != 0)
        LeverErreurArchive(u"Lecture de l'entrée %1 impossible"_s.arg(Index));
    // Sizes past 2^62 say nothing sensible: they count as that much.
    Taille = qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(1) << 62));
    Compressee = qint64(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(1) << 62));
}

qint64 TEncryptedZipFile::UncompressedSize(int Index) const
{
    qint64 taille = 0, compressee = 0;
    LireTailles(Index, taille, compressee);
    return taille;
}

qint64 TEncryptedZipFile::CompressedSize(int Index) const
{
    qint64 taille = 0, compressee = 0;
    LireTailles(Index, taille, compressee);
    return compressee;
}

void TEncryptedZipFile::LeverTropGrand(int Index, const QString &Raison) const
{
    throw EZipTropGrand(
        u"L'entrée \"%1\" de l'archive \"%2\" est refusée : %3"_s.arg(FileName(Index), FFileName, Raison));
}

void TEncryptedZipFile::VerifierTailleDeclaree(int Index, qint64 Deja) const
{
    // Judges the directory's figures before anything is decompressed. LireAvec applies the limits
    // again to what really comes out, as the declared sizes may not be true.
    qint64 taille = 0, compressee = 0;
    LireTailles(Index, taille, compressee);
    if (taille > Limites.TailleEntree)
        LeverTropGrand(
            Index, u"taille déclarée de %1 octets, au-delà de %2"_s.arg(taille).arg(Limites.TailleEntree));
    // Compared with what remains, so that no sum of two large sizes is formed: with a total of 100
    // and 70 already read, an entry of 31 is refused.
    if (taille > Limites.TailleTotale - Deja)
        LeverTropGrand(Index, u"l'archive dépasse %1 octets décompressés"_s.arg(Limites.TailleTotale));
    // Small entries are exempt, since short repetitive files compress strongly. The division drops
    // the remainder: if Taux were 100, 999 bytes from 10 would give 99 and pass, while 1,000 would
    // be refused. The qMax avoids dividing by zero.
    if (taille > Limites.TailleSansTaux && taille / qMax<qint64>(compressee, 1) >= Limites.Taux)
        LeverTropGrand(Index, u"taux de compression déclaré supérieur à %1"_s.arg(Limites.Taux));
}

void TEncryptedZipFile::Add(const QString &FileName, const QString &ArchiveName, TZipCompression Compression)
{
    if (FMode != zmWrite)
        throw EZipInvalidOperation(u"Invalid Stream operation!"_s);
    QString fichier = FileName;
    {
        if (!LisiblePartage(FileName)) {
            // A file another program is writing: archive a copy of it. Each copy has a name of its
            // own, as two files of one name (from two folders) may be added before either is read.
            const QFileInfo source(FileName);
            QTemporaryFile copie(PrivateTemp::Folder() + u'/' + source.completeBaseName() + u"-XXXXXX"_s +
                                 (source.suffix().isEmpty() ? QString() : u'.' + source.suffix()));
            // The copy must outlive this function, as it is read only at Close;
            // SupprimerCopiesTemporaires or the destructor removes it.
            copie.setAutoRemove(false);
            QFile lecture(FileName);
            bool copiee = copie.open() && lecture.open(QIODevice::ReadOnly);
            // Recorded before the first block is copied, so a copy that fails part way is still
            // removed later.
            if (copiee)
                FCopiesTemporaires << copie.fileName();
            while (copiee && !lecture.atEnd()) {
                const QByteArray bloc = lecture.read(kTailleBloc);
                // An empty block before the end of the file is a read error and ends the copy as a
                // failure.
                copiee = !bloc.isEmpty() && copie.write(bloc) == bloc.size();
            }
            // Without the flush, the size taken below could miss bytes still in the buffer.
            if (!copiee || !copie.flush())
                throw EZipException(u"Impossible de copier le fichier, compression impossible"_s);
            fichier = copie.fileName();
        }
    }
    const QFileInfo info(fichier);
    auto *source = new TSourceEntree;
    // Only the path is kept, so the file must stay in place until Close has read it.
    source->Fichier = fichier;
    source->NomArchive = ArchiveName;
    source->MotDePasse = OctetsEcriture(FPassword);
    source->Compression = Compression;
    source->Taille = info.size();
    source->DateModif = time_t(info.lastModified().toSecsSinceEpoch());
    source->Progression = &OnProgress;
    zip_error_init(&source->Erreur);
    zip_source_t *zs = zip_source_function(FZip, &TSourceEntree::Rappel, source);
    if (zs == nullptr) {
        // libzip did not take the object over, so no FREE will come for it.
        delete source;
        LeverErreurArchive(u"Ajout de \"%1\" impossible"_s.arg(FileName));
    }
    // Names in ANSI, as the Windows programs read them, unless a character has no ANSI form or the
    // password is written in UTF-8 (the entry's UTF-8 flag then covers both).
    QByteArray nom;
    QByteArray motDePasseAnsi;
    zip_flags_t encodage = ZIP_FL_ENC_RAW;
    if (!EnAnsi(ArchiveName, nom) || !EnAnsi(FPassword, motDePasseAnsi)) {
        nom = ArchiveName.toUtf8();
        encodage = ZIP_FL_ENC_UTF_8;
    }
    // A name already in the archive has its entry replaced instead of causing an error, so the
    // last Add of a name wins.
    const zip_int64_t index = zip_file_add(FZip, nom.constData(), zs, encodage | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // zip_file_add takes the source only when it succeeds. Freeing it here sends FREE to
        // Rappel, which deletes the TSourceEntree.
        zip_source_free(zs);
        LeverErreurArchive(u"Ajout de \"%1\" impossible"_s.arg(FileName));
    }
    const bool chiffre = !source->MotDePasse.isEmpty();
    const zip_int32_t methode = source->Deflater() ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    // The method must agree with what Stat reports, or libzip would transform the data again. No
    // password is given, as the source encrypts by itself.
    if (zip_set_file_compression(FZip, zip_uint64_t(index), methode, 0) != 0 ||
        (chiffre && zip_file_set_encryption(FZip, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, nullptr) != 0))
        LeverErreurArchive(u"Ajout de \"%1\" impossible"_s.arg(FileName));
}

QByteArray TEncryptedZipFile::OctetsMotDePasseEntree(int Index)
{
    if (FPassword.isEmpty())
        throw EZipNoPassword(u"no password"_s);
    QList<QByteArray> admis;
    for (const QByteArray &candidat : OctetsLecture(FPassword)) {
        // Opening decrypts the entry's header and compares the check byte without going through
        // the data, so a wrong form still passes about once in 256.
        zip_file_t *entree = zip_fopen_index_encrypted(FZip, zip_uint64_t(Index), 0, candidat.constData());
        if (entree == nullptr) {
            const int code = zip_error_code_zip(zip_get_error(FZip));
            // Only a refused password leads on to the next candidate; any other error ends the
            // search.
            if (code == ZIP_ER_WRONGPASSWD)
                continue;
            if (code == ZIP_ER_NOPASSWD)
                throw EZipNoPassword(u"no password"_s);
            LeverErreurArchive(u"Lecture de l'entrée \"%1\" impossible"_s.arg(FileName(Index)));
        }
        zip_fclose(entree);
        admis << candidat;
    }
    if (admis.isEmpty())
        throw EZipInvalidPassword(u"invalid password"_s);
    // A single admitted form is returned without a full read. Should it be wrong after all,
    // LireAvec finds out from the data.
    if (admis.size() == 1)
        return admis.first();
    // Both forms passed the one-byte check: the data's CRC tells which is right.
    for (const QByteArray &candidat : std::as_const(admis)) {
        try {
            TPuitsZip puits;
            // Reads the whole entry under the usual limits, but the count returned is not added to
            // FTotalLu: an entry tried here and then read counts once. Only a wrong password moves
            // on to the next form; other exceptions pass through.
            LireAvec(Index, candidat, puits);
            return candidat;
        } catch (const EZipInvalidPassword &) {
        }
    }
    throw EZipInvalidPassword(u"invalid password"_s);
}

void TEncryptedZipFile::Read(int Index, QIODevice &Target)
{
    VerifierIndex(Index);
    VerifierTailleDeclaree(Index, FTotalLu);
    // The total grows only when LireAvec returns, so a read that throws adds nothing to it.
    FTotalLu += LireAvec(Index, IsEncrypted(Index) ? OctetsMotDePasseEntree(Index) : QByteArray(), Target);
}

qint64 TEncryptedZipFile::LireAvec(int Index, const QByteArray &MotDePasse, QIODevice &Target)
{
    // What the entry may produce: no more than it declares, than the caps and than its ratio allow.
    qint64 declaree = 0, compressee = 0;
    LireTailles(Index, declaree, compressee);
    // No bytes means an entry in clear. The flag also decides how a read error is reported further
    // down.
    const bool chiffre = !MotDePasse.isEmpty();
    // A bare handle without an owning object: each way out after the opening must close it,
    // including the lines that throw.
    zip_file_t *entree = nullptr;
    if (chiffre)
        entree = zip_fopen_index_encrypted(FZip, zip_uint64_t(Index), 0, MotDePasse.constData());
    else
        entree = zip_fopen_index(FZip, zip_uint64_t(Index), 0);
    if (entree == nullptr) {
        const int code = zip_error_code_zip(zip_get_error(FZip));
        if (code == ZIP_ER_WRONGPASSWD)
            throw EZipInvalidPassword(u"invalid password"_s);
        if (code == ZIP_ER_NOPASSWD)
            throw EZipNoPassword(u"no password"_s);
        LeverErreurArchive(u"Lecture de l'entrée \"%1\" impossible"_s.arg(FileName(Index)));
    }
    // The division tests whether the product would overflow; if so, no ratio limit applies. With
    // Taux at 100 and TailleSansTaux at 10,000, an entry of 50 compressed bytes may produce 10,000
    // and one of 500 may produce 50,000.
    const qint64 parTaux = compressee > (std::numeric_limits<qint64>::max() / qMax<qint64>(Limites.Taux, 1))
                               ? std::numeric_limits<qint64>::max()
                               : qMax(Limites.TailleSansTaux, compressee * Limites.Taux);
    qint64 produits = 0;
    QByteArray tampon(kTailleBloc, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(entree, tampon.data(), zip_uint64_t(tampon.size()));
        if (n > 0) {
            produits += n;
            QString raison;
            // Tested before the block is written, so Target does not receive a block that crosses
            // a limit. The first limit crossed gives the reason.
            if (produits > declaree)
                raison = u"elle produit plus que les %1 octets qu'elle déclare"_s.arg(declaree);
            else if (produits > Limites.TailleEntree)
                raison = u"plus de %1 octets décompressés"_s.arg(Limites.TailleEntree);
            else if (produits > Limites.TailleTotale - FTotalLu)
                raison = u"l'archive dépasse %1 octets décompressés"_s.arg(Limites.TailleTotale);
            else if (produits > parTaux)
                raison = u"taux de compression supérieur à %1"_s.arg(Limites.Taux);
            if (!raison.isEmpty()) {
                zip_fclose(entree);
                LeverTropGrand(Index, raison);
            }
        }
        if (n < 0) {
            // The text is taken before zip_fclose, which destroys the error it comes from.
            const QString texte = TexteErreur(zip_file_get_error(entree));
            zip_fclose(entree);
            // Past the check byte, a wrong password shows as bad deflate data or a bad CRC.
            if (chiffre)
                throw EZipInvalidPassword(u"invalid password"_s);
            throw EZipException(u"Lecture de l'entrée \"%1\" impossible : %2"_s.arg(FileName(Index), texte));
        }
        // libzip compares the CRC when it reaches the end of the data and reports a mismatch as an
        // error, so 0 here means that the entry was read whole and matched.
        if (n == 0)
            break;
        // Blocks written before a failure stay in Target, so after an exception the caller must
        // treat its contents as incomplete.
        if (Target.write(tampon.constData(), n) != n) {
            zip_fclose(entree);
            throw EInOutError(u"Ecriture impossible : %1"_s.arg(Target.errorString()));
        }
    }
    zip_fclose(entree);
    return produits;
}
