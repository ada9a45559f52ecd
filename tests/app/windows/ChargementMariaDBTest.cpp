#include "app/windows/ControleJeiJeu.h"
#include "app/windows/FormSuperviseurCabinet.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "base/Exception.h"
#include "base/RegistreIni.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "tests/app/windows/Fixtures.h"
#include "tests/dal/ServeurMariaDB.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The grids' statements run on a schema of the private server holding the few tables they read.
class ChargementMariaDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(serveur);
        cnx.Connecter(serveur.Parametres());
        const TMariaDBParametres p = serveur.Parametres();
        base.reset(QELBdd::CreerConnexionMariaDB(
            serveur.Nom(), p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
            TestSupport::DataFile(u"app/windows"_s), u"DB_ESSAI.STRUCT"_s, false));
        base->SetDatabaseName(serveur.Nom());
        base->Open();
    }
    void TearDown() override { base.reset(); }

    // The dossier's tables: one establishment (the company's), two employees, three contracts of which
    // the second continues the first and the third starts after March, their payslip tracking rows.
    void CreerTablesDossier()
    {
        static const char16_t *const Instructions[] = {
            u"create table ETABLISSEMENT (ETAB_ID int primary key, ETAB_NIC varchar(5), ETAB_MATRICULE "
            u"varchar(20), "
            u"ETAB_LIBELLE varchar(50), ETAB_B_ENTREPRISE int)",
            u"create table SALARIE (SAL_ID int primary key, SAL_TITRE varchar(5), SAL_MATRICULE varchar(10), "
            u"SAL_NOM_USAGE varchar(30), SAL_NOM_NAISSANCE varchar(30), SAL_PRENOM varchar(30))",
            u"create table CONTRAT (CTT_ID int primary key, SAL_ID int, ETAB_ID int, CTT_DATE_ENTREE "
            u"varchar(8), "
            u"CTT_DATE_SORTIE varchar(8), CTT_MOTIF_FIN varchar(3), CTT_I_ACT_PREC int, CTT_B_RAPPELE int, "
            u"CTT_LIBELLE_EMPLOI varchar(50), CTT_I_ETAT int)",
            u"create table BULLETIN (BUL_ID int primary key, BUL_DATE_DEB varchar(8), BUL_DATE_FIN "
            u"varchar(8))",
            u"create table DONNEES_SUPERVISEUR_BULLETIN (DSB_ID int primary key, CTT_ID int, BUL_ID int, "
            u"DSB_PERIODE varchar(6), DSB_I_BUL_ETAT int, DSB_DATE_BUL_VALIDATION varchar(8), "
            u"DSB_DATE_BUL_VIREMENT varchar(8), DSB_DATE_BUL_DIFFUSION varchar(8), DSB_MEMO_COMMENTAIRE "
            u"text, "
            u"DSB_B_BUL_VU int)",
            u"insert into ETABLISSEMENT values (1, '00011', 'E1', 'Siège', 1)",
            u"insert into SALARIE values (1, 'M', 'S1', '', 'Martin', 'Anne'), (2, 'M', 'S2', 'Petit', "
            u"'Roux', 'Luc')",
            u"insert into CONTRAT values (11, 1, 1, '20200101', '20250314', '', 0, 0, 'Comptable', 10), "
            u"(12, 1, 1, '20250315', '', '', 11, 0, 'Chef comptable', 10), "
            u"(21, 2, 1, '20250401', '', '', 0, 0, 'Vendeur', 10)",
            u"insert into BULLETIN values (5, '20250301', '20250314')",
            u"insert into DONNEES_SUPERVISEUR_BULLETIN values (1, 11, 5, '202503', 4, '', '', '', 'payé', "
            u"0), "
            u"(2, 12, 0, '202503', 3, '', '', '', '', 0), (3, 21, 0, '202503', 0, '', '', '', '', 0)",
        };
        for (const char16_t *sql : Instructions)
            cnx.Executer(QString::fromUtf16(sql));
    }

    // The tables a dashboard's load reads beside the employees': the events and payments the DSN grid
    // labels its declarations from, the DSN tracking rows of the period's state.
    void CreerTablesLectureDsn()
    {
        for (const char16_t *sql : {
                 u"create table evenements (EVTS_ID int primary key, EVTS_DATE_DERNIER_JOUR_TRAVAIL "
                 u"varchar(8), "
                 u"EVTS_DATE_FIN varchar(8), EVTS_DATE_REPRISE varchar(8))",
                 u"create table INFO_PAIEMENT (IP_ID int primary key, ETAB_ID int, IP_I_REMONTEE_DSN int)",
                 u"create table donnees_superviseur_dsn (DSD_ID int primary key, DSD_NATURE varchar(2), "
                 u"DSD_PERIODE varchar(6), DSD_I_ETAT int)",
             })
            cnx.Executer(QString::fromUtf16(sql));
    }

    // Over the dossier's tables: JEI/JEU contracts 11 and 12 in establishment 1 ("Siège"), 22 in 2
    // ("Agence"), an ordinary contract 31 in 3, their exempted amounts (contract 12: 220,000 on two
    // payslip lines after 1,000 on contract 11; contract 22: 205,000), two zero-gross lines on
    // contract 11's payslip, one on contract 22's, tracking rows for March 2026 and December 2025, and
    // the social-security ceilings of the common payroll base, held in the same schema.
    void CreerTablesJeiJeu()
    {
        CreerTablesDossier();
        static const char16_t *const Instructions[] = {
            u"alter table BULLETIN add CTT_ID int",
            u"alter table CONTRAT add CTT_TYPE_EXO varchar(10)",
            u"update CONTRAT set CTT_TYPE_EXO = '57' where CTT_ID in (11, 12)",
            u"insert into ETABLISSEMENT values (2, '00022', 'E2', 'Agence', 0), (3, '00033', 'E3', "
            u"'Atelier', 0)",
            u"insert into CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_TYPE_EXO) values (22, 2, 2, '58'), (31, 2, "
            u"3, '00')",
            u"create table LIGNE_BULLETIN (LB_ID int auto_increment primary key, BUL_ID int, RUB_ID int, "
            u"LB_R_MT_3 double, LB_R_MT_9 double)",
            u"create table VARIABLE (VAR_ID int auto_increment primary key, VAR_I_CODE int, VAR_I_ANNEE int, "
            u"VAR_I_MOIS int, VAR_R_BASE_SAL double)",
            u"insert into VARIABLE (VAR_I_CODE, VAR_I_ANNEE, VAR_I_MOIS, VAR_R_BASE_SAL) values (1, 2025, 1, "
            u"3000), (1, 2025, 7, 3500), (1, 2026, 9, 5000), (2, 2026, 1, 1)",
            u"insert into BULLETIN (BUL_ID, CTT_ID) values (111, 11), (121, 12), (221, 22), (311, 31)",
            u"insert into LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_9) values (111, 2360, 0, 1000), "
            u"(121, 2361, 0, 200000), (121, 2364, 0, 20000), (221, 2365, 0, 205000), (221, 9999, 0, 900000), "
            u"(311, 2360, 0, 1000000), (111, 2000, 0, 0), (111, 2000, 0, 0), (221, 2000, 0, 0)",
            u"insert into DONNEES_SUPERVISEUR_BULLETIN (DSB_ID, CTT_ID, DSB_PERIODE) values (11, 11, "
            u"'202603'), "
            u"(12, 12, '202603'), (13, 22, '202603'), (14, 31, '202603'), (21, 11, '202512'), (22, 12, "
            u"'202512'), (23, 22, '202512'), (24, 31, '202512')",
        };
        for (const char16_t *sql : Instructions)
            cnx.Executer(QString::fromUtf16(sql));
    }

    ServeurMariaDB::BaseTemporaire serveur;
    TMariaDBConnexion cnx;
    std::unique_ptr<TQELDataBase> base;
};

} // namespace

TEST_F(ChargementMariaDB, GeneralViewShowsLatestCurrentPeriodAndSumsLatestPeriods)
{
    cnx.Executer(
        u"create table avancement_dossier (AD_ID int auto_increment primary key, ADR_ID int, AD_PERIODE "
        u"varchar(6), AD_B_EN_COURS int, AD_I_NB_SAL int, AD_NB_BUL_TOTAL int, AD_NB_BUL_CALCULER int, "
        u"AD_NB_BUL_VALIDER int, AD_NB_BUL_VIRER int, AD_NB_BUL_A_VIRER int, AD_NB_DSN_ACCEPTER int, "
        u"AD_NB_DSN_TOTAL int, AD_COMMENTAIRE text)"_s);
    // Dossier 1: current March after a closed February. Dossier 2: no current period (left out of
    // the grid, its latest period still summed). Dossier 3: no payslip in its period.
    cnx.Executer(
        u"insert into avancement_dossier (ADR_ID, AD_PERIODE, AD_B_EN_COURS, AD_I_NB_SAL, AD_NB_BUL_TOTAL, "
        u"AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, "
        u"AD_NB_DSN_TOTAL, AD_COMMENTAIRE) values "
        u"(1, '202502', 0, 9, 9, 9, 9, 9, 9, 1, 1, ''), (1, '202503', 1, 10, 4, 3, 2, 1, 4, 0, 1, 'à voir'), "
        u"(2, '202503', 0, 7, 7, 7, 7, 0, 0, 0, 0, ''), (3, '202502', 1, 2, 0, 0, 0, 0, 0, 0, 0, '')"_s);
    TVueGenerale vue;
    vue.SetBaseSuperviseur(base.get());
    vue.SourceDossiers = [](bool) {
        return QList<TDossierListe>{
            {1, u"D01"_s, u"Alpha"_s}, {2, u"D02"_s, u"Beta"_s}, {3, u"D03"_s, u"Gamma"_s}};
    };
    vue.RemplirPeriodes();
    QStringList periodes;
    for (int i = 0; i < vue.ComboPeriode()->count(); ++i)
        periodes << vue.ComboPeriode()->itemText(i);
    EXPECT_EQ(periodes, QStringList({u"Tout"_s, u"02/2025"_s, u"03/2025"_s}));

    vue.ChargerGrilleDossiers();
    TGrilleSuperviseur &g = *vue.GrilleDossiers();
    ASSERT_EQ(g.NbLignesAffichees(), 2);
    EXPECT_EQ(g.Valeur(u"CODE_DOS"_s, 1), u"D01"_s);
    EXPECT_EQ(g.Valeur(u"PERIODE"_s, 1), u"03/2025"_s);
    EXPECT_EQ(g.Valeur(u"BUL_CALC"_s, 1), u"75"_s);
    EXPECT_EQ(g.Valeur(u"COMMENTAIRE"_s, 1), u"à voir"_s);
    EXPECT_EQ(g.Valeur(u"CODE_DOS"_s, 2), u"D03"_s);

    TGrilleSuperviseur &p = *vue.GrillePeriodes();
    ASSERT_EQ(p.NbLignesAffichees(), 2);
    EXPECT_EQ(p.Cells(1, 2), u"03/2025"_s);
    EXPECT_EQ(p.Cells(2, 2), u"2"_s); // dossiers 1 and 2
    EXPECT_EQ(p.Cells(3, 2), u"17"_s);
    EXPECT_EQ(p.Barre(4, 2).Valeur, 10);
    EXPECT_EQ(p.Barre(4, 2).Total, 11);

    vue.ComboBulletins()->setCurrentText(u"Sans bulletin"_s); // reloads: no payslip at all
    ASSERT_EQ(g.NbLignesAffichees(), 1);
    EXPECT_EQ(g.Valeur(u"CODE_DOS"_s, 1), u"D03"_s);

    vue.ComboBulletins()->setCurrentText(u"Tous"_s);
    vue.ComboPeriode()->setCurrentText(u"03/2025"_s);
    ASSERT_EQ(g.NbLignesAffichees(), 1);
    EXPECT_EQ(g.Valeur(u"CODE_DOS"_s, 1), u"D01"_s);
}

TEST_F(ChargementMariaDB, EmployeesStatementListsThePeriodsContractsByPayslipState)
{
    CreerTablesDossier();
    auto etabs = TGrilleSalaries::ChargerEtablissements(*base);
    auto contrats = TGrilleSalaries::ChargerContrats(*base, u"202503"_s, u"Tous"_s);
    TGrilleSalaries g;
    g.Charger(*contrats, *etabs, {u"202503"_s, true, {}});
    // Contract 21 starts after the period; contract 12 continues contract 11 on the same row.
    ASSERT_EQ(g.NbLignesAffichees(), 2);
    EXPECT_EQ(g.Valeur(u"SALARIE"_s, 2), u"Martin Anne"_s);
    EXPECT_EQ(g.Valeur(u"EMPLOI"_s, 2), u"Chef comptable"_s);
    EXPECT_EQ(g.Valeur(u"NB_BUL"_s, 2), u"1"_s);
    EXPECT_EQ(g.Valeur(u"INFORMATIONS"_s, 2), u"Bulletin du 01/03/2025 au 14/03/2025 payé\r\n"_s);

    auto erreurs = TGrilleSalaries::ChargerContrats(*base, u"202503"_s, u"En erreur"_s);
    g.Charger(*erreurs, *etabs, {u"202503"_s, true, {}});
    ASSERT_EQ(g.NbLignesAffichees(), 2); // the establishment stays; contract 12 alone
    EXPECT_EQ(g.Valeur(u"CTT_ID"_s, 2), u"12"_s);
}

TEST_F(ChargementMariaDB, DashboardLoadsBothGridsAndFiltersItsDeclarations)
{
    CreerTablesDossier();
    CreerTablesLectureDsn();
    for (const char16_t *sql : {
             u"insert into donnees_superviseur_dsn values (1, '08', '202503', 30)",
         })
        cnx.Executer(QString::fromUtf16(sql));
    TSourceTableauBordEssai source;
    source.Base = base.get();
    TLigneSuiviDsn mensuelle;
    mensuelle.Id = 1;
    mensuelle.IdDsn = 10;
    mensuelle.Nature = 1;
    mensuelle.Etat = 30;
    mensuelle.IdEtab = 1;
    TLigneSuiviDsn finContrat = mensuelle;
    finContrat.Id = 2;
    finContrat.IdDsn = 20;
    finContrat.Nature = 2;
    finContrat.IdCtt = 11;
    source.Suivis = {mensuelle, finContrat};

    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.PeriodeDerniere(); // March: the period the tables hold
    EXPECT_EQ(frame.GrilleSalaries()->NbLignesAffichees(), 2);
    ASSERT_EQ(frame.GrilleDsn()->NbLignesAffichees(), 2);
    EXPECT_EQ(frame.GrilleDsn()->Valeur(u"LibEtabSalCtt"_s, 2),
              u"Comptable (01/01/2020 - 14/03/2025) / Martin Anne"_s);
    // Variable-data seeding declarations calculated this period: their generation is offered.
    EXPECT_TRUE(frame.findChild<QWidget *>(u"btnGenererDsnAmorcage"_s)->isVisibleTo(&frame));

    auto *etabs = frame.findChild<QComboBox *>(u"AdvComboBoxFiltreDSNEtab"_s);
    ASSERT_EQ(etabs->count(), 2);
    EXPECT_EQ(etabs->itemText(1), u"Siège (E1)"_s);
    frame.findChild<QCheckBox *>(u"CheckBoxFiltreDSNMensuelle"_s)->click();
    ASSERT_EQ(frame.GrilleDsn()->NbLignesAffichees(), 1);
    EXPECT_EQ(frame.GrilleDsn()->Valeur(u"ID"_s, 1), u"2"_s);
}

// The stored sort (here the name, descending) shows from the dashboard's first load on, stays over a
// period's reload and gives way to a title click; a stored order of 2 leaves the query's order.
TEST_F(ChargementMariaDB, DashboardShowsTheStoredSortFromItsFirstLoadAndKeepsIt)
{
    CreerTablesDossier();
    CreerTablesLectureDsn();
    for (const char16_t *sql : {
             u"insert into SALARIE values (3, 'M', 'S0', '', 'Blanc', 'Zoé')",
             u"insert into CONTRAT values (31, 3, 1, '20200101', '', '', 0, 0, 'Caissière', 10)",
             u"insert into DONNEES_SUPERVISEUR_BULLETIN values (4, 31, 0, '202503', 0, '', '', '', '', 0), "
             u"(5, 31, 0, '202502', 0, '', '', '', '', 0), (6, 11, 0, '202502', 0, '', '', '', '', 0)",
         })
        cnx.Executer(QString::fromUtf16(sql));
    TSourceTableauBordEssai source;
    source.Base = base.get();
    TRegistreIni registre(TFormSuperviseurCabinet::RacineBaseRegistre);
    const auto noms = [](const TGrilleSalaries &G) {
        QStringList l;
        for (int r = 2; r < 2 + G.NbLignesAffichees() - 1; ++r)
            l << G.Valeur(u"SALARIE"_s, r);
        return l;
    };
    const QStringList croissant{u"Blanc Zoé"_s, u"Martin Anne"_s},
        decroissant{u"Martin Anne"_s, u"Blanc Zoé"_s};
    const auto stocker = [&](int Ordre) {
        registre.WriteInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesTri"_s,
                              TGrilleSalaries::cSALARIE);
        registre.WriteInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, Ordre);
    };

    stocker(-1);
    {
        // As the main window opens a dashboard: its grids loaded, then its stored sort shown.
        TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
        TGrilleSalaries &g = *frame.GrilleSalaries();
        frame.ChargerGrilles();
        EXPECT_EQ(noms(g), decroissant) << "the first load is shown in the stored sort";
        frame.AfficherFrameColonneTrie();
        EXPECT_EQ(noms(g), decroissant);
        EXPECT_EQ(g.ColonneTri(), TGrilleSalaries::cSALARIE);
        EXPECT_FALSE(g.TriCroissant());
        frame.PeriodeDerniere(); // March: contract 12 continues 11 on Martin's row
        EXPECT_EQ(noms(g), decroissant) << "a reload keeps the sort";
        g.CliquerCellule(TGrilleSalaries::cSALARIE, 0);
        EXPECT_EQ(noms(g), croissant);
        EXPECT_EQ(
            registre.ReadInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, 0), 1);
        frame.AfficherFrameColonneTrie(); // asked again: the stored sort, the click's, once more
        EXPECT_EQ(noms(g), croissant);
    }
    stocker(2);
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.ChargerGrilles();
    frame.AfficherFrameColonneTrie();
    EXPECT_FALSE(frame.GrilleSalaries()->EstTrie());
    EXPECT_EQ(noms(*frame.GrilleSalaries()), croissant) << "the statement's order, by name";
}

TEST_F(ChargementMariaDB, JeiJeuLimitIsCheckedPerContractAgainstTheCeilingInForce)
{
    CreerTablesJeiJeu();
    const QString prefixe =
        u"La limite d'exonération JEI / JEU (5 fois le plafond annuel de la Sécurité Sociale "
        u"sur l'année civile) est dépassée pour "_s;
    // March: 60 times the ceiling of July 2025 (3,500), the latest one up to March 2026. Contract 12 is over
    // it although contract 11 of the same establishment comes first; 205,000 is not.
    EXPECT_EQ(ControlerLimiteJeiJeu(*base, *base, u"202603"_s),
              prefixe + u"Siège. Nous vous conseillons de neutraliser temporairement l'exonération JEI / JEU "
                        u"sur les contrats concernées jusqu'à la fin de l'année civile en cours"_s);
    // December: (12 - zero-gross lines) times 5 times the ceiling, and the last establishment over its
    // limit gives the finding: Agence's one zero-gross line brings its limit to 192,500.
    EXPECT_EQ(ControlerLimiteJeiJeu(*base, *base, u"202512"_s), prefixe + u": Agence"_s);
    cnx.Executer(u"delete from LIGNE_BULLETIN where BUL_ID = 221 and RUB_ID = 2000"_s);
    EXPECT_EQ(ControlerLimiteJeiJeu(*base, *base, u"202512"_s), prefixe + u": Siège"_s);
    // No JEI/JEU payslip tracked in the period: nothing to say.
    EXPECT_TRUE(ControlerLimiteJeiJeu(*base, *base, u"202604"_s).isEmpty());
    EXPECT_THROW(ControlerLimiteJeiJeu(*base, *base, u"2026"_s), Exception);
}

TEST_F(ChargementMariaDB, PeriodValidationShowsTheJeiJeuFindingFirstThenValidates)
{
    CreerTablesJeiJeu();
    CreerTablesLectureDsn();
    for (const char16_t *sql : {
             u"insert into DONNEES_SUPERVISEUR_BULLETIN (DSB_ID, CTT_ID, DSB_PERIODE) values (31, 12, "
             u"'202502')",
         })
        cnx.Executer(QString::fromUtf16(sql));
    TSourceTableauBordEssai source;
    source.Base = base.get();
    source.Commune = base.get();
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    ASSERT_EQ(frame.PeriodeAffichee(), u"202502"_s);
    // The user is asked first, the month closed and the one opened named; No leaves the month open.
    QStringList questions;
    bool reponse = false;
    frame.ConfirmerValidationPeriode = [&](const QString &Q) {
        questions << Q;
        return reponse;
    };
    frame.findChild<QPushButton *>(u"XPBitBtnOuverturePeriode"_s)->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0],
              u"Voulez-vous valider la période de février 2025 du dossier D1 ?\r\nLa période sera "
              u"close et mars 2025 deviendra la période en cours : ses bulletins seront à calculer."_s);
    EXPECT_TRUE(source.Validations.isEmpty());
    reponse = true;
    QStringList montre;
    QTimer::singleShot(0, [&] {
        QWidget *fenetre = QApplication::activeModalWidget();
        ASSERT_NE(fenetre, nullptr);
        montre << fenetre->windowTitle() << source.Validations;
        for (QListWidget *liste : fenetre->findChildren<QListWidget *>())
            for (int i = 0; i < liste->count(); ++i)
                montre << liste->item(i)->text();
        fenetre->close();
    });
    frame.findChild<QPushButton *>(u"XPBitBtnOuverturePeriode"_s)->click();
    // The finding came before the validation, which took place all the same.
    ASSERT_EQ(montre.size(), 2);
    EXPECT_EQ(montre.at(0), u"Contrôles"_s);
    EXPECT_TRUE(montre.at(1).endsWith(u"dépassée pour Siège. Nous vous conseillons de neutraliser "
                                      u"temporairement l'exonération JEI / JEU sur les contrats concernées "
                                      u"jusqu'à la fin de l'année civile en cours"_s))
        << montre.at(1).toStdString();
    EXPECT_EQ(source.Validations, QStringList{u"202502"_s});
}

// A month whose payslips the production was asked for (a recalculation, as after a close): the
// dashboard shows what the production wrote once the request is done, without the user's refresh.
TEST_F(ChargementMariaDB, PayslipsTheProductionCalculatesShowWithoutARefresh)
{
    CreerTablesDossier();
    CreerTablesLectureDsn();
    TSourceTableauBordEssai source;
    source.Base = base.get();
    source.Demandes = {u"202503"_s};
    TFrameSuperviseurDossier frame(source, TFormSuperviseurCabinet::RacineBaseRegistre, u"D1"_s);
    frame.PeriodeDerniere();
    const TGrilleSalaries &g = *frame.GrilleSalaries();
    ASSERT_EQ(g.Valeur(u"NB_BUL"_s, 2), u"1"_s);
    auto *suivi = frame.findChild<QTimer *>(u"TimerSuiviProduction"_s);
    if (suivi)
        suivi->setInterval(1);
    const int mises = int(source.Mises.size());

    // The production calculates contract 12's payslip, then clears the request.
    for (const char16_t *sql : {
             u"insert into BULLETIN values (6, '20250315', '20250331')",
             u"update DONNEES_SUPERVISEUR_BULLETIN set BUL_ID = 6, DSB_I_BUL_ETAT = 4 where CTT_ID = 12",
         })
        cnx.Executer(QString::fromUtf16(sql));
    source.Demandes.clear();
    QElapsedTimer chrono;
    chrono.start();
    while (g.Valeur(u"NB_BUL"_s, 2) != u"2"_s && chrono.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(g.Valeur(u"NB_BUL"_s, 2), u"2"_s) << "the new payslip shown";
    EXPECT_GT(source.Mises.size(), mises) << "the period's state counted again";
    ASSERT_NE(suivi, nullptr);
    EXPECT_FALSE(suivi->isActive()) << "nothing left to wait for";
}
