// Linker map files, then a stack text named through them.
#include "FuzzSupport.h"

#include "base/QELExceptionAnalyzer.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Essayer([&] {
        const TQELExceptionAnalyzer analyseur(
            FuzzSupport::Fichier(data, size, QStringLiteral("programme.map")));
        const TMAPCollection &map = analyseur.Map();
        quint32 deplacement = 0;
        // Both ends of the 32-bit range, the largest signed value, and two addresses 0x234 bytes
        // apart.
        for (quint32 adresse : {0u, 0x401000u, 0x401234u, 0x7fffffffu, 0xffffffffu}) {
            map.GetNearestSymbol(adresse, deplacement);
            map.GetNearestLine(adresse, deplacement);
        }
        // Starts below the first valid index; each call has its own guard, so one refusal does not
        // stop the next.
        for (int i = -1; i < 4; ++i)
            Essayer([&] { map.GetItem(i); });
        // Mixes hexadecimal and decimal forms: 4198400 is the same address as $401000.
        analyseur.ObtenirPileAppel(QStringLiteral("$401000 $401A2B 4198400 $FFFFFFFF $0"));
    });
    return 0;
}
