// The record chooser over a SQLite table: incremental search (decimal comma included), the word
// filter with its accent folding, settings kept between openings, Cancel and composite keys.
#include "ui/forms/ChoixEnreg.h"
#include "base/RegistryStore.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dal/QELTable.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "tests/support/TestSupport.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/QELDbGrid.h"
#include "ui/messages/FormHintFenetre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSet>
#include <QTimer>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Checks the record chooser against a four-row SQLite table with a two-field key, and once against
// an in-memory list. Each fixture test sets options on the chooser, then opens its window through
// Preparer without a modal loop, so the test can drive the grid, search box and filter memo
// directly. Valider or Abandonner ends an opening, after which the caller's own table shows where
// the choice left it. Options must be set before the window is prepared. The settings file is
// deleted around each test, so that a mode kept by one test cannot change the next.
class ChoixEnregTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile::remove(RegistryStore::FichierUtilisateur());
        // A random name gives each test its own database file, so rows deleted by one test are
        // still there for the others.
        nom = QDir(TestSupport::ProcessFolder())
                  .filePath(QUuid::createUuid().toString(QUuid::Id128) + u".db"_s);
        base.reset(QELBdd::CreerConnexion(nom, nom, true, QString(), TestSupport::DataFile(u"dal"_s),
                                          u"DB_CLIENTS.STRUCT"_s, QString()));
        // CODE alone repeats and only the pair CODE, SOUS is unique, which is what makes the
        // composite key tests meaningful.
        QELBdd::ExecuterSQL(
            nom, u"CREATE TABLE RUBRIQUE (CODE VARCHAR(10), SOUS VARCHAR(10), LIBELLE VARCHAR(40), "
                 u"TAUX FLOAT, INFO VARCHAR(60), PRIMARY KEY (CODE, SOUS))"_s);
        // The rows differ where the tests need it: a small é against a capital É, rates whose text
        // order is not their numeric order, and an INFO that holds text, is empty or is NULL.
        QELBdd::ExecuterSQL(nom, u"INSERT INTO RUBRIQUE VALUES ('A', '1', 'été partiel', 12.5, 'Note A1'), "
                                 u"('A', '2', 'Été complet', 0.75, ''), ('B', '1', 'Hiver', 3.25, NULL), "
                                 u"('B', '2', 'automne partiel', 20, NULL)"_s);
        // The table was created by SQL after the connection, so the database object is refreshed
        // before a dataset opens on it.
        QELBdd::RafraichirDataBase(base.get());
        table = std::make_unique<TQELTable>();
        table->SetDatabaseName(nom);
        table->SetTableName(u"RUBRIQUE"_s);
        table->SetModeChargement(mcComplet);
        table->Open();
        source = std::make_unique<TDataSource>();
        source->SetDataSet(table.get());
        choix.SetDataSource(source.get());
    }
    void TearDown() override { QFile::remove(RegistryStore::FichierUtilisateur()); }

    // Opens the window as Executer does, without waiting for the user.
    TFormChoixEnreg &Ouvrir()
    {
        TFormChoixEnreg &f = choix.Preparer();
        f.show();
        return f;
    }
    int Colonne(TFormChoixEnreg &f, const QString &Champ) { return f.DBGrid->Modele().ColonneDuChamp(Champ); }
    // Reads the caller's table, not the dataset behind the grid, and so tells where the chooser
    // has left its caller.
    QString Courant(const QString &Champ) const { return table->FieldByName(Champ)->AsString(); }

    // Members are destroyed in reverse order: the chooser goes first, then the source, the table
    // and the database each of them relies on.
    QString nom;
    std::unique_ptr<TQELDataBase> base;
    std::unique_ptr<TQELTable> table;
    std::unique_ptr<TDataSource> source;
    TChoixEnreg choix;
};

TEST_F(ChoixEnregTest, IncrementalSearchOnTheSortColumnWithDecimalComma)
{
    TFormChoixEnreg &f = Ouvrir();
    EXPECT_EQ(f.Cle(), u"CODE"_s);
    EXPECT_EQ(f.ColonneTri(), 0);
    // The sorted column's title ends with a ">" mark, which must leave CODE once another column is
    // sorted.
    EXPECT_EQ(f.DBGrid->Colonnes()[0].Titre, u"CODE>"_s);

    // The handler is called directly with the column's index, looked up by field name so that the
    // test does not depend on the column order.
    f.DBGrid->OnTitleClick(f.DBGrid, Colonne(f, u"TAUX"_s));
    EXPECT_EQ(f.ChampTri()->FieldName(), u"TAUX"_s);
    EXPECT_EQ(f.GroupBoxNomChamp->title(), u"TAUX"_s);
    EXPECT_EQ(f.DBGrid->Colonnes()[0].Titre, u"CODE"_s);
    // The sort column's title alone is bold.
    EXPECT_TRUE(f.DBGrid->Colonnes()[Colonne(f, u"TAUX"_s)].TitreGras);
    EXPECT_FALSE(f.DBGrid->Colonnes()[0].TitreGras);
    struct TCas
    {
        QString Saisie;
        QString Trouve;
    };
    // Sorted, the rates are 0.75, 3.25, 12.5 and 20. Typing 2 must reach 20, whereas a search for
    // the first rate not below 2 would stop at 3.25: the typed text is matched as a beginning. A
    // point and a comma are both taken as the decimal separator, and a lone point finds 0.75.
    for (const TCas &cas : {TCas{u"12.5"_s, u"été partiel"_s}, TCas{u"."_s, u"Été complet"_s},
                            TCas{u"3,2"_s, u"Hiver"_s}, TCas{u"2"_s, u"automne partiel"_s}}) {
        f.EditIdent->setText(cas.Saisie);
        EXPECT_EQ(f.MemTable()->FieldByName(u"LIBELLE"_s)->AsString(), cas.Trouve)
            << cas.Saisie.toStdString();
    }

    // A number's box takes digits and one decimal separator only.
    f.EditIdent->clear();
    // Traced key by key: 1 is taken, x is refused, the point becomes a comma, the comma is refused
    // as a second separator and 5 is taken, which leaves 1,5.
    for (const QString &touche : {u"1"_s, u"x"_s, u"."_s, u","_s, u"5"_s}) {
        QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, touche);
        QApplication::sendEvent(f.EditIdent, &appui);
    }
    EXPECT_EQ(f.EditIdent->text(), u"1,5"_s);

    f.DBGrid->OnTitleClick(f.DBGrid, Colonne(f, u"LIBELLE"_s));
    // On a text column the search ignores case: HIV finds Hiver, whose CODE is B.
    f.EditIdent->setText(u"HIV"_s);
    EXPECT_EQ(f.MemTable()->FieldByName(u"CODE"_s)->AsString(), u"B"_s);
    f.Abandonner();
}

TEST_F(ChoixEnregTest, WordFilterLowersAndFoldsSmallAccentedLettersOnly)
{
    struct TCas
    {
        QString Texte;
        QString Filtre;
        bool Attendu;
    };
    // A line break separates words that may stand apart, so ca and ile are both found in "ça où
    // ïle". Spaces are neither trimmed nor merged: a doubled or leading space makes the filter
    // fail. A capital É is matched by É but not by e, and an empty filter accepts any text.
    for (const TCas &cas :
         {TCas{u"été partiel"_s, u"ETE PART"_s, true}, TCas{u"Été complet"_s, u"ete"_s, false},
          TCas{u"Été complet"_s, u"Été"_s, true}, TCas{u"ça où ïle"_s, u"ca\nile"_s, true},
          TCas{u"été partiel"_s, u"ete  part"_s, false}, TCas{u"été"_s, u" ete"_s, false},
          TCas{u"x"_s, QString(), true}})
        EXPECT_EQ(TFormChoixEnreg::ContientMots(cas.Texte, cas.Filtre), cas.Attendu)
            << cas.Texte.toStdString() << " / " << cas.Filtre.toStdString();

    // Column 2 is LIBELLE, counting from 0. Entering the advanced mode makes it the sort column,
    // in place of CODE.
    choix.ColonneAvancee = 2;
    TFormChoixEnreg &f = Ouvrir();
    f.XPBitBtnAvance->click();
    EXPECT_TRUE(f.ModeAvance());
    EXPECT_EQ(f.XPBitBtnAvance->text(), u"Simplifié <<<"_s);
    EXPECT_EQ(f.ChampTri()->FieldName(), u"LIBELLE"_s);
    // Two labels hold "partiel": "été partiel" and "automne partiel". Adding ETE in the next step
    // leaves the first alone.
    f.MemoFiltre->setPlainText(u"PARTIEL"_s);
    EXPECT_EQ(f.MemTable()->RecordCount(), 2);
    f.MemoFiltre->setPlainText(u"ETE PART"_s);
    ASSERT_EQ(f.MemTable()->RecordCount(), 1);
    EXPECT_EQ(f.MemTable()->FieldByName(u"LIBELLE"_s)->AsString(), u"été partiel"_s);
    f.MemoFiltre->setPlainText(u"ete  part"_s);
    EXPECT_EQ(f.MemTable()->RecordCount(), 0);
    // With every row filtered out there is nothing to choose, so OK is disabled until rows come
    // back.
    EXPECT_FALSE(f.BoutonOK->isEnabled());

    // Going back to the simple mode empties the memo as well, otherwise the hidden words would go
    // on filtering the rows.
    f.XPBitBtnAvance->click();
    EXPECT_TRUE(f.MemoFiltre->toPlainText().isEmpty());
    EXPECT_EQ(f.MemTable()->RecordCount(), 4);
    EXPECT_TRUE(f.BoutonOK->isEnabled());
    f.Abandonner();
}

TEST_F(ChoixEnregTest, SettingsBringBackTheAdvancedModeAndItsWords)
{
    // The same window key serves all three openings below, and each later one must find what the
    // one before it left.
    choix.CleFenetre = u"ChoixRubrique"_s;
    choix.ColonneAvancee = 2;
    {
        TFormChoixEnreg &f = Ouvrir();
        EXPECT_FALSE(f.ModeAvance());
        f.ChangerMode(true);
        f.MemoFiltre->setPlainText(u"hiver"_s);
        // The word filter has left Hiver as the only row, so validating moves the caller's table
        // there.
        f.Valider();
    }
    EXPECT_EQ(Courant(u"LIBELLE"_s), u"Hiver"_s);
    TFormChoixEnreg &f = Ouvrir();
    EXPECT_TRUE(f.ModeAvance());
    // isHidden looks at the panel's own state, whatever its parents show.
    EXPECT_FALSE(f.PanelFiltre->isHidden());
    EXPECT_EQ(f.MemoFiltre->toPlainText(), u"hiver"_s);
    EXPECT_EQ(f.MemTable()->RecordCount(), 1);
    // The simple mode is also kept when the window is left by Cancel, as the third opening shows.
    f.ChangerMode(false);
    f.Abandonner();
    EXPECT_FALSE(Ouvrir().ModeAvance());
}

TEST_F(ChoixEnregTest, CancelPutsTheCallerBackOnItsRecordWithOrWithoutTheCopy)
{
    for (bool tri : {true, false}) {
        SCOPED_TRACE(tri);
        // With TriColonne the grid works on a copy of the records; without it, on the caller's
        // table itself, which Cancel must then move back.
        choix.TriColonne = tri;
        bool filtreAppele = false;
        // The handler only notes that it ran. The chooser may replace it while open, and the end
        // of the loop checks that it was put back.
        table->OnFilterRecord = [&filtreAppele](TDataSet *, bool &) { filtreAppele = true; };
        ASSERT_TRUE(table->Locate(u"CODE;SOUS"_s, QVariantList{u"B"_s, u"1"_s}));
        TFormChoixEnreg &f = Ouvrir();
        EXPECT_EQ(f.DataSetGrille() == table.get(), !tri);
        // Leaves B1 for the last record. Without the copy this moves the caller's table too.
        f.DataSetGrille()->Last();
        f.Abandonner();
        EXPECT_EQ(Courant(u"CODE"_s) + Courant(u"SOUS"_s), u"B1"_s);
        EXPECT_FALSE(table->Filtered());
        EXPECT_EQ(table->RecordCount(), 4);
        // The caller's own filter handler is back.
        filtreAppele = false;
        // Turning the filter on makes the table call its handler, which sets the flag only if the
        // caller's own one is back in place.
        table->SetFiltered(true);
        EXPECT_TRUE(filtreAppele);
        table->SetFiltered(false);
        // The handler holds a reference to a variable of this loop turn, so it must be removed
        // before the turn ends.
        table->OnFilterRecord = nullptr;
    }
}

TEST_F(ChoixEnregTest, CompositeKeyPositionsTheCallerOnBothValues)
{
    // Two records have CODE B. Searching on CODE alone could leave the caller on B1 instead of B2.
    choix.ChampRech = u"CODE;SOUS"_s;
    TFormChoixEnreg &f = Ouvrir();
    ASSERT_TRUE(f.MemTable()->Locate(u"CODE;SOUS"_s, QVariantList{u"B"_s, u"2"_s}));
    f.Valider();
    EXPECT_EQ(Courant(u"CODE"_s) + Courant(u"SOUS"_s), u"B2"_s);

    // Through the modal window and its OK button.
    choix.ChampRech.clear();
    // Executer blocks until the window closes, so the answer is queued beforehand and runs inside
    // the modal loop. The caller stands on B2 at that point, so ending on A proves that the choice
    // went through.
    QTimer::singleShot(0, [] {
        if (auto *fenetre = qobject_cast<TFormChoixEnreg *>(QApplication::activeModalWidget())) {
            fenetre->EditIdent->setText(u"a"_s);
            fenetre->BoutonOK->click();
        }
    });
    EXPECT_TRUE(choix.Executer());
    EXPECT_EQ(Courant(u"CODE"_s), u"A"_s);
}

TEST_F(ChoixEnregTest, OpensOnTheCallersRecordAndNotOnAnEmptyDataSet)
{
    // The chooser must open on the caller's current record, B1, instead of the first one.
    choix.PremierEnreg = false;
    choix.ChampAffZoneDeSaisie = u"LIBELLE"_s;
    ASSERT_TRUE(table->Locate(u"CODE;SOUS"_s, QVariantList{u"B"_s, u"1"_s}));
    TFormChoixEnreg &f = Ouvrir();
    EXPECT_EQ(f.MemTable()->FieldByName(u"LIBELLE"_s)->AsString(), u"Hiver"_s);
    EXPECT_EQ(f.EditIdent->text(), u"B"_s);
    f.Abandonner();

    // The rows are deleted behind the open table's back, so it has to be closed and reopened to
    // become empty.
    QELBdd::ExecuterSQL(nom, u"DELETE FROM RUBRIQUE"_s);
    table->Close();
    table->Open();
    TFormChoixEnreg &vide = Ouvrir();
    EXPECT_FALSE(vide.BoutonOK->isEnabled());
    // Valider is called past the disabled button and must still refuse: with no record to return,
    // the window stays open.
    vide.Valider();
    EXPECT_TRUE(vide.isVisible());
    vide.Abandonner();
}

TEST_F(ChoixEnregTest, RightClickShowsTheInformationFieldWhenItHoldsText)
{
    choix.ChampInfo = u"INFO"_s;
    TFormChoixEnreg &f = Ouvrir();
    EXPECT_FALSE(f.DBGrid->toolTip().isEmpty());
    // Sends a right press to the grid's viewport, the widget that receives mouse events in a Qt
    // scroll area, and returns the hint window then visible, or null if none is.
    auto clicDroit = [&f]() -> TFormHintFenetre * {
        QMouseEvent appui(QEvent::MouseButtonPress, QPointF(5, 5),
                          f.DBGrid->viewport()->mapToGlobal(QPointF(5, 5)), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f.DBGrid->viewport(), &appui);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *hint = qobject_cast<TFormHintFenetre *>(w); hint && hint->isVisible())
                return hint;
        return nullptr;
    };
    TFormHintFenetre *hint = clicDroit();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->MemoHint->toPlainText(), u"Note A1"_s);
    EXPECT_EQ(hint->QRTexteNote.Titre(), u"Information"_s);
    hint->close();
    // Deletes a hint window waiting for its deferred deletion, so that the second right click
    // starts with none left over.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next record has no INFO text, so the same click must show nothing.
    f.MemTable()->Next();
    EXPECT_EQ(clicDroit(), nullptr);
    f.Abandonner();
}

TEST_F(ChoixEnregTest, TheResizableColumnTakesTheFreeWidth)
{
    choix.Dimensionnable = true;
    TFormChoixEnreg &f = Ouvrir();
    // The last column must fill what the others leave, less 20 pixels: in a 600-pixel viewport
    // with 380 pixels of other columns, it is 200 wide.
    const auto libre = [&f] {
        const int derniere = int(f.DBGrid->Colonnes().size()) - 1;
        int autres = 0;
        for (int i = 0; i < derniere; ++i)
            autres += f.DBGrid->columnWidth(i);
        EXPECT_EQ(f.DBGrid->columnWidth(derniere), f.DBGrid->viewport()->width() - autres - 20);
    };
    // As it opens, then after the user's resize.
    QApplication::processEvents();
    libre();
    f.resize(900, 500);
    QApplication::processEvents();
    libre();
    f.Abandonner();
}

// A chooser searching a labelled text column of an in-memory list (as the payslip-line picker does):
// the search box bears that column's caption, never the first column's field name, and the rows take
// the palette's own backgrounds, which its text reads on.
TEST(ChoixEnregListe, TheSearchBoxBearsTheSearchedColumnsCaptionAndRowsUseThePalette)
{
    TDataSet lignes;
    lignes.FieldDefs().Add(u"RUB_ID"_s, ftInteger);
    lignes.FieldDefs().Add(u"LIBELLE"_s, ftString, 255);
    lignes.Open();
    lignes.FieldByName(u"LIBELLE"_s)->SetDisplayLabel(u"LIBELLÉ"_s);
    for (const auto &[rub, libelle] :
         {std::pair{100, u"Salaire de base"_s}, std::pair{2000, u"Salaire brut"_s}}) {
        lignes.Append();
        lignes.FieldByName(u"RUB_ID"_s)->SetValue(rub);
        lignes.FieldByName(u"LIBELLE"_s)->SetAsString(libelle);
        lignes.Post();
    }
    TDataSource source;
    source.SetDataSet(&lignes);
    TChoixEnreg choix;
    // LIBELLE is the second column and its label differs from its field name, so neither the first
    // column's name nor the raw field name could pass for the caption.
    choix.ChampRech = u"LIBELLE"_s;
    choix.SetDataSource(&source);
    TFormChoixEnreg &f = choix.Preparer();
    f.show();
    QApplication::processEvents();
    EXPECT_EQ(f.GroupBoxNomChamp->title(), u"LIBELLÉ"_s);

    // A dark and a light theme: each row's text is in the theme's text colour, on the row's background.
    const struct
    {
        const char16_t *Base, *Alterne, *Texte;
    } themes[] = {{u"#101820", u"#202830", u"#f0f0f0"}, {u"#ffffff", u"#f0f0f0", u"#000000"}};
    for (const auto &t : themes) {
        SCOPED_TRACE(QString::fromUtf16(t.Base).toStdString());
        QPalette palette = f.DBGrid->palette();
        palette.setColor(QPalette::Base, QColor(QString::fromUtf16(t.Base)));
        palette.setColor(QPalette::AlternateBase, QColor(QString::fromUtf16(t.Alterne)));
        palette.setColor(QPalette::Text, QColor(QString::fromUtf16(t.Texte)));
        f.DBGrid->setPalette(palette);
        // A selected or current cell may be painted in other colours, so both are cleared before
        // the picture is taken.
        f.DBGrid->clearSelection();
        f.DBGrid->setCurrentIndex({});
        const QImage image = f.DBGrid->viewport()->grab().toImage();
        QSet<QRgb> fonds;
        for (int ligne = 0; ligne < 2; ++ligne) {
            const QRect cellule = f.DBGrid->visualRect(f.DBGrid->model()->index(ligne, 1));
            // One pixel inside the corner lies on the background, clear of the text.
            fonds << image.pixel(cellule.left() + 1, cellule.top() + 1);
            // The text's darkest (light theme) or lightest (dark theme) pixel is the text colour.
            const bool clair = QColor(QString::fromUtf16(t.Base)).lightness() > 128;
            // Starts from the end opposite to the text colour, so that each pixel can only bring
            // the value closer to it.
            int extreme = clair ? 255 : 0;
            for (int x = cellule.left(); x < cellule.right(); ++x)
                for (int y = cellule.top(); y < cellule.bottom(); ++y) {
                    const int l = QColor(image.pixel(x, y)).lightness();
                    extreme = clair ? std::min(extreme, l) : std::max(extreme, l);
                }
            // Smoothed letters may not reach the exact colour, hence the margin: text of lightness
            // 240 needs a pixel of at least 200, black text one of at most 40.
            EXPECT_LE(std::abs(extreme - QColor(QString::fromUtf16(t.Texte)).lightness()), 40) << ligne;
        }
        // The set holds exactly two colours only if the rows alternate; one shared background
        // would leave a single entry.
        EXPECT_EQ(fonds, (QSet<QRgb>{QColor(QString::fromUtf16(t.Base)).rgb(),
                                     QColor(QString::fromUtf16(t.Alterne)).rgb()}));
    }
    f.Abandonner();
}

} // namespace
