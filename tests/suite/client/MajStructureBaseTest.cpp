// A dossier base made or brought to its structure, and a dossier's bases restored, failed at each statement,
// at each commit and with the link cut before each.
#include "suite/client/MajStructureBase.h"
#include "dal/StructureBase.h"
#include "suite/client/AdministrationClient.h"
#include "suite/client/OutilsSql.h"
#include "suite/client/VerrousServeur.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

class MajStructureBaseTest : public BaseClientTest
{
protected:
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
        ConnecterServeur(FServeurTest);
        FBaseDossier = u"paie_m"_s + FBase.Nom().right(8);
    }
    void TearDown() override
    {
        if (FServeurTest.Connectee())
            for (const QString &base : Bases())
                FServeurTest.Executer(
                    u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
        BaseClientTest::TearDown();
    }

    // The dossier's base and the scratch bases its upgrades make.
    QStringList Bases()
    {
        QString motif = FBaseDossier;
        motif.replace(u'_', u"\\_"_s);
        QStringList bases;
        TMariaDBResultat r(FServeurTest,
                           u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1 OR "
                           "SCHEMA_NAME LIKE %2 ORDER BY SCHEMA_NAME"_s.arg(
                               FServeurTest.Litteral(FBaseDossier), FServeurTest.Litteral(motif + u"\\_%"_s)),
                           true);
        while (r.Suivant())
            bases << r.Texte(0);
        return bases;
    }

    static void Lire(const QString &Commun, TStructureBase &Structure, QString &Texte)
    {
        MajStructureBase::LireFichier(
            TestSupport::DataFile(u"client/"_s + Commun + u"/base/DB_PAIE.STRUCT"_s), Structure, Texte);
    }

    TMariaDBConnexion FServeurTest;
    QString FBaseDossier;
};

// The payroll base's line indexes hold each line's payslip, rubrique and amounts, what the
// establishment's reports read (the journal amounts 1 to 7, the tax sheet 1, 3 and 7), so that the server
// reads an index rather than the lines' rows: a base made when the index held the payslip alone, without
// the tax sheet's, gets both at its upgrade, its lines kept.
TEST_F(MajStructureBaseTest, LIndexDesLignesDUneBaseAncienneTientCeQueLisentLesEditions)
{
    TStructureBase structure;
    QString texte;
    MajStructureBase::LireFichier(CheminEssai("COMMON_DIR") + u"/base/DB_PAIE.STRUCT"_s, structure, texte);
    MajStructureBase::Appliquer(FServeurTest, FBaseDossier, structure, tbPaie, texte);
    const QString lignes = TMariaDBConnexion::Identifiant(FBaseDossier) + u".LIGNE_BULLETIN"_s;
    FServeurTest.Executer(
        u"ALTER TABLE %1 DROP INDEX IX_LB_BUL, DROP INDEX IX_LB_BUL_FISC, ADD INDEX IX_LB_BUL (BUL_ID)"_s.arg(
            lignes));
    FServeurTest.Executer(
        u"INSERT INTO %1 (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_7) VALUES (7, 2000, "
        "151.67, 2000, 0), (7, 9950, 0, 0, 1562.4)"_s.arg(lignes));
    const auto lire = [&](const QString &Sql) {
        QStringList l;
        TMariaDBResultat r(FServeurTest, Sql, true);
        while (r.Suivant())
            l << r.Texte(0);
        return l;
    };
    const auto colonnes = [&](const QString &Index) {
        return lire(u"SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 AND "
                    "TABLE_NAME = 'LIGNE_BULLETIN' AND INDEX_NAME = %2 ORDER BY SEQ_IN_INDEX"_s.arg(
                        FServeurTest.Litteral(FBaseDossier), FServeurTest.Litteral(Index)));
    };
    ASSERT_EQ(colonnes(u"IX_LB_BUL"_s), QStringList{u"BUL_ID"_s});
    ASSERT_TRUE(colonnes(u"IX_LB_BUL_FISC"_s).isEmpty());

    EXPECT_TRUE(MajStructureBase::Appliquer(FServeurTest, FBaseDossier, structure, tbPaie, texte));
    EXPECT_EQ(colonnes(u"IX_LB_BUL"_s),
              (QStringList{u"BUL_ID"_s, u"RUB_ID"_s, u"LB_R_MT_1"_s, u"LB_R_MT_2"_s, u"LB_R_MT_3"_s,
                           u"LB_R_MT_4"_s, u"LB_R_MT_5"_s, u"LB_R_MT_6"_s, u"LB_R_MT_7"_s}));
    EXPECT_EQ(colonnes(u"IX_LB_BUL_FISC"_s),
              (QStringList{u"BUL_ID"_s, u"RUB_ID"_s, u"LB_R_MT_1"_s, u"LB_R_MT_3"_s, u"LB_R_MT_7"_s}));
    EXPECT_EQ(lire(u"SELECT CONCAT_WS('|', BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_3, LB_R_MT_7) FROM %1 ORDER BY "
                   "LB_ID"_s.arg(lignes)),
              (QStringList{u"7|2000|151.67|2000|0"_s, u"7|9950|0|0|1562.4"_s}));
    EXPECT_TRUE(MajStructureBase::Comparer(FServeurTest, FBaseDossier, structure, tbPaie).AJour());
}

// The base made from nothing and a base of the first structure with rows brought to the second (a
// column widened, one added, an index, a new table, the version row): the upgrade builds the new tables
// in a scratch base and swaps them in with one statement, so a failed run leaves the base as it was, and
// the next run drops what a run killed half-way left behind and completes it.
TEST_F(MajStructureBaseTest, UneMiseAJourInterrompueAChaqueEtapeLaisseLaBaseIntacte)
{
    TStructureBase v1;
    TStructureBase v2;
    QString texteV1;
    QString texteV2;
    Lire(u"commun-v1"_s, v1, texteV1);
    Lire(u"commun-v2"_s, v2, texteV2);
    const QStringList tables = v2.Tables();
    for (const bool depuisV1 : {false, true}) {
        SCOPED_TRACE(depuisV1 ? "v1 -> v2" : "absente -> v2");
        TMariaDBConnexion systeme;
        ConduitePannes::TRoute route;
        route.Nom = depuisV1 ? u"mise à jour"_s : u"création"_s;
        route.Echantillon = ConduitePannes::EchantillonCI(3);
        route.Preparer = [&] {
            for (const QString &base : Bases())
                FServeurTest.Executer(u"DROP DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
            if (depuisV1) {
                MajStructureBase::Appliquer(FServeurTest, FBaseDossier, v1, tbPaie, texteV1);
                FServeurTest.Executer(
                    u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM) VALUES (1, 'S1', 'Dupont')"_s
                        .arg(FBaseDossier));
            }
            systeme.Deconnecter();
            ConnecterServeur(systeme);
        };
        route.Rouler = [&] {
            // The program opens a new session for each dossier it opens.
            if (!systeme.Connectee()) {
                systeme.Deconnecter();
                ConnecterServeur(systeme);
            }
            return MajStructureBase::Appliquer(systeme, FBaseDossier, v2, tbPaie, texteV2);
        };
        // The rows and the columns and indexes of each table, and the scratch bases left on the server
        // (they hold copies of the dossier's rows).
        route.Empreintes = [&] {
            ConduitePannes::TEmpreintes e;
            const QStringList bases = Bases();
            e.insert(u"bases"_s, bases.join(u','));
            if (!bases.contains(FBaseDossier))
                return e;
            TMariaDBParametres p = FBase.Parametres();
            p.Base = FBaseDossier;
            e.insert(ConduitePannes::EmpreintesMariaDB(p, tables));
            TMariaDBResultat r(
                FServeurTest,
                u"SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IFNULL(COLUMN_DEFAULT, '') FROM "
                "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME, ORDINAL_POSITION"_s
                    .arg(FServeurTest.Litteral(FBaseDossier)),
                true);
            while (r.Suivant())
                e[u"colonnes "_s + r.Texte(0)] += r.Texte(1) + u' ' + r.Texte(2) + u' ' + r.Texte(3) + u';';
            TMariaDBResultat i(
                FServeurTest,
                u"SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME FROM "
                "information_schema.STATISTICS WHERE TABLE_SCHEMA = %1 "
                "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"_s.arg(FServeurTest.Litteral(FBaseDossier)),
                true);
            while (i.Suivant())
                e[u"index "_s + i.Texte(0)] += i.Texte(1) + u' ' + i.Texte(2) + u' ' + i.Texte(3) + u';';
            return e;
        };
        route.TransactionsOuvertes = [&] {
            QStringList ouvertes;
            if (systeme.Connectee() && systeme.TransactionEnCours())
                ouvertes << u"session de la mise à jour"_s;
            return ouvertes;
        };
        route.SauverApres = [&]() -> QString {
            if (!Bases().contains(FBaseDossier))
                return {};
            // On the road's session, as the program saves on the session that opened the dossier (a new
            // one only when its link was lost).
            if (!systeme.Connectee()) {
                systeme.Deconnecter();
                ConnecterServeur(systeme);
            }
            systeme.Executer(
                u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM) VALUES (9, 'S9', 'Martin')"_s.arg(
                    TMariaDBConnexion::Identifiant(FBaseDossier)));
            TMariaDBConnexion autre;
            ConnecterServeur(autre);
            TMariaDBResultat r(autre,
                               u"SELECT COUNT(*) FROM %1.SALARIE WHERE SAL_ID = 9"_s.arg(
                                   TMariaDBConnexion::Identifiant(FBaseDossier)),
                               true);
            return r.Suivant() && r.Texte(0) == u"1"_s ? QString() : u"le salarié 9 est absent"_s;
        };
        route.Terminer = [&] { systeme.Deconnecter(); };
        const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
        EXPECT_GE(rendu.Etapes, 6);
        EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
        EXPECT_TRUE(MajStructureBase::Comparer(FServeurTest, FBaseDossier, v2, tbPaie).AJour());
        EXPECT_EQ(Bases(), QStringList{FBaseDossier});
    }
}

} // namespace

namespace {

// A dossier's payroll and DSN bases restored together, failed at each statement, at each commit and with
// the link cut before each: both bases are loaded into working bases and swapped in by one statement,
// so a failed run leaves both as they were; the working bases a lost session left behind go at the
// tools' next connection, which is where the road starts.
TEST_F(MajStructureBaseTest, UneRestaurationInterrompueAChaqueEtapeRemplaceLesDeuxBasesOuAucune)
{
    Peupler();
    const QString commun = CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s;
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, commun);
    const QString paie = FBaseDossier;
    const QString dsn = u"dsn_m"_s + FBase.Nom().right(8);
    const auto effacer = qScopeGuard([&] {
        FServeurTest.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(dsn)));
    });
    TStructureBase structurePaie;
    TStructureBase structureDsn;
    QString texte;
    MajStructureBase::LireFichier(commun + u"/base/DB_PAIE.STRUCT"_s, structurePaie, texte);
    MajStructureBase::LireFichier(commun + u"/base/DSN.STRUCT"_s, structureDsn, texte);
    // The bases as they are when the restore starts, with other rows than the archive's.
    const auto remplir = [&](const QString &Salarie, const QString &Mois) {
        for (const QString &base : {paie, dsn})
            FServeurTest.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
        CreerBaseDossier(FServeurTest, paie, commun);
        MajStructureBase::Appliquer(FServeurTest, dsn, structureDsn, tbDsn, texte);
        FServeurTest.Executer(u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('S1', %2)"_s.arg(
            paie, FServeurTest.Litteral(Salarie)));
        FServeurTest.Executer(
            u"INSERT INTO %1.DECLARATION (DEC_MOIS) VALUES (%2)"_s.arg(dsn, FServeurTest.Litteral(Mois)));
    };
    remplir(u"Archivé"_s, u"202401"_s);
    TOutilsSql outils;
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
        << outils.ErrMsgComplet().toStdString();
    ASSERT_TRUE(outils.Sauvegarde(paie, FDossier.path(), u"paie.sql.gz"_s))
        << outils.ErrMsgComplet().toStdString();
    ASSERT_TRUE(outils.Sauvegarde(dsn, FDossier.path(), u"dsn.sql.gz"_s))
        << outils.ErrMsgComplet().toStdString();
    const QList<QPair<QString, QString>> fichiers{{FDossier.filePath(u"paie.sql.gz"_s), paie},
                                                  {FDossier.filePath(u"dsn.sql.gz"_s), dsn}};

    ConduitePannes::TRoute route;
    route.Nom = u"restauration"_s;
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        remplir(u"Courant"_s, u"202406"_s);
        outils.Deconnect();
    };
    route.Rouler = [&] {
        // The program connects the tools for each restore it runs.
        if (!outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
            return false;
        return outils.RestaureBases(fichiers);
    };
    route.Empreintes = [&] {
        TMariaDBParametres p = FBase.Parametres();
        p.Base = paie;
        ConduitePannes::TEmpreintes e = ConduitePannes::EmpreintesMariaDB(p, structurePaie.Tables());
        p.Base = dsn;
        for (const auto &[table, empreinte] :
             ConduitePannes::EmpreintesMariaDB(p, structureDsn.Tables()).asKeyValueRange())
            e.insert(u"dsn."_s + table, empreinte);
        return e;
    };
    route.TransactionsOuvertes = [&] {
        TMariaDBParametres p = FBase.Parametres();
        p.Base = paie;
        return ConduitePannes::VerrousRestes(p, structurePaie.Tables());
    };
    route.Terminer = [&] { outils.Deconnect(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    // The archive's rows, and no working base once the tools connect again.
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
    TMariaDBResultat r(FServeurTest,
                       u"SELECT SAL_NOM FROM %1.SALARIE"_s.arg(TMariaDBConnexion::Identifiant(paie)), true);
    ASSERT_TRUE(r.Suivant());
    EXPECT_EQ(r.Texte(0), u"Archivé"_s);
    for (const QString &base : {paie, dsn}) {
        TMariaDBResultat restes(
            FServeurTest,
            u"SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE %1"_s.arg(
                FServeurTest.Litteral(QString(base).replace(u'_', u"\\_"_s) + u"\\_qel%"_s)),
            true);
        ASSERT_TRUE(restes.Suivant());
        EXPECT_EQ(restes.Texte(0), u"0"_s) << base.toStdString();
    }
}

// The swap of a restore waits for a reader of the base while the program that asked for it is there,
// and goes through once the reader lets go; once that program is gone (the service sees its connection
// close), the swap stops waiting and the base stays as it was, whenever the reader lets go.
TEST_F(MajStructureBaseTest, UnBasculementNAttendSesLecteursQueTantQueSonProgrammeEstLa)
{
    Peupler();
    const QString commun = CheminEssai("TEST_DATA_DIR") + u"/client/commun-v1"_s;
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, commun);
    const QString paie = FBaseDossier;
    const auto salarie = [&](const QString &Nom) {
        FServeurTest.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(paie)));
        CreerBaseDossier(FServeurTest, paie, commun);
        FServeurTest.Executer(u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('S1', %2)"_s.arg(
            paie, FServeurTest.Litteral(Nom)));
    };
    const auto nom = [&] {
        TMariaDBResultat r(FServeurTest, u"SELECT SAL_NOM FROM %1.SALARIE"_s.arg(paie), true);
        QString n = r.Suivant() ? r.Texte(0) : QString();
        while (r.Suivant()) {
        }
        return n;
    };
    salarie(u"Archivé"_s);
    TOutilsSql outils;
    ASSERT_TRUE(outils.ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur))
        << outils.ErrMsgComplet().toStdString();
    ASSERT_TRUE(outils.Sauvegarde(paie, FDossier.path(), u"paie.sql.gz"_s))
        << outils.ErrMsgComplet().toStdString();

    static std::atomic<bool> present{true};
    TOutilsSql::DefinirAppelant([] { return present.load(); });
    const auto sansAppelant = qScopeGuard([] { TOutilsSql::DefinirAppelant(nullptr); });
    for (const bool part : {false, true}) {
        SCOPED_TRACE(part ? "program gone" : "program there");
        salarie(u"Courant"_s);
        present = true;
        TMariaDBConnexion lecteur;
        lecteur.Connecter(FBase.Parametres());
        lecteur.DebutTransaction();
        {
            TMariaDBResultat r(lecteur, u"SELECT * FROM %1.SALARIE"_s.arg(paie), true);
            while (r.Suivant()) {
            }
        }
        std::atomic<bool> restauree{false}, fini{false};
        std::thread fil([&] {
            restauree = outils.RestaureBases({{FDossier.filePath(u"paie.sql.gz"_s), paie}});
            fini = true;
        });
        // The swap waits for the reader, longer than a slice of its wait.
        const QString attente =
            u"SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE %1"_s.arg(
                FServeurTest.Litteral(u"RENAME TABLE "_s + TMariaDBConnexion::Identifiant(paie) + u"%"_s));
        const auto renommages = [&] {
            TMariaDBResultat r(FServeurTest, attente, true);
            return r.Suivant() ? r.Texte(0).toInt() : 0;
        };
        QElapsedTimer montre;
        montre.start();
        while (renommages() == 0 && montre.elapsed() < 60000)
            QThread::msleep(20);
        EXPECT_EQ(renommages(), 1);
        QThread::msleep(1500);
        if (part) {
            // The restore ends while the reader still holds the base: nothing is left to swap it later
            // (the tools' own lock delay is a minute).
            present = false;
            montre.restart();
            while (!fini && montre.elapsed() < 30000)
                QThread::msleep(20);
            EXPECT_TRUE(fini.load());
        }
        lecteur.Annuler();
        fil.join();
        EXPECT_EQ(restauree.load(), !part) << outils.ErrMsgComplet().toStdString();
        EXPECT_EQ(nom(), part ? u"Courant"_s : u"Archivé"_s);
    }
}

// The upgrade's lock is named by the server's own key, the same from every installation account's
// session and not from the base's name alone; whoever waits on it is told who holds it: the
// collaborator a session of this process took it for, else the account of the session.
TEST_F(MajStructureBaseTest, LeVerrouDeMiseAJourNommeSonDetenteur)
{
    TMariaDBConnexion tenant;
    ConnecterServeur(tenant);
    const QString nom = VerrousServeur::Nom(tenant, u"qel_maj_"_s, FBaseDossier);
    EXPECT_EQ(VerrousServeur::Nom(FServeurTest, u"qel_maj_"_s, FBaseDossier), nom);
    EXPECT_TRUE(nom.startsWith(u"qel_maj_"_s) && nom.size() == 48) << nom.toStdString();
    EXPECT_NE(VerrousServeur::Nom(tenant, u"qel_maj_"_s, FBaseDossier + u'x'), nom);
    EXPECT_FALSE(nom.contains(QString::fromLatin1(
        QCryptographicHash::hash(FBaseDossier.toUtf8(), QCryptographicHash::Sha1).toHex().left(12))));

    EXPECT_TRUE(VerrousServeur::Detenteur(FServeurTest, nom).isEmpty());
    ASSERT_EQ(LignesSql(tenant, u"SELECT GET_LOCK(%1, 0)"_s.arg(tenant.Litteral(nom))), QStringList{u"1"_s});
    const QString compte = LignesSql(tenant, u"SELECT SUBSTRING_INDEX(USER(), '@', 1)"_s).value(0);
    EXPECT_EQ(VerrousServeur::Detenteur(FServeurTest, nom),
              u"la session %1 du compte %2"_s.arg(tenant.IdSession()).arg(compte));
    {
        const VerrousServeur::TDetention detention(
            tenant,
            VerrousServeur::Collaborateur(
                {{u"COL_CODE"_s, u"A"_s}, {u"COL_PRENOM"_s, u"Anne"_s}, {u"COL_NOM"_s, u"Martin"_s}}));
        EXPECT_EQ(VerrousServeur::Detenteur(FServeurTest, nom), u"le collaborateur Anne Martin (A)"_s);
    }
    // An upgrade that finds it held waits, then says who holds it, and leaves the base as it was.
    TStructureBase structure;
    QString texte;
    Lire(u"commun-v1"_s, structure, texte);
    try {
        MajStructureBase::Appliquer(FServeurTest, FBaseDossier, structure, tbPaie, texte, 1);
        ADD_FAILURE() << "the upgrade went on without its lock";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  u"La base %1 est déjà en cours de mise à jour par un autre poste (la session %2 "
                  "du compte %3) : réessayez plus tard."_s.arg(FBaseDossier)
                      .arg(tenant.IdSession())
                      .arg(compte));
    }
    EXPECT_TRUE(Bases().isEmpty());
    LignesSql(tenant, u"SELECT RELEASE_LOCK(%1)"_s.arg(tenant.Litteral(nom)));
    EXPECT_TRUE(VerrousServeur::Detenteur(FServeurTest, nom).isEmpty());
    EXPECT_TRUE(MajStructureBase::Appliquer(FServeurTest, FBaseDossier, structure, tbPaie, texte));
}

} // namespace
