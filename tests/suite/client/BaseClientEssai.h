#pragma once

#ifdef QEL_AVEC_ASSEMBLY_CLIENT
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#endif
#include "dal/StructureBase.h"
#include "dal/engines/MariaDBConnexion.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/BaseClient.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/ComptesCollaborateurs.h"
#include "suite/client/ConnexionClient.h"
#include "suite/client/MajStructureBase.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/CheminsEssai.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

#include <unistd.h>

#if defined(QEL_AVEC_ASSEMBLY_CLIENT) && defined(QEL_PAR_SERVICE_CLIENT)
// The component's service of the test process: one qel_veyclient_service, started at the first test
// with the account file it alone is given (the test process's own points nowhere), ended at exit.
class ServiceEssai
{
public:
    static QString Socket() { return QDir::temp().filePath(QStringLiteral("service-client/service.sock")); }
    static QString CheminCompte()
    {
        return QDir::temp().filePath(QStringLiteral("service-client/compte.conf"));
    }
    static QString CheminCle()
    {
        return QDir::temp().filePath(QStringLiteral("service-client/QELVeyClient.cle"));
    }
    // The service's document store and partners' exchange folder.
    static QString Ged() { return QDir::temp().filePath(QStringLiteral("service-client/ged")); }
    static QString Echange() { return QDir::temp().filePath(QStringLiteral("service-client/echange")); }
    static void Demarrer(const TCompteSysteme &Compte) { static ServiceEssai service(Compte); }
    // The service's account file for the test that runs: its server and base are the test's own.
    static void Installer(const TCompteSysteme &Compte) { CompteSysteme::Ecrire(CheminCompte(), Compte); }
    // A program of the tests run over the service as another system user (qelessai, created when
    // missing) when the tests run as root, else as this one: the command to start, or the reason it
    // cannot run (a build folder closed to other users).
    static QString CommandeAutreUtilisateur(QStringList &Commande)
    {
        if (::geteuid() != 0)
            return {};
        if (QProcess::execute(QStringLiteral("getent"),
                              {QStringLiteral("passwd"), QStringLiteral("qelessai")}) != 0 &&
            QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                               QStringLiteral("qelessai")}) != 0)
            return QStringLiteral("the system user qelessai cannot be created");
        const QStringList utilisateur{QStringLiteral("--reuid=qelessai"), QStringLiteral("--regid=qelessai"),
                                      QStringLiteral("--clear-groups"), QStringLiteral("--")};
        if (QProcess::execute(QStringLiteral("setpriv"),
                              utilisateur + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                        Commande.first()}) != 0)
            return QStringLiteral("the system user qelessai cannot run %1 (a build folder closed to other "
                                  "users): build where others may read")
                .arg(Commande.first());
        // The other user reaches the service's socket only (the folders are crossed, never listed).
        for (QDir d(QFileInfo(Socket()).absolutePath()); d.path() != QStringLiteral("/"); d.cdUp())
            QFile(d.path()).setPermissions(QFile(d.path()).permissions() | QFile::ExeOther);
        QFile(Socket()).setPermissions(QFileDevice::Permissions(0x6666));
        Commande = QStringList{QStringLiteral("setpriv")} + utilisateur + Commande;
        return {};
    }
    ~ServiceEssai()
    {
        FProcessus.terminate();
        FProcessus.waitForFinished(10000);
    }

private:
    explicit ServiceEssai(const TCompteSysteme &Compte)
    {
        QDir().mkpath(QFileInfo(Socket()).absolutePath());
        CompteSysteme::Ecrire(CheminCompte(), Compte);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QEL_VEYCLIENT_CONFIG"), CheminCompte());
        env.insert(QStringLiteral("QEL_VEYCLIENT_CLE"), CheminCle());
        env.insert(QStringLiteral("QEL_VEYCLIENT_GED"), Ged());
        env.insert(QStringLiteral("QEL_VEYCLIENT_ECHANGE"), Echange());
        FProcessus.setProcessEnvironment(env);
        FProcessus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcessus.start(CheminEssai("SERVICE_CLIENT"),
                         {QStringLiteral("--socket"), Socket(), QStringLiteral("--etat"),
                          QFileInfo(Socket()).absolutePath(),
                          // The tests keep collaborators' transactions open on purpose over the
                          // fixture's progress rows, which every test shares: the guard of those locks
                          // gives them an hour here, and its own test starts a service of its own.
                          QStringLiteral("--verrou-attente-max"), QStringLiteral("3600")});
        // Ready once its socket is there; the wait ends on that, not on a time.
        while (!QFileInfo::exists(Socket()) && FProcessus.state() != QProcess::NotRunning)
            FProcessus.waitForReadyRead(50);
        if (!QFileInfo::exists(Socket()))
            throw std::runtime_error("qel_veyclient_service n'a pas démarré");
    }
    QProcess FProcessus;
};
#endif

namespace {

using namespace Qt::StringLiterals;

inline QStringList Codes(const QList<TEnregistrementClient> &Lignes, const QString &Colonne)
{
    QStringList codes;
    for (const TEnregistrementClient &ligne : Lignes)
        codes << ligne.value(Colonne).toString();
    return codes;
}

// The rows of a query, their columns joined by "|".
// A dossier's payroll base made from the structure file of the common folder Commun ("base/DB_PAIE.STRUCT"),
// dropped first when it exists.
inline void CreerBaseDossier(TMariaDBConnexion &Connexion, const QString &Base, const QString &Commun)
{
    TStructureBase structure;
    QString texte;
    MajStructureBase::LireFichier(Commun + QStringLiteral("/base/DB_PAIE.STRUCT"), structure, texte);
    Connexion.Executer(
        QStringLiteral("DROP DATABASE IF EXISTS %1").arg(TMariaDBConnexion::Identifiant(Base)));
    MajStructureBase::Appliquer(Connexion, Base, structure, tbPaie, texte);
}

// The server's sessions running a statement that begins with Debut, as the test's account sees them.
inline QStringList SessionsEnCours(TMariaDBConnexion &Connexion, const QString &Debut)
{
    QStringList ids;
    TMariaDBResultat r(Connexion,
                       QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE %1")
                           .arg(Connexion.Litteral(Debut + QStringLiteral("%"))),
                       true);
    while (r.Suivant())
        ids << r.Texte(0);
    return ids;
}

// Waits for Condition, a minute at most on a loaded machine (a bound on a hang, never a measure), or
// Ms where a longer wait would be the fault itself.
template<typename F>
bool Attendre(F &&Condition, qint64 Ms = 60000)
{
    const QDeadlineTimer fin(Ms);
    while (!Condition()) {
        if (fin.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

inline QStringList LignesSql(TMariaDBConnexion &Connexion, const QString &Sql)
{
    QStringList lignes;
    TMariaDBResultat resultat(Connexion, Sql, true);
    while (resultat.Suivant()) {
        QStringList ligne;
        for (int i = 0; i < resultat.NbColonnes(); ++i)
            ligne << resultat.Texte(i);
        lignes << ligne.join(u'|');
    }
    return lignes;
}

// A statement sent on a session of its own from another thread, which may wait on a lock.
class TEcritureEnAttente
{
public:
    TEcritureEnAttente(const TMariaDBParametres &Parametres, const QString &Sql)
    {
        FConnexion.Connecter(Parametres);
        FSession = LignesSql(FConnexion, u"SELECT CONNECTION_ID()"_s).value(0).toLongLong();
        FFil = std::thread([this, Sql] {
            try {
                FConnexion.Executer(Sql);
            } catch (const EMariaDBError &e) {
                FCode = e.Code() == 0 ? 1 : e.Code();
            }
        });
    }
    ~TEcritureEnAttente() { Finir(); }
    qint64 Session() const { return FSession; }
    // The server's error code of the statement once it ended, 0 when it went through.
    unsigned Finir()
    {
        if (FFil.joinable())
            FFil.join();
        return FCode;
    }

private:
    TMariaDBConnexion FConnexion;
    qint64 FSession = 0;
    unsigned FCode = 0;
    std::thread FFil;
};

// A component base of its own on the private server, with the system account file that reaches it.
class BaseClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(FBase);
        const TMariaDBParametres p = FBase.Parametres();
        FServeur = u"%1:%2"_s.arg(p.Hote).arg(p.Port == 0 ? 3306 : p.Port);
        FCompte = {p.Utilisateur, p.MotDePasse, {}, FServeur, FBase.Nom()};
        // The installation's server is the private one, run by the test's own user: reached through its
        // socket, as an installation on one machine reaches its server.
        if (!p.Socket.isEmpty()) {
            FCompte.Socket = p.Socket;
            FCompte.UtilisateurServeur = qEnvironmentVariableIsSet("QEL_TEST_MYSQL_SERVEUR_UID")
                                             ? qEnvironmentVariable("QEL_TEST_MYSQL_SERVEUR_UID")
                                             : QString::number(::geteuid());
        }
        CompteSysteme::Ecrire(CheminCompte(), FCompte);
        // The installation's account file, which the database tools compare a caller's account with.
        qputenv("QEL_VEYCLIENT_CONFIG", CheminCompte().toUtf8());
    }
    void TearDown() override { qunsetenv("QEL_VEYCLIENT_CONFIG"); }
    QString CheminCompte() const { return FDossier.filePath(u"compte.conf"_s); }

    // A connection of the test's own account, no base chosen.
    void ConnecterServeur(TMariaDBConnexion &Connexion) const
    {
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        Connexion.Connecter(p);
    }
    // A connection of another account (a collaborator's, as the component hands it out), no base chosen.
    void ConnecterCompte(TMariaDBConnexion &Connexion, const QString &Login, const QString &MotDePasse) const
    {
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        p.Utilisateur = Login;
        p.MotDePasse = MotDePasse;
        Connexion.Connecter(p);
    }

    // The server's first common base (quoted) with a table of the tests, QEL_ESSAI_DONNEES (A INT).
    // Other tests share it: it is made when missing and never dropped.
    static QString BaseCommuneEssai(TMariaDBConnexion &Connexion)
    {
        const QString base = TMariaDBConnexion::Identifiant(ComptesCollaborateurs::BasesCommunes().value(0));
        Connexion.Executer(u"CREATE DATABASE IF NOT EXISTS %1"_s.arg(base));
        Connexion.Executer(u"CREATE TABLE IF NOT EXISTS %1.QEL_ESSAI_DONNEES (A INT)"_s.arg(base));
        return base;
    }

    // The supervisor base's progress table (AVANCEMENT_DOSSIER, quoted with its base) in the server's
    // first common base. Other tests share it: it is made when missing and never dropped.
    static QString TableAvancementEssai(TMariaDBConnexion &Connexion)
    {
        const QString table = BaseCommuneEssai(Connexion) + u".AVANCEMENT_DOSSIER"_s;
        Connexion.Executer(
            u"CREATE TABLE IF NOT EXISTS %1 (AD_ID INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "ADR_ID BIGINT NOT NULL DEFAULT 0, AD_PERIODE VARCHAR(6), AD_I_NB_SAL INT NOT NULL "
            "DEFAULT 0, UNIQUE KEY UX_AD_ADR_PERIODE (ADR_ID, AD_PERIODE))"_s.arg(table));
        return table;
    }
    // The address of a dossier of the fixture's component base.
    QString AdresseDossier(TMariaDBConnexion &Connexion, const QString &Dossier) const
    {
        return LignesSql(Connexion,
                         u"SELECT DOS_ADRID FROM %1.DOSSIER WHERE DOS_CODE = %2"_s.arg(
                             TMariaDBConnexion::Identifiant(FBase.Nom()), Connexion.Litteral(Dossier)))
            .value(0);
    }

    // Cabinets C1..C3, dossiers D1, D2 (C1), D3 (C2), D4 (C3); A may open C1 and C2, D1 and D3; B is
    // locked out.
    void Peupler()
    {
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.CreerBase();
        // The dossiers' addresses drawn for this test: the progress rows and the rights by address live
        // in the server's common bases, which the tests running at the same time share.
        {
            TMariaDBConnexion serveur;
            serveur.Connecter(FBase.Parametres());
            serveur.Executer(u"ALTER TABLE DOSSIER AUTO_INCREMENT = %1"_s.arg(
                QRandomGenerator::global()->bounded(1000000, 2000000000)));
        }
        for (const QString &c : {u"C1"_s, u"C2"_s, u"C3"_s})
            admin.AjouterCabinet(c, u"Cabinet "_s + c);
        admin.AjouterDossier(
            u"D1"_s, u"Boulangerie"_s, u"C1"_s,
            {{u"DOS_SIRET"_s, u"12345678900011"_s}, {u"dos_ville"_s, u"Lyon"_s}, {u"DOS_B_MORALE"_s, true}});
        admin.AjouterDossier(u"D2"_s, u"Garage"_s, u"C1"_s);
        admin.AjouterDossier(u"D3"_s, u"Pharmacie"_s, u"C2"_s);
        admin.AjouterDossier(u"D4"_s, u"Hôtel"_s, u"C3"_s);
        admin.AjouterBanque(u"D1"_s, {{u"BQ_LIBELLE"_s, u"Seconde"_s}, {u"BQ_I_ORDRE"_s, 2}});
        admin.AjouterBanque(u"D1"_s, {{u"BQ_LIBELLE"_s, u"Principale"_s},
                                      {u"BQ_IBAN"_s, u"FR7630001007941234567890185"_s},
                                      {u"BQ_I_ORDRE"_s, 1},
                                      {u"BQ_B_DEFAUT"_s, true}});
        admin.AjouterCollaborateur(u"A"_s, u"Martin"_s, u"Anne"_s, 3, {{u"COL_SOC_CODE"_s, u"C1"_s}});
        admin.AjouterCollaborateur(u"B"_s, u"Durand"_s, u"Paul"_s, 1);
        admin.DefinirMotDePasse(u"A"_s, u"motdepasse A"_s);
        admin.DefinirMotDePasse(u"B"_s, u"motdepasse B"_s);
        admin.Bloquer(u"B"_s, true);
        admin.DonnerDroitCabinet(u"A"_s, u"C1"_s);
        admin.DonnerDroitCabinet(u"A"_s, u"C2"_s);
        admin.DonnerDroitDossier(u"A"_s, u"D1"_s);
        admin.DonnerDroitDossier(u"A"_s, u"D3"_s);
        admin.DonnerDroitDossier(u"B"_s, u"D1"_s);
        // Failed sign-ins are slowed down by a few milliseconds only, so that tests that fail on
        // purpose stay fast.
        admin.DefinirAdresse(u"CONNEXION_DELAI_MS"_s, u"5"_s);
        admin.DefinirAdresse(u"CONNEXION_DELAI_MAX_MS"_s, u"20"_s);
        // The structure files a dossier's bases are made, upgraded and restored from.
        admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, CheminEssai("COMMON_DIR"));
        admin.DefinirParametresPaie(u"C1"_s, {{u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s, u"dossiers:3307"_s},
                                              {u"PPC_ADRESSE_SERVEUR_COMMUNS"_s, u"communs"_s},
                                              {u"PPC_VERSION_SERVICE"_s, u"5.2"_s}});
    }

    ServeurMariaDB::BaseTemporaire FBase;
    QTemporaryDir FDossier;
    QString FServeur;
    TCompteSysteme FCompte;
};

#ifdef QEL_AVEC_ASSEMBLY_CLIENT

// The component's assembly loaded through the bridge, over the base of BaseClientTest, peopled, with the
// account file the assembly reads. Built with QEL_PAR_SERVICE_CLIENT, the assembly runs in the component's
// service, which alone reads the account file.
class AvecAssemblyClient : public BaseClientTest
{
protected:
    static void SetUpTestSuite()
    {
#ifdef QEL_PAR_SERVICE_CLIENT
        qputenv("QEL_VEYCLIENT_SERVICE", ServiceEssai::Socket().toUtf8());
#endif
        NET::InitialiserUnite();
        NET::QELVeyClientCOM::InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
    }
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
#ifdef QEL_PAR_SERVICE_CLIENT
        ServiceEssai::Demarrer(FCompte);
        ServiceEssai::Installer(FCompte);
        qputenv("QEL_VEYCLIENT_CONFIG", QFile::encodeName(FDossier.filePath(u"aucun-compte.conf"_s)));
#else
        qputenv("QEL_VEYCLIENT_CONFIG", CheminCompte().toUtf8());
#endif
        Peupler();
    }
    void TearDown() override
    {
        qunsetenv("QEL_VEYCLIENT_CONFIG");
    }
};
#endif

} // namespace
