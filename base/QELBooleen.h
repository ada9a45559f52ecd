#pragma once

#include <QString>

// Booleans as the system writes and reads them.
namespace QELBooleen {

QString ConvertirEnChaine(bool valeur); // "True" or "False"
// Trimmed and upper-cased: "TRUE", "VRAI", "1" are true; "FALSE", "FAUX", "0" false; anything else
// raises EQELException.
bool ObtenirDepuisChaine(const QString &chaineBool);

} // namespace QELBooleen
