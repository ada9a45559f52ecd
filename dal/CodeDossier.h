#pragma once

#include <QString>

// A dossier's code names its bases ("paie_<code>", "dsn_<code>"), so one rule decides which codes
// exist: the administration command that creates dossiers and the supervisor that opens their bases
// must agree, or a dossier could be created that nobody can open.
namespace CodeDossier {

// Letters, digits and "_", 1 to 58 characters: with its prefix the base name stays an identifier
// within the server's 64 characters.
bool Valide(const QString &Code);

} // namespace CodeDossier
