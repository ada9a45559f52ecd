// The SQL translator from the application's dialect to MySQL, on any statement text.
#include "FuzzSupport.h"

#include "dal/engines/QELAdaptationSQL.h"

using FuzzSupport::Reecrire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texte = FuzzSupport::Texte(data, size);
    Reecrire(texte, [](QString &requete) {
        Jet2MySQL::Transformer(requete);
        Jet2MySQL::GererCaractereEchappement(requete);
    });
    Reecrire(texte, [](QString &requete) {
        QELAdaptationSQL::RemplacerConcat(requete);
        QELAdaptationSQL::RemplacerTopEnLimit(requete);
    });
    return 0;
}
