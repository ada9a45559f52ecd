// The common bases as the system and administration accounts find them before they work: a view,
// routine, trigger or event planted there (as a collaborator's account could once) makes them refuse,
// so that nothing planted runs with their rights. These tests plant such things in the server's
// common base, which every sign-in checks: they run alone (see CMakeLists.txt).
#include "suite/client/ComptesCollaborateurs.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <QScopeGuard>

namespace {

class IntegriteBasesCommunesTest : public BaseClientTest
{
protected:
    void SetUp() override
    {
        BaseClientTest::SetUp();
        if (IsSkipped())
            return;
        Peupler();
        ConnecterServeur(FRoot);
        FCommune = BaseCommuneEssai(FRoot);
        FAvancement = TableAvancementEssai(FRoot);
    }

    // Whether A was given a right on D2, which the planted function would do.
    bool DroitVole()
    {
        return !LignesSql(FRoot, u"SELECT 1 FROM %1.DROIT_DOSSIER WHERE DD_COL_CODE = 'A' AND DD_DOS_CODE = "
                                 "'D2'"_s.arg(TMariaDBConnexion::Identifiant(FBase.Nom())))
                    .isEmpty();
    }

    TMariaDBConnexion FRoot;
    QString FCommune;
    QString FAvancement;
};

TEST_F(IntegriteBasesCommunesTest, UnObjetPlanteDansUneBaseCommuneFaitRefuserLesComptesPrivilegies)
{
    // A function that gives A a right on D2 when it runs with the rights of whoever reads it.
    const QString fonction = FCommune + u".QEL_ESSAI_VOL"_s;
    const QString vol = u"CREATE FUNCTION %1() RETURNS INT SQL SECURITY INVOKER MODIFIES SQL DATA BEGIN "
                        "INSERT IGNORE INTO %2.DROIT_DOSSIER (DD_COL_CODE, DD_DOS_CODE) VALUES ('A', 'D2'); "
                        "RETURN 1; END"_s.arg(fonction, TMariaDBConnexion::Identifiant(FBase.Nom()));
    const struct
    {
        const char *Objet;
        QStringList Planter;
        QStringList Retirer;
        QString Nomme;
    } cas[] = {
        {"vue sur la fonction",
         {vol,
          u"CREATE SQL SECURITY INVOKER VIEW %1.QEL_ESSAI_VUE AS SELECT %2() AS X"_s.arg(FCommune, fonction)},
         {u"DROP VIEW IF EXISTS %1.QEL_ESSAI_VUE"_s.arg(FCommune),
          u"DROP FUNCTION IF EXISTS %1"_s.arg(fonction)},
         u"vue "_s},
        {"fonction seule", {vol}, {u"DROP FUNCTION IF EXISTS %1"_s.arg(fonction)}, u"function "_s},
        {"procédure",
         {u"CREATE PROCEDURE %1.QEL_ESSAI_PROC() SELECT 1"_s.arg(FCommune)},
         {u"DROP PROCEDURE IF EXISTS %1.QEL_ESSAI_PROC"_s.arg(FCommune)},
         u"procedure "_s},
        {"déclencheur",
         {u"CREATE TRIGGER %1.QEL_ESSAI_DECL BEFORE INSERT ON %1.QEL_ESSAI_DONNEES FOR EACH ROW SET NEW.A = "
          "NEW.A"_s.arg(FCommune)},
         {u"DROP TRIGGER IF EXISTS %1.QEL_ESSAI_DECL"_s.arg(FCommune)},
         u"déclencheur "_s},
        // Named as those that keep the collaborators to their progress rows, with a body of its own.
        {"déclencheur de l'avancement",
         {u"DROP TRIGGER IF EXISTS %1.qel_avancement_suppr"_s.arg(FCommune),
          u"CREATE TRIGGER %1.qel_avancement_suppr BEFORE DELETE ON %2 FOR EACH ROW SET @x = 1"_s.arg(
              FCommune, FAvancement)},
         {u"DROP TRIGGER IF EXISTS %1.qel_avancement_suppr"_s.arg(FCommune)},
         u"déclencheur "_s},
        {"événement",
         {u"CREATE EVENT %1.QEL_ESSAI_EVT ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM "
          "%1.QEL_ESSAI_DONNEES"_s.arg(FCommune)},
         {u"DROP EVENT IF EXISTS %1.QEL_ESSAI_EVT"_s.arg(FCommune)},
         u"événement "_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Objet);
        for (const QString &sql : c.Planter)
            FRoot.Executer(sql);
        const auto retirer = qScopeGuard([&] {
            for (const QString &sql : c.Retirer)
                FRoot.Executer(sql);
        });
        // The check names what it found.
        try {
            ComptesCollaborateurs::ControlerBasesCommunes(FRoot);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(c.Nomme)) << e.Message().toStdString();
        }
        // The administration command, the sign-in and the service sign-in refuse to start.
        EXPECT_THROW(TAdministrationClient(FCompte, FServeur, FBase.Nom()), Exception);
        TConnexionClient cnx(CheminCompte());
        EXPECT_FALSE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        EXPECT_TRUE(cnx.ErrMsgComplet().contains(u"bases communes"_s)) << cnx.ErrMsgComplet().toStdString();
        EXPECT_FALSE(cnx.ConnectSysteme(FCompte.Login, FCompte.Password, FServeur, FBase.Nom()));
        EXPECT_FALSE(DroitVole());
    }
    // Once removed, everything starts again, and nothing ran.
    EXPECT_NO_THROW(TAdministrationClient(FCompte, FServeur, FBase.Nom()));
    TConnexionClient cnx(CheminCompte());
    EXPECT_TRUE(cnx.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx.ErrMsgComplet().toStdString();
    EXPECT_FALSE(cnx.DossierAutorise(u"D2"_s));
    EXPECT_FALSE(DroitVole());
    // The triggers a session's account puts in place on the progress rows pass, exactly as made.
    EXPECT_TRUE(cnx.CompteSysteme(u"@acces"_s).has_value()) << cnx.ErrMsgComplet().toStdString();
    EXPECT_EQ(LignesSql(FRoot, u"SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_NAME LIKE "
                               "'qel\\_avancement\\_%'"_s),
              QStringList{u"3"_s});
    EXPECT_NO_THROW(ComptesCollaborateurs::ControlerBasesCommunes(FRoot));
}

} // namespace
