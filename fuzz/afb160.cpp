// Extended AFB160 files: read back as the SEPA conversion reads them, then turned into each credit
// transfer variant and both direct-debit sequences, in memory.
#include "FuzzSupport.h"

#include "paytools/Sepa.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray octets = FuzzSupport::Octets(data, size);
    Essayer([&] {
        const TFichierAFB160 fichier = TSEPA::LireFichierAFB160(octets);
        TSEPA::TOptions options;
        options.CodeDossier = QStringLiteral("D01");
        for (const QString &variante : VariantesSEPA::Toutes()) {
            TParametresSEPA p;
            p.FFormatSepa = variante;
            p.FModeCompta = int(size % 3);
            Essayer([&] { TSEPA::DocumentVirement(fichier, QStringLiteral("V1.SEPA"), p, options); });
        }
        for (const QString &sequence : {QStringLiteral("FRST"), QStringLiteral("RCUR")})
            Essayer([&] {
                TSEPA::DocumentPrelevement(fichier, sequence, QStringLiteral("V1FRST.SEPA"), 0, options);
            });
    });
    return 0;
}
