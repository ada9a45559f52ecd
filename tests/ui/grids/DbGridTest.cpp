/*
 * Puts a TQELDbGrid over a small dataset and checks both directions of their link. Records go from
 * the dataset through the data source to the grid's model, then out as painted cells, clipboard
 * text or an export file; clicks, keys and macros sent to the grid come back as moves, edits and
 * posts on the dataset. Grid rows count from 0 and record numbers from 1. Tests that click or
 * measure show the grid and process events first, because cell positions depend on the layout. The
 * message and spreadsheet hooks are shared by the whole program and are cleared after each fixture
 * test.
 */
#include "base/DateSerial.h"
#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/theme/DataModuleTheme.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "ui/grids/ControlesSaisie.h"
#include "ui/grids/QELCustomStringGrid.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/grids/QELGrid.h"
#include "ui/macro/ActionsMacro.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// A grid over a small dataset of every kind of value the copy treats apart.
class DbGridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order of creation gives the column numbers used throughout: CODE 0, NOTE 1, MONTANT
        // 2, NE 3, ACTIF 4. Only NOTE has a label that differs from its field name.
        Data.CreateField<TStringField>(u"CODE"_s, 10);
        Data.CreateField<TMemoField>(u"NOTE"_s)->SetDisplayLabel(u"Note"_s);
        Data.CreateField<TCurrencyField>(u"MONTANT"_s);
        Data.CreateField<TDateField>(u"NE"_s);
        Data.CreateField<TBooleanField>(u"ACTIF"_s);
        Data.Open();
        // Each record brings its own edge cases: line break, tab and quotes in A1; a lone line
        // feed, a null character, a zero amount and a zero date in B2; an empty text, a negative
        // amount and a null Boolean in C3.
        Ajouter(u"A1"_s, u"une\r\nnote\tà \"lire\""_s, 1234.5, DateSerial::EncodeDate(2020, 1, 15), true);
        Ajouter(u"B2"_s, u"x\ny"_s + QChar(u'\0') + u"z"_s, 0, 0, false);
        Ajouter(u"C3"_s, u""_s, -7, DateSerial::EncodeDate(1999, 12, 31), QVariant());
        // Adding leaves the last record current, so the cursor goes back to A1 before the grid is
        // connected.
        Data.First();
        Source.SetDataSet(&Data);
        Grille.resize(640, 240);
        Grille.SetDataSource(&Source);
        // Messages are collected instead of being shown, so a test can count and compare them.
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
    }
    // The message hook captures this fixture and the spreadsheet hook may capture a test's local
    // variables; left in place, they would refer to dead objects.
    void TearDown() override
    {
        Hooks::DefinirMessageOK({});
        TQELDbGrid::DefinirOuvrirTableur({});
    }

    // Appends and posts one record, which then stays current: callers that need another one must
    // move afterwards. An invalid QVariant leaves the Boolean null.
    void Ajouter(const QString &Code, const QString &Note, double Montant, TDateTime Ne,
                 const QVariant &Actif)
    {
        Data.Append();
        Data.FieldByName(u"CODE"_s)->SetAsString(Code);
        Data.FieldByName(u"NOTE"_s)->SetAsString(Note);
        Data.FieldByName(u"MONTANT"_s)->SetAsFloat(Montant);
        Data.FieldByName(u"NE"_s)->SetAsDateTime(Ne);
        Data.FieldByName(u"ACTIF"_s)->SetValue(Actif);
        Data.Post();
    }
    // Qt parents cell editors to the viewport, so a line edit found there means a cell is being
    // edited.
    bool EditeurOuvert() { return !Grille.viewport()->findChildren<QLineEdit *>().isEmpty(); }
    QString Code() { return Data.FieldByName(u"CODE"_s)->AsString(); }
    TField *Actif() { return Data.FieldByName(u"ACTIF"_s); }

    // A full click sent synchronously. The press reports the button as held and the release
    // reports none, as Qt does for real clicks. For a grid or a header the target is the viewport,
    // which is the widget that receives their mouse events.
    void Souris(QWidget *Cible, QPoint Point, Qt::MouseButton Bouton)
    {
        QMouseEvent appui(QEvent::MouseButtonPress, Point, Cible->mapToGlobal(Point), Bouton, Bouton,
                          Qt::NoModifier);
        QApplication::sendEvent(Cible, &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, Point, Cible->mapToGlobal(Point), Bouton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Cible, &relache);
    }
    // Clicks the centre of a cell given by model row and column, titles not counted. The cell must
    // be laid out and in view, or the point misses it.
    void Cellule(int Ligne, int Colonne, Qt::MouseButton Bouton = Qt::LeftButton)
    {
        Souris(Grille.viewport(), Grille.visualRect(Grille.model()->index(Ligne, Colonne)).center(), Bouton);
    }
    void Touche(int Code)
    {
        // Space carries its text as a real key press does; the other keys used here have none.
        QKeyEvent appui(QEvent::KeyPress, Code, Qt::NoModifier, Code == Qt::Key_Space ? u" "_s : QString());
        QApplication::sendEvent(&Grille, &appui);
    }
    // Photographs a single cell, so pixel (0, 0) of the result is that cell's corner.
    QImage ImageCellule(int Ligne, int Colonne)
    {
        Grille.show();
        QApplication::processEvents();
        return Grille.viewport()->grab(Grille.visualRect(Grille.model()->index(Ligne, Colonne))).toImage();
    }

    // Members are destroyed in reverse order, so the grid goes before its source and the source
    // before the dataset.
    TDataSet Data;
    TDataSource Source;
    TQELDbGrid Grille;
    QStringList Messages;
};

// Expected copy of the whole grid: labels or field names first, tabs between values, and CR LF
// after every line, the last included.
const QString TitresCopie = u"CODE\tNote\tMONTANT\tNE\tACTIF\r\n"_s;
// Cleaning keeps one record on one line: the CR LF pair becomes a single space, the tab another,
// and the quotes disappear.
const QString LigneA1 = u"A1\tune note à lire\t1 234,50\t15/01/2020\tO\r\n"_s;
// "x", line feed, "y", null character, "z" gives "x yz": the line feed becomes a space and the
// null character is dropped. A zero date is left empty, but a zero amount is written.
const QString LigneB2 = u"B2\tx yz\t0,00\t\tN\r\n"_s;
// A null Boolean is copied as N, just like false, although the grid paints it blank.
const QString LigneC3 = u"C3\t\t-7,00\t31/12/1999\tN\r\n"_s;

TEST_F(DbGridTest, ClipboardCopyGivesOneLinePerRecordWithCleanedValues)
{
    Data.Next(); // the copy keeps the current record
    QELGrid::CopierDBGridDansClipBoard(&Grille, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TitresCopie + LigneA1 + LigneB2 + LigneC3);
    EXPECT_EQ(Code(), u"B2"_s);
    // The dataset must notify again and the grid must repaint again once the copy is done;
    // otherwise the grid would stay frozen on screen.
    EXPECT_FALSE(Data.ControlsDisabled());
    EXPECT_TRUE(Grille.updatesEnabled());

    // Hidden columns stay out; captions replace the labels; no title line without titles.
    Grille.SetColonnes({{u"NE"_s, {}, false, taLeftJustify},
                        {u"CODE"_s, u"Code client"_s, true, taLeftJustify},
                        {u"ACTIF"_s, {}, true, taCenter}});
    // NE is hidden, CODE takes its given caption, and ACTIF has an empty caption and so falls back
    // to its field name.
    QELGrid::CopierDBGridDansClipBoard(&Grille, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Code client\tACTIF\r\nA1\tO\r\nB2\tN\r\nC3\tN\r\n"_s);
    Grille.SetOptions(Grille.Options() - TDBGridOptions{dgTitles});
    QELGrid::CopierDBGridDansClipBoard(&Grille, false);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"A1\tO\r\nB2\tN\r\nC3\tN\r\n"_s);
}

TEST_F(DbGridTest, ClipboardCopyOfSelectedRowsAndWithoutDataset)
{
    Grille.SetOptions(Grille.Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
    // Row 2 is selected before row 0, yet A1 comes out before C3: the copy follows the records'
    // order, not the order of selection.
    Grille.selectionModel()->select(Grille.model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Grille.selectionModel()->select(Grille.model()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QELGrid::CopierDBGridDansClipBoard(&Grille, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TitresCopie + LigneA1 + LigneC3);

    // A marker text: with the dataset closed, the copy must leave the clipboard alone instead of
    // emptying it.
    QGuiApplication::clipboard()->setText(u"avant"_s);
    Data.Close();
    QELGrid::CopierDBGridDansClipBoard(&Grille, true);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"avant"_s);
}

TEST_F(DbGridTest, ExportWritesASpreadsheetFileAndEmptiesTheClipboard)
{
    QString ouvert;
    // Stands in for the spreadsheet program: it notes the file it is given and reports success.
    TQELDbGrid::DefinirOuvrirTableur([&](const QString &Fichier) {
        ouvert = Fichier;
        return true;
    });
    Grille.SetColonnes({{u"CODE"_s, {}, true, taLeftJustify}, {u"NOTE"_s, {}, true, taLeftJustify}});
    Grille.CopierVersExcel();
    EXPECT_TRUE(Messages.isEmpty());
    // The path must be known before the file can be opened and read.
    ASSERT_FALSE(ouvert.isEmpty());
    EXPECT_EQ(ouvert, Grille.FichierExport());
    EXPECT_TRUE(ouvert.endsWith(u".csv"_s));
    QFile fichier(ouvert);
    ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
    // The file starts with the UTF-8 byte order mark, separates quoted values with semicolons and
    // ends each line with CR LF. The values are cleaned as for the clipboard, so A1's own quotes
    // are gone; \xC3\xA0 is "à" in UTF-8.
    EXPECT_EQ(fichier.readAll(), "\xEF\xBB\xBF\"CODE\";\"Note\"\r\n\"A1\";\"une note \xC3\xA0 lire\"\r\n"
                                 "\"B2\";\"x yz\"\r\n\"C3\";\"\"\r\n");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    // A spreadsheet that does not open, or nothing to copy, is told to the user.
    TQELDbGrid::DefinirOuvrirTableur([](const QString &) { return false; });
    // The first call fails on opening and the second has no open dataset; both give the same
    // message, hence two copies of it.
    Grille.CopierVersExcel();
    Data.Close();
    Grille.CopierVersExcel();
    EXPECT_EQ(Messages, QStringList(2, u"Echec de l'ouverture de l'application Excel !"_s));
}

TEST_F(DbGridTest, BooleansToggleOnlyOnTheCurrentCellAndWhenAllowed)
{
    Grille.show();
    QApplication::processEvents();
    const int actif = 4;
    Cellule(1, actif); // makes the cell current: no toggle yet
    EXPECT_EQ(Code(), u"B2"_s);
    EXPECT_FALSE(Actif()->AsBoolean());
    EXPECT_EQ(Data.State(), dsBrowse);
    // The cell is now current, so this click turns B2's false into true and puts the record in
    // edit.
    Cellule(1, actif);
    EXPECT_TRUE(Actif()->AsBoolean());
    EXPECT_EQ(Data.State(), dsEdit);
    // Space and Return toggle too: true becomes false here, then true again. The record is not
    // posted in between.
    Touche(Qt::Key_Space);
    EXPECT_FALSE(Actif()->AsBoolean());
    Touche(Qt::Key_Return);
    EXPECT_TRUE(Actif()->AsBoolean());
    EXPECT_FALSE(EditeurOuvert()); // no editor for Booleans

    // Refused by the form, or a read-only grid: nothing changes.
    Grille.OnCanEditField = [](TQELDbGrid *, TField *F, bool &Autorise) {
        Autorise = F->FieldName() != u"ACTIF"_s;
    };
    Touche(Qt::Key_Space);
    EXPECT_TRUE(Actif()->AsBoolean());
    Grille.OnCanEditField = {};
    // The veto is lifted first, so it is read-only alone that now stops a click on the current
    // cell.
    Grille.SetReadOnly(true);
    Cellule(1, actif);
    EXPECT_TRUE(Actif()->AsBoolean());
}

TEST_F(DbGridTest, WhoMayEditAField)
{
    TField *code = Data.FieldByName(u"CODE"_s);
    EXPECT_TRUE(Grille.PeutEditerChamp(code));
    // A null field is a valid question and is answered no.
    EXPECT_FALSE(Grille.PeutEditerChamp(nullptr));
    Grille.OnCanEditField = [](TQELDbGrid *, TField *F, bool &Autorise) {
        Autorise = F->FieldName() != u"CODE"_s;
    };
    EXPECT_FALSE(Grille.PeutEditerChamp(code));
    EXPECT_TRUE(Grille.PeutEditerChamp(Data.FieldByName(u"NOTE"_s)));
    Grille.show();
    Grille.setCurrentIndex(Grille.model()->index(0, 0));
    // Asks for the editor explicitly, to check that the veto holds for an actual edit and not just
    // for the question.
    Grille.edit(Grille.currentIndex());
    EXPECT_FALSE(EditeurOuvert());
    Grille.OnCanEditField = {};
    // With the veto gone, removing dgEditing is enough to refuse the field.
    Grille.SetOptions(Grille.Options() - TDBGridOptions{dgEditing});
    EXPECT_FALSE(Grille.PeutEditerChamp(code));
}

TEST_F(DbGridTest, BooleanCellsShowCheckBoxesAndNullsNothing)
{
    const int actif = 4;
    // Keeps the current cell out of the column being photographed. Rows 0, 1 and 2 hold true,
    // false and null.
    Grille.setCurrentIndex(Grille.model()->index(0, 0));
    const QImage coche = ImageCellule(0, actif);
    const QImage decoche = ImageCellule(1, actif);
    const QImage vide = ImageCellule(2, actif);
    EXPECT_NE(coche, decoche);
    EXPECT_NE(decoche, vide);
    // A null Boolean is a plain cell: one colour.
    const QRgb fond = vide.pixel(0, 0);
    // The scan skips two pixels on each side, so lines at the cell's edge do not count; a box
    // drawn inside would break the single colour.
    bool uni = true;
    for (int y = 2; y < vide.height() - 2; ++y)
        for (int x = 2; x < vide.width() - 2; ++x)
            uni = uni && vide.pixel(x, y) == fond;
    EXPECT_TRUE(uni);
}

TEST_F(DbGridTest, TitleClicksSortAndTheMarkerGivesTheArrow)
{
    Grille.SetGestionIconeTrieAuto(true);
    Grille.OnTitleClick = [this](TQELDbGrid *Sender, int Colonne) {
        // No columns have been given on the first click, so the list is built from the model's;
        // later clicks get back the list set below, with its markers.
        QList<TQELColonneDonnees> colonnes = Sender->Colonnes();
        if (colonnes.isEmpty())
            for (int c = 0; c < Sender->Modele().columnCount(); ++c)
                colonnes << TQELColonneDonnees{Sender->Modele().Colonnes().at(c).FieldName,
                                               Sender->Modele().TitreColonne(c), true, taLeftJustify};
        // The title itself remembers the direction: no marker or "<" leads to an ascending sort,
        // ">" to a descending one. MONTANT thus becomes "MONTANT >", then "MONTANT <".
        const bool descendant = colonnes[Colonne].Titre.endsWith(u'>');
        Data.SortOn(colonnes[Colonne].FieldName, descendant ? TIndexOptions{ixDescending} : TIndexOptions{});
        // Built from the field name rather than the old title, so markers do not pile up.
        colonnes[Colonne].Titre = colonnes[Colonne].FieldName + (descendant ? u" <"_s : u" >"_s);
        Sender->SetColonnes(colonnes);
    };
    Grille.show();
    QApplication::processEvents();
    QHeaderView *titres = Grille.horizontalHeader();
    // Ten pixels inside the title, clear of the edge where a press would resize the column.
    const QPoint titreMontant(titres->sectionViewportPosition(2) + 10, titres->height() / 2);
    // Ascending, C3 comes first with -7; the second click brings A1 first with 1234.5.
    Souris(titres->viewport(), titreMontant, Qt::LeftButton);
    EXPECT_EQ(Grille.Modele().TitreColonne(2), u"MONTANT >"_s);
    EXPECT_EQ(Grille.Modele().data(Grille.model()->index(0, 0)).toString(), u"C3"_s);
    Souris(titres->viewport(), titreMontant, Qt::LeftButton);
    EXPECT_EQ(Grille.Modele().TitreColonne(2), u"MONTANT <"_s);
    EXPECT_EQ(Grille.Modele().data(Grille.model()->index(0, 0)).toString(), u"A1"_s);

    // The arrow of each marker, drawn after the title without its marker; none without a marker or
    // in a column too narrow for the title and the arrow.
    titres->resizeSection(0, 120);
    // Image is an index into ImagesTri(), or -1 when no arrow is expected; Largeur is the column's
    // width in pixels.
    struct TCas
    {
        QString Titre;
        int Image;
        int Largeur;
    };
    const TCas cas[] = {
        {u"Code >"_s, 0, 120}, {u"Code <"_s, 1, 120}, {u"Code"_s, -1, 120}, {u"Code >"_s, -1, 30}};
    for (const TCas &c : cas) {
        Grille.SetColonnes({{u"CODE"_s, c.Titre, true, taLeftJustify}});
        titres->resizeSection(0, c.Largeur);
        QImage image(titres->width(), titres->height(), QImage::Format_ARGB32_Premultiplied);
        // On a transparent picture anything drawn stands out, so the cases without an arrow can
        // require the whole picture to stay blank.
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            // With true, the direction is read from the marker in the column's title, so the last
            // argument can stay empty.
            QELGrid::AfficherIconeColonneTrie(&Grille, p, 0, true, {});
        }
        // The arrow starts 4 pixels after the text "Code", measured without its marker.
        const int x = QFontMetrics(Grille.font()).horizontalAdvance(u"Code"_s) + 4;
        if (c.Image < 0) {
            QImage vide(image.size(), image.format());
            vide.fill(Qt::transparent);
            EXPECT_EQ(image, vide) << c.Titre.toStdString() << " " << c.Largeur;
        } else {
            // Converted to the format of the picture, so that the two compare pixel for pixel.
            const QImage &fleche = ImagesTri().at(size_t(c.Image));
            EXPECT_EQ(image.copy(x, 0, fleche.width(), fleche.height()),
                      fleche.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << c.Titre.toStdString();
        }
    }
}

// A typed grid's title is its cell of row 0, the direction given by the caller; the cell is narrowed by
// 4 pixels on each side and its height brought to the text's.
TEST(GrilleTitreTri, StringGridTitleGetsTheArrowOfTheDirection)
{
    TQELCustomStringGrid grille;
    grille.resize(400, 200);
    grille.SetColCount(3);
    grille.SetRowCount(3);
    // Wide enough for the title and its arrow, since a narrow column would get none.
    grille.SetColWidths(1, 150);
    // The column comes before the row here, as in CellRect below: this is the title of column 1.
    grille.SetCells(1, 0, u"Nom"_s);
    grille.show();
    QApplication::processEvents();
    const QRect cellule = grille.CellRect(1, 0);
    const QFontMetrics mesures(grille.font());
    // With a text 16 high in a cell 24 high, dy is (16 - 24) / 2 + 2 = -2, so the arrow's top,
    // cellule.top() - dy, lies 2 pixels below the cell's.
    const int dy = (mesures.height() - cellule.height()) / 2 + 2;
    for (const auto &[sens, image] : {std::pair{u">"_s, 0}, std::pair{u"<"_s, 1}}) {
        QImage dessin(grille.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        dessin.fill(Qt::transparent);
        {
            // The inner block ends the painter before the picture is read.
            QPainter p(&dessin);
            QELGrid::AfficherIconeColonneTrie(&grille, p, 1, false, sens);
        }
        const QImage &fleche = ImagesTri().at(size_t(image));
        // The first 4 is the cell's narrowing on the left, the second the gap between title and
        // arrow.
        const QPoint coin(cellule.left() + 4 + mesures.horizontalAdvance(u"Nom"_s) + 4, cellule.top() - dy);
        EXPECT_EQ(dessin.copy(QRect(coin, fleche.size())),
                  fleche.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << sens.toStdString();
    }
}

TEST_F(DbGridTest, CurrentRowFollowsTheDatasetBothWays)
{
    Grille.show();
    QApplication::processEvents();
    // The dataset moves and the grid follows; the right click then does the reverse.
    Data.Last();
    EXPECT_EQ(Grille.currentIndex().row(), 2);
    Cellule(0, 0, Qt::RightButton); // a right click makes the cell current too
    EXPECT_EQ(Code(), u"A1"_s);

    // Leaving a new record posts it.
    Data.Insert();
    // The right click left A1 current, so the new record is inserted before it and shows as row 0.
    Data.FieldByName(u"CODE"_s)->SetAsString(u"N0"_s);
    EXPECT_EQ(Grille.currentIndex().row(), 0);
    Cellule(2, 0);
    QApplication::processEvents();
    EXPECT_EQ(Data.State(), dsBrowse);
    // The three original records plus N0, which shows that it was posted and not dropped.
    EXPECT_EQ(Data.RecordCount(), 4);
    // Compares the two positions rather than naming a record: RecNo counts from 1 and rows from 0.
    EXPECT_EQ(Grille.currentIndex().row(), Data.RecNo() - 1);
}

TEST_F(DbGridTest, CornerOpensTheCopyMenuWithADataset)
{
    Grille.show();
    QApplication::processEvents();
    // The corner button of a Qt table is a direct child of the view; restricting the search keeps
    // out buttons nested deeper.
    auto *coin = Grille.findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(coin, nullptr);
    ASSERT_EQ(Grille.PopupMenuCopier()->actions().size(), 2);
    EXPECT_EQ(Grille.PopupMenuCopier()->actions().at(0)->text(), u"Copier dans Excel"_s);
    EXPECT_EQ(Grille.PopupMenuCopier()->actions().at(1)->text(), u"Copier dans presse papier"_s);
    Souris(coin, QPoint(5, 5), Qt::LeftButton);
    EXPECT_TRUE(Grille.PopupMenuCopier()->isVisible());
    Grille.PopupMenuCopier()->hide();
    // Triggers the second action directly; it must give the same text as a copy with titles made
    // by code.
    Grille.PopupMenuCopier()->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TitresCopie + LigneA1 + LigneB2 + LigneC3);
    EXPECT_FALSE(Grille.CopieEnCours());

    Data.Close();
    Souris(coin, QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(Grille.PopupMenuCopier()->isVisible());
}

} // namespace

// Tag 123 swallows the right button: the record stays, a pending edit is not posted, no editor
// opens and no context menu shows. Any other Tag treats a right press as a left one.
TEST_F(DbGridTest, Tag123SwallowsTheRightButton)
{
    // The same events are sent under both tags. The first pass posts "C4" into the last record, so
    // the second starts from that value.
    for (const int tag : {0, 123}) {
        SCOPED_TRACE(tag);
        Grille.SetTag(tag);
        // This policy turns a context menu request into a signal, which can be counted without
        // opening a menu.
        Grille.setContextMenuPolicy(Qt::CustomContextMenu);
        int menus = 0;
        const auto connexion =
            QObject::connect(&Grille, &QWidget::customContextMenuRequested, [&menus] { ++menus; });
        Grille.show();
        QApplication::processEvents();
        // An edit is left pending on row 2, so that a right press which changes the record shows
        // itself by posting it.
        Data.Last();
        Data.Edit();
        Data.FieldByName(u"CODE"_s)->SetAsString(u"C4"_s);

        Cellule(0, 0, Qt::RightButton);
        const QPoint point = Grille.visualRect(Grille.model()->index(1, 1)).center();
        QMouseEvent double_(QEvent::MouseButtonDblClick, point, Grille.viewport()->mapToGlobal(point),
                            Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(Grille.viewport(), &double_);
        // Sent by hand, since mouse events made up by a test do not bring a context menu event
        // with them.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, point, Grille.viewport()->mapToGlobal(point));
        QApplication::sendEvent(Grille.viewport(), &menu);
        QApplication::processEvents();

        if (tag == 123) {
            EXPECT_EQ(Data.State(), dsEdit);
            EXPECT_EQ(Code(), u"C4"_s);
            EXPECT_EQ(Grille.currentIndex().row(), 2);
            EXPECT_EQ(menus, 0);
            // Drops the pending edit, so that the left click after the loop starts from a browsing
            // dataset.
            Data.Cancel();
        } else {
            EXPECT_EQ(Data.State(), dsBrowse); // the edit was posted on leaving the record
            EXPECT_NE(Code(), u"C4"_s);
            EXPECT_NE(Grille.currentIndex().row(), 2);
            EXPECT_EQ(menus, 1);
        }
        EXPECT_FALSE(EditeurOuvert());
        // The lambda refers to menus, which dies with this pass; a later signal must not reach it.
        QObject::disconnect(connexion);
    }
    // Left clicks still work with Tag 123.
    Cellule(0, 0);
    EXPECT_EQ(Code(), u"A1"_s);
}

// Hidden scroll bars stay hidden whatever the grid holds, and come back with the policies they had.
TEST_F(DbGridTest, CacherScrollBarsHidesBothAndRestoresThePolicies)
{
    Grille.resize(90, 70); // too small for the rows and the columns
    // Differs from the default policy, so restoring defaults instead of the saved values would be
    // noticed.
    Grille.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grille.show();
    QApplication::processEvents();
    // Both bars must be there at the start, or finding them hidden later would prove nothing.
    ASSERT_TRUE(Grille.verticalScrollBar()->isVisible());
    ASSERT_TRUE(Grille.horizontalScrollBar()->isVisible());

    Grille.SetCacherScrollBars(true);
    Grille.SetCacherScrollBars(true); // twice must not lose the saved policies
    // Twenty more rows call for a vertical bar again, and the new layout must not bring it back.
    for (int i = 0; i < 20; ++i)
        Ajouter(u"N%1"_s.arg(i), QString(), i, 0, true);
    QApplication::processEvents();
    EXPECT_TRUE(Grille.CacherScrollBars());
    EXPECT_FALSE(Grille.verticalScrollBar()->isVisible());
    EXPECT_FALSE(Grille.horizontalScrollBar()->isVisible());
    // The rows can still be reached, from the keyboard.
    Data.Last();
    EXPECT_EQ(Grille.currentIndex().row(), Data.RecordCount() - 1);

    Grille.SetCacherScrollBars(false);
    QApplication::processEvents();
    EXPECT_FALSE(Grille.CacherScrollBars());
    EXPECT_EQ(Grille.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The vertical policy was never changed, so it returns to As Needed, and the bar shows because
    // the rows overflow.
    EXPECT_EQ(Grille.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(Grille.verticalScrollBar()->isVisible());
    EXPECT_TRUE(Grille.horizontalScrollBar()->isVisible());
}

namespace {

// A grid opened on a record far down shows that record whole, under the title row.
TEST_F(DbGridTest, OpenedOnARecordShowsItWhole)
{
    for (int i = 0; i < 40; ++i)
        Ajouter(u"N"_s + QString::number(i), QString(), i, 0, true);
    Data.First();
    // The record is chosen before the grid is ever shown, so the scrolling cannot rely on a cursor
    // move made afterwards.
    Data.MoveBy(30);
    Grille.show();
    QApplication::processEvents();
    // A second round lets work queued by the first one finish before positions are read.
    QApplication::processEvents();
    const QRect courante = Grille.visualRect(Grille.currentIndex());
    ASSERT_TRUE(Grille.currentIndex().isValid());
    EXPECT_EQ(Grille.currentIndex().row(), 30);
    // The viewport begins under the titles, so 0 is the first line below them. QRect's bottom is
    // the last line inside the cell, hence height - 1.
    EXPECT_GE(courante.top(), 0);
    EXPECT_LE(courante.bottom(), Grille.viewport()->height() - 1);
}

} // namespace

TEST_F(DbGridTest, MacroTypingChoosesTheColumnAndWritesItsField)
{
    // Registers the typing actions before the first one is applied.
    ControlesSaisie::EnregistrerActionsMacro();
    Data.Next();
    // "<column> <text>": the column becomes current and its field takes the rest, the record in edit.
    ActionsMacro::Appliquer(&Grille, amSaisir, u"2 -12,5"_s);
    // "2 -12,5" picks column 2 and types "-12,5", whose decimal comma gives -12.5. The row stays
    // that of the current record, B2.
    EXPECT_EQ(Grille.currentIndex().column(), 2);
    EXPECT_EQ(Grille.currentIndex().row(), 1);
    EXPECT_EQ(Data.State(), dsEdit);
    // The split is at the first space, so the text keeps its own: CODE receives "Z9 bis". Both
    // fields belong to the same edit and one Post stores them.
    ActionsMacro::Appliquer(&Grille, amSaisir, u"0 Z9 bis"_s);
    Data.Post();
    EXPECT_EQ(Code(), u"Z9 bis"_s);
    EXPECT_DOUBLE_EQ(Data.FieldByName(u"MONTANT"_s)->AsFloat(), -12.5);

    // A column that is not a number raises; one outside the grid, or a grid without data, is left.
    EXPECT_THROW(ActionsMacro::Appliquer(&Grille, amSaisir, u"X Y"_s), EConvertError);
    ActionsMacro::Appliquer(&Grille, amSaisir, u"9 Y"_s);
    // Columns run from 0 to 4, so 9 is ignored; still browsing means that no edit was even begun.
    EXPECT_EQ(Data.State(), dsBrowse);
    Data.Close();
    ActionsMacro::Appliquer(&Grille, amSaisir, u"0 Y"_s);
    EXPECT_EQ(Data.State(), dsInactive);
}

TEST_F(DbGridTest, BoldTitlesArePaintedBold)
{
    Grille.show();
    // Paints the header into a white picture of its own, so that two states of the titles can be
    // compared pixel by pixel.
    const auto titres = [this] {
        QImage image(Grille.horizontalHeader()->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        Grille.horizontalHeader()->render(&image);
        return image;
    };
    QList<TQELColonneDonnees> colonnes{{u"CODE"_s, u"Code"_s, true, taLeftJustify}};
    Grille.SetColonnes(colonnes);
    const QImage normal = titres();
    colonnes[0].TitreGras = true;
    // Changing the local list does nothing by itself; it has to be given to the grid again.
    Grille.SetColonnes(colonnes);
    EXPECT_NE(titres(), normal);
    colonnes[0].TitreGras = false;
    Grille.SetColonnes(colonnes);
    // Going back must give the very first picture, which shows that the bold flag made the
    // difference and that it does not linger.
    EXPECT_EQ(titres(), normal);
}
