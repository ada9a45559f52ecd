/*
 * Exposes four native service classes to the .NET program by filling a type registry: each
 * Declarer function names a type, its constructor, its properties and its methods, and binds each
 * to a lambda. A call arrives as an untyped object and a span of values; the lambda casts the
 * object to its native class, reads the values by position with Texte, Entier or Sac, and passes
 * them to the client class held in that object. Structured arguments travel as property bags,
 * whose types are declared before the service that takes them. The casts are unchecked, so each
 * type's constructor has to build the class its accessors expect. Except for the database tools,
 * the service objects share one session between themselves and the helpers they hold.
 */
#include "suite/client/AssemblyClientInterne.h"

#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "platform/dotnet/Composant.h"
#include "suite/client/AssemblyCompta.h"
#include "suite/client/AssemblyGed.h"
#include "suite/client/AvancementClient.h"
#include "suite/client/BasesClient.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/DialogueChoixCollaborateur.h"
#include "suite/client/DocumentsPaie.h"
#include "suite/client/MembresService.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/PaieClient.h"
#include "suite/client/PortailClient.h"
#include "suite/client/StockDocuments.h"
#include "suite/client/TraceClient.h"
#include "suite/client/service/ServiceDistant.h"

#include <QApplication>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace AssemblyClientInterne {

// An argument record: typed values the program sets, read by the service it is passed to.
class TObjetSac : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    // Values by property name. A property the program never set has no entry, so readers must cope
    // with a missing key; entries under names that are not declared properties are possible too,
    // as AjouteValeur does with its number.
    QHash<QString, TValeurNet> Valeurs;
    // Missing, null and non-string values all come back as a null QString, which also tests as
    // empty, so a caller cannot tell "not set" from "set to nothing".
    QString Texte(const QString &Nom) const
    {
        // Copied out of the hash so that get_if has a named value to point into; the result is
        // copied again before this local goes away.
        const TValeurNet valeur = Valeurs.value(Nom);
        const QString *texte = std::get_if<QString>(&valeur);
        return texte ? *texte : QString();
    }
    // T has to be the exact type stored, since get_if converts nothing: a value held as qint32 5
    // and read with Nombre<qint64> gives 0, not 5. Missing or null values also give T(), that is 0
    // or false.
    template<typename T>
    T Nombre(const QString &Nom) const
    {
        const TValeurNet valeur = Valeurs.value(Nom);
        const T *nombre = std::get_if<T>(&valeur);
        return nombre ? *nombre : T();
    }
};

// Turns a list of names and kinds into a type whose objects are TObjetSac. The same name must be
// used later in the signatures of the methods that take the record.
void DeclarerSac(IRegistreNet &Registre, const QString &Nom,
                 const QList<std::pair<QString, TGenreNet>> &Proprietes)
{
    TTypeNet &type = Registre.DeclarerType(Nom);
    // The lambda outlives this function and refers to the registry's own type object, which
    // therefore has to stay at the same address for as long as records can be created.
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetSac>(type); });
    for (const auto &[propriete, genre] : Proprietes)
        type.Propriete(
            propriete,
            [propriete](TObjetNet &Objet) {
                // The property name is captured by copy because the list it comes from is usually
                // a temporary of the caller, gone long before the getter runs. An unset property
                // reads as a default-constructed value, whatever its declared kind.
                return static_cast<TObjetSac &>(Objet).Valeurs.value(propriete);
            },
            [propriete, genre](TObjetNet &Objet, TValeurNet &&Valeur) {
                // The kind must match exactly, with one exception: a string property accepts null,
                // as a .NET string may be null. Null for an Int32 property, or a string for it,
                // throws and leaves the previous value in place.
                if (GenreNet(Valeur) != genre && !(genre == gnString && GenreNet(Valeur) == gnNull))
                    throw std::invalid_argument(
                        u"%1 attend une valeur %2"_s.arg(propriete, NomGenreNet(genre)).toStdString());
                static_cast<TObjetSac &>(Objet).Valeurs.insert(propriete, std::move(Valeur));
            });
}

// Reads a record argument and throws if it is null or of another class. The returned reference is
// kept alive by the argument in A, not by the local reference, so it must not be kept after the
// call ends.
const TObjetSac &Sac(std::span<TValeurNet> A, size_t Index)
{
    const TRefNet objet = AttendreNet<gnObject>(A[Index], u"argument"_s);
    const auto *sac = dynamic_cast<const TObjetSac *>(objet.get());
    if (!sac)
        throw std::invalid_argument("argument absent ou d'un autre type");
    return *sac;
}

// Uses only the group code, the genre code and adrId; any other listed criterion that carries a
// value stops the call before the session is asked. A string counts as carrying a value when it is
// not empty, any other kind when it is not null: sEtabCode set to "" passes, set to "01" it
// throws.
QList<TEnregistrementClient> DossiersFiltres(TConnexionClient &Connexion, const TValeurNet &Filtre)
{
    const TRefNet objet = AttendreNet<gnObject>(Filtre, u"aFiltres"_s);
    const auto *filtre = dynamic_cast<const TObjetSac *>(objet.get());
    if (!filtre)
        throw std::invalid_argument("aFiltres : filtre absent ou d'un autre type");
    // Establishments, missions, linked collaborators and exit dates are not kept by this component: a
    // filter on them is refused rather than answered with dossiers it did not select.
    for (const QString &critere : {u"sEtabCode"_s, u"DateSortieLimite"_s, u"CodesMissions"_s,
                                   u"CollaborateursLies"_s, u"tabEtabCode"_s})
        if (const TValeurNet valeur = filtre->Valeurs.value(critere);
            GenreNet(valeur) == gnString ? !std::get<QString>(valeur).isEmpty() : GenreNet(valeur) != gnNull)
            throw std::invalid_argument(
                u"Critère de filtre non pris en charge : %1"_s.arg(critere).toStdString());
    // Criteria left unset go through as empty strings and 0. adrId must have been stored as a
    // 64-bit integer, because Nombre does not widen a smaller one.
    return Connexion.DossiersFiltres(filtre->Texte(u"CodeGroupe"_s), filtre->Texte(u"sGenreCode"_s),
                                     filtre->Nombre<qint64>(u"adrId"_s));
}

// The database tools and their two argument records.
class TObjetOutils : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    // Held by value, one per service object, so ConnectMaintenance and the calls that follow it
    // must be made on the same object to work with the same tools.
    TOutilsSql Outils;
};

// TObjetOutils does not derive from TObjetService, so DeclarerMembresCommuns must not be applied
// to this type: its lambdas cast to TObjetService and would read a session that is not there.
void DeclarerOutilsSql(IRegistreNet &Registre)
{
    DeclarerSac(Registre, u"QELVeyClientCOM.Outils.Sql.QELFiltreSauvegarde"_s,
                {{u"fichier"_s, gnString}, {u"nomBase"_s, gnString}, {u"repertoire"_s, gnString}});
    // A dossier's payroll base restored for a target dossier (RestaureEnsemble's first record) also
    // names the target's address, the archive's code, the progress rows owed and the session that holds
    // the dossier's restore lock (TCibleDossier).
    DeclarerSac(Registre, u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s,
                {{u"fichier"_s, gnString},
                 {u"nomBase"_s, gnString},
                 {u"adresse"_s, gnString},
                 {u"codeArchive"_s, gnString},
                 {u"avancement"_s, gnString},
                 {u"connexion"_s, gnString}});
    TTypeNet &type = Registre.DeclarerType(u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s);
    // Captures nothing, so each method lambda can hold its own copy. The cast relies on the
    // constructor below being the one that made the object.
    const auto outils = [](TObjetNet &Objet) -> TOutilsSql & {
        return static_cast<TObjetOutils &>(Objet).Outils;
    };
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetOutils>(type); });
    // The signature list and the indexes in the lambda go together: three texts here, read at 0, 1
    // and 2. Span indexing has no bounds check of its own, so an index beyond the declared list
    // must never be used.
    type.Methode(u"ConnectMaintenance"_s, {TexteNet, TexteNet, TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).ConnectMaintenance(Texte(A, 0), Texte(A, 1), Texte(A, 2));
                 });
    type.Methode(u"Sauvegarde"_s, {u"QELVeyClientCOM.Outils.Sql.QELFiltreSauvegarde"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // Three strings in a row, which the compiler cannot tell apart: base name,
                     // directory, then file. This is not the order in which the record declares
                     // them.
                     return outils(Objet).Sauvegarde(Sac(A, 0).Texte(u"nomBase"_s),
                                                     Sac(A, 0).Texte(u"repertoire"_s),
                                                     Sac(A, 0).Texte(u"fichier"_s));
                 });
    type.Methode(u"Restaure"_s, {u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // Reads the file and base name only; the other properties of the restore
                     // record serve RestaureEnsemble.
                     return outils(Objet).Restaure(Sac(A, 0).Texte(u"fichier"_s),
                                                   Sac(A, 0).Texte(u"nomBase"_s));
                 });
    // Two bases restored together: both or neither replaced; a second record without file is none.
    type.Methode(u"RestaureEnsemble"_s,
                 {u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s,
                  u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // Pairs of file and base name, in that order, the first record's pair always
                     // first.
                     QList<QPair<QString, QString>> bases;
                     // The first record is taken even when its file is empty, so the list never
                     // is. With files "a" and "" the list holds one pair, with "a" and "b" two.
                     // Sac still runs on the second argument, so "no second base" means a record
                     // with an empty file, not a null argument.
                     for (int i = 0; i < 2; ++i)
                         if (i == 0 || !Sac(A, i).Texte(u"fichier"_s).isEmpty())
                             bases.append({Sac(A, i).Texte(u"fichier"_s), Sac(A, i).Texte(u"nomBase"_s)});
                     // The target's details come from the first record alone; the same properties
                     // on the second are ignored. Those left unset arrive as empty strings.
                     const TCibleDossier cible{
                         Sac(A, 0).Texte(u"adresse"_s), Sac(A, 0).Texte(u"codeArchive"_s),
                         Sac(A, 0).Texte(u"avancement"_s), Sac(A, 0).Texte(u"connexion"_s)};
                     return outils(Objet).RestaureBases(bases, cible);
                 });
    type.Methode(u"isBaseExiste"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).isBaseExiste(Texte(A, 0));
                 });
    // A dossier's restore lock, held for the program by the tools' own session (see TOutilsSql).
    type.Methode(u"VerrouRestauration"_s, {TexteNet, EntierNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // The second argument is an Int32 and is read with Entier; Texte would expect
                     // a string at that position.
                     return outils(Objet).VerrouRestauration(Texte(A, 0), Entier(A, 1));
                 });
    type.Methode(u"RendVerrouRestauration"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).RendVerrouRestauration(Texte(A, 0));
                 });
    type.Methode(u"DetenteurRestauration"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).DetenteurRestauration(Texte(A, 0));
                 });
    type.Methode(u"supprime"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).supprime(Texte(A, 0));
                 });
    type.Methode(u"Deconnect"_s, {}, [outils](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        outils(Objet).Deconnect();
        // A default value stands for a method that returns nothing, since the lambda must still
        // give back a TValeurNet.
        return {};
    });
    type.Methode(u"setLog"_s, {TexteNet, u"System.Boolean"_s},
                 [](TObjetNet &, std::span<TValeurNet> A) -> TValeurNet {
                     // Goes to TraceClient and not to the tools of the object, which is why this
                     // lambda neither names the object nor captures the accessor.
                     return TraceClient::Definir(Texte(A, 0), AttendreNet<gnBoolean>(A[1], u"aReinitLog"_s));
                 });
    type.Propriete(u"errmsg"_s, [outils](TObjetNet &Objet) -> TValeurNet { return outils(Objet).ErrMsg(); });
    type.Propriete(u"errmsgcomplet"_s,
                   [outils](TObjetNet &Objet) -> TValeurNet { return outils(Objet).ErrMsgComplet(); });
}

// A service object whose work goes through a class over its session.
template<typename T>
class TObjetSur : public TObjetService
{
public:
    // The base is built first, so Connexion already exists when Outil receives it. On destruction
    // Outil goes first, and only then does the base disconnect the session, so Outil can still use
    // the session in its own destructor.
    explicit TObjetSur(const TTypeNet &Type)
        : TObjetService(Type)
        , Outil(*Connexion)
    {}
    // T must be constructible from a TConnexionClient reference. The session it receives is the
    // same one the common sign-in members connect.
    T Outil;
};

// The production progress: one session and its chosen dossier per service object.
using TObjetAvancement = TObjetSur<TAvancementClient>;

// Registers the five records, then the service. Record names are built from the same prefix in the
// declarations and the signatures, so a change to one must be made in both.
void DeclarerAvancement(IRegistreNet &Registre)
{
    const QString espace = u"QELVeyClientCOM.Avancement."_s;
    DeclarerSac(
        Registre, espace + u"AvancementCodeFamille"_s,
        {{u"Code"_s, gnString}, {u"Libelle"_s, gnString}, {u"SousType"_s, gnInt32}, {u"Type"_s, gnInt32}});
    DeclarerSac(Registre, espace + u"AvancementCode"_s,
                {{u"CodeFamille"_s, gnString},
                 {u"CodeProd"_s, gnString},
                 {u"Description"_s, gnString},
                 {u"Libelle"_s, gnString},
                 {u"JournalObligatoire"_s, gnBoolean},
                 {u"NicObligatoire"_s, gnBoolean}});
    // Montant is the one decimal here: it is read back as long double and narrowed to double when
    // the value is handed on.
    DeclarerSac(Registre, espace + u"AvancementValeur"_s,
                {{u"AAAAMM"_s, gnString},
                 {u"CodeProd"_s, gnString},
                 {u"DatePrevue"_s, gnString},
                 {u"DateRealisation"_s, gnString},
                 {u"Journal"_s, gnString},
                 {u"Nic"_s, gnString},
                 {u"NbRealise"_s, gnInt32},
                 {u"Montant"_s, gnDecimal}});
    DeclarerSac(Registre, espace + u"QELAvancementSuivi"_s,
                {{u"Destinataire"_s, gnString},
                 {u"idInfent"_s, gnString},
                 {u"Info"_s, gnString},
                 {u"EtatSuivi"_s, gnInt32},
                 {u"TypeSuivi"_s, gnInt32}});
    DeclarerSac(Registre, espace + u"QELAvancementFiltre"_s,
                {{u"CodeFamille"_s, gnString},
                 {u"CodeProd"_s, gnString},
                 {u"Debut"_s, gnString},
                 {u"Fin"_s, gnString}});

    TTypeNet &type = Registre.DeclarerType(espace + u"QELAvancement"_s);
    DeclarerMembresCommuns(type);
    // The methods below cast to TObjetAvancement, so objects of this type have to be built here
    // and not as the plain TObjetService that DeclarerMembresCommuns makes.
    type.Constructeur({},
                      [&type](std::span<TValeurNet>) { return std::make_shared<TObjetAvancement>(type); });
    const auto avancement = [](TObjetNet &Objet) -> TAvancementClient & {
        return static_cast<TObjetAvancement &>(Objet).Outil;
    };
    type.Methode(u"SetCodeDossier"_s, {TexteNet},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return avancement(Objet).SetCodeDossier(Texte(A, 0));
                 });
    type.Methode(u"AjouteCodeFamille"_s, {espace + u"AvancementCodeFamille"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &f = Sac(A, 0);
                     // Type goes before SousType, the reverse of the record's declaration. Both
                     // are integers, so a swap would compile.
                     return avancement(Objet).AjouteCodeFamille(f.Texte(u"Code"_s), f.Texte(u"Libelle"_s),
                                                                f.Nombre<qint32>(u"Type"_s),
                                                                f.Nombre<qint32>(u"SousType"_s));
                 });
    type.Methode(u"AjouteCode"_s, {espace + u"AvancementCode"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &c = Sac(A, 0);
                     // NicObligatoire goes before JournalObligatoire, again the reverse of the
                     // record; both are booleans and a swap would go unnoticed.
                     return avancement(Objet).AjouteCode(c.Texte(u"CodeFamille"_s), c.Texte(u"CodeProd"_s),
                                                         c.Texte(u"Libelle"_s), c.Texte(u"Description"_s),
                                                         c.Nombre<bool>(u"NicObligatoire"_s),
                                                         c.Nombre<bool>(u"JournalObligatoire"_s));
                 });
    const auto valeur = [](const TObjetSac &v) {
        // The structure is filled by position, so this order must follow the fields of
        // TValeurAvancement. The first six are all strings, and the compiler would not catch two
        // of them exchanged.
        return TValeurAvancement{v.Texte(u"CodeProd"_s),
                                 v.Texte(u"AAAAMM"_s),
                                 v.Texte(u"Nic"_s),
                                 v.Texte(u"Journal"_s),
                                 v.Texte(u"DatePrevue"_s),
                                 v.Texte(u"DateRealisation"_s),
                                 v.Nombre<qint32>(u"NbRealise"_s),
                                 double(v.Nombre<long double>(u"Montant"_s))};
    };
    // The number of the value last added by AjouteValeur, which AjouteDestinataire attaches to.
    type.Methode(u"AjouteValeur"_s, {espace + u"AvancementValeur"_s},
                 [avancement, valeur](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &v = Sac(A, 0);
                     const int id = avancement(Objet).AjouteValeur(valeur(v));
                     // The number is kept in the record itself, under a key that is no declared
                     // property, so the program's properties neither show nor overwrite it. The
                     // cast removes a const that only Sac adds, as records are created non-const.
                     // Adding the same record again replaces the number.
                     const_cast<TObjetSac &>(v).Valeurs.insert(u"#Id"_s, qint32(id));
                     return qint32(id);
                 });
    type.Methode(u"AjouteDestinataire"_s, {espace + u"AvancementValeur"_s, espace + u"QELAvancementSuivi"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &v = Sac(A, 0);
                     const TObjetSac &s = Sac(A, 1);
                     // The value must be the very record object given to AjouteValeur: if that
                     // returned 12, 12 is passed here. A different object with equal properties
                     // carries no number, and -1 is passed instead.
                     return avancement(Objet).AjouteDestinataire(
                         v.Valeurs.contains(u"#Id"_s) ? v.Nombre<qint32>(u"#Id"_s) : -1,
                         s.Texte(u"Destinataire"_s), s.Texte(u"idInfent"_s), s.Nombre<qint32>(u"EtatSuivi"_s),
                         s.Nombre<qint32>(u"TypeSuivi"_s), s.Texte(u"Info"_s));
                 });
    // Two methods share one body and differ only in the kind passed to DefinirEtat, 1 for setAcs
    // and 2 for setArs. It is captured by copy, because the list being looped over ends with the
    // loop.
    for (const auto &[nom, typeSuivi] : {std::pair{u"setAcs"_s, 1}, {u"setArs"_s, 2}})
        type.Methode(nom, {TexteNet, TexteNet, EntierNet, TexteNet},
                     [avancement, typeSuivi](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                         return qint32(avancement(Objet).DefinirEtat(typeSuivi, Texte(A, 0), Texte(A, 1),
                                                                     Entier(A, 2), Texte(A, 3)));
                     });
    // Answers true without reaching the session: the methods above hand their work to the client
    // class as they are called, and these bindings queue nothing.
    type.Methode(u"Applique"_s, {}, [](TObjetNet &, std::span<TValeurNet>) -> TValeurNet { return true; });
    type.Methode(u"SupprimerValeur"_s, {espace + u"AvancementValeur"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return avancement(Objet).SupprimerValeur(Sac(A, 0).Texte(u"CodeProd"_s));
                 });
    type.Methode(u"SupprimerCode"_s, {espace + u"AvancementCode"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &c = Sac(A, 0);
                     return qint32(
                         avancement(Objet).SupprimerCode(c.Texte(u"CodeFamille"_s), c.Texte(u"CodeProd"_s)));
                 });
    type.Methode(u"SupprimerCodeFamille"_s, {espace + u"AvancementCodeFamille"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return qint32(avancement(Objet).SupprimerCodeFamille(Sac(A, 0).Texte(u"Code"_s)));
                 });
    type.Methode(u"SupprimerValeurs"_s, {espace + u"QELAvancementFiltre"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // The four criteria are texts passed as they are; one left unset arrives as
                     // an empty string, with no check here that any is filled.
                     const TObjetSac &f = Sac(A, 0);
                     return qint32(
                         avancement(Objet).SupprimerValeurs(f.Texte(u"CodeFamille"_s), f.Texte(u"CodeProd"_s),
                                                            f.Texte(u"Debut"_s), f.Texte(u"Fin"_s)));
                 });
}

// The payroll service: its own session, the dossier it works on, the cabinets' payroll parameters and
// the payroll product's documents in the store of that dossier.
class TObjetPaie : public TObjetService
{
public:
    // Members are built in the order they are declared, not in the order of this list. Documents
    // takes Stock, so Stock has to stay declared before it.
    explicit TObjetPaie(const TTypeNet &Type)
        : TObjetService(Type)
        , Outil(*Connexion)
        , Stock(*Connexion)
        , Documents(Stock)
    {}
    TPaieClient Outil;
    // Has a dossier selection of its own, separate from the one in Outil; the SetCodeDossier
    // method is what brings the two together.
    TStockDocuments Stock;
    TDocumentsPaie Documents;
};

void DeclarerPaie(IRegistreNet &Registre)
{
    const QString parametres = u"QELVeyClientCOM.Paie.QELPaieParametres"_s;
    // Runs parallel to the list of columns below: the same index must name a property and the
    // column that fills it. An entry added to one list needs its partner at the same place in the
    // other.
    const QStringList champs{u"AdresseServeurCommuns"_s, u"AdresseServeurDossiers"_s,
                             u"AdresseServiceCalcul"_s, u"VersionParametrage"_s, u"VersionService"_s};
    const QStringList colonnes{u"PPC_ADRESSE_SERVEUR_COMMUNS"_s, u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s,
                               u"PPC_ADRESSE_SERVICE_CALCUL"_s, u"PPC_VERSION_PARAMETRAGE"_s,
                               u"PPC_VERSION_SERVICE"_s};
    QList<std::pair<QString, TGenreNet>> proprietes;
    for (const QString &champ : champs)
        proprietes << std::pair{champ, gnString};
    DeclarerSac(Registre, parametres, proprietes);
    // Looked up after the declaration above, which creates it. The pointer is kept by
    // RecupererParametres to build its results, so the type must stay where it is in the registry.
    const TTypeNet *typeParametres = Registre.Type(parametres);

    TTypeNet &type = Registre.DeclarerType(u"QELVeyClientCOM.QELPaie.VeyQELPaie"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetPaie>(type); });
    const auto paie = [](TObjetNet &Objet) -> TPaieClient & {
        return static_cast<TObjetPaie &>(Objet).Outil;
    };
    // Errors are read from the session itself, which Outil, Stock and Documents share, rather than
    // from one of them.
    type.Propriete(u"errMsg"_s,
                   [](TObjetNet &Objet) -> TValeurNet { return Service(Objet).Connexion->ErrMsg(); });
    type.Propriete(u"errMsgComplet"_s,
                   [](TObjetNet &Objet) -> TValeurNet { return Service(Objet).Connexion->ErrMsgComplet(); });
    type.Propriete(u"estConnecte"_s,
                   [paie](TObjetNet &Objet) -> TValeurNet { return paie(Objet).EstConnecte(); });
    // This type does not take the common members, so sign-in goes through the payroll client with
    // five texts. The method returns nothing; the program learns the outcome from estConnecte and
    // the error properties.
    type.Methode(u"Connect"_s, {TexteNet, TexteNet, TexteNet, TexteNet, TexteNet},
                 [paie](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     paie(Objet).Connect(Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3), Texte(A, 4));
                     return {};
                 });
    type.Methode(u"Deconnect"_s, {}, [paie](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        paie(Objet).Deconnect();
        return {};
    });
    // Nothing waits here: the component keeps no pending connection beyond its sessions.
    type.Methode(u"SupprimerConnexionsEnAttente"_s, {},
                 [](TObjetNet &, std::span<TValeurNet>) -> TValeurNet { return {}; });
    // The store follows the payroll dossier, so both answer for the same one or neither does: a
    // refused selection leaves the store on no dossier, never on the one chosen before (a template
    // saved or a search made next would reach that other dossier).
    type.Methode(u"SetCodeDossier"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     auto &objet = static_cast<TObjetPaie &>(Objet);
                     // Comes before the payroll selection, so that a refusal finds the store
                     // already emptied.
                     objet.Stock.OublierDossier();
                     // The order of the two calls matters: && skips the store when the payroll
                     // client refuses. The store is given the code the payroll client holds after
                     // its selection, not the raw argument, so both use the same form of it.
                     return objet.Outil.SetCodeDossier(Texte(A, 0)) &&
                            objet.Stock.SetCodeDossier(objet.Outil.CodeDossier());
                 });
    type.Methode(u"RecupererProfilAcces"_s, {TexteNet},
                 [paie](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return paie(Objet).ProfilAcces(Texte(A, 0));
                 });
    type.Methode(u"creeMajBaseQELPaie"_s, {TexteNet},
                 [paie](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return paie(Objet).CreeMajBase(Texte(A, 0));
                 });
    type.Methode(
        u"RecupererParametres"_s, {TexteNet},
        [paie, typeParametres, champs, colonnes](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            const std::optional<TEnregistrementClient> ligne = paie(Objet).Parametres(Texte(A, 0));
            // No row of parameters gives a null object reference, which the program must test for;
            // it is not an error and nothing is thrown.
            if (!ligne)
                return TRefNet();
            // A new record is built for each call, so changes the program makes to it stay in that
            // copy and are not written back.
            auto objet = std::make_shared<TObjetSac>(*typeParametres);
            // Writes straight into the values and so skips the kind check of the property setter;
            // toString keeps to the declared string kind. At i = 3, VersionParametrage receives
            // PPC_VERSION_PARAMETRAGE.
            for (qsizetype i = 0; i < champs.size(); ++i)
                objet->Valeurs.insert(champs.at(i), ligne->value(colonnes.at(i)).toString());
            return TRefNet(objet);
        });
    type.Methode(u"RecupererFichierStructDalBasePaie"_s, {TexteNet, TexteNet},
                 [paie](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return paie(Objet).FichierStructure(Texte(A, 0), Texte(A, 1));
                 });
    // The document members are declared elsewhere and reach this object through the lambda, which
    // gathers its parts at the time of the call. They therefore work in the store that
    // SetCodeDossier last set.
    DeclarerDocumentsPaie(type, [](TObjetNet &Objet) {
        auto &objet = static_cast<TObjetPaie &>(Objet);
        return TDocumentsServicePaie{*objet.Connexion, objet.Stock, objet.Documents};
    });
}

// The online platform's sessions and the support form.
using TObjetPortail = TObjetSur<TPortailClient>;

void DeclarerPortail(IRegistreNet &Registre)
{
    // Serves both types declared below, which is valid only because both build a TObjetPortail.
    const auto portail = [](TObjetNet &Objet) -> TPortailClient & {
        return static_cast<TObjetPortail &>(Objet).Outil;
    };
    // The two types share a native class but not their objects: each instance has its own session
    // and its own TPortailClient, and signs in for itself.
    TTypeNet &corvane = Registre.DeclarerType(u"QELVeyClientCOM.Corvane.QELCorvane"_s);
    DeclarerMembresCommuns(corvane);
    // Builds TObjetPortail in place of the plain service object, as the accessor needs. The lambda
    // captures this type and the one further down captures its own, so each object carries the
    // type it was created from.
    corvane.Constructeur(
        {}, [&corvane](std::span<TValeurNet>) { return std::make_shared<TObjetPortail>(corvane); });
    corvane.Methode(u"SetCodeDossier"_s, {TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        return portail(Objet).SetCodeDossier(Texte(A, 0));
                    });
    corvane.Methode(u"genereSessionCollab"_s, {TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        return portail(Objet).SessionCollaborateur(Texte(A, 0));
                    });
    corvane.Methode(u"genereSessionDossier"_s, {TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        return portail(Objet).SessionDossier(Texte(A, 0));
                    });
    corvane.Methode(u"genereSessionUser"_s, {TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        return portail(Objet).SessionUtilisateur(Texte(A, 0));
                    });
    corvane.Methode(u"ajouteVariableSession"_s, {TexteNet, TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        return portail(Objet).AjouterVariable(Texte(A, 0), Texte(A, 1));
                    });
    corvane.Methode(u"supprimeVariablesSession"_s, {},
                    [portail](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                        return portail(Objet).SupprimerVariables();
                    });

    TTypeNet &zendesk = Registre.DeclarerType(u"QELVeyClientCOM.Zendesk.QELZendesk"_s);
    DeclarerMembresCommuns(zendesk);
    zendesk.Constructeur(
        {}, [&zendesk](std::span<TValeurNet>) { return std::make_shared<TObjetPortail>(zendesk); });
    zendesk.Methode(u"ObtenirUrlFormulaire"_s, {EntierNet, TexteNet, TexteNet, TexteNet},
                    [portail](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        // The first argument is the only integer; the three texts after it keep
                        // the order of the signature.
                        return portail(Objet).UrlFormulaire(Entier(A, 0), Texte(A, 1), Texte(A, 2),
                                                            Texte(A, 3));
                    });
}
} // namespace AssemblyClientInterne
