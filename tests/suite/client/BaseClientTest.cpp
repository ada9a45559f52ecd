#include "suite/client/BaseClient.h"
#include "base/PrivateTemp.h"
#include "base/QELZip.h"
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/EchecsConnexion.h"
#include "suite/client/MotDePasseHache.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/SessionsClient.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/suite/client/FauxServeurEssai.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QDir>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <csignal>
#include <latch>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

TEST_F(BaseClientTest, CreeLaBaseUneFoisEtLaComplete)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.CreerBase();
    admin.CreerBase(); // a second run changes nothing and does not fail
    TStructureBase structure;
    structure.Lire(BaseClient::LignesStructure());
    QStringList attendues = structure.Tables();
    QStringList tables = admin.Connexion().Tables(FBase.Nom());
    for (QString &t : tables)
        t = t.toUpper();
    std::sort(attendues.begin(), attendues.end());
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(tables, attendues);
    EXPECT_EQ(BaseClient::VersionInstallee(admin.Connexion(), FBase.Nom()), BaseClient::VersionStructure());
    // Unknown columns, missing parents and direct hashes are refused.
    EXPECT_THROW(admin.AjouterCabinet(u"X"_s, u"X"_s, {{u"SOC_INCONNUE"_s, u"1"_s}}), Exception);
    EXPECT_THROW(admin.AjouterDossier(u"D9"_s, u"N"_s, u"ABSENT"_s), Exception);
    EXPECT_THROW(admin.AjouterCollaborateur(u"Z"_s, u"N"_s, u"P"_s, 0, {{u"COL_HACHAGE"_s, u"x"_s}}),
                 Exception);
    EXPECT_THROW(admin.DefinirMotDePasse(u"ABSENT"_s, u"x"_s), Exception);
    EXPECT_THROW(TAdministrationClient(FCompte, FServeur, u"a`b"_s), Exception);
}

TEST_F(BaseClientTest, ConnexionSelonMotDePasseEtBlocage)
{
    Peupler();
    TConnexionClient cnx(CheminCompte());
    EXPECT_THROW(cnx.CabinetsAutorises(), Exception); // not signed in: no silent empty list
    const struct
    {
        QString Code;
        QString MotDePasse;
        QString Message;
    } refus[] = {
        {u"A"_s, u"mauvais"_s, u"Collaborateur ou mot de passe incorrect."_s},
        {u"INCONNU"_s, u"motdepasse A"_s, u"Collaborateur ou mot de passe incorrect."_s},
        {u"A' OR '1'='1"_s, u"x' OR '1'='1"_s, u"Collaborateur ou mot de passe incorrect."_s},
        {u"A"_s, QString(), u"Collaborateur ou mot de passe incorrect."_s},
        // Blocked: the same answer whatever the password, so that it never confirms one.
        {u"B"_s, u"mauvais"_s,
         u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour le "
         "débloquer."_s},
        {u"B"_s, u"motdepasse B"_s,
         u"Accès refusé : le collaborateur B est bloqué. Adressez-vous à votre administrateur pour le "
         "débloquer."_s},
    };
    for (const auto &r : refus) {
        EXPECT_FALSE(cnx.Connect(r.Code, r.MotDePasse, FServeur, FBase.Nom())) << r.Code.toStdString();
        EXPECT_EQ(cnx.ErrMsg(), r.Message);
        EXPECT_FALSE(cnx.Connecte());
        EXPECT_TRUE(cnx.Jeton().isEmpty());
    }
    // A missing or public account file refuses the sign-in without showing its contents.
    TConnexionClient sansCompte(FDossier.filePath(u"absent.conf"_s));
    EXPECT_FALSE(sansCompte.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(sansCompte.ErrMsg(), u"Connexion à la base du composant impossible."_s);
    EXPECT_FALSE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, u"x;y"_s));

    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();
    const TEnregistrementClient collab = cnx.Collaborateur();
    EXPECT_EQ(collab.value(u"COL_NOM"_s).toString(), u"Martin"_s);
    EXPECT_EQ(collab.value(u"SOC_NOM"_s).toString(), u"Cabinet C1"_s);
    EXPECT_EQ(collab.value(u"COL_I_NIVEAU"_s).toInt(), 3);
    EXPECT_FALSE(collab.contains(u"COL_HACHAGE"_s));
    EXPECT_EQ(cnx.Jeton().size(), 64);

    // The token stands for the password at another service of the same server and base, until the
    // session that issued it ends.
    TConnexionClient service(CheminCompte());
    EXPECT_TRUE(service.Connect(u"A"_s, cnx.Jeton(), FServeur, FBase.Nom()));
    EXPECT_EQ(service.Jeton(), cnx.Jeton());
    EXPECT_FALSE(TConnexionClient(CheminCompte()).Connect(u"B"_s, cnx.Jeton(), FServeur, FBase.Nom()));
    const QString jeton = cnx.Jeton();
    service.Deconnect(); // a service that borrowed the token does not end it
    EXPECT_TRUE(service.Connect(u"A"_s, jeton, FServeur, FBase.Nom()));
    cnx.Deconnect();
    EXPECT_FALSE(service.Connect(u"A"_s, jeton, FServeur, FBase.Nom()));
}

TEST_F(BaseClientTest, DroitsCabinetsDossiersEtParametres)
{
    Peupler();
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();

    EXPECT_EQ(Codes(cnx.CabinetsAutorises(), u"SOC_CODE"_s), (QStringList{u"C1"_s, u"C2"_s}));
    EXPECT_EQ(Codes(cnx.DossiersAutorises(), u"DOS_CODE"_s), (QStringList{u"D1"_s, u"D3"_s}));
    EXPECT_EQ(cnx.CodesDossiersAutorises(), (QStringList{u"D1"_s, u"D3"_s}));
    EXPECT_EQ(Codes(cnx.DossiersAutorisesCabinet(u"C1"_s), u"DOS_CODE"_s), QStringList{u"D1"_s});
    EXPECT_TRUE(cnx.DossiersAutorisesCabinet(u"C3"_s).isEmpty());
    EXPECT_FALSE(cnx.DossierAutorise(u"D2"_s));
    // Existence answers within the rights only: a dossier or cabinet without right is as unknown.
    for (const auto &[code, existe] : {std::pair{u"D1"_s, true},
                                       {u"D2"_s, false},
                                       {u"D4"_s, false},
                                       {u"D9"_s, false},
                                       {u"D1' OR '1'='1"_s, false}})
        EXPECT_EQ(cnx.DossierExiste(code), existe) << code.toStdString();
    for (const auto &[code, existe] :
         {std::pair{u"C1"_s, true}, {u"C2"_s, true}, {u"C3"_s, false}, {u"C9"_s, false}})
        EXPECT_EQ(cnx.CabinetExiste(code), existe) << code.toStdString();

    // A dossier named by the caller is given only under the collaborator's rights.
    EXPECT_FALSE(cnx.Dossier(u"D2"_s).has_value());
    EXPECT_EQ(cnx.ErrMsg(), u"Dossier D2 inconnu ou non autorisé."_s);
    EXPECT_FALSE(cnx.DossierParSiret(u"00000000000000"_s).has_value());
    EXPECT_THROW(cnx.Banques(u"D2"_s), Exception);
    const std::optional<TEnregistrementClient> dossier = cnx.DossierParSiret(u"12345678900011"_s);
    ASSERT_TRUE(dossier.has_value());
    EXPECT_EQ(dossier->value(u"DOS_CODE"_s).toString(), u"D1"_s);
    EXPECT_EQ(dossier->value(u"DOS_VILLE"_s).toString(), u"Lyon"_s);
    EXPECT_EQ(dossier->value(u"DOS_B_MORALE"_s).toInt(), 1);
    // The dossier's cabinet: the cabinet's row alone, and the refusal of a dossier without a right.
    const std::optional<TEnregistrementClient> cabinet = cnx.CabinetDuDossier(u"D1"_s);
    ASSERT_TRUE(cabinet.has_value());
    EXPECT_EQ(cabinet->value(u"SOC_NOM"_s).toString(), u"Cabinet C1"_s);
    EXPECT_FALSE(cabinet->contains(u"DOS_CODE"_s));
    EXPECT_FALSE(cnx.CabinetDuDossier(u"D2"_s).has_value());
    EXPECT_EQ(cnx.ErrMsg(), u"Dossier D2 inconnu ou non autorisé."_s);
    const QList<TEnregistrementClient> banques = cnx.Banques(u"D1"_s);
    EXPECT_EQ(Codes(banques, u"BQ_LIBELLE"_s), (QStringList{u"Principale"_s, u"Seconde"_s}));
    EXPECT_EQ(banques.first().value(u"BQ_B_DEFAUT"_s).toInt(), 1);

    // The session's database account is the collaborator's own, never the system account; an access
    // text is asked only when the account file names one. The payroll parameters of opened cabinets.
    const std::optional<TCompteSysteme> compte = cnx.CompteSysteme(u"@quelconque"_s);
    ASSERT_TRUE(compte.has_value()) << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(compte->Login, ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
    EXPECT_NE(compte->Password, FCompte.Password);
    CompteSysteme::Ecrire(CheminCompte(), {FCompte.Login, FCompte.Password, u"@acces"_s});
    EXPECT_FALSE(cnx.CompteSysteme(u"@mauvais"_s).has_value());
    EXPECT_EQ(cnx.CompteSysteme(u"@acces"_s)->Password, compte->Password);
    const auto parametres = cnx.ParametresPaie(u"C1"_s);
    ASSERT_TRUE(parametres.has_value());
    EXPECT_EQ(parametres->value(u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s).toString(), u"dossiers:3307"_s);
    EXPECT_EQ(parametres->value(u"PPC_VERSION_SERVICE"_s).toString(), u"5.2"_s);
    EXPECT_FALSE(cnx.ParametresPaie(u"C2"_s).has_value()); // authorised, none set
    EXPECT_FALSE(cnx.ParametresPaie(u"C3"_s).has_value()); // not authorised

    // Parameters, versions, remembered texts and terms round-trip; absent ones read empty.
    EXPECT_TRUE(cnx.ValeurParametre(4, u"ENTREE"_s).isEmpty());
    // Every cabinet shares them: they are written with the administration right only.
    EXPECT_THROW(cnx.SetParametre(4, u"ENTREE"_s, u"v"_s), Exception);
    EXPECT_THROW(cnx.SetVersionProduit(5, u"3.1"_s), Exception);
    EXPECT_THROW(cnx.SetParamMemo(u"S"_s, u"K"_s, u"mémo"_s), Exception);
    EXPECT_TRUE(cnx.ValeurParametre(4, u"ENTREE"_s).isEmpty());
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    cnx.SetParametre(4, u"ENTREE"_s, u"valeur 'citée'"_s);
    EXPECT_EQ(cnx.ValeurParametre(4, u"ENTREE"_s), u"valeur 'citée'"_s);
    cnx.SetVersionProduit(5, u"3.1"_s);
    EXPECT_EQ(cnx.VersionProduit(5), u"3.1"_s);
    cnx.SetParamMemo(u"S"_s, u"K"_s, u"mémo"_s);
    EXPECT_EQ(cnx.ParamMemo(u"S"_s, u"K"_s), u"mémo"_s);
    EXPECT_EQ(cnx.Terminologie(u"DOSSIER"_s, true), u"DOSSIER"_s);

    // Rights withdrawn take effect at once.
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).RetirerDroitDossier(u"A"_s, u"D3"_s);
    EXPECT_EQ(cnx.CodesDossiersAutorises(), QStringList{u"D1"_s});
}

// Every row of a list holds each column under its name with its own values, the rows after the first as
// the first: each dossier of the list is the dossier as read alone (NULL columns included).
TEST_F(BaseClientTest, ChaqueLigneDUneListeEstLaLigneLueSeule)
{
    Peupler();
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();
    const QList<TEnregistrementClient> liste = cnx.DossiersAutorises();
    ASSERT_EQ(Codes(liste, u"DOS_CODE"_s), (QStringList{u"D1"_s, u"D3"_s}));
    for (const TEnregistrementClient &ligne : liste) {
        const QString code = ligne.value(u"DOS_CODE"_s).toString();
        const std::optional<TEnregistrementClient> seule = cnx.Dossier(code);
        ASSERT_TRUE(seule.has_value()) << code.toStdString();
        EXPECT_EQ(ligne, *seule) << code.toStdString();
    }
    EXPECT_NE(liste.at(0).value(u"DOS_NOM"_s), liste.at(1).value(u"DOS_NOM"_s));
}

TEST_F(BaseClientTest, CommandeAdministration)
{
    const auto lancer = [&](const QStringList &Arguments, const QByteArray &Entree = {}) {
        QProcess processus;
        processus.start(
            CheminEssai("ADMIN_CLIENT"),
            QStringList{u"--config"_s, CheminCompte(), u"--serveur"_s, FServeur, u"--base"_s, FBase.Nom()} +
                Arguments);
        processus.write(Entree);
        processus.closeWriteChannel();
        processus.waitForFinished(60000);
        return std::pair{processus.exitCode(), QString::fromLocal8Bit(processus.readAllStandardError())};
    };
    // The system account file: password from standard input, file private.
    QFile::remove(CheminCompte());
    EXPECT_EQ(lancer({u"compte-systeme"_s, FCompte.Login}, FCompte.Password.toUtf8() + "\n").first, 0);
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(CheminCompte()).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    EXPECT_EQ(CompteSysteme::Lire(CheminCompte()).Password, FCompte.Password);

    EXPECT_EQ(lancer({u"creer-base"_s}).first, 0);
    EXPECT_EQ(lancer({u"cabinet"_s, u"CAB"_s, u"Cabinet Dupont"_s}).first, 0);
    EXPECT_EQ(lancer({u"dossier"_s, u"DOS1"_s, u"SARL Exemple"_s, u"CAB"_s, u"--valeur"_s,
                      u"DOS_SIRET=12345678900011"_s})
                  .first,
              0);
    EXPECT_EQ(lancer({u"collaborateur"_s, u"JD"_s, u"Dupont"_s, u"Jean"_s, u"--niveau"_s, u"2"_s}).first, 0);
    EXPECT_EQ(lancer({u"mot-de-passe"_s, u"JD"_s}, "Mot de passe sûr\n").first, 0);
    EXPECT_EQ(lancer({u"droit-cabinet"_s, u"JD"_s, u"CAB"_s}).first, 0);
    EXPECT_EQ(lancer({u"droit-dossier"_s, u"JD"_s, u"DOS1"_s}).first, 0);

    // Errors: a clear message and a failing exit code.
    const auto [codeParent, messageParent] = lancer({u"dossier"_s, u"DOS2"_s, u"N"_s, u"ABSENT"_s});
    EXPECT_EQ(codeParent, 1);
    EXPECT_TRUE(messageParent.contains(u"Cabinet ABSENT inconnu"_s)) << messageParent.toStdString();
    EXPECT_EQ(lancer({u"inconnue"_s}).first, 2);
    EXPECT_EQ(lancer({u"mot-de-passe"_s, u"JD"_s}, "\n").first, 1); // an empty password is refused

    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"JD"_s, u"Mot de passe sûr"_s, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(cnx.CodesDossiersAutorises(), QStringList{u"DOS1"_s});
    EXPECT_EQ(lancer({u"bloquer"_s, u"JD"_s}).first, 0);
    EXPECT_FALSE(
        TConnexionClient(CheminCompte()).Connect(u"JD"_s, u"Mot de passe sûr"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(lancer({u"debloquer"_s, u"JD"_s}).first, 0);
    EXPECT_TRUE(
        TConnexionClient(CheminCompte()).Connect(u"JD"_s, u"Mot de passe sûr"_s, FServeur, FBase.Nom()));
}

namespace {

// One sign-in attempt: the answer, the delay the component owed the code, and what the server recorded
// for the code afterwards (count and time of the last failure, by the server's clock).
struct TEssai
{
    bool Accepte = false;
    QString Message;
    qint64 Delai = 0;
    int Echecs = 0;
    qint64 DernierMs = 0;
};

const QString Incorrect = u"Collaborateur ou mot de passe incorrect."_s;

QString Bloque(const QString &Code)
{
    return u"Accès refusé : le collaborateur %1 est bloqué. Adressez-vous à votre administrateur pour le "
           "débloquer."_s.arg(Code);
}

QString Seuil(const QString &Code)
{
    return u"Trop d'échecs de connexion : le collaborateur %1 est bloqué. Adressez-vous à votre "
           "administrateur pour le débloquer."_s.arg(Code);
}

} // namespace

// The installation's password is tried without any sign-in (the service's and the database tools'
// maintenance sign-ins): its attempts are counted and slowed down as a collaborator's, under a key of
// their own, never blocked, and the right password forgets the count.
TEST_F(BaseClientTest, EssaisDuCompteDeLInstallationRalentis)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"150"_s);
    admin.DefinirAdresse(u"CONNEXION_DELAI_MAX_MS"_s, u"300"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"2"_s);
    const auto compte = [&] {
        const QStringList ligne =
            LignesSql(admin.Connexion(), u"SELECT EC_I_ECHECS, EC_I_DERNIER_MS FROM ECHEC_CONNEXION "
                                         "WHERE EC_COL_CODE = '%1'"_s.arg(CleEchecsInstallation()));
        return std::pair{ligne.value(0, u"0|0"_s).section(u'|', 0, 0).toInt(),
                         ligne.value(0, u"0|0"_s).section(u'|', 1, 1).toLongLong()};
    };
    const qint64 delais[] = {0, 150, 300, 300};
    qint64 precedent = 0;
    for (int i = 0; i < 4; ++i) {
        // The service's sign-in and the database tools' alike.
        bool accepte = false;
        if (i % 2 == 0) {
            TConnexionClient cnx(CheminCompte());
            accepte = cnx.ConnectSysteme(FCompte.Login, u"faux %1"_s.arg(i), FServeur, FBase.Nom());
        } else {
            TOutilsSql outils;
            accepte = outils.ConnectMaintenance(FCompte.Login, u"faux %1"_s.arg(i), FServeur);
        }
        EXPECT_FALSE(accepte) << i;
        const auto [echecs, dernierMs] = compte();
        EXPECT_EQ(echecs, i + 1);
        // Stamped by the server no sooner than the delay after the attempt before (a millisecond of
        // rounding aside): a busy machine only makes the gap longer.
        if (i > 0) {
            EXPECT_GE(dernierMs - precedent, delais[i] - 1) << i;
        }
        precedent = dernierMs;
    }
    // Beyond the collaborators' threshold it is still not blocked, and the right password forgets the count.
    TConnexionClient cnx(CheminCompte());
    EXPECT_TRUE(cnx.ConnectSysteme(FCompte.Login, FCompte.Password, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(compte().first, 0);
}

// The installation's password is throttled per system user of the caller: the guesses of one user
// owe him growing delays, while the installation's own sign-in (another user, or the component's own
// process) owes none and its success forgets only its own count. What is checked is the delay each
// sign-in was found to owe and the counts the server keeps, never a time seen to pass.
TEST_F(BaseClientTest, EssaisDuCompteDeLInstallationRalentisParUtilisateur)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"50"_s);
    admin.DefinirAdresse(u"CONNEXION_DELAI_MAX_MS"_s, u"100"_s);
    const auto echecs = [&] {
        return LignesSql(admin.Connexion(), u"SELECT EC_COL_CODE, EC_I_ECHECS FROM ECHEC_CONNEXION "
                                            "WHERE EC_COL_CODE LIKE '*%' ORDER BY EC_COL_CODE"_s);
    };
    const auto essayer = [&](qint64 Uid, const QString &MotDePasse) {
        SessionsClient::DefinirPair(Uid);
        const auto retablir = qScopeGuard([] { SessionsClient::DefinirPair(-1); });
        TConnexionClient cnx(CheminCompte());
        const bool accepte = cnx.ConnectSysteme(FCompte.Login, MotDePasse, FServeur, FBase.Nom());
        return std::pair{accepte, cnx.DelaiMs()};
    };
    for (const qint64 delai : {0, 50, 100})
        EXPECT_EQ(essayer(1001, u"faux"_s), std::pair(false, delai));
    EXPECT_EQ(echecs(), QStringList{u"*inst:1001*|3"_s});
    // Another user, and the component's own process.
    for (const qint64 autre : {1002, -1}) {
        SCOPED_TRACE(autre);
        EXPECT_EQ(essayer(autre, u"faux"_s), std::pair(false, qint64(0)));
        EXPECT_EQ(essayer(autre, FCompte.Password), std::pair(true, qint64(50)));
        EXPECT_EQ(essayer(autre, FCompte.Password), std::pair(true, qint64(0)));
    }
    EXPECT_EQ(echecs(), QStringList{u"*inst:1001*|3"_s});
    EXPECT_EQ(essayer(1001, FCompte.Password), std::pair(true, qint64(100)));
    EXPECT_TRUE(echecs().isEmpty());
}

// Failed sign-ins are counted in the component's base, whatever the session: each further attempt on
// the code waits a delay that doubles up to its ceiling, a number of failures in a row blocks the
// collaborator until an administrator unblocks him, and a success starts the count again. What is
// checked is what the component computed and what the server recorded, never the time a test saw
// pass: a busy machine only makes the gaps longer.
TEST_F(BaseClientTest, EchecsDeConnexionRalentisPuisBloquants)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    // Invalid settings fall back to the defaults.
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"-5"_s);
    admin.DefinirAdresse(u"CONNEXION_DELAI_MAX_MS"_s, u"beaucoup"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"0"_s);
    const EchecsConnexion::TRegles defaut = EchecsConnexion::Regles(admin.Connexion());
    EXPECT_EQ(defaut.DelaiMs, 1000);
    EXPECT_EQ(defaut.DelaiMaxMs, 30000);
    EXPECT_EQ(defaut.EchecsMax, 10);
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"150"_s);
    admin.DefinirAdresse(u"CONNEXION_DELAI_MAX_MS"_s, u"300"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"4"_s);

    const auto essayer = [&](const QString &Code, const QString &MotDePasse) {
        TConnexionClient cnx(CheminCompte()); // a session of its own each time
        TEssai essai;
        essai.Accepte = cnx.Connect(Code, MotDePasse, FServeur, FBase.Nom());
        essai.Message = cnx.ErrMsg();
        essai.Delai = cnx.DelaiMs();
        const QStringList ligne =
            LignesSql(admin.Connexion(), u"SELECT EC_I_ECHECS, EC_I_DERNIER_MS FROM ECHEC_CONNEXION "
                                         "WHERE EC_COL_CODE = '%1'"_s.arg(Code));
        essai.Echecs = ligne.value(0, u"0|0"_s).section(u'|', 0, 0).toInt();
        essai.DernierMs = ligne.value(0, u"0|0"_s).section(u'|', 1, 1).toLongLong();
        return essai;
    };

    // A known and an unknown code go through the same steps: delays of 0, 150, 300 and 300 ms owed
    // before the first to fourth failures, each waited from the failure before it, then the block at
    // the fourth.
    for (const QString &code : {u"A"_s, u"INCONNU"_s}) {
        SCOPED_TRACE(code.toStdString());
        const struct
        {
            qint64 Delai;
            QString Message;
        } etapes[] = {{0, Incorrect}, {150, Incorrect}, {300, Incorrect}, {300, Seuil(code)}};
        qint64 precedent = 0;
        for (int i = 0; i < 4; ++i) {
            const TEssai essai = essayer(code, u"faux"_s);
            EXPECT_FALSE(essai.Accepte);
            EXPECT_EQ(essai.Message, etapes[i].Message) << i;
            EXPECT_EQ(essai.Delai, etapes[i].Delai) << i;
            EXPECT_EQ(essai.Echecs, i + 1);
            // The server stamped this failure no sooner than the delay after the previous one (a
            // millisecond of rounding aside).
            if (i > 0) {
                EXPECT_GE(essai.DernierMs - precedent, etapes[i].Delai - 1) << i;
            }
            precedent = essai.DernierMs;
        }
        // Blocked: the right password and a wrong one get the same answer, without waiting, and
        // neither is counted.
        for (const QString &motDePasse : {u"motdepasse A"_s, u"faux"_s}) {
            const TEssai apres = essayer(code, motDePasse);
            EXPECT_FALSE(apres.Accepte);
            EXPECT_EQ(apres.Message, Bloque(code));
            EXPECT_EQ(apres.Delai, 0);
            EXPECT_EQ(apres.Echecs, 4);
        }
    }
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT COL_B_BLOQUE FROM COLLABORATEUR WHERE COL_CODE = 'A'"_s),
              QStringList{u"1"_s});

    // Unblocked by the administrator: the count is gone and the right password signs in.
    admin.Bloquer(u"A"_s, false);
    EXPECT_TRUE(
        LignesSql(admin.Connexion(), u"SELECT 1 FROM ECHEC_CONNEXION WHERE EC_COL_CODE = 'A'"_s).isEmpty());
    EXPECT_TRUE(essayer(u"A"_s, u"motdepasse A"_s).Accepte);

    // A success resets the count: three failures after it do not block.
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(essayer(u"a"_s, QString()).Message, Incorrect);
    const TEssai succes = essayer(u"A"_s, u"motdepasse A"_s);
    EXPECT_TRUE(succes.Accepte);
    EXPECT_EQ(succes.Echecs, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(essayer(u"A"_s, u"faux"_s).Message, Incorrect);
    EXPECT_EQ(essayer(u"A"_s, u"faux"_s).Echecs, 4);
}

// A blocked code, by hand or by its failures, is refused before its password is checked: the right
// and a wrong password get the same answer, and the answer names the code as it was typed, whether it
// names a collaborator or not.
TEST_F(BaseClientTest, UnCodeBloqueRepondLaMemeChoseQuelQueSoitLeMotDePasse)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"2"_s);
    admin.AjouterCollaborateur(u"Cb"_s, u"Bloqué"_s, u"À la main"_s, 1);
    admin.DefinirMotDePasse(u"Cb"_s, u"bon mot"_s);
    admin.Bloquer(u"Cb"_s, true);
    admin.AjouterCollaborateur(u"Ce"_s, u"Bloqué"_s, u"Par ses échecs"_s, 1);
    admin.DefinirMotDePasse(u"Ce"_s, u"bon mot"_s);
    for (const QString &code : {u"Ce"_s, u"zz9"_s})
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(TConnexionClient(CheminCompte()).Connect(code, u"faux"_s, FServeur, FBase.Nom()));

    const struct
    {
        QString Tape; // as typed; the base keeps "Cb" and "Ce"
    } cas[] = {{u"Cb"_s}, {u"cB"_s}, {u"CE"_s}, {u"ce"_s}, {u"zz9"_s}, {u"ZZ9"_s}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Tape.toStdString());
        QStringList reponses;
        for (const QString &motDePasse : {u"bon mot"_s, u"faux"_s, QString()}) {
            TConnexionClient cnx(CheminCompte());
            const qint64 avant = MotDePasseHache::NombreVerifications();
            EXPECT_FALSE(cnx.Connect(c.Tape, motDePasse, FServeur, FBase.Nom()));
            EXPECT_EQ(MotDePasseHache::NombreVerifications(), avant); // never looked at
            reponses << cnx.ErrMsg();
        }
        EXPECT_EQ(reponses, QStringList(3, Bloque(c.Tape)));
    }
}

// Right passwords that arrive together are never taken for failures: twenty sign-ins at once, more than
// the threshold and after failures just below it, all get in, each password checked once, and the
// collaborator is neither blocked nor left with a count.
TEST_F(BaseClientTest, ConnexionsJustesSimultaneesToutesAcceptees)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"4"_s);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TConnexionClient(CheminCompte()).Connect(u"A"_s, u"faux"_s, FServeur, FBase.Nom()));
    constexpr int Nombre = 20;
    const qint64 avant = MotDePasseHache::NombreVerifications();
    std::latch depart(Nombre);
    std::vector<QString> refus(Nombre);
    std::vector<std::unique_ptr<QThread>> fils;
    for (int i = 0; i < Nombre; ++i)
        fils.emplace_back(QThread::create([&, i] {
            TConnexionClient cnx(CheminCompte());
            depart.arrive_and_wait();
            if (!cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
                refus[size_t(i)] = cnx.ErrMsgComplet();
        }));
    for (auto &f : fils)
        f->start();
    for (auto &f : fils)
        f->wait();
    EXPECT_EQ(refus, std::vector<QString>(Nombre));
    EXPECT_EQ(MotDePasseHache::NombreVerifications() - avant, Nombre);
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT COL_B_BLOQUE FROM COLLABORATEUR WHERE COL_CODE = 'A' "
                                           "UNION ALL SELECT EC_I_ECHECS FROM ECHEC_CONNEXION "
                                           "WHERE EC_I_ECHECS <> 0"_s),
              QStringList{u"0"_s});
}

// An unknown code goes through the same steps as a known one: one password checked against a hash,
// one failure counted, the same answer naming the code as typed.
TEST_F(BaseClientTest, CodeInconnuVerifieCommeUnCodeConnu)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    for (const QString &code : {u"A"_s, u"a"_s, u"INCONNU"_s, u"inconnu2"_s}) {
        SCOPED_TRACE(code.toStdString());
        TConnexionClient cnx(CheminCompte());
        const qint64 avant = MotDePasseHache::NombreVerifications();
        EXPECT_FALSE(cnx.Connect(code, u"mauvais"_s, FServeur, FBase.Nom()));
        EXPECT_EQ(MotDePasseHache::NombreVerifications(), avant + 1);
        EXPECT_EQ(cnx.ErrMsg(), Incorrect);
    }
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT EC_COL_CODE, EC_I_ECHECS FROM ECHEC_CONNEXION "
                                           "ORDER BY EC_COL_CODE"_s),
              (QStringList{u"A|2"_s, u"INCONNU|1"_s, u"inconnu2|1"_s}));
}

// Attempts that arrive together take their places in the count in one step each: thirty wrong
// passwords at once get at most the threshold's number of passwords checked, the collaborator is
// blocked, and the right password then changes nothing.
TEST_F(BaseClientTest, TentativesSimultaneesBorneesParLeSeuil)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"0"_s);
    admin.DefinirAdresse(u"CONNEXION_ECHECS_MAX"_s, u"4"_s);
    const qint64 avant = MotDePasseHache::NombreVerifications();
    std::vector<std::unique_ptr<QThread>> fils;
    std::atomic<int> acceptes{0};
    for (int i = 0; i < 30; ++i)
        fils.emplace_back(QThread::create([&] {
            TConnexionClient cnx(CheminCompte());
            if (cnx.Connect(u"A"_s, u"faux"_s, FServeur, FBase.Nom()))
                ++acceptes;
        }));
    for (auto &f : fils)
        f->start();
    for (auto &f : fils)
        f->wait();
    EXPECT_EQ(acceptes.load(), 0);
    EXPECT_EQ(MotDePasseHache::NombreVerifications() - avant, 4);
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT COL_B_BLOQUE FROM COLLABORATEUR WHERE COL_CODE = 'A'"_s),
              QStringList{u"1"_s});
    TConnexionClient cnx(CheminCompte());
    EXPECT_FALSE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    EXPECT_EQ(cnx.ErrMsg(), Bloque(u"A"_s));
}

// A dossier's base backed up and restored with the system account: the dump is the user's only, a
// dump that fails half-way restores nothing, a sound one brings the rows back, into a new base too.
TEST_F(BaseClientTest, SauvegardeEtRestaurationDeBase)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s);
    TMariaDBConnexion &sql = admin.Connexion();
    const QString base = u"paie_"_s + FBase.Nom();
    const QString copie = base + u"c"_s;
    const auto effacer = qScopeGuard([&] {
        for (const QString &b : {base, copie})
            sql.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(b)));
    });
    CreerBaseDossier(sql, base, CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s);
    sql.Executer(
        u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('S1', 'Hélène'), ('S2', 'O''Neil'), "
        "('S3', NULL)"_s.arg(base));
    TOutilsSql outils;
    EXPECT_FALSE(outils.Sauvegarde(base, FDossier.path(), u"s.sql"_s)); // not signed in
    EXPECT_FALSE(outils.ConnectMaintenance(FCompte.Login, u"mauvais"_s, FServeur));
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
        << outils.ErrMsgComplet().toStdString();
    EXPECT_TRUE(outils.isBaseExiste(base));
    EXPECT_FALSE(outils.isBaseExiste(u"qeltest_absente"_s));
    for (const auto &[b, fichier] : {std::pair{u"a`b"_s, u"s.sql"_s},
                                     {base, u"../s.sql"_s},
                                     {base, QString()},
                                     {u"qeltest_absente"_s, u"s.sql"_s}})
        EXPECT_FALSE(outils.Sauvegarde(b, FDossier.path(), fichier)) << fichier.toStdString();
    EXPECT_FALSE(outils.Restaure(FDossier.filePath(u"absent.sql"_s), base));
    EXPECT_FALSE(outils.isBaseExiste(u"x;DROP"_s));

    // The dump is the user's only, even over a file that was not and under a permissive umask.
    const QString sauvegarde = FDossier.filePath(u"sauvegarde.sql"_s);
    QFile ancienne(sauvegarde);
    ASSERT_TRUE(ancienne.open(QIODevice::WriteOnly));
    ancienne.close();
    ::chmod(QFile::encodeName(sauvegarde).constData(), 0644);
    const mode_t umaskAvant = ::umask(022);
    const bool sauvee = outils.Sauvegarde(base, FDossier.path(), u"sauvegarde.sql"_s);
    ::umask(umaskAvant);
    ASSERT_TRUE(sauvee) << outils.ErrMsgComplet().toStdString();
    struct stat etat = {};
    ASSERT_EQ(::stat(QFile::encodeName(sauvegarde).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    EXPECT_GT(etat.st_size, 1000);

    const auto salaries = [&](const QString &B) {
        return LignesSql(
            sql, u"SELECT SAL_ID, SAL_MATRICULE, COALESCE(SAL_NOM, '-') FROM %1.SALARIE ORDER BY 1"_s.arg(B));
    };
    const QStringList avant = salaries(base);
    ASSERT_EQ(avant, (QStringList{u"1|S1|Hélène"_s, u"2|S2|O'Neil"_s, u"3|S3|-"_s}));
    sql.Executer(u"DELETE FROM %1.SALARIE WHERE SAL_ID = 3"_s.arg(base));

    // A file that fails half-way restores nothing: the base keeps its state.
    QFile defectueux(FDossier.filePath(u"defectueux.sql"_s));
    ASSERT_TRUE(defectueux.open(QIODevice::WriteOnly));
    QFile complet(sauvegarde);
    ASSERT_TRUE(complet.open(QIODevice::ReadOnly));
    const QByteArray texte = complet.readAll();
    defectueux.write(texte.left(texte.indexOf("INSERT INTO `salarie`")) + "CREATE TABLE ;\n");
    defectueux.close();
    EXPECT_FALSE(outils.Restaure(defectueux.fileName(), base));
    EXPECT_TRUE(outils.ErrMsg().contains(u"conservées"_s)) << outils.ErrMsg().toStdString();
    EXPECT_TRUE(outils.ErrMsgComplet().contains(u"(ligne "_s)) << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(salaries(base).size(), 2);
    // Nor does a dump restore when it holds its closing line alone, or when it was cut short before a
    // table and closed again: the base would lose its rows.
    const qsizetype table = texte.indexOf("\n--\n-- Table structure for table `salarie`");
    ASSERT_GT(table, 0);
    for (const QByteArray &refermee :
         {"-- Sauvegarde terminée\n"_ba, texte.left(table + 1) + "-- Sauvegarde terminée\n"}) {
        ASSERT_TRUE(defectueux.open(QIODevice::WriteOnly | QIODevice::Truncate));
        defectueux.write(refermee);
        defectueux.close();
        EXPECT_FALSE(outils.Restaure(defectueux.fileName(), base));
        EXPECT_TRUE(outils.ErrMsgComplet().contains(u"table"_s)) << outils.ErrMsgComplet().toStdString();
        EXPECT_EQ(salaries(base).size(), 2);
    }

    ASSERT_TRUE(outils.Restaure(sauvegarde, base)) << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(salaries(base), avant);
    // No working base is left behind.
    EXPECT_TRUE(
        LignesSql(
            sql, u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1\\_%'"_s.arg(
                     base))
            .isEmpty());

    // A dump as the backups of earlier versions wrote it (mariadb-dump, then gzip) restores the same way.
    const QString options = FDossier.filePath(u"options.cnf"_s);
    CompteSysteme::EcrireFichierPrive(
        options, u"[client]\nuser=\"%1\"\npassword=\"%2\"\n"_s.arg(FCompte.Login, FCompte.Password).toUtf8(),
        u"options"_s);
    QProcess mariadbDump;
    mariadbDump.setStandardOutputFile(FDossier.filePath(u"ancienne.sql"_s));
    mariadbDump.start(u"mariadb-dump"_s,
                      {u"--defaults-extra-file="_s + options, u"--host="_s + FServeur.section(u':', 0, 0),
                       u"--port="_s + FServeur.section(u':', 1), u"--protocol=TCP"_s,
                       u"--single-transaction"_s, u"--routines"_s, u"--triggers"_s, u"--"_s, base});
    ASSERT_TRUE(mariadbDump.waitForFinished(60000) && mariadbDump.exitCode() == 0)
        << mariadbDump.readAllStandardError().toStdString();
    QELZip::CompresserFichierGZIP(FDossier.filePath(u"ancienne.sql"_s),
                                  FDossier.filePath(u"ancienne.sql.gz"_s));
    sql.Executer(u"DELETE FROM %1.SALARIE"_s.arg(base));
    ASSERT_TRUE(outils.Restaure(FDossier.filePath(u"ancienne.sql.gz"_s), base))
        << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(salaries(base), avant);

    // A restore into a new base creates it; deleting it removes it.
    ASSERT_TRUE(outils.Restaure(sauvegarde, copie)) << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(salaries(copie), avant);
    EXPECT_TRUE(outils.supprime(copie));
    EXPECT_FALSE(outils.isBaseExiste(copie));
}

// The tools reach the server only through their own connection, which answers only the installation's
// authentication methods: an impostor that takes the server's address once they are connected (the
// server gone for a restart, its port free for anyone) meets no connection during a backup and a
// restore, and a connection made then never gives it the password.
TEST_F(BaseClientTest, SauvegardeEtRestaurationSansAutreConnexionQueLaLeur)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    const QString commun = CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s;
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, commun);
    const QString base = u"paie_"_s + FBase.Nom();
    const auto effacer = qScopeGuard([&] {
        admin.Connexion().Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
    });
    CreerBaseDossier(admin.Connexion(), base, commun);
    admin.Connexion().Executer(u"INSERT INTO %1.SALARIE (SAL_MATRICULE) VALUES ('S1')"_s.arg(base));

    // The installation's server is reached through the address the impostor will take.
    TFauxServeurEnClair faux(FCompte.Password.toUtf8(), FServeur.section(u':', 1).toInt());
    TCompteSysteme compte = FCompte;
    compte.Serveur = faux.Adresse();
    // Reached by its address, as a server on another host is.
    compte.Socket.clear();
    compte.UtilisateurServeur.clear();
    CompteSysteme::Ecrire(CheminCompte(), compte);
    const auto retablir = qScopeGuard([&] { CompteSysteme::Ecrire(CheminCompte(), FCompte); });
    TOutilsSql outils;
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, faux.Adresse()))
        << outils.ErrMsgComplet().toStdString();
    // A backup while the server answers, to restore once the impostor is there.
    ASSERT_TRUE(outils.Sauvegarde(base, FDossier.path(), u"avant.sql.gz"_s))
        << outils.ErrMsgComplet().toStdString();
    faux.Imposteur();
    EXPECT_TRUE(outils.Sauvegarde(base, FDossier.path(), u"paie.sql.gz"_s))
        << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(faux.Connexions(), 0);
    EXPECT_FALSE(faux.MotDePasseRecu());
    admin.Connexion().Executer(u"DELETE FROM %1.SALARIE"_s.arg(base));
    EXPECT_TRUE(outils.Restaure(FDossier.filePath(u"avant.sql.gz"_s), base))
        << outils.ErrMsgComplet().toStdString();
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT SAL_MATRICULE FROM %1.SALARIE"_s.arg(base)),
              QStringList{u"S1"_s});
    EXPECT_EQ(faux.Connexions(), 0);
    EXPECT_FALSE(faux.MotDePasseRecu());
    // A connection made now meets the impostor, and answers it no clear text.
    TOutilsSql suivant;
    EXPECT_FALSE(suivant.ConnectMaintenance(FCompte.Login, FCompte.Password, faux.Adresse()));
    const int rencontres = faux.Connexions();
    EXPECT_GE(rencontres, 1);
    EXPECT_FALSE(faux.MotDePasseRecu());
    // The installation's server on this host, authenticated by its socket and its user: the impostor
    // at its address is never dialled again, the tools reach the server itself.
    compte.Socket = FCompte.Socket;
    compte.UtilisateurServeur = FCompte.UtilisateurServeur;
    CompteSysteme::Ecrire(CheminCompte(), compte);
    TOutilsSql authentifie;
    EXPECT_TRUE(authentifie.ConnectMaintenance(FCompte.Login, FCompte.Password, faux.Adresse()))
        << authentifie.ErrMsgComplet().toStdString();
    EXPECT_TRUE(authentifie.isBaseExiste(base));
    EXPECT_EQ(faux.Connexions(), rencontres);
    EXPECT_FALSE(faux.MotDePasseRecu());
}

// A server that follows a table's symbolic links could be made to write any file of its system account
// through a table's data file: no restore goes there, and the refusal says how to turn them off.
TEST_F(BaseClientTest, RestaurationRefuseeSurUnServeurQuiSuitLesLiens)
{
    // A private server of the test's own, with symbolic links on.
    const QString script = CheminEssai("SOURCE_DIR") + u"/scripts/mariadb-test-server"_s;
    QProcess demarrage;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QEL_TEST_MYSQL_LIENS"_s, u"1"_s);
    demarrage.setProcessEnvironment(env);
    demarrage.start(u"bash"_s, {script, u"start"_s});
    ASSERT_TRUE(demarrage.waitForFinished(180000) && demarrage.exitCode() == 0)
        << demarrage.readAllStandardError().toStdString();
    QHash<QString, QString> variables;
    for (const QByteArray &ligne : demarrage.readAllStandardOutput().split('\n')) {
        static const QRegularExpression m(u"^export (QEL_TEST_MYSQL_[A-Z]+)='?([^']*)'?$"_s);
        const QRegularExpressionMatch r = m.match(QString::fromUtf8(ligne));
        if (r.hasMatch())
            variables.insert(r.captured(1), r.captured(2));
    }
    const auto arreter = qScopeGuard([&] {
        QProcess arret;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(u"QEL_TEST_MYSQL_DIR"_s, variables.value(u"QEL_TEST_MYSQL_DIR"_s));
        arret.setProcessEnvironment(e);
        arret.start(u"bash"_s, {script, u"stop"_s});
        arret.waitForFinished(60000);
    });
    const QString serveur = u"127.0.0.1:"_s + variables.value(u"QEL_TEST_MYSQL_PORT"_s);
    const TCompteSysteme compte{variables.value(u"QEL_TEST_MYSQL_USER"_s),
                                variables.value(u"QEL_TEST_MYSQL_PASSWORD"_s),
                                {},
                                serveur,
                                u"qelcli"_s,
                                {},
                                {}};
    TMariaDBParametres p;
    p.Hote = u"127.0.0.1"_s;
    p.Port = variables.value(u"QEL_TEST_MYSQL_PORT"_s).toInt();
    p.Utilisateur = compte.Login;
    p.MotDePasse = compte.Password;
    TMariaDBConnexion cnx;
    cnx.Connecter(p);
    if (LignesSql(cnx, u"SELECT @@have_symlink"_s) != QStringList{u"YES"_s})
        GTEST_SKIP() << "this server build does not follow symbolic links";
    const QString commun = CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s;
    BaseClient::CreerBase(cnx, compte.Base);
    cnx.Executer(u"INSERT INTO qelcli.SERVEUR (SRV_CLE, SRV_ADRESSE) VALUES ('REPERTOIRE_COMMUN', %1)"_s.arg(
        cnx.Litteral(commun)));
    CreerBaseDossier(cnx, u"paie_X"_s, commun);
    CompteSysteme::Ecrire(CheminCompte(), compte);
    const auto retablir = qScopeGuard([&] { CompteSysteme::Ecrire(CheminCompte(), FCompte); });

    TOutilsSql outils;
    ASSERT_TRUE(outils.ConnectMaintenance(compte.Login, compte.Password, serveur))
        << outils.ErrMsgComplet().toStdString();
    ASSERT_TRUE(outils.Sauvegarde(u"paie_X"_s, FDossier.path(), u"paie.sql"_s))
        << outils.ErrMsgComplet().toStdString();
    EXPECT_FALSE(outils.Restaure(FDossier.filePath(u"paie.sql"_s), u"paie_X"_s));
    EXPECT_TRUE(outils.ErrMsg().contains(u"--skip-symbolic-links"_s)) << outils.ErrMsg().toStdString();
    EXPECT_TRUE(LignesSql(cnx, u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE "
                               "'paie\\_x\\_%'"_s)
                    .isEmpty());
}

// A restore whose process is killed (here while its swap waits for a reader of the base) leaves its
// working bases; they are removed at the next start of the tool, and not while the restore still runs.
TEST_F(BaseClientTest, UneRestaurationTueeNeLaissePasDeRestes)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    const QString commun = CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s;
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, commun);
    const QString cible = u"paie_"_s + FBase.Nom();
    // Leftovers of others look alike but are not the tool's own.
    const QString voisine = cible + u"_rst_0123456789ab"_s;
    admin.Connexion().Executer(u"CREATE DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(voisine)));
    const auto sansVoisine = qScopeGuard([&] {
        for (const QString &b : {voisine, cible})
            admin.Connexion().Executer(
                u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(b)));
    });
    CreerBaseDossier(admin.Connexion(), cible, commun);
    admin.Connexion().Executer(u"INSERT INTO %1.SALARIE (SAL_MATRICULE) VALUES ('AVANT')"_s.arg(cible));
    const auto bases = [&] {
        return LignesSql(
            admin.Connexion(),
            u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%1\\_%'"_s.arg(
                cible));
    };
    const QString fichier = FDossier.filePath(u"restauration.sql"_s);
    {
        TOutilsSql outils;
        ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
        ASSERT_TRUE(outils.Sauvegarde(cible, FDossier.path(), u"restauration.sql"_s))
            << outils.ErrMsgComplet().toStdString();
    }
    admin.Connexion().Executer(u"UPDATE %1.SALARIE SET SAL_MATRICULE = 'ENSUITE'"_s.arg(cible));

    // A reader of the base holds it: the restore loads its working base, then waits to swap.
    TMariaDBConnexion lecteur;
    ConnecterServeur(lecteur);
    lecteur.DebutTransaction();
    LignesSql(lecteur, u"SELECT * FROM %1.SALARIE"_s.arg(cible));
    QProcess aide;
    aide.start(CheminEssai("AIDE_RESTAURATION"), {FServeur, FCompte.Login, fichier, cible});
    ASSERT_TRUE(aide.waitForStarted());
    aide.write(FCompte.Password.toUtf8() + "\n");
    ASSERT_TRUE(aide.waitForBytesWritten());
    aide.closeWriteChannel();
    QStringList renommage;
    ASSERT_TRUE(Attendre([&] {
        renommage =
            SessionsEnCours(admin.Connexion(), u"RENAME TABLE "_s + TMariaDBConnexion::Identifiant(cible));
        return !renommage.isEmpty() || aide.state() != QProcess::Running;
    }));
    ASSERT_EQ(renommage.size(), 1) << aide.readAllStandardError().toStdString();
    const QStringList travail = bases();
    ASSERT_EQ(travail.size(), 3); // the neighbour, the restored copy, the base for the replaced tables

    // Another start while the restore runs leaves its bases alone.
    {
        TOutilsSql autre;
        ASSERT_TRUE(autre.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
        EXPECT_EQ(bases(), travail);
    }

    ASSERT_EQ(::kill(pid_t(aide.processId()), SIGKILL), 0);
    aide.waitForFinished();
    // The server ends the dead client's session (here at once), then the reader lets go.
    admin.Connexion().Executer(u"KILL "_s + renommage.first());
    // The killed session is gone before the reader lets go: on a busy server the lock the reader gives
    // back could otherwise reach the waiting rename before it sees that it was killed, and it would go on.
    ASSERT_TRUE(Attendre([&] {
        return SessionsEnCours(admin.Connexion(), u"RENAME TABLE "_s + TMariaDBConnexion::Identifiant(cible))
            .isEmpty();
    }));
    lecteur.Annuler();
    ASSERT_EQ(bases(), travail);

    // The next start removes what the killed tool left, once the server has closed its session.
    QString suffixe;
    for (const QString &b : travail)
        if (b.contains(u"_qelrst_"_s))
            suffixe = b.right(12);
    EXPECT_TRUE(Attendre([&] {
        return LignesSql(admin.Connexion(), u"SELECT IS_FREE_LOCK('qel_outils_sql_%1')"_s.arg(suffixe)) ==
               QStringList{u"1"_s};
    }));
    TOutilsSql suivant;
    ASSERT_TRUE(suivant.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
    EXPECT_EQ(bases(), QStringList{voisine});
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT SAL_MATRICULE FROM %1.SALARIE"_s.arg(cible)),
              QStringList{u"ENSUITE"_s});
}
