// The partial-activity export window over a dossier's payroll base and a common payroll base on the
// private MariaDB server: the lines computed from the month's payslip lines and payroll variables, the
// proposed file name, the question when there is none.
#include "app/dsn/FormExportActivitePartielle.h"
#include "app/dsn/GestionDsnCom.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "core/QELPaieDatabase.h"
#include "dsn/activite/FormSaisieActivitePartielle.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/dal/ConduitePannes.h"
#include "tests/dsn/activite/RelireActivitePartielle.h"
#include "tests/support/TestSupport.h"
#include "tools/demo/ActivitePartielleDemo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExportActivitePartielle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QEL_EXIGER_SERVEUR_MARIADB(Paie);
        BasesSuperviseur::CreerTables(Paie, u"DB_PAIE.STRUCT"_s);
        Peupler();
        Base = std::make_unique<TQELPaieDossier>(u"D01"_s, Paie.Nom(),
                                                 BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                                 BasesSuperviseur::Connexion(Paie));
        QEL_EXIGER_SERVEUR_MARIADB(Commun);
        BasesSuperviseur::CreerTables(Commun, u"DB_C_PAIEQEL.STRUCT"_s);
        Commune = std::make_unique<TQELPaieDatabase>(Commun.Nom(),
                                                     BasesSuperviseur::Structure(u"DB_C_PAIEQEL.STRUCT"_s),
                                                     BasesSuperviseur::Connexion(Commun));
        Form.BaseDossier = [this](const QString &) -> TQELPaieDatabase * { return Base.get(); };
        Form.BaseCommune = [this] { return Commune.get(); };
        Form.Message = [this](const QString &Texte, int, bool) {
            Messages << Texte;
            return Reponse;
        };
        Form.Transmettre = [this](const TListeLigneActivitePartielle &Liste, const QString &Nom) {
            Transmises = Liste.Count();
            Lignes = Liste.LignesSalarie();
            Fichier = Nom;
        };
    }

    void Sql(const QString &S) { BasesSuperviseur::Executer(Paie, S); }

    virtual void Peupler()
    {
        const auto sql = [&](const QString &S) { Sql(S); };
        sql(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_NOM, ETAB_SIREN) VALUES "
            "(1, '0001', 'Siège', '552100554'), (2, '0002', 'Agence', '552100554')"_s);
        sql(u"INSERT INTO SALARIE (SAL_ID, SAL_NIR, SAL_TITRE, SAL_NOM_NAISSANCE, SAL_PRENOM, SAL_MATRICULE) "
            u"VALUES "
            "(1, '1800175123456', 'Mme', 'MARTIN', 'Léa', '00001'), (2, '', 'M.', 'PETIT', 'Hugo', '00042'), "
            "(3, '1800175123457', 'M.', 'ROUX', 'Jules', '00003'), (4, '1800175123458', 'M.', 'SIMON', "
            "'Paul', "
            "'00004')"_s);
        // The fourth left before March; the third has no payslip in March.
        sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, "
            "CTT_DISPOSITIF_PUBLIC) VALUES (1, 1, 1, '20200101', '', '61'), (2, 2, 1, '20210101', '0', ''), "
            "(3, 3, 1, '20220101', '', '07'), (4, 4, 1, '20190101', '20260131', '07')"_s);
        sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 1, '20260301', "
            "'20260331'), (2, 2, '20260301', '20260331'), (3, 4, '20260301', '20260331')"_s);
        // Monthly package (form 4) at 12.50 an hour; weekly package (form 1, on the other rubric) at 10.
        sql(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_2, LB_R_MT_7) VALUES (1, 5030, 0, 4), "
            "(1, 5031, 12.5, 0), (2, 5031, 0, 1), (2, 5030, 10, 0), (3, 5030, 0, 4)"_s);
        sql(u"INSERT INTO VARIABLE (CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR) VALUES (1, '202603', 33, "
            "151.67), (2, '202603', 33, 151.67)"_s);
        // April: a payslip without partial activity.
        sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (4, 3, '20260401', "
            "'20260430')"_s);
    }

    ServeurMariaDB::BaseTemporaire Paie;
    ServeurMariaDB::BaseTemporaire Commun;
    std::unique_ptr<TQELPaieDossier> Base;
    std::unique_ptr<TQELPaieDatabase> Commune;
    TFormExportActivitePartielle Form;
    QStringList Messages;
    int Reponse = mrNo;
    int Transmises = -1;
    QList<ActivitePartielle::TLigneSalarie> Lignes;
    QString Fichier;
};

// The demo's first dossier in its current month (December): its establishment and, for each employee
// the demo gives partial activity, a contract, the month's payslip with the figures the demo seeds on
// it and the monthly hours; one more employee with a payslip and no partial activity.
class ExportActivitePartielleDemo : public ExportActivitePartielle
{
protected:
    void Peupler() override
    {
        Sql(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_MATRICULE, ETAB_NOM, ETAB_SIREN) VALUES (1, 'E1', "
            "'Siège', '552100554')"_s);
        QList<int> salaries{0};
        for (const DemoActivitePartielle::TLigne &l : DemoActivitePartielle::Lignes)
            salaries << l.Salarie;
        for (int n : std::as_const(salaries)) {
            const int id = n + 1;
            Sql(u"INSERT INTO SALARIE (SAL_ID, SAL_NIR, SAL_TITRE, SAL_NOM_NAISSANCE, SAL_PRENOM, "
                "SAL_MATRICULE) VALUES (%1, '18001751234%2', 'M.', 'NOM%1', 'Prénom%1', '0000%1')"_s.arg(id)
                    .arg(id, 2, 10, QLatin1Char('0')));
            Sql(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
                "(%1, %1, 1, '20180101', '')"_s.arg(id));
            Sql(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (%1, %1, "
                "'20261201', '20261231')"_s.arg(id));
        }
        for (const DemoActivitePartielle::TLigne &l : DemoActivitePartielle::Lignes) {
            const int id = l.Salarie + 1;
            Sql(u"UPDATE CONTRAT SET CTT_DISPOSITIF_PUBLIC = '%1' WHERE CTT_ID = %2"_s
                    .arg(QString::fromUtf16(l.Dispositif))
                    .arg(id));
            Sql(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_2, LB_R_MT_7) VALUES (%1, %2, 0, %3), "
                "(%1, %4, %5, 0)"_s.arg(id)
                    .arg(l.RubriqueForme)
                    .arg(l.Forme)
                    .arg(DemoActivitePartielle::RubriqueTaux(l))
                    .arg(l.TauxHoraire));
            Sql(u"INSERT INTO VARIABLE (CTT_ID, VAR_PERIODE, VAR_I_CODE, VAR_R_VALEUR) VALUES (%1, '202612', "
                "33, %2)"_s.arg(id)
                    .arg(l.HeuresMensuelles));
        }
    }
};

} // namespace

TEST_F(ExportActivitePartielleDemo, TheDemoMonthGivesItsLinesAndTheirFileReadsBack)
{
    ASSERT_TRUE(Form.Preparer(u"DEMO01"_s, u"202612"_s, 2026, 1));
    Form.ComboBoxPeriode()->setCurrentIndex(11);
    Form.BitBtnOKClick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    ASSERT_EQ(Transmises, 2);
    EXPECT_TRUE(Fichier.endsWith(u"DEMO01_E1_12.xml"_s));

    // Written by the entry window as the user's OK does, private to the user (it lists social security
    // numbers), then read back.
    const TestSupport::TUmask umask(022);
    QTemporaryDir dossier;
    const QString fichier = QDir(dossier.path()).filePath(QFileInfo(Fichier).fileName());
    TFormSaisieActivitePartielle saisie;
    saisie.Message = [this](const QString &Texte, int, bool) {
        Messages << Texte;
        return int(mrYes);
    };
    saisie.AfficherFeuille(nullptr, &Lignes, fichier, false);
    ASSERT_TRUE(saisie.ExporterFichier());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
    EXPECT_EQ(TestSupport::ModeFichier(fichier), 0600);
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString racine;
    const QList<QStringList> salaries = RelireActivitePartielle::Salaries(f.readAll(), racine);
    EXPECT_EQ(racine, u"FICHIER"_s);
    // Category from the public scheme (07 worker, 05 technician); the monthly package keeps the monthly
    // hours, the weekly one gets them × 12 / 52; no quota, so no QUOTITE.
    const QStringList attendus[] = {{u"SALCODENIR=1800175123404"_s, u"SALNOM=NOM4"_s, u"SALPRENOM=Prénom4"_s,
                                     u"SALCSP=01"_s, u"DISTXHORAIRE=12,50"_s, u"DISNBHEURESAVANTMES="_s,
                                     u"DISDUREECONTRACT=151,67"_s, u"DISFORMEAMENAGEMENT=FMENS"_s},
                                    {u"SALCODENIR=1800175123405"_s, u"SALNOM=NOM5"_s, u"SALPRENOM=Prénom5"_s,
                                     u"SALCSP=02"_s, u"DISTXHORAIRE=11,88"_s, u"DISNBHEURESAVANTMES="_s,
                                     u"DISDUREECONTRACT=35,00"_s, u"DISFORMEAMENAGEMENT=FHEBD"_s}};
    ASSERT_EQ(salaries.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(salaries[i], attendus[i]) << salaries[i].join(u'|').toStdString();
}

TEST_F(ExportActivitePartielle, OneLinePerContractWithAnArrangementFormInTheMonth)
{
    ASSERT_TRUE(Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7));
    EXPECT_EQ(Form.ComboBoxEtab()->count(), 2);
    EXPECT_EQ(Form.ComboBoxEtab()->currentText(), u"0001 - Siège"_s);
    EXPECT_EQ(Form.ComboBoxPeriode()->count(), 12);
    // The displayed month (March) is chosen at once.
    EXPECT_EQ(Form.ComboBoxPeriode()->currentIndex(), 2);

    TListeLigneActivitePartielle lignes;
    Form.Calculer(3, lignes);
    EXPECT_EQ(Form.NomFichier(), QDir(QELChemin::CheminBureau()).filePath(u"D01_0001_03.xml"_s));
    ASSERT_EQ(lignes.Count(), 2);
    const TLigneActivitePartielle &a = lignes.GetItems(0);
    EXPECT_EQ(a.SalCodeNir, u"1800175123456"_s);
    EXPECT_EQ(a.SalCsp, u"05"_s);
    EXPECT_EQ(a.DisFormeAmenagement, u"FMENS"_s);
    EXPECT_DOUBLE_EQ(a.DisTxHoraire, 12.5);
    EXPECT_DOUBLE_EQ(a.DisDureeContract, 151.67);
    EXPECT_DOUBLE_EQ(a.Quotite, -1);
    // No NIR, titled "M.": 1, the SIREN and the matricule; weekly hours from the monthly figure.
    const TLigneActivitePartielle &b = lignes.GetItems(1);
    EXPECT_EQ(b.SalCodeNir, u"155210055400042"_s);
    EXPECT_EQ(b.SalCsp, QString());
    EXPECT_EQ(b.DisFormeAmenagement, u"FHEBD"_s);
    EXPECT_DOUBLE_EQ(b.DisTxHoraire, 10);
    EXPECT_NEAR(b.DisDureeContract, 35.0, 0.001); // 151.67 × 12 / 52, shown as 35,00

    // OK without a month: told, nothing handed on; a month without payslips: asked, No keeps the window.
    Form.ComboBoxPeriode()->setCurrentIndex(-1);
    Form.BitBtnOKClick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], u"Choisissez le mois de l'activité partielle."_s);
    Form.ComboBoxPeriode()->setCurrentIndex(0);
    Form.BitBtnOKClick();
    EXPECT_TRUE(Messages.last().startsWith(u"Aucun bulletin sur la période."_s));
    EXPECT_EQ(Transmises, -1);
    Reponse = mrYes;
    Form.BitBtnOKClick();
    EXPECT_EQ(Transmises, 0);
    EXPECT_FALSE(Form.AuMoins1Bulletin());
    Form.ComboBoxPeriode()->setCurrentIndex(2);
    Form.BitBtnOKClick();
    EXPECT_EQ(Transmises, 2);
    EXPECT_TRUE(Fichier.endsWith(u"D01_0001_03.xml"_s));
    EXPECT_TRUE(Form.AuMoins1Bulletin());

    // April has a payslip without an arrangement form: the other question, and No hands nothing on.
    Reponse = mrNo;
    Transmises = -1;
    Form.ComboBoxPeriode()->setCurrentIndex(3);
    Form.BitBtnOKClick();
    EXPECT_TRUE(Form.AuMoins1Bulletin());
    EXPECT_EQ(Messages.last(), u"La forme d'aménagement de l'activité partielle n'est renseignée sur aucun "
                               u"bulletin.\r\nAucune information ne sera calculée automatiquement.\r\n"
                               u"Voulez-vous continuer ? "_s);
    EXPECT_EQ(Transmises, -1);
}

// The establishment's code names the proposed file as the dossier's code does: letters, digits and "_";
// any other character becomes "_", so that the file stays in the desktop folder.
TEST_F(ExportActivitePartielle, TheProposedFileNameTakesTheEstablishmentCodeByTheCodeRule)
{
    const QDir bureau(QELChemin::CheminBureau());
    const std::pair<QString, QString> cas[] = {
        {u"0002"_s, u"D01_0002_03.xml"_s},
        {u"../../tmp/A 2"_s, u"D01_______tmp_A_2_03.xml"_s},
        {u"E\\2:x"_s, u"D01_E_2_x_03.xml"_s},
    };
    for (const auto &[code, nom] : cas) {
        Sql(u"UPDATE ETABLISSEMENT SET ETAB_MATRICULE = '%1' WHERE ETAB_ID = 2"_s.arg(
            QString(code).replace(u"\\"_s, u"\\\\"_s)));
        ASSERT_TRUE(Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7));
        Form.ComboBoxEtab()->setCurrentIndex(1);
        TListeLigneActivitePartielle lignes;
        Form.Calculer(3, lignes);
        EXPECT_EQ(Form.NomFichier(), bureau.filePath(nom)) << code.toStdString();
    }
}

TEST_F(ExportActivitePartielle, ADossierWithoutEstablishmentIsNotShown)
{
    BasesSuperviseur::Executer(Paie, u"DELETE FROM ETABLISSEMENT"_s);
    EXPECT_FALSE(Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7));
    EXPECT_EQ(Messages, QStringList{u"Aucun établissement dans le dossier."_s});
}

// The statement of March failed at each read of the dossier's and the common bases and with the link cut
// before each: the error is shown and no file is written (none, not a half one, under its name); once
// the bases answer again, the same statement is written as by the clean run.
TEST_F(ExportActivitePartielle, TheStatementIsWholeOrAbsentWhateverStepFails)
{
    QTemporaryDir dossier;
    const QString fichier = QDir(dossier.path()).filePath(u"D01_0001_03.xml"_s);
    QStringList erreurs;
    Form.Message = [&](const QString &Texte, int Type, bool) {
        if (Type == mtError)
            erreurs << Texte;
        return int(mrYes);
    };
    // As the user's OK in the entry window the lines open: written to the chosen file.
    Form.Transmettre = [&](const TListeLigneActivitePartielle &Liste, const QString &) {
        QList<ActivitePartielle::TLigneSalarie> lignes = Liste.LignesSalarie();
        TFormSaisieActivitePartielle saisie;
        saisie.Message = [](const QString &, int, bool) { return int(mrYes); };
        saisie.AfficherFeuille(nullptr, &lignes, fichier, false);
        if (!saisie.ExporterFichier())
            throw Exception(u"statement not written"_s);
    };
    ConduitePannes::TRoute route;
    route.Nom = u"export activité partielle"_s;
    route.Genres = {PanneEssai::TGenre::Instruction, PanneEssai::TGenre::Coupure}; // reads only: no commit
    route.Echantillon = ConduitePannes::EchantillonCI(3);
    route.Preparer = [&] {
        QDir(dossier.path()).removeRecursively();
        QDir().mkpath(dossier.path());
        // The bases opened again, as the next window would find them after a lost link.
        Base = std::make_unique<TQELPaieDossier>(u"D01"_s, Paie.Nom(),
                                                 BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                                 BasesSuperviseur::Connexion(Paie));
        Commune = std::make_unique<TQELPaieDatabase>(Commun.Nom(),
                                                     BasesSuperviseur::Structure(u"DB_C_PAIEQEL.STRUCT"_s),
                                                     BasesSuperviseur::Connexion(Commun));
    };
    route.Rouler = [&] {
        erreurs.clear();
        if (!Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7))
            return false;
        Form.ComboBoxPeriode()->setCurrentIndex(2);
        Form.BitBtnOKClick();
        return erreurs.isEmpty();
    };
    // The statement as written, and whatever else the folder holds (a working file left behind).
    route.Empreintes = [&] {
        QFile f(fichier);
        const QStringList entrees =
            QDir(dossier.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        return ConduitePannes::TEmpreintes{
            {u"fichier"_s, f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"absent"_s},
            {u"dossier"_s, entrees.join(u'|')}};
    };
    route.TransactionsOuvertes = [] { return QStringList(); };
    const ConduitePannes::TCompteRendu rendu = ConduitePannes::Conduire(route);
    EXPECT_GE(rendu.Etapes, 10);
    EXPECT_TRUE(rendu.Fautes.isEmpty()) << rendu.Fautes.join(u'\n').toStdString();
}
