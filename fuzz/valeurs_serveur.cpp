// Values as the database servers send them: MariaDB's date and time texts, and a column reader's
// texts (each input line one value), which must read back as a plain UTF-8 decoding reads them.
#include "FuzzSupport.h"

#include "dal/engines/MariaDBConnexion.h"
#include "dal/engines/TextesRepetes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray octets = FuzzSupport::Octets(data, size);
    TDateTime valeur = 0;
    LireDateHeureMariaDB(QString::fromLatin1(octets), valeur);

    // Twice over, so that texts come back and the second pass reads them from the shared ones.
    TTextesRepetes repetes;
    for (int passe = 0; passe < 2; ++passe)
        for (const QByteArray &ligne : octets.split('\n'))
            if (repetes.Texte(ligne) != QString::fromUtf8(ligne))
                std::abort();
    return 0;
}
