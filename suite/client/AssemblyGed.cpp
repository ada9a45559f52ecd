// The document store's side of the component's assembly: the store service, its argument and result
// records, and the payroll product's documents (DSN files, return reports, templates, partner).
#include "suite/client/AssemblyGed.h"

#include "platform/dotnet/Composant.h"
#include "suite/client/ArgumentsNet.h"
#include "suite/client/DialoguePlanClassement.h"
#include "suite/client/DocumentsPaie.h"
#include "suite/client/MembresService.h"
#include "suite/client/StockDocuments.h"
#include "suite/client/service/ValeursFil.h"

#include <QApplication>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// Exposes the document store to .NET callers through types declared on the bridge's registry.
// Records and criteria keep their properties in a hash, and a filter keeps code and value pairs;
// filing turns a record into the store's own structure, and documents found make the way back.
// Each service object holds its session, the store over it and the ids of its last search. The
// array types are looked up first, then the records and the service are declared, since results
// are built from the shared Types. Where the process has no user interface, the choice of a filing
// node travels as a message to the program, which answers it here too.
const QString TexteNet = u"System.String"_s;
const QString EntierNet = u"System.Int32"_s;
const QString Entier64Net = u"System.Int64"_s;
const QString BooleenNet = u"System.Boolean"_s;
const QString Espace = u"QELVeyClientCOM.Ged."_s;

// Document and Critere come from DeclarerRecords; the two array types belong to the bridge and are
// looked up by DeclarerGed. All must be set before a member builds a result from them.
struct TTypesGed
{
    const TTypeNet *Document = nullptr;
    const TTypeNet *Critere = nullptr;
    const TTypeNet *TableauTexte = nullptr;
    const TTypeNet *TableauEntier64 = nullptr;
};
TTypesGed Types;

const QStringList &TextesDocument()
{
    // The order matters: NouveauDocument pairs these names by position with its own list of
    // values. A name added here needs its value at the same place there. Each name also becomes a
    // text property of both document types.
    static const QStringList textes{u"ArbogedId"_s, u"Chiffre"_s,       u"CodeCollab"_s, u"Commentaire"_s,
                                    u"DaaId"_s,     u"DateCreation"_s,  u"DocNom"_s,     u"ExoCode"_s,
                                    u"MotsClefs"_s, u"NiveauArchive"_s, u"Origine"_s,    u"Sujet"_s};
    return textes;
}

// A document record (stored or to store): its values by property, and its criteria.
class TObjetDocument : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    // A property nobody has set has no key here, and reading it gives a default TValeurNet.
    QHash<QString, TValeurNet> Valeurs;
    QList<TCritereStocke> Criteres;
    QString Texte(const QString &Nom) const
    {
        // The local copy is needed because get_if returns a pointer into it. A missing property, a
        // null and a value that is not text all read as empty text.
        const TValeurNet valeur = Valeurs.value(Nom);
        const QString *texte = std::get_if<QString>(&valeur);
        return texte ? *texte : QString();
    }
};

class TObjetCritere : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QHash<QString, TValeurNet> Valeurs;
};

// Pairs keep the order in which they were added, and the same code may appear more than once.
class TObjetFiltre : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QList<std::pair<QString, QString>> Paires;
};

// Null until DefinirQuestionService is called. TObjetStock tests it once, in its constructor, so
// it has to be set before the service objects that need it are created.
TQuestionService QuestionService = nullptr;

// The chooser of the manual filing, in the service: the program shows it.
std::optional<TChoixClassement> ChoixParLeProgramme(const QList<TNoeudClassement> &Noeuds, qint64 Initial,
                                                    const QStringList &Dossiers,
                                                    const QString &DossierInitial)
{
    // The nodes are split into three parallel lists, where position i of each describes the same
    // node. RepondreChoixClassement joins them again by position.
    QList<qint64> ids;
    QList<qint64> parents;
    QStringList libelles;
    for (const TNoeudClassement &noeud : Noeuds) {
        ids << noeud.Id;
        parents << noeud.ParentId;
        libelles << noeud.Libelle;
    }
    // Seven values in a fixed order: the request code, then ids, parents, labels, initial node,
    // dossiers and initial dossier. RepondreChoixClassement reads them by these positions, so both
    // sides must change together.
    const FilService::TMessageFil reponse =
        QuestionService({RequeteFil::Question, ids, parents, libelles, Initial, Dossiers, DossierInitial});
    // Only a reply of the form true, node, dossier is a choice. The single false sent for a
    // cancelled or unreadable question fails on the size, before any position is read.
    if (reponse.size() != 3 || reponse.at(0) != FilService::TValeurFil(true))
        return std::nullopt;
    // The values must have exactly these types: a node sent as a 32-bit integer, for instance,
    // counts as no choice.
    const auto *noeud = std::get_if<qint64>(&reponse.at(1));
    const auto *dossier = std::get_if<QString>(&reponse.at(2));
    if (!noeud || !dossier)
        return std::nullopt;
    return TChoixClassement{*noeud, *dossier};
}

// A service object: its own session and the store over it.
class TObjetStock : public TObjetNet, public TSessionNet
{
public:
    explicit TObjetStock(const TTypeNet &Type)
        : TObjetNet(Type)
        , Stock(Connexion)
        , Documents(Stock)
    {
        // A QApplication means this process can show the dialogue itself. Otherwise the question
        // goes to the program if a way to ask it was given; with neither, the store's chooser is
        // left as the store set it.
        if (qobject_cast<QApplication *>(QCoreApplication::instance()))
            Stock.ChoisirNoeud = ChoisirClassement;
        else if (QuestionService)
            Stock.ChoisirNoeud = ChoixParLeProgramme;
    }
    // Runs before the members are destroyed, while the store and the documents built over this
    // connection still exist.
    ~TObjetStock() override { Connexion.Deconnect(); }
    TConnexionClient &Session() override { return Connexion; }
    // Connexion, Stock and Documents must keep this order: each is built from the one before it,
    // and they are destroyed in reverse.
    TConnexionClient Connexion;
    TStockDocuments Stock;
    TDocumentsPaie Documents;
    QList<qint64> Liste; // the documents the last search found
};

// The cast is unchecked: it is meant for members declared on the service type, whose constructor
// creates a TObjetStock.
TObjetStock &Stock(TObjetNet &Objet)
{
    return static_cast<TObjetStock &>(Objet);
}

QString Texte(std::span<TValeurNet> A, size_t Index)
{
    return AttendreNet<gnString>(A[Index], u"argument"_s);
}

// An id given as text: an empty or unreadable text is no id (0), which every member refuses.
qint64 Id(std::span<TValeurNet> A, size_t Index)
{
    // So " 42 " gives 42, while "", "12a" and "0" all give 0. A caller that must tell an empty
    // text from an unreadable one has to look at the text itself.
    bool ok = false;
    const qint64 id = Texte(A, Index).trimmed().toLongLong(&ok);
    return ok ? id : 0;
}

template<typename T>
T &Objet(std::span<TValeurNet> A, size_t Index)
{
    // An absent object fails the cast just like one of another type. The reference returned relies
    // on the caller's arguments still holding the object, so it must not be kept beyond the call.
    const TRefNet objet = AttendreNet<gnObject>(A[Index], u"argument"_s);
    auto *resultat = dynamic_cast<T *>(objet.get());
    if (!resultat)
        throw std::invalid_argument("argument absent ou d'un autre type");
    return *resultat;
}

// A new array of the bridge's type holding the values.
TRefNet Tableau(const TTypeNet &Type, const QList<TValeurNet> &Valeurs)
{
    // The array is built through the members the bridge declares for it: the constructor taking
    // one Int32, then Set. Ids 7 and 9 give a length of 2, then Set(0, 7) and Set(1, 9). An empty
    // list gives an array of length 0, not a null.
    TValeurNet longueur = qint32(Valeurs.size());
    TRefNet tableau =
        Type.Constructeurs.value(NumeroSignature({EntierNet})).Creer(std::span<TValeurNet>(&longueur, 1));
    // Copied, because value() returns a temporary list. The type must declare at least one Set,
    // and its first overload is the one used.
    const TMethodeNet ecrire = Type.Methodes.value(u"Set"_s).front();
    for (qsizetype i = 0; i < Valeurs.size(); ++i) {
        // The value must already be of the array's element kind: text for String[], a 64-bit
        // integer for Int64[].
        TValeurNet arguments[] = {qint32(i), Valeurs.at(i)};
        ecrire.Appel(*tableau, arguments);
    }
    return tableau;
}

TRefNet TableauTextes(const QList<qint64> &Ids)
{
    QList<TValeurNet> valeurs;
    for (const qint64 id : Ids)
        valeurs << QString::number(id);
    return Tableau(*Types.TableauTexte, valeurs);
}

TRefNet TableauEntiers64(const QList<qint64> &Ids)
{
    QList<TValeurNet> valeurs;
    for (const qint64 id : Ids)
        valeurs << id;
    return Tableau(*Types.TableauEntier64, valeurs);
}

TRefNet NouveauDocument(const std::optional<TDocumentStocke> &Document)
{
    // No document becomes an empty reference, so callers can pass on the store's answer without
    // testing it.
    if (!Document)
        return {};
    auto objet = std::make_shared<TObjetDocument>(*Types.Document);
    const TDocumentStocke &d = *Document;
    // Same order and same length as TextesDocument. The second value is the encryption flag, given
    // as the text 1 or 0.
    const QStringList valeurs{QString::number(d.ArbogedId),
                              d.Crypte ? u"1"_s : u"0"_s,
                              d.CodeCollab,
                              d.Commentaire,
                              QString::number(d.DaaId),
                              d.DateCreation,
                              d.DocNom,
                              d.ExoCode,
                              d.MotsClefs,
                              d.NiveauArchive,
                              d.Origine,
                              d.Sujet};
    for (qsizetype i = 0; i < valeurs.size(); ++i)
        objet->Valeurs.insert(TextesDocument().at(i), valeurs.at(i));
    // These two keep their own kinds, boolean and 32-bit integer, and so stand outside the list of
    // texts.
    objet->Valeurs.insert(u"Diffusable"_s, d.Diffusable);
    objet->Valeurs.insert(u"iTypeSignature"_s, qint32(d.TypeSignature));
    objet->Criteres = d.Criteres;
    return objet;
}

// The stored form of a record the program filled; ids given as text that do not read stay 0.
TDocumentStocke LireRecord(const TObjetDocument &Objet)
{
    // CodeCollab and Chiffre are not taken from the record, so what the program writes there does
    // not reach the store. The automatic filing methods set Crypte themselves after this call.
    TDocumentStocke d;
    d.DaaId = Objet.Texte(u"DaaId"_s).toLongLong();
    d.ArbogedId = Objet.Texte(u"ArbogedId"_s).trimmed().toLongLong();
    d.DocNom = Objet.Texte(u"DocNom"_s);
    d.Origine = Objet.Texte(u"Origine"_s);
    d.ExoCode = Objet.Texte(u"ExoCode"_s);
    d.Sujet = Objet.Texte(u"Sujet"_s);
    d.Commentaire = Objet.Texte(u"Commentaire"_s);
    d.MotsClefs = Objet.Texte(u"MotsClefs"_s);
    d.NiveauArchive = Objet.Texte(u"NiveauArchive"_s);
    d.DateCreation = Objet.Texte(u"DateCreation"_s);
    // A value never set, or of another kind, reads as false here and as 0 for the signature type
    // below, rather than raising an error.
    const TValeurNet diffusable = Objet.Valeurs.value(u"Diffusable"_s);
    d.Diffusable = std::holds_alternative<bool>(diffusable) && std::get<bool>(diffusable);
    const TValeurNet signature = Objet.Valeurs.value(u"iTypeSignature"_s);
    d.TypeSignature = std::holds_alternative<qint32>(signature) ? std::get<qint32>(signature) : 0;
    d.Criteres = Objet.Criteres;
    return d;
}

void DeclarerCriteres(TTypeNet &Type)
{
    Type.Methode(u"GetNbCriteres"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return qint32(static_cast<TObjetDocument &>(Objet).Criteres.size());
    });
    Type.Methode(u"Critere"_s, {EntierNet}, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        const auto &criteres = static_cast<TObjetDocument &>(Objet).Criteres;
        const qint32 i = AttendreNet<gnInt32>(A[0], u"aIdx"_s);
        // With 2 criteria, positions 0 and 1 are accepted. The test comes first because at()
        // requires a valid position.
        if (i < 0 || i >= criteres.size())
            throw std::out_of_range(
                u"Critère %1 hors des %2 critères du document"_s.arg(i).arg(criteres.size()).toStdString());
        auto critere = std::make_shared<TObjetCritere>(*Types.Critere);
        // The criterion handed out is a copy: setting its properties does not change the document
        // it came from.
        critere->Valeurs = {{u"Code"_s, criteres.at(i).Code},
                            {u"Libelle"_s, criteres.at(i).Libelle},
                            {u"Valeur"_s, criteres.at(i).Valeur}};
        return TRefNet(critere);
    });
}

void DeclarerDocument(TTypeNet &Type, bool AvecFichier)
{
    // Each property is listed with the kind its setter will demand, so that one loop can declare
    // them all.
    QList<std::pair<QString, TGenreNet>> proprietes;
    for (const QString &nom : TextesDocument())
        proprietes << std::pair{nom, gnString};
    // Only a record to store names a file. LireRecord does not carry it; the filing methods read
    // it apart and pass it beside the document.
    if (AvecFichier)
        proprietes << std::pair{u"Fichier"_s, gnString};
    proprietes << std::pair{u"Diffusable"_s, gnBoolean} << std::pair{u"iTypeSignature"_s, gnInt32};
    // The name and the kind are captured by copy, as the list is gone when the function returns
    // while the lambdas live on with the type.
    for (const auto &[nom, genre] : proprietes)
        Type.Propriete(
            nom, [nom](TObjetNet &Objet) { return static_cast<TObjetDocument &>(Objet).Valeurs.value(nom); },
            [nom, genre](TObjetNet &Objet, TValeurNet &&Valeur) {
                // The kind must match exactly, except that a text may also be null, which Texte()
                // later reads as empty. A null given to Diffusable or iTypeSignature throws.
                if (GenreNet(Valeur) != genre && !(genre == gnString && GenreNet(Valeur) == gnNull))
                    throw std::invalid_argument(
                        u"%1 attend une valeur %2"_s.arg(nom, NomGenreNet(genre)).toStdString());
                static_cast<TObjetDocument &>(Objet).Valeurs.insert(nom, std::move(Valeur));
            });
    // Read-only and false for every document, whatever the record holds.
    for (const QString &nom : {u"extrait"_s, u"online"_s})
        Type.Propriete(nom, [](TObjetNet &) -> TValeurNet { return false; });
    DeclarerCriteres(Type);
}

void DeclarerRecords(IRegistreNet &Registre)
{
    TTypeNet &critere = Registre.DeclarerType(Espace + u"QELCritere"_s);
    critere.Constructeur(
        {}, [&critere](std::span<TValeurNet>) { return std::make_shared<TObjetCritere>(critere); });
    for (const QString &nom : {u"Code"_s, u"Libelle"_s, u"Valeur"_s})
        critere.Propriete(
            nom,
            [nom](TObjetNet &Objet) {
                // The default makes an unset property read as empty text.
                return static_cast<TObjetCritere &>(Objet).Valeurs.value(nom, QString());
            },
            [nom](TObjetNet &Objet, TValeurNet &&Valeur) {
                static_cast<TObjetCritere &>(Objet).Valeurs.insert(nom, AttendreNet<gnString>(Valeur, nom));
            });
    Types.Critere = &critere;

    // Declared without a constructor: the program gets such a document from the store and cannot
    // create one. QELDocumentStockage is the one it creates, though both are a TObjetDocument
    // underneath.
    TTypeNet &document = Registre.DeclarerType(Espace + u"QELDocument"_s);
    DeclarerDocument(document, false);
    Types.Document = &document;

    TTypeNet &stockage = Registre.DeclarerType(Espace + u"QELDocumentStockage"_s);
    stockage.Constructeur(
        {}, [&stockage](std::span<TValeurNet>) { return std::make_shared<TObjetDocument>(stockage); });
    DeclarerDocument(stockage, true);
    stockage.Methode(u"ajouteCritere"_s, {TexteNet, TexteNet},
                     [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                         const QString code = Texte(A, 0).trimmed();
                         if (code.isEmpty())
                             throw std::invalid_argument("ajouteCritere : code de critère vide");
                         auto &criteres = static_cast<TObjetDocument &>(Objet).Criteres;
                         // Removing the same code first leaves one criterion per code, the last
                         // one given, at the end of the list. Adding "CTTQELPAIE" with 1 and then
                         // " CTTQELPAIE " with 2 leaves a single criterion with value 2, since the
                         // code is trimmed.
                         criteres.removeIf([&code](const TCritereStocke &c) { return c.Code == code; });
                         // The label stays empty; only the code and the value come from the
                         // program.
                         criteres << TCritereStocke{code, {}, Texte(A, 1)};
                         return {};
                     });
    stockage.Methode(
        u"ajouteDateHeureCreation"_s, {TexteNet},
        [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            const QString date = Texte(A, 0);
            // The length selects the format: 202401311530 is read to the minute, 20240131153000 to
            // the second, with hours from 00 to 23. A day that does not exist, such as 30
            // February, is invalid.
            const bool valide =
                (date.size() == 12 && QDateTime::fromString(date, u"yyyyMMddhhmm"_s).isValid()) ||
                (date.size() == 14 && QDateTime::fromString(date, u"yyyyMMddhhmmss"_s).isValid());
            // A refused date leaves the earlier value in place, and the program learns of it only
            // from the false returned. Writing the DateCreation property directly does not go
            // through this test.
            if (valide)
                static_cast<TObjetDocument &>(Objet).Valeurs.insert(u"DateCreation"_s, date);
            return valide;
        });

    TTypeNet &filtre = Registre.DeclarerType(Espace + u"QELFiltreCritere"_s);
    filtre.Constructeur({},
                        [&filtre](std::span<TValeurNet>) { return std::make_shared<TObjetFiltre>(filtre); });
    filtre.Methode(u"AjouterCritere"_s, {TexteNet, TexteNet},
                   [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                       const QString code = Texte(A, 0).trimmed();
                       // An empty code is answered with false here, where ajouteCritere throws.
                       // Accepted pairs are appended without looking for an earlier one with the
                       // same code.
                       if (code.isEmpty())
                           return false;
                       static_cast<TObjetFiltre &>(Objet).Paires << std::pair{code, Texte(A, 1)};
                       return true;
                   });
    // Lets the program use the same filter object for another search.
    filtre.Methode(u"ViderFiltreCriteres"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        static_cast<TObjetFiltre &>(Objet).Paires.clear();
        return {};
    });
}

// The filing result: the new id as text, empty on failure.
TValeurNet Id(qint64 Valeur)
{
    // 0 stands for no document, so it must not come out as the text "0".
    return Valeur == 0 ? QString() : QString::number(Valeur);
}

void DeclarerService(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(Espace + u"QELGed"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetStock>(type); });
    DeclarerMembresService(type, [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
        // The store answers a collaborator only: its rights decide which dossiers it reaches.
        Stock(O).Connexion.Refuser(u"La GED demande la connexion d'un collaborateur."_s);
        return false;
    });
    type.Methode(u"SetCodeDossier"_s, {TexteNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        return Stock(O).Stock.SetCodeDossier(Texte(A, 0));
    });
    type.Methode(u"getCodeExerciceFromDate"_s, {TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.CodeExercice(Texte(A, 0));
                 });
    type.Methode(u"creerExercice"_s, {TexteNet, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.CreerExercice(Texte(A, 0), Texte(A, 1));
                 });
    type.Methode(u"getLibelleFromArbogedid"_s, {TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.LibelleNoeud(Id(A, 0));
                 });
    type.Methode(u"getCheminFromArbogedid"_s, {TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.CheminNoeud(Id(A, 0));
                 });
    // Both names share one handler: when reading, the caller's choice of name makes no difference.
    // It is on filing that the name decides encryption.
    for (const QString &nom : {u"getDocument"_s, u"getDocumentCrypte"_s})
        type.Methode(nom, {TexteNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
            return Stock(O).Stock.Fichier(Id(A, 0));
        });
    const QString stockage = Espace + u"QELDocumentStockage"_s;
    for (const auto &[nom, crypte] :
         {std::pair{u"ajouteDocumentAuto"_s, false}, {u"ajouteDocumentCrypteAuto"_s, true}})
        type.Methode(nom, {stockage}, [crypte](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
            const TObjetDocument &requete = Objet<TObjetDocument>(A, 0);
            TDocumentStocke document = LireRecord(requete);
            // Has to come after LireRecord, which ignores the record's Chiffre: the method called
            // decides encryption, not the record.
            document.Crypte = crypte;
            return Id(Stock(O).Stock.Ajouter(document, requete.Texte(u"Fichier"_s)));
        });
    // Both methods call the same store function and differ only in the last argument: false for
    // the semi-automatic filing, true for the manual one.
    for (const auto &[nom, toujours] :
         {std::pair{u"ajouteDocumentSemiAuto"_s, false}, {u"ajouteDocumentManuel"_s, true}})
        type.Methode(
            nom, {stockage, BooleenNet}, [toujours](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                const TObjetDocument &requete = Objet<TObjetDocument>(A, 0);
                return Id(Stock(O).Stock.AjouterManuel(LireRecord(requete), requete.Texte(u"Fichier"_s),
                                                       AttendreNet<gnBoolean>(A[1], u"aMultidossier"_s),
                                                       toujours));
            });
    // Two names for one reading; both give a null object when the store has no document for the
    // id.
    for (const QString &nom : {u"getEnrDocument"_s, u"RecupererInfoDocument"_s})
        type.Methode(nom, {TexteNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
            return NouveauDocument(Stock(O).Stock.Document(Id(A, 0)));
        });
    type.Methode(u"GetDocumentsAvecFiltreCritere"_s, {Espace + u"QELFiltreCritere"_s, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     const QString noeud = Texte(A, 1).trimmed();
                     // A blank text means no node and searches with 0. A text such as "12x" would
                     // also read as 0 and search as if no node had been given, so it is refused
                     // first, as is an explicit "0". The previous list is kept in that case.
                     if (!noeud.isEmpty() && Id(A, 1) == 0) {
                         Stock(O).Connexion.Refuser(u"Nœud du plan de classement invalide : %1"_s.arg(noeud));
                         return TRefNet();
                     }
                     // Kept for RecupererNbListInfoDoc and RecupererInfoDocDansListe, which read
                     // this list by position; the caller also receives the same ids as texts.
                     Stock(O).Liste = Stock(O).Stock.Rechercher(Objet<TObjetFiltre>(A, 0).Paires, Id(A, 1));
                     return TableauTextes(Stock(O).Liste);
                 });
    type.Methode(u"SupprimerDocuments"_s, {u"System.String[]"_s},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     QList<qint64> ids;
                     QStringList illisibles;
                     for (const QString &texte : ArgumentsNet::Tableau<gnString>(A, 0, u"aDaaIds"_s)) {
                         bool ok = false;
                         const qint64 id = texte.trimmed().toLongLong(&ok);
                         // An unreadable id does not stop the deletion of the others; it is set
                         // aside for the message.
                         if (ok)
                             ids << id;
                         else
                             illisibles << texte;
                     }
                     const qint32 n = qint32(Stock(O).Stock.Supprimer(ids));
                     // Reported after the deletion, because the message carries its count. For
                     // "12", "x" and "15" the store receives 12 and 15, the message names x, and
                     // the method still returns the store's count.
                     if (!illisibles.isEmpty())
                         Stock(O).Connexion.Refuser(
                             u"%1 document(s) supprimé(s) ; identifiants illisibles : %2"_s.arg(n).arg(
                                 illisibles.join(u", "_s)));
                     return n;
                 });
    type.Methode(u"ModifierDocument"_s, {Espace + u"QELDocument"_s},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.Modifier(LireRecord(Objet<TObjetDocument>(A, 0)));
                 });
    type.Methode(u"AffecterCritere"_s, {TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // The code is trimmed, as ajouteCritere does, so that both ways of setting a
                     // criterion use the same code. The value is passed as given.
                     return Stock(O).Stock.AffecterCritere(Id(A, 0), Texte(A, 1).trimmed(), Texte(A, 2));
                 });
    type.Methode(u"SupprimerCritere"_s, {TexteNet, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Stock(O).Stock.SupprimerCritere(Id(A, 0), Texte(A, 1).trimmed());
                 });
    type.Methode(u"RecupererNbListInfoDoc"_s, {}, [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
        return qint32(Stock(O).Liste.size());
    });
    type.Methode(
        u"RecupererInfoDocDansListe"_s, {EntierNet}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
            const qint32 i = AttendreNet<gnInt32>(A[0], u"aIPosition"_s);
            if (i < 0 || i >= Stock(O).Liste.size())
                throw std::out_of_range(u"Position %1 hors de la liste des documents"_s.arg(i).toStdString());
            // The list holds ids only, so the document is read from the store again on each call
            // and shows its present state. If it no longer exists there, the answer can be null.
            return NouveauDocument(Stock(O).Stock.Document(Stock(O).Liste.at(i)));
        });
    type.Methode(u"AjouterArbo"_s, {Entier64Net}, [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
        return Stock(O).Stock.AjouterArbo(AttendreNet<gnInt64>(A[0], u"aIdArbo"_s));
    });
    type.Methode(u"ViderListeArbo"_s, {}, [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
        Stock(O).Stock.ViderListeArbo();
        return true;
    });
    type.Methode(u"RecupererPlanDeClassementDossier"_s, {},
                 [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
                     return TableauEntiers64(Stock(O).Stock.Plan());
                 });
    type.Methode(u"DemanderPlanDeClassement"_s, {}, [](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
        return Stock(O).Stock.DemanderNoeud();
    });
    // The ids come back as 64-bit integers, where the search by criteria returns them as texts.
    type.Methode(u"RecupererDaaIdGedNomOuPiece"_s, {TexteNet, TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return TableauEntiers64(
                         Stock(O).Stock.ParNomOuPiece(Id(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3)));
                 });
}

} // namespace

// Adds the payroll document members to a type declared elsewhere. Acces leads from one of its
// objects to the connection, the store and the documents behind it; each lambda keeps its own
// copy. The results use the shared Types, so DeclarerGed must have run before these members are
// called.
void DeclarerDocumentsPaie(TTypeNet &type, TAccesDocumentsPaie Acces)
{
    const QString filtre = Espace + u"QELFiltreCritere"_s;
    type.Methode(u"GetDocumentsCritereCTTQELPAIE"_s, {filtre},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return TableauTextes(Acces(O).Stock.Rechercher(Objet<TObjetFiltre>(A, 0).Paires, 0));
                 });
    type.Methode(u"GetDocumentDaaIdAvecCritereCTTQELPAIE"_s, {filtre, Entier64Net},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // Works on a copy: the contract's criterion must not stay in the caller's
                     // filter, or a second call for another contract would search for both.
                     // Contract 42 adds the pair CTTQELPAIE and "42".
                     QList<std::pair<QString, QString>> paires = Objet<TObjetFiltre>(A, 0).Paires;
                     paires << std::pair{u"CTTQELPAIE"_s,
                                         QString::number(AttendreNet<gnInt64>(A[1], u"aIdContrat"_s))};
                     return TableauTextes(Acces(O).Stock.Rechercher(paires, 0));
                 });
    // The node codes are read once, at declaration, and each lambda keeps its own.
    for (const auto &[nom, code] :
         {std::pair{u"RecupererArbogedidRetoursCRMs"_s, TStockDocuments::NoeudRetoursCrm()},
          {u"RecupererArbogedIdDSNADeposer"_s, TStockDocuments::NoeudDsnADeposer()},
          {u"RecupererArbogedIdDSNHistoDepot"_s, TStockDocuments::NoeudDsnHistorique()}})
        type.Methode(nom, {}, [Acces, code](TObjetNet &O, std::span<TValeurNet>) -> TValeurNet {
            // Tested first so that an empty text always means nobody is connected. A node number
            // of 0 from the store is returned as "0", not as empty text.
            if (!Acces(O).Connexion.Connecte()) {
                Acces(O).Connexion.Refuser(u"Aucun collaborateur connecté."_s);
                return QString();
            }
            // Callers judge a node reading by the error texts: an earlier call's refusal is not its own.
            Acces(O).Connexion.Refuser({});
            return QString::number(Acces(O).Stock.NoeudParCode(code));
        });
    type.Methode(u"DeplacerFichierDsnDansHistoDepot"_s, {Entier64Net},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return qint32(
                         Acces(O).Stock.DeplacerDsnDansHistorique(AttendreNet<gnInt64>(A[0], u"aDsnId"_s)));
                 });
    type.Methode(u"RecupererModeleDossier"_s, {TexteNet, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // The store takes the texts in the reverse order of the method's parameters:
                     // the second one first. The final 0 means no contract, which makes it a
                     // dossier's template.
                     return NouveauDocument(Acces(O).Stock.Modele(Texte(A, 1), Texte(A, 0), 0));
                 });
    type.Methode(u"RecupererModeleContrat"_s, {TexteNet, Entier64Net, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     const qint64 contrat = AttendreNet<gnInt64>(A[1], u"aIdContrat"_s);
                     // Contract 0 would ask the store for the dossier's template instead, so it is
                     // answered with a null before the store is called.
                     if (contrat == 0)
                         return TRefNet();
                     return NouveauDocument(Acces(O).Stock.Modele(Texte(A, 2), Texte(A, 0), contrat));
                 });
    type.Methode(u"RecupererModeleCabinet"_s, {Entier64Net, TexteNet, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return NouveauDocument(Acces(O).Documents.ModeleCabinet(
                         AttendreNet<gnInt64>(A[0], u"aAdrIdDossierCabinet"_s), Texte(A, 1), Texte(A, 2)));
                 });
    type.Methode(u"SauverModeleDossier"_s, {TexteNet, TexteNet, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // The third text goes first, then the first, then the contract, 0 for a
                     // dossier, and the second text last. SauverModeleContrat follows the same
                     // order.
                     return Acces(O).Stock.SauverModele(Texte(A, 2), Texte(A, 0), 0, Texte(A, 1));
                 });
    type.Methode(u"SauverModeleContrat"_s, {TexteNet, TexteNet, Entier64Net, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     const qint64 contrat = AttendreNet<gnInt64>(A[2], u"aIdContrat"_s);
                     // Without this test the template would be saved as the dossier's own. Unlike
                     // the reading, which just answers null, saving leaves an error text to
                     // explain the false.
                     if (contrat == 0) {
                         Acces(O).Connexion.Refuser(u"Modèle de contrat sans contrat."_s);
                         return false;
                     }
                     return Acces(O).Stock.SauverModele(Texte(A, 3), Texte(A, 0), contrat, Texte(A, 1));
                 });
    type.Methode(u"SauverModeleCabinet"_s, {Entier64Net, TexteNet, TexteNet, TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     // Firm templates go through Documents, not straight to the store, and are
                     // addressed by the id of the firm's dossier.
                     return Acces(O).Documents.SauverModeleCabinet(
                         AttendreNet<gnInt64>(A[0], u"aAdrIdDossierCabinet"_s), Texte(A, 1), Texte(A, 2),
                         Texte(A, 3));
                 });
    type.Methode(u"ValiderTokenAsync"_s, {TexteNet},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Acces(O).Documents.ValiderJeton(Texte(A, 0));
                 });
    type.Methode(u"TelechargerDocumentsEtabUlmar"_s, {Entier64Net, Entier64Net},
                 [Acces](TObjetNet &O, std::span<TValeurNet> A) -> TValeurNet {
                     return Acces(O).Documents.TelechargerDocumentsEtab(
                         AttendreNet<gnInt64>(A[0], u"aIdEtab"_s),
                         AttendreNet<gnInt64>(A[1], u"aPlanClass"_s));
                 });
}

void DeclarerGed(IRegistreNet &Registre)
{
    Types.TableauTexte = Registre.Type(u"System.String[]"_s);
    Types.TableauEntier64 = Registre.Type(u"System.Int64[]"_s);
    // Fails at declaration, with a clear message, rather than at the first search when the missing
    // type would be used. The bridge must have registered its array types by then.
    if (!Types.TableauTexte || !Types.TableauEntier64)
        throw std::runtime_error("Le pont ne déclare pas les tableaux de textes et d'entiers 64 bits");
    // Sets Types.Document and Types.Critere, which the service's methods need for their results.
    DeclarerRecords(Registre);
    DeclarerService(Registre);
}

void DefinirQuestionService(TQuestionService Question)
{
    // Service objects that already exist keep the chooser they were given at construction; only
    // later ones take the change into account.
    QuestionService = Question;
}

FilService::TMessageFil RepondreChoixClassement(const FilService::TMessageFil &Question)
{
    // The size is tested before each position is read, so a message of another length gives null
    // pointers throughout and is refused by the single test below. The request code at position 0
    // is not examined here.
    const auto *ids = Question.size() == 7 ? std::get_if<QList<qint64>>(&Question.at(1)) : nullptr;
    const auto *parents = Question.size() == 7 ? std::get_if<QList<qint64>>(&Question.at(2)) : nullptr;
    const auto *libelles = Question.size() == 7 ? std::get_if<QStringList>(&Question.at(3)) : nullptr;
    const auto *initial = Question.size() == 7 ? std::get_if<qint64>(&Question.at(4)) : nullptr;
    const auto *dossiers = Question.size() == 7 ? std::get_if<QStringList>(&Question.at(5)) : nullptr;
    const auto *dossier = Question.size() == 7 ? std::get_if<QString>(&Question.at(6)) : nullptr;
    // The three lists are read with one index, so parents and labels must be as long as the ids.
    // The dialogue also needs a QApplication; without one the answer is the same false as for a
    // cancelled choice.
    if (!ids || !parents || !libelles || !initial || !dossiers || !dossier ||
        parents->size() != ids->size() || libelles->size() != ids->size() ||
        !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {false};
    QList<TNoeudClassement> noeuds;
    for (qsizetype i = 0; i < ids->size(); ++i)
        noeuds << TNoeudClassement{ids->at(i), parents->at(i), libelles->at(i)};
    const std::optional<TChoixClassement> choix = ChoisirClassement(noeuds, *initial, *dossiers, *dossier);
    // A cancelled dialogue sends a single false, which ChoixParLeProgramme reads as no choice.
    if (!choix)
        return {false};
    // ChoixParLeProgramme expects exactly these three values in this order, the node as a 64-bit
    // integer and the dossier code as text.
    return {true, choix->Noeud, choix->CodeDossier};
}

// The service's hook: its way to ask the program, for the stores it creates.
extern "C" __attribute__((visibility("default"))) void
qel_veyclient_definir_question(TQuestionService Question)
{
    // C linkage keeps the function's name unmangled, and default visibility keeps it exported even
    // if the library hides its symbols, so it can be looked up by its plain name.
    DefinirQuestionService(Question);
}
