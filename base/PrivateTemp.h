#pragma once

#include <QString>

// The private per-user temporary folder where the log and every temporary file live: under
// $XDG_RUNTIME_DIR when set, else under $TMPDIR (or /tmp) with the user's id in its name. The folder
// is created mode 0700 and must belong to the user; files in it are created mode 0600.
namespace PrivateTemp {

// The folder's path, without trailing separator; created on first use. Raises EInOutError when the
// folder cannot be made private (it exists with another owner, or as a link).
QString Folder();

// Creates the file (empty) when missing and restricts it to the user, or restricts an existing one.
// Returns false when the file cannot be created or its mode set.
bool CreatePrivateFile(const QString &path);

// Sets a file's mode to 0600.
bool RestrictFile(const QString &path);

} // namespace PrivateTemp
