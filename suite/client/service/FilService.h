#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

// The wire between the program and the component's service (qel_veyclient_service): one message per
// request and one per answer, each a 4-byte little-endian length then a list of typed values. Every
// size read is checked against what remains and against the limits below before anything is
// allocated, so a peer cannot make the other side allocate more than one message's worth.
namespace FilService {

// The largest message either side accepts (paths, texts and lists travel, never file contents).
inline constexpr quint32 TailleMax = 16u * 1024u * 1024u;
// The most values a message, or a list inside it, may hold.
inline constexpr quint32 NombreMax = 1u << 20;

// An object of the service, named by its number on this connection and its component type.
struct TObjetFil
{
    quint64 Id = 0;
    QString Type;
    bool operator==(const TObjetFil &) const = default;
};

struct TDateFil
{
    qint32 Annee = 0;
    qint32 Mois = 0;
    qint32 Jour = 0;
    bool operator==(const TDateFil &) const = default;
};

// Null, text, Boolean, 32 and 64-bit integers, double, decimal, an object of the service, arrays of
// texts, of 32 and of 64-bit integers (sent by value), a date, and bytes (a piece of a file the program
// and the service hand each other).
using TValeurFil = std::variant<std::monostate, QString, bool, qint32, qint64, double, long double, TObjetFil,
                                QStringList, QList<qint32>, QList<qint64>, TDateFil, QByteArray>;
using TMessageFil = QList<TValeurFil>;

// A message that breaks the format or its limits; the connection that sent it is closed.
class EFil : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A message its reader refuses whole, from its length and kind, before its body is held: the body is
// read and dropped, and the connection stays usable (the refusal is the request's answer).
class ERefus : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Asked by Recevoir once a message's length and its first value are known, before its body is read:
// Genre is a request's kind (its first value, a 32-bit integer), 0 for a message that begins
// otherwise. It raises ERefus to refuse the message, EFil to close the connection.
using TAdmission = std::function<void(quint32 Taille, qint32 Genre)>;

// The body of a message (without its length). Raises EFil when it would exceed TailleMax.
QByteArray Encoder(const TMessageFil &Message);
// Reads a body; raises EFil for anything but one well-formed message that uses every byte.
TMessageFil Decoder(const QByteArray &Corps);

// Writes one message on a connected socket (whole, retrying on interruption). Raises EFil when the
// peer is gone.
void Envoyer(int Socket, const TMessageFil &Message);
// Reads one message; none when the peer closed the connection between two messages. Raises EFil for
// a length beyond TailleMax, a connection cut inside a message or a malformed body. With DelaiMs >= 0,
// a message once begun must arrive whole within that many milliseconds (EFil otherwise): a peer that
// announces a message and stops sending does not hold the reader. The wait for a message's first byte
// has no limit. The body's memory grows with the bytes received, never with the length announced.
// Admission, when given, decides on each message before its body is held (see TAdmission); a message
// it refuses is read to its end, dropped, and its ERefus raised.
std::optional<TMessageFil> Recevoir(int Socket, qint64 DelaiMs = -1, const TAdmission &Admission = {});

} // namespace FilService
