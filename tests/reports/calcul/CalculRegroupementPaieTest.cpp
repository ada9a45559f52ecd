/*
 * Runs payroll formulas over small in-memory payslip tables and compares the amounts with values
 * worked out by hand. The static CalculExpression takes single terms; Calculer, on an instance,
 * also branches, goes month by month, reads contract fields and calls stored groupings. The
 * RegroupementsBase tests need the groupings that their suite set-up writes to the common
 * database. The last test holds a second path, TermesSommes then CalculerParSommes, to the results
 * of Calculer.
 */
#include "reports/calcul/CalculRegroupementPaie.h"

#include "base/Exception.h"
#include "dal/engines/MariaDBConnexion.h"
#include "documents/InfosVariable.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/reports/calcul/LignesBulletinEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace LignesBulletin;

namespace {

double Valeur(Currency C)
{
    return C.ToDouble();
}

// Contract 1 has lines in January to April 2024, contract 2 one line in February.
std::unique_ptr<TDataSet> LignesEssai()
{
    // Column 5 adds up to 10 + 20 + 40 = 70 for contract 1, and column 1 of rubrique 2100 to 107
    // for contract 1 and 1000 for contract 2, so a total tells which rows were taken.
    return Lignes({
        {1, u"202401"_s, 1000, {{5, 10}}},
        {1, u"202402"_s, 1500, {{5, 20}}},
        {1, u"202404"_s, 1999, {{5, 40}}},
        {1, u"202402"_s, 2100, {{1, 100}, {3, 1.5}}},
        {1, u"202403"_s, 2100, {{1, 7}}},
        {2, u"202402"_s, 2100, {{1, 1000}}},
    });
}

} // namespace

TEST(CalculExpression, SommeLesColonnesDesRubriquesEtDesMois)
{
    auto lignes = LignesEssai();
    struct Cas
    {
        QString Expression;
        int Contrat;
        TPeriode Periode;
        double Attendu;
    };
    const TPeriode an2024 = Mois(2024, 1, 12);
    // Contract -1 means no contract filter: F1[2100,202402] gives 100 + 1000 = 1100 with it. 01@03
    // keeps January to March, 10 + 20 = 30, without April's 40. Range bounds are inclusive, and a
    // bound without a year, as in 02@202403, still finds February and March: 100 + 7 = 107. Where
    // no line matches, the sum is 0.
    const Cas cas[] = {
        {u"F5[1000:1999,01@03]"_s, -1, an2024, 30},
        {u"F5[1000:1999]"_s, -1, an2024, 70},
        {u"F5[1000:1999,04]"_s, 1, an2024, 40},
        // A month suffix with its year ignores the period.
        {u"F1[2100,202402]"_s, 1, Mois(2023, 1, 12), 100},
        {u"F1[2100,202402]"_s, -1, an2024, 1100},
        {u"F1[2100,02@202403]"_s, 1, an2024, 107},
        {u"F1[2100,202401@03]"_s, 1, an2024, 107},
        {u"F1[2100]"_s, 1, an2024, 107},
        {u"F3[2100]"_s, 1, an2024, 1.5},
        // Either case of the letter, as the pattern of single terms accepts both.
        {u"f1[2100]"_s, 1, an2024, 107},
        {u"F1[2100]"_s, 3, an2024, 0},
        {u"F1[2101:2999]"_s, -1, an2024, 0},
    };
    for (const Cas &c : cas)
        EXPECT_DOUBLE_EQ(Valeur(TQelCalculRegroupementPaie::CalculExpression(lignes.get(), c.Expression,
                                                                             c.Contrat, c.Periode, nullptr)),
                         c.Attendu)
            << c.Expression.toStdString() << " contract " << c.Contrat;
}

TEST(CalculExpression, SansLignesDansLOrdreDesRubriquesLaSommeResteComplete)
{
    // Lines of a higher rubrique stand before the first line of the range's first rubrique.
    auto lignes = Lignes({{1, u"202401"_s, 2200, {{1, 5}}}, {1, u"202402"_s, 2100, {{1, 7}}}});
    // Stopping the walk at the first row, whose rubrique 2200 already ends the range, would lose
    // the 7 that follows: 5 + 7 = 12.
    EXPECT_DOUBLE_EQ(Valeur(TQelCalculRegroupementPaie::CalculExpression(lignes.get(), u"F1[2100:2200]"_s, 1,
                                                                         Mois(2024, 1, 2), nullptr)),
                     12);
}

TEST(CalculExpression, LesTermesIllisiblesSontRefuses)
{
    auto lignes = LignesEssai();
    // A letter in the rubrique, a column that is no number, a letter in the month, and month 13:
    // each must raise an error, since a silent 0 would pass for a real amount.
    for (const QString &e : {u"F1[21A0]"_s, u"FX[2100]"_s, u"F1[2100,1A]"_s, u"F1[2100,13]"_s})
        EXPECT_THROW(
            TQelCalculRegroupementPaie::CalculExpression(lignes.get(), e, -1, Mois(2024, 1), nullptr),
            EConvertError)
            << e.toStdString();
    // A column that the table does not have.
    EXPECT_THROW(TQelCalculRegroupementPaie::CalculExpression(lignes.get(), u"F11[2100]"_s, -1, Mois(2024, 1),
                                                              nullptr),
                 Exception);
    // A family function needs the variables module as soon as a line is walked.
    try {
        TQelCalculRegroupementPaie::CalculExpression(lignes.get(), u"@SOMME[3][REMUNERATION]"_s, -1,
                                                     Mois(2024, 1), nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Le module de variables n'est pas initialisé"_s);
    }
    // With no line to walk, the same expression does not need the module, so the null pointer is
    // accepted and the sum is zero.
    auto vide = Lignes({});
    EXPECT_EQ(TQelCalculRegroupementPaie::CalculExpression(vide.get(), u"@SOMME[3][REMUNERATION]"_s, -1,
                                                           Mois(2024, 1), nullptr),
              Currency());
}

TEST(CalculExpression, LeMotifDesTermesSimples)
{
    // The pattern judges the shape alone: f12 passes although the amount columns stop at 10, while
    // an operator, a rubrique range or a third digit does not.
    EXPECT_TRUE(TQelCalculRegroupementPaie::EstTermeSimple(u"F1[2100]"_s));
    EXPECT_TRUE(TQelCalculRegroupementPaie::EstTermeSimple(u"f12[2100]"_s));
    EXPECT_FALSE(TQelCalculRegroupementPaie::EstTermeSimple(u"F1[2100] - F1[4995]"_s));
    EXPECT_FALSE(TQelCalculRegroupementPaie::EstTermeSimple(u"F1[2100:2200]"_s));
    EXPECT_FALSE(TQelCalculRegroupementPaie::EstTermeSimple(u"F123[2100]"_s));
}

TEST(CalculRegroupement, FormulesLibresEtModesParMois)
{
    // Contract 5: 5 in January, 7 in February, nothing in March.
    auto lignes = Lignes({{5, u"202401"_s, 2100, {{1, 5}}}, {5, u"202402"_s, 2100, {{1, 7}}}});
    // The other sources can be null because the formulas below read no field of a contract,
    // employee or establishment and call no grouping.
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const TPeriode t1 = Mois(2024, 1, 3);
    struct Cas
    {
        QString Formule;
        double Attendu;
    };
    // The lines hold 5 + 7 = 12, so the condition gives 12 - 10 = 2. @PERIODE evaluates the
    // formula month by month and adds the results: 10 + 14 + 0 = 24. @DERNIEREPERIODE takes
    // February's 7, the latest month with lines, not the empty March. Date tokens become yyyymmdd
    // numbers, so their difference is 230 and not a number of days.
    const Cas cas[] = {
        // No prefix and no token: the lines as they stand, whatever the contract.
        {u"F1[2100] * 2 + 1"_s, 25},
        {u"@SI (F1[2100] > 10) @ALORS F1[2100] - 10 @SINON F1[2100] @FSI"_s, 2},
        {u"@PERIODE\r\nF1[2100]"_s, 12},
        {u"@PERIODE F1[2100] * 2"_s, 24},
        {u"@DERNIEREPERIODE F1[2100]"_s, 7},
        {u"@DATE_FIN_PERIODE_CALCUL - @DATE_DEBUT_PERIODE_CALCUL"_s, 20240331 - 20240101},
        {u""_s, 0},
    };
    for (const Cas &c : cas)
        EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(c.Formule, t1, 5)), c.Attendu) << c.Formule.toStdString();
    // A contract without lines in latest-month mode.
    EXPECT_EQ(calcul.Calculer(u"@DERNIEREPERIODE F1[2100]"_s, t1, 6), Currency());
    // The lines' filter is left as it was.
    EXPECT_FALSE(lignes->Filtered());
    EXPECT_EQ(lignes->RecordCount(), 2);
}

TEST(CalculRegroupement, ChampsDuContratDuSalarieEtDeLEtablissement)
{
    auto lignes = Lignes({{5, u"202401"_s, 2100, {{1, 5}}}});
    // Contract 5 stands second and leads to employee 50 and establishment 2, so taking the first
    // row would show. Contract 4 points to employee 40, who has no row in the employees' table,
    // for the last error case.
    auto contrats =
        Table({u"CTT_ID"_s, u"SAL_ID"_s, u"ETAB_ID"_s, u"PC_CODE"_s, u"CTT_NATURE_CONTRAT"_s, u"CTT_TAUX"_s},
              {{4, 40, 1, u""_s, u"cdd"_s, u"3"_s}, {5, 50, 2, u""_s, u"cdi"_s, u"12,5"_s}});
    auto salaries = Table({u"SAL_ID"_s, u"SAL_NOM"_s}, {{50, u"Dupont"_s}});
    auto etabs = Table({u"ETAB_ID"_s, u"ETAB_CODE_POSTAL"_s}, {{1, u"75001"_s}, {2, u"67000"_s}});
    TQelCalculRegroupementPaie calcul(lignes.get(), contrats.get(), etabs.get(), salaries.get(), nullptr,
                                      nullptr, nullptr);
    const TPeriode p = Mois(2024, 1);
    struct Cas
    {
        QString Formule;
        double Attendu;
    };
    // Text comparison ignores case and yields 1 or 0, which the product then uses: 1 * 10 = 10. A
    // field read as a number accepts a decimal comma, 12,5 * 2 = 25, and counts as 0 when it holds
    // a name. The postal code plus the line's amount gives 67000 + 5 = 67005.
    const Cas cas[] = {
        {u"@CHAMPTEXTE[CONTRAT:CTT_NATURE_CONTRAT] = \"CDI\" * 10"_s, 10},
        {u"@CHAMPTEXTE[CONTRAT:CTT_NATURE_CONTRAT] <> \"CDI\" * 10"_s, 0},
        {u"@CHAMPTEXTE[SALARIE : SAL_NOM] = \"DUPONT\""_s, 1},
        {u"@CHAMP[CONTRAT:CTT_TAUX] * 2"_s, 25},
        {u"@CHAMP[ETABLISSEMENT:ETAB_CODE_POSTAL] + F1[2100]"_s, 67005},
        {u"@CHAMP[SALARIE:SAL_NOM]"_s, 0},
    };
    for (const Cas &c : cas)
        EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(c.Formule, p, 5)), c.Attendu) << c.Formule.toStdString();

    struct Erreur
    {
        QString Formule;
        int Contrat;
        QString Message;
    };
    // Contract 9 has no row, while contract 4 has one whose employee is missing, so the two fail
    // at different lookups. Messages are compared whole, including the space that ends the last
    // one.
    const Erreur erreurs[] = {
        {u"@CHAMPTEXTE[CONTRAT:CTT_NATURE_CONTRAT] >= \"CDI\""_s, 5,
         u"Comparaison invalide CONTRAT:CTT_NATURE_CONTRAT >= \"CDI\""_s},
        {u"@CHAMP[PAIE:X]"_s, 5, u"Impossible d'utiliser la table PAIE"_s},
        {u"@CHAMP[CONTRAT:CTT_INCONNU]"_s, 5,
         u"Le champ CTT_INCONNU est introuvable dans la table CONTRAT"_s},
        {u"@CHAMP[CONTRAT:CTT_TAUX]"_s, 9, u"Le code contrat n'existe pas"_s},
        {u"@CHAMP[SALARIE:SAL_NOM]"_s, 4, u"Le code salarié n'existe pas "_s},
    };
    for (const Erreur &e : erreurs) {
        try {
            calcul.Calculer(e.Formule, p, e.Contrat);
            ADD_FAILURE() << "no error for " << e.Formule.toStdString();
        } catch (const Exception &x) {
            EXPECT_EQ(x.Message(), e.Message) << e.Formule.toStdString();
        }
    }
}

TEST(CalculRegroupement, IdentifiantsInconnusEtRegroupementsAbsents)
{
    auto lignes = Lignes({{5, u"202401"_s, 2100, {{1, 5}}}});
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // V11 is no variable token: it reaches the amount expressions and does not read as a column.
    EXPECT_THROW(calcul.Calculer(u"V11[12]"_s, Mois(2024, 1), 5), EConvertError);
    // A code that names no grouping is a formula; inside a formula, a missing grouping is an error.
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"F1[2100]"_s, Mois(2024, 1), 5)), 5);
    try {
        calcul.Calculer(u"R[ABC] + 1"_s, Mois(2024, 1), 5);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(u"Le regroupement de paie \"ABC\" n'existe pas !"_s))
            << e.Message().toStdString();
    }
    // A plain-mode conversion error names the formula as translated.
    try {
        // The date token is replaced before the amounts are read, so when FX[1] fails to convert,
        // the message already shows 20240101 in its place.
        calcul.Calculer(u"@DATE_DEBUT_PERIODE_CALCUL + FX[1]"_s, Mois(2024, 1), 5);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_TRUE(e.Message().endsWith(u"(formule non traduite : 20240101 + FX[1])"_s))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(u'\n'));
    }
}

namespace {

// The groupings of the common base and the demo's rubrique families.
class RegroupementsBase : public DonneesDemo::AvecDonneesDemo
{
protected:
    // Runs once for the suite, so the tests share these rows, and changing a formula shifts the
    // expected values of several of them.
    static void SetUpTestSuite()
    {
        AvecDonneesDemo::SetUpTestSuite();
        if (!FDonnees)
            return;
        TMariaDBConnexion c;
        c.Connecter(FDonnees->Bases.Commun.Parametres());
        TMariaDBCommande reg(c, u"INSERT INTO REGROUPEMENT (REG_CODE, REG_LIBELLE, REG_MEMO_FORMULE) "
                                "VALUES (?, ?, ?)"_s);
        // BRUT2, TIERS, MELANGE, GRAND and VIDE are arithmetic over sums alone, while MOIS and
        // PAR_MOIS depend on months. SOI calls itself, A and B call each other, and SUR_A leads
        // into their circle without being part of it.
        const QList<QVariantList> regroupements{
            {u"BRUT2"_s, u"Double du brut"_s, u"F1[2100] * 2"_s},
            {u"MOIS"_s, u"Par mois"_s, u"@PERIODE\r\nR[BRUT2]"_s},
            {u"A"_s, u"Premier du cercle"_s, u"R[B] + 1"_s},
            {u"B"_s, u"Second du cercle"_s, u"@PERIODE R[A]"_s},
            {u"SOI"_s, u"Lui-même"_s, u"R[SOI]"_s},
            {u"SUR_A"_s, u"Appelle le cercle"_s, u"R[A]"_s},
            {u"TIERS"_s, u"Un tiers"_s, u"F1[2100:2200] / 3"_s},
            {u"MELANGE"_s, u"Sommes et regroupements"_s,
             u"(R[TIERS] - f3[2100]) * 2 + R[BRUT2] - F1[2100]"_s},
            {u"GRAND"_s, u"Au-delà du milliard"_s, u"F2[2300]"_s},
            {u"VIDE"_s, u"Sans formule"_s, u""_s},
            {u"PAR_MOIS"_s, u"Un mois nommé"_s, u"F1[2100,02]"_s},
        };
        for (const QVariantList &r : regroupements)
            reg.Executer(r);
    }
};

} // namespace

TEST_F(RegroupementsBase, ValeursDesRegroupementsEtCache)
{
    auto lignes = Lignes({{5, u"202401"_s, 2100, {{1, 5}}}, {5, u"202403"_s, 2100, {{1, 7}}}});
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      D().Commune->Base());
    const TPeriode t1 = Mois(2024, 1, 3);
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"BRUT2"_s, t1, 5)), 24);
    // Month by month, a month without lines adds 0.
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"MOIS"_s, t1, 5)), 24);
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"R[BRUT2] + R[BRUT2]"_s, t1, 5)), 48);

    // A grouping's value is kept for its period and contract, even once the lines change.
    lignes->First();
    lignes->Edit();
    // Turns January's 5 into 105, so a fresh evaluation of BRUT2 would give (105 + 7) * 2 = 224
    // instead of 24.
    lignes->FieldByName(u"LB_R_MT_1"_s)->SetAsFloat(105);
    lignes->Post();
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"BRUT2"_s, t1, 5)), 24);
    // Another period is not served by the kept value, so the new amount is seen. The result is 224
    // and not 210 because the formula names no month and sums the lines as they stand, March's 7
    // included.
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"BRUT2"_s, Mois(2024, 1), 5)), 224);
}

TEST_F(RegroupementsBase, UnRegroupementQuiSAppelleLuiMemeEstRefuse)
{
    auto lignes = Lignes({{5, u"202401"_s, 2100, {{1, 5}}}});
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      D().Commune->Base());
    struct Cas
    {
        QString Code;
        QString Chaine;
    };
    // The chain starts at the first code that comes back, not at the one asked for: SUR_A is left
    // out of A → B → A. B runs month by month, so a circle has to be noticed through @PERIODE too.
    const Cas cas[] = {
        {u"SOI"_s, u"SOI → SOI"_s},
        {u"A"_s, u"A → B → A"_s},
        {u"SUR_A"_s, u"A → B → A"_s},
        {u"R[B]"_s, u"B → A → B"_s},
    };
    for (const Cas &c : cas) {
        try {
            calcul.Calculer(c.Code, Mois(2024, 1), 5);
            ADD_FAILURE() << "no error for " << c.Code.toStdString();
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(u"fait appel à lui-même : "_s + c.Chaine))
                << e.Message().toStdString();
        }
    }
    // The calculator stays usable after a refused cycle.
    EXPECT_DOUBLE_EQ(Valeur(calcul.Calculer(u"BRUT2"_s, Mois(2024, 1), 5)), 10);
}

TEST_F(RegroupementsBase, FonctionsDesFamillesDeRubriques)
{
    TQelModuleInfosVariables module(D().Commune->Base());
    // Demo families: REMUNERATION holds 100, 150, 1200, 1300 and 1400 (PRIME for the last three).
    auto lignes = Lignes({
        {1, u"202401"_s, 100, {{3, 0}}},
        {1, u"202402"_s, 100, {{3, 0}}},
        {1, u"202401"_s, 1200, {{3, 30}}},
        {1, u"202402"_s, 1200, {{3, 20}}},
        {1, u"202401"_s, 1300, {{3, 5}}},
        {1, u"202401"_s, 2000, {{3, 99}}},
        {2, u"202401"_s, 1400, {{3, 1000}}},
    });
    // Walked in rubrique order, as a contract's lines come.
    lignes->SetIndexName(u"RUB_ID"_s);
    struct Cas
    {
        QString Expression;
        int Contrat;
        double Attendu;
    };
    // February counts although the period is January: PRIME gives 30 + 20 + 5 = 55 for contract 1.
    // Criteria joined by a comma must hold together, hence 0 for two families, and empty brackets
    // keep all the contract's lines: 55 + 99 = 154. @PREMIERMTTANNUEL stops at the first amount,
    // 30; @PREMIERMTTMENSUEL adds the first of each month, 30 + 20 = 50; @PREMIERMTTNONNUL skips
    // the zeros of rubrique 100, and gives 0 when it finds no other amount.
    const Cas cas[] = {
        {u"@SOMME[3][REMUNERATION=PRIME]"_s, 1, 55},
        {u"@SOMME[3][REMUNERATION=PRIME]"_s, -1, 1055},
        {u"@SOMME[3][REMUNERATION=*,COTISATION=*]"_s, 1, 0},
        {u"@SOMME[3][]"_s, 1, 154},
        {u"@PREMIERMTTANNUEL[3][REMUNERATION=PRIME]"_s, 1, 30},
        {u"@PREMIERMTTMENSUEL[3][REMUNERATION=PRIME]"_s, 1, 50},
        {u"@PREMIERMTTNONNUL[3][REMUNERATION=*]"_s, 1, 30},
        {u"@PREMIERMTTNONNUL[3][REMUNERATION=SALAIRE_DE_BASE]"_s, 1, 0},
        {u"@SOMME[3][REMUNERATION=PRIME]"_s, 7, 0},
    };
    for (const Cas &c : cas)
        EXPECT_DOUBLE_EQ(Valeur(TQelCalculRegroupementPaie::CalculExpression(
                             lignes.get(), c.Expression, c.Contrat, Mois(2024, 1), &module)),
                         c.Attendu)
            << c.Expression.toStdString();
    try {
        TQelCalculRegroupementPaie::CalculExpression(lignes.get(), u"@MOYENNE[3][REMUNERATION=*]"_s, 1,
                                                     Mois(2024, 1), &module);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Erreur de syntaxe \"@MOYENNE\" !"_s);
    }
}

// Arithmetic over rubrique sums alone: the sums it reads are listed, and its value from those sums is
// the value the calculator gives over the lines they come from (the evaluator's rounding of a division,
// a repeated sum, groupings inside groupings, a value past the billion, an empty formula); anything
// else is left to the calculator.
TEST_F(RegroupementsBase, LesSommesSuffisentAuxFormulesArithmetiques)
{
    // Rubriques 2100 to 2200 sum to 100.01 + 7.02 + 0.33 = 107.36, which does not divide evenly by
    // 3, so a rounding made at another step would show.
    auto lignes = Lignes({
        {5, u"202402"_s, 2100, {{1, 100.01}, {3, 1.5}}},
        {5, u"202402"_s, 2150, {{1, 7.02}}},
        {5, u"202402"_s, 2200, {{1, 0.33}}},
        {5, u"202402"_s, 2300, {{2, 1234567890.1234}}},
    });
    TQelCalculRegroupementPaie calcul(lignes.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      D().Commune->Base());
    const TPeriode fevrier = Mois(2024, 2);
    for (const QString &f : {u"\r\nR[TIERS]"_s, u"R[MELANGE]"_s, u"F1[2100] + F1[2100] / 2"_s, u"R[GRAND]"_s,
                             u"R[GRAND] / 7"_s, u"R[VIDE] + 1"_s, u"5 / 2"_s, u"(F1[2100:2200]) - 1"_s}) {
        // Gives back no value when one of the formulas cannot be worked out from sums alone; 5 / 2
        // reads no sum and is still accepted.
        const auto termes = calcul.TermesSommes({f});
        ASSERT_TRUE(termes) << f.toStdString();
        std::vector<Currency> sommes;
        // The sums must follow the order of the terms, because CalculerParSommes gets them with no
        // other label. A single rubrique is a range with equal bounds: F1[2100] is read as
        // F1[2100:2100].
        for (const auto &t : *termes)
            sommes.push_back(TQelCalculRegroupementPaie::CalculExpression(
                lignes.get(), u"F%1[%2:%3]"_s.arg(t.Colonne).arg(t.Debut).arg(t.Fin), 5, fevrier, nullptr));
        // Exact equality on Currency, without tolerance: the two paths must round alike.
        EXPECT_EQ(calcul.CalculerParSommes(f, *termes, sommes), calcul.Calculer(f, fevrier, 5))
            << f.toStdString();
    }
    // The sums of the nested groupings, each once.
    const auto termes = calcul.TermesSommes({u"R[MELANGE]"_s, u"F1[2100:2200]"_s});
    ASSERT_TRUE(termes);
    // Five references give three sums, in the order first met: TIERS brings 2100 to 2200, then
    // comes column 3, then BRUT2 brings column 1 of 2100. The formula's own F1[2100] and the
    // second formula's range repeat known sums.
    const std::vector<TQelCalculRegroupementPaie::TTermeSomme> attendus{
        {1, 2100, 2200}, {3, 2100, 2100}, {1, 2100, 2100}};
    EXPECT_EQ(*termes, attendus);

    // One such formula refuses the whole list, even next to the valid F1[2100]. The refusal is an
    // absent value and not an exception, also for the circles and the unknown grouping that
    // Calculer reports by throwing.
    for (const QString &f :
         {u"@PERIODE\r\nR[BRUT2]"_s, u"R[MOIS]"_s, u"R[PAR_MOIS]"_s, u"R[SOI]"_s, u"R[A]"_s, u"R[INCONNU]"_s,
          u"@SOMME[3][REMUNERATION=*]"_s, u"F11[2100]"_s, u"2F1[2100]"_s, u"MAX(F1[2100]; 1)"_s, u"V1[5]"_s,
          u"@CHAMP[CONTRAT:CTT_ID]"_s, u"X := F1[2100]"_s})
        EXPECT_FALSE(calcul.TermesSommes({u"F1[2100]"_s, f})) << f.toStdString();
}
