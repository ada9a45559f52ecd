// Template files: read with and without a style file (the same bytes), then written back; the
// records, older layouts, headers and zip-compressed templates all go through the real reader, and
// the charts' series buffers are decoded. What was written reads back and writes the same bytes
// again: reading and writing lose nothing of what the program itself wrote.
#include "FuzzSupport.h"

#include "templates/FichierMQT.h"

#include <QBuffer>

#include <optional>

using namespace Qt::StringLiterals;
using FuzzSupport::Essayer;

namespace {

QByteArray Ecrire(const TEnregHeader &Header, TListeBandes &Bandes)
{
    QBuffer tampon;
    tampon.open(QIODevice::WriteOnly);
    QStringList index;
    EcrireModele(tampon, Header, Bandes, 0, &index);
    return tampon.data();
}

void RelireEgal(const QByteArray &Ecrit)
{
    const QString fichier = FuzzSupport::Fichier(reinterpret_cast<const uint8_t *>(Ecrit.constData()),
                                                 size_t(Ecrit.size()), u"relu.mqt"_s);
    TListeBandes bandes;
    TListeComposants composants;
    QByteArray encore;
    try {
        const TEnregHeader header = ChargerFichierEtat(fichier, bandes, QString(), composants);
        encore = Ecrire(header, bandes);
    } catch (const Exception &e) {
        LibererModele(bandes, composants);
        FuzzSupport::Echec(u"a template it wrote does not read back: "_s + e.Message());
    }
    LibererModele(bandes, composants);
    if (encore != Ecrit)
        FuzzSupport::Echec(u"a template read back writes other bytes (%1 then %2 bytes)"_s.arg(Ecrit.size())
                               .arg(encore.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fichier = FuzzSupport::Fichier(data, size, QStringLiteral("modele.mqt"));
    for (const QString &style : {QString(), fichier}) {
        TListeBandes bandes;
        TListeComposants composants;
        std::optional<QByteArray> ecrit;
        Essayer([&] {
            const TEnregHeader header = ChargerFichierEtat(fichier, bandes, style, composants);
            ecrit = Ecrire(header, bandes);
        });
        for (TCComposant *composant : composants.Elements())
            if (auto *graphe = dynamic_cast<TCChart *>(composant))
                Essayer([&] {
                    for (int n = 1; n <= graphe->NbSeries(); ++n)
                        graphe->ESeries(n, graphe->LSeries(n));
                    graphe->MAJSeries();
                });
        LibererModele(bandes, composants);
        if (ecrit)
            RelireEgal(*ecrit);
    }
    Essayer([&] { FonteZoneCommentaire(fichier); });
    return 0;
}
