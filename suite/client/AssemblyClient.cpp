// The client component's assembly: the types the program reaches by name over the bridge, each over
// the component's own services (TConnexionClient and its base). Records are built from rows of the
// base; a record's property names the column of the same words (camel case to upper case with
// underscores, after the table's prefix, Booleans and integers under B_ and I_), or an alias.
#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "platform/dotnet/Composant.h"
#include "suite/client/AccesService.h"
#include "suite/client/AssemblyClientInterne.h"
#include "suite/client/AssemblyCompta.h"
#include "suite/client/AssemblyGed.h"
#include "suite/client/AvancementClient.h"
#include "suite/client/BasesClient.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/DialogueChoixCollaborateur.h"
#include "suite/client/DocumentsPaie.h"
#include "suite/client/DroitsBases.h"
#include "suite/client/MembresService.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/PaieClient.h"
#include "suite/client/PortailClient.h"
#include "suite/client/SessionsClient.h"
#include "suite/client/StockDocuments.h"
#include "suite/client/TraceClient.h"
#include "suite/client/service/ServiceDistant.h"

#include <QApplication>
#include <QRegularExpression>

#include <array>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace AssemblyClientInterne;

namespace {

// Parameter type of the members that take a product. Those that use the argument read it as an
// integer and keep its low byte; a few accept it only for the signature and ignore it.
const QString ProduitNet = u"QELVeyClientCOM.TypeProduit"_s;

// Types that records hand out, found once the assembly has declared them.
struct TTypes
{
    // These point to types owned by the registry and are null until registration fills them. The
    // functions that build records dereference them without a test, so none may run before
    // EnregistrerInterne has finished.
    const TTypeNet *Collaborateur = nullptr;
    const TTypeNet *Dossier = nullptr;
    const TTypeNet *Societe = nullptr;
    const TTypeNet *Banque = nullptr;
    const TTypeNet *Exercice = nullptr;
    const TTypeNet *ConnexionSysteme = nullptr;
    const TTypeNet *TableauTexte = nullptr;
    const TTypeNet *Environnement = nullptr;
};
// Shared by the whole process: written during registration, then only read when a member hands out
// a record.
TTypes Types;

// The kinds of a record's properties, as TProprieteRecord lists them.
enum class TSorteValeur { Texte, Booleen, Entier, Entier64, Reel };

// A record: a row of the base read property by property when asked, or (records made without a row)
// its values by property name; and the session it came from for the members that read more.
class TObjetEnregistrement : public TObjetNet
{
public:
    TObjetEnregistrement(const TTypeNet &Type, TConnexionPartagee Connexion)
        : TObjetNet(Type)
        , FConnexion(std::move(Connexion))
    {}
    // Used only when DepuisLigne is false. The keys are the property names exactly as declared,
    // and a value is returned as stored, without conversion.
    QHash<QString, TValeurNet> Valeurs;
    // The dossier's code, set by Dossier() and by no other builder here. The dossier's members use
    // it to query its cabinet, exercise and banks.
    QString Code;
    // The row is kept whole, so members can also read columns that are not declared properties,
    // such as DOS_EXO_CODE for the current exercise.
    TEnregistrementClient Ligne;
    // Set for a record made from a row: its properties come from Ligne, under this prefix and aliases.
    bool DepuisLigne = false;
    QString Prefixe;
    QHash<QString, QString> Alias;
    // Requires a session. Records the program creates through a constructor are given nullptr, so
    // only members of types built from a session, such as Dossier, may call this.
    TConnexionClient &Connexion() const { return *FConnexion; }
    const TConnexionPartagee &Partagee() const { return FConnexion; }

private:
    TConnexionPartagee FConnexion;
};

// The kind of a property is the list it stands in. The records below are filled by position
// (texts, Booleans, integers, 64-bit integers, reals), so changing the order of these fields means
// changing every initialiser with them.
struct TProprieteRecord
{
    QStringList Textes;
    QStringList Booleens;
    QStringList Entiers;
    QStringList Entiers64;
    QStringList Reels;
};

// The columns a property may come from: prefix + column, then its B_ and I_ forms.
const std::array<QString, 3> &Colonnes(const QString &Prefixe, const QString &Nom)
{
    // Every property read asks for its columns: a list of 2,000 dossiers ran the two replacements
    // 160,000 times. The names are the types' own, a few hundred: each is worked out once per thread.
    thread_local QHash<std::pair<QString, QString>, std::array<QString, 3>> colonnes;
    // The prefix is part of the key because the same property name occurs in several tables: "nom"
    // is DOS_NOM for a dossier and SOC_NOM for a cabinet.
    const std::pair cle{Prefixe, Nom};
    if (const auto connue = colonnes.constFind(cle); connue != colonnes.cend())
        return *connue;
    // Puts an underscore between a small letter or digit and the capital after it: "codePostal"
    // becomes "code_Postal", and "codeA2Pays" becomes "code_A2_Pays".
    static const QRegularExpression minuscule(u"([a-z0-9])([A-Z])"_s);
    // Separates a run of capitals from the word that follows it. "codeINSEENaissance" is
    // "code_INSEENaissance" after the first replacement, and this one makes it
    // "code_INSEE_Naissance", hence CODE_INSEE_NAISSANCE.
    static const QRegularExpression sigle(u"([A-Z])([A-Z][a-z])"_s);
    QString texte = Nom;
    const QString colonne = texte.replace(minuscule, u"\\1_\\2"_s).replace(sigle, u"\\1_\\2"_s).toUpper();
    // For DOS_ and "arretActivite" this stores DOS_ARRET_ACTIVITE, DOS_B_ARRET_ACTIVITE and
    // DOS_I_ARRET_ACTIVITE. The reference returned points into the hash, and a later insertion may
    // move the entries: use it before asking for another property, as ValeurColonne does.
    return *colonnes.insert(cle,
                            {Prefixe + colonne, Prefixe + u"B_"_s + colonne, Prefixe + u"I_"_s + colonne});
}

// The value of a property from a row: alias first, then its columns in turn.
QVariant ValeurColonne(const TEnregistrementClient &Ligne, const QString &Prefixe, const QString &Nom,
                       const QHash<QString, QString> &Alias)
{
    // An alias decides alone. When the row lacks the aliased column the answer is an invalid
    // variant, and the names derived from the property are not tried.
    if (const auto alias = Alias.constFind(Nom); alias != Alias.cend())
        return Ligne.value(*alias);
    // The first column present in the row wins, even when its value is null: constFind tells a
    // null column from a missing one, which value() would not.
    for (const QString &candidat : Colonnes(Prefixe, Nom))
        if (const auto valeur = Ligne.constFind(candidat); valeur != Ligne.cend())
            return *valeur;
    return {};
}

// An invalid or null variant becomes an empty text, false or zero, so a property whose column is
// missing from the row still answers with a value of its declared kind. Text that does not read as
// a number also gives zero, hence false for a Boolean.
TValeurNet Convertir(const QVariant &Valeur, TSorteValeur Sorte)
{
    switch (Sorte) {
    case TSorteValeur::Texte:
        return Valeur.toString();
    case TSorteValeur::Booleen:
        return Valeur.toInt() != 0;
    case TSorteValeur::Entier:
        // The casts here and below settle which integer type goes to the bridge; the property's
        // kind and the value's type must agree.
        return qint32(Valeur.toInt());
    case TSorteValeur::Entier64:
        return qint64(Valeur.toLongLong());
    case TSorteValeur::Reel:
        return Valeur.toDouble();
    }
    return {};
}

// A record of a row keeps the row and reads a property when it is asked: a record has up to a hundred
// properties and the lists of the main window read five of them on each of thousands of dossiers.
std::shared_ptr<TObjetEnregistrement> Remplir(const TTypeNet &Type, const TEnregistrementClient &Ligne,
                                              const QString &Prefixe, const QHash<QString, QString> &Alias,
                                              TConnexionPartagee Connexion)
{
    // Code is not set here: a caller whose record has members that query by code must set it, as
    // Dossier() does. Connexion may be null for a record that only reads its own row.
    auto objet = std::make_shared<TObjetEnregistrement>(Type, std::move(Connexion));
    objet->Ligne = Ligne;
    objet->DepuisLigne = true;
    objet->Prefixe = Prefixe;
    objet->Alias = Alias;
    return objet;
}

// Declares one getter per name. Each captures its name and kind by value, because the lists may be
// temporaries that are gone when registration ends, as with the activities and the connection
// strings.
void DeclarerProprietes(TTypeNet &Type, const TProprieteRecord &Proprietes)
{
    for (const auto &[liste, sorte] : {std::pair{&Proprietes.Textes, TSorteValeur::Texte},
                                       {&Proprietes.Booleens, TSorteValeur::Booleen},
                                       {&Proprietes.Entiers, TSorteValeur::Entier},
                                       {&Proprietes.Entiers64, TSorteValeur::Entier64},
                                       {&Proprietes.Reels, TSorteValeur::Reel}})
        for (const QString &nom : *liste)
            Type.Propriete(nom, [nom, sorte](TObjetNet &Objet) -> TValeurNet {
                // The cast relies on each object of a type declared through this function being a
                // TObjetEnregistrement. A constructor added to such a type must create one too.
                const auto &e = static_cast<TObjetEnregistrement &>(Objet);
                // A record made without a row answers from Valeurs; a name never inserted gives a
                // default TValeurNet, so constructors fill each property they declare.
                if (!e.DepuisLigne)
                    return e.Valeurs.value(nom);
                return Convertir(ValeurColonne(e.Ligne, e.Prefixe, nom, e.Alias), sorte);
            });
}

const TProprieteRecord &ProprietesDossier()
{
    // Built once and shared by later calls. Some integer entries read like methods but are
    // properties: "getNbRelDossier" is looked up as DOS_GET_NB_REL_DOSSIER, then in its B_ and I_
    // forms. A name added here needs an alias only when its column differs from these three.
    static const TProprieteRecord p{
        u"adresse1 adresse1Fact adresse2 adresse2Fact adresse3 adresse3Fact adrid anneeOGA code codeA2Pays "
        "codeA2PaysFact codeA2PaysNaissance codeActivite codeCDI codeCompta codeGenre codeGesCom codeGroupe "
        "codeINSEE codeINSEENaissance codeJuridique codeNAF codePaie codePays codePaysFact codePaysNaissance "
        "codePostal codePostalFact codeRegion codeReglement codeTarif codeTitre codeTitreFact codeTVAClient "
        "codeVentilation collaborateurCreat collaborateurModif collectif communeNaissance dateCreat "
        "dateEntree "
        "dateHeureModif dateModif dateNaissance dateOGA dateSortie departementNaissance email fax "
        "formeJuridiqueAssujettiUnique FRP INSP jourFacturationAuto jourFindemois libActivite libGenre "
        "libPays "
        "libPaysFact libPaysNaissance libRegion libTitre libTitreLong memo1 memo2 memo3 motifSortie nif nom "
        "nomFact nomMarital nomPhonique numeroAdherentOGA numeroAgrementOGA numeroCompte numeroTVA "
        "numeroTVAFact NUMRC numTvaIntraAssujettiUnique prenom profession qualite regimeTvaAssujettiUnique "
        "SIRET telephone1 telephone2 typeIntegrationFiscale ville villeFact web depenseRecette "
        "integrationFiscale jurCodeInsee regimeFiscal regimeImposition regimeTva tenue typeRegimeFiscal"_s
            .split(u' '),
        u"isTirz morale reglementDecadaire reglementFindemois sortieAssujettiUnique SSF"_s.split(u' '),
        u"arretActivite delaiReglement getNbRelCorrespondant getNbRelDossier nombreEcheanceReglement "
        "periodeReglement typeAssujettiUnique"_s.split(u' '),
        {},
        {u"nombrePart"_s}};
    return p;
}

const QHash<QString, QString> &AliasDossier()
{
    // Needed where the column shortens or drops words. Without its alias, "sortieAssujettiUnique"
    // would be searched as DOS_SORTIE_ASSUJETTI_UNIQUE and its B_ and I_ forms, and "isTirz" as
    // DOS_IS_TIRZ; finding none, both would read as false.
    static const QHash<QString, QString> alias{
        {u"numTvaIntraAssujettiUnique"_s, u"DOS_NUM_TVA_INTRA_AU"_s},
        {u"regimeTvaAssujettiUnique"_s, u"DOS_REGIME_TVA_AU"_s},
        {u"formeJuridiqueAssujettiUnique"_s, u"DOS_FORME_JURIDIQUE_AU"_s},
        {u"sortieAssujettiUnique"_s, u"DOS_B_SORTIE_AU"_s},
        {u"typeAssujettiUnique"_s, u"DOS_I_TYPE_AU"_s},
        {u"isTirz"_s, u"DOS_B_TIRZ"_s},
    };
    return alias;
}

const TProprieteRecord &ProprietesSociete()
{
    // Only the text list is filled; the four others stay empty. A leading capital adds no
    // underscore: "EnvProdCpta" is read from SOC_ENV_PROD_CPTA.
    static const TProprieteRecord p{
        u"adresse1 adresse2 adresse3 code codeJuridique codeNAF codePostal codeProductionCompta "
        u"codeProductionGi "
        "codeProductionPaie codeTitre email EnvProdCpta EnvProdPaie fax memo nom NumeroTVA NUMRC responsable "
        "SIRET telephone1 telephone2 ville web"_s.split(u' ')};
    return p;
}

const QHash<QString, QString> &AliasSociete()
{
    // The columns say PROD where the properties say Production: the derived name would be
    // SOC_CODE_PRODUCTION_COMPTA.
    static const QHash<QString, QString> alias{{u"codeProductionCompta"_s, u"SOC_CODE_PROD_COMPTA"_s},
                                               {u"codeProductionGi"_s, u"SOC_CODE_PROD_GI"_s},
                                               {u"codeProductionPaie"_s, u"SOC_CODE_PROD_PAIE"_s}};
    return alias;
}

const TProprieteRecord &ProprietesBanque()
{
    // relationId stands in the fourth list, so it is handed out as a 64-bit integer; the empty
    // third list has to stay in place to keep the positions right.
    static const TProprieteRecord p{
        u"adresse1 adresse2 adresse3 BIC codePostal dDateFrst dDateRum domiciliation "
        "IBAN libelle pays RelTypeCode RelTypeLibelle RIB RUM ville"_s.split(u' '),
        {u"isBanqueClient"_s, u"isDefaut"_s},
        {},
        {u"relationId"_s},
        {}};
    return p;
}

const QHash<QString, QString> &AliasBanque()
{
    // The leading "d" of the dates would count as a word of its own, giving BQ_D_DATE_FRST, and
    // the "is" of the flags likewise.
    static const QHash<QString, QString> alias{{u"dDateFrst"_s, u"BQ_DATE_FRST"_s},
                                               {u"dDateRum"_s, u"BQ_DATE_RUM"_s},
                                               {u"isBanqueClient"_s, u"BQ_B_CLIENT"_s},
                                               {u"isDefaut"_s, u"BQ_B_DEFAUT"_s}};
    return alias;
}

const TProprieteRecord &ProprietesCollaborateur()
{
    static const TProprieteRecord p{
        u"Code CodeSecuCompta CodeSecuGesCom CodeSecuPaie Email Fax FonctionCode FonctionLibelle "
        u"MotpasseCrypte "
        "Nom Poste Prenom ServiceCode ServiceLibelle SocieteCode SocieteLibelle Telephone TitreCode "
        "TitreLibelle"_s.split(u' '),
        {},
        {u"getNbsecuriteVey"_s}};
    return p;
}

const QHash<QString, QString> &AliasCollaborateur()
{
    // Two of these leave the COL_ prefix. SocieteLibelle needs the cabinet's SOC_NOM in the same
    // row, and MotpasseCrypte reads JETON, which getCollab adds to its copy of the row. A row
    // without these entries answers an empty text.
    static const QHash<QString, QString> alias{{u"SocieteCode"_s, u"COL_SOC_CODE"_s},
                                               {u"SocieteLibelle"_s, u"SOC_NOM"_s},
                                               {u"MotpasseCrypte"_s, u"JETON"_s}};
    return alias;
}

const TProprieteRecord &ProprietesExercice()
{
    // "courant" is found in EXO_COURANT, which the dossier's exerciceCourant member puts in the
    // row itself.
    static const TProprieteRecord p{u"code codePrecedent dateCloture dateDebut dateFin"_s.split(u' '),
                                    {u"cloture"_s, u"courant"_s}};
    return p;
}

const TProprieteRecord &ProprietesEnvironnement()
{
    static const TProprieteRecord p{
        u"cheminEnvVeyPaie code codeCabinetCompta codeCabinetPaie jsnSup libelle srvCommun "
        "srvCommunQELPaie srvData srvDataQELPaie"_s.split(u' '),
        {},
        {u"codeProductionCompta"_s, u"codeProductionPaie"_s}};
    return p;
}

const QHash<QString, QString> &AliasEnvironnement()
{
    // The derived name for "srvCommunQELPaie" would be ENV_SRV_COMMUN_QEL_PAIE. The two production
    // codes are listed as integers, and their aliases name the I_ column directly because an alias
    // is not tried in several forms.
    static const QHash<QString, QString> alias{
        {u"cheminEnvVeyPaie"_s, u"ENV_CHEMIN_ENV_PAIE"_s},
        {u"codeCabinetCompta"_s, u"ENV_CODE_CAB_COMPTA"_s},
        {u"codeCabinetPaie"_s, u"ENV_CODE_CAB_PAIE"_s},
        {u"srvCommunQELPaie"_s, u"ENV_SRV_COMMUN_PAIE"_s},
        {u"srvDataQELPaie"_s, u"ENV_SRV_DATA_PAIE"_s},
        {u"codeProductionCompta"_s, u"ENV_I_CODE_PROD_COMPTA"_s},
        {u"codeProductionPaie"_s, u"ENV_I_CODE_PROD_PAIE"_s},
    };
    return alias;
}

// No row gives a null reference, which the program receives as a null object. Callers can
// therefore pass the result of a lookup straight in.
TRefNet Dossier(const TConnexionPartagee &Connexion, const std::optional<TEnregistrementClient> &Ligne)
{
    if (!Ligne)
        return {};
    auto objet = Remplir(*Types.Dossier, *Ligne, u"DOS_"_s, AliasDossier(), Connexion);
    objet->Code = Ligne->value(u"DOS_CODE"_s).toString();
    return objet;
}

TRefNet Societe(const TConnexionPartagee &Connexion, const std::optional<TEnregistrementClient> &Ligne)
{
    if (!Ligne)
        return {};
    return Remplir(*Types.Societe, *Ligne, u"SOC_"_s, AliasSociete(), Connexion);
}

// Creates the bridge's own string array: its constructor takes the length, then Set writes each
// element. Two texts give a length of 2 and the calls Set(0, ...) and Set(1, ...); an empty list
// gives an array of length 0, not a null one.
TRefNet TableauTextes(const QStringList &Textes)
{
    const TConstructeurNet &creation = Types.TableauTexte->Constructeurs.value(NumeroSignature({EntierNet}));
    TValeurNet longueur = qint32(Textes.size());
    TRefNet tableau = creation.Creer(std::span<TValeurNet>(&longueur, 1));
    const TMethodeNet ecrire = Types.TableauTexte->Methodes.value(u"Set"_s).front();
    for (qsizetype i = 0; i < Textes.size(); ++i) {
        TValeurNet arguments[] = {qint32(i), Textes.at(i)};
        ecrire.Appel(*tableau, arguments);
    }
    return tableau;
}

// A counting member that prepares a list, and the member that hands out its elements.
void DeclarerListe(
    TTypeNet &Type, const QString &Compter, const QStringList &Parametres,
    std::function<QList<TEnregistrementClient>(TObjetService &, std::span<TValeurNet>)> Lire,
    const QString &Element,
    std::function<TRefNet(const TConnexionPartagee &, const TEnregistrementClient &)> Construire)
{
    Type.Methode(Compter, Parametres,
                 [Lire, Compter](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     TObjetService &service = Service(Objet);
                     // The service object holds a single prepared list, so each counting call
                     // replaces the one before. If Lire raises, neither the list nor its owner's
                     // name has changed yet.
                     service.Liste = Lire(service, A);
                     // Remembers which member prepared the list, so that an element member of
                     // another family cannot read it.
                     service.TypeListe = Compter;
                     return qint32(service.Liste.size());
                 });
    Type.Methode(
        Element, {EntierNet}, [Construire, Compter, Element](TObjetNet &Objet, std::span<TValeurNet> A) {
            TObjetService &service = Service(Objet);
            const qint32 position = Entier(A, 0);
            // Positions run from 0 to the count minus 1. After getNbDossiersAutorises answers 3,
            // getDossierAutorise accepts 0 to 2; if getNbCabinetsAutorises is called in between,
            // any position raises, because the list now belongs to another member.
            if (service.TypeListe != Compter || position < 0 || position >= service.Liste.size())
                throw std::out_of_range(u"%1 : position %2 hors de la liste préparée par %3"_s.arg(Element)
                                            .arg(position)
                                            .arg(Compter)
                                            .toStdString());
            // A new record is built on each call: asking twice for the same position gives two
            // distinct objects over the same row.
            return TValeurNet(Construire(service.Connexion, service.Liste.at(position)));
        });
}

// The sign-in service's creation and upgrade of bases from a structure file.
void DeclarerBases(TTypeNet &Type)
{
    // A TBasesClient is made for each call around the current session, so these three members
    // share no state besides that session.
    Type.Methode(u"isMajNecessaire"_s, {TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return TBasesClient(*Service(Objet).Connexion).MajNecessaire(Texte(A, 0), Texte(A, 1));
                 });
    // The third text belongs to the signature only; the upgrade receives the first two.
    Type.Methode(u"majBDD"_s, {TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return TBasesClient(*Service(Objet).Connexion).MettreAJour(Texte(A, 0), Texte(A, 1));
                 });
    Type.Methode(
        u"creeBDD"_s, {TexteNet, TexteNet, TexteNet},
        [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            return TBasesClient(*Service(Objet).Connexion).Creer(Texte(A, 0), Texte(A, 1), Texte(A, 2));
        });
}

// The rest of the sign-in service: server checks, production lists, activities, collaborators of a
// level, TIRZ dossiers and the portal's address of a dossier.
void DeclarerConnexionSuite(IRegistreNet &Registre, TTypeNet &Type)
{
    Type.Methode(u"isMariaDb"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        // A MariaDB server puts its name in the version text. No row, or a version without that
        // name, answers false.
        TMariaDBResultat resultat(Service(Objet).Connexion->Connexion(), u"SELECT VERSION()"_s, true);
        return resultat.Suivant() && resultat.Texte(0).contains(u"MariaDB"_s, Qt::CaseInsensitive);
    });
    // The product is not used: the codes depend only on the signed-in collaborator's session and
    // the cabinet given second.
    Type.Methode(u"CodesDossierAutorisesProduction"_s, {ProduitNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     QStringList codes;
                     for (const TEnregistrementClient &dossier :
                          Service(Objet).Connexion->DossiersAutorisesCabinet(Texte(A, 1)))
                         codes << dossier.value(u"DOS_CODE"_s).toString();
                     return TableauTextes(codes);
                 });
    DeclarerListe(
        Type, u"RecupererListeSocietesProduction"_s, {ProduitNet},
        [](TObjetService &S, std::span<TValeurNet>) { return S.Connexion->CabinetsAutorises(); },
        u"RecupererSocieteProduction"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Societe(C, L); });
    const TProprieteRecord activite{{u"Code"_s, u"Libelle"_s}};
    // The reference is captured by the element member below and used long after this function
    // returns, so the registry must keep its types at a fixed address.
    TTypeNet &typeActivite = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Activite"_s);
    DeclarerProprietes(typeActivite, activite);
    // A property that prepares the list its element member reads.
    Type.Propriete(u"NbListeActivites"_s, [](TObjetNet &Objet) -> TValeurNet {
        TObjetService &service = Service(Objet);
        service.Liste = service.Connexion->Activites();
        service.TypeListe = u"NbListeActivites"_s;
        return qint32(service.Liste.size());
    });
    // Written out by hand because its counter is a property, while DeclarerListe declares a
    // counting method. It keeps the same rule: the last list prepared must be the activities and
    // the position must lie within it.
    Type.Methode(u"RecupererActivite"_s, {EntierNet},
                 [&typeActivite](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     TObjetService &service = Service(Objet);
                     const qint32 position = Entier(A, 0);
                     if (service.TypeListe != u"NbListeActivites"_s || position < 0 ||
                         position >= service.Liste.size())
                         throw std::out_of_range("RecupererActivite : position hors de la liste préparée");
                     return TRefNet(
                         Remplir(typeActivite, service.Liste.at(position), u"ACT_"_s, {}, service.Connexion));
                 });
    // The portfolio of the signed-in collaborator only, read by getPortefeuilleProductionAvecParcours.
    Type.Methode(
        u"getNbDossiersPortefeuilleProductionCollaborateur"_s, {TexteNet, TexteNet, EntierNet},
        [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            TObjetService &service = Service(Objet);
            // Codes are compared without regard to case, so a collaborator signed in as "AB" may
            // ask for "ab". Another code raises instead of answering zero, which would look like
            // an empty portfolio.
            if (Texte(A, 1).compare(service.Connexion->Collaborateur().value(u"COL_CODE"_s).toString(),
                                    Qt::CaseInsensitive) != 0)
                throw std::invalid_argument(
                    u"Le portefeuille d'un autre collaborateur (%1) n'est pas accessible"_s.arg(Texte(A, 1))
                        .toStdString());
            // The signature has no product parameter, so product 4 is fixed here; the integer
            // passed third is not read.
            service.Liste = service.Connexion->PortefeuilleProduction(4, Texte(A, 0));
            // Carries the name of the counter declared with getPortefeuilleProductionAvecParcours
            // and not this member's own, otherwise that element member would refuse the list.
            service.TypeListe = u"getNbDossiersPortefeuilleProduction"_s;
            return qint32(service.Liste.size());
        });
    DeclarerListe(
        Type, u"RecupererListeCollabAvecNiveauCodeProdGI"_s, {EntierNet, TexteNet},
        [](TObjetService &S, std::span<TValeurNet> A) {
            return S.Connexion->CollaborateursNiveau(Entier(A, 0), Texte(A, 1));
        },
        u"RecupererCollabAvecNiveauCodeProdGI"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) {
            return TRefNet(Remplir(*Types.Collaborateur, L, u"COL_"_s, AliasCollaborateur(), C));
        });
    Type.Methode(u"getDossierProduction"_s, {TexteNet, ProduitNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TConnexionPartagee &cnx = Service(Objet).Connexion;
                     // The mask keeps the low byte of the enumeration value: 4 stays 4, and 260
                     // (0x104) also becomes 4.
                     return Dossier(cnx, cnx->DossierProduction(Texte(A, 0), Entier(A, 1) & 0xFF));
                 });
    DeclarerListe(
        Type, u"getNbDossierZOV"_s, {},
        [](TObjetService &S, std::span<TValeurNet>) { return S.Connexion->DossiersZov(); },
        u"getDossierZOV"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    DeclarerListe(
        Type, u"GetNbDossierListeVey"_s, {EntierNet},
        [](TObjetService &S, std::span<TValeurNet> A) { return S.Connexion->DossiersListe(Entier(A, 0)); },
        u"GetDossierListeVey"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    // The address id comes as text; one that does not read is no dossier.
    for (const auto &[nom, colonne] : {std::pair{u"isDossierZOV"_s, u"DOS_B_ZOV"_s},
                                       {u"isDossierNetEntreprise"_s, u"DOS_B_NET_ENTREPRISE"_s}})
        Type.Methode(nom, {TexteNet}, [colonne](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            bool ok = false;
            const qint64 adrId = Texte(A, 0).trimmed().toLongLong(&ok);
            // The base is queried only when the whole text was a number: " 42 " is searched as 42,
            // while "12a" or an empty text answers false at once.
            return ok && Service(Objet).Connexion->DossierMarque(adrId, colonne);
        });
    Type.Methode(u"IsTirz"_s, {TexteNet}, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        // This comparison is case-sensitive, unlike the comparison of collaborator codes. The
        // three members on these dossiers each ask the session for the list again, so the count
        // and the array come from separate reads.
        return Service(Objet).Connexion->CodesDossiersTirz().contains(Texte(A, 0));
    });
    Type.Methode(u"getNbDossiersTIRZ"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return qint32(Service(Objet).Connexion->CodesDossiersTirz().size());
    });
    Type.Methode(u"RecupererCodesDossiersTIRZ"_s, {},
                 [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                     return TableauTextes(Service(Objet).Connexion->CodesDossiersTirz());
                 });
    // The filter object that the program fills and passes to GetNbDossierFiltre. Its name must
    // stay the same as the parameter type given there, and DossiersFiltres receives the object as
    // it is.
    DeclarerSac(Registre, u"QELVeyClientCOM.Dossier.QELFiltreDossier"_s,
                {{u"CodeGroupe"_s, gnString},
                 {u"sEtabCode"_s, gnString},
                 {u"sGenreCode"_s, gnString},
                 {u"adrId"_s, gnInt64},
                 {u"DateSortieLimite"_s, gnObject},
                 {u"CodesMissions"_s, gnObject},
                 {u"CollaborateursLies"_s, gnObject},
                 {u"tabEtabCode"_s, gnObject}});
    DeclarerListe(
        Type, u"GetNbDossierFiltre"_s, {u"QELVeyClientCOM.Dossier.QELFiltreDossier"_s},
        [](TObjetService &S, std::span<TValeurNet> A) { return DossiersFiltres(*S.Connexion, A[0]); },
        u"GetDossierFiltre"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    // The option and the collaborator flag choose nothing here: the session is the dossier's.
    Type.Methode(u"getUrlCorvane"_s, {EntierNet, TexteNet, u"System.Boolean"_s},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // The dossier code is the second argument; the first and third are accepted
                     // and not read.
                     return TPortailClient(*Service(Objet).Connexion).SessionDossier(Texte(A, 1));
                 });
}

// The component's sign-in dialog, modal, asking again until Essayer accepts or the user gives up.
bool ConnexionParDialogue(TConnexionClient &Cnx, const QString &Titre, const QString &Code,
                          const std::function<bool(const QString &, const QString &)> &Essayer)
{
    // Widgets need a QApplication: Qt aborts a process that creates one under a mere
    // QCoreApplication. The cast also fails when there is no application object at all, and both
    // cases end as an ordinary refusal.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Cnx.Refuser(u"Connexion avec fenêtre impossible : le programme n'a pas d'interface graphique."_s);
        return false;
    }
    // Shared by reference with the dialog's callback. That is sound because exec() returns before
    // the variable goes out of scope.
    bool accepte = false;
    TDialogueChoixCollaborateur dialogue(
        Titre, Code,
        [&Cnx, &accepte, &Essayer](const QString &C, const QString &MotDePasse, QString &Erreur) {
            accepte = Essayer(C, MotDePasse);
            // On a refused try the session's reason goes into the dialog for the user to read
            // before trying again.
            if (!accepte)
                Erreur = Cnx.ErrMsg();
            return accepte;
        });
    // Both are required: the dialog closed by acceptance, and the last try accepted by the
    // session.
    if (dialogue.exec() == QDialog::Accepted && accepte)
        return true;
    // Keeps the reason of a try that was refused before the user gave up. "Connexion abandonnée."
    // is recorded only when the session holds no reason, as when the window is closed without any
    // try.
    if (!accepte && Cnx.ErrMsg().isEmpty())
        Cnx.Refuser(u"Connexion abandonnée."_s);
    return false;
}

void DeclarerConnexion(IRegistreNet &Registre)
{
    TTypeNet &type = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.QELConnexion"_s);
    DeclarerMembresCommuns(type);
    // The component's own sign-in dialog, modal, until a sign-in succeeds or the user gives up.
    type.Methode(u"ConnectavecIHM"_s, {TexteNet, TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // The arguments come as code, server, base, title. The title and the first
                     // code go to the dialog, while the server and base are held for each try,
                     // where the user's own code and password complete the call to Connect.
                     TConnexionClient &cnx = *Service(Objet).Connexion;
                     const QString serveur = Texte(A, 1);
                     const QString base = Texte(A, 2);
                     return ConnexionParDialogue(
                         cnx, Texte(A, 3), Texte(A, 0),
                         [&cnx, serveur, base](const QString &Code, const QString &Mdp) {
                             return cnx.Connect(Code, Mdp, serveur, base);
                         });
                 });
    // The maintenance sign-ins take the system account, checked against its file.
    type.Methode(u"ConnectMaintenance"_s, {TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->ConnectSysteme(Texte(A, 0), Texte(A, 1), Texte(A, 2),
                                                                     {});
                 });
    type.Methode(u"ConnectMaintenanceavecIHM"_s, {TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // No code is proposed in the dialog here; what the user types goes to
                     // ConnectSysteme, with the server taken from the first argument and the title
                     // from the second.
                     TConnexionClient &cnx = *Service(Objet).Connexion;
                     const QString serveur = Texte(A, 0);
                     return ConnexionParDialogue(cnx, Texte(A, 1), {},
                                                 [&cnx, serveur](const QString &Code, const QString &Mdp) {
                                                     return cnx.ConnectSysteme(Code, Mdp, serveur, {});
                                                 });
                 });
    type.Propriete(u"isConnexionNomade"_s, [](TObjetNet &) -> TValeurNet { return false; });
    type.Methode(u"getCollab"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        TConnexionClient &cnx = *Service(Objet).Connexion;
        // Before a sign-in the answer is a null object, not a record with empty fields.
        if (!cnx.Connecte())
            return TRefNet();
        // A copy, so the token added below stays out of the session's own row.
        TEnregistrementClient ligne = cnx.Collaborateur();
        // The password is never handed back: the session token stands for it.
        ligne.insert(u"JETON"_s, cnx.Jeton());
        return TRefNet(
            Remplir(*Types.Collaborateur, ligne, u"COL_"_s, AliasCollaborateur(), Service(Objet).Connexion));
    });
    type.Methode(u"CodesDossiersAutorises"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return TableauTextes(Service(Objet).Connexion->CodesDossiersAutorises());
    });
    DeclarerListe(
        type, u"getNbDossiersAutorises"_s, {},
        [](TObjetService &S, std::span<TValeurNet>) { return S.Connexion->DossiersAutorises(); },
        u"getDossierAutorise"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    DeclarerListe(
        type, u"getNbDossierAutorisesProduction"_s, {ProduitNet, TexteNet},
        [](TObjetService &S, std::span<TValeurNet> A) {
            return S.Connexion->DossiersAutorisesCabinet(Texte(A, 1));
        },
        u"DossierAutoriseProduction"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    DeclarerListe(
        type, u"getNbDossiersPortefeuilleProduction"_s, {ProduitNet, TexteNet},
        [](TObjetService &S, std::span<TValeurNet> A) {
            return S.Connexion->PortefeuilleProduction(Entier(A, 0) & 0xFF, Texte(A, 1));
        },
        u"getPortefeuilleProductionAvecParcours"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Dossier(C, L); });
    // One body for two members, which differ only in the lookup. The flag is captured by value,
    // since the loop's variables are gone when the program calls.
    for (const auto &[nom, parCabinet] : {std::pair{u"RecupererEnvironnementParSociete"_s, true},
                                          {u"RecupererEnvironnementParDossier"_s, false}})
        type.Methode(nom, {TexteNet}, [parCabinet](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            const TConnexionPartagee &cnx = Service(Objet).Connexion;
            const std::optional<TEnregistrementClient> ligne =
                parCabinet ? cnx->EnvironnementParCabinet(Texte(A, 0))
                           : cnx->EnvironnementParDossier(Texte(A, 0));
            if (!ligne)
                return TRefNet();
            return TRefNet(Remplir(*Types.Environnement, *ligne, u"ENV_"_s, AliasEnvironnement(), cnx));
        });
    DeclarerListe(
        type, u"getNbCabinetsAutorises"_s, {},
        [](TObjetService &S, std::span<TValeurNet>) { return S.Connexion->CabinetsAutorises(); },
        u"getCabinetAutorises"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Societe(C, L); });
    // Takes the collaborator's code as its argument but answers for the session. Any other code
    // raises. The element member's spelling is part of the name the program calls, so it must be
    // kept as it is.
    DeclarerListe(
        type, u"RecupererListeSocieteAutorisesCollab"_s, {TexteNet},
        [](TObjetService &S, std::span<TValeurNet> A) {
            // Only the signed-in collaborator's own cabinets are listed.
            const QString code = Texte(A, 0);
            if (code.compare(S.Connexion->Collaborateur().value(u"COL_CODE"_s).toString(),
                             Qt::CaseInsensitive) != 0)
                throw std::invalid_argument(
                    u"Les cabinets d'un autre collaborateur (%1) ne sont pas accessibles"_s.arg(code)
                        .toStdString());
            return S.Connexion->CabinetsAutorises();
        },
        u"RecupererCabinietAurorise"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Societe(C, L); });
    type.Methode(u"isDossierAutorise"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->DossierAutorise(Texte(A, 0));
                 });
    // Whether the signed-in collaborator holds the administration right: the program keeps the settings
    // every dossier of the cabinet shares to such a collaborator.
    type.Methode(u"isAdministrateur"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        TConnexionClient &cnx = *Service(Objet).Connexion;
        // The right is looked up only once someone is signed in; without a session the answer is
        // false and no query is made.
        return cnx.Connecte() && DroitsBases::Administrateur(cnx);
    });
    type.Methode(u"isDossierExiste"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->DossierExiste(Texte(A, 0));
                 });
    type.Methode(u"VerifierPresenceCabinet"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->CabinetExiste(Texte(A, 0));
                 });
    type.Methode(u"getDossier"_s, {TexteNet}, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        const TConnexionPartagee &cnx = Service(Objet).Connexion;
        // An unknown code gives a null object, through the empty row that Dossier() accepts. The
        // lookups by SIRET, by cabinet and of a dossier's cabinet answer in the same way.
        return Dossier(cnx, cnx->Dossier(Texte(A, 0)));
    });
    type.Methode(u"getDossierParSIRET"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TConnexionPartagee &cnx = Service(Objet).Connexion;
                     return Dossier(cnx, cnx->DossierParSiret(Texte(A, 0)));
                 });
    type.Methode(u"RecupererDossierCabinet"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TConnexionPartagee &cnx = Service(Objet).Connexion;
                     return Dossier(cnx, cnx->DossierCabinet(Texte(A, 0)));
                 });
    type.Methode(u"getCabinetParCodeDossier"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TConnexionPartagee &cnx = Service(Objet).Connexion;
                     return Societe(cnx, cnx->CabinetDuDossier(Texte(A, 0)));
                 });
    type.Methode(
        u"getCompteQELSys"_s, {TexteNet}, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            const std::optional<TCompteSysteme> compte = Service(Objet).Connexion->CompteSysteme(Texte(A, 0));
            if (!compte)
                return TRefNet();
            // This record has no row behind it: its properties come from Valeurs, so the four keys
            // must be spelled exactly as DeclarerEnregistrements declares them for this type.
            auto objet =
                std::make_shared<TObjetEnregistrement>(*Types.ConnexionSysteme, Service(Objet).Connexion);
            objet->Valeurs.insert(u"login"_s, compte->Login);
            objet->Valeurs.insert(u"password"_s, compte->Password);
            // How the program authenticates the installation's server it reaches with that account.
            objet->Valeurs.insert(u"socket"_s, compte->Socket);
            objet->Valeurs.insert(u"serveurUtilisateur"_s, compte->UtilisateurServeur);
            return TRefNet(objet);
        });
    type.Methode(u"getValeurParametre"_s, {ProduitNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->ValeurParametre(Entier(A, 0) & 0xFF, Texte(A, 1));
                 });
    type.Methode(u"setParametre"_s, {EntierNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     // Declared with a plain integer and passed on unmasked, unlike
                     // getValeurParametre, which takes the product type and keeps its low byte.
                     Service(Objet).Connexion->SetParametre(Entier(A, 0), Texte(A, 1), Texte(A, 2));
                     // The empty value stands for a member that returns nothing.
                     return {};
                 });
    type.Methode(u"getVersionProduit"_s, {ProduitNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->VersionProduit(Entier(A, 0) & 0xFF);
                 });
    type.Methode(u"setVersionProduit"_s, {ProduitNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     Service(Objet).Connexion->SetVersionProduit(Entier(A, 0) & 0xFF, Texte(A, 1));
                     return {};
                 });
    type.Methode(u"getServer"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return Service(Objet).Connexion->Serveur();
    });
    type.Methode(u"getDatabase"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return Service(Objet).Connexion->Base();
    });
    type.Methode(u"RecupererTerminologie"_s, {TexteNet, u"System.Boolean"_s},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->Terminologie(
                         Texte(A, 0), AttendreNet<gnBoolean>(A[1], u"aPluriel"_s));
                 });
    type.Methode(u"setParamMemo"_s, {TexteNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     Service(Objet).Connexion->SetParamMemo(Texte(A, 0), Texte(A, 1), Texte(A, 2));
                     return {};
                 });
    type.Methode(u"RecupererParamMemo"_s, {TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->ParamMemo(Texte(A, 0), Texte(A, 1));
                 });
    type.Methode(u"creerUtilisateur"_s, {TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->CreerUtilisateur(Texte(A, 0), Texte(A, 1));
                 });
    type.Methode(u"SupprimerAncienParamQELTIRZ"_s, {},
                 [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                     Service(Objet).Connexion->SupprimerAncienParamTirz();
                     return {};
                 });
    type.Methode(u"RecupererPhotoCollaborateur"_s, {},
                 [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                     // Read from the row the session already holds; a collaborator without a photo
                     // gives an empty text.
                     return Service(Objet).Connexion->Collaborateur().value(u"COL_PHOTO"_s).toString();
                 });
    // The remaining members are added to the same type by these two functions, so the program sees
    // a single class.
    DeclarerBases(type);
    DeclarerConnexionSuite(Registre, type);
}

void DeclarerEnregistrements(IRegistreNet &Registre)
{
    TTypeNet &collaborateur = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Collaborateur"_s);
    DeclarerProprietes(collaborateur, ProprietesCollaborateur());
    Types.Collaborateur = &collaborateur;

    TTypeNet &societe = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Societe"_s);
    DeclarerProprietes(societe, ProprietesSociete());
    Types.Societe = &societe;

    TTypeNet &banque = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Banque"_s);
    DeclarerProprietes(banque, ProprietesBanque());
    Types.Banque = &banque;

    TTypeNet &exercice = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Exercice"_s);
    DeclarerProprietes(exercice, ProprietesExercice());
    Types.Exercice = &exercice;

    TTypeNet &systeme = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.ConnexionSysteme"_s);
    // The single inner list fills Textes only. These names are also the keys that getCompteQELSys
    // and the constructor below write in Valeurs.
    DeclarerProprietes(systeme, {{u"login"_s, u"password"_s, u"socket"_s, u"serveurUtilisateur"_s}});
    // Lets the program build such a record itself. It carries no session, which is enough because
    // its four properties read nothing but Valeurs.
    systeme.Constructeur({TexteNet, TexteNet}, [&systeme](std::span<TValeurNet> A) -> TRefNet {
        auto objet = std::make_shared<TObjetEnregistrement>(systeme, nullptr);
        objet->Valeurs.insert(u"login"_s, Texte(A, 0));
        objet->Valeurs.insert(u"password"_s, Texte(A, 1));
        // A constructor caller gives only the login and password. The other two are still set, so
        // that they read as empty texts and not as values without a type.
        objet->Valeurs.insert(u"socket"_s, QString());
        objet->Valeurs.insert(u"serveurUtilisateur"_s, QString());
        return objet;
    });
    Types.ConnexionSysteme = &systeme;

    TTypeNet &environnement = Registre.DeclarerType(u"QELVeyClientCOM.Production.QELEnvironnement"_s);
    DeclarerProprietes(environnement, ProprietesEnvironnement());
    // Filled from an empty row, so that each property goes through the usual conversion: texts
    // read as empty and the two production codes as 0.
    environnement.Constructeur({}, [&environnement](std::span<TValeurNet>) -> TRefNet {
        return Remplir(environnement, {}, u"ENV_"_s, AliasEnvironnement(), nullptr);
    });
    Types.Environnement = &environnement;

    TTypeNet &dossier = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Dossier"_s);
    DeclarerProprietes(dossier, ProprietesDossier());
    Types.Dossier = &dossier;
    // The Dossier type has no constructor here: its objects come from Dossier(), which makes a
    // TObjetEnregistrement with a session and a code. The members below rely on all three.
    const auto enregistrement = [](TObjetNet &Objet) -> TObjetEnregistrement & {
        return static_cast<TObjetEnregistrement &>(Objet);
    };
    dossier.Propriete(u"societe"_s, [enregistrement](TObjetNet &Objet) -> TValeurNet {
        TObjetEnregistrement &d = enregistrement(Objet);
        // Queried each time the property is read, so the cabinet is as current as the base, at the
        // cost of a query per read.
        return Societe(d.Partagee(), d.Connexion().CabinetDuDossier(d.Code));
    });
    dossier.Propriete(u"exerciceCourant"_s, [enregistrement](TObjetNet &Objet) -> TValeurNet {
        TObjetEnregistrement &d = enregistrement(Objet);
        const QString code = d.Ligne.value(u"DOS_EXO_CODE"_s).toString();
        const std::optional<TEnregistrementClient> ligne =
            code.isEmpty() ? std::nullopt : d.Connexion().Exercice(d.Code, code);
        if (!ligne)
            return TRefNet();
        TEnregistrementClient valeurs = *ligne;
        // Makes the property "courant" read true: EXO_COURANT is the first column tried for it,
        // ahead of EXO_B_COURANT, and 1 converts to true. The insertion is made on a copy of the
        // row.
        valeurs.insert(u"EXO_COURANT"_s, 1);
        return TRefNet(Remplir(*Types.Exercice, valeurs, u"EXO_"_s, {}, d.Partagee()));
    });
    // Related dossiers are handed out only when the collaborator may open them.
    for (const auto &[propriete, colonne] : {std::pair{u"Conseil"_s, u"DOS_CONSEIL_CODE"_s},
                                             {u"dossierAssujettiUnique"_s, u"DOS_DOSSIER_AU_CODE"_s},
                                             {u"OGA"_s, u"DOS_OGA_CODE"_s},
                                             {u"prescripteur"_s, u"DOS_PRESCRIPTEUR_CODE"_s},
                                             {u"SIE"_s, u"DOS_SIE_CODE"_s},
                                             {u"societeMere"_s, u"DOS_SOCIETE_MERE_CODE"_s}})
        dossier.Propriete(propriete, [enregistrement, colonne](TObjetNet &Objet) -> TValeurNet {
            TObjetEnregistrement &d = enregistrement(Objet);
            // The code comes from the row already held, and an empty one ends the test below
            // before the right is checked.
            const QString code = d.Ligne.value(colonne).toString();
            if (code.isEmpty() || !d.Connexion().DossierAutorise(code))
                return TRefNet();
            // The related dossier is fetched when the property is read, not when the first one was
            // built. Two dossiers that name each other therefore cause no endless loading: each
            // step is a separate request by the program.
            return Dossier(d.Partagee(), d.Connexion().Dossier(code));
        });
    dossier.Propriete(u"optionCorvane"_s, [enregistrement](TObjetNet &Objet) -> TValeurNet {
        const QString options = enregistrement(Objet).Ligne.value(u"DOS_OPTION_CORVANE"_s).toString();
        // The column holds one option per line, and blank lines are skipped: "A", an empty line
        // and "B" give an array of two. An empty column gives an array of length 0.
        return TableauTextes(options.split(u'\n', Qt::SkipEmptyParts));
    });
    dossier.Methode(u"nbBanques"_s, {},
                    [enregistrement](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                        TObjetEnregistrement &d = enregistrement(Objet);
                        return qint32(d.Connexion().Banques(d.Code).size());
                    });
    dossier.Methode(u"banque"_s, {EntierNet},
                    [enregistrement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                        TObjetEnregistrement &d = enregistrement(Objet);
                        // Unlike the service's lists, the banks are not prepared in advance:
                        // nbBanques and this member each read them again. A position is thus
                        // checked against the banks present at this call, which may differ from
                        // the count given earlier.
                        const QList<TEnregistrementClient> banques = d.Connexion().Banques(d.Code);
                        const qint32 position = Entier(A, 0);
                        if (position < 0 || position >= banques.size())
                            throw std::out_of_range(
                                u"banque : position %1 hors des %2 banques du dossier %3"_s.arg(position)
                                    .arg(banques.size())
                                    .arg(d.Code)
                                    .toStdString());
                        return TRefNet(Remplir(*Types.Banque, banques.at(position), u"BQ_"_s, AliasBanque(),
                                               d.Partagee()));
                    });
}

// Connection strings: enciphered with the installation's key, deciphered with a given key text or
// with that key. A failure answers an empty text or no record, with the reason in errmsg; a success
// leaves errmsg empty, whatever an earlier call refused.
void DeclarerERP(IRegistreNet &Registre)
{
    TTypeNet &chaine = Registre.DeclarerType(u"QELVeyClientCOM.ERP.QELChaineCnxAES128"_s);
    // This order is shared by three places: the values taken from TChaineConnexion below, the
    // constructor's arguments and the arguments of CrypterChaineConnexion. Moving one name alone
    // would put, say, the server under the password's property.
    const QStringList champs{u"login"_s, u"motDePasse"_s, u"serveur"_s, u"bDD"_s, u"codeDossier"_s};
    DeclarerProprietes(chaine, {champs});
    // Captures the type by reference, since the registry owns it, and the names by value, since
    // this list ends with the function. The record has no session and reads only its own values.
    const auto creer = [&chaine, champs](const TChaineConnexion &C) {
        auto objet = std::make_shared<TObjetEnregistrement>(chaine, nullptr);
        const QStringList valeurs{C.Login, C.MotDePasse, C.Serveur, C.BDD, C.CodeDossier};
        for (qsizetype i = 0; i < champs.size(); ++i)
            objet->Valeurs.insert(champs.at(i), valeurs.at(i));
        return objet;
    };
    chaine.Constructeur({TexteNet, TexteNet, TexteNet, TexteNet, TexteNet},
                        [creer](std::span<TValeurNet> A) -> TRefNet {
                            return creer({Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3), Texte(A, 4)});
                        });

    TTypeNet &erp = Registre.DeclarerType(u"QELVeyClientCOM.ERP.QELERP"_s);
    DeclarerMembresCommuns(erp);
    // The installation's key enciphers the document store too: it serves a signed-in collaborator only,
    // and for his own strings only (a string read from another user's launch gives nothing).
    const auto collaborateurCle = [](TObjetNet &Objet) -> QString {
        // The object's own session comes first if it is signed in; otherwise the one SessionDuFil
        // returns, which may be null. No session, or one without a collaborator code, is refused
        // below.
        TConnexionClient *session = Service(Objet).Connexion->Connecte() ? Service(Objet).Connexion.get()
                                                                         : TConnexionClient::SessionDuFil();
        const QString code = session ? session->Collaborateur().value(u"COL_CODE"_s).toString() : QString();
        if (code.isEmpty())
            throw Exception(u"La clé de l'installation demande la connexion d'un collaborateur."_s);
        return code;
    };
    // Both the login in the string and the collaborator's code are compared without regard to
    // case: "ab" and "AB" are the same person.
    const auto sienne = [](const QString &Login, const QString &Code) {
        if (Login.compare(Code, Qt::CaseInsensitive) != 0)
            throw Exception(u"Cette chaîne de connexion n'est pas celle du collaborateur connecté."_s);
    };
    erp.Methode(u"DecrypterChaineConnexion"_s, {TexteNet, TexteNet},
                [creer](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                    // Clears the previous reason first, so that errmsg after this call speaks of
                    // this call alone.
                    Service(Objet).Connexion->Refuser({});
                    try {
                        // The key comes from the caller's own text, so no sign-in is asked for
                        // here; the installation's key is not involved.
                        return TRefNet(creer(ChaineConnexion::Decrypter(
                            Texte(A, 0), ChaineConnexion::CleDepuisTexte(Texte(A, 1)))));
                    } catch (const Exception &e) {
                        Service(Objet).Connexion->Refuser(e.Message());
                        return TRefNet();
                    }
                });
    // The suite's other programs start this one with a string enciphered with the installation's key,
    // before anyone signed in: it opens only for the collaborator the caller's system user stands for
    // in the installation's account file.
    const auto collaborateurDuPair = [](TObjetNet &Objet) -> QString {
        // A negative Pair() means there is no calling process to name, and the user of this
        // process is taken instead. With Pair() at 1001 the account searched is 1001; at -1 it is
        // the one getuid() gives. Zero is a real user and is kept.
        const qint64 uid = SessionsClient::Pair() >= 0 ? SessionsClient::Pair() : qint64(::getuid());
        const QString code = CompteSysteme::CollaborateurDuCompteSysteme(
            CompteSysteme::Lire(Service(Objet).Connexion->CheminCompte()), uid);
        if (code.isEmpty())
            throw Exception(u"La clé de l'installation demande la connexion d'un collaborateur, ou un compte "
                            "système que l'installation associe à un collaborateur."_s);
        return code;
    };
    erp.Methode(u"DecrypterChaineConnexionSansCle"_s, {TexteNet},
                [creer, collaborateurCle, collaborateurDuPair,
                 sienne](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                    Service(Objet).Connexion->Refuser({});
                    try {
                        // True when this object is signed in or the thread has a session. It
                        // decides both whose code is required and which of the two messages a
                        // mismatch gives.
                        const bool connecte =
                            Service(Objet).Connexion->Connecte() || TConnexionClient::SessionDuFil();
                        // Settles who is asking before the installation's key is read: a caller
                        // without a collaborator raises here and nothing is deciphered.
                        const QString code = connecte ? collaborateurCle(Objet) : collaborateurDuPair(Objet);
                        // The owner's name is inside the string, so it must be deciphered before
                        // it can be compared. The record is created only after that comparison, so
                        // a mismatch gives the program nothing but the reason.
                        const TChaineConnexion chaine = ChaineConnexion::Decrypter(
                            Texte(A, 0), ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle()));
                        if (connecte)
                            sienne(chaine.Login, code);
                        else if (chaine.Login.compare(code, Qt::CaseInsensitive) != 0)
                            throw Exception(u"Cette chaîne de connexion n'est pas celle du collaborateur que "
                                            "l'installation associe à votre compte système."_s);
                        return TRefNet(creer(chaine));
                    } catch (const Exception &e) {
                        Service(Objet).Connexion->Refuser(e.Message());
                        return TRefNet();
                    }
                });
    erp.Methode(u"CrypterChaineConnexion"_s, {TexteNet, TexteNet, TexteNet, TexteNet, TexteNet},
                [collaborateurCle, sienne](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                    Service(Objet).Connexion->Refuser({});
                    try {
                        // The first argument is the login to be enciphered, and it must be the
                        // collaborator's own. The check comes before the key is read, so a refused
                        // call never loads it.
                        sienne(Texte(A, 0), collaborateurCle(Objet));
                        return ChaineConnexion::Crypter(
                            {Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3), Texte(A, 4)},
                            ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle()));
                    } catch (const Exception &e) {
                        Service(Objet).Connexion->Refuser(e.Message());
                        // This member answers a text, so its failure is an empty text where the
                        // deciphering members give a null object. Only Exception is turned into a
                        // reason; other types of exception pass on to the caller.
                        return QString();
                    }
                });
}

void EnregistrerInterne(IRegistreNet &Registre)
{
    // Checked before anything is declared: a bridge without string arrays fails at registration
    // with a clear reason, and not at the first member that returns a list of codes.
    Types.TableauTexte = Registre.Type(u"System.String[]"_s);
    if (!Types.TableauTexte)
        throw std::runtime_error("Le pont ne déclare pas System.String[]");
    // The record types come first, so that Types is filled before the members that hand records
    // out are declared.
    DeclarerEnregistrements(Registre);
    DeclarerConnexion(Registre);
    DeclarerERP(Registre);
    DeclarerOutilsSql(Registre);
    DeclarerAvancement(Registre);
    DeclarerGed(Registre);
    DeclarerLienCompta(Registre);
    DeclarerPaie(Registre);
    DeclarerPortail(Registre);
}

// The sign-in dialogs over the service: the window is the program's, each try is the service's sign-in
// and its refusal the service's reason.
void DeclarerDialoguesDistants(IRegistreNet &Registre)
{
    // The registry gives its types as constant, but two members of this one are to be replaced in
    // place. The type must already be declared: the pointer is dereferenced without a test, hence
    // the order of calls in Enregistrer.
    TTypeNet &type = const_cast<TTypeNet &>(*Registre.Type(u"QELVeyClientCOM.Connexion.QELConnexion"_s));
    // Debut and Fin are the arguments placed before and after the code and password typed by the
    // user; both callers below leave Debut empty. Here a missing graphical interface raises, where
    // the in-process dialog records a refusal in the session.
    const auto dialogue = [](TObjetNet &Objet, const QString &Titre, const QString &Code,
                             const QString &Methode, QList<TValeurNet> Debut, QList<TValeurNet> Fin) -> bool {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw std::runtime_error(
                "Connexion avec fenêtre impossible : le programme n'a pas d'interface graphique.");
        bool accepte = false;
        TDialogueChoixCollaborateur fenetre(
            Titre, Code, [&](const QString &C, const QString &MotDePasse, QString &Erreur) {
                // Starts again from Debut on each try; otherwise a second attempt would send the
                // first code and password as well.
                QList<TValeurNet> arguments = Debut;
                arguments << C << MotDePasse << Fin;
                // The overload is chosen by its parameter types, one text for each argument. An
                // argument of another type in Debut or Fin would need its own type name here.
                QStringList parametres;
                for (qsizetype i = 0; i < arguments.size(); ++i)
                    parametres << TexteNet;
                accepte = AttendreNet<gnBoolean>(
                    ServiceDistant::Appeler(
                        Objet, Methode, parametres,
                        std::span<TValeurNet>(arguments.data(), size_t(arguments.size()))),
                    Methode);
                // The reason is a second request to the service, made only after a refusal and
                // before the user can try again.
                if (!accepte)
                    Erreur = AttendreNet<gnString>(ServiceDistant::Lire(Objet, u"errmsg"_s), u"errmsg"_s);
                return accepte;
            });
        // Closing the window gives false even if a try was refused just before; the reason of that
        // refusal can still be read from the service's errmsg.
        return fenetre.exec() == QDialog::Accepted && accepte;
    };
    // Only the function called is replaced; the member keeps the name and parameters already
    // declared, so the program's calls do not change. The lambda is copied in, since the local one
    // ends with this function.
    type.Methodes[u"ConnectavecIHM"_s].front().Appel = [dialogue](TObjetNet &Objet,
                                                                  std::span<TValeurNet> A) -> TValeurNet {
        // The program passes code, server, base, title. The dialog keeps the title and proposes
        // the code, and each try becomes Connect(code, password, server, base), four texts.
        return dialogue(Objet, Texte(A, 3), Texte(A, 0), u"Connect"_s, {}, {Texte(A, 1), Texte(A, 2)});
    };
    type.Methodes[u"ConnectMaintenanceavecIHM"_s].front().Appel =
        [dialogue](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        // Here the program passes server and title, and each try becomes ConnectMaintenance(code,
        // password, server), matching that member's three text parameters.
        return dialogue(Objet, Texte(A, 1), {}, u"ConnectMaintenance"_s, {}, {Texte(A, 0)});
    };
}

// In the program, the component runs in its service; in-process only where the installation says so
// (its own tools and the tests, which hold the system account themselves). Without either, the
// program would read the system account's file: refused with what to do instead.
void Enregistrer(IRegistreNet &Registre)
{
    const ServiceDistant::TMode mode = ServiceDistant::Mode();
    // Tested before the socket, so the in-process mode wins when both are set, and the service is
    // then not used at all.
    if (mode.Interne) {
        EnregistrerInterne(Registre);
        return;
    }
    if (mode.Socket.isEmpty())
        throw std::runtime_error(
            "Le composant client n'a pas de service : démarrez qel_veyclient_service et nommez sa socket "
            "dans "
            "QEL_VEYCLIENT_SERVICE (ou installez son unité systemd, socket /run/qelclient/service.sock).");
    // Must come before the dialogs are put in place: they look up QELConnexion in the registry and
    // overwrite two of its members.
    ServiceDistant::Enregistrer(Registre, EnregistrerInterne, mode.Socket);
    DeclarerDialoguesDistants(Registre);
    ServiceDistant::DefinirQuestion(RepondreChoixClassement);
}

} // namespace

QEL_ASSEMBLY_NET(Enregistrer)

// The service's own registration: the component's classes in its process, with the system account.
extern "C" __attribute__((visibility("default"))) void
qel_veyclient_enregistrer_interne(IRegistreNet &Registre)
{
    // Its callers hold no account file: every connection goes to the installation's own base.
    CompteSysteme::ExigerInstallation();
    // Comes after the restriction above, so that it already applies when the classes that open
    // connections become available.
    EnregistrerInterne(Registre);
}

// The service's allow-list, asked before each request it serves.
extern "C" __attribute__((visibility("default"))) void qel_veyclient_autoriser(const QString &Type,
                                                                               const QString &Membre)
{
    // Nothing is returned: the decision rests wholly with AccesService, which receives the type
    // and member names unchanged.
    AccesService::Autoriser(Type, Membre);
}
