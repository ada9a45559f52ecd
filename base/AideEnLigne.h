#pragma once

#include <QString>

// The online help: an index file "QELAide.cor" maps window references ("reference=page") to pages of
// the maker's help site, opened in the desktop's browser. The reference "Default" names the page of
// references without a line.
namespace TAideEnLigne {

// Remembers Repertoire (with a trailing "/") as the help folder, empties the index and loads
// "QELAide.cor" from it (name found without regard to case). Raises EFOpenError when it is missing.
void ChargerFichierReference(const QString &Repertoire);
// The number of index lines.
int GetFichierReferenceCount();
// The loaded help folder, or the program's folder followed by "Aide/DSN" when none was loaded.
QString GetRepertoireAide();
// The help site's address; page names are appended to it.
QString GetUrlAide();
// An address and at least one index line.
bool AideDisponible();
// Opens the page of Reference (itself when it names a ".htm" page, else its index line, else the
// "Default" line); says so when there is none. Does nothing while no help is available.
void AppelAide(const QString &Reference);

} // namespace TAideEnLigne
