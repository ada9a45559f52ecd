#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The designer's accessories: the desktop's own calculator and character map, started once (a second
// command while the first is still running starts nothing), and the editor's help page on the help
// site.
namespace Accessoires {

enum class TAccessoire { Calculatrice, TableCaracteres };

// The programs looked for on the PATH, in order of preference.
const QStringList &Programmes(TAccessoire Accessoire);
// Starts the first program of the accessory found on the PATH, unless the one started before still
// runs; its process id. When none is installed, or it cannot start, says so and returns 0.
qint64 Lancer(TAccessoire Accessoire);
// The editor's help page: the pre-release pages for a pre-release program, else the production ones.
QUrl PageAide();
// Opens it in the desktop's browser.
void OuvrirAide();

} // namespace Accessoires
