#include "documents/InfosVariable.h"
#include "base/Exception.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class InfosVariable : public DonneesDemo::AvecDonneesDemo
{
protected:
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        if (!IsSkipped())
            M = std::make_unique<TQelModuleInfosVariables>(D().Commune->Base());
    }
    std::unique_ptr<TQelModuleInfosVariables> M;
};

// A dossier-level dataset of the columns given (names in any case), one row per list of values.
std::unique_ptr<TDataSet> Lignes(const QStringList &Colonnes, const QList<QVariantList> &Valeurs)
{
    auto ds = std::make_unique<TDataSet>();
    for (const QString &c : Colonnes) {
        const QString n = c.toUpper();
        const TFieldType type = n.contains(u"_R_"_s)                           ? ftFloat
                                : n.endsWith(u"_ID"_s) || n.contains(u"_I_"_s) ? ftInteger
                                : n.contains(u"_B_"_s)                         ? ftBoolean
                                                                               : ftString;
        ds->FieldDefs().Add(c, type, type == ftString ? 100 : 0);
    }
    ds->Open();
    for (const QVariantList &l : Valeurs) {
        ds->Append();
        for (int i = 0; i < l.size(); ++i)
            if (!l[i].isNull())
                ds->Fields(i)->SetValue(l[i]);
        ds->Post();
    }
    return ds;
}

double Mt(const TInfosVariable &I, int i)
{
    return I.Montants[size_t(i)].ToDouble();
}

} // namespace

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
        const TInfosVariable i = M->InfosVariableGenerale(2000, c.Annee, c.Mois, c.Prec);
        SCOPED_TRACE(u"%1/%2"_s.arg(c.Mois).arg(c.Annee).toStdString());
        EXPECT_EQ(i.VarCode, 2000);
        EXPECT_EQ(i.VarLib, c.Libelle);
        EXPECT_EQ(i.ZeroNull[1], c.Plafond < 0);
        if (c.Plafond >= 0) {
            EXPECT_DOUBLE_EQ(Mt(i, 1), c.Plafond);
        }
        EXPECT_TRUE(i.ZeroNull[3]); // a null column stays absent, not 0
    }
    EXPECT_EQ(M->NbMoisCharges(), 3);
    M->Init();
    EXPECT_EQ(M->NbMoisCharges(), 0);
}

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
    EXPECT_EQ(M->InfosRubrique(4242).VarCode, 0);
    const TInfosVariable inconnue = M->InfosVariableGenerale(4242, 2024, 2, false);
    EXPECT_EQ(inconnue.VarCode, 4242);
    EXPECT_EQ(inconnue.VarExcedentRetPrev, 3);
}

TEST_F(InfosVariable, LaCoucheConventionnelleNeChangeQueCeQuElleTient)
{
    const TInfosVariable sans = M->InfosVariableActiviteHorsRegul(2500, 2024, 2, 0, true, 0, QString());
    EXPECT_DOUBLE_EQ(Mt(sans, 2), 3.15);
    EXPECT_FALSE(sans.CRDS);
    const TInfosVariable avec = M->InfosVariableActiviteHorsRegul(2500, 2024, 2, 0, true, 0, u"1486"_s);
    EXPECT_DOUBLE_EQ(Mt(avec, 2), 4.01);
    EXPECT_TRUE(avec.CRDS);
    EXPECT_DOUBLE_EQ(Mt(avec, 5), 4.72);
    EXPECT_TRUE(avec.ZeroNull[1]);
}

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
    M->AjouterVariablesActivite(ds.get(), 2024, 2);
    TInfosVariable etabRow = M->InfosRubrique(100);
    etabRow.Montants[2] = Currency(12);
    etabRow.ZeroNull[2] = false;
    M->AjouterVariableEtablissement(etabRow, etab, 2024, 2);

    const TInfosVariable v100 = M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, false, etab, QString());
    EXPECT_DOUBLE_EQ(Mt(v100, 1), 1500); // the value wins over the grid, which is kept
    EXPECT_FALSE(v100.ZeroNull[1]);
    EXPECT_EQ(v100.GriCode[1], u"G1"_s);
    EXPECT_DOUBLE_EQ(Mt(v100, 2), 12); // from the establishment row
    EXPECT_EQ(v100.VarLib, u" "_s);    // exactly one blank replaces the label

    const TInfosVariable v150 = M->InfosVariableActiviteHorsRegul(150, 2024, 2, a, false, etab, QString());
    EXPECT_TRUE(v150.ZeroNull[1]);
    EXPECT_EQ(v150.RubsTot[1], u"100;1200"_s);
    EXPECT_TRUE(v150.GriCode[1].isEmpty());
    EXPECT_TRUE(v150.Reference[1].isEmpty());
    EXPECT_EQ(v150.VarLib, u"Heures supplémentaires"_s); // two blanks leave the upper label

    const TInfosVariable v1200 = M->InfosVariableActiviteHorsRegul(1200, 2024, 2, a, false, etab, QString());
    EXPECT_EQ(v1200.Reference[2], u"REF_X"_s);
    EXPECT_DOUBLE_EQ(v1200.RefCoeff[2].ToDouble(), 2.5);
    EXPECT_EQ(v1200.GriCode[1], u"G2"_s); // the grid keeps the reference's coefficient column
    EXPECT_TRUE(v1200.ZeroNull[1]);

    const TInfosVariable v1400 = M->InfosVariableActiviteHorsRegul(1400, 2024, 2, a, false, etab, QString());
    EXPECT_DOUBLE_EQ(Mt(v1400, 2), 7); // the value wins over the reference
    EXPECT_TRUE(v1400.Reference[2].isEmpty());
    EXPECT_EQ(v1400.RefCoeff[2].Raw(), 0);

    // Stopping at the upper levels, or a level list without the code, leaves the activity row out.
    EXPECT_TRUE(M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, true, etab, QString()).ZeroNull[1]);
    const QStringList niveauAct{u"150"_s};
    EXPECT_TRUE(
        M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, nullptr, &niveauAct, false, etab, QString(), false)
            .ZeroNull[1]);
    M->RazVariablesDossier();
    EXPECT_TRUE(M->InfosVariableActiviteHorsRegul(100, 2024, 2, a, false, etab, QString()).ZeroNull[1]);
}

TEST_F(InfosVariable, UnContratNeRecoitJamaisLaVariableDUnAutre)
{
    // Contract A has its base salary; contract B, of the same employee and establishment, has none.
    TInfosVariable salaire = M->InfosRubrique(100);
    salaire.Montants[1] = Currency(2000);
    salaire.ZeroNull[1] = false;
    M->AjouterVariableActivite(salaire, int(D().ContratA), 2024, 2);
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(100, 2024, 2, int(D().ContratA), false, 0, QString()), 1), 2000);
    const TInfosVariable b =
        M->InfosVariableActiviteHorsRegul(100, 2024, 2, int(D().ContratB), false, 0, QString());
    EXPECT_TRUE(b.ZeroNull[1]);
    EXPECT_EQ(b.Montants[1].Raw(), 0);
    const TInfosVariable bPrec = M->InfosVariableActiviteHorsRegul(100, 2024, 1, int(D().ContratB), nullptr,
                                                                   nullptr, false, 0, QString(), true);
    EXPECT_TRUE(bPrec.ZeroNull[1]);
}

TEST_F(InfosVariable, LaPeriodePrecedenteNeVautQueMarqueeAinsi)
{
    const int a = int(D().ContratA);
    TInfosVariable propre = M->InfosRubrique(150);
    propre.Montants[3] = Currency(10);
    propre.ZeroNull[3] = false;
    M->AjouterVariableActivite(propre, a, 2024, 1);
    TInfosVariable suivant = propre;
    suivant.Montants[3] = Currency(30);
    M->AjouterVariableActivite(suivant, a, 2024, 2);
    // Not marked for the previous period: the month's own row.
    EXPECT_DOUBLE_EQ(
        Mt(M->InfosVariableActiviteHorsRegul(150, 2024, 1, a, nullptr, nullptr, false, 0, QString(), true),
           3),
        10);
    TInfosVariable marque = propre;
    marque.VarCode = 1400;
    marque.CalculSurPeriodePrec = true;
    marque.Montants[3] = Currency(40);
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

TEST_F(InfosVariable, LaRegularisationLitLeMoisRegulariseEtSaCle)
{
    const int a = int(D().ContratA);
    TInfosVariable regul = M->InfosRubrique(100);
    regul.VarPeriodeRegul = u"202311"_s;
    regul.Montants[1] = Currency(55);
    regul.ZeroNull[1] = false;
    M->AjouterVariableActivite(regul, a, 2024, 2);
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
    const TInfosVariable hors = M->InfosVariableActiviteHorsRegul(2000, 2024, 2, a, false, 0, QString());
    EXPECT_EQ(meme.VarLib, hors.VarLib);
    EXPECT_EQ(meme.Montants, hors.Montants);
    EXPECT_EQ(meme.ZeroNull, hors.ZeroNull);
}

TEST_F(InfosVariable, LesListesDeBrutEtDeNonImposableSuiventLaTable)
{
    const int a = int(D().ContratA);
    for (int code : {150, 2500, 1999, 6100}) {
        TInfosVariable v = M->InfosRubrique(code);
        v.VarCode = code;
        M->AjouterVariableActivite(v, a, 2024, 3);
    }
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

    EXPECT_EQ(M->ListeRubriquesFamilles(u"REMUNERATION=PRIME"_s, QString(), true), u"1200;1300;1400"_s);
    EXPECT_EQ(M->ListeRubriquesFamilles(u"REMUNERATION=PRIME"_s, u"QELPAIE=EXCLUE"_s, true), u"1200;1400"_s);
    // The first not used in the regularisation period, the default exclusion applied (1300).
    EXPECT_EQ(
        M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200202311"_s}, u"202311"_s, QString()),
        1400);
    EXPECT_EQ(M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200"_s}, u"202311"_s, QString()),
              1200);
    EXPECT_EQ(M->TrouverRubriqueSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1200202311"_s, u"1400202311"_s},
                                              u"202311"_s, QString()),
              -1);
    EXPECT_EQ(M->TrouverRubriqueUtiliseSelonFamilles(u"REMUNERATION=PRIME"_s, {u"1400"_s, u"1300"_s}), 1300);
    EXPECT_EQ(M->TrouverRubriqueUtiliseSelonFamilles(u"COTISATION=*"_s, {u"1400"_s}), -1);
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
    EXPECT_TRUE(sai.BaseSal && sai.TxSal && !sai.MtSal);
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
    EXPECT_EQ(M->GetNumMemoire(u"cumul_net"_s), u"8"_s);
    EXPECT_EQ(M->GetNumMemoire(u"ABSENTE"_s), QString());
}
