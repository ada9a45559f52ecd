/*
 * Turns a list of typed values into a length-prefixed frame on a stream socket, and back. Envoyer
 * encodes the whole body first (Encoder, then EcrireValeur for each value into a TEcriture) and
 * writes length and body together. Recevoir reads the length, lets an optional admission callback
 * judge the first bytes, gathers the rest, and hands the body to Decoder, which walks it with a
 * TLecture. Calls share no state and take no lock, so a socket needs one sender and one receiver
 * at a time for frames to stay whole. Format, limit and connection failures leave as EFil.
 */
#include "suite/client/service/FilService.h"

#include <QDeadlineTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace FilService {

namespace {

// These numbers are the bytes on the wire, counted from etNul = 0 to etOctets = 12. Inserting or
// reordering a name renumbers the ones after it, and a peer built with the old order would misread
// them; a new kind goes at the end.
enum TEtiquette : quint8 {
    etNul,
    etTexte,
    etBooleen,
    etEntier32,
    etEntier64,
    etReel,
    etDecimal,
    etObjet,
    etTextes,
    etEntiers32,
    etEntiers64,
    etDate,
    etOctets,
};

// Octet, Mot32 and Mot64 append without a size check, so whoever uses them must call Verifier
// afterwards, as EcrireValeur does once per value.
class TEcriture
{
public:
    void Octet(quint8 Valeur) { FCorps.append(char(Valeur)); }
    void Mot32(quint32 Valeur)
    {
        char octets[4];
        qToLittleEndian(Valeur, octets);
        FCorps.append(octets, 4);
    }
    void Mot64(quint64 Valeur)
    {
        char octets[8];
        qToLittleEndian(Valeur, octets);
        FCorps.append(octets, 8);
    }
    void Texte(const QString &Valeur)
    {
        // The length counts UTF-8 bytes, not characters: "é" travels as 02 00 00 00 C3 A9.
        // Checking after each text stops a long list of texts at the first one that passes the
        // limit.
        const QByteArray utf8 = Valeur.toUtf8();
        Mot32(quint32(utf8.size()));
        FCorps.append(utf8);
        Verifier();
    }
    void Verifier() const
    {
        if (quint64(FCorps.size()) > TailleMax)
            throw EFil("message trop grand pour le service du composant");
    }
    QByteArray FCorps;
};

// A cursor over a body: the reads all go through Prendre, so its one bounds check covers them. A
// failed check raises EFil and leaves the position where it was.
class TLecture
{
public:
    explicit TLecture(const QByteArray &Corps)
        : FCorps(Corps)
    {}
    // FPosition moves only after Prendre's check, so it never passes the size and this unsigned
    // subtraction cannot wrap.
    quint64 Reste() const { return quint64(FCorps.size()) - FPosition; }
    // The pointer returned looks into the body itself, without a copy or a terminating zero after
    // the piece; it holds only as long as the body is alive and unchanged.
    const char *Prendre(quint64 Taille)
    {
        if (Taille > Reste())
            throw EFil("message du service tronqué");
        const char *debut = FCorps.constData() + FPosition;
        FPosition += Taille;
        return debut;
    }
    quint8 Octet() { return quint8(*Prendre(1)); }
    quint32 Mot32() { return qFromLittleEndian<quint32>(Prendre(4)); }
    quint64 Mot64() { return qFromLittleEndian<quint64>(Prendre(8)); }
    QString Texte()
    {
        const quint32 taille = Mot32();
        return QString::fromUtf8(Prendre(taille), qsizetype(taille));
    }
    // A count of elements of at least Minimum bytes each, checked against what remains before any
    // list is sized from it.
    quint32 Nombre(quint32 Minimum)
    {
        const quint32 n = Mot32();
        // The product is made in 64 bits so that it cannot wrap. A count of 1,000,000 eight-byte
        // integers is under NombreMax, but with 100 bytes left it is refused here, before Liste
        // reserves anything.
        if (n > NombreMax || quint64(n) * Minimum > Reste())
            throw EFil("liste du service trop longue pour son message");
        return n;
    }

private:
    // Held by reference: the body must outlive the reader.
    const QByteArray &FCorps;
    quint64 FPosition = 0;
};

// Decimals travel as text because the size and layout of long double vary between platforms. With
// an 80-bit long double, 21 significant digits bring back the same value, and the longest text is
// 29 characters (sign, 21 digits, point, "e-4951"), within both this buffer and the 48
// DecimalTexte accepts.
QByteArray TexteDecimal(long double Valeur)
{
    char tampon[64];
    const int n = std::snprintf(tampon, sizeof tampon, "%.21Lg", Valeur);
    return QByteArray(tampon, n);
}

long double DecimalTexte(const QByteArray &Texte)
{
    if (Texte.isEmpty() || Texte.size() > 48)
        throw EFil("décimal illisible dans un message du service");
    const QByteArray zero = Texte + '\0';
    char *fin = nullptr;
    const long double valeur = std::strtold(zero.constData(), &fin);
    // strtold stops at the first character it cannot use, so the end must match the whole text:
    // "12x" stops after 2 of 3 characters and is refused, as is a text with a zero byte inside.
    if (fin != zero.constData() + Texte.size())
        throw EFil("décimal illisible dans un message du service");
    return valeur;
}

// Writes one tag byte, then the payload: the qint32 7 becomes 03 07 00 00 00. A type added to
// TValeurFil needs a branch here and a case in LireValeur; without a branch it would write
// nothing, and the message's count would no longer match its values.
void EcrireValeur(TEcriture &E, const TValeurFil &Valeur)
{
    std::visit(
        [&E](const auto &V) {
            using T = std::decay_t<decltype(V)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                E.Octet(etNul);
            } else if constexpr (std::is_same_v<T, QString>) {
                E.Octet(etTexte);
                E.Texte(V);
            } else if constexpr (std::is_same_v<T, bool>) {
                E.Octet(etBooleen);
                E.Octet(V ? 1 : 0);
            } else if constexpr (std::is_same_v<T, qint32>) {
                E.Octet(etEntier32);
                E.Mot32(quint32(V));
            } else if constexpr (std::is_same_v<T, qint64>) {
                E.Octet(etEntier64);
                E.Mot64(quint64(V));
            } else if constexpr (std::is_same_v<T, double>) {
                E.Octet(etReel);
                // The bit pattern is copied rather than converted, so negative zero and NaN
                // survive; Mot64 then fixes the byte order.
                quint64 bits;
                std::memcpy(&bits, &V, 8);
                E.Mot64(bits);
            } else if constexpr (std::is_same_v<T, long double>) {
                E.Octet(etDecimal);
                const QByteArray texte = TexteDecimal(V);
                E.Mot32(quint32(texte.size()));
                E.FCorps.append(texte);
            } else if constexpr (std::is_same_v<T, TObjetFil>) {
                E.Octet(etObjet);
                E.Mot64(V.Id);
                E.Texte(V.Type);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                E.Octet(etTextes);
                E.Mot32(quint32(V.size()));
                for (const QString &texte : V)
                    E.Texte(texte);
            } else if constexpr (std::is_same_v<T, QList<qint32>>) {
                E.Octet(etEntiers32);
                E.Mot32(quint32(V.size()));
                for (qint32 n : V)
                    E.Mot32(quint32(n));
            } else if constexpr (std::is_same_v<T, QList<qint64>>) {
                E.Octet(etEntiers64);
                E.Mot32(quint32(V.size()));
                for (qint64 n : V)
                    E.Mot64(quint64(n));
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                E.Octet(etOctets);
                E.Mot32(quint32(V.size()));
                E.FCorps.append(V);
            } else if constexpr (std::is_same_v<T, TDateFil>) {
                E.Octet(etDate);
                E.Mot32(quint32(V.Annee));
                E.Mot32(quint32(V.Mois));
                E.Mot32(quint32(V.Jour));
            }
        },
        Valeur);
    // Covers the branches that append without checking, such as bytes and integer lists.
    E.Verifier();
}

// A list whose count is checked against the bytes that remain, each element of at least Minimum bytes.
template<typename T, typename F>
QList<T> Liste(TLecture &L, quint32 Minimum, F Element)
{
    const quint32 n = L.Nombre(Minimum);
    QList<T> liste;
    liste.reserve(n);
    for (quint32 i = 0; i < n; ++i)
        liste << Element();
    return liste;
}

// Each case must consume exactly what EcrireValeur wrote for that tag: nothing separates two
// values, so one byte too many or too few would shift all that follow.
TValeurFil LireValeur(TLecture &L)
{
    switch (L.Octet()) {
    case etNul:
        return std::monostate();
    case etTexte:
        return L.Texte();
    case etBooleen: {
        const quint8 b = L.Octet();
        if (b > 1)
            throw EFil("booléen illisible dans un message du service");
        return b == 1;
    }
    case etEntier32:
        return qint32(L.Mot32());
    case etEntier64:
        return qint64(L.Mot64());
    case etReel: {
        const quint64 bits = L.Mot64();
        double valeur;
        std::memcpy(&valeur, &bits, 8);
        return valeur;
    }
    case etDecimal: {
        const quint32 taille = L.Mot32();
        const char *texte = L.Prendre(taille);
        return DecimalTexte(QByteArray(texte, qsizetype(taille)));
    }
    case etObjet: {
        TObjetFil objet;
        objet.Id = L.Mot64();
        objet.Type = L.Texte();
        return objet;
    }
    case etTextes:
        // Four bytes is the least a text can take: an empty one is still its length.
        return Liste<QString>(L, 4, [&L] { return L.Texte(); });
    case etEntiers32:
        return Liste<qint32>(L, 4, [&L] { return qint32(L.Mot32()); });
    case etEntiers64:
        return Liste<qint64>(L, 8, [&L] { return qint64(L.Mot64()); });
    case etDate: {
        TDateFil date;
        date.Annee = qint32(L.Mot32());
        date.Mois = qint32(L.Mot32());
        date.Jour = qint32(L.Mot32());
        return date;
    }
    case etOctets: {
        const quint32 taille = L.Mot32();
        const char *octets = L.Prendre(taille);
        return QByteArray(octets, qsizetype(taille));
    }
    default:
        // An unknown tag has no known length, so it cannot be skipped to reach the next value.
        throw EFil("valeur de type inconnu dans un message du service");
    }
}

// Reads exactly Taille bytes; false at end of stream before the first byte when Debut. Once the
// first byte of a message is in, the rest must come before Echeance (when it is not forever).
bool Lire(int Socket, char *Tampon, size_t Taille, bool Debut, QDeadlineTimer &Echeance, qint64 DelaiMs)
{
    size_t lu = 0;
    while (lu < Taille) {
        if (!Echeance.isForever()) {
            pollfd attente{Socket, POLLIN, 0};
            // The cap keeps the remaining milliseconds within poll's int.
            const int pret = ::poll(&attente, 1, int(std::min<qint64>(Echeance.remainingTime(), 1 << 30)));
            if (pret < 0 && errno == EINTR)
                continue;
            if (pret == 0)
                throw EFil("message incomplet dans le délai permis, connexion coupée");
        }
        const ssize_t n = ::recv(Socket, Tampon + lu, Taille - lu, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Only a close before the first byte of a message is a normal end. A close after 2 of the
        // 4 length bytes falls through to the error below.
        if (n == 0 && lu == 0 && Debut)
            return false;
        if (n <= 0)
            throw EFil("connexion au service du composant coupée");
        // The limit starts with the message's first bytes, so an idle connection is not timed.
        // Echeance belongs to the caller and is set once: the later reads of the same message
        // share what remains of it.
        if (lu == 0 && Debut && DelaiMs >= 0)
            Echeance.setRemainingTime(DelaiMs);
        lu += size_t(n);
    }
    return true;
}

} // namespace

// The body is a 32-bit count followed by the values: an empty message is four zero bytes, and one
// holding a single null is 01 00 00 00 00.
QByteArray Encoder(const TMessageFil &Message)
{
    if (quint64(Message.size()) > NombreMax)
        throw EFil("message trop long pour le service du composant");
    TEcriture ecriture;
    ecriture.Mot32(quint32(Message.size()));
    for (const TValeurFil &valeur : Message)
        EcrireValeur(ecriture, valeur);
    return ecriture.FCorps;
}

TMessageFil Decoder(const QByteArray &Corps)
{
    if (quint64(Corps.size()) > TailleMax)
        throw EFil("message du service trop grand");
    TLecture lecture(Corps);
    // The minimum is 1 because the smallest value, a null, is its tag alone.
    const quint32 n = lecture.Nombre(1);
    TMessageFil message;
    message.reserve(n);
    for (quint32 i = 0; i < n; ++i)
        message << LireValeur(lecture);
    if (lecture.Reste() != 0)
        throw EFil("octets en trop dans un message du service");
    return message;
}

void Envoyer(int Socket, const TMessageFil &Message)
{
    // Encoding comes before any write, so a message that is too large raises with nothing sent and
    // the stream still between two messages.
    const QByteArray corps = Encoder(Message);
    QByteArray trame(4, '\0');
    qToLittleEndian(quint32(corps.size()), trame.data());
    trame += corps;
    qsizetype ecrit = 0;
    while (ecrit < trame.size()) {
        // send may take only part of the frame, hence the loop from ecrit. MSG_NOSIGNAL makes a
        // closed peer an error return instead of a SIGPIPE that could end the process.
        const ssize_t n =
            ::send(Socket, trame.constData() + ecrit, size_t(trame.size() - ecrit), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EFil("connexion au service du composant coupée");
        ecrit += n;
    }
}

std::optional<TMessageFil> Recevoir(int Socket, qint64 DelaiMs, const TAdmission &Admission)
{
    QDeadlineTimer echeance(QDeadlineTimer::Forever);
    char entete[4];
    if (!Lire(Socket, entete, 4, true, echeance, DelaiMs))
        return std::nullopt;
    const quint32 taille = qFromLittleEndian<quint32>(entete);
    if (taille > TailleMax)
        throw EFil("message du service trop grand");
    // Grown as the bytes come: a length announced and never sent costs nothing.
    constexpr quint32 Pas = 1u << 16;
    QByteArray corps;
    // Extends corps to Fin bytes in all, keeping what it already holds. For a length of 200,000
    // without Admission, it reads 65,536 three times, then 3,392, reserving 65,536, then 131,072,
    // then 200,000.
    const auto recevoirJusqua = [&](quint32 Fin) {
        while (quint32(corps.size()) < Fin) {
            const quint32 debut = quint32(corps.size());
            const quint32 morceau = std::min(Pas, Fin - debut);
            if (quint32(corps.capacity()) < debut + morceau)
                corps.reserve(
                    qsizetype(std::min<quint64>(taille, std::max<quint64>(quint64(debut) * 2, Pas))));
            corps.resize(qsizetype(debut + morceau));
            Lire(Socket, corps.data() + debut, morceau, false, echeance, DelaiMs);
        }
    };
    if (Admission) {
        // The count of values, then a request's kind: a 32-bit integer's tag and value.
        constexpr quint32 Tete = 4 + 1 + 4;
        // A body shorter than these 9 bytes is read whole and judged with a kind of 0. Otherwise
        // the tag is at offset 4, after the count, and the value at offsets 5 to 8.
        recevoirJusqua(std::min(taille, Tete));
        qint32 genre = 0;
        if (taille >= Tete && quint8(corps.at(4)) == etEntier32)
            genre = qFromLittleEndian<qint32>(corps.constData() + 5);
        try {
            Admission(taille, genre);
        } catch (const ERefus &) {
            // The rest is read into a small buffer and dropped, so that the next message starts where
            // the peer expects it.
            char tampon[Pas];
            // The bytes already in corps are not waited for again: of a 1,000-byte message, 991
            // remain to drop. The message's deadline still runs, so a peer too slow here gets EFil
            // in place of the refusal.
            for (quint32 reste = taille - quint32(corps.size()); reste > 0;) {
                const quint32 n = std::min(reste, Pas);
                Lire(Socket, tampon, n, false, echeance, DelaiMs);
                reste -= n;
            }
            throw;
        }
    }
    // Carries on after the bytes read for Admission, if any. A length of 0 reads nothing, and
    // Decoder then raises because the count is missing.
    recevoirJusqua(taille);
    return Decoder(corps);
}

} // namespace FilService
