#pragma once

#include <QString>

// Paths: the temporary and desktop folders, relative and network paths, accessibility.
namespace QELChemin {

// The private per-user temporary folder, without trailing separator; empty when it cannot be made.
QString GetCheminTemp();
// The user's desktop folder when it exists, else the home folder.
QString CheminBureau();
// True for a path that does not start at the root: "../Dossier", "./x", "Dossier/x". False for
// "/Dossier" and "//serveur/partage" (and for an empty path).
bool CheminEstRelatif(const QString &Chemin);
// Whether the file can be opened (for writing too with Ecriture), or, when it does not exist, whether a
// probe file can be created in its folder. False when the folder does not exist or the path names a
// folder.
bool CheminEstAccessible(const QString &Chemin, bool Ecriture);
// The network form "//server/share/..." of a path lying on a mounted network share. Raises EOSError
// "Echec de conversion de "%s" en UNC" for any other path, or returns it unchanged with IgnorerErreur.
QString ConvertirEnUNC(const QString &FichierOuRepertoire, bool IgnorerErreur);
// Replaces the IPv4 addresses of a path by the host name of the first one (reverse lookup). Raises
// Exception when the lookup fails or the replacement changes nothing; a path without address is
// returned unchanged.
QString ConvertirCheminIPVersHote(const QString &Chemin);

} // namespace QELChemin
