// Template files: read with and without a style file (the same bytes), then written back; the
// records, older layouts, headers and zip-compressed templates all go through the real reader, and
// the charts' series buffers are decoded.
#include "FuzzSupport.h"

#include "templates/FichierMQT.h"

#include <QBuffer>

using FuzzSupport::Essayer;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fichier = FuzzSupport::Fichier(data, size, QStringLiteral("modele.mqt"));
    for (const QString &style : {QString(), fichier}) {
        TListeBandes bandes;
        TListeComposants composants;
        Essayer([&] {
            const TEnregHeader header = ChargerFichierEtat(fichier, bandes, style, composants);
            QBuffer tampon;
            tampon.open(QIODevice::WriteOnly);
            QStringList index;
            EcrireModele(tampon, header, bandes, 0, &index);
        });
        for (TCComposant *composant : composants.Elements())
            if (auto *graphe = dynamic_cast<TCChart *>(composant))
                Essayer([&] {
                    for (int n = 1; n <= graphe->NbSeries(); ++n)
                        graphe->ESeries(n, graphe->LSeries(n));
                    graphe->MAJSeries();
                });
        LibererModele(bandes, composants);
    }
    Essayer([&] { FonteZoneCommentaire(fichier); });
    return 0;
}
