// DSN files: the bytes read as a file's lines (a byte-order mark or Windows-1252; NUL bytes refused),
// and as the control reads them (wide encodings refused), built into a tree by the fixed nesting
// table and by the norm's nesting with misplaced blocks kept, then controlled against the norm, its
// totals included; a payment-validation walk reads the values of the tree.
#include "FuzzSupport.h"

#include "model/norme/BlocDSN.h"
#include "model/norme/ControleDsn.h"

using FuzzSupport::Essayer;

namespace {

void Parcourir(const TBlocDSN &Bloc)
{
    for (const TBlocDSN::TRubrique &r : Bloc.Rubriques)
        (void)TBlocDSN::ValeurRubrique(r.Valeur);
    for (const auto &enfant : Bloc.BlocEnfants)
        Parcourir(*enfant);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray octets = FuzzSupport::Octets(data, size);
    Essayer([&] { (void)ControleDsn::LignesDuFichier(octets, QStringLiteral("fuzz.dsn")); });
    QStringList lignes;
    Essayer([&] { lignes = TBlocDSN::LignesDepuisOctets(octets); });
    Essayer([&] { Parcourir(*TBlocDSN::DepuisLignes(lignes)); });
    Essayer([&] { Parcourir(*ControleDsn::Lire(lignes, TReferentielDsn::Embarque())); });
    Essayer([&] { (void)ControleDsn::ControlerLignes(lignes, TReferentielDsn::Embarque()); });
    return 0;
}
