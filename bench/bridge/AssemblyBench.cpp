// The benchmark's assembly: one type with a text property and a method of two integers.
#include "platform/dotnet/Composant.h"

using namespace Qt::StringLiterals;

namespace {

// Makes a type reachable by name: Enregistrer declares the constructor, the accessors of Nom and
// the Ajouter method as lambdas, which cast the TObjetNet they are given back to TCompteur.
class TCompteur : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QString Nom;
};

void Enregistrer(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(u"Bench.Compteur"_s);
    // The lambda holds type by reference after Enregistrer returns, so the declared type must stay
    // at the same address.
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TCompteur>(type); });
    type.Propriete(
        u"Nom"_s, [](TObjetNet &Objet) { return TValeurNet(static_cast<TCompteur &>(Objet).Nom); },
        [](TObjetNet &Objet, TValeurNet &&Valeur) {
            static_cast<TCompteur &>(Objet).Nom = AttendreNet<gnString>(Valeur, u"Nom"_s);
        });
    type.Methode(
        u"Ajouter"_s, {u"System.Int32"_s, u"System.Int32"_s}, [](TObjetNet &, std::span<TValeurNet> A) {
            return TValeurNet(AttendreNet<gnInt32>(A[0], u"a"_s) + AttendreNet<gnInt32>(A[1], u"b"_s));
        });
}

} // namespace

QEL_ASSEMBLY_NET(Enregistrer)
