#pragma once

#include <QString>

#include <functional>

class TQELPaieDatabase;

// The cabinet's partner token. The client component holds the truth: it keeps the token's SHA-256
// fingerprint for the cabinet and answers whether a token is the cabinet's. The supervisor base's
// PARAM_CABINET "TOKEN_ULMAR" follows it: once the component accepts a token, the row holds the same
// fingerprint, never the token itself. Neither the token nor its fingerprint is logged.
namespace JetonPartenaire {

inline const QString Cle = QStringLiteral("TOKEN_ULMAR");

// The token's fingerprint, as the client component keeps it: SHA-256 of its UTF-8 text, lower-case hex.
QString Empreinte(const QString &Jeton);
bool EstEmpreinte(const QString &Valeur);

// Hands the token to the component (Composant answers whether it is the cabinet's); when accepted, the
// supervisor base's row follows with its fingerprint. The component's answer.
bool Valider(TQELPaieDatabase &Superviseur, const std::function<bool(const QString &Jeton)> &Composant,
             const QString &Jeton);

} // namespace JetonPartenaire
