// The client configuration file ("name=value" lines) and the online help's reference file
// ("reference=page" lines), both read from a file.
#include "FuzzSupport.h"

#include "base/AideEnLigne.h"
#include "base/FichierConfig.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Essayer([&] {
        const TFichierConfig config(FuzzSupport::Fichier(data, size, QStringLiteral("QelClient.Config")));
        for (const QString &ligne : FuzzSupport::Lignes(data, size))
            config.GetValeur(ligne.section(QLatin1Char('='), 0, 0));
    });
    Essayer([&] {
        FuzzSupport::Fichier(data, size, QStringLiteral("QELAide.cor"));
        TAideEnLigne::ChargerFichierReference(FuzzSupport::Dossier());
        TAideEnLigne::GetFichierReferenceCount();
    });
    return 0;
}
