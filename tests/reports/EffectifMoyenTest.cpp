#include "documents/InfosVariable.h"
#include "reports/CalculEffectifMoyen.h"
#include "tests/reports/DonneesFichesEssai.h"

using namespace Qt::StringLiterals;
namespace E = TCalculEffectifMoyen;

namespace {

class EffectifMoyen : public DonneesEditions::AvecDonneesFiches
{
protected:
    void TearDown() override { E::LibererKbm(); }

    // Contract 3 works half the reference hours from June on.
    std::unique_ptr<TQelModuleInfosVariables> Variables()
    {
        auto v = std::make_unique<TQelModuleInfosVariables>(D().Commune->Base());
        for (int m = 6; m <= 12; ++m) {
            TInfosVariable v33;
            v33.VarCode = 33;
            v33.Montants[1] = Currency::FromDouble(75.835);
            v33.ZeroNull[1] = false;
            v->AjouterVariableActivite(v33, int(Ctt3), 2024, m);
            TInfosVariable v2;
            v2.VarCode = 2;
            v2.Montants[1] = Currency::FromDouble(151.67);
            v2.ZeroNull[1] = false;
            v->AjouterVariableActivite(v2, int(Ctt3), 2024, m);
        }
        return v;
    }
};

TTableauEffectifsMensuels Tableau(std::initializer_list<std::pair<double, double>> Mois)
{
    TTableauEffectifsMensuels t{};
    int i = 0;
    for (const auto &[h, f] : Mois)
        t[i++] = {h, f};
    return t;
}

} // namespace

TEST(EffectifMoyenCalcul, PresenceAndDivisor)
{
    const struct
    {
        int Mois, MoisDeb, JF, JD, MoisFin;
        double Attendu;
    } presences[] = {
        {6, 6, 30, 16, 12, 0.5},     // from the 16th of a 30-day month
        {7, 6, 30, 16, 12, 1},       // a whole month
        {2, 2, 29, 1, 2, 1},         // all of February 2024
        {3, 1, 15, 1, 3, 15.0 / 31}, // leaves on 15 March
        {4, 4, 10, 10, 4, 1.0 / 30}, // in and out on one day
    };
    for (const auto &p : presences)
        EXPECT_DOUBLE_EQ(E::RatioPresenceMois(p.Mois, p.MoisDeb, 2024, p.JF, p.JD, p.MoisFin), p.Attendu)
            << p.Mois << " " << p.JD << " " << p.JF;
    EXPECT_EQ(E::NombreMoisPourDivisionEffectif(Tableau({{1, 0}, {0, 0}, {0, 0.5}, {0, 0}, {2, 1}}), 1, 12),
              3);
    EXPECT_EQ(E::NombreMoisPourDivisionEffectif(Tableau({}), 1, 12), 1);
    EXPECT_EQ(E::NombreMoisPourDivisionEffectif(Tableau({{1, 0}}), 5, 4), 1);
    EXPECT_TRUE(E::ClausesTypeEffectif(TRETout).isEmpty());
    EXPECT_TRUE(E::ClausesTypeEffectif(TRECDI).contains(u"CTT_MODALITE_EXERCICE = '99'"_s));
}

TEST_F(EffectifMoyen, WorkingTimeAgainstTheReference)
{
    TQelModuleInfosVariables v(D().Commune->Base());
    const auto ajouter = [&v](int Var, int Slot, double Montant, int Ctt) {
        TInfosVariable i;
        i.VarCode = Var;
        i.Montants[Slot] = Currency::FromDouble(Montant);
        i.ZeroNull[Slot] = false;
        v.AjouterVariableActivite(i, Ctt, 2024, 3);
    };
    // A weekly 35 hours is 151.67 a month; against 303.34 that is one half.
    ajouter(33, 2, 35, 1);
    ajouter(2, 1, 303.34, 1);
    // More than the reference counts 1; without reference 0.
    ajouter(33, 1, 200, 2);
    ajouter(2, 1, 151.67, 2);
    ajouter(33, 1, 100, 3);
    const struct
    {
        int Ctt;
        double Attendu;
    } cas[] = {{1, 0.5}, {2, 1}, {3, 0}, {4, 1}};
    for (const auto &c : cas)
        EXPECT_DOUBLE_EQ(E::RatioTempsTravail(int(Etab9), QString(), v, 2024, 3, c.Ctt), c.Attendu) << c.Ctt;
}

TEST_F(EffectifMoyen, TheYearsMonthlyHeadcountsBySex)
{
    auto v = Variables();
    const TNombreEffectif moyen = E::CalculerEffectifMoyenAnnuel(D().Dossier->Base(), 2024, int(Etab9), *v);
    TNombreEffectif cumul;
    const TTableauEffectifsMensuels mois = E::CalculerEffectifMoyenAnnuelSpecifique(
        D().Dossier->Base(), cumul, TRETout, 2024, int(Etab9), *v, nullptr);
    // Jean until his last payslip in May (his contract still runs); Marc half-time from the 16th of
    // June; the trainee Léa is not counted.
    const double hommes[] = {1, 1, 1, 1, 1, 0.25, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    for (int m = 0; m < 12; ++m) {
        EXPECT_DOUBLE_EQ(mois[m].NbH, hommes[m]) << m + 1;
        // Anne's two full-time contracts count one.
        EXPECT_DOUBLE_EQ(mois[m].NbF, 1) << m + 1;
    }
    EXPECT_DOUBLE_EQ(moyen.NbH, 8.25 / 12);
    EXPECT_DOUBLE_EQ(moyen.NbF, 1);
    EXPECT_DOUBLE_EQ(cumul.NbH, moyen.NbH);

    // Counted a second time with the list: the months already at one are skipped, and the list keeps
    // each employee's month at its running count.
    QStringList liste;
    TNombreEffectif premier, second;
    E::CalculerEffectifMoyenAnnuelSpecifique(D().Dossier->Base(), premier, TRETout, 2024, int(Etab9), *v,
                                             &liste);
    const TTableauEffectifsMensuels encore = E::CalculerEffectifMoyenAnnuelSpecifique(
        D().Dossier->Base(), second, TRETout, 2024, int(Etab9), *v, &liste);
    EXPECT_DOUBLE_EQ(encore[0].NbF, 0);
    EXPECT_DOUBLE_EQ(encore[0].NbH, 0);
    // Marc's half months reach one, then stay there.
    EXPECT_DOUBLE_EQ(encore[6].NbH, 0.5);
    TNombreEffectif troisieme;
    const TTableauEffectifsMensuels fin = E::CalculerEffectifMoyenAnnuelSpecifique(
        D().Dossier->Base(), troisieme, TRETout, 2024, int(Etab9), *v, &liste);
    EXPECT_DOUBLE_EQ(fin[6].NbH, 0);
    // June's quarter still fits under one: the only month left, so the average is its value.
    EXPECT_DOUBLE_EQ(fin[5].NbH, 0.25);
    EXPECT_DOUBLE_EQ(troisieme.NbH, 0.25);
    EXPECT_DOUBLE_EQ(troisieme.NbF, 0);
}

TEST_F(EffectifMoyen, TheHeadcountMatchesTheDossiersContracts)
{
    // Without variables every contract counts full-time: each month, the employees of the establishment
    // with a contract running that month and a payslip of the year ending that month or later.
    TQelModuleInfosVariables v(D().Commune->Base());
    E::CalculerEffectifMoyenAnnuel(D().Dossier->Base(), 2024, int(Etab9), v);
    TNombreEffectif cumul;
    const auto mois = E::CalculerEffectifMoyenAnnuelSpecifique(D().Dossier->Base(), cumul, TRETout, 2024,
                                                               int(Etab9), v, nullptr);
    for (int m = 1; m <= 12; ++m) {
        const QString debut = u"2024%1"_s.arg(m, 2, 10, QLatin1Char('0'));
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT COUNT(DISTINCT c.SAL_ID) FROM CONTRAT c WHERE c.ETAB_ID = :ETAB AND "
            u"c.CTT_NATURE_CONTRAT <> "
            "'29' AND LEFT(c.CTT_DATE_ENTREE, 6) <= :MOIS AND (c.CTT_DATE_SORTIE = '' OR "
            "LEFT(c.CTT_DATE_SORTIE, 6) "
            ">= :MOIS2) AND (SELECT LEFT(MAX(b.BUL_DATE_FIN), 6) FROM BULLETIN b WHERE b.CTT_ID = c.CTT_ID "
            "AND "
            "LEFT(b.BUL_DATE_FIN, 4) = '2024') >= :MOIS3"_s,
            {{u"ETAB"_s, Etab9}, {u"MOIS"_s, debut}, {u"MOIS2"_s, debut}, {u"MOIS3"_s, debut}});
        // The month Marc starts in counts its part only.
        const double partiel = m == 6 ? 0.5 : 0;
        EXPECT_DOUBLE_EQ(mois[m - 1].NbH + mois[m - 1].NbF + partiel, q->Fields(0)->AsFloat()) << m;
    }
}
