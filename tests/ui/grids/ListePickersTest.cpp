/*
 * Drives the list picker, the multi-record selection, the key entry dialog and the tree window the
 * way a user would: by setting rows, typing text and clicking buttons. Calls that open a modal
 * window block, so a test first arms a helper whose timer acts inside that window's event loop,
 * then checks the answer once the call returns. Other tests prepare the form without running it
 * and work on its widgets directly. The selection tests share a fixture that links a data set, a
 * data source and the selection component. Some tests install process-wide hooks or macro lines
 * and put them back before they end.
 */
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/FormAjoutEnreg.h"
#include "ui/grids/FormArborescence.h"
#include "ui/grids/FormChoixListe.h"
#include "ui/grids/QELStringGrid.h"
#include "ui/grids/SelectionMultiEnreg.h"
#include "ui/macro/EtatMacro.h"
#include "ui/macro/LecteurMacro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Acts on the next modal window of type T once it is shown; Vu tells whether one came.
template<typename T>
struct TReponse
{
    bool Vu = false;
    QString Texte;

    // Must be called before the blocking call that opens the window: the timer then ticks in that
    // window's own event loop. Every 10 ms it looks at the active modal widget and does nothing
    // while there is none or it is of another type. The callback writes to this object through its
    // pointer, so the object has to stay alive until the window has come.
    void Agir(std::function<void(T &)> Action)
    {
        auto *timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, Action] {
            auto *fenetre = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!fenetre)
                return;
            // Stopped before Action runs, so that an action which spins the event loop cannot be
            // entered twice. The deletion is deferred because this lambda belongs to a connection
            // of the timer and is still running.
            timer->stop();
            timer->deleteLater();
            Vu = true;
            // The branch is dropped at compile time for other window types, which therefore need
            // no text() of their own. The text is copied before Action, which may close the box.
            if constexpr (std::is_same_v<T, QMessageBox>)
                Texte = fenetre->text();
            Action(*fenetre);
        });
        timer->start();
    }
};

// Reads column ACol of the data rows, top to bottom. A grid with nothing to show still keeps one
// blank row, so without the early return the result would be one empty string instead of an empty
// list.
QStringList Colonne(TQELStringGrid &Grille, int ACol)
{
    QStringList textes;
    if (Grille.SansLigneDonnees())
        return textes;
    for (int r = Grille.FixedRows(); r < Grille.RowCount(); ++r)
        textes << Grille.Cells(ACol, r);
    return textes;
}

TEST(ChoixListeTest, PlainLinesGiveTwoColumnsAndTheChosenLine)
{
    TReponse<TFormChoixListe> reponse;
    int colonnes = 0;
    QString titre;
    // What the test needs from the form is copied out here, while the window is open. Row 0 holds
    // the titles, so row 2 is the second line, Mardi.
    reponse.Agir([&](TFormChoixListe &f) {
        colonnes = f.Grille->ColCount();
        titre = f.Grille->Cells(1, 0) + u'|' + f.Grille->Cells(2, 0);
        f.Grille->SetRow(2);
        f.BoutonOk->click();
    });
    // Starts with a text that is not in the list, so the final check proves that the call replaced
    // it.
    QString valeur = u"avant"_s;
    EXPECT_TRUE(
        TFormChoixListe::AfficherFeuille({u"Lundi"_s, u"Mardi"_s, u"Mercredi"_s}, valeur, u"Jour"_s, false));
    EXPECT_TRUE(reponse.Vu);
    // Lines without "=" give only the fixed column and the Code column; the title read beyond
    // them, in column 2, is empty.
    EXPECT_EQ(colonnes, 2);
    EXPECT_EQ(titre, u"Code|"_s);
    EXPECT_EQ(valeur, u"Mardi"_s);

    // Cancelled: the value stays.
    reponse = {};
    reponse.Agir([](TFormChoixListe &f) { f.reject(); });
    EXPECT_FALSE(TFormChoixListe::AfficherFeuille({u"A=Un"_s}, valeur, u"Jour"_s, false));
    EXPECT_EQ(valeur, u"Mardi"_s);
}

TEST(ChoixListeTest, WordSearchKeepsRowsMatchingEveryWord)
{
    TFormChoixListe f;
    // Each "code=label" line fills two columns after the fixed one: "01=Jean Dupont" puts 01 in
    // column 1 and the name in column 2. Column 1 ends up with width 0 here, yet its cells can
    // still be read, and the checks below rely on that.
    ASSERT_TRUE(
        f.Remplir({u"01=Jean Dupont"_s, u"02=Dupont Marie"_s, u"03=Marie Jeanne"_s, u"04=Paul"_s}, true));
    EXPECT_EQ(f.Grille->ColCount(), 3);
    EXPECT_EQ(f.Grille->Cells(2, 0), u"Libellé"_s);
    EXPECT_EQ(f.Grille->ColWidths(1), 0);
    f.Grille->SetRow(3); // 03
    // Extra spaces and case do not count, word order does not matter, and a word may match part of
    // another. "Marie Jeanne" holds both marie and jean; "Jean Dupont" lacks marie and "Dupont
    // Marie" lacks jean, so only 03 stays.
    f.EditRecherche->setText(u"  marie   JEAN "_s);
    EXPECT_EQ(Colonne(*f.Grille, 1), (QStringList{u"03"_s}));
    EXPECT_EQ(f.Valeur(), u"03"_s);
    f.EditRecherche->setText(u"dupont"_s);
    EXPECT_EQ(Colonne(*f.Grille, 1), (QStringList{u"01"_s, u"02"_s}));
    EXPECT_TRUE(f.BoutonOk->isEnabled());
    // With no row left there is nothing to choose: OK is disabled and Valeur gives an empty text
    // rather than the last code. Clearing the search brings back both the rows and the button.
    f.EditRecherche->setText(u"zorro"_s);
    EXPECT_FALSE(f.BoutonOk->isEnabled());
    EXPECT_EQ(f.Valeur(), u""_s);
    f.EditRecherche->clear();
    EXPECT_EQ(Colonne(*f.Grille, 1), (QStringList{u"01"_s, u"02"_s, u"03"_s, u"04"_s}));
    EXPECT_TRUE(f.BoutonOk->isEnabled());
}

TEST(ChoixListeTest, EmptyListWarnsAndAnswersZero)
{
    TReponse<QMessageBox> boite;
    // Armed first because the warning is modal: without an answer, AfficherFeuille would not
    // return.
    boite.Agir([](QMessageBox &b) { b.accept(); });
    TFormChoixListe f;
    EXPECT_EQ(f.AfficherFeuille({}, false), 0);
    EXPECT_TRUE(boite.Vu);
    EXPECT_EQ(boite.Texte, u"La liste est vide !"_s);
}

TEST(ChoixListeTest, InstalledAsTheGridsChooser)
{
    // The chooser is registered for the grid class, not for one grid, which is why the end of the
    // test sets it back to an empty function.
    TFormChoixListe::InstallerDansGrilles();
    TQELCustomStringGrid grille;
    grille.SetColCount(2);
    grille.SetRowCount(2);
    // This first column describes the fixed column 0; the choice column added next is column 1,
    // the one edited below.
    grille.Colonnes().Add();
    auto *colonne = grille.Colonnes().Add();
    colonne->SetNature(ncChoix);
    colonne->SetListeValeurs({u"A=Alpha"_s, u"B=Beta"_s});
    grille.SetCol(1);
    grille.SetRow(1);
    TReponse<TFormChoixListe> reponse;
    reponse.Agir([](TFormChoixListe &f) {
        // Row 2 is "B=Beta". The cell receives the code B, not the label.
        f.Grille->SetRow(2);
        f.BoutonOk->click();
    });
    grille.ClicBoutonEdition();
    EXPECT_TRUE(reponse.Vu);
    EXPECT_EQ(grille.Cells(1, 1), u"B"_s);
    TQELCustomStringGrid::DefinirChoixListe({});
}

// Records 10 to 16 with a name.
class SelectionMultiTest : public ::testing::Test
{
protected:
    // The fields exist before the data set is opened, and the records are in place before the
    // source and the selection are bound to it. Identifiers follow the list: Martin is 10, Dubois
    // 12, Thomas 13, Petit 16.
    void SetUp() override
    {
        Data.CreateField<TStringField>(u"ID"_s, 4);
        Data.CreateField<TStringField>(u"NOM"_s, 20)->SetDisplayLabel(u"Nom"_s);
        Data.Open();
        const QStringList noms{u"Martin"_s, u"Bernard"_s, u"Dubois"_s, u"Thomas"_s,
                               u"Robert"_s, u"Richard"_s, u"Petit"_s};
        for (int i = 0; i < noms.size(); ++i) {
            Data.Append();
            Data.FieldByName(u"ID"_s)->SetAsString(QString::number(10 + i));
            Data.FieldByName(u"NOM"_s)->SetAsString(noms.at(i));
            Data.Post();
        }
        Source.SetDataSet(&Data);
        Selection.SetDataSource(&Source);
    }

    TQELStringGrid &Grille() { return *Selection.Fenetre().QELStringGrid; }

    // The order matters: members are destroyed in reverse, so the selection goes before the source
    // it points to, and the source before its data set.
    TDataSet Data;
    TDataSource Source;
    TSelectionMultiEnreg Selection;
};

TEST_F(SelectionMultiTest, LeftOutTickedAndSorted)
{
    // Identifiers to leave out: 12 (Dubois) and 15 (Richard) go, so five of the seven records are
    // shown.
    Selection.SetValeurFiltre(u"12;15;"_s);
    Selection.SetCoche(u"11;;14"_s);
    // The empty piece between the two semicolons is dropped, and the list is written back with a
    // semicolon after each identifier.
    EXPECT_EQ(Selection.Coche(), u"11;14;"_s);
    // Column 2 holds the names, so the rows come sorted by name: 11 (Bernard) stands before 10
    // (Martin).
    Selection.SetColonneFocus(2);
    TFormSelectionMultiEnreg &f = Selection.Preparer();
    EXPECT_EQ(f.windowTitle(), u"Sélection"_s);
    EXPECT_EQ(Grille().Cells(2, 0), u"Nom"_s);
    EXPECT_EQ(Grille().ColWidths(2), 160);
    EXPECT_EQ(Colonne(Grille(), 2),
              (QStringList{u"Bernard"_s, u"Martin"_s, u"Petit"_s, u"Robert"_s, u"Thomas"_s}));
    EXPECT_EQ(Colonne(Grille(), 1), (QStringList{u"11"_s, u"10"_s, u"16"_s, u"14"_s, u"13"_s}));
    QStringList coches;
    for (int r = 1; r < Grille().RowCount(); ++r)
        if (Grille().Booleans(0, r))
            coches << Grille().Cells(1, r);
    EXPECT_EQ(coches, (QStringList{u"11"_s, u"14"_s}));
    EXPECT_EQ(Grille().Row(), 1);
}

TEST_F(SelectionMultiTest, CancelKeepsTheListAndOkReturnsHiddenTicks)
{
    Selection.SetListeCoche({u"10"_s});
    TReponse<TFormSelectionMultiEnreg> reponse;
    // Ticks everything and then cancels: the stored list must still hold only 10.
    reponse.Agir([](TFormSelectionMultiEnreg &f) {
        f.SelectionnerTout(true);
        f.reject();
    });
    EXPECT_FALSE(Selection.Executer());
    EXPECT_EQ(Selection.ListeCoche(), (QStringList{u"10"_s}));

    // Preparer fills the window without running it, so the test can call its methods in turn with
    // no modal loop.
    TFormSelectionMultiEnreg &f = Selection.Preparer();
    f.ChangerMode(true);
    EXPECT_EQ(f.XPBitBtnAvance->text(), u"Simplifié <<<"_s);
    // Tick Thomas (13), then filter him out: OK still returns him.
    for (int r = 1; r < Grille().RowCount(); ++r)
        if (Grille().Cells(1, r) == u"13"_s)
            Grille().ChangerEtatCase(0, r);
    f.MemoFiltre->setPlainText(u"ber"_s);
    EXPECT_EQ(Colonne(Grille(), 1), (QStringList{}));
    EXPECT_FALSE(f.LabelAucunResultat->isHidden());
    // The filter searches the sort column: the identifiers here.
    f.MemoFiltre->setPlainText(u"1"_s);
    // Each identifier from 10 to 16 contains a 1, so all seven records are back, plus the title
    // row.
    EXPECT_EQ(Grille().RowCount(), 8);
    f.MemoFiltre->setPlainText(u"zz"_s);
    EXPECT_TRUE(Grille().SansLigneDonnees());
    // Nothing to tick when nothing is shown: no empty identifier comes back.
    f.SelectionnerTout(true);
    f.Valider();
    // Both ticks belong to rows the filter hides: 10 came from the stored list and 13 was ticked
    // above.
    EXPECT_EQ(f.FListeCoche, (QStringList{u"10"_s, u"13"_s}));
    EXPECT_TRUE(f.MemoFiltre->toPlainText().isEmpty());
}

TEST_F(SelectionMultiTest, QuickSearchAndRowChoice)
{
    Data.Fields(0)->SetVisible(false); // column 1 is the name
    Data.Append();
    Data.FieldByName(u"ID"_s)->SetAsString(u"17"_s);
    Data.FieldByName(u"NOM"_s)->SetAsString(u"Martin"_s);
    Data.Post();
    TFormSelectionMultiEnreg &f = Selection.Preparer();
    // The leading space and the case are ignored: " rob" leads to Robert.
    f.EditRecherche->setText(u" rob"_s);
    EXPECT_EQ(Grille().Cells(1, Grille().Row()), u"Robert"_s);
    // Choosing the second Martin keeps it: the copied text does not send the search elsewhere.
    int second = -1;
    // Records 10 and 17 are both named Martin. Going up from the bottom finds the lower one, which
    // a search from the top would not reach first.
    for (int r = Grille().RowCount() - 1; r >= 1 && second < 0; --r)
        if (Grille().Cells(1, r) == u"Martin"_s)
            second = r;
    Grille().SetRow(second);
    EXPECT_EQ(f.EditRecherche->text(), u"Martin"_s);
    EXPECT_EQ(Grille().Row(), second);
}

// Opened again after a search that found nothing, the window shows the whole list as it is: no search
// text left from the row it starts on, no "no result" over the rows, rows as high as their text.
TEST_F(SelectionMultiTest, ReopenedAfterAnEmptySearchShowsTheWholeListPlainly)
{
    TFormSelectionMultiEnreg &f = Selection.Preparer();
    EXPECT_TRUE(f.EditRecherche->text().isEmpty()) << f.EditRecherche->text().toStdString();
    EXPECT_TRUE(f.LabelAucunResultat->isHidden());
    f.ChangerMode(true);
    f.MemoFiltre->setPlainText(u"zz"_s);
    EXPECT_FALSE(f.LabelAucunResultat->isHidden());
    f.reject();

    Selection.SetRechAvance(false);
    TFormSelectionMultiEnreg &g = Selection.Preparer();
    EXPECT_EQ(Grille().RowCount(), 8);
    EXPECT_TRUE(g.LabelAucunResultat->isHidden());
    EXPECT_TRUE(g.EditRecherche->text().isEmpty()) << g.EditRecherche->text().toStdString();
    EXPECT_GE(Grille().DefaultRowHeight(), Grille().fontMetrics().height() + 4);
}

// With the identifiers' column hidden, the quick search looks in the names the user sees, and choosing
// a row puts its name in the search box, not its hidden identifier.
TEST_F(SelectionMultiTest, QuickSearchInTheVisibleColumnWhenTheIdentifiersAreHidden)
{
    // The hidden column keeps its place with width 0, so names stay in column 2. Hiding the field
    // itself, as the quick search test above does, moves them to column 1.
    Selection.SetCacherColID(true);
    TFormSelectionMultiEnreg &f = Selection.Preparer();
    EXPECT_EQ(Grille().ColWidths(1), 0);
    EXPECT_TRUE(f.EditRecherche->text().isEmpty()) << f.EditRecherche->text().toStdString();
    f.EditRecherche->setText(u"ber"_s);
    EXPECT_EQ(Grille().Cells(2, Grille().Row()), u"Bernard"_s);
    int petit = -1;
    for (int r = 1; r < Grille().RowCount(); ++r)
        if (Grille().Cells(2, r) == u"Petit"_s)
            petit = r;
    Grille().SetRow(petit);
    EXPECT_EQ(f.EditRecherche->text(), u"Petit"_s);
    EXPECT_EQ(Grille().Row(), petit);
}

TEST_F(SelectionMultiTest, WithoutDataSourceWarns)
{
    Selection.SetDataSource(nullptr);
    TReponse<QMessageBox> boite;
    boite.Agir([](QMessageBox &b) { b.accept(); });
    EXPECT_FALSE(Selection.Executer());
    EXPECT_EQ(boite.Texte, u"Aucun DataSource sélectionné ! "_s);
    // A data source freed while bound is forgotten.
    {
        TDataSource source;
        Selection.SetDataSource(&source);
    }
    EXPECT_EQ(Selection.DataSource(), nullptr);
}

TEST(AjoutEnregTest, KeysAreFilteredAsCodes)
{
    TFormAjoutEnreg f;
    f.SetCode(u"x"_s);
    f.show();
    // Lets the pending show events run before the selection is checked. The preset code is
    // selected, so typing would replace it.
    QApplication::processEvents();
    EXPECT_EQ(f.MaskEditClePrimaire->selectedText(), u"x"_s);
    EXPECT_TRUE(f.BoutonOK->isEnabled());
    f.MaskEditClePrimaire->clear();
    EXPECT_FALSE(f.BoutonOK->isEnabled());
    // Letters become capitals and a space becomes an underscore, while # and * are dropped: the
    // six keys leave AB_C.
    for (const QString &t : {u"a"_s, u"b"_s, u" "_s, u"#"_s, u"*"_s, u"c"_s}) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(f.MaskEditClePrimaire, &appui);
    }
    EXPECT_EQ(f.MaskEditClePrimaire->text(), u"AB_C"_s);
    f.SetCarDiese(true);
    QKeyEvent diese(QEvent::KeyPress, 0, Qt::NoModifier, u"#"_s);
    QApplication::sendEvent(f.MaskEditClePrimaire, &diese);
    EXPECT_EQ(f.MaskEditClePrimaire->text(), u"AB_C#"_s);
    // Spaces alone do not count as a key, so OK is disabled although the field is not empty.
    f.MaskEditClePrimaire->setText(u"   "_s);
    EXPECT_FALSE(f.BoutonOK->isEnabled());
}

TEST(AjoutEnregTest, PastedTextGoesThroughTheKeyFilter)
{
    TFormAjoutEnreg f;
    f.show();
    QApplication::processEvents();
    QApplication::clipboard()->setText(u"ab c-1*\n"_s);
    // Qt recognises the paste from the key and the modifier; the text is the control character
    // that goes with Ctrl+V. From "ab c-1*\n" the dash, the star and the line break are lost,
    // which leaves AB_C1.
    QKeyEvent coller(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, u"\x16"_s);
    QApplication::sendEvent(f.MaskEditClePrimaire, &coller);
    EXPECT_EQ(f.MaskEditClePrimaire->text(), u"AB_C1"_s);
    EXPECT_TRUE(f.BoutonOK->isEnabled());

    // A caller's own key handling filters the pasted text too.
    f.OnKeyPress = [](QChar &Cle) { Cle = Cle.isDigit() ? Cle : QChar(); };
    f.MaskEditClePrimaire->clear();
    // The same paste again: the handler turns every character that is not a digit into a null one,
    // which is dropped, so only 1 remains.
    QApplication::sendEvent(f.MaskEditClePrimaire, &coller);
    EXPECT_EQ(f.MaskEditClePrimaire->text(), u"1"_s);
}

// The list picker and the key dialog play their macro sections: a macro goes through them.
TEST(ListePickersMacroTest, PickerAndKeyDialogPlayTheirSections)
{
    // Replaces the player's wait by one that returns at once. The guard below puts the default
    // back and frees the macro lines however the test ends.
    LecteurMacro::DefinirAttente([](int) {});
    const auto fin = qScopeGuard([] {
        EtatMacro::LibererLignesMacro();
        LecteurMacro::DefinirAttente({});
    });
    // A window the macro does not end is closed, so that a failure cannot block the test.
    QTimer secours;
    // The timer repeats, so it covers both dialogs opened below.
    secours.setInterval(30000);
    QObject::connect(&secours, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    secours.start();

    // The section is named after the form and its lines after the widgets. Typing MARDI keeps the
    // line "2=Mardi", and OK then returns its code, 2. After FIN no macro is running any more.
    EtatMacro::DefinirLignesMacro({u"#FORMCHOIXLISTE"_s, u"TIMER 0"_s, u"EDITRECHERCHE SAISIR MARDI"_s,
                                   u"XPBITBTNOK CLIQUER"_s, u"FIN"_s});
    QString valeur;
    EXPECT_TRUE(TFormChoixListe::AfficherFeuille({u"1=Lundi"_s, u"2=Mardi"_s}, valeur, u"Jour"_s, false));
    EXPECT_EQ(valeur, u"2"_s);
    EXPECT_FALSE(EtatMacro::MacroEnCours());

    EtatMacro::DefinirLignesMacro({u"#FORMAJOUTENREG"_s, u"TIMER 0"_s, u"MASKEDITCLEPRIMAIRE SAISIR A12"_s,
                                   u"XPBITBTNOK CLIQUER"_s, u"FIN"_s});
    TFormAjoutEnreg dialogue;
    EXPECT_EQ(dialogue.exec(), QDialog::Accepted);
    EXPECT_EQ(dialogue.MaskEditClePrimaire->text(), u"A12"_s);
    EXPECT_FALSE(EtatMacro::MacroEnCours());
}

TEST(ArborescenceTest, ShowsACopyOfTheNodes)
{
    // The root lives on the stack and owns its child. A tree widget deletes the items it holds, so
    // the form has to show clones; the child count at the end checks that the original was left
    // whole.
    QTreeWidgetItem racine(QStringList{u"Racine"_s});
    racine.addChild(new QTreeWidgetItem(QStringList{u"Enfant"_s}));
    TReponse<TFormArborescence> reponse;
    QString vu;
    reponse.Agir([&](TFormArborescence &f) {
        vu = f.TreeView->topLevelItem(0)->text(0) + u'/' + f.TreeView->topLevelItem(0)->child(0)->text(0);
        f.BoutonOk->click();
    });
    EXPECT_EQ(TFormArborescence::AfficherFeuille({&racine}, u"Arbre"_s), 1);
    EXPECT_EQ(vu, u"Racine/Enfant"_s);
    EXPECT_EQ(racine.childCount(), 1);
}

} // namespace
