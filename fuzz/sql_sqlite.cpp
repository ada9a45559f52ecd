// The SQL translator from the application's dialect to SQLite, for statements of the application
// and statements the data layer builds.
#include "FuzzSupport.h"

#include "dal/engines/QELAdaptationSQL.h"
#include "dal/engines/QELDialecteSQLite.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    Essayer([&] {
        QString requete = texte;
        QELDialecteSQLite::AdapterRequete(requete);
    });
    Essayer([&] {
        QString requete = texte;
        QELDialecteSQLite::AdapterRequeteGeneree(requete);
    });
    Essayer([&] {
        QString requete = texte;
        Jet2SQLite::RemplacerConcat(requete);
        Jet2SQLite::RemplacerTopEnLimit(requete);
    });
    return 0;
}
