#pragma once

#include "dal/QelTableVersionBase.h"

#include <QString>

class TConnexionClient;

// What a signed-in collaborator may ask of the component's base creation and upgrade (creeBDD,
// majBDD, isMajNecessaire), which run with the system account and so check everything themselves:
// - creating or upgrading takes the administration right (table DROIT_ADMINISTRATION, given by the
//   administration command); comparing does not;
// - the structure file is one of the installation's own: the file of its name in the "base" folder
//   of the common folder (setting REPERTOIRE_COMMUN, which only the administration command writes),
//   whatever path the caller gave to name it; a path that leads anywhere else is refused. An SQL file
//   run after a creation must lie in that same folder;
// - the base is one the collaborator's rights give and of the structure's kind: "paie_<dossier>" for
//   DB_PAIE.STRUCT and "dsn_<dossier>" for DSN.STRUCT, of a dossier he has a right on, or the common
//   base of DB_C_PAIEQEL.STRUCT or DB_C_SUPERVISEUR_PAIE.STRUCT.
namespace DroitsBases {

// The installation's files for a request, once allowed.
struct TFichiers
{
    QString Structure;
    TypeBdd Type = tbInconnu;
    QString Sql; // empty when none was named
};

// Whether the signed-in collaborator holds the administration right.
bool Administrateur(TConnexionClient &Connexion);

// The files to use for a request on Base; Modifier for a creation or an upgrade. Raises with the
// reason when the request is refused.
TFichiers Autoriser(TConnexionClient &Connexion, const QString &Base, const QString &FichierStructure,
                    const QString &FichierSql, bool Modifier);

} // namespace DroitsBases
