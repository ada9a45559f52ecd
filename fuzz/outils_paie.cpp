// The files the payroll tools read back: a backup's version file (as a restore reads it before any
// base is touched) and the extraction's settings file ".Peb".
#include "FuzzSupport.h"

#include "paytools/ExtractionDonneesPaie.h"
#include "paytools/SauvegardeDossier.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray octets = FuzzSupport::Octets(data, size);
    Essayer([&] {
        const SauvegardeDossier::TVersionArchive v = SauvegardeDossier::LireFichierVersion(octets);
        v.BasePaie.toInt();
    });
    Essayer([&] {
        bool rupture = false;
        ExtractionDonneesPaie::TListeElements liste =
            ExtractionDonneesPaie::ChargerParametrage(octets, rupture);
        ExtractionDonneesPaie::PlacerMatricules(liste);
        ExtractionDonneesPaie::SauverParametrage(FuzzSupport::Dossier() + QStringLiteral("/copie.Peb"), liste,
                                                 rupture);
    });
    return 0;
}
