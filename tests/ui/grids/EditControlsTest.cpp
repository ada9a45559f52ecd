/*
 * Drives the edit controls as a user would, with hand-made key and mouse events, and checks the
 * resulting text, code, date or check state. QApplication::sendEvent delivers an event before it
 * returns, so assertions can follow at once without an event loop. The fixture redirects the
 * message hook into a list, which lets a refused date be checked without a dialog. The last test
 * reaches the same controls through macro actions, which are registered first.
 */
#include "base/DateSerial.h"
#include "base/Hooks.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/ControlesSaisie.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"
#include "ui/grids/QELCheckBoxList.h"
#include "ui/macro/ActionsMacro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sends a key press without a release. Qt does not derive the text from the key code, so callers
// pass Texte for characters that should be typed and leave it out for keys such as Backspace.
void Touche(QWidget *Cible, int Touche, const QString &Texte = {})
{
    QKeyEvent appui(QEvent::KeyPress, Touche, Qt::NoModifier, Texte);
    QApplication::sendEvent(Cible, &appui);
}

class EditControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so it must not outlive it; TearDown replaces it with an
        // empty one.
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
    }
    void TearDown() override { Hooks::DefinirMessageOK({}); }

    // Texts of the messages raised during the test, in order.
    QStringList Messages;
};

TEST_F(EditControlsTest, CodeListEditShowsTheCodeAndItsLabel)
{
    struct Cas
    {
        QString Code;
        bool AfficherCode;
        QString Texte, Libelle;
    };
    // List entries are written "code=label". A code absent from the list is kept as it is and only
    // its label is replaced by the warning text; AfficherCode decides whether "code - " comes
    // before the label.
    const Cas cas[] = {
        {u"B"_s, true, u"B - Beta"_s, u"Beta"_s},
        {u"B"_s, false, u"Beta"_s, u"Beta"_s},
        {u"Z"_s, true, u"Z - Valeur absente de la liste"_s, u"Valeur absente de la liste"_s},
        {u"Z"_s, false, u"Valeur absente de la liste"_s, u"Valeur absente de la liste"_s},
        {u""_s, true, u""_s, u""_s},
    };
    for (const Cas &c : cas) {
        // A new control for each case, so no code or list carries over.
        TQELEditChoixListe edit;
        edit.SetListe({u"A=Alpha"_s, u"B=Beta"_s});
        edit.SetAfficherCode(c.AfficherCode);
        edit.SetCode(c.Code);
        EXPECT_EQ(edit.Text(), c.Texte) << c.Code.toStdString();
        EXPECT_EQ(edit.Libelle(), c.Libelle) << c.Code.toStdString();
        EXPECT_EQ(edit.Code(), c.Code);
    }
}

TEST_F(EditControlsTest, CodeListEditRaisesItsEventOnlyOnAChangeAndFollowsItsList)
{
    TQELEditChoixListe edit;
    EXPECT_EQ(edit.NomFenetre(), u"Sélection"_s);
    int changements = 0;
    edit.OnCodeChanged = [&](TQELEditChoixListe *) { ++changements; };
    edit.SetCode(u"A"_s);
    // Setting the code it already has raises no event, so the count stays at 1.
    edit.SetCode(u"A"_s);
    EXPECT_EQ(changements, 1);
    // No list has been given yet, so even a code that will be valid later shows as absent.
    EXPECT_EQ(edit.Text(), u"A - Valeur absente de la liste"_s);
    // A new list refreshes the displayed label but leaves the code alone, so OnCodeChanged is not
    // raised.
    edit.SetListe({u"A=Alpha"_s});
    EXPECT_EQ(edit.Text(), u"A - Alpha"_s);
    EXPECT_EQ(changements, 1);

    // Backspace clears the code only while the clear button is shown and the control is editable.
    Touche(edit.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit.Code(), u"A"_s);
    edit.SetAfficherBouttonEffacer(true);
    // With the clear button now shown, read-only alone must block both the button and the key.
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.BoutonEfface()->isEnabled());
    Touche(edit.Edit(), Qt::Key_Delete);
    EXPECT_EQ(edit.Code(), u"A"_s);
    edit.SetReadOnly(false);
    Touche(edit.Edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit.Code(), u""_s);
    EXPECT_EQ(edit.Text(), u""_s);
    // Clearing by key counts as a change: one event for "A", one for the clearing.
    EXPECT_EQ(changements, 2);
}

TEST_F(EditControlsTest, DateEditPlacesTheSlashesAsDigitsAreTyped)
{
    TEditDate edit;
    EXPECT_EQ(edit.text(), u"00/00/0000"_s);
    EXPECT_EQ(edit.Date(), 0);
    edit.setCursorPosition(0);
    // Eight digits and no slash: the cursor steps over positions 2 and 5 by itself, so 12032024
    // reads as 12/03/2024.
    for (const QString &c : {u"1"_s, u"2"_s, u"0"_s, u"3"_s, u"2"_s, u"0"_s, u"2"_s, u"4"_s})
        Touche(&edit, Qt::Key_0 + c.toInt(), c);
    EXPECT_EQ(edit.text(), u"12/03/2024"_s);
    EXPECT_EQ(edit.Date(), DateSerial::EncodeDate(2024, 3, 12));

    // "/" is taken only on a slash; letters never.
    edit.setCursorPosition(1);
    Touche(&edit, Qt::Key_Slash, u"/"_s);
    Touche(&edit, Qt::Key_A, u"a"_s);
    EXPECT_EQ(edit.text(), u"12/03/2024"_s);
    // Position 2 holds the first slash: typing one changes no text and just moves on to position
    // 3.
    edit.setCursorPosition(2);
    Touche(&edit, Qt::Key_Slash, u"/"_s);
    EXPECT_EQ(edit.text(), u"12/03/2024"_s);
    // selectionStart gives -1 when nothing is selected, so this also checks that the character at
    // the new position is selected, ready to be overwritten.
    EXPECT_EQ(edit.selectionStart(), 3);

    // Backspace just after a slash blanks the digit before it; Delete on a slash keeps it.
    edit.setCursorPosition(6);
    Touche(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"12/0_/2024"_s);
    EXPECT_EQ(edit.selectionStart(), 4);
    edit.setCursorPosition(0);
    // Delete blanks the digit under the cursor with an underscore instead of removing it, which
    // keeps the slashes in place.
    Touche(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), u"_2/0_/2024"_s);
}

TEST_F(EditControlsTest, DateEditTextDateAndValidation)
{
    TEditDate edit;
    // A leap day, so the round trip covers a date that exists only in some years.
    edit.SetDate(DateSerial::EncodeDate(2024, 2, 29));
    EXPECT_EQ(edit.Text(), u"29/02/2024"_s);
    edit.SetDate(0);
    EXPECT_EQ(edit.text(), u"00/00/0000"_s);
    EXPECT_EQ(edit.Date(), 0);
    // A blank mask and 30/12/1899, day zero of the date serial, both end up as the zero date.
    for (const QString &vide : {u""_s, u"__/__/____"_s, u"30/12/1899"_s}) {
        edit.SetText(vide);
        EXPECT_EQ(edit.Text(), u"00/00/0000"_s);
    }
    // The zero date means no date, and it passes validation without a message.
    EXPECT_TRUE(edit.Valider());
    EXPECT_TRUE(Messages.isEmpty());

    edit.SetText(u"31/02/2024"_s);
    // 31 February has the right shape but does not exist. It is refused with one message, and the
    // typed text stays so the user can correct it.
    EXPECT_FALSE(edit.Valider());
    EXPECT_EQ(Messages, QStringList{u"Date incorrecte !"_s});
    EXPECT_EQ(edit.text(), u"31/02/2024"_s);
    // Escape resets a date that does not read.
    Touche(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), u"00/00/0000"_s);

    // An unfinished date is completed from the mask and refused.
    edit.SetText(u"12/0"_s);
    EXPECT_FALSE(edit.Valider());
    EXPECT_EQ(edit.text(), u"12/0_/____"_s);
}

TEST_F(EditControlsTest, CheckListTogglesOnAClickAnywhereOnTheLineWithoutSelecting)
{
    TQELCheckBoxList liste;
    liste.resize(200, 100);
    liste.Ajouter(u"Un"_s);
    liste.Ajouter(u"Deux"_s);
    liste.show();
    int clics = 0;
    liste.OnClickCheck = [&](TQELCheckBoxList *) { ++clics; };
    // The rectangle is in viewport coordinates, which is why the mouse events go to the viewport
    // and not to the list.
    const QRect ligne = liste.visualItemRect(liste.item(1));
    for (const QPoint &point :
         {QPoint(ligne.right() - 2, ligne.center().y()), QPoint(2, ligne.center().y())}) {
        // The last two button arguments are the button that caused the event and the buttons still
        // held: left and left for a press, left and none for the release.
        QMouseEvent appui(QEvent::MouseButtonPress, point, liste.viewport()->mapToGlobal(point),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(liste.viewport(), &appui);
        QMouseEvent relache(QEvent::MouseButtonRelease, point, liste.viewport()->mapToGlobal(point),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(liste.viewport(), &relache);
        EXPECT_TRUE(liste.selectedItems().isEmpty());
        // The clicked line becomes current although it is not selected.
        EXPECT_EQ(liste.currentRow(), 1);
    }
    EXPECT_EQ(clics, 2);
    EXPECT_EQ(liste.State(1), Qt::Unchecked); // checked, then unchecked
    EXPECT_EQ(liste.State(0), Qt::Unchecked);

    liste.SetAllowGrayed(true);
    // With the grey state allowed, the cycle from unchecked is grey, checked, then unchecked. Row
    // 0 starts unchecked, as checked just above.
    const Qt::CheckState suite[] = {Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked};
    for (Qt::CheckState attendu : suite) {
        liste.Toggle(0);
        EXPECT_EQ(liste.State(0), attendu);
    }
}

TEST_F(EditControlsTest, MacroLinesTypeIntoTheEditControls)
{
    // Must run before Appliquer, which relies on the registered actions to type into these
    // controls.
    ControlesSaisie::EnregistrerActionsMacro();
    TQELEditChoixListe choix;
    choix.SetListe({u"A=Alpha"_s});
    ActionsMacro::Appliquer(&choix, amSaisir, u"A"_s);
    EXPECT_EQ(choix.Text(), u"A - Alpha"_s);
    TEditDate date;
    // Starts from a real day, so the zero date seen afterwards can only come from the macro
    // action.
    date.SetText(u"01/01/2020"_s);
    ActionsMacro::Appliquer(&date, amSaisir, u""_s);
    EXPECT_EQ(date.text(), u"00/00/0000"_s);
}

} // namespace
