#include "base/QELException.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "suite/client/MajStructureBase.h"
#include "suite/client/VerrousServeur.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace NET::QELVeyClientCOM;

namespace {

// The dossier's payroll bases, created by the component, dropped at the end of the test.
class PaieClientTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped())
            return;
        // A code of its own, so that tests running at once never share bases.
        FCode = u"P"_s + FBase.Nom().right(12);
        FInterdit = u"Q"_s + FBase.Nom().right(12);
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.AjouterDossier(FCode, u"Paie"_s, u"C1"_s);
        admin.AjouterDossier(FInterdit, u"Interdit"_s, u"C1"_s);
        admin.DonnerDroitDossier(u"A"_s, FCode);
        admin.DefinirParametresPaie(u"C1"_s, {{u"PPC_ADRESSE_SERVEUR_DOSSIERS"_s, FServeur},
                                              {u"PPC_ADRESSE_SERVEUR_COMMUNS"_s, u"communs"_s},
                                              {u"PPC_VERSION_SERVICE"_s, u"5.2"_s}});
        Commun(u"commun-v1"_s);
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        FServeurSql.Connecter(p);
    }
    void TearDown() override
    {
        if (FServeurSql.Connectee())
            for (const QString &code : {FCode, FInterdit})
                for (const QString &prefixe : {u"paie_"_s, u"dsn_"_s, u"gen_"_s})
                    FServeurSql.Executer(
                        u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(prefixe + code)));
        if (FServeurSql.Connectee())
            for (const QString &base : std::as_const(FAutresBases))
                FServeurSql.Executer(
                    u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
        AvecAssemblyClient::TearDown();
    }
    void Commun(const QString &Dossier)
    {
        TAdministrationClient(FCompte, FServeur, FBase.Nom())
            .DefinirAdresse(u"REPERTOIRE_COMMUN"_s, TestSupport::DataFile(u"client/"_s + Dossier));
    }
    // A common folder of the test's own, made the installation's: its "base" folder holds the given
    // structure files (name, path of the text) and SQL files (name, text).
    QString CommunPropre(const QList<std::pair<QString, QString>> &Structures,
                         const QList<std::pair<QString, QByteArray>> &Sql = {})
    {
        QDir(FCommun.path()).mkpath(u"base"_s);
        for (const auto &[nom, source] : Structures) {
            QFile::remove(FCommun.filePath(u"base/"_s + nom));
            EXPECT_TRUE(QFile::copy(source, FCommun.filePath(u"base/"_s + nom))) << nom.toStdString();
        }
        for (const auto &[nom, texte] : Sql) {
            QFile fichier(FCommun.filePath(u"base/"_s + nom));
            EXPECT_TRUE(fichier.open(QIODevice::WriteOnly));
            fichier.write(texte);
        }
        TAdministrationClient(FCompte, FServeur, FBase.Nom())
            .DefinirAdresse(u"REPERTOIRE_COMMUN"_s, FCommun.path());
        return FCommun.filePath(u"base"_s);
    }
    QStringList Lignes(const QString &Sql) { return LignesSql(FServeurSql, Sql); }
    QString Adresse(const QString &Code)
    {
        return Lignes(u"SELECT DOS_ADRID FROM %1.DOSSIER WHERE DOS_CODE = '%2'"_s.arg(FBase.Nom(), Code))
            .value(0);
    }
    // The addresses of the progress rows a restore left owed in the payroll base (none before its swap).
    QStringList EnAttente(const QString &Paie)
    {
        if (Lignes(u"SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = "
                   "'QEL_RESTAU_AVANCEMENT'"_s.arg(Paie.toLower()))
                .isEmpty())
            return {};
        return Lignes(u"SELECT ADR_ID FROM %1.QEL_RESTAU_AVANCEMENT"_s.arg(Paie));
    }
    // Collaborator A's tools, the dossier's payroll base made and backed up, and a restore record of that
    // backup for the dossier, its address still to name.
    struct TRestaurationEssai
    {
        decltype(QELConnexion::Create()) Connexion;
        decltype(QELOutilsSql::Create()) Outils;
        decltype(QELFiltreRestauration::Create()) Restauration;
        QString Paie;
    };
    void PreparerRestauration(TRestaurationEssai &R)
    {
        R.Connexion = QELConnexion::Create();
        ASSERT_TRUE(R.Connexion->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        const std::shared_ptr<ConnexionSysteme> compte = R.Connexion->getCompteQELSys(u"@acces"_s);
        ASSERT_TRUE(compte);
        R.Paie = u"paie_"_s + FCode;
        TAdministrationClient(FCompte, FServeur, FBase.Nom())
            .DefinirAdresse(u"REPERTOIRE_COMMUN"_s, CheminEssai("COMMON_DIR"));
        CreerBaseDossier(FServeurSql, R.Paie, CheminEssai("COMMON_DIR"));
        R.Outils = QELOutilsSql::Create();
        ASSERT_TRUE(R.Outils->ConnectMaintenance(compte->login(), compte->password(), FServeur))
            << R.Outils->errmsgcomplet().toStdString();
        auto sauvegarde = QELFiltreSauvegarde::Create();
        sauvegarde->Setrepertoire(FCommun.path());
        sauvegarde->Setfichier(u"paie.sql.gz"_s);
        sauvegarde->SetnomBase(R.Paie);
        ASSERT_TRUE(R.Outils->Sauvegarde(sauvegarde.get())) << R.Outils->errmsgcomplet().toStdString();
        R.Restauration = QELFiltreRestauration::Create();
        R.Restauration->Setfichier(FCommun.filePath(u"paie.sql.gz"_s));
        R.Restauration->SetnomBase(R.Paie);
        R.Restauration->SetcodeArchive(FCode);
        R.Restauration->Setavancement(u"414243"_s);
    }
    bool BaseExiste(const QString &Base)
    {
        return !Lignes(u"SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'"_s.arg(Base))
                    .isEmpty();
    }
    QStringList Colonnes(const QString &Base, const QString &Table)
    {
        return Lignes(
            u"SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' "
            "AND TABLE_NAME = '%2' ORDER BY ORDINAL_POSITION"_s.arg(Base, Table));
    }
    // Bases left behind by an upgrade.
    QStringList Brouillons()
    {
        return Lignes(
            u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%%%1\\_maj\\_%%' "
            "OR SCHEMA_NAME LIKE '%%%1\\_anc\\_%%'"_s.arg(FCode));
    }

    QString FCode;
    QString FInterdit;        // a dossier A has no right on
    QStringList FAutresBases; // dropped at the end as well
    QTemporaryDir FCommun;
    TMariaDBConnexion FServeurSql;
};

} // namespace

TEST_F(PaieClientTest, BasesDuDossierCreeesMisesAJourEtConserveesSurEchec)
{
    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.CreerOuMajBasePaie(FCode, {}), EQELException); // nothing before sign-in
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const QString paie = u"paie_"_s + FCode;
    const QString dsn = u"dsn_"_s + FCode;

    // Creating or upgrading takes the administration right; bases already up to date open without it.
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    EXPECT_FALSE(frontal.CreerOuMajBasePaie(FCode, u"202601"_s));
    EXPECT_TRUE(frontal.QELPaieVeyClient()->MessageErreurComplet().contains(u"droit d'administration"_s))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    EXPECT_FALSE(BaseExiste(paie));
    EXPECT_FALSE(BaseExiste(dsn));
    admin.DonnerDroitAdministration(u"A"_s);
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, u"202601"_s))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    admin.RetirerDroitAdministration(u"A"_s);
    EXPECT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    Commun(u"commun-v2"_s);
    EXPECT_FALSE(frontal.CreerOuMajBasePaie(FCode, {}));
    EXPECT_EQ(Colonnes(paie, u"SALARIE"_s).size(), 3);
    Commun(u"commun-v1"_s);
    admin.DonnerDroitAdministration(u"A"_s);
    EXPECT_EQ(
        Lignes(
            u"SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' ORDER BY 1"_s
                .arg(paie)),
        (QStringList{u"SALARIE"_s, u"VERSION_BASE"_s}));
    EXPECT_EQ(
        Lignes(
            u"SELECT VB_I_TYPE, VB_I_VERSION, LEFT(VB_BLOB_STRUCT_DAL, 22) FROM %1.VERSION_BASE"_s.arg(paie)),
        (QStringList{u"2|1|#STRUCTURE - VERSION:1"_s}));
    EXPECT_EQ(Lignes(u"SELECT VB_I_TYPE, VB_I_VERSION FROM %1.VERSION_BASE"_s.arg(dsn)),
              (QStringList{u"1|1"_s}));
    // Up to date: nothing done, and the same dossier chosen again costs the component nothing.
    EXPECT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}));
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM %1.VERSION_BASE"_s.arg(paie)), QStringList{u"1"_s});

    FServeurSql.Executer(u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('M1', 'Martin'), ('M2', "
                         "'Martin')"_s.arg(paie));
    Commun(u"commun-v2"_s);
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    EXPECT_EQ(Colonnes(paie, u"SALARIE"_s),
              (QStringList{u"SAL_ID|int(11)"_s, u"SAL_MATRICULE|varchar(10)"_s, u"SAL_NOM|varchar(100)"_s,
                           u"SAL_STATUT|varchar(2)"_s}));
    EXPECT_EQ(
        Lignes(u"SELECT SAL_ID, SAL_MATRICULE, SAL_NOM, SAL_STATUT FROM %1.SALARIE ORDER BY 1"_s.arg(paie)),
        (QStringList{u"1|M1|Martin|AC"_s, u"2|M2|Martin|AC"_s}));
    EXPECT_EQ(
        Lignes(u"SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '%1' AND INDEX_NAME "
               "= 'IX_SAL_MATRICULE'"_s.arg(paie)),
        QStringList{u"1"_s});
    EXPECT_EQ(Colonnes(paie, u"BULLETIN"_s).size(), 3);
    EXPECT_EQ(Lignes(u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE"_s.arg(paie)), QStringList{u"2"_s});
    EXPECT_TRUE(Brouillons().isEmpty());

    // The next structure asks for a unique index that the rows break: nothing of it is applied.
    Commun(u"commun-ko"_s);
    const QStringList salaries = Colonnes(paie, u"SALARIE"_s);
    const QStringList bulletins = Colonnes(paie, u"BULLETIN"_s);
    EXPECT_FALSE(frontal.CreerOuMajBasePaie(FCode, {}));
    EXPECT_TRUE(frontal.QELPaieVeyClient()->MessageErreurComplet().contains(u"restée telle qu'elle était"_s))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    EXPECT_EQ(Colonnes(paie, u"SALARIE"_s), salaries);
    EXPECT_EQ(Colonnes(paie, u"BULLETIN"_s), bulletins);
    EXPECT_TRUE(Colonnes(paie, u"ETABLISSEMENT"_s).isEmpty());
    EXPECT_EQ(Lignes(u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE"_s.arg(paie)), QStringList{u"2"_s});
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM %1.SALARIE"_s.arg(paie)), QStringList{u"2"_s});
    EXPECT_TRUE(Brouillons().isEmpty());

    // An index whose kind or columns change is replaced, whichever way: plain to unique, then unique
    // to plain over two columns (after which the rows it refused go in), the rows kept each time.
    const auto indexMatricule = [&] {
        return Lignes(
            u"SELECT NON_UNIQUE, COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
            "'%1' AND INDEX_NAME = 'IX_SAL_MATRICULE' ORDER BY SEQ_IN_INDEX"_s.arg(paie));
    };
    Commun(u"commun-v3"_s);
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    EXPECT_EQ(indexMatricule(), QStringList{u"0|SAL_MATRICULE"_s});
    EXPECT_ANY_THROW(FServeurSql.Executer(
        u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('M1', 'Autre')"_s.arg(paie)));
    Commun(u"commun-v4"_s);
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    EXPECT_EQ(indexMatricule(), (QStringList{u"1|SAL_MATRICULE"_s, u"1|SAL_STATUT"_s}));
    FServeurSql.Executer(
        u"INSERT INTO %1.SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('M1', 'Autre')"_s.arg(paie));
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM %1.SALARIE"_s.arg(paie)), QStringList{u"3"_s});
    EXPECT_EQ(Lignes(u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE"_s.arg(paie)), QStringList{u"4"_s});
    EXPECT_TRUE(Brouillons().isEmpty());
}

// The shipped structures: a dossier's bases, once made, are found up to date at every later opening
// (the eight-byte counters of the DSN base included), so nothing is rebuilt. The scratch bases of an
// upgrade killed half-way, which hold copies of the dossier's data, go at the next opening, and bases
// that only look like them stay.
TEST_F(PaieClientTest, BasesLivreesAJourALaReouvertureEtRestesDUneMiseAJourTueeSupprimes)
{
    const QString paie = u"paie_"_s + FCode;
    const QString dsn = u"dsn_"_s + FCode;
    CommunPropre({{u"DB_PAIE.STRUCT"_s, CheminEssai("COMMON_DIR") + u"/base/DB_PAIE.STRUCT"_s},
                  {u"DSN.STRUCT"_s, CheminEssai("COMMON_DIR") + u"/base/DSN.STRUCT"_s}});
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    TVeyClientSuperviseur frontal;
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, u"202601"_s))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    for (const auto &[base, type, fichier] :
         {std::tuple{paie, tbPaie, u"DB_PAIE.STRUCT"_s}, {dsn, tbDsn, u"DSN.STRUCT"_s}}) {
        SCOPED_TRACE(base.toStdString());
        TStructureBase structure;
        QString texte;
        MajStructureBase::LireFichier(CheminEssai("COMMON_DIR") + u"/base/"_s + fichier, structure, texte);
        const MajStructureBase::TPlan plan = MajStructureBase::Comparer(FServeurSql, base, structure, type);
        EXPECT_TRUE(plan.AJour());
        QStringList refaites;
        for (auto it = plan.Modifications.cbegin(); it != plan.Modifications.cend(); ++it)
            refaites << it.key() + u": "_s + it->join(u", "_s);
        EXPECT_EQ(refaites.join(u"\n"_s), QString());
    }

    const QStringList restes{dsn + u"_anc_0123456789ab"_s, paie + u"_maj_fedcba987654"_s};
    const QStringList semblables{dsn + u"_anc_0123"_s, dsn + u"X_anc_0123456789ab"_s,
                                 paie + u"_maj_0123456789abc"_s};
    FAutresBases << restes << semblables;
    for (const QString &base : FAutresBases) {
        FServeurSql.Executer(u"CREATE DATABASE %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
        FServeurSql.Executer(
            u"CREATE TABLE %1.SALARIE (NOM VARCHAR(20))"_s.arg(TMariaDBConnexion::Identifiant(base)));
    }
    ASSERT_TRUE(frontal.CreerOuMajBasePaie(FCode, {}))
        << frontal.QELPaieVeyClient()->MessageErreurComplet().toStdString();
    for (const QString &base : restes)
        EXPECT_FALSE(BaseExiste(base)) << base.toStdString();
    for (const QString &base : semblables)
        EXPECT_TRUE(BaseExiste(base)) << base.toStdString();
}

TEST_F(PaieClientTest, DossierEtPeriodeControles)
{
    auto paie = VeyQELPaie::Create();
    EXPECT_FALSE(paie->SetCodeDossier(FCode)); // not signed in
    paie->Connect(FServeur, FBase.Nom(), u"A"_s, u"mauvais"_s, {});
    EXPECT_FALSE(paie->estConnecte());
    paie->Connect(FServeur, FBase.Nom(), u"A"_s, u"motdepasse A"_s, {});
    ASSERT_TRUE(paie->estConnecte()) << paie->errMsgComplet().toStdString();
    EXPECT_FALSE(paie->creeMajBaseQELPaie({})); // no dossier chosen
    // A dossier without right, and codes that cannot name a base, are refused before any base is named.
    // The dossier without right is this test's own: other tests may create the shared ones' bases meanwhile.
    const QString sansDroit = u"N"_s + FBase.Nom().right(12);
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).AjouterDossier(sansDroit, u"Sans droit"_s, u"C1"_s);
    for (const QString &code :
         {u"D2"_s, sansDroit, u"INCONNU"_s, u"D1`; DROP DATABASE x; --"_s, u"../D1"_s, QString()}) {
        EXPECT_FALSE(paie->SetCodeDossier(code)) << code.toStdString();
        EXPECT_FALSE(paie->errMsg().isEmpty());
        EXPECT_FALSE(paie->creeMajBaseQELPaie({}));
    }
    EXPECT_TRUE(
        Lignes(u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'paie_%1'"_s.arg(
                   sansDroit))
            .isEmpty());
#ifdef QEL_PAR_SERVICE_CLIENT
    // The program never asks for the access level: the service does not serve it.
    EXPECT_THROW(paie->RecupererProfilAcces(u"D1"_s), std::exception);
#else
    // The access level is given only on a dossier the collaborator may open.
    EXPECT_EQ(paie->RecupererProfilAcces(u"D1"_s), u"3"_s);
    EXPECT_TRUE(paie->RecupererProfilAcces(u"D2"_s).isEmpty());
    EXPECT_FALSE(paie->errMsg().isEmpty());
#endif
    ASSERT_TRUE(paie->SetCodeDossier(FCode));
    for (const QString &periode : {u"2026-01"_s, u"202613"_s, u"2026"_s}) {
        EXPECT_FALSE(paie->creeMajBaseQELPaie(periode)) << periode.toStdString();
        EXPECT_TRUE(paie->errMsg().startsWith(u"Période de création invalide"_s));
    }
    // Without the common folder's structure file nothing is created.
    Commun(u"absent"_s);
    EXPECT_FALSE(paie->creeMajBaseQELPaie({}));
    EXPECT_TRUE(paie->errMsgComplet().contains(u"DB_PAIE.STRUCT"_s));
    EXPECT_TRUE(
        Lignes(u"SELECT 1 FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'paie_%1'"_s.arg(FCode))
            .isEmpty());

    // The payroll base's structure file, copied where the caller asks, under a plain name only.
    Commun(u"commun-v1"_s);
    QTemporaryDir dossier;
    const QString copie = paie->RecupererFichierStructDalBasePaie(dossier.path(), u"paie.STRUCT"_s);
    EXPECT_EQ(copie, dossier.filePath(u"paie.STRUCT"_s));
    QFile fichier(copie);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fichier.readAll().startsWith("#STRUCTURE - VERSION:1"));
    EXPECT_TRUE(paie->RecupererFichierStructDalBasePaie(dossier.path(), u"../x"_s).isEmpty());
}

TEST_F(PaieClientTest, ParametresDePaieDuCabinet)
{
    TVeyClientSuperviseur frontal;
    EXPECT_THROW(frontal.AdresseServeurDossiers(), EQELException);
    ASSERT_TRUE(frontal.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    frontal.SetCodeCabinetEnCours(u"C1"_s);
    EXPECT_EQ(frontal.AdresseServeurDossiers(), FServeur);
    EXPECT_EQ(frontal.AdresseServeurCommuns(), u"communs"_s);
    EXPECT_EQ(frontal.VersionService(), u"5.2"_s);
    EXPECT_TRUE(frontal.AdresseServiceCalcul().isEmpty());
    // Loaded once: a change of cabinet does not reload what is known.
    frontal.SetCodeCabinetEnCours(u"C2"_s);
    EXPECT_EQ(frontal.AdresseServeurCommuns(), u"communs"_s);

    // A cabinet without parameters, or one the collaborator may not open, gives none.
    TVeyClientSuperviseur autre;
    ASSERT_TRUE(autre.Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    for (const QString &cabinet : {u"C2"_s, u"C3"_s}) {
        autre.SetCodeCabinetEnCours(cabinet);
        EXPECT_TRUE(autre.AdresseServeurDossiers().isEmpty());
        EXPECT_EQ(autre.QELPaieVeyClient()->RecupererParametres(cabinet), nullptr);
        EXPECT_FALSE(autre.QELPaieVeyClient()->MessageErreur().isEmpty());
    }
    EXPECT_THROW(TVeyClientQELPaie(), EQELException);
}

TEST_F(PaieClientTest, SelectionDuDossierParLeWrapper)
{
    TVeyClientQELPaie wrapper(u"A"_s, u"mauvais"_s, FServeur, FBase.Nom());
    EXPECT_FALSE(wrapper.SelectionnerDossier(FCode)); // its lazy sign-in is refused
    EXPECT_FALSE(wrapper.CreerOuMajBasePaie(FCode));

    TVeyClientQELPaie bon(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom());
    ASSERT_TRUE(bon.SelectionnerDossier(FCode));
    EXPECT_TRUE(bon.EstConnecte());
    EXPECT_EQ(bon.CodeAdresse(), FCode);
    EXPECT_FALSE(bon.SelectionnerDossier(u"D2"_s, false));
    EXPECT_TRUE(bon.CodeAdresse().isEmpty()); // a refusal forgets the dossier
    bon.SetAdrDosCourant(FCode);
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    EXPECT_TRUE(bon.CreerOuMajBasePaie());
    bon.Deconnecter();
    EXPECT_FALSE(bon.EstConnecte());
    EXPECT_TRUE(bon.CodeAdresse().isEmpty());
}

TEST_F(PaieClientTest, BasesCreeesEtMisesAJourParLeServiceDeConnexion)
{
    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const QString base = u"paie_"_s + FCode;
    const QString v1 = TestSupport::DataFile(u"client/commun-v1/base/DB_PAIE.STRUCT"_s);
    const QString v2 = TestSupport::DataFile(u"client/commun-v2/base/DB_PAIE.STRUCT"_s);
    const QString bases = CommunPropre(
        {{u"DB_PAIE.STRUCT"_s, v1}},
        {{u"mauvais.sql"_s,
          "INSERT INTO SALARIE (SAL_MATRICULE) VALUES ('M1'); INSERT INTO ABSENTE VALUES (1);"},
         {u"bon.sql"_s, "INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM) VALUES ('M1', 'Martin');"}});
    const QString structure = bases + u"/DB_PAIE.STRUCT"_s;
    EXPECT_TRUE(cnx->isMajNecessaire(base, structure));
    EXPECT_FALSE(cnx->majBDD(base, structure, {})); // no such base yet

    EXPECT_FALSE(cnx->creeBDD(base, structure, bases + u"/mauvais.sql"_s));
    EXPECT_FALSE(BaseExiste(base));

    ASSERT_TRUE(cnx->creeBDD(base, structure, bases + u"/bon.sql"_s)) << cnx->errmsgcomplet().toStdString();
    EXPECT_FALSE(cnx->isMajNecessaire(base, structure));
    EXPECT_FALSE(cnx->creeBDD(base, structure, {})); // already there
    CommunPropre({{u"DB_PAIE.STRUCT"_s, v2}});
    EXPECT_TRUE(cnx->isMajNecessaire(base, structure));
    ASSERT_TRUE(cnx->majBDD(base, structure, {})) << cnx->errmsgcomplet().toStdString();
    EXPECT_FALSE(cnx->isMajNecessaire(base, structure));
    EXPECT_EQ(Lignes(u"SELECT SAL_NOM, SAL_STATUT FROM %1.SALARIE"_s.arg(base)), QStringList{u"Martin|AC"_s});
    // A base more recent than its file is not taken back.
    CommunPropre({{u"DB_PAIE.STRUCT"_s, v1}});
    EXPECT_FALSE(cnx->majBDD(base, structure, {}));
    EXPECT_TRUE(cnx->errmsgcomplet().contains(u"plus récente"_s));

    // The server's schemas and the component's own base are never touched.
    for (const QString &nom : {u"mysql"_s, FBase.Nom(), u"x`y"_s})
        EXPECT_FALSE(cnx->majBDD(nom, structure, {})) << nom.toStdString();
}

// Creating and upgrading bases runs with the system account, so the component lets only a collaborator
// with the administration right do it, only with the installation's own files, and only on bases his
// rights give: a collaborator's own SQL file granting himself everything, his own structure file, a
// dossier he has no right on and a base of another kind are all refused, and nothing runs.
TEST_F(PaieClientTest, CreationEtMiseAJourReserveesALAdministrationEtAuxFichiersDeLInstallation)
{
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const std::shared_ptr<ConnexionSysteme> compte = cnx->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte);
    const QString entree = u"'%1'@'localhost'"_s.arg(compte->login());
    const QByteArray evasion = u"GRANT ALL PRIVILEGES ON *.* TO %1 WITH GRANT OPTION;"_s.arg(entree).toUtf8();
    const QString v1 = TestSupport::DataFile(u"client/commun-v1/base/DB_PAIE.STRUCT"_s);
    const QString bases =
        CommunPropre({{u"DB_PAIE.STRUCT"_s, v1},
                      {u"DSN.STRUCT"_s, TestSupport::DataFile(u"client/commun-v1/base/DSN.STRUCT"_s)}},
                     {{u"ok.sql"_s, "INSERT INTO SALARIE (SAL_MATRICULE) VALUES ('M1');"}});
    const QString structure = bases + u"/DB_PAIE.STRUCT"_s;
    // The collaborator's own files, outside the installation, and a link from inside to them.
    QTemporaryDir siens;
    QFile sql(siens.filePath(u"droits.sql"_s));
    ASSERT_TRUE(sql.open(QIODevice::WriteOnly));
    sql.write(evasion);
    sql.close();
    ASSERT_TRUE(QFile::copy(v1, siens.filePath(u"DB_PAIE.STRUCT"_s)));
    ASSERT_TRUE(QFile::link(sql.fileName(), bases + u"/lien.sql"_s));
    // The base of a dossier he has no right on exists, with a table of its own.
    const QString interdite = u"paie_"_s + FInterdit;
    FServeurSql.Executer(u"CREATE DATABASE %1"_s.arg(interdite));
    FServeurSql.Executer(u"CREATE TABLE %1.T (A INT)"_s.arg(interdite));
    const QString paie = u"paie_"_s + FCode;

    enum TOperation { Creer, MettreAJour };
    const struct
    {
        const char *Cas;
        bool Administrateur;
        TOperation Operation;
        QString Base;
        QString Structure;
        QString Sql;
        bool Accepte;
    } cas[] = {
        {"sans le droit, création", false, Creer, paie, structure, {}, false},
        {"sans le droit, son fichier SQL", false, Creer, paie, structure, sql.fileName(), false},
        {"son fichier SQL", true, Creer, paie, structure, sql.fileName(), false},
        {"son fichier SQL par un lien", true, Creer, paie, structure, bases + u"/lien.sql"_s, false},
        {"son fichier de structure", true, Creer, paie, siens.filePath(u"DB_PAIE.STRUCT"_s), {}, false},
        {"un dossier sans droit", true, Creer, u"paie_D2"_s, structure, {}, false},
        {"une base d'une autre sorte", true, Creer, u"dsn_"_s + FCode, structure, {}, false},
        {"une base hors des dossiers", true, Creer, u"gen_"_s + FCode, structure, {}, false},
        {"une base commune d'une autre sorte", true, Creer, u"c_paieqel"_s, structure, {}, false},
        {"sans le droit, mise à jour", false, MettreAJour, interdite, structure, {}, false},
        {"mise à jour sans droit sur le dossier", true, MettreAJour, interdite, structure, {}, false},
        {"création permise", true, Creer, paie, u"%1/../base/DB_PAIE.STRUCT"_s.arg(bases),
         bases + u"/ok.sql"_s, true},
    };
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        if (c.Administrateur)
            admin.DonnerDroitAdministration(u"A"_s);
        else
            admin.RetirerDroitAdministration(u"A"_s);
        // Other tests' bases share the server: a refusal leaves a base as it found it.
        const bool existait = BaseExiste(c.Base);
        const bool accepte = c.Operation == Creer ? cnx->creeBDD(c.Base, c.Structure, c.Sql)
                                                  : cnx->majBDD(c.Base, c.Structure, c.Sql);
        EXPECT_EQ(accepte, c.Accepte) << cnx->errmsgcomplet().toStdString();
        if (!c.Accepte) {
            EXPECT_FALSE(cnx->errmsgcomplet().isEmpty());
            EXPECT_EQ(BaseExiste(c.Base), existait) << c.Base.toStdString();
        }
    }
    EXPECT_EQ(Lignes(u"SELECT SAL_MATRICULE FROM %1.SALARIE"_s.arg(paie)), QStringList{u"M1"_s});
    // Nothing reached the dossier he has no right on, and he was granted nothing.
    EXPECT_EQ(
        Lignes(u"SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'"_s.arg(
            interdite)),
        QStringList{u"T"_s});
    EXPECT_TRUE(Lignes(u"SELECT PRIVILEGE_TYPE FROM information_schema.USER_PRIVILEGES WHERE GRANTEE = "
                       "\"%1\" AND PRIVILEGE_TYPE <> 'USAGE'"_s.arg(entree))
                    .isEmpty());
    // A view planted in the dossier's base (as its collaborators' accounts once could) stops the
    // upgrade, which copies the base's tables with the system account.
    FServeurSql.Executer(u"CREATE SQL SECURITY INVOKER VIEW %1.V AS SELECT 1 AS X"_s.arg(paie));
    CommunPropre({{u"DB_PAIE.STRUCT"_s, TestSupport::DataFile(u"client/commun-v2/base/DB_PAIE.STRUCT"_s)}});
    EXPECT_FALSE(cnx->majBDD(paie, structure, {}));
    EXPECT_TRUE(cnx->errmsgcomplet().contains(u"vue "_s)) << cnx->errmsgcomplet().toStdString();
    FServeurSql.Executer(u"DROP VIEW %1.V"_s.arg(paie));
    EXPECT_TRUE(cnx->majBDD(paie, structure, {})) << cnx->errmsgcomplet().toStdString();

    // Comparing needs no administration right, but the installation's files still.
    admin.RetirerDroitAdministration(u"A"_s);
    EXPECT_FALSE(cnx->isMajNecessaire(paie, structure));
    EXPECT_TRUE(cnx->errmsgcomplet().isEmpty()) << cnx->errmsgcomplet().toStdString();
    EXPECT_FALSE(cnx->isMajNecessaire(paie, siens.filePath(u"DB_PAIE.STRUCT"_s)));
    EXPECT_TRUE(cnx->errmsgcomplet().contains(u"refusé"_s)) << cnx->errmsgcomplet().toStdString();
}

// A dossier base made before the identity import (no agreement, workplace or base-pay table, no
// establishment name nor contract workplace) reaches the shipped schema when the dossier is opened,
// its rows kept.
TEST_F(PaieClientTest, LaBaseDUnDossierAncienRecoitLesTablesDeLImport)
{
    const QString actuel = CheminEssai("COMMON_DIR") + u"/base/DB_PAIE.STRUCT"_s;
    QFile fichier(actuel);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    const QStringList nouvelles{u"CONVENTION_COLLECTIVE"_s, u"LIEU_TRAVAIL"_s, u"SALAIRE_DE_BASE"_s};
    const QStringList colonnes{u"ETABLISSEMENT;ETAB_NOM;"_s, u"CONTRAT;LT_ID;"_s, u"CONTRAT;PC_CODE;"_s};
    QStringList ancien;
    for (const QString &ligne : QString::fromUtf8(fichier.readAll()).split(u'\n')) {
        const QString table = ligne.section(u';', 0, 0).trimmed();
        const bool retiree =
            nouvelles.contains(table) || std::any_of(colonnes.cbegin(), colonnes.cend(),
                                                     [&](const QString &c) { return ligne.startsWith(c); });
        if (!retiree)
            ancien << ligne;
    }
    QTemporaryDir dossier;
    QFile vieux(dossier.filePath(u"DB_PAIE.STRUCT"_s));
    ASSERT_TRUE(vieux.open(QIODevice::WriteOnly));
    vieux.write(ancien.join(u'\n').toUtf8());
    vieux.close();
    const QString bases =
        CommunPropre({{u"DB_PAIE.STRUCT"_s, vieux.fileName()}},
                     {{u"lignes.sql"_s, "INSERT INTO ETABLISSEMENT (ETAB_ID) VALUES (7);"}});
    const QString structure = bases + u"/DB_PAIE.STRUCT"_s;

    TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitAdministration(u"A"_s);
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const QString base = u"paie_"_s + FCode;
    ASSERT_TRUE(cnx->creeBDD(base, structure, bases + u"/lignes.sql"_s))
        << cnx->errmsgcomplet().toStdString();
    // The installation's file of today.
    CommunPropre({{u"DB_PAIE.STRUCT"_s, actuel}});
    EXPECT_TRUE(cnx->isMajNecessaire(base, structure));
    ASSERT_TRUE(cnx->majBDD(base, structure, {})) << cnx->errmsgcomplet().toStdString();
    EXPECT_FALSE(cnx->isMajNecessaire(base, structure));
    for (const QString &table : nouvelles)
        EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM %1.%2"_s.arg(base, table)), QStringList{u"0"_s})
            << table.toStdString();
    EXPECT_EQ(Lignes(u"SELECT ETAB_ID, COALESCE(ETAB_NOM, 'NULL') FROM %1.ETABLISSEMENT"_s.arg(base)),
              QStringList{u"7|"_s});
    EXPECT_EQ(Lignes(u"SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1' AND "
                     "TABLE_NAME = 'CONTRAT' AND COLUMN_NAME IN ('LT_ID', 'PC_CODE')"_s.arg(base)),
              QStringList{u"2"_s});
}

// The program's database tools, called with the collaborator's own account, which holds data rights
// only: they work with the system account after checking the signed-in collaborator's right on the
// dossier. A restore makes the base from the installation's structure and loads the archive's rows:
// an archive of an older structure restores too, its base brought to the structure of today.
TEST_F(PaieClientTest, OutilsSqlDuCollaborateurSurSesSeulsDossiers)
{
    auto cnx = QELConnexion::Create();
    ASSERT_TRUE(cnx->Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
    const std::shared_ptr<ConnexionSysteme> compte = cnx->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte);
    const QString paie = u"paie_"_s + FCode;
    const QString interdite = u"paie_"_s + FInterdit;
    // Both bases of the first structure (commun-v1), with a row.
    TStructureBase v1;
    QString texteV1;
    MajStructureBase::LireFichier(TestSupport::DataFile(u"client/commun-v1/base/DB_PAIE.STRUCT"_s), v1,
                                  texteV1);
    for (const QString &base : {paie, interdite}) {
        MajStructureBase::Appliquer(FServeurSql, base, v1, tbPaie, texteV1);
        FServeurSql.Executer(
            u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM) VALUES (1, 'S1', 'O''Neil')"_s.arg(
                base));
    }
    const auto restes = [&] {
        return Lignes(
            u"SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%%%1\\_qel%%'"_s
                .arg(FCode));
    };

    auto outils = QELOutilsSql::Create();
    // The system account is never sent to a server the installation does not name.
    EXPECT_FALSE(outils->ConnectMaintenance(compte->login(), compte->password(), u"ailleurs:3399"_s));
    ASSERT_TRUE(outils->ConnectMaintenance(compte->login(), compte->password(), FServeur))
        << outils->errmsgcomplet().toStdString();
    auto sauvegarde = QELFiltreSauvegarde::Create();
    sauvegarde->Setrepertoire(FCommun.path());
    sauvegarde->Setfichier(u"paie.sql.gz"_s);
    sauvegarde->SetnomBase(paie);
    ASSERT_TRUE(outils->Sauvegarde(sauvegarde.get())) << outils->errmsgcomplet().toStdString();
    FServeurSql.Executer(u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE) VALUES (2, 'S2')"_s.arg(paie));
    auto restauration = QELFiltreRestauration::Create();
    restauration->Setfichier(FCommun.filePath(u"paie.sql.gz"_s));
    restauration->SetnomBase(paie);
    ASSERT_TRUE(outils->Restaure(restauration.get())) << outils->errmsgcomplet().toStdString();
    EXPECT_EQ(Lignes(u"SELECT SAL_ID, SAL_NOM FROM %1.SALARIE"_s.arg(paie)), QStringList{u"1|O'Neil"_s});
    EXPECT_TRUE(restes().isEmpty());

    // The installation's structure is now the second: the archive of the first restores into it, the
    // new column taking its default, and the base is of the second version.
    Commun(u"commun-v2"_s);
    ASSERT_TRUE(outils->Restaure(restauration.get())) << outils->errmsgcomplet().toStdString();
    EXPECT_EQ(Lignes(u"SELECT SAL_ID, SAL_NOM, SAL_STATUT FROM %1.SALARIE"_s.arg(paie)),
              QStringList{u"1|O'Neil|AC"_s});
    EXPECT_EQ(Lignes(u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE"_s.arg(paie)), QStringList{u"2"_s});
    TStructureBase v2;
    QString texteV2;
    MajStructureBase::LireFichier(TestSupport::DataFile(u"client/commun-v2/base/DB_PAIE.STRUCT"_s), v2,
                                  texteV2);
    EXPECT_TRUE(MajStructureBase::Comparer(FServeurSql, paie, v2, tbPaie).AJour());
    EXPECT_TRUE(restes().isEmpty());

    // A dossier without right: nothing read, written or dropped.
    sauvegarde->SetnomBase(interdite);
    EXPECT_FALSE(outils->Sauvegarde(sauvegarde.get()));
    EXPECT_TRUE(outils->errmsg().contains(interdite)) << outils->errmsg().toStdString();
    restauration->SetnomBase(interdite);
    EXPECT_FALSE(outils->Restaure(restauration.get()));
    EXPECT_TRUE(outils->errmsg().contains(u"droit"_s)) << outils->errmsg().toStdString();
    EXPECT_FALSE(outils->supprime(interdite));
    for (const QString &autre : {interdite, FBase.Nom(), u"mysql"_s}) {
        restauration->SetnomBase(autre);
        EXPECT_FALSE(outils->Restaure(restauration.get())) << autre.toStdString();
    }
    EXPECT_EQ(Lignes(u"SELECT SAL_ID FROM %1.SALARIE"_s.arg(interdite)), QStringList{u"1"_s});
    EXPECT_EQ(Lignes(u"SELECT MAX(VB_I_VERSION) FROM %1.VERSION_BASE"_s.arg(interdite)), QStringList{u"1"_s});
}

// A restore for a target dossier leaves in the restored payroll base the progress rows the supervisor
// base is owed, under the target's address, and the next program that opens the dossier writes them
// there: a collaborator's restore names the address of the dossier it restores, never another one's
// (nor one of no dossier), and is refused otherwise before anything is made.
TEST_F(PaieClientTest, RestaurationPourLAdresseDUnAutreDossierRefusee)
{
    TRestaurationEssai r;
    ASSERT_NO_FATAL_FAILURE(PreparerRestauration(r));
    auto aucune = QELFiltreRestauration::Create();
    for (const QString &autre : {Adresse(FInterdit), u"999999"_s}) {
        SCOPED_TRACE(autre.toStdString());
        r.Restauration->Setadresse(autre);
        EXPECT_FALSE(r.Outils->RestaureEnsemble(r.Restauration.get(), aucune.get()));
        EXPECT_TRUE(r.Outils->errmsg().contains(u"adresse cible"_s)) << r.Outils->errmsg().toStdString();
    }
    EXPECT_TRUE(EnAttente(r.Paie).isEmpty());
    r.Restauration->Setadresse(Adresse(FCode));
    ASSERT_TRUE(r.Outils->RestaureEnsemble(r.Restauration.get(), aucune.get()))
        << r.Outils->errmsgcomplet().toStdString();
    EXPECT_EQ(EnAttente(r.Paie), QStringList{Adresse(FCode)});
}

// A program's restore names the session that holds the dossier's restore lock for it: the swap happens
// only while that session holds it (the lock named after the base restored) and holds it for that
// caller, and is refused otherwise with the dossier as it was (the progress rows owed, which the swap
// brings, absent) and the message of a lost lock.
TEST_F(PaieClientTest, RestaurationSansLeVerrouDuDossierRefusee)
{
    TRestaurationEssai r;
    ASSERT_NO_FATAL_FAILURE(PreparerRestauration(r));
    r.Restauration->Setadresse(Adresse(FCode));
    auto aucune = QELFiltreRestauration::Create();
    // A session of the installation's own account holding the lock's very name is not the caller's.
    const QString verrou =
        FServeurSql.Litteral(VerrousServeur::Nom(FServeurSql, u"qel_restauration_"_s, FCode.toLower()));
    ASSERT_EQ(Lignes(u"SELECT GET_LOCK(%1, 0)"_s.arg(verrou)), QStringList{u"1"_s});
    const QString etrangere = Lignes(u"SELECT CONNECTION_ID()"_s).value(0);
    const QString perdu =
        u"Le verrou de restauration du dossier %1 a été perdu : les données du dossier n'ont "
        "pas été modifiées."_s.arg(FCode);
    const struct
    {
        QString Session;
        QString Dit;
    } refus[] = {
        {u"abc"_s, u"session du verrou de restauration invalide"_s},
        {u"-1"_s, u"session du verrou de restauration invalide"_s},
        {QString::number(etrangere.toLongLong() + 100000), perdu},
        {etrangere, perdu},
    };
    for (const auto &[session, dit] : refus) {
        SCOPED_TRACE(session.toStdString());
        r.Restauration->Setconnexion(session);
        EXPECT_FALSE(r.Outils->RestaureEnsemble(r.Restauration.get(), aucune.get()));
        EXPECT_TRUE(r.Outils->errmsg().contains(dit)) << r.Outils->errmsg().toStdString();
        EXPECT_TRUE(EnAttente(r.Paie).isEmpty());
    }
    Lignes(u"SELECT RELEASE_LOCK(%1)"_s.arg(verrou));
    const QString detenteur = r.Outils->VerrouRestauration(FCode, 0);
    ASSERT_FALSE(detenteur.isEmpty()) << r.Outils->errmsgcomplet().toStdString();
    r.Restauration->Setconnexion(detenteur);
    ASSERT_TRUE(r.Outils->RestaureEnsemble(r.Restauration.get(), aucune.get()))
        << r.Outils->errmsgcomplet().toStdString();
    EXPECT_EQ(EnAttente(r.Paie), QStringList{Adresse(FCode)});
}

// A dossier's restore lock is taken for the program by its tools, in a session of the installation's
// account under the name the server's key gives (which no collaborator's account can form), on a
// dossier of the collaborator's rights only. Another program then finds it held and is told by whom,
// until the first lets it go or disconnects.
TEST_F(PaieClientTest, VerrouDeRestaurationTenuPourLeProgramme)
{
    TRestaurationEssai r;
    ASSERT_NO_FATAL_FAILURE(PreparerRestauration(r));
    EXPECT_TRUE(r.Outils->VerrouRestauration(FInterdit, 0).isEmpty());
    EXPECT_TRUE(r.Outils->errmsg().contains(u"droit"_s)) << r.Outils->errmsg().toStdString();
    const QString session = r.Outils->VerrouRestauration(FCode, 0);
    ASSERT_FALSE(session.isEmpty()) << r.Outils->errmsgcomplet().toStdString();
    EXPECT_EQ(r.Outils->VerrouRestauration(FCode, 0), session);
    const QString nom =
        FServeurSql.Litteral(VerrousServeur::Nom(FServeurSql, u"qel_restauration_"_s, FCode.toLower()));
    EXPECT_EQ(Lignes(u"SELECT IS_USED_LOCK(%1)"_s.arg(nom)), QStringList{session});

    const std::shared_ptr<ConnexionSysteme> compte = r.Connexion->getCompteQELSys(u"@acces"_s);
    ASSERT_TRUE(compte);
    auto autres = QELOutilsSql::Create();
    ASSERT_TRUE(autres->ConnectMaintenance(compte->login(), compte->password(), FServeur));
    EXPECT_TRUE(autres->VerrouRestauration(FCode, 0).isEmpty());
    const QString qui = u"le collaborateur Anne Martin (A)"_s;
    EXPECT_EQ(autres->errmsg(),
              u"Une restauration du dossier %1 est déjà en cours, menée par %2."_s.arg(FCode, qui));
    EXPECT_EQ(autres->DetenteurRestauration(FCode), qui);
    EXPECT_TRUE(r.Outils->RendVerrouRestauration(FCode));
    EXPECT_TRUE(autres->DetenteurRestauration(FCode).isEmpty());
    EXPECT_TRUE(autres->errmsg().isEmpty());

    // The other's tools hold it now, until they disconnect: the server lets it go once it has seen
    // their session end.
    ASSERT_FALSE(autres->VerrouRestauration(FCode, 0).isEmpty());
    EXPECT_EQ(r.Outils->DetenteurRestauration(FCode), qui);
    autres->Deconnect();
    QDeadlineTimer fin(30000);
    while (!r.Outils->DetenteurRestauration(FCode).isEmpty() && !fin.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(r.Outils->DetenteurRestauration(FCode).isEmpty());
}
