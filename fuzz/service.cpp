// The wire of the client component's service: a message read from any bytes either is refused or,
// written again, reads back to the same message.
#include "FuzzSupport.h"

#include "suite/client/service/FilService.h"

using namespace FilService;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray corps = FuzzSupport::Octets(data, size);
    TMessageFil message;
    try {
        message = Decoder(corps);
    } catch (const EFil &) {
        return 0;
    }
    // Texts and decimals are normalised by the first reading (invalid UTF-8, number spellings): from
    // then on, writing and reading keep the bytes.
    const QByteArray une = Encoder(message);
    const QByteArray deux = Encoder(Decoder(une));
    if (une != deux)
        FuzzSupport::Echec(QStringLiteral("un message du service relu ne s'écrit plus de la même façon"));
    return 0;
}
