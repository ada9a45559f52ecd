/*
 * Hashes a text with OpenSSL's one-call digest; a failure there raises EOSError rather than
 * returning an empty text.
 */
#include "base/QELHachage.h"

#include "base/Exception.h"

#include <openssl/evp.h>

using namespace Qt::StringLiterals;

namespace QELHachage {

QString MD5(const QString &Chaine)
{
    const QByteArray octets = Chaine.toUtf8();
    unsigned char condense[EVP_MAX_MD_SIZE];
    unsigned int taille = 0;
    if (EVP_Digest(octets.constData(), size_t(octets.size()), condense, &taille, EVP_md5(), nullptr) != 1)
        throw EOSError(u"Erreur système lors du hachage MD5"_s);
    // MD5 fills 16 bytes of the larger buffer, so taille limits the result to 32 digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(condense), int(taille)).toHex());
}

} // namespace QELHachage
