// The collaborators' own database accounts: what a session's account reaches on the server, how the
// administration command keeps it in step with the rights, and the one dossier-code rule.
#include "suite/client/ComptesCollaborateurs.h"
#include "dal/CodeDossier.h"
#include "suite/client/PaieClient.h"
#include "suite/client/RequeteLiee.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/PanneEssai.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixture's base with, besides D1..D4, two dossiers of this test only (their bases live on the
// server beside other tests'): A may open the first, nobody the second. Each has a payroll base with a
// row, and a look-alike base differs from the first's name by its "_" only.
class ComptesCollaborateursTest : public BaseClientTest
{
protected:
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
        Peupler();
        const QString suffixe = FBase.Nom().right(8);
        FAutorise = u"K"_s + suffixe + u"_1"_s;
        FInterdit = u"K"_s + suffixe + u"_2"_s;
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterDossier(FAutorise, u"Autorisé"_s, u"C1"_s);
        admin.AjouterDossier(FInterdit, u"Interdit"_s, u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, FAutorise);
        ConnecterServeur(FServeurTest);
        for (const QString &base :
             {Paie(FAutorise), u"dsn_"_s + FAutorise, Paie(FInterdit), u"paie_K"_s + suffixe + u"X1"_s}) {
            FBases << base;
            const QString nom = TMariaDBConnexion::Identifiant(base);
            FServeurTest.Executer(u"CREATE DATABASE %1"_s.arg(nom));
            FServeurTest.Executer(u"CREATE TABLE %1.T (A INT)"_s.arg(nom));
            FServeurTest.Executer(u"INSERT INTO %1.T VALUES (1)"_s.arg(nom));
        }
    }
    void TearDown() override
    {
        if (!FServeurTest.Connectee())
            return;
        for (const QString &base : std::as_const(FBases))
            FServeurTest.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
    }

    static QString Paie(const QString &Code) { return u"paie_"_s + Code; }

    // The account a session of A receives.
    TCompteSysteme CompteDeA()
    {
        TConnexionClient cnx(CheminCompte());
        EXPECT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        const std::optional<TCompteSysteme> compte = cnx.CompteSysteme(u"@acces"_s);
        EXPECT_TRUE(compte.has_value()) << cnx.ErrMsgComplet().toStdString();
        return compte.value_or(TCompteSysteme());
    }

    // A new connection of the account, no base chosen.
    void Ouvrir(TMariaDBConnexion &Cnx, const TCompteSysteme &Compte)
    {
        ConnecterCompte(Cnx, Compte.Login, Compte.Password);
    }

    // Whether a new connection of the account reads the base's row.
    bool Lit(const TCompteSysteme &Compte, const QString &Base)
    {
        try {
            TMariaDBConnexion cnx;
            Ouvrir(cnx, Compte);
            TMariaDBResultat resultat(cnx, u"SELECT A FROM %1.T"_s.arg(TMariaDBConnexion::Identifiant(Base)),
                                      true);
            return resultat.Suivant();
        } catch (const std::exception &) { // refused at sign-in or at the read
            return false;
        }
    }

    // The statements that write the server's accounts, roles and grants the connection has run.
    static int Ecritures(TMariaDBConnexion &Connexion)
    {
        return LignesSql(Connexion,
                         u"SELECT SUM(VARIABLE_VALUE) FROM information_schema.SESSION_STATUS WHERE "
                         "VARIABLE_NAME IN ('COM_CREATE_USER', 'COM_ALTER_USER', 'COM_SET_PASSWORD', "
                         "'COM_GRANT', 'COM_REVOKE', 'COM_REVOKE_ALL', 'COM_CREATE_ROLE', 'COM_GRANT_ROLE', "
                         "'COM_REVOKE_ROLE')"_s)
            .value(0)
            .toInt();
    }

    QString FAutorise;
    QString FInterdit;
    QStringList FBases;
    TMariaDBConnexion FServeurTest;
};

// A session's account creation and grants, failed at each statement and with the link cut before each:
// statements no transaction holds together, so a failed run may leave part of the grants, never one
// the rights do not give, and the next session completes the account.
TEST_F(ComptesCollaborateursTest, UnCompteInterrompuAChaqueEtapeEstCompleteParLaSessionSuivante)
{
    const QString chemin = ComptesCollaborateurs::CheminMotsDePasse(CheminCompte());
    const QString login = ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s);
    TMariaDBConnexion systeme;
    const auto hotes = [&] {
        QStringList h;
        TMariaDBResultat r(FServeurTest,
                           u"SELECT Host FROM mysql.user WHERE User = %1"_s.arg(FServeurTest.Litteral(login)),
                           true);
        while (r.Suivant())
            h << r.Texte(0);
        return h;
    };
    ConduitePannes::TRoute route;
    route.Convergente = true;
    route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure};
    route.Echantillon = ConduitePannes::EchantillonCI(0);
    route.Preparer = [&] {
        for (const QString &hote : hotes())
            FServeurTest.Executer(
                u"DROP USER %1@%2"_s.arg(FServeurTest.Litteral(login), FServeurTest.Litteral(hote)));
        systeme.Deconnecter();
        ConnecterServeur(systeme);
    };
    route.Rouler = [&] {
        // Each session's request signs in with the system account anew.
        if (!systeme.Connectee()) {
            systeme.Deconnecter();
            ConnecterServeur(systeme);
        }
        return !ComptesCollaborateurs::CompteSession(systeme, FBase.Nom(), u"A"_s, chemin).Login.isEmpty();
    };
    // One entry per grant of each of the account's entries, so that a part of them reads as a part.
    route.Empreintes = [&] {
        ConduitePannes::TEmpreintes e;
        const QStringList h = hotes();
        e.insert(u"compte"_s, h.isEmpty() ? u"absent"_s : u"présent"_s);
        for (const QString &hote : h) {
            TMariaDBResultat r(
                FServeurTest,
                u"SHOW GRANTS FOR %1@%2"_s.arg(FServeurTest.Litteral(login), FServeurTest.Litteral(hote)),
                true);
            while (r.Suivant())
                e.insert(r.Texte(0), u"accordé"_s);
        }
        return e;
    };
    route.TransactionsOuvertes = [] { return QStringList(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 4);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // The account the last run made reads the dossier its rights give.
    EXPECT_TRUE(Lit(CompteDeA(), Paie(FAutorise)));
}

// A session of the component whose link was lost (ended from another session, or cut by the failure
// switch) fails the request that finds it lost and is replaced at the next request outside a transaction,
// for text and bound statements alike, with the collaborator's rights unchanged. Inside a transaction the
// loss stands: its requests and its end fail and say so, and the session is replaced once it is undone.
TEST_F(ComptesCollaborateursTest, UneSessionPerdueEstRemplaceeAvecLesMemesDroits)
{
    TConnexionClient cnx(CheminCompte());
    ASSERT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const QStringList autorises = cnx.CodesDossiersAutorises();
    ASSERT_TRUE(autorises.contains(FAutorise));
    // Ends the session on the server and waits until the server has let it go.
    const auto tuer = [&] {
        const unsigned long id = cnx.Connexion().IdSession();
        FServeurTest.Executer(u"KILL CONNECTION %1"_s.arg(id));
        const QString reste = u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1"_s.arg(id);
        for (int i = 0; i < 3000 && LignesSql(FServeurTest, reste) != QStringList{u"0"_s}; ++i)
            QThread::msleep(10);
    };
    const auto couper = [] { PanneEssai::Armer(PanneEssai::TGenre::Coupure, 1); };
    const auto lue = [&] { return cnx.CodesDossiersAutorises(); };
    const auto liee = [&] {
        return Codes(RequeteLiee::Lignes(cnx.Connexion(),
                                         u"SELECT DD_DOS_CODE FROM DROIT_DOSSIER WHERE DD_COL_CODE = ? "
                                         "ORDER BY DD_DOS_CODE"_s,
                                         {u"A"_s}),
                     u"DD_DOS_CODE"_s);
    };
    const struct
    {
        const char *Nom;
        std::function<void()> Perdre;
        std::function<QStringList()> Requete;
    } cas[] = {{"tuée, requête", tuer, lue},
               {"tuée, requête liée", tuer, liee},
               {"coupée, requête", couper, lue},
               {"coupée, requête liée", couper, liee}};
    for (const auto &c : cas) {
        const unsigned long avant = cnx.Connexion().IdSession();
        c.Perdre();
        EXPECT_ANY_THROW(c.Requete()) << c.Nom;
        PanneEssai::Arreter();
        EXPECT_EQ(c.Requete(), autorises) << c.Nom;
        EXPECT_NE(cnx.Connexion().IdSession(), avant) << c.Nom;
    }

    // The new session answers for the same collaborator: a dossier without right stays refused, and the
    // session's own database account still reaches the bases of its rights only.
    tuer();
    EXPECT_ANY_THROW(cnx.DossierAutorise(FInterdit));
    EXPECT_FALSE(cnx.DossierAutorise(FInterdit));
    EXPECT_FALSE(cnx.Dossier(FInterdit).has_value());
    EXPECT_TRUE(cnx.Dossier(FAutorise).has_value());
    const std::optional<TCompteSysteme> compte = cnx.CompteSysteme(u"@acces"_s);
    ASSERT_TRUE(compte.has_value()) << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(compte->Login, ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
    EXPECT_TRUE(Lit(*compte, Paie(FAutorise)));
    EXPECT_FALSE(Lit(*compte, Paie(FInterdit)));

    // Lost inside a transaction: nothing replaces the session until the transaction is undone, and its
    // write went with it.
    TMariaDBConnexion &session = cnx.Connexion();
    session.DebutTransaction();
    RequeteLiee::Executer(session, u"UPDATE DOSSIER SET DOS_NOM = ? WHERE DOS_CODE = ?"_s,
                          {u"Renommé"_s, FAutorise});
    tuer();
    EXPECT_THROW(RequeteLiee::Lignes(cnx.Connexion(), u"SELECT 1 AS UN"_s), EMariaDBError);
    EXPECT_ANY_THROW(cnx.CodesDossiersAutorises());
    EXPECT_THROW(session.Valider(), EMariaDBError);
    session.Annuler();
    EXPECT_EQ(cnx.CodesDossiersAutorises(), autorises);
    EXPECT_EQ(cnx.Dossier(FAutorise).value_or(TEnregistrementClient()).value(u"DOS_NOM"_s).toString(),
              u"Autorisé"_s);
}

TEST_F(ComptesCollaborateursTest, LeCompteDeLaSessionNAtteintQueLesBasesDesDroits)
{
    const TCompteSysteme compte = CompteDeA();
    EXPECT_EQ(compte.Login, ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s));
    EXPECT_NE(compte.Login, FCompte.Login);
    const struct
    {
        QString Base;
        bool Lisible;
    } cas[] = {
        {Paie(FAutorise), true},
        {u"dsn_"_s + FAutorise, true},
        {Paie(FInterdit), false},
        // "_" in a grant's pattern would stand for any character.
        {FBases.at(3), false},
        {FBase.Nom(), false}, // the component's own base
    };
    for (const auto &c : cas)
        EXPECT_EQ(Lit(compte, c.Base), c.Lisible) << c.Base.toStdString();

    // Nothing to pass on, nothing beyond the granted bases.
    TMariaDBConnexion cnx;
    Ouvrir(cnx, compte);
    EXPECT_THROW(cnx.Executer(u"GRANT SELECT ON %1.* TO %2@'localhost'"_s.arg(
                     TMariaDBConnexion::Identifiant(Paie(FAutorise)), cnx.Litteral(FCompte.Login))),
                 EMariaDBError);
    EXPECT_THROW(
        cnx.Executer(u"CREATE DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(FBase.Nom() + u"_x"_s))),
        EMariaDBError);
    // Data only, even on its own dossiers' bases: no table made, changed or dropped, no base made (the
    // working bases of a restore are the component's).
    const QString autorisee = TMariaDBConnexion::Identifiant(Paie(FAutorise));
    EXPECT_NO_THROW(cnx.Executer(u"INSERT INTO %1.T VALUES (2)"_s.arg(autorisee)));
    EXPECT_NO_THROW(cnx.Executer(u"UPDATE %1.T SET A = 3 WHERE A = 2"_s.arg(autorisee)));
    EXPECT_NO_THROW(cnx.Executer(u"DELETE FROM %1.T WHERE A = 3"_s.arg(autorisee)));
    for (const QString &sql :
         {u"CREATE TABLE %1.U (A INT)"_s, u"ALTER TABLE %1.T ADD B INT"_s, u"CREATE INDEX I ON %1.T (A)"_s,
          u"DROP TABLE %1.T"_s, u"CREATE VIEW %1.V AS SELECT 1"_s, u"CREATE PROCEDURE %1.P() SELECT 1"_s,
          u"CREATE TRIGGER %1.G BEFORE INSERT ON %1.T FOR EACH ROW SET @x = 1"_s})
        EXPECT_THROW(cnx.Executer(sql.arg(autorisee)), EMariaDBError) << sql.toStdString();
    EXPECT_THROW(cnx.Executer(u"CREATE DATABASE %1"_s.arg(
                     TMariaDBConnexion::Identifiant(Paie(FAutorise) + u"_qelrst_0123456789ab"_s))),
                 EMariaDBError);

    // The password is drawn once, kept in a file of the owner only, and never the system account's.
    const QString fichier = ComptesCollaborateurs::CheminMotsDePasse(CheminCompte());
    struct stat etat
    {};
    ASSERT_EQ(::stat(QFile::encodeName(fichier).constData(), &etat), 0);
    EXPECT_EQ(etat.st_mode & 0777, 0600u);
    EXPECT_NE(compte.Password, FCompte.Password);
    EXPECT_GE(compte.Password.size(), 24);

    // Grants made behind the component's back are put right at the next session: the right to grant
    // taken away, a base the rights do not give revoked; the password stays.
    const QString entree = FServeurTest.Litteral(compte.Login) + u"@'localhost'"_s;
    FServeurTest.Executer(u"GRANT SELECT ON %1.* TO %2 WITH GRANT OPTION"_s.arg(
        TMariaDBConnexion::Identifiant(Paie(FAutorise)), entree));
    FServeurTest.Executer(
        u"GRANT SELECT ON %1.* TO %2"_s.arg(TMariaDBConnexion::Identifiant(Paie(FInterdit)), entree));
    EXPECT_TRUE(Lit(compte, Paie(FInterdit)));
    EXPECT_EQ(CompteDeA().Password, compte.Password);
    EXPECT_FALSE(Lit(compte, Paie(FInterdit)));
    EXPECT_TRUE(Lit(compte, Paie(FAutorise)));
    TMariaDBResultat transmissibles(
        FServeurTest,
        u"SELECT COUNT(*) FROM mysql.db WHERE User = %1 AND Grant_priv = 'Y'"_s.arg(
            FServeurTest.Litteral(compte.Login)),
        true);
    ASSERT_TRUE(transmissibles.Suivant());
    EXPECT_EQ(transmissibles.Texte(0), u"0"_s);
}

// A session of an account already in step writes nothing on the server: its password is set and
// its grants made only where they differ, since each such statement holds the server's privilege
// tables and every other sign-in waits for it. A password changed behind the component's back, or
// left to expire, is set again.
TEST_F(ComptesCollaborateursTest, UnCompteEnPlaceNEstPasReecrit)
{
    const TCompteSysteme compte = CompteDeA();
    const QString chemin = ComptesCollaborateurs::CheminMotsDePasse(CheminCompte());
    TMariaDBConnexion systeme;
    ConnecterServeur(systeme);
    const auto ecritures = [&] { return Ecritures(systeme); };
    const int avant = ecritures();
    EXPECT_EQ(ComptesCollaborateurs::CompteSession(systeme, FBase.Nom(), u"A"_s, chemin).Password,
              compte.Password);
    EXPECT_EQ(ecritures(), avant);

    const QString entree = FServeurTest.Litteral(compte.Login) + u"@'localhost'"_s;
    const struct
    {
        const char *Cas;
        QString Sql;
    } cas[] = {
        {"autre mot de passe", u"SET PASSWORD FOR %1 = PASSWORD('autre')"_s.arg(entree)},
        {"autre méthode", u"ALTER USER %1 IDENTIFIED VIA unix_socket"_s.arg(entree)},
        {"expiré", u"ALTER USER %1 PASSWORD EXPIRE"_s.arg(entree)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        FServeurTest.Executer(c.Sql);
        EXPECT_FALSE(Lit(compte, Paie(FAutorise)));
        EXPECT_EQ(CompteDeA().Password, compte.Password);
        EXPECT_TRUE(Lit(compte, Paie(FAutorise)));
    }
}

// Whatever the account was given beyond its rights, at any level, the next session takes it back, and
// the account keeps what its rights give.
TEST_F(ComptesCollaborateursTest, LAlignementRetireToutCeQueLesDroitsNeDonnentPas)
{
    const TCompteSysteme compte = CompteDeA();
    const QString entree = FServeurTest.Litteral(compte.Login) + u"@'localhost'"_s;
    const QString beneficiaire = FServeurTest.Litteral(u"'%1'@'localhost'"_s.arg(compte.Login));
    const QString interdite = TMariaDBConnexion::Identifiant(Paie(FInterdit));
    const QString autorisee = TMariaDBConnexion::Identifiant(Paie(FAutorise));
    const QString composant = TMariaDBConnexion::Identifiant(FBase.Nom());
    const QString role = u"qel_role_"_s + FBase.Nom().right(8);
    FServeurTest.Executer(u"CREATE PROCEDURE %1.P() SELECT 1"_s.arg(interdite));
    FServeurTest.Executer(u"CREATE ROLE IF NOT EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(role)));
    FServeurTest.Executer(
        u"GRANT ALL PRIVILEGES ON %1.* TO %2"_s.arg(interdite, TMariaDBConnexion::Identifiant(role)));
    const auto supprimerRole = qScopeGuard([&] {
        FServeurTest.Executer(u"DROP ROLE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(role)));
    });
    // What the account holds beyond its own grants, found where the server keeps each level: its
    // dossier's bases (as grant patterns, where "_" is escaped), data only, and the tables of the
    // common bases.
    QStringList motifs;
    for (const QString &nom : ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s)) {
        if (ComptesCollaborateurs::BasesCommunes().contains(nom))
            continue;
        const QString motif = nom.toLower().replace(u"_"_s, u"\\_"_s);
        motifs << motif;
    }
    const QStringList donnees{u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s};
    QStringList communes;
    for (const QString &b : ComptesCollaborateurs::BasesCommunes())
        communes << FServeurTest.Litteral(b);
    // The account's grants are held by roles: the role of its rights, which holds the common bases'
    // role. Each is read where the server keeps it, and each holds only the next.
    const QStringList rolesDroits = ComptesCollaborateurs::RolesDroits(
        FBase.Nom(), ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s));
    QStringList beneficiaires{beneficiaire};
    for (const QString &r : rolesDroits)
        beneficiaires << FServeurTest.Litteral(u"'%1'@''"_s.arg(r));
    const QString chaine = u"(User = %1 AND Role <> %2) OR (User = %2 AND Role <> %3) OR User = %3"_s.arg(
        FServeurTest.Litteral(compte.Login), FServeurTest.Litteral(rolesDroits.value(0)),
        FServeurTest.Litteral(rolesDroits.value(1)));
    const auto excedent = [&] {
        QStringList trouve;
        for (const QString &ligne :
             LignesSql(FServeurTest, u"SELECT TABLE_SCHEMA, PRIVILEGE_TYPE, IS_GRANTABLE FROM "
                                     "information_schema.SCHEMA_PRIVILEGES WHERE GRANTEE IN (%1)"_s.arg(
                                         beneficiaires.join(u", "_s)))) {
            const QStringList l = ligne.split(u'|');
            if (!motifs.contains(l.value(0)) || !donnees.contains(l.value(1)) || l.value(2) == u"YES"_s)
                trouve << u"base "_s + ligne;
        }
        return trouve +
               LignesSql(
                   FServeurTest,
                   u"SELECT CONCAT('global ', PRIVILEGE_TYPE) FROM information_schema.USER_PRIVILEGES WHERE "
                   "GRANTEE = %1 AND (PRIVILEGE_TYPE <> 'USAGE' OR IS_GRANTABLE = 'YES') "
                   "UNION ALL SELECT CONCAT('table ', TABLE_SCHEMA, '.', TABLE_NAME) FROM "
                   "information_schema.TABLE_PRIVILEGES WHERE GRANTEE IN (%4) AND (TABLE_SCHEMA NOT IN (%2) "
                   "OR "
                   "PRIVILEGE_TYPE NOT IN ('SELECT', 'INSERT', 'UPDATE', 'DELETE') OR IS_GRANTABLE = 'YES') "
                   "UNION ALL SELECT CONCAT('colonne ', TABLE_NAME, '.', COLUMN_NAME) FROM "
                   "information_schema.COLUMN_PRIVILEGES WHERE GRANTEE IN (%4) "
                   "UNION ALL SELECT CONCAT('routine ', Routine_name) FROM mysql.procs_priv WHERE User = %3 "
                   "UNION ALL SELECT CONCAT('rôle ', Role) FROM mysql.roles_mapping WHERE %5"_s.arg(
                       beneficiaire, communes.join(u", "_s), FServeurTest.Litteral(compte.Login),
                       beneficiaires.join(u", "_s), chaine));
    };
    const auto texte = [&] { return excedent().join(u"; "_s).toStdString(); };
    EXPECT_EQ(texte(), "");
    const struct
    {
        const char *Niveau;
        QString Grant;
    } cas[] = {
        {"global", u"GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION"_s.arg(entree)},
        {"base sans droit", u"GRANT SELECT ON %1.* TO %2"_s.arg(interdite, entree)},
        {"structure de sa base",
         u"GRANT CREATE, ALTER, DROP, INDEX, LOCK TABLES ON %1.* TO %2"_s.arg(autorisee, entree)},
        {"vues et routines sur sa base",
         u"GRANT CREATE VIEW, CREATE ROUTINE, TRIGGER, EVENT ON %1.* TO %2"_s.arg(autorisee, entree)},
        {"table des droits", u"GRANT SELECT, INSERT ON %1.DROIT_DOSSIER TO %2"_s.arg(composant, entree)},
        {"colonne", u"GRANT SELECT (COL_HACHAGE) ON %1.COLLABORATEUR TO %2"_s.arg(composant, entree)},
        {"routine", u"GRANT EXECUTE ON PROCEDURE %1.P TO %2"_s.arg(interdite, entree)},
        {"rôle", u"GRANT %1 TO %2"_s.arg(TMariaDBConnexion::Identifiant(role), entree)},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Niveau);
        FServeurTest.Executer(c.Grant);
        EXPECT_NE(texte(), "");
        CompteDeA();
        EXPECT_EQ(texte(), "");
        EXPECT_TRUE(Lit(compte, Paie(FAutorise)));
        EXPECT_FALSE(Lit(compte, Paie(FInterdit)));
    }
}

// On the common bases the account reads and writes the rows of the tables, and nothing more: no
// table, view, routine, trigger or event of its own, nothing dropped or altered.
TEST_F(ComptesCollaborateursTest, LesBasesCommunesNeDonnentQueLesDonnees)
{
    const QString base = BaseCommuneEssai(FServeurTest);
    const TCompteSysteme compte = CompteDeA();
    TMariaDBConnexion cnx;
    Ouvrir(cnx, compte);
    const QString table = base + u".QEL_ESSAI_DONNEES"_s;
    const QString marque = QString::number(qint64(::getpid()));
    for (const QString &sql :
         {u"INSERT INTO %1 VALUES (%2)"_s.arg(table, marque),
          u"UPDATE %1 SET A = A WHERE A = %2"_s.arg(table, marque), u"SELECT A FROM %1"_s.arg(table),
          u"DELETE FROM %1 WHERE A = %2"_s.arg(table, marque)})
        EXPECT_NO_THROW(cnx.Executer(sql)) << sql.toStdString();
    const QString seule = u"qel_essai_"_s + marque;
    for (const QString &sql : {
             u"CREATE TABLE %1.%2 (A INT)"_s.arg(base, seule),
             u"CREATE SQL SECURITY INVOKER VIEW %1.%2 AS SELECT 1 AS X"_s.arg(base, seule),
             u"CREATE FUNCTION %1.%2() RETURNS INT SQL SECURITY INVOKER RETURN 1"_s.arg(base, seule),
             u"CREATE TRIGGER %1.%2 BEFORE INSERT ON %3 FOR EACH ROW SET NEW.A = NEW.A"_s.arg(base, seule,
                                                                                              table),
             u"CREATE EVENT %1.%2 ON SCHEDULE EVERY 1 DAY DO DELETE FROM %3"_s.arg(base, seule, table),
             u"ALTER TABLE %1 ADD COLUMN B INT"_s.arg(table),
             u"DROP TABLE %1"_s.arg(table),
             u"DROP DATABASE %1"_s.arg(base),
         })
        EXPECT_THROW(cnx.Executer(sql), EMariaDBError) << sql.toStdString();
}

// The triggers that keep each collaborator's account to his dossiers' progress rows are one set for
// every installation on the server and read only the supervisor base: an installation gone with its
// component base and its accounts leaves nothing that stops another's collaborator, or the
// installation's own account, from writing. An account the table of addresses does not list (one made
// before the triggers came, or whose rows were lost) writes no row until its next session lists it.
TEST_F(ComptesCollaborateursTest, UneInstallationDisparueNeGenePasLAvancementDesAutres)
{
    const QString table = TableAvancementEssai(FServeurTest);
    const QString autre = FBase.Nom() + u"_autre"_s;
    const QString base = TMariaDBConnexion::Identifiant(autre);
    const QString compteX = ComptesCollaborateurs::NomCompte(autre, u"X"_s);
    const QString sienne = AdresseDossier(FServeurTest, u"D1"_s); // A's right
    const QString pasSienne = AdresseDossier(FServeurTest, u"D2"_s);
    TCompteSysteme compteDeX;
    QString adresseDeX;
    const auto effacer = qScopeGuard([&] {
        FServeurTest.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(base));
        FServeurTest.Executer(u"DROP USER IF EXISTS %1@'localhost'"_s.arg(FServeurTest.Litteral(compteX)));
        FServeurTest.Executer(
            u"DELETE FROM %1 WHERE ADR_ID IN (%2, %3) OR (ADR_ID = %4 AND AD_PERIODE = '209912')"_s.arg(
                table, sienne, pasSienne, adresseDeX.isEmpty() ? u"0"_s : adresseDeX));
    });
    {
        TAdministrationClient admin(FCompte, FServeur, autre);
        admin.CreerBase();
        admin.AjouterCabinet(u"C1"_s, u"Cabinet C1"_s);
        admin.AjouterDossier(u"D1"_s, u"Boulangerie"_s, u"C1"_s);
        admin.AjouterCollaborateur(u"X"_s, u"Roux"_s, u"Léa"_s, 1);
        admin.DonnerDroitDossier(u"X"_s, u"D1"_s);
        compteDeX = ComptesCollaborateurs::CompteSession(
            admin.Connexion(), autre, u"X"_s, ComptesCollaborateurs::CheminMotsDePasse(CheminCompte()));
        adresseDeX =
            LignesSql(FServeurTest, u"SELECT DOS_ADRID FROM %1.DOSSIER WHERE DOS_CODE = 'D1'"_s.arg(base))
                .value(0);
    }
    // A session of X's left with a transaction open over X's progress row, which outlives his account.
    TMariaDBConnexion sessionDeX;
    Ouvrir(sessionDeX, compteDeX);
    sessionDeX.DebutTransaction();
    sessionDeX.Executer(
        u"INSERT INTO %1 (ADR_ID, AD_PERIODE) VALUES (%2, '209912') ON DUPLICATE KEY UPDATE AD_I_NB_SAL = 1"_s
            .arg(table, adresseDeX));
    // The other installation goes, its accounts with it.
    FServeurTest.Executer(u"DROP DATABASE %1"_s.arg(base));
    FServeurTest.Executer(u"DROP USER %1@'localhost'"_s.arg(FServeurTest.Litteral(compteX)));

    const auto ecrire = [&](const TCompteSysteme &Compte, const QString &Adresse, const QString &Periode) {
        TMariaDBConnexion cnx;
        Ouvrir(cnx, Compte);
        cnx.Executer(u"INSERT INTO %1 (ADR_ID, AD_PERIODE) VALUES (%2, %3)"_s.arg(table, Adresse,
                                                                                  cnx.Litteral(Periode)));
    };
    const TCompteSysteme compte = CompteDeA();
    EXPECT_NO_THROW(ecrire(compte, sienne, u"202401"_s));
    EXPECT_THROW(ecrire(compte, pasSienne, u"202401"_s), EMariaDBError);
    EXPECT_NO_THROW(FServeurTest.Executer(
        u"INSERT INTO %1 (ADR_ID, AD_PERIODE) VALUES (%2, '202401')"_s.arg(table, pasSienne)));

    // His rows lost (or never written, before an upgrade): refused, until his next session.
    const QString droits = ComptesCollaborateurs::BasesCommunes().value(0) + u".QEL_AVANCEMENT_DROIT"_s;
    FServeurTest.Executer(
        u"DELETE FROM %1 WHERE AVD_COMPTE = %2"_s.arg(droits, FServeurTest.Litteral(compte.Login)));
    EXPECT_THROW(ecrire(compte, sienne, u"202402"_s), EMariaDBError);
    CompteDeA();
    EXPECT_NO_THROW(ecrire(compte, sienne, u"202402"_s));

    // The rows of the account that went give nothing, and the administration command clears them
    // (any installation's: another's may have done it already). While a session of the gone account
    // still holds its rows, the command's own change is made and said made, and the clearing is owed:
    // a warning, then done by the next command once that session has ended. The administrator's session
    // gives up on a lock after 10 s, so that a wait shows as the failure it would end in.
    const auto lignesDeX = [&] {
        return LignesSql(FServeurTest, u"SELECT COUNT(*) FROM %1 WHERE AVD_COMPTE = %2"_s.arg(
                                           droits, FServeurTest.Litteral(compteX)))
            .value(0);
    };
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.Connexion().Executer(
        u"SET SESSION innodb_lock_wait_timeout = 10, SESSION lock_wait_timeout = 10"_s);
    EXPECT_NO_THROW(admin.DonnerDroitDossier(u"A"_s, u"D4"_s));
    EXPECT_TRUE(
        ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s).contains(u"paie_D4"_s));
    ASSERT_EQ(admin.Avertissements().size(), 1);
    EXPECT_TRUE(admin.Avertissements().at(0).contains(compteX)) << admin.Avertissements().at(0).toStdString();
    EXPECT_NE(lignesDeX(), u"0"_s);
    sessionDeX.Deconnecter();
    EXPECT_NO_THROW(admin.RetirerDroitDossier(u"A"_s, u"D4"_s));
    EXPECT_EQ(admin.Avertissements().size(), 1);
    EXPECT_EQ(lignesDeX(), u"0"_s);
}

TEST_F(ComptesCollaborateursTest, LaCommandeDAdministrationSuitLesDroits)
{
    const TCompteSysteme compte = CompteDeA();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.RetirerDroitDossier(u"A"_s, FAutorise);
    admin.DonnerDroitDossier(u"A"_s, FInterdit);
    EXPECT_FALSE(Lit(compte, Paie(FAutorise)));
    EXPECT_TRUE(Lit(compte, Paie(FInterdit)));
    admin.Bloquer(u"A"_s, true);
    EXPECT_FALSE(Lit(compte, Paie(FInterdit)));
    EXPECT_TRUE(ComptesCollaborateurs::BasesAutorisees(admin.Connexion(), FBase.Nom(), u"A"_s).isEmpty());
    admin.Bloquer(u"A"_s, false);
    EXPECT_TRUE(Lit(compte, Paie(FInterdit)));
    // A collaborator that never opened a session has no account yet: nothing to align.
    EXPECT_FALSE(ComptesCollaborateurs::Aligner(admin.Connexion(), FBase.Nom(), u"B"_s));
    EXPECT_THROW(ComptesCollaborateurs::Aligner(admin.Connexion(), FBase.Nom(), u"INCONNU"_s), Exception);
}

// The account reaches its rights through a role: it holds the role of its rights only, as the role its
// sessions start with, and no grant of its own. A second collaborator with the same rights shares that
// role, so that his first session writes a few statements on the server whatever the number of his
// dossiers. A right given leaves an open session alone; a right taken or a lock closes it (it would
// keep the role it started with), and a new session reaches the new rights; a grant slipped into the
// shared role is taken back at the next session.
TEST_F(ComptesCollaborateursTest, UnCompteParRolesAtteintExactementSesDroits)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    // Rights on a dozen more dossiers (their bases need not exist for a grant).
    const QString suffixe = FBase.Nom().right(8);
    for (int i = 3; i < 15; ++i) {
        const QString code = u"K"_s + suffixe + u"_"_s + QString::number(i);
        admin.AjouterDossier(code, u"Dossier "_s + QString::number(i), u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, code);
    }
    const TCompteSysteme compte = CompteDeA();
    const QString login = FServeurTest.Litteral(compte.Login);
    EXPECT_EQ(LignesSql(FServeurTest, u"SELECT default_role FROM mysql.user WHERE User = %1"_s.arg(login)),
              ComptesCollaborateurs::RolesDroits(
                  FBase.Nom(), ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s))
                  .mid(0, 1));
    EXPECT_EQ(LignesSql(FServeurTest, u"SELECT COUNT(*) FROM mysql.db WHERE User = %1 UNION ALL "
                                      "SELECT COUNT(*) FROM mysql.tables_priv WHERE User = %1"_s.arg(login)),
              (QStringList{u"0"_s, u"0"_s}));
    EXPECT_TRUE(Lit(compte, Paie(FAutorise)));
    EXPECT_TRUE(Lit(compte, u"dsn_"_s + FAutorise));
    EXPECT_FALSE(Lit(compte, Paie(FInterdit)));
    EXPECT_FALSE(Lit(compte, FBases.at(3)));

    // E, with A's rights, signs in for the first time.
    admin.AjouterCollaborateur(u"E"_s, u"Égal"_s, u"Eve"_s, 1);
    for (const QString &dossier : ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s))
        if (dossier.startsWith(u"paie_"_s))
            admin.DonnerDroitDossier(u"E"_s, dossier.mid(5));
    TMariaDBConnexion systeme;
    ConnecterServeur(systeme);
    const auto ecritures = [&] { return Ecritures(systeme); };
    const int avant = ecritures();
    const TCompteSysteme compteE = ComptesCollaborateurs::CompteSession(
        systeme, FBase.Nom(), u"E"_s, ComptesCollaborateurs::CheminMotsDePasse(CheminCompte()));
    EXPECT_LE(ecritures() - avant, 3);
    const auto supprimerE = qScopeGuard([&] {
        FServeurTest.Executer(
            u"DROP USER IF EXISTS %1@'localhost'"_s.arg(FServeurTest.Litteral(compteE.Login)));
    });
    EXPECT_TRUE(Lit(compteE, Paie(FAutorise)));
    EXPECT_FALSE(Lit(compteE, Paie(FInterdit)));

    // A right given leaves A's open session alone; a right taken closes it, and a new one reaches the
    // new rights; so does a lock.
    TMariaDBConnexion ouverte;
    Ouvrir(ouverte, compte);
    const auto litOuverte = [&](const QString &Base) {
        try {
            TMariaDBResultat r(ouverte, u"SELECT A FROM %1.T"_s.arg(TMariaDBConnexion::Identifiant(Base)),
                               true);
            return r.Suivant();
        } catch (const EMariaDBError &) {
            return false;
        }
    };
    EXPECT_TRUE(litOuverte(Paie(FAutorise)));
    admin.DonnerDroitDossier(u"A"_s, FInterdit);
    EXPECT_TRUE(litOuverte(Paie(FAutorise)));
    EXPECT_TRUE(Lit(compte, Paie(FInterdit)));
    admin.RetirerDroitDossier(u"A"_s, FAutorise);
    EXPECT_FALSE(litOuverte(Paie(FAutorise)));
    EXPECT_FALSE(Lit(compte, Paie(FAutorise)));
    EXPECT_TRUE(Lit(compte, Paie(FInterdit)));
    TMariaDBConnexion avantBlocage;
    Ouvrir(avantBlocage, compte);
    admin.Bloquer(u"A"_s, true);
    EXPECT_THROW(
        TMariaDBResultat(avantBlocage,
                         u"SELECT A FROM %1.T"_s.arg(TMariaDBConnexion::Identifiant(Paie(FInterdit))), true),
        EMariaDBError);
    EXPECT_FALSE(Lit(compte, Paie(FInterdit)));
    admin.Bloquer(u"A"_s, false);

    // E's rights are unchanged; a grant slipped into their shared role goes at his next session.
    const QString roleE =
        ComptesCollaborateurs::RolesDroits(
            FBase.Nom(), ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"E"_s))
            .value(0);
    FServeurTest.Executer(u"GRANT SELECT ON %1.* TO %2"_s.arg(TMariaDBConnexion::Identifiant(Paie(FInterdit)),
                                                              TMariaDBConnexion::Identifiant(roleE)));
    EXPECT_TRUE(Lit(compteE, Paie(FInterdit)));
    ComptesCollaborateurs::CompteSession(systeme, FBase.Nom(), u"E"_s,
                                         ComptesCollaborateurs::CheminMotsDePasse(CheminCompte()));
    EXPECT_FALSE(Lit(compteE, Paie(FInterdit)));
    EXPECT_TRUE(Lit(compteE, Paie(FAutorise)));
}

// Taking a right goes first: the role that reached it is taken from the account and the account's
// sessions are closed before the new role is made. The administrator's alignment, failed at each of its
// statements in turn, leaves the right gone from the account and its open session closed, or the
// collaborator blocked, and its error says so.
TEST_F(ComptesCollaborateursTest, UnRetraitInterrompuLaisseLeDroitRetireOuLeCollaborateurBloque)
{
    const TCompteSysteme compte = CompteDeA();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    TMariaDBConnexion systeme;
    ConnecterServeur(systeme);
    const QString composant = TMariaDBConnexion::Identifiant(FBase.Nom());
    int echecs = 0;
    for (qint64 rang = 1;; ++rang) {
        SCOPED_TRACE(rang);
        admin.Bloquer(u"A"_s, false);
        admin.DonnerDroitDossier(u"A"_s, FAutorise);
        TMariaDBConnexion ouverte;
        Ouvrir(ouverte, compte);
        FServeurTest.Executer(
            u"DELETE FROM %1.DROIT_DOSSIER WHERE DD_COL_CODE = 'A' AND DD_DOS_CODE = %2"_s.arg(
                composant, FServeurTest.Litteral(FAutorise)));
        QString erreur;
        QString reporte;
        bool declenchee = false;
        {
            const PanneEssai::TComptage panne(PanneEssai::TGenre::Instruction, rang);
            try {
                ComptesCollaborateurs::Aligner(systeme, FBase.Nom(), u"A"_s, &reporte);
            } catch (const std::exception &e) {
                erreur = QString::fromUtf8(e.what());
            }
            declenchee = PanneEssai::Declenchee();
        }
        if (!declenchee) {
            EXPECT_EQ(erreur, QString());
            EXPECT_FALSE(Lit(compte, Paie(FAutorise)));
            break;
        }
        ++echecs;
        if (erreur.isEmpty()) {
            // A step of the table's upkeep, after the account was in step: owed and said, and the right
            // is gone.
            EXPECT_FALSE(reporte.isEmpty());
            EXPECT_FALSE(Lit(compte, Paie(FAutorise)));
            continue;
        }
        bool fermee = false;
        try {
            TMariaDBResultat(ouverte, u"SELECT 1"_s, true);
        } catch (const EMariaDBError &) {
            fermee = true;
        }
        const bool retire = fermee && !Lit(compte, Paie(FAutorise));
        const bool bloque =
            LignesSql(FServeurTest, u"SELECT COL_B_BLOQUE FROM %1.COLLABORATEUR WHERE COL_CODE = 'A'"_s.arg(
                                        composant)) == QStringList{u"1"_s} &&
            erreur.contains(u"bloqué"_s);
        EXPECT_TRUE(retire || bloque) << erreur.toStdString();
    }
    EXPECT_GE(echecs, 3);
}

// The account's alignment on each of its roads (a first sign-in, a right given, a right taken, the
// administration right given and taken, a block), failed at each of its statements and with the link
// cut before each: statements no transaction holds together, so a failed run may leave part of the road
// done, but after each the table of progress addresses, the roles and the grants agree with the rights as
// they then stand (the account reaches no base, no progress address, and an open session of it no base,
// that they do not give), unless the error says the account could not be put in step (the collaborator
// then blocked, or not, and said); and the road run again completes it.
TEST_F(ComptesCollaborateursTest, LAlignementInterrompuAChaqueEtapeResteDansLesDroits)
{
    TableAvancementEssai(FServeurTest);
    const QString chemin = ComptesCollaborateurs::CheminMotsDePasse(CheminCompte());
    // A first alignment makes the guard's table of addresses, as on any server where a collaborator has
    // signed in: the first road clears his rows there before its run, whichever test ran first.
    {
        TMariaDBConnexion premier;
        ConnecterServeur(premier);
        ComptesCollaborateurs::CompteSession(premier, FBase.Nom(), u"A"_s, chemin);
    }
    const QString login = ComptesCollaborateurs::NomCompte(FBase.Nom(), u"A"_s);
    const QString composant = TMariaDBConnexion::Identifiant(FBase.Nom());
    const QString droits = ComptesCollaborateurs::BasesCommunes().value(0) + u".QEL_AVANCEMENT_DROIT"_s;
    const QString sonLogin = FServeurTest.Litteral(login);
    // %1 the component base, %2 his account, each by its number (arg() would give the first value to the
    // lowest placeholder present).
    const auto lignes = [&](const QString &Sql) {
        return LignesSql(FServeurTest, QString(Sql).replace(u"%1"_s, composant).replace(u"%2"_s, sonLogin));
    };

    TMariaDBConnexion systeme;
    std::unique_ptr<TAdministrationClient> admin;
    TMariaDBConnexion ouverte; // a session of his account, open before the road
    QStringList basesAvant;

    // What his account and the session opened before reach beyond the rights as they stand: "oui", or
    // what goes beyond.
    const auto accord = [&] {
        const bool bloque = lignes(u"SELECT COL_B_BLOQUE FROM %1.COLLABORATEUR WHERE COL_CODE = 'A'"_s) ==
                            QStringList{u"1"_s};
        QStringList bases;
        QStringList adresses;
        bool administration = false;
        if (!bloque) {
            for (const QString &b : ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s))
                bases << b.toLower();
            adresses =
                lignes(u"SELECT O.DOS_ADRID FROM %1.DOSSIER O JOIN %1.DROIT_DOSSIER D ON D.DD_DOS_CODE = "
                       "O.DOS_CODE WHERE D.DD_COL_CODE = 'A'"_s);
            administration =
                !lignes(u"SELECT 1 FROM %1.DROIT_ADMINISTRATION WHERE DA_COL_CODE = 'A'"_s).isEmpty();
        }
        QStringList hors;
        // His roles, and the roles they hold.
        QStringList entrees{sonLogin};
        const QStringList roles = lignes(u"SELECT Role FROM mysql.roles_mapping WHERE User = %2"_s);
        for (const QString &role : roles) {
            entrees << FServeurTest.Litteral(role);
            for (const QString &r :
                 LignesSql(FServeurTest, u"SELECT Role FROM mysql.roles_mapping WHERE User = %1"_s.arg(
                                             FServeurTest.Litteral(role))))
                entrees << FServeurTest.Litteral(r);
        }
        for (const QString &motif : LignesSql(
                 FServeurTest, u"SELECT Db FROM mysql.db WHERE User IN (%1)"_s.arg(entrees.join(u", "_s))))
            if (const QString base = QString(motif).replace(u"\\_"_s, u"_"_s).toLower();
                !bases.contains(base))
                hors << u"base "_s + base;
        // The progress rows, through any role (the common bases' role holds the progress table).
        if (!roles.isEmpty())
            for (const QString &l : LignesSql(
                     FServeurTest, u"SELECT CONCAT(AVD_ADR_ID, '|', AVD_TOUS) FROM %1 WHERE AVD_COMPTE = "
                                   "%2 AND AVD_TOUS < 2"_s.arg(droits, sonLogin))) {
                const QStringList p = l.split(u'|');
                if (p.value(1) == u"1"_s && !administration)
                    hors << u"toute adresse"_s;
                else if (p.value(1) == u"0"_s && !administration && !adresses.contains(p.value(0)))
                    hors << u"adresse "_s + p.value(0);
            }
        // The session opened before keeps the role it started with.
        bool vivante = ouverte.Connectee();
        try {
            if (vivante)
                LignesSql(ouverte, u"SELECT 1"_s);
        } catch (const EMariaDBError &) {
            vivante = false;
        }
        if (vivante)
            for (const QString &b : std::as_const(basesAvant))
                if (!bases.contains(b.toLower()))
                    hors << u"session ouverte : base "_s + b;
        return hors.isEmpty() ? u"oui"_s : u"non : "_s + hors.join(u", "_s);
    };
    // One entry per grant, per row of the table of addresses, per right, and the agreement.
    const auto empreintes = [&] {
        ConduitePannes::TEmpreintes e;
        e.insert(u"accord"_s, accord());
        for (const QString &hote : lignes(u"SELECT Host FROM mysql.user WHERE User = %2"_s)) {
            TMariaDBResultat r(FServeurTest,
                               u"SHOW GRANTS FOR %1@%2"_s.arg(sonLogin, FServeurTest.Litteral(hote)), true);
            while (r.Suivant())
                e.insert(r.Texte(0), u"accordé"_s);
        }
        for (const QString &l :
             LignesSql(FServeurTest,
                       u"SELECT CONCAT(AVD_ADR_ID, '|', AVD_TOUS) FROM %1 WHERE AVD_COMPTE = %2"_s.arg(
                           droits, sonLogin)))
            e.insert(u"ligne "_s + l, u"présente"_s);
        for (const QString &d : lignes(u"SELECT DD_DOS_CODE FROM %1.DROIT_DOSSIER WHERE DD_COL_CODE = 'A'"_s))
            e.insert(u"droit "_s + d, u"donné"_s);
        e.insert(u"administration"_s,
                 lignes(u"SELECT COUNT(*) FROM %1.DROIT_ADMINISTRATION WHERE DA_COL_CODE = 'A'"_s).value(0));
        e.insert(u"bloqué"_s,
                 lignes(u"SELECT COL_B_BLOQUE FROM %1.COLLABORATEUR WHERE COL_CODE = 'A'"_s).value(0));
        return e;
    };

    // Each road's state before: his rights (D1, D3 and the fixture's dossier, and what the road adds), his
    // account in step with them (or none), a session of it open.
    const auto preparer = [&](const QStringList &Dossiers, bool Administration, bool Compte) {
        FServeurTest.Executer(
            u"UPDATE %1.COLLABORATEUR SET COL_B_BLOQUE = 0 WHERE COL_CODE = 'A'"_s.arg(composant));
        FServeurTest.Executer(u"DELETE FROM %1.DROIT_DOSSIER WHERE DD_COL_CODE = 'A'"_s.arg(composant));
        for (const QString &d : QStringList{u"D1"_s, u"D3"_s, FAutorise} + Dossiers)
            FServeurTest.Executer(
                u"INSERT INTO %1.DROIT_DOSSIER (DD_COL_CODE, DD_DOS_CODE) VALUES ('A', %2)"_s.arg(
                    composant, FServeurTest.Litteral(d)));
        FServeurTest.Executer(
            u"DELETE FROM %1.DROIT_ADMINISTRATION WHERE DA_COL_CODE = 'A'"_s.arg(composant));
        if (Administration)
            FServeurTest.Executer(
                u"INSERT INTO %1.DROIT_ADMINISTRATION (DA_COL_CODE) VALUES ('A')"_s.arg(composant));
        systeme.Deconnecter();
        ConnecterServeur(systeme);
        ouverte.Deconnecter();
        if (Compte) {
            const TCompteSysteme compte =
                ComptesCollaborateurs::CompteSession(systeme, FBase.Nom(), u"A"_s, chemin);
            Ouvrir(ouverte, compte);
        } else {
            for (const QString &hote : lignes(u"SELECT Host FROM mysql.user WHERE User = %2"_s))
                FServeurTest.Executer(u"DROP USER %1@%2"_s.arg(sonLogin, FServeurTest.Litteral(hote)));
            FServeurTest.Executer(u"DELETE FROM %1 WHERE AVD_COMPTE = %2"_s.arg(droits, sonLogin));
        }
        basesAvant = ComptesCollaborateurs::BasesAutorisees(FServeurTest, FBase.Nom(), u"A"_s);
        admin = std::make_unique<TAdministrationClient>(FCompte, FServeur, FBase.Nom());
    };
    // The administration command; after a lost link the administrator runs it again in a new process.
    const auto commande = [&](const std::function<void(TAdministrationClient &)> &Faire) {
        return std::function<bool()>([&, Faire] {
            if (!admin->Connexion().Connectee())
                admin = std::make_unique<TAdministrationClient>(FCompte, FServeur, FBase.Nom());
            Faire(*admin);
            return true;
        });
    };
    const struct
    {
        const char *Nom;
        QStringList Dossiers;
        bool Administration;
        bool Compte;
        std::function<bool()> Rouler;
    } routes[] = {
        {"première connexion",
         {},
         false,
         false,
         [&] {
             // Each session's request signs in with the system account anew.
             if (!systeme.Connectee()) {
                 systeme.Deconnecter();
                 ConnecterServeur(systeme);
             }
             return !ComptesCollaborateurs::CompteSession(systeme, FBase.Nom(), u"A"_s, chemin)
                         .Login.isEmpty();
         }},
        {"droit donné", {}, false, true, commande([&](TAdministrationClient &a) {
             a.DonnerDroitDossier(u"A"_s, FInterdit);
         })},
        {"droit retiré", {FInterdit}, false, true, commande([&](TAdministrationClient &a) {
             a.RetirerDroitDossier(u"A"_s, FInterdit);
         })},
        {"droit d'administration donné", {}, false, true, commande([](TAdministrationClient &a) {
             a.DonnerDroitAdministration(u"A"_s);
         })},
        {"droit d'administration retiré", {}, true, true, commande([](TAdministrationClient &a) {
             a.RetirerDroitAdministration(u"A"_s);
         })},
        {"blocage", {}, false, true, commande([](TAdministrationClient &a) { a.Bloquer(u"A"_s, true); })},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Nom);
        ConduitePannes::TRoute route;
        route.Nom = QString::fromUtf8(r.Nom);
        route.Convergente = true;
        route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure};
        route.Echantillon = ConduitePannes::EchantillonCI(0);
        route.Preparer = [&] { preparer(r.Dossiers, r.Administration, r.Compte); };
        route.Rouler = r.Rouler;
        route.Empreintes = empreintes;
        route.TransactionsOuvertes = [] { return QStringList(); };
        // The account not put in step, said so: the collaborator blocked, or why he could not be.
        route.EtatDit = [](const QString &Erreur, const ConduitePannes::TEmpreintes &,
                           const ConduitePannes::TEmpreintes &, const ConduitePannes::TEmpreintes &) {
            return Erreur.contains(u"n'a pas pu être mis en accord avec ses droits"_s);
        };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 3);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
        EXPECT_EQ(empreintes().value(u"accord"_s), u"oui"_s);
    }
}

class CodesDossierTest : public BaseClientTest
{};

// The administration command creates only the dossiers the supervisor will open.
TEST_F(CodesDossierTest, CommunsALAdministrationEtAuSuperviseur)
{
    Peupler();
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    const struct
    {
        QString Code;
        bool Valide;
    } cas[] = {
        {u"AB12"_s, true},  {u"x_1"_s, true},  {u"Z"_s, true},     {QString(), false},
        {u" "_s, false},    {u"a-b"_s, false}, {u"a b"_s, false},  {u"x`;drop"_s, false},
        {u"AB\n"_s, false}, {u"é1"_s, false},  {u"../x"_s, false}, {u"a%"_s, false},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(CodeDossier::Valide(c.Code), c.Valide) << c.Code.toStdString();
        EXPECT_EQ(TPaieClient::CodeDossierValide(c.Code), c.Valide) << c.Code.toStdString();
        if (c.Valide)
            EXPECT_NO_THROW(admin.AjouterDossier(c.Code, u"N"_s, u"C1"_s)) << c.Code.toStdString();
        else
            EXPECT_THROW(admin.AjouterDossier(c.Code, u"N"_s, u"C1"_s), Exception) << c.Code.toStdString();
    }
    // The length bound leaves room for the bases' prefixes within the server's 64 characters.
    EXPECT_TRUE(CodeDossier::Valide(QString(58, u'a')));
    EXPECT_FALSE(CodeDossier::Valide(QString(59, u'a')));
}

// The private server lets nobody in as root over TCP without a password.
TEST(ServeurMariaDBPrive, RootSansMotDePasseRefuseEnTcp)
{
    TMariaDBParametres p;
    if (!ServeurMariaDB::Parametres(p)) {
        if (ServeurMariaDB::EnIntegrationContinue())
            FAIL() << "QEL_TEST_MYSQL_* missing";
        GTEST_SKIP() << "no MariaDB test server (run through scripts/test)";
    }
    p.Utilisateur = u"root"_s;
    p.MotDePasse.clear();
    p.Base.clear();
    // Over TCP itself: the other tests of the process reach this server through its socket.
    DeclarerServeurParSocket(u"%1:%2"_s.arg(p.Hote).arg(p.Port), {}, -1);
    TMariaDBConnexion cnx;
    EXPECT_THROW(cnx.Connecter(p), EMariaDBError);
}

} // namespace

// In an installed service the passwords file lives in the state folder it writes, the account file's
// folder being read-only to it: the file an older installation left there is taken over once, and
// from then on only the new one is read and written.
TEST(FichierDesComptes, ReprisUneFoisDepuisLeDossierDuCompte)
{
    QTemporaryDir etc;
    QTemporaryDir etat;
    const QString compte = etc.filePath(u"QELVeyClient.conf"_s);
    const QString ancien = etc.filePath(u"QELVeyClient.comptes"_s);
    CompteSysteme::EcrireFichierPrive(ancien, "qel_a_0f0f0f=ancien\n", u"essai"_s);
    EXPECT_EQ(ComptesCollaborateurs::CheminMotsDePasse(compte), ancien);

    const QString nouveau = etat.filePath(u"QELVeyClient.comptes"_s);
    qputenv("QEL_VEYCLIENT_COMPTES", QFile::encodeName(nouveau));
    const auto retablir = qScopeGuard([] { qunsetenv("QEL_VEYCLIENT_COMPTES"); });
    EXPECT_EQ(ComptesCollaborateurs::CheminMotsDePasse(compte), nouveau);
    EXPECT_EQ(CompteSysteme::LireFichierPrive(nouveau, u"essai"_s), QByteArray("qel_a_0f0f0f=ancien\n"));
    CompteSysteme::EcrireFichierPrive(nouveau, "qel_a_0f0f0f=nouveau\n", u"essai"_s);
    EXPECT_EQ(ComptesCollaborateurs::CheminMotsDePasse(compte), nouveau);
    EXPECT_EQ(CompteSysteme::LireFichierPrive(nouveau, u"essai"_s), QByteArray("qel_a_0f0f0f=nouveau\n"));
    EXPECT_EQ(CompteSysteme::LireFichierPrive(ancien, u"essai"_s), QByteArray("qel_a_0f0f0f=ancien\n"));
}
