// The fill-in sheet driven offscreen over a small SQLite base: the input cells' key filters and date
// typing, the calculator, propagation to the fields of the same code, the running-sum correction, the
// closing rule and the write-back to the table; the monitor's interaction through page files and its
// comment editing.
#include "base/Conversions.h"
#include "base/FormatSettings.h"
#include "base/Hooks.h"
#include "base/QELFormater.h"
#include "dal/QELDALException.h"
#include "designer/Modification.h"
#include "platform/dataset/Field.h"
#include "platform/office/QELExcel.h"
#include "templates/apercu/FormPrev.h"
#include "tests/support/Fichiers.h"
#include "tests/templates/BaseEssai.h"
#include "tools/modele/Description.h"
#include "ui/richtext/EditeurRTFEtendu.h"
#include "ui/richtext/EditeurTexteRTF.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// PERSONNE with two rows; the fill-in page of P1 with modifiable cells.
class RemplissageTest : public BaseEssai
{
protected:
    // BaseEssai::SetUp runs first because Executer works on the base it prepares. The hooks then
    // replace the message boxes, so an offscreen test never waits for a click.
    void SetUp() override
    {
        BaseEssai::SetUp();
        // Every column but the key takes text, so a test can compare exactly the string the sheet
        // wrote.
        Executer(u"CREATE TABLE PERSONNE (CODE VARCHAR(10) PRIMARY KEY, NOM VARCHAR(30), HEURES VARCHAR(20), "
                 u"ENTREE VARCHAR(20), TAUX VARCHAR(20), VILLE VARCHAR(20))"_s);
        // P1 and P2 differ in NOM and HEURES, which lets a test tell which of the two records a
        // write reached.
        Executer(u"INSERT INTO PERSONNE VALUES ('P1', 'Dupont', '10', '', '0', ''), "
                 u"('P2', 'Martin', '20', '', '0', '')"_s);
        // The lambda reads Reponse when the question is asked, not when the hook is set, so a test
        // can cancel one closing and refuse the next by changing the member in between.
        Hooks::DefinirQuestion([this](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int) {
            Questions << Texte;
            return Reponse;
        });
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
    }
    void TearDown() override
    {
        // Both hooks hold this fixture's address; left in place they would write into a destroyed
        // object as soon as a later test showed a message.
        Hooks::DefinirQuestion(nullptr);
        Hooks::DefinirMessageOK(nullptr);
    }

    // The template written from its description lines; its path.
    QString Modele(const QStringList &Elements, const QString &Nom = u"fiche.mqt"_s)
    {
        // The header and the single band come first because the elements that follow are placed on
        // that band. The alias is the fixture's own path, and the table is the one created in
        // SetUp.
        QStringList lignes{
            u"entete acces=1 titre=\"Fiche\" auteur=\"Essai\" alias=\"%1\" table=PERSONNE"_s.arg(chemin),
            u"bande type=0 x=0 y=0 l=748 h=1078"_s};
        lignes << Elements;
        TListeBandes bandes;
        TListeComposants composants;
        TEnregHeader header;
        DescriptionModele::Construire(lignes, header, bandes, composants);
        // The file lands beside the base under Nom. A second template built in the same test needs
        // another name, or it overwrites the first.
        const QString fichier = QFileInfo(chemin).dir().filePath(Nom);
        EnregistrerModele(fichier, header, bandes, {});
        // The bands and components are released only after the template has been written from
        // them; from here on the file alone carries the model.
        LibererModele(bandes, composants);
        return fichier;
    }
    // Nine elements: a label, six fields and two calculations. Five fields have niveau=2 and can
    // be modified, while the second HEURES has none and only displays. The printed texts are
    // consistent with HEURES at 10: DOUBLE shows 10*2 = 20, and CUMUL shows 110, that is 100 from
    // earlier records plus this one.
    QStringList Fiche() const
    {
        return {
            u"label x=40 y=20 l=200 h=18 texte=\"Fiche\""_s,
            u"rubrique x=40 y=40 l=200 h=18 code=NOM;P2 texte=\"Martin\" niveau=2"_s,
            u"rubrique x=40 y=70 l=200 h=18 code=HEURES typechamp=1 texte=\"10\" niveau=2"_s,
            u"rubrique x=300 y=70 l=200 h=18 code=HEURES typechamp=1 texte=\"10\""_s,
            u"rubrique x=40 y=100 l=200 h=18 code=ENTREE typechamp=13 niveau=2"_s,
            u"rubrique x=40 y=130 l=200 h=18 code=TAUX typechamp=2 texte=\"0\" niveau=2"_s,
            u"rubrique x=300 y=130 l=200 h=18 code=VILLE typechamp=12 format=\"@X;VILLES;NOM\" niveau=2"_s,
            u"calcul x=40 y=160 l=200 h=18 code=DOUBLE typechamp=1 formule=\"[HEURES]*2\" texte=\"20\""_s,
            u"calcul x=40 y=190 l=200 h=18 code=CUMUL typechamp=1 mode=1 formule=\"[HEURES]\" texte=\"110\""_s,
        };
    }
    // The sheet with a client width of the reference, so that nothing is scaled.
    void Ouvrir(TCModification &Feuille, const QString &Fichier)
    {
        // The first size only serves to measure what the frame and the scroll bar take. If 30 of
        // the 1000 pixels are lost, client is 970 and the second resize gives the reference width
        // plus 30. The sheet must have its final width before RecupererSurFeuille loads the page.
        Feuille.resize(1000, 900);
        const int client =
            Feuille.maximumViewportSize().width() - Feuille.verticalScrollBar()->sizeHint().width();
        Feuille.resize(1000 + TCModification::kLargeurReference - client, 900);
        Feuille.show();
        Feuille.RecupererSurFeuille(Fichier);
    }
    // Finds the field carrying exactly this code, key part included: "NOM;P2" is found, "NOM" is
    // not. Rang counts from 0 among the matches, so rank 1 of HEURES is the display-only copy. The
    // result is null when there is no such field, and the tests use it unchecked because Fiche
    // provides the codes they ask for.
    static TCRubrique *Cellule(TCModification &Feuille, const QString &Code, int Rang = 0)
    {
        int n = 0;
        for (TCComposant *b : Feuille.FondDePage().Elements())
            for (TCComposant *c : static_cast<TCBande *>(b)->ComposantsEnfants().Elements())
                if (auto *r = dynamic_cast<TCRubrique *>(c); r && r->Code == Code && n++ == Rang)
                    return r;
        return nullptr;
    }
    // Asks each band in turn and returns the first dynamic field with this code. The tests use it
    // for the calculations DOUBLE and CUMUL, where Cellule only accepts a TCRubrique.
    static TCChampDynamique *Champ(TCModification &Feuille, const QString &Code)
    {
        for (TCComposant *b : Feuille.FondDePage().Elements())
            if (auto *c = static_cast<TCBande *>(b)->ComposantsEnfants().Champ(Code))
                return c;
        return nullptr;
    }
    // Sends one key press per character with key code 0, so the widget can only go by the text.
    // sendEvent delivers at once, and the result can be checked as soon as the call returns.
    static void Taper(QWidget *Cible, const QString &Texte)
    {
        for (QChar c : Texte) {
            QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Cible, &appui);
        }
    }
    // Return and Escape carry their control characters 13 and 27 as text, for handlers that look
    // at the character. Other keys, such as Backspace, are recognised by their key code alone.
    static void Touche(QWidget *Cible, int Touche, Qt::KeyboardModifiers Mod = Qt::NoModifier)
    {
        const QString texte = Touche == Qt::Key_Return   ? u"\r"_s
                              : Touche == Qt::Key_Escape ? u"\x1b"_s
                                                         : QString();
        QKeyEvent appui(QEvent::KeyPress, Touche, Mod, texte);
        QApplication::sendEvent(Cible, &appui);
    }
    // Reads the stored value through a query of its own, so the check sees what the table holds
    // and not what the sheet displays. The row must exist, as P1 and P2 do.
    QString Lu(const QString &Champ, const QString &Code)
    {
        TQELQuery q;
        q.SetDataBase(&base);
        q.SetSQL(u"SELECT %1 FROM PERSONNE WHERE CODE = '%2'"_s.arg(Champ, Code));
        q.Open();
        return q.FieldByName(Champ)->AsString();
    }

    // The fixture is built anew for each test, so both lists start empty and value(0) is the first
    // text shown in that test.
    QStringList Questions;
    QStringList Messages;
    // The button returned for every question; a test that sets nothing answers yes.
    int Reponse = mrYes;
};

} // namespace

// Checks the filter alone, without a sheet: from the field's display kind, the calculator mode,
// the character and the length already typed, it must return an action and, for an insertion, the
// text to insert.
TEST(CellulesTest, TheKeyFilterFollowsTheDisplayKind)
{
    using F = Cellules::TFiltre;
    // The expected separator comes from the current settings, since a typed point must be inserted
    // as whatever decimal separator is in force.
    const QChar sep = FormatSettings().DecimalSeparator;
    struct TCas
    {
        int Type;
        QString Format;
        bool Calc;
        QChar Car;
        int Longueur;
        F::TAction Action;
        QString Texte;
    };
    // The date rows show where the slashes come from. A digit typed at length 1 completes the day
    // and brings its slash, giving 3 characters; at length 3 a digit goes in alone; at length 4 it
    // completes the month and brings the second slash. The asterisk and the parenthesis pass only
    // with Calc set. In a choice list a space opens the list, while Backspace stays an ordinary
    // key and Return is refused.
    const TCas cas[] = {
        {atcAlphaNum, {}, false, u'a', 0, F::faInserer, u"a"_s},
        {atcAlphaNum, {}, false, QChar(13), 0, F::faRefuser, {}},
        {atcMonnetaire, {}, false, u'.', 2, F::faInserer, QString(sep)},
        {atcMonnetaire, {}, false, u'x', 2, F::faRefuser, {}},
        {atcMonnetaire, {}, false, u'*', 2, F::faRefuser, {}},
        {atcMonnetaire, {}, true, u'*', 2, F::faInserer, u"*"_s},
        {atcMonnetaire, {}, true, u'(', 0, F::faInserer, u"("_s},
        {atcNumerique, {}, false, u'-', 0, F::faInserer, u"-"_s},
        {atcNumerique, {}, false, u'7', 1, F::faInserer, u"7"_s},
        {atcNumerique, {}, false, QChar(8), 1, F::faNormal, {}},
        {atcDate1, {}, false, u'1', 1, F::faInserer, u"1/"_s},
        {atcDate1, {}, false, u'1', 4, F::faInserer, u"1/"_s},
        {atcDate1, {}, false, u'1', 3, F::faInserer, u"1"_s},
        {atcDate1, {}, false, u'-', 0, F::faRefuser, {}},
        {atcDate2, {}, false, u'.', 0, F::faRefuser, {}},
        {atcPersonnalise, u"@DEMO;VILLES;NOM"_s, false, u' ', 0, F::faOuvrirListe, u" "_s},
        {atcPersonnalise, u"@DEMO;VILLES;NOM"_s, false, QChar(8), 0, F::faNormal, {}},
        {atcPersonnalise, u"@DEMO;VILLES;NOM"_s, false, QChar(13), 0, F::faRefuser, {}},
    };
    for (const TCas &c : cas) {
        TCRubrique champ;
        champ.TypeChamp = static_cast<std::uint8_t>(c.Type);
        champ.FormatPerso = c.Format;
        const F filtre = Cellules::FiltrerCaractere(champ, c.Calc, c.Car, c.Longueur);
        EXPECT_EQ(filtre.Action, c.Action) << c.Type << " " << QString(c.Car).toStdString();
        // The text only has a meaning for an insertion; for the other actions the Texte column is
        // not compared.
        if (c.Action == F::faInserer) {
            EXPECT_EQ(filtre.Texte, c.Texte) << c.Type;
        }
    }
}

// Covers the state right after opening: the selected cell, its highlight, the two lists, keyboard
// movement, reading values by code and the zoom limits.
TEST_F(RemplissageTest, TheSheetOpensOnTheFirstModifiableCellAndSortsItsLists)
{
    TFormModificationFDP feuille;
    Ouvrir(feuille, Modele(Fiche()));
    EXPECT_EQ(feuille.windowTitle(), u"Modification d'état"_s);
    // Cells are the fields not display-only; the running and plain calculations are listed apart.
    EXPECT_EQ(feuille.ListeRubriques().NbComposants(), 5);
    // Five cells out of six fields, since the HEURES copy without niveau stays out; DOUBLE and
    // CUMUL make up the second list.
    EXPECT_EQ(feuille.ListeCalcul().NbComposants(), 2);
    ASSERT_NE(feuille.Selecteur(), nullptr);
    EXPECT_EQ(feuille.Selecteur()->Rubrique()->Code, u"NOM;P2"_s);
    EXPECT_EQ(feuille.Selecteur()->Rubrique()->Color, TColor(0xBFD3AD));
    int tab = Qt::Key_Tab;
    // From NOM;P2, Tab goes to the modifiable HEURES, next in the template, and Shift with Backtab
    // returns.
    feuille.FormKeyDown(tab, Qt::NoModifier);
    EXPECT_EQ(feuille.Selecteur()->Rubrique()->Code, u"HEURES"_s);
    tab = Qt::Key_Backtab;
    feuille.FormKeyDown(tab, Qt::ShiftModifier);
    EXPECT_EQ(feuille.Selecteur()->Rubrique()->Code, u"NOM;P2"_s);

    // A code may be given with or without the brackets used in formulas, and an unknown code
    // counts as 0 instead of raising an error.
    EXPECT_EQ(feuille.ValeurDecimalRubrique(u"[HEURES]"_s), 10.0);
    EXPECT_EQ(feuille.ValeurDecimalRubrique(u"HEURES"_s), 10.0);
    EXPECT_EQ(feuille.ValeurDecimalRubrique(u"ABSENT"_s), 0.0);

    // F3 shrinks down to half the first height, F4 grows up to twice.
    const int hauteur = feuille.HauteurModif;
    // Six presses are more than needed to reach the limit, so the loop also proves that the
    // shrinking stops. The last step may go somewhat below half: for a height of 1000 the result
    // must be at most 500 and above 500*8/10 - 2 = 398.
    for (int i = 0; i < 6; ++i) {
        int f3 = Qt::Key_F3;
        feuille.FormKeyDown(f3, Qt::NoModifier);
    }
    EXPECT_LE(feuille.FondDePage().LComposant(1)->Height, hauteur / 2);
    EXPECT_GT(feuille.FondDePage().LComposant(1)->Height, hauteur / 2 * 8 / 10 - 2);

    // A page without cells opens with none selected.
    TFormModificationFDP vide;
    Ouvrir(vide, Modele({u"label x=40 y=20 l=200 h=18 texte=\"Fiche\""_s}, u"vide.mqt"_s));
    EXPECT_EQ(vide.Selecteur(), nullptr);
    // F2 would open the selected cell for typing. With none selected the call only has to return,
    // which is why no check follows.
    int f2 = Qt::Key_F2;
    vide.FormKeyDown(f2, Qt::NoModifier);
}

// One sheet goes through every way of typing in turn, so the steps depend on their order: the date
// entered first is what the refused text at the end must leave intact.
TEST_F(RemplissageTest, TypingADateAndAFormulaInTheirCells)
{
    TFormModificationFDP feuille;
    Ouvrir(feuille, Modele(Fiche()));
    // The styles are set before the cell is opened, because the edit is expected to take over the
    // field's font.
    Cellule(feuille, u"ENTREE"_s)->Font.Style = StylePolice::fsUnderline | StylePolice::fsStrikeOut;
    feuille.ChangerSelection(Cellule(feuille, u"ENTREE"_s), false);
    // The first character goes to the sheet, which opens the edit with it; the following ones go
    // straight to the edit.
    QChar un(u'1');
    feuille.FormKeyPress(un);
    TCEdit *edit = feuille.Selecteur()->Edit();
    ASSERT_TRUE(edit->isVisible());
    // The cell is typed into in its field's font, styles included.
    EXPECT_TRUE(edit->font().underline());
    EXPECT_TRUE(edit->font().strikeOut());
    // Only digits are typed. The 1 is already there, 2 gives "12/", 0 gives "12/0", 3 gives
    // "12/03/", and 2024 completes the date.
    Taper(edit, u"2032024"_s);
    EXPECT_EQ(edit->text(), u"12/03/2024"_s);
    Touche(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    TCRubrique *entree = Cellule(feuille, u"ENTREE"_s);
    // The typed year has four digits, but the field's display format shows two.
    EXPECT_EQ(entree->EnChaineFormatee(), u"12/03/24"_s);
    // Validation marks both the field and the sheet; the sheet's mark is what makes closing ask.
    EXPECT_TRUE(entree->Modifie());
    EXPECT_TRUE(feuille.EtatModifie());

    // Calculator mode: the formula is evaluated and rounded to cents when the cell is left.
    feuille.ChangerSelection(Cellule(feuille, u"TAUX"_s), false);
    // F12 opens the cell as a calculator, F2 further down as a plain entry.
    int f12 = Qt::Key_F12;
    feuille.FormKeyDown(f12, Qt::NoModifier);
    edit = feuille.Selecteur()->Edit();
    // The cell starts with its former content "0", which would otherwise become part of the
    // formula.
    edit->clear();
    Taper(edit, u"100*1.196"_s);
    Touche(edit, Qt::Key_Return);
    // 100*1.196 is 119.6. The result is written with the current decimal separator and without a
    // trailing zero.
    EXPECT_EQ(Cellule(feuille, u"TAUX"_s)->EnChaine(), u"119"_s + FormatSettings().DecimalSeparator + u"6"_s);
    // Outside calculator mode the asterisk is dropped, and a letter too.
    feuille.FormKeyDown(f12 = Qt::Key_F2, Qt::NoModifier);
    // The same edit is used again, now in plain mode: of "5*x" only the 5 passes the filter.
    edit->clear();
    Taper(edit, u"5*x"_s);
    EXPECT_EQ(edit->text(), u"5"_s);

    // Escape leaves the field as it was, not marked.
    feuille.ChangerSelection(Cellule(feuille, u"NOM;P2"_s), false);
    QChar z(u'Z');
    feuille.FormKeyPress(z);
    // The Z was only in the edit. Escape closes it without validation, so neither the text nor the
    // modified mark of the field changes.
    Touche(feuille.Selecteur()->Edit(), Qt::Key_Escape);
    EXPECT_EQ(Cellule(feuille, u"NOM;P2"_s)->EnChaine(), u"Martin"_s);
    EXPECT_FALSE(Cellule(feuille, u"NOM;P2"_s)->Modifie());

    // A choice list opens on any character and commits the chosen line; Backspace empties the cell.
    QChar vu;
    // The callback is a static member shared by all edits, and this one captures the local
    // variable vu. It therefore has to be cleared before the test ends.
    TCEdit::SurChoisirDansListe = [&](TCRubrique *, QChar Premier) {
        vu = Premier;
        return u"Lyon"_s;
    };
    TCRubrique *ville = Cellule(feuille, u"VILLE"_s);
    feuille.ChangerSelection(ville, false);
    QChar espace(u' ');
    feuille.FormKeyPress(espace);
    // The character that opened the list is handed to the callback.
    EXPECT_EQ(vu, u' ');
    EXPECT_EQ(ville->EnChaine(), u"Lyon"_s);
    // A null character opens the edit without typing anything, so the list stays closed and
    // Backspace can be tried on the text itself.
    feuille.Selecteur()->Edition(QChar());
    Touche(feuille.Selecteur()->Edit(), Qt::Key_Backspace);
    EXPECT_EQ(feuille.Selecteur()->Edit()->text(), QString());
    Touche(feuille.Selecteur()->Edit(), Qt::Key_Escape);
    TCEdit::SurChoisirDansListe = {};
    // The list's query names a table and a field of the template, never more.
    ville->FormatPerso = u"@X;PERSONNE x;NOM"_s;
    // The second part of the format is expected to be a plain table name; "PERSONNE x" is refused
    // with an exception.
    EXPECT_THROW(feuille.Selecteur()->Edition(u'a'), TQELDALException);
    // Drops the entry that the exception interrupted before another cell is selected.
    feuille.Selecteur()->Edit()->Abandonner();

    // A text that is no date is refused with the message, the field keeping its value.
    feuille.ChangerSelection(Cellule(feuille, u"ENTREE"_s), false);
    feuille.Selecteur()->Edition(QChar());
    // setText goes past the key filter. Typed by hand, these digits would have received a second
    // slash after the month.
    feuille.Selecteur()->Edit()->setText(u"99/99"_s);
    feuille.Selecteur()->Valider();
    EXPECT_EQ(Messages.value(0), u"Erreur de conversion (99/99) !"_s);
    EXPECT_EQ(entree->EnChaineFormatee(), u"12/03/24"_s);
}

// Follows one validation through its effects: the callback, the other field of the same code, the
// plain calculation and the running sum. The sum is corrected by difference, 110 - 10 + 15 = 115,
// because the earlier records are not on the sheet.
TEST_F(RemplissageTest, ANewValueReachesTheSameCodeAndTheCalculations)
{
    TFormModificationFDP feuille;
    Ouvrir(feuille, Modele(Fiche()));
    QStringList valides;
    // The callback receives the field and the value it had before, which is why "HEURES=10" is
    // expected although 15 was typed.
    feuille.SurCaseValider = [&](TCRubrique *C, const QString &Ancienne) {
        valides << C->Code + u'=' + Ancienne;
    };
    feuille.ChangerSelection(Cellule(feuille, u"HEURES"_s), false);
    feuille.Selecteur()->Edition(QChar());
    feuille.Selecteur()->Edit()->setText(u"15"_s);
    feuille.Selecteur()->Valider();
    EXPECT_EQ(valides, QStringList{u"HEURES=10"_s});
    EXPECT_EQ(Cellule(feuille, u"HEURES"_s, 1)->EnChaine(), u"15"_s);
    // DOUBLE is computed again from its formula: 15*2 = 30.
    EXPECT_EQ(Champ(feuille, u"DOUBLE"_s)->EnChaine(), u"30"_s);
    // The running sum keeps the earlier records' 100 and takes this record's 15 instead of 10.
    EXPECT_EQ(Champ(feuille, u"CUMUL"_s)->EnChaine(), u"115"_s);

    // The same value again: nothing called, nothing recomputed.
    feuille.Selecteur()->Edition(QChar());
    feuille.Selecteur()->Valider();
    // An unchanged value must stop before the callback. Were the correction made again from the
    // old 10, CUMUL would move on to 120.
    EXPECT_EQ(valides.size(), 1);
    EXPECT_EQ(Champ(feuille, u"CUMUL"_s)->EnChaine(), u"115"_s);

    // With true the number is added to the present value instead of replacing it: 15 + 5 = 20.
    feuille.EnDecimalRubrique(u"[HEURES]"_s, true, 5);
    EXPECT_EQ(Cellule(feuille, u"HEURES"_s)->EnChaine(), u"20"_s);
}

// Goes through the outcomes of closing: nothing to write, cancelled, refused, accepted, and failed
// in the table. The window's own properties come last.
TEST_F(RemplissageTest, ClosingAsksThenWritesTheValuesBackToTheTable)
{
    TFormModificationFDP feuille;
    Ouvrir(feuille, Modele(Fiche()));
    int rafraichi = 0;
    feuille.SurRafraichissement = [&](TCModification *) { ++rafraichi; };

    // Without a change nothing is asked nor written.
    EXPECT_TRUE(feuille.Fermer());
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(feuille.Enregistre);

    // Loading the template again restores its printed values, so each closing starts from an
    // unmodified sheet.
    Ouvrir(feuille, Modele(Fiche()));
    feuille.EnChaineRubrique(u"NOM;P2"_s, u"Martinez"_s);
    feuille.EnChaineRubrique(u"HEURES"_s, u"12"_s);
    // Cancel is the only answer that keeps the sheet open with its typed values; the following No
    // closes the same sheet without writing.
    Reponse = mrCancel;
    EXPECT_FALSE(feuille.Fermer());
    EXPECT_TRUE(feuille.isVisible());
    EXPECT_EQ(Questions.value(0), u"Voulez-vous valider les modifications ?"_s);
    Reponse = mrNo;
    EXPECT_TRUE(feuille.Fermer());
    EXPECT_FALSE(feuille.Enregistre);
    // Read from the table, since the sheet still held "Martinez" when it was closed.
    EXPECT_EQ(Lu(u"NOM"_s, u"P2"_s), u"Martin"_s);

    Ouvrir(feuille, Modele(Fiche()));
    feuille.EnChaineRubrique(u"NOM;P2"_s, u"Martinez"_s);
    feuille.EnChaineRubrique(u"HEURES"_s, u"12"_s);
    Reponse = mrYes;
    // On failure the messages caught by the hook are printed, as they give the reason the write
    // was refused.
    EXPECT_TRUE(feuille.Fermer()) << Messages.join(u'|').toStdString();
    EXPECT_TRUE(feuille.Enregistre);
    // The counter runs from the start of the test, so 1 also proves that the closings without a
    // write refreshed nothing.
    EXPECT_EQ(rafraichi, 1);
    // The keyed cell goes to its record; the key-less ones follow it onto that record.
    EXPECT_EQ(Lu(u"NOM"_s, u"P2"_s), u"Martinez"_s);
    // The header names the table but no record; P1 must stay untouched, because the key comes from
    // the code "NOM;P2".
    EXPECT_EQ(Lu(u"NOM"_s, u"P1"_s), u"Dupont"_s);
    EXPECT_EQ(Lu(u"HEURES"_s, u"P2"_s), u"12"_s);

    // A key no record has: the error is shown and the sheet stays open.
    Ouvrir(feuille,
           Modele({u"rubrique x=40 y=40 l=200 h=18 code=NOM;P9 texte=\"X\" niveau=2"_s}, u"p9.mqt"_s));
    // The cell has to be changed first, as an unmodified sheet closes without trying to write.
    feuille.EnChaineRubrique(u"NOM;P9"_s, u"Y"_s);
    feuille.FermeOp = TFermeOp::foValider;
    EXPECT_FALSE(feuille.Fermer());
    EXPECT_TRUE(feuille.isVisible());
    EXPECT_FALSE(Messages.isEmpty());
    // The value is still wrong, but in this mode it is given up without a write, so the sheet can
    // close.
    feuille.FermeOp = TFermeOp::foJamaisValider;
    EXPECT_TRUE(feuille.Fermer());

    TModificationFDP fenetre;
    fenetre.Feuille()->FermeOp = TFermeOp::foValider;
    // Switching the property on and off does not bring back the earlier foValider: switching it
    // off leads to foDemander.
    fenetre.SetJamaisValider(true);
    EXPECT_TRUE(fenetre.JamaisValider());
    fenetre.SetJamaisValider(false);
    EXPECT_EQ(fenetre.Feuille()->FermeOp, TFermeOp::foDemander);

    // The colour and the main menu are the sheet's own: the page surface is painted in the colour, the
    // menu sits above the page and pushes it down, and taking it away gives the room back.
    fenetre.SetColor(clYellow);
    EXPECT_EQ(fenetre.Color(), clYellow);
    EXPECT_EQ(fenetre.Feuille()->PanelFeuille()->palette().color(QPalette::Window), QColor(Qt::yellow));
    // The sheet is shown before it is measured, so that its viewport has a real geometry.
    fenetre.Feuille()->show();
    const int hauteurSansMenu = fenetre.Feuille()->viewport()->height();
    auto *menu = new QMenuBar;
    menu->addMenu(u"Fichier"_s);
    // The menu bar is created without a parent and SetMenu makes it a child of the sheet, as the
    // parentWidget check confirms.
    fenetre.SetMenu(menu);
    EXPECT_EQ(fenetre.Menu(), menu);
    EXPECT_EQ(menu->parentWidget(), fenetre.Feuille());
    EXPECT_GT(fenetre.Feuille()->viewport()->y(), menu->geometry().bottom());
    // The page loses exactly the height of the menu, no more, and gets the same height back once
    // the menu is removed.
    EXPECT_EQ(fenetre.Feuille()->viewport()->height(), hauteurSansMenu - menu->height());
    fenetre.SetMenu(nullptr);
    EXPECT_EQ(fenetre.Menu(), nullptr);
    EXPECT_EQ(fenetre.Feuille()->viewport()->height(), hauteurSansMenu);
    fenetre.Feuille()->hide();
}

// Goes the whole way from the monitor to the table: the page is saved to a file, opened in the
// sheet, filled in, closed towards the next document and written back.
TEST_F(RemplissageTest, TheMonitorFillsInAPageFileAndWritesTheTypedValue)
{
    const QString fichier = Modele(Fiche());
    TModificationFDP fenetre;
    // With foValider the changed sheet is written as it closes.
    fenetre.Feuille()->FermeOp = TFermeOp::foValider;
    QString pageChargee;
    // This callback plays the user while the sheet is open. The file name has to be noted here,
    // because the file is gone once Interaction returns.
    fenetre.Feuille()->SurExecuter = [&](TCModification *F) {
        pageChargee = F->NomFichier();
        EXPECT_TRUE(QFile::exists(pageChargee));
        F->EnChaineRubrique(u"NOM;P2"_s, u"Bernard"_s);
        // F8 closes the sheet towards the next document, which is what Direction reports
        // afterwards.
        int f8 = Qt::Key_F8;
        F->FormKeyDown(f8, Qt::NoModifier);
    };
    TFormPrev moniteur;
    // The window is attached before a document is displayed, since the interaction button depends
    // on it.
    moniteur.FenetreFDP = &fenetre;
    moniteur.ListeEtats << fichier;
    moniteur.NomEtats << u"Fiche"_s;
    ASSERT_TRUE(moniteur.ChargerLesEtats());
    moniteur.AfficherEtat(0, true);
    EXPECT_TRUE(moniteur.ToolButtonInteraction()->isEnabled());
    // The template names no comment file, so there is nothing to edit.
    EXPECT_FALSE(moniteur.ToolButtonCommentaires()->isEnabled());
    int avant = 0;
    moniteur.SurAvantInteraction = [&](TFormPrev *, int) { ++avant; };
    moniteur.Interaction();
    EXPECT_EQ(avant, 1);
    EXPECT_TRUE(pageChargee.endsWith(u".mqt1"_s));
    // The page file goes with the interaction; left towards a next document that does not exist,
    // nothing more happens.
    EXPECT_FALSE(QFile::exists(pageChargee));
    EXPECT_EQ(Lu(u"NOM"_s, u"P2"_s), u"Bernard"_s);
    EXPECT_EQ(fenetre.Direction(), TDirection::dSuivant);
    // There is only one document, so the number stays where it was.
    EXPECT_EQ(moniteur.NumeroEtat(), 0);
}

// In interaction mode the preview never shows: the sheet opens on the first document and goes on to
// the next accessible one the user leaves it towards, until it is left without direction.
TEST_F(RemplissageTest, InteractionModeFillsInInsteadOfShowingThePreview)
{
    const QString fiche = Modele(Fiche());
    const QString sansCellule = Modele({u"label x=40 y=20 l=200 h=18 texte=\"Note\""_s}, u"note.mqt"_s);
    TModificationFDP fenetre;
    fenetre.Feuille()->FermeOp = TFermeOp::foValider;
    int appels = 0;
    // The first call fills in a value and leaves forwards with F8; the second, on the third
    // document, leaves with Escape, which gives no direction and ends the sequence.
    fenetre.Feuille()->SurExecuter = [&](TCModification *F) {
        if (++appels == 1) {
            F->EnChaineRubrique(u"NOM;P2"_s, u"Bernard"_s);
            int f8 = Qt::Key_F8;
            F->FormKeyDown(f8, Qt::NoModifier);
        } else {
            QChar echap(27);
            F->FormKeyPress(echap);
        }
    };
    TFormPrev moniteur;
    moniteur.FenetreFDP = &fenetre;
    // The mode has to be set before Previsualiser, which then runs the fill-ins instead of showing
    // the window.
    moniteur.ModeInteraction = true;
    QList<int> avant;
    moniteur.SurAvantInteraction = [&](TFormPrev *, int Num) { avant << Num; };
    moniteur.ListeEtats << fiche << sansCellule << fiche;
    moniteur.NomEtats << u"Un"_s << u"Note"_s << u"Trois"_s;
    ASSERT_TRUE(moniteur.ChargerLesEtats());
    moniteur.Previsualiser();
    EXPECT_EQ(appels, 2);
    // Document 1 has no cell and is passed over: not even the callback before the interaction is
    // called for it.
    EXPECT_EQ(avant, QList<int>({0, 2}));
    EXPECT_EQ(moniteur.NumeroEtat(), 2);
    EXPECT_FALSE(moniteur.isVisible());
    EXPECT_EQ(Lu(u"NOM"_s, u"P2"_s), u"Bernard"_s);
    // Nothing was left for later: no interaction waits in the event queue.
    QApplication::processEvents();
    EXPECT_EQ(appels, 2);
}

// The editor is run twice through callbacks that stand in for the user: once on the file named in
// the template's header, once on a file substituted just before opening.
TEST_F(RemplissageTest, TheCommentFileIsEditedInTheRichTextEditor)
{
    const QString dossier = QFileInfo(chemin).absolutePath();
    QFile f(dossier + u"/mot.rtf"_s);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Bonjour}");
    f.close();
    QFile autre(dossier + u"/autre.rtf"_s);
    ASSERT_TRUE(autre.open(QIODevice::WriteOnly));
    autre.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Autre texte}");
    autre.close();
    QStringList lignes = Fiche();
    TListeBandes bandes;
    TListeComposants composants;
    TEnregHeader header;
    QStringList description{u"entete acces=1 titre=\"Fiche\" auteur=\"Essai\""_s,
                            u"bande type=0 x=0 y=0 l=748 h=1078"_s,
                            u"label x=40 y=20 l=200 h=18 texte=\"Fiche\""_s};
    DescriptionModele::Construire(description, header, bandes, composants);
    // The folder and the name of the comment file are set on the header once it has been built,
    // and before the template is saved with them.
    header.CheminCom = dossier;
    header.FichierCom = u"mot.rtf"_s;
    const QString modele = dossier + u"/commente.mqt"_s;
    EnregistrerModele(modele, header, bandes, {});
    LibererModele(bandes, composants);

    TFormPrev moniteur;
    moniteur.ListeEtats << modele;
    moniteur.NomEtats << u"Fiche"_s;
    ASSERT_TRUE(moniteur.ChargerLesEtats());
    moniteur.AfficherEtat(0, true);
    ASSERT_TRUE(moniteur.ToolButtonCommentaires()->isEnabled());
    // No fill-in window, no field: no interaction.
    EXPECT_FALSE(moniteur.ToolButtonInteraction()->isEnabled());

    QString ouvert;
    bool apres = false;
    // Called with the editor at hand. Clearing the modified mark lets it close with nothing to
    // save, so the callback that follows receives Enregistre as false and sets apres.
    moniteur.SurAfficherEditeurRTF = [&](TFormEditeurRTFEtendu &E) {
        ouvert = E.Document();
        E.SetDocModifie(false);
    };
    moniteur.SurApresModifCommentaire = [&](bool Enregistre, QString &, QString &) { apres = !Enregistre; };
    moniteur.EditionCommentaire();
    EXPECT_TRUE(ouvert.endsWith(u"/mot.rtf"_s));
    EXPECT_TRUE(apres);
    EXPECT_TRUE(moniteur.FormEditeurRTF().WPRichText()->toPlainText().contains(u"Bonjour"_s));

    // A handler that names another file makes the editor open it.
    moniteur.SurAvantModifCommentaire = [](QString &, QString &Fichier) { Fichier = u"autre.rtf"_s; };
    // Only the file name was replaced; the folder argument is left as it came, and the new
    // document must also replace the text loaded by the first call.
    moniteur.EditionCommentaire();
    EXPECT_TRUE(ouvert.endsWith(u"/autre.rtf"_s));
    EXPECT_TRUE(moniteur.FormEditeurRTF().WPRichText()->toPlainText().contains(u"Autre texte"_s));
}

// Starts on the last of three documents. F7 goes from 2 back past 1, which has no cell, to 0.
TEST_F(RemplissageTest, LeavingTowardsThePreviousDocumentSkipsThoseWithoutCells)
{
    const QString fiche = Modele(Fiche());
    const QString sansCellule = Modele({u"label x=40 y=20 l=200 h=18 texte=\"Note\""_s}, u"note.mqt"_s);
    TModificationFDP fenetre;
    // Nothing typed is kept here; the test is only about movement between documents.
    fenetre.Feuille()->FermeOp = TFermeOp::foJamaisValider;
    int appels = 0;
    fenetre.Feuille()->SurExecuter = [&](TCModification *F) {
        // The first fill-in goes back; the one it leads to is closed without direction.
        int touche = ++appels == 1 ? Qt::Key_F7 : Qt::Key_Escape;
        if (touche == Qt::Key_F7) {
            F->FormKeyDown(touche, Qt::NoModifier);
        } else {
            QChar echap(27);
            F->FormKeyPress(echap);
        }
    };
    TFormPrev moniteur;
    moniteur.FenetreFDP = &fenetre;
    moniteur.ListeEtats << fiche << sansCellule << fiche;
    moniteur.NomEtats << u"Un"_s << u"Note"_s << u"Trois"_s;
    ASSERT_TRUE(moniteur.ChargerLesEtats());
    moniteur.AfficherEtat(1, true);
    // The window is attached, so it is the lack of cells that disables the button.
    EXPECT_FALSE(moniteur.ToolButtonInteraction()->isEnabled());
    moniteur.AfficherEtat(2, true);
    ASSERT_TRUE(moniteur.ToolButtonInteraction()->isEnabled());
    moniteur.Interaction();
    // Interaction already returns on the new document, but its fill-in is still waiting in the
    // event queue; appels reaches 2 only after processEvents.
    EXPECT_EQ(moniteur.NumeroEtat(), 0);
    // The interaction goes on with that document through the F2 posted to the monitor.
    QApplication::processEvents();
    EXPECT_EQ(appels, 2);
    EXPECT_EQ(fenetre.Direction(), TDirection::dAucune);
}

// The button stays enabled for an office document; the missing program only shows when the
// interaction is started, as an exception carrying the standard message.
TEST_F(RemplissageTest, AnOfficeDocumentWithoutLibreOfficeIsNotAvailable)
{
    // A PATH of an empty folder: the LibreOffice installed here is not found.
    const QString vide = QFileInfo(chemin).dir().filePath(u"sans_programmes"_s);
    QDir().mkpath(vide);
    // The object needs a name: a temporary would be destroyed at the end of the statement, before
    // the interaction runs.
    const TestSupport::TPathSeul path(vide);
    const QString classeur = QFileInfo(chemin).dir().filePath(u"budget.xlsx"_s);
    QFile f(classeur);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two bytes are enough, since the test expects the interaction to stop for want of a program
    // and never needs a readable workbook.
    f.write("PK");
    f.close();
    TFormPrev moniteur;
    moniteur.ListeEtats << classeur;
    moniteur.NomEtats << u"Budget"_s;
    ASSERT_TRUE(moniteur.ChargerLesEtats());
    moniteur.AfficherEtat(0, true);
    EXPECT_TRUE(moniteur.ToolButtonInteraction()->isEnabled());
    try {
        moniteur.Interaction();
        // Reached only if Interaction returns normally; without this line a missing exception
        // would let the test pass unnoticed.
        ADD_FAILURE() << "the interaction ran without LibreOffice";
    } catch (const EQELExcel &e) {
        EXPECT_EQ(e.Message(), QELExcel::MessageNonDisponible());
    }
}
