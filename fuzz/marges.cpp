// The page margins of the flat OpenDocument text that LibreOffice makes of a Word document.
#include "FuzzSupport.h"

#include "templates/UtilsEditeur.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Essayer([&] { UtilsEditeur::MargesOpenDocument(FuzzSupport::Octets(data, size)); });
    return 0;
}
