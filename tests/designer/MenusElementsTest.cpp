// The designer's element context menus: colours and fonts of the selection and the transformation of
// a data field into a dynamic calculated field and back, each surviving a save and a reload.
#include "designer/MenusElements.h"
#include "base/Hooks.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"
#include "tests/support/TestSupport.h"
#include "tools/modele/Description.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Runs the element context-menu commands on a small template that each test writes to disk and
// opens in a designer form. Hooks stand in for the dialogs: questions are recorded and answered
// from the fixture, and a test installs the colour, font or file chooser it needs. A test picks
// elements by their rank in the flattened list, selects them with the last one focused, then calls
// the command. Results are checked in memory and, where the element data changed, again in a
// second form that reopens the saved file.
class MenusElementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reponse is read when the question is asked, so a test can change the answer between two
        // commands. The handler captures the fixture, which is why TearDown must remove it.
        Hooks::DefinirQuestion([this](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Texte;
            return Reponse;
        });
        Hooks::DefinirMessageOK([](const QString &, TMsgDlgType) {});
    }
    void TearDown() override
    {
        Hooks::DefinirQuestion({});
        Hooks::DefinirMessageOK({});
        // The choosers are static and outlive the test that set them. One of them refers to a
        // local font of its test, so it must not stay installed.
        TMenusElements::SurChoisirCouleur = {};
        TMenusElements::SurChoisirFonte = {};
    }
    // The order of the description lines fixes the ranks the tests use: the band is not counted,
    // the two labels are 0 and 1, the figure is 2 and the data field is 3. Inserting a line shifts
    // them.
    static QString Ecrire(const QString &Nom)
    {
        const QStringList lignes{
            u"entete acces=0 titre=\"Fiche\" auteur=\"Essai\""_s,
            u"bande type=0 x=0 y=0 l=748 h=1078"_s,
            u"label x=40 y=30 l=200 h=20 texte=\"Titre\" transparent=1"_s,
            u"label x=40 y=60 l=200 h=20 texte=\"Sous-titre\" transparent=0"_s,
            u"forme x=40 y=100 l=300 h=100 forme=1"_s,
            u"rubrique x=40 y=220 l=200 h=20 code=NOM typechamp=0 niveau=2 format=\"xx\" police=\"DejaVu "
            u"Sans\" "
            u"taille=11 alignement=1"_s,
        };
        TListeBandes bandes;
        TListeComposants composants;
        TEnregHeader header;
        DescriptionModele::Construire(lignes, header, bandes, composants);
        const QString chemin = TestSupport::ProcessFolder() + u'/' + Nom;
        EnregistrerModele(chemin, header, bandes, {});
        // The model is only needed for writing the file, so its lists are released here and the
        // caller gets nothing but the path.
        LibererModele(bandes, composants);
        return chemin;
    }
    // Gathers the children of each band, without the bands themselves. The pointers are the form's
    // own elements, so a list taken before a transformation must not be used after it.
    static QList<TCComposant *> Elements(TFormEdition &F)
    {
        QList<TCComposant *> liste;
        for (TCComposant *b : F.FondDePage().Elements())
            liste << static_cast<TCBande *>(b)->ComposantsEnfants().Elements();
        return liste;
    }
    static void Sauver(TFormEdition &F, const QString &Cible)
    {
        // ASSERT_TRUE leaves only this helper: after a failed save the calling test goes on and
        // fails on the file it reopens.
        F.SurChoisirFichier = [Cible](const QString &) { return Cible; };
        ASSERT_TRUE(F.EnregistrerSous());
    }

    QStringList Questions;
    int Reponse = mrYes;
};

} // namespace

TEST_F(MenusElementsTest, ColoursAndFontsOfTheSelectionSurviveASave)
{
    TFormEdition f;
    f.OuvrirFichier(Ecrire(u"couleurs.mqt"_s));
    QList<TCComposant *> e = Elements(f);
    ASSERT_EQ(e.size(), 4);
    // With false the selection starts afresh, with true the element is added to it. The figure
    // comes last and so holds the focus that the cancelled colour choice refers to.
    f.ChangerSelection(e[0], false);
    f.ChangerSelection(e[1], true);
    f.ChangerSelection(e[2], true);

    // Cancelled, every selected element takes the focused one's colour.
    TMenusElements::SurChoisirCouleur = [](const QColor &) { return std::optional<QColor>(); };
    const TColor departFigure = e[2]->Color;
    f.MenusElements().ChoisirCouleur(false);
    EXPECT_EQ(e[0]->Color, departFigure);
    EXPECT_EQ(e[1]->Color, departFigure);

    // The font colour goes to the texts; a figure takes it as its colour and its brush's.
    TMenusElements::SurChoisirCouleur = [](const QColor &) {
        return std::optional<QColor>(QColor(0x12, 0x34, 0x56));
    };
    f.MenusElements().ChoisirCouleur(true);
    // TColor keeps blue in the high byte and red in the low one: red 0x12, green 0x34 and blue
    // 0x56 give 0x563412.
    EXPECT_EQ(e[0]->Font.Color, TColor(0x563412));
    EXPECT_EQ(e[2]->Color, TColor(0x563412));
    EXPECT_EQ(static_cast<TCShape *>(e[2])->Brush.Color, TColor(0x563412));

    TFont police;
    police.Name = u"DejaVu Serif"_s;
    police.Size = 14;
    police.Style = 1;
    // Red in the same byte order. It differs from 0x563412, so the reload shows which of the two
    // commands had the last word on the label's font colour.
    police.Color = 0x0000FF;
    TMenusElements::SurChoisirFonte = [&](const TFont &) { return std::optional<TFont>(police); };
    f.MenusElements().FonteClick();
    EXPECT_EQ(e[1]->Font.Name, u"DejaVu Serif"_s);
    // The figure has no text: its font stays.
    EXPECT_NE(e[2]->Font.Name, u"DejaVu Serif"_s);

    // "Tra&nsparent" sets the opposite of the focused text's state on every selected text.
    f.ChangerSelection(e[0], false);
    f.ChangerSelection(e[1], true);
    // The check mark follows the focused element and is only up to date after PreparerMenu. The
    // focus is on e[1], written with transparent=0, so the entry is unchecked although e[0] is
    // already transparent.
    f.MenusElements().PreparerMenu(f.MenusElements().MenuLabel());
    EXPECT_FALSE(f.MenusElements().Entree(f.MenusElements().MenuLabel(), u"Tra&nsparent"_s)->isChecked());
    f.MenusElements().TransparentLabel();
    EXPECT_TRUE(e[0]->Transparent);
    EXPECT_TRUE(e[1]->Transparent);

    const QString cible = TestSupport::ProcessFolder() + u"/couleurs-relu.mqt"_s;
    Sauver(f, cible);
    // A second form reads the file, so the values below cannot come from the elements still in
    // memory. The ranks are the same as in the first form.
    TFormEdition relu;
    relu.OuvrirFichier(cible);
    const QList<TCComposant *> r = Elements(relu);
    ASSERT_EQ(r.size(), 4);
    // The font dialog's font comes with its colour.
    EXPECT_EQ(r[0]->Font.Color, TColor(0x0000FF));
    EXPECT_EQ(r[1]->Font.Name, u"DejaVu Serif"_s);
    EXPECT_EQ(r[1]->Font.Size, 14);
    EXPECT_TRUE(r[1]->Transparent);
    EXPECT_EQ(r[2]->Color, TColor(0x563412));
}

TEST_F(MenusElementsTest, ADataFieldBecomesADynamicCalculatedFieldAndBack)
{
    TFormEdition f;
    f.OuvrirFichier(Ecrire(u"transforme.mqt"_s));
    TCComposant *champ = Elements(f).at(3);
    // Copied now because the transformation replaces the element, after which champ may no longer
    // be read.
    const TRect bornes = champ->BoundsRect();
    f.ChangerSelection(champ, false);

    // Each kind opens its own menu; the text menu names the transformation by the field's kind.
    EXPECT_EQ(f.MenusElements().MenuPour(champ), f.MenuLabel());
    EXPECT_EQ(f.MenusElements().MenuPour(Elements(f).at(2)), f.MenusElements().MenuShape());
    f.MenusElements().PreparerMenu(f.MenuLabel());
    QAction *transformer =
        f.MenusElements().Entree(f.MenuLabel(), u"Transformer en champ de calcul dynamique..."_s);
    ASSERT_NE(transformer, nullptr);
    EXPECT_TRUE(transformer->isVisible());

    Reponse = mrNo;
    f.MenusElements().TransformerTypeComposant();
    // value(0) gives an empty string when no question was recorded, so the check fails instead of
    // reading outside the list.
    EXPECT_EQ(Questions.value(0), u"Etes vous sûr ?"_s);
    EXPECT_EQ(Elements(f).at(3), champ);

    Reponse = mrYes;
    f.MenusElements().TransformerTypeComposant();
    ASSERT_EQ(Elements(f).size(), 4);
    // An object cannot change its class, so this is a new element. It must take rank 3 again with
    // the total still at 4, that is, replace the field and not join it.
    auto *calcul = dynamic_cast<TCCalculDyna *>(Elements(f).at(3));
    ASSERT_NE(calcul, nullptr);
    EXPECT_EQ(f.ComposantFocalise(), calcul);
    // The merge field becomes the fixed FORMULE, while the field's own code NOM moves to the
    // response field. That is what lets the way back restore it.
    EXPECT_EQ(calcul->ChampFusion, u"FORMULE"_s);
    EXPECT_EQ(calcul->ChampDeReponse(), u"NOM"_s);
    EXPECT_EQ(calcul->BoundsRect(), bornes);
    EXPECT_EQ(calcul->Font.Name, u"DejaVu Sans"_s);
    EXPECT_EQ(calcul->FormatPerso, u"xx"_s);
    // The description's niveau=2 reads as ntModif. Like the font, format and alignment, it has to
    // be carried over to the new element.
    EXPECT_EQ(calcul->NiveauTab, TNiveauTab::ntModif);
    EXPECT_EQ(calcul->Alignment, 1);

    const QString cible = TestSupport::ProcessFolder() + u"/transforme-relu.mqt"_s;
    Sauver(f, cible);
    TFormEdition relu;
    relu.OuvrirFichier(cible);
    auto *relue = dynamic_cast<TCCalculDyna *>(Elements(relu).at(3));
    ASSERT_NE(relue, nullptr);
    EXPECT_EQ(relue->ChampFusion, u"FORMULE"_s);
    EXPECT_EQ(relue->ChampDeReponse(), u"NOM"_s);
    EXPECT_EQ(relue->BoundsRect(), bornes);

    // And back: a data field whose merge field is the former response field.
    relu.ChangerSelection(relue, false);
    relu.MenusElements().PreparerMenu(relu.MenuLabel());
    EXPECT_NE(relu.MenusElements().Entree(relu.MenuLabel(), u"Transformer en rubrique..."_s), nullptr);
    // Reponse is still mrYes here, so a confirmation would be accepted.
    relu.MenusElements().TransformerTypeComposant();
    auto *rubrique = dynamic_cast<TCRubrique *>(Elements(relu).at(3));
    ASSERT_NE(rubrique, nullptr);
    EXPECT_EQ(rubrique->ChampDeFusion(), u"NOM"_s);
    EXPECT_EQ(rubrique->FormatPerso, u"xx"_s);
}

TEST_F(MenusElementsTest, MenusListTheirEntriesAndShowThemByTheFocusedKind)
{
    TFormEdition f;
    f.OuvrirFichier(Ecrire(u"menus.mqt"_s));
    // Leaves out separators and the transformation entries, whose text depends on the focused
    // field. Hidden actions are still listed, so the comparison covers the content and order of
    // the menu, not what is visible.
    auto libelles = [](QMenu *Menu) {
        QStringList l;
        for (QAction *a : Menu->actions())
            if (!a->isSeparator() && a->text() != u"Transformer en..."_s &&
                !a->text().startsWith(u"Transformer en "_s))
                l << a->text();
        return l;
    };
    // The parentheses around the list are needed: the preprocessor would take the commas between
    // braces as further macro arguments.
    EXPECT_EQ(libelles(f.MenuLabel()),
              (QStringList{u"&Dimensions..."_s, u"&Assistant..."_s, u"&Type de données..."_s,
                           u"&Couleurs..."_s, u"&Fontes..."_s, u"&Couleur de fonte avancée..."_s,
                           u"&Mise en forme..."_s, u"Tra&nsparent"_s, u"&Taille automatique"_s,
                           u"A&vant plan"_s, u"A&rrière plan"_s, u"Style..."_s}));
    EXPECT_EQ(libelles(f.MenusElements().MenuShape()),
              (QStringList{u"&Dimensions..."_s, u"&Assistant..."_s, u"&Couleur..."_s, u"A&vant plan"_s,
                           u"A&rrière plan"_s, u"Style..."_s}));

    // The data type is a dynamic field's only; a plain text has none.
    const struct
    {
        int Element;
        bool TypeVisible;
    } cas[] = {{0, false}, {3, true}};
    // Rank 0 is the plain label and rank 3 the data field, so the same menu is prepared twice and
    // must change the entry's visibility each time.
    for (const auto &c : cas) {
        f.ChangerSelection(Elements(f).at(c.Element), false);
        f.MenusElements().PreparerMenu(f.MenuLabel());
        EXPECT_EQ(f.MenusElements().Entree(f.MenuLabel(), u"&Type de données..."_s)->isVisible(),
                  c.TypeVisible)
            << c.Element;
        EXPECT_TRUE(f.MenusElements().Entree(f.MenuLabel(), u"&Mise en forme..."_s)->isVisible());
    }
}
