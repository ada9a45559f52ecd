/*
 * Decides whether a call to a member of a component type may run, given the sign-in state of the
 * calling thread's session. A table built once from lists of names gives each service member its
 * required state; a second set names the record types, which need none. EtatRequis looks a type
 * and member up in these, with refusal as the answer for whatever is not listed. Autoriser
 * compares that answer with the session and either returns or raises, so it has to be called
 * before the member is run.
 */
#include "suite/client/AccesService.h"

#include "base/Exception.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/DroitsBases.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace AccesService {

namespace {

using TMembres = QHash<QString, TEtat>;

// Splits on spaces and skips empty parts, so doubled or trailing spaces do no harm, but a space
// missing between two joined literals fuses two names into one that matches neither. Inserting
// replaces: a name given twice for a type keeps the state added last.
void Ajouter(TMembres &Membres, TEtat Etat, const QString &Noms)
{
    for (const QString &nom : Noms.split(u' ', Qt::SkipEmptyParts))
        Membres.insert(nom, Etat);
}

// A service type and its members by the state each needs, as space-separated names.
struct TDeclaration
{
    // The full type name, compared exactly and with its case when a call is looked up.
    QString Type;
    QString Aucun;
    QString Connecte;
    QString Administration;
};

// Builds the whole table from the declarations. To serve a new member, add its name to the list of
// the state it needs; a name left out is refused for everyone, signed in or not.
QHash<QString, TMembres> Construire()
{
    // The members every service of the component shares that the program calls on it: the sign-in, the
    // sign-out and the error texts, which it reads whatever the result.
    const QString communs = u"Connect Deconnect SupprimerConnexionsEnAttente errmsg errmsgcomplet "_s;
    // communs ends with a space so that the names joined after it stay separate. Names are matched
    // with their case, and the types differ in it: errmsg, errMsg and ErrMsg are three different
    // members here, so each entry must keep the spelling its own type uses.
    const TDeclaration declarations[] = {
        {u"QELVeyClientCOM.Connexion.QELConnexion"_s,
         communs + u"ConnectService isMySQLAccessible ConnectMaintenance DeconnectMaintenance "
                   "SupprimerConnexionVeyEnAttente SupprimerConnexionSystemeEnAttente isConnexionNomade "
                   "getCollab"_s,
         u"RecupererPhotoCollaborateur getCompteQELSys getServer getDatabase isMariaDb "
         "CodesDossiersAutorises getNbDossiersAutorises getDossierAutorise isDossierAutorise "
         "isAdministrateur "
         "isDossierExiste "
         "getDossier getDossierParSIRET getDossierProduction RecupererDossierCabinet "
         "CodesDossierAutorisesProduction getNbDossierAutorisesProduction DossierAutoriseProduction "
         "getNbDossiersPortefeuilleProduction getNbDossiersPortefeuilleProductionCollaborateur "
         "getPortefeuilleProductionAvecParcours getNbDossierZOV getDossierZOV isDossierZOV "
         "isDossierNetEntreprise IsTirz getNbDossiersTIRZ RecupererCodesDossiersTIRZ GetNbDossierFiltre "
         "GetDossierFiltre GetNbDossierListeVey GetDossierListeVey getNbCabinetsAutorises "
         "getCabinetAutorises "
         "getCabinetParCodeDossier VerifierPresenceCabinet RecupererListeSocietesProduction "
         "RecupererSocieteProduction RecupererListeSocieteAutorisesCollab RecupererCabinietAurorise "
         "RecupererListeCollabAvecNiveauCodeProdGI RecupererCollabAvecNiveauCodeProdGI NbListeActivites "
         "RecupererActivite RecupererEnvironnementParSociete RecupererEnvironnementParDossier getUrlCorvane "
         "getVersionProduit getValeurParametre RecupererParamMemo RecupererTerminologie isMajNecessaire "
         "majBDD creeBDD"_s,
         // Settings every cabinet shares, and the collaborators themselves.
         u"setParametre setVersionProduit setParamMemo creerUtilisateur SupprimerAncienParamQELTIRZ"_s},
        // A launch string with its own key text needs no secret of the installation; the installation's
        // key deciphers before sign-in only the string of the collaborator the caller's system user
        // stands for (the member checks it), and enciphers for a signed-in collaborator.
        {u"QELVeyClientCOM.ERP.QELERP"_s,
         communs + u"DecrypterChaineConnexion DecrypterChaineConnexionSansCle"_s,
         u"CrypterChaineConnexion"_s,
         {}},
        // The tools work only over a maintenance connection, which takes the signed-in collaborator's
        // own account or the installation's administration account, and check the rights on each base.
        {u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s,
         u"ConnectMaintenance Deconnect errmsg errmsgcomplet Sauvegarde Restaure RestaureEnsemble "
         "isBaseExiste supprime VerrouRestauration RendVerrouRestauration DetenteurRestauration"_s,
         {},
         {}},
        {u"QELVeyClientCOM.Avancement.QELAvancement"_s,
         communs,
         u"SetCodeDossier AjouteCodeFamille AjouteCode AjouteValeur AjouteDestinataire setAcs setArs "
         "Applique SupprimerValeur SupprimerCode SupprimerCodeFamille SupprimerValeurs"_s,
         {}},
        {u"QELVeyClientCOM.Ged.QELGed"_s,
         communs + u"ConnectService"_s,
         u"SetCodeDossier getCodeExerciceFromDate creerExercice getLibelleFromArbogedid "
         "getCheminFromArbogedid getDocument getDocumentCrypte ajouteDocumentAuto ajouteDocumentCrypteAuto "
         "ajouteDocumentSemiAuto ajouteDocumentManuel getEnrDocument RecupererInfoDocument "
         "RecupererInfoDocDansListe GetDocumentsAvecFiltreCritere SupprimerDocuments ModifierDocument "
         "AffecterCritere SupprimerCritere RecupererNbListInfoDoc AjouterArbo ViderListeArbo "
         "RecupererPlanDeClassementDossier DemanderPlanDeClassement RecupererDaaIdGedNomOuPiece"_s,
         {}},
        {u"QELVeyClientCOM.QELPaie.VeyQELPaie"_s,
         u"Connect Deconnect SupprimerConnexionsEnAttente errMsg errMsgComplet estConnecte"_s,
         u"SetCodeDossier creeMajBaseQELPaie RecupererParametres RecupererFichierStructDalBasePaie "
         "GetDocumentsCritereCTTQELPAIE GetDocumentDaaIdAvecCritereCTTQELPAIE RecupererArbogedidRetoursCRMs "
         "RecupererArbogedIdDSNADeposer RecupererArbogedIdDSNHistoDepot DeplacerFichierDsnDansHistoDepot "
         "RecupererModeleDossier RecupererModeleContrat RecupererModeleCabinet SauverModeleDossier "
         "SauverModeleContrat SauverModeleCabinet ValiderTokenAsync TelechargerDocumentsEtabUlmar"_s,
         {}},
        {u"QELVeyClientCOM.QELPaie.LienCompta.QELPaieTransfertCompta"_s,
         u"Connecter Deconnecter ErrMsg ErrMsgComplet"_s,
         u"SetCodeDossier RecupererLongueurDeCompteCompta CalculerEcrituresDeCompta "
         u"TransfererEcrituresDeCompta AnnulerEcrituresDeCompta "
         "AjouterDonneesVirement TransfererEcrituresVirementDeCompta LireEcrituresTraitees"_s,
         {}},
        {u"QELVeyClientCOM.Corvane.QELCorvane"_s,
         communs,
         u"SetCodeDossier genereSessionCollab genereSessionDossier genereSessionUser ajouteVariableSession "
         "supprimeVariablesSession"_s,
         {}},
        {u"QELVeyClientCOM.Zendesk.QELZendesk"_s, communs, u"ObtenirUrlFormulaire"_s, {}},
    };

    QHash<QString, TMembres> services;
    for (const TDeclaration &d : declarations) {
        // Creates an empty entry the first time a type is met. The reference stays usable because
        // nothing else is inserted into services before the end of this pass.
        TMembres &membres = services[d.Type];
        // The order matters for a name present in more than one list: the later call wins, so
        // Administration would replace Connecte, and Connecte would replace Aucun.
        Ajouter(membres, TEtat::Aucun, d.Aucun);
        Ajouter(membres, TEtat::Connecte, d.Connecte);
        Ajouter(membres, TEtat::Administration, d.Administration);
        // Every service is made by the program before its sign-in; choosing a dossier answers false
        // until a collaborator whose rights give it signs in.
        membres.insert(Constructeur, TEtat::Aucun);
        // Must come after the three lists, since it overrides the Connecte state they give this
        // member. It touches only the types that list it: QELGed gets it without a sign-in, while
        // QELZendesk, which does not name it, goes on refusing it.
        if (membres.contains(u"SetCodeDossier"_s))
            membres.insert(u"SetCodeDossier"_s, TEtat::Aucun);
    }
    return services;
}

// Records the program only receives: never made by it.
const QSet<QString> &Resultats()
{
    // Takes effect only for types that Valeurs also holds, as these three are: EtatRequis tests
    // that set first, and a type in neither set is refused as a whole. Only the constructor is
    // refused here; the other members of these records need no state.
    static const QSet<QString> types{u"QELVeyClientCOM.Connexion.ConnexionSysteme"_s,
                                     u"QELVeyClientCOM.Production.QELEnvironnement"_s,
                                     u"QELVeyClientCOM.ERP.QELChaineCnxAES128"_s};
    return types;
}

} // namespace

const QHash<QString, QHash<QString, TEtat>> &Services()
{
    // Built on the first call. C++ makes other threads wait while a local static is initialised,
    // and the table is only read afterwards, so the reference can be shared without a lock.
    static const QHash<QString, TMembres> services = Construire();
    return services;
}

// Adding a type here opens all of its members, its constructor included, to callers that have not
// signed in, unless Resultats names it too. A type that does work of its own belongs in the
// declarations instead, where each member gets a state.
const QSet<QString> &Valeurs()
{
    static const QSet<QString> types{
        u"QELVeyClientCOM.Connexion.Collaborateur"_s,
        u"QELVeyClientCOM.Connexion.Dossier"_s,
        u"QELVeyClientCOM.Connexion.Societe"_s,
        u"QELVeyClientCOM.Connexion.Banque"_s,
        u"QELVeyClientCOM.Connexion.Exercice"_s,
        u"QELVeyClientCOM.Connexion.ConnexionSysteme"_s,
        u"QELVeyClientCOM.Connexion.Activite"_s,
        u"QELVeyClientCOM.Production.QELEnvironnement"_s,
        u"QELVeyClientCOM.ERP.QELChaineCnxAES128"_s,
        u"QELVeyClientCOM.Dossier.QELFiltreDossier"_s,
        u"QELVeyClientCOM.Outils.Sql.QELFiltreSauvegarde"_s,
        u"QELVeyClientCOM.Outils.Sql.QELFiltreRestauration"_s,
        u"QELVeyClientCOM.Avancement.AvancementCodeFamille"_s,
        u"QELVeyClientCOM.Avancement.AvancementCode"_s,
        u"QELVeyClientCOM.Avancement.AvancementValeur"_s,
        u"QELVeyClientCOM.Avancement.QELAvancementSuivi"_s,
        u"QELVeyClientCOM.Avancement.QELAvancementFiltre"_s,
        u"QELVeyClientCOM.Paie.QELPaieParametres"_s,
        u"QELVeyClientCOM.Ged.QELCritere"_s,
        u"QELVeyClientCOM.Ged.QELDocument"_s,
        u"QELVeyClientCOM.Ged.QELDocumentStockage"_s,
        u"QELVeyClientCOM.Ged.QELFiltreCritere"_s,
        u"QELVeyClientCOM.QELPaie.LienCompta.QELPaieLigneEcritureCT"_s,
        u"QELVeyClientCOM.QELPaie.LienCompta.QELPaieEcritureCT"_s,
        u"QELVeyClientCOM.QELPaie.LienCompta.RetourCreationEcritureCT"_s,
        u"QELVeyClientCOM.QELPaie.LienCompta.DonneesDeVirementCT"_s,
    };
    return types;
}

// Service types are looked up first and never fall through to the record rule. For QELGed,
// getDocument gives Connecte and an unlisted name gives Jamais; for QELEnvironnement, "new" gives
// Jamais and any other name gives Aucun.
TEtat EtatRequis(const QString &Type, const QString &Membre)
{
    // constFind does not add an entry for an unknown type, which operator[] on a modifiable hash
    // would do.
    if (const auto service = Services().constFind(Type); service != Services().cend())
        return service->value(Membre, TEtat::Jamais);
    // The bridge's own values (arrays, dates) and the records: read and filled by the program.
    if (Type.startsWith(u"System."_s) || Valeurs().contains(Type))
        return Membre == Constructeur && Resultats().contains(Type) ? TEtat::Jamais : TEtat::Aucun;
    // Neither a service, a bridge value nor a record: an unknown type is refused whatever the
    // member.
    return TEtat::Jamais;
}

// Returns silently when the call may go on and raises Exception otherwise. The tests run from the
// state that needs no session to the one that needs the most.
void Autoriser(const QString &Type, const QString &Membre)
{
    const TEtat etat = EtatRequis(Type, Membre);
    // Used only in the messages. The two-argument arg replaces both places in one pass, so a
    // percent sign inside a name is not taken for another place.
    const QString nom = Membre == Constructeur ? u"création de %1"_s.arg(Type) : u"%1.%2"_s.arg(Type, Membre);
    // Tested before the session, so a member that is not served gives the same message whether or
    // not someone is signed in.
    if (etat == TEtat::Jamais)
        throw Exception(u"%1 : le service du composant ne sert pas ce membre."_s.arg(nom));
    // Returns before a session is looked for: the sign-in members themselves are called while
    // there is none yet.
    if (etat == TEtat::Aucun)
        return;
    TConnexionClient *session = TConnexionClient::SessionDuFil();
    if (!session)
        throw Exception(u"%1 : aucun collaborateur connecté sur cette connexion au service."_s.arg(nom));
    // Relies on the test above, since it dereferences the session. The right is asked for again on
    // each such call and is not kept here; a member needing only Connecte passes without this
    // question.
    if (etat == TEtat::Administration && !DroitsBases::Administrateur(*session))
        throw Exception(u"%1 : le droit d'administration est nécessaire."_s.arg(nom));
}

} // namespace AccesService
