#pragma once

#include <QByteArray>
#include <QString>

// Collaborators' passwords as salted Argon2id hashes (libsodium's crypto_pwhash_str): the stored
// text carries the algorithm, its costs and the salt, and the password cannot be recovered from it.
namespace MotDePasseHache {

// The hash text of a password (ASCII, at most 127 characters). Raises for an empty password or when
// memory runs out.
QByteArray Hacher(const QString &MotDePasse);

// True when the password matches the hash text; false for any other text, a malformed one included.
bool Verifier(const QByteArray &Hache, const QString &MotDePasse);

// How many passwords this process has checked against a hash (Verifier, whatever the answer): what the
// sign-in throttle promises is counted in checks, not in time.
qint64 NombreVerifications();

// How many hashes (Hacher, Verifier) run at once at most, and the most this process has seen running
// at once. Each holds some 64 MiB while it runs, and every connection of the component's service may
// sign in at the same time: beyond the processor count they would only queue for it anyway.
int CalculsSimultanesMax();
int PicCalculsSimultanes();

// A hash text in Hacher's form and with its costs, over a random salt and a random digest, that no
// password matches: checking a password against it takes as long as against a stored hash, so that a
// sign-in with an unknown code cannot be told apart by its time.
QByteArray HacheFactice();

// A random text of 32 bytes in hexadecimal, for session tokens.
QString JetonAleatoire();

} // namespace MotDePasseHache
