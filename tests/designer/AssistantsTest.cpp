// The designer's assistants driven offscreen: each opens on its element from the designer's
// dispatch, OK writes the controls back and Cancel leaves the element as it was; the calculated
// field's operands, default formula and rename; the chart's series with Cancel; the template-level
// assistants; and a template set up through them saved and reloaded.
#include "designer/Assistants.h"
#include "base/Hooks.h"
#include "dal/QELDataBase.h"
#include "dal/QELQuery.h"
#include "dal/engines/QELMoteurSQLite.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"
#include "tests/designer/AssistantsEssai.h"
#include "tests/designer/ModelesEssai.h"
#include "ui/menus/QELMenuRuban.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// Adds to the shared fixture the answers to text prompts and the helpers that play the user. A
// modal assistant does not wait for input here: the base's SurExecuter hook runs Action on it at
// once, and the result it then has decides whether it was accepted.
class AssistantsTest : public TAssistantsEssai
{
protected:
    // The answers to the coming text prompts, used up from the front. With none left a prompt
    // counts as cancelled, so a test must queue them in the order in which its clicks will ask.
    QStringList Saisies;

    void SetUp() override
    {
        TAssistantsEssai::SetUp();
        // The hook is static and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        TFormAssistant::SurSaisir = [this](const QString &, const QString &, QString &Texte) {
            if (Saisies.isEmpty())
                return false;
            Texte = Saisies.takeFirst();
            return true;
        };
    }
    // Clears the colour and file hooks too. Tests set them themselves, some with lambdas that
    // refer to their own local variables, which are gone by the time another test runs.
    void TearDown() override
    {
        TAssistantsEssai::TearDown();
        TFormAssistant::SurSaisir = {};
        TFormAssistant::SurChoisirCouleur = {};
        TFormAssistant::SurChoisirFichier = {};
    }

    // Ajouter places the element with its default size of 100 by 20; the code and the type are
    // then set directly, without an assistant. The type is stored in one byte.
    template<class T>
    static T *Champ(TFormEdition &F, int X, int Y, const QString &Code, int Type)
    {
        T *c = Ajouter<T>(F, X, Y);
        c->SetCode(Code);
        c->TypeChamp = static_cast<std::uint8_t>(Type);
        return c;
    }
    // The elements selected in that order, the last focused.
    static void Choisir(TFormEdition &F, const QList<TCComposant *> &Elements)
    {
        // The first element replaces the selection and the following ones are added to it. The
        // order matters to the assistants that start from the focused element.
        for (int i = 0; i < Elements.size(); ++i)
            F.ChangerSelection(Elements.at(i), i > 0);
    }
    // Opens the focused element's assistant with the user's doings.
    void Ouvrir(TFormEdition &F, TCComposant *C, std::function<void(TFormAssistant &)> Faire)
    {
        Choisir(F, {C});
        Action = std::move(Faire);
        F.SelectionAssistant(true);
        // Emptied after use, so that a window opened later in the same test does not replay these
        // steps.
        Action = {};
    }
    // Finds a control by its object name. When it is missing the expectation prints the name,
    // which explains the failure before the caller uses the null pointer.
    template<class W>
    static W *C(QWidget &A, const QString &Nom)
    {
        auto *w = A.findChild<W *>(Nom);
        EXPECT_NE(w, nullptr) << qPrintable(Nom);
        return w;
    }
    // Sends a real key press for each character, where setText would go past the key handling. The
    // event carries the character as text and no key code, and sendEvent delivers it before
    // returning.
    static void Taper(QWidget *Cible, const QString &Texte)
    {
        for (QChar c : Texte) {
            QKeyEvent appui(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Cible, &appui);
        }
    }
    // Goes through the button, so that the assistant's own checks run; it may refuse and stay
    // open.
    static void Ok(TFormAssistant &A) { A.BoutonOk()->click(); }
    static void Annuler(TFormAssistant &A) { A.BoutonAnnuler()->click(); }
};

} // namespace

TEST_F(AssistantsTest, TheDesignerOpensTheAssistantOfTheFocusedElementsClass)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    // A function that creates the element, and the object name of the window that must open for
    // it. The circle and the comment zone share the shape window, while the dynamic calculated
    // field has one of its own, apart from both the calculated and the dynamic field.
    const struct
    {
        TCClass Classe;
        QString Fiche;
    } cas[] = {
        {&CreerInstance<TCCalculDyna>, u"FormAssistantCalculDyna"_s},
        {&CreerInstance<TCCalcul>, u"FormAssistantCalcul"_s},
        {&CreerInstance<TCRubrique>, u"FormAssistantChamps"_s},
        {&CreerInstance<TCSysteme>, u"FormAssistantSysteme"_s},
        {&CreerInstance<TCDyna>, u"FormAssistantDyna"_s},
        {&CreerInstance<TCCercle>, u"FormAssistantShape"_s},
        {&CreerInstance<TCCommentaire>, u"FormAssistantShape"_s},
        {&CreerInstance<TCChart>, u"FormAssistantGraph"_s},
        {&CreerInstance<TCBouton>, u"FormAssistantBouton"_s},
    };
    for (const auto &c : cas) {
        TCComposant *element = c.Classe();
        element->SetBoundsRect(TRect::DeTaille(60, 60, 100, 40));
        f.AffilierComposant(element);
        Ouverts.clear();
        // The element's serialised state; comparing it whole catches a change in a property the
        // test does not name.
        const QByteArray avant = element->Copier();
        // With no action the window ends with the result 0 set by the hook, which is neither OK
        // nor a click on Cancel.
        Ouvrir(f, element, {});
        EXPECT_EQ(Ouverts, QStringList{c.Fiche}) << qPrintable(c.Fiche);
        // An undo snapshot first; closing without OK writes nothing.
        EXPECT_EQ(TFormEdition::TamponAnnulation().Count(), 1);
        EXPECT_EQ(element->Copier(), avant) << qPrintable(c.Fiche);
    }
    // A picture asks for its file by its name alone; a cancelled choice changes nothing.
    auto *image = Ajouter<TCImage>(f, 60, 60);
    image->FichierImage = u"/ailleurs/logo.png"_s;
    QString depart;
    // An empty name is how the chooser reports that the user gave up.
    TFormAssistant::SurChoisirFichier = [&](const QString &, const QString &Depart) {
        depart = Depart;
        return QString();
    };
    Ouverts.clear();
    Ouvrir(f, image, {});
    EXPECT_EQ(depart, u"logo.png"_s);
    // A picture goes straight to the file chooser, without an assistant window.
    EXPECT_TRUE(Ouverts.isEmpty());
    EXPECT_EQ(image->FichierImage, u"/ailleurs/logo.png"_s);
}

// The designer runs modal: the text assistant opened from it is in front of it, takes the mouse and
// keeps the keys (typed text goes into the assistant, not into the label behind it).
TEST_F(AssistantsTest, TextAssistantOverAModalDesignerTakesTheInput)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    // Set before show, because Qt applies the modality when the window is shown.
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    auto *label = Ajouter<TCLabel>(f, 60, 60);
    label->Caption = u"Net"_s;
    // The text assistant stays open after this call, unlike the modal ones, so the test goes on
    // working with it below.
    Ouvrir(f, label, {});
    TFormAssistantLabel &a = Assistants::Fiche<TFormAssistantLabel>();
    ASSERT_TRUE(a.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &a);
    // The change of active window is handled through events, so they are processed before it is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &a);
    // What the designer had (the label) cannot take the keys: it is blocked under the assistant.
    EXPECT_NE(QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr, &f);
    // Closing matters as much as opening: the designer has to become the active modal window
    // again, or it would stay blocked.
    Ok(a);
    // Closed, it hands the input back to the designer.
    EXPECT_EQ(QApplication::activeModalWidget(), &f);
    f.close();
}

// The text assistants write to the label while the user types, so Cancel has to restore what was
// there at opening. The windows are shared: the one obtained here is used again for the other
// labels of the test, and each opening has to load the new label's text.
TEST_F(AssistantsTest, TextAssistantsEditTheLabelLiveAndCancelPutsBackTheSnapshot)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    auto *label = Ajouter<TCLabel>(f, 60, 60);
    label->Caption = u"Net"_s;
    const int taille = label->Font.Size;
    Ouvrir(f, label, {});
    TFormAssistantLabel &a = Assistants::Fiche<TFormAssistantLabel>();
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.windowTitle(), u"Assistant textes"_s);
    EXPECT_EQ(a.Memo()->toPlainText(), u"Net"_s);
    // The caption follows at once, before OK, and the line break of the edit becomes CRLF in the
    // label.
    a.Memo()->setPlainText(u"Net à payer\nen euros"_s);
    EXPECT_EQ(label->Caption, u"Net à payer\r\nen euros"_s);
    // The live change already marks the document as modified.
    EXPECT_FALSE(f.Enregistre);
    // The font changed meanwhile goes back too.
    label->Font.Size = taille + 6;
    // The snapshot covers the whole appearance and not just the text: the font size was changed
    // outside the assistant and is restored as well.
    Annuler(a);
    EXPECT_FALSE(a.isVisible());
    EXPECT_EQ(label->Caption, u"Net"_s);
    EXPECT_EQ(label->Font.Size, taille);

    // Emptied, the label shows the placeholder; the assistant shows it as an empty text.
    Ouvrir(f, label, {});
    a.Memo()->clear();
    EXPECT_EQ(label->Caption, u"#VIDE"_s);
    Ok(a);
    EXPECT_EQ(label->Caption, u"#VIDE"_s);
    // Opened again, the placeholder must not appear as if it were text typed by the user.
    Ouvrir(f, label, {});
    EXPECT_TRUE(a.Memo()->toPlainText().isEmpty());
    Ok(a);

    // A short label keeps 64 characters.
    auto *court = Ajouter<TCLabelCourt>(f, 60, 100);
    Ouvrir(f, court, {});
    // The limit applies to the live caption: of the 80 characters, 64 are already all that is kept
    // before OK is pressed.
    a.Memo()->setPlainText(QString(80, u'x'));
    EXPECT_EQ(court->Caption, QString(64, u'x'));
    Ok(a);

    // The oriented label's angle follows the control at once, and Cancel puts it back.
    auto *oriente = Ajouter<TCXLabel>(f, 60, 140);
    Ouvrir(f, oriente, {});
    TFormAssistantXLabel &x = Assistants::Fiche<TFormAssistantXLabel>();
    EXPECT_TRUE(x.isVisible());
    // The angle goes from 0 to 45 with the control, before any button is pressed.
    x.Angle()->setValue(45);
    EXPECT_EQ(oriente->Angle(), 45);
    Annuler(x);
    EXPECT_EQ(oriente->Angle(), 0);

    // A designer closed under a shown assistant takes its label along: the assistant lets it go.
    auto autre = std::make_unique<TFormEdition>();
    autre->NouveauDocument(false, 0);
    Ouvrir(*autre, Ajouter<TCLabel>(*autre, 60, 60), {});
    EXPECT_TRUE(a.isVisible());
    // Destroying the designer destroys the label the assistant is working on, so the assistant
    // must both hide and drop its pointer to it.
    autre.reset();
    EXPECT_FALSE(a.isVisible());
    // Text changes are normally written to the label at once. Here there is no label left, and the
    // step succeeds by not touching freed memory.
    a.Memo()->setPlainText(u"après"_s);
}

TEST_F(AssistantsTest, FieldAndButtonAssistantsWriteOnOkOnly)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);

    auto *dyna = Champ<TCDyna>(f, 60, 60, u"ANCIEN"_s, 1);
    // Cancel first. The second opening then checks that the window is filled from the element
    // again and does not keep the text that was abandoned.
    Ouvrir(f, dyna, [](TFormAssistant &A) {
        C<QLineEdit>(A, u"EditCode"_s)->setText(u"NOUVEAU"_s);
        Annuler(A);
    });
    EXPECT_EQ(dyna->Code, u"ANCIEN"_s);
    Ouvrir(f, dyna, [](TFormAssistant &A) {
        EXPECT_EQ(C<QLineEdit>(A, u"EditCode"_s)->text(), u"ANCIEN"_s);
        C<QLineEdit>(A, u"EditCode"_s)->setText(u"SALAIRE_BASE"_s);
        Ok(A);
    });
    // The caption of a dynamic field is its code in square brackets, updated when OK writes the
    // code.
    EXPECT_EQ(dyna->Caption, u"[SALAIRE_BASE]"_s);

    // System fields: an unknown code shows the global page number.
    auto *systeme = Champ<TCSysteme>(f, 60, 100, u"INCONNU"_s, 1);
    Ouvrir(f, systeme, [](TFormAssistant &A) {
        EXPECT_EQ(C<QListWidget>(A, u"ListeSysteme"_s)->currentRow(), 3);
        // Row 2 stands for the code PAGE(L), which OK writes in place of the unknown one.
        C<QListWidget>(A, u"ListeSysteme"_s)->setCurrentRow(2);
        Ok(A);
    });
    EXPECT_EQ(systeme->Code, u"PAGE(L)"_s);

    auto *calculDyna = Ajouter<TCCalculDyna>(f, 60, 140);
    Ouvrir(f, calculDyna, [](TFormAssistant &A) {
        // Seventy characters are typed and 64 are kept.
        C<QLineEdit>(A, u"EditChamp"_s)->setText(QString(70, u'F'));
        C<QLineEdit>(A, u"EditReponse"_s)->setText(u"NET"_s);
        C<QLineEdit>(A, u"EditCle"_s)->setText(u"42"_s);
        Ok(A);
    });
    EXPECT_EQ(calculDyna->ChampFusion, QString(64, u'F'));
    // The answer and the key are stored together in Code, joined by a semicolon.
    EXPECT_EQ(calculDyna->Code, u"NET;42"_s);

    // A reserved word, blanks and case aside, is warned about and kept as typed; the size keeps to
    // 255; a size that is no number writes nothing.
    auto *rubrique = Champ<TCRubrique>(f, 60, 180, u"NOM"_s, 0);
    Ouvrir(f, rubrique, [](TFormAssistant &A) {
        // The name is changed as well, to show that the size is checked before anything is
        // written: the field must still be called NOM after the refusal.
        C<QLineEdit>(A, u"EditTaille"_s)->setText(QString());
        C<QLineEdit>(A, u"EditChamp"_s)->setText(u"PRENOM"_s);
        Ok(A);
        EXPECT_TRUE(A.isVisible() || A.result() == 0);
        Annuler(A);
    });
    EXPECT_EQ(rubrique->Code, u"NOM"_s);
    // The refused OK gave one message. The list is emptied next, so that the reserved word warning
    // can be compared alone.
    ASSERT_EQ(Messages.size(), 1);
    Messages.clear();
    Ouvrir(f, rubrique, [](TFormAssistant &A) {
        // Recognised as WHERE once trimmed and put in one case, but stored with its blanks, since
        // the warning is advice and does not stop OK.
        C<QLineEdit>(A, u"EditChamp"_s)->setText(u" where "_s);
        C<QLineEdit>(A, u"EditCle"_s)->setText(u"7"_s);
        // A number above the limit is brought down to 255 without a message.
        C<QLineEdit>(A, u"EditTaille"_s)->setText(u"300"_s);
        Ok(A);
    });
    EXPECT_EQ(Messages, QStringList{u"ATTENTION, le champ utilisé est un mot réservé en SQL ! \r\n\r\nIl est "
                                    "conseillé d'en utiliser un autre."_s});
    EXPECT_EQ(rubrique->ChampDeFusion(), u" where "_s);
    EXPECT_EQ(rubrique->CleDeFusion(), u"7"_s);
    EXPECT_EQ(rubrique->TailleChamp, 255);

    auto *bouton = Ajouter<TCBouton>(f, 60, 220);
    Ouvrir(f, bouton, [](TFormAssistant &A) {
        C<QLineEdit>(A, u"EditLibelle"_s)->setText(u"Calculer"_s);
        // Line breaks of the memo are stored as CRLF, as in the text assistants.
        C<QPlainTextEdit>(A, u"MemoInstructions"_s)->setPlainText(u"CALCUL\nFIN"_s);
        Ok(A);
    });
    EXPECT_EQ(bouton->Caption, u"Calculer"_s);
    EXPECT_EQ(bouton->Instructions, u"CALCUL\r\nFIN"_s);
}

TEST_F(AssistantsTest, SelectionAssistantsActOnTheirKindsOfTheSelection)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);

    // Figures and comment zones as the designer creates them: a clear fill and an outline inside
    // the frame, so that they hide nothing they are laid over; figures 80 by 80.
    const int y = f.FondDePage().LComposant(1)->Top;
    // The class to create and the size the designer must give it; the comment zone alone is larger
    // than the 80 by 80 of the figures.
    const struct
    {
        TCClass Classe;
        int Largeur, Hauteur;
    } creations[] = {{&CreerInstance<TCShape>, 80, 80},
                     {&CreerInstance<TCRRect>, 80, 80},
                     {&CreerInstance<TCCercle>, 80, 80},
                     {&CreerInstance<TCCommentaire>, 256, 128}};
    QList<TCShape *> crees;
    for (const auto &c : creations) {
        // Created through the designer and not with Ajouter, because the defaults checked here are
        // those of that route. The cast also shows that the comment zone is a TCShape like the
        // others.
        auto *figure = dynamic_cast<TCShape *>(f.CreerComposantSurFeuille(440, y + 400, c.Classe));
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->Brush.Style, TBrushStyle::bsClear) << typeid(*figure).name();
        EXPECT_EQ(figure->Pen.Style, TPenStyle::psInsideFrame) << typeid(*figure).name();
        EXPECT_EQ(figure->Contour(), 1);
        EXPECT_EQ(figure->Color, clWhite);
        EXPECT_EQ(figure->Width, c.Largeur);
        EXPECT_EQ(figure->Height, c.Hauteur);
        crees << figure;
    }

    // The new rectangle, clear, given "Plein" is filled black; a solid red one keeps its colour; the pen
    // colour and width go to both.
    TCShape *transparent = crees.first();
    // Ajouter skips the designer's defaults, so the solid fill and the colour are set by hand.
    auto *rouge = Ajouter<TCRRect>(f, 60, 200);
    rouge->Brush.Style = TBrushStyle::bsSolid;
    // TColor holds blue, green and red from high to low, so 0x0000FF is red and the 0xFF0000
    // chosen below is blue.
    rouge->SetColor(0x0000FF);
    TFormAssistant::SurChoisirCouleur = [](TColor &Couleur) {
        Couleur = 0xFF0000;
        return true;
    };
    // The red rectangle comes last and is the focused one, so the window opens showing its solid
    // fill.
    Choisir(f, {transparent, rouge});
    Action = [](TFormAssistant &A) {
        EXPECT_TRUE(C<QWidget>(A, u"GroupeMotif"_s)->isEnabled());
        EXPECT_TRUE(C<QRadioButton>(A, u"RadioButtonMotif7"_s)->isChecked());
        // The button is checked already, so this emits no signal. OK must still apply the solid
        // fill to the other figure, which was clear.
        C<QRadioButton>(A, u"RadioButtonMotif7"_s)->setChecked(true);
        // The row number equals the width in this list: row 3 gives an outline of 3.
        C<QComboBox>(A, u"ComboLargeur"_s)->setCurrentIndex(3);
        C<QPushButton>(A, u"BoutonCouleur"_s)->click();
        Ok(A);
    };
    f.SelectionAssistant(true);
    EXPECT_EQ(transparent->Brush.Style, TBrushStyle::bsSolid);
    // It was white while clear. A figure that had no visible fill takes black when made solid,
    // whereas one already solid keeps its own colour.
    EXPECT_EQ(transparent->Color, clBlack);
    EXPECT_EQ(rouge->Color, 0x0000FF);
    for (TCShape *figure : {transparent, static_cast<TCShape *>(rouge)}) {
        EXPECT_EQ(figure->Contour(), 3);
        EXPECT_EQ(figure->Pen.Color, 0xFF0000);
    }
    auto *trait = Ajouter<TCHHLigne>(f, 60, 300);
    // A line has no inside to fill, so the fill group is disabled.
    Ouvrir(f, trait, [](TFormAssistant &A) { EXPECT_FALSE(C<QWidget>(A, u"GroupeMotif"_s)->isEnabled()); });

    // Style, alignment and data type, with a label, a figure and two fields selected.
    auto *label = Ajouter<TCLabel>(f, 300, 60);
    auto *rubrique = Champ<TCRubrique>(f, 300, 100, u"NOM"_s, 0);
    auto *dyna = Champ<TCDyna>(f, 300, 140, u"CODE"_s, 1);
    // A mixed selection: each of the three assistants that follow must change the kinds it applies
    // to and leave the rest alone. The dynamic field comes last and is the focused one.
    Choisir(f, {label, transparent, rubrique, dyna});
    Action = [](TFormAssistant &A) {
        C<QListWidget>(A, u"ListeStyles"_s)->setCurrentRow(9);
        Ok(A);
    };
    f.Action(u"ActionQELBoutonStyleAncrage"_s)->trigger();
    // The style applies to all four elements, the figure included.
    for (TCComposant *c : QList<TCComposant *>{label, transparent, rubrique, dyna})
        EXPECT_EQ(c->AncreStyle, TEltStyle::esTexte2);
    Action = [](TFormAssistant &A) {
        // The row is not the stored value: row 1 sets the alignment to 2.
        C<QListWidget>(A, u"ListeAlignement"_s)->setCurrentRow(1);
        Ok(A);
    };
    f.Action(u"ActionQELBoutonMiseForme"_s)->trigger();
    EXPECT_EQ(label->Alignment, 2);
    EXPECT_EQ(dyna->Alignment, 2);
    // A figure has no text to align, so it keeps 0 although it was selected.
    EXPECT_EQ(transparent->Alignment, 0);
    QString apercu;
    // The caption is read while the window is open, because the preview is put in the focused
    // field just for that time: the format "xx-xx" shows as "AB-CD", and after OK the caption is
    // the code again.
    Action = [&](TFormAssistant &A) {
        C<QListWidget>(A, u"ListeTypes"_s)->setCurrentRow(12);
        EXPECT_TRUE(C<QLineEdit>(A, u"EditFormat"_s)->isEnabled());
        C<QLineEdit>(A, u"EditFormat"_s)->setText(u"xx-xx"_s);
        apercu = dyna->Caption;
        Ok(A);
    };
    f.Action(u"ActionQELBoutonTypeDonnees"_s)->trigger();
    EXPECT_EQ(apercu, u"AB-CD"_s);
    EXPECT_EQ(dyna->Caption, u"[CODE]"_s);
    // Both selected fields receive the type and the format, though the preview was shown in the
    // focused one.
    for (TCChampDynamique *champ :
         {static_cast<TCChampDynamique *>(rubrique), static_cast<TCChampDynamique *>(dyna)}) {
        EXPECT_EQ(champ->TypeChamp, 12);
        EXPECT_EQ(champ->FormatPerso, u"xx-xx"_s);
    }
}

TEST_F(AssistantsTest, DimensionsOfElementsAndOfABand)
{
    TFormEdition f;
    f.NouveauDocument(true, 0);
    // Bands are numbered from 1 here: this is the upper one, and the detail band that follows it
    // holds the two shapes.
    TCBande *haut = f.FondDePage().LComposant(1);
    TCBande *detail = f.FondDePage().LComposant(2);
    auto *a = Ajouter<TCShape>(f, 60, detail->Top + 10);
    auto *b = Ajouter<TCShape>(f, 200, detail->Top + 10);

    // In centimetres, then a bad value that writes nothing.
    Choisir(f, {a, b});
    Action = [](TFormAssistant &A) {
        // The shapes are 100 pixels wide; at 96 pixels to the inch that is 2.6458 cm, shown as
        // 2,65 with a decimal comma.
        C<QComboBox>(A, u"ComboUnite"_s)->setCurrentIndex(0);
        EXPECT_EQ(C<QLineEdit>(A, u"EditLargeur"_s)->text(), u"2,65"_s);
        C<QLineEdit>(A, u"EditLargeur"_s)->setText(u"5,00"_s);
        // A whole number is accepted as well as one with decimals.
        C<QLineEdit>(A, u"EditHauteur"_s)->setText(u"1"_s);
        Ok(A);
        // Leaves the unit on its second entry, after OK has already written. The height typed for
        // the band further down counts in pixels.
        C<QComboBox>(A, u"ComboUnite"_s)->setCurrentIndex(1);
    };
    f.Action(u"ActionQELBoutonAssistantDimensions"_s)->trigger();
    for (TCShape *s : {a, b}) {
        EXPECT_EQ(s->Width, UtilsEditeur::CentimetresEnPixels(5.0));
        EXPECT_EQ(s->Height, UtilsEditeur::CentimetresEnPixels(1.0));
    }
    Action = [](TFormAssistant &A) {
        C<QLineEdit>(A, u"EditLargeur"_s)->setText(u"abc"_s);
        // The refused OK shows a message and leaves the window open, so Cancel has to close it.
        Ok(A);
        Annuler(A);
    };
    f.Action(u"ActionQELBoutonAssistantDimensions"_s)->trigger();
    EXPECT_EQ(a->Width, UtilsEditeur::CentimetresEnPixels(5.0));
    EXPECT_EQ(Messages.size(), 1);

    // Nothing focused: the active band, whose width cannot be set; a height of 3 becomes 5 and what
    // lies below moves up with it.
    f.Selecteurs().DetruireSelecteurs();
    f.SetBandeActive(haut);
    // The height and both positions are read before the change, as the expected shift is worked
    // out from them.
    const int ancienne = haut->Height;
    const int topDetail = detail->Top;
    const int topA = a->Top;
    Action = [](TFormAssistant &A) {
        EXPECT_FALSE(C<QLineEdit>(A, u"EditLargeur"_s)->isEnabled());
        C<QLineEdit>(A, u"EditHauteur"_s)->setText(u"3"_s);
        Ok(A);
    };
    // Called directly, with no element selected; the assistant then takes the active band as its
    // target.
    Assistants::Dimensions(f);
    EXPECT_EQ(haut->Height, 5);
    // What follows moves by the new height less the old one. If the band had been 60 high, the
    // detail band and the shape in it would both move up by 55.
    EXPECT_EQ(detail->Top, topDetail + 5 - ancienne);
    EXPECT_EQ(a->Top, topA + 5 - ancienne);
}

TEST_F(AssistantsTest, CalculatedFieldOperandsDefaultFormulaAndRename)
{
    TFormEdition f;
    f.NouveauDocument(true, 0);
    // y1 lies in the first band and y2 in the second. BRUT is placed in both, to show that a code
    // met twice is offered once.
    const int y1 = f.FondDePage().LComposant(1)->Top + 5;
    const int y2 = f.FondDePage().LComposant(2)->Top + 5;
    // The last argument is the type. Those of type 1 or 2 are offered as operands, while NOM, a
    // plain field of type 0, is not.
    auto *a = Champ<TCRubrique>(f, 40, y1, u"A"_s, 1);
    auto *brut = Champ<TCRubrique>(f, 200, y1, u"BRUT"_s, 2);
    auto *nom = Champ<TCRubrique>(f, 360, y1, u"NOM"_s, 0);
    Champ<TCRubrique>(f, 40, y2, u"BRUT"_s, 2);
    auto *total = Champ<TCCalcul>(f, 200, y2, u"TOTAL"_s, 1);
    total->Formule = u"0"_s;
    auto *autre = Champ<TCCalcul>(f, 360, y2, u"AUTRE"_s, 1);
    autre->Formule = u"[TOTAL]*2"_s;
    auto *dynamique = Champ<TCCalculDyna>(f, 520, y2, u"DYN"_s, 1);
    dynamique->Formule = u"[TOTAL]+1"_s;

    // The calculated field comes last and takes the focus, so its assistant opens; the three
    // before it supply the default formula.
    Choisir(f, {a, brut, nom, total});
    Action = [&](TFormAssistant &A) {
        // The cast relies on the designer opening the window for a calculated field, as the test
        // of the dispatch checks.
        auto &calcul = static_cast<TFormAssistantCalcul &>(A);
        QStringList operandes;
        for (int i = 0; i < calcul.Operandes()->count(); ++i)
            operandes << calcul.Operandes()->item(i)->text();
        // The operands come from both bands, without NOM and with BRUT once. The field being
        // edited is listed too.
        EXPECT_EQ(operandes, (QStringList{u"[A]"_s, u"[BRUT]"_s, u"[TOTAL]"_s, u"[AUTRE]"_s, u"[DYN]"_s}));
        // The proposed formula adds the selected fields in the order of selection and takes the
        // place of the stored "0". NOM is in it although it is not in the operand list, because it
        // was selected.
        EXPECT_EQ(calcul.Formule()->toPlainText(), u"[A]+[BRUT]+[NOM]"_s);
        EXPECT_TRUE(C<QComboBox>(A, u"ComboOperateur"_s)->isEnabled());
        // An operator key on the operands appends it with the chosen operand.
        calcul.Operandes()->setCurrentRow(0);
        // Typed on the list and not in the formula: the key appends itself and the current
        // operand, here "*[A]".
        Taper(calcul.Operandes(), u"*"_s);
        EXPECT_EQ(calcul.Formule()->toPlainText(), u"[A]+[BRUT]+[NOM]*[A]"_s);
        // A point typed in the formula is the decimal separator.
        calcul.Formule()->moveCursor(QTextCursor::End);
        Taper(calcul.Formule(), u"+1.5"_s);
        EXPECT_EQ(calcul.Formule()->toPlainText(), u"[A]+[BRUT]+[NOM]*[A]+1,5"_s);
        // The name takes no leading digit nor other characters.
        auto *edit = C<QLineEdit>(A, u"EditNom"_s);
        edit->clear();
        // The digit is refused because the name is still empty, with a message. The hyphen is
        // dropped without one, which is why a single message is expected below.
        Taper(edit, u"1AB-C"_s);
        EXPECT_EQ(edit->text(), u"ABC"_s);
        Annuler(A);
    };
    f.SelectionAssistant(false);
    EXPECT_EQ(Messages, QStringList{u"Le nom du calcul ne peut débuter par un chiffre !"_s});
    EXPECT_EQ(total->Code, u"TOTAL"_s);
    // Cancel leaves the stored formula as it was, in spite of the default proposed and the keys
    // typed.
    EXPECT_EQ(total->Formule, u"0"_s);

    // Renamed with the box ticked: the plain calculated fields follow, the dynamic one does not.
    Ouvrir(f, total, [](TFormAssistant &A) {
        C<QLineEdit>(A, u"EditNom"_s)->setText(u"TOTAL2"_s);
        // Entry 1 of the list is stored as tcSomme.
        C<QComboBox>(A, u"ComboOperateur"_s)->setCurrentIndex(1);
        // The operand is typed in lower case; OK finds the field and writes its code as it is
        // spelled there, giving "[A]*2".
        C<QPlainTextEdit>(A, u"MemoFormule"_s)->setPlainText(u"[a]*2"_s);
        C<QCheckBox>(A, u"CaseRenommer"_s)->setChecked(true);
        Ok(A);
    });
    EXPECT_EQ(total->Code, u"TOTAL2"_s);
    EXPECT_EQ(total->TypeCalcul, tcSomme);
    EXPECT_EQ(total->Formule, u"[A]*2"_s);
    // The operand inside the other field's formula was rewritten and the rest of that formula
    // kept.
    EXPECT_EQ(autre->Formule, u"[TOTAL2]*2"_s);
    EXPECT_EQ(dynamique->Formule, u"[TOTAL]+1"_s);
}

// Before writing, the assistant follows the operands from field to field and refuses when the path
// returns to the field being edited. The cases share one document, so a refusal that wrote
// anything would falsify the ones after it.
TEST_F(AssistantsTest, CalculatedFieldAssistantRefusesAFormulaThatClosesACycle)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    const int y = f.FondDePage().LComposant(1)->Top + 5;
    Champ<TCRubrique>(f, 40, y, u"BRUT"_s, 1);
    auto *a = Champ<TCCalcul>(f, 40, y + 40, u"A"_s, 1);
    // The starting chain is A, which uses B, which uses C. C uses BRUT, a plain field where the
    // chain ends, and Z, which no field is called yet; Q uses A.
    a->Formule = u"[B]+1"_s;
    auto *b = Champ<TCCalcul>(f, 40, y + 80, u"B"_s, 1);
    b->Formule = u"[C]*2"_s;
    auto *c = Champ<TCCalcul>(f, 40, y + 120, u"C"_s, 1);
    c->Formule = u"[BRUT]+[Z]"_s;
    auto *q = Champ<TCCalcul>(f, 40, y + 160, u"Q"_s, 1);
    q->Formule = u"[A]"_s;

    // The field edited, its new name and formula, and the cycle the refusal names (empty: accepted).
    const struct
    {
        TCCalcul *Champ;
        QString Nom, Formule, Cycle;
    } cas[] = {
        {c, u"C"_s, u"[C]+1"_s, u"C → C"_s},
        {c, u"C"_s, u"[A]-[BRUT]"_s, u"C → A → B → C"_s},
        {b, u"B"_s, u"[a]*2"_s, u"B → A → B"_s},
        // A new name makes another formula's operand its own.
        {q, u"Z"_s, u"[A]"_s, u"Z → A → B → C → Z"_s},
        {c, u"C"_s, u"[BRUT]*3"_s, QString()},
    };
    // In the second case C would use A, A uses B and B uses C, so the message gives the whole
    // loop. In the fourth, Q takes the name Z, which C already uses: Z leads to A, B, C and back
    // to Z. The last formula has just a plain operand and is accepted.
    for (const auto &k : cas) {
        SCOPED_TRACE(qPrintable(k.Nom + u" = "_s + k.Formule));
        Messages.clear();
        const QString avantCode = k.Champ->Code, avantFormule = k.Champ->Formule;
        // The two formulas are read together because a rename could touch fields other than the
        // one edited.
        const QString avantAutres = a->Formule + b->Formule;
        // Neither a refusal nor an acceptance, so that the accepted case fails if the window never
        // opened.
        int resultat = -1;
        Ouvrir(f, k.Champ, [&](TFormAssistant &A) {
            C<QLineEdit>(A, u"EditNom"_s)->setText(k.Nom);
            C<QPlainTextEdit>(A, u"MemoFormule"_s)->setPlainText(k.Formule);
            // Ticked in all the cases, so that a refused formula also proves that no other field
            // was renamed.
            C<QCheckBox>(A, u"CaseRenommer"_s)->setChecked(true);
            Ok(A);
            // Read before Cancel is clicked, as closing the window sets the result again.
            resultat = A.result();
            if (resultat != QDialog::Accepted)
                Annuler(A);
        });
        if (k.Cycle.isEmpty()) {
            EXPECT_TRUE(Messages.isEmpty());
            EXPECT_EQ(resultat, QDialog::Accepted);
            EXPECT_EQ(k.Champ->Formule, k.Formule);
            continue;
        }
        // Refused: the window stayed open on the message, and nothing was written.
        EXPECT_EQ(Messages,
                  QStringList{u"Cette formule crée une référence circulaire entre les champs de calcul : "_s +
                              k.Cycle});
        EXPECT_NE(resultat, QDialog::Accepted);
        EXPECT_EQ(k.Champ->Code, avantCode);
        EXPECT_EQ(k.Champ->Formule, avantFormule);
        EXPECT_EQ(a->Formule + b->Formule, avantAutres);
    }
}

TEST_F(AssistantsTest, ChartSeriesAndPointsWithCancel)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    // Placed out of alphabetical order, while the list of fields must come sorted. NOM, a plain
    // field of type 0, is left out; TOTAL has the same type but is kept as a calculated field.
    Champ<TCRubrique>(f, 40, 40, u"VENTES_B"_s, 1);
    Champ<TCRubrique>(f, 40, 80, u"NOM"_s, 0);
    Champ<TCCalcul>(f, 40, 120, u"TOTAL"_s, 0);
    Champ<TCRubrique>(f, 40, 160, u"VENTES_A"_s, 2);
    auto *graphique = Ajouter<TCChart>(f, 200, 200, 300, 200);
    // Taken before the first opening, to be compared with the chart once Cancel has undone
    // everything.
    const QByteArray avant = graphique->Copier();

    Ouvrir(f, graphique, [&](TFormAssistant &A) {
        auto *pages = C<QTabWidget>(A, u"PageControl"_s);
        auto *types = C<QListWidget>(A, u"ListeTypeSerie"_s);
        auto *points = C<QListWidget>(A, u"ListePoints"_s);
        auto *choix = C<QComboBox>(A, u"ComboSeries"_s);
        auto *champs = C<QComboBox>(A, u"ComboChamps"_s);
        // The second page stays disabled until the chart has a series, and no series type is
        // selected until then.
        EXPECT_FALSE(pages->isTabEnabled(1));
        EXPECT_EQ(types->currentRow(), -1);
        ASSERT_EQ(champs->count(), 3);
        EXPECT_EQ(champs->itemText(0), u"TOTAL"_s);
        EXPECT_EQ(champs->itemText(2), u"VENTES_B"_s);
        C<QLineEdit>(A, u"EditTitre"_s)->setText(u"Chiffre"_s);
        // setText does not emit textEdited, which Qt keeps for changes made by the user, so the
        // signal is sent by hand.
        Q_EMIT C<QLineEdit>(A, u"EditTitre"_s)->textEdited(u"Chiffre"_s);
        EXPECT_EQ(graphique->Titre, u"Chiffre"_s);

        // One answer for each of the three clicks on the button. The second differs from the first
        // by case alone and is refused, which leaves two series.
        Saisies = {u"VENTES"_s, u"Ventes"_s, u"Achats"_s};
        C<QPushButton>(A, u"BoutonNouveau"_s)->click();
        EXPECT_TRUE(pages->isTabEnabled(1));
        EXPECT_EQ(types->currentRow(), 0);
        EXPECT_TRUE(C<QCheckBox>(A, u"CaseMarques"_s)->isChecked());
        EXPECT_EQ(points->count(), 0);
        C<QPushButton>(A, u"BoutonNouveau"_s)->click();
        EXPECT_EQ(Messages, QStringList{u"Ce nom est déjà utilisé !"_s});
        C<QPushButton>(A, u"BoutonNouveau"_s)->click();
        ASSERT_EQ(graphique->NbSeries(), 2);
        // Creating the second series does not change which one is being edited.
        EXPECT_EQ(choix->currentText(), u"VENTES"_s);

        // Points added, moved round, then another series chosen without applying: they are kept.
        Saisies = {u"Janvier"_s, u"Février"_s, u"Mars"_s};
        // Each click asks for the point's label through the prompt, so the three labels queued
        // above go to the fields in this order.
        for (const QString &champ : {u"VENTES_A"_s, u"VENTES_B"_s, u"TOTAL"_s}) {
            champs->setCurrentText(champ);
            C<QPushButton>(A, u"BoutonAjouter"_s)->click();
        }
        ASSERT_EQ(points->count(), 3);
        EXPECT_EQ(points->item(0)->text(), u"VENTES_A-\"Janvier\""_s);
        points->setCurrentRow(0);
        // Moving the first point up takes it round to the end, and the selection goes with it.
        // Moving it down from there brings it back to the top.
        C<QPushButton>(A, u"BoutonHaut"_s)->click();
        EXPECT_EQ(points->item(2)->text(), u"VENTES_A-\"Janvier\""_s);
        EXPECT_EQ(points->currentRow(), 2);
        C<QPushButton>(A, u"BoutonBas"_s)->click();
        EXPECT_EQ(points->item(0)->text(), u"VENTES_A-\"Janvier\""_s);
        // After the round trip the points are in their first order, so the last row is TOTAL and
        // is the one deleted.
        points->setCurrentRow(2);
        C<QPushButton>(A, u"BoutonSupprimerPoint"_s)->click();
        // The type is changed but not applied; choosing the other series on the next line must
        // store it together with the points.
        types->setCurrentRow(2);
        choix->setCurrentIndex(1);
        EXPECT_EQ(points->count(), 0);
        // Series are numbered from 1. This is a copy, so it stays usable after the series is
        // deleted below.
        const TCSerie ventes = graphique->LSeries(1);
        // A point is stored as the field, a hyphen and the quoted label, and is closed by a
        // backslash, the last one included.
        EXPECT_EQ(ventes.Champs, u"VENTES_A-\"Janvier\"\\VENTES_B-\"Février\"\\"_s);
        EXPECT_EQ(ventes.TypeSerie, 2);

        // A series deleted, then Cancel: the chart has back what it had when shown.
        C<QListWidget>(A, u"ListeSeries"_s)->setCurrentRow(0);
        C<QPushButton>(A, u"BoutonSupprimerSerie"_s)->click();
        EXPECT_EQ(graphique->NbSeries(), 1);
        // Cancel has to bring back the title as well, which was written to the chart while it was
        // typed.
        Annuler(A);
    });
    EXPECT_EQ(graphique->Copier(), avant);

    // Renamed to a name in use: refused; OK applies the series being edited.
    Messages.clear();
    Ouvrir(f, graphique, [&](TFormAssistant &A) {
        // Two names for the new series, a name in use by the other one, an accepted name, and the
        // label of the point added at the end.
        Saisies = {u"Ventes"_s, u"Achats"_s, u"ACHATS"_s, u"Chiffre"_s, u"Mars"_s};
        C<QPushButton>(A, u"BoutonNouveau"_s)->click();
        C<QPushButton>(A, u"BoutonNouveau"_s)->click();
        C<QListWidget>(A, u"ListeSeries"_s)->setCurrentRow(0);
        C<QPushButton>(A, u"BoutonRenommer"_s)->click();
        EXPECT_EQ(Messages, QStringList{u"Ce nom est déjà utilisé !"_s});
        // The first attempt used up "ACHATS" and was refused, so this click takes the next answer.
        C<QPushButton>(A, u"BoutonRenommer"_s)->click();
        EXPECT_EQ(C<QComboBox>(A, u"ComboSeries"_s)->itemText(0), u"Chiffre"_s);
        C<QComboBox>(A, u"ComboChamps"_s)->setCurrentText(u"TOTAL"_s);
        C<QPushButton>(A, u"BoutonAjouter"_s)->click();
        // No other series was chosen after the point was added, so it is OK itself that must store
        // the series being edited.
        Ok(A);
    });
    ASSERT_EQ(graphique->NbSeries(), 2);
    EXPECT_EQ(graphique->LSeries(1).NomSerie, u"Chiffre"_s);
    EXPECT_EQ(graphique->LSeries(1).Champs, u"TOTAL-\"Mars\"\\"_s);
    EXPECT_EQ(graphique->LSeries(1).Couleur, 255);
}

TEST_F(AssistantsTest, DescriptionCommentFileAndGridAssistants)
{
    TFormEdition f;
    // A new document opens its description at once.
    Ouverts.clear();
    f.NouveauDocument(false, 0);
    EXPECT_EQ(Ouverts, QStringList{u"FormAssistantEtat"_s});
    // Set to saved, so that the check after OK shows that the assistant marked the document as
    // modified.
    f.Enregistre = true;
    const int titres = f.NombreMAJTitre();
    Action = [](TFormAssistant &A) {
        C<QLineEdit>(A, u"EditNomEtat"_s)->setText(u"Bulletin"_s);
        C<QLineEdit>(A, u"EditAuteur"_s)->setText(u"Cabinet"_s);
        C<QPlainTextEdit>(A, u"MemoCommentaires"_s)->setPlainText(u"Modèle\nmensuel"_s);
        // The password edit is enabled by the box, which therefore has to be ticked before the
        // text is typed.
        EXPECT_FALSE(C<QLineEdit>(A, u"EditMotDePasse"_s)->isEnabled());
        C<QCheckBox>(A, u"CaseMotDePasse"_s)->setChecked(true);
        C<QLineEdit>(A, u"EditMotDePasse"_s)->setText(u"Paie2026"_s);
        Ok(A);
    };
    f.InformationsDocument();
    // A reference to the live header and not a copy, so the checks further down see what the later
    // assistants write or leave.
    const TEnregHeader &h = f.Informations();
    EXPECT_FALSE(f.Enregistre);
    EXPECT_EQ(h.NomEtat, u"Bulletin"_s);
    EXPECT_EQ(h.Auteur, u"Cabinet"_s);
    EXPECT_EQ(h.Commentaires, u"Modèle\r\nmensuel"_s);
    EXPECT_TRUE(h.UtiliserMDP);
    // The header holds the scrambled form, not the text typed.
    EXPECT_EQ(h.MDP, TFormEdition::BrouillerMotDePasseModele(u"Paie2026"_s));
    EXPECT_GT(f.NombreMAJTitre(), titres);
    // Shown again, unscrambled but never in the clear; Cancel keeps everything.
    Action = [](TFormAssistant &A) {
        auto *mdp = C<QLineEdit>(A, u"EditMotDePasse"_s);
        EXPECT_EQ(mdp->text(), u"Paie2026"_s);
        EXPECT_EQ(mdp->echoMode(), QLineEdit::Password);
        C<QCheckBox>(A, u"CaseMotDePasse"_s)->setChecked(false);
        C<QLineEdit>(A, u"EditNomEtat"_s)->setText(u"Autre"_s);
        Annuler(A);
    };
    f.InformationsDocument();
    EXPECT_EQ(h.NomEtat, u"Bulletin"_s);
    EXPECT_TRUE(h.UtiliserMDP);

    // The comment file: its folder and name apart, a root keeping its separator.
    const struct
    {
        // Choisi is what the chooser returns, Dossier and Fichier are the two halves stored, and
        // Montre is what the window shows when opened again. A separator is put between the halves
        // when there is a folder, so a root that keeps its own shows two: "/" and "notes.cmt" give
        // "//notes.cmt". A name without a folder is shown alone.
        QString Choisi;
        QString Dossier;
        QString Fichier;
        QString Montre;
    } fichiers[] = {
        {u"/srv/modeles/bulletin.cmt"_s, u"/srv/modeles"_s, u"bulletin.cmt"_s,
         u"/srv/modeles/bulletin.cmt"_s},
        {u"/notes.cmt"_s, u"/"_s, u"notes.cmt"_s, u"//notes.cmt"_s},
        {u"C:\\notes.cmt"_s, u"C:\\"_s, u"notes.cmt"_s, u"C:\\\\notes.cmt"_s},
        {u"seul.cmt"_s, QString(), u"seul.cmt"_s, u"seul.cmt"_s},
    };
    for (const auto &c : fichiers) {
        TFormAssistant::SurChoisirFichier = [&](const QString &Filtre, const QString &) {
            EXPECT_EQ(Filtre, u"Fichiers commentaires (*.cmt)"_s);
            return c.Choisi;
        };
        // First opening: the file is chosen and the two halves are written on OK. The second one,
        // below, just looks at how they are put together again.
        Action = [](TFormAssistant &A) {
            C<QPushButton>(A, u"BoutonParcourir"_s)->click();
            Ok(A);
        };
        Assistants::Commentaires(f);
        EXPECT_EQ(h.CheminCom, c.Dossier);
        EXPECT_EQ(h.FichierCom, c.Fichier);
        Action = [&](TFormAssistant &A) {
            EXPECT_EQ(C<QLineEdit>(A, u"EditFichier"_s)->text(), c.Montre);
            Annuler(A);
        };
        Assistants::Commentaires(f);
    }

    // The grid: a step of 7 pixels shows in millimetres, in an enabled edit; a line gives its step.
    f.SetTailleGrille(7);
    Action = [](TFormAssistant &A) {
        auto *mm = C<QLineEdit>(A, u"EditMillimetres"_s);
        EXPECT_TRUE(mm->isEnabled());
        // At 96 pixels to the inch, 7 pixels are 1.85 mm, rounded to 2.
        EXPECT_EQ(mm->text(), u"2"_s);
        C<QRadioButton>(A, u"RadioPas1"_s)->click();
        // Pas follows the buttons at once, before OK; this one stands for 12 pixels.
        EXPECT_EQ(static_cast<TFormAssistantGrille &>(A).Pas, 12);
        Ok(A);
    };
    f.Action(u"ActionQELBoutonGrilleMagnetique"_s)->trigger();
    EXPECT_EQ(f.TailleGrille(), 12);
    Action = [](TFormAssistant &A) {
        auto *mm = C<QLineEdit>(A, u"EditMillimetres"_s);
        // A step of 12 matches one of the fixed choices, so that button is selected and the
        // millimetre edit is disabled.
        EXPECT_FALSE(mm->isEnabled());
        EXPECT_TRUE(C<QRadioButton>(A, u"RadioPas1"_s)->isChecked());
        C<QRadioButton>(A, u"RadioPas6"_s)->click();
        EXPECT_TRUE(mm->isEnabled());
        // An empty text is not a step: Pas keeps its last value, 12, until a number is typed.
        mm->setText(QString());
        EXPECT_EQ(static_cast<TFormAssistantGrille &>(A).Pas, 12);
        mm->setText(u"5"_s);
        Ok(A);
    };
    f.Action(u"ActionQELBoutonGrilleMagnetique"_s)->trigger();
    // 5 mm are half a centimetre, converted by the same function as elsewhere in the designer.
    EXPECT_EQ(f.TailleGrille(), UtilsEditeur::CentimetresEnPixels(0.5));
}

TEST_F(AssistantsTest, BreakBandFieldsAndModifiableFields)
{
    TFormEdition f;
    f.NouveauDocument(true, 0);
    f.InsertionBandesDeRuptures();
    TListeBandes &bandes = f.FondDePage();
    // Inserting the breaks brings the document to five bands: the start of the break is the second
    // and the detail is now the third.
    ASSERT_EQ(bandes.NbComposants(), 5);
    auto *debut = dynamic_cast<TCRupture *>(bandes.LComposant(2));
    ASSERT_NE(debut, nullptr);
    TCBande *detail = bandes.LComposant(3);
    auto *x = Champ<TCRubrique>(f, 40, detail->Top + 2, u"X"_s, 1);
    x->NiveauTab = TNiveauTab::ntModif;
    auto *y = Champ<TCRubrique>(f, 40, bandes.LComposant(1)->Top + 2, u"Y"_s, 1);
    y->NiveauTab = TNiveauTab::ntInter;
    Champ<TCRubrique>(f, 200, detail->Top + 2, u"Z"_s, 1);
    // W and the lower case "z" sit in the break band, whose fields are not offered in the lists.
    // They show what OK does to a field the user could not see.
    auto *w = Champ<TCRubrique>(f, 40, debut->Top + 2, u"W"_s, 1);
    w->NiveauTab = TNiveauTab::ntModif;
    auto *zRupture = Champ<TCRubrique>(f, 200, debut->Top + 2, u"z"_s, 1);

    Action = [](TFormAssistant &A) {
        const auto lignes = [&](const QString &Nom) {
            QStringList l;
            auto *liste = C<QListWidget>(A, Nom);
            for (int i = 0; i < liste->count(); ++i)
                l << liste->item(i)->text();
            return l;
        };
        // W has the same level as X but is missing here because of its band.
        EXPECT_EQ(lignes(u"ListeModifiables"_s), QStringList{u"X"_s});
        EXPECT_EQ(lignes(u"ListeInteraction"_s), QStringList{u"Y"_s});
        EXPECT_EQ(lignes(u"ListeDisponibles"_s), QStringList{u"Z"_s});
        // Z goes to the interaction list after Y; the next button then sends the whole list of
        // modifiable fields there, which adds X at the end.
        C<QListWidget>(A, u"ListeDisponibles"_s)->item(0)->setSelected(true);
        C<QPushButton>(A, u"BoutonInterGauche"_s)->click();
        EXPECT_EQ(lignes(u"ListeInteraction"_s), (QStringList{u"Y"_s, u"Z"_s}));
        C<QPushButton>(A, u"BoutonModifDroiteTous"_s)->click();
        EXPECT_EQ(lignes(u"ListeInteraction"_s), (QStringList{u"Y"_s, u"Z"_s, u"X"_s}));
        Ok(A);
    };
    Assistants::Tabulations(f);
    EXPECT_EQ(x->NiveauTab, TNiveauTab::ntInter);
    // Its code is in none of the three lists as shown, so OK resets its level to available.
    EXPECT_EQ(w->NiveauTab, TNiveauTab::ntDispo);
    // Another field of the same code, case aside, was placed in a list.
    EXPECT_EQ(zRupture->NiveauTab, TNiveauTab::ntInter);

    // Without table nor source query, no field list, but the band's field shows.
    f.SetBandeActive(debut);
    Action = [](TFormAssistant &A) {
        EXPECT_EQ(C<QListWidget>(A, u"ListeChamps"_s)->count(), 0);
        EXPECT_EQ(C<QLineEdit>(A, u"EditChamp"_s)->text(), u"RIEN"_s);
        // Kept in lower case on purpose: once there is a table, the assistant must still find the
        // column NOM from it.
        C<QLineEdit>(A, u"EditChamp"_s)->setText(u"nom"_s);
        C<QCheckBox>(A, u"CaseSautPage"_s)->setChecked(true);
        Ok(A);
    };
    Assistants::Rupture(f);
    EXPECT_EQ(debut->Champ, u"nom"_s);
    EXPECT_TRUE(debut->NouvellePage);
    EXPECT_FALSE(debut->Lecture);

    // With the header's table: its fields, the band's selected whatever its case; a double click
    // copies a line.
    const QString chemin = TestSupport::ProcessFolder() + u"/rupture.db"_s;
    // A real SQLite base in the process folder. The structure, path and engine are set before
    // Open, and the table is then created through a query.
    TQELDataBase base;
    base.SetRepertoireStructure(TestSupport::DataFile(u"dal"_s));
    base.SetNomFichierStruct(u"DB_CLIENTS.STRUCT"_s);
    base.SetDatabaseName(chemin);
    TQELMoteurSQLite moteur;
    moteur.SetSource(chemin);
    base.SetMoteur(&moteur);
    base.Open();
    TQELQuery creation;
    creation.SetDataBase(&base);
    // Three columns whose order gives the rows of the list: CODE is 0, NOM is 1 and VILLE is 2.
    creation.SetSQL(u"CREATE TABLE ESSAI (CODE INTEGER PRIMARY KEY, NOM VARCHAR(20), VILLE VARCHAR(20))"_s);
    creation.ExecSQL();
    // The header points at the base by its path and at the table by name; the assistant reads the
    // fields from there.
    f.Informations().Alias = chemin;
    f.Informations().Table = u"ESSAI"_s;
    Action = [this](TFormAssistant &A) {
        auto *liste = C<QListWidget>(A, u"ListeChamps"_s);
        // The assertion leaves just this lambda, not the test. The messages are printed because a
        // base that cannot be opened is reported through them.
        ASSERT_EQ(liste->count(), 3) << qPrintable(Messages.join(u" ; "_s));
        EXPECT_EQ(liste->currentRow(), 1);
        // Emitted directly, which stands for the double click without needing a mouse position.
        Q_EMIT liste->itemDoubleClicked(liste->item(2));
        EXPECT_EQ(C<QLineEdit>(A, u"EditChamp"_s)->text(), u"VILLE"_s);
        Ok(A);
    };
    Assistants::Rupture(f);
    EXPECT_EQ(debut->Champ, u"VILLE"_s);
    // An unknown base is reported, and the assistant still opens.
    f.Informations().Alias = u"inconnue"_s;
    Action = [](TFormAssistant &A) { Annuler(A); };
    Assistants::Rupture(f);
    // One message in the whole test: the openings before this one reported nothing.
    EXPECT_EQ(Messages.size(), 1);
}

TEST_F(AssistantsTest, WhatTheAssistantsSetIsSavedAndReloaded)
{
    const QString fichier = TestSupport::ProcessFolder() + u"/assiste.mqt"_s;
    // Removes what an earlier run may have left, so that the file read below can only come from
    // this save.
    QFile::remove(fichier);
    {
        // The designer is destroyed at the end of this block, so what is checked afterwards comes
        // from the file.
        TFormEdition f;
        f.NouveauDocument(true, 0);
        f.InsertionBandesDeRuptures();
        TCBande *detail = f.FondDePage().LComposant(3);
        auto *label = Ajouter<TCLabel>(f, 40, detail->Top + 2);
        Ouvrir(f, label, {});
        Assistants::Fiche<TFormAssistantLabel>().Memo()->setPlainText(u"Salaire\nde base"_s);
        Ok(Assistants::Fiche<TFormAssistantLabel>());
        auto *rubrique = Champ<TCRubrique>(f, 200, detail->Top + 2, u"X"_s, 1);
        Ouvrir(f, rubrique, [](TFormAssistant &A) {
            C<QLineEdit>(A, u"EditChamp"_s)->setText(u"BRUT"_s);
            // The name and the key are joined into the code "BRUT;12", which the formula, the
            // chart and the lists below refer to.
            C<QLineEdit>(A, u"EditCle"_s)->setText(u"12"_s);
            C<QLineEdit>(A, u"EditTaille"_s)->setText(u"9"_s);
            Ok(A);
        });
        auto *calcul = Champ<TCCalcul>(f, 360, detail->Top + 2, u"T"_s, 1);
        Ouvrir(f, calcul, [](TFormAssistant &A) {
            // Typed in lower case with the key; OK must match it to the field and store
            // "[BRUT;12]*2".
            C<QPlainTextEdit>(A, u"MemoFormule"_s)->setPlainText(u"[brut;12]*2"_s);
            C<QComboBox>(A, u"ComboOperateur"_s)->setCurrentIndex(2);
            Ok(A);
        });
        // Placed in the first band, so it comes ahead of the three elements of the detail band
        // when the bands are read in order.
        auto *graphique = Ajouter<TCChart>(f, 40, f.FondDePage().LComposant(1)->Top + 2, 200, 60);
        Ouvrir(f, graphique, [this](TFormAssistant &A) {
            // The name of the series, then the label of its point.
            Saisies = {u"Paie"_s, u"Brut"_s};
            C<QPushButton>(A, u"BoutonNouveau"_s)->click();
            C<QComboBox>(A, u"ComboChamps"_s)->setCurrentText(u"BRUT;12"_s);
            C<QPushButton>(A, u"BoutonAjouter"_s)->click();
            C<QCheckBox>(A, u"CaseLegende"_s)->setChecked(true);
            Ok(A);
        });
        Action = [](TFormAssistant &A) {
            C<QLineEdit>(A, u"EditNomEtat"_s)->setText(u"Assisté"_s);
            C<QCheckBox>(A, u"CaseMotDePasse"_s)->setChecked(true);
            C<QLineEdit>(A, u"EditMotDePasse"_s)->setText(u"Secret2026"_s);
            Ok(A);
        };
        f.InformationsDocument();
        Action = [](TFormAssistant &A) {
            C<QListWidget>(A, u"ListeDisponibles"_s)->item(0)->setSelected(true);
            C<QPushButton>(A, u"BoutonInterGauche"_s)->click();
            Ok(A);
        };
        Assistants::Tabulations(f);
        // The break assistant works on the active band, so this has to be done before it is
        // opened.
        f.SetBandeActive(f.FondDePage().LComposant(2));
        Action = [](TFormAssistant &A) {
            C<QLineEdit>(A, u"EditChamp"_s)->setText(u"BRUT"_s);
            C<QCheckBox>(A, u"CaseLecture"_s)->setChecked(true);
            Ok(A);
        };
        Assistants::Rupture(f);
        Action = [](TFormAssistant &A) {
            // This button gives a step of 6 pixels, which is saved with the template.
            C<QRadioButton>(A, u"RadioPas4"_s)->click();
            Ok(A);
        };
        Assistants::Grille(f);
        // The designer's own chooser for saving, which takes one argument and is separate from the
        // hook of the assistants.
        f.SurChoisirFichier = [&](const QString &) { return fichier; };
        ASSERT_TRUE(f.EnregistrerSous());
    }

    TFormEdition relu;
    // Opening a protected template asks for its password; the answer must be the one set in the
    // description above.
    relu.SurSaisieMotDePasse = [](QString &Reponse) {
        Reponse = u"Secret2026"_s;
        return true;
    };
    relu.OuvrirFichier(fichier);
    EXPECT_EQ(relu.Informations().NomEtat, u"Assisté"_s);
    EXPECT_TRUE(relu.Ruban()->isTabVisible(0)) << "the password opens it";
    EXPECT_EQ(relu.TailleGrille(), 6);
    auto *rupture = dynamic_cast<TCRupture *>(relu.FondDePage().LComposant(2));
    ASSERT_NE(rupture, nullptr);
    EXPECT_EQ(rupture->Champ, u"BRUT"_s);
    EXPECT_TRUE(rupture->Lecture);
    QList<TCComposant *> elements;
    // The elements of the page are its bands, so the cast holds. Their children are gathered band
    // after band, which fixes the positions used below.
    for (TCComposant *b : relu.FondDePage().Elements())
        elements << static_cast<TCBande *>(b)->ComposantsEnfants().Elements();
    // Checked by an assertion because the four positions are then read directly.
    ASSERT_EQ(elements.size(), 4);
    const auto *graphique = dynamic_cast<TCChart *>(elements.at(0));
    ASSERT_NE(graphique, nullptr);
    EXPECT_TRUE(graphique->Legende);
    EXPECT_EQ(graphique->LSeries(1).NomSerie, u"Paie"_s);
    EXPECT_EQ(graphique->LSeries(1).Champs, u"BRUT;12-\"Brut\"\\"_s);
    EXPECT_EQ(elements.at(1)->Caption, u"Salaire\r\nde base"_s);
    const auto *rubrique = dynamic_cast<TCRubrique *>(elements.at(2));
    ASSERT_NE(rubrique, nullptr);
    EXPECT_EQ(rubrique->Code, u"BRUT;12"_s);
    EXPECT_EQ(rubrique->TailleChamp, 9);
    // The choice made in the list of available fields was saved with the field itself.
    EXPECT_EQ(rubrique->NiveauTab, TNiveauTab::ntInter);
    const auto *calcul = dynamic_cast<TCCalcul *>(elements.at(3));
    ASSERT_NE(calcul, nullptr);
    EXPECT_EQ(calcul->Formule, u"[BRUT;12]*2"_s);
    // Entry 2 of the operator list, stored as tcDifference.
    EXPECT_EQ(calcul->TypeCalcul, tcDifference);
    // Written again, the same file.
    const QString encore = TestSupport::ProcessFolder() + u"/assiste-encore.mqt"_s;
    relu.EnregistrerFeuille(encore);
    // Compared byte for byte, so a property lost in reading, or written differently the second
    // time, shows even if no check above names it.
    EXPECT_EQ(ModelesEssai::Octets(encore), ModelesEssai::Octets(fichier));
}
