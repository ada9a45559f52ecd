// A dossier's backup and restore on the private MariaDB server, through the client component's
// database tools loaded as the program loads them: the archive, the exact round trip of every table,
// the refusals that leave the dossier as it was, and restores killed half-way.
#include "base/EncryptedZipFile.h"
#include "base/Hooks.h"
#include "base/PrivateTemp.h"
#include "base/QELRegistre.h"
#include "base/QELZip.h"
#include "base/RegistreIni.h"
#include "bridge/client/proxies/QELVeyClientCOM.h"
#include "dal/QELDataBase.h"
#include "paytools/ihm/FormSauvegarde.h"
#include "platform/dotnet/Right.h"
#include "platform/dotnet/Systeme.h"
#include "suite/client/CompteSysteme.h"
#include "suite/client/VerrousServeur.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/paytools/SauvegardeEssai.h"
#include "tests/support/ArchiveHostileEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

using namespace Qt::StringLiterals;
using namespace SauvegardeEssai;

namespace {

// The dossier's contents but for its restore lock, which a killed restore leaves set.
QStringList SansVerrou(QStringList Etat)
{
    Etat.removeIf([](const QString &L) { return L.startsWith(u"BLOQUE_ACCES_RESTAU|"_s); });
    return Etat;
}

int Mode(const QString &Chemin)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(Chemin).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QByteArray LireTout(const QString &Chemin)
{
    QFile f(Chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

void EcrireTout(const QString &Chemin, const QByteArray &Contenu)
{
    QFile f(Chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Contenu);
}

class SauvegardeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        NET::InitialiserUnite();
        NET::QELVeyClientCOM::InitialiserUnite();
        TMiddle::AddAssembly(CheminEssai("ASSEMBLY_CLIENT"));
    }

    // The bases are made once (their tables take long to create); each test empties and fills them.
    void SetUp() override
    {
        if (!FBases)
            FBases = new BasesSuperviseur::Bases;
        QEL_EXIGER_SERVEUR_MARIADB(FBases->Sup);
        ASSERT_TRUE(ServeurMariaDB::Parametres(FParametres));
        FAdmin.Connecter(FParametres);
        // The backups connect as the installation's administration account: the account file the
        // database tools compare a maintenance connection with names the test server's, and the
        // component's base whose common folder holds the structure files a restore makes the bases from.
        const QString serveur =
            u"%1:%2"_s.arg(FParametres.Hote).arg(FParametres.Port == 0 ? 3306 : FParametres.Port);
        if (FCodeA.isEmpty()) {
            FClient = FBases->Sup.Nom() + u"_cli"_s;
            BaseClient::CreerBase(FAdmin, FClient);
            FAdmin.Executer(
                u"INSERT INTO %1.SERVEUR (SRV_CLE, SRV_ADRESSE) VALUES ('REPERTOIRE_COMMUN', %2)"_s.arg(
                    TMariaDBConnexion::Identifiant(FClient), FAdmin.Litteral(CheminEssai("COMMON_DIR"))));
        }
        CompteSysteme::Ecrire(
            FCompte.filePath(u"compte.conf"_s),
            {FParametres.Utilisateur, FParametres.MotDePasse, {}, serveur, FClient, {}, {}});
        qputenv("QEL_VEYCLIENT_CONFIG", QFile::encodeName(FCompte.filePath(u"compte.conf"_s)));
        if (FCodeA.isEmpty()) {
            FBases->Creer();
            const QString suffixe =
                QString::number(QRandomGenerator::global()->generate() % 0xFFFFFF, 16).toUpper();
            FCodeA = u"SA"_s + suffixe;
            FCodeB = u"SB"_s + suffixe;
            for (const QString &code : {FCodeA, FCodeB}) {
                CreerBase(FAdmin, SauvegardeDossier::BasePaie(code), u"DB_PAIE.STRUCT"_s);
                CreerBase(FAdmin, SauvegardeDossier::BaseDsn(code), u"DSN.STRUCT"_s);
            }
        }
        for (const QString &code : {FCodeA, FCodeB}) {
            const QString paie = TMariaDBConnexion::Identifiant(SauvegardeDossier::BasePaie(code));
            for (const QString &table :
                 {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s, u"LIGNE_BULLETIN"_s, u"PARAM_DOSSIER"_s})
                FAdmin.Executer(u"DELETE FROM %1.%2"_s.arg(paie, table));
            FAdmin.Executer(u"DELETE FROM %1.DSN"_s.arg(
                TMariaDBConnexion::Identifiant(SauvegardeDossier::BaseDsn(code))));
        }
        FAdmin.Executer(
            u"DELETE FROM %1.AVANCEMENT_DOSSIER"_s.arg(TMariaDBConnexion::Identifiant(FBases->Sup.Nom())));
        Remplir(FCodeA, 11, u"552100554"_s, 3);
        Remplir(FCodeB, 22, u"552100554"_s, 1);
        FOuvertes = std::make_unique<BasesOuvertes>(FParametres, FBases->Sup.Nom(), FBases->Commun.Nom());
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { FMessages << Texte; });
    }

    // Whether the dossier's payroll base holds the progress rows a restore still owes.
    bool AvancementEnAttente(const QString &Code)
    {
        const QString base = SauvegardeDossier::BasePaie(Code);
        return Lignes(FAdmin, u"SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND "
                              "UPPER(TABLE_NAME) = 'QEL_RESTAU_AVANCEMENT'"_s.arg(base.toLower()))
                       .size() == 1 &&
               !Lignes(FAdmin, u"SELECT 1 FROM %1.QEL_RESTAU_AVANCEMENT"_s.arg(base)).isEmpty();
    }
    QStringList Identite(const QString &Code)
    {
        return Lignes(FAdmin,
                      u"SELECT ETAB_ID, ADR_ID, ETAB_MATRICULE FROM %1.ETABLISSEMENT ORDER BY 1"_s.arg(
                          SauvegardeDossier::BasePaie(Code)));
    }
    QStringList Verrou(const QString &Code)
    {
        return Lignes(FAdmin,
                      u"SELECT PD_VALEUR FROM %1.PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s.arg(
                          SauvegardeDossier::BasePaie(Code)));
    }
    // Dossier B as the restore tests start it: its own rows, no progress rows owed, its bases reopened.
    void RemettreDossierB()
    {
        if (!FAdmin.Connectee())
            FAdmin.Connecter(FParametres);
        const QString paie = TMariaDBConnexion::Identifiant(SauvegardeDossier::BasePaie(FCodeB));
        for (const QString &table :
             {u"ETABLISSEMENT"_s, u"SALARIE"_s, u"CONTRAT"_s, u"LIGNE_BULLETIN"_s, u"PARAM_DOSSIER"_s})
            FAdmin.Executer(u"TRUNCATE TABLE %1.%2"_s.arg(paie, table)); // the counters too
        FAdmin.Executer(u"DROP TABLE IF EXISTS %1.QEL_RESTAU_AVANCEMENT"_s.arg(paie));
        FAdmin.Executer(
            u"DELETE FROM %1.DSN"_s.arg(TMariaDBConnexion::Identifiant(SauvegardeDossier::BaseDsn(FCodeB))));
        FAdmin.Executer(u"DELETE FROM %1.AVANCEMENT_DOSSIER WHERE ADR_ID = 22"_s.arg(
            TMariaDBConnexion::Identifiant(FBases->Sup.Nom())));
        Remplir(FCodeB, 22, u"552100554"_s, 1);
        Rouvrir();
    }
    void Rouvrir()
    {
        FOuvertes.reset();
        FOuvertes = std::make_unique<BasesOuvertes>(FParametres, FBases->Sup.Nom(), FBases->Commun.Nom());
    }
    // The dossier's payroll base as a restore leaves it for the user: the table of the progress rows
    // owed, once emptied, owes nothing (where the account may not drop it, it stays so).
    QStringList PaieRestauree(const QString &Code)
    {
        QStringList contenu = Contenu(FAdmin, SauvegardeDossier::BasePaie(Code));
        contenu.removeAll(u"QEL_RESTAU_AVANCEMENT:0"_s);
        return contenu;
    }
    // The grants the server holds on this test's working bases (a restore's account).
    QStringList DroitsDeTravail()
    {
        return Lignes(FAdmin, u"SELECT User, Db FROM mysql.db WHERE LOWER(Db) LIKE '%%%1%%'"_s.arg(
                                  FCodeA.mid(2).toLower()));
    }

    void TearDown() override
    {
        FOuvertes.reset();
        qunsetenv("QEL_VEYCLIENT_CONFIG");
        TRestaure::DefinirEtape(nullptr);
        Hooks::DefinirMessageOK(nullptr);
    }

    static void TearDownTestSuite()
    {
        if (!FCodeA.isEmpty()) {
            TMariaDBParametres p;
            ServeurMariaDB::Parametres(p);
            TMariaDBConnexion admin;
            admin.Connecter(p);
            for (const QString &code : {FCodeA, FCodeB})
                for (const QString &base :
                     {SauvegardeDossier::BasePaie(code), SauvegardeDossier::BaseDsn(code)})
                    admin.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(base)));
            admin.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(TMariaDBConnexion::Identifiant(FClient)));
        }
        delete FBases;
        FBases = nullptr;
        FCodeA.clear();
        FCodeB.clear();
    }

    // A dossier of a company establishment and Lignes payslips, with its DSN rows and three progress
    // rows (one comment holding double quotes).
    void Remplir(const QString &Code, int AdrId, const QString &Siren, int Lignes)
    {
        const QString paie = TMariaDBConnexion::Identifiant(SauvegardeDossier::BasePaie(Code));
        FAdmin.Executer(
            u"INSERT INTO %1.ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_MATRICULE, ETAB_LIBELLE, ETAB_SIREN, "
            "ETAB_NIC, ETAB_B_ENTREPRISE) VALUES (1, %2, '%3', 'Société « Dupont »', '%4', '00013', 1), "
            "(2, 0, 'ATELIER', 'Atelier', '%4', '00021', 0)"_s.arg(paie)
                .arg(AdrId)
                .arg(Code, Siren));
        FAdmin.Executer(
            u"INSERT INTO %1.SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
            "(1, 'S1', 'Dupont', 'Hélène'), (2, 'S2', 'O''Neil', '')"_s.arg(paie));
        FAdmin.Executer(
            u"INSERT INTO %1.CONTRAT (CTT_ID, SAL_ID, ETAB_ID) VALUES (1, 1, 1), (2, 2, 2)"_s.arg(paie));
        for (int i = 1; i <= Lignes; ++i)
            FAdmin.Executer(
                u"INSERT INTO %1.LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_7) VALUES (%2, 9950, %3.125)"_s
                    .arg(paie)
                    .arg(i)
                    .arg(i * 100));
        FAdmin.Executer(
            u"INSERT INTO %1.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '0')"_s.arg(
                paie));
        FAdmin.Executer(u"INSERT INTO %1.DSN (ANTICIPEE, CHAMP) VALUES (0, 'mois %2')"_s.arg(
            TMariaDBConnexion::Identifiant(SauvegardeDossier::BaseDsn(Code)), Code));
        const QString sup = TMariaDBConnexion::Identifiant(FBases->Sup.Nom());
        FAdmin.Executer(
            u"INSERT INTO %1.AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_NB_BUL_TOTAL, AD_B_EN_COURS, "
            "AD_COMMENTAIRE) VALUES (%2, '202601', %3, 0, 'dit \"fini\"; revu'), (%2, '202602', 4, "
            "1, NULL), (%2, '202603', 0, 0, '')"_s.arg(sup)
                .arg(AdrId)
                .arg(Lignes));
    }

    QStringList Avancement(int AdrId)
    {
        return Lignes(
            FAdmin,
            u"SELECT AD_PERIODE, AD_NB_BUL_TOTAL, AD_B_EN_COURS, AD_COMMENTAIRE FROM %1.AVANCEMENT_DOSSIER "
            "WHERE ADR_ID = %2 ORDER BY AD_PERIODE"_s.arg(TMariaDBConnexion::Identifiant(FBases->Sup.Nom()))
                .arg(AdrId));
    }
    // The dossier as a restore must find it again: both bases, every table, and its progress rows.
    QStringList Etat(const QString &Code, int AdrId)
    {
        return Contenu(FAdmin, SauvegardeDossier::BasePaie(Code)) +
               Contenu(FAdmin, SauvegardeDossier::BaseDsn(Code)) + Avancement(AdrId);
    }

    QString Sauvegarder(const QString &Code, int AdrId)
    {
        TSauve sauve(FOuvertes->Environnement());
        const QString archive = FDossier.filePath(Code + u".aps"_s);
        EXPECT_TRUE(sauve.CreerFichierAps(Code, archive, QString::number(AdrId)));
        return archive;
    }

    static inline BasesSuperviseur::Bases *FBases = nullptr;
    static inline QString FCodeA, FCodeB, FClient;
    TMariaDBParametres FParametres;
    QTemporaryDir FCompte;
    TMariaDBConnexion FAdmin;
    std::unique_ptr<BasesOuvertes> FOuvertes;
    QTemporaryDir FDossier;
    QStringList FMessages;
};

} // namespace

TEST(NomSauvegarde, NomAjouteChangeOuRetire)
{
    struct Cas
    {
        QString Nom, Chemin, Attendu;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {u"MARS"_s, u"/sauv/ABC.aps"_s, u"/sauv/ABC-MARS.aps"_s},
             {u"AVRIL"_s, u"/sauv/ABC-MARS.aps"_s, u"/sauv/ABC-AVRIL.aps"_s},
             {u""_s, u"/sauv/ABC-AVRIL.aps"_s, u"/sauv/ABC.aps"_s},
             {u"  "_s, u"/sauv/ABC.aps"_s, u"/sauv/ABC.aps"_s},
             {u"MARS"_s, u"C:\\Sauv\\ABC.aps"_s, u"C:\\Sauv\\ABC-MARS.aps"_s},
         })
        EXPECT_EQ(TSauve::ConstruireNomSauvegarde(c.Nom, c.Chemin), c.Attendu) << c.Chemin.toStdString();
}

TEST_F(SauvegardeTest, AllerRetourExactEtRestaurationSousUnAutreCode)
{
    const QStringList avant = Etat(FCodeA, 11);
    const QString archive = Sauvegarder(FCodeA, 11);

    // The archive: the two dumps, the progress rows and the version file, the dumps stored as they are.
    {
        TEncryptedZipFile zip;
        zip.Open(archive, zmRead);
        QStringList noms = zip.FileNames();
        noms.sort();
        EXPECT_EQ(noms,
                  (QStringList{FCodeA + u".svd"_s, u"dsn_"_s + FCodeA + u".sql.gz"_s,
                               u"paie_"_s + FCodeA + u".sql.gz"_s, u"version_"_s + FCodeA + u".ver"_s}));
    }
    EXPECT_FALSE(QFile::exists(archive + u".partiel"_s));
    // Private to the user, and nothing else left beside it.
    EXPECT_EQ(Mode(archive), 0600);
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(archive).fileName()});
    QTemporaryDir extrait;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, extrait.path(), {}, false));
    QFile ver(extrait.filePath(u"version_"_s + FCodeA + u".ver"_s));
    ASSERT_TRUE(ver.open(QIODevice::ReadOnly));
    const QByteArray texte = ver.readAll();
    ASSERT_TRUE(texte.startsWith("\xEF\xBB\xBF"));
    QStringList cles;
    for (const QString &l : QString::fromUtf8(texte.mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts))
        cles << l.section(u'=', 0, 0);
    // No DSN structure version is kept by this installation: BASE_DSN stays out.
    EXPECT_EQ(cles,
              (QStringList{u"BASE_PAIE"_s, u"BASE_SUPERVISEUR"_s, u"BASE_C_PAIEQEL"_s, u"BASE_SAUVEGARDE"_s,
                           u"VERSION_EXE"_s, u"VERSION_VEYCLIENTCOM"_s, u"DOSSIER_SIREN"_s}));
    EXPECT_TRUE(QString::fromUtf8(texte).contains(u"DOSSIER_SIREN=552100554\r\n"_s));

    // The dossier changes, then comes back exactly as it was backed up; same code and SIREN: asked once
    // whether to replace the dossier's data.
    FAdmin.Executer(u"DELETE FROM %1.LIGNE_BULLETIN"_s.arg(SauvegardeDossier::BasePaie(FCodeA)));
    FAdmin.Executer(u"INSERT INTO %1.DSN (ANTICIPEE) VALUES (1)"_s.arg(SauvegardeDossier::BaseDsn(FCodeA)));
    FAdmin.Executer(
        u"DELETE FROM %1.AVANCEMENT_DOSSIER WHERE AD_PERIODE = '202602'"_s.arg(FBases->Sup.Nom()));
    QTemporaryDir travail;
    {
        TRestaure restaure(FOuvertes->Environnement());
        QStringList questions;
        restaure.Question = [&](const QString &Q) {
            questions << Q;
            return true;
        };
        QList<int> positions;
        restaure.Progression = [&](int P) { positions << P; };
        ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeA, u"11"_s), TRestaure::irRestaure);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.first().startsWith(
            u"Les données actuelles de paie et de DSN du dossier %1 seront remplacées"_s.arg(FCodeA)));
        EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4}));
    }
    EXPECT_EQ(Etat(FCodeA, 11), avant);
    EXPECT_TRUE(QDir(travail.path()).isEmpty());
    EXPECT_FALSE(AvancementEnAttente(FCodeA));
    EXPECT_TRUE(BasesDeTravail(FAdmin, FCodeA.mid(2)).isEmpty());

    // Under another code: asked first, then B holds A's data, its company establishment pointing to B.
    TRestaure restaure(FOuvertes->Environnement());
    QStringList questions;
    restaure.Question = [&](const QString &Q) {
        questions << Q;
        return true;
    };
    ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions.first().startsWith(
        u"Le nom du dossier sélectionné %1 sur le tableau de bord et le nom "
        "du dossier à importer %2 ne sont pas identiques."_s.arg(FCodeB, FCodeA)));
    EXPECT_EQ(Lignes(FAdmin, u"SELECT ETAB_ID, ADR_ID, ETAB_MATRICULE FROM %1.ETABLISSEMENT ORDER BY 1"_s.arg(
                                 SauvegardeDossier::BasePaie(FCodeB))),
              (QStringList{u"1|22|"_s + FCodeB, u"2|0|ATELIER"_s}));
    EXPECT_EQ(Contenu(FAdmin, SauvegardeDossier::BasePaie(FCodeB)).filter(u"LIGNE_BULLETIN:"_s),
              QStringList{u"LIGNE_BULLETIN:3"_s});
    EXPECT_EQ(Avancement(22), Avancement(11));
    EXPECT_EQ(
        Lignes(FAdmin, u"SELECT PD_VALEUR FROM %1.PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s.arg(
                           SauvegardeDossier::BasePaie(FCodeB))),
        QStringList{u"0"_s});
}

// Another company's backup restored under a dossier: the first question names what replaces what (names
// and SIRENs), a second one asks again; refused at either, the dossier is as it was. Restored, the debts
// the archive's base owed its own dossier (a progress change, a declaration's deletion) are owed to the
// dossier it was restored into, whose progress rows and declarations they must reach.
TEST_F(SauvegardeTest, UneAutreEntrepriseRestaureeEstNommeeEtDemandeeDeuxFois)
{
    FAdmin.Executer(u"INSERT INTO %1.PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('AVANCEMENT_DU', "
                    "'CALCUL_BULLETINS;11;202602'), ('DSN_SUPPR_DU_7', '11;202602')"_s.arg(
                        SauvegardeDossier::BasePaie(FCodeA)));
    const QString archive = Sauvegarder(FCodeA, 11);
    const QString paieB = SauvegardeDossier::BasePaie(FCodeB);
    FAdmin.Executer(u"UPDATE %1.ETABLISSEMENT SET ETAB_SIREN = '552102776'"_s.arg(paieB));
    const QStringList avant = Etat(FCodeB, 22);
    const auto environnement = [&] {
        TEnvironnementSauvegarde env = FOuvertes->Environnement();
        env.NomDossier = [&](const QString &Code) {
            return Code == FCodeA ? u"Pharmacie des Lilas"_s : u"Studio Graphique"_s;
        };
        return env;
    };
    QTemporaryDir travail;
    QStringList questions;
    for (const int oui : {0, 1, 2}) {
        TRestaure restaure(environnement());
        questions.clear();
        restaure.Question = [&](const QString &Q) {
            questions << Q;
            return questions.size() <= oui;
        };
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s),
                  oui < 2 ? TRestaure::irAbandonne : TRestaure::irRestaure);
        EXPECT_EQ(questions.size(), oui + 1 > 2 ? 2 : oui + 1);
        if (oui < 2)
            EXPECT_EQ(Etat(FCodeB, 22), avant) << oui;
    }
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions.at(0).startsWith(u"Le nom du dossier sélectionné %1 sur le tableau de bord et le "
                                           "nom du dossier à importer %2 ne sont pas identiques. \r\n"
                                           "Les données de paie et de DSN du dossier %1 (Studio Graphique, "
                                           "SIREN 552102776) seront remplacées par celles du dossier %2 "
                                           "(Pharmacie des Lilas, SIREN 552100554)."_s.arg(FCodeB, FCodeA)))
        << qPrintable(questions.at(0));
    EXPECT_TRUE(
        questions.at(1).startsWith(u"La sauvegarde est celle d'une autre entreprise : le dossier %1 a "
                                   "le SIREN 552102776, la sauvegarde le SIREN 552100554."_s.arg(FCodeB)))
        << qPrintable(questions.at(1));
    EXPECT_EQ(Identite(FCodeB), (QStringList{u"1|22|"_s + FCodeB, u"2|0|ATELIER"_s}));
    EXPECT_EQ(Lignes(FAdmin, u"SELECT CONCAT(PD_CLE, '=', PD_VALEUR) FROM %1.PARAM_DOSSIER WHERE PD_CLE IN "
                             "('AVANCEMENT_DU', 'DSN_SUPPR_DU_7') ORDER BY 1"_s.arg(paieB)),
              (QStringList{u"AVANCEMENT_DU=CALCUL_BULLETINS;22;202602"_s, u"DSN_SUPPR_DU_7=22;202602"_s}));
}

// The company establishment with a code of its own (not the dossier's): the restore replaces the open
// dossier only once confirmed, and the code stays, under the same dossier code and under another one.
// A restore under another dossier leaves in the declarations' folder only the files of that dossier whose
// declaration the restored DSN base holds as generated, in the same month; whatever is not exactly one
// of its generated files (other dossiers', kept copies, links, folders, other names) stays as it was.
TEST_F(SauvegardeTest, LesFichiersDsnSuiventLaBaseDsnRestauree)
{
    FAdmin.Executer(u"INSERT INTO %1.DSN (ID, ANTICIPEE, ETAT, DATEMOIS) VALUES (101, 0, 20, '20261001'), "
                    "(102, 0, 0, '20261101'), (103, 0, 40, '20261101')"_s.arg(
                        TMariaDBConnexion::Identifiant(SauvegardeDossier::BaseDsn(FCodeA))));
    const QString archive = Sauvegarder(FCodeA, 11);
    QTemporaryDir sorties, ailleurs;
    const QDir dsn(sorties.path());
    const QString b = u"DSN_"_s + FCodeB + u'_';
    const QStringList restent{b + u"101_202610.dsn"_s,   b + u"103_202611.dsn"_s,
                              b + u"102_202611_1.dsn"_s, u"DSN_"_s + FCodeA + u"_102_202611.dsn"_s,
                              b + u"X_202611.dsn"_s,     b + u"102_202611.txt"_s};
    const QStringList partent{b + u"102_202611.dsn"_s, b + u"107_202611.dsn"_s, b + u"101_202611.dsn"_s};
    for (const QString &nom : restent + partent) {
        QFile f(dsn.filePath(nom));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("S10.G00.00.001,'x'\r\n");
    }
    const QString cible = QDir(ailleurs.path()).filePath(u"autre.dsn"_s);
    {
        QFile f(cible);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(cible, dsn.filePath(b + u"9_202611.dsn"_s)));
    ASSERT_TRUE(dsn.mkdir(b + u"8_202611.dsn"_s));

    TEnvironnementSauvegarde env = FOuvertes->Environnement();
    env.RepertoireDsn = sorties.path();
    TQELPaieDatabase baseDsn(SauvegardeDossier::BaseDsn(FCodeB), Structure(u"DSN.STRUCT"_s),
                             Connexion(FParametres));
    env.BaseDsn = [&](const QString &Code) { return Code == FCodeB ? &baseDsn : nullptr; };
    TRestaure restaure(env);
    QTemporaryDir travail;
    ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);

    QStringList attendus = restent + QStringList{b + u"9_202611.dsn"_s, b + u"8_202611.dsn"_s};
    attendus.sort();
    EXPECT_EQ(dsn.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)
                  .join(u' ')
                  .toStdString(),
              attendus.join(u' ').toStdString());
    EXPECT_TRUE(QFileInfo::exists(cible));
}

TEST_F(SauvegardeTest, RestaurationConfirmeeGardeLeCodeEtablissement)
{
    const QString paie = SauvegardeDossier::BasePaie(FCodeA);
    FAdmin.Executer(u"UPDATE %1.ETABLISSEMENT SET ETAB_MATRICULE = 'E1' WHERE ETAB_ID = 1"_s.arg(paie));
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList sauvegarde = Etat(FCodeA, 11);
    FAdmin.Executer(u"DELETE FROM %1.LIGNE_BULLETIN"_s.arg(paie));
    const QStringList modifie = Etat(FCodeA, 11);
    QTemporaryDir travail;
    for (const bool accepte : {false, true}) {
        TRestaure restaure(FOuvertes->Environnement());
        QStringList questions;
        restaure.Question = [&](const QString &Q) {
            questions << Q;
            return accepte;
        };
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeA, u"11"_s),
                  accepte ? TRestaure::irRestaure : TRestaure::irAbandonne);
        EXPECT_EQ(questions.size(), 1) << accepte;
        EXPECT_EQ(Etat(FCodeA, 11), accepte ? sauvegarde : modifie) << accepte;
    }
    EXPECT_EQ(Identite(FCodeA), (QStringList{u"1|11|E1"_s, u"2|0|ATELIER"_s}));
    TRestaure restaure(FOuvertes->Environnement());
    restaure.Question = [](const QString &) { return true; };
    ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
    EXPECT_EQ(Identite(FCodeB), (QStringList{u"1|22|E1"_s, u"2|0|ATELIER"_s}));
}

// The path typed key by key as a user types it stays as typed (a folder gets the dossier's file name
// only once the user confirms), and a remembered folder that no longer exists gives way to one that
// does.
TEST_F(SauvegardeTest, CheminTapeCommeUnUtilisateur)
{
    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    const QString dossier = FDossier.path();
    const QString defaut = QDir(dossier).filePath(FCodeA + u".aps"_s);
    {
        QTemporaryDir disparu;
        TFormSauvegarde memoire(services);
        memoire.Preparer(FCodeA, u"202601"_s, u"11"_s);
        memoire.EditChemin()->setText(QDir(disparu.path()).filePath(u"x.aps"_s));
        memoire.Valider(); // remembers that folder, removed right after
    }
    TFormSauvegarde fenetre(services);
    fenetre.Preparer(FCodeA, u"202601"_s, u"11"_s);
    fenetre.show();
    EXPECT_TRUE(QFileInfo(QFileInfo(fenetre.EditChemin()->text()).absolutePath()).isDir())
        << fenetre.EditChemin()->text().toStdString();
    EXPECT_TRUE(fenetre.EditChemin()->text().endsWith(u'/' + FCodeA + u".aps"_s));
    struct Cas
    {
        QString Tape, Archive;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {dossier + u"/"_s, defaut},
             {dossier, defaut},
             {dossier + u"/PERSO.aps"_s, QDir(dossier).filePath(u"PERSO.aps"_s)},
             // The file name typed again after the folder: written once, not twice.
             {dossier + u"/"_s + FCodeA + u".aps"_s, defaut},
         }) {
        fenetre.EditChemin()->clear();
        QTest::keyClicks(fenetre.EditChemin(), c.Tape);
        EXPECT_EQ(fenetre.EditChemin()->text(), c.Tape);
        messages.clear();
        fenetre.Valider();
        EXPECT_EQ(messages, QStringList{u"Sauvegarde effectuée !"_s}) << c.Tape.toStdString();
        EXPECT_EQ(fenetre.EditChemin()->text(), c.Archive);
        EXPECT_EQ(QDir(dossier).entryList(QDir::Files), QStringList{QFileInfo(c.Archive).fileName()});
        QFile::remove(c.Archive);
    }
}

// A backup done shows its progress full while it says so, then its window closes; one that fails says so,
// its progress back at the start, and its window stays open for another try.
TEST_F(SauvegardeTest, SauvegardeFaiteFermeSaFenetreA100)
{
    QProgressBar *progression = nullptr;
    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) {
        messages << u"%1 (%2)"_s.arg(Texte).arg(progression->value());
    };
    struct Cas
    {
        QString Code, AdresseId, Message;
        bool Ouverte;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {FCodeA, u"11"_s, u"Sauvegarde effectuée ! (100)"_s, false},
             // No progress row for that address: no backup, and the message says why.
             {FCodeA, u"99"_s, u"Echec de la sauvegarde !\nLe suivi d'avancement du dossier est vide. (0)"_s,
              true},
             {u"SANSBASE"_s, u"11"_s,
              u"Echec de la sauvegarde !\nLa base de paie %1 n'existe pas. (0)"_s.arg(
                  SauvegardeDossier::BasePaie(u"SANSBASE"_s)),
              true}}) {
        TFormSauvegarde fenetre(services);
        progression = fenetre.findChild<QProgressBar *>();
        ASSERT_NE(progression, nullptr);
        fenetre.Preparer(c.Code, u"202601"_s, c.AdresseId);
        fenetre.EditChemin()->setText(FDossier.filePath(c.Code + u".aps"_s));
        fenetre.show();
        messages.clear();
        fenetre.Valider();
        EXPECT_EQ(messages, QStringList{c.Message}) << c.AdresseId.toStdString();
        EXPECT_EQ(fenetre.isVisible(), c.Ouverte) << c.AdresseId.toStdString();
        EXPECT_EQ(progression->value(), c.Ouverte ? 0 : 100) << c.AdresseId.toStdString();
        if (!c.Ouverte)
            EXPECT_EQ(fenetre.result(), QDialog::Accepted);
    }
}

TEST_F(SauvegardeTest, RefusLaissentLeDossierIntact)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList avant = Etat(FCodeB, 22);
    QTemporaryDir travail;
    const auto lock = [&] {
        return Lignes(FAdmin,
                      u"SELECT PD_VALEUR FROM %1.PARAM_DOSSIER WHERE PD_CLE = 'BLOQUE_ACCES_RESTAU'"_s.arg(
                          SauvegardeDossier::BasePaie(FCodeB)));
    };

    // The confirmation refused.
    {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return false; };
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irAbandonne);
    }
    EXPECT_EQ(Etat(FCodeB, 22), avant);
    EXPECT_EQ(lock(), QStringList{u"0"_s});

    // An archive whose payroll base is newer than the installation's, and one whose DSN dump is damaged.
    QTemporaryDir faux;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, faux.path(), {}, false));
    const QString ver = faux.filePath(u"version_"_s + FCodeA + u".ver"_s);
    const QString dsn = faux.filePath(u"dsn_"_s + FCodeA + u".sql.gz"_s);
    const auto ecrire = [](const QString &Chemin, const QByteArray &Texte) {
        QFile f(Chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Texte);
    };
    const auto archiver = [&](const QString &Nom) {
        const QString chemin = FDossier.filePath(Nom);
        QELZip::ArchiverFichiers(chemin, {faux.path() + u"/*"_s}, {}, {}, false);
        return chemin;
    };
    QFile original(ver);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray texteVersion = original.readAll();
    original.close();
    ecrire(ver, "\xEF\xBB\xBF"
                "BASE_PAIE=999\r\nDOSSIER_SIREN=552100554\r\n");
    const QString recente = archiver(u"recente.aps"_s);
    ecrire(ver, texteVersion);
    ecrire(dsn, "pas du gzip");
    const QString abimee = archiver(u"abimee.aps"_s);
    {
        TRestaure restaure(FOuvertes->Environnement());
        try {
            restaure.Restaurer(recente, travail.path(), FCodeB, u"22"_s);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                u"Action interrompue : version paie de l'import trop récente. De 999 vers"_s))
                << e.what();
        }
        EXPECT_EQ(restaure.Restaurer(abimee, travail.path(), FCodeB, u"22"_s), TRestaure::irEchec);
        EXPECT_EQ(restaure.Restaurer(FDossier.filePath(u"absente.aps"_s), travail.path(), FCodeB, u"22"_s),
                  TRestaure::irArchiveAbsente);
    }
    EXPECT_EQ(Etat(FCodeB, 22), avant);
    EXPECT_EQ(lock(), QStringList{u"0"_s});
    EXPECT_TRUE(BasesDeTravail(FAdmin, FCodeA.mid(2)).isEmpty());
}

// A restore killed at several points: before any base is touched, with the progress rows changed in
// their open transaction, and once both bases are loaded while the swap waits for a reader of the
// dossier (no swap goes through once its program is gone). The dossier stays as it was, no working
// base outlives the next start of the tools, and the lock that the killed process left does not stop
// the next restore.
TEST_F(SauvegardeTest, RestaurationTueeLaisseLeDossierIntact)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList avant = Etat(FCodeB, 22);
    QTemporaryDir travail;
    const auto lancer = [&](QProcess &Aide, const QString &Archive, const QString &Etape) {
        Aide.start(CheminEssai("AIDE_RESTAURATION_DOSSIER"), {FBases->Sup.Nom(), FBases->Commun.Nom(), FCodeB,
                                                              u"22"_s, Archive, travail.path(), Etape});
        ASSERT_TRUE(Aide.waitForStarted());
    };
    for (const QString &etape : {u"extrait"_s, u"verifie"_s}) {
        QProcess aide;
        lancer(aide, archive, etape);
        ASSERT_TRUE(aide.waitForFinished(60000));
        EXPECT_EQ(aide.exitStatus(), QProcess::CrashExit)
            << etape.toStdString() << aide.readAllStandardError().toStdString();
        EXPECT_EQ(SansVerrou(Etat(FCodeB, 22)), SansVerrou(avant)) << etape.toStdString();
    }
    {
        // A reader of the dossier's payroll base holds it: the restore loads both working bases, then
        // waits to swap them in.
        TMariaDBConnexion lecteur;
        lecteur.Connecter(FParametres);
        lecteur.DebutTransaction();
        Lignes(lecteur, u"SELECT * FROM %1.SALARIE"_s.arg(SauvegardeDossier::BasePaie(FCodeB)));
        QProcess aide;
        lancer(aide, archive, QString());
        const QString renommage = u"RENAME TABLE "_s + TMariaDBConnexion::Identifiant(
                                                           SauvegardeDossier::BasePaie(FCodeB).toLower());
        QElapsedTimer montre;
        montre.start();
        QStringList sessions;
        while (sessions.isEmpty() && montre.elapsed() < 60000 && aide.state() == QProcess::Running) {
            sessions =
                Lignes(FAdmin, u"SELECT ID FROM information_schema.PROCESSLIST WHERE INFO LIKE %1"_s.arg(
                                   FAdmin.Litteral(renommage + u"%"_s)));
            if (sessions.isEmpty())
                QThread::msleep(20);
        }
        ASSERT_EQ(sessions.size(), 1) << aide.readAllStandardError().toStdString();
        EXPECT_EQ(BasesDeTravail(FAdmin, FCodeA.mid(2)).size(), 4);
        // No account of its own: the restore loads the rows through the tools' own connection.
        EXPECT_TRUE(DroitsDeTravail().isEmpty());
        ASSERT_EQ(::kill(pid_t(aide.processId()), SIGKILL), 0);
        aide.waitForFinished();
        // Nobody ends the dead program's session but the server, which sees its program gone while the
        // swap waits; the reader lets go only once that session is gone, so that nothing can run the
        // swap any more. A session still there long after is a swap that would go through once the
        // reader lets go.
        montre.restart();
        while (
            !Lignes(FAdmin, u"SELECT ID FROM information_schema.PROCESSLIST WHERE ID = "_s + sessions.first())
                 .isEmpty() &&
            montre.elapsed() < 30000)
            QThread::msleep(50);
        EXPECT_TRUE(
            Lignes(FAdmin, u"SELECT ID FROM information_schema.PROCESSLIST WHERE ID = "_s + sessions.first())
                .isEmpty());
        lecteur.Annuler();
    }

    // The killed restore's lock reads "1" with no session behind it: the dossier is not being restored,
    // and the next restore runs, removes the working bases left behind and ends unlocked.
    EXPECT_EQ(SansVerrou(Etat(FCodeB, 22)), SansVerrou(avant));
    TRestaure restaure(FOuvertes->Environnement());
    QElapsedTimer montre;
    montre.start();
    while (restaure.RestaurationEnCours(FCodeB) && montre.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_FALSE(restaure.RestaurationEnCours(FCodeB));
    restaure.Question = [](const QString &) { return true; };
    TRestaure::TIssue issue = TRestaure::irEnCours;
    // The server frees the killed session's locks once it notices the connection closed.
    while ((issue = restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s)) == TRestaure::irEnCours &&
           montre.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(issue, TRestaure::irRestaure);
    EXPECT_TRUE(BasesDeTravail(FAdmin, FCodeA.mid(2)).isEmpty());
    EXPECT_TRUE(DroitsDeTravail().isEmpty());
    EXPECT_EQ(Avancement(22), Avancement(11));
    EXPECT_TRUE(QDir(travail.path()).isEmpty())
        << QDir(travail.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

// A restore killed, or failing, once the bases are swapped: the dossier already holds the archive's
// data under its own identity and locked; what the supervisor base still owes (the progress rows) is
// completed by the next start, after which the dossier is exactly what an uninterrupted restore
// gives.
TEST_F(SauvegardeTest, RestaurationInterrompueApresLeBasculementSeTermine)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QString archiveB = Sauvegarder(FCodeB, 22);
    const QStringList avantB = Etat(FCodeB, 22);
    const QStringList avancementB = Avancement(22);
    QTemporaryDir travail;
    const auto verifierBascule = [&](const QString &Cas) {
        EXPECT_EQ(Identite(FCodeB), (QStringList{u"1|22|"_s + FCodeB, u"2|0|ATELIER"_s}))
            << Cas.toStdString();
        EXPECT_EQ(Contenu(FAdmin, SauvegardeDossier::BasePaie(FCodeB)).filter(u"LIGNE_BULLETIN:"_s),
                  QStringList{u"LIGNE_BULLETIN:3"_s});
        EXPECT_TRUE(AvancementEnAttente(FCodeB)) << Cas.toStdString();
    };
    const auto reprendre = [&](const QString &Cas) {
        // The server frees the killed session's lock once it notices the connection closed.
        QElapsedTimer montre;
        montre.start();
        TRestaure reprise(FOuvertes->Environnement());
        while (!reprise.ReprendreRestauration(FCodeB, u"22"_s) && montre.elapsed() < 10000)
            QThread::msleep(50);
        EXPECT_FALSE(AvancementEnAttente(FCodeB)) << Cas.toStdString();
        EXPECT_EQ(Avancement(22), Avancement(11)) << Cas.toStdString();
        EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s}) << Cas.toStdString();
        EXPECT_FALSE(reprise.RestaurationEnCours(FCodeB));
        // Nothing more to do the next time.
        EXPECT_FALSE(reprise.ReprendreRestauration(FCodeB, u"22"_s));
    };
    const auto remettre = [&] {
        TRestaure restaure(FOuvertes->Environnement());
        ASSERT_EQ(restaure.Restaurer(archiveB, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
        ASSERT_EQ(Etat(FCodeB, 22), avantB);
    };
    for (const QString &etape : {u"remplace"_s, u"avancement"_s}) {
        QProcess aide;
        aide.start(CheminEssai("AIDE_RESTAURATION_DOSSIER"), {FBases->Sup.Nom(), FBases->Commun.Nom(), FCodeB,
                                                              u"22"_s, archive, travail.path(), etape});
        ASSERT_TRUE(aide.waitForFinished(60000));
        EXPECT_EQ(aide.exitStatus(), QProcess::CrashExit)
            << etape.toStdString() << aide.readAllStandardError().toStdString();
        verifierBascule(etape);
        EXPECT_EQ(Avancement(22), avancementB) << etape.toStdString();
        reprendre(etape);
        remettre();
    }
    // The progress rows fail to commit: the restore says the bases are restored and the rows owed.
    TRestaure::DefinirEtape([](const QString &Etape) {
        if (Etape == u"avancement"_s)
            throw Exception(u"panne du serveur superviseur"_s);
    });
    {
        TRestaure restaure(FOuvertes->Environnement());
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s),
                  TRestaure::irRestaureSansAvancement);
    }
    TRestaure::DefinirEtape(nullptr);
    verifierBascule(u"échec"_s);
    EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
    reprendre(u"échec"_s);
}

// The restore's lock is held for the restore by a session of the client component, under a name the
// server's key gives: the name earlier versions used, which any account could take, holds nothing back.
// Seen from another session at each step and each progress of a restore, one session holds it from the
// flag's "1" to its "0". Lost before the swap (its session ended by the server, while the questions wait
// or while the service loads the bases), it stops the restore with the dossier as it was, said as such,
// the flag set back to "0"; the next restore runs as usual. The payroll base's session closed under the
// restore loses nothing.
TEST_F(SauvegardeTest, LeVerrouDeRestaurationResteAUneSessionOuArreteLaRestauration)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    QTemporaryDir travail;
    const QString nom = VerrousServeur::Nom(FAdmin, u"qel_restauration_"_s, FCodeB.toLower());
    const auto detenteur = [&] { return Lignes(FAdmin, u"SELECT IS_USED_LOCK('%1')"_s.arg(nom)).value(0); };
    const auto retablir = qScopeGuard([] { TRestaure::DefinirEtape(nullptr); });

    // The public name held elsewhere: neither a restore nor the completion of one waits on it.
    TMariaDBConnexion autre;
    autre.Connecter(FParametres);
    ASSERT_EQ(Lignes(autre, u"SELECT GET_LOCK('qel_restauration_%1', 0)"_s.arg(FCodeB.toLower())),
              QStringList{u"1"_s});
    {
        TRestaure reprise(FOuvertes->Environnement());
        ASSERT_TRUE(reprise.PrendreVerrou(FCodeB)) << reprise.DetenteurVerrou().toStdString();
        // Held so, another restore is refused as one in progress and told who runs it.
        TRestaure seconde(FOuvertes->Environnement());
        EXPECT_EQ(seconde.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irEnCours);
        EXPECT_FALSE(seconde.DetenteurVerrou().isEmpty());
        // The window says so, and who.
        QStringList messages;
        TServicesSauvegarde services;
        services.Environnement = [this] { return FOuvertes->Environnement(); };
        services.Message = [&](const QString &Texte, bool) { messages << Texte; };
        {
            TFormRestaure fenetre(services, {{FCodeB, u"22"_s}});
            fenetre.Preparer(u"22"_s);
            fenetre.EditChemin()->setText(archive);
            fenetre.Valider();
        }
        EXPECT_EQ(messages,
                  QStringList{u"Une restauration est déjà en cours !\r\nElle est menée par %1."_s.arg(
                      seconde.DetenteurVerrou())});
        EXPECT_TRUE(reprise.RendreVerrou(FCodeB));
    }

    QStringList vus;
    TRestaure::DefinirEtape([&](const QString &Etape) { vus << Etape + u'=' + detenteur(); });
    {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Progression = [&](int Position) { vus << QString::number(Position) + u'=' + detenteur(); };
        ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
    }
    ASSERT_FALSE(vus.isEmpty());
    const QString session = vus.first().section(u'=', 1);
    EXPECT_NE(session, u"<null>"_s);
    QStringList attendus;
    for (const QString &point : {u"verrouille"_s, u"1"_s, u"extrait"_s, u"verifie"_s, u"remplace"_s, u"2"_s,
                                 u"avancement"_s, u"3"_s, u"4"_s})
        attendus << point + u'=' + session;
    EXPECT_EQ(vus, attendus);
    EXPECT_EQ(detenteur(), u"<null>"_s);
    EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});

    const auto tuer = [&] { FAdmin.Executer(u"KILL CONNECTION "_s + detenteur()); };
    // Where the lock is lost: at the questions (the restore's step "verifie"), or once the service has
    // begun loading the working bases (its first statement that names them), after the program's own
    // check.
    const struct
    {
        const char *Cas;
        bool PendantLeChargement;
        std::function<void()> Perdre;
    } pertes[] = {
        {"session ended by the server at the questions", false, tuer},
        {"session ended by the server during the load", true, tuer},
    };
    const QString message = u"Le verrou de restauration du dossier %1 a été perdu : les données du dossier "
                            "n'ont pas été modifiées."_s.arg(FCodeB);
    for (const auto &[cas, pendantLeChargement, perdre] : pertes) {
        SCOPED_TRACE(cas);
        RemettreDossierB();
        const std::string avant = Etat(FCodeB, 22).join(u'\n').toStdString();
        bool perdu = false;
        const auto perdreEtAttendre = [&, &perdre = perdre] {
            perdre();
            // The server lets the lock go once it has seen its session end.
            QElapsedTimer montre;
            montre.start();
            while (detenteur() != u"<null>"_s && montre.elapsed() < 30000)
                QThread::msleep(20);
            perdu = detenteur() == u"<null>"_s;
        };
        PanneEssai::TComptage comptage;
        if (pendantLeChargement)
            PanneEssai::Intercaler(u"CREATE DATABASE `paie_%1_qelrst_"_s.arg(FCodeB), perdreEtAttendre);
        else
            TRestaure::DefinirEtape([&](const QString &Etape) {
                if (Etape == u"verifie"_s)
                    perdreEtAttendre();
            });
        TRestaure restaure(FOuvertes->Environnement());
        QString dit;
        try {
            restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s);
        } catch (const Exception &e) {
            dit = e.Message();
        }
        EXPECT_TRUE(dit.contains(message)) << dit.toStdString();
        ASSERT_TRUE(perdu);
        EXPECT_EQ(Etat(FCodeB, 22).join(u'\n').toStdString(), avant);
        EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
        EXPECT_EQ(detenteur(), u"<null>"_s);
        TRestaure::DefinirEtape(nullptr);
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
        EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
        EXPECT_EQ(Identite(FCodeB), (QStringList{u"1|22|"_s + FCodeB, u"2|0|ATELIER"_s}));
    }

    // The payroll base's session closed at the questions: the lock is not that session's, and the
    // restore goes through.
    RemettreDossierB();
    TRestaure::DefinirEtape([&](const QString &Etape) {
        if (Etape == u"verifie"_s)
            FOuvertes->Paie(FCodeB).Base()->Close();
    });
    {
        TRestaure restaure(FOuvertes->Environnement());
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
    }
    EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
    EXPECT_EQ(detenteur(), u"<null>"_s);
}

// The progress rows a restore still owes wait in the dossier's payroll base, which the collaborator's
// own account writes: whatever address they were left under, the next opening writes them under the
// address of the dossier restored, and another dossier's rows stay as they are.
TEST_F(SauvegardeTest, LAvancementDuVaAuDossierRestaureQuelleQueSoitLAdresseLaissee)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList deLArchive = Avancement(11);
    QTemporaryDir travail;
    TRestaure::DefinirEtape([](const QString &Etape) {
        if (Etape == u"avancement"_s)
            throw Exception(u"panne du serveur superviseur"_s);
    });
    {
        const auto retablir = qScopeGuard([] { TRestaure::DefinirEtape(nullptr); });
        TRestaure restaure(FOuvertes->Environnement());
        ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s),
                  TRestaure::irRestaureSansAvancement);
    }
    ASSERT_TRUE(AvancementEnAttente(FCodeB));
    const QString sup = TMariaDBConnexion::Identifiant(FBases->Sup.Nom());
    FAdmin.Executer(
        u"UPDATE %1.AVANCEMENT_DOSSIER SET AD_NB_BUL_TOTAL = AD_NB_BUL_TOTAL + 100 WHERE ADR_ID = 11"_s.arg(
            sup));
    const QStringList deA = Avancement(11);
    ASSERT_NE(deA, deLArchive);
    FAdmin.Executer(
        u"UPDATE %1.QEL_RESTAU_AVANCEMENT SET ADR_ID = 11"_s.arg(SauvegardeDossier::BasePaie(FCodeB)));

    TRestaure reprise(FOuvertes->Environnement());
    EXPECT_TRUE(reprise.ReprendreRestauration(FCodeB, u"22"_s));
    EXPECT_FALSE(AvancementEnAttente(FCodeB));
    EXPECT_EQ(Avancement(11), deA);
    EXPECT_EQ(Avancement(22), deLArchive);
}

// Once a restore has brought the archive's bases in, the documents of the validated payslips are filed
// again for the target and those that could not be are named, by the restore and by its window; a
// store that cannot be reached, or a restore killed after the swap, leaves them owed to the dossier's
// next opening.
TEST_F(SauvegardeTest, LaRestaurationReclasseLesDocumentsDesBulletinsValidesOuNommeCeuxQuiManquent)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QString archiveB = Sauvegarder(FCodeB, 22);
    QTemporaryDir travail;
    const QString dus = u"SELECT PD_VALEUR FROM %1.PARAM_DOSSIER WHERE PD_CLE = 'RESTAU_DOCUMENTS_DUS'"_s.arg(
        SauvegardeDossier::BasePaie(FCodeB));
    // Each call: the dossier, its address and the payslip lines its base holds then (3: the archive's).
    QStringList appels;
    const QString manquant = u"S1 Dupont Hélène (01/2026) : modèle absent"_s;
    std::function<QStringList()> reponse = [&] { return QStringList{manquant}; };
    const auto environnement = [&] {
        TEnvironnementSauvegarde env = FOuvertes->Environnement();
        env.ReclasserDocuments = [&](const QString &Code, const QString &Adresse) {
            appels << QStringList{Code, Adresse,
                                  Lignes(FAdmin, u"SELECT COUNT(*) FROM %1.LIGNE_BULLETIN"_s.arg(
                                                     SauvegardeDossier::BasePaie(Code)))
                                      .join(u',')}
                          .join(u'|');
            return reponse();
        };
        return env;
    };
    const QString appel = FCodeB + u"|22|3"_s;
    {
        TRestaure restaure(environnement());
        ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
        EXPECT_EQ(appels, QStringList{appel});
        EXPECT_EQ(restaure.DocumentsManquants(), QStringList{manquant});
        EXPECT_TRUE(Lignes(FAdmin, dus).isEmpty());
    }

    // The store cannot be reached: the restore stands and says so; the next opening files them.
    appels.clear();
    reponse = []() -> QStringList { throw Exception(u"GED injoignable"_s); };
    {
        TRestaure restaure(environnement());
        ASSERT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
        EXPECT_EQ(appels, QStringList{appel});
        ASSERT_EQ(restaure.DocumentsManquants().size(), 1);
        EXPECT_TRUE(restaure.DocumentsManquants().first().contains(u"GED injoignable"_s));
        EXPECT_EQ(Lignes(FAdmin, dus), QStringList{u"22"_s});
    }
    reponse = [] { return QStringList(); };
    appels.clear();
    {
        TRestaure reprise(environnement());
        EXPECT_TRUE(reprise.ReprendreRestauration(FCodeB, u"22"_s));
        EXPECT_EQ(appels, QStringList{appel});
        EXPECT_TRUE(reprise.DocumentsManquants().isEmpty());
        EXPECT_TRUE(Lignes(FAdmin, dus).isEmpty());
        EXPECT_FALSE(reprise.ReprendreRestauration(FCodeB, u"22"_s));
        EXPECT_EQ(appels.size(), 1);
    }

    // Killed once the bases are swapped: the next opening commits the progress rows, then files them.
    appels.clear();
    {
        QProcess aide;
        aide.start(CheminEssai("AIDE_RESTAURATION_DOSSIER"),
                   {FBases->Sup.Nom(), FBases->Commun.Nom(), FCodeB, u"22"_s, archive, travail.path(),
                    u"remplace"_s});
        ASSERT_TRUE(aide.waitForFinished(60000));
        EXPECT_EQ(aide.exitStatus(), QProcess::CrashExit) << aide.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(AvancementEnAttente(FCodeB));
    {
        // The server frees the killed session's lock once it notices the connection closed.
        QElapsedTimer montre;
        montre.start();
        TRestaure reprise(environnement());
        while (!reprise.ReprendreRestauration(FCodeB, u"22"_s) && montre.elapsed() < 10000)
            QThread::msleep(50);
        EXPECT_FALSE(AvancementEnAttente(FCodeB));
        EXPECT_EQ(appels, QStringList{appel});
        EXPECT_TRUE(Lignes(FAdmin, dus).isEmpty());
    }

    // The window names them in its end message, as a warning.
    reponse = [&] { return QStringList{manquant}; };
    QList<QPair<QString, bool>> messages;
    TServicesSauvegarde services;
    services.Environnement = environnement;
    services.Question = [](const QString &) { return true; };
    services.Message = [&](const QString &Texte, bool Avertir) { messages.append({Texte, Avertir}); };
    // The program's views follow the restored dossier before the user reads the end message.
    QStringList restaures;
    services.Restaure = [&](const QString &Code) {
        restaures << Code + u'/' + QString::number(messages.size());
    };
    {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(u"22"_s);
        fenetre.EditChemin()->setText(archiveB);
        fenetre.Valider();
    }
    EXPECT_EQ(restaures, QStringList{FCodeB + u"/0"_s});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().first,
              u"Restauration du dossier effectuée !\r\n\r\nCes bulletins validés n'ont pas leur "
              "document dans la GED :\r\n"_s +
                  manquant);
    EXPECT_TRUE(messages.first().second);
}

// The service stops right after swapping the bases, so that its answer never comes: the restore
// finds the archive's data in the dossier and says so instead of a failure; the dossier is exactly what
// an answered restore gives. A service that fails before the swap leaves the dossier as it was.
TEST_F(SauvegardeTest, ServiceArreteApresLeRemplacementDesBases)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList avantB = Etat(FCodeB, 22);
    QTemporaryDir travail;
    const auto remettre = qScopeGuard([] { TRestaure::DefinirReponseService(nullptr); });
    const auto restaurer = [&](const QString &Archive) {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        return restaure.Restaurer(Archive, travail.path(), FCodeB, u"22"_s);
    };
    // Refused before the swap (a damaged dump) and its answer lost: a failure, nothing changed.
    QTemporaryDir source;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, source.path(), {}, false));
    const QString dumpPaie = source.filePath(u"paie_"_s + FCodeA + u".sql.gz"_s);
    EcrireTout(dumpPaie, LireTout(dumpPaie) + QELZip::CompresserOctetsGZIP("\n\\! true\n"));
    const QString abimee = FDossier.filePath(u"abimee.aps"_s);
    QELZip::ArchiverFichiers(abimee, {source.path() + u"/*"_s}, {}, {}, false);
    TRestaure::DefinirReponseService([](bool) { return false; });
    EXPECT_EQ(restaurer(abimee), TRestaure::irEchec);
    EXPECT_EQ(Etat(FCodeB, 22), avantB);

    // Swapped, answer lost.
    EXPECT_EQ(restaurer(archive), TRestaure::irRestaureSansReponse);
    const QStringList apres = Etat(FCodeB, 22);
    EXPECT_NE(apres, avantB);
    EXPECT_FALSE(AvancementEnAttente(FCodeB));
    EXPECT_EQ(Avancement(22), Avancement(11));
    EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
    // The same restore answered gives the same dossier.
    TRestaure::DefinirReponseService(nullptr);
    EXPECT_EQ(restaurer(archive), TRestaure::irRestaure);
    EXPECT_EQ(Etat(FCodeB, 22), apres);

    // The window says what the dossier holds, in either case.
    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    services.Question = [](const QString &) { return true; };
    TRestaure::DefinirReponseService([](bool) { return false; });
    for (const QString &a : {abimee, archive}) {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(u"22"_s);
        fenetre.EditChemin()->setText(a);
        fenetre.Valider();
    }
    EXPECT_EQ(messages,
              (QStringList{u"Echec de la restauration ! Les données du dossier n'ont pas été modifiées."_s,
                           u"Restauration du dossier effectuée : ses données de paie et de DSN sont celles "
                           "de la sauvegarde, bien que le service de restauration se soit interrompu avant "
                           "de le confirmer."_s}));
}

// A backup killed at each step keeps the previous archive whole; what it leaves lies in folders private
// to the user, which the next backup removes; the new archive is private too.
TEST_F(SauvegardeTest, SauvegardeTueeGardeLaPrecedente)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QByteArray precedente = LireTout(archive);
    FAdmin.Executer(
        u"DELETE FROM %1.LIGNE_BULLETIN WHERE BUL_ID = 3"_s.arg(SauvegardeDossier::BasePaie(FCodeA)));
    for (const QString &etape : {u"dumps"_s, u"zip"_s, u"renomme"_s}) {
        QProcess aide;
        aide.start(CheminEssai("AIDE_RESTAURATION_DOSSIER"), {FBases->Sup.Nom(), FBases->Commun.Nom(), FCodeA,
                                                              u"11"_s, archive, u"sauvegarde"_s, etape});
        ASSERT_TRUE(aide.waitForFinished(60000));
        EXPECT_EQ(aide.exitStatus(), QProcess::CrashExit)
            << etape.toStdString() << aide.readAllStandardError().toStdString();
        EXPECT_EQ(LireTout(archive), precedente) << etape.toStdString();
        // Beside the archive, only private folders; nothing readable by others anywhere below.
        QDirIterator tout(FDossier.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (tout.hasNext()) {
            const QString chemin = tout.next();
            if (chemin == archive)
                continue;
            if (QFileInfo(chemin).path() == FDossier.path()) {
                EXPECT_TRUE(QFileInfo(chemin).isDir() && Mode(chemin) == 0700) << chemin.toStdString();
            }
        }
    }
    EXPECT_FALSE(QDir(FDossier.path()).entryList({u".qelsvg-*"_s}, QDir::Dirs | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QDir(PrivateTemp::Folder()).entryList({u"qelsvg-*"_s}, QDir::Dirs).isEmpty());
    // The next backup sweeps what the killed ones left and writes the new archive, private.
    Sauvegarder(FCodeA, 11);
    EXPECT_NE(LireTout(archive), precedente);
    EXPECT_EQ(Mode(archive), 0600);
    EXPECT_EQ(QDir(FDossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(archive).fileName()});
    EXPECT_TRUE(QDir(PrivateTemp::Folder()).entryList({u"qelsvg-*"_s}, QDir::Dirs).isEmpty());
}

// Hostile archives, restored into B while A is another dossier of the server: each is refused before
// anything runs, the restore reports failure, and neither dossier, nor the server's accounts, nor the
// workstation (a command's trace file) changes; nothing stays in the extraction folder.
TEST_F(SauvegardeTest, SauvegardesHostilesRefusees)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList avantA = Etat(FCodeA, 11);
    const QStringList avantB = Etat(FCodeB, 22);
    QTemporaryDir source;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, source.path(), {}, false));
    const QString dumpPaie = source.filePath(u"paie_"_s + FCodeA + u".sql.gz"_s);
    const QByteArray dumpSain = LireTout(dumpPaie);
    const QString trace = FDossier.filePath(u"trace-commande"_s);
    const QString autre = SauvegardeDossier::BasePaie(FCodeA);
    struct Cas
    {
        QString Nom;
        QByteArray Ajout;
    };
    const QList<Cas> ajouts{
        {u"commande \\!"_s, "\n\\! touch " + trace.toUtf8() + "\n"},
        {u"commande system"_s, "\nsystem touch " + trace.toUtf8() + "\n"},
        {u"commande dans un commentaire exécutable"_s, "/*!40101 \\! touch " + trace.toUtf8() + " */;\n"},
        {u"USE"_s, "USE " + autre.toUtf8() + ";\nDELETE FROM LIGNE_BULLETIN;\n"},
        {u"nom qualifié"_s, "DELETE FROM " + autre.toUtf8() + ".LIGNE_BULLETIN;\n"},
        {u"nom qualifié entre accents"_s, "DROP TABLE `" + autre.toUtf8() + "` . `SALARIE`;\n"},
        {u"insertion depuis une autre base"_s,
         "INSERT INTO LIGNE_BULLETIN SELECT * FROM " + autre.toLower().toUtf8() + ".LIGNE_BULLETIN;\n"},
        {u"GRANT"_s, "GRANT ALL PRIVILEGES ON *.* TO CURRENT_USER WITH GRANT OPTION;\n"},
        {u"CREATE USER"_s, "CREATE USER 'pirate'@'%' IDENTIFIED BY 'x';\n"},
        {u"bloc"_s, "BEGIN NOT ATOMIC DROP DATABASE " + autre.toUtf8() + "; END;\n"},
        {u"mode sans échappement"_s, "SET sql_mode = 'NO_BACKSLASH_ESCAPES';\n"},
    };
    QList<QPair<QString, QString>> archives;
    for (const Cas &c : ajouts) {
        EcrireTout(dumpPaie, dumpSain + QELZip::CompresserOctetsGZIP(c.Ajout));
        const QString chemin = FDossier.filePath(u"hostile-%1.aps"_s.arg(archives.size()));
        QELZip::ArchiverFichiers(chemin, {source.path() + u"/*"_s}, {}, {}, false);
        archives.append({c.Nom, chemin});
    }
    EcrireTout(dumpPaie, dumpSain);
    // An entry a backup never holds.
    EcrireTout(source.filePath(u"installe.sh"_s), "touch " + trace.toUtf8() + "\n");
    archives.append({u"entrée en plus"_s, FDossier.filePath(u"hostile-plus.aps"_s)});
    QELZip::ArchiverFichiers(archives.last().second, {source.path() + u"/*"_s}, {}, {}, false);
    QFile::remove(source.filePath(u"installe.sh"_s));
    // A payroll dump of a quarter of a gigabyte in a few hundred kilobytes.
    {
        QList<ArchiveHostile::TEntree> entrees;
        for (const QString &f : QDir(source.path()).entryList(QDir::Files))
            if (!f.startsWith(u"paie_"_s))
                entrees.append({f, LireTout(source.filePath(f)), 0, -1});
        entrees.append({u"paie_"_s + FCodeA + u".sql.gz"_s, {}, qint64(256) << 20, -1});
        archives.append({u"entrée énorme"_s, FDossier.filePath(u"hostile-enorme.aps"_s)});
        ASSERT_TRUE(ArchiveHostile::Ecrire(archives.last().second, entrees));
    }

    QTemporaryDir travail;
    for (const auto &[nom, chemin] : std::as_const(archives)) {
        SCOPED_TRACE(nom.toStdString());
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        TRestaure::TIssue issue = TRestaure::irRestaure;
        try {
            issue = restaure.Restaurer(chemin, travail.path(), FCodeB, u"22"_s);
        } catch (const Exception &) {
            issue = TRestaure::irEchec;
        }
        EXPECT_EQ(issue, TRestaure::irEchec);
        EXPECT_EQ(Etat(FCodeB, 22), avantB);
        EXPECT_EQ(Etat(FCodeA, 11), avantA);
        EXPECT_FALSE(QFile::exists(trace));
        EXPECT_TRUE(Lignes(FAdmin, u"SELECT User FROM mysql.user WHERE User = 'pirate'"_s).isEmpty());
        EXPECT_TRUE(QDir(travail.path()).isEmpty());
        EXPECT_TRUE(BasesDeTravail(FAdmin, FCodeA.mid(2)).isEmpty());
        EXPECT_TRUE(DroitsDeTravail().isEmpty());
    }
    // The sound archive still restores.
    TRestaure restaure(FOuvertes->Environnement());
    restaure.Question = [](const QString &) { return true; };
    EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
}

// The backup offers the zip layer's password: the archive is protected, and restores with its password
// only.
TEST_F(SauvegardeTest, SauvegardeProtegeeParMotDePasse)
{
    TSauve sauve(FOuvertes->Environnement());
    sauve.MotDePasse = u"Clé-de-sauvegarde 7"_s;
    const QString archive = FDossier.filePath(FCodeA + u".aps"_s);
    ASSERT_TRUE(sauve.CreerFichierAps(FCodeA, archive, u"11"_s));
    EXPECT_TRUE(QELZip::TesterMotDePasseZip(archive, QString()));
    const QStringList avantB = Etat(FCodeB, 22);
    QTemporaryDir travail;
    for (const QString &faux : {QString(), u"autre"_s}) {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.MotDePasse = faux;
        EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irEchec);
        EXPECT_EQ(Etat(FCodeB, 22), avantB);
    }
    EXPECT_TRUE(FMessages.contains(u"Mot de passe de l'archive incorrect !"_s))
        << FMessages.join(u'\n').toStdString();
    TRestaure restaure(FOuvertes->Environnement());
    restaure.MotDePasse = sauve.MotDePasse;
    EXPECT_EQ(restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s), TRestaure::irRestaure);
    EXPECT_EQ(Avancement(22), Avancement(11));
}

// The windows: the backup's password protects the archive (private to the user), and the restore asks
// for it, refusing a wrong one.
TEST_F(SauvegardeTest, FenetresAvecMotDePasse)
{
    QStringList messages;
    QString motDePasse;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    services.Question = [](const QString &) { return true; };
    services.DemanderMotDePasse = [&](bool &Ok) {
        Ok = true;
        return motDePasse;
    };
    const QString archive = FDossier.filePath(FCodeA + u".aps"_s);
    {
        TFormSauvegarde fenetre(services);
        fenetre.Preparer(FCodeA, u"202601"_s, u"11"_s);
        fenetre.EditChemin()->setText(archive);
        fenetre.EditMotDePasse()->setText(u"Sésame 42"_s);
        fenetre.Valider();
    }
    EXPECT_EQ(messages, QStringList{u"Sauvegarde effectuée !"_s});
    EXPECT_TRUE(QELZip::TesterMotDePasseZip(archive, QString()));
    EXPECT_EQ(Mode(archive), 0600);

    const QStringList avantB = Etat(FCodeB, 22);
    TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
    fenetre.Preparer(u"22"_s);
    fenetre.EditChemin()->setText(archive);
    motDePasse = u"faux"_s;
    messages.clear();
    fenetre.Valider();
    EXPECT_EQ(messages,
              QStringList{u"Echec de la restauration ! Les données du dossier n'ont pas été modifiées."_s});
    EXPECT_EQ(Etat(FCodeB, 22), avantB);
    messages.clear();
    motDePasse = u"Sésame 42"_s;
    fenetre.Valider();
    EXPECT_EQ(messages, QStringList{u"Restauration du dossier effectuée !"_s});
    EXPECT_EQ(Avancement(22), Avancement(11));
}

// An archive goes to the support only under the password the installation shares with it: none is
// built into the program, so without the setting nothing is written nor sent.
TEST_F(SauvegardeTest, EnvoiALAssistanceSousLeMotDePasseDeLInstallation)
{
    QStringList messages;
    QStringList envoyees;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    services.Question = [](const QString &) { return true; };
    services.EnvoyerFtp = [&](const QString &, const QString &Chemin) {
        envoyees << QFileInfo(Chemin).fileName();
        EXPECT_TRUE(QELZip::TesterMotDePasseZip(Chemin, QString())); // encrypted
    };
    const auto envoyer = [&] {
        TFormSauvegarde fenetre(services);
        fenetre.Preparer(FCodeA, u"202601"_s, u"11"_s);
        fenetre.EditChemin()->setText(FDossier.filePath(FCodeA + u".aps"_s));
        for (QRadioButton *bouton : fenetre.findChildren<QRadioButton *>())
            if (bouton->text().contains(u"assistance"_s))
                bouton->setChecked(true);
        fenetre.Valider();
    };
    const QString cle = u"Software\\QelGroupe\\Sauvegarde"_s;
    const auto oublier = [&] {
        TRegistryKey cleSauvegarde;
        ASSERT_TRUE(cleSauvegarde.Ouvrir(HKEY_CURRENT_USER, cle, true));
        cleSauvegarde.SupprimerValeur(u"MotDePasseAssistance"_s);
    };
    oublier();
    envoyer();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"MotDePasseAssistance"_s)) << messages.first().toStdString();
    EXPECT_TRUE(envoyees.isEmpty());

    messages.clear();
    QELRegistre::Ecrire(HKEY_CURRENT_USER, cle, u"MotDePasseAssistance"_s, u"Partagé-avec-l'assistance"_s);
    envoyer();
    EXPECT_EQ(messages, QStringList{u"Sauvegarde effectuée !"_s});
    EXPECT_EQ(envoyees, QStringList{FCodeA + u".aps"_s});
    oublier();
}

// A dossier restored from another's archive, failed at each statement, at each commit and with the link
// cut before each, on every session (the dossier's bases, the supervisor base, the database tools): a
// failure before the swap leaves the dossier as it was, its restore lock cleared; one after it leaves the
// archive's bases with the progress rows still owed, says so, and the dossier's next opening completes it.
TEST_F(SauvegardeTest, UneRestaurationInterrompueAChaqueEtapeSeTermineOuLaisseLeDossier)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    QTemporaryDir travail;
    const QString paieB = SauvegardeDossier::BasePaie(FCodeB);
    ConduitePannes::TRoute route;
    route.Nom = u"restauration d'un dossier"_s;
    // Each run restores the whole dossier: in CI the first and the last step of each kind, four of its
    // boundaries and two drawn steps; every step through scripts/test-pannes.
    route.Echantillon = ConduitePannes::EchantillonCI(2);
    route.MaxFrontieres = 4;
    route.Preparer = [&] { RemettreDossierB(); };
    route.Rouler = [&] {
        // The window opens the dossier's bases for each restore it runs.
        Rouvrir();
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        switch (restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s)) {
        case TRestaure::irRestaure:
            return true;
        case TRestaure::irRestaureSansAvancement:
        case TRestaure::irRestaureSansReponse:
            throw Exception(u"bases restaurées, avancement en attente"_s);
        case TRestaure::irRestaureVerrouLaisse:
            throw Exception(u"bases restaurées, verrou levé à la prochaine ouverture"_s);
        default:
            return false;
        }
    };
    route.Empreintes = [&] {
        return ConduitePannes::TEmpreintes{
            {u"paie"_s, PaieRestauree(FCodeB).join(u'\n')},
            {u"dsn"_s, Contenu(FAdmin, SauvegardeDossier::BaseDsn(FCodeB)).join(u'\n')},
            {u"avancement"_s, Avancement(22).join(u'\n')},
            {u"verrou"_s, Verrou(FCodeB).join(u',')},
            {u"en attente"_s, AvancementEnAttente(FCodeB) ? u"oui"_s : u"non"_s}};
    };
    // Said: the archive's bases, with what is still owed kept in the payroll base (the progress rows,
    // committed or not when the failure came after their commit, or the lock still set); the dossier's
    // next opening completes it and gives the clean restore's dossier.
    route.EtatDit = [&](const QString &Erreur, const ConduitePannes::TEmpreintes &Etat,
                        const ConduitePannes::TEmpreintes &, const ConduitePannes::TEmpreintes &Apres) {
        if (!Erreur.contains(u"bases restaurées"_s) || Etat.value(u"dsn"_s) != Apres.value(u"dsn"_s))
            return false;
        Rouvrir();
        TRestaure reprise(FOuvertes->Environnement());
        reprise.ReprendreRestauration(FCodeB, u"22"_s);
        return route.Empreintes() == Apres;
    };
    route.TransactionsOuvertes = [&] {
        TMariaDBParametres p = FParametres;
        p.Base = paieB;
        QStringList ouvertes = ConduitePannes::VerrousRestes(p, {u"ETABLISSEMENT"_s, u"PARAM_DOSSIER"_s});
        p.Base = FBases->Sup.Nom();
        ouvertes << ConduitePannes::VerrousRestes(p, {u"AVANCEMENT_DOSSIER"_s});
        return ouvertes;
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 20);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
    Rouvrir();
}

// The last statements of a restore, once its bases are swapped, go to the dossier's payroll base: the
// progress rows owed cleared once committed, their table dropped, the lock set back to "0". Each one
// refused, or its link cut, the restore says what is left (a plain success only when nothing is: an
// emptied table owes nothing, and the flag is written again while the restore lock, which is not that
// session's, is still held), and the
// dossier's next opening gives the clean restore's dossier. They
// are found by their text among the payroll base's statements, whose count no wait of the swap changes.
TEST_F(SauvegardeTest, LaFinDUneRestaurationEnPanneEstDiteEtTermineeALOuverture)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    QTemporaryDir travail;
    const QString session = u"mariadb:"_s + SauvegardeDossier::BasePaie(FCodeB);
    const auto restaurer = [&] {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        return restaure.Restaurer(archive, travail.path(), FCodeB, u"22"_s);
    };
    const auto etat = [&] {
        return (PaieRestauree(FCodeB) + Contenu(FAdmin, SauvegardeDossier::BaseDsn(FCodeB)) + Avancement(22))
            .join(u'\n')
            .toStdString();
    };
    RemettreDossierB();
    QList<PanneEssai::TInstruction> journal;
    {
        PanneEssai::TComptage comptage;
        PanneEssai::Armer(PanneEssai::TGenre::Instruction, 0, session); // counts, fails nothing
        ASSERT_EQ(restaurer(), TRestaure::irRestaure);
        journal = PanneEssai::Journal();
    }
    const std::string propre = etat();
    const auto rang = [&](const QString &Debut) {
        for (qsizetype n = journal.size(); n >= 1; --n)
            if (journal.at(n - 1).Session.compare(session, Qt::CaseInsensitive) == 0 &&
                journal.at(n - 1).Sql.startsWith(Debut))
                return n;
        return qsizetype(0);
    };
    // What each statement's failure leaves, refused and with its link cut. The flag's write is tried
    // again under the lock still held.
    struct TCas
    {
        QString Debut;
        TRestaure::TIssue Refusee, Coupee;
    };
    for (const auto &[debut, refusee, coupee] :
         {TCas{u"DELETE FROM QEL_RESTAU_AVANCEMENT"_s, TRestaure::irRestaureSansAvancement,
               TRestaure::irRestaureSansAvancement},
          TCas{u"DROP TABLE QEL_RESTAU_AVANCEMENT"_s, TRestaure::irRestaure, TRestaure::irRestaure},
          TCas{u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES (\"BLOQUE_ACCES_RESTAU\", \"0\")"_s,
               TRestaure::irRestaure, TRestaure::irRestaure}}) {
        const qsizetype n = rang(debut);
        ASSERT_GT(n, 0) << debut.toStdString();
        for (const PanneEssai::TGenre genre :
             {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure}) {
            const TRestaure::TIssue attendue = genre == PanneEssai::TGenre::Coupure ? coupee : refusee;
            const std::string cas = (ConduitePannes::NomGenre(genre) + u" : "_s + debut).toStdString();
            RemettreDossierB();
            TRestaure::TIssue issue;
            {
                PanneEssai::TComptage panne(genre, n, session);
                issue = restaurer();
                EXPECT_TRUE(PanneEssai::Declenchee()) << cas;
            }
            EXPECT_EQ(issue, attendue) << cas;
            if (issue == TRestaure::irRestaure) {
                EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s}) << cas;
                EXPECT_EQ(etat(), propre) << cas;
            }
            Rouvrir();
            TRestaure reprise(FOuvertes->Environnement());
            reprise.ReprendreRestauration(FCodeB, u"22"_s);
            EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s}) << cas;
            EXPECT_FALSE(AvancementEnAttente(FCodeB)) << cas;
            EXPECT_EQ(etat(), propre) << cas;
        }
    }
    Rouvrir();
}

namespace {

// The whole text of a gzip file, or empty with Ok false when it is cut or damaged.
QByteArray Degonfler(const QString &Chemin, bool &Ok)
{
    Ok = false;
    gzFile f = gzopen(QFile::encodeName(Chemin).constData(), "rb");
    if (!f)
        return {};
    QByteArray texte;
    char tampon[65536];
    int n = 0;
    while ((n = gzread(f, tampon, sizeof tampon)) > 0)
        texte.append(tampon, n);
    int erreur = Z_OK;
    gzerror(f, &erreur);
    Ok = n == 0 && erreur == Z_OK;
    gzclose(f);
    return texte;
}

} // namespace

// A dossier's backup through its window, over an archive an earlier backup left at its place, failed at
// each statement, at each commit and with the link cut before each, on every session (the dossier's
// bases, the supervisor and common bases, the database tools): the failure is said and the earlier
// archive stays whole at its place with nothing beside it, or the new archive is there whole (its
// dumps read to their end, its progress rows those of the dossier) and the backup said done; the
// folder kept for the next backup changes only then, and the next backup completes.
TEST_F(SauvegardeTest, LaSauvegardeEstEntiereOuLaPrecedenteQuelleQueSoitLaPanne)
{
    const QString archive = FDossier.filePath(FCodeA + u".aps"_s);
    Sauvegarder(FCodeA, 11);
    // An earlier backup, of other contents.
    FAdmin.Executer(
        u"DELETE FROM %1.LIGNE_BULLETIN WHERE BUL_ID = 3"_s.arg(SauvegardeDossier::BasePaie(FCodeA)));
    const QByteArray precedente = LireTout(archive);
    const QString cle = u"Software\\QelGroupe"_s;
    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    services.Question = [](const QString &) { return true; };

    ConduitePannes::TRoute route;
    route.Nom = u"sauvegarde d'un dossier"_s;
    // Each run dumps the whole dossier: a sample of steps in CI, every one through scripts/test-pannes.
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        QDir(FDossier.path()).removeRecursively();
        QDir().mkpath(FDossier.path());
        EcrireTout(archive, precedente);
        TRegistreIni(cle).WriteString(u"Sauvegarde"_s, u"Chemin"_s, FCompte.path());
        // The bases opened again, as the program's next window finds them after a lost link.
        FOuvertes.reset();
        FOuvertes = std::make_unique<BasesOuvertes>(FParametres, FBases->Sup.Nom(), FBases->Commun.Nom());
    };
    route.Rouler = [&] {
        messages.clear();
        TFormSauvegarde fenetre(services);
        fenetre.Preparer(FCodeA, u"202601"_s, u"11"_s);
        fenetre.EditChemin()->setText(archive);
        fenetre.Valider();
        return messages == QStringList{u"Sauvegarde effectuée !"_s};
    };
    route.Empreintes = [&] {
        // The archive: the earlier one, or a whole one whose entries read to their end.
        QString etat = u"absente"_s;
        const QByteArray octets = LireTout(archive);
        if (octets == precedente)
            etat = u"précédente"_s;
        else if (QFile::exists(archive)) {
            QTemporaryDir extrait;
            if (!QELZip::ExtraireArchive(archive, extrait.path(), {}, false))
                etat = u"illisible"_s;
            else {
                QStringList entrees;
                for (const QString &nom : QDir(extrait.path()).entryList(QDir::Files, QDir::Name)) {
                    const QString chemin = extrait.filePath(nom);
                    QByteArray texte = LireTout(chemin);
                    bool entier = true;
                    if (nom.endsWith(u".gz"_s))
                        texte = Degonfler(chemin, entier);
                    else if (nom.endsWith(u".ver"_s)) // less its date
                        texte = QString::fromUtf8(texte)
                                    .remove(QRegularExpression(u"BASE_SAUVEGARDE=[^\r]*"_s))
                                    .toUtf8();
                    entrees
                        << nom + u'=' +
                               (entier
                                    ? QString::fromLatin1(
                                          QCryptographicHash::hash(texte, QCryptographicHash::Sha256).toHex())
                                    : u"coupée"_s);
                }
                etat = entrees.join(u'|');
            }
        }
        QStringList aCote =
            QDir(FDossier.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return ConduitePannes::TEmpreintes{
            {u"archive"_s, etat},
            {u"dossier"_s, aCote.join(u'|')},
            {u"travail"_s, QDir(PrivateTemp::Folder()).entryList({u"qelsvg-*"_s}, QDir::Dirs).join(u'|')},
            {u"dernier dossier"_s, TRegistreIni(cle).ReadString(u"Sauvegarde"_s, u"Chemin"_s, QString())},
            {u"dossier sauvegardé"_s, Etat(FCodeA, 11).join(u'\n')}};
    };
    route.TransactionsOuvertes = [&] {
        TMariaDBParametres p = FParametres;
        p.Base = FBases->Sup.Nom();
        return ConduitePannes::VerrousRestes(p, {u"AVANCEMENT_DOSSIER"_s});
    };
    // The dossier's next save, on the supervisor base the backup read.
    route.SauverApres = [&]() -> QString {
        FOuvertes->Superviseur().ExecuterSQL(
            u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_BUL_TOTAL = AD_NB_BUL_TOTAL + 1 WHERE ADR_ID = 22"_s);
        const QStringList b = Avancement(22);
        if (b.isEmpty() || !b.first().startsWith(u"202601|2|"_s))
            return u"le total enregistré après la panne est absent après reconnexion : "_s + b.join(u',');
        FAdmin.Executer(u"UPDATE %1.AVANCEMENT_DOSSIER SET AD_NB_BUL_TOTAL = 1 WHERE ADR_ID = 22 AND "
                        "AD_PERIODE = '202601'"_s.arg(TMariaDBConnexion::Identifiant(FBases->Sup.Nom())));
        return {};
    };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}

// The DSN base looked for and the database tools failing to answer (the failure the driver above found
// at that step): no answer is no proof that the dossier has no DSN base, so the backup fails, said, and
// the earlier archive stays; it used to write an archive without the DSN dump and say it done.
TEST_F(SauvegardeTest, SansReponseSurLaBaseDsnLaSauvegardeEchoue)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QByteArray precedente = LireTout(archive);
    const auto fin = qScopeGuard([] {
        TSauve::DefinirEtape(nullptr);
        PanneEssai::Arreter();
    });
    for (const PanneEssai::TGenre genre : {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure}) {
        TSauve::DefinirEtape([genre](const QString &Etape) {
            if (Etape == u"dsn"_s)
                PanneEssai::Armer(genre, 1);
        });
        FOuvertes = std::make_unique<BasesOuvertes>(FParametres, FBases->Sup.Nom(), FBases->Commun.Nom());
        TSauve sauve(FOuvertes->Environnement());
        EXPECT_FALSE(sauve.CreerFichierAps(FCodeA, archive, u"11"_s))
            << ConduitePannes::NomGenre(genre).toStdString();
        EXPECT_TRUE(PanneEssai::Declenchee());
        PanneEssai::Arreter();
        EXPECT_EQ(LireTout(archive), precedente);
    }
}

// The archive's dumps are gzip, as their names say: the previous version's restore (gzip -dc, then the
// mariadb client into a base) loads each into the base as it was. The program's restore reads them, and
// still reads the plain dumps that archives written before held under the same names.
TEST_F(SauvegardeTest, DumpsEnGzipLusParLaVersionPrecedenteEtParLaRestauration)
{
    const QStringList avant = Etat(FCodeA, 11);
    const QString archive = Sauvegarder(FCodeA, 11);
    QTemporaryDir extrait;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, extrait.path(), {}, false));
    QTemporaryDir prive;
    const QString options = prive.filePath(u"client.cnf"_s);
    CompteSysteme::EcrireFichierPrive(
        options,
        u"[client]\nuser=\"%1\"\npassword=\"%2\"\n"_s.arg(FParametres.Utilisateur, FParametres.MotDePasse)
            .toUtf8(),
        u"options"_s);
    for (const QString &base : {SauvegardeDossier::BasePaie(FCodeA), SauvegardeDossier::BaseDsn(FCodeA)}) {
        const QString dump = extrait.filePath(base + u".sql.gz"_s);
        EXPECT_TRUE(LireTout(dump).startsWith("\x1f\x8b")) << base.toStdString();
        const QString copie = u"qel_anc_"_s + base.toLower();
        const QString id = TMariaDBConnexion::Identifiant(copie);
        FAdmin.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(id));
        FAdmin.Executer(u"CREATE DATABASE %1 CHARACTER SET utf8mb4"_s.arg(id));
        const auto sansCopie = qScopeGuard([&] { FAdmin.Executer(u"DROP DATABASE IF EXISTS %1"_s.arg(id)); });
        QProcess lecture;
        lecture.start(u"bash"_s,
                      {u"-c"_s,
                       u"set -o pipefail; gzip -dc -- \"$1\" | mariadb --defaults-extra-file=\"$2\" "
                       "--host=\"$3\" --port=\"$4\" --protocol=TCP --database=\"$5\""_s,
                       u"lecture"_s, dump, options, FParametres.Hote,
                       QString::number(FParametres.Port == 0 ? 3306 : FParametres.Port), copie});
        ASSERT_TRUE(lecture.waitForFinished(120000) && lecture.exitStatus() == QProcess::NormalExit &&
                    lecture.exitCode() == 0)
            << base.toStdString() << ": " << lecture.readAllStandardError().toStdString();
        EXPECT_EQ(Contenu(FAdmin, copie), Contenu(FAdmin, base)) << base.toStdString();
    }

    // The same archive with its dumps plain, as the version before wrote them.
    for (const QString &base : {SauvegardeDossier::BasePaie(FCodeA), SauvegardeDossier::BaseDsn(FCodeA)}) {
        const QString dump = extrait.filePath(base + u".sql.gz"_s);
        bool lu = false;
        const QByteArray texte = Degonfler(dump, lu);
        ASSERT_TRUE(lu);
        EcrireTout(dump, texte);
    }
    const QString plate = FDossier.filePath(u"plate.aps"_s);
    QELZip::ArchiverFichiers(plate, {extrait.path() + u"/*"_s}, {}, {}, false);
    QTemporaryDir travail;
    for (const QString &a : {archive, plate}) {
        FAdmin.Executer(u"DELETE FROM %1.LIGNE_BULLETIN"_s.arg(SauvegardeDossier::BasePaie(FCodeA)));
        FAdmin.Executer(u"DELETE FROM %1.DSN"_s.arg(SauvegardeDossier::BaseDsn(FCodeA)));
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        ASSERT_EQ(restaure.Restaurer(a, travail.path(), FCodeA, u"11"_s), TRestaure::irRestaure)
            << a.toStdString();
        EXPECT_EQ(Etat(FCodeA, 11), avant) << a.toStdString();
    }
}

// A dossier's base holding a table or a column its structure lacks, which every restore would refuse,
// is not backed up: the failure names it, and the earlier archive stays whole at its place.
TEST_F(SauvegardeTest, TableOuColonneHorsStructureArreteLaSauvegarde)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QByteArray precedente = LireTout(archive);
    const QString paie = TMariaDBConnexion::Identifiant(SauvegardeDossier::BasePaie(FCodeA));
    const QString dsn = TMariaDBConnexion::Identifiant(SauvegardeDossier::BaseDsn(FCodeA));
    struct Cas
    {
        QString Ajout, Retrait, Nom;
    };
    for (const Cas &c : std::initializer_list<Cas>{
             {u"CREATE TABLE %1.QEL_EN_TROP (A INT)"_s.arg(paie), u"DROP TABLE %1.QEL_EN_TROP"_s.arg(paie),
              u"QEL_EN_TROP"_s},
             {u"ALTER TABLE %1.SALARIE ADD COLUMN SAL_EN_TROP INT"_s.arg(paie),
              u"ALTER TABLE %1.SALARIE DROP COLUMN SAL_EN_TROP"_s.arg(paie), u"SAL_EN_TROP"_s},
             {u"CREATE TABLE %1.DSN_EN_TROP (A INT)"_s.arg(dsn), u"DROP TABLE %1.DSN_EN_TROP"_s.arg(dsn),
              u"DSN_EN_TROP"_s},
         }) {
        FAdmin.Executer(c.Ajout);
        const auto retirer = qScopeGuard([&] { FAdmin.Executer(c.Retrait); });
        TSauve sauve(FOuvertes->Environnement());
        EXPECT_FALSE(sauve.CreerFichierAps(FCodeA, archive, u"11"_s)) << c.Nom.toStdString();
        EXPECT_TRUE(sauve.Erreur().contains(c.Nom, Qt::CaseInsensitive)) << sauve.Erreur().toStdString();
        EXPECT_EQ(LireTout(archive), precedente) << c.Nom.toStdString();
    }
    Sauvegarder(FCodeA, 11);
}

// An archive that cannot be extracted (protected and opened without or with another password, holding
// an entry a backup never holds, an entry beyond the size limits) is a failed restore, not an error:
// the restore answers a failure, the window says "Echec de la restauration !", and the dossier, its
// lock and the extraction folder are as they were.
TEST_F(SauvegardeTest, UneExtractionImpossibleEstUnEchecDeLaRestauration)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QString protegee = FDossier.filePath(u"protegee.aps"_s);
    {
        TSauve sauve(FOuvertes->Environnement());
        sauve.MotDePasse = u"Clé 7"_s;
        ASSERT_TRUE(sauve.CreerFichierAps(FCodeA, protegee, u"11"_s));
    }
    QTemporaryDir source;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, source.path(), {}, false));
    EcrireTout(source.filePath(u"installe.sh"_s), "true\n");
    const QString enPlus = FDossier.filePath(u"en-plus.aps"_s);
    QELZip::ArchiverFichiers(enPlus, {source.path() + u"/*"_s}, {}, {}, false);
    TLimitesExtraction petites;
    petites.TailleEntree = 64;
    struct Cas
    {
        const char *Nom;
        QString Archive, MotDePasse;
        TLimitesExtraction Limites;
    };
    const QList<Cas> cas{{"sans mot de passe", protegee, {}, {}},
                         {"autre mot de passe", protegee, u"autre"_s, {}},
                         {"entrée en plus", enPlus, {}, {}},
                         {"entrée trop grande", archive, {}, petites}};
    const QStringList avant = Etat(FCodeB, 22);
    QTemporaryDir travail;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.Nom);
        TRestaure restaure(FOuvertes->Environnement());
        restaure.MotDePasse = c.MotDePasse;
        restaure.LimitesExtraction = c.Limites;
        try {
            EXPECT_EQ(restaure.Restaurer(c.Archive, travail.path(), FCodeB, u"22"_s), TRestaure::irEchec);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(Etat(FCodeB, 22), avant);
        EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
        EXPECT_TRUE(QDir(travail.path()).isEmpty());
    }

    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    services.Question = [](const QString &) { return true; };
    services.DemanderMotDePasse = [](bool &Ok) {
        Ok = true;
        return u"autre"_s;
    };
    for (const QString &a : {protegee, enPlus}) {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(u"22"_s);
        fenetre.EditChemin()->setText(a);
        try {
            fenetre.Valider();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
    const QString echec = u"Echec de la restauration ! Les données du dossier n'ont pas été modifiées."_s;
    EXPECT_EQ(messages, (QStringList{echec, echec}));
    EXPECT_EQ(Etat(FCodeB, 22), avant);
}

// An archive without the payroll dump restores the DSN base and the progress rows and leaves the
// payroll base as it was (its company establishment pointed at the target); one without either dump
// restores the progress rows alone; one without the DSN dump leaves the DSN base as it was. Killed once its
// DSN base is swapped in, such a restore is completed by the dossier's next opening, even where an earlier
// restore left its emptied table of owed rows.
TEST_F(SauvegardeTest, SansDumpDePaieLaBaseDsnEtLAvancementSontRestaures)
{
    const QString archive = Sauvegarder(FCodeA, 11);
    const QStringList dsnA = Contenu(FAdmin, SauvegardeDossier::BaseDsn(FCodeA));
    QTemporaryDir source;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, source.path(), {}, false));
    ASSERT_TRUE(QFile::remove(source.filePath(u"paie_"_s + FCodeA + u".sql.gz"_s)));
    const QString sansPaie = FDossier.filePath(u"sans-paie.aps"_s);
    QELZip::ArchiverFichiers(sansPaie, {source.path() + u"/*"_s}, {}, {}, false);
    ASSERT_TRUE(QFile::remove(source.filePath(u"dsn_"_s + FCodeA + u".sql.gz"_s)));
    const QString sansBase = FDossier.filePath(u"sans-base.aps"_s);
    QELZip::ArchiverFichiers(sansBase, {source.path() + u"/*"_s}, {}, {}, false);
    QTemporaryDir sourceSansDsn;
    ASSERT_TRUE(QELZip::ExtraireArchive(archive, sourceSansDsn.path(), {}, false));
    ASSERT_TRUE(QFile::remove(sourceSansDsn.filePath(u"dsn_"_s + FCodeA + u".sql.gz"_s)));
    const QString sansDsn = FDossier.filePath(u"sans-dsn.aps"_s);
    QELZip::ArchiverFichiers(sansDsn, {sourceSansDsn.path() + u"/*"_s}, {}, {}, false);

    const QString paieB = SauvegardeDossier::BasePaie(FCodeB);
    const QString dsnB = SauvegardeDossier::BaseDsn(FCodeB);
    // B's company establishment carries A's code: it takes B's.
    FAdmin.Executer(u"UPDATE %1.ETABLISSEMENT SET ETAB_MATRICULE = '%2', ADR_ID = 99 WHERE ETAB_ID = 1"_s.arg(
        paieB, FCodeA));
    const QStringList dsnAvant = Contenu(FAdmin, dsnB);
    const auto paieAttendue = [&] {
        FAdmin.Executer(
            u"UPDATE %1.ETABLISSEMENT SET ETAB_MATRICULE = '%2', ADR_ID = 22 WHERE ETAB_ID = 1"_s.arg(
                paieB, FCodeB));
        const QStringList attendue = Contenu(FAdmin, paieB);
        FAdmin.Executer(
            u"UPDATE %1.ETABLISSEMENT SET ETAB_MATRICULE = '%2', ADR_ID = 99 WHERE ETAB_ID = 1"_s.arg(
                paieB, FCodeA));
        return attendue;
    }();
    QTemporaryDir travail;
    const auto restaurer = [&](const QString &Archive) {
        TRestaure restaure(FOuvertes->Environnement());
        restaure.Question = [](const QString &) { return true; };
        QList<int> positions;
        restaure.Progression = [&](int P) { positions << P; };
        const TRestaure::TIssue issue = restaure.Restaurer(Archive, travail.path(), FCodeB, u"22"_s);
        EXPECT_EQ(positions, (QList<int>{1, 2, 3, 4}));
        return issue;
    };

    EXPECT_EQ(restaurer(sansBase), TRestaure::irRestaure);
    EXPECT_EQ(Contenu(FAdmin, paieB), paieAttendue);
    EXPECT_EQ(Contenu(FAdmin, dsnB), dsnAvant);
    EXPECT_EQ(Avancement(22), Avancement(11));

    FAdmin.Executer(u"UPDATE %1.ETABLISSEMENT SET ETAB_MATRICULE = '%2', ADR_ID = 99 WHERE ETAB_ID = 1"_s.arg(
        paieB, FCodeA));
    FAdmin.Executer(u"DELETE FROM %1.AVANCEMENT_DOSSIER WHERE ADR_ID = 22"_s.arg(FBases->Sup.Nom()));
    EXPECT_EQ(restaurer(sansPaie), TRestaure::irRestaure);
    EXPECT_EQ(Contenu(FAdmin, paieB), paieAttendue);
    EXPECT_EQ(Contenu(FAdmin, dsnB), dsnA);
    EXPECT_EQ(Avancement(22), Avancement(11));
    EXPECT_FALSE(AvancementEnAttente(FCodeB));
    EXPECT_TRUE(BasesDeTravail(FAdmin, FCodeA.mid(2)).isEmpty());

    // Without the DSN dump: the payroll base is A's under B's identity, the DSN base stays.
    FAdmin.Executer(u"DELETE FROM %1.AVANCEMENT_DOSSIER WHERE ADR_ID = 22"_s.arg(FBases->Sup.Nom()));
    FAdmin.Executer(u"INSERT INTO %1.DSN (ANTICIPEE, CHAMP) VALUES (1, 'B')"_s.arg(dsnB));
    const QStringList dsnGardee = Contenu(FAdmin, dsnB);
    EXPECT_EQ(restaurer(sansDsn), TRestaure::irRestaure);
    EXPECT_EQ(Identite(FCodeB), (QStringList{u"1|22|"_s + FCodeB, u"2|0|ATELIER"_s}));
    EXPECT_EQ(Contenu(FAdmin, paieB).filter(u"LIGNE_BULLETIN:"_s), QStringList{u"LIGNE_BULLETIN:3"_s});
    EXPECT_EQ(Contenu(FAdmin, dsnB), dsnGardee);
    EXPECT_EQ(Avancement(22), Avancement(11));

    // Killed right after the swap, with an emptied table of owed rows in the payroll base.
    FAdmin.Executer(u"DELETE FROM %1.DSN"_s.arg(dsnB));
    FAdmin.Executer(u"DELETE FROM %1.AVANCEMENT_DOSSIER WHERE ADR_ID = 22"_s.arg(FBases->Sup.Nom()));
    FAdmin.Executer(
        u"CREATE TABLE %1.QEL_RESTAU_AVANCEMENT (ADR_ID BIGINT NOT NULL, LIGNES LONGTEXT NOT NULL)"_s.arg(
            paieB));
    QProcess aide;
    aide.start(CheminEssai("AIDE_RESTAURATION_DOSSIER"), {FBases->Sup.Nom(), FBases->Commun.Nom(), FCodeB,
                                                          u"22"_s, sansPaie, travail.path(), u"remplace"_s});
    ASSERT_TRUE(aide.waitForFinished(60000));
    EXPECT_EQ(aide.exitStatus(), QProcess::CrashExit) << aide.readAllStandardError().toStdString();
    EXPECT_EQ(Contenu(FAdmin, dsnB), dsnA);
    EXPECT_TRUE(Avancement(22).isEmpty());
    EXPECT_TRUE(AvancementEnAttente(FCodeB));
    // The server frees the killed session's lock once it notices the connection closed.
    QElapsedTimer montre;
    montre.start();
    TRestaure reprise(FOuvertes->Environnement());
    bool repris = false;
    while (!(repris = reprise.ReprendreRestauration(FCodeB, u"22"_s)) && montre.elapsed() < 30000)
        QThread::msleep(50);
    EXPECT_TRUE(repris);
    EXPECT_EQ(Avancement(22), Avancement(11));
    EXPECT_FALSE(AvancementEnAttente(FCodeB));
    EXPECT_EQ(Verrou(FCodeB), QStringList{u"0"_s});
}

// Opened from the general view, the window chooses the dossier the archive holds (read in the archive,
// whatever the file is called), which the user may still change. The question that replaces a dossier
// takes Abort on Enter, and a restore the user abandons says so: nothing failed, nothing changed.
TEST_F(SauvegardeTest, LaFenetreChoisitLeDossierDeLArchiveEtEnterGardeSesDonnees)
{
    const QString archive = Sauvegarder(FCodeB, 22);
    const QString renommee = FDossier.filePath(u"copie.aps"_s);
    ASSERT_TRUE(QFile::copy(archive, renommee));
    FAdmin.Executer(u"DELETE FROM %1.LIGNE_BULLETIN"_s.arg(SauvegardeDossier::BasePaie(FCodeB)));
    const QStringList modifie = Etat(FCodeB, 22);
    const QStringList avantA = Etat(FCodeA, 11);

    QStringList messages;
    TServicesSauvegarde services;
    services.Environnement = [this] { return FOuvertes->Environnement(); };
    services.Message = [&](const QString &Texte, bool) { messages << Texte; };
    for (const QString &a : {archive, renommee}) {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(QString());
        fenetre.EditChemin()->setText(a);
        EXPECT_EQ(fenetre.ComboDossier()->currentText(), FCodeB) << qPrintable(a);
    }

    // The question answered by Enter, as a user who reads it too fast does.
    QStringList questions;
    QTimer entree;
    QObject::connect(&entree, &QTimer::timeout, [&] {
        auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!boite)
            return;
        questions << boite->text();
        QTest::keyClick(boite, Qt::Key_Return);
    });
    entree.start(10);
    {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(u"22"_s);
        fenetre.EditChemin()->setText(archive);
        fenetre.Valider();
    }
    entree.stop();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(
        questions.first().startsWith(u"Les données actuelles de paie et de DSN du dossier %1"_s.arg(FCodeB)));
    // Answered No in so many words, under another code too: the same.
    services.Question = [](const QString &) { return false; };
    {
        TFormRestaure fenetre(services, {{FCodeA, u"11"_s}, {FCodeB, u"22"_s}});
        fenetre.Preparer(QString());
        fenetre.EditChemin()->setText(archive);
        fenetre.ComboDossier()->setCurrentIndex(0);
        fenetre.Valider();
    }
    const QString abandon = u"Restauration abandonnée. Les données du dossier n'ont pas été modifiées."_s;
    EXPECT_EQ(messages, (QStringList{abandon, abandon})) << qPrintable(messages.join(u'\n'));
    EXPECT_TRUE(Etat(FCodeB, 22) == modifie);
    EXPECT_TRUE(Etat(FCodeA, 11) == avantA);
}
