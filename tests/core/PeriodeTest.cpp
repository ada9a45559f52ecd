#include "base/QELException.h"
#include "core/GestionPeriode.h"
#include "tests/core/SuperviseurEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GestionPeriode, Arithmetique)
{
    const struct
    {
        QString Periode, Precedente, Suivante;
    } cas[] = {
        {u"202401"_s, u"202312"_s, u"202402"_s},
        {u"202412"_s, u"202411"_s, u"202501"_s},
        {u"000101"_s, u"000012"_s, u"000102"_s},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(TGestionPeriode::PeriodePrecedente(c.Periode), c.Precedente);
        EXPECT_EQ(TGestionPeriode::PeriodeSuivante(c.Periode), c.Suivante);
    }
    EXPECT_EQ(TGestionPeriode::DateFormatAffichage(u"202402"_s), u"février 2024"_s);
    for (const QString &p :
         {u"2024AB"_s, u"202413"_s, u"202400"_s, u"20241"_s, u"2024011"_s, QString(), u" 202401"_s}) {
        EXPECT_THROW(TGestionPeriode::PeriodeSuivante(p), EConvertError) << p.toStdString();
        EXPECT_THROW(TGestionPeriode::PeriodePrecedente(p), EConvertError) << p.toStdString();
    }
}

// A dossier of two establishments' worth of contracts in January 2024, with payslips, kept values and
// a tax row; its progress rows for dossiers 77 (January current, February already there) and 78
// (January only).
class PeriodeBases : public SuperviseurEssai
{
protected:
    void SetUp() override
    {
        SuperviseurEssai::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Dossier(u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_LIBELLE) VALUES (1, 'Siège')"_s);
        Dossier(
            u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE, CTT_I_ETAT, "
            "CTT_B_RAPPELE, CTT_DISPOSITIF_PUBLIC) VALUES "
            "(1, 1, 1, '20230115', '', 100, 0, ''), (2, 2, 1, '20240110', '20240120', 150, 1, '64'), "
            "(3, 3, 1, '20240301', '', 0, 0, ''), (4, 4, 1, '', '', 0, 0, '')"_s);
        Dossier(u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES "
                "(1, 1, '20240101', '20240131'), (2, 2, '20240110', '20240120')"_s);
        Dossier(
            u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1) VALUES (1, 2100, 1000), (2, 2100, 500), "
            "(1, 3000, 99)"_s);
        Dossier(
            u"INSERT INTO VALEUR_REFERENCE (REF_ID, VR_PERIODE, CTT_ID, VR_VALEUR, VR_REF_LIBELLE, PC_CODE, "
            "VR_B_MAINTIEN) VALUES (5, '202401', 1, '12', 'Prime', 'PC', 1), (6, '202401', 2, '7', "
            "'Sortant', "
            "'PC', 1), (7, '202401', 0, '3', 'Sans contrat', 'PC', 1), (8, '202401', 1, '4', 'Non maintenu', "
            "'PC', 0)"_s);
        Dossier(
            u"INSERT INTO TAXE (ETAB_ID, RUB_ID, TAX_B_EXO_APP_FORCE) VALUES (1, 4915, 1), (1, 9999, 1)"_s);
        Sup(u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS) VALUES (77, '202401', 1), "
            "(77, '202402', 0), (78, '202401', 1)"_s);
    }
    void Effectif(double Valeur)
    {
        Dossier(u"DELETE FROM EFFECTIF_ANNUEL"_s);
        Dossier(u"INSERT INTO EFFECTIF_ANNUEL (ETAB_ID, EFFANN_DATE_ANNEE, EFFANN_R_VAL_GLOBAL_CALCUL) "
                u"VALUES (0, "
                "2024, %1)"_s.arg(Valeur));
    }
    QString Courantes(int Adr)
    {
        return LireSup(
            u"SELECT GROUP_CONCAT(CONCAT(AD_PERIODE, IF(AD_B_EN_COURS, '*', '')) ORDER BY AD_PERIODE) "
            "FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1"_s.arg(Adr));
    }
};

TEST_F(PeriodeBases, CreationEtLignesDeBulletins)
{
    Dossier(u"INSERT INTO BULLETINS_ANNULES_OU_OUBLIES (CTT_ID, BAO_PERIODE_BULLETIN_ANNULATION) VALUES (2, "
            "'202403')"_s);
    EXPECT_FALSE(TGestionPeriode::TesterPeriodeExiste(78, u"202403"_s));
    TGestionPeriode::CreerPeriode(code, 78, u"202403"_s);
    EXPECT_TRUE(TGestionPeriode::TesterPeriodeExiste(78, u"202403"_s));
    EXPECT_EQ(Courantes(78), u"202401*,202403"_s);
    // Present in March: 1 and 3 (entered that month); 2 ended but its payslip was cancelled; 4 never entered.
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CTT_ID ORDER BY CTT_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                    "DSB_PERIODE = '202403'"_s),
        u"1,2,3"_s);
    // A contract entered during the month is in that month.
    TGestionPeriode::MiseAJourDSB(code, u"202401"_s);
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CTT_ID ORDER BY CTT_ID) FROM DONNEES_SUPERVISEUR_BULLETIN WHERE "
                    "DSB_PERIODE = '202401'"_s),
        u"1,2"_s);
    EXPECT_THROW(TGestionPeriode::CreerPeriode(code, 78, u"2024AB"_s), EConvertError);
}

TEST_F(PeriodeBases, ValidationOuvreLaSuivanteEtReporte)
{
    Effectif(10.5);
    TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s);
    EXPECT_EQ(Courantes(78), u"202401,202402*"_s);
    EXPECT_EQ(
        LireDossier(
            u"SELECT GROUP_CONCAT(CONCAT(CTT_I_ETAT, '/', CTT_B_RAPPELE) ORDER BY CTT_ID) FROM CONTRAT"_s),
        u"0/0,100/0,0/0,0/0"_s);
    // Below eleven employees the public-scheme contract stays out of the payroll mass.
    EXPECT_EQ(LireDossier(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"_s),
              u"1000,00"_s);
    EXPECT_EQ(
        LireDossier(u"SELECT GROUP_CONCAT(CONCAT(REF_ID, '=', VR_VALEUR, '/', CTT_ID)) FROM VALEUR_REFERENCE "
                    "WHERE VR_PERIODE = '202402'"_s),
        u"5=12/1"_s);
    EXPECT_EQ(
        LireDossier(
            u"SELECT GROUP_CONCAT(CONCAT(RUB_ID, '=', TAX_B_EXO_APP_FORCE) ORDER BY RUB_ID) FROM TAXE"_s),
        u"4915=0,9999=1"_s);

    // February already there: no second row, it becomes the only current one.
    Effectif(11);
    TGestionPeriode::ValiderPeriode(code, 77, u"202401"_s);
    EXPECT_EQ(Courantes(77), u"202401,202402*"_s);
    EXPECT_EQ(LireDossier(u"SELECT PD_VALEUR FROM PARAM_DOSSIER WHERE PD_CLE = 'MASSE_SALARIALE'"_s),
              u"1500,00"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER"_s), u"1"_s);
}

TEST_F(PeriodeBases, ValidationToutOuRien)
{
    Effectif(5);
    Dossier(u"DROP TABLE TAXE"_s);
    EXPECT_ANY_THROW(TGestionPeriode::ValiderPeriode(code, 78, u"202401"_s));
    EXPECT_EQ(Courantes(78), u"202401*"_s);
    EXPECT_EQ(LireDossier(u"SELECT GROUP_CONCAT(CTT_I_ETAT ORDER BY CTT_ID) FROM CONTRAT"_s),
              u"100,150,0,0"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM PARAM_DOSSIER"_s), u"0"_s);
    EXPECT_EQ(LireDossier(u"SELECT COUNT(*) FROM VALEUR_REFERENCE WHERE VR_PERIODE = '202402'"_s), u"0"_s);
}

TEST_F(PeriodeBases, CompteursEtValidationPossible)
{
    TGestionPeriode::MiseAJourDSB(code, u"202401"_s);
    Dossier(
        u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = 5, DSB_DATE_BUL_VALIDATION = '20240131' "
        "WHERE CTT_ID = 1"_s);
    Dossier(
        u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_PERIODE_REGUL, DSB_I_BUL_ETAT, "
        "DSB_DATE_BUL_VIREMENT) VALUES ('202401', 3, '202312', 4, '20240205'), ('202305', 1, '', 0, '')"_s);
    Dossier(u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSN_ID, DSD_I_ETAT, DSD_PERIODE, DSD_TYPE, DSN_LIEE_ID) "
            u"VALUES "
            "(10, 120, '202401', '01', 0), (11, 120, '202401', '01', 0), (12, 30, '202401', '03', 11)"_s);
    TGestionPeriode::MajAVANCMENT_DOSSIER(code, 78);
    EXPECT_EQ(
        LireSup(u"SELECT CONCAT_WS(',', AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, "
                "AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL) FROM "
                "AVANCEMENT_DOSSIER WHERE ADR_ID = 78"_s),
        u"2,3,2,1,1,3,1,2"_s);
    // A tracked period without a progress row gets none.
    EXPECT_EQ(LireSup(u"SELECT COUNT(*) FROM AVANCEMENT_DOSSIER WHERE AD_PERIODE = '202305'"_s), u"0"_s);

    // One DSN of two accepted and contracts short of validated: both said; every DSN accepted, the
    // contracts still; then all validated.
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s).toStdString(),
              "Validation impossible : 1 DSN acceptée(s) sur 2 ; 1 contrat(s) de la période dont le bulletin "
              "n'est pas validé.");
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_ACCEPTER = 2, AD_NB_DSN_TOTAL = 2 WHERE ADR_ID = 78"_s);
    EXPECT_FALSE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    Dossier(u"UPDATE CONTRAT SET CTT_I_ETAT = 100"_s);
    EXPECT_TRUE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s), QString());
    // No DSN at all: not possible.
    Sup(u"UPDATE AVANCEMENT_DOSSIER SET AD_NB_DSN_ACCEPTER = 0, AD_NB_DSN_TOTAL = 0 WHERE ADR_ID = 78"_s);
    EXPECT_FALSE(TGestionPeriode::TesterValidationPeriodePossible(code, 78, u"202401"_s));
    EXPECT_EQ(TGestionPeriode::ObstacleValidationPeriode(code, 78, u"202401"_s).toStdString(),
              "Validation impossible : aucune DSN de la période n'est acceptée.");

    TGestionPeriode::DiminuerNbDSNTotal(77, u"202401"_s);
    EXPECT_EQ(
        LireSup(
            u"SELECT AD_NB_DSN_TOTAL FROM AVANCEMENT_DOSSIER WHERE ADR_ID = 77 AND AD_PERIODE = '202401'"_s),
        u"-1"_s);
}

TEST_F(PeriodeBases, ListeDesPeriodesEtPeriodeCourante)
{
    QStringList periodes{u"ancienne"_s};
    EXPECT_EQ(TGestionPeriode::RemplirStringListPeriode(77, periodes), 0);
    EXPECT_EQ(periodes, (QStringList{u"202401"_s, u"202402"_s}));
    TGestionPeriode::MiseAJourAvancementDossier(77, u"202402"_s);
    EXPECT_EQ(TGestionAD::PeriodeEnCoursDossier(77), u"202402"_s);
    EXPECT_EQ(TGestionPeriode::RemplirStringListPeriode(77, periodes), 1);
    EXPECT_TRUE(TGestionAD::PeriodeEnCoursDossier(99).isEmpty());
    TGestionPeriode::MiseAJourAvancementDossier(77, u"202412"_s); // no row of that period: none current
    EXPECT_THROW(TGestionPeriode::RemplirStringListPeriode(77, periodes), EQELException);

    QString valeur = u"inchangée"_s;
    TGestionRestauration::RecupValeurAccesRestau(code, valeur);
    EXPECT_EQ(valeur, u"inchangée"_s);
    Dossier(u"INSERT INTO PARAM_DOSSIER VALUES ('BLOQUE_ACCES_RESTAU', '1')"_s);
    TGestionRestauration::RecupValeurAccesRestau(code, valeur);
    EXPECT_EQ(valeur, u"1"_s);
}
