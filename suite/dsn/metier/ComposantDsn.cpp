/*
 * Registers the DSN component with the bridge. Each instance holds a program name and a reference
 * to the data-access component, which InitialiserMetierDSN must store before the payment
 * operations can fetch it through the callback given to DeclarerVersementsOps.
 */
#include "suite/dsn/metier/ComposantDsn.h"

#include "suite/dsn/metier/VersementsOps.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

class TMetierDsn : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QString ProgAppelant;
    TRefNet AccesDonnees;
};

TMetierDsn &MetierDsn(TObjetNet &Objet)
{
    return static_cast<TMetierDsn &>(Objet);
}

} // namespace

namespace QelDsnMetier {

void EnregistrerComposantDsn(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(u"QelDsn.Metier.MetierDSN.MetierDSNCT"_s);
    // The lambda keeps a reference to type, so the registry must hold the declared type at a fixed
    // address for as long as it creates instances.
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TMetierDsn>(type); });
    type.Propriete(
        u"ProgAppelant"_s, [](TObjetNet &O) { return TValeurNet(MetierDsn(O).ProgAppelant); },
        [](TObjetNet &O, TValeurNet &&V) {
            MetierDsn(O).ProgAppelant = AttendreNet<gnString>(V, u"ProgAppelant"_s);
        });
    type.Methode(u"InitialiserMetierDSN"_s, {u"QelDsn.Metier.MetierPaieAccesDonneesCT"_s},
                 [](TObjetNet &O, std::span<TValeurNet> A) {
                     MetierDsn(O).AccesDonnees = AttendreNet<gnObject>(A[0], u"aMetierPaieAccesDonneesCT"_s);
                     return TValeurNet();
                 });
    // The callback takes the instance as its argument because registration runs before any
    // instance exists.
    DeclarerVersementsOps(Registre, type, [](TObjetNet &O) {
        const TRefNet acces = MetierDsn(O).AccesDonnees;
        if (!acces)
            throw std::runtime_error("Le composant DSN n'a pas de composant d'accès aux données "
                                     "(InitialiserMetierDSN)");
        return acces;
    });
}

} // namespace QelDsnMetier
