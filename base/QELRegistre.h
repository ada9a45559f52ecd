#pragma once

#include "base/RegistryStore.h"

#include <QString>

// One string value of any key of the settings store, read or written in one call.
namespace QELRegistre {

// The string value (a number for an integer value); empty when the key or the value is missing.
// Never raises.
QString Lire(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree);
// Writes a string value, creating the key when missing. Raises EGestionRegistre when the key cannot be
// opened or the value not saved (the machine's keys are read-only).
void Ecrire(TRootKey CleGlobale, const QString &CleLocale, const QString &Entree, const QString &Valeur);

} // namespace QELRegistre
