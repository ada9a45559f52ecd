// What the component's service answers a collaborator's own program, run as another system user (when
// the tests run as root) speaking the wire directly: only the members the program forwards, each in
// the state it needs, and never a connection to a server or base the caller names.
#include "suite/client/ChaineConnexion.h"
#include "suite/client/VerrousServeur.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/suite/client/FauxServeurEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstring>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>

using namespace Qt::StringLiterals;

namespace {

// The wire helper (AideFilService) run as another user, one request per line.
class TProgrammeFil
{
public:
    TProgrammeFil()
    {
        QStringList commande{CheminEssai("AIDE_FIL"), u"dialogue"_s, ServiceEssai::Socket()};
        FRaison = ServiceEssai::CommandeAutreUtilisateur(commande);
        if (!FRaison.isEmpty())
            return;
        QProcessEnvironment env;
        env.insert(u"PATH"_s, qEnvironmentVariable("PATH"));
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        FProcessus.setProcessEnvironment(env);
        FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcessus.start(commande.takeFirst(), commande);
        if (!FProcessus.waitForStarted())
            FRaison = u"the wire helper does not start"_s;
    }
    ~TProgrammeFil()
    {
        FProcessus.closeWriteChannel();
        FProcessus.waitForFinished(-1);
    }
    const QString &Raison() const { return FRaison; }

    // The answer's line: "OK value" or "NON message".
    QString Demander(const QStringList &Champs)
    {
        FProcessus.write((Champs.join(u'\t') + u'\n').toUtf8());
        while (!FProcessus.canReadLine() && FProcessus.state() == QProcess::Running)
            FProcessus.waitForReadyRead(-1);
        return QString::fromUtf8(FProcessus.readLine()).trimmed();
    }
    QString Creer(const QString &Type)
    {
        const QString r = Demander({u"creer"_s, Type});
        return r.startsWith(u"OK #"_s) ? r.mid(4) : QString();
    }
    QString Appeler(const QString &Objet, const QString &Methode, const QStringList &Arguments = {})
    {
        return Demander(QStringList{u"appeler"_s, Objet, Methode} + Arguments);
    }
    QString Lire(const QString &Objet, const QString &Propriete)
    {
        return Demander({u"lire"_s, Objet, Propriete});
    }

private:
    QProcess FProcessus;
    QString FRaison;
};

const QString TypeConnexion = u"QELVeyClientCOM.Connexion.QELConnexion"_s;

class AttaquesDroitsServiceTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterCollaborateur(u"C"_s, u"Leroy"_s, u"Marc"_s, 1);
        admin.DefinirMotDePasse(u"C"_s, u"motdepasse C"_s);
        admin.DonnerDroitDossier(u"C"_s, u"D2"_s);
    }
    // The service's key file, made when missing.
    static QString CleDuService()
    {
        const QString cle = ServiceEssai::CheminCle();
        if (!QFileInfo::exists(cle))
            ChaineConnexion::CreerCle(cle);
        return cle;
    }
    // The collaborator signed in through the component (in this process), with the database account it
    // hands him; the account null when refused.
    struct TSienne
    {
        std::shared_ptr<NET::QELVeyClientCOM::QELConnexion> Connexion;
        std::shared_ptr<NET::QELVeyClientCOM::ConnexionSysteme> Compte;
    };
    TSienne SignerSien(const QString &Code)
    {
        TSienne s{NET::QELVeyClientCOM::QELConnexion::Create(), {}};
        EXPECT_TRUE(s.Connexion->Connect(Code, u"motdepasse "_s + Code, FServeur, FBase.Nom()))
            << s.Connexion->errmsgcomplet().toStdString();
        s.Compte = s.Connexion->getCompteQELSys(u"@acces"_s);
        return s;
    }
    // The helper signed in as a collaborator on a session of its connection; its object's number.
    QString Signer(TProgrammeFil &Programme, const QString &Code)
    {
        const QString cnx = Programme.Creer(TypeConnexion);
        EXPECT_EQ(Programme.Appeler(
                      cnx, u"Connect"_s,
                      {u"s:"_s + Code, u"s:motdepasse "_s + Code, u"s:"_s + FServeur, u"s:"_s + FBase.Nom()}),
                  u"OK true"_s);
        return cnx;
    }
};

} // namespace

// The members the program keeps in its own process, those it never calls and those that need a
// sign-in: refused by the service before they run. setLog named the service's own key file, which it
// would empty and then fill with every connection's trace.
TEST_F(AttaquesDroitsServiceTest, HorsDeLaListeOuSansEtatRefuse)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    const QString cle = CleDuService();
    QFile lue(cle);
    ASSERT_TRUE(lue.open(QIODevice::ReadOnly));
    const QByteArray avant = lue.readAll();
    lue.close();

    const QString cnx = programme.Creer(TypeConnexion);
    ASSERT_FALSE(cnx.isEmpty());
    const QString outils = programme.Creer(u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s);
    const QString pasServi = u"ne sert pas ce membre"_s;
    const QString sansSession = u"aucun collaborateur connecté sur cette connexion"_s;
    const struct
    {
        const char *Cas;
        QStringList Requete;
        QString Refus;
    } avantConnexion[] = {
        {"setLog", {u"appeler"_s, cnx, u"setLog"_s, u"s:"_s + cle, u"b:true"_s}, pasServi},
        {"setLog of the tools", {u"appeler"_s, outils, u"setLog"_s, u"s:"_s + cle, u"b:true"_s}, pasServi},
        {"getDLLDirectorys", {u"appeler"_s, cnx, u"getDLLDirectorys"_s, u"s:QELVeyClientCOM"_s}, pasServi},
        {"SetHandleFenetreParent", {u"appeler"_s, cnx, u"SetHandleFenetreParent"_s, u"s:1"_s}, pasServi},
        {"ConnectCnx", {u"appeler"_s, cnx, u"ConnectCnx"_s, u"o:"_s + cnx}, pasServi},
        {"the component's dialog",
         {u"appeler"_s, cnx, u"ConnectavecIHM"_s, u"s:A"_s, u"s:"_s, u"s:"_s, u"s:"_s},
         pasServi},
        {"isNomade", {u"lire"_s, cnx, u"isNomade"_s}, pasServi},
        {"a record the program never makes",
         {u"creer"_s, u"QELVeyClientCOM.Connexion.ConnexionSysteme"_s},
         pasServi},
        {"a type of the bridge", {u"creer"_s, u"System.Object"_s}, u"inconnu du service"_s},
        {"a list before sign-in", {u"appeler"_s, cnx, u"getNbDossiersAutorises"_s}, sansSession},
        {"the account before sign-in", {u"appeler"_s, cnx, u"getCompteQELSys"_s, u"s:"_s}, sansSession},
        {"a dossier before sign-in", {u"appeler"_s, cnx, u"getDossier"_s, u"s:D1"_s}, sansSession},
    };
    for (const auto &c : avantConnexion) {
        SCOPED_TRACE(c.Cas);
        const QString r = programme.Demander(c.Requete);
        EXPECT_TRUE(r.startsWith(u"NON "_s) && r.contains(c.Refus)) << r.toStdString();
    }

    // Signed in, the list answers; what the service never serves stays refused.
    ASSERT_EQ(programme.Appeler(cnx, u"Connect"_s,
                                {u"s:A"_s, u"s:motdepasse A"_s, u"s:"_s + FServeur, u"s:"_s + FBase.Nom()}),
              u"OK true"_s);
    EXPECT_EQ(programme.Appeler(cnx, u"getNbDossiersAutorises"_s), u"OK 2"_s);
    const QString r = programme.Appeler(cnx, u"setLog"_s, {u"s:"_s + cle, u"b:true"_s});
    EXPECT_TRUE(r.startsWith(u"NON "_s) && r.contains(pasServi)) << r.toStdString();
    ASSERT_TRUE(lue.open(QIODevice::ReadOnly));
    EXPECT_EQ(lue.readAll(), avant);
}

// A server that asks for the password in clear is never reached: the service connects nowhere but to
// the installation's servers, whichever member names the address, before any password is checked.
TEST_F(AttaquesDroitsServiceTest, FauxServeurEnClairJamaisAtteint)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    TFauxServeurEnClair faux(FCompte.Password.toUtf8());
    const QString cnx = programme.Creer(TypeConnexion);
    const QString outils = programme.Creer(u"QELVeyClientCOM.Outils.Sql.QELOutilsSql"_s);
    const QString adresse = u"s:"_s + faux.Adresse();
    EXPECT_EQ(programme.Appeler(cnx, u"isMySQLAccessible"_s, {adresse}), u"OK false"_s);
    EXPECT_EQ(programme.Appeler(cnx, u"Connect"_s, {u"s:A"_s, u"s:faux"_s, adresse, u"s:"_s + FBase.Nom()}),
              u"OK false"_s);
    EXPECT_EQ(programme.Appeler(outils, u"ConnectMaintenance"_s, {u"s:qelsys"_s, u"s:faux"_s, adresse}),
              u"OK false"_s);
    // Signed in, the tools with his own account go to the installation's servers only.
    Signer(programme, u"A"_s);
    EXPECT_EQ(programme.Appeler(
                  outils, u"ConnectMaintenance"_s,
                  {u"s:"_s + ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s), u"s:x"_s, adresse}),
              u"OK false"_s);
    EXPECT_EQ(faux.Connexions(), 0);
    EXPECT_FALSE(faux.MotDePasseRecu());
}

// The installation's server stopped, someone listens where it answered: at its address and at a socket
// of his own. The service reaches the server through its socket only, the socket's and the listening
// process's user checked against the installation's: the listener at the address is never dialled, the
// one at a socket of another user gets no connection, and the sign-in is refused with the reason.
TEST_F(AttaquesDroitsServiceTest, ImposteurALaPlaceDuServeurSansConnexion)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's socket is made as root";
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    struct passwd *autre = ::getpwnam("qelessai");
    ASSERT_NE(autre, nullptr);
    const uid_t uidAutre = autre->pw_uid;
    // The impostor's socket, in a folder of his own.
    QTemporaryDir dossier;
    const QString rep = dossier.filePath(u"imposteur"_s);
    ASSERT_TRUE(QDir().mkpath(rep));
    ASSERT_EQ(::chown(QFile::encodeName(rep).constData(), uidAutre, gid_t(-1)), 0);
    QFile(dossier.path()).setPermissions(QFile(dossier.path()).permissions() | QFile::ExeOther);
    const QString socketImposteur = rep + u"/mysqld.sock"_s;
    const int ecoute = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto fermer = qScopeGuard([ecoute] { ::close(ecoute); });
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, QFile::encodeName(socketImposteur).constData(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(ecoute, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(ecoute, 4), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(socketImposteur).constData(), uidAutre, gid_t(-1)), 0);
    // The listener at the installation's address.
    TFauxServeurEnClair faux(FCompte.Password.toUtf8());
    const auto retablir = qScopeGuard([this] { ServiceEssai::Installer(FCompte); });
    const auto signer = [&] {
        const QString cnx = programme.Creer(TypeConnexion);
        return programme.Appeler(
            cnx, u"Connect"_s,
            {u"s:A"_s, u"s:motdepasse A"_s, u"s:"_s + faux.Adresse(), u"s:"_s + FBase.Nom()});
    };
    TCompteSysteme compte = FCompte;
    compte.Serveur = faux.Adresse();
    // The server's own socket: the address is never dialled.
    ServiceEssai::Installer(compte);
    EXPECT_EQ(signer(), u"OK true"_s);
    // The impostor's socket: nothing is sent there.
    compte.Socket = socketImposteur;
    ServiceEssai::Installer(compte);
    EXPECT_EQ(signer(), u"OK false"_s);
    const QString cnx = programme.Creer(TypeConnexion);
    programme.Appeler(cnx, u"Connect"_s,
                      {u"s:A"_s, u"s:motdepasse A"_s, u"s:"_s + faux.Adresse(), u"s:"_s + FBase.Nom()});
    const QString raison = programme.Lire(cnx, u"errmsgcomplet"_s);
    EXPECT_TRUE(raison.contains(u"refusé"_s) && raison.contains(u"qelessai"_s)) << raison.toStdString();
    EXPECT_EQ(faux.Connexions(), 0);
    pollfd attente{ecoute, POLLIN, 0};
    EXPECT_EQ(::poll(&attente, 1, 0), 0) << "the impostor's socket was connected to";
}

// Where the installation's own server is reached, the client answers only the authentication methods
// the installation uses: a server that switches to clear text gets the connection, never the password
// (the client library alone would send it).
TEST_F(AttaquesDroitsServiceTest, AuthentificationEnClairRefuseeParLeClient)
{
    const struct
    {
        const char *Cas;
        bool Installation;
        bool Recu;
    } cas[] = {{"the library's own methods", false, true}, {"the installation's methods", true, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        TFauxServeurEnClair faux(FCompte.Password.toUtf8());
        TMariaDBParametres p = ParametresServeur(FCompte, faux.Adresse());
        if (!c.Installation)
            p.Authentifications.clear();
        TMariaDBConnexion connexion;
        EXPECT_THROW(connexion.Connecter(p), EMariaDBError);
        EXPECT_EQ(faux.Connexions(), 1);
        EXPECT_EQ(faux.MotDePasseRecu(), c.Recu);
    }
}

// A collaborator restores into his own dossier's base the component's tables, with a collaborator of
// his own holding the administration right and rights on every dossier: a sign-in against that base
// is refused before it is opened, and no database account comes out of it.
TEST_F(AttaquesDroitsServiceTest, BaseDuComposantForgeeDansUnDossier)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    const QString forgee = u"paie_D2_"_s + FBase.Nom().right(8);
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const auto effacer = qScopeGuard([&] {
        serveur.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(forgee)));
    });
    {
        TAdministrationClient faussaire(FCompte, FServeur, forgee);
        faussaire.CreerBase();
        faussaire.AjouterCabinet(u"C1"_s, u"Cabinet C1"_s);
        faussaire.AjouterDossier(u"D4"_s, u"Hôtel"_s, u"C1"_s);
        faussaire.AjouterCollaborateur(u"X"_s, u"Faux"_s, u"Admin"_s, 3);
        faussaire.DefinirMotDePasse(u"X"_s, u"motdepasse X"_s);
        faussaire.DonnerDroitAdministration(u"X"_s);
        faussaire.DonnerDroitDossier(u"X"_s, u"D4"_s);
    }
    // The administration command made X's account on the server; the attacker's restore makes none.
    const QString nomCompte = ComptesCollaborateurs::NomCompte(forgee, u"X"_s);
    for (const QString &hote : LignesSql(
             serveur, u"SELECT Host FROM mysql.user WHERE User = %1"_s.arg(serveur.Litteral(nomCompte))))
        serveur.Executer(u"DROP USER %1@%2"_s.arg(serveur.Litteral(nomCompte), serveur.Litteral(hote)));
    const QString cnx = programme.Creer(TypeConnexion);
    EXPECT_EQ(programme.Appeler(cnx, u"Connect"_s,
                                {u"s:X"_s, u"s:motdepasse X"_s, u"s:"_s + FServeur, u"s:"_s + forgee}),
              u"OK false"_s);
    EXPECT_EQ(programme.Lire(cnx, u"errmsg"_s), u"OK Connexion à la base du composant impossible."_s);
    const QString compte = programme.Appeler(cnx, u"getCompteQELSys"_s, {u"s:"_s});
    EXPECT_TRUE(compte.startsWith(u"NON "_s)) << compte.toStdString();
    EXPECT_EQ(LignesSql(serveur, u"SELECT COUNT(*) FROM mysql.user WHERE User = %1"_s.arg(
                                     serveur.Litteral(nomCompte))),
              QStringList{u"0"_s});
}

// A refused sign-in's full text is shown by the caller's program: it never names where the service
// keeps its account file, which goes to the service's log only.
TEST_F(AttaquesDroitsServiceTest, UnRefusNeNommePasLeFichierDuCompte)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    const auto retablir = qScopeGuard([this] { ServiceEssai::Installer(FCompte); });
    // An account file left readable by others is refused by the service.
    ASSERT_TRUE(QFile::setPermissions(ServiceEssai::CheminCompte(), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner |
                                                                        QFileDevice::ReadOther));
    const QString cnx = programme.Creer(TypeConnexion);
    EXPECT_EQ(programme.Appeler(cnx, u"Connect"_s,
                                {u"s:A"_s, u"s:motdepasse A"_s, u"s:"_s + FServeur, u"s:"_s + FBase.Nom()}),
              u"OK false"_s);
    const QString complet = programme.Lire(cnx, u"errmsgcomplet"_s);
    EXPECT_TRUE(complet.contains(u"Fichier du compte système de l'installation"_s)) << complet.toStdString();
    const QString dossier = QFileInfo(ServiceEssai::CheminCompte()).absolutePath();
    EXPECT_FALSE(complet.contains(dossier)) << complet.toStdString();
}

// The installation's key serves a signed-in collaborator only, and for his own strings: a launch
// string read from another user's launch gives nothing. Before any sign-in (how the suite's other
// programs start this one), it opens the string of the collaborator the caller's system user stands for
// in the installation's account file, and no other. A string with a key text of its own needs none.
TEST_F(AttaquesDroitsServiceTest, CleDeLInstallationSeulementPourSaPropreChaine)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    const QString cle = CleDuService();
    const QString deA = ChaineConnexion::Crypter({u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom(), u"D1"_s},
                                                 ChaineConnexion::CleInstallation(cle));
    const QString avecCle = ChaineConnexion::Crypter({u"A"_s, u"p"_s, FServeur, FBase.Nom(), u"D1"_s},
                                                     ChaineConnexion::CleDepuisTexte(u"k"_s));
    const QString erp = programme.Creer(u"QELVeyClientCOM.ERP.QELERP"_s);
    // The caller's system user, as the service sees it: the tests' other user when they run as root.
    const passwd *utilisateur = ::geteuid() == 0 ? ::getpwnam("qelessai") : ::getpwuid(::getuid());
    ASSERT_NE(utilisateur, nullptr);
    const QString nom = QString::fromLocal8Bit(utilisateur->pw_name);
    const QString uid = QString::number(utilisateur->pw_uid);
    const auto associer = [this](const QString &Utilisateur, const QString &Collaborateur) {
        TCompteSysteme compte = FCompte;
        if (!Utilisateur.isEmpty())
            compte.Collaborateurs.insert(Utilisateur, Collaborateur);
        ServiceEssai::Installer(compte);
    };
    const QString aucunCompte = u"OK La clé de l'installation demande la connexion d'un collaborateur, ou un "
                                "compte système que l'installation associe à un collaborateur."_s;
    const QString pasLaSienne = u"OK Cette chaîne de connexion n'est pas celle du collaborateur que "
                                "l'installation associe à votre compte système."_s;
    const struct
    {
        const char *Nom;
        QString Utilisateur;
        QString Collaborateur;
        QString Erreur; // empty: the string opens
    } cas[] = {
        {"no user stands for a collaborator", {}, {}, aucunCompte},
        {"another user stands for A", u"quelqu-un-d-autre"_s, u"A"_s, aucunCompte},
        {"the caller stands for C: A's string stays closed", uid, u"C"_s, pasLaSienne},
        {"the caller, by name, stands for A", nom, u"a"_s, {}},
        {"the caller, by uid, stands for A", uid, u"A"_s, {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        associer(c.Utilisateur, c.Collaborateur);
        const QString relue = programme.Appeler(erp, u"DecrypterChaineConnexionSansCle"_s, {u"s:"_s + deA});
        if (c.Erreur.isEmpty()) {
            ASSERT_TRUE(relue.startsWith(u"OK #"_s)) << relue.toStdString();
            EXPECT_EQ(programme.Lire(relue.mid(4), u"motDePasse"_s), u"OK motdepasse A"_s);
        } else {
            EXPECT_EQ(relue, u"OK null"_s);
            EXPECT_EQ(programme.Lire(erp, u"errmsg"_s), c.Erreur);
        }
    }
    associer({}, {});
    const QString crypte = programme.Appeler(erp, u"CrypterChaineConnexion"_s,
                                             {u"s:A"_s, u"s:p"_s, u"s:s"_s, u"s:b"_s, u"s:d"_s});
    EXPECT_TRUE(crypte.startsWith(u"NON "_s)) << crypte.toStdString();
    EXPECT_TRUE(programme.Appeler(erp, u"DecrypterChaineConnexion"_s, {u"s:"_s + avecCle, u"s:k"_s})
                    .startsWith(u"OK #"_s));

    // C signed in on the connection: A's string stays closed, and C enciphers for himself only.
    Signer(programme, u"C"_s);
    EXPECT_EQ(programme.Appeler(erp, u"DecrypterChaineConnexionSansCle"_s, {u"s:"_s + deA}), u"OK null"_s);
    EXPECT_EQ(programme.Lire(erp, u"errmsg"_s),
              u"OK Cette chaîne de connexion n'est pas celle du collaborateur connecté."_s);
    EXPECT_EQ(programme.Appeler(erp, u"CrypterChaineConnexion"_s,
                                {u"s:A"_s, u"s:p"_s, u"s:s"_s, u"s:b"_s, u"s:d"_s}),
              u"OK"_s);
    const QString deC = programme.Appeler(erp, u"CrypterChaineConnexion"_s,
                                          {u"s:C"_s, u"s:motdepasse C"_s, u"s:s"_s, u"s:b"_s, u"s:D2"_s});
    ASSERT_TRUE(deC.startsWith(u"OK "_s) && deC.size() > 3) << deC.toStdString();
    const QString relue =
        programme.Appeler(erp, u"DecrypterChaineConnexionSansCle"_s, {u"s:"_s + deC.mid(3)});
    ASSERT_TRUE(relue.startsWith(u"OK #"_s)) << relue.toStdString();
    EXPECT_EQ(programme.Lire(relue.mid(4), u"codeDossier"_s), u"OK D2"_s);
}

// The installation's settings and collaborators are written with the administration right only: a
// collaborator without it changes nothing (another cabinet's partner token among the remembered texts).
TEST_F(AttaquesDroitsServiceTest, ReglagesDeLInstallationDemandentLeDroitDAdministration)
{
    TProgrammeFil programme;
    if (!programme.Raison().isEmpty())
        GTEST_SKIP() << programme.Raison().toStdString();
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString base = TMariaDBConnexion::Identifiant(FBase.Nom());
    serveur.Executer(
        u"INSERT INTO %1.PARAM_MEMO VALUES ('JETON', 'C1', 'jeton'), ('QELTIRZ', 'K', 'v')"_s.arg(base));
    const QString cnx = Signer(programme, u"C"_s);
    const QList<QStringList> ecritures{
        {u"setParametre"_s, u"i:4"_s, u"s:E"_s, u"s:V"_s},
        {u"setVersionProduit"_s, u"p:4"_s, u"s:9.9"_s},
        {u"setParamMemo"_s, u"s:JETON"_s, u"s:C1"_s, u"s:le mien"_s},
        {u"creerUtilisateur"_s, u"s:Y"_s, u"s:motdepasse Y"_s},
        {u"SupprimerAncienParamQELTIRZ"_s},
    };
    const auto etat = [&] {
        return LignesSql(serveur,
                         u"SELECT (SELECT COUNT(*) FROM %1.PARAMETRE_PRODUIT), (SELECT COUNT(*) FROM "
                         "%1.VERSION_PRODUIT), (SELECT GROUP_CONCAT(PM_MEMO ORDER BY PM_SECTION) FROM "
                         "%1.PARAM_MEMO), (SELECT COUNT(*) FROM %1.COLLABORATEUR)"_s.arg(base));
    };
    const QStringList avant = etat();
    for (const QStringList &e : ecritures) {
        SCOPED_TRACE(e.first().toStdString());
        const QString r = programme.Appeler(cnx, e.first(), e.mid(1));
        EXPECT_TRUE(r.startsWith(u"NON "_s) && r.contains(u"droit d'administration"_s)) << r.toStdString();
    }
    EXPECT_EQ(etat(), avant);

    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"C"_s);
    for (const QStringList &e : ecritures)
        EXPECT_TRUE(programme.Appeler(cnx, e.first(), e.mid(1)).startsWith(u"OK"_s))
            << e.first().toStdString();
    EXPECT_EQ(LignesSql(serveur, u"SELECT PM_SECTION, PM_MEMO FROM %1.PARAM_MEMO ORDER BY 1"_s.arg(base)),
              QStringList{u"JETON|le mien"_s});
    // The collaborator made signs in with his password.
    auto y = NET::QELVeyClientCOM::QELConnexion::Create();
    EXPECT_TRUE(y->Connect(u"Y"_s, u"motdepasse Y"_s, FServeur, FBase.Nom())) << y->errmsg().toStdString();
    EXPECT_EQ(programme.Appeler(cnx, u"creerUtilisateur"_s, {u"s:Y"_s, u"s:autre"_s}), u"OK false"_s);
}

// The roles of the collaborators' rights were once made under the server's named lock of each, whose
// name any account computes from public facts and may take with GET_LOCK: a collaborator who held it
// kept a right the administrator took away (the alignment waited for the lock and gave up before it
// touched his account), and held back for as long the sign-ins of everyone who needed that role. With
// those names held by C's own database account, a sign-in that makes a new role goes through, and a
// right taken from C is gone from his account with his open session closed, the administrator's call
// answering without error.
TEST_F(AttaquesDroitsServiceTest, UnVerrouTenuParLeCollaborateurNeRetientPasLeRetraitDeSesDroits)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DonnerDroitDossier(u"C"_s, u"D1"_s);
    const TSienne c = SignerSien(u"C"_s);
    const std::shared_ptr<NET::QELVeyClientCOM::ConnexionSysteme> &compte = c.Compte;
    ASSERT_TRUE(compte);
    TMariaDBConnexion sienne;
    ConnecterCompte(sienne, compte->login(), compte->password());

    // The roles of C's rights now, after D1 is taken (D2 alone), and of F's (D1 alone), which nobody
    // holds yet; the common bases' role with them.
    const auto roles = [&](const QStringList &Dossiers) {
        QStringList bases = ComptesCollaborateurs::BasesCommunes();
        for (const QString &d : Dossiers)
            bases << u"paie_"_s + d << u"dsn_"_s + d;
        return ComptesCollaborateurs::RolesDroits(FBase.Nom(), bases);
    };
    const QStringList avant = roles({u"D1"_s, u"D2"_s});
    const QStringList apres = roles({u"D2"_s});
    const QStringList deF = roles({u"D1"_s});
    for (const QString &role : {avant.at(0), avant.at(1), apres.at(0), deF.at(0)}) {
        const QString nom =
            u"qel_role_"_s +
            QString::fromLatin1(
                QCryptographicHash::hash(role.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
        EXPECT_EQ(LignesSql(sienne, u"SELECT GET_LOCK(%1, 0)"_s.arg(sienne.Litteral(nom))),
                  QStringList{u"1"_s})
            << nom.toStdString();
    }

    admin.AjouterCollaborateur(u"F"_s, u"Faure"_s, u"Luc"_s, 1);
    admin.DefinirMotDePasse(u"F"_s, u"motdepasse F"_s);
    admin.DonnerDroitDossier(u"F"_s, u"D1"_s);
    auto deuxieme = NET::QELVeyClientCOM::QELConnexion::Create();
    ASSERT_TRUE(deuxieme->Connect(u"F"_s, u"motdepasse F"_s, FServeur, FBase.Nom()))
        << deuxieme->errmsgcomplet().toStdString();
    EXPECT_TRUE(deuxieme->getCompteQELSys(u"@acces"_s)) << deuxieme->errmsgcomplet().toStdString();

    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString login = serveur.Litteral(compte->login());
    EXPECT_NO_THROW(admin.RetirerDroitDossier(u"C"_s, u"D1"_s));
    EXPECT_EQ(LignesSql(serveur, u"SELECT Role FROM mysql.roles_mapping WHERE User = %1 UNION ALL "
                                 "SELECT default_role FROM mysql.user WHERE User = %1"_s.arg(login)),
              (QStringList{apres.at(0), apres.at(0)}));
    // His session that held the locks is closed: its next statement fails.
    EXPECT_THROW(TMariaDBResultat(sienne, u"SELECT 1"_s, true), EMariaDBError);
}

// The supervisor base's progress rows (AVANCEMENT_DOSSIER) belong each to a dossier, by its address:
// a collaborator's own account writes those of the dossiers his rights give, and no other's, whatever
// the statement (an insert, an update that moves a row, a delete); the administration right and the
// installation's own account reach them all, and every account reads them all (the cabinet's progress
// grid). A right taken is taken at once, from the sessions already open too.
TEST_F(AttaquesDroitsServiceTest, AvancementDesSeulsDossiersDeSesDroits)
{
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    // Made before C's first session, so that his role reaches it.
    const QString table = TableAvancementEssai(serveur);
    const QString sienne = AdresseDossier(serveur, u"D2"_s); // C's right
    const QString autre = AdresseDossier(serveur, u"D1"_s);  // none of C's
    ASSERT_FALSE(sienne.isEmpty());
    ASSERT_FALSE(autre.isEmpty());
    const auto effacer = [&] {
        serveur.Executer(u"DELETE FROM %1 WHERE ADR_ID IN (%2, %3)"_s.arg(table, sienne, autre));
    };
    const auto nettoyer = qScopeGuard(effacer);

    auto cnx = NET::QELVeyClientCOM::QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"C"_s, u"motdepasse C"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();
    const std::shared_ptr<NET::QELVeyClientCOM::ConnexionSysteme> compte = cnx->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte) << cnx->errmsgcomplet().toStdString();
    // The installation's own account writes any dossier's rows.
    effacer();
    serveur.Executer(u"INSERT INTO %1 (ADR_ID, AD_PERIODE, AD_I_NB_SAL) VALUES (%2, '202401', 5), "
                     "(%3, '202401', 7)"_s.arg(table, autre, sienne));
    // His session, open from here to the end.
    TMariaDBConnexion sa;
    ConnecterCompte(sa, compte->login(), compte->password());
    const auto ecrire = [&](const QString &Sql) {
        try {
            // Each placeholder by its number: arg() would give the first value to the lowest present.
            sa.Executer(
                QString(Sql).replace(u"%1"_s, table).replace(u"%2"_s, sienne).replace(u"%3"_s, autre));
            return 0U;
        } catch (const EMariaDBError &e) {
            return e.Code();
        }
    };
    // The server's answer to a refusal raised by the base (ER_SIGNAL_EXCEPTION): refused for the
    // dossier, not for want of a privilege on the table.
    constexpr unsigned refus = 1644;
    const struct
    {
        const char *Cas;
        QString Sql; // %1 the table, %2 C's dossier's address, %3 the other's
        bool Accepte;
    } cas[] = {
        {"a row of his dossier", u"INSERT INTO %1 (ADR_ID, AD_PERIODE) VALUES (%2, '202402')"_s, true},
        {"his row changed", u"UPDATE %1 SET AD_I_NB_SAL = 8 WHERE ADR_ID = %2 AND AD_PERIODE = '202401'"_s,
         true},
        {"his row deleted", u"DELETE FROM %1 WHERE ADR_ID = %2 AND AD_PERIODE = '202402'"_s, true},
        {"a row of another dossier", u"INSERT INTO %1 (ADR_ID, AD_PERIODE) VALUES (%3, '202402')"_s, false},
        {"another's row changed", u"UPDATE %1 SET AD_I_NB_SAL = 0 WHERE ADR_ID = %3"_s, false},
        {"his row moved to another", u"UPDATE %1 SET ADR_ID = %3, AD_PERIODE = '202404' WHERE ADR_ID = %2"_s,
         false},
        {"another's row moved to his",
         u"UPDATE %1 SET ADR_ID = %2, AD_PERIODE = '202403' WHERE ADR_ID = %3"_s, false},
        {"another's row deleted", u"DELETE FROM %1 WHERE ADR_ID = %3"_s, false},
        {"his row and another's deleted", u"DELETE FROM %1 WHERE ADR_ID IN (%2, %3)"_s, false},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        EXPECT_EQ(ecrire(c.Sql), c.Accepte ? 0U : refus);
    }
    EXPECT_EQ(LignesSql(serveur, u"SELECT ADR_ID, AD_PERIODE, AD_I_NB_SAL FROM %1 WHERE ADR_ID IN (%2, %3) "
                                 "ORDER BY AD_I_NB_SAL"_s.arg(table, sienne, autre)),
              (QStringList{u"%1|202401|5"_s.arg(autre), u"%1|202401|8"_s.arg(sienne)}));
    // He reads every dossier's rows, and not the table of who writes what, which he could fill.
    EXPECT_EQ(LignesSql(sa, u"SELECT COUNT(*) FROM %1 WHERE ADR_ID IN (%2, %3)"_s.arg(table, sienne, autre)),
              QStringList{u"2"_s});
    const QString droits = ComptesCollaborateurs::BasesCommunes().value(0) + u".QEL_AVANCEMENT_DROIT"_s;
    EXPECT_THROW(LignesSql(sa, u"SELECT COUNT(*) FROM "_s + droits), EMariaDBError);
    EXPECT_THROW(
        sa.Executer(u"INSERT INTO %1 VALUES (%2, %3, 1)"_s.arg(droits, sa.Litteral(compte->login()), autre)),
        EMariaDBError);

    // The administration right reaches every dossier's rows, and once taken away reaches them no more,
    // in the session already open.
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DonnerDroitAdministration(u"C"_s);
    EXPECT_EQ(ecrire(u"UPDATE %1 SET AD_I_NB_SAL = 6 WHERE ADR_ID IN (%2, %3)"_s), 0U);
    admin.RetirerDroitAdministration(u"C"_s);
    EXPECT_EQ(ecrire(u"UPDATE %1 SET AD_I_NB_SAL = 4 WHERE ADR_ID = %3"_s), refus);
    EXPECT_EQ(ecrire(u"UPDATE %1 SET AD_I_NB_SAL = 4 WHERE ADR_ID = %2"_s), 0U);

    // A dossier's right taken: a session of his account writes that dossier's rows no more.
    admin.RetirerDroitDossier(u"C"_s, u"D2"_s);
    TMariaDBConnexion apres;
    ConnecterCompte(apres, compte->login(), compte->password());
    EXPECT_THROW(apres.Executer(u"UPDATE %1 SET AD_I_NB_SAL = 3 WHERE ADR_ID = %2"_s.arg(table, sienne)),
                 EMariaDBError);
    EXPECT_EQ(
        LignesSql(serveur, u"SELECT AD_I_NB_SAL FROM %1 WHERE ADR_ID IN (%2, %3) ORDER BY ADR_ID = %3"_s.arg(
                               table, autre, sienne)),
        (QStringList{u"6"_s, u"4"_s}));
}

// The server's locks that guard a dossier's upgrade and its restore were once named from public facts
// (the base's name, the dossier's code), which any account may take with GET_LOCK: one session of a
// collaborator's own account holding them made an administrator's upgrade and every opening of the
// dossier wait a minute and fail. Holding every name he can form (those, and anything he can read of
// the names used now: their key is out of his reach), he holds back neither.
TEST_F(AttaquesDroitsServiceTest, LesVerrousQueLeCollaborateurPeutNommerNeRetiennentPersonne)
{
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString code = u"V"_s + FBase.Nom().right(12);
    const QStringList bases{u"paie_"_s + code, u"dsn_"_s + code};
    const auto effacer = qScopeGuard([&] {
        for (const QString &base : bases)
            serveur.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
    });
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.AjouterDossier(code, u"Verrous"_s, u"C1"_s);
    admin.DefinirParametresPaie(u"C1"_s, {{u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s, FServeur}});
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, TestSupport::DataFile(u"client/commun-v1"_s));
    admin.DonnerDroitAdministration(u"A"_s);
    for (const QString &collaborateur : {u"A"_s, u"C"_s})
        admin.DonnerDroitDossier(collaborateur, code);
    // The administrator's program (A) and the other collaborator's (C) open the dossier: its bases
    // made by the first, found up to date by the second.
    const auto ouvrir = [&](const QString &Collaborateur) {
        auto paie = NET::QELVeyClientCOM::VeyQELPaie::Create();
        paie->Connect(FServeur, FBase.Nom(), Collaborateur, u"motdepasse "_s + Collaborateur, {});
        EXPECT_TRUE(paie->SetCodeDossier(code)) << paie->errMsgComplet().toStdString();
        const bool ouvert = paie->creeMajBaseQELPaie({});
        EXPECT_TRUE(ouvert) << Collaborateur.toStdString() << " : " << paie->errMsgComplet().toStdString();
        return ouvert;
    };
    ASSERT_TRUE(ouvrir(u"A"_s));

    // The attacker: C's own database account, in a session of its own.
    const TSienne c = SignerSien(u"C"_s);
    ASSERT_TRUE(c.Compte);
    TMariaDBConnexion sienne;
    ConnecterCompte(sienne, c.Compte->login(), c.Compte->password());
    // The key the names are made with is not his to read, nor to make.
    EXPECT_THROW(LignesSql(sienne, u"SELECT CLE FROM qel_verrous.CLE"_s), EMariaDBError);
    EXPECT_THROW(VerrousServeur::Nom(sienne, u"qel_maj_"_s, bases.first()), std::exception);
    QStringList noms{u"qel_restauration_"_s + code.toLower()};
    for (const QString &base : bases)
        noms << u"qel_maj_"_s +
                    QString::fromLatin1(
                        QCryptographicHash::hash(base.toLower().toUtf8(), QCryptographicHash::Sha1).toHex());
    for (const QString &nom : std::as_const(noms))
        ASSERT_EQ(LignesSql(sienne, u"SELECT GET_LOCK(%1, 0)"_s.arg(sienne.Litteral(nom))),
                  QStringList{u"1"_s})
            << nom.toStdString();

    // Held by his own account, a name is said to be his.
    EXPECT_EQ(VerrousServeur::Detenteur(serveur, noms.first()), u"le collaborateur C"_s);

    // The upgrade to the next structure by the administrator, then the other's opening, go through.
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, TestSupport::DataFile(u"client/commun-v2"_s));
    EXPECT_TRUE(ouvrir(u"A"_s));
    EXPECT_TRUE(ouvrir(u"C"_s));

    // The dossier's restore lock, which a restore and the completion of one take first, is taken for
    // the administrator's program; held so, C's own program is told who holds it.
    const auto outils = [&](const QString &Collaborateur) {
        TSienne sien = SignerSien(Collaborateur);
        auto resultat = NET::QELVeyClientCOM::QELOutilsSql::Create();
        EXPECT_TRUE(sien.Compte &&
                    resultat->ConnectMaintenance(sien.Compte->login(), sien.Compte->password(), FServeur))
            << resultat->errmsgcomplet().toStdString();
        return std::pair{sien, resultat};
    };
    const auto deA = outils(u"A"_s);
    EXPECT_FALSE(deA.second->VerrouRestauration(code, 0).isEmpty())
        << deA.second->errmsgcomplet().toStdString();
    const auto deC = outils(u"C"_s);
    EXPECT_TRUE(deC.second->VerrouRestauration(code, 0).isEmpty());
    EXPECT_EQ(
        deC.second->errmsg(),
        u"Une restauration du dossier %1 est déjà en cours, menée par le collaborateur Anne Martin (A)."_s
            .arg(code));
}

// A collaborator's own transaction left open over his progress row (a program that keeps one open over
// its writes does it without intent) holds nothing the administration waits on: the triggers read the
// table of who writes what without taking a lock beyond his own rows, and the alignment touches other
// accounts' rows by their key only. Every administration command, on another collaborator or on him,
// goes through and says no failure for a change it made; his transaction lives on while the command is
// about another, and a command that takes from him closes his sessions before touching his rows. The
// administrator's session gives up on a lock after 10 s instead of 60, so that a wait shows as the
// failure it would end in.
TEST_F(AttaquesDroitsServiceTest, UneTransactionOuverteSurSonAvancementNeRetientPasLAdministration)
{
    TMariaDBConnexion serveur;
    ConnecterServeur(serveur);
    const QString table = TableAvancementEssai(serveur);
    const QString d1 = AdresseDossier(serveur, u"D1"_s);
    const QString d2 = AdresseDossier(serveur, u"D2"_s); // C's
    const QString d3 = AdresseDossier(serveur, u"D3"_s);
    const QString d4 = AdresseDossier(serveur, u"D4"_s); // never his
    const auto nettoyer = qScopeGuard(
        [&] { serveur.Executer(u"DELETE FROM %1 WHERE ADR_ID IN (%2, %3, %4)"_s.arg(table, d1, d2, d4)); });
    serveur.Executer(u"INSERT IGNORE INTO %1 (ADR_ID, AD_PERIODE) VALUES (%2, '209901')"_s.arg(table, d4));
    const QString droits = ComptesCollaborateurs::BasesCommunes().value(0) + u".QEL_AVANCEMENT_DROIT"_s;

    auto cnx = NET::QELVeyClientCOM::QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"C"_s, u"motdepasse C"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();
    const std::shared_ptr<NET::QELVeyClientCOM::ConnexionSysteme> compte = cnx->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte) << cnx->errmsgcomplet().toStdString();
    // A's account exists too (his rows are the other account the commands touch).
    auto deA = NET::QELVeyClientCOM::QELConnexion::Create();
    ASSERT_TRUE(deA->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(deA->getCompteQELSys(u"@acces"_s));

    // His session: a transaction open over his row of D2, with a refused write of D4's row in it too
    // (the refusal undoes the statement, not the transaction nor what it read).
    TMariaDBConnexion sa;
    const auto ouvrir = [&] {
        sa.Deconnecter();
        ConnecterCompte(sa, compte->login(), compte->password());
        sa.DebutTransaction();
        sa.Executer(u"INSERT INTO %1 (ADR_ID, AD_PERIODE, AD_I_NB_SAL) VALUES (%2, '209901', 1) "
                    "ON DUPLICATE KEY UPDATE AD_I_NB_SAL = AD_I_NB_SAL + 1"_s.arg(table, d2));
        try {
            sa.Executer(u"UPDATE %1 SET AD_I_NB_SAL = 0 WHERE ADR_ID = %2"_s.arg(table, d4));
        } catch (const EMariaDBError &) { // refused unless he has the administration right
        }
    };
    const auto ouverte = [&] {
        try {
            return LignesSql(sa, u"SELECT @@in_transaction"_s) == QStringList{u"1"_s};
        } catch (const EMariaDBError &) {
            return false;
        }
    };
    const auto lignesDe = [&](const QString &Login) {
        return LignesSql(serveur, u"SELECT AVD_ADR_ID FROM %1 WHERE AVD_COMPTE = %2 AND AVD_TOUS < 2 "
                                  "ORDER BY AVD_ADR_ID"_s.arg(droits, serveur.Litteral(Login)));
    };
    const QString loginA = ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s);
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.Connexion().Executer(
        u"SET SESSION innodb_lock_wait_timeout = 10, SESSION lock_wait_timeout = 10"_s);

    // Commands about another collaborator: his transaction is left alone.
    ouvrir();
    const struct
    {
        const char *Cas;
        std::function<void()> Commande;
        QStringList LignesDeA; // A's addresses afterwards ("0" for every address)
    } autres[] = {
        {"a right given to another", [&] { admin.DonnerDroitDossier(u"A"_s, u"D2"_s); },
         QStringList{d1, d2, d3}},
        {"a right taken from another", [&] { admin.RetirerDroitDossier(u"A"_s, u"D2"_s); },
         QStringList{d1, d3}},
        {"the administration right given to another", [&] { admin.DonnerDroitAdministration(u"A"_s); },
         QStringList{u"0"_s, d1, d3}},
        {"the administration right taken from another", [&] { admin.RetirerDroitAdministration(u"A"_s); },
         QStringList{d1, d3}},
        {"another blocked", [&] { admin.Bloquer(u"A"_s, true); }, QStringList{}},
        {"another unblocked", [&] { admin.Bloquer(u"A"_s, false); }, QStringList{d1, d3}},
    };
    for (const auto &c : autres) {
        SCOPED_TRACE(c.Cas);
        EXPECT_NO_THROW(c.Commande());
        QStringList attendues = c.LignesDeA;
        std::sort(attendues.begin(), attendues.end(),
                  [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
        EXPECT_EQ(lignesDe(loginA), attendues);
        EXPECT_TRUE(ouverte());
    }
    ASSERT_NO_THROW(sa.Valider());

    // Commands about him: each goes through, his rows follow.
    const QString login = compte->login();
    const struct
    {
        const char *Cas;
        std::function<void()> Commande;
        QStringList Lignes;
        bool Ouverte = true; // his transaction open as the command runs (none while he is blocked)
    } siens[] = {
        {"a right given to him", [&] { admin.DonnerDroitDossier(u"C"_s, u"D1"_s); }, QStringList{d1, d2}},
        {"the administration right given to him", [&] { admin.DonnerDroitAdministration(u"C"_s); },
         QStringList{u"0"_s, d1, d2}},
        {"the administration right taken from him", [&] { admin.RetirerDroitAdministration(u"C"_s); },
         QStringList{d1, d2}},
        {"a right taken from him", [&] { admin.RetirerDroitDossier(u"C"_s, u"D1"_s); }, QStringList{d2}},
        {"he is blocked", [&] { admin.Bloquer(u"C"_s, true); }, QStringList{}},
        {"he is unblocked", [&] { admin.Bloquer(u"C"_s, false); }, QStringList{d2}, false},
    };
    for (const auto &c : siens) {
        SCOPED_TRACE(c.Cas);
        if (c.Ouverte && !ouverte())
            ouvrir();
        EXPECT_NO_THROW(c.Commande());
        QStringList attendues = c.Lignes;
        std::sort(attendues.begin(), attendues.end(),
                  [](const QString &a, const QString &b) { return a.toLongLong() < b.toLongLong(); });
        EXPECT_EQ(lignesDe(login), attendues);
    }
    // Blocked, his session was closed before his rows went; unblocked, a new one writes his row again.
    ouvrir();
    EXPECT_NO_THROW(sa.Valider());
}
