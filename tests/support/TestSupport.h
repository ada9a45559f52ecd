#pragma once

#include <QString>

// Helpers shared by every test executable.
namespace TestSupport {

// The folder this test process works in (a fresh temporary folder, removed at exit). TMPDIR,
// XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_CACHE_HOME point inside it, so that no test writes into
// the user's folders or the working directory.
QString ProcessFolder();

// A file of tests/data.
QString DataFile(const QString &relativePath);

} // namespace TestSupport
