/*
 * Opens connections to the component's base with the system account, signs collaborators in and
 * answers their queries on dossiers, cabinets and settings. Connect takes a password or the token
 * of an open session, checks it against the counted failures, then keeps the connection, the
 * collaborator's row and a token until Deconnect. The query methods build their SQL with Litteral
 * and read it through Lignes or Ligne, which go through Connexion and so replace a lost session
 * first. Refusals leave a short message and a fuller one in the object; calls made without a
 * sign-in raise. Signed-in sessions are also listed per thread, the latest one being the thread's
 * current session.
 */
#include "suite/client/ConnexionClient.h"

#include "base/Exception.h"
#include "dal/QELBdd.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/BaseClient.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/DroitsBases.h"
#include "suite/client/EchecsConnexion.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/SessionsClient.h"
#include "suite/client/TraceClient.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// One wording serves both an unknown code and a wrong password, so it must not be split into two.
const QString MessageIdentifiants = u"Collaborateur ou mot de passe incorrect."_s;
const QString MessageBloque =
    u"Accès refusé : le collaborateur %1 est bloqué. Adressez-vous à votre administrateur pour le débloquer."_s;

// The collaborator's columns handed out: everything but the hash.
const QString ColonnesCollaborateur =
    u"C.COL_CODE, C.COL_NOM, C.COL_PRENOM, C.COL_I_NIVEAU, C.COL_ACT_CODE, C.COL_EMAIL, C.COL_TELEPHONE, "
    "C.COL_FAX, C.COL_POSTE, C.COL_TITRE_CODE, C.COL_TITRE_LIBELLE, C.COL_FONCTION_CODE, "
    "C.COL_FONCTION_LIBELLE, C.COL_SERVICE_CODE, C.COL_SERVICE_LIBELLE, C.COL_SOC_CODE, C.COL_PHOTO, "
    "C.COL_B_BLOQUE, S.SOC_NOM, A.ACT_LIBELLE"_s;

} // namespace

// Turns the system account and an address into connection parameters, with no base chosen:
// OuvrirBaseClient adds it. Raises for a blank address, one that does not parse, an empty host or
// a port outside 1 to 65535.
TMariaDBParametres ParametresServeur(const TCompteSysteme &Compte, const QString &Serveur)
{
    // The address is parsed straight into the parameters' host and port; 3306 is the port taken
    // when the address gives none.
    TMariaDBParametres parametres;
    if (Serveur.trimmed().isEmpty() ||
        !TQELBddConnexion::ExtraireHotePortDepuisAdresse(Serveur.trimmed(), parametres.Hote, parametres.Port,
                                                         3306) ||
        parametres.Hote.isEmpty() || parametres.Port <= 0 || parametres.Port > 65535)
        throw Exception(u"Adresse de serveur invalide : %1"_s.arg(Serveur));
    parametres.Utilisateur = Compte.Login;
    parametres.MotDePasse = Compte.Password;
    // An account that names no authentication methods gets the default list, so the field is not
    // left empty.
    parametres.Authentifications = Compte.Authentification.isEmpty()
                                       ? QString::fromLatin1(CompteSysteme::AuthentificationParDefaut)
                                       : Compte.Authentification;
    parametres.AutoriteTls = Compte.AutoriteTls;
    // The installation's server on this host is reached through its socket, its user checked; every
    // connection of the process to its address follows (the program's own, in the same process).
    if (!Compte.Socket.isEmpty() && !Compte.Serveur.isEmpty() && MemeServeur(Serveur, Compte.Serveur)) {
        // The uid is looked up once and serves both the declaration for the process and these
        // parameters, so that both expect the same user behind the socket.
        const qint64 uid = CompteSysteme::UidServeur(Compte);
        DeclarerServeurParSocket(Compte.Serveur, Compte.Socket, uid);
        parametres.Socket = Compte.Socket;
        parametres.UidServeur = uid;
    }
    return parametres;
}

namespace {

// Host (lower case) and port of an address, 3306 by default; none for an invalid one.
std::optional<std::pair<QString, int>> HotePort(const QString &Adresse)
{
    QString hote;
    int port = 0;
    if (Adresse.trimmed().isEmpty() ||
        !TQELBddConnexion::ExtraireHotePortDepuisAdresse(Adresse.trimmed(), hote, port, 3306) ||
        hote.isEmpty())
        return std::nullopt;
    // Lower case makes two spellings of one host equal: "DB1:3306" and "db1" both give {db1,
    // 3306}.
    return std::pair{hote.toLower(), port};
}

} // namespace

namespace {

// Digests of equal length, so that the comparison takes the same time whatever differs.
bool MemesIdentifiants(const TCompteSysteme &Compte, const QString &Utilisateur, const QString &MotDePasse)
{
    // SHA-256 gives 32 bytes whatever the text's length, so neither side's size depends on what
    // was typed.
    const auto empreinte = [](const QString &Texte) {
        return QCryptographicHash::hash(Texte.toUtf8(), QCryptographicHash::Sha256);
    };
    // Login and password are hashed apart and then joined, 64 bytes a side: hashing the joined
    // texts would make "ab" with "c" equal to "a" with "bc".
    const QByteArray attendu = empreinte(Compte.Login) + empreinte(Compte.Password);
    const QByteArray donne = empreinte(Utilisateur) + empreinte(MotDePasse);
    // An empty user name is refused here, so an account without a login is not matched by empty
    // credentials.
    return !Utilisateur.isEmpty() &&
           sodium_memcmp(attendu.constData(), donne.constData(), size_t(attendu.size())) == 0;
}

} // namespace

// Uid 1000 gives "*inst:1000*"; the longest 32-bit uid has ten digits and gives 17 characters. A
// negative uid falls back to one key shared by such callers.
QString CleEchecsInstallation(qint64 Uid)
{
    // Keys apart from the collaborators' codes (which hold no "*"), one per system user who tries the
    // password, within the key column's 20 characters.
    return Uid < 0 ? u"*installation*"_s : u"*inst:%1*"_s.arg(Uid);
}

// The key of the present caller, by the uid SessionsClient::Pair gives; EstCompteSysteme counts
// its attempts under it.
QString CleEchecsInstallation()
{
    return CleEchecsInstallation(SessionsClient::Pair());
}

// Tells whether these are the system account's login and password, after the wait that earlier
// failures of the same caller owe. DelaiMs, when given, receives that wait; it stays 0 when the
// account names no server or base, or when counting failed.
bool EstCompteSysteme(const TCompteSysteme &Compte, const QString &Utilisateur, const QString &MotDePasse,
                      qint64 *DelaiMs)
{
    if (DelaiMs)
        *DelaiMs = 0;
    // Without a server and a base there is nowhere to keep a count, so the comparison is made
    // alone.
    if (Compte.Serveur.isEmpty() || Compte.Base.isEmpty())
        return MemesIdentifiants(Compte, Utilisateur, MotDePasse);
    // Anyone may try the installation's password without signing in: its attempts are counted and
    // slowed down in the component's base as a collaborator's sign-ins are, per system user of the
    // caller (the service's peer), so that a user who guesses slows down his own attempts and never
    // the installation's own tools. Attempts that arrive together take distinct places in the count
    // and each waits the delay of its place. It is never blocked: the installation's own tools must
    // still get in once the guesses stop.
    const QString cle = CleEchecsInstallation();
    // Becomes true once a place is reserved, and tells the end of the method whether there is a
    // count to clear.
    bool compte = false;
    try {
        // The connection is not held while the attempt waits: waiting attempts take none of the server's.
        const auto base = [&Compte] { return OuvrirBaseClient(Compte, Compte.Serveur, Compte.Base); };
        EchecsConnexion::TRegles regles;
        EchecsConnexion::TEtat etat;
        {
            // The rules and the count are read in a block of their own, so that this connection
            // closes before the wait begins.
            const std::unique_ptr<TMariaDBConnexion> b = base();
            regles = EchecsConnexion::Regles(*b);
            etat = EchecsConnexion::Lire(*b, cle);
        }
        qint64 delai = EchecsConnexion::Attendre(regles, etat);
        // The place is taken before the password is compared: the attempt counts as a failure from
        // here on, and a right password clears it afterwards.
        const int place = EchecsConnexion::Reserver(*base(), cle);
        compte = true;
        // With 3 failures read, an attempt alone gets place 4 and has waited enough. If two others
        // came in meanwhile it gets place 6, and waits again for the 5 before it. DelaiMs then
        // reports the longer of the two waits, not their sum.
        if (place > etat.Echecs + 1)
            delai = qMax(delai, EchecsConnexion::Attendre(regles, {place - 1, 0}));
        if (DelaiMs)
            *DelaiMs = delai;
    } catch (const std::exception &e) {
        // A component base not made yet (the installation's first steps) keeps no count.
        TraceClient::Ecrire(u"QELConnexion"_s, u"Essais du compte de l'installation non comptés : %1"_s.arg(
                                                   QString::fromUtf8(e.what())));
    }
    // The comparison stands outside the try: a count that cannot be kept is traced and does not by
    // itself refuse the account.
    const bool egal = MemesIdentifiants(Compte, Utilisateur, MotDePasse);
    // Clears the reserved place and the failures before it. When nothing was reserved, the base
    // that has just failed is not opened again.
    if (egal && compte)
        EchecsConnexion::Effacer(*OuvrirBaseClient(Compte, Compte.Serveur, Compte.Base), cle);
    return egal;
}

// Compares the parsed hosts and ports, not the raw texts. An invalid address is the same server as
// nothing, not even another invalid one.
bool MemeServeur(const QString &A, const QString &B)
{
    const auto a = HotePort(A);
    // The test of a comes first because two empty optionals compare equal, which would make two
    // invalid addresses one server.
    return a && a == HotePort(B);
}

// Raises unless the server and base asked for are the installation's. Each check applies only when
// the account names that item, and an empty Base passes: a caller that needs a base must check
// that itself, as Connect does.
void VerifierBaseInstallation(const TCompteSysteme &Compte, const QString &Serveur, const QString &Base)
{
    if (!Compte.Serveur.isEmpty() && !MemeServeur(Serveur, Compte.Serveur))
        throw Exception(
            u"Serveur %1 refusé : ce n'est pas celui du composant de l'installation."_s.arg(Serveur));
    if (!Compte.Base.isEmpty() && !Base.isEmpty() && Base.compare(Compte.Base, Qt::CaseInsensitive) != 0)
        throw Exception(u"Base %1 refusée : ce n'est pas celle du composant de l'installation."_s.arg(Base));
}

// Looser than VerifierBaseInstallation: besides the account's own server it accepts those named in
// SERVEUR or PARAM_PAIE_CABINET. It needs a connection of its own only when the first test does
// not settle the matter.
void VerifierServeurInstallation(const TCompteSysteme &Compte, const QString &Serveur)
{
    if (Compte.Serveur.isEmpty() || MemeServeur(Serveur, Compte.Serveur))
        return;
    // The other servers are those the component's own tables name, which only the administration
    // right writes; they are read on the installation's server, never on the one asked for.
    bool connu = false;
    // An address that does not parse can match no row, so it is refused without opening a
    // connection.
    if (HotePort(Serveur)) {
        const std::unique_ptr<TMariaDBConnexion> base = OuvrirBaseClient(Compte, Compte.Serveur, Compte.Base);
        TMariaDBResultat resultat(
            *base,
            u"SELECT SRV_ADRESSE FROM SERVEUR WHERE SRV_CLE IN ('COMMUNS', 'DOSSIERS') UNION ALL "
            "SELECT PPC_ADRESSE_SERVEUR_DOSSIERS FROM PARAM_PAIE_CABINET UNION ALL "
            "SELECT PPC_ADRESSE_SERVEUR_COMMUNS FROM PARAM_PAIE_CABINET"_s,
            true);
        // Reads through to the last row; once a match is found connu stays true and the remaining
        // addresses are no longer compared. An empty address in a row matches nothing.
        while (resultat.Suivant())
            connu = connu || MemeServeur(Serveur, resultat.Texte(0));
    }
    if (!connu)
        throw Exception(u"Serveur %1 refusé : l'installation ne le connaît pas."_s.arg(Serveur));
}

// The same parameters from an account file, read again at each call; an empty path means the
// default file.
TMariaDBParametres ParametresServeur(const QString &CheminCompte, const QString &Serveur)
{
    return ParametresServeur(
        CompteSysteme::Lire(CheminCompte.isEmpty() ? CompteSysteme::CheminParDefaut() : CheminCompte),
        Serveur);
}

// Opens the session again on the same object when the server has dropped it, so that references to
// the connection stay valid. Connexion calls it before handing the connection out.
void RetablirSession(TMariaDBConnexion &Connexion)
{
    // The lock covers both the test and the new login: of two threads that find the session lost,
    // the second then finds it open and returns.
    QMutexLocker verrou(&Connexion.Verrou());
    // A session lost inside a transaction is not replaced: the server has undone the statements
    // already sent, and the rest would be applied alone on a new session. The next statement fails
    // instead, and the caller learns of it.
    if (Connexion.Connectee() || Connexion.TransactionEnCours())
        return;
    // The parameters the session logged in with (the account file's, read at sign-in): the session
    // settings are set again by the connection itself, and the component's own sessions set no other.
    const TMariaDBParametres parametres = Connexion.Parametres();
    // Without a user name there are no earlier login parameters to use again, so this raises
    // rather than try a login.
    if (parametres.Utilisateur.isEmpty())
        throw EMariaDBError(u"La connexion au serveur de données n'est pas ouverte"_s);
    TraceClient::Ecrire(u"QELConnexion"_s, u"Connexion au serveur de données perdue : nouvelle session"_s);
    Connexion.Connecter(parametres);
}

// Opens a new connection with the system account, which the caller owns and which closes with the
// pointer. An empty Base connects to the server with no base chosen. Raises for an invalid name or
// address, and when the login fails.
std::unique_ptr<TMariaDBConnexion> OuvrirBaseClient(const TCompteSysteme &Compte, const QString &Serveur,
                                                    const QString &Base)
{
    // The name is checked before anything is sent to the server.
    if (!Base.isEmpty() && !BaseClient::NomBaseValide(Base))
        throw Exception(u"Nom de base invalide : %1"_s.arg(Base));
    TMariaDBParametres parametres = ParametresServeur(Compte, Serveur);
    parametres.Base = Base;
    auto connexion = std::make_unique<TMariaDBConnexion>();
    connexion->Connecter(parametres);
    return connexion;
}

namespace {
// The thread's signed-in collaborator sessions in the order of their sign-ins; one leaves at its end.
thread_local QList<TConnexionClient *> SessionsDuFil;
} // namespace

// The latest sign-in of this thread that is still open, or null. With A then B signed in it gives
// B, and A again once B has ended. The pointer is not owned and holds only until that session's
// Deconnect.
TConnexionClient *TConnexionClient::SessionDuFil()
{
    return SessionsDuFil.isEmpty() ? nullptr : SessionsDuFil.last();
}

TConnexionClient::TConnexionClient(const QString &CheminCompte)
    : FCheminCompte(CheminCompte.isEmpty() ? CompteSysteme::CheminParDefaut() : CheminCompte)
{}

// Ending the session here closes the token it opened and takes the object out of SessionsDuFil,
// which would otherwise keep a pointer to freed memory.
TConnexionClient::~TConnexionClient()
{
    Deconnect();
}

// Keeps the short Message for display and Complet, often an exception's text, for the trace;
// without Complet the short one serves for both. An empty Message sets the fields and traces
// nothing.
void TConnexionClient::Refuser(const QString &Message, const QString &Complet)
{
    FErrMsg = Message;
    FErrMsgComplet = Complet.isEmpty() ? Message : Complet;
    if (!Message.isEmpty())
        TraceClient::Ecrire(u"QELConnexion"_s, FErrMsgComplet);
}

// Checks the system account's credentials and that the server and base answer. The connection is a
// trial and closes on return: the object stays signed out whatever the result, and an earlier
// session has been ended.
bool TConnexionClient::ConnectSysteme(const QString &Utilisateur, const QString &MotDePasse,
                                      const QString &Serveur, const QString &Base)
{
    Deconnect();
    FErrMsg.clear();
    FErrMsgComplet.clear();
    FDelaiMs = 0;
    try {
        const TCompteSysteme compte = CompteSysteme::Lire(FCheminCompte);
        // The credentials are checked before the server is looked at, so that a wrong password
        // causes no connection to the address given.
        if (!EstCompteSysteme(compte, Utilisateur, MotDePasse, &FDelaiMs)) {
            Refuser(u"Compte système incorrect."_s);
            return false;
        }
        // With a base, the server must be the installation's own. Without one, the check that
        // follows also allows the other servers its tables name.
        if (!Base.isEmpty())
            VerifierBaseInstallation(compte, Serveur, Base);
        VerifierServeurInstallation(compte, Serveur);
        const std::unique_ptr<TMariaDBConnexion> connexion = OuvrirBaseClient(compte, Serveur, Base);
        ComptesCollaborateurs::ControlerBasesCommunes(*connexion);
        return true;
    } catch (const std::exception &e) {
        Refuser(u"Connexion au serveur %1 impossible."_s.arg(Serveur), QString::fromUtf8(e.what()));
        return false;
    }
}

// Signs a collaborator in; MotDePasse is either the password or the token of an open session for
// the same code, server and base. The previous session ends first, so a failed call leaves the
// object signed out. False comes with the reason in FErrMsg, and FDelaiMs holds the last wait
// made.
bool TConnexionClient::Connect(const QString &Utilisateur, const QString &MotDePasse, const QString &Serveur,
                               const QString &Base)
{
    Deconnect();
    FErrMsg.clear();
    FErrMsgComplet.clear();
    FDelaiMs = 0;
    std::unique_ptr<TMariaDBConnexion> connexion;
    try {
        // Needed because VerifierBaseInstallation lets an empty base through.
        if (Base.isEmpty())
            throw Exception(u"Aucune base indiquée"_s);
        const TCompteSysteme compte = CompteSysteme::Lire(FCheminCompte);
        // The sign-in's base decides the rights: only the installation's own, on its own server.
        VerifierBaseInstallation(compte, Serveur, Base);
        connexion = OuvrirBaseClient(compte, Serveur, Base);
        // The session works with the system account: nothing planted in the common bases may run
        // with its rights.
        ComptesCollaborateurs::ControlerBasesCommunes(*connexion);
    } catch (const std::exception &e) {
        Refuser(u"Connexion à la base du composant impossible."_s, QString::fromUtf8(e.what()));
        return false;
    }
    try {
        // Blocked collaborators are read like the others: the refusal is decided further down, on
        // the same path as a count that has reached its limit.
        TMariaDBResultat resultat(*connexion,
                                  u"SELECT COL_HACHAGE, COL_B_BLOQUE, COL_CODE FROM COLLABORATEUR "
                                  "WHERE COL_CODE = %1"_s.arg(connexion->Litteral(Utilisateur)));
        // An empty code counts as unknown even if a row should match it.
        const bool connu = !Utilisateur.isEmpty() && resultat.Suivant();
        const QByteArray hache = connu ? resultat.Brut(0) : QByteArray();
        const bool bloque = connu && resultat.Valeur(1).toInt() != 0;
        // The code as the table holds it, since the comparison in SQL may accept another spelling
        // of it: the count, the token and the later queries then share one key. An unknown code is
        // counted as typed.
        const QString code = connu ? resultat.Texte(2) : Utilisateur;
        // The result is read to its end before the same connection carries the statements that
        // follow.
        while (resultat.Suivant()) {
        }
        // Failures are counted and delayed for any code, known or not, and an unknown code (or one
        // without password) is checked against a hash of the same cost: neither the answer, its
        // time nor the block tells which codes exist. The answers name the code as it was typed.
        const EchecsConnexion::TRegles regles = EchecsConnexion::Regles(*connexion);
        // A token is accepted for this code, server and base together, and a new one is opened for
        // the same three.
        const TSessionClient demande{code, Serveur, Base};
        bool parJeton = false;
        // The password is checked in the code's turn: attempts at once check one after the other, each
        // knowing the failures before it. An attempt that finds more failures than it waited for goes
        // back to wait the delay they owe.
        for (;;) {
            // Read again in each round, since other attempts may have failed while this one
            // waited.
            const EchecsConnexion::TEtat echecs = EchecsConnexion::Lire(*connexion, code);
            // A blocked code is refused before its password is looked at, so that the answer never
            // tells a right password from a wrong one.
            if (bloque || echecs.Echecs >= regles.EchecsMax) {
                FDelaiMs = 0;
                Refuser(MessageBloque.arg(Utilisateur));
                return false;
            }
            // The wait comes before the turn is taken, so that a waiting attempt does not hold up
            // the others on the same code.
            FDelaiMs = EchecsConnexion::Attendre(regles, echecs);
            // Local to the round: continue, break and return all destroy it, so a new wait never
            // begins with the turn still held.
            EchecsConnexion::TTour tour(*connexion, code);
            // The limit is tested again because other attempts may have reached it during the
            // wait.
            if (tour.Echecs() >= regles.EchecsMax) {
                Refuser(MessageBloque.arg(Utilisateur));
                return false;
            }
            // Two failures read and waited for, three found in the turn: the round starts again
            // and waits what three owe, before the password is looked at.
            if (tour.Echecs() > echecs.Echecs)
                continue;
            // The token is tried first, and a match spares the password check. An unknown code is
            // not offered to it.
            parJeton = connu && SessionsClient::Accepter(MotDePasse, demande);
            const bool accepte =
                parJeton || (MotDePasseHache::Verifier(
                                 hache.isEmpty() ? MotDePasseHache::HacheFactice() : hache, MotDePasse) &&
                             connu && !hache.isEmpty());
            if (accepte) {
                tour.Succes();
                break;
            }
            // Echec records the failure and gives the new count. With a limit of 5, the fourth
            // failure ends here with the ordinary message, and the fifth goes on to block the
            // code.
            if (tour.Echec() < regles.EchecsMax) {
                Refuser(MessageIdentifiants);
                return false;
            }
            // An unknown code has no row to mark: its count alone blocks it, through the tests on
            // EchecsMax above. For a known one the flag holds as well as the count.
            if (connu)
                connexion->Executer(u"UPDATE COLLABORATEUR SET COL_B_BLOQUE = 1 WHERE COL_CODE = %1"_s.arg(
                    connexion->Litteral(code)));
            Refuser(u"Trop d'échecs de connexion : le collaborateur %1 est bloqué. Adressez-vous à votre "
                    "administrateur pour le débloquer."_s.arg(Utilisateur));
            return false;
        }
        // Set before the row is read, because Ligne and Litteral work through FConnexion. From
        // here on a failure must reset it, as the catch below does.
        FConnexion = std::move(connexion);
        FServeur = Serveur;
        FBase = Base;
        const std::optional<TEnregistrementClient> collaborateur =
            Ligne(u"SELECT %1 FROM COLLABORATEUR C LEFT JOIN CABINET S ON S.SOC_CODE = C.COL_SOC_CODE "
                  "LEFT JOIN ACTIVITE A ON A.ACT_CODE = C.COL_ACT_CODE WHERE C.COL_CODE = %2"_s.arg(
                      ColonnesCollaborateur, Litteral(code)));
        // If the row has gone since the password was checked, the record is empty and the session
        // does not enter the thread's list.
        FCollaborateur = collaborateur.value_or(TEnregistrementClient());
        TraceClient::Ecrire(u"QELConnexion"_s, u"Connect : collaborateur %1 connecté"_s.arg(code));
        if (parJeton) {
            // The token belongs to the session that opened it: FJetonPropre stays false, so that
            // Deconnect here does not close it for the others.
            FJeton = MotDePasse;
        } else {
            FJeton = SessionsClient::Ouvrir(demande);
            FJetonPropre = true;
        }
        // Removed before being added, so that an object stands once in the list and at its end.
        SessionsDuFil.removeAll(this);
        if (!FCollaborateur.isEmpty())
            SessionsDuFil.append(this);
        return true;
    } catch (const std::exception &e) {
        FConnexion.reset();
        Refuser(u"Connexion à la base du composant impossible."_s, QString::fromUtf8(e.what()));
        return false;
    }
}

// Ends the session and may be called again without effect; Connect, ConnectSysteme and the
// destructor all begin with it. The error messages are left as they were.
void TConnexionClient::Deconnect()
{
    // The list is the running thread's own: a session must be ended on the thread that signed it
    // in, or its pointer stays behind in that thread's list.
    SessionsDuFil.removeAll(this);
    // Closes only a token this object opened, and does so before FJeton is cleared, as the call
    // needs its value.
    if (FJetonPropre)
        SessionsClient::Fermer(FJeton);
    FJeton.clear();
    FJetonPropre = false;
    FCollaborateur.clear();
    FConnexion.reset();
    FServeur.clear();
    FBase.clear();
}

// Signs in as Autre's collaborator by giving its token as the password, so the block and the
// failure count apply as in any sign-in. Autre must be another object, still signed in: Connect
// starts with Deconnect, which would clear the very strings passed by reference.
bool TConnexionClient::ConnectSession(const TConnexionClient &Autre)
{
    const QString code = Autre.FCollaborateur.value(u"COL_CODE"_s).toString();
    if (!Autre.Connecte() || Autre.FJeton.isEmpty() || code.isEmpty()) {
        Deconnect();
        Refuser(u"La connexion à reprendre n'a aucun collaborateur connecté."_s);
        return false;
    }
    return Connect(code, Autre.FJeton, Autre.FServeur, Autre.FBase);
}

// Needs no sign-in and leaves the current session alone. An address the installation does not know
// is refused before any connection to it is tried.
bool TConnexionClient::ServeurAccessible(const QString &Serveur)
{
    try {
        const TCompteSysteme compte = CompteSysteme::Lire(FCheminCompte);
        VerifierServeurInstallation(compte, Serveur);
        // The connection returned is dropped at once: that it opened is the whole answer.
        OuvrirBaseClient(compte, Serveur, {});
        return true;
    } catch (const std::exception &e) {
        Refuser(u"Serveur %1 inaccessible."_s.arg(Serveur), QString::fromUtf8(e.what()));
        return false;
    }
}

// Tests that a sign-in took place, not that the server still answers; Connexion sees to the
// latter. Operation only names the call in the message.
void TConnexionClient::ExigerConnexion(const char *Operation) const
{
    if (!FConnexion)
        throw Exception(u"%1 : aucun collaborateur connecté"_s.arg(QString::fromLatin1(Operation)));
}

// The way to the session's connection for the methods below. Raises when nobody is signed in or
// when a lost session cannot be opened again.
TMariaDBConnexion &TConnexionClient::Connexion()
{
    ExigerConnexion("Connexion");
    RetablirSession(*FConnexion);
    return *FConnexion;
}

// Raises for a collaborator without the administration right. The methods here that write settings
// or create a collaborator call it before anything else, so a refusal leaves the data untouched.
void TConnexionClient::ExigerAdministration(const char *Operation)
{
    ExigerConnexion(Operation);
    // The installation's settings (other cabinets' partner tokens among them) are everybody's.
    if (!DroitsBases::Administrateur(*this))
        throw Exception(u"%1 : les réglages de l'installation demandent le droit d'administration"_s.arg(
            QString::fromLatin1(Operation)));
}

// The text comes back with its quotes: the statements here put it straight after "=" and add none
// of their own.
QString TConnexionClient::Litteral(const QString &Texte)
{
    // Escaping needs the session open: one lost and not yet replaced is replaced here.
    return Connexion().Litteral(Texte);
}

// Runs a query and gives its rows as records keyed by upper-case column name; no row gives an
// empty list. Callers can thus look a value up by one spelling, whatever case the SQL or the table
// uses.
QList<TEnregistrementClient> TConnexionClient::Lignes(const QString &Sql)
{
    QList<TEnregistrementClient> lignes;
    TMariaDBResultat resultat(Connexion(), Sql);
    // The columns' keys once for all rows; the bases' names are upper case already, which a glance
    // tells for less than upper-casing them (every dossier of the main window's list reads its cabinet's
    // row of some thirty columns).
    const int nb = resultat.NbColonnes();
    QStringList noms;
    noms.reserve(nb);
    for (int i = 0; i < nb; ++i) {
        const QString &nom = resultat.Colonne(i).Nom;
        noms << (std::any_of(nom.cbegin(), nom.cend(), [](QChar c) { return c.isLower(); }) ? nom.toUpper()
                                                                                            : nom);
    }
    // A list of dossiers is thousands of rows of a hundred columns: only the first row is made by its
    // columns' names; each later row is a copy of it whose values are put in place in the copy's own
    // order (a copy keeps its model's order), which hashes no name again.
    std::vector<int> colonneDeLEntree;
    while (resultat.Suivant()) {
        if (lignes.isEmpty()) {
            TEnregistrementClient ligne;
            ligne.reserve(nb);
            // Inserting from left to right lets the last of two columns with one name win; the
            // later rows must give the same result.
            for (int i = 0; i < nb; ++i)
                ligne.insert(noms.at(i), resultat.Valeur(i));
            lignes << std::move(ligne);
            continue;
        }
        if (colonneDeLEntree.empty()) {
            // A name given twice holds its last column's value, as inserting in turn left it.
            const TEnregistrementClient &modele = lignes.constFirst();
            // For columns DOS_CODE, DOS_NOM, DOS_CODE the record has two entries, and DOS_CODE
            // gets index 2, the last. The list follows the record's order, not the query's.
            for (auto e = modele.cbegin(); e != modele.cend(); ++e)
                colonneDeLEntree.push_back(int(noms.lastIndexOf(e.key())));
        }
        TEnregistrementClient ligne = lignes.constFirst();
        size_t k = 0;
        // k advances with the iterator, so entry and column stay paired only while no key is added
        // or removed in this loop.
        for (auto e = ligne.begin(); e != ligne.end(); ++e)
            e.value() = resultat.Valeur(colonneDeLEntree[k++]);
        lignes << std::move(ligne);
    }
    return lignes;
}

// The first row, or none. The whole result is read all the same, so a query that may match many
// rows should carry its own LIMIT.
std::optional<TEnregistrementClient> TConnexionClient::Ligne(const QString &Sql)
{
    const QList<TEnregistrementClient> lignes = Lignes(Sql);
    if (lignes.isEmpty())
        return std::nullopt;
    return lignes.first();
}

// The row as read at sign-in, without the password hash: a later change in the base shows only
// after a new sign-in.
TEnregistrementClient TConnexionClient::Collaborateur() const
{
    ExigerConnexion("Collaborateur");
    return FCollaborateur;
}

QList<TEnregistrementClient> TConnexionClient::CabinetsAutorises()
{
    ExigerConnexion("CabinetsAutorises");
    return Lignes(u"SELECT S.* FROM CABINET S JOIN DROIT_CABINET D ON D.DC_SOC_CODE = S.SOC_CODE "
                  "WHERE D.DC_COL_CODE = %1 ORDER BY S.SOC_CODE"_s.arg(
                      Litteral(FCollaborateur.value(u"COL_CODE"_s).toString())));
}

// The dossiers the collaborator has a right to, in code order; an empty CodeCabinet means those of
// all cabinets.
QList<TEnregistrementClient> TConnexionClient::DossiersAutorisesCabinet(const QString &CodeCabinet)
{
    ExigerConnexion("DossiersAutorises");
    QString sql = u"SELECT O.* FROM DOSSIER O JOIN DROIT_DOSSIER D ON D.DD_DOS_CODE = O.DOS_CODE "
                  "WHERE D.DD_COL_CODE = %1"_s.arg(Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()));
    if (!CodeCabinet.isEmpty())
        sql += u" AND O.DOS_SOC_CODE = %1"_s.arg(Litteral(CodeCabinet));
    return Lignes(sql + u" ORDER BY O.DOS_CODE"_s);
}

QList<TEnregistrementClient> TConnexionClient::DossiersAutorises()
{
    return DossiersAutorisesCabinet({});
}

// A dossier must be both in the collaborator's portfolio for this product and cabinet and among
// his rights: one left in the portfolio after the right is gone does not appear. An empty
// CodeCabinet is compared as it is and does not mean all cabinets.
QList<TEnregistrementClient> TConnexionClient::PortefeuilleProduction(int Produit, const QString &CodeCabinet)
{
    ExigerConnexion("PortefeuilleProduction");
    const QString collaborateur = Litteral(FCollaborateur.value(u"COL_CODE"_s).toString());
    return Lignes(
        u"SELECT O.* FROM DOSSIER O JOIN PORTEFEUILLE P ON P.PF_DOS_CODE = O.DOS_CODE "
        "JOIN DROIT_DOSSIER D ON D.DD_DOS_CODE = O.DOS_CODE AND D.DD_COL_CODE = P.PF_COL_CODE "
        "WHERE P.PF_COL_CODE = %1 AND P.PF_I_PRODUIT = %2 AND P.PF_SOC_CODE = %3 ORDER BY O.DOS_CODE"_s.arg(
            collaborateur, QString::number(Produit), Litteral(CodeCabinet)));
}

QStringList TConnexionClient::CodesDossiersAutorises()
{
    QStringList codes;
    for (const TEnregistrementClient &dossier : DossiersAutorises())
        codes << dossier.value(u"DOS_CODE"_s).toString();
    return codes;
}

// Looks at the right alone; DossierExiste also requires the dossier's own row.
bool TConnexionClient::DossierAutorise(const QString &CodeDossier)
{
    ExigerConnexion("DossierAutorise");
    return Ligne(u"SELECT 1 FROM DROIT_DOSSIER WHERE DD_COL_CODE = %1 AND DD_DOS_CODE = %2"_s.arg(
                     Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeDossier)))
        .has_value();
}

// True only for a dossier that exists and that the collaborator may see: one he has no right to
// gives false, like an unknown code.
bool TConnexionClient::DossierExiste(const QString &CodeDossier)
{
    ExigerConnexion("DossierExiste");
    return Ligne(u"SELECT 1 FROM DOSSIER O JOIN DROIT_DOSSIER D ON D.DD_DOS_CODE = O.DOS_CODE "
                 "WHERE D.DD_COL_CODE = %1 AND O.DOS_CODE = %2"_s.arg(
                     Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeDossier)))
        .has_value();
}

bool TConnexionClient::CabinetExiste(const QString &CodeCabinet)
{
    ExigerConnexion("CabinetExiste");
    return Ligne(u"SELECT 1 FROM CABINET S JOIN DROIT_CABINET D ON D.DC_SOC_CODE = S.SOC_CODE "
                 "WHERE D.DC_COL_CODE = %1 AND S.SOC_CODE = %2"_s.arg(
                     Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeCabinet)))
        .has_value();
}

// A missing right is refused with a message that does not say whether the dossier exists. A right
// whose dossier has no row gives nothing and sets no message.
std::optional<TEnregistrementClient> TConnexionClient::Dossier(const QString &CodeDossier)
{
    ExigerConnexion("Dossier");
    if (!DossierAutorise(CodeDossier)) {
        Refuser(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
        return std::nullopt;
    }
    return Ligne(u"SELECT * FROM DOSSIER WHERE DOS_CODE = %1"_s.arg(Litteral(CodeDossier)));
}

// Several dossiers may share a SIRET: the one with the lowest code is taken, and Dossier applies
// the right to that one.
std::optional<TEnregistrementClient> TConnexionClient::DossierParSiret(const QString &Siret)
{
    ExigerConnexion("DossierParSiret");
    const std::optional<TEnregistrementClient> ligne =
        Ligne(u"SELECT DOS_CODE FROM DOSSIER WHERE DOS_SIRET = %1 ORDER BY DOS_CODE LIMIT 1"_s.arg(
            Litteral(Siret)));
    if (!ligne) {
        Refuser(u"Aucun dossier pour le SIRET %1."_s.arg(Siret));
        return std::nullopt;
    }
    return Dossier(ligne->value(u"DOS_CODE"_s).toString());
}

// The right checked is the one on the cabinet. An unknown cabinet and one without the right get
// the same message.
std::optional<TEnregistrementClient> TConnexionClient::DossierCabinet(const QString &CodeCabinet)
{
    ExigerConnexion("DossierCabinet");
    const std::optional<TEnregistrementClient> cabinet =
        Ligne(u"SELECT S.SOC_DOS_CODE FROM CABINET S JOIN DROIT_CABINET D ON D.DC_SOC_CODE = S.SOC_CODE "
              "WHERE D.DC_COL_CODE = %1 AND S.SOC_CODE = %2"_s.arg(
                  Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeCabinet)));
    if (!cabinet) {
        Refuser(u"Cabinet %1 inconnu ou non autorisé."_s.arg(CodeCabinet));
        return std::nullopt;
    }
    const QString code = cabinet->value(u"SOC_DOS_CODE"_s).toString();
    // A cabinet with no dossier of its own is a normal case: nothing is returned and no refusal is
    // recorded.
    if (code.isEmpty())
        return std::nullopt;
    return Ligne(u"SELECT * FROM DOSSIER WHERE DOS_CODE = %1"_s.arg(Litteral(code)));
}

// Gives the cabinet's row when the collaborator has the right to the dossier. When the dossier is
// his but its cabinet code matches no cabinet, the result is empty and no message is set.
std::optional<TEnregistrementClient> TConnexionClient::CabinetDuDossier(const QString &CodeDossier)
{
    ExigerConnexion("CabinetDuDossier");
    // The right, the dossier and its cabinet in one statement: every dossier the main window lists asks
    // for its cabinet, and three round trips a dossier kept a firm of 2,000 dossiers waiting seconds.
    const std::optional<TEnregistrementClient> cabinet = Ligne(
        u"SELECT S.* FROM DOSSIER O JOIN DROIT_DOSSIER D ON D.DD_DOS_CODE = O.DOS_CODE AND D.DD_COL_CODE "
        "= %1 JOIN CABINET S ON S.SOC_CODE = O.DOS_SOC_CODE WHERE O.DOS_CODE = %2"_s.arg(
            Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeDossier)));
    if (cabinet)
        return cabinet;
    // None: the dossier's own reading says why (a refusal when the right is missing).
    Dossier(CodeDossier);
    return std::nullopt;
}

QList<TEnregistrementClient> TConnexionClient::Banques(const QString &CodeDossier)
{
    ExigerConnexion("Banques");
    // Raises rather than returning an empty list, which would read as a dossier without banks.
    if (!DossierAutorise(CodeDossier))
        throw Exception(u"Dossier %1 inconnu ou non autorisé."_s.arg(CodeDossier));
    return Lignes(u"SELECT * FROM BANQUE WHERE BQ_DOS_CODE = %1 ORDER BY BQ_I_ORDRE, BQ_ID"_s.arg(
        Litteral(CodeDossier)));
}

std::optional<TEnregistrementClient> TConnexionClient::Exercice(const QString &CodeDossier,
                                                                const QString &CodeExercice)
{
    ExigerConnexion("Exercice");
    return Ligne(u"SELECT * FROM EXERCICE WHERE EXO_DOS_CODE = %1 AND EXO_CODE = %2"_s.arg(
        Litteral(CodeDossier), Litteral(CodeExercice)));
}

// Gives the program the account it opens the payroll bases with. CompteSession works over this
// session's own connection, then the server's socket is added. Any error becomes a refusal with
// its detail in the trace, not an exception; only a missing sign-in raises.
std::optional<TCompteSysteme> TConnexionClient::CompteSysteme(const QString &Acces)
{
    ExigerConnexion("CompteSysteme");
    try {
        // The method has the namespace's name, but a name before :: is looked up among namespaces
        // and types only, so this still calls the namespace's function.
        const TCompteSysteme systeme = CompteSysteme::Lire(FCheminCompte);
        // When the account file sets an access word, the caller must give the same one, and this
        // is tested before the collaborator's account is created or changed.
        if (!systeme.Acces.isEmpty() && Acces != systeme.Acces) {
            Refuser(u"Accès au compte système refusé."_s);
            return std::nullopt;
        }
        // The session gets its collaborator's own account, brought in step with the rights first;
        // the system account never leaves the component.
        TCompteSysteme compte = ComptesCollaborateurs::CompteSession(
            Connexion(), FBase, FCollaborateur.value(u"COL_CODE"_s).toString(),
            ComptesCollaborateurs::CheminMotsDePasse(FCheminCompte));
        // The program reaches the installation's server as the component does: through its socket, its
        // user checked (by uid, which the program need not look up).
        if (!systeme.Socket.isEmpty()) {
            compte.Socket = systeme.Socket;
            // The field takes a user as text; the number is written out in digits.
            compte.UtilisateurServeur = QString::number(CompteSysteme::UidServeur(systeme));
        }
        return compte;
    } catch (const std::exception &e) {
        Refuser(u"Compte système indisponible."_s, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// One message covers a cabinet without payroll parameters and one the collaborator has no right
// to.
std::optional<TEnregistrementClient> TConnexionClient::ParametresPaie(const QString &CodeCabinet)
{
    ExigerConnexion("ParametresPaie");
    const std::optional<TEnregistrementClient> ligne =
        Ligne(u"SELECT P.* FROM PARAM_PAIE_CABINET P JOIN DROIT_CABINET D ON D.DC_SOC_CODE = P.PPC_SOC_CODE "
              "WHERE D.DC_COL_CODE = %1 AND P.PPC_SOC_CODE = %2"_s.arg(
                  Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()), Litteral(CodeCabinet)));
    if (!ligne)
        Refuser(u"Aucun paramètre de paie pour le cabinet %1, ou cabinet non autorisé."_s.arg(CodeCabinet));
    return ligne;
}

// An entry that does not exist and one stored empty both give an empty text, so callers cannot
// tell them apart.
QString TConnexionClient::ValeurParametre(int Produit, const QString &Entree)
{
    ExigerConnexion("ValeurParametre");
    const auto ligne =
        Ligne(u"SELECT PP_VALEUR FROM PARAMETRE_PRODUIT WHERE PP_I_PRODUIT = %1 AND PP_ENTREE = %2"_s.arg(
            QString::number(Produit), Litteral(Entree)));
    return ligne ? ligne->value(u"PP_VALEUR"_s).toString() : QString();
}

// REPLACE puts the row in place of the one with the same unique key, so one statement serves a
// first value and a later one.
void TConnexionClient::SetParametre(int Produit, const QString &Entree, const QString &Valeur)
{
    ExigerAdministration("SetParametre");
    Connexion().Executer(
        u"REPLACE INTO PARAMETRE_PRODUIT (PP_I_PRODUIT, PP_ENTREE, PP_VALEUR) VALUES (%1, %2, %3)"_s.arg(
            QString::number(Produit), Litteral(Entree), Litteral(Valeur)));
}

// Empty when no version is recorded for the product.
QString TConnexionClient::VersionProduit(int Produit)
{
    ExigerConnexion("VersionProduit");
    const auto ligne = Ligne(
        u"SELECT VP_VERSION FROM VERSION_PRODUIT WHERE VP_I_PRODUIT = %1"_s.arg(QString::number(Produit)));
    return ligne ? ligne->value(u"VP_VERSION"_s).toString() : QString();
}

void TConnexionClient::SetVersionProduit(int Produit, const QString &Version)
{
    ExigerAdministration("SetVersionProduit");
    Connexion().Executer(u"REPLACE INTO VERSION_PRODUIT (VP_I_PRODUIT, VP_VERSION) VALUES (%1, %2)"_s.arg(
        QString::number(Produit), Litteral(Version)));
}

QString TConnexionClient::ParamMemo(const QString &Section, const QString &Cle)
{
    ExigerConnexion("ParamMemo");
    const auto ligne = Ligne(u"SELECT PM_MEMO FROM PARAM_MEMO WHERE PM_SECTION = %1 AND PM_CLE = %2"_s.arg(
        Litteral(Section), Litteral(Cle)));
    return ligne ? ligne->value(u"PM_MEMO"_s).toString() : QString();
}

void TConnexionClient::SetParamMemo(const QString &Section, const QString &Cle, const QString &Memo)
{
    ExigerAdministration("SetParamMemo");
    // The three texts go in through one arg call, which fills the places in a single pass: a Memo
    // that contains "%1" is stored as written.
    Connexion().Executer(u"REPLACE INTO PARAM_MEMO (PM_SECTION, PM_CLE, PM_MEMO) VALUES (%1, %2, %3)"_s.arg(
        Litteral(Section), Litteral(Cle), Litteral(Memo)));
}

// Creates a collaborator with a first password. A bad code, an empty password or a code already
// taken gives false and a message; a missing right or a failure in the base raises, so callers
// must expect both.
bool TConnexionClient::CreerUtilisateur(const QString &Code, const QString &MotDePasse)
{
    ExigerAdministration("CreerUtilisateur");
    // The pattern leaves no room for "*", which keeps the codes apart from the keys of
    // CleEchecsInstallation, and holds a code to the 20 characters of the key column.
    static const QRegularExpression code(u"^[A-Za-z0-9_]{1,20}$"_s);
    if (!code.match(Code).hasMatch()) {
        Refuser(u"Code de collaborateur invalide : %1 (lettres, chiffres et _, 20 au plus)"_s.arg(Code));
        return false;
    }
    if (MotDePasse.isEmpty()) {
        Refuser(u"Le collaborateur %1 doit avoir un mot de passe."_s.arg(Code));
        return false;
    }
    if (Ligne(u"SELECT COL_CODE FROM COLLABORATEUR WHERE COL_CODE = %1"_s.arg(Litteral(Code)))) {
        Refuser(u"Le collaborateur %1 existe déjà."_s.arg(Code));
        return false;
    }
    // The work goes through the administration class, on the server and base of this session, with
    // the account file read again. The password follows in a second call; Connect accepts no
    // password for a collaborator whose hash is still empty.
    TAdministrationClient admin(CompteSysteme::Lire(FCheminCompte), FServeur, FBase);
    admin.AjouterCollaborateur(Code, Code, {}, 0);
    admin.DefinirMotDePasse(Code, MotDePasse);
    TraceClient::Ecrire(u"QELConnexion"_s, u"creerUtilisateur : collaborateur %1 créé"_s.arg(Code));
    return true;
}

// In PARAMETRE_PRODUIT the entries go by prefix and for all products; in PARAM_MEMO only the
// section of that exact name goes. Nothing to delete is not an error, so the call can be repeated.
void TConnexionClient::SupprimerAncienParamTirz()
{
    ExigerAdministration("SupprimerAncienParamQELTIRZ");
    Connexion().Executer(u"DELETE FROM PARAMETRE_PRODUIT WHERE PP_ENTREE LIKE 'QELTIRZ%'"_s);
    Connexion().Executer(u"DELETE FROM PARAM_MEMO WHERE PM_SECTION = 'QELTIRZ'"_s);
}

// Falls back on the code itself when the term is unknown or its form asked for is empty, so the
// caller has a text to show either way.
QString TConnexionClient::Terminologie(const QString &Code, bool Pluriel)
{
    ExigerConnexion("Terminologie");
    const auto ligne = Ligne(
        u"SELECT TER_SINGULIER, TER_PLURIEL FROM TERMINOLOGIE WHERE TER_CODE = %1"_s.arg(Litteral(Code)));
    if (!ligne)
        return Code;
    const QString terme = ligne->value(Pluriel ? u"TER_PLURIEL"_s : u"TER_SINGULIER"_s).toString();
    return terme.isEmpty() ? Code : terme;
}

std::optional<TEnregistrementClient> TConnexionClient::EnvironnementParCabinet(const QString &CodeCabinet)
{
    ExigerConnexion("EnvironnementParCabinet");
    return Ligne(u"SELECT E.* FROM ENVIRONNEMENT E JOIN CABINET S ON S.SOC_ENV_CODE = E.ENV_CODE "
                 "WHERE S.SOC_CODE = %1"_s.arg(Litteral(CodeCabinet)));
}

// The dossier's own environment comes before its cabinet's. Reading through Dossier applies the
// right and leaves the message when it is missing.
std::optional<TEnregistrementClient> TConnexionClient::EnvironnementParDossier(const QString &CodeDossier)
{
    const std::optional<TEnregistrementClient> dossier = Dossier(CodeDossier);
    if (!dossier)
        return std::nullopt;
    const QString propre = dossier->value(u"DOS_ENV_CODE"_s).toString();
    // A dossier that names an environment keeps to it: if that code has no row, the result is
    // empty and the cabinet's is not tried.
    if (!propre.isEmpty())
        return Ligne(u"SELECT * FROM ENVIRONNEMENT WHERE ENV_CODE = %1"_s.arg(Litteral(propre)));
    return EnvironnementParCabinet(dossier->value(u"DOS_SOC_CODE"_s).toString());
}

// An unknown key gives an empty address, like a key stored without one.
QString TConnexionClient::AdresseServeur(const QString &Cle)
{
    ExigerConnexion("AdresseServeur");
    const auto ligne = Ligne(u"SELECT SRV_ADRESSE FROM SERVEUR WHERE SRV_CLE = %1"_s.arg(Litteral(Cle)));
    return ligne ? ligne->value(u"SRV_ADRESSE"_s).toString() : QString();
}

QList<TEnregistrementClient> TConnexionClient::Activites()
{
    ExigerConnexion("Activites");
    return Lignes(u"SELECT ACT_CODE, ACT_LIBELLE FROM ACTIVITE ORDER BY ACT_CODE"_s);
}

QList<TEnregistrementClient> TConnexionClient::CollaborateursNiveau(int Niveau,
                                                                    const QString &CodeProductionGI)
{
    ExigerConnexion("CollaborateursNiveau");
    // ColonnesCollaborateur relies on the aliases C, S and A used here. The first arg call fills
    // %1 and %2, the next puts Niveau in %3 and the last the production code in %4, so the order
    // of the calls matters. Only cabinets the signed-in collaborator has a right to are searched.
    return Lignes(u"SELECT %1 FROM COLLABORATEUR C JOIN CABINET S ON S.SOC_CODE = C.COL_SOC_CODE "
                  "LEFT JOIN ACTIVITE A ON A.ACT_CODE = C.COL_ACT_CODE "
                  "JOIN DROIT_CABINET D ON D.DC_SOC_CODE = S.SOC_CODE AND D.DC_COL_CODE = %2 "
                  "WHERE C.COL_I_NIVEAU = %3 AND S.SOC_CODE_PROD_GI = %4 ORDER BY C.COL_CODE"_s
                      .arg(ColonnesCollaborateur, Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()))
                      .arg(Niveau)
                      .arg(Litteral(CodeProductionGI)));
}

// Finds a dossier by its production code: product 4 looks in DOS_CODE_PAIE, any other in
// DOS_CODE_COMPTA. The column's name comes from these two constants, not from the caller. Of
// several matches among the collaborator's dossiers, the lowest code is taken.
std::optional<TEnregistrementClient> TConnexionClient::DossierProduction(const QString &CodeProduction,
                                                                         int Produit)
{
    ExigerConnexion("DossierProduction");
    const std::optional<TEnregistrementClient> ligne =
        Ligne(u"SELECT O.DOS_CODE FROM DOSSIER O JOIN DROIT_DOSSIER D ON D.DD_DOS_CODE = O.DOS_CODE "
              "WHERE D.DD_COL_CODE = %1 AND O.%2 = %3 ORDER BY O.DOS_CODE LIMIT 1"_s.arg(
                  Litteral(FCollaborateur.value(u"COL_CODE"_s).toString()),
                  Produit == 4 ? u"DOS_CODE_PAIE"_s : u"DOS_CODE_COMPTA"_s, Litteral(CodeProduction)));
    if (!ligne) {
        Refuser(u"Dossier de production %1 inconnu ou non autorisé."_s.arg(CodeProduction));
        return std::nullopt;
    }
    return Dossier(ligne->value(u"DOS_CODE"_s).toString());
}

QStringList TConnexionClient::CodesDossiersTirz()
{
    QStringList codes;
    // An empty or null mark converts to 0 and counts as not set.
    for (const TEnregistrementClient &dossier : DossiersAutorises())
        if (dossier.value(u"DOS_B_TIRZ"_s).toInt() != 0)
            codes << dossier.value(u"DOS_CODE"_s).toString();
    return codes;
}

QList<TEnregistrementClient> TConnexionClient::DossiersZov()
{
    QList<TEnregistrementClient> dossiers = DossiersAutorises();
    dossiers.removeIf([](const TEnregistrementClient &D) { return D.value(u"DOS_B_ZOV"_s).toInt() == 0; });
    return dossiers;
}

// The first authorised dossier with this AdrId, in code order, decides. No such dossier, or a
// column the record does not have, gives false.
bool TConnexionClient::DossierMarque(qint64 AdrId, const QString &Colonne)
{
    for (const TEnregistrementClient &dossier : DossiersAutorises())
        if (dossier.value(u"DOS_ADRID"_s).toLongLong() == AdrId)
            return dossier.value(Colonne).toInt() != 0;
    return false;
}

// The list's dossiers narrowed to those the collaborator has a right to. They come in dossier code
// order, not the list's, and codes he has no right to drop out without a message.
QList<TEnregistrementClient> TConnexionClient::DossiersListe(qint64 IdListe)
{
    ExigerConnexion("DossiersListe");
    QStringList codes;
    for (const TEnregistrementClient &ligne :
         Lignes(u"SELECT LVD_DOS_CODE FROM LISTE_VEY_DOSSIER WHERE LVD_LV_ID = %1"_s.arg(IdListe)))
        codes << ligne.value(u"LVD_DOS_CODE"_s).toString();
    QList<TEnregistrementClient> dossiers = DossiersAutorises();
    dossiers.removeIf([&codes](const TEnregistrementClient &D) {
        return !codes.contains(D.value(u"DOS_CODE"_s).toString());
    });
    return dossiers;
}

// Empty texts and an AdrId of 0 leave their criterion out, and the others must all match: group
// "G1" with an empty genre and 0 gives every authorised dossier of G1, and no criterion at all
// gives the whole of DossiersAutorises.
QList<TEnregistrementClient> TConnexionClient::DossiersFiltres(const QString &CodeGroupe,
                                                               const QString &CodeGenre, qint64 AdrId)
{
    QList<TEnregistrementClient> dossiers;
    for (const TEnregistrementClient &dossier : DossiersAutorises())
        if ((CodeGroupe.isEmpty() || dossier.value(u"DOS_CODE_GROUPE"_s).toString() == CodeGroupe) &&
            (CodeGenre.isEmpty() || dossier.value(u"DOS_CODE_GENRE"_s).toString() == CodeGenre) &&
            (AdrId == 0 || dossier.value(u"DOS_ADRID"_s).toLongLong() == AdrId))
            dossiers << dossier;
    return dossiers;
}
