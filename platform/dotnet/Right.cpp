/*
 * Lets proxies create, read, write and call component objects that live in shared libraries loaded
 * at run time. A library declares its types, members and constructors in a single registry; a call
 * finds the proxy's linked object, looks the member up by name in that object's type and returns
 * the value in a result stream that is read in order, with its kind checked at each read. The
 * registry starts at the first call that needs an object, declaring the system types before
 * loading the queued libraries. A proxy owns its object through a shared reference while the
 * object refers back weakly, and both halves change under one lock. What component code throws is
 * turned into the bridge's exception type on the way out.
 */
#include "platform/dotnet/Right.h"

#include "platform/dotnet/TypesSysteme.h"

#include <QDate>
#include <QFileInfo>
#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <shared_mutex>

using namespace Qt::StringLiterals;

namespace {

// Compared for exact equality in two places: with the version a generated unit passes to
// CheckVersion, and with the one a library reports when it is loaded.
const QString VersionPont = QString::fromLatin1(VersionPontNet);

// The component type name of a value's kind, as a member's parameter list names it.
bool GenreConvient(const TValeurNet &Valeur, const QString &TypeParametre)
{
    // Used to pick an overload when no signature number was given. A null fits strings, arrays,
    // System.Object, System.DateTime and type names outside "System.", but not System.Int32, for
    // instance.
    const TGenreNet genre = GenreNet(Valeur);
    if (genre == gnNull)
        return TypeParametre == u"System.String" || !TypeParametre.startsWith(u"System.") ||
               TypeParametre == u"System.Object" || TypeParametre.endsWith(u"[]") ||
               TypeParametre == u"System.DateTime";
    // An object reference is matched by the shape of the parameter's name, not by its real type:
    // any name outside "System." is accepted, as is "System.Int32[]" through its suffix, while
    // plain "System.Int32" is refused.
    if (genre == gnObject)
        return !TypeParametre.startsWith(u"System.") || TypeParametre == u"System.Object" ||
               TypeParametre == u"System.Type" || TypeParametre.endsWith(u"[]") ||
               TypeParametre == u"System.DateTime";
    // Other kinds need the very name of their kind, with no widening and no fallback to
    // System.Object.
    return NomGenreNet(genre) == TypeParametre;
}

// Walks from the outer exception to the innermost by calling itself, adding one line per level. An
// outer "A" that nests "B" gives the lines "A", "B".
void AjouterMessages(const std::exception &Erreur, QStringList &Lignes)
{
    const Exception *notre = dynamic_cast<const Exception *>(&Erreur);
    Lignes << (notre ? notre->Message() : QString::fromUtf8(Erreur.what()));
    try {
        // Does nothing when no exception is nested, which is what ends the recursion.
        std::rethrow_if_nested(Erreur);
    } catch (const std::exception &interne) {
        AjouterMessages(interne, Lignes);
    } catch (...) {
        // A nested exception not derived from std::exception has no message to read nor a further
        // level to follow, so the chain stops here.
        Lignes << u"Exception inconnue"_s;
    }
}

// Runs a component member; whatever it throws reaches the program as the bridge's exception whose
// message is the chain of messages, one per line.
template<typename F>
auto Executer(F &&Fonction) -> decltype(Fonction())
{
    try {
        return Fonction();
    } catch (const ECTRightException &) {
        // Already the bridge's own type: passed on untouched, since the next handler would flatten
        // it into a new one.
        throw;
    } catch (const std::exception &erreur) {
        QStringList lignes;
        AjouterMessages(erreur, lignes);
        throw ECTRightException(lignes.join(u'\n'));
    } catch (...) {
        throw ECTRightException(u"Exception inconnue"_s);
    }
}

// The root object and type objects the bridge itself provides (arrays and dates: TypesSysteme.h).
class TObjetTypeNet : public TObjetNet
{
public:
    // Decrit is kept by reference. This holds because declared types stay allocated once they are
    // in the registry.
    TObjetTypeNet(const TTypeNet &Type, const TTypeNet &Decrit)
        : TObjetNet(Type)
        , Decrit(Decrit)
    {}
    // GetType builds a new object at each call, so two of them are equal when they describe the
    // same type, not when they are the same object. Comparing addresses is enough because
    // DeclarerType refuses a second declaration under one name.
    bool Equals(const TObjetNet *Autre) const override
    {
        const auto *type = dynamic_cast<const TObjetTypeNet *>(Autre);
        return type && &type->Decrit == &Decrit;
    }
    QString ToString() const override { return Decrit.Nom; }
    const TTypeNet &Decrit;
};

} // namespace

// The bridge: the types declared by the assemblies, the list of assemblies and the start.
class TPontNet : public IRegistreNet
{
public:
    static TPontNet &Instance()
    {
        // A function-local static: built on first use, and the language guarantees a single
        // construction even when several threads arrive together.
        static TPontNet pont;
        return pont;
    }

    // Gives back an empty type for the caller to fill in. The reference stays valid as the table
    // grows, because the table stores pointers and the type itself does not move.
    TTypeNet &DeclarerType(const QString &Nom) override
    {
        std::unique_lock verrou(FVerrouTypes);
        if (FTypes.contains(Nom))
            throw ECTRightException(u"Le type %1 est déjà déclaré"_s.arg(Nom));
        auto type = std::make_unique<TTypeNet>();
        type->Nom = Nom;
        TTypeNet &resultat = *type;
        FTypes.insert(Nom, type.release());
        return resultat;
    }
    const TTypeNet *Type(const QString &Nom) const override
    {
        std::shared_lock verrou(FVerrouTypes);
        // An unknown name gives nullptr, the default value of a pointer in the hash; ObjectCreate
        // turns that into an error.
        return FTypes.value(Nom);
    }

    // Before the start the path is only queued, so a wrong one is reported by Demarrer; once
    // started, the library is loaded at once and the error reaches this caller.
    void AjouterAssembly(const QString &Chemin)
    {
        std::lock_guard verrou(FVerrou);
        if (FEtat.load() == Demarre)
            Charger(Chemin);
        else
            FAssemblies << Chemin;
    }

    // Starts the bridge once; later calls return at the first test without taking the lock. A
    // failure caught below is remembered: the libraries are not tried again, and later calls throw
    // the same message.
    void Demarrer()
    {
        // Pairs with the release store at the end: a thread that sees Demarre here also sees the
        // types declared before it.
        const int etat = FEtat.load(std::memory_order_acquire);
        if (etat == Demarre)
            return;
        std::lock_guard verrou(FVerrou);
        // The state is read again under the lock, since another thread may have finished or failed
        // the start while this one waited.
        if (FEtat.load() == Echoue)
            throw ECTRightException(FErreur);
        if (FEtat.load() == Demarre)
            return;
        try {
            // Must come before the libraries: it sets the root and type descriptions and declares
            // the system types in an otherwise unfilled registry.
            DeclarerTypesSysteme();
            for (const QString &chemin : std::as_const(FAssemblies))
                Charger(chemin);
        } catch (const std::exception &erreur) {
            QStringList lignes;
            AjouterMessages(erreur, lignes);
            // Written before the state changes to Echoue, so a caller that finds that state under
            // the lock has the message ready.
            FErreur = u"Le pont .NET n'a pas pu démarrer : "_s + lignes.join(u'\n');
            FEtat.store(Echoue);
            throw ECTRightException(FErreur);
        }
        FEtat.store(Demarre, std::memory_order_release);
    }

    // The reference carries no ownership: the object lives as long as something holds it, normally
    // the proxy's own link, so the proxy must stay linked while the result is in use.
    static TObjetNet &Objet(TCTBaseObject &Proxy)
    {
        if (!Proxy.FLien)
            throw ECTRightException(u"Le proxy n'est lié à aucun objet .NET"_s);
        return *Proxy.FLien;
    }

    // Joins both halves of the link. The object's half is weak, so the two do not keep each other
    // alive; it is usable only if the proxy is itself held by a shared_ptr, as weak_from_this
    // gives an empty pointer otherwise.
    void Lier(TCTBaseObject &Proxy, TRefNet Objet)
    {
        std::lock_guard verrou(FVerrouLiens);
        Objet->FProxy = Proxy.weak_from_this();
        Proxy.FLien = std::move(Objet);
        Proxy.mCtorDone = true;
    }

    // Can be called on a proxy with no link: the moved reference is then null and the object's
    // half is skipped. The object survives if other references to it remain.
    void Delier(TCTBaseObject &Proxy)
    {
        TRefNet lien;
        {
            std::lock_guard verrou(FVerrouLiens);
            lien = std::move(Proxy.FLien);
            Proxy.FLien.reset();
            Proxy.mCtorDone = false;
            if (lien) {
                // The back pointer is cleared when it has expired, as it has when the call comes
                // from the proxy's destructor, or when it names this proxy. If it names another
                // living proxy, that link is left alone.
                const std::shared_ptr<TCTBaseObject> vivant = lien->FProxy.lock();
                if (!vivant || vivant.get() == &Proxy)
                    lien->FProxy.reset();
            }
        }
        // The object may go here, running component code: outside the lock.
        lien.reset();
    }

    // Finds the proxy already attached to an object or makes one with Fabrique, so that reading
    // the same object twice gives the same proxy while the first is alive. Throws if the living
    // proxy found first is of another class than the caller expects.
    std::shared_ptr<TCTBaseObject> ProxyDe(const TRefNet &Objet, std::shared_ptr<TCTBaseObject> (*Fabrique)(),
                                           bool (*EstDeLaClasse)(const TCTBaseObject &))
    {
        {
            std::lock_guard verrou(FVerrouLiens);
            if (std::shared_ptr<TCTBaseObject> existant = Objet->FProxy.lock()) {
                if (!EstDeLaClasse(*existant))
                    throw ECTRightException(
                        u"L'objet %1 est déjà lié à un proxy d'une autre classe"_s.arg(Objet->Type().Nom));
                return existant;
            }
        }
        // The factory runs with the lock released, which is why the back pointer is looked at a
        // second time below.
        std::shared_ptr<TCTBaseObject> proxy = Fabrique();
        std::lock_guard verrou(FVerrouLiens);
        // Another thread may have linked it meanwhile: one proxy per object.
        if (std::shared_ptr<TCTBaseObject> existant = Objet->FProxy.lock();
            existant && EstDeLaClasse(*existant))
            return existant;
        Objet->FProxy = proxy;
        proxy->FLien = Objet;
        proxy->mCtorDone = true;
        return proxy;
    }

    // Tells two cases apart: no proxy at all is a legitimate null reference, while a proxy without
    // an object is an error.
    static TValeurNet ValeurDe(const TCTBaseObject *Proxy)
    {
        if (!Proxy)
            return TRefNet();
        if (!Proxy->FLien)
            throw ECTRightException(u"Le proxy passé n'est lié à aucun objet .NET"_s);
        return Proxy->FLien;
    }

    static TValeursFlux &Valeurs(TCTStreamWriter &Flux) { return Flux.FValeurs; }
    static TValeursFlux &Valeurs(TCTStreamReader &Flux) { return Flux.FValeurs; }
    // Makes the reader go through values it does not own. Both the array of pointers and the
    // values behind them must outlive the reading.
    static void Preter(TCTStreamReader &Flux, std::span<const TValeurNet *const> Valeurs)
    {
        Flux.FPretees = Valeurs;
    }

    const TTypeNet &TypeObjetRacine() const { return *FTypeObjet; }
    const TTypeNet &TypeType() const { return *FTypeType; }

private:
    // The state leaves NonDemarre once, for Demarre or Echoue, and does not come back.
    enum { NonDemarre, Demarre, Echoue };

    TPontNet() = default;

    void DeclarerTypesSysteme()
    {
        if (FTypeObjet)
            return;
        TTypeNet &objet = DeclarerType(u"System.Object"_s);
        // The lambda keeps a reference to the type it belongs to, which is valid for as long as
        // the registry's entry is.
        objet.Constructeur(
            {}, [&objet](std::span<TValeurNet>) -> TRefNet { return std::make_shared<TObjetNet>(objet); });
        FTypeObjet = &objet;
        FTypeType = &DeclarerType(u"System.Type"_s);
        TypesSysteme::Declarer(*this);
    }

    // Both callers hold FVerrou, which protects FChargees here. The checks run from cheapest to
    // most telling: the file exists, it loads, it exports the two entry points, its version
    // matches; its types are registered only after that.
    void Charger(const QString &Demande)
    {
        const QString chemin = TMiddle::CheminLocal(Demande);
        const QFileInfo fichier(chemin);
        if (!fichier.isFile())
            throw ECTRightException(u"Assembly introuvable : %1"_s.arg(chemin));
        // Duplicates are detected on the canonical path, so a relative path and a symbolic link to
        // the same file count as one library and its types are not declared twice.
        const QString canonique = fichier.canonicalFilePath();
        if (FChargees.contains(canonique))
            return;
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a later call;
        // RTLD_LOCAL keeps a library's symbols from serving to resolve those of the next ones, as
        // they export the same entry point names.
        void *bibliotheque = dlopen(QFile::encodeName(canonique).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!bibliotheque)
            throw ECTRightException(u"L'assembly %1 ne peut pas être chargée : %2"_s.arg(
                chemin, QString::fromLocal8Bit(dlerror())));
        using TVersion = const char *(*)();
        using TEnregistrer = void (*)(IRegistreNet &);
        auto version = reinterpret_cast<TVersion>(dlsym(bibliotheque, "qel_assembly_version"));
        auto enregistrer = reinterpret_cast<TEnregistrer>(dlsym(bibliotheque, "qel_assembly_enregistrer"));
        if (!version || !enregistrer)
            throw ECTRightException(u"%1 n'est pas une assembly du pont .NET"_s.arg(chemin));
        const QString versionAssembly = QString::fromLatin1(version());
        if (versionAssembly != VersionPont)
            throw ECTRightException(
                u"L'assembly %1 est de la version %2 du pont, la version %3 est attendue"_s.arg(
                    chemin, versionAssembly, VersionPont));
        // A library stays loaded for the life of the process: its objects' code lives in it.
        FChargees << canonique;
        Executer([&] { enregistrer(*this); });
    }

    // Serialises the start and the loading of libraries; FErreur, FAssemblies and FChargees are
    // used under it.
    std::mutex FVerrou;
    std::atomic<int> FEtat{NonDemarre};
    QString FErreur;
    QStringList FAssemblies;
    QStringList FChargees;
    // Separate from FVerrou because types are declared while the start already holds that one, and
    // a std::mutex cannot be locked twice by the same thread. Lookups share it; a declaration
    // takes it alone.
    mutable std::shared_mutex FVerrouTypes;
    // Entries are not removed or freed, and that is what allows plain references and pointers to
    // types to be kept elsewhere.
    QHash<QString, TTypeNet *> FTypes;
    // Held while the two halves of a proxy and object link are changed together.
    std::mutex FVerrouLiens;
    const TTypeNet *FTypeObjet = nullptr;
    const TTypeNet *FTypeType = nullptr;
};

// ---------------------------------------------------------------------------------------------------

TCTBaseObject::~TCTBaseObject()
{
    Release();
}

void TCTBaseObject::CTFireEvent(qint32, TCTStreamReader &) {}

// Repeating it is harmless: Delier lowers mCtorDone, so the destructor does nothing more after an
// explicit release.
void TCTBaseObject::Release()
{
    if (mCtorDone)
        TPontNet::Instance().Delier(*this);
}

void TCTStreamWriter::WriteObject(const TCTBaseObject *Valeur)
{
    FValeurs.append(TPontNet::ValeurDe(Valeur));
}

// Returns the value at the current position and moves past it, from the lent values if there are
// some, from the reader's own otherwise. With two values and a position of 1, it returns the
// second and leaves 2; the next call throws. The position advances before the kind is checked, so
// a mismatched value is consumed too.
const TValeurNet &TCTStreamReader::Suivante(TGenreNet Attendu)
{
    const bool pretees = !FPretees.empty();
    if (FPosition >= (pretees ? qsizetype(FPretees.size()) : FValeurs.size()))
        throw ECTRightException(
            u"Le résultat ne contient plus de valeur (%1 attendue)"_s.arg(NomGenreNet(Attendu)));
    const TValeurNet &valeur = pretees ? *FPretees[size_t(FPosition++)] : FValeurs[FPosition++];
    const TGenreNet genre = GenreNet(valeur);
    // Null is accepted for strings and objects, which can express it; reading a null as a number
    // or a boolean throws.
    const bool nulPermis = genre == gnNull && (Attendu == gnString || Attendu == gnObject);
    if (genre != Attendu && !nulPermis)
        throw ECTRightException(u"Le résultat est de type %1, le type %2 est attendu"_s.arg(
            NomGenreNet(genre), NomGenreNet(Attendu)));
    return valeur;
}

QString TCTStreamReader::ReadString()
{
    const TValeurNet &valeur = Suivante(gnString);
    const QString *texte = std::get_if<QString>(&valeur);
    // A null string is read as an empty one, not as a null QString.
    return texte ? *texte : QString(u""_s);
}

// Moves the string out instead of sharing it, so the same value must not be read again afterwards.
QString TCTStreamReader::TakeString()
{
    // Lent values are const and belong to someone else, so they are copied rather than emptied.
    if (!FPretees.empty())
        return ReadString();
    Suivante(gnString);
    // Suivante has already advanced, so the value it checked is one position back; it is fetched
    // again here because Suivante returns it as const.
    QString *texte = std::get_if<QString>(&FValeurs[FPosition - 1]);
    return texte ? std::move(*texte) : QString(u""_s);
}

bool TCTStreamReader::ReadBoolean()
{
    return std::get<bool>(Suivante(gnBoolean));
}

qint32 TCTStreamReader::ReadInt32()
{
    return std::get<qint32>(Suivante(gnInt32));
}

// Kinds must match exactly: a value stored as qint32 is refused here, not widened.
qint64 TCTStreamReader::ReadInt64()
{
    return std::get<qint64>(Suivante(gnInt64));
}

double TCTStreamReader::ReadDouble()
{
    return std::get<double>(Suivante(gnDouble));
}

long double TCTStreamReader::ReadDecimal()
{
    return std::get<long double>(Suivante(gnDecimal));
}

std::shared_ptr<TCTBaseObject> TCTStreamReader::LireObjet(std::shared_ptr<TCTBaseObject> (*Fabrique)(),
                                                          bool (*EstDeLaClasse)(const TCTBaseObject &))
{
    const TValeurNet &valeur = Suivante(gnObject);
    const TRefNet *objet = std::get_if<TRefNet>(&valeur);
    // Covers both forms of null, a value holding no reference and a reference to nothing; neither
    // creates a proxy.
    if (!objet || !*objet)
        return nullptr;
    return TPontNet::Instance().ProxyDe(*objet, Fabrique, EstDeLaClasse);
}

// ---------------------------------------------------------------------------------------------------

namespace {

// Common entry of the member calls: starts the bridge if needed, refuses class members (a
// non-empty aClassName) and gives the object behind the proxy, throwing if there is none.
TObjetNet &Preparer(TCTBaseObject &aObj, const QString &aClassName)
{
    TPontNet::Instance().Demarrer();
    if (!aClassName.isEmpty())
        throw ECTRightException(u"Les membres de classe (%1) ne sont pas pris en charge"_s.arg(aClassName));
    return TPontNet::Objet(aObj);
}

// Wraps a single value in the call result, where the caller reads it back through the stream.
std::unique_ptr<TCallRight> Resultat(TValeurNet Valeur)
{
    auto appel = std::make_unique<TCallRight>();
    TPontNet::Valeurs(appel->Results).append(std::move(Valeur));
    return appel;
}

// Works for properties and fields alike, depending on the table given; Genre only words the error.
// The reference points into that table, so it relies on the type's members staying as declared.
const TProprieteNet &Membre(const QHash<QString, TProprieteNet> &Membres, const TObjetNet &Objet,
                            const QString &Nom, const QString &Genre)
{
    const auto trouve = Membres.constFind(Nom);
    if (trouve == Membres.constEnd())
        throw ECTRightException(u"Le type %1 n'a pas de %2 %3"_s.arg(Objet.Type().Nom, Genre, Nom));
    return *trouve;
}

TValeurNet Lire(const TProprieteNet &Propriete, TObjetNet &Objet)
{
    return Executer([&] { return Propriete.Lire(Objet); });
}

void Ecrire(const TProprieteNet &Propriete, TObjetNet &Objet, const QString &Nom, TValeurNet &&Valeur)
{
    // An empty writer is how a member is marked read-only.
    if (!Propriete.Ecrire)
        throw ECTRightException(u"%1 de %2 est en lecture seule"_s.arg(Nom, Objet.Type().Nom));
    Executer([&] { Propriete.Ecrire(Objet, std::move(Valeur)); });
}

// The root object's members, for every type that does not declare its own.
std::unique_ptr<TCallRight> AppelRacine(TObjetNet &Objet, const QString &Nom, std::span<TValeurNet> Arguments)
{
    // A call that matches no root member by name and argument count gives nullptr, and MethodCall
    // then reports the unknown method.
    if (Nom == u"Equals" && Arguments.size() == 1) {
        const TRefNet autre = AttendreNet<gnObject>(Arguments[0], Nom);
        return Resultat(Executer([&] { return Objet.Equals(autre.get()); }));
    }
    if (Arguments.empty()) {
        if (Nom == u"GetHashCode")
            return Resultat(Executer([&] { return Objet.GetHashCode(); }));
        if (Nom == u"ToString")
            return Resultat(Executer([&] { return Objet.ToString(); }));
        if (Nom == u"GetType") {
            const TPontNet &pont = TPontNet::Instance();
            return Resultat(TRefNet(std::make_shared<TObjetTypeNet>(pont.TypeType(), Objet.Type())));
        }
    }
    return nullptr;
}

// The signature number decides first, together with the argument count. nullptr means nothing
// matched or the choice was ambiguous.
const TMethodeNet *Surcharge(const std::vector<TMethodeNet> &Surcharges, quint32 Numero,
                             std::span<TValeurNet> Arguments)
{
    for (const TMethodeNet &methode : Surcharges)
        if (methode.Signature == Numero && qsizetype(Arguments.size()) == methode.Parametres.size())
            return &methode;
    if (Numero != 0 || Arguments.empty())
        return nullptr;
    // A number of 0 given with arguments: the one overload whose parameters fit them.
    const TMethodeNet *trouvee = nullptr;
    for (const TMethodeNet &methode : Surcharges) {
        if (methode.Parametres.size() != qsizetype(Arguments.size()))
            continue;
        bool convient = true;
        for (size_t i = 0; i < Arguments.size() && convient; ++i)
            convient = GenreConvient(Arguments[i], methode.Parametres[qsizetype(i)]);
        if (convient) {
            // A second fit makes the call ambiguous, and no overload is chosen. A null argument
            // given to overloads taking System.Int32 and System.String selects the second; with
            // System.String and System.Object both fit, so the result is nullptr.
            if (trouvee)
                return nullptr;
            trouvee = &methode;
        }
    }
    return trouvee;
}

} // namespace

void TRight::CheckVersion(const QString &aUnitName, const QString &aUnitVer)
{
    if (aUnitVer != VersionPont)
        throw ECTRightException(
            u"L'unité %1 a été générée pour la version %2 du pont .NET, la version %3 est attendue"_s.arg(
                aUnitName, aUnitVer, VersionPont));
}

// The proxy is linked last, so when a check or the constructor throws it is left unlinked.
void TRight::ObjectCreate(TCTBaseObject &aObj, const QString &aTypeName, quint32 aCtorID,
                          std::unique_ptr<TCTStreamWriter> aParams)
{
    TPontNet &pont = TPontNet::Instance();
    pont.Demarrer();
    if (aObj.CtorDone())
        throw ECTRightException(u"Le proxy est déjà lié à un objet .NET"_s);
    const TTypeNet *type = pont.Type(aTypeName);
    if (!type)
        throw ECTRightException(u"Type .NET inconnu : %1"_s.arg(aTypeName));
    const auto constructeur = type->Constructeurs.constFind(aCtorID);
    if (constructeur == type->Constructeurs.constEnd())
        throw ECTRightException(
            u"Le type %1 n'a pas de constructeur de signature %2"_s.arg(aTypeName).arg(aCtorID));
    // A view over the stream's own values, with no copy: a constructor may move from them, and
    // aParams must live until the call is over. No stream means no arguments.
    std::span<TValeurNet> arguments;
    if (aParams)
        arguments = std::span<TValeurNet>(TPontNet::Valeurs(*aParams).data(), size_t(aParams->Count()));
    if (qsizetype(arguments.size()) != constructeur->Parametres.size())
        throw ECTRightException(u"Le constructeur de %1 attend %2 arguments, %3 reçus"_s.arg(aTypeName)
                                    .arg(constructeur->Parametres.size())
                                    .arg(arguments.size()));
    TRefNet objet = Executer([&] { return constructeur->Creer(arguments); });
    if (!objet)
        throw ECTRightException(u"Le constructeur de %1 n'a pas créé d'objet"_s.arg(aTypeName));
    pont.Lier(aObj, std::move(objet));
}

std::unique_ptr<TCallRight> TRight::GetPropValue(TCTBaseObject &aObj, const QString &aClassName,
                                                 const QString &aPropName,
                                                 std::unique_ptr<TCTStreamWriter> aParams)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    if (aParams && aParams->Count() > 0)
        throw ECTRightException(u"Aucune propriété n'est indexée (%1)"_s.arg(aPropName));
    return Resultat(Lire(Membre(objet.Type().Proprietes, objet, aPropName, u"propriété"_s), objet));
}

// The members found for a list of names on one type, in the order of the names. Type records which
// type they were looked up on and serves as the cache key.
struct TRight::TLectureProprietes::TResolution
{
    const TTypeNet *Type;
    std::vector<const TProprieteNet *> Membres;
};

TRight::TLectureProprietes::TLectureProprietes(QStringList aPropNames)
    : FNoms(std::move(aPropNames))
{}

TRight::TLectureProprietes::~TLectureProprietes() = default;

std::shared_ptr<const TRight::TLectureProprietes::TResolution>
TRight::TLectureProprietes::Resoudre(const TObjetNet &aObj) const
{
    // A type's members are declared once, at its registration, and never change after: what was found
    // on it stays right for every object of that type.
    std::shared_ptr<const TResolution> resolution = FResolution.load();
    // One resolution is kept, for the last type seen: a list of objects of one type looks its
    // names up once, while alternating between two types looks them up again at each change.
    if (!resolution || resolution->Type != &aObj.Type()) {
        auto nouvelle = std::make_shared<TResolution>();
        nouvelle->Type = &aObj.Type();
        nouvelle->Membres.reserve(size_t(FNoms.size()));
        for (const QString &nom : FNoms)
            nouvelle->Membres.push_back(&Membre(aObj.Type().Proprietes, aObj, nom, u"propriété"_s));
        resolution = std::move(nouvelle);
        // Published only when complete. Two threads may each build one and the last stored stays;
        // each goes on with the one it holds through its shared_ptr.
        FResolution.store(resolution);
    }
    return resolution;
}

namespace {

// The slot a property reads as it is, or nullptr when its reader works its value out.
const TValeurNet *Emplacement(const TProprieteNet &Membre, std::span<const TValeurNet> Emplacements)
{
    // A negative index marks a property without a slot. An index beyond the slots the object
    // exposes also falls back to the reader, which covers an object exposing none.
    if (Membre.Emplacement >= 0 && size_t(Membre.Emplacement) < Emplacements.size())
        return &Emplacements[size_t(Membre.Emplacement)];
    return nullptr;
}

} // namespace

// Reads several properties in one call. The values follow the order of the names in aProps, and
// the caller must read them in that order with the matching kinds.
std::unique_ptr<TCallRight> TRight::GetPropValues(TCTBaseObject &aObj, const QString &aClassName,
                                                  const TLectureProprietes &aProps)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    const auto resolution = aProps.Resoudre(objet);
    auto appel = std::make_unique<TCallRight>();
    TValeursFlux &valeurs = TPontNet::Valeurs(appel->Results);
    valeurs.reserve(qsizetype(resolution->Membres.size()));
    // A record's plain properties are copied from its slots: their readers would give the same value,
    // through a function call each.
    const std::span<const TValeurNet> emplacements = objet.Emplacements();
    for (const TProprieteNet *membre : resolution->Membres) {
        if (const TValeurNet *valeur = Emplacement(*membre, emplacements))
            valeurs.append(*valeur);
        else
            valeurs.append(Lire(*membre, objet));
    }
    return appel;
}

// Same reading as GetPropValues, but handed to aRead without copying the slots. The values are
// valid during aRead only, so neither the reader nor a reference into it may be kept afterwards.
void TRight::ReadPropValues(TCTBaseObject &aObj, const QString &aClassName, const TLectureProprietes &aProps,
                            void (*aRead)(void *aContext, TCTStreamReader &aValues), void *aContext)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    const auto resolution = aProps.Resoudre(objet);
    const std::span<const TValeurNet> emplacements = objet.Emplacements();
    // The values worked out by their readers are kept here, sized first: the reader points at them.
    qsizetype calculees = 0;
    // Counts the properties without a slot. With 10 properties of which 8 have one, calculees is 2
    // and room for 2 values is reserved; were the array to grow while being filled, the pointers
    // already taken into it would dangle.
    for (const TProprieteNet *membre : resolution->Membres)
        calculees += Emplacement(*membre, emplacements) ? 0 : 1;
    QVarLengthArray<TValeurNet, 8> lues;
    lues.reserve(calculees);
    QVarLengthArray<const TValeurNet *, 128> pretees;
    pretees.reserve(qsizetype(resolution->Membres.size()));
    for (const TProprieteNet *membre : resolution->Membres) {
        if (const TValeurNet *valeur = Emplacement(*membre, emplacements)) {
            // A long list's records have left the cache by the time they are read: each slot is asked
            // for now, all of them on the way together, rather than one by one as the reader comes.
            __builtin_prefetch(valeur);
            pretees.append(valeur);
        } else {
            lues.append(Lire(*membre, objet));
            // Points at the element just added, so computed values and slots stay interleaved in
            // the order of the names.
            pretees.append(&lues.back());
        }
    }
    TCTStreamReader lecteur;
    TPontNet::Preter(lecteur, std::span<const TValeurNet *const>(pretees.data(), size_t(pretees.size())));
    aRead(aContext, lecteur);
}

void TRight::SetPropValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                          std::unique_ptr<TBox> aValue, std::unique_ptr<TCTStreamWriter> aParams)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    if (aParams && aParams->Count() > 0)
        throw ECTRightException(u"Aucune propriété n'est indexée (%1)"_s.arg(aPropName));
    if (!aValue)
        throw ECTRightException(u"Aucune valeur pour la propriété %1"_s.arg(aPropName));
    // The value is moved out of the box, which this call owns and destroys on return.
    Ecrire(Membre(objet.Type().Proprietes, objet, aPropName, u"propriété"_s), objet, aPropName,
           std::move(aValue->Valeur()));
}

void TRight::SetPropValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                          const TCTBaseObject *aValue, std::unique_ptr<TCTStreamWriter> aParams)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    if (aParams && aParams->Count() > 0)
        throw ECTRightException(u"Aucune propriété n'est indexée (%1)"_s.arg(aPropName));
    // A null aValue writes a null reference; a proxy that is not linked to an object makes
    // ValeurDe throw before the writer runs.
    Ecrire(Membre(objet.Type().Proprietes, objet, aPropName, u"propriété"_s), objet, aPropName,
           TPontNet::ValeurDe(aValue));
}

std::unique_ptr<TCallRight> TRight::GetFieldValue(TCTBaseObject &aObj, const QString &aClassName,
                                                  const QString &aPropName)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    // Fields have their own table, so a property's name is not found here unless a field has it
    // too.
    return Resultat(Lire(Membre(objet.Type().Champs, objet, aPropName, u"champ"_s), objet));
}

void TRight::SetFieldValue(TCTBaseObject &aObj, const QString &aClassName, const QString &aPropName,
                           std::unique_ptr<TBox> aValue)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    if (!aValue)
        throw ECTRightException(u"Aucune valeur pour le champ %1"_s.arg(aPropName));
    Ecrire(Membre(objet.Type().Champs, objet, aPropName, u"champ"_s), objet, aPropName,
           std::move(aValue->Valeur()));
}

std::unique_ptr<TCallRight> TRight::MethodCall(TCTBaseObject &aObj, const QString &aClassName,
                                               const QString &aMethodName, quint32 aMethodID,
                                               std::unique_ptr<TCTStreamWriter> aParams)
{
    TObjetNet &objet = Preparer(aObj, aClassName);
    std::span<TValeurNet> arguments;
    if (aParams)
        arguments = std::span<TValeurNet>(TPontNet::Valeurs(*aParams).data(), size_t(aParams->Count()));
    const auto surcharges = objet.Type().Methodes.constFind(aMethodName);
    // A type that declares the name hides the root method entirely: if none of its overloads fits,
    // the call fails instead of trying the root's Equals or ToString.
    if (surcharges != objet.Type().Methodes.constEnd()) {
        if (const TMethodeNet *methode = Surcharge(*surcharges, aMethodID, arguments))
            return Resultat(Executer([&] { return methode->Appel(objet, arguments); }));
    } else if (std::unique_ptr<TCallRight> racine = AppelRacine(objet, aMethodName, arguments)) {
        return racine;
    }
    throw ECTRightException(u"Le type %1 n'a pas de méthode %2 de signature %3 à %4 arguments"_s
                                .arg(objet.Type().Nom, aMethodName)
                                .arg(aMethodID)
                                .arg(arguments.size()));
}

// Cuts the link without necessarily destroying the object, which goes with its last reference.
void TRight::ObjectDestroy(TCTBaseObject &aObject)
{
    TPontNet::Instance().Delier(aObject);
}

void TMiddle::AddAssembly(const QString &aAsmPathName)
{
    TPontNet::Instance().AjouterAssembly(aAsmPathName);
}

// Turns a Windows library path into the name of its Linux counterpart: "bin\Compta.dll" becomes
// "bin/libCompta.so". Other extensions keep their name, with only the separators changed.
QString TMiddle::CheminLocal(const QString &aAsmPathName)
{
    QString chemin = aAsmPathName;
    chemin.replace(u'\\', u'/');
    // Without a separator this is -1, and the arithmetic still holds: mid(0) takes the whole name
    // and left(0) adds no folder, so "Compta.dll" gives "libCompta.so".
    const qsizetype barre = chemin.lastIndexOf(u'/');
    const QString nom = chemin.mid(barre + 1);
    if (!nom.endsWith(u".dll", Qt::CaseInsensitive))
        return chemin;
    return chemin.left(barre + 1) + u"lib"_s + nom.chopped(4) + u".so"_s;
}
