/*
 * Drives the rich text editor, its dialogs and its bookmarks as a user would, then checks the
 * text, the RTF written, the file on disk and the messages shown. Modal windows block the caller,
 * so a test first posts a zero-delay timer, then opens the window; the timer's code acts inside
 * the modal loop and must end by closing it. Message boxes go through one handler shared by the
 * process, which a test replaces with prepared answers before the first box can appear. Several
 * dialogs are shared instances as well, so a setting made on one lasts into its next use.
 */
#include "platform/report/Rapport.h"
#include "platform/richtext/DocumentRTF.h"
#include "tests/support/TestSupport.h"
#include "ui/richtext/EditeurRTFEtendu.h"
#include "ui/richtext/EditeurTexteRTF.h"
#include "ui/richtext/FormRTFAjoutSignet.h"
#include "ui/richtext/FormRTFGestionSignet.h"
#include "ui/richtext/FormRTFRecherche.h"
#include "ui/richtext/FormRTFSelectionValeur.h"
#include "ui/richtext/SignetsRTF.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Answers the editor's message boxes from a list (No when it runs out) and keeps their texts.
class TBoites
{
public:
    // The answers are given in order: with {mrYes, mrOk} the first box gets Yes, the second OK and
    // any later one No. The handler installed here holds the address of this object, so the object
    // must stay where it is for as long as boxes may appear.
    explicit TBoites(QList<int> Reponses = {})
        : FReponses(std::move(Reponses))
    {
        BoiteRTF::Definir([this](const QString &Texte, TMsgDlgType, TMsgDlgButtons) {
            Textes << Texte;
            return FReponses.isEmpty() ? mrNo : FReponses.takeFirst();
        });
    }
    // Clears the handler and does not bring back an earlier one: when two of these objects
    // overlap, the last one built answers, and once it is gone the other no longer does.
    ~TBoites() { BoiteRTF::Definir({}); }
    QStringList Textes;

private:
    QList<int> FReponses;
};

// Gives each call a new folder, /editeur1 then /editeur2 and so on, so that tests run in one
// process never write over each other's documents.
QString Dossier()
{
    static int n = 0;
    const QString dossier = TestSupport::ProcessFolder() + u"/editeur%1"_s.arg(++n);
    QDir().mkpath(dossier);
    return dossier;
}

// Writes a small RTF document in the folder and returns its path. The body goes after a fixed
// header that sets code page 1252 and one font; the default body reads as two paragraphs. The file
// is closed when f goes out of scope, so the caller finds it complete.
QString Modele(const QString &Dossier,
               const QByteArray &Corps = "\\pard Madame [SAL_NOM],\\par\\pard fin\\par")
{
    const QString nom = Dossier + u"/modele.cmt"_s;
    QFile f(nom);
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}}" + Corps + "}");
    return nom;
}

// A file that cannot be opened reads as empty, so callers cannot tell it from an empty one; a
// contains() check on the result then simply fails.
QByteArray Lire(const QString &Nom)
{
    QFile f(Nom);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Shows the editor modally and closes it from the event loop once shown, after Pendant.
int Montrer(TFormEditeurRTFEtendu &Editeur, std::function<void()> Pendant = {})
{
    // Posted before exec(), the timer can only fire once the modal loop runs. With the editor as
    // its context it is dropped if the editor is destroyed first. The close must be accepted: if
    // the answer to a question keeps the window open, nothing here closes it again and exec() does
    // not return.
    QTimer::singleShot(0, &Editeur, [&Editeur, Pendant = std::move(Pendant)] {
        if (Pendant)
            Pendant();
        Editeur.close();
    });
    return Editeur.exec();
}

// Inserts through a copy of the cursor, straight into the document: no key event is sent, no focus
// is needed and the caret on screen is not placed by this call. With the default model the text
// lands after "fin", in the last paragraph.
void Taper(TFormEditeurRTFEtendu &Editeur, const QString &Texte)
{
    QTextCursor c = Editeur.WPRichText()->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(Texte);
}

class TOutil : public TOutilsEditeurRTF
{
public:
    // The counter belongs to the test and is held by address, so it must outlive every run of the
    // tool. The label is a member of the base class and can therefore only be set in the body.
    explicit TOutil(const QString &L, int *Executions)
        : FExecutions(Executions)
    {
        Libelle = L;
    }
    void Executer(TFormEditeurRTFEtendu *) override { ++*FExecutions; }

private:
    int *FExecutions;
};

// An untouched document closes without a question, answers mrCancel and leaves the file the same
// byte for byte.
TEST(EditeurRTFEtendu, FermerSansChangement)
{
    TBoites boites;
    const QString nom = Modele(Dossier());
    const QByteArray avant = Lire(nom);
    TFormEditeurRTFEtendu editeur;
    editeur.SetDocument(nom);
    // The document's name, not the folder it is worked on in.
    EXPECT_EQ(editeur.windowTitle(), u"Editeur de texte formaté "_s + QFileInfo(nom).fileName());
    // The code between brackets stays ordinary text while editing, and the last \par opens no
    // empty third paragraph.
    EXPECT_EQ(editeur.WPRichText()->toPlainText(), u"Madame [SAL_NOM],\nfin"_s);
    EXPECT_EQ(Montrer(editeur), mrCancel);
    EXPECT_TRUE(boites.Textes.isEmpty());
    EXPECT_FALSE(editeur.DocModifie());
    EXPECT_EQ(Lire(nom), avant);
}

TEST(EditeurRTFEtendu, QuestionEnregistrementUnFichier)
{
    const QString nom = Modele(Dossier());
    {
        // The inner scope ends this handler before the second part installs its own; the second
        // part then opens the file as the first one saved it.
        TBoites boites({mrYes});
        TFormEditeurRTFEtendu editeur;
        editeur.SetDocument(nom);
        EXPECT_EQ(Montrer(editeur, [&] { Taper(editeur, u" ajouté"_s); }), mrOk);
        EXPECT_EQ(boites.Textes, QStringList{u"Voulez-vous enregistrer les modifications ?"_s});
        // After closing, DocModifie() tells whether a change was kept, not whether something was
        // typed: true after Yes, false after No in the part below.
        EXPECT_TRUE(editeur.DocModifie());
        TDocumentRTF relu;
        relu.Charger(nom);
        EXPECT_EQ(relu.TexteBrut(), u"Madame [SAL_NOM],\nfin ajouté"_s);
    }
    {
        TBoites boites({mrNo});
        const QByteArray avant = Lire(nom);
        TFormEditeurRTFEtendu editeur;
        editeur.SetDocument(nom);
        EXPECT_EQ(Montrer(editeur, [&] { Taper(editeur, u" encore"_s); }), mrCancel);
        EXPECT_EQ(boites.Textes.size(), 1);
        EXPECT_FALSE(editeur.DocModifie());
        EXPECT_EQ(Lire(nom), avant);
    }
}

// "Annuler" to the closing question keeps the window and the text, the file untouched; the next close
// asks again.
TEST(EditeurRTFEtendu, AnnulerGardeLaFenetreOuverte)
{
    const QString nom = Modele(Dossier());
    const QByteArray avant = Lire(nom);
    // The first answer refuses the first close and the second lets the window go without saving.
    // Without that second close exec() would not return.
    TBoites boites({mrCancel, mrNo});
    TFormEditeurRTFEtendu editeur;
    editeur.SetDocument(nom);
    bool ouverte = false;
    QString texte;
    QTimer::singleShot(0, &editeur, [&] {
        Taper(editeur, u" gardé"_s);
        editeur.close();
        // Visibility and text are noted between the two closes, since after exec() the window is
        // hidden whatever the first answer did.
        ouverte = editeur.isVisible();
        texte = editeur.WPRichText()->toPlainText();
        editeur.close();
    });
    EXPECT_EQ(editeur.exec(), mrCancel);
    EXPECT_TRUE(ouverte);
    EXPECT_EQ(texte, u"Madame [SAL_NOM],\nfin gardé"_s);
    EXPECT_EQ(boites.Textes, QStringList(2, u"Voulez-vous enregistrer les modifications ?"_s));
    EXPECT_EQ(Lire(nom), avant);
}

// Without a file there is nothing to save to, so no question is asked and the save command is
// hidden. The result is mrCancel even though the text changed: a caller has to look at
// DocModifie() and fetch the text with TexteRTF().
TEST(EditeurRTFEtendu, SansFichierNeDemandeRien)
{
    TBoites boites;
    TFormEditeurRTFEtendu editeur;
    editeur.SetModeUtilisation(tmuSansFichier);
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard texte\\par}");
    EXPECT_EQ(Montrer(editeur,
                      [&] {
                          Taper(editeur, u" nouveau"_s);
                          EXPECT_FALSE(editeur.Action(u"Enregistrer..."_s)->isVisible());
                          EXPECT_TRUE(editeur.Action(u"&Imprimer..."_s)->isVisible());
                      }),
              mrCancel);
    EXPECT_TRUE(boites.Textes.isEmpty());
    EXPECT_TRUE(editeur.DocModifie());
    TDocumentRTF relu;
    // Reads the RTF back and compares plain text, so the check does not depend on how the markup
    // is written.
    relu.ChargerTexte(editeur.TexteRTF());
    EXPECT_EQ(relu.TexteBrut(), u"texte nouveau"_s);
}

// In viewing mode the title carries a notice in place of the document's name. Printing stays on
// offer, while saving, bookmarks and the tools menu are hidden.
TEST(EditeurRTFEtendu, LectureSeule)
{
    TBoites boites;
    TFormEditeurRTFEtendu editeur;
    editeur.SetModeUtilisation(tmuVisuSeul);
    editeur.SetDocument(Modele(Dossier()));
    Montrer(editeur, [&] {
        EXPECT_EQ(editeur.windowTitle(), u"Editeur de texte formaté Document non modifiable."_s);
        EXPECT_TRUE(editeur.WPRichText()->isReadOnly());
        EXPECT_TRUE(editeur.Action(u"&Imprimer..."_s)->isVisible());
        EXPECT_FALSE(editeur.Action(u"Enregistrer..."_s)->isVisible());
        EXPECT_FALSE(editeur.Action(u"Signets"_s)->isVisible());
        EXPECT_FALSE(editeur.MenuOutils()->menuAction()->isVisible());
    });
}

// A folder the program may not write into: the message, then the save-as dialog, whose file gets the text.
TEST(EditeurRTFEtendu, DossierInterdit)
{
    TBoites boites({mrYes});
    const QString ailleurs = Dossier() + u"/autre.cmt"_s;
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard interdit\\par}");
    // Stands in for the save-as dialog: the path returned is the user's choice, and an empty
    // string means the dialog was cancelled.
    editeur.DialogueEnregistrerSous = [&] { return ailleurs; };
    // On Linux no ordinary file can be created directly under /proc, not even by root, so the
    // refusal does not depend on the account running the tests.
    EXPECT_TRUE(editeur.EnregistrerDocument(u"/proc/lettre.cmt"_s));
    EXPECT_EQ(boites.Textes,
              QStringList{u"Vous ne pouvez pas enregistrer un documents dans le répertoire \"/proc\""_s});
    EXPECT_TRUE(Lire(ailleurs).contains("interdit"));
    EXPECT_EQ(editeur.windowTitle(), u"Editeur de texte formaté autre.cmt"_s);
    // Cancelling the dialog saves nothing and still answers as saved.
    editeur.DialogueEnregistrerSous = [] { return QString(); };
    EXPECT_TRUE(editeur.EnregistrerDocument(u"/proc/lettre.cmt"_s));
}

// A text just saved is not asked about again on closing; a change typed after it is.
TEST(EditeurRTFEtendu, EnregistreNeRedemandePas)
{
    // One answer is enough for both editors: the first must not ask anything, so the No is still
    // there when the second one does.
    TBoites boites({mrNo});
    const QString nom = Modele(Dossier());
    TFormEditeurRTFEtendu editeur;
    editeur.SetDocument(nom);
    QTimer::singleShot(0, &editeur, [&] {
        Taper(editeur, u" ajout"_s);
        EXPECT_TRUE(editeur.EnregistrerDocument(nom));
        editeur.close();
    });
    editeur.exec();
    EXPECT_TRUE(boites.Textes.isEmpty()) << boites.Textes.join(u" | "_s).toStdString();
    EXPECT_TRUE(Lire(nom).contains("ajout"));

    TFormEditeurRTFEtendu suite;
    suite.SetDocument(nom);
    QTimer::singleShot(0, &suite, [&] {
        Taper(suite, u" encore"_s);
        EXPECT_TRUE(suite.EnregistrerDocument(nom));
        // This text comes after the save and makes the document differ from its file again; the
        // single question in the list is due to it.
        Taper(suite, u" et encore"_s);
        suite.close();
    });
    suite.exec();
    EXPECT_EQ(boites.Textes, QStringList{u"Voulez-vous enregistrer les modifications ?"_s});
}

TEST(EditeurRTFEtendu, EchecEnregistrementGardeLaFenetre)
{
    // Yes accepts the save and OK acknowledges the message about its failure, which makes the two
    // boxes counted below.
    TBoites boites({mrYes, mrOk});
    const QString dossier = Dossier();
    const QString nom = Modele(dossier);
    TFormEditeurRTFEtendu editeur;
    editeur.SetDocument(nom);
    // The file's place becomes a folder: the save fails.
    QTimer::singleShot(0, &editeur, [&] {
        Taper(editeur, u" perdu ?"_s);
        QFile::remove(nom);
        // Creating x inside makes a folder with the document's own name, and one that is not
        // empty: a file can neither be opened for writing there nor be renamed over it.
        QDir().mkpath(nom + u"/x"_s);
        editeur.close();
        EXPECT_TRUE(editeur.isVisible());
        EXPECT_EQ(boites.Textes.size(), 2);
        // Frees the name again, so that the next save can succeed.
        QDir(nom).removeRecursively();
        // Takes over from the handler of boites, whose list of texts stops growing here. Every
        // later box gets Yes, so the second close saves and exec() answers mrOk.
        BoiteRTF::Definir([](const QString &, TMsgDlgType, TMsgDlgButtons) { return mrYes; });
        editeur.close();
    });
    EXPECT_EQ(editeur.exec(), mrOk);
    EXPECT_TRUE(Lire(nom).contains("perdu ?"));
}

TEST(EditeurRTFEtendu, ImpressionRemplaceLesCodes)
{
    TBoites boites({mrOk});
    TFormEditeurRTFEtendu editeur;
    // The code [SAL_NOM] is cut by the end of the bold run, after [SAL. It must still be found as
    // one code across the two formats.
    editeur.SetDocument(Modele(Dossier(), "\\pard Madame {\\b [SAL}_NOM], le [DATE]\\par"));
    QList<std::pair<int, QString>> demandes;
    // The callback gets the line number and the code without its brackets. The answer "[DUPONT]"
    // is printed as DUPONT and is not looked up as a code in turn: only two requests are recorded.
    editeur.SurCodeCommentaire = [&](TEditeurTexteRTF *, int Ligne, const QString &Code) {
        demandes.append({Ligne, Code});
        return Code == u"SAL_NOM"_s ? u"[DUPONT]"_s : u"14/12/2026"_s;
    };
    QString imprime;
    int pages = 0;
    editeur.ImprimerRapport = [&](TRapport &Rapport) {
        // During printing the editor itself holds the replaced text, which is why it is read from
        // inside the callback; once Imprimer() returns, the codes are back.
        imprime = editeur.WPRichText()->toPlainText();
        pages = Rapport.NbPages();
        const QImage image = Rapport.ImagePage(0);
        bool encre = false;
        // Looks for one pixel that is not white, testing every second one in both directions and
        // stopping at the first, to show that the page is not blank.
        for (int y = 0; y < image.height() && !encre; y += 2)
            for (int x = 0; x < image.width() && !encre; x += 2)
                encre = image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_TRUE(encre);
    };
    editeur.Imprimer();
    EXPECT_EQ(boites.Textes, QStringList{u"Êtes-vous sûr de vouloir imprimer ?"_s});
    EXPECT_EQ(imprime, u"Madame DUPONT, le 14/12/2026"_s);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(demandes, (QList<std::pair<int, QString>>{{0, u"SAL_NOM"_s}, {0, u"DATE"_s}}));
    EXPECT_EQ(editeur.WPRichText()->toPlainText(), u"Madame [SAL_NOM], le [DATE]"_s);
    // Cancelling the confirmation prints nothing.
    imprime.clear();
    // Built while boites still exists, this one takes over the handler and gives the refusal.
    TBoites non({mrCancel});
    editeur.Imprimer();
    EXPECT_TRUE(imprime.isEmpty());
}

TEST(EditeurRTFEtendu, Outils)
{
    TBoites boites;
    int executions = 0;
    auto *passager = new TOutil(u"Passager"_s, &executions);
    auto *persistant = new TOutil(u"Ajouter signalétique"_s, &executions);
    persistant->Persistant = true;
    TFormEditeurRTFEtendu editeur;
    editeur.AjouterOutil(passager);
    // Adding the same tool twice gives one entry, so the menu holds two and the persistent tool is
    // at index 1.
    editeur.AjouterOutil(passager);
    editeur.AjouterOutil(persistant);
    ASSERT_EQ(editeur.MenuOutils()->actions().size(), 2);
    editeur.MenuOutils()->actions().at(1)->trigger();
    EXPECT_EQ(executions, 1);
    Montrer(editeur, [&] { EXPECT_TRUE(editeur.MenuOutils()->menuAction()->isVisible()); });
    // Runs the events left over from the close before the menu is counted. A tool not marked
    // Persistant lasts for one showing; the other stays until SupprimerOutil() takes it out.
    QApplication::processEvents();
    ASSERT_EQ(editeur.MenuOutils()->actions().size(), 1);
    EXPECT_EQ(editeur.MenuOutils()->actions().at(0)->text(), u"Ajouter signalétique"_s);
    Montrer(editeur);
    EXPECT_EQ(editeur.MenuOutils()->actions().size(), 1);
    editeur.SupprimerOutil(persistant);
    EXPECT_TRUE(editeur.MenuOutils()->actions().isEmpty());
}

TEST(EditeurRTFEtendu, TexteTropGrand)
{
    // A picture of noise: its hexadecimal text passes a million characters.
    QImage bruit(520, 520, QImage::Format_RGB32);
    // Random pixels hardly compress: 520 x 520 x 3 bytes make 811,200, and two hexadecimal digits
    // per byte bring that to about 1.6 million characters. The picture differs at each run, but
    // only its size matters.
    auto *alea = QRandomGenerator::global();
    for (int y = 0; y < bruit.height(); ++y)
        for (int x = 0; x < bruit.width(); ++x)
            bruit.setPixel(x, y, alea->generate());
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    bruit.save(&tampon, "PNG");
    // No to the first message keeps the window open and Yes to the second lets it close. The text
    // is still too large then, which TexteRTFCorrecte() reports to the caller.
    TBoites boites({mrNo, mrYes});
    TFormEditeurRTFEtendu editeur;
    editeur.SetModeUtilisation(tmuSansFichier);
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard {\\pict\\pngblip " + png.toHex() + "}\\par}");
    QTimer::singleShot(0, &editeur, [&] {
        editeur.close();
        EXPECT_TRUE(editeur.isVisible());
        editeur.close();
    });
    EXPECT_EQ(editeur.exec(), mrCancel);
    ASSERT_EQ(boites.Textes.size(), 2);
    EXPECT_TRUE(boites.Textes[0].startsWith(u"Le texte saisi dépasse la taille maximale autorisée !"_s));
    EXPECT_FALSE(editeur.TexteRTFCorrecte());
}

TEST(EditeurRTFEtendu, Zoom)
{
    TFormEditeurRTFEtendu editeur;
    editeur.WPRichText()->SetZoom(500);
    EXPECT_EQ(editeur.WPRichText()->Zoom(), 500);
    for (int i = 0; i < 60; ++i) {
        // An angle of 120 is one notch of the wheel, and Ctrl turns it into a zoom. The event goes
        // to the viewport, where a scroll area receives its wheel events.
        QWheelEvent roue(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                         Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editeur.WPRichText()->viewport(), &roue);
    }
    // From 500, fifty notches of 10 reach 1000, the next one passes the limit and comes back to
    // 100, and the nine left give 190.
    EXPECT_EQ(editeur.WPRichText()->Zoom(), 100 + 10 * 9);
    EXPECT_EQ(editeur.findChild<QLabel *>(u"PanneauZoom"_s)->text(), u"Zoom = 190%"_s);
    auto *barre = editeur.findChild<QComboBox *>(u"ChoixZoom"_s);
    ASSERT_NE(barre, nullptr);
    EXPECT_EQ(barre->currentText(), u"190 %"_s) << "the toolbar follows the wheel";
}

TEST(EditeurRTFEtendu, ChampsDePage)
{
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard Page \\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    // To the start, then to the end of that paragraph: the caret is right after "Page ", where the
    // first field goes.
    texte->moveCursor(QTextCursor::Start);
    texte->moveCursor(QTextCursor::EndOfBlock);
    editeur.Action(u"Numéro de page"_s)->trigger();
    // Real key presses are needed here, because the point is which format the editor gives to text
    // typed against the end of a field.
    QTest::keyClicks(texte, u" / "_s);
    editeur.Action(u"Nombre de pages"_s)->trigger();
    QTest::keyClicks(texte, u"."_s);
    // What is typed after a field stays outside it.
    const QByteArray rtf = editeur.TexteRTF();
    EXPECT_TRUE(rtf.contains("{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} / {\\field{\\*\\fldinst NUMPAGES}"
                             "{\\fldrslt 1}}."))
        << rtf.constData();
}

TEST(EditeurRTFEtendu, PucesEtNumeros)
{
    TFormEditeurRTFEtendu editeur;
    ASSERT_NE(editeur.Action(u"P&uces et numéros..."_s), nullptr);
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard un\\par deux\\par trois\\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    const auto bloc = [&](int n) { return texte->document()->findBlockByNumber(n); };
    QTextCursor c(texte->document());
    // The selection runs from the start of the first paragraph to the start of the second. It
    // covers none of the second one's letters, yet both paragraphs become list items and the third
    // does not.
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    texte->setTextCursor(c);
    texte->SetListe(QTextListFormat::ListDisc);
    ASSERT_NE(bloc(0).textList(), nullptr);
    EXPECT_EQ(bloc(1).textList(), bloc(0).textList());
    EXPECT_EQ(bloc(2).textList(), nullptr);
    // The bullet mark is written once for each paragraph of the list, hence two.
    EXPECT_EQ(editeur.TexteRTF().count("\\pnlvlblt"), 2) << editeur.TexteRTF().constData();

    // The caret in the list: the whole list takes the new style.
    texte->setTextCursor(QTextCursor(bloc(0)));
    texte->SetListe(QTextListFormat::ListDecimal);
    EXPECT_EQ(bloc(1).textList()->format().style(), QTextListFormat::ListDecimal);
    EXPECT_EQ(editeur.TexteRTF().count("\\pndec"), 2);

    texte->selectAll();
    // Style 0 takes the paragraphs out of their list. The search for \pn then covers every
    // numbering word at once, and \pard does not match it.
    texte->SetListe(0);
    EXPECT_EQ(bloc(0).textList(), nullptr);
    EXPECT_EQ(bloc(1).textList(), nullptr);
    EXPECT_FALSE(editeur.TexteRTF().contains("\\pn")) << editeur.TexteRTF().constData();
    EXPECT_EQ(texte->toPlainText(), u"un\ndeux\ntrois"_s);
}

TEST(EditeurRTFEtendu, BorduresDuTableau)
{
    TFormEditeurRTFEtendu editeur;
    ASSERT_NE(editeur.Action(u"Bor&dures et trames..."_s), nullptr);
    editeur.SetTexteRTF(
        "{\\rtf1\\ansi \\pard avant\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
        "\\pard apres\\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    texte->moveCursor(QTextCursor::Start);
    EXPECT_FALSE(texte->SetBordureTable(30)) << "outside a table";
    EXPECT_FALSE(editeur.TexteRTF().contains("\\clbrdrt"));
    // Each cell holds a paragraph of its own: block 0 is "avant", 1 is cell a and 2 is cell b.
    texte->setTextCursor(QTextCursor(texte->document()->findBlockByNumber(1)));
    ASSERT_TRUE(texte->DansTable());
    EXPECT_TRUE(texte->SetBordureTable(30));
    const QByteArray avec = editeur.TexteRTF();
    // Two cells with four sides each give eight borders, and the width passed in is written
    // unchanged after \brdrw.
    EXPECT_EQ(avec.count("\\brdrs\\brdrw30"), 8) << avec.constData();
    // Read back, the borders stay.
    editeur.SetTexteRTF(avec);
    EXPECT_EQ(editeur.TexteRTF(), avec);
    // Loading a text replaces the document's content, so the caret has to be put back into the
    // table before its borders can be changed.
    texte->setTextCursor(QTextCursor(texte->document()->findBlockByNumber(1)));
    EXPECT_TRUE(texte->SetBordureTable(0));
    EXPECT_FALSE(editeur.TexteRTF().contains("\\clbrdrt"));
}

// The borders-and-shading dialog: in a table it sets the border and the shading of the caret's cell;
// outside, the shading of the paragraph. Both come back from the saved text.
TEST(EditeurRTFEtendu, TramesDesCellulesEtDesParagraphes)
{
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF(
        "{\\rtf1\\ansi \\pard avant\\par\\trowd\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
        "\\pard apres\\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    // Sets the timer first, because trigger() does not return while the dialog is open. The width
    // and the shading are captured by value, the rest by reference. The width box is optional: it
    // is only filled in if the dialog has one.
    const auto choisir = [&](int Largeur, const QString &Trame) {
        QTimer::singleShot(0, &editeur, [&, Largeur, Trame] {
            auto *dialogue = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialogue, nullptr);
            if (auto *largeur = dialogue->findChild<QSpinBox *>(u"LargeurBordure"_s))
                largeur->setValue(Largeur);
            auto *trame = dialogue->findChild<QComboBox *>(u"Trame"_s);
            trame->setCurrentIndex(trame->findText(Trame));
            dialogue->accept();
        });
        editeur.Action(u"Bor&dures et trames..."_s)->trigger();
    };
    texte->setTextCursor(QTextCursor(texte->document()->findBlockByNumber(2)));
    ASSERT_TRUE(texte->DansTable());
    choisir(30, u"Jaune"_s);
    texte->moveCursor(QTextCursor::End);
    choisir(0, u"Gris 10 %"_s);
    const QByteArray ecrit = editeur.TexteRTF();
    // The two counts do not overlap: \cbpat with its backslash is not found inside \clcbpat. One
    // shaded cell and one shaded paragraph are expected.
    EXPECT_EQ(ecrit.count("\\clcbpat"), 1) << ecrit.constData();
    EXPECT_EQ(ecrit.count("\\cbpat"), 1);
    // Unlike the shading, the width reaches the whole table: all eight sides of both cells, though
    // the caret was in one.
    EXPECT_EQ(ecrit.count("\\brdrs\\brdrw30"), 8);

    editeur.SetTexteRTF(ecrit);
    EXPECT_EQ(editeur.TexteRTF(), ecrit);
    const QTextBlock b = texte->document()->findBlockByNumber(2);
    texte->setTextCursor(QTextCursor(b));
    EXPECT_EQ(texte->Trame(), QColor(0xff, 0xf2, 0xa8));
    texte->setTextCursor(QTextCursor(texte->document()->findBlockByNumber(1)));
    EXPECT_FALSE(texte->Trame().isValid()) << "the other cell keeps no shading";
    texte->moveCursor(QTextCursor::End);
    // A grey of 10 % leaves 90 % of 255, that is 229.5, rounded to 230 or 0xe6.
    EXPECT_EQ(texte->Trame(), QColor(0xe6, 0xe6, 0xe6));
    texte->SetTrame({});
    EXPECT_FALSE(editeur.TexteRTF().contains("\\cbpat"));
}

TEST(EditeurRTFEtendu, LeZoomEchelonneLaVue)
{
    TFormEditeurRTFEtendu editeur;
    editeur.resize(865, 640);
    // The window is shown at a fixed size, since the zooms that fit a page are worked out from the
    // viewport's real dimensions.
    editeur.show();
    QApplication::processEvents();
    TEditeurTexteRTF *texte = editeur.WPRichText();
    editeur.SetTexteRTF(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Un\\par\\li720 Deux\\par Trois\\par}");
    const auto taille = [&] { return texte->document()->documentLayout()->documentSize(); };
    // Measured before any zoom is chosen, as the reference for both ratios. Their tolerances leave
    // room for the rounding of font heights.
    const QSizeF cent = taille();
    editeur.ChoisirZoom(u"200 %"_s);
    EXPECT_EQ(texte->Zoom(), 200);
    EXPECT_NEAR(taille().height() / cent.height(), 2.0, 0.25) << "fonts grow with the zoom";
    editeur.ChoisirZoom(u"50 %"_s);
    EXPECT_NEAR(taille().height() / cent.height(), 0.5, 0.1);
    EXPECT_EQ(editeur.findChild<QLabel *>(u"PanneauZoom"_s)->text(), u"Zoom = 50%"_s);
    EXPECT_EQ(editeur.findChild<QComboBox *>(u"ChoixZoom"_s)->currentText(), u"50 %"_s);
    // The text is the same whatever the zoom.
    EXPECT_TRUE(editeur.TexteRTF().contains("\\fs24"));

    EXPECT_EQ(TFormEditeurRTFEtendu::ChoixZoom().size(), 11);
    editeur.ChoisirZoom(u"Largeur de page"_s);
    // Twips to pixels at 96 per inch, then the zoom: paper 12,000 twips wide is 800 pixels at 100
    // % and 400 at 50 %. The 2 % of slack covers a zoom held as a whole percentage.
    const double largeurPage = texte->MiseEnPage().LargeurPapier * 96.0 / 1440 * texte->Zoom() / 100;
    EXPECT_NEAR(largeurPage, texte->viewport()->width(), largeurPage * 0.02);
    const int largeur = texte->Zoom();
    editeur.ChoisirZoom(u"Page entière"_s);
    const int entiere = texte->Zoom();
    // A whole page has to fit in height as well as in width, so its zoom cannot exceed the one
    // that fits the width alone.
    EXPECT_LE(entiere, largeur);
    EXPECT_LE(texte->MiseEnPage().HauteurPapier * 96.0 / 1440 * entiere / 100,
              texte->viewport()->height() + 1);
    editeur.ChoisirZoom(u"Deux pages"_s);
    EXPECT_LE(texte->Zoom(), entiere);
    // Two pages share the width, so each gets at most half the page-width zoom; the one extra
    // point is for rounding.
    EXPECT_LE(texte->Zoom(), largeur / 2 + 1);
    // Typed: a percentage is taken, anything else keeps the zoom, beyond 1000 it comes back to 100.
    editeur.ChoisirZoom(u"120"_s);
    EXPECT_EQ(texte->Zoom(), 120);
    editeur.ChoisirZoom(u"grand"_s);
    EXPECT_EQ(texte->Zoom(), 120);
    // The refused word does not stay in the box either: it shows the zoom still in force.
    EXPECT_EQ(editeur.findChild<QComboBox *>(u"ChoixZoom"_s)->currentText(), u"120 %"_s);
    editeur.ChoisirZoom(u"1200 %"_s);
    EXPECT_EQ(texte->Zoom(), 100);
    editeur.hide();
}

TEST(EditeurRTFEtendu, Tableaux)
{
    TBoites boites({mrOk});
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard avant\\par}");
    editeur.WPRichText()->moveCursor(QTextCursor::End);
    // Four rows of two columns; the caret must end up inside the new table, as the next line finds
    // the table through it.
    editeur.InsererTableau(4, 2);
    QTextTable *table = editeur.WPRichText()->textCursor().currentTable();
    ASSERT_NE(table, nullptr);
    // Called directly to bring the commands' enabled state in line with the caret, as opening the
    // context menu would.
    editeur.PopupMenuPopup();
    EXPECT_TRUE(editeur.Action(u"L&argeur de colonne..."_s)->isEnabled());
    // The value prompt: an empty value is refused and the window stays; then 2000 twips.
    TFormRTFSelectionValeur *valeur = TFormRTFSelectionValeur::Instance();
    // Posted before LargeurColonne(), which blocks on this dialog. The field refuses the letter of
    // "12a", and done(mrOk) on an empty field shows the message and leaves the dialog open; only
    // the second done() ends it.
    QTimer::singleShot(0, valeur, [&] {
        valeur->Edition()->clear();
        QTest::keyClicks(valeur->Edition(), u"12a"_s);
        EXPECT_EQ(valeur->Edition()->text(), u"12"_s);
        valeur->Edition()->clear();
        valeur->done(mrOk);
        EXPECT_TRUE(valeur->isVisible());
        EXPECT_EQ(boites.Textes.value(0), u"La valeur saisie est incorrecte!"_s);
        valeur->SetValeur(2000);
        valeur->done(mrOk);
    });
    editeur.LargeurColonne();
    // The column keeps its width in pixels, and 2000 twips are 133.33 of them. The fraction has to
    // be kept: a width cut to 133 would come back as 1995.
    EXPECT_EQ(FormatRTF::PixelsVersTwips(table->format().columnWidthConstraints().at(0).rawValue(), 96),
              2000);
    // The same shared dialog serves for the row height, so its title must have changed with the
    // command.
    QTimer::singleShot(0, valeur, [&] {
        EXPECT_EQ(valeur->windowTitle(), u"Hauteur de ligne"_s);
        valeur->SetValeur(600);
        valeur->done(mrOk);
    });
    editeur.HauteurLigne();
    EXPECT_EQ(editeur.WPRichText()->textCursor().blockFormat().lineHeightType(),
              QTextBlockFormat::FixedHeight);
    // Splitting at the third row leaves two tables of two rows, an empty paragraph between them.
    QTextCursor c = table->cellAt(2, 0).firstCursorPosition();
    c.insertText(u"troisième"_s);
    editeur.WPRichText()->setTextCursor(c);
    editeur.FractionnerTableau();
    // The existing table object keeps the rows above the split; those from the caret's row down go
    // to the new table.
    EXPECT_EQ(table->rows(), 2);
    TDocumentRTF relu;
    relu.ChargerTexte(editeur.TexteRTF());
    int tables = 0;
    // Walks the top level of the document. For a plain paragraph currentFrame() is null, the cast
    // gives null too and the block is skipped.
    for (auto it = relu.Document().rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            ++tables;
            EXPECT_EQ(t->rows(), 2);
        }
    EXPECT_EQ(tables, 2);
    EXPECT_TRUE(relu.TexteBrut().contains(u"troisième"_s));
    editeur.WPRichText()->moveCursor(QTextCursor::Start);
    editeur.PopupMenuPopup();
    EXPECT_FALSE(editeur.Action(u"L&argeur de colonne..."_s)->isEnabled());
}

TEST(EditeurRTFEtendu, RechercherRemplacer)
{
    TBoites boites;
    TFormEditeurRTFEtendu editeur;
    // \'e9 and \'c9 are é and É. The second occurrence is in capitals and follows a bold word, to
    // show that the search ignores case and formatting.
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard Le salari\\'e9 et {\\b le} SALARI\\'c9\\par}");
    TFormRTFRecherche *recherche = editeur.Recherche();
    recherche->Afficher(true);
    recherche->Recherche()->setText(u"salarié"_s);
    EXPECT_TRUE(recherche->Suivant());
    EXPECT_EQ(editeur.WPRichText()->textCursor().selectionStart(), 3);
    recherche->Remplacement()->setText(u"collaborateur"_s);
    // Replaces the match that Suivant() has just selected. ToutRemplacer() then finds only the one
    // in capitals, hence a count of 1, and puts in the replacement as typed, without copying the
    // capitals.
    recherche->Remplacer();
    EXPECT_EQ(editeur.WPRichText()->toPlainText(), u"Le collaborateur et le SALARIÉ"_s);
    EXPECT_EQ(recherche->ToutRemplacer(), 1);
    EXPECT_EQ(editeur.WPRichText()->toPlainText(), u"Le collaborateur et le collaborateur"_s);
    recherche->Recherche()->setText(u"absent"_s);
    EXPECT_FALSE(recherche->Suivant());
    EXPECT_EQ(boites.Textes, QStringList{u"Le texte « absent » est introuvable."_s});
    // Saved and read back.
    TDocumentRTF relu;
    relu.ChargerTexte(editeur.TexteRTF());
    EXPECT_EQ(relu.TexteBrut(), u"Le collaborateur et le collaborateur"_s);
}

TEST(SignetsRTF, CreerDepuisLaSelection)
{
    TBoites boites;
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF("{\\rtf1\\ansi\\ansicpg1252 \\pard date \\'e9ch\\'e9ance : \\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    QTextCursor c(texte->document());
    c.setPosition(4);
    // "date" takes positions 0 to 3, so 4 to 14 is the word with the blank on each side of it. The
    // name drops the blanks and the accents and is put in capitals.
    c.setPosition(14, QTextCursor::KeepAnchor);
    EXPECT_EQ(c.selectedText(), u" échéance "_s);
    texte->setTextCursor(c);
    editeur.PopupMenuPopup();
    EXPECT_TRUE(editeur.Action(u"&Créer le signet"_s)->isEnabled());
    editeur.Action(u"&Créer le signet"_s)->trigger();
    EXPECT_EQ(texte->Signets(), QStringList{u"ECHEANCE"_s});
    const QTextCursor signet = texte->CurseurSignet(u"ECHEANCE"_s);
    EXPECT_EQ(signet.selectionStart(), 4);
    // The bookmark's text goes in before the selection, with its own two blanks: 10 characters
    // from position 4. The selected words move to 14 to 24, and the two blanks that now meet are
    // seen in the full text below.
    EXPECT_EQ(signet.selectedText(), u" ECHEANCE "_s);
    const QString apres = texte->toPlainText();
    EXPECT_EQ(apres, u"date ECHEANCE  échéance : "_s);
    // Again with the same text selected: nothing more.
    c.setPosition(14);
    c.setPosition(24, QTextCursor::KeepAnchor);
    texte->setTextCursor(c);
    editeur.Action(u"&Créer le signet"_s)->trigger();
    EXPECT_EQ(texte->toPlainText(), apres);
    // Typing after the bookmark stays outside it.
    c = texte->textCursor();
    // Position 14 is the exact end of the bookmark, where typed text could most easily be drawn
    // into it.
    c.setPosition(14);
    texte->setTextCursor(c);
    QApplication::processEvents();
    QTest::keyClicks(texte, u"x"_s);
    EXPECT_EQ(texte->CurseurSignet(u"ECHEANCE"_s).selectedText(), u" ECHEANCE "_s);
    // Saved and read back, the bookmark is still there.
    TFormEditeurRTFEtendu relu;
    relu.SetTexteRTF(editeur.TexteRTF());
    EXPECT_EQ(relu.WPRichText()->Signets(), QStringList{u"ECHEANCE"_s});

    // Only blanks selected: the manager opens.
    c.setPosition(4);
    c.setPosition(5, QTextCursor::KeepAnchor);
    EXPECT_EQ(c.selectedText(), u" "_s);
    texte->setTextCursor(c);
    bool ouvert = false;
    // Notes whether the manager is visible from inside its own modal loop, then closes it; without
    // done() the call below would not return.
    QTimer::singleShot(0, [&] {
        ouvert = TFormRTFGestionSignet::Instance()->isVisible();
        TFormRTFGestionSignet::Instance()->done(mrCancel);
    });
    SignetsRTF::CreerSignetSelection(texte, false);
    EXPECT_TRUE(ouvert);
}

TEST(SignetsRTF, Gestionnaire)
{
    // One Yes for each deletion: TROIS in the first showing, SEUL in the second.
    TBoites boites({mrYes, mrYes});
    TFormEditeurRTFEtendu editeur;
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard debut\\par}");
    TEditeurTexteRTF *texte = editeur.WPRichText();
    for (const QString &nom : {u"UN"_s, u"DEUX"_s, u"TROIS"_s}) {
        // Going back to the end each time puts the bookmarks in the text in the order of the list,
        // which Signets() is then expected to follow.
        texte->moveCursor(QTextCursor::End);
        SignetsRTF::CreerSignet(texte, nom, true);
    }
    EXPECT_EQ(texte->Signets(), (QStringList{u"UN"_s, u"DEUX"_s, u"TROIS"_s}));
    TFormRTFGestionSignet *gestion = TFormRTFGestionSignet::Instance();
    gestion->SetSignetVisible(true);
    QTimer::singleShot(0, gestion, [&] {
        EXPECT_EQ(gestion->Liste()->count(), 3);
        EXPECT_EQ(gestion->Liste()->currentRow(), 0);
        gestion->Liste()->setCurrentRow(2);
        gestion->Supprimer();
        EXPECT_EQ(boites.Textes.value(0), u"Êtes-vous sûr de vouloir supprimer le signet \"TROIS\" ?"_s);
        EXPECT_EQ(gestion->Liste()->count(), 2);
        // With the last row deleted the selection moves up to the new last one, so another command
        // can follow at once.
        EXPECT_EQ(gestion->Liste()->currentRow(), 1);
        EXPECT_TRUE(gestion->SignetVisible());
        // "&Ajouter" with the name window: a, a blank and b give A_B.
        TFormRTFAjoutSignet *nom = TFormRTFAjoutSignet::Instance();
        // A modal window inside another: this timer is set before Ajouter() opens the name window,
        // and it must end with the click on OK for Ajouter() to return.
        QTimer::singleShot(0, nom, [nom] {
            nom->Edition()->clear();
            // Letters are put in capitals and the blank becomes an underscore; the hyphen is
            // refused, and so is the é sent as an event of its own, which leaves A_B.
            QTest::keyClicks(nom->Edition(), u"a b-"_s);
            QKeyEvent accent(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, u"é"_s);
            QApplication::sendEvent(nom->Edition(), &accent);
            EXPECT_EQ(nom->Signet(), u"A_B"_s);
            nom->BoutonOK()->click();
        });
        gestion->Ajouter();
        EXPECT_EQ(gestion->Liste()->count(), 3);
        EXPECT_EQ(gestion->Liste()->currentItem()->text(), u"A_B"_s);
        gestion->done(mrCancel);
    });
    gestion->AfficherFeuille(texte);
    // Deleting a bookmark removes the mark only: the words it enclosed stay in the text.
    EXPECT_TRUE(texte->toPlainText().contains(u" TROIS "_s));
    EXPECT_EQ(texte->Signets(), (QStringList{u"UN"_s, u"DEUX"_s, u"A_B"_s}));

    // Deleting the only bookmark leaves the list empty and the buttons disabled.
    editeur.SetTexteRTF("{\\rtf1\\ansi \\pard {\\*\\bkmkstart SEUL}seul{\\*\\bkmkend SEUL}\\par}");
    // The same shared dialog is opened again on a new text, so its list must be filled afresh; the
    // last Yes answers this deletion.
    QTimer::singleShot(0, gestion, [&] {
        gestion->Supprimer();
        EXPECT_EQ(gestion->Liste()->count(), 0);
        EXPECT_FALSE(gestion->BoutonSupprimer()->isEnabled());
        EXPECT_FALSE(gestion->BoutonAller()->isEnabled());
        gestion->done(mrCancel);
    });
    gestion->AfficherFeuille(texte);
    EXPECT_EQ(texte->toPlainText(), u"seul"_s);
    EXPECT_TRUE(texte->Signets().isEmpty());
}

} // namespace
