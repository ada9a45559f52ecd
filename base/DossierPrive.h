#pragma once

#include <QString>

// Working folders private to the user (mode 0700) named after the process that made them,
// "<prefix><pid>-<16 hex>", so that a later run removes those a killed process left behind and
// nothing else. A file written inside one cannot be read by anyone else, whatever mode the writer
// gives it, and a rename from it to a place beside it stays on the same file system.
namespace DossierPrive {

// Creates a new such folder under Parent and returns its path; raises EInOutError.
QString Creer(const QString &Parent, const QString &Prefixe);
// Removes, with their contents, the folders of that prefix under Parent whose process is gone.
void Balayer(const QString &Parent, const QString &Prefixe);

} // namespace DossierPrive
