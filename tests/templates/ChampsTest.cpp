// Data fields merged from a small SQLite base, written back, calculated fields, system values and
// the chart element's series.
#include "dal/QELTable.h"
#include "platform/dataset/Field.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/ImpressionMQT.h"
#include "tests/templates/BaseEssai.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// PARAM (key CLE) with three rows, on a fresh SQLite file.
class ChampsTest : public BaseEssai
{
protected:
    void SetUp() override
    {
        BaseEssai::SetUp();
        Executer(u"CREATE TABLE PARAM (CLE VARCHAR(20) PRIMARY KEY, VALEUR VARCHAR(50), NB INTEGER)"_s);
        Executer(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES ('TAUX', '12,5', 3)"_s);
        Executer(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES ('NOM', 'Dupont', 7)"_s);
        Executer(u"INSERT INTO PARAM (CLE, VALEUR, NB) VALUES ('FORMULE', '#CHAMP_DESTINATION', 2)"_s);
        table.SetDataBase(&base);
        table.SetTableName(u"PARAM"_s);
        table.Open();
    }
    TQELTable table;
};

} // namespace

TEST(CodesTest, MergeFieldAndKeyAreTheTwoPartsOfTheCode)
{
    TCRubrique champ;
    EXPECT_EQ(champ.Code, u"AUCUN_CODE"_s);
    EXPECT_EQ(champ.Caption, u"[AUCUN_CODE]"_s);
    champ.Code = u"VALEUR"_s;
    EXPECT_EQ(champ.ChampDeFusion(), u"VALEUR"_s);
    EXPECT_EQ(champ.CleDeFusion(), QString());
    champ.SetCleDeFusion(u"TAUX"_s);
    EXPECT_EQ(champ.Code, u"VALEUR;TAUX"_s);
    champ.SetCleDeFusion(QString());
    EXPECT_EQ(champ.Code, u"VALEUR"_s);
    champ.Code = u"A;B;C"_s;
    EXPECT_EQ(champ.ChampDeFusion(), u"A"_s);
    EXPECT_EQ(champ.CleDeFusion(), u"B;C"_s);
}

TEST_F(ChampsTest, DataFieldsMergeByKeyOrAtTheCurrentRecord)
{
    TCRubrique champ;
    champ.Donnees = &table;
    champ.TypeChamp = 0;
    champ.Code = u"VALEUR;NOM"_s;
    champ.Fusion();
    EXPECT_EQ(champ.Valeur, u"Dupont"_s);
    EXPECT_EQ(champ.Caption, u"Dupont"_s);

    // An unknown key or field is logged and shows "#CHAMP"; the value stays.
    for (const QString &code : {u"VALEUR;ABSENTE"_s, u"INCONNU;NOM"_s}) {
        champ.Code = code;
        champ.Fusion();
        EXPECT_EQ(champ.Caption, u"#CHAMP"_s) << code.toStdString();
        EXPECT_EQ(champ.Valeur, u"Dupont"_s);
    }

    // Without key, the current record; numbers through their display kind.
    ASSERT_TRUE(RechercherCle(table, u"TAUX"_s));
    TCRubrique nombre;
    nombre.Donnees = &table;
    nombre.Code = u"NB"_s;
    nombre.Fusion();
    EXPECT_EQ(nombre.EnDecimal(), 3.0);

    // A query cannot be positioned on a key.
    TQELQuery requete;
    requete.SetDataBase(&base);
    requete.SetSQL(u"SELECT * FROM PARAM"_s);
    requete.Open();
    champ.Donnees = &requete;
    champ.Code = u"VALEUR;NOM"_s;
    champ.Fusion();
    EXPECT_EQ(champ.Caption, u"#CHAMP"_s);
}

TEST_F(ChampsTest, EditedValuesGoBackToTheirRecord)
{
    TCRubrique champ;
    champ.Donnees = &table;
    champ.Code = u"VALEUR;NOM"_s;
    champ.Fusion();
    champ.Valeur = u"Martin"_s;
    champ.MAJDonnees();
    TQELQuery relue;
    relue.SetDataBase(&base);
    relue.SetSQL(u"SELECT VALEUR FROM PARAM WHERE CLE = 'NOM'"_s);
    relue.Open();
    EXPECT_EQ(relue.FieldByName(u"VALEUR"_s)->AsString(), u"Martin"_s);

    // Cancelling an entry: "0" for an integer, empty otherwise; the band stays marked changed.
    TCBande bande;
    champ.SetBandeMere(&bande);
    champ.AnnulerSaisie();
    EXPECT_EQ(champ.Valeur, QString());
    EXPECT_TRUE(bande.Modifie);
    EXPECT_FALSE(champ.Modifie());
    champ.Valeur = u"12"_s;
    champ.AnnulerSaisie();
    EXPECT_EQ(champ.Valeur, u"0"_s);
}

TEST_F(ChampsTest, CalculatedFieldsTakeTheirOperandsFromTheBand)
{
    TCBande bande;
    TCRubrique taux;
    taux.Donnees = &table;
    taux.Code = u"NB"_s;
    TCDyna assiette;
    assiette.Code = u"BASE"_s;
    assiette.SurEvaluer = [](TCChampDynamique *c) { c->SetEnChaine(u"200"_s); };
    TCCalcul produit;
    produit.Code = u"PRODUIT"_s;
    produit.Formule = u"[BASE]*[NB]"_s;
    for (TCComposant *c : std::initializer_list<TCComposant *>{&taux, &assiette, &produit})
        bande.ComposantsEnfants().Ajoute(c);
    produit.SetBandeMere(&bande);
    ASSERT_TRUE(RechercherCle(table, u"TAUX"_s));
    taux.Fusion();
    assiette.Evaluer();
    produit.Calculer(false);
    EXPECT_EQ(produit.EnDecimal(), 600.0);

    // Computed once until invalidated: a changed operand is not seen.
    assiette.SetEnChaine(u"100"_s);
    produit.Calculer(false);
    EXPECT_EQ(produit.EnDecimal(), 600.0);
    produit.InvaliderResultat();
    produit.Calculer(false);
    EXPECT_EQ(produit.EnDecimal(), 300.0);

    // A running total adds each forced computation.
    TCCalcul total;
    total.Code = u"TOTAL"_s;
    total.TypeCalcul = tcSomme;
    total.Formule = u"[BASE]"_s;
    total.SetBandeMere(&bande);
    total.SetEnDecimal(0);
    total.Calculer(true);
    total.Calculer(true);
    EXPECT_EQ(total.EnDecimal(), 200.0);

    // Failures show their marker in the field instead of stopping the run.
    const struct
    {
        QString Formule, Marqueur;
    } echecs[] = {{u"[BASE]/0"_s, u"#DPZ"_s},
                  {u"[ABSENT]+1"_s, u"#CALCUL"_s},
                  {u"INCONNU*2"_s, u"#CALCUL"_s},
                  // Beyond what the kept result (ten-thousandths in 64 bits) can hold.
                  {u"56666666666666666+1"_s, u"#CALCUL"_s},
                  {u"0-[BASE]*10^15"_s, u"#CALCUL"_s}};
    for (const auto &e : echecs) {
        TCCalcul calcul;
        calcul.Code = u"X"_s;
        calcul.Formule = e.Formule;
        calcul.SetBandeMere(&bande);
        EXPECT_NO_THROW(calcul.Calculer(true));
        EXPECT_EQ(calcul.Valeur, e.Marqueur) << e.Formule.toStdString();
    }
    // "#DPZ" passes on to the fields that use it.
    TCCalcul dpz;
    dpz.Code = u"DPZ"_s;
    dpz.SetEnChaine(u"#DPZ"_s);
    EXPECT_THROW(dpz.EnDecimal(), EZeroDivide);
}

TEST(CalculTest, FieldsThatDependOnThemselvesGetAnErrorValue)
{
    // Each case: the calculated fields (code, formula, running total or not) beside a data value X of
    // 2, and the values they end with; "#CYCLE" for the fields in the cycle and those that use one.
    struct TDef
    {
        QString Code, Formule;
        bool Total = false;
    };
    const struct
    {
        const char *Nom;
        QList<TDef> Champs;
        QStringList Valeurs;
        QStringList EnCycle;
    } cas[] = {
        {"itself", {{u"A"_s, u"[A]+1"_s}}, {u"#CYCLE"_s}, {u"A"_s}},
        {"two fields",
         {{u"A"_s, u"[B]+1"_s}, {u"B"_s, u"[A]+1"_s}, {u"C"_s, u"[X]+1"_s}},
         {u"#CYCLE"_s, u"#CYCLE"_s, u"3"_s},
         {u"A"_s, u"B"_s}},
        {"three fields and one that uses them",
         {{u"A"_s, u"[B]*2"_s}, {u"B"_s, u"[C]+1"_s}, {u"C"_s, u"[A]-1"_s}, {u"D"_s, u"[X]+[A]"_s}},
         {u"#CYCLE"_s, u"#CYCLE"_s, u"#CYCLE"_s, u"#CYCLE"_s},
         {u"A"_s, u"B"_s, u"C"_s}},
        {"through a running total",
         {{u"T"_s, u"[A]"_s, true}, {u"A"_s, u"[T]+1"_s}},
         {u"#CYCLE"_s, u"#CYCLE"_s},
         {u"T"_s, u"A"_s}},
        {"inside parentheses",
         {{u"A"_s, u"([B]+1)*2"_s}, {u"B"_s, u"[A]*3"_s}},
         {u"#CYCLE"_s, u"#CYCLE"_s},
         {u"A"_s, u"B"_s}},
        {"a shared operand is no cycle",
         {{u"A"_s, u"[B]+[C]"_s}, {u"B"_s, u"[C]*2"_s}, {u"C"_s, u"[X]"_s}},
         {u"6"_s, u"4"_s, u"2"_s},
         {}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        TCBande bande;
        TCDyna x;
        x.SetCode(u"X"_s);
        x.SetEnChaine(u"2"_s);
        bande.ComposantsEnfants().Ajoute(&x);
        std::vector<std::unique_ptr<TCCalcul>> champs;
        for (const TDef &d : c.Champs) {
            auto &champ = *champs.emplace_back(std::make_unique<TCCalcul>());
            champ.SetCode(d.Code);
            champ.Formule = d.Formule;
            champ.TypeCalcul = d.Total ? tcSomme : tcAucun;
            champ.SetEnDecimal(0);
            bande.ComposantsEnfants().Ajoute(&champ);
            champ.SetBandeMere(&bande);
        }
        // Computed in the band's order, then each forced: always an end and the same values.
        for (bool forcer : {false, true}) {
            for (auto &champ : champs) {
                if (!forcer)
                    champ->InvaliderResultat();
                EXPECT_NO_THROW(champ->Calculer(forcer));
            }
            QStringList valeurs;
            for (const auto &champ : champs)
                valeurs << champ->Valeur;
            EXPECT_EQ(valeurs, c.Valeurs);
        }
        // The designer's check finds the same cycles before anything is computed.
        for (const auto &champ : champs) {
            const QStringList cycle = CycleDeCalcul(*champ, champ->Formule);
            EXPECT_EQ(!cycle.isEmpty(), c.EnCycle.contains(champ->Code)) << qPrintable(champ->Code);
            if (!cycle.isEmpty()) {
                EXPECT_EQ(cycle.first(), champ->Code);
                EXPECT_EQ(cycle.last(), champ->Code);
            }
        }
        if (!c.EnCycle.isEmpty())
            EXPECT_THROW(champs.front()->EnDecimal(), ECalculCirculaire);
        bande.ComposantsEnfants().ToutEffacer();
    }
}

// A long chain of calculated fields, each using the next, is computed whichever field is asked first,
// without nesting as deep as the chain; a cycle too long for the look-ahead ends in error values, never
// in a crash.
TEST(CalculTest, LongChainsOfFieldsAreComputedWithoutDeepNesting)
{
    const struct
    {
        const char *Nom;
        int Longueur;
        bool Boucle;
    } cas[] = {{"chain", 5000, false}, {"cycle", 600, true}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Nom);
        TCBande bande;
        TCDyna x;
        x.SetCode(u"X"_s);
        x.SetEnChaine(u"2"_s);
        bande.ComposantsEnfants().Ajoute(&x);
        // C0 = [C1]+1, C1 = [C2]+1, ... and the last one takes X, or C0 for the cycle.
        std::vector<std::unique_ptr<TCCalcul>> champs;
        for (int i = 0; i < c.Longueur; ++i) {
            auto &champ = *champs.emplace_back(std::make_unique<TCCalcul>());
            champ.SetCode(u"C%1"_s.arg(i));
            champ.Formule = i + 1 < c.Longueur ? u"[C%1]+1"_s.arg(i + 1) : c.Boucle ? u"[C0]+1"_s : u"[X]"_s;
            bande.ComposantsEnfants().Ajoute(&champ);
            champ.SetBandeMere(&bande);
        }
        for (auto &champ : champs)
            EXPECT_NO_THROW(champ->Calculer(false));
        if (c.Boucle) {
            for (const auto &champ : champs)
                ASSERT_TRUE(champ->Valeur.startsWith(u'#')) << qPrintable(champ->Code + u' ' + champ->Valeur);
        } else {
            EXPECT_EQ(champs.front()->Valeur, QString::number(2 + c.Longueur - 1));
            EXPECT_EQ(champs.back()->Valeur, u"2"_s);
        }
        bande.ComposantsEnfants().ToutEffacer();
    }
}

// A long cycle of calculated fields (a crafted or foreign template) is found once, by the look-ahead:
// every field of it gets the cycle's error, a field that uses it too, and each field is computed (its
// computations counted as they end) once when asked, and once more at most as another's operand.
TEST(CalculTest, ALongCycleIsFoundOnceAndEachFieldComputedOnce)
{
    constexpr int longueur = 1000;
    TCBande bande;
    std::vector<std::unique_ptr<TCCalcul>> champs;
    QHash<QString, int> calculs;
    for (int i = 0; i <= longueur; ++i) {
        auto &champ = *champs.emplace_back(std::make_unique<TCCalcul>());
        // C0 = [C1]+1 ... C999 = [C0]+1, and U (last) uses the cycle.
        champ.SetCode(i < longueur ? u"C%1"_s.arg(i) : u"U"_s);
        champ.Formule = i < longueur ? u"[C%1]+1"_s.arg((i + 1) % longueur) : u"[C500]*2"_s;
        champ.SurCalculer = [&calculs](TCChampDynamique *C) { ++calculs[C->Code]; };
        bande.ComposantsEnfants().Ajoute(&champ);
        champ.SetBandeMere(&bande);
    }
    for (auto &champ : champs)
        EXPECT_NO_THROW(champ->Calculer(false));
    int total = 0;
    for (const auto &champ : champs) {
        EXPECT_EQ(champ->Valeur, u"#CYCLE"_s) << qPrintable(champ->Code);
        EXPECT_LE(calculs.value(champ->Code), 2) << qPrintable(champ->Code);
        total += calculs.value(champ->Code);
    }
    EXPECT_LE(total, 2 * (longueur + 1));
    EXPECT_THROW(champs.back()->EnDecimal(), ECalculCirculaire);
    bande.ComposantsEnfants().ToutEffacer();
}

TEST_F(ChampsTest, ADynamicCalculationReadsItsFormulaFromTheData)
{
    TCBande bande;
    TCCalculDyna calcul;
    calcul.Donnees = &table;
    // The formula field holds "#CHAMP_DESTINATION": the formula is in the response field.
    calcul.ChampFusion = u"VALEUR"_s;
    calcul.Code = u"CLE;FORMULE"_s;
    calcul.SetBandeMere(&bande);
    calcul.Evaluer();
    EXPECT_EQ(calcul.Formule, u"FORMULE"_s);
    // Then an ordinary formula, "12,5" read with the program's decimal comma.
    calcul.Code = u"NB;TAUX"_s;
    calcul.Evaluer();
    EXPECT_EQ(calcul.EnDecimal(), 12.5);
}

TEST(SystemeTest, PageNumbers)
{
    TCSysteme page;
    page.SetCode(u"PAGE(G)"_s);
    page.NbPagesAvant = 10;
    page.NumeroDePageLocal = 3;
    page.Evaluer();
    EXPECT_EQ(page.Valeur, u"13"_s);
    page.SetCode(u"PAGE(L)"_s);
    page.Evaluer();
    EXPECT_EQ(page.Valeur, u"3"_s);
    page.NumeroDePageLocal = 0;
    page.Evaluer();
    EXPECT_EQ(page.Valeur, QString());
}

TEST(GraphiqueTest, SeriesAreStoredExactlyInTheirBuffer)
{
    TCChart chart;
    EXPECT_EQ(chart.NbSeries(), 0);
    TCSerie barres{u"Salaires"_s, 0, u'V', 255, u"BRUT;\"Brut\"\\NET;\"Net\""_s};
    TCSerie secteurs{u"Parts"_s, 1, u'N', -16777201, QString()};
    chart.AjouterSerie(barres);
    chart.AjouterSerie(secteurs);
    EXPECT_EQ(chart.Buffer(),
              u"\u00FFSalaires;0;V;255;BRUT;\"Brut\"\\NET;\"Net\"\u00FFParts;1;N;-16777201;"_s);
    EXPECT_EQ(chart.Series.size(), 4096);
    EXPECT_EQ(static_cast<unsigned char>(chart.Series.at(0)), 0xFF);
    EXPECT_EQ(chart.LSeries(1).Champs, barres.Champs);
    EXPECT_EQ(chart.LSeries(2).Couleur, -16777201);
    EXPECT_EQ(chart.RechercherSerie(u"Parts"_s), 2);
    EXPECT_EQ(chart.RechercherSerie(u"parts"_s), -1);

    // Read back from its record: the same series.
    TCChart relu;
    const QByteArray record = chart.Copier();
    relu.Coller(TBlocLecture(record.constData(), static_cast<int>(record.size())));
    EXPECT_EQ(relu.Buffer(), chart.Buffer());

    secteurs.NomSerie = u"Répartition"_s;
    chart.ESeries(2, secteurs);
    EXPECT_EQ(chart.LSeries(2).NomSerie, u"Répartition"_s);
    chart.ESeries(3, secteurs);
    EXPECT_EQ(chart.NbSeries(), 2);
    chart.EffacerSerie(1);
    chart.EffacerSerie(1);
    EXPECT_EQ(chart.Buffer(), QString());
    EXPECT_THROW(chart.SetBuffer(QString(4097, u'x')), EMoteurImpression);
}

TEST(GraphiqueTest, PointsComeFromTheFieldsOfTheBand)
{
    TCBande bande;
    TCDyna brut, net;
    brut.Code = u"BRUT"_s;
    brut.SetEnChaine(u"2500"_s);
    net.Code = u"NET"_s;
    net.SetEnChaine(u"pas un nombre"_s);
    bande.ComposantsEnfants().Ajoute(&brut);
    bande.ComposantsEnfants().Ajoute(&net);
    TCChart chart;
    chart.AjouterSerie({u"Paie"_s, 2, u'V', 0, u"BRUT;\"Brut\"\\NET;\"Net\"\\SANSGUILLEMET"_s});
    chart.SetBandeMere(&bande);
    ASSERT_EQ(chart.Points().size(), 1);
    const auto &points = chart.Points().first();
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].Libelle, u"Brut"_s);
    EXPECT_EQ(points[0].Valeur, 2500.0);
    // A value that is no number counts as 0; an entry without quote is its own code.
    EXPECT_EQ(points[1].Valeur, 0.0);
    EXPECT_EQ(points[2].Libelle, u"SANSGUILLEMET"_s.chopped(1));

    // A stored type other than bars, pie or line is refused.
    EXPECT_THROW(chart.AjouterSerie({u"Autre"_s, 7, u'V', 0, QString()}), EMoteurImpression);
    EXPECT_EQ(chart.NbSeries(), 2);
    chart.EffacerSerie(2);

    // Printed at one and a half times its size, scaled into its rectangle.
    TCanvasEnregistreur canvas;
    TImpressionMQT moteur;
    moteur.CanvasTrace = &canvas;
    chart.ImpressionMQT = &moteur;
    chart.SetBoundsRect({10, 10, 410, 210});
    chart.Imprime(TDestinationImpression::diPrevu);
    ASSERT_EQ(canvas.Journal().size(), 1);
    EXPECT_EQ(canvas.Journal()[0], u"Page 10 10 400 200 depuis 600x300"_s);
}

// The value axis reaches the lowest point as well as the highest: negative points are not cut off.
TEST(GraphiqueTest, ValueAxisHoldsNegativePoints)
{
    const struct
    {
        QString Brut, Net;
        double Bas, Haut;
    } cas[] = {
        {u"2500"_s, u"-300"_s, -330, 2750},
        {u"-100"_s, u"-300"_s, -330, 0},
        {u"2500"_s, u"100"_s, 0, 2750},
        {u"0"_s, u"0"_s, 0, 1},
    };
    for (const auto &c : cas) {
        TCBande bande;
        TCDyna brut, net;
        brut.Code = u"BRUT"_s;
        brut.SetEnChaine(c.Brut);
        net.Code = u"NET"_s;
        net.SetEnChaine(c.Net);
        bande.ComposantsEnfants().Ajoute(&brut);
        bande.ComposantsEnfants().Ajoute(&net);
        TCChart chart;
        chart.AjouterSerie({u"Paie"_s, 0, u'V', 0, u"BRUT;\"Brut\"\\NET;\"Net\""_s});
        chart.SetBandeMere(&bande);
        const auto [bas, haut] = chart.PlageValeurs();
        EXPECT_DOUBLE_EQ(bas, c.Bas) << qPrintable(c.Brut + u' ' + c.Net);
        EXPECT_DOUBLE_EQ(haut, c.Haut) << qPrintable(c.Brut + u' ' + c.Net);
    }
}

TEST_F(ChampsTest, DataCodesOfACommentZoneAreMergedFromItsSource)
{
    TCCommentaire zone;
    // No source: the designer shows the code, a document given out prints nothing there.
    zone.SetModeConception(true);
    EXPECT_EQ(zone.EvaluerCode(u"VALEUR;NOM#RA"_s), u"[VALEUR;NOM]"_s);
    zone.SetModeConception(false);
    EXPECT_EQ(zone.EvaluerCode(u"VALEUR;NOM#RA"_s), QString());
    zone.Donnees = &table;
    table.Close();
    EXPECT_EQ(zone.EvaluerCode(u"VALEUR;NOM#RA"_s), u"Dupont"_s);
    EXPECT_FALSE(table.Active()) << "closed again as it was";
    EXPECT_EQ(zone.EvaluerCode(u"VALEUR;ABSENTE#RA"_s), u"#CHAMP"_s);
    EXPECT_EQ(zone.EvaluerCode(u"NB;TAUX#RND"_s), u"           3"_s);
}
