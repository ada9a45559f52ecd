#pragma once

#include "suite/client/CompteSysteme.h"

#include <QList>
#include <QString>
#include <QVariantHash>

#include <memory>
#include <optional>

class TMariaDBConnexion;
struct TMariaDBParametres;

// One row of the component's base: column name (upper case) to value; null columns are absent or null.
using TEnregistrementClient = QVariantHash;

// The settings that reach a server ("host" or "host:port", 3306 by default) as the system account, no
// schema chosen. Raises for an invalid address.
TMariaDBParametres ParametresServeur(const TCompteSysteme &Compte, const QString &Serveur);
// The same with the account of the file at CheminCompte (the default file when empty).
TMariaDBParametres ParametresServeur(const QString &CheminCompte, const QString &Serveur);

// Whether a login and password are the system account's, compared in constant time. When the file names
// the installation's component base, each attempt is counted there (ECHEC_CONNEXION, under the key of
// the caller's system user, CleEchecsInstallation) and waits the delay the collaborators' failed
// sign-ins owe (EchecsConnexion), given in DelaiMs when set; a success forgets that user's count. The
// account is never blocked.
bool EstCompteSysteme(const TCompteSysteme &Compte, const QString &Utilisateur, const QString &MotDePasse,
                      qint64 *DelaiMs = nullptr);
// The key of the count of a system user's attempts at the installation's password: Uid -1 for the
// component's own process; without Uid, the calling thread's peer (SessionsClient::Pair).
QString CleEchecsInstallation(qint64 Uid);
QString CleEchecsInstallation();
// Whether two server addresses name the same host and port (3306 by default).
bool MemeServeur(const QString &A, const QString &B);
// Raises, before any connection, when the account file names the installation's component server and
// base and Serveur or Base (when not empty) is another one.
void VerifierBaseInstallation(const TCompteSysteme &Compte, const QString &Serveur, const QString &Base);
// Raises when the account file names the installation's server and Serveur is neither it nor a server
// the component's tables name (SERVEUR's COMMUNS and DOSSIERS, the cabinets' payroll parameters), read
// on the installation's server.
void VerifierServeurInstallation(const TCompteSysteme &Compte, const QString &Serveur);

// A session whose link was lost (the server gone, the link cut, the session killed), outside a
// transaction, is opened again in place with the account and settings it logged in with, so that one lost
// link does not fail every later request of the object that holds it. Inside a transaction the loss
// stands: the transaction's work went with the session, its statements and its end fail and say so, and
// the session is replaced once the transaction is undone. Raises when the server refuses the new session
// (the next call tries again).
void RetablirSession(TMariaDBConnexion &Connexion);

// Opens the component's base on a server ("host" or "host:port", 3306 by default) with the system
// account; with an empty base name, no schema is chosen. Raises for an invalid base name or address, or when
// the server refuses.
std::unique_ptr<TMariaDBConnexion> OuvrirBaseClient(const TCompteSysteme &Compte, const QString &Serveur,
                                                    const QString &Base);

// The component's sign-in service: a collaborator signs in with its code and password (or the session
// token a sign-in handed out), then reads what its rights give: cabinets, dossiers with their banks,
// the system account, the cabinets' payroll parameters, product parameters and versions, remembered
// texts, terminology and environments.
//
// Sign-in answers false with the reason in ErrMsg/ErrMsgComplet. Failed sign-ins are slowed down and
// block the collaborator after a number in a row (EchecsConnexion). Once signed in, a read that fails
// (server gone, statement refused) raises, and every read made before sign-in raises: an empty list
// always means that the rights give nothing. A session whose link was lost is replaced at its next request
// outside a transaction (RetablirSession); the rights are read again at each request, so they stay those
// of the collaborator signed in. No password, hash or token is ever logged or kept in a message.
class TConnexionClient
{
public:
    // CheminCompte: the system account file (CompteSysteme::CheminParDefaut() when empty).
    explicit TConnexionClient(const QString &CheminCompte = {});
    ~TConnexionClient();
    TConnexionClient(const TConnexionClient &) = delete;
    TConnexionClient &operator=(const TConnexionClient &) = delete;

    bool Connect(const QString &Utilisateur, const QString &MotDePasse, const QString &Serveur,
                 const QString &Base);
    // The service and maintenance sign-ins: true only when the login and password are the system
    // account's (compared in constant time) and the server (and the base, when one is named) answers
    // with it. No collaborator signs in, so the collaborator's reads stay refused.
    bool ConnectSysteme(const QString &Utilisateur, const QString &MotDePasse, const QString &Serveur,
                        const QString &Base);
    // Signs in as the collaborator of another signed-in session, with its token, on its server and base.
    // False, with the reason, when that session has no collaborator signed in.
    bool ConnectSession(const TConnexionClient &Autre);
    // The collaborator session signed in last on the calling thread and still signed in, if any. The
    // service serves each program's connection on a thread of its own: this is that connection's
    // sign-in, which the members that work with the system account check their caller against.
    static TConnexionClient *SessionDuFil();
    // Ends the session: the token it handed out is refused from then on.
    void Deconnect();
    // Whether the server answers the system account; false with the reason otherwise.
    bool ServeurAccessible(const QString &Serveur);
    bool Connecte() const { return FConnexion != nullptr; }

    const QString &ErrMsg() const { return FErrMsg; }
    // The delay the last sign-in owed its code for the failures before it (EchecsConnexion::Delai),
    // waited from the last failure before its password was checked; 0 for a blocked code. For the
    // system account's sign-in, the delay its caller's system user owed (EstCompteSysteme).
    qint64 DelaiMs() const { return FDelaiMs; }
    const QString &ErrMsgComplet() const { return FErrMsgComplet; }
    const QString &Serveur() const { return FServeur; }
    const QString &Base() const { return FBase; }
    // The system account file the session reads.
    const QString &CheminCompte() const { return FCheminCompte; }
    // The session token that stands for the password at the other services; empty before sign-in.
    const QString &Jeton() const { return FJeton; }

    // The signed-in collaborator (COL_* columns, without the password hash) with its cabinet's name
    // (SOC_NOM) and activity's label (ACT_LIBELLE).
    TEnregistrementClient Collaborateur() const;

    // Lists, in code order.
    QList<TEnregistrementClient> CabinetsAutorises();
    QList<TEnregistrementClient> DossiersAutorises();
    // The authorised dossiers of one cabinet (all authorised dossiers when the code is empty).
    QList<TEnregistrementClient> DossiersAutorisesCabinet(const QString &CodeCabinet);
    QStringList CodesDossiersAutorises();
    // The collaborator's production portfolio for a product and cabinet: the dossiers assigned to it
    // there that its rights also give.
    QList<TEnregistrementClient> PortefeuilleProduction(int Produit, const QString &CodeCabinet);
    bool DossierAutorise(const QString &CodeDossier);
    // Whether a dossier or a cabinet exists for the signed-in collaborator: one he has no right on
    // answers false like an unknown one, so that a caller cannot open it nor learn of it.
    bool DossierExiste(const QString &CodeDossier);
    bool CabinetExiste(const QString &CodeCabinet);

    // A dossier by code or SIRET, only when the collaborator has a right on it; none otherwise, with
    // the reason in ErrMsg.
    std::optional<TEnregistrementClient> Dossier(const QString &CodeDossier);
    std::optional<TEnregistrementClient> DossierParSiret(const QString &Siret);
    // The dossier that stands for a cabinet, when the collaborator may open that cabinet.
    std::optional<TEnregistrementClient> DossierCabinet(const QString &CodeCabinet);
    // The cabinet (CABINET row) a dossier belongs to, under the same check as Dossier.
    std::optional<TEnregistrementClient> CabinetDuDossier(const QString &CodeDossier);
    // A dossier's banks in their order, under the same check as Dossier.
    QList<TEnregistrementClient> Banques(const QString &CodeDossier);
    // The dossier's current financial year, if any (no check beyond the caller's Dossier).
    std::optional<TEnregistrementClient> Exercice(const QString &CodeDossier, const QString &CodeExercice);

    // The signed-in collaborator's own database account (ComptesCollaborateurs), in step with its
    // rights; none when the system account file names an access text ("acces=") and the caller's
    // differs, or when the server refuses.
    std::optional<TCompteSysteme> CompteSysteme(const QString &Acces);

    // The payroll parameters of a cabinet the collaborator may open (PPC_* columns); none otherwise.
    std::optional<TEnregistrementClient> ParametresPaie(const QString &CodeCabinet);

    // The writes of installation-wide settings take the administration right (DroitsBases) and raise
    // without it.
    QString ValeurParametre(int Produit, const QString &Entree);
    void SetParametre(int Produit, const QString &Entree, const QString &Valeur);
    QString VersionProduit(int Produit);
    void SetVersionProduit(int Produit, const QString &Version);
    QString ParamMemo(const QString &Section, const QString &Cle);
    void SetParamMemo(const QString &Section, const QString &Cle, const QString &Memo);
    // Creates a collaborator of the component with that code (letters, digits and "_", 1 to 20) and
    // password, named by his code, at level 0 and without rights: the administration right. False, with
    // the reason, when the code is invalid or taken or the password empty.
    bool CreerUtilisateur(const QString &Code, const QString &MotDePasse);
    // Removes what the former TIRZ module left in the settings: the product parameters whose entry
    // starts with "QELTIRZ" and the remembered texts of the section "QELTIRZ". The administration right.
    void SupprimerAncienParamTirz();
    // The term of a code, plural or singular; the code itself when the base has none.
    QString Terminologie(const QString &Code, bool Pluriel);
    std::optional<TEnregistrementClient> EnvironnementParCabinet(const QString &CodeCabinet);
    std::optional<TEnregistrementClient> EnvironnementParDossier(const QString &CodeDossier);
    // A server address by key ("COMMUNS", "DOSSIERS", ...); empty when none.
    QString AdresseServeur(const QString &Cle);

    // The activities (ACT_CODE, ACT_LIBELLE), in code order.
    QList<TEnregistrementClient> Activites();
    // The collaborators of one level attached to a cabinet the collaborator may open, found by the
    // cabinet's production code (SOC_CODE_PROD_GI); none for any other cabinet.
    QList<TEnregistrementClient> CollaborateursNiveau(int Niveau, const QString &CodeProductionGI);
    // The dossier whose code in a product is CodeProduction (the payroll code for product 4, the
    // accounting code otherwise), when the collaborator may open it.
    std::optional<TEnregistrementClient> DossierProduction(const QString &CodeProduction, int Produit);
    // The authorised dossiers of a group, a kind and an address id, each criterion only when given.
    QList<TEnregistrementClient> DossiersFiltres(const QString &CodeGroupe, const QString &CodeGenre,
                                                 qint64 AdrId);
    // The authorised dossiers of the module TIRZ.
    QStringList CodesDossiersTirz();
    // The authorised dossiers that file their declarations online through the ZOV gateway.
    QList<TEnregistrementClient> DossiersZov();
    // Whether the authorised dossier of that address id has the flag column (DOS_B_ZOV or
    // DOS_B_NET_ENTREPRISE) set; false for a dossier the collaborator may not open.
    bool DossierMarque(qint64 AdrId, const QString &Colonne);
    // The authorised dossiers of a dossier list (LISTE_VEY_DOSSIER), in code order.
    QList<TEnregistrementClient> DossiersListe(qint64 IdListe);

    // Sets the last error's texts, for the component's other services that share this session.
    void Refuser(const QString &Message, const QString &Complet = {});

    // The base connection of the session, for the component's other services; a session whose link was
    // lost is replaced first when no transaction is open on it.
    TMariaDBConnexion &Connexion();

private:
    void ExigerConnexion(const char *Operation) const;
    void ExigerAdministration(const char *Operation);
    QList<TEnregistrementClient> Lignes(const QString &Sql);
    std::optional<TEnregistrementClient> Ligne(const QString &Sql);
    QString Litteral(const QString &Texte);

    QString FCheminCompte;
    std::unique_ptr<TMariaDBConnexion> FConnexion;
    TEnregistrementClient FCollaborateur;
    QString FServeur;
    QString FBase;
    QString FJeton;
    bool FJetonPropre = false; // this session issued the token and ends it
    QString FErrMsg;
    QString FErrMsgComplet;
    qint64 FDelaiMs = 0;
};
