#include "core/AvancementDossier.h"
#include "core/QELPaieDatabase.h"
#include "tests/core/BasesSuperviseurEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The two bases opened on their own, as a tool opens them: no server singleton, no dashboard.
struct BasesOuvertes
{
    explicit BasesOuvertes(const BasesSuperviseur::Bases &Bases)
        : Sup(Bases.Sup.Nom(), BasesSuperviseur::Structure(u"DB_C_SUPERVISEUR_PAIE.STRUCT"_s),
              BasesSuperviseur::Connexion(Bases.Sup))
        , Dossier(Bases.Dossier.Nom(), BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                  BasesSuperviseur::Connexion(Bases.Dossier))
    {}
    TQELPaieDatabase Sup;
    TQELPaieDatabase Dossier;
};

} // namespace

// A dossier of four employees in February 2024 (one calculated and validated, one transferred, one in
// error, one whose tracking row is missing), a regularisation payslip, declarations of which one
// accepted, one replaced and one of type 03: its progress rows get their counters from the payroll base
// alone; the other dossier's rows and a period without a row stay as they are.
TEST(AvancementDossier, CountersComeFromThePayrollBaseWithoutOpeningTheDossier)
{
    BasesSuperviseur::Bases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Sup);
    ASSERT_TRUE(bases.Disponibles());
    bases.Creer();
    const auto dossier = [&](const QString &Sql) { BasesSuperviseur::Executer(bases.Dossier, Sql); };
    dossier(u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE, CTT_DATE_SORTIE) VALUES "
            "(1, 1, 1, '20200101', ''), (2, 2, 1, '20210301', ''), (3, 3, 1, '20240210', ''), "
            "(4, 4, 1, '20190101', ''), (5, 5, 1, '20240301', ''), (6, 6, 1, '20180101', '20231231')"_s);
    dossier(u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, DSB_PERIODE_REGUL, "
            "DSB_I_BUL_ETAT, DSB_DATE_BUL_VALIDATION, DSB_DATE_BUL_VIREMENT) VALUES "
            "('202402', 1, '', 5, '20240228120000', ''), ('202402', 2, '', 5, '20240228120000', "
            "'20240229090000'), ('202402', 3, '', 3, '', ''), ('202402', 1, '202401', 4, '', ''), "
            "('202401', 1, '', 5, '20240131120000', '20240131120000')"_s);
    dossier(
        u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSN_ID, DSD_I_ETAT, DSD_PERIODE, DSD_TYPE, DSN_LIEE_ID) "
        "VALUES (10, 120, '202402', '01', 0), (11, 120, '202402', '01', 0), (12, 30, '202402', '03', 11), "
        "(13, 90, '202402', '01', 0), (14, 120, '202312', '01', 0)"_s);
    BasesSuperviseur::Executer(bases.Sup,
                               u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, "
                               "AD_I_NB_SAL) VALUES (7, '202401', 0, 0), (7, '202402', 1, 0), "
                               "(8, '202402', 1, 99)"_s);

    BasesOuvertes b(bases);
    AvancementDossier::Recompter(b.Sup, b.Dossier, 7);

    const auto compteurs = [&](int Adr, const QString &Periode) {
        return BasesSuperviseur::Lire(
            bases.Sup,
            u"SELECT CONCAT_WS(',', AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, "
            "AD_NB_BUL_VALIDER, AD_NB_BUL_VIRER, AD_NB_BUL_A_VIRER, AD_NB_DSN_ACCEPTER, "
            "AD_NB_DSN_TOTAL) FROM AVANCEMENT_DOSSIER WHERE ADR_ID = %1 AND AD_PERIODE = '%2'"_s.arg(Adr)
                .arg(Periode));
    };
    // February: employees 1, 2, 3 and 4 (its row added), the regularisation a fifth payslip; calculated
    // 1, 2 and the regularisation; DSN 10 accepted, 11 accepted but replaced by 12, which is of type 03.
    EXPECT_EQ(compteurs(7, u"202402"_s), u"4,5,3,2,1,5,1,3"_s);
    // January: contracts 1, 2 and 4 are tracked there too once the rows are brought up to date.
    EXPECT_EQ(compteurs(7, u"202401"_s), u"3,3,1,1,1,3,0,0"_s);
    EXPECT_EQ(compteurs(8, u"202402"_s), u"99,0,0,0,0,0,0,0"_s);
    EXPECT_EQ(BasesSuperviseur::Lire(bases.Sup, u"SELECT COUNT(*) FROM AVANCEMENT_DOSSIER"_s), u"3"_s);

    // The payslip in error calculated: counted again on the next pass.
    dossier(u"UPDATE DONNEES_SUPERVISEUR_BULLETIN SET DSB_I_BUL_ETAT = 4 WHERE CTT_ID = 3"_s);
    AvancementDossier::Recompter(b.Sup, b.Dossier, 7);
    EXPECT_EQ(compteurs(7, u"202402"_s), u"4,5,4,2,1,5,1,3"_s);
}

// The dossier emptied after its months were counted (its contracts, payslip and DSN tracking rows
// gone): its progress rows count nothing any more, the other dossier's stay as they are.
TEST(AvancementDossier, AnEmptiedDossierCountsNothing)
{
    BasesSuperviseur::Bases bases;
    QEL_EXIGER_SERVEUR_MARIADB(bases.Sup);
    ASSERT_TRUE(bases.Disponibles());
    bases.Creer();
    BasesSuperviseur::Executer(
        bases.Sup, u"INSERT INTO AVANCEMENT_DOSSIER (ADR_ID, AD_PERIODE, AD_B_EN_COURS, "
                   "AD_I_NB_SAL, AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, "
                   "AD_NB_DSN_ACCEPTER, AD_NB_DSN_TOTAL) VALUES (7, '202401', 0, 8, 8, 8, 8, 1, 1), "
                   "(7, '202402', 1, 8, 8, 3, 1, 0, 1), (8, '202402', 1, 5, 5, 5, 2, 0, 1)"_s);

    BasesOuvertes b(bases);
    AvancementDossier::Recompter(b.Sup, b.Dossier, 7);

    EXPECT_EQ(BasesSuperviseur::Lire(
                  bases.Sup, u"SELECT GROUP_CONCAT(CONCAT_WS(',', ADR_ID, AD_PERIODE, AD_I_NB_SAL, "
                             "AD_NB_BUL_TOTAL, AD_NB_BUL_CALCULER, AD_NB_BUL_VALIDER, AD_NB_DSN_ACCEPTER, "
                             "AD_NB_DSN_TOTAL) ORDER BY ADR_ID, AD_PERIODE SEPARATOR ' ') FROM "
                             "AVANCEMENT_DOSSIER"_s),
              u"7,202401,0,0,0,0,0,0 7,202402,0,0,0,0,0,0 8,202402,5,5,5,2,0,1"_s);
}
