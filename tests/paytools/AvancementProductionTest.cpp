// The production figures of a dossier's month sent to the client component's production progress,
// reached through its assembly as the program reaches it: the values per establishment, the AT
// figures under the dossier's NIC, the families registered even without figures.
#include "paytools/AvancementProduction.h"
#include "tests/core/BasesSuperviseurEssai.h"
#include "tests/suite/client/BaseClientEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Two bases are in play: FPaie holds the payroll rows the figures are counted from, and FBase,
// from the parent fixture, receives them. A test calls Envoyer and then reads the AVC_ tables back
// from FBase.
class AvancementProduction : public AvecAssemblyClient
{
protected:
    void SetUp() override
    {
        AvecAssemblyClient::SetUp();
        // A skip raised in the parent SetUp returns from that function and not from this one, so
        // it has to be tested before the tables are created.
        if (IsSkipped())
            return;
        BasesSuperviseur::CreerTables(FPaie, u"DB_PAIE.STRUCT"_s);
        // In 202402 establishment 1 has payslip 1 in state 5 and payslip 2 in state 3;
        // establishment 2 has payslip 3 in state 5 with DSB_PERIODE_REGUL filled. Payslip 4
        // belongs to 202401 and must stay out of the figures.
        for (const QString &s : {
                 u"INSERT INTO ETABLISSEMENT (ETAB_ID, ETAB_NIC) VALUES (1, '00013'), (2, '00021')"_s,
                 u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_B_DPAE_EFFECTUEE) VALUES (1, 1, 1, 1), "
                 "(2, 2, 1, 0), (3, 3, 2, 1)"_s,
                 u"INSERT INTO BULLETIN (BUL_ID, CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN) VALUES (1, 1, "
                 u"'20240201', "
                 "'20240229'), (2, 2, '20240201', '20240229'), (3, 3, '20240201', '20240229'), (4, 1, "
                 "'20240101', "
                 "'20240131')"_s,
                 u"INSERT INTO DONNEES_SUPERVISEUR_BULLETIN (DSB_PERIODE, CTT_ID, BUL_ID, DSB_I_BUL_ETAT, "
                 "DSB_PERIODE_REGUL) VALUES ('202402', 1, 1, 5, ''), ('202402', 2, 2, 3, ''), ('202402', 3, "
                 "3, 5, "
                 "'202401'), ('202401', 1, 4, 5, '')"_s,
                 // Establishment 2 has a declaration that is no monthly one.
                 u"INSERT INTO DONNEES_SUPERVISEUR_DSN (DSD_PERIODE, ETAB_ID, DSD_NATURE, DSD_TYPE) VALUES "
                 "('202402', 1, '01', '01'), ('202402', 1, '01', '03'), ('202402', 2, '02', '01')"_s,
             })
            BasesSuperviseur::Executer(FPaie, s);
        FBasePaie =
            std::make_unique<TQELPaieDatabase>(FPaie.Nom(), BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                                               BasesSuperviseur::Connexion(FPaie));
    }
    // Sorted by code then NIC, so that the result can be compared with a fixed list.
    QStringList Valeurs()
    {
        TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
        admin.Connexion().ChangerBase(FBase.Nom());
        return LignesSql(
            admin.Connexion(),
            u"SELECT AV_CODE_PROD, AV_NIC, AV_I_NB_REALISE, AV_DATE_PREVUE FROM AVC_VALEUR WHERE "
            "AV_DOS_CODE = 'D1' ORDER BY AV_CODE_PROD, AV_NIC"_s);
    }
    void Envoyer(const QString &Periode, bool AvecAt)
    {
        TAvancementProduction p(u"D1"_s, Periode, *FBasePaie);
        p.Siret = u"12345678900011"_s;
        // The two numbers are written in both cases; the returned flag decides whether they are
        // sent, as the 202403 test shows with false.
        p.CompterDsnAt = [AvecAt](int &NbAt, int &NbAtAcc) {
            NbAt = 2;
            NbAtAcc = 1;
            return AvecAt;
        };
        p.Envoyer({u"A"_s, u"motdepasse A"_s, FServeur, FBase.Nom()});
    }

    // Declared before FBasePaie, so it is destroyed after the object built on it.
    ServeurMariaDB::BaseTemporaire FPaie;
    std::unique_ptr<TQELPaieDatabase> FBasePaie;
};

} // namespace

TEST_F(AvancementProduction, ChiffresParEtablissementEtDeclarationsAT)
{
    Envoyer(u"202402"_s, true);
    // AP_BULL counts payslip 1 for 00013 and not payslip 2; payslip 3 goes to AP_BULL_RATT for
    // 00021. The two declarations of nature 01 give AP_DSN_MENS 2, the one of nature 02 gives
    // AP_DSN_FC 1. The AT lines carry 00011, the last five digits of Siret, which is neither
    // establishment's NIC.
    EXPECT_EQ(Valeurs(), (QStringList{
                             u"AP_BULL|00013|1|20240229"_s,
                             u"AP_BULL|00021|0|20240229"_s,
                             u"AP_BULL_RATT|00013|0|20240229"_s,
                             u"AP_BULL_RATT|00021|1|20240229"_s,
                             u"AP_DOC_DPAE|00013|1|20240229"_s,
                             u"AP_DOC_DPAE|00021|1|20240229"_s,
                             u"AP_DSN_AT|00011|2|20240229"_s,
                             u"AP_DSN_AT_ACC|00011|1|20240229"_s,
                             u"AP_DSN_FC|00013|0|20240229"_s,
                             u"AP_DSN_FC|00021|1|20240229"_s,
                             u"AP_DSN_MENS|00013|2|20240229"_s,
                             u"AP_DSN_MENS|00021|0|20240229"_s,
                             u"AP_DSN_MENS_AR|00013|1|20240229"_s,
                             u"AP_DSN_MENS_AR|00021|0|20240229"_s,
                             u"AP_DSN_NEANT|00013|0|20240229"_s,
                             u"AP_DSN_NEANT|00021|0|20240229"_s,
                         }));
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.Connexion().ChangerBase(FBase.Nom());
    // Nine distinct codes appear in the list above, and each is registered once.
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT COUNT(*) FROM AVC_CODE"_s), QStringList{u"9"_s});
}

TEST_F(AvancementProduction, MoisSansSuiviEnregistreLesFamillesSeulement)
{
    Envoyer(u"202403"_s, false);
    // No payroll row carries 202403, so no value is written, while the three families still are.
    EXPECT_TRUE(Valeurs().isEmpty());
    TAdministrationClient admin(FCompte, FServeur, FBase.Nom());
    admin.Connexion().ChangerBase(FBase.Nom());
    EXPECT_EQ(LignesSql(admin.Connexion(), u"SELECT COUNT(*) FROM AVC_FAMILLE"_s), QStringList{u"3"_s});
    // 2024 is a leap year and 2023 is not.
    EXPECT_EQ(TAvancementProduction::DernierJour(u"202402"_s), u"20240229"_s);
    EXPECT_EQ(TAvancementProduction::DernierJour(u"202302"_s), u"20230228"_s);
}
