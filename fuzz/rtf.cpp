// RTF documents (letters, contracts, annexes, comment zones): the bytes read into a document, the
// document written back, and what was written read again, which must always succeed: the writer
// never produces what its own reader refuses.
#include "FuzzSupport.h"

#include "platform/richtext/EcrivainRTF.h"
#include "platform/richtext/LecteurRTF.h"

#include <QTextDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTextDocument document;
    TMiseEnPageRTF page;
    try {
        page = LecteurRTF::Lire(FuzzSupport::Octets(data, size), document, 1440);
    } catch (const Exception &) {
        return 0;
    }
    const QByteArray ecrit = EcrivainRTF::Ecrire(document, page, 1440);
    QTextDocument relu;
    try {
        LecteurRTF::Lire(ecrit, relu, 1440);
    } catch (const Exception &) {
        std::abort();
    }
    return 0;
}
