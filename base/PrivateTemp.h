#pragma once

#include <QByteArray>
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

// Writes a file that holds personal data (bank details, pay, social security numbers) wherever the user
// saves it, private to the user from the moment it exists: the bytes go to a new file of the same folder
// made 0600 at its creation (whatever the umask allows), synced, then renamed over `path`. A chmod after
// writing would leave a window in which another account could open the file; a reader never sees half
// a file either. An existing file of that name (or a link) is replaced, its mode with it. False with
// `error` filled when anything fails; then nothing is left behind and an existing file is untouched.
bool WritePrivateFile(const QString &path, const QByteArray &content, QString *error = nullptr);

} // namespace PrivateTemp
