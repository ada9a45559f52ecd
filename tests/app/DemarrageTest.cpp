#include "app/Demarrage.h"
#include "app/FormChoixCabinet.h"
#include "base/Hooks.h"
#include "base/MotDePasse.h"
#include "base/QELParametre.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/GestionDSD.h"
#include "core/ServeurQELPaie.h"
#include "suite/client/ChaineConnexion.h"
#include "suite/client/DialogueChoixCollaborateur.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "ui/buttons/XPBitBtn.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The dossier bases take a prefix of this process: the cases run side by side and all open dossier D1.
QString PrefixePropre(const QString &Racine)
{
    return u"%1%2_"_s.arg(Racine).arg(QCoreApplication::applicationPid());
}

// The answers given to the dialogs that show.
struct TReponses
{
    int ChoixCabinet = -1; // the index chosen, or -1 to abandon
};

// The component's base peopled as for its own tests (A may open cabinets C1 and C2 and dossiers D1 and D3),
// plus E, who may open no cabinet, and F, who may open C3 only; and the supervisor's bases.
class DemarrageTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bases.Disponibles());
        bases.Creer();
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        for (const QString &c : {u"E"_s, u"F"_s}) {
            admin.AjouterCollaborateur(c, u"Nom "_s + c, u"Prénom"_s, 1);
            admin.DefinirMotDePasse(c, u"mdp "_s + c);
        }
        admin.DonnerDroitCabinet(u"F"_s, u"C3"_s);
        // A right on a dossier of a cabinet A may not open.
        admin.DonnerDroitDossier(u"A"_s, u"D4"_s);
    }
    void TearDown() override
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        Hooks::DefinirMessageOK({});
        qunsetenv("QEL_MDP");
        AvecAssemblyClient::TearDown();
    }

    struct TResultat
    {
        int Code = -1;
        bool Fenetre = false;
        bool BasesOuvertes = false;
        QStringList Messages;
        QStringList Dialogues;
        QString Cabinet;
    };

    TResultat Demarrer(const QStringList &Parametres, const TReponses &Reponses = TReponses())
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        GetServeurQELPaie()->NomsBases() = {bases.Sup.Nom(), bases.Commun.Nom(), PrefixePropre(u"qeltest"_s),
                                            PrefixePropre(u"dsn"_s)};
        // The bases carry this test's own names, which the collaborator's database account does not
        // reach: the test's account opens them.
        GetServeurQELPaie()->DefinirServeurs(BasesSuperviseur::Connexion(bases.Commun),
                                             BasesSuperviseur::Connexion(bases.Dossier));
        // "QEL_MDP=..." stands for the environment variable, where a password is given.
        QStringList parametres;
        for (const QString &p : Parametres)
            if (p.startsWith(u"QEL_MDP="_s))
                qputenv("QEL_MDP", p.mid(8).toUtf8());
            else
                parametres << p;
        QELParametre::Initialiser(parametres + QStringList{u"SERVEUR="_s + FServeur, u"BASE="_s + FBase.Nom(),
                                                           u"FICHIER_CONFIG="_s + bases.FichierConfig()});
        TResultat r;
        Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { r.Messages << Texte; });
        QTimer surveillance;
        QObject::connect(&surveillance, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<TDialogueChoixCollaborateur *>(modal)) {
                r.Dialogues << u"collaborateur"_s;
                d->reject();
            } else if (auto *c = qobject_cast<TFormChoixCabinet *>(modal)) {
                r.Dialogues << u"cabinet"_s;
                if (Reponses.ChoixCabinet < 0) {
                    c->btnFermerBitBtnAnnuler->click();
                } else {
                    c->cbbCabinet->setCurrentIndex(Reponses.ChoixCabinet);
                    c->btnFermerBitBtnOk->click();
                }
            }
        });
        surveillance.start(20);
        r.Code = ExecuterDemarrage([&]() -> std::unique_ptr<QWidget> {
            r.Fenetre = true;
            r.BasesOuvertes = GetServeurQELPaie()->BaseCSuperviseur() && GetServeurQELPaie()->BaseCPaieQEL();
            auto fenetre = CreerFenetrePrincipaleVide();
            QTimer::singleShot(50, fenetre.get(), &QWidget::close);
            return fenetre;
        });
        r.Cabinet = GetServeurQELPaie()->DllVey()->CodeCabinetEnCours();
        Hooks::DefinirMessageOK({});
        return r;
    }

    BasesSuperviseur::Bases bases;
};

const QString Refus = u"Connexion impossible avec les identifiants renseignés.\r\n"_s;
const QString Incorrect = Refus + u"Collaborateur ou mot de passe incorrect."_s;

QString RefusDossier(const QString &Code)
{
    return u"Le dossier %1 est inconnu ou vous n'avez pas le droit de l'ouvrir."_s.arg(Code);
}

} // namespace

TEST_F(DemarrageTest, ConnexionEtCabinet)
{
    const QString mdpA = u"QEL_MDP=motdepasse A"_s;
    const QString surLaLigne = u"Le mot de passe n'est pas lu sur la ligne de commande, que tout utilisateur "
                               "de la machine peut lire : donnez MDP=- et le mot de passe sur l'entrée "
                               "standard, ou la variable QEL_MDP."_s;
    const struct
    {
        const char *Nom;
        QStringList Parametres;
        TReponses Reponses;
        int Code;
        QString Cabinet;
        QStringList Dialogues;
        QStringList Messages;
    } cas[] = {
        {"parametres", {u"COLLAB=A"_s, mdpA, u"CABINET=C1"_s}, {}, csSucces, u"C1"_s, {}, {}},
        // On the command line every user of the machine reads it, in clear or scrambled: not used, the
        // sign-in asks.
        {"mot de passe sur la ligne de commande",
         {u"COLLAB=A"_s, u"MDP=motdepasse A"_s, u"CABINET=C1"_s},
         {},
         csConnexionEchouee,
         QString(),
         {u"collaborateur"_s},
         {surLaLigne}},
        {"mot de passe brouille sur la ligne de commande",
         {u"COLLAB=A"_s,
          u"PASSCRYPTE="_s + CrypterMotDePasse(u"motdepasse A"_s, CleMotDePasse(cmpCollaborateur)),
          u"CABINET=C2"_s},
         {},
         csConnexionEchouee,
         QString(),
         {u"collaborateur"_s},
         {surLaLigne}},
        {"mauvais mot de passe puis dialogue abandonne",
         {u"COLLAB=A"_s, u"QEL_MDP=faux"_s, u"CABINET=C1"_s},
         {},
         csConnexionEchouee,
         QString(),
         {u"collaborateur"_s},
         {Incorrect}},
        {"collaborateur bloque: la raison du composant suit le refus",
         {u"COLLAB=B"_s, u"QEL_MDP=motdepasse B"_s},
         {},
         csConnexionEchouee,
         QString(),
         {u"collaborateur"_s},
         {Refus + u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour "
                  "le débloquer."_s}},
        {"sans mot de passe", {u"COLLAB=A"_s}, {}, csConnexionEchouee, QString(), {u"collaborateur"_s}, {}},
        {"aucun cabinet", {u"COLLAB=E"_s, u"QEL_MDP=mdp E"_s}, {}, csSansCabinet, QString(), {}, {}},
        {"un seul cabinet, sans dialogue",
         {u"COLLAB=F"_s, u"QEL_MDP=mdp F"_s},
         {},
         csSucces,
         u"C3"_s,
         {},
         {}},
        {"plusieurs cabinets, choix abandonne",
         {u"COLLAB=A"_s, mdpA},
         {},
         csSansCabinet,
         QString(),
         {u"cabinet"_s},
         {}},
        // A dossier or cabinet named at launch opens only within the rights; anything else is refused
        // rather than replaced by the first cabinet.
        {"dossier inconnu",
         {u"COLLAB=A"_s, mdpA, u"DOSSIER=ZZ"_s, u"CABINET=C1"_s},
         {},
         csSansCabinet,
         QString(),
         {},
         {RefusDossier(u"ZZ"_s)}},
        {"dossier sans droit",
         {u"COLLAB=A"_s, mdpA, u"DOSSIER=D2"_s},
         {},
         csSansCabinet,
         QString(),
         {},
         {RefusDossier(u"D2"_s)}},
        {"dossier d'un cabinet sans droit",
         {u"COLLAB=A"_s, mdpA, u"DOSSIER=D4"_s},
         {},
         csSansCabinet,
         QString(),
         {},
         {RefusDossier(u"D4"_s)}},
        {"dossier d'un autre cabinet du collaborateur",
         {u"COLLAB=A"_s, mdpA, u"DOSSIER=D3"_s, u"CABINET=C1"_s},
         {},
         csSucces,
         u"C2"_s,
         {},
         {}},
        {"cabinet sans droit",
         {u"COLLAB=A"_s, mdpA, u"CABINET=C3"_s},
         {},
         csSansCabinet,
         QString(),
         {},
         {u"Le cabinet C3 est inconnu ou vous n'avez pas le droit de l'ouvrir."_s}},
        {"un seul cabinet, mais un autre demande",
         {u"COLLAB=F"_s, u"QEL_MDP=mdp F"_s, u"CABINET=C1"_s},
         {},
         csSansCabinet,
         QString(),
         {},
         {u"Le cabinet C1 est inconnu ou vous n'avez pas le droit de l'ouvrir."_s}},
        {"dossier connu: son cabinet l'emporte",
         {u"COLLAB=A"_s, mdpA, u"DOSSIER=D1"_s, u"CABINET=C2"_s},
         {},
         csSucces,
         u"C1"_s,
         {},
         {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        const TResultat r = Demarrer(c.Parametres, c.Reponses);
        EXPECT_EQ(r.Code, c.Code);
        EXPECT_EQ(r.Fenetre, c.Code == csSucces);
        EXPECT_EQ(r.BasesOuvertes, c.Code == csSucces);
        EXPECT_EQ(r.Cabinet, c.Cabinet);
        EXPECT_EQ(r.Dialogues, c.Dialogues);
        EXPECT_EQ(r.Messages, c.Messages);
    }

    // The password from the environment, removed once read.
    qputenv("QEL_MDP", "motdepasse A");
    EXPECT_EQ(Demarrer({u"COLLAB=A"_s, u"CABINET=C1"_s}).Code, csSucces);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QEL_MDP"));
}

TEST_F(DemarrageTest, ChaineDeConnexionChiffree)
{
    const QString chaine =
        ChaineConnexion::Crypter({u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom(), u"D3"_s},
                                 ChaineConnexion::CleDepuisTexte(u"clé de lancement"_s));
    // From the environment, removed once read: the deciphered login replaces the one given; the
    // dossier settles the cabinet.
    qputenv("QEL_CONNEXION", chaine.toUtf8());
    TResultat r = Demarrer({u"COLLAB=B"_s, u"-QELID=clé de lancement"_s});
    EXPECT_EQ(r.Code, csSucces);
    EXPECT_EQ(r.Cabinet, u"C2"_s);
    EXPECT_EQ(GetServeurQELPaie()->DllVey()->Collab()->Code(), u"A"_s);
    EXPECT_FALSE(qEnvironmentVariableIsSet("QEL_CONNEXION"));
    // The password stays out of the parameters, in clear and scrambled alike.
    EXPECT_FALSE(QELParametre::ObtenirChaineComplete().contains(u"motdepasse"_s));
    EXPECT_FALSE(QELParametre::Existe(u"PASSCRYPTE="_s));

    // From a descriptor the launcher left open.
    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const QByteArray octets = chaine.toUtf8();
    ASSERT_EQ(::write(tube[1], octets.constData(), size_t(octets.size())), octets.size());
    ::close(tube[1]);
    r = Demarrer({u"-CONNEXION=fd:%1"_s.arg(tube[0]), u"-QELID=clé de lancement"_s});
    EXPECT_EQ(r.Code, csSucces);
    EXPECT_EQ(r.Cabinet, u"C2"_s);

    // A wrong key: the component's refusal is shown, nothing is added, and the sign-in asks.
    qputenv("QEL_CONNEXION", chaine.toUtf8());
    r = Demarrer({u"-QELID=autre"_s, u"CABINET=C1"_s});
    EXPECT_EQ(r.Code, csConnexionEchouee);
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_TRUE(r.Messages.first().contains(u"clé incorrecte"_s)) << r.Messages.first().toStdString();
    EXPECT_EQ(r.Dialogues, QStringList{u"collaborateur"_s});

    // On the command line every user of the machine reads it: not read, with what to do instead.
    r = Demarrer({u"-CONNEXION="_s + chaine, u"-QELID=clé de lancement"_s, u"CABINET=C1"_s});
    EXPECT_EQ(r.Code, csConnexionEchouee);
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_TRUE(r.Messages.first().contains(u"QEL_CONNEXION"_s)) << r.Messages.first().toStdString();
    EXPECT_EQ(r.Dialogues, QStringList{u"collaborateur"_s});
}

TEST_F(DemarrageTest, VersionDiscordanteOuBasesInjoignables)
{
    BasesSuperviseur::Executer(bases.Commun,
                               u"UPDATE VERSION_BASE SET VB_I_VERSION = 99 WHERE VB_I_TYPE = 4"_s);
    const TResultat r = Demarrer({u"COLLAB=A"_s, u"QEL_MDP=motdepasse A"_s, u"CABINET=C1"_s});
    EXPECT_EQ(r.Code, csVersionBase);
    EXPECT_FALSE(r.Fenetre);
    ASSERT_EQ(r.Messages.size(), 1);
    EXPECT_EQ(r.Messages.first(),
              u"Une mise à jour de l'application est nécessaire.\r\n(Non concordance des versions de "
              "la base "_s +
                  bases.Sup.Nom() + u")\r\nL'application ne peut pas continuer et va se fermer."_s);

    // A configuration that names a missing file: the failure leaves the main block.
    bases.EcrireVersions();
    TServeurQELPaie::Liberer();
    LibererConfigSuperviseur();
    GetServeurQELPaie()->NomsBases() = {bases.Sup.Nom(), bases.Commun.Nom(), PrefixePropre(u"qeltest"_s),
                                        PrefixePropre(u"dsn"_s)};
    qputenv("QEL_MDP", "motdepasse A");
    QELParametre::Initialiser({u"COLLAB=A"_s, u"CABINET=C1"_s, u"SERVEUR="_s + FServeur,
                               u"BASE="_s + FBase.Nom(), u"FICHIER_CONFIG=/absent/config"_s});
    try {
        ExecuterDemarrage({});
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Erreur lors de la connexion aux bases : "_s))
            << e.Message().toStdString();
    }
}

// A server out of reach is said as such and ends the program with the status of other failures,
// whether a password was given or the sign-in dialog would have asked for one.
TEST_F(DemarrageTest, ServeurInjoignable)
{
    for (const QStringList &parametres :
         {QStringList{u"COLLAB=A"_s, u"QEL_MDP=motdepasse A"_s}, QStringList{u"COLLAB=A"_s}}) {
        SCOPED_TRACE(parametres.join(u' ').toStdString());
        // Port 1 on the loopback: nothing listens there.
        const TResultat r = Demarrer(parametres + QStringList{u"SERVEUR=127.0.0.1:1"_s, u"CABINET=C1"_s});
        EXPECT_EQ(r.Code, csErreur);
        EXPECT_FALSE(r.Fenetre);
        EXPECT_TRUE(r.Dialogues.isEmpty());
        ASSERT_EQ(r.Messages.size(), 1);
        EXPECT_TRUE(r.Messages.first().startsWith(
            u"Le serveur 127.0.0.1:1 ne peut pas être joint : vérifiez son adresse et qu'il est démarré."_s))
            << r.Messages.first().toStdString();
        EXPECT_FALSE(r.Messages.first().contains(u"identifiants"_s));
    }
}

// The password given in the environment is gone from the process's environment once read, while the
// program still runs (here waiting in the cabinet choice).
TEST_F(DemarrageTest, MotDePasseEffaceDeLEnvironnement)
{
    const QByteArray secret = "motdepasse A";
    QProcess programme;
    programme.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QEL_MDP"_s, QString::fromUtf8(secret));
    programme.setProcessEnvironment(env);
    programme.start(CheminEssai("PROGRAMME"),
                    {u"COLLAB=A"_s, u"SERVEUR="_s + FServeur, u"BASE="_s + FBase.Nom()});
    ASSERT_TRUE(programme.waitForStarted());
    const QString chemin = u"/proc/%1/environ"_s.arg(programme.processId());
    const auto environnement = [&] {
        QFile fichier(chemin);
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    };
    QElapsedTimer chrono;
    chrono.start();
    // An empty read is a process not yet readable (or between two states): look again.
    for (QByteArray e = environnement(); (e.isEmpty() || e.contains(secret)) &&
                                         programme.state() == QProcess::Running && chrono.elapsed() < 60000;
         e = environnement())
        QThread::msleep(50);
    EXPECT_EQ(programme.state(), QProcess::Running) << "ended with " << programme.exitCode();
    const QByteArray apres = environnement();
    EXPECT_FALSE(apres.isEmpty());
    EXPECT_FALSE(apres.contains(secret));
    EXPECT_FALSE(apres.contains("QEL_MDP="));
    programme.kill();
    programme.waitForFinished();
}

// The program itself, headless, its password read from the standard input: a collaborator without any
// cabinet ends it at once with its status.
TEST_F(DemarrageTest, ProgrammeSansCabinet)
{
    QProcess programme;
    programme.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    programme.setProcessEnvironment(env);
    programme.start(CheminEssai("PROGRAMME"),
                    {u"COLLAB=E"_s, u"MDP=-"_s, u"SERVEUR="_s + FServeur, u"BASE="_s + FBase.Nom()});
    programme.write("mdp E\n");
    programme.closeWriteChannel();
    ASSERT_TRUE(programme.waitForFinished(60000));
    EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programme.exitCode(), csSansCabinet);
}

// The summary of the payments to organisms reads the dossier's DSN base and the current period of the
// dossier the component names: dossier D1, its bases made here under the names the server composes.
TEST_F(DemarrageTest, SyntheseDesVersementsAuxOrganismes)
{
    ASSERT_EQ(Demarrer({u"COLLAB=A"_s, u"QEL_MDP=motdepasse A"_s, u"CABINET=C1"_s}).Code, csSucces);
    TServeurQELPaie *serveur = GetServeurQELPaie();
    const QString adrid = serveur->DllVey()->RecupererDossierComplet(u"D1"_s)->adrid();
    TMariaDBParametres p = FBase.Parametres();
    p.Base.clear();
    TMariaDBConnexion cnx;
    cnx.Connecter(p);
    const QStringList noms{serveur->GetSchemaDossier(u"D1"_s), serveur->GetSchemaDsn(u"D1"_s)};
    struct TNettoyage
    {
        TMariaDBConnexion &Cnx;
        QStringList Noms;
        ~TNettoyage()
        {
            for (const QString &n : Noms)
                Cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(n));
        }
    } nettoyage{cnx, noms};
    for (const QString &n : noms)
        cnx.Executer(u"CREATE DATABASE "_s + TMariaDBConnexion::Identifiant(n));
    cnx.ChangerBase(noms.at(0));
    TStructureBase structure;
    structure.ChargerFichier(BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s));
    for (const QString &instruction : BaseClient::InstructionsCreation(structure))
        cnx.Executer(instruction);
    cnx.Executer(
        u"INSERT INTO donnees_superviseur_dsn (DSD_PERIODE, DSD_MEMO_COMMENTAIRE) VALUES ('202401', 'Note')"_s);
    cnx.ChangerBase(noms.at(1));
    // The DSN base as the data-access component makes it.
    TStructureBase dsn;
    dsn.ChargerFichier(BasesSuperviseur::Structure(u"DSN.STRUCT"_s));
    for (const QString &instruction : BaseClient::InstructionsCreation(dsn))
        cnx.Executer(instruction);
    cnx.Executer(u"INSERT INTO DECLARATIONCAISSE (ID, LIBELLE) VALUES (1, 'URSSAF'), (2, 'Retraite'), "
                 "(3, 'Vide')"_s);
    cnx.Executer(
        u"INSERT INTO VERSEMENTOPS (DECLARATIONCAISSEID, DATEDEB, DATEFIN, DATEPAIMENT, MONTANTSAISI, "
        "MONTANTCALC) VALUES (1, '20240101', '20240131', '', '', 1234.5), (2, '', '', '20240115', "
        "'80.00', 75), (3, '20240101', '20240131', '', '', 0), (1, '20230101', '20230131', '', '', "
        "999)"_s);
    BasesSuperviseur::Executer(bases.Sup,
                               u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) "
                               "VALUES (%1, '202401', 1)"_s.arg(adrid));

    for (int fois = 0; fois < 2; ++fois)
        TGestionDSD::AjouterSyntheseVersementsOPS(u"D1"_s, 1);
    EXPECT_EQ(TGestionDSD::GetEnt(u"D1"_s, 1)->Commentaire(),
              u"Note\r\nSynthèse des versements OPS :\r\nURSSAF : 1234,50 €\r\nRetraite : 80,00 €"_s);
}
