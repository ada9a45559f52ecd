/*
 * Submits a token to the client component and, once it is accepted, stores its SHA-256 fingerprint
 * in the cabinet's parameters.
 */
#include "app/outils/JetonPartenaire.h"

#include "core/ParamDossier.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace JetonPartenaire {

QString Empreinte(const QString &Jeton)
{
    return QString::fromLatin1(QCryptographicHash::hash(Jeton.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool EstEmpreinte(const QString &Valeur)
{
    // SHA-256 gives 32 bytes, so 64 hex digits; upper-case digits do not match.
    static const QRegularExpression empreinte(QStringLiteral("^[0-9a-f]{64}$"));
    return empreinte.match(Valeur).hasMatch();
}

bool Valider(TQELPaieDatabase &Superviseur, const std::function<bool(const QString &Jeton)> &Composant,
             const QString &Jeton)
{
    // A refusal, or an empty function, leaves the stored row unchanged.
    if (!Composant || !Composant(Jeton))
        return false;
    TParamCabinet(&Superviseur).EcrireValeur(Cle, Empreinte(Jeton));
    return true;
}

} // namespace JetonPartenaire
