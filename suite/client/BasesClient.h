#pragma once

#include "dal/QelTableVersionBase.h"
#include "suite/client/DroitsBases.h"

#include <QString>

#include <memory>

class TConnexionClient;
class TMariaDBConnexion;
class TStructureBase;

// The sign-in service's creation and upgrade of a base on the component's server from a structure
// file (see MajStructureBase), for a signed-in collaborator, with the system account, under the checks
// of DroitsBases (administration right, the installation's own files, a base of the caller's rights).
// The server's own schemas and the component's base are refused. Failures answer false with the reason in the
// session's error texts.
class TBasesClient
{
public:
    explicit TBasesClient(TConnexionClient &Connexion);

    // True when the base is missing or lacks something its structure file describes.
    bool MajNecessaire(const QString &Base, const QString &FichierStructure);
    // Creates a base that does not exist yet, then runs the SQL file Dump in it when one is named;
    // a failure removes the new base.
    bool Creer(const QString &Base, const QString &FichierStructure, const QString &Dump);
    // Brings an existing base to its structure file; the dump serves creation only.
    bool MettreAJour(const QString &Base, const QString &FichierStructure);

private:
    bool Refuser(const QString &Message, const QString &Complet = {});
    bool NomAccepte(const QString &Base);
    // The structure file read, the server opened and the base compared with it.
    struct TTravail;
    std::unique_ptr<TTravail> Preparer(const QString &Base, const DroitsBases::TFichiers &Fichiers);

    TConnexionClient &FConnexion;
};
