// Fixed-width records: each input line is cut by a bank-file layout and by a layout whose widths
// come from the input's first bytes, every field read with and without the OEM conversion.
#include "FuzzSupport.h"

#include "base/Champ.h"
#include "base/CodePages.h"

#include <vector>

using FuzzSupport::Essayer;

namespace {

const TChamp Virement[] = {
    {QStringLiteral("CODE"), QString(), 2},
    {QStringLiteral("OPERATION"), QString(), 2},
    {QStringLiteral("ZONE1"), QString(), 8},
    {QStringLiteral("EMETTEUR"), QString(), 6},
    {QStringLiteral("DATE"), QString(), 5, tvcDate, QStringLiteral("ddmmy")},
    {QStringLiteral("RAISON"), QString(), 24},
    {QStringLiteral("MONTANT"), QString(), 16, tvcNumerique},
    {QStringLiteral("LIBELLE"), QString(), 31},
};

void Lire(const QString &ligne, std::span<const TChamp> champs)
{
    for (int i = 0; i <= int(champs.size()); ++i)
        for (bool convertir : {false, true})
            Essayer([&] { ExtraireChamp(ligne, i, champs, convertir); });
    for (const TChamp &champ : champs)
        Essayer([&] { ExtraireChampParNom(ligne, champ.Src, champs); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<TChamp> disposition;
    const size_t nombre = size < 8 ? size : 8;
    for (size_t i = 0; i < nombre; ++i)
        disposition.push_back(TChamp(QStringLiteral("Z%1").arg(i), QString(), data[i]));
    // Exchange files are read as ANSI text.
    const QString texte = CodePage::FromAnsi(FuzzSupport::Octets(data + nombre, size - nombre));
    for (const QString &ligne : texte.split(QLatin1Char('\n'))) {
        Lire(ligne, Virement);
        Lire(ligne, disposition);
    }
    return 0;
}
