#pragma once

#include <QList>
#include <QString>

// Names return addresses from the running program's own symbol tables (exported symbols of the
// executable and of the shared libraries), for error reports.
namespace StackSymbols {

// "$ADDRESS function + $OFFSET (module)"; the C++ name demangled. Without a symbol, the module and the
// offset in it; without a module, the address alone.
QString Symbole(quintptr adresse);
// One line per address (CR LF ended), as Exception::StackTrace() but with names.
QString Texte(const QList<quintptr> &adresses);

} // namespace StackSymbols
