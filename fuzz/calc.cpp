// The calculation service's state: the answer the client reads (JSON) and the session address it
// takes the UUID from; the request head the stand-in service reads.
#include "FuzzSupport.h"

#include "app/windows/ServiceCalculQELPaie.h"
#include "suite/calc/ServiceCalcul.h"

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    switch (FuzzSupport::Selecteur(data, size, 2)) {
    case 0:
        Essayer([&] {
            const QString texte = FuzzSupport::Texte(data, size);
            TServiceCalculQELPaie::UuidSession(texte);
            TResultatMaj resultat;
            TServiceCalculQELPaie::LireReponse(texte, resultat);
        });
        break;
    default:
        Essayer([&] {
            TServiceCalcul service;
            TRequeteCalcul requete;
            if (TServiceCalcul::LireRequete(FuzzSupport::Octets(data, size), requete))
                service.Traiter(requete.Methode, requete.Cible, requete.EnTetes);
        });
        break;
    }
    return 0;
}
