#include "app/FenetreSuperviseur.h"
#include "app/Demarrage.h"
#include "app/SourcesSuperviseur.h"
#include "app/documents/ChoixPlanClassement.h"
#include "app/documents/FormParamPlanClassementFonction.h"
#include "app/outils/AProposSuperviseur.h"
#include "app/outils/FormParamUlmarCabinet.h"
#include "app/outils/JetonPartenaire.h"
#include "app/outils/OutilsQELPaie.h"
#include "app/windows/GrilleDsn.h"
#include "app/windows/GrilleSalaries.h"
#include "base/Hooks.h"
#include "base/QELLog.h"
#include "base/QELParametre.h"
#include "bridge/client/frontend/VeyClientSuperviseur.h"
#include "core/ConfigSuperviseur.h"
#include "core/ServeurQELPaie.h"
#include "dal/QELQuery.h"
#include "platform/dataset/UtilsMemTable.h"
#include "suite/client/DocumentsPaie.h"
#include "suite/client/StockDocuments.h"
#include "tests/app/BoitesEssai.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/suite/client/BaseClientEssai.h"
#include "tests/support/CheminsEssai.h"
#include "ui/windows/QELZoom.h"

#include "tools/modele/Description.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The component's base of the client tests, A also allowed D2, and the payroll bases of D1 and D2 made
// under the names the server composes: each with an establishment, an employee, a contract and a DSN
// tracking record, and the progress rows of two periods, February current.
class FenetreSuperviseurTest : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bases.Disponibles());
        bases.Creer();
        TAdministrationClient(FCompte, FServeur, FBase.Nom()).DonnerDroitDossier(u"A"_s, u"D2"_s);
        TMariaDBParametres p = FBase.Parametres();
        p.Base.clear();
        cnx.Connecter(p);
        if (NomsDuProgramme()) {
            noms = TServeurQELPaie::TNomsBases();
            CreerBase(noms.Superviseur, u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s);
            CreerBase(noms.CPaieQel, u"DB_C_PAIEQEL.STRUCT"_s);
            cnx.Executer(u"INSERT INTO VERSION_BASE (VB_I_TYPE, VB_I_VERSION) VALUES (4, %1), (2, %2)"_s
                             .arg(BasesSuperviseur::Version(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s))
                             .arg(BasesSuperviseur::Version(u"DB_PAIE.STRUCT"_s)));
            cnx.Executer(u"INSERT INTO PARAMETRE (PAR_SECTION, PAR_ENTREE, PAR_VAL) VALUES ('VERSION', "
                         "'VERSION_BASE', '%1')"_s.arg(BasesSuperviseur::Version(u"DB_C_PAIEQEL.STRUCT"_s)));
        } else {
            // A prefix of its own per process, so that the cases of this fixture may run side by side.
            noms = {bases.Sup.Nom(), bases.Commun.Nom(),
                    u"qeltest%1_"_s.arg(QCoreApplication::applicationPid()),
                    u"dsn%1_"_s.arg(QCoreApplication::applicationPid())};
        }
        Configurer();
        for (const QString &code : {u"D1"_s, u"D2"_s})
            CreerDossier(code);
        TServeurQELPaie::Liberer();
    }
    void TearDown() override
    {
        for (const QString &n : std::as_const(schemas))
            cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(n));
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        QELParametre::Initialiser({});
        Hooks::DefinirMessageOK({});
        AvecAssemblyClient::TearDown();
    }

    QStringList Parametres() const
    {
        return {u"COLLAB=A"_s, u"CABINET=C1"_s, u"SERVEUR="_s + FServeur, u"BASE="_s + FBase.Nom(),
                u"FICHIER_CONFIG="_s + bases.FichierConfig()};
    }

    // The program names its bases itself: its run needs those names on the server.
    virtual bool NomsDuProgramme() const { return false; }

    void CreerBase(const QString &Nom, const QString &Structure)
    {
        schemas << Nom;
        cnx.Executer(u"DROP DATABASE IF EXISTS "_s + TMariaDBConnexion::Identifiant(Nom));
        cnx.Executer(u"CREATE DATABASE "_s + TMariaDBConnexion::Identifiant(Nom));
        cnx.ChangerBase(Nom);
        TStructureBase structure;
        structure.ChargerFichier(BasesSuperviseur::Structure(Structure));
        for (const QString &instruction : BaseClient::InstructionsCreation(structure))
            cnx.Executer(instruction);
    }

    void ExecuterSup(const QString &Sql)
    {
        cnx.ChangerBase(noms.Superviseur);
        cnx.Executer(Sql);
    }

    void Configurer()
    {
        TServeurQELPaie::Liberer();
        LibererConfigSuperviseur();
        GetServeurQELPaie()->NomsBases() = noms;
        // Bases under this test's own names are out of the collaborator's database account's reach:
        // the test's account opens them. Under the program's names, the collaborator's account does.
        if (!NomsDuProgramme())
            GetServeurQELPaie()->DefinirServeurs(BasesSuperviseur::Connexion(bases.Commun),
                                                 BasesSuperviseur::Connexion(bases.Commun));
        // The password as the program is given it: in its environment, never on its command line.
        qputenv("QEL_MDP", "motdepasse A");
        QELParametre::Initialiser(Parametres());
    }

    void CreerDossier(const QString &Code)
    {
        TServeurQELPaie *serveur = GetServeurQELPaie();
        ASSERT_EQ(serveur->Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()),
                  TServeurQELPaie::ecSucces);
        const QString adrid = serveur->DllVey()->RecupererDossierComplet(Code)->adrid();
        CreerBase(serveur->GetSchemaDossier(Code), u"DB_PAIE.STRUCT"_s);
        cnx.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ADR_ID, ETAB_LIBELLE, ETAB_NIC) VALUES (1, %1, "
                     "'Siège', '00012')"_s.arg(adrid));
        cnx.Executer(
            u"INSERT INTO SALARIE (SAL_ID, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES (1, 'Durand', 'Léa')"_s);
        cnx.Executer(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (1, 1, 1, "
                     "'20230101')"_s);
        cnx.Executer(u"INSERT INTO donnees_superviseur_dsn (DSD_PERIODE, ETAB_ID, DSD_I_ETAT, "
                     "DSD_NATURE) VALUES ('202402', 1, 10, '01')"_s);
        ExecuterSup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) "
                    "VALUES (%1, '202401', 0), (%1, '202402', 1)"_s.arg(adrid));
    }

    BasesSuperviseur::Bases bases;
    TServeurQELPaie::TNomsBases noms;
    TMariaDBConnexion cnx;
    QStringList schemas;
};

} // namespace

// The start-up shows the real main window; a dossier opens its dashboard with both grids filled from the
// dossier's base, and the period moves back.
TEST_F(FenetreSuperviseurTest, DemarrageJusquAuTableauDeBord)
{
    Configurer();
    QStringList messages;
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    int salaries = -1, suivis = -1;
    QString titre, periodes;
    QStringList dossiers;
    const int code = ExecuterDemarrage([&]() -> std::unique_ptr<QWidget> {
        auto fenetre = CreerFenetreSuperviseur();
        auto *f = static_cast<TFenetreSuperviseur *>(fenetre.get());
        QTimer::singleShot(0, f, [&, f] {
            for (const TDossierListe &d : f->Source().Dossiers(false))
                dossiers << d.Code;
            f->OuvrirDossier(u"D1"_s);
            auto *vue = qobject_cast<TFrameSuperviseurDossier *>(f->PageControlVues()->currentWidget());
            if (vue) {
                titre = f->Titre();
                salaries = vue->GrilleSalaries()->RowCount();
                suivis = vue->GrilleDsn()->RowCount();
                periodes = vue->PeriodeAffichee();
                vue->PeriodePrecedente();
                periodes += u'>' + vue->PeriodeAffichee();
            }
            f->close();
        });
        return fenetre;
    });
    EXPECT_EQ(code, csSucces);
    EXPECT_EQ(messages, QStringList());
    EXPECT_EQ(dossiers, QStringList({u"D1"_s, u"D2"_s}));
    EXPECT_TRUE(titre.startsWith(u"D1 - "_s)) << titre.toStdString();
    EXPECT_EQ(periodes, u"202402>202401"_s);
    EXPECT_GT(salaries, 1); // the establishment's node and the employee's row
    EXPECT_GT(suivis, 1);
}

// Runs Action on the next modal window of type T once it shows (the action closes it).
template<typename T>
void QuandModale(std::function<void(T &)> Action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Action] {
        auto *fenetre = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!fenetre)
            return;
        timer->stop();
        timer->deleteLater();
        Action(*fenetre);
    });
    timer->start();
}

// The component's filing-plan dialog comes from its assembly: it is known by its object name.
void QuandChoixPlan(std::function<void(QDialog &)> Action)
{
    QuandModale<QDialog>([Action](QDialog &D) {
        if (D.objectName() == u"TDialoguePlanClassement"_s)
            Action(D);
    });
}

// The commands of the dashboard and of the main window reach the front end, the bases and their windows:
// a platform page opens with the row's ids, the partner token accepted by the client component leaves
// only its fingerprint in the supervisor base, the filing-plan chooser answers the node picked, the
// settings window, the about box and the technician tool open.
TEST_F(FenetreSuperviseurTest, CommandesDocumentsEtOutils)
{
    cnx.ChangerBase(FBase.Nom());
    cnx.Executer(
        u"REPLACE INTO SERVEUR (SRV_CLE, SRV_ADRESSE) VALUES ('CORVANE', 'https://plateforme.test/')"_s);
    // The partner token, as the administrator sets it.
    cnx.Executer(u"REPLACE INTO PARAM_MEMO (PM_SECTION, PM_CLE, PM_MEMO) VALUES (%1, 'C1', %2)"_s.arg(
        cnx.Litteral(TDocumentsPaie::SectionJeton()),
        cnx.Litteral(TDocumentsPaie::EmpreinteJeton(u"jeton-C1"_s))));
    Configurer();
    QStringList adresses;
    DefinirOuvreurWeb([&](const QUrl &U) { adresses << U.toString(); });
    QString jetonStocke, apropos, plan, planAbandon, sansContrat, restauration;
    bool choisi = true, abandon = true, parametres = false, outils = false;
    const int code = ExecuterDemarrage([&]() -> std::unique_ptr<QWidget> {
        auto fenetre = CreerFenetreSuperviseur();
        auto *f = static_cast<TFenetreSuperviseur *>(fenetre.get());
        QTimer::singleShot(0, f, [&, f] {
            f->OuvrirDossier(u"D1"_s);
            auto *vue = qobject_cast<TFrameSuperviseurDossier *>(f->PageControlVues()->currentWidget());
            if (vue) {
                vue->GrilleSalaries()->SetRow(2);
                vue->findChild<QAction *>(u"MenuItemFicheSalarie"_s)->trigger();
                f->Action(u"ActionOuvrirVariablesContrat"_s)->trigger();
                BoitesEssai::RepondreBoite(u"&OK"_s, &sansContrat);
                vue->findChild<QAction *>(u"MenuItemSuppContratSal"_s)->trigger();
                cnx.ChangerBase(GetServeurQELPaie()->GetSchemaDossier(u"D1"_s));
                cnx.Executer(
                    u"INSERT INTO PARAM_DOSSIER (PD_CLE, PD_VALEUR) VALUES ('BLOQUE_ACCES_RESTAU', '1')"_s);
                BoitesEssai::RepondreBoite(u"&OK"_s, &restauration);
                vue->findChild<QAction *>(u"MenuItemSuppContratSal"_s)->trigger();
            }

            QuandModale<TFormParamUlmarCabinet>([](TFormParamUlmarCabinet &F) {
                F.edtTokenUlmar->setText(u"jeton-C1"_s);
                F.Valider();
            });
            f->SurCommandeMenu(u"Paramétrage Ulmar..."_s);
            TQELQuery lecture;
            lecture.SetDataBase(f->Source().BaseSuperviseur());
            lecture.SetSQL(u"SELECT PC_VALEUR FROM PARAM_CABINET WHERE PC_CLE = 'TOKEN_ULMAR'"_s);
            lecture.Open();
            jetonStocke = lecture.Eof() ? QString() : lecture.Fields(0)->AsString();

            QuandChoixPlan([](QDialog &D) {
                auto *arbre = D.findChild<QTreeWidget *>(u"Arbre"_s);
                arbre->setCurrentItem(arbre->topLevelItem(0));
                D.accept();
            });
            QString cle;
            choisi = DemanderPlanDeClassement(cle, plan);
            plan = cle + u'=' + plan;
            QuandChoixPlan([](QDialog &D) { D.reject(); });
            abandon = DemanderPlanDeClassement(cle, planAbandon);

            QuandModale<TFormParamPlanClassementFonction>([&](TFormParamPlanClassementFonction &F) {
                parametres = true;
                F.reject();
            });
            f->SurCommandeMenu(u"Plan de classement GED..."_s);
            QuandModale<TFormAProposSuperviseur>([&](TFormAProposSuperviseur &F) {
                apropos = F.RichEditRensClient->toPlainText();
                F.accept();
            });
            f->Action(u"ActionAProposDe"_s)->trigger();
            QuandModale<TFormOutilsQELPaie>([&](TFormOutilsQELPaie &F) {
                outils = true;
                F.reject();
            });
            f->Action(u"ActionOuvrirOutils"_s)->trigger();
            f->close();
        });
        return fenetre;
    });
    DefinirOuvreurWeb({});
    EXPECT_EQ(code, csSucces);
    ASSERT_EQ(adresses.size(), 2) << adresses.join(u' ').toStdString();
    EXPECT_TRUE(adresses.at(0).startsWith(u"https://plateforme.test/"_s));
    EXPECT_TRUE(adresses.at(0).endsWith(u"&IDSALARIE=1&NIVEAU=FICHE-SALARIE"_s))
        << adresses.at(0).toStdString();
    EXPECT_TRUE(adresses.at(1).endsWith(u"&IDCONTRAT=1&NIVEAU=VAR-CTT"_s)) << adresses.at(1).toStdString();
    EXPECT_EQ(sansContrat, u"Il n'y a aucun contrat à supprimer."_s);
    EXPECT_EQ(restauration, u"Action impossible, une restauration sur ce dossier est en cours !"_s);
    EXPECT_EQ(jetonStocke, JetonPartenaire::Empreinte(u"jeton-C1"_s));
    EXPECT_EQ(jetonStocke, TDocumentsPaie::EmpreinteJeton(u"jeton-C1"_s));
    EXPECT_TRUE(choisi);
    EXPECT_TRUE(plan.contains(QRegularExpression(u"^[1-9][0-9]*=.+"_s))) << plan.toStdString();
    EXPECT_FALSE(abandon);
    EXPECT_TRUE(parametres);
    EXPECT_TRUE(apropos.startsWith(u"QELPaie version  "_s)) << apropos.toStdString();
    EXPECT_TRUE(outils);
}

// The main window comes back at the place and size it was closed at, session after session, the zoom
// changed in between: placed as narrow as it may be, zoomed in and closed; reopened at that zoom as it was
// closed, zoomed back and closed; reopened twice at its first place and size. The window's minimum grows
// with the zoom: a screen of 1366x768 (its own entry of the tests) holds it.
TEST_F(FenetreSuperviseurTest, PlaceGardeeDeSessionEnSession)
{
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < 1366)
        GTEST_SKIP() << "run on a screen of 1366x768 (test_app_superviseur_place)";
    Configurer();
    QList<QRect> ouvertes, fermees;
    for (int session = 0; session < 4; ++session) {
        const int code = ExecuterDemarrage([&]() -> std::unique_ptr<QWidget> {
            auto fenetre = CreerFenetreSuperviseur();
            auto *f = static_cast<TFenetreSuperviseur *>(fenetre.get());
            QTimer::singleShot(0, f, [&, f] {
                if (session == 0)
                    f->setGeometry(60, 70, f->minimumWidth(), 600);
                QApplication::processEvents();
                ouvertes << f->geometry();
                if (session == 0)
                    QELZoom::Zoomer(f);
                else if (session == 1)
                    QELZoom::DeZoomer(f);
                QApplication::processEvents();
                fermees << f->geometry();
                f->close();
            });
            return fenetre;
        });
        ASSERT_EQ(code, csSucces);
    }
    ASSERT_EQ(ouvertes.size(), 4);
    EXPECT_GT(fermees.at(0).width(), ouvertes.at(0).width());
    EXPECT_EQ(ouvertes.at(1), fermees.at(0));
    EXPECT_EQ(ouvertes.at(2), ouvertes.at(0));
    EXPECT_EQ(ouvertes.at(3), ouvertes.at(0));
}

// A restore killed once the bases were swapped is completed when the dossier opens: the folder where
// the production generates the declarations, as the installation's configuration names it, keeps only
// the dossier's files whose declaration the restored DSN base holds as generated. A configuration that
// names no folder, or one that cannot be read, leaves every file and says so in the log.
TEST_F(FenetreSuperviseurTest, LaRestaurationRepriseALOuvertureRetireLesFichiersDsnNonGeneres)
{
    QTemporaryDir sorties, journal;
    ASSERT_TRUE(QELLog::CreerFichierLog(journal.path(), u"restauration.rpt"_s, true));
    const auto lireJournal = [&] {
        QFile f(QELLog::ObtenirNomFichierErreurEnCours());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    QFile config(bases.FichierConfig());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray sansDsn = config.readAll();
    config.close();
    const QDir dsn(sorties.path());
    const QString genere = u"DSN_D1_101_202402.dsn"_s, nonGenere = u"DSN_D1_102_202402.dsn"_s;

    Configurer();
    TServeurQELPaie *serveur = GetServeurQELPaie();
    QString erreur;
    ASSERT_TRUE(serveur->OuvrirBasesCommunes(erreur)) << erreur.toStdString();
    ASSERT_EQ(serveur->Connecter(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()),
              TServeurQELPaie::ecSucces);
    const QString adrid = serveur->DllVey()->RecupererDossierComplet(u"D1"_s)->adrid();
    // The restored DSN base: 101 generated, 102 calculated only.
    CreerBase(serveur->GetSchemaDsn(u"D1"_s), u"DSN.STRUCT"_s);
    cnx.Executer(u"INSERT INTO DSN (ID, ANTICIPEE, ETAT, DATEMOIS) VALUES (101, 0, 20, '20240201'), "
                 "(102, 0, 0, '20240201')"_s);
    // What a restore still owes after its swap: the archive's progress rows, in the payroll base.
    const QString lignes = journal.filePath(u"avancement.csv"_s);
    SauverMemTableCSV(serveur->BaseCSuperviseur()
                          ->CreerQuery(u"SELECT * FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1"_s.arg(adrid))
                          .get(),
                      lignes);
    QFile avancement(lignes);
    ASSERT_TRUE(avancement.open(QIODevice::ReadOnly));
    const QString du = QString::fromLatin1(avancement.readAll().toHex());

    struct Cas
    {
        QByteArray Reglage;
        bool Retire;
        QString Journal;
    };
    const QString absent = dsn.filePath(u"absent"_s);
    for (const Cas &c : {Cas{{}, false, u"le dossier où les DSN sont générées n'est pas réglé"_s},
                         Cas{"REPDSN=" + absent.toUtf8() + '\n', false, u"introuvable ou illisible"_s},
                         Cas{"REPDSN=" + sorties.path().toUtf8() + '\n', true, nonGenere + u" retiré"_s}}) {
        SCOPED_TRACE(c.Reglage.toStdString());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(sansDsn + c.Reglage);
        config.close();
        LibererConfigSuperviseur();
        for (const QString &nom : {genere, nonGenere}) {
            QFile f(dsn.filePath(nom));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("S10.G00.00.001,'x'\r\n");
        }
        cnx.ChangerBase(serveur->GetSchemaDossier(u"D1"_s));
        cnx.Executer(u"CREATE TABLE IF NOT EXISTS QEL_RESTAU_AVANCEMENT (ADR_ID BIGINT NOT NULL, LIGNES "
                     "LONGTEXT NOT NULL)"_s);
        cnx.Executer(
            u"INSERT INTO QEL_RESTAU_AVANCEMENT (ADR_ID, LIGNES) VALUES (%1, '%2')"_s.arg(adrid, du));

        TSourceTableauBord tableauBord;
        TSourceSuperviseur(tableauBord).RestaurationEnCours(u"D1"_s);

        EXPECT_TRUE(QFileInfo::exists(dsn.filePath(genere)));
        EXPECT_EQ(QFileInfo::exists(dsn.filePath(nonGenere)), !c.Retire);
        EXPECT_TRUE(lireJournal().contains(c.Journal)) << qPrintable(lireJournal());
    }
}

// Under the program's own names it makes and drops the server's common bases, which every other test's
// sign-in reads and some write (their progress rows): run beside them it took those bases from under them.
// It runs alone, from a test entry of its own (test_app_superviseur_programme), which sets
// QEL_ESSAI_BASES_COMMUNES; elsewhere it skips itself.
class FenetreSuperviseurProgrammeTest : public FenetreSuperviseurTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QEL_ESSAI_BASES_COMMUNES"))
            GTEST_SKIP() << "run alone: test_app_superviseur_programme";
        FenetreSuperviseurTest::SetUp();
    }
    void TearDown() override
    {
        if (qEnvironmentVariableIsSet("QEL_ESSAI_BASES_COMMUNES"))
            FenetreSuperviseurTest::TearDown();
    }
    bool NomsDuProgramme() const override { return true; }
};

// The program itself, headless, on its scripted tour: every state captured, status 0. The cabinet's
// own dossier holds an annex template, which the tour prints; the rich-text editor shows a letter.
TEST_F(FenetreSuperviseurProgrammeTest, VisiteScriptee)
{
    QTemporaryDir ged;
    qputenv("QEL_VEYCLIENT_GED", ged.path().toUtf8());
    cnx.ChangerBase(FBase.Nom());
    cnx.Executer(u"UPDATE CABINET SET SOC_DOS_CODE = 'D1' WHERE SOC_CODE = 'C1'"_s);
    {
        TConnexionClient client(CheminCompte());
        ASSERT_TRUE(client.Connect(u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()));
        TStockDocuments stock(client);
        ASSERT_TRUE(stock.SetCodeDossier(u"D1"_s));
        // The annex templates' node, which the cabinet's filing plan names for "PEDA".
        cnx.Executer(
            u"INSERT INTO GED_ARBO (GA_PARENT_ID, GA_CODE, GA_LIBELLE, GA_I_ORDRE) VALUES (0, 'PEDA', "
            "'Documents personnalisés', 60)"_s);
        const qint64 noeud = cnx.DernierIdInsere();
        ExecuterSup(
            u"REPLACE INTO PLAN_CLASSEMENT (PLANC_CODE, PLANC_LIBELLE, PLANC_MASQUE, ARBOGED_ID) VALUES "
            "('PEDA', 'Documents personnalisés', '', %1)"_s.arg(noeud));
        const QString modele = ged.filePath(u"Règlement intérieur.cmt"_s);
        QFile fichier(modele);
        ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
        fichier.write(
            "{\\rtf1\\ansi\\ansicpg1252 R\\'e8glement int\\'e9rieur de [TEXTE;SAL_PRENOM#RA].\\par}");
        fichier.close();
        TDocumentStocke document;
        document.ArbogedId = noeud;
        document.DocNom = u"Règlement intérieur"_s;
        document.Origine = u"Paie"_s;
        document.Criteres = {{u"ANX_PATRON"_s, {}, u"PATRON_PERSONNALISE"_s}, {u"ANX_CODE"_s, {}, u"1"_s}};
        ASSERT_NE(stock.Ajouter(document, modele), 0) << client.ErrMsg().toStdString();
    }
    // The installation's page template of the annexes, in a templates folder of the test's own.
    QTemporaryDir etats;
    DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/cmt.txt"_s,
                                    etats.filePath(u"CMT.mqt"_s));
    {
        QFile config(bases.FichierConfig());
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("REPBMP=bmp\nREPETAT=" + etats.path().toUtf8() +
                     "\nREPCOMMUN=" + CheminEssai("COMMON_DIR").toUtf8() + "\nREPEXE=exe\n");
    }
    QTemporaryDir captures;
    QProcess programme;
    programme.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The screen the windows are made for, as the demo's smoke gives it: the tour checks that every
    // window lies whole inside it and shows all its contents.
    {
        QFile ecran(captures.filePath(u"ecran.json"_s));
        ASSERT_TRUE(ecran.open(QIODevice::WriteOnly));
        ecran.write(R"({"screens":[{"name":"ecran","x":0,"y":0,"width":1366,"height":768,"logicalDpi":96,)"
                    R"("logicalBaseDpi":96,"dpr":1}]})");
    }
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + captures.filePath(u"ecran.json"_s));
    env.insert(u"QEL_CAPTURE"_s, captures.path());
    programme.setProcessEnvironment(env);
    programme.start(CheminEssai("VISITE"), Parametres() + QStringList{u"MDP=-"_s});
    programme.write("motdepasse A\n");
    programme.closeWriteChannel();
    ASSERT_TRUE(programme.waitForFinished(120000));
    EXPECT_EQ(programme.exitCode(), 0);
    qunsetenv("QEL_VEYCLIENT_GED");
    const QStringList images = QDir(captures.path()).entryList({u"*.png"_s}, QDir::Files, QDir::Name);
    // The dossiers hold no calculated declaration: the declaration steps show the main window only.
    // Every picture comes in both themes; the user menu and the theme's switch and return add a step each,
    // and so do the grouped reports' dialog and its closing; the twelve frames of the declaration the tour
    // visits and the contract's suspension and changes tabs add a step each, and so do the preview, its
    // output-choice dialog and the stamp settings (nothing to preview here: the main window only). The
    // dossier has no payslip: the charges table's, the pay journal's and the paid-leave days' steps have
    // nothing to show. The accounting steps show the main window, the rich-text editor left open and their
    // dialog; the preview of the entries has no entry to show either, so its step shows the same three
    // windows. The dossier's and the cabinet's document personalisation windows show over the main window
    // alone, and their closing shows the main window; so do the document-name mask dialog and its closing,
    // and the annual remuneration's choice of establishment and its closing (the dossier has one).
    // The about box and the partner-token window show over the main window, a step each.
    // The message box over the main window (two windows)
    // and the zoom's two steps come before the dashboards, the second dashboard at 125 % and back after
    // them (a step each); the payments state and the individual sheet follow the paid-leave days, with
    // nothing to show either.
    EXPECT_EQ(images.size(), 146) << images.join(u' ').toStdString();
    for (const QString &image :
         {u"34-annexes-FormPrevGroupeCMT.png"_s, u"36-journal-salaires-FormSuperviseurCabinet.png"_s,
          u"37-jours-conges-FormSuperviseurCabinet-sombre.png"_s, u"44-a-propos-FormAProposSuperviseur.png"_s,
          u"44-a-propos-FormAProposSuperviseur-sombre.png"_s,
          u"45-parametrage-ulmar-FormParamUlmarCabinet.png"_s,
          u"45-parametrage-ulmar-FormParamUlmarCabinet-sombre.png"_s,
          u"46-editeur-texte-FormEditeurRTFEtendu.png"_s,
          u"46-editeur-texte-FormEditeurRTFEtendu-sombre.png"_s,
          u"47-parametrage-od-FormParametreComptableDossier.png"_s,
          u"48-parametrage-od-plan-FormParametreComptableDossier-sombre.png"_s,
          u"49-transfert-comptable-FormTransfertComptable.png"_s,
          u"50-transfert-comptable-apercu-FormTransfertComptable.png"_s,
          u"51-personnalisation-dossier-FormOutilPersonnalisationDocumentsDossier.png"_s,
          u"52-personnalisation-cabinet-FormOutilPersonnalisationDocumentsCabinet-sombre.png"_s})
        EXPECT_TRUE(images.contains(image)) << images.join(u' ').toStdString();
}
