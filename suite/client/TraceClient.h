#pragma once

#include <QString>

// The component's trace file: the file a service's setLog names, shared by the whole process. Each
// line carries the time, the service and the text; passwords, hashes and tokens are never written.
// Without a file, nothing is written.
namespace TraceClient {

// Uses Chemin from now on, emptied first when Reinitialiser is true. False (and no file in use) when
// the file cannot be opened for writing.
bool Definir(const QString &Chemin, bool Reinitialiser);
// The file in use, empty when none.
QString Fichier();
void Ecrire(const QString &Service, const QString &Texte);

} // namespace TraceClient
