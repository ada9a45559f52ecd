// The valued paid leave and the paid-leave provisions over the reports' payroll data on the private
// MariaDB server: the day costs and the charge groupings added to the demo's payslips of February 2024,
// and a small establishment whose four contracts carry the cases worth a look (halves to even, no
// cost line, a cost line alone, no gross base, negative balances).
#include "base/QELException.h"
#include "base/QELFormater.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "reports/EditionCongesPayes.h"
#include "reports/EditionCpValorise.h"
#include "reports/EditionProvisionCp.h"
#include "reports/MoteurEditions.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/reports/FiguresEnregistrees.h"
#include "tests/support/Fichiers.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace DateSerial;

namespace {

class CpValorisesProvisions : public DonneesEditions::AvecDonneesPaie
{
protected:
    static void SetUpTestSuite()
    {
        AvecDonneesPaie::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion commune;
        commune.Connecter(FDonnees->Bases.Commun.Parametres());
        // The tests' own formulas, in place of those the demo's common base holds under the same codes.
        commune.Executer(u"REPLACE INTO REGROUPEMENT (REG_CODE, REG_LIBELLE, REG_MEMO_FORMULE) VALUES "
                         "('BASE_BRUTE_SS_PERIODE', 'Brut', 'F3[100]'), ('CHARGES_SOCIALES', 'Sociales', "
                         "'F3[5000]'), ('CHARGES_FISCALES', 'Fiscales', 'F3[5100] / 20')"_s);
        TMariaDBConnexion dossier;
        dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
        // The demo's February payslips get their day costs and the article 37 part of their days.
        const auto lignes = [&](int Rubrique, const QString &Colonnes, const QString &Valeurs,
                                const QString &Condition) {
            dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, %2) SELECT b.BUL_ID, %1, %3 FROM "
                             "BULLETIN b WHERE b.BUL_DATE_DEB LIKE '202402%' AND %4"_s.arg(Rubrique)
                                 .arg(Colonnes, Valeurs, Condition));
        };
        lignes(9008, u"LB_R_MT_10"_s, u"ROUND((1800 + 150 * MOD(b.CTT_ID, 7)) / 21.67, 4)"_s, u"1 = 1"_s);
        lignes(9007, u"LB_R_MT_10"_s, u"75.5 + MOD(b.CTT_ID, 3)"_s, u"1 = 1"_s);
        lignes(9006, u"LB_R_MT_10"_s, u"70.25"_s, u"MOD(b.CTT_ID, 2) = 0"_s);
        lignes(9979, u"LB_R_MT_1, LB_R_MT_2, LB_R_MT_3"_s, u"1.5, 0.75, MOD(b.CTT_ID, 2)"_s, u"1 = 1"_s);

        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E4', 'Atelier')"_s);
        Etab4 = dossier.DernierIdInsere();
        // Each contract: its employee, its February payslip and its lines (rubrique, amounts 1, 2, 3, 10);
        // in the small establishment unless another is named.
        const auto contrat = [&](const QString &Matricule, const QList<QList<double>> &Lignes,
                                 qint64 Etab = 0) {
            dossier.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                             "('%1', 'NOM%1', 'Prenom%1')"_s.arg(Matricule));
            const qint64 sal = dossier.DernierIdInsere();
            dossier.Executer(u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (%1, %2, "
                             "'20230101')"_s.arg(sal)
                                 .arg(Etab != 0 ? Etab : Etab4));
            const qint64 ctt = dossier.DernierIdInsere();
            dossier.Executer(
                u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES "
                "(%1, '20240201', '20240229', '20240229')"_s.arg(ctt));
            const qint64 bul = dossier.DernierIdInsere();
            for (const QList<double> &l : Lignes)
                dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, "
                                 "LB_R_MT_3, LB_R_MT_10) VALUES (%1, %2, %3, %4, %5, %6)"_s.arg(bul)
                                     .arg(int(l[0]))
                                     .arg(l[1])
                                     .arg(l[2])
                                     .arg(l[3])
                                     .arg(l[4]));
            return ctt;
        };
        // P1: products on a half ten-thousandth; N days 5 acquired, 5 taken; 22.5 % and 4 % of charges.
        P1 = contrat(u"P1"_s, {{9008, 0, 0, 0, 10.0001},
                               {9007, 0, 0, 0, 10.0001},
                               {9953, 5, 5, 0, 0},
                               {9973, 2.5, 0.5, 0, 0},
                               {100, 0, 0, 2000, 0},
                               {5000, 0, 0, 450, 0},
                               {5100, 0, 0, 1600, 0}});
        // P2: days without any cost line, more taken than acquired, the article 37 part; no gross base.
        P2 = contrat(u"P2"_s, {{9953, 0, 3, 0, 0}, {9979, 1, 2, 3, 0}});
        // P3: a cost line alone besides its pay: no leave counter.
        P3 =
            contrat(u"P3"_s,
                    {{9006, 0, 0, 0, 50}, {100, 0, 0, 1000, 0}, {5000, 0, 0, 200, 0}, {5100, 0, 0, 1000, 0}});
        // P4: N-1 days in the red at 100 a day; 25 % of social charges.
        P4 = contrat(u"P4"_s,
                     {{9006, 0, 0, 0, 100}, {9963, 1, 4, 0, 0}, {100, 0, 0, 1000, 0}, {5000, 0, 0, 250, 0}});

        // An establishment whose first contract's reductions exceed its employer's contributions (social
        // charges of -112.72 on a gross of 1800: -6.2622 %), the second's not; 4 N days each.
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E6', 'Boutique')"_s);
        Etab6 = dossier.DernierIdInsere();
        for (const auto &[matricule, charges] : {std::pair{u"N1"_s, -112.72}, std::pair{u"N2"_s, 380.5}})
            contrat(matricule,
                    {{9007, 0, 0, 0, 80},
                     {9953, 10, 6, 0, 0},
                     {100, 0, 0, 1800, 0},
                     {5000, 0, 0, charges, 0},
                     {5100, 0, 0, 1500, 0}},
                    Etab6);

        // An establishment whose ids interleave: employee X (9001) holds contract 9102 and Y (9002)
        // contract 9101, the same sum 18103 on neighbouring rows; Z (9003) has two contracts. Each
        // contract has days in progress at 10.5 a day: 2, 3, 4 and 5 days.
        dossier.Executer(
            u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E5', 'Croisés')"_s);
        Etab5 = dossier.DernierIdInsere();
        dossier.Executer(u"INSERT INTO SALARIE (SAL_ID, SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES "
                         "(9001, 'X1', 'NOMX', 'Xavier'), (9002, 'X2', 'NOMY', 'Yves'), (9003, 'X3', 'NOMZ', "
                         "'Zoé')"_s);
        const QList<QList<int>> croises = {
            {9101, 9002, 3}, {9102, 9001, 2}, {9103, 9003, 4}, {9104, 9003, 5}};
        for (const QList<int> &c : croises) {
            dossier.Executer(
                u"INSERT INTO CONTRAT (CTT_ID, SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (%1, %2, "
                "%3, '20230101')"_s.arg(c[0])
                    .arg(c[1])
                    .arg(Etab5));
            dossier.Executer(
                u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES "
                "(%1, '20240201', '20240229', '20240229')"_s.arg(c[0]));
            const qint64 bul = dossier.DernierIdInsere();
            dossier.Executer(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_1, LB_R_MT_2, LB_R_MT_10) "
                             "VALUES (%1, 9008, 0, 0, 10.5), (%1, 9973, %2, 0, 0)"_s.arg(bul)
                                 .arg(c[2]));
        }
    }

    void TearDown() override { ListeIntegrationQR::Vider(); }

    std::unique_ptr<TParamsEditionCp> ParamsCp(qint64 IdEtab, TPeriodeCp Mode = teCmSolde)
    {
        auto p = std::make_unique<TParamsEditionCp>(
            D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
            FDossier.path(), FDossier.path(), u"CAB"_s, u"Cabinet Durand"_s, u"D01"_s,
            u"Boulangerie Martin"_s, TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)), int(IdEtab));
        p->SetPeriodeCp(Mode);
        return p;
    }

    template<class TForm>
    std::unique_ptr<TForm> Charger(TParamsEditionCp &P)
    {
        auto f = std::make_unique<TForm>();
        f->Initialiser(&P, {}, nullptr);
        f->Charger();
        return f;
    }

    // A value of the contract's February payslip lines as the base holds it (the first when several
    // payslips repeat it); NAN without such a line.
    double ValeurSQL(qint64 Ctt, int Rubrique, const QString &Colonne)
    {
        auto q =
            RequeteDocuments::Ouvrir(D().Dossier->Base(),
                                     u"SELECT l.%1 FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID = "
                                     "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB LIKE '202402%' AND "
                                     "l.RUB_ID = :RUB ORDER BY l.LB_ID"_s.arg(Colonne),
                                     {{u"CTT"_s, Ctt}, {u"RUB"_s, Rubrique}});
        return q->Eof() ? NAN : q->Fields(0)->AsFloat();
    }

    // The sum of the third amount of a rubrique over the contract's February payslips, identical lines
    // of the month counted once.
    double SommeSQL(qint64 Ctt, int Rubrique)
    {
        auto q = RequeteDocuments::Ouvrir(
            D().Dossier->Base(),
            u"SELECT COALESCE(SUM(x.LB_R_MT_3), 0) FROM (SELECT DISTINCT b.BUL_DATE_DEB, b.BUL_DATE_FIN, "
            "l.LB_R_MT_1, l.LB_R_MT_2, l.LB_R_MT_3, l.LB_R_MT_4, l.LB_R_MT_5, l.LB_R_MT_6, l.LB_R_MT_7, "
            "l.LB_R_MT_8, l.LB_R_MT_9, l.LB_R_MT_10 FROM LIGNE_BULLETIN l INNER JOIN BULLETIN b ON b.BUL_ID "
            "= "
            "l.BUL_ID WHERE b.CTT_ID = :CTT AND b.BUL_DATE_DEB LIKE '202402%' AND l.RUB_ID = :RUB) x"_s,
            {{u"CTT"_s, Ctt}, {u"RUB"_s, Rubrique}});
        return q->Fields(0)->AsFloat();
    }

    static inline qint64 Etab4 = 0, Etab5 = 0, Etab6 = 0, P1 = 0, P2 = 0, P3 = 0, P4 = 0;
};

// The field's amount, NAN when empty.
double Valeur(TDataSet &T, const QString &Champ)
{
    TField *f = T.FieldByName(Champ);
    return f->IsNull() ? NAN : f->AsCurrency().ToDouble();
}

// What the small establishment's reports say of P2, whose N days have no day cost.
const QStringList JoursSansCout{
    u"1 contrat(s) sans coût journalier de congés (rubriques 9006 à 9008) sur les "
    "bulletins de février 2024 : leurs jours sont valorisés à 0,00."_s};

QString Monnaie(double V)
{
    return QELFormater::Nombre(V, atcMonnetaire);
}

// Compares with what the Part computes; NAN on both sides is an empty cell.
#define EXPECT_MONTANT(Obtenu, Attendu, Message)                                                             \
    do {                                                                                                     \
        const double o_ = (Obtenu), a_ = (Attendu);                                                          \
        if (std::isnan(a_))                                                                                  \
            EXPECT_TRUE(std::isnan(o_)) << Message << " = " << o_;                                           \
        else                                                                                                 \
            EXPECT_NEAR(o_, a_, 1e-9) << Message;                                                            \
    } while (false)

} // namespace

// The valued days of the small establishment, field by field, as the cases give them.
TEST_F(CpValorisesProvisions, ValorisationCasTypes)
{
    auto p = ParamsCp(Etab4);
    auto f = Charger<TFormEditionCPValorises>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    ASSERT_EQ(t.RecordCount(), 4);
    const double vide = NAN;
    const struct
    {
        qint64 Ctt;
        const char16_t *Champ;
        double Attendu;
    } cas[] = {
        // 2.5 x 10.0001 = 25.00025 and 0.5 x 10.0001 = 5.000050: halves to even.
        {P1, u"CpEnCoursAcquis", 2.5},
        {P1, u"CpEnCoursProvAcquis", 25.0002},
        {P1, u"CpEnCoursProvPris", 5.0000},
        {P1, u"CpEnCoursProvSolde", 20.0002},
        {P1, u"CpNProvAcquis", 50.0005},
        {P1, u"CpNProvSolde", 0},
        {P1, u"CpNM1Acquis", vide},
        {P1, u"CpEnCoursProrataAcquis", vide},
        // No cost line: the days as they are, every value zero.
        {P2, u"CpNAcquis", 0},
        {P2, u"CpNPris", 3},
        {P2, u"CpNSolde", -3},
        {P2, u"CpNProvAcquis", 0},
        {P2, u"CpNProvPris", 0},
        {P2, u"CpNProvSolde", 0},
        // The article 37 part comes from its own rubrique.
        {P2, u"CpEnCoursProrataAcquis", 1},
        {P2, u"CpNProrataAcquis", 2},
        {P2, u"CpNM1ProrataAcquis", 3},
        // A cost line alone makes a row without days.
        {P3, u"CpNM1Acquis", vide},
        {P3, u"CpNM1ProvAcquis", vide},
        {P3, u"CpEnCoursSolde", vide},
        {P4, u"CpNM1Solde", -3},
        {P4, u"CpNM1ProvAcquis", 100},
        {P4, u"CpNM1ProvPris", 400},
        {P4, u"CpNM1ProvSolde", -300},
    };
    for (const auto &c : cas) {
        ASSERT_TRUE(t.Locate(u"CttId"_s, c.Ctt));
        EXPECT_MONTANT(Valeur(t, QString::fromUtf16(c.Champ)), c.Attendu,
                       c.Ctt << " " << QString::fromUtf16(c.Champ).toStdString());
    }
    EXPECT_EQ(t.FieldByName(u"SalMatricule"_s)->AsString(), u"P4"_s);
    EXPECT_EQ(t.FieldByName(u"EtabMatricule"_s)->AsString(), u"E4"_s);
    // Days valued at zero for want of their day cost are not left unsaid; with every cost there,
    // nothing is said.
    EXPECT_EQ(f->Manques(), JoursSansCout);
    auto p5 = ParamsCp(Etab5);
    EXPECT_TRUE(Charger<TFormEditionCPValorises>(*p5)->Manques().isEmpty());
}

// Every row of the demo's first establishment against the payslip lines read directly.
TEST_F(CpValorisesProvisions, ValorisationCommeLeSQL)
{
    auto p = ParamsCp(D().Etab);
    auto f = Charger<TFormEditionCPValorises>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    ASSERT_GT(t.RecordCount(), 0);
    const struct
    {
        int Rubrique, RubriqueCout;
        const char16_t *Prefixe;
    } periodes[] = {{9973, 9008, u"CpEnCours"}, {9953, 9007, u"CpN"}, {9963, 9006, u"CpNM1"}};
    int lignes = 0;
    for (t.First(); !t.Eof(); t.Next(), ++lignes) {
        const qint64 ctt = t.FieldByName(u"CttId"_s)->AsLargeInt();
        for (const auto &per : periodes) {
            const QString prefixe = QString::fromUtf16(per.Prefixe);
            const double acquis = ValeurSQL(ctt, per.Rubrique, u"LB_R_MT_1"_s);
            const double pris = ValeurSQL(ctt, per.Rubrique, u"LB_R_MT_2"_s);
            const double cout = ValeurSQL(ctt, per.RubriqueCout, u"LB_R_MT_10"_s);
            const double c = std::isnan(cout) ? 0 : cout;
            EXPECT_MONTANT(Valeur(t, prefixe + u"Acquis"_s), acquis, ctt);
            if (std::isnan(acquis))
                continue;
            // The product to the ten-thousandth.
            EXPECT_NEAR(Valeur(t, prefixe + u"ProvAcquis"_s), acquis * c, 0.00005) << ctt;
            EXPECT_NEAR(Valeur(t, prefixe + u"ProvSolde"_s), acquis * c - pris * c, 0.0001) << ctt;
        }
        EXPECT_MONTANT(Valeur(t, u"CpNM1ProrataAcquis"_s), ValeurSQL(ctt, 9979, u"LB_R_MT_3"_s), ctt);
    }
    EXPECT_EQ(lignes, t.RecordCount());
}

// The provisions of the small establishment: days left, amounts at the cent, the percentages of the
// groupings, empty without a gross base.
TEST_F(CpValorisesProvisions, ProvisionsCasTypes)
{
    auto p = ParamsCp(Etab4);
    auto f = Charger<TFormEditionProvisionCP>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    ASSERT_EQ(t.RecordCount(), 4);
    const double vide = NAN;
    const struct
    {
        qint64 Ctt;
        const char16_t *Champ;
        double Attendu;
    } cas[] = {
        {P1, u"CpEnCoursSolde", 2},       {P1, u"CoutJoursEncours", 10.0001},
        {P1, u"MontantJoursEnCours", 20}, {P1, u"CpNSolde", 0},
        {P1, u"MontantJoursN", 0},        {P1, u"PourcentCotisSoc", 22.5},
        {P1, u"PourcentCotisFisc", 4},    {P2, u"CpNSolde", -3},
        {P2, u"MontantJoursN", 0},        {P2, u"PourcentCotisSoc", vide},
        {P2, u"PourcentCotisFisc", vide}, {P3, u"CpNM1Solde", vide},
        {P3, u"MontantJoursNM1", vide},   {P3, u"CoutJoursNM1", 50},
        {P3, u"PourcentCotisSoc", 20},    {P3, u"PourcentCotisFisc", 5},
        {P4, u"CpNM1Acquis", 1},          {P4, u"CpNM1Pris", 4},
        {P4, u"CpNM1Solde", -3},          {P4, u"MontantJoursNM1", -300},
        {P4, u"PourcentCotisSoc", 25},    {P4, u"PourcentCotisFisc", 0},
    };
    for (const auto &c : cas) {
        ASSERT_TRUE(t.Locate(u"CttId"_s, c.Ctt));
        EXPECT_MONTANT(Valeur(t, QString::fromUtf16(c.Champ)), c.Attendu,
                       c.Ctt << " " << QString::fromUtf16(c.Champ).toStdString());
    }
    EXPECT_EQ(f->Manques(), JoursSansCout);
    auto p5 = ParamsCp(Etab5);
    EXPECT_TRUE(Charger<TFormEditionProvisionCP>(*p5)->Manques().isEmpty());
}

// The demo's contracts: amounts and percentages against the lines and the groupings' rubriques read
// directly.
TEST_F(CpValorisesProvisions, ProvisionsCommeLeSQL)
{
    auto p = ParamsCp(D().Etab);
    auto f = Charger<TFormEditionProvisionCP>(*p);
    TDataSet &t = *f->GetKbmMemTable();
    ASSERT_GT(t.RecordCount(), 0);
    for (t.First(); !t.Eof(); t.Next()) {
        const qint64 ctt = t.FieldByName(u"CttId"_s)->AsLargeInt();
        const double acquis = ValeurSQL(ctt, 9953, u"LB_R_MT_1"_s);
        const double pris = ValeurSQL(ctt, 9953, u"LB_R_MT_2"_s);
        const double cout = ValeurSQL(ctt, 9007, u"LB_R_MT_10"_s);
        EXPECT_NEAR(Valeur(t, u"MontantJoursN"_s), (acquis - pris) * cout, 0.005) << ctt;
        EXPECT_DOUBLE_EQ(Valeur(t, u"MontantJoursN"_s) * 100, std::round(Valeur(t, u"MontantJoursN"_s) * 100))
            << ctt;
        const double brut = SommeSQL(ctt, 100);
        EXPECT_NEAR(Valeur(t, u"PourcentCotisSoc"_s), SommeSQL(ctt, 5000) / brut * 100, 0.00005) << ctt;
        EXPECT_NEAR(Valeur(t, u"PourcentCotisFisc"_s), SommeSQL(ctt, 5100) / 20 / brut * 100, 0.00005) << ctt;
    }
}

// The charges of a period and the employee's totals: every product once to the ten-thousandth,
// halves to even; negative balances give negative charges.
TEST(ProvisionsCp, ChargesEtTotaux)
{
    using T = TFormEditionProvisionCP;
    const auto c = [](double V) { return Currency::FromDouble(V); };
    const struct
    {
        double Montant, PctSoc, PctFisc, Soc, Fisc;
    } cas[] = {
        {20, 22.5, 4, 4.5, 0.8},
        // 123.45 x 22.5 % = 27.77625 and 123.45 x 0.0001 % = 0.00012345.
        {123.45, 22.5, 0.0001, 27.7762, 0.0001},
        // 0.01 x 0.0015 % = 0.00000015 rounds to 0; 1.5 x 0.01 % = 0.00015 rounds to even 0.0002.
        {0.01, 0.0015, 0, 0, 0},
        {1.5, 0.01, 0, 0.0002, 0},
        {-300, 25, 0, -75, 0},
        {0, 22.5, 4, 0, 0},
    };
    for (const auto &k : cas) {
        T::TPeriodeProv p;
        p.Montant = c(k.Montant);
        T::CalculerCharges(p, c(k.PctSoc), c(k.PctFisc));
        EXPECT_EQ(p.PctSoc, c(k.Soc)) << k.Montant;
        EXPECT_EQ(p.PctFisc, c(k.Fisc)) << k.Montant;
        EXPECT_EQ(p.ProvCharge, c(k.Soc + k.Fisc)) << k.Montant;
        EXPECT_EQ(p.TotProv, c(k.Montant + k.Soc + k.Fisc)) << k.Montant;
    }
    T::TPeriodeProv periodes[3];
    periodes[0].Jours = c(2);
    periodes[0].Montant = c(20);
    periodes[2].Jours = c(-3);
    periodes[2].Montant = c(-300);
    const T::TTotaux tot = T::CalculerTotaux(periodes, c(25), c(4));
    EXPECT_EQ(tot.Jours, c(-1));
    EXPECT_EQ(tot.Montant, c(-280));
    EXPECT_EQ(tot.PctSoc, c(-70));
    EXPECT_EQ(tot.PctFisc, c(-11.2));
    EXPECT_EQ(tot.ProvCharge, c(-81.2));
    EXPECT_EQ(tot.Prov, c(-361.2));
}

// Each mode's title and the lines it prints, for both reports.
TEST_F(CpValorisesProvisions, ImpressionParMode)
{
    const struct
    {
        bool Provisions;
        TPeriodeCp Mode;
        const char16_t *Titre;
        QStringList Presents;
        QStringList Absents;
    } cas[] = {
        {false,
         teCmSolde,
         u"Valorisation du solde des jours de congés payés",
         {u"NOMP1"_s, u"NOMP4"_s, u"Montant solde"_s},
         {u"Total"_s, u"NOMP2"_s}},
        // The N line of P1 (5 + 5 + 0) prints, the one of P2 (0 + 3 - 3) does not.
        {false,
         teCmDetail,
         u"Valorisation détaillée des jours de congés payés",
         {u"Total"_s, u"Période"_s, Monnaie(50.0005), Monnaie(25.0002)},
         {u"NOMP2"_s}},
        // N-1 alone: P4's N-1 balance is below zero, so no line; P1 has no N-1 days.
        {false,
         teCmNM1,
         u"Valorisation des jours de congés payés sur N-1",
         {u"Montant solde"_s},
         {u"NOMP4"_s, u"NOMP1"_s, Monnaie(-300)}},
        // P3 has no days: its employee prints no line.
        {true,
         teCmSolde,
         u"Edition du solde des provisions de congés payés",
         {u"NOMP1 PrenomP1"_s, Monnaie(22.5) + u" %"_s, u"Total établissement"_s, Monnaie(25.3)},
         {u"NOMP3"_s, u"Période"_s}},
        {true,
         teCmDetail,
         u"Edition détaillée des provisions de congés payés",
         {u"En cours"_s, u"Période"_s, Monnaie(4.5), Monnaie(0.8), Monnaie(5.3), Monnaie(-375)},
         {u"NOMP3"_s}},
        // N-1 alone: P4's totals are the establishment's.
        {true,
         teCmNM1,
         u"Edition des provisions de congés payés sur N-1",
         {u"NOMP4 PrenomP4"_s, Monnaie(-375), Monnaie(100)},
         {u"NOMP1"_s}},
    };
    for (const auto &c : cas) {
        auto p = ParamsCp(Etab4, c.Mode);
        std::unique_ptr<TFormQRBaseCP> f;
        if (c.Provisions)
            f = Charger<TFormEditionProvisionCP>(*p);
        else
            f = Charger<TFormEditionCPValorises>(*p);
        f->Imprimer();
        const QString texte = f->Rapport().Texte();
        EXPECT_EQ(f->Rapport().Titre(), QString::fromUtf16(c.Titre));
        EXPECT_EQ(f->Rapport().LargeurPapier(), 2970);
        EXPECT_FALSE(texte.contains(u"nan"_s, Qt::CaseInsensitive)) << c.Mode;
        for (const QString &s : c.Presents)
            EXPECT_TRUE(texte.contains(s)) << c.Provisions << c.Mode << " " << s.toStdString();
        for (const QString &s : c.Absents)
            EXPECT_FALSE(texte.contains(s)) << c.Provisions << c.Mode << " " << s.toStdString();
    }
}

// A social charges rate below nil (the payslip's reductions exceed the employer's contributions) gives
// negative provisions on charges: the rate is marked on its employee's line and the report's end names
// the contract with the rate and the month; a rate above nil is not marked.
TEST_F(CpValorisesProvisions, ANegativeSocialChargesRateIsFlagged)
{
    for (const TPeriodeCp mode : {teCmSolde, teCmDetail}) {
        auto p = ParamsCp(Etab6, mode);
        auto f = Charger<TFormEditionProvisionCP>(*p);
        const QString negatif = Monnaie(-6.2622);
        EXPECT_EQ(
            f->AVerifier(),
            QStringList{u"N1 NOMN1 PrenomN1 : taux de charges sociales de %1 % sur le bulletin de février "
                        "2024, les réductions dépassant les cotisations patronales ; ses provisions sur "
                        "charges sont négatives."_s.arg(negatif)})
            << mode;
        f->Imprimer();
        const QString texte = f->Rapport().Texte();
        EXPECT_TRUE(texte.contains(negatif + u" % (!)"_s)) << mode << texte.toStdString();
        EXPECT_TRUE(texte.contains(Monnaie(21.1389) + u" %"_s)) << mode;
        EXPECT_EQ(texte.count(u"(!)"_s), 1) << mode;
        EXPECT_TRUE(texte.contains(u"Points à vérifier :"_s)) << mode;
        EXPECT_TRUE(texte.contains(u"N1 NOMN1 PrenomN1 : taux de charges sociales"_s)) << mode;
        EXPECT_FALSE(texte.contains(u"N2 NOMN2 PrenomN2 : taux"_s)) << mode;
    }
    // The small establishment's rates are all above nil: nothing to check.
    auto p4 = ParamsCp(Etab4);
    auto f4 = Charger<TFormEditionProvisionCP>(*p4);
    EXPECT_TRUE(f4->AVerifier().isEmpty());
    f4->Imprimer();
    EXPECT_FALSE(f4->Rapport().Texte().contains(u"Points à vérifier"_s));
}

// Each contract is its own employee group in the three paid-leave reports, even where the sums of
// the employee's and the contract's ids of neighbouring rows are equal: every employee prints, and the
// provisions of the establishment add every contract (21 + 31.5 + 42 + 52.5).
TEST_F(CpValorisesProvisions, ChaqueContratEstUnGroupeMemeQuandLesSommesDIdsSontEgales)
{
    for (int rapport = 0; rapport < 3; ++rapport) {
        auto p = ParamsCp(Etab5);
        std::unique_ptr<TFormQRBaseCP> f;
        if (rapport == 0)
            f = Charger<TFormEditionCP>(*p);
        else if (rapport == 1)
            f = Charger<TFormEditionCPValorises>(*p);
        else
            f = Charger<TFormEditionProvisionCP>(*p);
        ASSERT_EQ(f->GetKbmMemTable()->RecordCount(), 4) << rapport;
        f->Imprimer();
        const QString texte = f->Rapport().Texte();
        // X's and Y's rows are neighbours (sorted on the matricule); Z prints once per contract.
        const qsizetype x = texte.count(u"NOMX"_s);
        EXPECT_GE(x, 1) << rapport << "\n" << texte.toStdString();
        EXPECT_EQ(texte.count(u"NOMY"_s), x) << rapport << "\n" << texte.toStdString();
        EXPECT_EQ(texte.count(u"NOMZ"_s), 2 * x) << rapport;
        if (rapport == 2) {
            for (double montant : {21.0, 31.5, 42.0, 52.5})
                EXPECT_TRUE(texte.contains(Monnaie(montant))) << montant;
            EXPECT_TRUE(texte.contains(u"Total établissement"_s));
            EXPECT_TRUE(texte.contains(Monnaie(147))) << texte.toStdString();
        }
    }
}

// The engine runs both kinds: previewed under the filing code, exported under the fields' labels.
TEST_F(CpValorisesProvisions, MoteurEtExportCSV)
{
    using namespace TMoteurEditions;
    QStringList titres;
    TitreDocument() = [](TParamsEditionGen &, const QString &Code, const QString &Nom) {
        return Code + u" "_s + Nom;
    };
    TPrevisualisationEditions::Afficheur() = [&](TPrevisualisationEditions &Prev,
                                                 const std::vector<std::shared_ptr<TRapport>> &) {
        titres << Prev.TitreEtat;
    };
    const struct
    {
        TEditionCp Edition;
        const char16_t *Nom;
        QString Entete;
    } cas[] = {
        {eCpValorises, u"Valorisation des jours de congés payés",
         u"Matricule étab.;Etablissement;Matricule;Nom;Prenom;Catégorie;Cp acquis en cours;Cp pris en cours;"
         "Solde cp en cours;Provision acquis cp en cours;Provision pris cp en cours;Provision solde cp en "
         "cours;"
         "Cp acquis N;Cp pris N;Solde cp N;Provision acquis cp N;Provision pris cp N;Provision solde cp N;"
         "Cp acquis N-1;Cp pris N-1;Solde cp N-1;Provision acquis cp NM1;Provision pris cp NM1;"
         "Provision solde cp NM1;Prorata acquis cp en cours;Prorata acquis cp N;Prorata acquis cp NM1;"
         "Periode en cours;Periode N;Periode N-1"_s},
        {eProvisionCp, u"Provisions de congés payés",
         u"Matricule étab.;Etablissement;Matricule;Nom;Prenom;Catégorie;Solde cp en cours;Solde cp N;"
         "Cp acquis N-1;Cp pris N-1;Solde cp N-1;Coût aux jours en cours;Coût aux jours N;Coût aux jours NM1;"
         "Montant des jours en cours;Montant des jours N;Montant des jours NM1;"
         "Pourcentage des cotisations sociales;Porcentage des cotisations fiscales;Periode en cours;Periode "
         "N;"
         "Periode N-1"_s},
    };
    for (const auto &c : cas) {
        const QString nom = QString::fromUtf16(c.Nom);
        auto p = ParamsCp(Etab4);
        GenererEditionsCp({c.Edition}, *p, {}, {}, nullptr);
        EXPECT_EQ(titres.value(titres.size() - 1), u"PECP "_s + nom);
        p->SetFormat(TParamsEditionGen::fExportCSV);
        p->SetCheminExport(FDossier.path());
        GenererEditionsCp({c.Edition}, *p, {}, {}, nullptr);
        QFile csv(FDossier.filePath(nom + u" (D01 02.2024).csv"_s));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << nom.toStdString();
        const QStringList lignes = TestSupport::TexteCsv(csv.readAll()).split(u"\r\n"_s, Qt::SkipEmptyParts);
        ASSERT_EQ(lignes.size(), 5) << nom.toStdString();
        EXPECT_EQ(lignes[0], c.Entete);
        EXPECT_FALSE(lignes.join(u'\n').contains(u"nan"_s, Qt::CaseInsensitive));
    }
}

// Every figure of the three paid-leave reports, as recorded: each row of the report's table at full
// precision (the base's own ids left out) and the printed pages, in each mode, over the whole demo
// dossier with its day costs and over the two small establishments. However the closing month's lines
// are grouped by contract, what prints must stay as recorded here.
TEST_F(CpValorisesProvisions, EveryFigureIsAsRecorded)
{
    const struct
    {
        const char *Nom;
        qint64 Etab;
        TDateTime Deb, Fin;
    } etabs[] = {
        {"demo february", 0, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
        {"demo quarter to march", 0, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 31)},
        {"small establishment", Etab4, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
        {"interleaved ids", Etab5, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
    };
    const std::pair<const char *, TPeriodeCp> modes[] = {
        {"balance", teCmSolde}, {"detail", teCmDetail}, {"N-1", teCmNM1}};
    QStringList toutes;
    for (const char *rapport : {"days", "valued", "provisions"}) {
        for (const auto &e : etabs) {
            for (const auto &[nomMode, mode] : modes) {
                toutes << u"# %1, %2, %3"_s.arg(QLatin1StringView(rapport), QLatin1StringView(e.Nom),
                                                QLatin1StringView(nomMode));
                TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(),
                                   FDossier.path(), FDossier.path(), FDossier.path(), u"CAB"_s,
                                   u"Cabinet Durand"_s, u"D01"_s, u"Boulangerie Martin"_s,
                                   TPeriode(e.Deb, e.Fin), int(e.Etab));
                p.SetPeriodeCp(mode);
                std::unique_ptr<TFormQRBaseCP> f;
                if (QLatin1StringView(rapport) == "days"_L1)
                    f = std::make_unique<TFormEditionCP>();
                else if (QLatin1StringView(rapport) == "valued"_L1)
                    f = std::make_unique<TFormEditionCPValorises>();
                else
                    f = std::make_unique<TFormEditionProvisionCP>();
                f->Initialiser(&p, {}, nullptr);
                try {
                    f->Charger();
                } catch (const ERienAImprimerException &) {
                    toutes << u"(rien)"_s;
                    continue;
                }
                DonneesEditions::AjouterLignesTable(*f->GetKbmMemTable(), toutes, [](TField *C, int) {
                    return !C->FieldName().endsWith(u"Id"_s);
                });
                f->Imprimer();
                DonneesEditions::AjouterTexteImprime(f->Rapport().Texte(), toutes);
            }
        }
    }
    DonneesEditions::ComparerAuFichier(toutes, u"conges_payes_cellules.txt"_s);
}

// The charge percentages from the rubrique sums are those the calculator gives over the lines: the
// same report table, field by field, with the tests' groupings (arithmetic over sums) and with the same
// groupings written so that only the lines can value them. An establishment adds the cases the sums
// must see as the lines do: a contract paid without any leave counter or day cost, identical lines of
// two payslips of the month, a payslip of the month ending after it.
TEST_F(CpValorisesProvisions, LesSommesDonnentLesPourcentagesDuCalculateur)
{
    TMariaDBConnexion dossier;
    dossier.Connecter(FDonnees->Bases.Dossier.Parametres());
    dossier.Executer(u"INSERT INTO ETABLISSEMENT (ETAB_MATRICULE, ETAB_LIBELLE) VALUES ('E7', 'Sommes')"_s);
    const qint64 etab = dossier.DernierIdInsere();
    struct TNettoyer
    {
        TMariaDBConnexion &Dossier;
        qint64 Etab;
        ~TNettoyer()
        {
            const QString contrats = u"SELECT CTT_ID FROM CONTRAT WHERE ETAB_ID = %1"_s.arg(Etab);
            Dossier.Executer(u"DELETE FROM LIGNE_BULLETIN WHERE BUL_ID IN (SELECT BUL_ID FROM BULLETIN WHERE "
                             "CTT_ID IN (%1))"_s.arg(contrats));
            Dossier.Executer(u"DELETE FROM BULLETIN WHERE CTT_ID IN (%1)"_s.arg(contrats));
            Dossier.Executer(u"DELETE FROM SALARIE WHERE SAL_ID IN (SELECT SAL_ID FROM CONTRAT WHERE ETAB_ID "
                             "= %1)"_s.arg(Etab));
            Dossier.Executer(u"DELETE FROM CONTRAT WHERE ETAB_ID = %1"_s.arg(Etab));
            Dossier.Executer(u"DELETE FROM ETABLISSEMENT WHERE ETAB_ID = %1"_s.arg(Etab));
        }
    } nettoyer{dossier, etab};
    // Each contract: its payslips (end date) and their lines (rubrique, third amount, first, second,
    // tenth).
    const auto contrat = [&](const QString &Matricule,
                             const QList<QPair<QString, QList<QList<double>>>> &Bulletins) {
        dossier.Executer(u"INSERT INTO SALARIE (SAL_MATRICULE, SAL_NOM_NAISSANCE, SAL_PRENOM) VALUES ('%1', "
                         "'NOM%1', 'Prenom%1')"_s.arg(Matricule));
        const qint64 sal = dossier.DernierIdInsere();
        dossier.Executer(
            u"INSERT INTO CONTRAT (SAL_ID, ETAB_ID, CTT_DATE_ENTREE) VALUES (%1, %2, '20230101')"_s.arg(sal)
                .arg(etab));
        const qint64 ctt = dossier.DernierIdInsere();
        for (const auto &[fin, lignes] : Bulletins) {
            dossier.Executer(
                u"INSERT INTO BULLETIN (CTT_ID, BUL_DATE_DEB, BUL_DATE_FIN, BUL_DATE_REGL) VALUES "
                "(%1, '20240201', '%2', '%2')"_s.arg(ctt)
                    .arg(fin));
            const qint64 bul = dossier.DernierIdInsere();
            for (const QList<double> &l : lignes)
                dossier.Executer(
                    u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_R_MT_3, LB_R_MT_1, LB_R_MT_2, "
                    "LB_R_MT_10) VALUES (%1, %2, %3, %4, %5, %6)"_s.arg(bul)
                        .arg(int(l[0]))
                        .arg(l[1])
                        .arg(l.value(2))
                        .arg(l.value(3))
                        .arg(l.value(4)));
        }
    };
    contrat(u"S1"_s, {{u"20240229"_s, {{100, 3000}, {5000, 600}, {5100, 400}}}});
    contrat(u"S2"_s, {{u"20240229"_s, {{100, 1000}, {5000, 333.33}, {9007, 0, 0, 0, 80}, {9953, 0, 5, 1}}},
                      {u"20240229"_s, {{100, 1000}, {5100, 10}}}});
    contrat(u"S3"_s, {{u"20240315"_s, {{100, 2000}, {5000, 500}}},
                      {u"20240229"_s, {{100, 1000}, {5000, 150}, {9973, 0, 3, 0}}}});

    const auto tables = [&] {
        QStringList lignes;
        for (qint64 e : {qint64(0), Etab4, etab}) {
            auto p = ParamsCp(e, teCmDetail);
            auto f = Charger<TFormEditionProvisionCP>(*p);
            TDataSet &t = *f->GetKbmMemTable();
            for (t.First(); !t.Eof(); t.Next()) {
                QStringList cellules;
                for (int i = 0; i < t.FieldCount(); ++i)
                    cellules << (t.Fields(i)->IsNull() ? u"(vide)"_s : t.Fields(i)->AsString());
                lignes << cellules.join(u"|"_s);
            }
        }
        return lignes;
    };
    TMariaDBConnexion commune;
    commune.Connecter(FDonnees->Bases.Commun.Parametres());
    const auto formules = [&](const QString &Brut, const QString &Sociales, const QString &Fiscales) {
        commune.Executer(u"UPDATE REGROUPEMENT SET REG_MEMO_FORMULE = '%1' WHERE REG_CODE = "
                         "'BASE_BRUTE_SS_PERIODE'"_s.arg(Brut));
        commune.Executer(
            u"UPDATE REGROUPEMENT SET REG_MEMO_FORMULE = '%1' WHERE REG_CODE = 'CHARGES_SOCIALES'"_s.arg(
                Sociales));
        commune.Executer(
            u"UPDATE REGROUPEMENT SET REG_MEMO_FORMULE = '%1' WHERE REG_CODE = 'CHARGES_FISCALES'"_s.arg(
                Fiscales));
        TQelCalculRegroupementPaie calcul(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          D().Commune->Base());
        return calcul
            .TermesSommes({u"\r\nR[BASE_BRUTE_SS_PERIODE]"_s, u"\r\nR[CHARGES_SOCIALES]"_s,
                           u"\r\nR[CHARGES_FISCALES]"_s})
            .has_value();
    };
    ASSERT_TRUE(formules(u"F3[100]"_s, u"F3[5000]"_s, u"F3[5100] / 20"_s));
    const QStringList parSommes = tables();
    // A month suffix: only the lines value them.
    const bool parSommesAussi = formules(u"F3[100] + 0 * F3[100,02]"_s, u"F3[5000] + 0 * F3[100,02]"_s,
                                         u"(F3[5100] + 0 * F3[100,02]) / 20"_s);
    const QStringList parLignes = tables();
    ASSERT_TRUE(formules(u"F3[100]"_s, u"F3[5000]"_s, u"F3[5100] / 20"_s));
    EXPECT_FALSE(parSommesAussi);
    EXPECT_EQ(parSommes, parLignes);
    // The contract paid without a counter has its row and its percentages: 600 and 400 / 20 over 3000.
    // The identical pay lines of S2's two payslips count once: a gross base of 1,000.
    EXPECT_TRUE(parSommes.filter(u"|S2|"_s).value(0).contains(u"|33,333|0,05|"_s))
        << parSommes.filter(u"|S2|"_s).value(0).toStdString();
    EXPECT_TRUE(parSommes.filter(u"|S1|"_s).value(0).contains(u"|20|0,6667|"_s))
        << parSommes.filter(u"|S1|"_s).value(0).toStdString();
}
