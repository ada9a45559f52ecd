#pragma once

#include <QString>

#include <functional>

// Typed access to the supervisor's launch values, all read from the program's parameter string: each
// getter answers the value of its token ("NAME=" up to the next blank, "ÿ" read back as a blank), empty
// when the token is absent.
namespace TParamLancement {

QString GetAdresseServeur(); // "SERVEUR=": the client component's database server, "host[:port]"
QString GetCabinet();        // "CABINET="
QString GetCodeDossier();    // "DOSSIER=": its cabinet wins over "CABINET="
QString GetCollaborateur();  // "COLLAB="
QString GetNomBaseVey();     // "BASE=": the client component's base
QString GetFichierConfig();  // "FICHIER_CONFIG="
QString GetChemin();         // the running program's full path

// The collaborator's password for the automatic sign-in, first that applies: "MDP=-" (the first line
// of the standard input), the environment variable QEL_MDP (removed from the environment once read and
// its bytes overwritten, so that no child process inherits it and the process's environment no longer
// shows it), then the password of the launch string (LireChaineCrypteeConnexion), given once. A
// password written on the command line ("MDP=<password>", "PASSCRYPTE=") is not used: every user of the
// machine reads a command line; a warning says how to give it. Empty when none is given.
QString MotDePasseSaisi();

// What the client component deciphers from a launch connection string.
struct TChaineConnexionLancement
{
    QString Login;
    QString MotDePasse;
    QString Serveur;
    QString BDD;
    QString CodeDossier;
};

// Deciphers Chaine with Cle (empty: the component's own key, never a built-in one); false and the
// component's full error message in Erreur when it cannot.
using TDechiffreurChaine = std::function<bool(const QString &Chaine, const QString &Cle,
                                              TChaineConnexionLancement &Resultat, QString &Erreur)>;
// Replaces the component's decipherer (an empty function restores it).
void DefinirDechiffreur(TDechiffreurChaine Dechiffreur);

// The launch string comes from the environment (QEL_CONNEXION, removed once read) or from a descriptor
// the launcher left open ("-CONNEXION=fd:N"); one written on the command line is refused with a
// warning, since every user reads a command line. Its deciphered non-empty parts become "COLLAB=",
// "SERVEUR=", "BASE=" and "DOSSIER=" of the parameter string; its password stays in memory for
// MotDePasseSaisi. A string that cannot be deciphered is reported as a warning and adds nothing.
void LireChaineCrypteeConnexion();

} // namespace TParamLancement
