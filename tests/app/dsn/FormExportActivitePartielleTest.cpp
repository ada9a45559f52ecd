// The partial-activity export window over a dossier's payroll base on the private MariaDB server: the
// lines computed from the month's payslips, the proposed file name, the question when there is none.
#include "app/dsn/FormExportActivitePartielle.h"
#include "app/dsn/GestionDsnCom.h"
#include "base/Hooks.h"
#include "base/QELChemin.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <QComboBox>
#include <QDir>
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
        const auto sql = [&](const QString &S) { BasesSuperviseur::Executer(Paie, S); };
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
        Base = std::make_unique<TQELPaieDossier>(u"D01"_s, Paie.Nom(),
                                                 BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                                 BasesSuperviseur::Connexion(Paie));
        Form.BaseDossier = [this](const QString &) -> TQELPaieDatabase * { return Base.get(); };
        Form.Message = [this](const QString &Texte, int, bool) {
            Messages << Texte;
            return Reponse;
        };
        Form.Transmettre = [this](const TListeLigneActivitePartielle &Liste, const QString &Nom) {
            Transmises = Liste.Count();
            Fichier = Nom;
        };
    }

    ServeurMariaDB::BaseTemporaire Paie;
    std::unique_ptr<TQELPaieDossier> Base;
    TFormExportActivitePartielle Form;
    QStringList Messages;
    int Reponse = mrNo;
    int Transmises = -1;
    QString Fichier;
};

} // namespace

TEST_F(ExportActivitePartielle, OneLinePerContractWithAnArrangementFormInTheMonth)
{
    ASSERT_TRUE(Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7));
    EXPECT_EQ(Form.ComboBoxEtab()->count(), 2);
    EXPECT_EQ(Form.ComboBoxEtab()->currentText(), u"0001 - Siège"_s);
    EXPECT_EQ(Form.ComboBoxPeriode()->count(), 12);
    EXPECT_EQ(Form.ComboBoxPeriode()->currentIndex(), -1);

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
    Form.ComboBoxPeriode()->setCurrentIndex(2);
    Form.BitBtnOKClick();
    EXPECT_EQ(Transmises, 2);
    EXPECT_TRUE(Fichier.endsWith(u"D01_0001_03.xml"_s));
}

TEST_F(ExportActivitePartielle, ADossierWithoutEstablishmentIsNotShown)
{
    BasesSuperviseur::Executer(Paie, u"DELETE FROM ETABLISSEMENT"_s);
    EXPECT_FALSE(Form.Preparer(u"D01"_s, u"202603"_s, 2026, 7));
    EXPECT_EQ(Messages, QStringList{u"Aucun établissement dans le dossier."_s});
}
