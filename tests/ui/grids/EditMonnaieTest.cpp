#include "../../platform/dataset/DataSetFixture.h"

#include "base/Exception.h"
#include "base/Hooks.h"
#include "base/theme/Couleurs.h"
#include "base/theme/QELUtilsTheme.h"
#include "platform/dataset/DataSource.h"
#include "ui/grids/ControlesSaisie.h"
#include "ui/grids/EditMonnaie.h"
#include "ui/macro/ActionsMacro.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

void Taper(QWidget *Cible, const QString &Texte)
{
    for (const QChar c : Texte) {
        const int touche = c == u'\b' ? int(Qt::Key_Backspace) : int(c.unicode());
        QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier, QString(c));
        QApplication::sendEvent(Cible, &appui);
    }
}

void Touche(QWidget *Cible, int Touche)
{
    QKeyEvent appui(QEvent::KeyPress, Touche, Qt::NoModifier);
    QApplication::sendEvent(Cible, &appui);
}

void Focus(QWidget *Cible, bool Entree, Qt::FocusReason Raison = Qt::TabFocusReason)
{
    QFocusEvent e(Entree ? QEvent::FocusIn : QEvent::FocusOut, Raison);
    QApplication::sendEvent(Cible, &e);
}

// A bound amount box on a one-record dataset holding Montant in its AMOUNT field.
struct TMontantLie
{
    explicit TMontantLie(double Montant)
    {
        Gens.Add(u"A1"_s, u"Anne"_s, Montant);
        Gens.Data.First();
        Source.SetDataSet(&Gens.Data);
        Edit.SetDataSource(&Source);
        Edit.SetDataField(u"AMOUNT"_s);
    }
    double Champ() { return Gens.Data.FieldByName(u"AMOUNT"_s)->AsFloat(); }

    TPeople Gens;
    TDataSource Source;
    TDBEditMonnaie Edit;
};

class EditMonnaieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
    }
    void TearDown() override { Hooks::DefinirMessageOK({}); }

    QStringList Messages;
};

} // namespace

TEST_F(EditMonnaieTest, KeysFollowTheAmountRules)
{
    struct Cas
    {
        QString Depart;
        int Curseur;
        QString Tape;
        QString Attendu;
    };
    const Cas cas[] = {
        {{}, 0, u","_s, u"0,"_s},       // a separator in an empty box
        {{}, 0, u"."_s, u"0,"_s},       // the point stands for the separator
        {{}, 0, u"12,,5"_s, u"12,5"_s}, // a second separator is refused
        {{}, 0, u"1,234"_s, u"1,23"_s}, // two decimals at most
        {{}, 0, u"12-"_s, u"12"_s},     // "-" only first
        {{}, 0, u"-12"_s, u"-12"_s},
        {{}, 0, u"1a+(2)*3/"_s, u"123"_s}, // letters and operators outside the calculator
        {u"12"_s, 0, u"-"_s, u"-12"_s},
        {u"1,23"_s, 1, u"4"_s, u"14,23"_s}, // digits before the separator stay free
        {u"1,23"_s, 4, u"\b"_s, u"1,2"_s},  // Backspace passes
    };
    for (const Cas &c : cas) {
        TEditMonnaie edit;
        edit.setText(c.Depart);
        edit.setCursorPosition(c.Curseur);
        Taper(&edit, c.Tape);
        EXPECT_EQ(edit.text(), c.Attendu) << c.Depart.toStdString() << " + " << c.Tape.toStdString();
    }

    // A selected decimal may be typed over; a wholly selected text starts again at "0,".
    TEditMonnaie edit;
    edit.setText(u"1,23"_s);
    edit.setSelection(3, 1);
    Taper(&edit, u"9"_s);
    EXPECT_EQ(edit.text(), u"1,29"_s);
    edit.selectAll();
    Taper(&edit, u","_s);
    EXPECT_EQ(edit.text(), u"0,"_s);
    EXPECT_EQ(edit.cursorPosition(), 2);

    // Without cents the separator is refused; four decimals allow four digits.
    TEditMonnaie sansCentimes;
    sansCentimes.SetAffCentimes(false);
    sansCentimes.setText(QString());
    Taper(&sansCentimes, u"5,"_s);
    EXPECT_EQ(sansCentimes.text(), u"5"_s);
    TEditMonnaie quatre;
    quatre.SetQuatreDecimales(true);
    quatre.setText(QString());
    Taper(&quatre, u"1,234567"_s);
    EXPECT_EQ(quatre.text(), u"1,2345"_s);

    TEditMonnaie lecture;
    lecture.setText(QString());
    lecture.setReadOnly(true);
    Taper(&lecture, u"12"_s);
    EXPECT_EQ(lecture.text(), QString());
}

// Entering a box selects its text (Qt's cursor then stands at its end): the typed amount replaces
// it, its sign included; the rules' caret is the selection's start.
TEST_F(EditMonnaieTest, MinusTypedOverTheSelectionStartsTheAmount)
{
    TEditMonnaie edit;
    edit.SetMontant(Currency(12));
    Focus(&edit, true);
    ASSERT_EQ(edit.selectedText(), u"12"_s);
    Taper(&edit, u"-150"_s);
    EXPECT_EQ(edit.text(), u"-150"_s);
    Focus(&edit, false);
    EXPECT_EQ(edit.Montant(), Currency(-150));
    EXPECT_TRUE(Messages.isEmpty());

    // A selection that does not start the text keeps the sign out.
    edit.setText(u"123"_s);
    edit.setSelection(1, 2);
    Taper(&edit, u"-"_s);
    EXPECT_EQ(edit.text(), u"123"_s);

    TMontantLie lie(30);
    Focus(&lie.Edit, true);
    lie.Edit.selectAll();
    Taper(&lie.Edit, u"-7,5"_s);
    EXPECT_EQ(lie.Edit.text(), u"-7,5"_s);
    lie.Gens.Data.Post();
    EXPECT_DOUBLE_EQ(lie.Champ(), -7.5);
}

TEST_F(EditMonnaieTest, CalculatorModeComputesTheFormula)
{
    TEditMonnaie edit;
    Touche(&edit, Qt::Key_F12);
    EXPECT_TRUE(edit.ModeOp());
    EXPECT_EQ(edit.maxLength(), 64);
    edit.setText(QString());
    Taper(&edit, u"12*3+4"_s);
    Touche(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.Montant(), Currency(40));
    EXPECT_FALSE(edit.ModeOp());
    EXPECT_EQ(edit.maxLength(), 15);
    EXPECT_EQ(edit.text(), u"40,00"_s);
    EXPECT_TRUE(Messages.isEmpty());

    Touche(&edit, Qt::Key_F12);
    edit.setText(u"1/0"_s);
    Touche(&edit, Qt::Key_Return);
    EXPECT_EQ(Messages, QStringList{u"Erreur de syntaxe !"_s});
    EXPECT_EQ(edit.Montant(), Currency());

    // Amounts are rounded as money, or to four decimals.
    Touche(&edit, Qt::Key_F12);
    edit.setText(u"1/3"_s);
    edit.Valider();
    EXPECT_EQ(edit.Montant(), Currency::FromRaw(3300));
    edit.SetQuatreDecimales(true);
    Touche(&edit, Qt::Key_F12);
    edit.setText(u"1/3"_s);
    edit.Valider();
    EXPECT_EQ(edit.Montant(), Currency::FromRaw(3333));
}

TEST_F(EditMonnaieTest, EnteringShowsThePlainNumberAndLeavingFormatsIt)
{
    TEditMonnaie edit;
    Focus(&edit, true);
    EXPECT_EQ(edit.text(), u"0"_s);
    edit.setText(QString());
    Taper(&edit, u"1234,5"_s);
    Focus(&edit, false);
    EXPECT_EQ(edit.Montant(), Currency::FromRaw(12345000));
    EXPECT_EQ(edit.text(), u"1 234,50"_s);
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Text),
              Couleurs::VersQColor(QELUtilsTheme::ObtenirCouleurMontantPositif()));
    Focus(&edit, true);
    EXPECT_EQ(edit.text(), u"1234,5"_s);
    EXPECT_EQ(edit.selectedText(), u"1234,5"_s);

    edit.SetMontant(Currency(-3));
    EXPECT_EQ(edit.palette().color(QPalette::Active, QPalette::Text),
              Couleurs::VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif()));

    // An unreadable text keeps the amount and the text, with a warning.
    edit.setText(u"12-3"_s);
    edit.Valider();
    EXPECT_EQ(Messages, QStringList{u"Attention: montant incorrect !"_s});
    EXPECT_EQ(edit.Montant(), Currency(-3));
    EXPECT_EQ(edit.text(), u"12-3"_s);
}

TEST_F(EditMonnaieTest, EmptyBoxGivesTheEmptyMarkerOrZero)
{
    TEditMonnaie avecVide;
    avecVide.SetGestionVide(true);
    avecVide.setText(QString());
    avecVide.Valider();
    EXPECT_EQ(avecVide.Montant(), TEditMonnaie::MontantVide);
    EXPECT_EQ(avecVide.text(), QString());
    Focus(&avecVide, true);
    EXPECT_EQ(avecVide.text(), QString());

    TEditMonnaie sansVide;
    sansVide.setText(u"-"_s);
    sansVide.Valider();
    EXPECT_EQ(sansVide.Montant(), Currency());
    EXPECT_EQ(sansVide.text(), u"0,00"_s);
    sansVide.SetVideAZero(true);
    EXPECT_EQ(sansVide.text(), QString());
}

TEST_F(EditMonnaieTest, AmountBeingTypedIsReadLeniently)
{
    const struct
    {
        QString Texte;
        qint64 Brut;
        QString Nettoye;
    } cas[] = {
        {u"12,5"_s, 125000, u"12.5"_s},
        {u"1 234,56"_s, 12345600, u"1234.56"_s},
        {u"-7"_s, -70000, u"-7"_s},
        {u"abc"_s, 0, QString()},
        {u"12,34567"_s, 123457, u"12.34567"_s},
        {u"1,2,3"_s, 1230000, u"123"_s}, // a second point makes every point go
    };
    for (const auto &c : cas) {
        TEditMonnaie edit;
        edit.setText(c.Texte);
        EXPECT_EQ(edit.MontantEnCoursSaisie().Raw(), c.Brut) << c.Texte.toStdString();
        EXPECT_EQ(edit.TexteNumeriqueEnCoursSaisie(), c.Nettoye) << c.Texte.toStdString();
    }
}

TEST_F(EditMonnaieTest, DataAwareEditWritesTheFieldAndShowsItFormatted)
{
    TPeople gens;
    gens.Add(u"A1"_s, u"Anne"_s, 1234.5);
    gens.Add(u"B2"_s, u"Bruno"_s, -20);
    gens.Data.First();
    TDataSource source;
    source.SetDataSet(&gens.Data);

    TDBEditMonnaie edit;
    edit.resize(160, 24);
    edit.SetDataSource(&source);
    edit.SetDataField(u"AMOUNT"_s);
    EXPECT_EQ(edit.text(), u"1234,5"_s);

    // Typing puts the record into edit; the point becomes the separator; the value reaches the
    // field when the record is posted.
    Focus(&edit, true);
    edit.selectAll();
    Taper(&edit, u"99.257"_s);
    EXPECT_EQ(edit.text(), u"99,25"_s);
    EXPECT_EQ(gens.Data.State(), dsEdit);
    gens.Data.Post();
    EXPECT_DOUBLE_EQ(gens.Data.FieldByName(u"AMOUNT"_s)->AsFloat(), 99.25);

    // A record move shows the other record's amount; Escape gives back what the field holds.
    gens.Data.Next();
    EXPECT_EQ(edit.text(), u"-20"_s);
    Taper(&edit, u"5"_s);
    Touche(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), u"-20"_s);
    gens.Data.Cancel();

    // Without the focus the control paints the formatted amount itself, in the negative colour.
    Focus(&edit, false);
    EXPECT_FALSE(edit.ALeFocus());
    QImage image(edit.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    edit.render(&image);
    const QColor negatif = Couleurs::VersQColor(QELUtilsTheme::ObtenirCouleurMontantNegatif());
    bool trouve = false;
    for (int y = 0; y < image.height() && !trouve; ++y)
        for (int x = image.width() / 2; x < image.width() && !trouve; ++x)
            trouve = image.pixelColor(x, y) == negatif;
    EXPECT_TRUE(trouve) << "the amount is drawn right-aligned in the negative colour";

    // A read-only dataset keeps its value.
    gens.Data.SetReadOnly(true);
    Taper(&edit, u"1"_s);
    EXPECT_EQ(edit.text(), u"-20"_s);
}

// Switching to another window or opening a menu, then coming back, is neither leaving nor entering
// the box: what is being typed stays as typed until the box is really left.
TEST_F(EditMonnaieTest, ComingBackFromAnotherWindowOrAMenuKeepsWhatIsTyped)
{
    for (const Qt::FocusReason raison : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        SCOPED_TRACE(int(raison));
        TEditMonnaie edit;
        edit.SetMontant(Currency(12));
        Focus(&edit, true);
        Taper(&edit, u"150"_s);
        Focus(&edit, false, raison);
        EXPECT_EQ(edit.Montant(), Currency(12)); // not left: not validated yet
        Focus(&edit, true, raison);
        EXPECT_EQ(edit.text(), u"150"_s);
        Focus(&edit, false);
        EXPECT_EQ(edit.Montant(), Currency(150));
        EXPECT_EQ(edit.text(), u"150,00"_s);

        // A window that opens with the focus in the box enters it all the same.
        TEditMonnaie premier;
        premier.SetMontant(Currency(1234));
        Focus(&premier, true, raison);
        EXPECT_EQ(premier.text(), u"1234"_s);

        // The bound box neither writes a half-typed amount into its field (a lone "-" is no number)
        // nor shows the field's amount instead of the text.
        TMontantLie lie(12);
        Focus(&lie.Edit, true);
        lie.Edit.selectAll();
        Taper(&lie.Edit, u"-"_s);
        ASSERT_EQ(lie.Edit.text(), u"-"_s);
        Focus(&lie.Edit, false, raison);
        EXPECT_TRUE(lie.Edit.ALeFocus());
        Focus(&lie.Edit, true, raison);
        Taper(&lie.Edit, u"1,5"_s);
        EXPECT_EQ(lie.Edit.text(), u"-1,5"_s);
        Focus(&lie.Edit, false);
        EXPECT_FALSE(lie.Edit.ALeFocus());
        lie.Gens.Data.Post();
        EXPECT_DOUBLE_EQ(lie.Champ(), -1.5);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u" | "_s).toStdString();
    }
}

TEST_F(EditMonnaieTest, MacroLinesTypeIntoAmountAndFieldBoundEdits)
{
    ControlesSaisie::EnregistrerActionsMacro();
    TEditMonnaie montant;
    ActionsMacro::Appliquer(&montant, amSaisir, u"-1234,5"_s);
    EXPECT_EQ(montant.Montant(), Currency::FromDouble(-1234.5));
    EXPECT_THROW(ActionsMacro::Appliquer(&montant, amSaisir, u"12a"_s), EConvertError);
    EXPECT_EQ(montant.Montant(), Currency::FromDouble(-1234.5));

    TPeople gens;
    gens.Add(u"A1"_s, u"Anne"_s, 10);
    gens.Data.First();
    TDataSource source;
    source.SetDataSet(&gens.Data);
    TDBEditMonnaie montantLie;
    montantLie.SetDataSource(&source);
    montantLie.SetDataField(u"AMOUNT"_s);
    TDBEdit nom;
    nom.SetDataSource(&source);
    nom.SetDataField(u"NAME"_s);

    // The record goes into edit and the fields take the texts; "+" appends to a plain bound edit.
    ActionsMacro::Appliquer(&montantLie, amSaisir, u"99,25"_s);
    EXPECT_EQ(gens.Data.State(), dsEdit);
    ActionsMacro::Appliquer(&nom, amSaisir, u"+ Martin"_s);
    gens.Data.Post();
    EXPECT_DOUBLE_EQ(gens.Data.FieldByName(u"AMOUNT"_s)->AsFloat(), 99.25);
    EXPECT_EQ(gens.Data.FieldByName(u"NAME"_s)->AsString(), u"Anne Martin"_s);
    EXPECT_EQ(nom.text(), u"Anne Martin"_s);

    // An edit bound to nothing takes the text as a plain edit.
    TDBEdit libre;
    ActionsMacro::Appliquer(&libre, amSaisir, u"abc"_s);
    EXPECT_EQ(libre.text(), u"abc"_s);
}
