// A stand-in for the DSN assemblies: the generated record types and a data-access object that keeps
// activities in memory, with the list protocol, saves that give identifiers and a few overloads.
#include "bridge/service/proxies/QelDsnEntitesComposant.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

// The object behind the data-access type. Activites is the store, while Liste is the copy that the
// count and index calls read; saving changes only the first.
class TAccesDonnees : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QList<TRefNet> Activites;
    QList<TRefNet> Liste;
    qint64 DernierId = 0;
    TValeurNet Cabinet;
};

using TArguments = std::span<TValeurNet>;

TAccesDonnees &Acces(TObjetNet &Objet)
{
    // The cast is unchecked. It holds because the constructor registered below creates a
    // TAccesDonnees for this type, and the members using Acces are declared on that same type.
    return static_cast<TAccesDonnees &>(Objet);
}

void Enregistrer(IRegistreNet &Registre)
{
    // The record types must be registered first: the two lookups below dereference their result at
    // once.
    NET::QelDsn::Entites::Composant::EnregistrerTypes(Registre);
    const TTypeNet &activite = *Registre.Type(u"QelDsn.Entites.Dossier.Activite"_s);
    const TTypeNet &listeDsn = *Registre.Type(u"QelDsn.Entites.Standard.ListeDsn"_s);

    TTypeNet &type = Registre.DeclarerType(u"QelDsn.Metier.MetierPaieAccesDonneesCT"_s);
    // The lambda keeps a reference to the descriptor and runs later, so the descriptor must stay
    // in place for as long as objects can be created.
    type.Constructeur({}, [&type](TArguments) { return std::make_shared<TAccesDonnees>(type); });
    type.Propriete(
        u"CabinetEnCours"_s, [](TObjetNet &Objet) { return Acces(Objet).Cabinet; },
        [](TObjetNet &Objet, TValeurNet &&Valeur) {
            // Called for its check alone, and before the move, which gives up the content of
            // Valeur.
            AttendreNet<gnObject>(Valeur, u"CabinetEnCours"_s);
            Acces(Objet).Cabinet = std::move(Valeur);
        });
    // The activity's Id is its first property; a save of Id 0 adds the record under a new identifier.
    type.Methode(u"SauverActivite"_s, {activite.Nom, u"System.Boolean"_s},
                 [&activite](TObjetNet &Objet, TArguments A) {
                     const TRefNet recu = AttendreNet<gnObject>(A[0], u"aActivite"_s);
                     auto &source = static_cast<TEnregistrementNet &>(*recu);
                     // The record is copied into a new one, so the caller's object keeps its Id of
                     // 0 and can be saved again as another activity.
                     auto copie = activite.Constructeurs.value(0).Creer({});
                     auto &stockee = static_cast<TEnregistrementNet &>(*copie);
                     // Copies slots 0 to 7 by index. Slot 0 is the Id, so an identifier already
                     // set is kept; only 0 is replaced, by 1 on the first such save and 2 on the
                     // next.
                     for (int i = 0; i < 8; ++i)
                         stockee.Definir(i, source.Valeur(i));
                     if (std::get<qint64>(stockee.Valeur(0)) == 0)
                         stockee.Definir(0, ++Acces(Objet).DernierId);
                     // The stored reference is also the one returned, so the caller and the store
                     // share one object.
                     Acces(Objet).Activites << copie;
                     return TValeurNet(copie);
                 });
    type.Methode(u"RecupActivite"_s, {u"System.Int64"_s}, [](TObjetNet &Objet, TArguments A) {
        const qint64 id = AttendreNet<gnInt64>(A[0], u"aId"_s);
        for (const TRefNet &stockee : std::as_const(Acces(Objet).Activites))
            if (std::get<qint64>(static_cast<TEnregistrementNet &>(*stockee).Valeur(0)) == id)
                return TValeurNet(stockee);
        // An unknown identifier gives an empty value and no error; the proxy turns it into a null
        // pointer.
        return TValeurNet();
    });
    type.Methode(u"RecupActivites"_s, {}, [](TObjetNet &Objet, TArguments) {
        // Takes a snapshot. Before this call the count is 0, and an activity saved afterwards is
        // not counted until the list is loaded again.
        Acces(Objet).Liste = Acces(Objet).Activites;
        return TValeurNet();
    });
    type.Methode(u"CompterActivites"_s, {},
                 [](TObjetNet &Objet, TArguments) { return TValeurNet(qint32(Acces(Objet).Liste.size())); });
    type.Methode(u"RecupActivitesParIndex"_s, {u"System.Int32"_s}, [](TObjetNet &Objet, TArguments A) {
        // value() returns a default reference for an index out of range, where at() would assert.
        return TValeurNet(Acces(Objet).Liste.value(AttendreNet<gnInt32>(A[0], u"aIndex"_s)));
    });
    // Three overloads under one name, told apart by their signatures.
    auto valeurListe = [&listeDsn](const QString &Valeur) {
        auto liste = listeDsn.Constructeurs.value(0).Creer({});
        static_cast<TEnregistrementNet &>(*liste).Definir(4, Valeur); // Valeur
        return TValeurNet(liste);
    };
    // Each overload answers differently, which shows the one that ran: a fixed text here, the
    // second argument for two strings, an empty value for one string.
    type.Methode(u"RecupListeDsn"_s, {u"System.Int64"_s},
                 [valeurListe](TObjetNet &, TArguments) { return valeurListe(u"par identifiant"_s); });
    type.Methode(u"RecupListeDsn"_s, {u"System.String"_s, u"System.String"_s},
                 [valeurListe](TObjetNet &, TArguments A) {
                     return valeurListe(AttendreNet<gnString>(A[1], u"v"_s));
                 });
    type.Methode(u"RecupListeDsn"_s, {u"System.String"_s},
                 [](TObjetNet &, TArguments) { return TValeurNet(); });
    type.Methode(u"PresenceDsnFinContratGeneree"_s, {u"System.Int64"_s}, [](TObjetNet &, TArguments A) {
        return TValeurNet(AttendreNet<gnInt64>(A[0], u"aContratId"_s) == 7);
    });
}

} // namespace

QEL_ASSEMBLY_NET(Enregistrer)
