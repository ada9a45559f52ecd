// The outside files the report component prints: DSN files read line by line and partial-activity
// statements (XML).
#include "FuzzSupport.h"

#include "suite/dsn/metier/LectureEditions.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int choix = FuzzSupport::Selecteur(data, size, 2);
    const QByteArray octets = FuzzSupport::Octets(data, size);
    try {
        if (choix == 0)
            LectureEditions::LignesDsn(octets);
        else
            LectureEditions::SalariesActivitePartielle(octets);
    } catch (const std::runtime_error &) {
        // Refused input is the reader's answer, not a finding.
    }
    return 0;
}
