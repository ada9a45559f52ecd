#include "base/theme/DataModuleTheme.h"
#include "base/theme/QELUtilsStyle.h"
#include "base/theme/QELUtilsTheme.h"
#include "ui/grids/QELStringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

using namespace Qt::Literals::StringLiterals;

namespace {

// Title clicks reach the grid as the fixed views send them.
class TGrilleEssai : public TQELStringGrid
{
public:
    using TQELStringGrid::FixedCellClick;
};

// One fixed column (row numbers) and a title row; columns 1.. as Natures says.
class StringGridTest : public ::testing::Test
{
protected:
    void Preparer(const QList<TNatureColonne> &Natures, const QList<QStringList> &Lignes)
    {
        Grille.resize(500, 400);
        Grille.SetColCount(int(Natures.size()) + 1);
        Grille.SetRowCount(int(Lignes.size()) + 1);
        Grille.Colonnes().Add();
        for (qsizetype c = 0; c < Natures.size(); ++c) {
            Grille.Colonnes().Add()->SetNature(Natures.at(c));
            Grille.SetCells(int(c) + 1, 0, u"T"_s + QString::number(c + 1));
        }
        for (qsizetype r = 0; r < Lignes.size(); ++r)
            for (qsizetype c = 0; c < Lignes.at(r).size(); ++c)
                Grille.SetCells(int(c) + 1, int(r) + 1, Lignes.at(r).at(c));
    }

    // The texts of one column, data rows only.
    QStringList Colonne(int ACol)
    {
        QStringList textes;
        for (int r = Grille.FixedRows(); r < Grille.RowCount(); ++r)
            textes << Grille.Cells(ACol, r);
        return textes;
    }

    // The cell as the grid shows it.
    QImage Cellule(int ACol, int ARow)
    {
        const QRect rect = Grille.CellRect(ACol, ARow);
        return Grille.viewport()->grab().toImage().copy(rect);
    }

    TGrilleEssai Grille;
};

// The strongest contrast a pixel of Image has with Fond: what a reader gets from the text.
double ContrasteTexte(const QImage &Image, const QColor &Fond)
{
    double meilleur = 1;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            meilleur = qMax(meilleur, QELUtilsStyle::RapportContraste(Image.pixelColor(x, y), Fond));
    return meilleur;
}

// The first and last columns of Image holding a pixel other than Fond.
std::pair<int, int> EtendueTexte(const QImage &Image, const QColor &Fond)
{
    int gauche = Image.width(), droite = -1;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixelColor(x, y) != Fond) {
                gauche = qMin(gauche, x);
                droite = qMax(droite, x);
            }
    return {gauche, droite};
}

TEST_F(StringGridTest, SortsByColumnNature)
{
    const struct
    {
        TNatureColonne Nature;
        QStringList Valeurs;
        QStringList Attendu;
    } cas[] = {
        {ncMontant, {u"10"_s, u"-2,5"_s, u"9"_s}, {u"-2,5"_s, u"9"_s, u"10"_s}},
        {ncDateSansJour,
         {u"02/2024"_s, u"12/2023"_s, u"01/2024"_s},
         {u"12/2023"_s, u"01/2024"_s, u"02/2024"_s}},
        {ncDate,
         {u"02/01/2024"_s, u"31/12/2023"_s, u"15/01/2024"_s},
         {u"31/12/2023"_s, u"02/01/2024"_s, u"15/01/2024"_s}},
        // Plain texts: numbers as numbers, other texts by their characters, after the numbers.
        {ncChaine, {u"b"_s, u"10"_s, u"B"_s, u"9"_s}, {u"9"_s, u"10"_s, u"B"_s, u"b"_s}},
    };
    for (const auto &c : cas) {
        TGrilleEssai grille;
        grille.SetColCount(2);
        grille.SetRowCount(int(c.Valeurs.size()) + 1);
        grille.Colonnes().Add();
        grille.Colonnes().Add()->SetNature(c.Nature);
        for (qsizetype r = 0; r < c.Valeurs.size(); ++r)
            grille.SetCells(1, int(r) + 1, c.Valeurs.at(r));
        grille.TrierGrille(1, {});
        QStringList obtenu;
        for (int r = 1; r < grille.RowCount(); ++r)
            obtenu << grille.Cells(1, r);
        EXPECT_EQ(obtenu, c.Attendu) << c.Nature;
        EXPECT_EQ(grille.RecupererSensTri(), u">"_s);
    }
}

TEST_F(StringGridTest, SecondSortReversesAndSelectionFollowsTheRow)
{
    Preparer({ncChaine, ncMontant, ncBarreProgress},
             {{u"b"_s, u"2"_s, u"1"_s}, {u"a"_s, u"3"_s, u"2"_s}, {u"c"_s, u"1"_s, u"3"_s}});
    Grille.SetValeursMax(3, 1, 10);
    Grille.SetValeursMax(3, 2, 20);
    Grille.SetValeursMax(3, 3, 30);
    Grille.SetTriActif(true);
    Grille.SetRow(1); // "b"

    Grille.FixedCellClick(1, 0);
    EXPECT_EQ(Colonne(1), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(Grille.Row(), 2);
    // Each row kept its progress maximum.
    EXPECT_EQ(Grille.Colonne(3)->GetValeurMax(1), 20);
    EXPECT_EQ(Grille.Colonne(3)->GetValeurMax(2), 10);

    Grille.FixedCellClick(1, 0);
    EXPECT_EQ(Colonne(1), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(Grille.RecupererSensTri(), u"<"_s);
    EXPECT_EQ(Grille.Row(), 2);

    // Another title starts ascending.
    Grille.FixedCellClick(2, 0);
    EXPECT_EQ(Colonne(2), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(Grille.RecupererColonneTrier(), 2);
    EXPECT_EQ(Grille.Colonne(3)->GetValeurMax(1), 30);

    // Without TriActif, a title click leaves the rows alone.
    Grille.SetTriActif(false);
    Grille.FixedCellClick(1, 0);
    EXPECT_EQ(Colonne(2), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

TEST_F(StringGridTest, UnreadableAmountsKeepASoundOrder)
{
    // Keys that do not read as numbers must not break the sort: readable ones stay ordered.
    QList<QStringList> lignes;
    for (int i = 0; i < 200; ++i)
        lignes << QStringList{i % 3 == 0 ? u"x"_s + QString::number(i) : QString::number(200 - i)};
    Preparer({ncMontant}, lignes);
    Grille.TrierGrille(1, u">"_s);
    QList<double> nombres;
    for (const QString &t : Colonne(1))
        if (!t.startsWith(u'x'))
            nombres << t.toDouble();
    EXPECT_TRUE(std::is_sorted(nombres.begin(), nombres.end()));
    EXPECT_EQ(Grille.RowCount(), 201);
}

TEST_F(StringGridTest, FilterWordsInOrderAndClearRestoresRows)
{
    Preparer({ncChaine, ncChaine}, {{u"Jean Dupont"_s, u"1"_s},
                                    {u"Dupont Jean"_s, u"2"_s},
                                    {u"JEANNE DUPONTEL"_s, u"3"_s},
                                    {u"Paul"_s, u"4"_s}});
    Grille.RechercherLigne(u"jean dupont"_s, 1);
    EXPECT_EQ(Colonne(2), (QStringList{u"1"_s, u"3"_s}));
    EXPECT_TRUE(Grille.EstFiltre());

    // One text per column, all must match; -2 searches every shown column.
    Grille.RechercherLigne(QStringList{u"dupont"_s, u"2"_s}, QList<int>{1, 2});
    EXPECT_EQ(Colonne(2), (QStringList{u"2"_s}));
    Grille.RechercherLigne(u"4"_s, -2);
    EXPECT_EQ(Colonne(1), (QStringList{u"Paul"_s}));

    // A text that is no valid expression is searched as typed.
    Grille.SetCells(1, 1, u"Paul (fils"_s);
    Grille.RechercherLigne(u"(fils"_s, 1);
    EXPECT_EQ(Colonne(1), (QStringList{u"Paul (fils"_s}));

    Grille.EffacerFiltre();
    EXPECT_EQ(Colonne(2), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_FALSE(Grille.EstFiltre());
}

TEST_F(StringGridTest, FilterHidingEveryRowKeepsOneEmptyRowAndGivesThemBack)
{
    Preparer({ncChaine}, {{u"a"_s}, {u"b"_s}});
    Grille.RechercherLigne(u"zzz"_s, 1);
    EXPECT_EQ(Grille.RowCount(), 2);
    EXPECT_TRUE(Grille.SansLigneDonnees());
    Grille.EffacerFiltre();
    EXPECT_EQ(Colonne(1), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(StringGridTest, InsertAndDeleteRows)
{
    Preparer({ncChaine}, {{u"a"_s}, {u"b"_s}});
    Grille.InsererLigne(2);
    EXPECT_EQ(Colonne(1), (QStringList{u"a"_s, u""_s, u"b"_s}));
    Grille.SupprimerLigne(1);
    Grille.SupprimerLigne(1);
    EXPECT_EQ(Colonne(1), (QStringList{u"b"_s}));
    // The last data row of a two-row grid is emptied, not removed.
    Grille.SupprimerLigne(1);
    EXPECT_EQ(Grille.RowCount(), 2);
    EXPECT_EQ(Grille.Cells(1, 1), u""_s);
    EXPECT_EQ(Grille.Cells(1, 0), u"T1"_s);
}

TEST_F(StringGridTest, GroupsCollapseAndExpand)
{
    Preparer({ncChaine, ncChaine}, {{u"x1"_s, u"Lyon"_s},
                                    {u"x2"_s, u"Paris"_s},
                                    {u"x3"_s, u""_s},
                                    {u"x4"_s, u"Lyon"_s},
                                    {u"x5"_s, u"Paris"_s},
                                    {u"x6"_s, u"Paris"_s}});
    const int largeur = Grille.ColWidths(2);
    Grille.Regrouper(2, false);
    ASSERT_TRUE(Grille.EstGroupe());
    EXPECT_EQ(Grille.ColWidths(2), -1);
    // The empty value stays outside any group, first after the ascending sort.
    EXPECT_EQ(Colonne(1), (QStringList{u"x3"_s, u"Lyon (2)"_s, u"x1"_s, u"x4"_s, u"Paris (3)"_s, u"x2"_s,
                                       u"x5"_s, u"x6"_s}));
    int index = -1;
    EXPECT_TRUE(Grille.EstNoeud(2, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(Grille.EstNoeud(3, index));
    EXPECT_EQ(Grille.GetParentNoeud(4), 2);
    EXPECT_EQ(Grille.GetParentNoeud(1), -1);
    EXPECT_EQ(Grille.GetPositionNoeud(4), 2);
    EXPECT_EQ(Grille.GetLigneNoeud(1), 5);

    // Collapse Paris, then Lyon above it; expanding Paris brings its rows back under its header.
    Grille.DeroulerReduireNoeud(1, true);
    EXPECT_EQ(Grille.RowCount(), 6);
    Grille.FixedCellClick(0, 2); // the tree column of Lyon's header
    EXPECT_EQ(Grille.RowCount(), 4);
    Grille.DeroulerReduireNoeud(1, false);
    EXPECT_EQ(Colonne(1), (QStringList{u"x3"_s, u"Lyon (2)"_s, u"Paris (3)"_s, u"x2"_s, u"x5"_s, u"x6"_s}));
    Grille.DeroulerReduireTout(false);
    EXPECT_EQ(Grille.RowCount(), 9);

    Grille.DeroulerReduireTout(true);
    EXPECT_EQ(Grille.RowCount(), 4);
    Grille.Degrouper();
    EXPECT_FALSE(Grille.EstGroupe());
    EXPECT_EQ(Grille.ColWidths(2), largeur);
    EXPECT_EQ(Colonne(1), (QStringList{u"x3"_s, u"x1"_s, u"x4"_s, u"x2"_s, u"x5"_s, u"x6"_s}));

    // A grouping whose values are all empty still gives its column back.
    Preparer({ncChaine, ncChaine}, {{u"a"_s, u""_s}});
    Grille.Regrouper(2, false);
    Grille.Degrouper();
    EXPECT_EQ(Grille.ColWidths(2), largeur);
}

TEST_F(StringGridTest, FilterOnAGroupedGridGroupsAgain)
{
    Preparer({ncChaine, ncChaine}, {{u"ab"_s, u"Lyon"_s}, {u"cd"_s, u"Paris"_s}, {u"ae"_s, u"Paris"_s}});
    Grille.Regrouper(2, false);
    Grille.DeroulerReduireNoeud(0, true);
    Grille.RechercherLigne(u"a"_s, 1);
    EXPECT_TRUE(Grille.EstGroupe());
    EXPECT_EQ(Colonne(1), (QStringList{u"Lyon (1)"_s, u"ab"_s, u"Paris (1)"_s, u"ae"_s}));
    Grille.Degrouper();
    Grille.EffacerFiltre();
    EXPECT_EQ(Colonne(1), (QStringList{u"ab"_s, u"cd"_s, u"ae"_s}));
}

TEST_F(StringGridTest, MergesApplyOnlyOnAPlainGrid)
{
    Preparer({ncChaine, ncChaine}, {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}});
    Grille.FusionnerCellule(1, 1, 2, 2, taCenter, taVerticalCenter);
    EXPECT_EQ(Grille.FusionDeCellule(2, 2), 0);
    EXPECT_EQ(Grille.FusionDeCellule(1, 0), -1);
    Grille.RechercherLigne(u"a"_s, 1);
    EXPECT_EQ(Grille.FusionDeCellule(1, 1), -1);
    Grille.EffacerFiltre();
    Grille.Regrouper(2, false);
    EXPECT_EQ(Grille.FusionDeCellule(1, 1), -1);
    Grille.Degrouper();
    EXPECT_EQ(Grille.FusionDeCellule(1, 1), 0);
    Grille.CellulesFusion().Supprimer(1, 1);
    EXPECT_EQ(Grille.FusionDeCellule(1, 1), -1);
}

TEST_F(StringGridTest, HeaderRowsPaintTheirBandAndText)
{
    Preparer({ncChaine, ncChaine}, {{u"x1"_s, u"Lyon"_s}, {u"x2"_s, u"Lyon"_s}});
    Grille.SetDefaultRowHeight(24);
    Grille.Regrouper(2, false);
    Grille.show();
    QApplication::processEvents();
    const QImage image = Grille.viewport()->grab().toImage();
    const QRect entete = Grille.CellRect(1, 1);
    // The band runs from white at the top to the light orange at the bottom.
    const QColor bas = image.pixelColor(entete.right() - 2, entete.bottom() - 1);
    EXPECT_EQ(bas.red(), 255);
    EXPECT_LT(bas.blue(), 200);
    EXPECT_GT(bas.green(), 200);
}

TEST_F(StringGridTest, ProgressMaximaFollowTheirRowsThroughGrouping)
{
    QList<QStringList> lignes;
    for (int i = 1; i <= 6; ++i)
        lignes << QStringList{u"x"_s + QString::number(i), i % 2 ? u"Lyon"_s : u"Paris"_s, u"1"_s};
    Preparer({ncChaine, ncChaine, ncBarreProgress}, lignes);
    for (int r = 1; r <= 6; ++r)
        Grille.SetValeursMax(3, r, 10 * r);
    const auto verifier = [this] {
        for (int r = 1; r < Grille.RowCount(); ++r) {
            const QString code = Grille.Cells(1, r);
            // Header rows have no bar; every data row keeps its own maximum.
            const int attendu = code.startsWith(u'x') ? 10 * code.mid(1).toInt() : 0;
            EXPECT_EQ(Grille.Colonne(3)->GetValeurMax(r), attendu) << qPrintable(code);
        }
    };
    Grille.Regrouper(2, false);
    ASSERT_EQ(Grille.RowCount(), 9);
    verifier();
    Grille.DeroulerReduireNoeud(0, true);
    verifier();
    Grille.DeroulerReduireNoeud(0, false);
    verifier();
    Grille.Degrouper();
    verifier();
}

// Grid cells read in both themes: the even rows take the style's alternate colour, amounts stand
// right-aligned in a readable colour, and a progress cell's text reads over its bar and the empty part.
TEST_F(StringGridTest, CellsReadInBothThemes)
{
    for (const bool sombre : {false, true}) {
        SCOPED_TRACE(sombre ? "dark" : "light");
        DataModuleTheme()->AppliquerTheme(tasPaie, sombre, false);
        Grille.setPalette(QApplication::palette());
        Preparer({ncChaine, ncMontant, ncBarreProgress, ncChaine},
                 {{u"a"_s, u"12,5"_s, u"0"_s}, {u"b"_s, u"-3"_s, u"2"_s}});
        Grille.SetCells(4, 0, u"Titre bien trop long pour sa colonne"_s);
        Grille.SetColWidths(2, 120);
        Grille.SetColWidths(3, 120);
        Grille.SetColWidths(4, 60);
        Grille.SetDefaultRowHeight(24);
        Grille.SetValeursMax(3, 1, 4);
        Grille.SetValeursMax(3, 2, 4);
        Grille.SetColorierLignePaire(true);
        Grille.SetRow(1);
        Grille.SetCol(1);
        Grille.show();
        QApplication::processEvents();

        const QColor alterne = Couleurs::VersQColor(
            QELUtilsTheme::ObtenirCouleurFondCellule(QELUtilsTheme::atcAlternatif, clDefault));
        EXPECT_EQ(Couleurs::VersQColor(Grille.CouleurLignePaireEffective()), alterne);
        for (const int ligne : {1, 2}) {
            const QImage montant = Cellule(2, ligne);
            const QColor fond = montant.pixelColor(1, 1);
            if (ligne == 2)
                EXPECT_EQ(fond, alterne);
            EXPECT_GE(ContrasteTexte(montant, fond), sombre ? 4.5 : 3.5);
            const auto [gauche, droite] = EtendueTexte(montant, fond);
            EXPECT_GT(gauche, montant.width() / 2);
            EXPECT_GE(droite, montant.width() - 6);

            const QImage barre = Cellule(3, ligne);
            const QRect interieur = barre.rect().adjusted(6, 6, -6, -6);
            EXPECT_GE(ContrasteTexte(barre.copy(interieur),
                                     barre.pixelColor(interieur.right(), interieur.center().y())),
                      4.5);
        }
        // A title too long for its column is cut short instead of running into the next one.
        const QImage titre = Grille.grab().toImage();
        const QRect cellule =
            Grille.CellRect(4, 0).translated(Grille.viewport()->mapTo(&Grille, QPoint(0, 0)));
        const QColor fondTitre = titre.pixelColor(cellule.right() - 1, cellule.bottom() - 1);
        for (int y = cellule.top() + 1; y < cellule.bottom(); ++y)
            EXPECT_EQ(titre.pixelColor(cellule.right() - 1, y), fondTitre) << y;
        Grille.hide();
    }
    TDataModuleTheme::LibererInstance();
}

} // namespace
