/*
 * Hashes and checks passwords with libsodium, and makes decoy hashes and random tokens. Hacher and
 * Verifier follow the same path: library initialised, input checked, password copied into a buffer
 * that wipes itself, a place taken, then the costly computation. The places and the counters are
 * shared by the whole process and may be used from several threads at once.
 */
#include "suite/client/MotDePasseHache.h"

#include "base/Exception.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <semaphore>
#include <thread>

using namespace Qt::StringLiterals;

namespace MotDePasseHache {

namespace {

void Initialiser()
{
    // Runs once, even when threads arrive together. sodium_init answers 1 when already
    // initialised, so only a negative value is a failure, and that failure is kept: each later
    // call raises again.
    static const bool pret = sodium_init() >= 0;
    if (!pret)
        throw Exception(u"Initialisation de libsodium impossible"_s);
}

// The password's UTF-8 bytes, wiped when they go.
class TOctetsSecrets
{
public:
    explicit TOctetsSecrets(const QString &Texte)
        : FOctets(Texte.toUtf8())
    {}
    // sodium_memzero is not optimised away, as a plain memset before destruction could be.
    ~TOctetsSecrets() { sodium_memzero(FOctets.data(), size_t(FOctets.size())); }
    // A copy would share the QByteArray's buffer; data() would then detach and wipe a duplicate,
    // leaving the password's bytes in memory.
    TOctetsSecrets(const TOctetsSecrets &) = delete;
    TOctetsSecrets &operator=(const TOctetsSecrets &) = delete;
    const char *Donnees() const { return FOctets.constData(); }
    unsigned long long Taille() const { return static_cast<unsigned long long>(FOctets.size()); }

private:
    QByteArray FOctets;
};

} // namespace

int CalculsSimultanesMax()
{
    // hardware_concurrency may answer 0 when the count is unknown: 0 or 1 gives 2, 8 gives 8.
    static const int max = std::max(2, int(std::thread::hardware_concurrency()));
    return max;
}

namespace {

std::atomic<int> CalculsEnCours{0};
std::atomic<int> PicCalculs{0};

std::counting_semaphore<> &Places()
{
    static std::counting_semaphore<> places(CalculsSimultanesMax());
    return places;
}

// One hash's place while it runs: a hash beyond the bound waits for one to end.
class TPlaceCalcul
{
public:
    TPlaceCalcul()
    {
        // The place comes before the count, so waiting threads are not counted as running.
        Places().acquire();
        const int enCours = ++CalculsEnCours;
        // A failed exchange reloads pic, so the loop ends once the peak is high enough. With
        // enCours 3 and pic 2, another thread storing 4 makes pic 4 and nothing is written.
        for (int pic = PicCalculs.load(); enCours > pic && !PicCalculs.compare_exchange_weak(pic, enCours);) {
        }
    }
    ~TPlaceCalcul()
    {
        // Counted out before the place is given back: the other order could let the next hash be
        // counted first and push the peak past the bound.
        --CalculsEnCours;
        Places().release();
    }
    TPlaceCalcul(const TPlaceCalcul &) = delete;
    TPlaceCalcul &operator=(const TPlaceCalcul &) = delete;
};

} // namespace

int PicCalculsSimultanes()
{
    return PicCalculs.load();
}

QByteArray Hacher(const QString &MotDePasse)
{
    Initialiser();
    if (MotDePasse.isEmpty())
        throw Exception(u"Le mot de passe ne peut pas être vide"_s);
    const TOctetsSecrets octets(MotDePasse);
    char hache[crypto_pwhash_STRBYTES];
    // Held until the function returns or throws, so a failed hash gives its place back too.
    const TPlaceCalcul place;
    if (crypto_pwhash_str_alg(hache, octets.Donnees(), octets.Taille(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Exception(u"Mémoire insuffisante pour le hachage du mot de passe"_s);
    return QByteArray(hache);
}

namespace {
std::atomic<qint64> Verifications{0};
} // namespace

qint64 NombreVerifications()
{
    return Verifications.load();
}

bool Verifier(const QByteArray &Hache, const QString &MotDePasse)
{
    Initialiser();
    // Counted before the input is checked, so refused texts count as well.
    ++Verifications;
    // The limit includes the final zero: 127 characters pass, 128 do not.
    if (Hache.isEmpty() || Hache.size() >= crypto_pwhash_STRBYTES || MotDePasse.isEmpty())
        return false;
    const TOctetsSecrets octets(MotDePasse);
    // libsodium reads up to a zero byte, which a QByteArray made over raw data need not have.
    const QByteArray texte = Hache + '\0';
    const TPlaceCalcul place;
    return crypto_pwhash_str_verify(texte.constData(), octets.Donnees(), octets.Taille()) == 0;
}

QByteArray HacheFactice()
{
    Initialiser();
    const auto base64 = [](const unsigned char *Octets, size_t Taille) {
        // The length includes the final zero: 32 bytes need 43 characters, so 44 are reserved.
        // Rebuilding from constData drops that zero, which would otherwise end up inside the hash
        // text.
        QByteArray texte(
            qsizetype(sodium_base64_ENCODED_LEN(Taille, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)), '\0');
        sodium_bin2base64(texte.data(), size_t(texte.size()), Octets, Taille,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
        return QByteArray(texte.constData());
    };
    unsigned char sel[crypto_pwhash_SALTBYTES];
    unsigned char empreinte[32];
    randombytes_buf(sel, sizeof sel);
    randombytes_buf(empreinte, sizeof empreinte);
    // The costs Hacher gives crypto_pwhash_str_alg, written as it writes them (memory in KiB).
    return QByteArray("$argon2id$v=19$m=") +
           QByteArray::number(qulonglong(crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024)) +
           ",t=" + QByteArray::number(qulonglong(crypto_pwhash_OPSLIMIT_INTERACTIVE)) + ",p=1$" +
           base64(sel, sizeof sel) + '$' + base64(empreinte, sizeof empreinte);
}

QString JetonAleatoire()
{
    Initialiser();
    unsigned char octets[32];
    randombytes_buf(octets, sizeof octets);
    // Two digits per byte plus the final zero: 65 characters for a token of 64.
    char hexa[sizeof octets * 2 + 1];
    sodium_bin2hex(hexa, sizeof hexa, octets, sizeof octets);
    return QString::fromLatin1(hexa);
}

} // namespace MotDePasseHache
