// The SQL translator from the application's dialect to SQLite, for statements of the application
// and statements the data layer builds.
#include "FuzzSupport.h"

#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"

using FuzzSupport::Reecrire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    Reecrire(texte, [](QString &requete) { QELDialecteSQLite::AdapterRequete(requete); });
    Reecrire(texte, [](QString &requete) { QELDialecteSQLite::AdapterRequeteGeneree(requete); });
    Reecrire(texte, [](QString &requete) {
        Jet2SQLite::RemplacerConcat(requete);
        Jet2SQLite::RemplacerTopEnLimit(requete);
    });
    return 0;
}
