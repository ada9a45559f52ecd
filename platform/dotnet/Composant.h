#pragma once

#include "platform/dotnet/Signature.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <variant>
#include <vector>

// The component side of the object bridge: what an assembly (a shared library the bridge loads) sees.
// An assembly declares its types by name, each with its constructors, properties, fields and methods,
// and the bridge calls them by name for the program's proxies. Everything here is inline so that an
// assembly needs no library of the program: it only includes this header and exports the two entry
// points of QEL_ASSEMBLY_NET.
//
// A member that fails throws a std::exception; a failure caused by another one is thrown with
// std::throw_with_nested, and the program receives every message of the chain, one per line.

class TCTBaseObject;
class TPontNet;

// Version of the bridge; an assembly built for another one is refused when the bridge starts.
inline constexpr const char *VersionPontNet = "2.0.31";

// The kinds of values that cross, in the order of TValeurNet's alternatives.
enum TGenreNet { gnNull, gnString, gnBoolean, gnInt32, gnInt64, gnDouble, gnDecimal, gnObject };

class TObjetNet;
using TRefNet = std::shared_ptr<TObjetNet>;
// One value: null, text, Boolean, 32 and 64-bit integers, double, decimal (extended) or an object.
using TValeurNet = std::variant<std::monostate, QString, bool, qint32, qint64, double, long double, TRefNet>;

inline TGenreNet GenreNet(const TValeurNet &Valeur)
{
    if (const TRefNet *objet = std::get_if<TRefNet>(&Valeur); objet && !*objet)
        return gnNull;
    return static_cast<TGenreNet>(Valeur.index());
}

// The component type name of a kind, as signatures and messages name it.
inline QString NomGenreNet(TGenreNet Genre)
{
    switch (Genre) {
    case gnNull:
        return QStringLiteral("null");
    case gnString:
        return QStringLiteral("System.String");
    case gnBoolean:
        return QStringLiteral("System.Boolean");
    case gnInt32:
        return QStringLiteral("System.Int32");
    case gnInt64:
        return QStringLiteral("System.Int64");
    case gnDouble:
        return QStringLiteral("System.Double");
    case gnDecimal:
        return QStringLiteral("System.Decimal");
    case gnObject:
        return QStringLiteral("System.Object");
    }
    return {};
}

inline std::uint32_t NumeroSignature(const QStringList &Types)
{
    QELSignature::TCalcul calcul;
    for (const QString &type : Types) {
        const QByteArray octets = type.toUtf8();
        calcul.Ajouter(std::string_view(octets.constData(), size_t(octets.size())));
    }
    return calcul.Numero();
}

// Reads a value of the kind a member expects; anything else is the caller's fault and raises.
// A null text reads as the empty text; a null object as no object.
template<TGenreNet G>
inline auto AttendreNet(const TValeurNet &Valeur, const QString &Membre)
{
    if constexpr (G == gnString) {
        if (GenreNet(Valeur) == gnNull)
            return QString();
    } else if constexpr (G == gnObject) {
        if (GenreNet(Valeur) == gnNull)
            return TRefNet();
    }
    if (GenreNet(Valeur) != G)
        throw std::invalid_argument(QStringLiteral("%1 attend une valeur %2, pas %3")
                                        .arg(Membre, NomGenreNet(G), NomGenreNet(GenreNet(Valeur)))
                                        .toStdString());
    return std::get<static_cast<size_t>(G)>(Valeur);
}

struct TTypeNet;

// An object of a component. The bridge keeps it alive while a proxy links it or a value refers to it.
class TObjetNet : public std::enable_shared_from_this<TObjetNet>
{
public:
    explicit TObjetNet(const TTypeNet &Type)
        : FType(&Type)
    {}
    virtual ~TObjetNet() = default;
    TObjetNet(const TObjetNet &) = delete;
    TObjetNet &operator=(const TObjetNet &) = delete;

    const TTypeNet &Type() const { return *FType; }

    // The root object's members, reached by name as "Equals", "GetHashCode" and "ToString".
    virtual bool Equals(const TObjetNet *Autre) const { return Autre == this; }
    virtual qint32 GetHashCode() const
    {
        const auto adresse = reinterpret_cast<quintptr>(this);
        return static_cast<qint32>(adresse ^ (adresse >> 32));
    }
    virtual QString ToString() const;
    // The values of a record's slots (TEnregistrementNet), none for any other object: a property
    // that names its slot (TProprieteNet::Emplacement) is then read there without its reader.
    virtual std::span<const TValeurNet> Emplacements() const { return {}; }

private:
    friend class TPontNet;
    const TTypeNet *FType;
    // The live proxy linked to this object, if any: the bridge hands it out again instead of a second
    // one. Read and written by the bridge under its lock.
    std::weak_ptr<TCTBaseObject> FProxy;
};

using TLectureNet = std::function<TValeurNet(TObjetNet &)>;
using TEcritureNet = std::function<void(TObjetNet &, TValeurNet &&)>;
using TAppelNet = std::function<TValeurNet(TObjetNet &, std::span<TValeurNet>)>;
using TCreationNet = std::function<TRefNet(std::span<TValeurNet>)>;

struct TProprieteNet
{
    TLectureNet Lire;
    TEcritureNet Ecrire; // empty: read-only
    // The slot of a record whose value Lire gives back as it is (-1: none): a converter reading a
    // long list of records copies it from there, without a function call per value.
    int Emplacement = -1;
};

struct TMethodeNet
{
    QStringList Parametres; // component type names, in order
    std::uint32_t Signature = 0;
    TAppelNet Appel; // returns null for a method without result
};

struct TConstructeurNet
{
    QStringList Parametres;
    std::uint32_t Signature = 0;
    TCreationNet Creer;
};

// A type of a component, declared once by its full name.
struct TTypeNet
{
    QString Nom;
    QHash<std::uint32_t, TConstructeurNet> Constructeurs;
    QHash<QString, TProprieteNet> Proprietes;
    QHash<QString, TProprieteNet> Champs;
    QHash<QString, std::vector<TMethodeNet>> Methodes;

    TTypeNet &Constructeur(const QStringList &Parametres, TCreationNet Creer)
    {
        const std::uint32_t numero = NumeroSignature(Parametres);
        Constructeurs.insert(numero, TConstructeurNet{Parametres, numero, std::move(Creer)});
        return *this;
    }
    TTypeNet &Propriete(const QString &NomPropriete, TLectureNet Lire, TEcritureNet Ecrire = {},
                        int Emplacement = -1)
    {
        Proprietes.insert(NomPropriete, TProprieteNet{std::move(Lire), std::move(Ecrire), Emplacement});
        return *this;
    }
    TTypeNet &Champ(const QString &NomChamp, TLectureNet Lire, TEcritureNet Ecrire = {})
    {
        Champs.insert(NomChamp, TProprieteNet{std::move(Lire), std::move(Ecrire)});
        return *this;
    }
    TTypeNet &Methode(const QString &NomMethode, const QStringList &Parametres, TAppelNet Appel)
    {
        Methodes[NomMethode].push_back(
            TMethodeNet{Parametres, NumeroSignature(Parametres), std::move(Appel)});
        return *this;
    }
};

inline QString TObjetNet::ToString() const
{
    return FType->Nom;
}

// What the bridge offers an assembly while it registers: declare a type, find one (its own or one of
// an assembly loaded before).
class IRegistreNet
{
public:
    virtual ~IRegistreNet() = default;
    // Raises when the name is already declared.
    virtual TTypeNet &DeclarerType(const QString &Nom) = 0;
    virtual const TTypeNet *Type(const QString &Nom) const = 0;
};

// The two entry points of an assembly: its bridge version and its registration function.
#define QEL_ASSEMBLY_NET(FonctionEnregistrement)                                                             \
    extern "C" __attribute__((visibility("default"))) const char *qel_assembly_version()                     \
    {                                                                                                        \
        return VersionPontNet;                                                                               \
    }                                                                                                        \
    extern "C" __attribute__((visibility("default"))) void qel_assembly_enregistrer(IRegistreNet &Registre)  \
    {                                                                                                        \
        FonctionEnregistrement(Registre);                                                                    \
    }

// A record: a typed property bag, one slot per declared property. Setters check the kind; read-only
// properties are filled by the component itself (Definir), except the amount in force of a triple
// X / XCalc / XSaisi, which is worked out: the entered amount when there is one, else the computed one.
class TEnregistrementNet : public TObjetNet
{
public:
    struct TPropriete
    {
        const char16_t *Nom;
        TGenreNet Genre;
        bool LectureSeule;
    };

    TEnregistrementNet(const TTypeNet &Type, std::span<const TPropriete> Proprietes)
        : TObjetNet(Type)
        , FProprietes(Proprietes)
    {
        FValeurs.reserve(Proprietes.size());
        for (const TPropriete &propriete : Proprietes)
            FValeurs.push_back(ValeurParDefaut(propriete.Genre));
    }

    const TValeurNet &Valeur(int Index) const { return FValeurs[size_t(Index)]; }
    std::span<const TValeurNet> Emplacements() const override { return FValeurs; }
    // The declared properties, in order: a component that stores records reads its columns here.
    std::span<const TPropriete> Proprietes() const { return FProprietes; }
    void Definir(int Index, TValeurNet Valeur) { FValeurs[size_t(Index)] = std::move(Valeur); }
    // The slot itself, for a component that fills the records it makes value by value (a list's rows):
    // a value of the slot's own kind is then written in place.
    TValeurNet &Modifiable(int Index) { return FValeurs[size_t(Index)]; }
    // A slot back to its default, as in a record just made: a component reloading a list fills again
    // the records nobody else holds instead of freeing them and making new ones.
    void Reinitialiser(int Index)
    {
        TValeurNet &valeur = FValeurs[size_t(Index)];
        switch (FProprietes[size_t(Index)].Genre) {
        case gnBoolean:
            Remettre(valeur, false);
            break;
        case gnInt32:
            Remettre(valeur, qint32(0));
            break;
        case gnInt64:
            Remettre(valeur, qint64(0));
            break;
        case gnDouble:
            Remettre(valeur, 0.0);
            break;
        case gnDecimal:
            Remettre(valeur, static_cast<long double>(0));
            break;
        default:
            if (valeur.index() != 0)
                valeur.emplace<std::monostate>();
            break;
        }
    }

    // Declares a record type: a parameterless constructor and one property per entry, in order.
    // Proprietes must outlive the type (the generated tables are static).
    static void Declarer(TTypeNet &Type, std::span<const TPropriete> Proprietes);

    // The entered amount text read as a number: blanks and non-breaking spaces removed, "." or ","
    // as the decimal separator. Nothing entered, or a text that does not read, gives no value.
    static std::optional<double> MontantSaisi(const QString &Texte)
    {
        QString texte = Texte;
        texte.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
        if (texte.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double valeur = texte.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return valeur;
    }

private:
    // A slot holding a number of the default's kind is a plain store.
    template<class T>
    static void Remettre(TValeurNet &Valeur, T Defaut)
    {
        if (T *v = std::get_if<T>(&Valeur))
            *v = Defaut;
        else
            Valeur = Defaut;
    }
    static TValeurNet ValeurParDefaut(TGenreNet Genre)
    {
        switch (Genre) {
        case gnBoolean:
            return false;
        case gnInt32:
            return qint32(0);
        case gnInt64:
            return qint64(0);
        case gnDouble:
            return 0.0;
        case gnDecimal:
            return static_cast<long double>(0);
        default:
            return std::monostate();
        }
    }
    std::span<const TPropriete> FProprietes;
    std::vector<TValeurNet> FValeurs;
};

inline void TEnregistrementNet::Declarer(TTypeNet &Type, std::span<const TPropriete> Proprietes)
{
    Type.Constructeur({}, [&Type, Proprietes](std::span<TValeurNet>) -> TRefNet {
        return std::make_shared<TEnregistrementNet>(Type, Proprietes);
    });
    auto index = [Proprietes](const QString &Nom, TGenreNet Genre) {
        for (size_t i = 0; i < Proprietes.size(); ++i)
            if (Proprietes[i].Genre == Genre && QStringView(Proprietes[i].Nom) == Nom)
                return int(i);
        return -1;
    };
    for (size_t i = 0; i < Proprietes.size(); ++i) {
        const TPropriete &propriete = Proprietes[i];
        const QString nom = QString::fromUtf16(propriete.Nom);
        const int indice = int(i);
        const int calc = index(nom + QStringLiteral("Calc"), gnDouble);
        const int saisi = index(nom + QStringLiteral("Saisi"), gnString);
        if (propriete.LectureSeule && propriete.Genre == gnDouble && calc >= 0 && saisi >= 0) {
            Type.Propriete(nom, [calc, saisi](TObjetNet &Objet) -> TValeurNet {
                auto &enregistrement = static_cast<TEnregistrementNet &>(Objet);
                const TValeurNet &texte = enregistrement.Valeur(saisi);
                if (const QString *t = std::get_if<QString>(&texte))
                    if (const std::optional<double> montant = MontantSaisi(*t))
                        return *montant;
                return enregistrement.Valeur(calc);
            });
            continue;
        }
        TLectureNet lire = [indice](TObjetNet &Objet) -> TValeurNet {
            return static_cast<TEnregistrementNet &>(Objet).Valeur(indice);
        };
        TEcritureNet ecrire;
        if (!propriete.LectureSeule) {
            const TGenreNet genre = propriete.Genre;
            ecrire = [indice, genre, nom](TObjetNet &Objet, TValeurNet &&Valeur) {
                const TGenreNet recu = GenreNet(Valeur);
                const bool nulPermis = recu == gnNull && (genre == gnString || genre == gnObject);
                if (recu != genre && !nulPermis)
                    throw std::invalid_argument(QStringLiteral("La propriété %1 attend une valeur %2, pas %3")
                                                    .arg(nom, NomGenreNet(genre), NomGenreNet(recu))
                                                    .toStdString());
                static_cast<TEnregistrementNet &>(Objet).Definir(indice, std::move(Valeur));
            };
        }
        Type.Propriete(nom, std::move(lire), std::move(ecrire), indice);
    }
}
