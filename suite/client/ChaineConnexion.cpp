/*
 * Turns connection details into an enciphered text and back, and manages the keys this takes.
 * Crypter packs the fields as JSON, ChiffrerOctets enciphers and authenticates them, and Base64
 * makes the result text; Decrypter undoes these steps in reverse order. A key comes either from
 * the installation's file or from the hash of a text, and both ends must use the same one.
 */
#include "suite/client/ChaineConnexion.h"

#include "base/Exception.h"
#include "suite/client/CompteSysteme.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace ChaineConnexion {

namespace {

// Format: version byte, 12-byte nonce, ciphertext, 16-byte tag.
constexpr char Version = 1;
constexpr int TailleNonce = 12;
constexpr int TailleTag = 16;
constexpr int TailleCle = 32;

using TContexte = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One message for bad Base64, a wrong length, version, tag or field count, so the caller learns
// nothing about which check failed.
[[noreturn]] void Refuser()
{
    throw Exception(u"Chaîne de connexion invalide ou clé incorrecte"_s);
}

void ExigerCle(const QByteArray &Cle)
{
    if (Cle.size() != TailleCle)
        throw Exception(u"Clé de chiffrement des chaînes de connexion invalide"_s);
}

} // namespace

// Without its own variable the key follows the account file, QEL_VEYCLIENT_CONFIG included:
// /srv/a/x.conf gives /srv/a/QELVeyClient.cle.
QString CheminCle()
{
    const QString chemin = qEnvironmentVariable("QEL_VEYCLIENT_CLE");
    if (!chemin.isEmpty())
        return chemin;
    return QFileInfo(CompteSysteme::CheminParDefaut()).absolutePath() + u"/QELVeyClient.cle"_s;
}

// The file holds the 32 bytes as 64 hexadecimal digits and a newline, the form CleInstallation
// reads. Replacing the key makes texts enciphered with the former one undecipherable.
void CreerCle(const QString &Chemin)
{
    unsigned char octets[TailleCle];
    if (RAND_bytes(octets, TailleCle) != 1)
        throw Exception(u"Tirage de la clé de chiffrement impossible"_s);
    const QByteArray cle(reinterpret_cast<const char *>(octets), TailleCle);
    OPENSSL_cleanse(octets, TailleCle);
    CompteSysteme::EcrireFichierPrive(Chemin, cle.toHex() + '\n', u"fichier de clé"_s);
}

QByteArray CleInstallation(const QString &Chemin)
{
    QByteArray contenu;
    try {
        contenu = CompteSysteme::LireFichierPrive(Chemin, u"Fichier de clé"_s).trimmed();
    } catch (const Exception &e) {
        throw Exception(u"Aucune clé de chiffrement utilisable : indiquez -QELID= ou créez le fichier de clé "
                        "de l'installation (0600). %1"_s.arg(e.Message()));
    }
    const QByteArray cle = QByteArray::fromHex(contenu);
    // fromHex skips characters that are not hexadecimal, so the length alone proves little: 64
    // digits with a space among them still decode to 32 bytes. Encoding again and comparing
    // catches this; toLower lets capitals through.
    if (cle.size() != TailleCle || cle.toHex() != contenu.toLower())
        throw Exception(
            u"Fichier de clé %1 : contenu invalide (64 chiffres hexadécimaux attendus)"_s.arg(Chemin));
    return cle;
}

// Hashing gives 32 bytes for a text of any length. The 64 digits of a key file passed here are
// hashed as text, not decoded, and so give another key than CleInstallation does.
QByteArray CleDepuisTexte(const QString &Texte)
{
    if (Texte.isEmpty())
        throw Exception(u"Clé de chiffrement vide"_s);
    const QByteArray octets = Texte.toUtf8();
    QByteArray cle(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char *>(octets.constData()), size_t(octets.size()),
           reinterpret_cast<unsigned char *>(cle.data()));
    return cle;
}

QByteArray ChiffrerOctets(const QByteArray &Clair, const QByteArray &Cle)
{
    ExigerCle(Cle);
    // GCM adds no padding, so the size is known beforehand: 100 clear bytes give 1 + 12 + 100 + 16
    // = 129, with the ciphertext at offset 13 and the tag at 113.
    QByteArray sortie(1 + TailleNonce + Clair.size() + TailleTag, '\0');
    sortie[0] = Version;
    auto *nonce = reinterpret_cast<unsigned char *>(sortie.data() + 1);
    // A fresh nonce for each call: GCM loses its protection when a nonce serves twice under one
    // key. It travels in clear, since deciphering needs it.
    if (RAND_bytes(nonce, TailleNonce) != 1)
        throw Exception(u"Tirage du nonce impossible"_s);
    TContexte ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int longueur = 0;
    int fin = 0;
    auto *chiffre = nonce + TailleNonce;
    if (!ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(Cle.constData()), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), chiffre, &longueur,
                          reinterpret_cast<const unsigned char *>(Clair.constData()),
                          int(Clair.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), chiffre + longueur, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TailleTag, chiffre + Clair.size()) != 1)
        throw Exception(u"Chiffrement impossible"_s);
    return sortie;
}

QByteArray DechiffrerOctets(const QByteArray &Entree, const QByteArray &Cle)
{
    ExigerCle(Cle);
    // The shortest entry is 29 bytes, an empty clear text. Below that tailleChiffre would be
    // negative.
    if (Entree.size() < 1 + TailleNonce + TailleTag || Entree.at(0) != Version)
        Refuser();
    const auto *nonce = reinterpret_cast<const unsigned char *>(Entree.constData() + 1);
    const auto *chiffre = nonce + TailleNonce;
    const int tailleChiffre = int(Entree.size()) - 1 - TailleNonce - TailleTag;
    QByteArray clair(tailleChiffre, '\0');
    TContexte ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int longueur = 0;
    int fin = 0;
    QByteArray tag(reinterpret_cast<const char *>(chiffre + tailleChiffre), TailleTag);
    // DecryptUpdate fills clair before anything is verified; only DecryptFinal_ex compares the
    // tag, which must be set before it. Nothing from clair may be used until that last call
    // succeeds.
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(Cle.constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(clair.data()), &longueur, chiffre,
                          tailleChiffre) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TailleTag, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(clair.data()) + longueur, &fin) != 1)
        Refuser();
    return clair;
}

QString Crypter(const TChaineConnexion &Chaine, const QByteArray &Cle)
{
    // The fields are told apart by position alone, so this order must match Decrypter's. JSON
    // escapes quotes and separators inside a value.
    const QByteArray clair = QJsonDocument(QJsonArray{Chaine.Login, Chaine.MotDePasse, Chaine.Serveur,
                                                      Chaine.BDD, Chaine.CodeDossier})
                                 .toJson(QJsonDocument::Compact);
    return QString::fromLatin1(ChiffrerOctets(clair, Cle).toBase64());
}

TChaineConnexion Decrypter(const QString &Texte, const QByteArray &Cle)
{
    ExigerCle(Cle);
    const auto decodage =
        QByteArray::fromBase64Encoding(Texte.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodage)
        Refuser();
    const QJsonArray champs = QJsonDocument::fromJson(DechiffrerOctets(*decodage, Cle)).array();
    // Text that is not a JSON array gives an empty one and is refused here as well. Adding a field
    // changes this count and makes texts already issued unreadable.
    if (champs.size() != 5)
        Refuser();
    return {champs.at(0).toString(), champs.at(1).toString(), champs.at(2).toString(),
            champs.at(3).toString(), champs.at(4).toString()};
}

} // namespace ChaineConnexion
