/*
 * Encrypts and decrypts texts with AES through OpenSSL and carries the result as Base64 or
 * hexadecimal. The calls that take a handle look up the key bytes in one mutex-guarded store, so
 * the handle must come from CreerCle first and go back through LibererCle. The text becomes
 * UTF-16LE bytes, passes through Aes128 and Chiffrer and leaves as Base64; decryption walks the
 * same steps backwards. The overloads that take a key text wrap that path in a key made for one
 * call. EncrypterAES and DecrypterAES bypass the store and build an AES-256 key block straight
 * from the key text.
 */
#include "base/CryptageAES.h"

#include "base/CodePages.h"
#include "base/Exception.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QtEndian>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int TailleBloc = 16;
constexpr int TailleCle128 = 16;
constexpr int TailleCle256 = 32;

// Takes the oldest error from OpenSSL's queue for the message, then empties the queue so that a
// later failure on this thread cannot report a stale cause.
[[noreturn]] void EchecSysteme(const QString &operation)
{
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    QString texte = u"Erreur système lors de %1"_s.arg(operation);
    if (code != 0) {
        char tampon[256] = {};
        ERR_error_string_n(code, tampon, sizeof tampon);
        texte += u" (%1)"_s.arg(QString::fromLatin1(tampon));
    }
    throw EOSError(texte);
}

// Writes each UTF-16 unit low byte first whatever the host's byte order: "é" (U+00E9) gives E9 00,
// and a character outside the basic plane gives four bytes.
QByteArray OctetsUtf16LE(const QString &texte)
{
    QByteArray octets(texte.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i)
        qToLittleEndian<quint16>(texte[i].unicode(), octets.data() + 2 * i);
    return octets;
}

QString TexteUtf16LE(const QByteArray &octets)
{
    // A foreign cipher text may decrypt to an odd count: its last byte cannot be a character.
    QString texte(octets.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i)
        texte[i] = QChar(qFromLittleEndian<quint16>(octets.constData() + 2 * i));
    return texte;
}

using Contexte = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Runs one whole message through a fresh context. With `remplissage`, 20 plain bytes become 32 and
// come back as 20; without it the input must be whole blocks, or the final step fails and raises
// EOSError. The zero vector matters to CBC only, as ECB takes none.
QByteArray Chiffrer(const EVP_CIPHER *algorithme, const QByteArray &cle, const QByteArray &donnees,
                    bool chiffrer, bool remplissage)
{
    Contexte ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const unsigned char iv[TailleBloc] = {};
    const QString operation = chiffrer ? u"le chiffrement AES"_s : u"le déchiffrement AES"_s;
    if (!ctx || EVP_CipherInit_ex(ctx.get(), algorithme, nullptr,
                                  reinterpret_cast<const unsigned char *>(cle.constData()), iv,
                                  chiffrer ? 1 : 0) != 1)
        EchecSysteme(operation);
    EVP_CIPHER_CTX_set_padding(ctx.get(), remplissage ? 1 : 0);
    // Padding can add up to one full block, so the output needs that much room beyond the input.
    QByteArray sortie(donnees.size() + TailleBloc, Qt::Uninitialized);
    int n = 0, fin = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(sortie.data()), &n,
                         reinterpret_cast<const unsigned char *>(donnees.constData()),
                         int(donnees.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(sortie.data()) + n, &fin) != 1)
        EchecSysteme(operation);
    // Update gives `n` bytes and Final adds `fin` after them; the rest of the buffer is
    // uninitialised and must be cut off.
    sortie.truncate(n + fin);
    return sortie;
}

QByteArray Sha256(const QByteArray &donnees)
{
    unsigned char condense[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    if (EVP_Digest(donnees.constData(), size_t(donnees.size()), condense, &taille, EVP_sha256(), nullptr) !=
        1)
        EchecSysteme(u"le hachage SHA-256"_s);
    return QByteArray(reinterpret_cast<const char *>(condense), int(taille));
}

// The handle store: contexts are bare tokens, keys hold their 16 bytes.
struct Magasin
{
    QMutex verrou;
    quint32 suivant = 0;
    QSet<quint32> contextes;
    QHash<quint32, QByteArray> cles;

    // The caller must hold `verrou`. Contexts and keys draw from the same numbers, so no live
    // context shares a number with a live key; when the counter wraps, 0 is skipped, which lets 0
    // stand for "no handle".
    quint32 NouvellePoignee()
    {
        do
            ++suivant;
        while (suivant == 0 || contextes.contains(suivant) || cles.contains(suivant));
        return suivant;
    }
};

Magasin &LeMagasin()
{
    static Magasin magasin;
    return magasin;
}

// Returns the key by value, so the lock covers the look-up only and the cipher runs without it. An
// unknown or released handle raises EOSError.
QByteArray OctetsDeCle(quint32 cle)
{
    Magasin &m = LeMagasin();
    QMutexLocker verrou(&m.verrou);
    const auto it = m.cles.constFind(cle);
    if (it == m.cles.constEnd())
        throw EOSError(u"Erreur système lors du chiffrement AES (clé %1 inconnue)"_s.arg(cle));
    return it.value();
}

QByteArray Aes128(const QByteArray &cle, const QByteArray &donnees, bool chiffrer)
{
    return Chiffrer(EVP_aes_128_cbc(), cle, donnees, chiffrer, true);
}

// Turns the EConvertError of Base64_Decode into EOSError, so that a caller decrypting a malformed
// text gets the same exception type as for a failed decryption.
QByteArray DecoderBase64Chiffre(const QString &texte)
{
    try {
        return CryptageAES::Base64_Decode(texte);
    } catch (const EConvertError &) {
        throw EOSError(u"Erreur système lors du déchiffrement AES (données incorrectes)"_s);
    }
}

} // namespace

namespace WinCrypt {

quint32 CryptAcquireContext(int ProviderType)
{
    if (ProviderType != PROV_RSA_AES)
        throw EOSError(u"Erreur système lors de l'ouverture du contexte cryptographique (type de "
                       u"fournisseur %1 non pris en charge)"_s.arg(ProviderType));
    Magasin &m = LeMagasin();
    QMutexLocker verrou(&m.verrou);
    const quint32 poignee = m.NouvellePoignee();
    m.contextes.insert(poignee);
    return poignee;
}

// The hash is computed before the lock is taken, to keep the locked part short. The context is
// only checked for existence: the key entry keeps no link to it, so releasing the context alone
// leaves the key usable.
quint32 AES128_DeriveKeyFromPassword(quint32 m_hProv, const QString &Password)
{
    const QByteArray cle = Sha256(OctetsUtf16LE(Password)).left(TailleCle128);
    Magasin &m = LeMagasin();
    QMutexLocker verrou(&m.verrou);
    // Checked under the same lock as the insertion, so the context cannot be released between the
    // two.
    if (!m.contextes.contains(m_hProv))
        throw EOSError(
            u"Erreur système lors de la création de la clé AES (contexte %1 inconnu)"_s.arg(m_hProv));
    const quint32 poignee = m.NouvellePoignee();
    m.cles.insert(poignee, cle);
    return poignee;
}

} // namespace WinCrypt

namespace CryptageAES {

void CreerCle(const QString &Cle, quint32 &Contexte, quint32 &CleAES)
{
    const quint32 contexte = WinCrypt::CryptAcquireContext(WinCrypt::PROV_RSA_AES);
    try {
        CleAES = WinCrypt::AES128_DeriveKeyFromPassword(contexte, Cle);
    } catch (...) {
        // No key exists yet on this path, and 0 is never issued as a handle, so this releases the
        // context only. Without it a failed derivation would leave the context in the store.
        LibererCle(contexte, 0);
        throw;
    }
    Contexte = contexte;
}

void LibererCle(quint32 Contexte, quint32 Cle)
{
    Magasin &m = LeMagasin();
    QMutexLocker verrou(&m.verrou);
    auto it = m.cles.find(Cle);
    if (it != m.cles.end()) {
        // Overwrites the key bytes before the entry goes; a plain erase would leave them in freed
        // memory.
        OPENSSL_cleanse(it.value().data(), size_t(it.value().size()));
        m.cles.erase(it);
    }
    m.contextes.remove(Contexte);
}

QString Encrypter(quint32 Cle, const QString &Chaine)
{
    return Base64_Encode(Aes128(OctetsDeCle(Cle), OctetsUtf16LE(Chaine), true));
}

QString Decrypter(quint32 Cle, const QString &Chaine)
{
    return TexteUtf16LE(Aes128(OctetsDeCle(Cle), DecoderBase64Chiffre(Chaine), false));
}

namespace {

// Runs an operation under a key made for it, released on every path.
template<typename F>
QString AvecCleTemporaire(const QString &cle, F operation)
{
    quint32 contexte = 0, poignee = 0;
    CreerCle(cle, contexte, poignee);
    try {
        QString resultat = operation(poignee);
        LibererCle(contexte, poignee);
        return resultat;
    } catch (...) {
        LibererCle(contexte, poignee);
        throw;
    }
}

} // namespace

QString Encrypter(const QString &Cle, const QString &Chaine)
{
    if (Chaine.isEmpty())
        return QString();
    // The lambda's `cle` is a quint32, so the call inside picks the handle overload and does not
    // recurse into this one.
    return AvecCleTemporaire(Cle, [&](quint32 cle) { return Encrypter(cle, Chaine); });
}

QString Decrypter(const QString &Cle, const QString &Chaine)
{
    if (Chaine.isEmpty())
        return QString();
    return AvecCleTemporaire(Cle, [&](quint32 cle) { return Decrypter(cle, Chaine); });
}

// Decrypter does not take this alphabet: Base64_Decode rejects "-" and "_", so a receiver must
// first put "+" and "/" back.
QString EncrypterAES128Url(quint32 Cle, const QString &Chaine)
{
    QString texte = Encrypter(Cle, Chaine);
    texte.replace(QLatin1Char('+'), QLatin1Char('-'));
    texte.replace(QLatin1Char('/'), QLatin1Char('_'));
    return texte;
}

// The second pass encrypts the raw bytes of the first, not their Base64 text. Each pass adds its
// own padding: 3 characters are 6 bytes, then 16, then 32.
QString EncrypterDouble(quint32 CleFixe, quint32 CleUUID, const QString &Chaine)
{
    if (Chaine.isEmpty())
        return QString();
    const QByteArray premier = Aes128(OctetsDeCle(CleFixe), OctetsUtf16LE(Chaine), true);
    return Base64_Encode(Aes128(OctetsDeCle(CleUUID), premier, true));
}

QString DecrypterDouble(quint32 CleFixe, quint32 CleUUID, const QString &Chaine)
{
    if (Chaine.isEmpty())
        return QString();
    // The passes come off in reverse order, the CleUUID layer first; the bytes between the two are
    // still cipher text and must not be read as characters.
    const QByteArray premier = Aes128(OctetsDeCle(CleUUID), DecoderBase64Chiffre(Chaine), false);
    return TexteUtf16LE(Aes128(OctetsDeCle(CleFixe), premier, false));
}

QString Base64_Encode(const QByteArray &Value)
{
    return QString::fromLatin1(Value.toBase64());
}

QByteArray Base64_Decode(const QString &Value)
{
    auto resultat = QByteArray::fromBase64Encoding(Value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!resultat)
        throw EConvertError(u"Texte Base64 incorrect"_s);
    return *resultat;
}

namespace {

// The limit counts characters but cuts bytes, two per character: an 8-character key supplies 8
// bytes, its first 4 characters, and the other 24 stay zero. Both directions share this block, so
// any change to it makes texts already encrypted unreadable.
QByteArray BlocCle256(const QString &cle)
{
    QByteArray bloc(TailleCle256, '\0');
    const QByteArray octets = OctetsUtf16LE(cle).left(qMin<qsizetype>(cle.size(), TailleCle256));
    bloc.replace(0, octets.size(), octets);
    return bloc;
}

} // namespace

QString EncrypterAES(const QString &Cle, const QString &Chaine)
{
    QByteArray clair = CodePage::ToAnsi(Chaine);
    const qsizetype compte = clair.size();
    // Chiffrer runs without padding here, so the zero fill must complete the last block: 7 bytes
    // grow to 16, while 16 stay 16. With the 4-byte count, a 7-byte text gives 40 hexadecimal
    // digits.
    if (clair.size() % TailleBloc != 0)
        clair.append(TailleBloc - clair.size() % TailleBloc, '\0');
    QByteArray resultat(4, Qt::Uninitialized);
    qToLittleEndian<quint32>(quint32(compte), resultat.data());
    resultat += Chiffrer(EVP_aes_256_ecb(), BlocCle256(Cle), clair, true, false);
    return QString::fromLatin1(resultat.toHex().toUpper());
}

QString DecrypterAES(const QString &Cle, const QString &Chaine)
{
    bool hexa = Chaine.size() % 2 == 0;
    // The test below 128 comes first because isxdigit is defined only for values that fit an
    // unsigned char. The whole text is checked here since fromHex skips invalid characters
    // silently.
    for (QChar c : Chaine)
        hexa = hexa && c.unicode() < 128 && isxdigit(c.unicode());
    if (!hexa)
        throw EConvertError(u"Texte hexadécimal incorrect"_s);
    // Drops the byte count without using it; the zero fill is removed by the trim below instead. A
    // text of 8 digits or fewer leaves no cipher bytes and decrypts to an empty text.
    const QByteArray chiffre = QByteArray::fromHex(Chaine.toLatin1()).mid(4);
    if (chiffre.size() % TailleBloc != 0)
        throw EOSError(u"Invalid buffer size for decryption"_s);
    const QString texte =
        CodePage::FromAnsi(Chiffrer(EVP_aes_256_ecb(), BlocCle256(Cle), chiffre, false, false));
    // Besides the zero fill, this removes blanks, tabs and line breaks that stood at either end of
    // the original text.
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin && texte[debut].unicode() < 33)
        ++debut;
    while (fin > debut && texte[fin - 1].unicode() < 33)
        --fin;
    return texte.mid(debut, fin - debut);
}

QByteArray OctetsAleatoires(qsizetype Nombre)
{
    QByteArray octets(Nombre, Qt::Uninitialized);
    // The buffer starts uninitialised, so a failed draw must raise rather than return it; a count
    // of 0 skips the draw and gives an empty array.
    if (Nombre > 0 && RAND_bytes(reinterpret_cast<unsigned char *>(octets.data()), int(Nombre)) != 1)
        EchecSysteme(u"la génération d'octets aléatoires"_s);
    return octets;
}

} // namespace CryptageAES
