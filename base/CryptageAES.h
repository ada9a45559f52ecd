#pragma once

#include <QByteArray>
#include <QString>

// AES-128 with Base64 text, as the data web service expects it: the key is the first 16 bytes of the
// SHA-256 of the key text's UTF-16LE bytes, CBC mode with a zero initialisation vector, PKCS#7
// padding; the plain bytes are the UTF-16LE bytes of the text. Keys and contexts are 32-bit handles
// owned by the caller (CreerCle / LibererCle), so a connection can keep its keys for its lifetime.
// Every failure raises EOSError.

// The key store behind the handles.
namespace WinCrypt {

// The only provider type the store offers: AES.
inline constexpr int PROV_RSA_AES = 24;

// A new context handle; raises EOSError for any other provider type.
quint32 CryptAcquireContext(int ProviderType);
// A key handle derived from a password under an acquired context.
quint32 AES128_DeriveKeyFromPassword(quint32 m_hProv, const QString &Password);

} // namespace WinCrypt

namespace CryptageAES {

void CreerCle(const QString &Cle, quint32 &Contexte, quint32 &CleAES);
// Destroys the key and releases the context; zero or already released handles are ignored.
void LibererCle(quint32 Contexte, quint32 Cle);

// Under a key text, an empty text gives an empty result both ways.
QString Encrypter(const QString &Cle, const QString &Chaine);
QString Decrypter(const QString &Cle, const QString &Chaine);
// Under a key handle, an empty text is encrypted like any other (one padding block).
QString Encrypter(quint32 Cle, const QString &Chaine);
QString Decrypter(quint32 Cle, const QString &Chaine);
// Encrypter with the URL-safe alphabet ("-" for "+", "_" for "/"); the "=" padding stays.
QString EncrypterAES128Url(quint32 Cle, const QString &Chaine);
// The plain bytes encrypted under CleFixe, the result encrypted again under CleUUID; empty stays empty.
QString EncrypterDouble(quint32 CleFixe, quint32 CleUUID, const QString &Chaine);
// The inverse of EncrypterDouble (the receiving side); a text not encrypted under these keys raises
// EOSError.
QString DecrypterDouble(quint32 CleFixe, quint32 CleUUID, const QString &Chaine);

// RFC 4648 Base64 with "=" padding and no line breaks. Decoding raises EConvertError on a text
// that is not Base64.
QString Base64_Encode(const QByteArray &Value);
QByteArray Base64_Decode(const QString &Value);

// AES-256 in ECB mode with hexadecimal text: a 32-bit little-endian byte count of the ANSI plain
// text, then the cipher blocks (the last one zero-padded), as upper-case hex. The 32-byte key block
// holds the first min(length, 32) bytes of the key's UTF-16LE text, zero-filled.
QString EncrypterAES(const QString &Cle, const QString &Chaine);
// Raises EConvertError on a text that is not hexadecimal, EOSError "Invalid buffer size for
// decryption" when the cipher part is not whole blocks. The result is trimmed of characters below 33.
QString DecrypterAES(const QString &Cle, const QString &Chaine);

// Cryptographically strong random bytes.
QByteArray OctetsAleatoires(qsizetype Nombre);

} // namespace CryptageAES
