// The client component's assembly: the types the program reaches by name over the bridge, each over
// the component's own services (TConnexionClient and its base). Records are built from rows of the
// base; a record's property names the column of the same words (camel case to upper case with
// underscores, after the table's prefix, Booleans and integers under B_ and I_), or an alias.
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

namespace {

const QString TexteNet = u"System.String"_s;
const QString EntierNet = u"System.Int32"_s;
const QString ProduitNet = u"QELVeyClientCOM.TypeProduit"_s;

// Types that records hand out, found once the assembly has declared them.
struct TTypes
{
    const TTypeNet *Collaborateur = nullptr;
    const TTypeNet *Dossier = nullptr;
    const TTypeNet *Societe = nullptr;
    const TTypeNet *Banque = nullptr;
    const TTypeNet *Exercice = nullptr;
    const TTypeNet *ConnexionSysteme = nullptr;
    const TTypeNet *TableauTexte = nullptr;
    const TTypeNet *Environnement = nullptr;
};
TTypes Types;

using TConnexionPartagee = std::shared_ptr<TConnexionClient>;

// A record: its values by property name, and the session it came from for the members that read more.
class TObjetEnregistrement : public TObjetNet
{
public:
    TObjetEnregistrement(const TTypeNet &Type, TConnexionPartagee Connexion)
        : TObjetNet(Type)
        , FConnexion(std::move(Connexion))
    {}
    QHash<QString, TValeurNet> Valeurs;
    QString Code;
    TEnregistrementClient Ligne;
    TConnexionClient &Connexion() const { return *FConnexion; }
    const TConnexionPartagee &Partagee() const { return FConnexion; }

private:
    TConnexionPartagee FConnexion;
};

// The service objects: one session each.
class TObjetService : public TObjetNet, public TSessionNet
{
public:
    explicit TObjetService(const TTypeNet &Type)
        : TObjetNet(Type)
        , Connexion(std::make_shared<TConnexionClient>())
    {}
    ~TObjetService() override { Connexion->Deconnect(); }
    TConnexionClient &Session() override { return *Connexion; }
    TConnexionPartagee Connexion;
    // The list prepared by the last counting member.
    QList<TEnregistrementClient> Liste;
    QString TypeListe;
};

struct TProprieteRecord
{
    QStringList Textes;
    QStringList Booleens;
    QStringList Entiers;
    QStringList Entiers64;
    QStringList Reels;
};

QString Colonne(const QString &Nom)
{
    static const QRegularExpression minuscule(u"([a-z0-9])([A-Z])"_s);
    static const QRegularExpression sigle(u"([A-Z])([A-Z][a-z])"_s);
    QString texte = Nom;
    texte.replace(minuscule, u"\\1_\\2"_s).replace(sigle, u"\\1_\\2"_s);
    return texte.toUpper();
}

// The value of a property from a row: alias first, then prefix + column, B_ and I_ forms.
QVariant ValeurColonne(const TEnregistrementClient &Ligne, const QString &Prefixe, const QString &Nom,
                       const QHash<QString, QString> &Alias)
{
    if (const auto alias = Alias.constFind(Nom); alias != Alias.cend())
        return Ligne.value(*alias);
    const QString colonne = Colonne(Nom);
    for (const QString &candidat :
         {Prefixe + colonne, Prefixe + u"B_"_s + colonne, Prefixe + u"I_"_s + colonne})
        if (Ligne.contains(candidat))
            return Ligne.value(candidat);
    return {};
}

std::shared_ptr<TObjetEnregistrement> Remplir(const TTypeNet &Type, const TProprieteRecord &Proprietes,
                                              const TEnregistrementClient &Ligne, const QString &Prefixe,
                                              const QHash<QString, QString> &Alias,
                                              TConnexionPartagee Connexion)
{
    auto objet = std::make_shared<TObjetEnregistrement>(Type, std::move(Connexion));
    objet->Ligne = Ligne;
    for (const QString &nom : Proprietes.Textes)
        objet->Valeurs.insert(nom, ValeurColonne(Ligne, Prefixe, nom, Alias).toString());
    for (const QString &nom : Proprietes.Booleens)
        objet->Valeurs.insert(nom, ValeurColonne(Ligne, Prefixe, nom, Alias).toInt() != 0);
    for (const QString &nom : Proprietes.Entiers)
        objet->Valeurs.insert(nom, qint32(ValeurColonne(Ligne, Prefixe, nom, Alias).toInt()));
    for (const QString &nom : Proprietes.Entiers64)
        objet->Valeurs.insert(nom, qint64(ValeurColonne(Ligne, Prefixe, nom, Alias).toLongLong()));
    for (const QString &nom : Proprietes.Reels)
        objet->Valeurs.insert(nom, ValeurColonne(Ligne, Prefixe, nom, Alias).toDouble());
    return objet;
}

void DeclarerProprietes(TTypeNet &Type, const TProprieteRecord &Proprietes)
{
    for (const QStringList *liste : {&Proprietes.Textes, &Proprietes.Booleens, &Proprietes.Entiers,
                                     &Proprietes.Entiers64, &Proprietes.Reels})
        for (const QString &nom : *liste)
            Type.Propriete(nom, [nom](TObjetNet &Objet) {
                return static_cast<TObjetEnregistrement &>(Objet).Valeurs.value(nom);
            });
}

const TProprieteRecord &ProprietesDossier()
{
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
    static const TProprieteRecord p{
        u"adresse1 adresse2 adresse3 code codeJuridique codeNAF codePostal codeProductionCompta "
        u"codeProductionGi "
        "codeProductionPaie codeTitre email EnvProdCpta EnvProdPaie fax memo nom NumeroTVA NUMRC responsable "
        "SIRET telephone1 telephone2 ville web"_s.split(u' ')};
    return p;
}

const QHash<QString, QString> &AliasSociete()
{
    static const QHash<QString, QString> alias{{u"codeProductionCompta"_s, u"SOC_CODE_PROD_COMPTA"_s},
                                               {u"codeProductionGi"_s, u"SOC_CODE_PROD_GI"_s},
                                               {u"codeProductionPaie"_s, u"SOC_CODE_PROD_PAIE"_s}};
    return alias;
}

const TProprieteRecord &ProprietesBanque()
{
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
    static const QHash<QString, QString> alias{{u"SocieteCode"_s, u"COL_SOC_CODE"_s},
                                               {u"SocieteLibelle"_s, u"SOC_NOM"_s},
                                               {u"MotpasseCrypte"_s, u"JETON"_s}};
    return alias;
}

const TProprieteRecord &ProprietesExercice()
{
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

TRefNet Dossier(const TConnexionPartagee &Connexion, const std::optional<TEnregistrementClient> &Ligne)
{
    if (!Ligne)
        return {};
    auto objet = Remplir(*Types.Dossier, ProprietesDossier(), *Ligne, u"DOS_"_s, AliasDossier(), Connexion);
    objet->Code = Ligne->value(u"DOS_CODE"_s).toString();
    return objet;
}

TRefNet Societe(const TConnexionPartagee &Connexion, const std::optional<TEnregistrementClient> &Ligne)
{
    if (!Ligne)
        return {};
    return Remplir(*Types.Societe, ProprietesSociete(), *Ligne, u"SOC_"_s, AliasSociete(), Connexion);
}

TRefNet TableauTextes(const QStringList &Textes)
{
    const TConstructeurNet &creation = Types.TableauTexte->Constructeurs.value(NumeroSignature({EntierNet}));
    TValeurNet longueur = qint32(Textes.size());
    TRefNet tableau = creation.Creer(std::span<TValeurNet>(&longueur, 1));
    const TMethodeNet &ecrire = Types.TableauTexte->Methodes.value(u"Set"_s).front();
    for (qsizetype i = 0; i < Textes.size(); ++i) {
        TValeurNet arguments[] = {qint32(i), Textes.at(i)};
        ecrire.Appel(*tableau, arguments);
    }
    return tableau;
}

TObjetService &Service(TObjetNet &Objet)
{
    return static_cast<TObjetService &>(Objet);
}

QString Texte(std::span<TValeurNet> Arguments, size_t Index)
{
    return AttendreNet<gnString>(Arguments[Index], u"argument"_s);
}

qint32 Entier(std::span<TValeurNet> Arguments, size_t Index)
{
    return AttendreNet<gnInt32>(Arguments[Index], u"argument"_s);
}

// The members every service of the component has; the service sign-in takes the system account,
// checked against its file.
void DeclarerMembresCommuns(TTypeNet &Type)
{
    Type.Constructeur({}, [&Type](std::span<TValeurNet>) { return std::make_shared<TObjetService>(Type); });
    DeclarerMembresService(Type, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        return Service(Objet).Connexion->ConnectSysteme(Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3));
    });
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
                     service.Liste = Lire(service, A);
                     service.TypeListe = Compter;
                     return qint32(service.Liste.size());
                 });
    Type.Methode(
        Element, {EntierNet}, [Construire, Compter, Element](TObjetNet &Objet, std::span<TValeurNet> A) {
            TObjetService &service = Service(Objet);
            const qint32 position = Entier(A, 0);
            if (service.TypeListe != Compter || position < 0 || position >= service.Liste.size())
                throw std::out_of_range(u"%1 : position %2 hors de la liste préparée par %3"_s.arg(Element)
                                            .arg(position)
                                            .arg(Compter)
                                            .toStdString());
            return TValeurNet(Construire(service.Connexion, service.Liste.at(position)));
        });
}

// The sign-in service's creation and upgrade of bases from a structure file.
void DeclarerBases(TTypeNet &Type)
{
    Type.Methode(u"isMajNecessaire"_s, {TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return TBasesClient(*Service(Objet).Connexion).MajNecessaire(Texte(A, 0), Texte(A, 1));
                 });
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

void DeclarerSac(IRegistreNet &Registre, const QString &Nom,
                 const QList<std::pair<QString, TGenreNet>> &Proprietes);
// The authorised dossiers a dossier filter selects.
QList<TEnregistrementClient> DossiersFiltres(TConnexionClient &Connexion, const TValeurNet &Filtre);

// The rest of the sign-in service: server checks, production lists, activities, collaborators of a
// level, TIRZ dossiers and the portal's address of a dossier.
void DeclarerConnexionSuite(IRegistreNet &Registre, TTypeNet &Type)
{
    Type.Methode(u"isMariaDb"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        TMariaDBResultat resultat(Service(Objet).Connexion->Connexion(), u"SELECT VERSION()"_s, true);
        return resultat.Suivant() && resultat.Texte(0).contains(u"MariaDB"_s, Qt::CaseInsensitive);
    });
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
    TTypeNet &typeActivite = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Activite"_s);
    DeclarerProprietes(typeActivite, activite);
    // A property that prepares the list its element member reads.
    Type.Propriete(u"NbListeActivites"_s, [](TObjetNet &Objet) -> TValeurNet {
        TObjetService &service = Service(Objet);
        service.Liste = service.Connexion->Activites();
        service.TypeListe = u"NbListeActivites"_s;
        return qint32(service.Liste.size());
    });
    Type.Methode(u"RecupererActivite"_s, {EntierNet},
                 [&typeActivite, activite](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     TObjetService &service = Service(Objet);
                     const qint32 position = Entier(A, 0);
                     if (service.TypeListe != u"NbListeActivites"_s || position < 0 ||
                         position >= service.Liste.size())
                         throw std::out_of_range("RecupererActivite : position hors de la liste préparée");
                     return TRefNet(Remplir(typeActivite, activite, service.Liste.at(position), u"ACT_"_s, {},
                                            service.Connexion));
                 });
    // The portfolio of the signed-in collaborator only, read by getPortefeuilleProductionAvecParcours.
    Type.Methode(
        u"getNbDossiersPortefeuilleProductionCollaborateur"_s, {TexteNet, TexteNet, EntierNet},
        [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            TObjetService &service = Service(Objet);
            if (Texte(A, 1).compare(service.Connexion->Collaborateur().value(u"COL_CODE"_s).toString(),
                                    Qt::CaseInsensitive) != 0)
                throw std::invalid_argument(
                    u"Le portefeuille d'un autre collaborateur (%1) n'est pas accessible"_s.arg(Texte(A, 1))
                        .toStdString());
            service.Liste = service.Connexion->PortefeuilleProduction(4, Texte(A, 0));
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
            return TRefNet(Remplir(*Types.Collaborateur, ProprietesCollaborateur(), L, u"COL_"_s,
                                   AliasCollaborateur(), C));
        });
    Type.Methode(u"getDossierProduction"_s, {TexteNet, ProduitNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TConnexionPartagee &cnx = Service(Objet).Connexion;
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
            return ok && Service(Objet).Connexion->DossierMarque(adrId, colonne);
        });
    Type.Methode(u"IsTirz"_s, {TexteNet}, [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        return Service(Objet).Connexion->CodesDossiersTirz().contains(Texte(A, 0));
    });
    Type.Methode(u"getNbDossiersTIRZ"_s, {}, [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        return qint32(Service(Objet).Connexion->CodesDossiersTirz().size());
    });
    Type.Methode(u"RecupererCodesDossiersTIRZ"_s, {},
                 [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                     return TableauTextes(Service(Objet).Connexion->CodesDossiersTirz());
                 });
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
                     return TPortailClient(*Service(Objet).Connexion).SessionDossier(Texte(A, 1));
                 });
}

// The component's sign-in dialog, modal, asking again until Essayer accepts or the user gives up.
bool ConnexionParDialogue(TConnexionClient &Cnx, const QString &Titre, const QString &Code,
                          const std::function<bool(const QString &, const QString &)> &Essayer)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        Cnx.Refuser(u"Connexion avec fenêtre impossible : le programme n'a pas d'interface graphique."_s);
        return false;
    }
    bool accepte = false;
    TDialogueChoixCollaborateur dialogue(
        Titre, Code,
        [&Cnx, &accepte, &Essayer](const QString &C, const QString &MotDePasse, QString &Erreur) {
            accepte = Essayer(C, MotDePasse);
            if (!accepte)
                Erreur = Cnx.ErrMsg();
            return accepte;
        });
    if (dialogue.exec() == QDialog::Accepted && accepte)
        return true;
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
        if (!cnx.Connecte())
            return TRefNet();
        TEnregistrementClient ligne = cnx.Collaborateur();
        // The password is never handed back: the session token stands for it.
        ligne.insert(u"JETON"_s, cnx.Jeton());
        return TRefNet(Remplir(*Types.Collaborateur, ProprietesCollaborateur(), ligne, u"COL_"_s,
                               AliasCollaborateur(), Service(Objet).Connexion));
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
    for (const auto &[nom, parCabinet] : {std::pair{u"RecupererEnvironnementParSociete"_s, true},
                                          {u"RecupererEnvironnementParDossier"_s, false}})
        type.Methode(nom, {TexteNet}, [parCabinet](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
            const TConnexionPartagee &cnx = Service(Objet).Connexion;
            const std::optional<TEnregistrementClient> ligne =
                parCabinet ? cnx->EnvironnementParCabinet(Texte(A, 0))
                           : cnx->EnvironnementParDossier(Texte(A, 0));
            if (!ligne)
                return TRefNet();
            return TRefNet(Remplir(*Types.Environnement, ProprietesEnvironnement(), *ligne, u"ENV_"_s,
                                   AliasEnvironnement(), cnx));
        });
    DeclarerListe(
        type, u"getNbCabinetsAutorises"_s, {},
        [](TObjetService &S, std::span<TValeurNet>) { return S.Connexion->CabinetsAutorises(); },
        u"getCabinetAutorises"_s,
        [](const TConnexionPartagee &C, const TEnregistrementClient &L) { return Societe(C, L); });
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
            auto objet =
                std::make_shared<TObjetEnregistrement>(*Types.ConnexionSysteme, Service(Objet).Connexion);
            objet->Valeurs.insert(u"login"_s, compte->Login);
            objet->Valeurs.insert(u"password"_s, compte->Password);
            return TRefNet(objet);
        });
    type.Methode(u"getValeurParametre"_s, {ProduitNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return Service(Objet).Connexion->ValeurParametre(Entier(A, 0) & 0xFF, Texte(A, 1));
                 });
    type.Methode(u"setParametre"_s, {EntierNet, TexteNet, TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     Service(Objet).Connexion->SetParametre(Entier(A, 0), Texte(A, 1), Texte(A, 2));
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
    type.Methode(u"RecupererPhotoCollaborateur"_s, {},
                 [](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
                     return Service(Objet).Connexion->Collaborateur().value(u"COL_PHOTO"_s).toString();
                 });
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
    DeclarerProprietes(systeme, {{u"login"_s, u"password"_s}});
    systeme.Constructeur({TexteNet, TexteNet}, [&systeme](std::span<TValeurNet> A) -> TRefNet {
        auto objet = std::make_shared<TObjetEnregistrement>(systeme, nullptr);
        objet->Valeurs.insert(u"login"_s, Texte(A, 0));
        objet->Valeurs.insert(u"password"_s, Texte(A, 1));
        return objet;
    });
    Types.ConnexionSysteme = &systeme;

    TTypeNet &environnement = Registre.DeclarerType(u"QELVeyClientCOM.Production.QELEnvironnement"_s);
    DeclarerProprietes(environnement, ProprietesEnvironnement());
    environnement.Constructeur({}, [&environnement](std::span<TValeurNet>) -> TRefNet {
        return Remplir(environnement, ProprietesEnvironnement(), {}, u"ENV_"_s, AliasEnvironnement(),
                       nullptr);
    });
    Types.Environnement = &environnement;

    TTypeNet &dossier = Registre.DeclarerType(u"QELVeyClientCOM.Connexion.Dossier"_s);
    DeclarerProprietes(dossier, ProprietesDossier());
    Types.Dossier = &dossier;
    const auto enregistrement = [](TObjetNet &Objet) -> TObjetEnregistrement & {
        return static_cast<TObjetEnregistrement &>(Objet);
    };
    dossier.Propriete(u"societe"_s, [enregistrement](TObjetNet &Objet) -> TValeurNet {
        TObjetEnregistrement &d = enregistrement(Objet);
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
        valeurs.insert(u"EXO_COURANT"_s, 1);
        return TRefNet(Remplir(*Types.Exercice, ProprietesExercice(), valeurs, u"EXO_"_s, {}, d.Partagee()));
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
            const QString code = d.Ligne.value(colonne).toString();
            if (code.isEmpty() || !d.Connexion().DossierAutorise(code))
                return TRefNet();
            return Dossier(d.Partagee(), d.Connexion().Dossier(code));
        });
    dossier.Propriete(u"optionCorvane"_s, [enregistrement](TObjetNet &Objet) -> TValeurNet {
        const QString options = enregistrement(Objet).Ligne.value(u"DOS_OPTION_CORVANE"_s).toString();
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
                        const QList<TEnregistrementClient> banques = d.Connexion().Banques(d.Code);
                        const qint32 position = Entier(A, 0);
                        if (position < 0 || position >= banques.size())
                            throw std::out_of_range(
                                u"banque : position %1 hors des %2 banques du dossier %3"_s.arg(position)
                                    .arg(banques.size())
                                    .arg(d.Code)
                                    .toStdString());
                        return TRefNet(Remplir(*Types.Banque, ProprietesBanque(), banques.at(position),
                                               u"BQ_"_s, AliasBanque(), d.Partagee()));
                    });
}

// Connection strings: enciphered with the installation's key, deciphered with a given key text or
// with that key. A failure answers an empty text or no record, with the reason in errmsg.
void DeclarerERP(IRegistreNet &Registre)
{
    TTypeNet &chaine = Registre.DeclarerType(u"QELVeyClientCOM.ERP.QELChaineCnxAES128"_s);
    const QStringList champs{u"login"_s, u"motDePasse"_s, u"serveur"_s, u"bDD"_s, u"codeDossier"_s};
    DeclarerProprietes(chaine, {champs});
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
    const auto decrypter = [creer](TObjetNet &Objet, const QString &Texte,
                                   const std::function<QByteArray()> &Cle) -> TValeurNet {
        TConnexionClient &cnx = *Service(Objet).Connexion;
        try {
            return TRefNet(creer(ChaineConnexion::Decrypter(Texte, Cle())));
        } catch (const Exception &e) {
            cnx.Refuser(e.Message());
            return TRefNet();
        }
    };
    erp.Methode(u"DecrypterChaineConnexion"_s, {TexteNet, TexteNet},
                [decrypter](TObjetNet &Objet, std::span<TValeurNet> A) {
                    const QString cle = Texte(A, 1);
                    return decrypter(Objet, Texte(A, 0),
                                     [cle] { return ChaineConnexion::CleDepuisTexte(cle); });
                });
    erp.Methode(u"DecrypterChaineConnexionSansCle"_s, {TexteNet},
                [decrypter](TObjetNet &Objet, std::span<TValeurNet> A) {
                    return decrypter(Objet, Texte(A, 0), [] {
                        return ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle());
                    });
                });
    erp.Methode(u"CrypterChaineConnexion"_s, {TexteNet, TexteNet, TexteNet, TexteNet, TexteNet},
                [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                    try {
                        return ChaineConnexion::Crypter(
                            {Texte(A, 0), Texte(A, 1), Texte(A, 2), Texte(A, 3), Texte(A, 4)},
                            ChaineConnexion::CleInstallation(ChaineConnexion::CheminCle()));
                    } catch (const Exception &e) {
                        Service(Objet).Connexion->Refuser(e.Message());
                        return QString();
                    }
                });
}

// An argument record: typed values the program sets, read by the service it is passed to.
class TObjetSac : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    QHash<QString, TValeurNet> Valeurs;
    QString Texte(const QString &Nom) const
    {
        const TValeurNet valeur = Valeurs.value(Nom);
        const QString *texte = std::get_if<QString>(&valeur);
        return texte ? *texte : QString();
    }
    template<typename T>
    T Nombre(const QString &Nom) const
    {
        const TValeurNet valeur = Valeurs.value(Nom);
        const T *nombre = std::get_if<T>(&valeur);
        return nombre ? *nombre : T();
    }
};

void DeclarerSac(IRegistreNet &Registre, const QString &Nom,
                 const QList<std::pair<QString, TGenreNet>> &Proprietes)
{
    TTypeNet &type = Registre.DeclarerType(Nom);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetSac>(type); });
    for (const auto &[propriete, genre] : Proprietes)
        type.Propriete(
            propriete,
            [propriete](TObjetNet &Objet) {
                return static_cast<TObjetSac &>(Objet).Valeurs.value(propriete);
            },
            [propriete, genre](TObjetNet &Objet, TValeurNet &&Valeur) {
                if (GenreNet(Valeur) != genre && !(genre == gnString && GenreNet(Valeur) == gnNull))
                    throw std::invalid_argument(
                        u"%1 attend une valeur %2"_s.arg(propriete, NomGenreNet(genre)).toStdString());
                static_cast<TObjetSac &>(Objet).Valeurs.insert(propriete, std::move(Valeur));
            });
}

const TObjetSac &Sac(std::span<TValeurNet> A, size_t Index)
{
    const TRefNet objet = AttendreNet<gnObject>(A[Index], u"argument"_s);
    const auto *sac = dynamic_cast<const TObjetSac *>(objet.get());
    if (!sac)
        throw std::invalid_argument("argument absent ou d'un autre type");
    return *sac;
}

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
    return Connexion.DossiersFiltres(filtre->Texte(u"CodeGroupe"_s), filtre->Texte(u"sGenreCode"_s),
                                     filtre->Nombre<qint64>(u"adrId"_s));
}

// The database tools and their two argument records.
class TObjetOutils : public TObjetNet
{
public:
    using TObjetNet::TObjetNet;
    TOutilsSql Outils;
};

void DeclarerOutilsSql(IRegistreNet &Registre)
{
    DeclarerSac(Registre, u"QELVeyClientCOM.Outils.Sql.QELFiltreSauvegarde"_s,
                {{u"fichier"_s, gnString}, {u"nomBase"_s, gnString}, {u"repertoire"_s, gnString}});
    DeclarerSac(Registre, u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s,
                {{u"fichier"_s, gnString}, {u"nomBase"_s, gnString}});
    TTypeNet &type = Registre.DeclarerType(u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s);
    const auto outils = [](TObjetNet &Objet) -> TOutilsSql & {
        return static_cast<TObjetOutils &>(Objet).Outils;
    };
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetOutils>(type); });
    type.Methode(u"ConnectMaintenance"_s, {TexteNet, TexteNet, TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).ConnectMaintenance(Texte(A, 0), Texte(A, 1), Texte(A, 2));
                 });
    type.Methode(u"Sauvegarde"_s, {u"QELVeyClientCOM.Outils.Sql.QELFiltreSauvegarde"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).Sauvegarde(Sac(A, 0).Texte(u"nomBase"_s),
                                                     Sac(A, 0).Texte(u"repertoire"_s),
                                                     Sac(A, 0).Texte(u"fichier"_s));
                 });
    type.Methode(u"Restaure"_s, {u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).Restaure(Sac(A, 0).Texte(u"fichier"_s),
                                                   Sac(A, 0).Texte(u"nomBase"_s));
                 });
    // Two bases restored together: both or neither replaced; a second record without file is none.
    type.Methode(u"RestaureEnsemble"_s,
                 {u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s,
                  u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     QList<QPair<QString, QString>> bases;
                     for (int i = 0; i < 2; ++i)
                         if (i == 0 || !Sac(A, i).Texte(u"fichier"_s).isEmpty())
                             bases.append({Sac(A, i).Texte(u"fichier"_s), Sac(A, i).Texte(u"nomBase"_s)});
                     return outils(Objet).RestaureBases(bases);
                 });
    type.Methode(u"isBaseExiste"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).isBaseExiste(Texte(A, 0));
                 });
    type.Methode(u"supprime"_s, {TexteNet},
                 [outils](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return outils(Objet).supprime(Texte(A, 0));
                 });
    type.Methode(u"Deconnect"_s, {}, [outils](TObjetNet &Objet, std::span<TValeurNet>) -> TValeurNet {
        outils(Objet).Deconnect();
        return {};
    });
    type.Methode(u"setLog"_s, {TexteNet, u"System.Boolean"_s},
                 [](TObjetNet &, std::span<TValeurNet> A) -> TValeurNet {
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
    explicit TObjetSur(const TTypeNet &Type)
        : TObjetService(Type)
        , Outil(*Connexion)
    {}
    T Outil;
};

// The production progress: one session and its chosen dossier per service object.
using TObjetAvancement = TObjetSur<TAvancementClient>;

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
                     return avancement(Objet).AjouteCodeFamille(f.Texte(u"Code"_s), f.Texte(u"Libelle"_s),
                                                                f.Nombre<qint32>(u"Type"_s),
                                                                f.Nombre<qint32>(u"SousType"_s));
                 });
    type.Methode(u"AjouteCode"_s, {espace + u"AvancementCode"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &c = Sac(A, 0);
                     return avancement(Objet).AjouteCode(c.Texte(u"CodeFamille"_s), c.Texte(u"CodeProd"_s),
                                                         c.Texte(u"Libelle"_s), c.Texte(u"Description"_s),
                                                         c.Nombre<bool>(u"NicObligatoire"_s),
                                                         c.Nombre<bool>(u"JournalObligatoire"_s));
                 });
    const auto valeur = [](const TObjetSac &v) {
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
                     const_cast<TObjetSac &>(v).Valeurs.insert(u"#Id"_s, qint32(id));
                     return qint32(id);
                 });
    type.Methode(u"AjouteDestinataire"_s, {espace + u"AvancementValeur"_s, espace + u"QELAvancementSuivi"_s},
                 [avancement](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     const TObjetSac &v = Sac(A, 0);
                     const TObjetSac &s = Sac(A, 1);
                     return avancement(Objet).AjouteDestinataire(
                         v.Valeurs.contains(u"#Id"_s) ? v.Nombre<qint32>(u"#Id"_s) : -1,
                         s.Texte(u"Destinataire"_s), s.Texte(u"idInfent"_s), s.Nombre<qint32>(u"EtatSuivi"_s),
                         s.Nombre<qint32>(u"TypeSuivi"_s), s.Texte(u"Info"_s));
                 });
    for (const auto &[nom, typeSuivi] : {std::pair{u"setAcs"_s, 1}, {u"setArs"_s, 2}})
        type.Methode(nom, {TexteNet, TexteNet, EntierNet, TexteNet},
                     [avancement, typeSuivi](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                         return qint32(avancement(Objet).DefinirEtat(typeSuivi, Texte(A, 0), Texte(A, 1),
                                                                     Entier(A, 2), Texte(A, 3)));
                     });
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
    explicit TObjetPaie(const TTypeNet &Type)
        : TObjetService(Type)
        , Outil(*Connexion)
        , Stock(*Connexion)
        , Documents(Stock)
    {}
    TPaieClient Outil;
    TStockDocuments Stock;
    TDocumentsPaie Documents;
};

void DeclarerPaie(IRegistreNet &Registre)
{
    const QString parametres = u"QELVeyClientCOM.Paie.QELPaieParametres"_s;
    const QStringList champs{u"AdresseServeurCommuns"_s, u"AdresseServeurDossiers"_s,
                             u"AdresseServiceCalcul"_s, u"VersionParametrage"_s, u"VersionService"_s};
    const QStringList colonnes{u"PPC_ADRESSE_SERVEUR_COMMUNS"_s, u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s,
                               u"PPC_ADRESSE_SERVICE_CALCUL"_s, u"PPC_VERSION_PARAMETRAGE"_s,
                               u"PPC_VERSION_SERVICE"_s};
    QList<std::pair<QString, TGenreNet>> proprietes;
    for (const QString &champ : champs)
        proprietes << std::pair{champ, gnString};
    DeclarerSac(Registre, parametres, proprietes);
    const TTypeNet *typeParametres = Registre.Type(parametres);

    TTypeNet &type = Registre.DeclarerType(u"QELVeyClientCOM.QELPaie.VeyQELPaie"_s);
    type.Constructeur({}, [&type](std::span<TValeurNet>) { return std::make_shared<TObjetPaie>(type); });
    const auto paie = [](TObjetNet &Objet) -> TPaieClient & {
        return static_cast<TObjetPaie &>(Objet).Outil;
    };
    type.Propriete(u"errMsg"_s,
                   [](TObjetNet &Objet) -> TValeurNet { return Service(Objet).Connexion->ErrMsg(); });
    type.Propriete(u"errMsgComplet"_s,
                   [](TObjetNet &Objet) -> TValeurNet { return Service(Objet).Connexion->ErrMsgComplet(); });
    type.Propriete(u"estConnecte"_s,
                   [paie](TObjetNet &Objet) -> TValeurNet { return paie(Objet).EstConnecte(); });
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
    // The store follows the payroll dossier, so both answer for the same one or neither does.
    type.Methode(u"SetCodeDossier"_s, {TexteNet},
                 [](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     auto &objet = static_cast<TObjetPaie &>(Objet);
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
            if (!ligne)
                return TRefNet();
            auto objet = std::make_shared<TObjetSac>(*typeParametres);
            for (qsizetype i = 0; i < champs.size(); ++i)
                objet->Valeurs.insert(champs.at(i), ligne->value(colonnes.at(i)).toString());
            return TRefNet(objet);
        });
    type.Methode(u"RecupererFichierStructDalBasePaie"_s, {TexteNet, TexteNet},
                 [paie](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
                     return paie(Objet).FichierStructure(Texte(A, 0), Texte(A, 1));
                 });
    DeclarerDocumentsPaie(type, [](TObjetNet &Objet) {
        auto &objet = static_cast<TObjetPaie &>(Objet);
        return TDocumentsServicePaie{*objet.Connexion, objet.Stock, objet.Documents};
    });
}

// The online platform's sessions and the support form.
using TObjetPortail = TObjetSur<TPortailClient>;

void DeclarerPortail(IRegistreNet &Registre)
{
    const auto portail = [](TObjetNet &Objet) -> TPortailClient & {
        return static_cast<TObjetPortail &>(Objet).Outil;
    };
    TTypeNet &corvane = Registre.DeclarerType(u"QELVeyClientCOM.Corvane.QELCorvane"_s);
    DeclarerMembresCommuns(corvane);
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
                        return portail(Objet).UrlFormulaire(Entier(A, 0), Texte(A, 1), Texte(A, 2),
                                                            Texte(A, 3));
                    });
}

void EnregistrerInterne(IRegistreNet &Registre)
{
    Types.TableauTexte = Registre.Type(u"System.String[]"_s);
    if (!Types.TableauTexte)
        throw std::runtime_error("Le pont ne déclare pas System.String[]");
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
    TTypeNet &type = const_cast<TTypeNet &>(*Registre.Type(u"QELVeyClientCOM.Connexion.QELConnexion"_s));
    const auto dialogue = [](TObjetNet &Objet, const QString &Titre, const QString &Code,
                             const QString &Methode, QList<TValeurNet> Debut, QList<TValeurNet> Fin) -> bool {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw std::runtime_error(
                "Connexion avec fenêtre impossible : le programme n'a pas d'interface graphique.");
        bool accepte = false;
        TDialogueChoixCollaborateur fenetre(
            Titre, Code, [&](const QString &C, const QString &MotDePasse, QString &Erreur) {
                QList<TValeurNet> arguments = Debut;
                arguments << C << MotDePasse << Fin;
                QStringList parametres;
                for (qsizetype i = 0; i < arguments.size(); ++i)
                    parametres << TexteNet;
                accepte = AttendreNet<gnBoolean>(
                    ServiceDistant::Appeler(
                        Objet, Methode, parametres,
                        std::span<TValeurNet>(arguments.data(), size_t(arguments.size()))),
                    Methode);
                if (!accepte)
                    Erreur = AttendreNet<gnString>(ServiceDistant::Lire(Objet, u"errmsg"_s), u"errmsg"_s);
                return accepte;
            });
        return fenetre.exec() == QDialog::Accepted && accepte;
    };
    type.Methodes[u"ConnectavecIHM"_s].front().Appel = [dialogue](TObjetNet &Objet,
                                                                  std::span<TValeurNet> A) -> TValeurNet {
        return dialogue(Objet, Texte(A, 3), Texte(A, 0), u"Connect"_s, {}, {Texte(A, 1), Texte(A, 2)});
    };
    type.Methodes[u"ConnectMaintenanceavecIHM"_s].front().Appel =
        [dialogue](TObjetNet &Objet, std::span<TValeurNet> A) -> TValeurNet {
        return dialogue(Objet, Texte(A, 1), {}, u"ConnectMaintenance"_s, {}, {Texte(A, 0)});
    };
}

// In the program, the component runs in its service; in-process only where the installation says so
// (its own tools and the tests, which hold the system account themselves). Without either, the
// program would read the system account's file: refused with what to do instead.
void Enregistrer(IRegistreNet &Registre)
{
    const ServiceDistant::TMode mode = ServiceDistant::Mode();
    if (mode.Interne) {
        EnregistrerInterne(Registre);
        return;
    }
    if (mode.Socket.isEmpty())
        throw std::runtime_error(
            "Le composant client n'a pas de service : démarrez qel_veyclient_service et nommez sa socket "
            "dans "
            "QEL_VEYCLIENT_SERVICE (ou installez son unité systemd, socket /run/qelclient/service.sock).");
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
    EnregistrerInterne(Registre);
}
