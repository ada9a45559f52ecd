// The test assembly: the type "Essai.Objet" declared by hand with every value kind, and the record
// types of the test table declared by the generated registration.
#include "platform/dotnet/Composant.h"
#include "tests/platform/dotnet/EssaiComposant.h"

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Objects built and not yet destroyed. ObjetsVivants reports it, which shows whether a reference
// was kept too long or released.
std::atomic<int> Vivants{0};

// Keeps its property values in one table keyed by name, so a property needs no member of its own.
class TObjetEssai : public TObjetNet
{
public:
    explicit TObjetEssai(const TTypeNet &Type)
        : TObjetNet(Type)
    {
        ++Vivants;
    }
    ~TObjetEssai() override { --Vivants; }
    QHash<QString, TValeurNet> Valeurs;
};

// Returns the default until the name has been written. The cast is unchecked: it holds because the
// constructors and Nouveau below build nothing but TObjetEssai for this type.
TValeurNet Lire(TObjetNet &Objet, const QString &Nom, TValeurNet ParDefaut)
{
    return static_cast<TObjetEssai &>(Objet).Valeurs.value(Nom, ParDefaut);
}

// A read-write property of one kind, stored by name.
template<TGenreNet G>
void Propriete(TTypeNet &Type, const QString &Nom, TValeurNet ParDefaut)
{
    // The name and default are captured by value, since the accessors outlive this call. In the
    // setter, AttendreNet must look at the value before the move, which would leave it emptied.
    Type.Propriete(
        Nom, [Nom, ParDefaut](TObjetNet &Objet) { return Lire(Objet, Nom, ParDefaut); },
        [Nom](TObjetNet &Objet, TValeurNet &&Valeur) {
            AttendreNet<G>(Valeur, Nom);
            static_cast<TObjetEssai &>(Objet).Valeurs.insert(Nom, std::move(Valeur));
        });
}

// Builds a chain of three exceptions: Message outermost, then the database opening, then the
// refused connection as the root cause. std::throw_with_nested attaches the exception being
// handled, so each call has to stand inside a catch block.
[[noreturn]] void LeverChaine(const QString &Message)
{
    try {
        try {
            throw std::runtime_error("Connexion refusée");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("Ouverture de la base impossible"));
        }
    } catch (...) {
        std::throw_with_nested(std::runtime_error(Message.toStdString()));
    }
}

void Enregistrer(IRegistreNet &Registre)
{
    NET::Essai::Composant::EnregistrerTypes(Registre);

    // The lambdas below hold this reference and run after Enregistrer has returned, so the
    // registry must keep the type at the same address for as long as they can be called.
    TTypeNet &type = Registre.DeclarerType(u"Essai.Objet"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetEssai>(type); });
    type.Constructeur({u"System.String"_s}, [&type](std::span<TValeurNet> Arguments) {
        auto objet = std::make_shared<TObjetEssai>(type);
        objet->Valeurs.insert(u"Texte"_s, AttendreNet<gnString>(Arguments[0], type.Nom));
        return objet;
    });
    // With true, the exception chain leaves before any object is built, so the live count does not
    // change. With false, it acts like the constructor without parameters.
    type.Constructeur({u"System.Boolean"_s}, [&type](std::span<TValeurNet> Arguments) -> TRefNet {
        if (AttendreNet<gnBoolean>(Arguments[0], type.Nom))
            LeverChaine(u"Construction refusée"_s);
        return std::make_shared<TObjetEssai>(type);
    });

    // std::monostate is the null value: text and object properties start as null, numbers as zero
    // and the boolean as false.
    Propriete<gnString>(type, u"Texte"_s, std::monostate());
    Propriete<gnBoolean>(type, u"Booleen"_s, false);
    Propriete<gnInt32>(type, u"Entier"_s, qint32(0));
    Propriete<gnInt64>(type, u"Long"_s, qint64(0));
    Propriete<gnDouble>(type, u"Reel"_s, 0.0);
    Propriete<gnDecimal>(type, u"Decimale"_s, static_cast<long double>(0));
    // An enumeration crosses as a 32-bit integer; only its low byte counts.
    Propriete<gnInt32>(type, u"Teinte"_s, qint32(0));
    Propriete<gnObject>(type, u"Autre"_s, std::monostate());
    Propriete<gnObject>(type, u"Tableau"_s, std::monostate());
    Propriete<gnObject>(type, u"Jour"_s, std::monostate());
    // Given no setter, so it can be read but not written.
    type.Propriete(u"Fixe"_s, [](TObjetNet &) { return TValeurNet(qint32(42)); });
    // The result type must be written out, because a body that only throws would be deduced as
    // void.
    type.Propriete(
        u"Defaillante"_s, [](TObjetNet &) -> TValeurNet { LeverChaine(u"Lecture impossible"_s); },
        [](TObjetNet &, TValeurNet &&) { LeverChaine(u"Ecriture impossible"_s); });
    // The # keeps the field's entry apart from the properties, which share the same table under
    // their plain names.
    type.Champ(
        u"Champ"_s, [](TObjetNet &Objet) { return Lire(Objet, u"#Champ"_s, std::monostate()); },
        [](TObjetNet &Objet, TValeurNet &&Valeur) {
            static_cast<TObjetEssai &>(Objet).Valeurs.insert(u"#Champ"_s,
                                                             AttendreNet<gnString>(Valeur, u"Champ"_s));
        });

    using TArguments = std::span<TValeurNet>;
    type.Methode(u"Rien"_s, {}, [](TObjetNet &Objet, TArguments) {
        static_cast<TObjetEssai &>(Objet).Valeurs.insert(u"Rien"_s, true);
        return TValeurNet();
    });
    type.Methode(u"Additionner"_s, {u"System.Int32"_s, u"System.Int32"_s}, [](TObjetNet &, TArguments A) {
        return TValeurNet(AttendreNet<gnInt32>(A[0], u"a"_s) + AttendreNet<gnInt32>(A[1], u"b"_s));
    });
    // The added constant shows which overload ran: 2 and 3 give 5 through the 32-bit one and
    // 1000000000005 through this one, a result that also needs more than 32 bits.
    type.Methode(u"Additionner"_s, {u"System.Int64"_s, u"System.Int64"_s}, [](TObjetNet &, TArguments A) {
        return TValeurNet(AttendreNet<gnInt64>(A[0], u"a"_s) + AttendreNet<gnInt64>(A[1], u"b"_s) +
                          1000000000000);
    });
    type.Methode(u"Concatener"_s, {u"System.String"_s, u"System.String"_s}, [](TObjetNet &, TArguments A) {
        return TValeurNet(AttendreNet<gnString>(A[0], u"a"_s) + AttendreNet<gnString>(A[1], u"b"_s));
    });
    type.Methode(u"Soi"_s, {}, [](TObjetNet &Objet, TArguments) {
        // The object itself: the bridge finds the proxy already linked to it.
        return TValeurNet(Objet.shared_from_this());
    });
    // A second object of the same type, so the live count rises by one until its last reference
    // goes.
    type.Methode(u"Nouveau"_s, {}, [&type](TObjetNet &, TArguments) {
        auto objet = std::make_shared<TObjetEssai>(type);
        objet->Valeurs.insert(u"Texte"_s, u"nouveau"_s);
        return TValeurNet(TRefNet(objet));
    });
    // A null object reference, where TexteNul below returns a value holding nothing at all.
    type.Methode(u"Aucun"_s, {}, [](TObjetNet &, TArguments) { return TValeurNet(TRefNet()); });
    type.Methode(u"TexteNul"_s, {}, [](TObjetNet &, TArguments) { return TValeurNet(); });
    type.Methode(u"EstNul"_s, {u"Essai.Objet"_s},
                 [](TObjetNet &, TArguments A) { return TValeurNet(GenreNet(A[0]) == gnNull); });
    // True for an empty string that is not null. A null QString, or a value that holds no string,
    // gives false, so the two cases can be told apart after crossing.
    type.Methode(u"EstVide"_s, {u"System.String"_s}, [](TObjetNet &, TArguments A) {
        const QString *texte = std::get_if<QString>(&A[0]);
        return TValeurNet(texte && texte->isEmpty() && !texte->isNull());
    });
    type.Methode(u"Lever"_s, {u"System.String"_s}, [](TObjetNet &, TArguments A) -> TValeurNet {
        LeverChaine(AttendreNet<gnString>(A[0], u"aMessage"_s));
    });
    // Returns a 64-bit 7, so a caller that expects another kind of result meets a mismatch.
    type.Methode(u"MauvaisGenre"_s, {}, [](TObjetNet &, TArguments) { return TValeurNet(qint64(7)); });
    type.Methode(u"Nom"_s, {u"System.Object"_s}, [](TObjetNet &, TArguments A) {
        const TRefNet objet = AttendreNet<gnObject>(A[0], u"aObjet"_s);
        return TValeurNet(objet ? objet->Type().Nom : u"null"_s);
    });
    // The object that receives the call is counted too, so the result is at least 1.
    type.Methode(u"ObjetsVivants"_s, {}, [](TObjetNet &, TArguments) { return TValeurNet(qint32(Vivants)); });
}

} // namespace

QEL_ASSEMBLY_NET(Enregistrer)
