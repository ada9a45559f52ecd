#pragma once

#include <QString>
#include <QVariantHash>

class TMariaDBConnexion;

// Names of the server's named locks that guard shared work (a base's upgrade, a dossier's restore).
// The server's named locks are shared by every account and GET_LOCK asks no privilege: a name that
// follows from public facts (a base's name, a dossier's code) is one a collaborator's own account can
// take first and hold against everyone. These names carry an HMAC of the public name under a key the
// server keeps in a base no collaborator's account reaches (created at first use by an installation's
// account; every installation sharing the server reads the same one, so that they agree on the names).
// Only the installation's own accounts (the service, the administration command) can form them; the
// program, which runs under the collaborator's system account, asks the service.
namespace VerrousServeur {

// The lock's name: Prefixe followed by 40 hex digits of the HMAC-SHA-256 of Prefixe and Objet. Raises
// when the connection's account cannot read (or make) the key: a collaborator's account gets no name.
QString Nom(TMariaDBConnexion &Connexion, const QString &Prefixe, const QString &Objet);

// Who holds the lock Nom now, as a user can be told ("le collaborateur Marc Leroy (C)"); empty when
// it is free. A session this process registered (TDetention) is named by what it registered; any
// other by its account (a collaborator's by his code), read from the server's process list.
QString Detenteur(TMariaDBConnexion &Connexion, const QString &Nom);

// How a collaborator holding a lock is named to the others, from his record (COL_CODE, COL_PRENOM,
// COL_NOM).
QString Collaborateur(const QVariantHash &Fiche);

// For as long as it lives, the session of Connexion takes its locks on behalf of Qui: a session of
// this process waiting on the same lock names Qui rather than the installation's account. Titulaire
// (a collaborator's code, empty for the installation's own tools) is who may rely on that session's
// locks in this process (Titulaire).
class TDetention
{
public:
    TDetention(TMariaDBConnexion &Connexion, const QString &Qui, const QString &Titulaire = {});
    ~TDetention();
    TDetention(const TDetention &) = delete;
    TDetention &operator=(const TDetention &) = delete;

private:
    QString FCle;
};

// Whether the server session Id (on Connexion's server) holds its locks for Titulaire in this process.
bool SessionDe(const TMariaDBConnexion &Connexion, qint64 Id, const QString &Titulaire);

} // namespace VerrousServeur
