/*
 * Checks a live grid bound to a data set in both directions: moving the record cursor moves the
 * grid's row, and keys or edits in the grid change and post records. The fixture builds the data,
 * the columns and then the link between grid and source, which needs both. Tests send key events
 * straight to the grid or its in-place editor, then read the data set's state, position and
 * fields. The last test removes the link and checks the grid on its own.
 */
#include "../../platform/dataset/DataSetFixture.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "platform/dataset/DataSource.h"
#include "ui/grids/LienGrilleDataSet.h"
#include "ui/grids/QELLiveGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Three people bound to a live grid: a fixed column, then CODE (text), ACTIVE (check box) and NAME
// (drop-down list).
class LiveGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Gens.Add(u"A1"_s, u"Anne"_s);
        // Bruno is the one inactive person, so the box in row 2 starts unticked.
        Gens.Add(u"B2"_s, u"Bruno"_s, 0, false);
        Gens.Add(u"C3"_s, u"Carla"_s);
        Gens.Data.First();
        Source.SetDataSet(&Gens.Data);
        Grille.resize(600, 300);
        Grille.Colonnes().Add();
        Grille.Colonnes().Add()->SetNature(ncChaine);
        Grille.Colonnes().Add()->SetNature(ncCoche);
        Grille.Colonnes().Add()->SetNature(ncListe);
        Grille.Colonne(3)->SetListeValeurs({u"Anne"_s, u"Zoé"_s});
        // The field names go to columns 1 to 3 in this order; column 0 is the fixed one.
        Lien = std::make_unique<TLienGrilleDataSet>(&Grille, &Source,
                                                    QStringList{u"CODE"_s, u"ACTIVE"_s, u"NAME"_s});
        Grille.show();
    }

    // The event is delivered at once, without the queue, so its effects can be checked on the next
    // line.
    void Touche(QWidget *Cible, int Touche, const QString &Texte = {})
    {
        QKeyEvent appui(QEvent::KeyPress, Touche, Qt::NoModifier, Texte);
        QApplication::sendEvent(Cible, &appui);
    }
    // The model takes the row first, the reverse of this method's parameters.
    void Aller(int ACol, int ARow) { Grille.setCurrentIndex(Grille.model()->index(ARow, ACol)); }
    TField *Champ(const QString &Nom) { return Gens.Data.FieldByName(Nom); }

    // Members are destroyed in reverse order: the link goes first, while the grid, the source and
    // the data it joins still exist.
    TPeople Gens;
    TDataSource Source;
    TQELLiveGrid Grille;
    std::unique_ptr<TLienGrilleDataSet> Lien;
};

TEST_F(LiveGridTest, ShowsTheRecordsAndFollowsTheCursor)
{
    EXPECT_EQ(Grille.RowCount(), 4);
    EXPECT_EQ(Grille.Cells(1, 0), u"CODE"_s);
    EXPECT_EQ(Grille.Cells(1, 3), u"C3"_s);
    EXPECT_FALSE(Grille.Booleans(2, 2));
    Gens.Data.Last();
    EXPECT_EQ(Grille.Row(), 3);
    // The new record reaches the grid with no refresh call: four records and the title row make
    // five rows.
    Gens.Add(u"D4"_s, u"Dora"_s);
    EXPECT_EQ(Grille.RowCount(), 5);
    EXPECT_EQ(Grille.Cells(3, 4), u"Dora"_s);
}

TEST_F(LiveGridTest, SpaceOnACheckBoxPostsAndMovesDownWithoutWrapping)
{
    Aller(2, 1);
    Touche(&Grille, Qt::Key_Space, u" "_s);
    EXPECT_EQ(Gens.Data.State(), dsBrowse);
    EXPECT_EQ(Grille.Row(), 2);
    // The toggle moved the cursor to the second record, so the test goes back to the first to read
    // what was posted.
    Gens.Data.SetRecNo(1);
    EXPECT_FALSE(Champ(u"ACTIVE"_s)->AsBoolean());

    // On the last row there is nowhere to go down: the box is still toggled and posted, and the
    // row stays 3 instead of returning to the top.
    Aller(2, 3);
    Touche(&Grille, Qt::Key_Space, u" "_s);
    EXPECT_EQ(Grille.Row(), 3);
    Gens.Data.SetRecNo(3);
    EXPECT_FALSE(Champ(u"ACTIVE"_s)->AsBoolean());
}

TEST_F(LiveGridTest, TabMovesAlongTheRowThenDownButNeverPastTheLastRow)
{
    struct Cas
    {
        int Col, Row, ColAttendue, RowAttendue, RecNoAttendu;
    };
    const Cas cas[] = {
        {1, 1, 2, 1, 1}, // next column, the record stays
        {3, 1, 1, 2, 2}, // last column: first data column of the next row, the cursor follows
        {3, 3, 3, 3, 3}, // last column of the last row: the cell stays
    };
    for (const Cas &c : cas) {
        Aller(c.Col, c.Row);
        // Puts the record cursor on the row under test, so that RecNo afterwards shows only what
        // Tab did.
        Gens.Data.SetRecNo(c.Row);
        Touche(&Grille, Qt::Key_Tab);
        EXPECT_EQ(Grille.Col(), c.ColAttendue) << c.Col << "," << c.Row;
        EXPECT_EQ(Grille.Row(), c.RowAttendue) << c.Col << "," << c.Row;
        EXPECT_EQ(Gens.Data.RecNo(), c.RecNoAttendu) << c.Col << "," << c.Row;
    }
    // A hidden last column makes the one before it the last.
    Grille.SetColWidths(3, -1);
    // Column 2 is now the last one shown, so Tab goes from row 1 to the first data column of row
    // 2.
    Aller(2, 1);
    Touche(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 1);
    EXPECT_EQ(Grille.Row(), 2);
}

TEST_F(LiveGridTest, TypedTextReachesTheRecordWhenTheEditorCommits)
{
    Aller(1, 2);
    Grille.edit(Grille.currentIndex());
    TInternalInplaceEditList *editeur = Grille.InplaceEditor();
    ASSERT_NE(editeur, nullptr);
    editeur->setText(u"X9"_s);
    // Sent to the editor, not to the grid: the one key commits the text, closes the editor, posts
    // the record and moves to the next column.
    Touche(editeur, Qt::Key_Tab);
    EXPECT_EQ(Grille.InplaceEditor(), nullptr);
    EXPECT_EQ(Grille.Col(), 2);
    EXPECT_EQ(Gens.Data.State(), dsBrowse);
    EXPECT_EQ(Gens.Column(), QStringList({u"A1"_s, u"X9"_s, u"C3"_s}));
}

TEST_F(LiveGridTest, AValuePickedInTheListIsPostedBeforeTheEditorCloses)
{
    Aller(3, 1);
    Grille.edit(Grille.currentIndex());
    TInternalInplaceEditList *editeur = Grille.InplaceEditor();
    ASSERT_NE(editeur, nullptr);
    // The list has to be open before it is looked up among the editor's children.
    editeur->OuvrirListe();
    auto *liste = editeur->findChild<QListWidget *>();
    ASSERT_NE(liste, nullptr);
    // Stands in for a mouse click on the second entry, Zoé. The record is already posted while the
    // editor is still open.
    Q_EMIT liste->itemClicked(liste->item(1));
    EXPECT_EQ(Grille.InplaceEditor(), editeur);
    EXPECT_EQ(Gens.Data.State(), dsBrowse);
    EXPECT_EQ(Champ(u"NAME"_s)->AsString(), u"Zoé"_s);
}

TEST_F(LiveGridTest, ARefusedValueResetsTheEditAndIsShown)
{
    QStringList messages;
    // Collects the message in a list instead of showing it. The hook is shared and refers to a
    // local variable, so it is cleared before the test ends.
    Hooks::DefinirMessageOK([&](const QString &Texte, TMsgDlgType) { messages << Texte; });
    Champ(u"ACTIVE"_s)->OnValidate = [](TField *) { throw EConvertError(u"refusé"_s); };
    Aller(2, 1);
    Grille.clearFocus();
    // The toggle comes from a key: nothing may escape into the event dispatch.
    Touche(&Grille, Qt::Key_Space, u" "_s);
    Hooks::DefinirMessageOK({});
    EXPECT_EQ(messages, QStringList{u"refusé"_s});
    EXPECT_EQ(Gens.Data.State(), dsBrowse);
    // The refused change left no trace: Anne is still active and no edit is pending.
    EXPECT_TRUE(Champ(u"ACTIVE"_s)->AsBoolean());
    // The grid shows the record as it stands again.
    EXPECT_TRUE(Grille.Booleans(2, 1));
}

TEST_F(LiveGridTest, WithoutBindingTheGridBehavesAsTheTypedGrid)
{
    Lien.reset();
    EXPECT_EQ(Grille.Observers().EditGridLink(), nullptr);
    Aller(3, 3);
    Touche(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Row(), 3);
    // Anne's box was ticked when the link went away; the grid keeps its cells and toggles this one
    // by itself.
    Grille.ChangerEtatCase(2, 1);
    EXPECT_FALSE(Grille.Booleans(2, 1));
}

} // namespace
