/*
 * Checks how one pay variable's record is put together for a code, a month and a contract. The
 * module under test starts from the general version in the common base and lays convention,
 * establishment and contract rows over it, the latter two added in memory by the tests. Rows come
 * either from a dataset built here or from records, and they must be added before a lookup can see
 * them. A record's elements are numbered from 1, and a flag beside each amount tells an absent
 * value from a zero. The last test turns every lookup of a whole dossier into text and compares it
 * with a recorded file.
 */
#include "documents/InfosVariable.h"
#include "base/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "tests/support/CheminsEssai.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a new module for each test, so rows added by one test cannot be seen by the next, even
// though the bases hold the same demo data.
class InfosVariable : public DonneesDemo::AvecDonneesDemo
{
protected:
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        // After a skip the demo data may not be there to give a base; M then stays null, and the
        // test body is not run.
        if (!IsSkipped())
            M = std::make_unique<TQelModuleInfosVariables>(D().Commune->Base());
    }
    std::unique_ptr<TQelModuleInfosVariables> M;
};

// A dossier-level dataset of the columns given (names in any case), one row per list of values.
std::unique_ptr<TDataSet> Lignes(const QStringList &Colonnes, const QList<QVariantList> &Valeurs)
{
    // The dataset lives in memory and is given to the caller, who has to keep it for as long as
    // the module reads from it.
    auto ds = std::make_unique<TDataSet>();
    for (const QString &c : Colonnes) {
        const QString n = c.toUpper();
        // The type comes from the name, tested in this order: VAR_R_BASE_SAL is a float, CTT_ID
        // and VAR_I_CODE integers, VAR_B_CRDS a boolean. The rest is text, var_id_pas included,
        // since it neither ends in _ID nor contains _I_.
        const TFieldType type = n.contains(u"_R_"_s)                           ? ftFloat
                                : n.endsWith(u"_ID"_s) || n.contains(u"_I_"_s) ? ftInteger
                                : n.contains(u"_B_"_s)                         ? ftBoolean
                                                                               : ftString;
        // Text columns need a width, 100 characters here; the name is added as given, so a
        // lower-case one reaches the module in lower case.
        ds->FieldDefs().Add(c, type, type == ftString ? 100 : 0);
    }
    ds->Open();
    for (const QVariantList &l : Valeurs) {
        ds->Append();
        // A null value leaves the field untouched, hence null. That differs from writing 0 or an
        // empty text, and the layering tests depend on it.
        for (int i = 0; i < l.size(); ++i)
            if (!l[i].isNull())
                ds->Fields(i)->SetValue(l[i]);
        ds->Post();
    }
    return ds;
}

// Reads an element by its own number: index 1 is the first element, as in ZeroNull, so no shift is
// applied.
double Mt(const TInfosVariable &I, int i)
{
    return I.Montants[size_t(i)].ToDouble();
}

} // namespace

// For each month the version taken is the latest one dated no later than it, for label and ceiling
// alike.
TEST_F(InfosVariable, LaVersionGeneraleEstLaDerniereDateeAvantLeMois)
{
    struct Cas
    {
        int Annee, Mois;
        bool Prec;
        QString Libelle;
        double Plafond; // -1: absent
    };
    const Cas cas[] = {
        {2024, 2, false, u"Sécurité sociale plafonnée 2024"_s, 3864},
        {2023, 12, false, u"Sécurité sociale plafonnée 2023"_s, 3666},
        {2024, 1, true, u"Sécurité sociale plafonnée 2023"_s, 3666}, // the month before January: December
        {2023, 2, false, u"Sécurité sociale"_s, -1},                 // before any version: the rubrique alone
    };
    for (const Cas &c : cas) {
        // The last argument asks for the month before the one given: January 2024 becomes December
        // 2023 and so finds the 2023 version.
        const TInfosVariable i = M->InfosVariableGenerale(2000, c.Annee, c.Mois, c.Prec);
        SCOPED_TRACE(u"%1/%2"_s.arg(c.Mois).arg(c.Annee).toStdString());
        EXPECT_EQ(i.VarCode, 2000);
        EXPECT_EQ(i.VarLib, c.Libelle);
        // A ceiling of -1 in the table expects the flag to be set; the amount itself is compared
        // only when a version exists.
        EXPECT_EQ(i.ZeroNull[1], c.Plafond < 0);
        if (c.Plafond >= 0) {
            EXPECT_DOUBLE_EQ(Mt(i, 1), c.Plafond);
        }
        EXPECT_TRUE(i.ZeroNull[3]); // a null column stays absent, not 0
    }
    // Four lookups but three months: February 2024, December 2023 and February 2023. The third
    // case steps back from January to December 2023, which was loaded already.
    EXPECT_EQ(M->NbMoisCharges(), 3);
    // Init drops the months held, so the next lookup has to load them again.
    M->Init();
    EXPECT_EQ(M->NbMoisCharges(), 0);
}

// Two rules are read from the rubrique. Either one is enough to make element 8 present with 100;
// with neither, as for 1999, it is absent and its amount is 0.
TEST_F(InfosVariable, LeTypeDeChargeDonneLesReglesEtLeDixiemeElement)
{
    struct Cas
    {
        int Rubrique;
        bool Dixieme, Maintien;
    };
    for (const Cas &c :
         {Cas{1200, true, true}, Cas{150, true, false}, Cas{1300, false, true}, Cas{1999, false, false}}) {
        const TInfosVariable i = M->InfosRubrique(c.Rubrique);
        SCOPED_TRACE(c.Rubrique);
        EXPECT_EQ(i.RegleDixieme, c.Dixieme);
        EXPECT_EQ(i.RegleMaintien, c.Maintien);
        EXPECT_EQ(i.ZeroNull[8], !(c.Dixieme || c.Maintien));
        EXPECT_DOUBLE_EQ(Mt(i, 8), c.Dixieme || c.Maintien ? 100 : 0);
    }
    EXPECT_EQ(M->InfosRubrique(100).VarNat, u'F');
    // The two lookups treat an unknown code differently. InfosRubrique answers with code 0, which
    // a caller can test, while InfosVariableGenerale keeps the code asked for and gives 3 for
    // VarExcedentRetPrev.
    EXPECT_EQ(M->InfosRubrique(4242).VarCode, 0);
    const TInfosVariable inconnue = M->InfosVariableGenerale(4242, 2024, 2, false);
    EXPECT_EQ(inconnue.VarCode, 4242);
    EXPECT_EQ(inconnue.VarExcedentRetPrev, 3);
}

TEST_F(InfosVariable, LaCoucheConventionnelleNeChangeQueCeQuElleTient)
{
    // Contract 0 with the flag set to true stops the lookup at the upper levels, so the only
    // difference between the two calls is the convention code.
    const TInfosVariable sans = M->InfosVariableActiviteHorsRegul(2500, 2024, 2, 0, true, 0, QString());
    EXPECT_DOUBLE_EQ(Mt(sans, 2), 3.15);
    EXPECT_FALSE(sans.CRDS);
    const TInfosVariable avec = M->InfosVariableActiviteHorsRegul(2500, 2024, 2, 0, true, 0, u"1486"_s);
    // The convention replaces 3.15 by 4.01 and sets the CRDS flag, but it has no value for element
    // 1, which therefore stays absent.
    EXPECT_DOUBLE_EQ(Mt(avec, 2), 4.01);
    EXPECT_TRUE(avec.CRDS);
    EXPECT_DOUBLE_EQ(Mt(avec, 5), 4.72);
    EXPECT_TRUE(avec.ZeroNull[1]);
}

// A contract's row goes over the establishment's, which goes over the general one, element by
// element. Within a row, a value hides a reference or a list of rubriques for the same element.
TEST_F(InfosVariable, LesCouchesDuDossierSuiventLeurOrdreDePriorite)
{
    const int a = int(D().ContratA);
    const int etab = int(D().Etab);
    // Column names in lower case: matched without regard to case.
    auto ds = Lignes(
        {u"var_i_code"_s, u"ctt_id"_s, u"VAR_R_BASE_SAL"_s, u"GRI_BASE_SAL"_s, u"VAR_BASE_SAL_RUB_SELECT"_s,
         u"VAR_TX_SAL_REF"_s, u"VAR_R_COEF_TX_SAL_REF"_s, u"VAR_LIB"_s, u"VAR_R_TX_SAL"_s},
        {
            {100, a, 1500, u"G1"_s, QVariant(), QVariant(), QVariant(), u" "_s, QVariant()},
            {150, a, QVariant(), QVariant(), u"100;1200"_s, QVariant(), QVariant(), u"  "_s, QVariant()},
            {1200, a, QVariant(), u"G2"_s, QVariant(), u"REF_X"_s, 2.5, QVariant(), QVariant()},
            {1400, a, QVariant(), QVariant(), QVariant(), u"REF_Y"_s, 1.5, QVariant(), 7},
        });
    // The month is given by the caller and applies to all rows of this dataset, which has no
    // period column of its own.
    M->AjouterVariablesActivite(ds.get(), 2024, 2);
    TInfosVariable etabRow = M->InfosRubrique(100);
    etabRow.Montants[2] = Currency(12);
    // The amount alone would not count: the flag has to be cleared as well for element 2 to be
    // taken as present.
    etabRow.ZeroNull[2] = false;
    M->AjouterVariableEtablissement(etabRow, etab, 2024, 2);

    // Arguments run: code, year, month, contract, whether to stop at the upper levels,
    // establishment, convention.
    const TInfosVariable v100 = M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, false, etab, QString());
    EXPECT_DOUBLE_EQ(Mt(v100, 1), 1500); // the value wins over the grid, which is kept
    EXPECT_FALSE(v100.ZeroNull[1]);
    EXPECT_EQ(v100.GriCode[1], u"G1"_s);
    // The contract's row for 100 leaves its rate null, so the 12 of the establishment shows
    // through while element 1 comes from the contract.
    EXPECT_DOUBLE_EQ(Mt(v100, 2), 12); // from the establishment row
    EXPECT_EQ(v100.VarLib, u" "_s);    // exactly one blank replaces the label

    const TInfosVariable v150 = M->InfosVariableActiviteHorsRegul(150, 2024, 2, a, false, etab, QString());
    // A list of rubriques gives no amount of its own: the element stays absent and the list
    // "100;1200" is handed over for the caller to total.
    EXPECT_TRUE(v150.ZeroNull[1]);
    EXPECT_EQ(v150.RubsTot[1], u"100;1200"_s);
    EXPECT_TRUE(v150.GriCode[1].isEmpty());
    EXPECT_TRUE(v150.Reference[1].isEmpty());
    EXPECT_EQ(v150.VarLib, u"Heures supplémentaires"_s); // two blanks leave the upper label

    const TInfosVariable v1200 = M->InfosVariableActiviteHorsRegul(1200, 2024, 2, a, false, etab, QString());
    // Element 2 carries a reference with its coefficient 2.5 and no amount, since the row has no
    // rate.
    EXPECT_EQ(v1200.Reference[2], u"REF_X"_s);
    EXPECT_DOUBLE_EQ(v1200.RefCoeff[2].ToDouble(), 2.5);
    EXPECT_EQ(v1200.GriCode[1], u"G2"_s); // the grid keeps the reference's coefficient column
    EXPECT_TRUE(v1200.ZeroNull[1]);

    const TInfosVariable v1400 = M->InfosVariableActiviteHorsRegul(1400, 2024, 2, a, false, etab, QString());
    EXPECT_DOUBLE_EQ(Mt(v1400, 2), 7); // the value wins over the reference
    EXPECT_TRUE(v1400.Reference[2].isEmpty());
    // The coefficient 1.5 given with the reference is dropped along with it, so a later step
    // cannot apply it to the value 7.
    EXPECT_EQ(v1400.RefCoeff[2].Raw(), 0);

    // Stopping at the upper levels, or a level list without the code, leaves the activity row out.
    EXPECT_TRUE(M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, true, etab, QString()).ZeroNull[1]);
    // The list names the codes allowed at activity level. It holds 150 alone, so the contract's
    // row for 100 is passed over; a null pointer, as elsewhere, sets no limit.
    const QStringList niveauAct{u"150"_s};
    EXPECT_TRUE(
        M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, nullptr, &niveauAct, false, etab, QString(), false)
            .ZeroNull[1]);
    // After the reset the same call that gave 1500 finds no base salary, as the dossier's rows are
    // gone and the general layer has none.
    M->RazVariablesDossier();
    EXPECT_TRUE(M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, false, etab, QString()).ZeroNull[1]);
}

// A lookup for one contract must not fall back to another contract's row when its own is missing,
// in the month itself or through the previous-period search.
TEST_F(InfosVariable, UnContratNeRecoitJamaisLaVariableDUnAutre)
{
    // Contract A has its base salary; contract B, of the same employee and establishment, has none.
    TInfosVariable salaire = M->InfosRubrique(100);
    salaire.Montants[1] = Currency(2000);
    salaire.ZeroNull[1] = false;
    // The row is kept under its code, contract and month; the record is passed as it stands, so
    // both amount and flag had to be set first.
    M->AjouterVariableActivite(salaire, int(D().ContratA), 2024, 2);
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(100, 2024, 2, int(D().ContratA), false, 0, QString()), 1), 2000);
    const TInfosVariable b =
        M->InfosVariableActiviteHorsRegul(100, 2024, 2, int(D().ContratB), false, 0, QString());
    EXPECT_TRUE(b.ZeroNull[1]);
    // Besides the flag, the amount is exactly 0, so code that reads it without looking at the flag
    // does not pick up A's 2000.
    EXPECT_EQ(b.Montants[1].Raw(), 0);
    // With the last argument true, a January lookup also considers February, the very month where
    // A's row lies; B must still get nothing.
    const TInfosVariable bPrec = M->InfosVariableActiviteHorsRegul(100, 2024, 1, int(D().ContratB), nullptr,
                                                                   nullptr, false, 0, QString(), true);
    EXPECT_TRUE(bPrec.ZeroNull[1]);
}

// A lookup with the last argument true first looks in the following month for a row marked as
// computed on the previous period. Failing that, it uses the row of the month asked for.
TEST_F(InfosVariable, LaPeriodePrecedenteNeVautQueMarqueeAinsi)
{
    const int a = int(D().ContratA);
    TInfosVariable propre = M->InfosRubrique(150);
    propre.Montants[3] = Currency(10);
    propre.ZeroNull[3] = false;
    // January holds 10 and February 30, neither marked, so the January lookup has to answer 10.
    M->AjouterVariableActivite(propre, a, 2024, 1);
    TInfosVariable suivant = propre;
    suivant.Montants[3] = Currency(30);
    M->AjouterVariableActivite(suivant, a, 2024, 2);
    // Not marked for the previous period: the month's own row.
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(150, 2024, 1, a, nullptr, nullptr, false, 0, QString(), true),
           3),
        10);
    // The copy still carries code 150, so the code is changed to 1400 before the rows are added;
    // otherwise they would clash with those above.
    TInfosVariable marque = propre;
    marque.VarCode = 1400;
    marque.CalculSurPeriodePrec = true;
    marque.Montants[3] = Currency(40);
    // February is added before January: the answer depends on the months, not on the order of the
    // calls. With the flag the January lookup finds February's 40, without it January's own 20.
    M->AjouterVariableActivite(marque, a, 2024, 2);
    marque.Montants[3] = Currency(20);
    M->AjouterVariableActivite(marque, a, 2024, 1);
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(1400, 2024, 1, a, nullptr, nullptr, false, 0, QString(), true),
           3),
        40);
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(1400, 2024, 1, a, nullptr, nullptr, false, 0, QString(), false),
           3),
        20);
    // A second row of the same key is refused and not added.
    EXPECT_THROW(M->AjouterVariableActivite(marque, a, 2024, 1), Exception);
}

// A regularisation row belongs to the month in which it is paid and names the month it corrects,
// and the lookup needs both.
TEST_F(InfosVariable, LaRegularisationLitLeMoisRegulariseEtSaCle)
{
    const int a = int(D().ContratA);
    TInfosVariable regul = M->InfosRubrique(100);
    // Year and month together, "202311" for November 2023. It is part of what identifies the row,
    // so a plain row for the same code could exist beside it.
    regul.VarPeriodeRegul = u"202311"_s;
    regul.Montants[1] = Currency(55);
    regul.ZeroNull[1] = false;
    M->AjouterVariableActivite(regul, a, 2024, 2);
    // The payroll month, February 2024, comes first and the regularised month, November 2023,
    // second; the row is found through the two of them.
    const TInfosVariable r =
        M->InfosVariableActiviteRegul(100, 2024, 2, 2023, 11, a, false, 0, QString(), false);
    EXPECT_DOUBLE_EQ(Mt(r, 1), 55);
    EXPECT_EQ(r.VarPeriodeRegul, u"202311"_s);
    // The general layer is that of November 2023.
    EXPECT_EQ(M->InfosVariableActiviteRegul(2000, 2024, 2, 2023, 11, a, false, 0, QString(), false).VarLib,
              u"Sécurité sociale plafonnée 2023"_s);
    // A regularisation month equal to the month is the lookup without regularisation.
    const TInfosVariable meme =
        M->InfosVariableActiviteRegul(2000, 2024, 2, 2024, 2, a, false, 0, QString(), false);
    // The reference for the comparison: the same code and month through the form without
    // regularisation. Label, amounts and presence flags must all agree.
    const TInfosVariable hors = M->InfosVariableActiviteHorsRegul(2000, 2024, 2, a, false, 0, QString());
    EXPECT_EQ(meme.VarLib, hors.VarLib);
    EXPECT_EQ(meme.Montants, hors.Montants);
    EXPECT_EQ(meme.ZeroNull, hors.ZeroNull);
}

// Here the month is read from each row, in contrast to AjouterVariablesActivite, where the caller
// gives one month for the whole dataset.
TEST_F(InfosVariable, LesLignesDePlusieursMoisVontChacuneASonMois)
{
    const int a = int(D().ContratA), b = int(D().ContratB);
    const QStringList colonnes{u"VAR_I_CODE"_s, u"CTT_ID"_s, u"VAR_PERIODE"_s, u"VAR_R_BASE_SAL"_s};
    // A period that is not a month, or no period field, is refused and no month gets a row.
    for (const QString &faute : {u"202413"_s, u"2024-1"_s, QString()}) {
        // The first row is valid and the second is not: month 13, a text of the wrong form, or
        // null. If rows were added as they were read, the first would already be in January.
        auto ds = Lignes(colonnes, {{100, a, u"202401"_s, 1500}, {100, b, faute, 1600}});
        EXPECT_THROW(M->AjouterVariablesActivitePeriodes(ds.get(), u"VAR_PERIODE"_s), Exception)
            << faute.toStdString();
        // Names a column the dataset does not have, which is refused in the same way as a bad
        // value.
        EXPECT_THROW(M->AjouterVariablesActivitePeriodes(ds.get(), u"VAR_MOIS"_s), Exception);
        // The empty list proves that the valid first row was not added either.
        EXPECT_EQ(M->ListeVariablesDeBrutActivite(2024, 1), QString());
    }
    // Three months, out of order and with both contracts mixed, so the rows have to be sorted into
    // their months by the module.
    auto ds = Lignes(colonnes, {{100, a, u"202401"_s, 1500},
                                {100, a, u"202402"_s, 1550},
                                {150, b, u"202402"_s, 12},
                                {100, b, u"202312"_s, 1400}});
    M->AjouterVariablesActivitePeriodes(ds.get(), u"VAR_PERIODE"_s);
    // The last two cases ask for B in January 2024, where it has no row: its 1400 belongs to
    // December 2023 and its 150 to February 2024.
    const struct
    {
        int Code, Contrat, Annee, Mois;
        double Base; // -1: no row
    } cas[] = {{100, a, 2024, 1, 1500},  {100, a, 2024, 2, 1550}, {150, b, 2024, 2, 12},
               {100, b, 2023, 12, 1400}, {100, b, 2024, 1, -1},   {150, b, 2024, 1, -1}};
    for (const auto &c : cas) {
        const TInfosVariable i =
            M->InfosVariableActiviteHorsRegul(c.Code, c.Annee, c.Mois, c.Contrat, false, 0, QString());
        SCOPED_TRACE(u"%1 %2 %3/%4"_s.arg(c.Code).arg(c.Contrat).arg(c.Mois).arg(c.Annee).toStdString());
        EXPECT_EQ(i.ZeroNull[1], c.Base < 0);
        if (c.Base >= 0) {
            EXPECT_DOUBLE_EQ(Mt(i, 1), c.Base);
        }
    }
    // Codes are written with four digits and joined by semicolons, whichever contract they belong
    // to: A's 100 and B's 150 give "0100;0150".
    EXPECT_EQ(M->ListeVariablesDeBrutActivite(2024, 2), u"0100;0150"_s);

    // A period held as a number: each row's own month, whatever the row before it held.
    auto nombres = Lignes({u"VAR_I_CODE"_s, u"CTT_ID"_s, u"VAR_I_PERIODE"_s, u"VAR_R_BASE_SAL"_s},
                          {{100, a, 202405, 10}, {100, a, 202406, 20}, {150, a, 202405, 30}});
    // The column name contains _I_, so Lignes makes it an integer and 202405 has to be read as May
    // 2024. The third row goes back to May after a row for June.
    M->AjouterVariablesActivitePeriodes(nombres.get(), u"VAR_I_PERIODE"_s);
    EXPECT_DOUBLE_EQ(Mt(M->InfosVariableActiviteHorsRegul(100, 2024, 5, a, false, 0, QString()), 1), 10);
    EXPECT_DOUBLE_EQ(Mt(M->InfosVariableActiviteHorsRegul(100, 2024, 6, a, false, 0, QString()), 1), 20);
    EXPECT_DOUBLE_EQ(Mt(M->InfosVariableActiviteHorsRegul(150, 2024, 5, a, false, 0, QString()), 1), 30);
    // June has a row for 100 but none for 150, so the period of the second row was not carried
    // over to the third.
    EXPECT_TRUE(M->InfosVariableActiviteHorsRegul(150, 2024, 6, a, false, 0, QString()).ZeroNull[1]);
}

// The two lists are built from the contracts' rows of one month: 150 and 1999 count as gross, 6100
// as not taxable, and 2500 is in neither.
TEST_F(InfosVariable, LesListesDeBrutEtDeNonImposableSuiventLaTable)
{
    const int a = int(D().ContratA);
    for (int code : {150, 2500, 1999, 6100}) {
        TInfosVariable v = M->InfosRubrique(code);
        // InfosRubrique gives code 0 for a code it does not know, so the code is set by hand
        // before the row is added.
        v.VarCode = code;
        M->AjouterVariableActivite(v, a, 2024, 3);
    }
    // The row for 100 is added at establishment level and must not appear in the gross list, which
    // covers the activity rows alone.
    TInfosVariable e = M->InfosRubrique(100);
    M->AjouterVariableEtablissement(e, int(D().Etab), 2024, 3);
    EXPECT_EQ(M->ListeVariablesDeBrutActivite(2024, 3), u"0150;1999"_s);
    EXPECT_EQ(M->ListeVariablesNonImposablesActivite(2024, 3), u"6100"_s);
    EXPECT_EQ(M->ListeVariablesDeBrutActivite(2024, 4), QString());
}

TEST_F(InfosVariable, FamillesDeRubriques)
{
    struct Cas
    {
        int Rubrique;
        QString Familles;
        bool Toutes;
        bool Attendu;
    };
    // A criterion is NAME=VALUE, separated by commas; "*" accepts any value and a name alone asks
    // for membership with an empty value. With Toutes every criterion must hold, otherwise one is
    // enough. Hence an empty list is true when all are asked for and false when one is.
    const Cas cas[] = {
        {1200, u"SOLDE_DE_TOUT_COMPTE, REMUNERATION=*"_s, true, true},  // empty value, any value
        {1300, u"SOLDE_DE_TOUT_COMPTE, REMUNERATION=*"_s, true, false}, // not a member of the first
        {100, u"SOLDE_DE_TOUT_COMPTE, REMUNERATION=*"_s, true, false},  // a value where none is asked
        {2000, u"REMUNERATION=SALAIRE_DE_BASE,COTISATION=URSSAF"_s, false, true},
        {150, u"REMUNERATION=SALAIRE_DE_BASE,COTISATION=URSSAF"_s, false, false},
        {1200, u" REMUNERATION = PRIME "_s, true, true}, // blanks ignored
        {1200, u"REMUNERATION=prime"_s, true, false},    // values compared exactly
        {100, QString(), true, true},
        {100, u"  "_s, false, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(M->RubriqueEstDansFamilles(c.Rubrique, c.Familles, c.Toutes), c.Attendu)
            << c.Rubrique << " " << c.Familles.toStdString();

    // The second argument removes rubriques from the result: QELPAIE=EXCLUE takes 1300 out of the
    // three bonuses.
    EXPECT_EQ(M->ListeRubriquesFamilles(u"REMUNERATION=PRIME"_s, QString(), true), u"1200;1300;1400"_s);
    EXPECT_EQ(M->ListeRubriquesFamilles(u"REMUNERATION=PRIME"_s, u"QELPAIE=EXCLUE"_s, true), u"1200;1400"_s);
    // The first not used in the regularisation period, the default exclusion applied (1300).
    EXPECT_EQ(
        M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200202311"_s}, u"202311"_s, QString()),
        1400);
    // A used rubrique is recorded as its code followed by the period, "1200202311". A bare "1200"
    // does not match that, so 1200 is still free.
    EXPECT_EQ(M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200"_s}, u"202311"_s, QString()),
              1200);
    EXPECT_EQ(M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200202311"_s, u"1400202311"_s},
                                              u"202311"_s, QString()),
              -1);
    // The answer is 1300 although 1400 stands first in the used list, so that list's order does
    // not decide; nor is 1300 excluded by default here.
    EXPECT_EQ(M->TrouverRubriqueUtiliseSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1400"_s, u"1300"_s}), 1300);
    EXPECT_EQ(M->TrouverRubriqueUtiliseSelonFamilles(u"COTISATION=*"_s, {u"1400"_s}), -1);
    // 1300 falls out through the exclusion; the four others are used and have a REMUNERATION
    // value.
    EXPECT_EQ(
        M->TrouverListeRubriquesUtilisesSelonFamilles(
            u"REMUNERATION=*"_s, {u"100"_s, u"150"_s, u"1200"_s, u"1300"_s, u"1999"_s}, u"QELPAIE=EXCLUE"_s),
        QStringList({u"100"_s, u"1200"_s, u"150"_s, u"1999"_s})); // sorted as text

    EXPECT_EQ(M->ValeursFamille(u"REMUNERATION"_s), u"SALAIRE_DE_BASE;PRIME;HEURES_SUP"_s);
    EXPECT_EQ(M->ValeursFamille(u"INCONNUE"_s), QString());
    EXPECT_EQ(M->FormuleRubrique(100), u"BASE*TAUX"_s);
    EXPECT_EQ(M->FormuleRubrique(4242), QString());
    const TSaiVar sai = M->SAIRubrique(100);
    EXPECT_EQ(sai.FixeTemp, u"F"_s);
    // For rubrique 100 the base and the rate may be entered but not the amount, which fits its
    // formula BASE*TAUX.
    EXPECT_TRUE(sai.BaseSal && sai.TxSal && !sai.MtSal);
    // An unknown rubrique gives an empty record and no exception, so the caller has to look at
    // FixeTemp.
    EXPECT_TRUE(M->SAIRubrique(4242).FixeTemp.isEmpty());
}

TEST_F(InfosVariable, PlansDePaieEtMemoires)
{
    struct Cas
    {
        QString Plan;
        int Rubrique, Annee, Mois;
        bool Attendu;
    };
    // Validity is judged by whole months: 1200 starts on 15 March and 1300 ends on 1 March, yet
    // both are in the plan for March. The month before the start and the month after the end are
    // out, and so is a plan or a rubrique that is not known.
    const Cas cas[] = {
        {u"CADRES"_s, 100, 2024, 3, true},   {u"PP2025"_s, 100, 2024, 6, false}, // vintage 2025
        {u"PP2025"_s, 100, 2025, 1, true},   {u"CADRES"_s, 1200, 2024, 3, true}, // from 15 March
        {u"CADRES"_s, 1200, 2024, 2, false}, {u"CADRES"_s, 1300, 2024, 3, true}, // until 1 March
        {u"CADRES"_s, 1300, 2024, 4, false}, {u"INCONNU"_s, 100, 2024, 3, false},
        {u"CADRES"_s, 150, 2024, 3, false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(M->RubriqueEstDansPlanPaie(c.Rubrique, c.Plan, c.Annee, c.Mois), c.Attendu)
            << c.Plan.toStdString() << " " << c.Rubrique << " " << c.Mois << "/" << c.Annee;
    EXPECT_EQ(M->GetNumMemoire(u"CUMUL_BRUT"_s), u"7"_s);
    // The name is matched without regard to case, and the number comes back as text; a name not
    // found gives an empty string.
    EXPECT_EQ(M->GetNumMemoire(u"cumul_net"_s), u"8"_s);
    EXPECT_EQ(M->GetNumMemoire(u"ABSENTE"_s), QString());
}

namespace {

// Every field that differs from the defaults, "name=value" joined by "|": a whole record on one line.
QString Champs(const TInfosVariable &I)
{
    // A default record is the yardstick, so a field that keeps its default is left out and the
    // line stays short enough to compare by eye.
    const TInfosVariable d;
    QStringList c;
    const auto texte = [&](const char *Nom, const QString &V, const QString &Def) {
        // The brackets make blanks visible: a label of one space is written Lib=[ ] and cannot be
        // confused with an empty one.
        if (V != Def)
            c << QString::fromLatin1(Nom) + u"=["_s + V + u"]"_s;
    };
    const auto nombre = [&](const char *Nom, double V, double Def) {
        // Integers and amounts share one format with four decimals, so code 100 reads
        // Code=100.0000. The name is copied into a QString at once, which matters because the
        // callers pass text from a temporary.
        if (V != Def)
            c << QString::fromLatin1(Nom) + u"="_s + QString::number(V, 'f', 4);
    };
    nombre("Code", I.VarCode, d.VarCode);
    nombre("RubCumul", I.VarRubCumul, d.VarRubCumul);
    nombre("ExcRetPrev", I.VarExcedentRetPrev, d.VarExcedentRetPrev);
    nombre("BaseCotis", I.BaseCotis, d.BaseCotis);
    nombre("JoursPss", I.VarNbrJoursPss, d.VarNbrJoursPss);
    nombre("RGCP", I.TypeRGCP, d.TypeRGCP);
    texte("Lib", I.VarLib, d.VarLib);
    texte("Memo", I.VarLibMemo, d.VarLibMemo);
    texte("Pop", I.VarCodePopulation, d.VarCodePopulation);
    texte("Option", I.VarCodeOption, d.VarCodeOption);
    texte("TypeBase", I.VarTypeBase, d.VarTypeBase);
    texte("Pas", I.VarIdPas, d.VarIdPas);
    texte("Regul", I.VarPeriodeRegul, d.VarPeriodeRegul);
    texte("Nat", QString(I.VarNat), QString(d.VarNat));
    for (int i = 1; i <= 10; ++i) {
        nombre(qPrintable(u"Mt%1"_s.arg(i)), I.Montants[size_t(i)].ToDouble(), 0);
        // Presence is written apart from the amount: an element present with 0 gives "Present3"
        // and no "Mt3", while an absent one gives neither.
        if (!I.ZeroNull[size_t(i)])
            c << u"Present%1"_s.arg(i);
    }
    // A flag is listed by name when it is true, whatever its default, so a missing name means
    // false.
    const std::pair<const char *, bool> drapeaux[] = {
        {"CRDS", I.CRDS},
        {"TCPP", I.TCPP},
        {"ForfSoc", I.ForfaitSocial},
        {"ForfSoc16", I.ForfaitSocial16},
        {"Dixieme", I.RegleDixieme},
        {"Maintien", I.RegleMaintien},
        {"PresRef", I.PresenceReference},
        {"IgnSmic", I.IgnorerMinSMIC},
        {"IgnConv", I.IgnorerMinConv},
        {"TxHS", I.DansCalculTxHS},
        {"PerPrec", I.CalculSurPeriodePrec},
    };
    for (const auto &[nom, v] : drapeaux)
        if (v)
            c << QString::fromLatin1(nom);
    // Grids, references and coefficients are written for elements 1 to 6, whereas the amounts
    // above run to 10.
    for (int i = 1; i <= 6; ++i) {
        texte(qPrintable(u"Gri%1"_s.arg(i)), I.GriCode[size_t(i)], QString());
        texte(qPrintable(u"Ref%1"_s.arg(i)), I.Reference[size_t(i)], QString());
        nombre(qPrintable(u"Coef%1"_s.arg(i)), I.RefCoeff[size_t(i)].ToDouble(), 0);
    }
    for (int i = 1; i <= 2; ++i)
        texte(qPrintable(u"RubsTot%1"_s.arg(i)), I.RubsTot[size_t(i)], QString());
    nombre("RatDeb", I.VarDateRatDeb, 0);
    nombre("RatFin", I.VarDateRatFin, 0);
    nombre("VersOrig", I.VarDateVersOrigine, 0);
    nombre("Aff", I.AffiliationOcId, 0);
    nombre("TableLiee", I.TableLiee, 0);
    nombre("IdTableLiee", I.IdTableLiee, 0);
    return c.join(u'|');
}

} // namespace

// A dossier shaped as a month's payroll: activity rows of several contracts over four months, read from
// a dataset with most of the table's columns and added one by one, establishment rows, regularisation
// and previous-period rows; then every lookup form for every contract, code and month, each record's
// every field as recorded. Whatever way the rows are stored and searched, what the module answers must
// stay as recorded here.
TEST_F(InfosVariable, ToutDossierRepondCommeEnregistre)
{
    // The third contract is just a number 1000 above B's; its rows are added in memory under that
    // number like those of the others.
    const int a = int(D().ContratA), b = int(D().ContratB), c3 = int(D().ContratB) + 1000;
    const int etab = int(D().Etab);
    const int contrats[] = {a, b, c3};
    // Includes 4242, which InfosRubrique does not know, so the answers for an unknown code are
    // recorded as well.
    const int codes[] = {100, 150, 1200, 1300, 1400, 1999, 2000, 2500, 6100, 4242};

    // Bulk rows: a base salary and a bonus per contract and month, with values that differ by both.
    for (int mois = 1; mois <= 3; ++mois) {
        QList<QVariantList> lignes;
        for (int i = 0; i < 3; ++i) {
            const int ctt = contrats[i];
            // Base salary and rate differ by contract and the base also by month: for i = 1 in
            // February they are 1602 and 36. A row taken from the wrong contract or month
            // therefore shows in the text.
            lignes << QVariantList{100, ctt, 1500 + 100 * i + mois, 35 + i, QVariant(), QVariant()};
            // The bonus exists for every other combination: the second contract in January and
            // March, the first and third in February. Lookups thus meet both a row and a gap;
            // February's amount is 401.
            if ((i + mois) % 2 == 0)
                lignes << QVariantList{1200, ctt, QVariant(), QVariant(), 200.5 * mois, u"Prime %1"_s.arg(i)};
        }
        auto ds = Lignes({u"VAR_I_CODE"_s, u"CTT_ID"_s, u"VAR_R_BASE_SAL"_s, u"VAR_R_TX_SAL"_s,
                          u"VAR_R_MT_SAL"_s, u"VAR_LIB"_s},
                         lignes);
        M->AjouterVariablesActivite(ds.get(), 2024, mois);
    }
    // Rows with most of the table's columns, one feature each, for contract A in February and March,
    // an establishment row given by the dataset, a regularisation row and rows marked for the
    // previous period.
    const QStringList colonnes{u"VAR_I_CODE"_s,
                               u"CTT_ID"_s,
                               u"ETAB_ID"_s,
                               u"VAR_NAT"_s,
                               u"VAR_LIB"_s,
                               u"VAR_B_CRDS"_s,
                               u"VAR_R_BASE_PAT"_s,
                               u"VAR_R_TX_PAT"_s,
                               u"VAR_R_MT_PAT"_s,
                               u"VAR_I_EXCEDENT_RET_PREV"_s,
                               u"VAR_B_FORF_SOC"_s,
                               u"GRI_BASE_SAL"_s,
                               u"GRI_MT_PAT"_s,
                               u"VAR_R_ELT_7"_s,
                               u"VAR_R_ELT_9"_s,
                               u"VAR_LIB_MEMO"_s,
                               u"VAR_B_REGLE_DIXIEME"_s,
                               u"VAR_B_REGLE_MAINTIEN"_s,
                               u"VAR_BASE_SAL_RUB_SELECT"_s,
                               u"VAR_TX_SAL_RUB_SELECT"_s,
                               u"VAR_DATE_RAT_DEB"_s,
                               u"VAR_DATE_RAT_FIN"_s,
                               u"VAR_CODE_POPULATION"_s,
                               u"VAR_TYPE_BASE"_s,
                               u"VAR_I_BASE_COTIS"_s,
                               u"VAR_MT_SAL_REF"_s,
                               u"VAR_R_COEF_MT_SAL_REF"_s,
                               u"AFF_ID"_s,
                               u"VAR_B_DANS_CALCUL_HS"_s,
                               u"var_id_pas"_s,
                               u"VAR_I_TYPE_RGCP"_s,
                               u"VAR_PERIODE_REGUL"_s,
                               u"VAR_I_RUB_CUMUL"_s,
                               u"VAR_B_CALCUL_PERIODE_PREC"_s,
                               u"VAR_B_FORF_SOC_16"_s,
                               u"VAR_I_TABLE_LIEE"_s};
    // A null value, which Lignes skips; it keeps the tables below readable.
    const QVariant n;
    // Values go by position and must follow colonnes exactly, so a column added there needs a
    // value at the same place in every row. The row for 2000 has contract 0 and an establishment
    // id, 1400 names the regularised period 202311, and 2500 carries the previous-period mark.
    const QList<QVariantList> speciales{
        {150,
         a,
         n,
         u" T "_s,
         u"Heures à 50 %"_s,
         true,
         10.25,
         1.5,
         n,
         1,
         true,
         u"G150"_s,
         n,
         3,
         n,
         u"Mémo long\u0000"_s,
         true,
         false,
         n,
         u"100;1200"_s,
         u"20240105"_s,
         u"20240131"_s,
         u"POP1"_s,
         u"B1"_s,
         4,
         u"REF_MT"_s,
         0.75,
         17,
         true,
         u"PAS9"_s,
         2,
         n,
         1999,
         false,
         true,
         5},
        {1300,      a, n, n, u"   "_s, false, n, n, 0,    0, false, n, u"GMP"_s, n, 0, u"  "_s, false, true,
         u"2000"_s, n, n, n, n,        n,     0, n, 1.25, 0, false, n, 0,        n, 0, false,   false, 0},
        {1400,  a,           n,     u"C"_s, u"Régularisation"_s,
         false, n,           9.5,   n,      3,
         false, n,           n,     n,      n,
         n,     false,       false, n,      n,
         n,     n,           n,     n,      0,
         n,     n,           0,     false,  n,
         0,     u"202311"_s, 0,     false,  false,
         0},
        {2000,  0,     etab,  n,     u"Plafond de l'établissement"_s,
         true,  3900,  n,     n,     2,
         false, n,     n,     n,     n,
         n,     false, false, n,     n,
         n,     n,     n,     n,     0,
         n,     n,     0,     false, n,
         0,     n,     0,     false, false,
         0},
        {2500, a, n, n, n, false, n, 5.5, n, 3, false, n, n, n, n, n,    false, false,
         n,    n, n, n, n, n,     0, n,   n, 0, false, n, 0, n, 0, true, false, 0},
    };
    // These rows join the bulk rows already in March; their codes differ from 100 and 1200, so no
    // key is met twice.
    auto ds = Lignes(colonnes, speciales);
    M->AjouterVariablesActivite(ds.get(), 2024, 3);
    // The same rows one month earlier, the previous-period mark on the pension row only in March.
    ds = Lignes(colonnes, {speciales[0], speciales[2], speciales[3]});
    M->AjouterVariablesActivite(ds.get(), 2024, 2);

    // Rows added from records, as the partial-activity export and the reports do.
    TInfosVariable horaire = M->InfosRubrique(1999);
    horaire.Montants[1] = Currency::FromDouble(151.67);
    horaire.ZeroNull[1] = false;
    horaire.Reference[4] = u"REF_HORAIRE"_s;
    horaire.RefCoeff[4] = Currency::FromDouble(1.1);
    horaire.VarRubCumul = 7;
    horaire.TableLiee = 2;
    horaire.IdTableLiee = 12;
    horaire.AffiliationOcId = 4;
    horaire.IgnorerMinSMIC = true;
    horaire.IgnorerMinConv = true;
    horaire.VarDateRatDeb = 45292;
    horaire.VarNbrJoursPss = 30;
    // Goes on to April, a month without any other contract row, so April shows B's schedule row
    // over otherwise bare upper layers.
    for (int mois = 1; mois <= 4; ++mois)
        M->AjouterVariableActivite(horaire, b, 2024, mois);
    TInfosVariable net = M->InfosRubrique(6100);
    net.VarCode = 6100;
    net.Montants[3] = Currency(-12);
    net.ZeroNull[3] = false;
    // Marked rows in February and March let the previous-period lookups of January and February
    // reach one month ahead: -12 for January, -15 for February.
    net.CalculSurPeriodePrec = true;
    M->AjouterVariableActivite(net, c3, 2024, 2);
    net.Montants[3] = Currency(-15);
    M->AjouterVariableActivite(net, c3, 2024, 3);
    TInfosVariable taux = M->InfosRubrique(2500);
    taux.Montants[5] = Currency::FromDouble(6.01);
    taux.ZeroNull[5] = false;
    taux.GriCode[6] = u"GRILLE"_s;
    taux.ForfaitSocial16 = true;
    // The establishment rows stop at March, so April gives the rate of 2500 without this layer.
    for (int mois = 1; mois <= 3; ++mois)
        M->AjouterVariableEtablissement(taux, etab, 2024, mois);

    QStringList toutes;
    // Limits the activity level to three codes in the "niveaux prec" lookups; for the other codes
    // the contract's row has to be ignored.
    const QStringList niveauAct{u"100"_s, u"1300"_s, u"6100"_s};
    // One month gives 381 lines: a heading, then for each of 10 codes 2 general lookups and 12 for
    // each of 3 contracts. Four months make 1524, and the duplicate check below adds 2.
    for (int mois = 1; mois <= 4; ++mois) {
        toutes << u"# %1/2024 brut [%2] non imposable [%3]"_s.arg(mois).arg(
            M->ListeVariablesDeBrutActivite(2024, mois), M->ListeVariablesNonImposablesActivite(2024, mois));
        for (int code : codes) {
            toutes << u"general %1 %2"_s.arg(code).arg(
                Champs(M->InfosVariableGenerale(code, 2024, mois, false)));
            toutes << u"general prec %1 %2"_s.arg(code).arg(
                Champs(M->InfosVariableGenerale(code, 2024, mois, true)));
            for (int ctt : contrats) {
                // Contracts are written as A, B and C, and the establishment as 0 or 1, so the
                // recorded text does not depend on the ids the demo base hands out.
                const QString cle = u"%1 %2 "_s.arg(code).arg(ctt == a ? u"A"_s : ctt == b ? u"B"_s : u"C"_s);
                for (int e : {0, etab})
                    for (const QString &conv : {QString(), u"1486"_s}) {
                        const QString forme = cle + u"etab %1 conv [%2] "_s.arg(e ? 1 : 0).arg(conv);
                        toutes << forme + u"activite "_s +
                                      Champs(M->InfosVariableActiviteHorsRegul(code, 2024, mois, ctt, false,
                                                                               e, conv));
                        toutes << forme + u"superieur "_s +
                                      Champs(M->InfosVariableActiviteHorsRegul(code, 2024, mois, ctt, true, e,
                                                                               conv));
                    }
                toutes << cle + u"niveaux prec "_s +
                              Champs(M->InfosVariableActiviteHorsRegul(
                                  code, 2024, mois, ctt, nullptr, &niveauAct, false, etab, QString(), true));
                toutes << cle + u"prec "_s +
                              Champs(M->InfosVariableActiviteHorsRegul(code, 2024, mois, ctt, nullptr,
                                                                       nullptr, false, 0, u"1486"_s, true));
                toutes << cle + u"regul 11/2023 "_s +
                              Champs(M->InfosVariableActiviteRegul(code, 2024, mois, 2023, 11, ctt, false,
                                                                   etab, QString(), false));
                // The regularised month equals the payroll month, which the module treats as a
                // lookup without regularisation; here it is combined with the previous-period
                // search.
                toutes << cle + u"regul meme mois "_s +
                              Champs(M->InfosVariableActiviteRegul(code, 2024, mois, 2024, mois, ctt, nullptr,
                                                                   nullptr, false, 0, QString(), true));
            }
        }
    }
    try {
        // ds still holds the February rows added earlier, so every one of them is a duplicate.
        // Either outcome writes one line, which keeps the line count the same.
        M->AjouterVariablesActivite(ds.get(), 2024, 2);
        toutes << u"doublon accepte"_s;
    } catch (const Exception &e) {
        toutes << u"doublon refuse: "_s + e.Message();
    }
    // Records February's gross list once more, to show whether the refused rows left a trace.
    toutes << u"# apres doublon brut [%1]"_s.arg(M->ListeVariablesDeBrutActivite(2024, 2));
    const QByteArray contenu = toutes.join(u"\n"_s).toUtf8() + '\n';

    QFile golden(CheminEssai("TEST_DATA_DIR") + u"/documents/infos_variable_dossier.txt"_s);
    // With this variable set the test rewrites the recorded file from the present answers and
    // returns without comparing. Set it only when a change in the answers is intended, and read
    // the difference in the file afterwards.
    if (qEnvironmentVariableIsSet("QEL_ECRIRE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(contenu);
        return;
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // Line by line, so that a difference names its lookup.
    const QStringList attendues = QString::fromUtf8(golden.readAll()).split(u'\n');
    const QStringList obtenues = QString::fromUtf8(contenu).split(u'\n');
    // Runs to the longer of the two lists; value() gives an empty string past the end, so a
    // missing line is compared like any other.
    for (qsizetype i = 0; i < qMax(attendues.size(), obtenues.size()); ++i) {
        EXPECT_EQ(obtenues.value(i).toStdString(), attendues.value(i).toStdString()) << "line " << i + 1;
        // Stops at the first difference, because one inserted or missing line would make all the
        // following ones differ as well.
        if (attendues.value(i) != obtenues.value(i))
            break;
    }
}
