// The accounting link's side of the component's assembly: the service, its results (entry sets,
// entries, lines) and the transfer record.
#include "suite/client/AssemblyCompta.h"

#include "platform/dotnet/Composant.h"
#include "suite/client/ArgumentsNet.h"
#include "suite/client/LienCompta.h"

using namespace Qt::StringLiterals;

namespace {

// Exposes the accounting link to .NET callers by declaring types on the bridge's registry and
// attaching lambdas as their constructors, properties and methods. A service object owns a
// connection, the link over it and the results of the last operation. Calculating, transferring or
// cancelling replaces those results and returns their count; the program then walks down by
// position from result to entry to line. Each step down wraps a copy in a new object, using the
// declared types kept in the shared Types, so the result types must be declared before any reading
// method is called.
const QString TexteNet = u"System.String"_s;
const QString EntierNet = u"System.Int32"_s;
const QString Espace = u"QELVeyClientCOM.QELPaie.LienCompta."_s;

// Filled by DeclarerResultats and read only when a reading method runs. Plain pointers are kept,
// so the registry has to leave a declared type at its address.
struct TTypesCompta
{
    const TTypeNet *Retour = nullptr;
    const TTypeNet *Ecriture = nullptr;
    const TTypeNet *Ligne = nullptr;
};
TTypesCompta Types;

class TObjetLien : public TObjetNet
{
public:
    explicit TObjetLien(const TTypeNet &Type)
        : TObjetNet(Type)
        , Lien(Connexion)
    {}
    // Disconnects while both members are still alive: the body runs before Lien and then Connexion
    // are destroyed.
    ~TObjetLien() override { Lien.Deconnecter(); }
    // Must stay declared before Lien: members are initialised in declaration order and Lien is
    // built from this connection.
    TConnexionClient Connexion;
    TLienCompta Lien;
    // Replaced as a whole by each operation that produces results, whichever it is, and read by
    // position through LireEcrituresTraitees.
    QList<TRetourEcritures> Retours;
};

// Carries its own copy of a result, so an object already handed to the program stays readable
// after the service's list is replaced or the service object is gone.
template<typename T>
class TObjetValeur : public TObjetNet
{
public:
    TObjetValeur(const TTypeNet &Type, T Valeur)
        : TObjetNet(Type)
        , Valeur(std::move(Valeur))
    {}
    T Valeur;
};

class TObjetVirement : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    TDonneeVirement Donnee;
};

// The cast is unchecked: use it only in members declared on the service type, whose constructor
// builds a TObjetLien.
TObjetLien &Lien(TObjetNet &Objet)
{
    return static_cast<TObjetLien &>(Objet);
}

// The index is not checked against the span, so it must be below the number of parameters in the
// signature the method was declared with.
QString Texte(std::span<TValeurNet> A, size_t Index)
{
    return AttendreNet<gnString>(A[Index], u"argument"_s);
}

qint32 Entier(std::span<TValeurNet> A, size_t Index)
{
    return AttendreNet<gnInt32>(A[Index], u"argument"_s);
}

// T must be the very type the object was built with, as the cast is unchecked. This holds because
// each result type has a single place that creates its objects, with the matching TObjetValeur.
template<typename T>
const T &Valeur(TObjetNet &Objet)
{
    return static_cast<TObjetValeur<T> &>(Objet).Valeur;
}

// A position of a list the program reads by count and position.
template<typename T>
const T &Element(const QList<T> &Liste, qint32 Position, const QString &Quoi)
{
    // With 3 elements, positions 0 to 2 pass while -1 and 3 throw; an empty list refuses every
    // position. The reference returned points into the list, so callers copy the element at once.
    if (Position < 0 || Position >= Liste.size())
        throw std::out_of_range(u"%1 : position %2 hors des %3 éléments"_s.arg(Quoi)
                                    .arg(Position)
                                    .arg(Liste.size())
                                    .toStdString());
    return Liste.at(Position);
}

QList<int> Etablissements(std::span<TValeurNet> A, size_t Index)
{
    return ArgumentsNet::Tableau<gnInt32>(A, Index, u"aEtablissementsIds"_s);
}

void DeclarerResultats(IRegistreNet &Registre)
{
    // No constructor is declared for the line, entry and result types: the program gets such
    // objects only from the reading methods.
    TTypeNet &ligne = Registre.DeclarerType(Espace + u"QELPaieLigneEcritureCT"_s);
    ligne.Propriete(u"CompteCode"_s,
                    [](TObjetNet &O) -> TValeurNet { return Valeur<TLigneEcriture>(O).CompteCode; });
    ligne.Propriete(u"CompteLibelle"_s,
                    [](TObjetNet &O) -> TValeurNet { return Valeur<TLigneEcriture>(O).CompteLibelle; });
    ligne.Propriete(u"Libelle"_s,
                    [](TObjetNet &O) -> TValeurNet { return Valeur<TLigneEcriture>(O).Libelle; });
    // The cast selects the 32-bit alternative of TValeurNet, which matches System.Int32 on the
    // program's side.
    ligne.Propriete(u"Jour"_s,
                    [](TObjetNet &O) -> TValeurNet { return qint32(Valeur<TLigneEcriture>(O).Jour); });
    ligne.Propriete(u"Debit"_s, [](TObjetNet &O) -> TValeurNet { return Valeur<TLigneEcriture>(O).Debit; });
    ligne.Propriete(u"Credit"_s, [](TObjetNet &O) -> TValeurNet { return Valeur<TLigneEcriture>(O).Credit; });
    Types.Ligne = &ligne;

    TTypeNet &ecriture = Registre.DeclarerType(Espace + u"QELPaieEcritureCT"_s);
    ecriture.Propriete(u"EtablissementMatricule"_s, [](TObjetNet &O) -> TValeurNet {
        return Valeur<TEcriture>(O).EtablissementMatricule;
    });
    ecriture.Propriete(u"Journal"_s, [](TObjetNet &O) -> TValeurNet { return Valeur<TEcriture>(O).Journal; });
    ecriture.Propriete(u"Libelle"_s, [](TObjetNet &O) -> TValeurNet { return Valeur<TEcriture>(O).Libelle; });
    ecriture.Propriete(u"Annee"_s,
                       [](TObjetNet &O) -> TValeurNet { return qint32(Valeur<TEcriture>(O).Annee); });
    ecriture.Propriete(u"Mois"_s,
                       [](TObjetNet &O) -> TValeurNet { return qint32(Valeur<TEcriture>(O).Mois); });
    ecriture.Propriete(u"EtablissementId"_s, [](TObjetNet &O) -> TValeurNet {
        return qint32(Valeur<TEcriture>(O).EtablissementId);
    });
    // Bounds LireLigne: a count of 4 means positions 0 to 3.
    ecriture.Propriete(u"NombreDeLignes"_s,
                       [](TObjetNet &O) -> TValeurNet { return qint32(Valeur<TEcriture>(O).Lignes.size()); });
    ecriture.Methode(u"LireLigne"_s, {EntierNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        // Each call builds a new object, so reading the same position twice gives two distinct
        // ones. Types.Ligne is read at call time, not captured.
        return TRefNet(std::make_shared<TObjetValeur<TLigneEcriture>>(
            *Types.Ligne, Element(Valeur<TEcriture>(O).Lignes, Entier(A, 0), u"LireLigne"_s)));
    });
    Types.Ecriture = &ecriture;

    TTypeNet &retour = Registre.DeclarerType(Espace + u"RetourCreationEcritureCT"_s);
    retour.Propriete(u"EtablissementId"_s, [](TObjetNet &O) -> TValeurNet {
        return qint32(Valeur<TRetourEcritures>(O).EtablissementId);
    });
    retour.Propriete(u"NombreDecrituresCree"_s, [](TObjetNet &O) -> TValeurNet {
        return qint32(Valeur<TRetourEcritures>(O).Ecritures.size());
    });
    // The only writable value among the results. Writing it changes this object's copy alone;
    // reading the same position again from the service gives the text of the stored result.
    retour.Champ(
        u"MessagesErreurs"_s,
        [](TObjetNet &O) -> TValeurNet { return Valeur<TRetourEcritures>(O).MessagesErreurs; },
        [](TObjetNet &O, TValeurNet &&V) {
            static_cast<TObjetValeur<TRetourEcritures> &>(O).Valeur.MessagesErreurs =
                AttendreNet<gnString>(V, u"MessagesErreurs"_s);
        });
    retour.Methode(u"LireEcriture"_s, {EntierNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        return TRefNet(std::make_shared<TObjetValeur<TEcriture>>(
            *Types.Ecriture,
            Element(Valeur<TRetourEcritures>(O).Ecritures, Entier(A, 0), u"LireEcriture"_s)));
    });
    Types.Retour = &retour;

    TTypeNet &virement = Registre.DeclarerType(Espace + u"DonneesDeVirementCT"_s);
    // The program creates and fills this record itself. The lambda keeps a reference to the type,
    // which must therefore outlive the declaration.
    virement.Constructeur(
        {}, [&virement](std::span<TValeurNet>) { return std::make_shared<TObjetVirement>(virement); });
    // Captures nothing, so every getter and setter can hold its own copy and none refers to a
    // local once the function has returned.
    const auto donnee = [](TObjetNet &O) -> TDonneeVirement & {
        return static_cast<TObjetVirement &>(O).Donnee;
    };
    // The setter checks the kind of value only; the text is stored as given, with no check of the
    // date's form.
    virement.Propriete(
        u"Date"_s, [donnee](TObjetNet &O) -> TValeurNet { return donnee(O).Date; },
        [donnee](TObjetNet &O, TValeurNet &&V) { donnee(O).Date = AttendreNet<gnString>(V, u"Date"_s); });
    virement.Propriete(
        u"EtablissementId"_s,
        [donnee](TObjetNet &O) -> TValeurNet { return qint32(donnee(O).EtablissementId); },
        [donnee](TObjetNet &O, TValeurNet &&V) {
            donnee(O).EtablissementId = AttendreNet<gnInt32>(V, u"EtablissementId"_s);
        });
    virement.Propriete(
        u"SalarieId"_s, [donnee](TObjetNet &O) -> TValeurNet { return qint32(donnee(O).SalarieId); },
        [donnee](TObjetNet &O, TValeurNet &&V) {
            donnee(O).SalarieId = AttendreNet<gnInt32>(V, u"SalarieId"_s);
        });
    virement.Propriete(
        u"Montant"_s, [donnee](TObjetNet &O) -> TValeurNet { return donnee(O).Montant; },
        [donnee](TObjetNet &O, TValeurNet &&V) {
            donnee(O).Montant = AttendreNet<gnDouble>(V, u"Montant"_s);
        });
}

void DeclarerService(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(Espace + u"QELPaieTransfertCompta"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetLien>(type); });
    // Error texts are read from the connection, which the link was built on, not from the link
    // itself.
    type.Propriete(u"ErrMsg"_s, [](TObjetNet &O) -> TValeurNet { return Lien(O).Connexion.ErrMsg(); });
    type.Propriete(u"ErrMsgComplet"_s,
                   [](TObjetNet &O) -> TValeurNet { return Lien(O).Connexion.ErrMsgComplet(); });
    type.Propriete(u"EstConnecte"_s, [](TObjetNet &O) -> TValeurNet { return Lien(O).Connexion.Connecte(); });
    type.Methode(u"Connecter"_s, {TexteNet, TexteNet, TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Lien(O).Lien.Connecter(Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3));
                 });
    // Retours is left alone, so the last results can still be read after disconnecting. The empty
    // value stands for a method without a result.
    type.Methode(u"Deconnecter"_s, {}, [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
        Lien(O).Lien.Deconnecter();
        return {};
    });
    type.Methode(u"SetCodeDossier"_s, {TexteNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        return Lien(O).Lien.SetCodeDossier(Texte(A, 0));
    });
    type.Methode(u"RecupererLongueurDeCompteCompta"_s, {},
                 [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
                     return qint32(Lien(O).Lien.LongueurDeCompte());
                 });
    const QString tableau = u"System.Int32[]"_s;
    type.Methode(u"CalculerEcrituresDeCompta"_s, {tableau, TexteNet, TexteNet, EntierNet, EntierNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // The assignment happens only once the call has returned: if it throws, the
                     // previous results stay in place. A return of 2 means positions 0 and 1 can
                     // be read.
                     Lien(O).Retours = Lien(O).Lien.Calculer(Etablissements(A, 0), Texte(A, 1), Texte(A, 2),
                                                             Entier(A, 3), Entier(A, 4));
                     return qint32(Lien(O).Retours.size());
                 });
    type.Methode(u"TransfererEcrituresDeCompta"_s, {tableau, TexteNet, TexteNet, EntierNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // Uses the same list as the calculation, so calculated results not yet read
                     // are lost here.
                     Lien(O).Retours = Lien(O).Lien.Transferer(Etablissements(A, 0), Texte(A, 1), Texte(A, 2),
                                                               Entier(A, 3));
                     return qint32(Lien(O).Retours.size());
                 });
    type.Methode(u"AnnulerEcrituresDeCompta"_s, {tableau, TexteNet, TexteNet, EntierNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     Lien(O).Retours =
                         Lien(O).Lien.Annuler(Etablissements(A, 0), Texte(A, 1), Texte(A, 2), Entier(A, 3));
                     return qint32(Lien(O).Retours.size());
                 });
    type.Methode(u"AjouterDonneesVirement"_s, {Espace + u"DonneesDeVirementCT"_s},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     const TRefNet objet = AttendreNet<gnObject>(A[0], u"aDonnee"_s);
                     // An absent object and one of another type both give a null pointer and end
                     // in the same exception. The local reference keeps the record alive while the
                     // link reads it.
                     const auto *virement = dynamic_cast<const TObjetVirement *>(objet.get());
                     if (!virement)
                         throw std::invalid_argument(
                             "AjouterDonneesVirement : donnée absente ou d'un autre type");
                     Lien(O).Lien.AjouterDonneesVirement(virement->Donnee);
                     return {};
                 });
    type.Methode(u"TransfererEcrituresVirementDeCompta"_s, {},
                 [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
                     // Takes no records itself: they reach the link beforehand, one
                     // AjouterDonneesVirement call for each.
                     Lien(O).Retours = Lien(O).Lien.TransfererVirements();
                     return qint32(Lien(O).Retours.size());
                 });
    type.Methode(u"LireEcrituresTraitees"_s, {EntierNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // Copies the whole result with its entries, so the program can go on reading
                     // it during later operations.
                     return TRefNet(std::make_shared<TObjetValeur<TRetourEcritures>>(
                         *Types.Retour, Element(Lien(O).Retours, Entier(A, 0), u"LireEcrituresTraitees"_s)));
                 });
}

} // namespace

void DeclarerLienCompta(IRegistreNet &Registre)
{
    // Fills Types before the service type exists, so no service object can reach a reading method
    // with null types.
    DeclarerResultats(Registre);
    DeclarerService(Registre);
}
