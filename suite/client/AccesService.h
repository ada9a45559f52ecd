#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// What the component's service answers a program: an allow-list of the members the program forwards,
// each with the state its connection must be in. Anything not listed is refused before it runs, among
// them the members the program keeps in its own process (the trace file, the assembly's folder, the
// window handle) and those it never calls. The component's own checks (rights on a dossier, the
// administration right of a base creation) still run inside each member.
namespace AccesService {

enum class TEtat {
    Jamais,        // never served
    Aucun,         // the sign-ins, their error texts, and reads made before one
    Connecte,      // a collaborator signed in on the connection
    Administration // that collaborator holds the administration right
};

// The member name a constructor goes by in the list.
inline const QString Constructeur = QStringLiteral("new");

// The state Membre (a method's or a property's name, or Constructeur) of Type needs.
TEtat EtatRequis(const QString &Type, const QString &Membre);

// Raises, with the reason, when the calling connection's state does not give Membre of Type: the
// connection's signed-in collaborator is the one its thread holds (TConnexionClient::SessionDuFil).
void Autoriser(const QString &Type, const QString &Membre);

// The service types with their members' states (for the tests and the documentation).
const QHash<QString, QHash<QString, TEtat>> &Services();
// The types of records and argument records: values the program reads and fills, every member of
// which needs no state (a record only comes from a signed-in session, which checked its rights).
const QSet<QString> &Valeurs();

} // namespace AccesService
