/*
 * Drives a string grid the way a user would and checks three things: the raw text stored in a
 * cell, the text displayed for it and what is painted. The fixture gives each test a fresh grid
 * whose described columns are added one by one, then sends synthetic key and mouse events or opens
 * the in-place editor. Painting is checked either on a grabbed image or through the recording
 * device. Later tests build their own grids to cover fixed cells, the selection rectangle, the
 * lifetime of the model and commits caused by a focus change. Tests that use cell positions show
 * the grid first, so that its layout is settled.
 */
#include "Enregistreur.h"

#include "base/FormatSettings.h"
#include "ui/grids/QELCustomStringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// A grid of one fixed column and row, with columns 1.. described by Natures.
class GrilleTest : public ::testing::Test
{
protected:
    // Descriptions are matched to grid columns by position. Entry 0 goes to the fixed column, so a
    // test's first Ajouter describes column 1, its second column 2, and so on.
    void SetUp() override
    {
        Grille.resize(600, 300);
        Grille.SetColCount(6);
        Grille.SetRowCount(4);
        Grille.Colonnes().Add(); // the fixed column
    }
    // The chooser is static and outlives the grid of one test. The handler installed by a test
    // captures its local variables by reference, so it has to be removed before another test could
    // call it.
    void TearDown() override { TQELCustomStringGrid::DefinirChoixListe({}); }

    TQELCustomStringGridColonne &Ajouter(TNatureColonne Nature)
    {
        TQELCustomStringGridColonne *c = Grille.Colonnes().Add();
        c->SetNature(Nature);
        return *c;
    }

    // The event is delivered synchronously, so its effect can be checked on the following line.
    // Mod matters for the keypad, whose point is treated differently from the one on the main
    // keyboard.
    void Touche(QWidget *Cible, int Touche, const QString &Texte = {},
                Qt::KeyboardModifiers Mod = Qt::NoModifier)
    {
        QKeyEvent appui(QEvent::KeyPress, Touche, Mod, Texte);
        QApplication::sendEvent(Cible, &appui);
    }

    void Clic(QPoint Point)
    {
        QMouseEvent appui(QEvent::MouseButtonPress, Point, Grille.viewport()->mapToGlobal(Point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grille.viewport(), &appui);
        // On release the left button is the one that changed but is no longer held, hence NoButton
        // as the state of the buttons.
        QMouseEvent relache(QEvent::MouseButtonRelease, Point, Grille.viewport()->mapToGlobal(Point),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Grille.viewport(), &relache);
    }

    // Opens the editor on a cell, lets Saisie act on it, then commits it.
    template<typename F>
    void Editer(int ACol, int ARow, F Saisie)
    {
        // The model takes the row first, while the grid's own methods take the column first: cell
        // (1, 3) of the grid is index(3, 1) of the model.
        Grille.setCurrentIndex(Grille.model()->index(ARow, ACol));
        Grille.edit(Grille.currentIndex());
        TInternalInplaceEditList *editeur = Grille.InplaceEditor();
        // A failed assertion leaves this helper only; the calling test goes on with its next
        // statement.
        ASSERT_NE(editeur, nullptr);
        Saisie(*editeur);
        // commitData and closeEditor are protected slots of the Qt view, so they are invoked by
        // name. The commit comes first, while the editor still holds the text to store.
        QMetaObject::invokeMethod(&Grille, "commitData", Q_ARG(QWidget *, editeur));
        QMetaObject::invokeMethod(&Grille, "closeEditor", Q_ARG(QWidget *, editeur),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }

    // Pixels are in viewport coordinates, the same as those of CellRect, so a cell's rectangle can
    // be used directly to pick them.
    QImage Image()
    {
        Grille.show();
        QApplication::processEvents();
        return Grille.viewport()->grab().toImage();
    }

    TQELCustomStringGrid Grille;
};

// Each case writes the raw text in row 1 of the column having the wanted nature and reads back the
// displayed text. The stored and displayed texts differ on purpose: "1234,5" is shown as "1
// 234,50", and text that cannot be read as an amount is shown unchanged.
TEST_F(GrilleTest, DisplayTextByNature)
{
    Ajouter(ncMontant).SetZeroVide(true);
    Ajouter(ncTaux4);
    Ajouter(ncDate);
    Ajouter(ncDateSansJour);
    auto &choix = Ajouter(ncChoix);
    choix.SetListeValeurs({u"A=Alpha"_s, u"B=Beta"_s});
    struct Cas
    {
        int Col;
        QString Cellule;
        QString Attendu;
    };
    const Cas cas[] = {
        {1, u"1234,5"_s, u"1 234,50"_s}, // amounts grouped as the reports print them
        {1, u"-2"_s, u"-2,00"_s},
        {1, u"0"_s, u""_s},         // ZeroVide
        {1, u"abc"_s, u"abc"_s},    // no number: the raw text
        {2, u"0,5"_s, u"0,5000"_s}, // rates keep 4 decimals
        {2, u"0"_s, u"0,0000"_s},
        {3, u"01/03/2024 10:00:00"_s, u"01/03/2024"_s},
        {3, u"le 02/03/2024"_s, u"02/03/2024"_s}, // the second word
        {3, u"30/12/1899"_s, u""_s},
        {3, u" "_s, u""_s},
        {4, u"01/03/2024"_s, u"03/2024"_s},
        {5, u"a"_s, u"a - Alpha"_s}, // codes compare without case
        {5, u"Z"_s, u"Z - Valeur non autorisée"_s},
        {5, u"0"_s, u"0 - Valeur non autorisée"_s},
        {5, u""_s, u""_s},
    };
    for (const Cas &c : cas) {
        Grille.SetCells(c.Col, 1, c.Cellule);
        EXPECT_EQ(Grille.TexteAffichage(c.Col, 1), c.Attendu) << c.Col << " " << c.Cellule.toStdString();
    }
    // The same column now hides zeros and codes: "0", shown above as an unauthorised value,
    // becomes blank, and "B" shows its label alone.
    choix.SetZeroVide(true);
    choix.SetAfficherCode(false);
    Grille.SetCells(5, 1, u"0"_s);
    EXPECT_EQ(Grille.TexteAffichage(5, 1), u""_s);
    Grille.SetCells(5, 1, u"B"_s);
    EXPECT_EQ(Grille.TexteAffichage(5, 1), u"Beta"_s);
}

// No column is described here, so these conversions depend on the text alone. The decimal
// separator is the comma: "2,5" is a real number and true, but gives 0 as an integer because it is
// not a whole one, while "1.5" is no number and gives false and 0. The word "true" counts as a
// boolean only.
TEST_F(GrilleTest, TypedCells)
{
    const struct
    {
        QString Texte;
        bool Booleen;
        int Entier;
        double Reel;
    } cas[] = {
        {u"abc"_s, false, 0, 0},  {u"-1"_s, true, -1, -1},   {u"0"_s, false, 0, 0},
        {u"true"_s, true, 0, 0},  {u"False"_s, false, 0, 0}, {u"2,5"_s, true, 0, 2.5},
        {u" 12"_s, true, 12, 12}, {u"1.5"_s, false, 0, 0},
    };
    for (const auto &c : cas) {
        Grille.SetCells(1, 1, c.Texte);
        EXPECT_EQ(Grille.Booleans(1, 1), c.Booleen) << c.Texte.toStdString();
        EXPECT_EQ(Grille.Ints(1, 1), c.Entier) << c.Texte.toStdString();
        EXPECT_EQ(Grille.Floats(1, 1), c.Reel) << c.Texte.toStdString();
    }
    // True is stored as "-1" and false as "0", both of which the reading cases above accept.
    Grille.SetBooleans(1, 1, true);
    EXPECT_EQ(Grille.Cells(1, 1), u"-1"_s);
    Grille.SetBooleans(1, 1, false);
    EXPECT_EQ(Grille.Cells(1, 1), u"0"_s);
}

// The editor works on month and year, but the cell stores a full date: the digits 032024 fill the
// mask as 03/2024 and are stored as 01/03/2024, the first of the month. Since the column refuses
// an empty cell, clearing it stores the zero date 30/12/1899, which is then displayed and edited
// as empty text.
TEST_F(GrilleTest, MonthYearCellEditedAndCleared)
{
    Ajouter(ncDateSansJour).SetCelluleVideAutorisee(false);
    EXPECT_EQ(Grille.GetEditMask(1, 1), u"99/9999;1"_s);
    Editer(1, 1, [](TInternalInplaceEditList &e) {
        // An empty masked editor still returns its slash, with a blank for each missing digit.
        EXPECT_EQ(e.Valeur(), u"  /    "_s);
        e.setText(u"032024"_s);
    });
    EXPECT_EQ(Grille.Cells(1, 1), u"01/03/2024"_s);
    EXPECT_EQ(Grille.TexteAffichage(1, 1), u"03/2024"_s);
    EXPECT_EQ(Grille.GetEditText(1, 1), u"03/2024"_s);

    Editer(1, 1, [](TInternalInplaceEditList &e) {
        EXPECT_EQ(e.Valeur(), u"03/2024"_s);
        e.clear();
    });
    EXPECT_EQ(Grille.Cells(1, 1), u"30/12/1899"_s);
    EXPECT_EQ(Grille.TexteAffichage(1, 1), u""_s);
    EXPECT_EQ(Grille.GetEditText(1, 1), u""_s);

    // The mandatory cell holding the zero date is framed in red; an allowed one is not.
    Grille.setCurrentIndex(Grille.model()->index(3, 3));
    const QImage image = Image();
    const QRect cellule = Grille.CellRect(1, 1);
    // The frame is looked for on the cell's left edge at mid-height. The current cell was moved to
    // column 3, row 3 beforehand so that its own marking stays away from both cells compared.
    EXPECT_EQ(image.pixelColor(cellule.left(), cellule.center().y()), QColor(Qt::red));
    const QRect libre = Grille.CellRect(2, 1);
    EXPECT_NE(image.pixelColor(libre.left(), libre.center().y()), QColor(Qt::red));
}

// The editor carries two values, the label it shows and the code behind it. Typing is refused, so
// the commit writes the code "B" back to the cell, while the OnSetEditText handler receives the
// label "Beta".
TEST_F(GrilleTest, ChoiceWithoutCodeShowsTheLabelAndKeepsTheCode)
{
    auto &choix = Ajouter(ncChoix);
    choix.SetListeValeurs({u"A=Alpha"_s, u"B=Beta"_s});
    choix.SetAfficherCode(false);
    Grille.SetCells(1, 1, u"B"_s);
    QString ecrit;
    Grille.OnSetEditText = [&](TQELCustomStringGrid *, int, int, const QString &Value) { ecrit = Value; };
    Editer(1, 1, [&](TInternalInplaceEditList &e) {
        EXPECT_EQ(e.text(), u"Beta"_s);
        EXPECT_EQ(e.Code(), u"B"_s);
        EXPECT_EQ(e.StyleEdition(), TInternalInplaceEditList::esEllipsis);
        Touche(&e, Qt::Key_X, u"x"_s);
        EXPECT_EQ(e.text(), u"Beta"_s);
    });
    EXPECT_EQ(Grille.Cells(1, 1), u"B"_s);
    EXPECT_EQ(ecrit, u"Beta"_s);
}

// Without a cell handler the button calls the shared chooser, passing the cell's code, a title,
// whether codes are hidden and the list of values. When the chooser returns true, the value it set
// is stored and the editor closes.
TEST_F(GrilleTest, ChoiceEllipsisUsesTheHandlerOrTheChooser)
{
    auto &choix = Ajouter(ncChoix);
    choix.SetListeValeurs({u"A=Alpha"_s, u"B=Beta"_s});
    Grille.SetCells(1, 1, u"A"_s);
    QStringList recus;
    TQELCustomStringGrid::DefinirChoixListe(
        [&](const QStringList &Liste, QString &Value, bool MasquerCode, const QString &Titre) {
            recus << Value << Titre << (MasquerCode ? u"sans code"_s : u"code"_s)
                  << QString::number(Liste.size());
            Value = u"B"_s;
            return true;
        });
    Grille.setCurrentIndex(Grille.model()->index(1, 1));
    Grille.edit(Grille.currentIndex());
    Grille.ClicBoutonEdition();
    EXPECT_EQ(recus, (QStringList{u"A"_s, u"Sélectionner"_s, u"code"_s, u"2"_s}));
    EXPECT_EQ(Grille.Cells(1, 1), u"B"_s);
    EXPECT_FALSE(Grille.EditorMode());

    // Once a cell handler is set it takes the place of the chooser: the cell goes from "B" to "B!"
    // and recus keeps the four entries of the first click. This click also shows that the button
    // works with no editor open.
    Grille.SurCellBtnClic = [](TQELCustomStringGrid *, int, int, QString &Value) { Value = Value + u"!"_s; };
    Grille.ClicBoutonEdition();
    EXPECT_EQ(Grille.Cells(1, 1), u"B!"_s);
    EXPECT_EQ(recus.size(), 4);
}

// Four keys are sent but three characters remain: the main keyboard's point is dropped, while the
// keypad's point is turned into the comma, giving "1,5".
TEST_F(GrilleTest, NumericEditorKeepsOnlyTheDecimalSeparator)
{
    Ajouter(ncMontant);
    Editer(1, 1, [&](TInternalInplaceEditList &e) {
        Touche(&e, Qt::Key_1, u"1"_s);
        Touche(&e, Qt::Key_Period, u"."_s); // not the separator: dropped
        Touche(&e, Qt::Key_Period, u"."_s, Qt::KeypadModifier);
        Touche(&e, Qt::Key_5, u"5"_s);
        EXPECT_EQ(e.text(), u"1,5"_s);
    });
    EXPECT_EQ(Grille.Cells(1, 1), u"1,5"_s);
}

TEST_F(GrilleTest, CheckBoxesToggleBySpaceAndClickUnlessReadOnly)
{
    Ajouter(ncCoche);
    Grille.show();
    QApplication::processEvents();
    Grille.setCurrentIndex(Grille.model()->index(1, 1));
    // An empty cell counts as unchecked, so Space writes "-1" and moves the current cell down to
    // row 2. Check boxes never open an editor, which is why CanEditShow is false.
    Touche(&Grille, Qt::Key_Space, u" "_s);
    EXPECT_EQ(Grille.Cells(1, 1), u"-1"_s);
    EXPECT_EQ(Grille.Row(), 2);
    EXPECT_FALSE(Grille.CanEditShow(1, 1));

    // The click acts on the cell under the mouse, although the current cell is now in row 2.
    Clic(Grille.CellRect(1, 1).center());
    EXPECT_EQ(Grille.Cells(1, 1), u"0"_s);

    // Only row 3 is read-only. Its cell stays empty after the toggle, whereas row 2 changes as
    // usual.
    Grille.SurGetLectureSeule = [](TQELCustomStringGrid *, int, int ARow, bool &Value) { Value = ARow == 3; };
    Grille.ChangerEtatCase(1, 3);
    EXPECT_EQ(Grille.Cells(1, 3), u""_s);
    Grille.ChangerEtatCase(1, 2);
    EXPECT_EQ(Grille.Cells(1, 2), u"-1"_s);
}

TEST_F(GrilleTest, CellButtonRaisesItsHandler)
{
    Ajouter(ncChaine).SetAfficherBouton(true);
    auto &choix = Ajouter(ncChoix);
    choix.SetAfficherBouton(true); // no button after ncChoix
    Grille.SetCells(1, 1, u"x"_s);
    int appels = 0;
    // The handler receives the cell's text by reference, and what it leaves there is written back:
    // "x" becomes "y". The counter shows that clicks outside the button do not reach it.
    Grille.SurCellBtnClic = [&](TQELCustomStringGrid *, int ACol, int ARow, QString &Value) {
        ++appels;
        EXPECT_EQ(ACol, 1);
        EXPECT_EQ(ARow, 1);
        Value = u"y"_s;
    };
    Grille.show();
    QApplication::processEvents();
    const QRect cellule = Grille.CellRect(1, 1);
    Clic(QPoint(cellule.right() - 3, cellule.center().y()));
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(Grille.Cells(1, 1), u"y"_s);
    Clic(QPoint(cellule.left() + 3, cellule.center().y())); // outside the button
    EXPECT_EQ(appels, 1);

    // This handler hides the button in row 2, so a click at the place where it would stand raises
    // nothing.
    Grille.SurAffichageBouton = [](TQELCustomStringGrid *, int, int ARow) { return ARow != 2; };
    Clic(QPoint(Grille.CellRect(1, 2).right() - 3, Grille.CellRect(1, 2).center().y()));
    EXPECT_EQ(appels, 1);
}

// A bar needs both a value and a maximum. Row 1 has 5 out of 10; row 2 has the same value but no
// maximum and must draw neither text nor bar.
TEST_F(GrilleTest, ProgressBar)
{
    Ajouter(ncBarreProgress);
    Grille.SetColWidths(1, 200);
    Grille.SetDefaultRowHeight(30);
    Grille.SetCells(1, 1, u"5"_s);
    Grille.SetCells(1, 2, u"5"_s);
    Grille.SetValeursMax(1, 1, 10);
    Grille.SetValeursMax(9, 1, 10); // an undefined column: ignored
    EXPECT_TRUE(Grille.EstLectureSeule(1, 1));

    Grille.show();
    QApplication::processEvents();
    TEnregistreur appareil(800, 400);
    {
        QPainter peintre(&appareil);
        Grille.AjouterBarreDeProgession(peintre, 1, 1, false);
        Grille.AjouterBarreDeProgession(peintre, 1, 2, false); // no maximum: nothing
    }
    ASSERT_EQ(appareil.Textes.size(), 1u);
    EXPECT_EQ(appareil.Textes[0].Texte, u"5/10"_s);

    // The current cell is moved off the bars so that its marking cannot change the colours counted
    // below.
    Grille.setCurrentIndex(Grille.model()->index(3, 2));
    const QImage image = Image();
    const QColor vert(173, 211, 191);
    // Counts the green pixels on a single line, 6 pixels below the top of the cell, which gives
    // the length of the filled part.
    auto compter = [&](int ARow) {
        const QRect c = Grille.CellRect(1, ARow);
        int n = 0;
        for (int x = c.left(); x <= c.right(); ++x)
            n += image.pixelColor(x, c.top() + 6) == vert ? 1 : 0;
        return n;
    };
    const int rempli = compter(1);
    const int exterieur = Grille.CellRect(1, 1).width() - 6;
    // The bar's outer width is the cell's less 6 pixels. For a cell 200 wide that is 194, and 5
    // out of 10 fills half of it, 97, give or take 3 pixels.
    EXPECT_NEAR(rempli, exterieur / 2, 3);
    EXPECT_EQ(compter(2), 0);
}

// Columns 4 and 5 have no width and are skipped, which makes column 3 of row 3 the last cell. Tab
// from there wraps to column 1 of row 1, and from column 3 of row 1 it goes to column 1 of row 2.
TEST_F(GrilleTest, TabAndLastCell)
{
    Grille.SetColWidths(4, 0);
    Grille.SetColWidths(5, 0);
    Grille.setCurrentIndex(Grille.model()->index(3, 3));
    EXPECT_TRUE(Grille.EstDerniereCell());
    Touche(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 1);
    EXPECT_EQ(Grille.Row(), 1);
    EXPECT_FALSE(Grille.EstDerniereCell());
    Touche(&Grille, Qt::Key_Backtab, {}, Qt::ShiftModifier); // Shift doesn't reverse
    EXPECT_EQ(Grille.Col(), 2);
    Grille.setCurrentIndex(Grille.model()->index(1, 3));
    Touche(&Grille, Qt::Key_Tab);
    EXPECT_EQ(Grille.Col(), 1);
    EXPECT_EQ(Grille.Row(), 2);

    // From an open editor: the text is kept and the next cell is not opened.
    Grille.setCurrentIndex(Grille.model()->index(2, 3));
    Grille.edit(Grille.currentIndex());
    ASSERT_NE(Grille.InplaceEditor(), nullptr);
    Grille.InplaceEditor()->setText(u"fin"_s);
    // The key goes to the editor and not to the grid, so the text has to be committed before the
    // current cell moves.
    Touche(Grille.InplaceEditor(), Qt::Key_Tab);
    EXPECT_EQ(Grille.Cells(3, 2), u"fin"_s);
    EXPECT_EQ(Grille.Col(), 1);
    EXPECT_EQ(Grille.Row(), 3);
    EXPECT_FALSE(Grille.EditorMode());
}

// Column 4 exists in the grid but has no description: it behaves as ncChaine, with no mask, and
// shows the zero date as typed, where a date column would show nothing.
TEST_F(GrilleTest, ColumnsBeyondTheCollectionArePlainText)
{
    Ajouter(ncDate);
    EXPECT_EQ(Grille.Colonne(4), nullptr);
    EXPECT_EQ(Grille.NatureColonne(4), ncChaine);
    EXPECT_FALSE(Grille.EstLectureSeule(4, 1));
    EXPECT_TRUE(Grille.GetEditMask(4, 1).isEmpty());
    Grille.SetCells(4, 1, u"30/12/1899"_s);
    EXPECT_EQ(Grille.TexteAffichage(4, 1), u"30/12/1899"_s);
    EXPECT_TRUE(Grille.EstLectureSeule(0, 1)); // fixed
    // Without goEditing, a cell that was editable a moment ago becomes read-only.
    Grille.SetOptions(Grille.Options().Exclude(goEditing));
    EXPECT_TRUE(Grille.EstLectureSeule(4, 1));
}

// DrawCell is called directly on the recording device, so the order of the calls gives the index
// of each result. The two amounts produce the two texts, red below zero and blue above, and each
// of the four calls produces one fill. The read-only colour wins over the white of its odd row,
// and the selection colour is used for the last cell.
TEST_F(GrilleTest, ColoursOfDataCells)
{
    Ajouter(ncMontant);
    Grille.SetCells(1, 1, u"-3"_s);
    Grille.SetCells(1, 2, u"3"_s);
    Grille.SetColorierLignePaire(true);
    Grille.SurGetLectureSeule = [](TQELCustomStringGrid *, int ACol, int, bool &Value) { Value = ACol == 2; };
    Grille.SetColorLectureSeule(clLime);
    Grille.show();
    QApplication::processEvents();
    TEnregistreur appareil(800, 400);
    {
        QPainter peintre(&appareil);
        Grille.DrawCell(peintre, 1, 1, Grille.CellRect(1, 1), {});
        Grille.DrawCell(peintre, 1, 2, Grille.CellRect(1, 2), {});
        Grille.DrawCell(peintre, 2, 1, Grille.CellRect(2, 1), {});
        Grille.DrawCell(peintre, 1, 3, Grille.CellRect(1, 3), {gdSelected});
    }
    ASSERT_EQ(appareil.Textes.size(), 2u); // empty cells write nothing
    EXPECT_EQ(appareil.Textes[0].Couleur, QColor(Qt::red));
    EXPECT_EQ(appareil.Textes[1].Couleur, QColor(Qt::blue));
    ASSERT_EQ(appareil.Remplissages.size(), 4u);
    EXPECT_EQ(appareil.Remplissages[0].Couleur, QColor(Qt::white));     // odd row
    EXPECT_EQ(appareil.Remplissages[1].Couleur, QColor(213, 239, 252)); // even row
    EXPECT_EQ(appareil.Remplissages[2].Couleur, QColor(Qt::green));     // read-only
    EXPECT_EQ(appareil.Remplissages[3].Couleur, Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlight)));
}

// A grid without records keeps one blank row under its titles, current but never painted selected;
// once the row holds a value it shows the selection again.
TEST_F(GrilleTest, TheBlankRowOfAnEmptyGridIsNeverShownSelected)
{
    Ajouter(ncChaine);
    Grille.SetColCount(2);
    Grille.SetRowCount(2);
    Grille.SetOptions(Grille.Options() + TGridOptions{goRowSelect});
    Grille.SetRow(1);
    Grille.SetCol(1);
    const QColor selection = Couleurs::VersQColor(Couleurs::ColorToRGB(clHighlight));
    // Takes a fresh image at each call and reads a point near the right edge at mid-height, clear
    // of the short text on the left.
    const auto fond = [&] {
        const QRect cellule = Grille.visualRect(Grille.model()->index(1, 1));
        return QColor(Image().pixel(cellule.right() - 3, cellule.center().y()));
    };
    EXPECT_NE(fond(), selection);
    Grille.SetCells(1, 1, u"A"_s);
    EXPECT_EQ(fond(), selection);
}

} // namespace

namespace {

// Keeps each reported click as a point whose x is the column and y the row, without calling the
// inherited method.
class GrilleClics : public TQELCustomStringGrid
{
public:
    std::vector<QPoint> Clics;

protected:
    void FixedCellClick(int ACol, int ARow) override { Clics.emplace_back(ACol, ARow); }
};

// The fixed row and column, whether the grid had them from its making or was given them once shown.
TEST(GrilleFixes, FixedRowsAndColumnsStayInPlaceAndReportClicks)
{
    for (const bool donneesApres : {false, true}) {
        SCOPED_TRACE(donneesApres ? "given after showing" : "from the making");
        GrilleClics grille;
        grille.resize(300, 200);
        grille.SetColCount(20);
        grille.SetRowCount(60);
        grille.SetFixedColor(clLime);
        // Removing the fixed cells before showing and giving them back afterwards makes the second
        // pass cover a grid that is already laid out.
        if (donneesApres) {
            grille.SetFixedCols(0);
            grille.SetFixedRows(0);
        }
        grille.show();
        QApplication::processEvents();
        if (donneesApres) {
            grille.SetFixedCols(1);
            grille.SetFixedRows(1);
        }
        // Scrolling to the far end in both directions tells cells that stay in place from cells
        // that moved. The assertion after it makes sure that the grid really scrolled.
        grille.horizontalScrollBar()->setValue(grille.horizontalScrollBar()->maximum());
        grille.verticalScrollBar()->setValue(grille.verticalScrollBar()->maximum());
        QApplication::processEvents();
        ASSERT_GT(grille.verticalScrollBar()->value(), 0);

        const QImage image = grille.grab().toImage();
        // The image covers the whole grid, frame included, so points of the viewport are shifted
        // by its position.
        const QPoint origine = grille.viewport()->geometry().topLeft();
        const QColor fixe(0, 255, 0);
        EXPECT_EQ(image.pixelColor(origine + QPoint(150, 10)), fixe); // title row
        EXPECT_EQ(image.pixelColor(origine + QPoint(20, 100)), fixe); // fixed column
        EXPECT_NE(image.pixelColor(origine + QPoint(150, 100)), fixe);

        // A click released on the title row, on whatever shows it, and on the fixed column.
        const auto relacher = [&](const QPoint &Point) {
            // The event goes to whichever child lies on top at that point, with the position
            // converted to that child's coordinates, so the check does not depend on which widget
            // shows the fixed cells.
            QWidget *sous = grille.childAt(origine + Point);
            ASSERT_NE(sous, nullptr);
            const QPoint local = sous->mapFrom(&grille, origine + Point);
            QMouseEvent relache(QEvent::MouseButtonRelease, local, sous->mapToGlobal(local), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(sous, &relache);
        };
        relacher(QPoint(100, 5));
        ASSERT_EQ(grille.Clics.size(), 1u);
        EXPECT_EQ(grille.Clics[0].y(), 0);
        // The scrolled title cell under the point, not the first one.
        EXPECT_EQ(grille.Clics[0].x(), grille.columnAt(100));
        EXPECT_GT(grille.Clics[0].x(), 1);
        relacher(QPoint(20, 100));
        ASSERT_EQ(grille.Clics.size(), 2u);
        EXPECT_EQ(grille.Clics[1], QPoint(0, grille.rowAt(100)));
        EXPECT_GT(grille.Clics[1].y(), 1);

        // The current cell is scrolled out from under the fixed column.
        grille.setCurrentIndex(grille.model()->index(30, 1));
        QApplication::processEvents();
        // Making cell (1, 30) current scrolls back to it. Its left edge must not stay hidden
        // behind the fixed column.
        EXPECT_GE(grille.CellRect(1, 30).left(), grille.ColWidths(0));
    }
}

// Unscrolled, the fixed cells laid over the grid show what the grid itself paints under them, pixel
// for pixel: fills, titles (one cut short), grid lines, a hidden column and a taller title row.
TEST(GrilleFixes, FixedCellsLookAsTheGridPaintsThem)
{
    TQELCustomStringGrid grille;
    grille.resize(320, 200);
    grille.SetColCount(8);
    grille.SetRowCount(12);
    grille.SetFixedCols(2);
    grille.SetFixedRows(2);
    grille.SetFixedColor(clYellow);
    grille.SetColWidths(1, -1);
    grille.setRowHeight(0, 31);
    for (int c = 0; c < 8; ++c)
        grille.SetCells(c, 0, u"Titre de la colonne %1"_s.arg(c));
    for (int r = 1; r < 12; ++r) {
        grille.SetCells(0, r, u"Ligne %1"_s.arg(r));
        grille.SetCells(3, r, u"%1"_s.arg(r * 7));
    }
    grille.show();
    QApplication::processEvents();

    const QRect vue = grille.viewport()->geometry();
    const QImage tout = grille.grab(vue).toImage();
    // Grabbing the grid takes in everything laid over the viewport's area, while grabbing the
    // viewport gives only what it and its own children paint. Comparing the two shows whether the
    // overlay matches.
    const QImage dessous = grille.viewport()->grab().toImage();
    ASSERT_EQ(tout.size(), dessous.size());
    // Column 1 is hidden, so the compared width is that of columns 0 and 2.
    const int largeur = grille.ColWidths(0) + grille.ColWidths(2);
    const int hauteur = grille.rowHeight(0) + grille.rowHeight(1);
    int differents = 0;
    // Only the band along the top and the one along the left are compared; a single differing
    // pixel is enough to fail.
    for (int y = 0; y < tout.height(); ++y)
        for (int x = 0; x < tout.width(); ++x)
            if ((x < largeur || y < hauteur) && tout.pixel(x, y) != dessous.pixel(x, y))
                ++differents;
    EXPECT_EQ(differents, 0);
}

// The grid's cells go with it: a dashboard opened again and again does not keep every grid it made.
TEST(GrilleFixes, TheCellsAreFreedWithTheGrid)
{
    auto *grille = new TQELCustomStringGrid;
    grille->SetRowCount(50);
    // A Qt view does not own the model it is given, so the grid has to free its own. The guarded
    // pointer becomes null when the model is destroyed.
    const QPointer<QAbstractItemModel> modele = grille->model();
    delete grille;
    EXPECT_TRUE(modele.isNull());
}

class GrilleRectangle : public TQELCustomStringGrid
{
public:
    using TQELCustomStringGrid::RectangleSelection;
};

// The handler receives the full rectangle of the cell and may change the pen. With its width set
// to 3, the final rectangle loses 1 pixel on the left and top and 2 on the right and bottom.
TEST(GrilleSelection, RectangleGivenToTheHandlerThenShrunkForThePen)
{
    GrilleRectangle grille;
    grille.resize(400, 200);
    std::vector<QRect> recus;
    grille.SurAffichageRectangleSelection = [&](TQELCustomStringGrid *, int ACol, int ARow, QPen &APen,
                                                TGridDrawState, QRect &ARect) {
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 2);
        recus.push_back(ARect);
        APen.setWidth(3);
    };
    grille.show();
    QApplication::processEvents();
    grille.setCurrentIndex(grille.model()->index(2, 2));
    // repaint draws at once, so the handler has run before the next line. It may run several
    // times, hence the use of the last rectangle received.
    grille.viewport()->repaint();
    ASSERT_FALSE(recus.empty());
    const QRect cellule = grille.CellRect(2, 2);
    EXPECT_EQ(recus.back(), cellule);
    EXPECT_EQ(grille.RectangleSelection(), cellule.adjusted(1, 1, -2, -2));
    EXPECT_TRUE(grille.Options().Contains(goDrawFocusSelected));

    // A row selection spans the visible columns.
    grille.SetOptions(grille.Options().Include(goRowSelect));
    grille.viewport()->repaint();
    // With goRowSelect the rectangle runs from the left of column 0 to the right of column 4,
    // although the handler is still told column 2.
    EXPECT_EQ(recus.back().left(), grille.CellRect(0, 2).left());
    EXPECT_EQ(recus.back().right(), grille.CellRect(4, 2).right());
}

} // namespace

TEST_F(GrilleTest, DropDownListStoresThePickedValueAtOnce)
{
    Ajouter(ncListe).SetListeValeurs({u"un"_s, u"deux"_s});
    Grille.show();
    Grille.setCurrentIndex(Grille.model()->index(1, 1));
    Grille.edit(Grille.currentIndex());
    TInternalInplaceEditList *editeur = Grille.InplaceEditor();
    ASSERT_NE(editeur, nullptr);
    EXPECT_EQ(editeur->StyleEdition(), TInternalInplaceEditList::esPickList);
    // A pick list takes its value from the list alone, so typed characters are ignored.
    Touche(editeur, Qt::Key_X, u"x"_s);
    EXPECT_EQ(editeur->text(), u""_s);
    editeur->OuvrirListe();
    auto *liste = editeur->findChild<QListWidget *>();
    ASSERT_NE(liste, nullptr);
    EXPECT_EQ(liste->count(), 2);
    // Emitting the signal stands for a click on the second entry, "deux". The cell is checked
    // right after it, without any explicit commit by the test.
    Q_EMIT liste->itemClicked(liste->item(1));
    EXPECT_EQ(Grille.Cells(1, 1), u"deux"_s);
}

namespace {

// Qt's message handler is a plain function and cannot capture a local variable, so the messages
// are gathered in a global list.
QStringList gAvertissementsGrille;

void NoterAvertissementGrille(QtMsgType Type, const QMessageLogContext &, const QString &Texte)
{
    if (Type == QtWarningMsg || Type == QtCriticalMsg)
        gAvertissementsGrille << Texte;
}

} // namespace

// The fixed rows and columns paint through the grid's cells but hold no editor: an editor that commits
// (here when the focus leaves it) reaches the grid alone, and Qt has nothing to warn about.
TEST(GrilleFixes, AnEditorCommitsToTheGridOnly)
{
    QWidget fenetre;
    auto *grille = new TQELCustomStringGrid(&fenetre);
    grille->setGeometry(0, 0, 300, 150);
    auto *autre = new QLineEdit(&fenetre);
    autre->setGeometry(0, 160, 100, 24);
    grille->SetColCount(4);
    grille->SetRowCount(4);
    fenetre.show();
    // Keyboard focus takes effect only in the active window, and the rest of the test relies on
    // focus entering and leaving the editor.
    QApplication::setActiveWindow(&fenetre);
    QApplication::processEvents();
    gAvertissementsGrille.clear();
    // Installed after the window is shown, so that messages from its opening are not counted; the
    // previous handler is put back before the list is checked.
    const QtMessageHandler precedent = qInstallMessageHandler(NoterAvertissementGrille);
    grille->setFocus();
    grille->setCurrentIndex(grille->model()->index(1, 1));
    grille->edit(grille->model()->index(1, 1));
    QApplication::processEvents();
    QWidget *editeur = QApplication::focusWidget();
    ASSERT_NE(editeur, nullptr);
    // If the focus were still on the grid, no editor would have opened and the cast below would be
    // wrong.
    ASSERT_NE(editeur, grille);
    static_cast<QLineEdit *>(editeur)->setText(u"valeur"_s);
    // Moving the focus to the other field is what makes the editor commit; the test never calls
    // commitData itself.
    autre->setFocus();
    QApplication::processEvents();
    qInstallMessageHandler(precedent);
    EXPECT_TRUE(gAvertissementsGrille.isEmpty()) << gAvertissementsGrille.join(u'\n').toStdString();
    EXPECT_EQ(grille->Cells(1, 1), u"valeur"_s);
}
