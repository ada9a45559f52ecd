/*
 * Checks the payslip-line tables that TFichierBulletin builds from the demo data, by contract,
 * establishment or employee over a range of months. The fixture opens a TFichierBulletin on two
 * demo databases, and each test asks it for tables, then compares row counts, sums per rubrique
 * and a few fields with figures worked out by hand. The helpers walk a table's own cursor to its
 * end, so a test must call First() before reading fields directly.
 */
#include "documents/FichierBulletin.h"
#include "base/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FichierBulletin : public DonneesDemo::AvecDonneesDemo
{
protected:
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        // The base SetUp must run first because D() supplies both databases. It may skip the test;
        // F then stays null, which is harmless since gtest does not run the body of a test skipped
        // in SetUp.
        if (!IsSkipped())
            F = std::make_unique<TFichierBulletin>(D().Dossier->Base(), D().Commune->Base());
    }
    std::unique_ptr<TFichierBulletin> F;
};

// The rows, each as "rubrique|dates|regularisation|amount 3", in the table's key order.
QStringList Rangs(TDataSet &T)
{
    QStringList r;
    // The four texts go in through one arg() call, which fills %1 to %4 in a single pass; the
    // amount then takes the remaining %5.
    for (T.First(); !T.Eof(); T.Next())
        r << u"%1|%2-%3|%4|%5"_s
                 .arg(T.FieldByName(u"RUB_ID"_s)->AsString(), T.FieldByName(u"BUL_DATE_DEB"_s)->AsString(),
                      T.FieldByName(u"BUL_DATE_FIN"_s)->AsString(),
                      T.FieldByName(u"BUL_PERIODE_REGUL"_s)->AsString())
                 .arg(T.FieldByName(u"LB_R_MT_3"_s)->AsFloat());
    return r;
}

// Adds LB_R_MT_3 over the rows of one rubrique. No matching row gives 0, so a zero sum can also
// mean the rubrique is absent.
double Somme(TDataSet &T, int Rubrique)
{
    double s = 0;
    for (T.First(); !T.Eof(); T.Next())
        if (T.FieldByName(u"RUB_ID"_s)->AsInteger() == Rubrique)
            s += T.FieldByName(u"LB_R_MT_3"_s)->AsFloat();
    return s;
}

} // namespace

TEST_F(FichierBulletin, UnMoisPrendLesBulletinsDuPremierAuDernierJour)
{
    const int a = int(D().ContratA);
    auto janvier = F->CreerKbmContrat(a, 2024, 1, 2024, 1, false, rlAucun);
    EXPECT_EQ(Rangs(*janvier),
              QStringList({u"100|20240101-20240131||2000"_s, u"2000|20240101-20240131||-138"_s,
                           u"9000|20240101-20240131||1560"_s}));
    // February ends on the 29th in 2024; its regularisation payslip, made in March, counts too.
    auto fevrier = F->CreerKbmContrat(a, 2024, 2, 2024, 2, false, rlAucun);
    // Without grouping each payslip keeps its own rows: four from the monthly one (100, 1200,
    // 2000, 9000) and three from the regularisation (100, 2000, 9000).
    EXPECT_EQ(fevrier->RecordCount(), 7);
    EXPECT_DOUBLE_EQ(Somme(*fevrier, 100), 2100);
    fevrier->First();
    EXPECT_EQ(fevrier->FieldByName(u"BUL_DATE_FIN"_s)->AsString(), u"20240229"_s);
    EXPECT_EQ(fevrier->FieldByName(u"SAL_ID"_s)->AsInteger(), D().Salarie);
    // Fields the line-by-line read does not select keep their defaults.
    EXPECT_TRUE(fevrier->FieldByName(u"BUL_DATE_REGL"_s)->IsNull());
    EXPECT_EQ(fevrier->FieldByName(u"LB_I_TABLE_LIEE"_s)->AsInteger(), 0);
    // The printable filter drops the net line, whose rubrique is not printed.
    auto imprimables = F->CreerKbmContrat(a, 2024, 1, 2024, 1, true, rlAucun);
    EXPECT_EQ(imprimables->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(Somme(*imprimables, 9000), 0);
}

TEST_F(FichierBulletin, LesQuatreRegroupements)
{
    const int a = int(D().ContratA);
    const int etab = int(D().Etab);
    auto contrat = F->CreerKbmContrat(a, 2024, 1, 2024, 3, false, rlContrat);
    EXPECT_EQ(contrat->RecordCount(), 4); // 100, 1200, 2000, 9000
    // January, February and March, then the regularisation: 6200 merged into one row.
    EXPECT_DOUBLE_EQ(Somme(*contrat, 100), 2000 + 2000 + 2100 + 100);
    contrat->First();
    EXPECT_EQ(contrat->FieldByName(u"CTT_ID"_s)->AsInteger(), a);

    auto etablissement = F->CreerKbmEtablissement(etab, 2024, 2, 2024, 2, false, rlEtablissement);
    EXPECT_EQ(etablissement->RecordCount(), 4);
    EXPECT_DOUBLE_EQ(Somme(*etablissement, 100), 2000 + 100 + 1800); // both contracts
    etablissement->First();
    // A row merged across contracts belongs to no single contract or payslip, so CTT_ID reads 0
    // and the start date is empty.
    EXPECT_EQ(etablissement->FieldByName(u"CTT_ID"_s)->AsInteger(), 0);
    EXPECT_TRUE(etablissement->FieldByName(u"BUL_DATE_DEB"_s)->AsString().isEmpty());

    auto periodes = F->CreerKbmEtablissement(etab, 2024, 1, 2024, 3, false, rlEtablissementPeriode);
    // One row per rubrique and month: 1200 occurs only in February, where both contracts and the
    // regularisation still share four rows.
    EXPECT_EQ(periodes->RecordCount(), 3 + 4 + 3);
    EXPECT_DOUBLE_EQ(Somme(*periodes, 100), 2000 + 2000 + 100 + 1800 + 2100);

    auto salarie = F->CreerKbmSalarie(int(D().Salarie), etab, 2024, 2, 2024, 2, true, rlAucun);
    EXPECT_EQ(salarie->RecordCount(), 5 + 2); // A: 100, 1200, 2000 and the regularisation's two; B: 100, 2000
    // The establishment filters as well as the employee: same person and month, another
    // establishment, no rows.
    auto autre = F->CreerKbmSalarie(int(D().Salarie), etab + 1, 2024, 2, 2024, 2, true, rlAucun);
    EXPECT_EQ(autre->RecordCount(), 0);

    try {
        F->CreerKbmContrat(a, 2024, 1, 2024, 1, false, TRegroupementLigne(7));
        // FAIL() records the failure and returns from the test, so the catch block does not hide a
        // missing exception.
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"Le regroupement 7 n'est pas géré"_s);
    }
}

TEST_F(FichierBulletin, LaClauseDeLAppelantSAjouteAvecSesValeursLiees)
{
    const int etab = int(D().Etab);
    auto salaires = F->CreerKbmEtablissementAvecClauseWhere(etab, 2024, 1, 2024, 3, false, u"RUB_ID = :RUB"_s,
                                                            rlEtablissement, {{u"RUB"_s, 100}});
    EXPECT_EQ(salaires->RecordCount(), 1);
    // Contract A's 6200 plus the other contract's 1800.
    EXPECT_DOUBLE_EQ(Somme(*salaires, 100), 8000);
    // A value is only ever a value: text that reads as SQL selects nothing.
    auto piege = F->CreerKbmEtablissementAvecClauseWhere(
        etab, 2024, 1, 2024, 3, false, u"LB_LIBELLE = :LIB"_s, rlAucun, {{u"LIB"_s, u"x' OR '1'='1"_s}});
    EXPECT_EQ(piege->RecordCount(), 0);
    // A range without payslips: an empty table of the full layout.
    auto vide = F->CreerKbmEtablissement(etab, 2023, 1, 2023, 12, false, rlAucun);
    EXPECT_EQ(vide->RecordCount(), 0);
    EXPECT_EQ(vide->FieldCount(), TFichierBulletin::CreerTableVide()->FieldCount());
    // The fixed count catches a column lost from both tables, which the comparison above would let
    // through.
    EXPECT_EQ(vide->FieldCount(), 31);
}
