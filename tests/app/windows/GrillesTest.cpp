#include "app/windows/AvancementDossiers.h"
#include "app/windows/GrilleSalaries.h"
#include "app/windows/VueGenerale.h"
#include "base/Exception.h"
#include "base/RegistreIni.h"
#include "tests/app/windows/Fixtures.h"
#include "ui/windows/QELFormAbstraite.h"
#include "ui/windows/QELZoom.h"

#include <gtest/gtest.h>

#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QStringList ChampsAvancement = {u"ADR_ID"_s,          u"AD_PERIODE"_s,         u"AD_I_NB_SAL"_s,
                                      u"AD_NB_BUL_TOTAL"_s, u"AD_NB_BUL_CALCULER"_s, u"AD_NB_BUL_VALIDER"_s,
                                      u"AD_NB_BUL_VIRER"_s, u"AD_NB_BUL_A_VIRER"_s,  u"AD_NB_DSN_ACCEPTER"_s,
                                      u"AD_NB_DSN_TOTAL"_s, u"AD_COMMENTAIRE"_s};

// Four dossiers listed by the client component; the third has no progress row.
struct VueEssai
{
    TVueGenerale vue;
    VueEssai()
    {
        auto avancement =
            Donnees(ChampsAvancement, {{2, u"202502"_s, 5, 0, 0, 0, 0, 0, 0, 0, QString()},
                                       {1, u"202503"_s, 10, 4, 3, 2, 1, 4, 1, 2, u"Relancer\r\nle client"_s},
                                       {4, u"202503"_s, 3, 3, 3, 3, 0, 0, 0, 0, QString()}});
        vue.RemplirGrilleDossiers({{1, u"D01"_s, u"Alpha"_s},
                                   {2, u"D02"_s, u"Beta"_s},
                                   {3, u"D03"_s, u"Gamma"_s},
                                   {4, u"X04"_s, u"Dalpha"_s}},
                                  *avancement);
    }
    TGrilleDossiers &g() { return *vue.GrilleDossiers(); }
    QString Code(int ARow) { return g().Valeur(u"CODE_DOS"_s, ARow); }
};

} // namespace

TEST(VueGenerale, DossierRowsCarryProgressBarsOverTheirTotals)
{
    VueEssai e;
    auto &g = e.g();
    ASSERT_EQ(g.NbLignesAffichees(), 3); // the dossier without a progress row is left out
    EXPECT_EQ(e.Code(1), u"D01"_s);
    EXPECT_EQ(e.Code(2), u"D02"_s);
    EXPECT_EQ(g.Valeur(u"PERIODE"_s, 1), u"03/2025"_s);
    EXPECT_EQ(g.Valeur(u"AD_ID"_s, 1), u"1"_s);

    const int calc = g.Col(u"BUL_CALC"_s);
    EXPECT_EQ(g.Cells(calc, 1), u"75"_s);
    EXPECT_EQ(g.Barre(calc, 1).Valeur, 3);
    EXPECT_EQ(g.Barre(calc, 1).Total, 4);
    EXPECT_EQ(g.Cells(g.Col(u"GENER_VIR"_s), 1), u"25"_s);
    EXPECT_EQ(g.Cells(g.Col(u"VALID_DSN"_s), 1), u"50"_s);
    // No payslip at all: empty cells, no bars.
    EXPECT_EQ(g.Cells(calc, 2), QString());
    EXPECT_EQ(g.Barre(calc, 2).Total, 0);
    EXPECT_EQ(g.Cells(g.Col(u"VALID_BUL"_s), 2), QString());
}

TEST(VueGenerale, SearchFindsCodeThenNameAndWraps)
{
    VueEssai e;
    auto &g = e.g();
    e.vue.EditRecherche()->setText(u"alpha"_s); // no code holds it: the names do
    EXPECT_EQ(g.Row(), 1);
    e.vue.ResultatSuivant();
    EXPECT_EQ(e.Code(g.Row()), u"X04"_s);
    e.vue.ResultatSuivant(); // nothing further: from the top again
    EXPECT_EQ(g.Row(), 1);
    e.vue.ResultatPrecedent(); // nothing above: from the end
    EXPECT_EQ(e.Code(g.Row()), u"X04"_s);

    e.vue.EditRecherche()->setText(u"X0"_s);
    EXPECT_EQ(e.Code(g.Row()), u"X04"_s);
    // Another dossier picked in the grid: the search text that named the last one goes.
    g.SetRow(1);
    EXPECT_TRUE(e.vue.EditRecherche()->text().isEmpty());
    EXPECT_EQ(g.Row(), 1);

    e.vue.EditRecherche()->clear();
    g.SetRow(3);
    e.vue.ResultatSuivant(); // last row, no text: row 1
    EXPECT_EQ(g.Row(), 1);
    e.vue.ResultatPrecedent(); // row 1: the last row
    EXPECT_EQ(g.Row(), 3);
}

// A text that matches nothing says so and opens nothing, whatever road reached it.
TEST(VueGenerale, SearchWithoutMatchSaysSoAndOpensNothing)
{
    VueEssai e;
    auto &g = e.g();
    QStringList ouverts;
    e.vue.SurOuvrirDossier = [&](const QString &Code) { ouverts << Code; };
    const auto entree = [&] {
        QKeyEvent appui(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(e.vue.EditRecherche(), &appui);
    };
    g.SetRow(2);
    const struct
    {
        const char16_t *Texte;
        bool Trouve;
    } cas[] = {{u"zzz", false}, {u"D02", true}, {u"Nulle part", false}, {u"beta", true}};
    for (const auto &c : cas) {
        const QString texte = QString::fromUtf16(c.Texte);
        e.vue.EditRecherche()->setText(texte);
        EXPECT_EQ(e.vue.LabelAucunResultat()->isHidden(), c.Trouve) << texte.toStdString();
        e.vue.ResultatSuivant();
        EXPECT_EQ(e.vue.LabelAucunResultat()->isHidden(), c.Trouve) << texte.toStdString();
        e.vue.ResultatPrecedent();
        EXPECT_EQ(e.vue.LabelAucunResultat()->isHidden(), c.Trouve) << texte.toStdString();
        ouverts.clear();
        entree();
        EXPECT_EQ(ouverts, c.Trouve ? QStringList{u"D02"_s} : QStringList{}) << texte.toStdString();
    }
    e.vue.EditRecherche()->clear();
    EXPECT_TRUE(e.vue.LabelAucunResultat()->isHidden());
}

// A reload under other filters keeps the dossier selected, not its row number; no row says why.
TEST(VueGenerale, ReloadKeepsTheSelectedDossierAndSaysWhyTheGridIsEmpty)
{
    VueEssai e;
    auto &g = e.g();
    g.SetRow(2);
    ASSERT_EQ(e.Code(2), u"D02"_s);
    auto sansAlpha = Donnees(ChampsAvancement, {{2, u"202502"_s, 5, 0, 0, 0, 0, 0, 0, 0, QString()},
                                                {4, u"202503"_s, 3, 3, 3, 3, 0, 0, 0, 0, QString()}});
    e.vue.RemplirGrilleDossiers(
        {{1, u"D01"_s, u"Alpha"_s}, {2, u"D02"_s, u"Beta"_s}, {4, u"X04"_s, u"Dalpha"_s}}, *sansAlpha);
    EXPECT_EQ(e.Code(g.Row()), u"D02"_s) << "the dossier moved up a row and stays selected";
    EXPECT_TRUE(e.vue.LabelGrilleVide()->isHidden());

    auto aucun = Donnees(ChampsAvancement, {});
    e.vue.RemplirGrilleDossiers({{1, u"D01"_s, u"Alpha"_s}}, *aucun);
    EXPECT_FALSE(e.vue.LabelGrilleVide()->isHidden());
    EXPECT_TRUE(e.vue.LabelGrilleVide()->text().contains(u"filtres"_s));
    e.vue.ComboDossiers()->setCurrentIndex(0);
    e.vue.RemplirGrilleDossiers({}, *aucun);
    EXPECT_TRUE(e.vue.LabelGrilleVide()->text().contains(u"Tous les dossiers"_s))
        << "an empty portfolio points to the whole list";
}

// A reload under a sort shows its rows in that sort, the cells as the rows, the selection on its dossier.
TEST(VueGenerale, ReloadShowsItsRowsInTheSort)
{
    VueEssai e;
    auto &g = e.g();
    g.Trier(g.Col(u"NB_SALARIE"_s), true);
    g.SetRow(2);
    ASSERT_EQ(e.Code(2), u"D02"_s);
    auto avancement = Donnees(ChampsAvancement, {{1, u"202503"_s, 1, 0, 0, 0, 0, 0, 0, 0, QString()},
                                                 {2, u"202502"_s, 5, 0, 0, 0, 0, 0, 0, 0, QString()},
                                                 {4, u"202503"_s, 7, 0, 0, 0, 0, 0, 0, 0, QString()}});
    e.vue.RemplirGrilleDossiers(
        {{4, u"X04"_s, u"Dalpha"_s}, {2, u"D02"_s, u"Beta"_s}, {1, u"D01"_s, u"Alpha"_s}}, *avancement);
    QStringList codes;
    QStringList cellules;
    for (int r = 1; r <= g.NbLignesAffichees(); ++r) {
        codes << e.Code(r);
        cellules << g.Cells(g.Col(u"CODE_DOS"_s), r);
    }
    EXPECT_EQ(codes, (QStringList{u"D01"_s, u"D02"_s, u"X04"_s}));
    EXPECT_EQ(cellules, codes);
    EXPECT_EQ(e.Code(g.Row()), u"D02"_s);
}

TEST(VueGenerale, SortRefusedOnCommentsAndKeptInSettings)
{
    VueEssai e;
    auto &g = e.g();
    g.CliquerCellule(g.Col(u"COMMENTAIRE"_s), 0);
    EXPECT_FALSE(g.EstTrie());
    g.CliquerCellule(g.Col(u"NB_SALARIE"_s), 0);
    EXPECT_EQ(e.Code(1), u"X04"_s); // 3 employees first
    g.CliquerCellule(g.Col(u"NB_SALARIE"_s), 0);
    EXPECT_EQ(e.Code(1), u"D01"_s);
    EXPECT_FALSE(g.TriCroissant());

    TRegistreIni registre(TVueGenerale::RacineBaseRegistre);
    e.vue.EcrireTri(registre);
    EXPECT_EQ(registre.ReadInteger(TVueGenerale::SectionRegistre, u"AdvColumnGridDossierTriOrdre"_s, 0), -1);

    VueEssai relue;
    relue.vue.LireTri(registre);
    EXPECT_EQ(relue.g().ColonneTri(), relue.g().Col(u"NB_SALARIE"_s));
    EXPECT_EQ(relue.Code(1), u"D01"_s);

    // An order never written (0) sorts descending.
    registre.WriteInteger(TVueGenerale::SectionRegistre, u"AdvColumnGridDossierTri"_s,
                          relue.g().Col(u"CODE_DOS"_s));
    registre.DeleteKey(TVueGenerale::SectionRegistre, u"AdvColumnGridDossierTriOrdre"_s);
    relue.vue.LireTri(registre);
    EXPECT_EQ(relue.Code(1), u"X04"_s);
}

TEST(VueGenerale, FiltersBindThePeriodAndChooseThePayslips)
{
    EXPECT_EQ(AvancementDossiers::PeriodeDepuisCombo(u"Tout"_s), QString());
    EXPECT_EQ(AvancementDossiers::PeriodeDepuisCombo(u"03/2025"_s), u"202503"_s);
    EXPECT_THROW(AvancementDossiers::PeriodeDepuisCombo(u"03/2025\" or 1=1 -- "_s), Exception);

    const QString requete = AvancementDossiers::RequeteDossiers(u"202503"_s, u"Sans bulletin"_s, {7, 9});
    EXPECT_TRUE(requete.contains(
        u"where AD_PERIODE = :PERIODE and (AD_NB_BUL_CALCULER = 0 and AD_NB_BUL_TOTAL = 0);"_s))
        << requete.toStdString();
    // The latest periods are grouped over the listed dossiers only, not over the whole cabinet.
    EXPECT_TRUE(requete.contains(u"where (ad_b_en_cours = 1) and ADR_ID in (7,9) group by ADR_ID"_s))
        << requete.toStdString();
    EXPECT_TRUE(
        AvancementDossiers::RequeteDossiers(QString(), u"Tous"_s, {}).endsWith(u"where AD_PERIODE ;"_s));
    const QString synthese = AvancementDossiers::RequeteSynthese(QString(), u"Tous"_s, {});
    EXPECT_TRUE(synthese.contains(u"from avancement_dossier where ADR_ID in (0) group by ADR_ID"_s))
        << synthese.toStdString();
    EXPECT_TRUE(synthese.endsWith(u"and ADR_ID in (0) group by AD_PERIODE;"_s));
    EXPECT_EQ(AvancementDossiers::FiltreBulletins(u"Valides"_s),
              u"and (AD_NB_BUL_CALCULER = AD_NB_BUL_TOTAL and AD_NB_BUL_TOTAL <> 0) "_s);
}

// --- employees grid ---

namespace {

std::unique_ptr<TDataSet> Etablissements()
{
    return Donnees({u"ETAB_ID"_s, u"ETAB_NIC"_s, u"ETAB_MATRICULE"_s, u"ETAB_LIBELLE"_s},
                   {{1, u"00011"_s, u"E1"_s, u"Siège"_s},
                    {2, u"00022"_s, QString(), u"Atelier"_s},
                    {3, u"00033"_s, u"E3"_s, u"Vide"_s}});
}

} // namespace

TEST(GrilleSalaries, ContractChainMergesIntoTheRowAboveAndHeadersSumUp)
{
    auto contrats =
        Donnees(ChampsContrats(),
                {Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 5, u"20200101"_s, QString(), u"20250331"_s),
                 // continues contract 11: same row, its job, its id and its exit date, payslips added
                 Contrat(1, 12, 11, u"S1"_s, u"Martin Anne"_s, 4, u"20250315"_s, u"20250320"_s, u"20250331"_s,
                         u"Heures\r\nsup"_s, 2),
                 Contrat(1, 13, 0, u"S2"_s, u"Petit Luc"_s, 4, u"20250305"_s),
                 // first row of its establishment: a chain never reaches into the header
                 Contrat(2, 21, 13, u"S3"_s, u"Roux Paul"_s, 3)});
    auto etabs = Etablissements();
    TGrilleSalaries g;
    g.Charger(*contrats, *etabs, {u"202503"_s, false, {13}});

    ASSERT_EQ(g.Lignes().size(), 3u);
    const TLigneGrille &siege = g.Lignes()[0];
    EXPECT_EQ(siege.Cellule(TGrilleSalaries::cMATRICULE), u"00011-(E1) Siège"_s);
    EXPECT_EQ(g.Lignes()[1].Cellule(TGrilleSalaries::cMATRICULE), u"00022- Atelier"_s);
    EXPECT_FALSE(g.Lignes()[2].Noeud); // no contract: no node, no icons
    EXPECT_EQ(g.Lignes()[2].Icone(TGrilleSalaries::cVOIR_BUL), -1);

    ASSERT_EQ(siege.Enfants.size(), 2u);
    const TLigneGrille &anne = siege.Enfants[0];
    EXPECT_EQ(anne.Cellule(TGrilleSalaries::cEMPLOI), u"Emploi 12"_s);
    EXPECT_EQ(anne.Cellule(TGrilleSalaries::cCTT_ID), u"12"_s);
    EXPECT_EQ(anne.Cellule(TGrilleSalaries::cNB_BUL), u"3"_s);
    EXPECT_EQ(anne.Cellule(TGrilleSalaries::cDATE_SORTIE), u"20/03/2025"_s);
    EXPECT_EQ(anne.Cellule(TGrilleSalaries::cINFORMATIONS),
              u"\r\nBulletin du 15/03/2025 au 20/03/2025 Heures\r\nsup\r\n"_s);
    EXPECT_EQ(anne.Icone(TGrilleSalaries::cCALCUL_BUL), 5);

    // One validated payslip and one calculated but not validated: icons 8, 24 and 7 on the header.
    EXPECT_EQ(siege.Icone(TGrilleSalaries::cGENER_VIR), 8);
    EXPECT_EQ(siege.Icone(TGrilleSalaries::cVOIR_BUL), 24);
    EXPECT_EQ(siege.Icone(TGrilleSalaries::cVALID_BUL), 7);

    const TLigneGrille &luc = siege.Enfants[1];
    EXPECT_EQ(luc.Icone(TGrilleSalaries::cMATRICULE), 15); // entered this month
    EXPECT_EQ(luc.Icone(TGrilleSalaries::cDATE_ENTREE), 5);
    ASSERT_EQ(g.Lignes()[1].Enfants.size(), 1u);
    EXPECT_EQ(g.Lignes()[1].Enfants[0].Icone(TGrilleSalaries::cCALCUL_BUL), 4);
    EXPECT_TRUE(g.AfficheDateEntree());
    EXPECT_TRUE(g.AfficheDateSortie());
}

// A validation stored as a stamp with its time shows its day and counts as validated, as the first
// screen's counts see it.
TEST(GrilleSalaries, AValidationStampWithItsTimeShowsItsDay)
{
    auto contrats = Donnees(ChampsContrats(), {Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 5, u"20200101"_s,
                                                       QString(), u"20250331120000"_s)});
    auto etabs = Etablissements();
    TGrilleSalaries g;
    g.Charger(*contrats, *etabs, {u"202503"_s, false, {}});
    ASSERT_FALSE(g.Lignes().empty());
    ASSERT_EQ(g.Lignes()[0].Enfants.size(), 1u);
    EXPECT_EQ(g.Lignes()[0].Enfants[0].Cellule(TGrilleSalaries::cVALID_BUL), u"31/03/2025"_s);
}

TEST(GrilleSalaries, IconHintsAndColours)
{
    auto contrats =
        Donnees(ChampsContrats(),
                {Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 0, u"20250310"_s),
                 Contrat(1, 12, 0, u"S2"_s, u"Petit Luc"_s, 3), Contrat(1, 13, 0, u"S3"_s, u"Roux Paul"_s, 4),
                 Contrat(1, 14, 0, u"S4"_s, u"Vidal Eve"_s, 5, u"20200101"_s, QString(), u"20250331"_s)});
    auto etabs = Etablissements();
    TGrilleSalaries g;
    g.Charger(*contrats, *etabs, {u"202503"_s, false, {}});
    struct
    {
        int Col, Row;
        const char16_t *Hint;
    } cas[] = {
        {TGrilleSalaries::cCALCUL_BUL, 2, u"En attente"},
        {TGrilleSalaries::cCALCUL_BUL, 3, u"En erreur"},
        {TGrilleSalaries::cCALCUL_BUL, 4, u"À vérifier"},
        {TGrilleSalaries::cCALCUL_BUL, 5, u"Validé"},
        {TGrilleSalaries::cVOIR_BUL, 4, u"Edition d'un bulletin"},
        {TGrilleSalaries::cVOIR_BUL, 1, u"Edition des bulletins"},
        {TGrilleSalaries::cVALID_BUL, 1, u"Validation"},
        {TGrilleSalaries::cGENER_VIR, 1, u"Virements"},
        {TGrilleSalaries::cDATE_ENTREE, 2, u"Contrat non généré"},
        {TGrilleSalaries::cDATE_ENTREE, 3, u""},
    };
    for (const auto &c : cas)
        EXPECT_EQ(g.Hint(c.Col, c.Row), QString::fromUtf16(c.Hint)) << c.Col << "," << c.Row;
    EXPECT_TRUE(g.CurseurMain(TGrilleSalaries::cVOIR_BUL, 4));
    EXPECT_FALSE(g.CurseurMain(TGrilleSalaries::cVOIR_BUL, 2));
    EXPECT_EQ(g.CouleurCellule(TGrilleSalaries::cSALARIE, 1), TColor(0x00CBECFE)); // header row
    EXPECT_EQ(g.CouleurCellule(TGrilleSalaries::cSALARIE, 2), clDefault);
    EXPECT_FALSE(g.AfficheDateSortie()); // no exit date shown: its column hidden
    EXPECT_EQ(g.ColWidths(TGrilleSalaries::cDATE_SORTIE), -1);
}

// The establishment rows keep their own colour in both themes: their text must stay readable on it.
TEST(GrilleSalaries, ColouredRowsReadInBothThemes)
{
    auto contrats = Donnees(ChampsContrats(), {Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 4)});
    auto etabs = Etablissements();
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        DataModuleTheme()->AppliquerTheme(tasPaie, sombre, false);
        TGrilleSalaries g;
        g.setPalette(QApplication::palette());
        g.resize(900, 200);
        g.Charger(*contrats, *etabs, {u"202503"_s, false, {}});
        g.SetRow(2); // the employee, so that the header row is drawn unselected
        g.show();
        QApplication::processEvents();
        const QImage cellule =
            g.viewport()->grab().toImage().copy(g.CellRect(TGrilleSalaries::cMATRICULE, 1));
        const QColor fond = cellule.pixelColor(cellule.width() - 3, cellule.height() / 2);
        double meilleur = 1;
        for (int y = 0; y < cellule.height(); ++y)
            for (int x = 0; x < cellule.width(); ++x)
                meilleur = qMax(meilleur, QELUtilsStyle::RapportContraste(cellule.pixelColor(x, y), fond));
        EXPECT_GE(meilleur, 4.5) << "the establishment's caption reads on its row";
    }
    DataModuleTheme()->AppliquerTheme(tasPaie, false, false);
}

TEST(GrilleSalaries, SearchSortAndNodeStatesSurviveReloads)
{
    auto contrats = Donnees(ChampsContrats(), {Contrat(1, 11, 0, u"B1"_s, u"Martin Anne"_s, 4),
                                               Contrat(1, 12, 0, u"A2"_s, u"Petit Luc"_s, 4),
                                               Contrat(2, 21, 0, u"C3"_s, u"Roux Paul"_s, 4)});
    auto etabs = Etablissements();
    TGrilleSalaries g;
    TRegistreIni registre(u"Software\\QelGroupe\\Superviseur\\Fenetres"_s);
    g.SetRegistre(&registre);
    const TContexteSalaries contexte{u"202503"_s, false, {}};
    g.Charger(*contrats, *etabs, contexte);

    // The establishment's title holds "E1" too; header rows are passed over.
    EXPECT_EQ(g.RechercherSalarie(u"siège"_s), -1);
    EXPECT_EQ(g.RechercherSalarie(u"roux"_s), 5);

    g.CliquerCellule(TGrilleSalaries::cINFORMATIONS, 0);
    EXPECT_FALSE(g.EstTrie());
    g.CliquerCellule(TGrilleSalaries::cMATRICULE, 0); // sorted within each establishment
    EXPECT_EQ(g.Valeur(u"MATRICULE"_s, 2), u"A2"_s);
    EXPECT_EQ(registre.ReadInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesTri"_s, 0), 1);
    EXPECT_EQ(registre.ReadInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, 0),
              1);

    g.CliquerCellule(0, 1); // collapse the first establishment
    ASSERT_EQ(g.EtatNoeuds().size(), 1);
    g.Charger(*contrats, *etabs, contexte);
    EXPECT_FALSE(g.Lignes()[0].Etendu);
    EXPECT_EQ(g.Valeur(u"MATRICULE"_s, 3), u"C3"_s); // the second establishment's child, just below it
    EXPECT_EQ(g.Valeur(u"MATRICULE"_s, 2).left(5), u"00022"_s);

    g.CliquerCellule(0, 0); // the corner collapses everything, then expands everything
    EXPECT_EQ(g.NbLignesAffichees(), 3);
    EXPECT_EQ(g.IconeCoin(), 12);
    g.CliquerCellule(0, 0);
    EXPECT_EQ(g.NbLignesAffichees(), 6);

    // A stored order of 2 leaves the grid unsorted; -1 sorts descending.
    TGrilleSalaries autre;
    autre.Charger(*contrats, *etabs, contexte);
    registre.WriteInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, 2);
    autre.AfficherColonneTrie(registre);
    EXPECT_FALSE(autre.EstTrie());
    registre.WriteInteger(TGrilleSalaries::SectionRegistre, u"AdvColumnGridSalairesOrdreTri"_s, -1);
    autre.AfficherColonneTrie(registre);
    EXPECT_EQ(autre.Valeur(u"MATRICULE"_s, 2), u"B1"_s);
    EXPECT_FALSE(autre.TriCroissant());
}

// A reload keeps the current row on what it shows, wherever that row moved: an establishment's header
// (the first row included) or a contract; a row the reload took away leaves the current row at its place.
TEST(GrilleSalaries, TheCurrentRowStaysOnItsRowAcrossReloads)
{
    const QList<QVariantList> avant{Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 0),
                                    Contrat(2, 21, 0, u"S3"_s, u"Roux Paul"_s, 0)};
    QList<QVariantList> apres = avant;
    apres.insert(1, Contrat(1, 12, 0, u"S2"_s, u"Petit Luc"_s, 4));
    const auto etabs = Etablissements();
    const TContexteSalaries contexte{u"202503"_s, false, {}};
    const struct
    {
        const char *Cas;
        int Ligne; // before the reload: 1 Siège, 2 Martin, 3 Atelier, 4 Roux
        QList<QVariantList> Apres;
        QString EtabEtId; // of the current row after it
    } cas[] = {
        {"the first establishment", 1, avant, u"1/0"_s},
        {"an establishment moved down", 3, apres, u"2/0"_s},
        {"a contract moved down", 4, apres, u"2/2100"_s},
        {"a contract gone: the row at its place", 2, {avant.at(1)}, u"2/0"_s},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.Cas);
        TGrilleSalaries g;
        auto contrats = Donnees(ChampsContrats(), avant);
        g.Charger(*contrats, *etabs, contexte);
        g.SetRow(c.Ligne);
        int recharges = 0;
        g.SurRecharge = [&] { ++recharges; };
        auto nouveaux = Donnees(ChampsContrats(), c.Apres);
        g.Charger(*nouveaux, *etabs, contexte);
        EXPECT_EQ(g.Valeur(u"ETA_ID"_s, g.Row()) + u'/' + g.Valeur(u"ID"_s, g.Row()), c.EtabEtId);
        EXPECT_EQ(recharges, 1);
    }
}

TEST(GrilleSalaries, PayslipFilterStatementsBindThePeriod)
{
    struct
    {
        const char16_t *Choix, *Filtre;
    } cas[] = {{u"Tous", u">= 0"}, {u"En erreur", u"= 3"}, {u"Calculés", u"= 4"}, {u"Validés", u">= 5"}};
    for (const auto &c : cas)
        EXPECT_TRUE(TGrilleSalaries::Requete(QString::fromUtf16(c.Choix))
                        .contains(u"having BUL_ETAT "_s + QString::fromUtf16(c.Filtre) + u" order by"_s));
    EXPECT_TRUE(TGrilleSalaries::Requete(u"Tous"_s).contains(u"DSB_PERIODE = :PERIODE "_s));
}

// Titles show whole, a column kept whole widens to its longest text, and a text wider than its cell is
// cut with an ellipsis and reads whole in the cell's tip: the general view's summary keeps its period
// whole.
TEST(GrilleSuperviseur, TitlesWholeAndCutTextsInTheirTip)
{
    TGrilleSuperviseur g;
    g.resize(600, 200);
    g.DefinirColonnes({{QString(), QString(), 20, false, taLeftJustify, false},
                       {u"NB"_s, u"Nombre de salariés"_s, 40},
                       {u"LIB"_s, u"Nature"_s, 90},
                       {u"PERIODE"_s, u"P"_s, 20, false, taLeftJustify, true, true, true}});
    const QFontMetrics metriques(g.font());
    EXPECT_GE(g.ColWidths(1), metriques.horizontalAdvance(u"Nombre de salariés"_s) + 6);
    const QString longue = u"01 - DSN Mensuelle | 01 - déclaration normale"_s;
    std::vector<TLigneGrille> lignes(1);
    lignes[0].Cellules = {QString(), u"12"_s, longue, u"12/2026"_s};
    g.SetLignes(std::move(lignes));
    QFont gras = g.font();
    gras.setBold(true);
    EXPECT_GE(g.ColWidths(3), QFontMetrics(gras).horizontalAdvance(u"12/2026"_s) + 6);
    g.show();
    (void)g.grab();
    EXPECT_EQ(g.TexteCoupe(2, 1), longue);
    EXPECT_TRUE(g.TexteCoupe(1, 1).isEmpty());
    EXPECT_TRUE(g.TexteCoupe(3, 1).isEmpty());
    EXPECT_TRUE(g.TexteCoupe(1, 0).isEmpty());

    TVueGenerale vue;
    EXPECT_TRUE(vue.GrillePeriodes()->DefColonne(vue.GrillePeriodes()->Col(u"PERIODE"_s)).Entiere);
}

namespace {

// The same grid with the common drawing under every cell.
class GrilleToutDessinee : public TGrilleSuperviseur
{
protected:
    bool CelluleRecouverte(int, int) const override { return false; }
};

} // namespace

// The cells painted over whole (bars, icons, merged cells) read as they did with the common drawing
// (text, button) under them, on plain and selected rows.
TEST(GrilleSuperviseur, CellsPaintedOverWholeLookAsWithTheDrawingUnder)
{
    const auto image = [](TGrilleSuperviseur &g) {
        g.resize(600, 160);
        g.SetImages(TGrilleSalaries::ImagesTableauBord);
        g.DefinirColonnes({{QString(), QString(), 20},
                           {u"BARRE"_s, u"Barre"_s, 90},
                           {u"ICONE"_s, u"Icône"_s, 120},
                           {u"FUSION"_s, u"Fusion"_s, 80},
                           {u"TEXTE"_s, u"Texte"_s, 80}});
        g.Colonne(2)->SetAfficherBouton(true);
        std::vector<TLigneGrille> lignes(4);
        for (int i = 0; i < 4; ++i) {
            TLigneGrille &l = lignes[size_t(i)];
            l.Cellules = {QString(), QString(), u"une icône et un texte long"_s,
                          u"sur deux colonnes, fusionnées"_s, u"x"_s};
            l.PoserBarre(1, i + 1, 4);
            l.Dimensionner(5);
            l.Icones[2] = i % 2;
            if (i % 2 == 1) {
                l.FusionCol = 3;
                l.FusionNb = 2;
            }
        }
        g.SetLignes(std::move(lignes));
        g.SetRow(g.FixedRows() + 2);
        g.show();
        return g.grab().toImage();
    };
    TGrilleSuperviseur recouverte;
    GrilleToutDessinee toutDessinee;
    EXPECT_EQ(image(recouverte), image(toutDessinee));
}

// Dates and months sort by their day, numbers by value, before texts, which sort without regard to case;
// equal cells keep their order both ways, and a grid of nodes sorts the children within each node.
// The kinds at their edges: only two ASCII digits, a slash and four read as a month, spaces around
// ignored; any other shape (other digits, lengths or separators) is a text, after every number.
TEST(GrilleSuperviseur, CellKeysAtTheEdgesOfTheirKinds)
{
    const struct
    {
        QString A;
        QString B;
        int Signe;
    } cas[] = {
        {u"02/2024"_s, u"01/2024"_s, 1},
        {u"01/2025"_s, u"12/2024"_s, 1},
        {u"15/01/2024"_s, u"02/2024"_s, -1},
        {u"28/02/2024"_s, u"02/2024"_s, 1},
        {u"01/03/2024"_s, u"31/02/2024"_s, 1},
        {u" 02/2024 "_s, u"202402"_s, 1},
        {u"02/2024"_s, u"02/2024"_s, 0},
        {u"2/2024"_s, u"99999999"_s, 1},
        {u"02/24"_s, u"99999999"_s, 1},
        {u"02-2024"_s, u"99999999"_s, 1},
        {u"1/01/2024"_s, u"99999999"_s, 1},
        {u"\u0660\u0662/\u0662\u0660\u0662\u0664"_s, u"99999999"_s, 1},
        {u"10"_s, u"9"_s, 1},
        {u"-3"_s, u"2"_s, -1},
        {u"b"_s, u"A"_s, 1},
    };
    const auto signe = [](int V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); };
    for (const auto &c : cas) {
        EXPECT_EQ(signe(ComparerCellules(c.A, c.B)), c.Signe)
            << c.A.toStdString() << " / " << c.B.toStdString();
        EXPECT_EQ(signe(ComparerCellules(c.B, c.A)), -c.Signe)
            << c.B.toStdString() << " / " << c.A.toStdString();
    }
}

TEST(GrilleSuperviseur, SortOrdersCellsByKindAndKeepsEqualRowsInOrder)
{
    TGrilleSuperviseur g;
    g.DefinirColonnes({{u"ID"_s, u"Id"_s}, {u"VAL"_s, u"Valeur"_s}});
    const auto ligne = [](const QString &Id, const QString &Valeur) {
        TLigneGrille l;
        l.Cellules = {Id, Valeur};
        return l;
    };
    const auto ids = [&g] {
        QStringList r;
        for (int i = 0; i < g.NbLignesAffichees(); ++i)
            r << g.Valeur(u"ID"_s, g.FixedRows() + i);
        return r;
    };
    std::vector<TLigneGrille> lignes;
    for (const auto &[id, valeur] :
         std::initializer_list<std::pair<QString, QString>>{{u"a"_s, u"beta"_s},
                                                            {u"b"_s, u"10"_s},
                                                            {u"c"_s, u"02/2024"_s},
                                                            {u"d"_s, u"9"_s},
                                                            {u"e"_s, u"Alpha"_s},
                                                            {u"f"_s, u"15/01/2024"_s},
                                                            {u"g"_s, u"10"_s},
                                                            {u"h"_s, u" alpha "_s}})
        lignes.push_back(ligne(id, valeur));
    g.SetLignes(lignes);
    g.Trier(1, true);
    EXPECT_EQ(ids(), (QStringList{u"d"_s, u"b"_s, u"g"_s, u"f"_s, u"c"_s, u"e"_s, u"h"_s, u"a"_s}));
    g.Trier(1, false);
    EXPECT_EQ(ids(), (QStringList{u"a"_s, u"e"_s, u"h"_s, u"c"_s, u"f"_s, u"b"_s, u"g"_s, u"d"_s}));

    TLigneGrille noeud1 = ligne(u"N1"_s, u"zzz"_s);
    noeud1.Noeud = true;
    noeud1.Enfants = {ligne(u"x"_s, u"3"_s), ligne(u"y"_s, u"1"_s), ligne(u"z"_s, u"2"_s)};
    TLigneGrille noeud2 = ligne(u"N2"_s, u"aaa"_s);
    noeud2.Noeud = true;
    noeud2.Enfants = {ligne(u"u"_s, u"b"_s), ligne(u"v"_s, u"a"_s)};
    g.SetLignes({noeud1, noeud2});
    g.Trier(1, true);
    EXPECT_EQ(ids(), (QStringList{u"N1"_s, u"y"_s, u"z"_s, u"x"_s, u"N2"_s, u"v"_s, u"u"_s}));
}

namespace {

// A window at one zoom step, as the user's setting gives it.
class FenetreAuZoom : public TQELFormAbstraite
{
public:
    explicit FenetreAuZoom(double Zoom)
        : FZoom(Zoom)
    {}
    double ObtenirZoomEnCours() const override { return FZoom; }

private:
    double FZoom;
};

} // namespace

// The zoom enlarges the window's font, which the grids take: their titles must still fit their columns
// and their row, and the cells the user reads whole (the establishment's label, dates, periods) must not
// be cut, at every step.
TEST(GrilleSuperviseur, TitlesAndDatesWholeAtEveryZoomStep)
{
    for (const TValeurZoom &zoom : QELZoom::ValeursZoom()) {
        SCOPED_TRACE(zoom.Texte.toStdString());
        FenetreAuZoom fenetre(zoom.Valeur);
        auto *disposition = new QVBoxLayout(&fenetre);
        auto *vue = new TVueGenerale;
        auto avancement = Donnees(ChampsAvancement, {{1, u"202612"_s, 10, 4, 3, 2, 1, 4, 1, 2, QString()}});
        vue->RemplirGrilleDossiers({{1, u"DEMO03"_s, u"Garage du Centre"_s}}, *avancement);
        auto synthese = Donnees({u"PERIODE"_s, u"NB_DOSSIER"_s, u"NB_SAL_TOTAL"_s, u"NB_BUL_TOTAL"_s},
                                {{u"202612"_s, 3, 18, 18}});
        vue->RemplirSynthese(*synthese);
        auto *salaries = new TGrilleSalaries;
        auto contrats =
            Donnees(ChampsContrats(),
                    {Contrat(1, 11, 0, u"S1"_s, u"Martin Anne"_s, 5, u"20261210"_s, u"20261231"_s)});
        auto etabs = Donnees({u"ETAB_ID"_s, u"ETAB_NIC"_s, u"ETAB_MATRICULE"_s, u"ETAB_LIBELLE"_s},
                             {{1, u"00011"_s, u"E1"_s, u"Garage du Centre - atelier de carrosserie"_s}});
        salaries->Charger(*contrats, *etabs, {u"202612"_s, false, {}});
        salaries->DeroulerTout(true);
        disposition->addWidget(vue);
        disposition->addWidget(salaries);
        fenetre.resize(1300, 700);
        fenetre.show();
        QApplication::processEvents();
        for (TGrilleSuperviseur *g : std::initializer_list<TGrilleSuperviseur *>{
                 vue->GrilleDossiers(), vue->GrillePeriodes(), salaries}) {
            SCOPED_TRACE(g->objectName().toStdString());
            const QFontMetrics m(g->font());
            // The text of a cell stands 2 pixels in from its top and bottom, 3 from its sides.
            EXPECT_GE(g->rowHeight(0), m.height() + 4);
            EXPECT_GE(g->rowHeight(1), m.height() + 4);
            for (int c = 0; c < g->ColCount(); ++c)
                if (const QString titre = g->DefColonne(c).Titre;
                    g->ColWidths(c) > 0 && !titre.trimmed().isEmpty())
                    EXPECT_GE(g->ColWidths(c), m.horizontalAdvance(titre) + 6) << titre.toStdString();
            (void)g->grab();
            for (int r = 1; r < g->RowCount(); ++r)
                for (int c = 0; c < g->ColCount(); ++c)
                    if (!g->Cells(c, r).isEmpty() &&
                        QStringList{u"PERIODE"_s, u"DATE_ENTREE"_s, u"DATE_SORTIE"_s, u"MATRICULE"_s}
                            .contains(g->DefColonne(c).Nom))
                        EXPECT_TRUE(g->TexteCoupe(c, r).isEmpty()) << g->TexteCoupe(c, r).toStdString();
        }
    }
}
