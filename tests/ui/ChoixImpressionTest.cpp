// The print choice window: the choices it returns, its checks, and the choices it keeps per user.
#include "base/QELRegistre.h"
#include "ui/buttons/UpDown.h"
#include "ui/macro/EtatMacro.h"
#include "ui/messages/QelMessageDlg.h"
#include "ui/previews/FormChoixImpression.h"
#include "ui/previews/QELImpression.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The key the tests hand to the window for its choices; CleDefaut is the one it writes to when it
// is given none.
const QString CleEtats = u"Software\\VIMEL-TURSK\\Etats\\Liste"_s;
const QString CleDefaut = u"Software\\VIMEL-TURSK"_s;

// Answers every message box shown meanwhile with the button of that caption, and keeps their texts.
class TRepondeur
{
public:
    // Must exist before the click that opens a box: the box runs its own event loop inside that
    // click, and the timer fires there. The callback holds this object's address and stops with
    // the timer when the object is destroyed.
    explicit TRepondeur(const QString &Bouton)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this, Bouton] {
            // Ticks that find no message box do nothing, so the object can stay alive while
            // ordinary windows are open.
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite)
                return;
            // Kept before the answer, because answering closes the box.
            Textes << boite->text();
            for (QAbstractButton *b : boite->buttons())
                if (b->text().remove(u'&') == Bouton) {
                    // Returns right after the click, since the box and its button list should not
                    // be used once it is answered.
                    b->click();
                    return;
                }
            // No button has that caption: the box is dismissed so that the test fails on its
            // checks instead of waiting for ever.
            boite->reject();
        });
        FTimer.start(5);
    }
    QStringList Textes;

private:
    QTimer FTimer;
};

class ChoixImpressionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Macro lines are global, and while there are some the window neither reads, writes nor
        // checks its choices.
        EtatMacro::LibererLignesMacro();
        // Replaces the machine's printers by two fixed names; the default is deliberately the
        // second, so a window that merely took the first would be noticed.
        DefinirImprimantes({u"Bureau"_s, u"Compta"_s}, u"Compta"_s);
        ASSERT_TRUE(FDossier.isValid());
    }
    void TearDown() override
    {
        EtatMacro::LibererLignesMacro();
        // The list function is static too; an empty one removes this test's printers.
        TFormChoixImpression::DefinirListeImprimantes({});
    }

    static void DefinirImprimantes(const QStringList &Noms, const QString &ParDefaut)
    {
        // Captures copies, because the function is kept and called long after this one has
        // returned. The default printer goes out through the reference, the names through the
        // result.
        TFormChoixImpression::DefinirListeImprimantes([Noms, ParDefaut](QString &d) {
            d = ParDefaut;
            return Noms;
        });
    }

    // The name and the key are set before show(), so the window opens with them. It is shown
    // without exec(), which leaves the test in control, and the caller owns it.
    std::unique_ptr<TFormChoixImpression> Ouvrir(const QString &CheminEtats = {},
                                                 const QString &Nom = u"Etat"_s)
    {
        auto f = std::make_unique<TFormChoixImpression>();
        f->SetNomDocument(Nom);
        f->SetCheminEtats(CheminEtats);
        f->show();
        return f;
    }

    template<typename T>
    static T *Ctrl(TFormChoixImpression &f, const QString &Nom)
    {
        // Finds the control by its object name and its type. A miss is recorded with EXPECT,
        // because the fatal ASSERT form cannot be used in a function that returns a value.
        T *c = f.findChild<T *>(Nom);
        EXPECT_NE(c, nullptr) << Nom.toStdString();
        return c;
    }
    static void Cocher(TFormChoixImpression &f, const QString &Nom, bool Valeur = true)
    {
        // Works for check boxes and radio buttons alike. setChecked does not emit clicked(), so
        // tests concerned with the reaction to a user's click call click() instead.
        Ctrl<QAbstractButton>(f, Nom)->setChecked(Valeur);
    }
    // Clicks "Générer"; true when the window closed with OK.
    static bool Generer(TFormChoixImpression &f)
    {
        // Clears the previous answer, since a test may press the button twice on the same window.
        // The click returns after any message boxes have been answered, so the result can be read
        // at once.
        f.setResult(mrNone);
        Ctrl<QPushButton>(f, u"XPBitBtnGenerer"_s)->click();
        return f.result() == mrOk;
    }
    static QString Lire(const QString &Cle, const QString &Nom)
    {
        // The tests take an empty text to mean that nothing was written under that name.
        return QELRegistre::Lire(HKEY_CURRENT_USER, Cle, Nom);
    }

    QTemporaryDir FDossier;
};

// Filing gives two choices at once: the folder choice plus the mode, manual when its radio button
// is ticked and automatic otherwise. The second row thus expects cuiGEDAutreDossier with
// cuiGEDManuelle.
TEST_F(ChoixImpressionTest, ChoixRendusSelonLesCasesCochees)
{
    struct TCas
    {
        QStringList Cases;
        bool Manuel;
        TChoixUtilImpression Attendu;
    };
    const TCas cas[] = {
        {{u"CheckBoxImprimer"_s}, false, {cuiImprimer}},
        {{u"CheckBoxGed"_s}, true, {cuiGEDAutreDossier, cuiGEDManuelle}},
        {{u"CheckBoxGed"_s, u"CheckBoxMail"_s}, false, {cuiGEDAutreDossier, cuiGEDAuto, cuiEMail}},
        {{u"CheckBoxPdf"_s}, false, {cuiPDF}},
        {{u"CheckBoxImprimer"_s, u"CheckBoxPdf"_s}, false, {cuiImprimer, cuiPDF}},
    };
    // Needed for the last row, where printing together with PDF asks for confirmation.
    TRepondeur oui(u"Oui"_s);
    for (const TCas &c : cas) {
        // A new window per row, without a key, so that no tick carries over from the previous row.
        auto f = Ouvrir();
        // Set in all rows, though it matters to those with PDF: the folder exists, so the path
        // checks pass.
        Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s)->setText(FDossier.path() + u"/Etat.pdf"_s);
        for (const QString &nom : c.Cases)
            Cocher(*f, nom);
        if (c.Manuel)
            Cocher(*f, u"RadioButtonGedManuel"_s);
        EXPECT_TRUE(Generer(*f)) << c.Cases.join(u',').toStdString();
        EXPECT_EQ(f->ChoixUtilImpression(), c.Attendu) << c.Cases.join(u',').toStdString();
    }
}

TEST_F(ChoixImpressionTest, ControlesAvantGeneration)
{
    // A folder in the file's place: the file cannot be written, whoever runs the tests.
    QDir(FDossier.path()).mkdir(u"Occupe.pdf"_s);
    struct TCas
    {
        QStringList Cases;
        // Empty leaves the field as the window filled it.
        QString Chemin;
        QString Message;
    };
    // Each row stops at a different check. A bare file name, spaces around it or not, counts as a
    // missing folder, and "?*" counts as no name at all.
    const TCas cas[] = {
        {{}, {}, u"Vous devez au moins sélectionner un choix !"_s},
        {{u"CheckBoxImprimer"_s, u"CheckBoxCertifier"_s},
         {},
         u"L'option \"Certifier/Signer\" est compatible avec les sélections \"Classer dans la GED - Envoyer "
         u"par e-mail - Enregister au format PDF\" !"_s},
        {{u"CheckBoxPdf"_s},
         u"  Etat.pdf "_s,
         u"Vous devez renseigner le chemin d'enregistrement du fichier PDF !"_s},
        {{u"CheckBoxPdf"_s},
         FDossier.path() + u"/absent/Etat.pdf"_s,
         u"Le chemin d'enregistrement du fichier PDF n'existe pas !"_s},
        {{u"CheckBoxPdf"_s}, FDossier.path() + u"/"_s, u"Vous devez renseigner le nom du fichier PDF !"_s},
        {{u"CheckBoxPdf"_s}, FDossier.path() + u"/?*"_s, u"Vous devez renseigner le nom du fichier PDF !"_s},
        {{u"CheckBoxPdf"_s},
         FDossier.path() + u"/Occupe.pdf"_s,
         u"Impossible d'enregistrer le fichier \""_s + FDossier.path() + u"/Occupe.pdf\" !"_s},
    };
    for (const TCas &c : cas) {
        // One per row, so its list starts empty and the comparison below proves that a single
        // message was shown.
        TRepondeur ok(u"OK"_s);
        // Opened with a real key, otherwise the final check that nothing was kept would prove
        // nothing.
        auto f = Ouvrir(CleEtats);
        for (const QString &nom : c.Cases)
            Cocher(*f, nom);
        if (!c.Chemin.isEmpty())
            Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s)->setText(c.Chemin);
        EXPECT_FALSE(Generer(*f)) << c.Message.toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(ok.Textes, QStringList{c.Message});
        // A refusal leaves the set empty, unlike a cancelled window, which returns cuiAucun.
        EXPECT_TRUE(f->ChoixUtilImpression().IsEmpty());
    }
    // Nothing was kept from the refused attempts.
    EXPECT_TRUE(Lire(CleEtats, u"Pdf"_s).isEmpty());
}

TEST_F(ChoixImpressionTest, ImprimerAvecUnAutreChoixDemandeConfirmation)
{
    {
        // Lives in this block alone: were it still ticking later, it could answer "Non" to the
        // second window's question.
        TRepondeur non(u"Non"_s);
        auto f = Ouvrir();
        Cocher(*f, u"CheckBoxImprimer"_s);
        Cocher(*f, u"CheckBoxMail"_s);
        EXPECT_FALSE(Generer(*f));
        // Declining returns to the window rather than closing it.
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(non.Textes.size(), 1);
        EXPECT_EQ(non.Textes[0],
                  u"Attention ! Votre sélection inclut l'option \"Imprimer\", êtes-vous sûr de "
                  u"vouloir continuer ?"_s);
    }
    TRepondeur oui(u"Oui"_s);
    auto f = Ouvrir();
    Cocher(*f, u"CheckBoxImprimer"_s);
    Cocher(*f, u"CheckBoxMail"_s);
    EXPECT_TRUE(Generer(*f));
    EXPECT_EQ(f->ChoixUtilImpression(), (TChoixUtilImpression{cuiImprimer, cuiEMail}));
}

TEST_F(ChoixImpressionTest, FermerSansGenererNeRendAucunChoixMaisGardeLesCases)
{
    // "&Annuler", Escape and the window's close all keep what the boxes say for the next time.
    for (const int fermeture : {0, 1, 2}) {
        // Put back to "0" on each pass, or the tick kept by the previous way of closing would hide
        // a failure of this one.
        QELRegistre::Ecrire(HKEY_CURRENT_USER, CleEtats, u"Mail"_s, u"0"_s);
        auto f = Ouvrir(CleEtats);
        Cocher(*f, u"CheckBoxMail"_s);
        if (fermeture == 0)
            Ctrl<QPushButton>(*f, u"XPBitBtnAnnuler"_s)->click();
        else if (fermeture == 1) {
            // Shown by its owners as a modal window, where Escape closes it.
            f->setModal(true);
            // The key goes to the window itself, so no focused control is involved.
            QTest::keyClick(f.get(), Qt::Key_Escape);
        } else
            f->close();
        // The three ways out must give the same result.
        EXPECT_EQ(f->result(), mrCancel) << fermeture;
        EXPECT_EQ(f->ChoixUtilImpression(), TChoixUtilImpression{cuiAucun}) << fermeture;
        // Over a value stored as text the store keeps its text spelling of a true box.
        EXPECT_TRUE(QStringList({u"1"_s, u"TRUE"_s}).contains(Lire(CleEtats, u"Mail"_s))) << fermeture;
        // A second window reads the value back, so the check does not depend on how the tick was
        // spelled in the store.
        EXPECT_TRUE(Ouvrir(CleEtats)->findChild<QCheckBox *>(u"CheckBoxMail"_s)->isChecked()) << fermeture;
    }
}

TEST_F(ChoixImpressionTest, ChoixConservesSousLaCleDonnee)
{
    {
        auto f = Ouvrir(CleEtats, u"Journal"_s);
        Cocher(*f, u"CheckBoxGed"_s);
        Cocher(*f, u"RadioButtonGedManuel"_s);
        Cocher(*f, u"CheckBoxPdf"_s);
        Cocher(*f, u"CheckBoxOuvrirPDF"_s);
        Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s)->setText(FDossier.path() + u"/Journal.pdf"_s);
        // The window is destroyed at the end of this block; what follows relies on the store
        // alone.
        ASSERT_TRUE(Generer(*f));
    }
    // Boxes left empty are written as "0", not left out.
    EXPECT_EQ(Lire(CleEtats, u"Imprimer"_s), u"0"_s);
    EXPECT_EQ(Lire(CleEtats, u"Ged"_s), u"1"_s);
    EXPECT_EQ(Lire(CleEtats, u"GedAuto"_s), u"0"_s);
    EXPECT_EQ(Lire(CleEtats, u"GedManu"_s), u"1"_s);
    // The folder is kept with its final slash and without the file name, which belongs to one
    // document.
    EXPECT_EQ(Lire(CleEtats, u"CheminPDF"_s), FDossier.path() + u"/"_s);
    // With a key given, the default key is left alone.
    EXPECT_TRUE(Lire(CleDefaut, u"Pdf"_s).isEmpty());

    // The next window starts from them; the PDF path is the kept folder and the new document's name.
    auto f = Ouvrir(CleEtats, u"Paie : 01/2026"_s);
    EXPECT_TRUE(Ctrl<QCheckBox>(*f, u"CheckBoxGed"_s)->isChecked());
    EXPECT_TRUE(Ctrl<QRadioButton>(*f, u"RadioButtonGedManuel"_s)->isChecked());
    EXPECT_TRUE(Ctrl<QCheckBox>(*f, u"CheckBoxPdf"_s)->isChecked());
    EXPECT_TRUE(f->OuvrirPDF());
    EXPECT_FALSE(Ctrl<QCheckBox>(*f, u"CheckBoxMail"_s)->isChecked());
    EXPECT_TRUE(Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s)->isEnabled());
    // The colon and the slash are removed from the name, but the spaces on both sides of the colon
    // stay: "Paie : 01/2026" becomes "Paie  012026" with two spaces.
    EXPECT_EQ(f->CheminNomDuPDF(), FDossier.path() + u"/Paie  012026.pdf"_s);

    // PDF not chosen: the folder the field shows is still kept.
    Cocher(*f, u"CheckBoxPdf"_s, false);
    Cocher(*f, u"CheckBoxMail"_s);
    ASSERT_TRUE(Generer(*f));
    EXPECT_EQ(Lire(CleEtats, u"CheminPDF"_s), FDossier.path() + u"/"_s);
    // The "1" of the first window has been overwritten.
    EXPECT_EQ(Lire(CleEtats, u"Pdf"_s), u"0"_s);
}

TEST_F(ChoixImpressionTest, SansCleRienNEstLuMaisLesChoixSontEcritsSousLaCleParDefaut)
{
    // A stored tick that the window must ignore when it opens without a key.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, CleDefaut, u"Mail"_s, u"1"_s);
    auto f = Ouvrir({}, u"Bilan"_s);
    EXPECT_FALSE(Ctrl<QCheckBox>(*f, u"CheckBoxMail"_s)->isChecked());
    EXPECT_TRUE(Ctrl<QRadioButton>(*f, u"RadioButtonGedAuto"_s)->isChecked());
    // No folder was read, so the path is just the file name.
    EXPECT_EQ(f->CheminNomDuPDF(), u"Bilan.pdf"_s);
    Cocher(*f, u"CheckBoxImprimer"_s);
    ASSERT_TRUE(Generer(*f));
    EXPECT_EQ(Lire(CleDefaut, u"Imprimer"_s), u"1"_s);
    // Reading and writing are not symmetrical: the "1" that was not read is still replaced by the
    // state of the box.
    EXPECT_EQ(Lire(CleDefaut, u"Mail"_s), u"0"_s);
}

TEST_F(ChoixImpressionTest, PendantUneMacroRienNEstLuNiEcritNiControle)
{
    QELRegistre::Ecrire(HKEY_CURRENT_USER, CleEtats, u"Mail"_s, u"1"_s);
    // Set before the window opens, because the stored choices would otherwise be loaded at that
    // moment.
    EtatMacro::DefinirLignesMacro({u"ATTENDRE"_s});
    auto f = Ouvrir(CleEtats);
    EXPECT_FALSE(Ctrl<QCheckBox>(*f, u"CheckBoxMail"_s)->isChecked());
    Cocher(*f, u"CheckBoxPdf"_s);
    // Outside a macro this missing folder would be refused with a message, and no answerer is
    // there to close it.
    Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s)->setText(u"/absent/Etat.pdf"_s);
    EXPECT_TRUE(Generer(*f));
    EXPECT_EQ(f->ChoixUtilImpression(), TChoixUtilImpression{cuiPDF});
    // The stored value survives although the box was empty when the window closed.
    EXPECT_EQ(Lire(CleEtats, u"Mail"_s), u"1"_s);
    EXPECT_TRUE(Lire(CleEtats, u"Pdf"_s).isEmpty());
}

TEST_F(ChoixImpressionTest, NomDuDocumentEtCheminDuPdfSeSuivent)
{
    auto f = Ouvrir({}, u"Etat"_s);
    auto *chemin = Ctrl<QLineEdit>(*f, u"EditCheminNomPDF"_s);
    chemin->setText(FDossier.path() + u"/Ancien.pdf"_s);
    // Changing the path renames the document after the file, without folder or extension.
    EXPECT_EQ(f->NomDocument(), u"Ancien"_s);
    Ctrl<QLineEdit>(*f, u"EditNomDoc"_s)->setText(u"Paie: 2026/01"_s);
    // The other way round, the folder stays and the file name is rebuilt without the forbidden
    // characters.
    EXPECT_EQ(chemin->text(), FDossier.path() + u"/Paie 202601.pdf"_s);
    // The document keeps the name as typed: the rewritten path must not feed its cleaned name
    // back.
    EXPECT_EQ(f->NomDocument(), u"Paie: 2026/01"_s);

    // The PDF controls follow the PDF box, and the filing modes the GED box, alike.
    EXPECT_FALSE(chemin->isEnabled());
    // A real click, as the controls have to react to the user's action.
    Ctrl<QCheckBox>(*f, u"CheckBoxPdf"_s)->click();
    EXPECT_TRUE(chemin->isEnabled());
    EXPECT_TRUE(Ctrl<QCheckBox>(*f, u"CheckBoxOuvrirPDF"_s)->isEnabled());
    auto *manuel = Ctrl<QRadioButton>(*f, u"RadioButtonGedManuel"_s);
    EXPECT_FALSE(manuel->isEnabled());
    Ctrl<QCheckBox>(*f, u"CheckBoxGed"_s)->click();
    EXPECT_TRUE(manuel->isEnabled());
    // A mode the caller does not allow stays disabled under a ticked box.
    manuel->setEnabled(false);
    // Unticks the box, then ticks it again. Simply enabling both modes with the box would bring
    // back the one the caller had disabled; the automatic mode does come back.
    Ctrl<QCheckBox>(*f, u"CheckBoxGed"_s)->click();
    Ctrl<QCheckBox>(*f, u"CheckBoxGed"_s)->click();
    EXPECT_FALSE(manuel->isEnabled());
    EXPECT_TRUE(Ctrl<QRadioButton>(*f, u"RadioButtonGedAuto"_s)->isEnabled());
}

TEST_F(ChoixImpressionTest, SceauOffertSeulementAvecLeClientDeSignature)
{
    // The temporary window lives until the end of the whole statement, so the control found in it
    // is still valid when it is asked.
    EXPECT_FALSE(Ctrl<QCheckBox>(*Ouvrir(), u"CheckBoxCertifier"_s)->isEnabled());
    // The value names an existing folder. A new window is opened afterwards to see it.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, u"SOFTWARE\\QELSuite\\QELVorlesk"_s, u"RepInstall"_s,
                        FDossier.path());
    EXPECT_TRUE(Ctrl<QCheckBox>(*Ouvrir(), u"CheckBoxCertifier"_s)->isEnabled());
}

TEST_F(ChoixImpressionTest, Imprimantes)
{
    {
        auto f = Ouvrir(CleEtats);
        auto *liste = Ctrl<QComboBox>(*f, u"ComboBoxListPrinters"_s);
        EXPECT_EQ(liste->count(), 2);
        EXPECT_EQ(liste->currentText(), u"Compta"_s);
        EXPECT_TRUE(Ctrl<QCheckBox>(*f, u"CheckBoxImprimer"_s)->isEnabled());
        // The marker that explains a missing printer stays hidden while there are some.
        EXPECT_FALSE(f->findChild<QWidget *>(u"ContexteImprimante"_s)->isVisible());
    }
    // No printer: the window still opens, printing is off and the marker explains why.
    QELRegistre::Ecrire(HKEY_CURRENT_USER, CleEtats, u"Imprimer"_s, u"1"_s);
    // Comes after a stored "print" choice, so that the window has a tick to restore and must
    // refuse it.
    DefinirImprimantes({}, {});
    auto f = Ouvrir(CleEtats);
    auto *imprimer = Ctrl<QCheckBox>(*f, u"CheckBoxImprimer"_s);
    EXPECT_FALSE(imprimer->isEnabled());
    EXPECT_FALSE(imprimer->isChecked());
    auto *liste = Ctrl<QComboBox>(*f, u"ComboBoxListPrinters"_s);
    // Fatal, because the item is read just below.
    ASSERT_EQ(liste->count(), 1);
    EXPECT_EQ(liste->itemText(0), u"Aucune imprimante disponible"_s);
    // The list holds a message instead of a printer, disabled so that it cannot be chosen.
    EXPECT_FALSE(qobject_cast<QStandardItemModel *>(liste->model())->item(0)->isEnabled());
    EXPECT_FALSE(Ctrl<QWidget>(*f, u"XPBitBtnImprimantes"_s)->isVisible());
    EXPECT_TRUE(Ctrl<QWidget>(*f, u"ContexteImprimante"_s)->isVisible());
    // Nor can the copies change.
    EXPECT_FALSE(Ctrl<QLineEdit>(*f, u"EditNbCopies"_s)->isEnabled());
    EXPECT_FALSE(Ctrl<TUpDown>(*f, u"UpDownNbCopies"_s)->isEnabled());
}

} // namespace

namespace {

TEST(QELImpression, ReglagesReportesSurLAutreImprimante)
{
    // High resolution differs from the default of the destination below, so an uncopied resolution
    // would be noticed.
    QPrinter source(QPrinter::HighResolution);
    // PDF output needs no real printer.
    source.setOutputFormat(QPrinter::PdfFormat);
    // Four different margins, so that two swapped sides would show.
    source.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 6, 7, 8)));
    source.setDuplex(QPrinter::DuplexLongSide);
    source.setColorMode(QPrinter::GrayScale);
    source.setCollateCopies(false);
    source.setCopyCount(3);

    QPrinter destination;
    QELImpression::TransfererParamImpression(source, destination);
    EXPECT_EQ(destination.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(destination.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(destination.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(destination.pageLayout().margins(), QMarginsF(5, 6, 7, 8));
    // Compared with what the source reports rather than with the value set above, so the check is
    // on the copy alone.
    EXPECT_EQ(destination.duplex(), source.duplex());
    EXPECT_EQ(destination.colorMode(), QPrinter::GrayScale);
    EXPECT_EQ(destination.resolution(), source.resolution());
    EXPECT_FALSE(destination.collateCopies());
    EXPECT_EQ(destination.copyCount(), 3);
}

} // namespace

TEST_F(ChoixImpressionTest, ListeDesEtatsEtCopies)
{
    // One document: no list, nothing to tick.
    {
        // Built by hand instead of through Ouvrir, because the list has to be filled before the
        // window is shown.
        auto f = std::make_unique<TFormChoixImpression>();
        f->RemplirCheckListBox({u"Seul"_s});
        f->SetEtatCoche(0, true);
        f->show();
        EXPECT_FALSE(Ctrl<QWidget>(*f, u"PanelListeEtats"_s)->isVisible());
        Cocher(*f, u"CheckBoxMail"_s);
        // No answerer exists yet, so this must pass without a message box.
        EXPECT_TRUE(Generer(*f));
    }
    TRepondeur ok(u"OK"_s);
    auto f = std::make_unique<TFormChoixImpression>();
    f->RemplirCheckListBox({u"A"_s, u"B"_s});
    f->show();
    EXPECT_TRUE(Ctrl<QWidget>(*f, u"PanelListeEtats"_s)->isVisible());
    Cocher(*f, u"CheckBoxMail"_s);
    // E-mail is a valid choice, but a list of two needs at least one ticked entry.
    EXPECT_FALSE(Generer(*f));
    EXPECT_EQ(ok.Textes, QStringList{u"Vous n'avez sélectionné aucun état !"_s});
    // Ticking every entry through the box.
    Ctrl<QCheckBox>(*f, u"CheckBoxSelTout"_s)->click();
    EXPECT_EQ(f->NbSelectionnes(), 2);
    EXPECT_EQ(Ctrl<QCheckBox>(*f, u"CheckBoxSelTout"_s)->text(), u"Désélectionner tout"_s);
    // Copies: digits only, at least one.
    auto *copies = Ctrl<QLineEdit>(*f, u"EditNbCopies"_s);
    EXPECT_EQ(copies->text(), u"1"_s);
    copies->setText(QString());
    // Typed key by key, so that the field's filter sees each character; the letter and the minus
    // sign are dropped.
    QTest::keyClicks(copies, u"a2-"_s);
    EXPECT_EQ(copies->text(), u"2"_s);
    // Its arrows step between 1 and 999.
    auto *fleches = Ctrl<TUpDown>(*f, u"UpDownNbCopies"_s);
    fleches->BoutonHaut()->click();
    EXPECT_EQ(copies->text(), u"3"_s);
    // Placed at the upper limit, then at the lower one further down: an arrow pressed there must
    // leave the value unchanged.
    copies->setText(u"999"_s);
    fleches->BoutonHaut()->click();
    EXPECT_EQ(copies->text(), u"999"_s);
    copies->setText(u"1"_s);
    fleches->BoutonBas()->click();
    EXPECT_EQ(copies->text(), u"1"_s);
    // setText does not go through a line edit's validator, so zero gets in and the check at
    // generation has to catch it.
    copies->setText(u"0"_s);
    // Leaves printing as the sole choice, which avoids the confirmation question that this
    // answerer has no button for.
    Cocher(*f, u"CheckBoxMail"_s, false);
    Cocher(*f, u"CheckBoxImprimer"_s);
    // Drops the earlier message, so the comparison below holds for this attempt alone.
    ok.Textes.clear();
    EXPECT_FALSE(Generer(*f));
    EXPECT_EQ(ok.Textes, QStringList{u"Vous devez au moins indiquer une copie !"_s});
    // The refusal put the field back to 1, which is why the next attempt succeeds without any
    // further input.
    EXPECT_EQ(copies->text(), u"1"_s);
    EXPECT_TRUE(Generer(*f));
    EXPECT_EQ(f->ChoixUtilImpression(), TChoixUtilImpression{cuiImprimer});
    EXPECT_EQ(f->NbCopies(), 1);
    EXPECT_TRUE(f->Tampon().isEmpty());
}
