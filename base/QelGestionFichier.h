#pragma once

#include <QString>
#include <QStringList>

// Names for temporary files, and the program's folder, temporary folder and arguments they rest on.
namespace TQelGestionFichier {

// Keeps the command-line arguments (Arguments[0] is the program) upper-cased, the program's folder and
// the private temporary folder. Called once at start-up.
void Initialiser(const QStringList &Arguments);

// Every argument upper-cased, the program's path first.
const QStringList &ListeArguments();
// The folder of the running program with a trailing separator, its case kept.
QString RepertoireProgramme();
// The private per-user temporary folder.
QString RepertoireTemporaire();

// A path in the temporary folder named after the parts joined by "_" (blanks become "_", a doubled
// "_" becomes one) and the extension. With SupprimerSiExiste an existing file of that path is deleted;
// otherwise the first free name numbered "(1)", "(2)"... is returned. Nothing is created. A "/" in a
// part becomes "_" so that the file stays in the folder. Raises Exception "Le nom de fichier ne peut
// être vide" when no part is given.
QString CreerFichierTemporaire(const QStringList &Params, const QString &Ext, bool SupprimerSiExiste);
QString CreerFichierTemporaire(const QString &Param, const QString &Ext, bool SupprimerSiExiste);
QString CreerFichierTemporaire(const QString &Param, bool SupprimerSiExiste);

} // namespace TQelGestionFichier
