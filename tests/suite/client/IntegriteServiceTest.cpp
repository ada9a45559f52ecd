// The common bases as the component's service finds them: a collaborator's account, handed out by the
// service, cannot plant anything there, and what an older installation left there (a view in the place
// of a table the service reads with the system account) neither runs nor is trusted. These tests plant
// such things in the server's common base, which every sign-in checks: they run alone (see
// CMakeLists.txt).
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

class IntegriteServiceTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        ConnecterServeur(FRoot);
        FCommune = BaseCommuneEssai(FRoot);
    }

    // Whether A was given a right on D2, which the planted function does when it runs.
    bool DroitVole()
    {
        return !LignesSql(FRoot, u"SELECT 1 FROM %1.DROIT_DOSSIER WHERE DD_COL_CODE = 'A' AND DD_DOS_CODE = "
                                 "'D2'"_s.arg(TMariaDBConnexion::Identifiant(FBase.Nom())))
                    .isEmpty();
    }

    TMariaDBConnexion FRoot;
    QString FCommune;
};

} // namespace

TEST_F(IntegriteServiceTest, RienDePlanteDansUneBaseCommuneNeTourneDansLeService)
{
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.DonnerDroitAdministration(u"A"_s);
    admin.DefinirAdresse(u"REPERTOIRE_COMMUN"_s, CheminEssai("COMMON_DIR"));
    const QString structure = CheminEssai("COMMON_DIR") + u"/base/DB_C_SUPERVISEUR_PAIE.STRUCT"_s;
    const QString commune = ComptesCollaborateurs::BasesCommunes().value(0);
    // A session of the service opened while the base is clean.
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()))
        << cnx->errmsgcomplet().toStdString();

    // The account the service hands A creates nothing there, and cannot put a view in a table's place.
    const std::shared_ptr<ConnexionSysteme> compte = cnx->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte);
    TMariaDBConnexion sienne;
    ConnecterCompte(sienne, compte->login(), compte->password());
    const QString donnees = FCommune + u".QEL_ESSAI_DONNEES"_s;
    for (const QString &sql : {
             u"CREATE SQL SECURITY INVOKER VIEW %1.VERSION_BASE AS SELECT 4 AS VB_I_TYPE"_s.arg(FCommune),
             u"CREATE TABLE %1.VERSION_BASE (VB_I_TYPE INT, VB_I_VERSION INT)"_s.arg(FCommune),
             u"CREATE FUNCTION %1.QEL_ESSAI_F() RETURNS INT SQL SECURITY INVOKER RETURN 1"_s.arg(FCommune),
             u"RENAME TABLE %1 TO %2.QEL_ESSAI_AUTRE"_s.arg(donnees, FCommune),
             u"DROP TABLE %1"_s.arg(donnees),
         })
        EXPECT_THROW(sienne.Executer(sql), EMariaDBError) << sql.toStdString();

    // Found there all the same: a function that gives A a right on D2 when it runs with the rights of
    // whoever reads it, behind a view named as the version table an upgrade reads with the system
    // account. The server's own version table, when there is one, is set aside meanwhile.
    const bool versionPresente =
        !LignesSql(FRoot, u"SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                          "%1 AND UPPER(TABLE_NAME) = 'VERSION_BASE'"_s.arg(FRoot.Litteral(commune)))
             .isEmpty();
    if (versionPresente)
        FRoot.Executer(u"RENAME TABLE %1.VERSION_BASE TO %1.QEL_ESSAI_VERSION_DE_COTE"_s.arg(FCommune));
    const QString fonction = FCommune + u".QEL_ESSAI_VOL"_s;
    FRoot.Executer(u"CREATE FUNCTION %1() RETURNS INT SQL SECURITY INVOKER MODIFIES SQL DATA BEGIN "
                   "INSERT IGNORE INTO %2.DROIT_DOSSIER (DD_COL_CODE, DD_DOS_CODE) VALUES ('A', 'D2'); "
                   "RETURN 1; END"_s.arg(fonction, TMariaDBConnexion::Identifiant(FBase.Nom())));
    FRoot.Executer(u"CREATE SQL SECURITY INVOKER VIEW %1.VERSION_BASE AS SELECT 4 AS VB_I_TYPE, %2() AS "
                   "VB_I_VERSION"_s.arg(FCommune, fonction));
    const auto retirer = qScopeGuard([&] {
        FRoot.Executer(u"DROP VIEW IF EXISTS %1.VERSION_BASE"_s.arg(FCommune));
        FRoot.Executer(u"DROP FUNCTION IF EXISTS %1"_s.arg(fonction));
        if (versionPresente)
            FRoot.Executer(u"RENAME TABLE %1.QEL_ESSAI_VERSION_DE_COTE TO %1.VERSION_BASE"_s.arg(FCommune));
    });

    // The session opened before refuses to compare or upgrade the base, naming the view.
    EXPECT_FALSE(cnx->isMajNecessaire(commune, structure));
    EXPECT_TRUE(cnx->errmsgcomplet().contains(u"vue "_s)) << cnx->errmsgcomplet().toStdString();
    EXPECT_FALSE(cnx->majBDD(commune, structure, {}));
    EXPECT_TRUE(cnx->errmsgcomplet().contains(u"vue "_s)) << cnx->errmsgcomplet().toStdString();
    // New sign-ins, the collaborator's and the system account's, are refused.
    auto autre = QELConnexion::Create();
    EXPECT_FALSE(autre->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    EXPECT_TRUE(autre->errmsgcomplet().contains(u"bases communes"_s)) << autre->errmsgcomplet().toStdString();
    EXPECT_FALSE(autre->ConnectMaintenance(FCompte.Login, FCompte.Password, FServeur));
    EXPECT_TRUE(autre->errmsgcomplet().contains(u"bases communes"_s)) << autre->errmsgcomplet().toStdString();
    // Nothing ran.
    EXPECT_FALSE(DroitVole());
}
