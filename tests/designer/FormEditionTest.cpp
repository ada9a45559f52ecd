// The designer window driven offscreen: opening (password, ribbon), inserting, moving and resizing
// with the mouse, keys, band drags, break bands, clipboard and undo, saving under a new name and
// reloading, the close prompt, the options and the rulers.
#include "designer/FormEdition.h"
#include "base/Hooks.h"
#include "base/RegistryStore.h"
#include "designer/Assistants.h"
#include "designer/Classes.h"
#include "designer/FormOptions.h"
#include "designer/Outils.h"
#include "designer/Regle.h"
#include "templates/Bandes.h"
#include "templates/ChampDynamique.h"
#include "templates/UtilsEditeur.h"
#include "templates/apercu/Preview.h"
#include "tests/designer/ModelesEssai.h"
#include "ui/menus/QELMenuRuban.h"
#include "ui/windows/QELCreerFiches.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The forms kept for the run go before the application does.
class TFinFiches : public ::testing::Environment
{
public:
    void TearDown() override { ObtenirCreerFiches().DetruireFiches(); }
};
[[maybe_unused]] auto *const FinFiches = ::testing::AddGlobalTestEnvironment(new TFinFiches);

class FormEditionTest : public ::testing::Test
{
protected:
    QStringList Messages;
    QList<int> Reponses;
    QStringList Questions;

    void SetUp() override
    {
        Hooks::DefinirMessageOK([this](const QString &Texte, TMsgDlgType) { Messages << Texte; });
        Hooks::DefinirQuestion([this](const QString &Texte, TMsgDlgType, TMsgDlgButtons, int Defaut) {
            Questions << Texte;
            return Reponses.isEmpty() ? Defaut : Reponses.takeFirst();
        });
        // The description a new document opens is left as it is.
        TFormAssistant::SurExecuter = [](TFormAssistant &) { return int(QDialog::Rejected); };
    }
    void TearDown() override
    {
        Hooks::DefinirMessageOK({});
        Hooks::DefinirQuestion({});
        TFormAssistant::SurExecuter = {};
    }

    static void Souris(TFormEdition &F, QEvent::Type Type, QPoint P, Qt::MouseButton Bouton = Qt::LeftButton,
                       Qt::KeyboardModifiers Touches = Qt::NoModifier)
    {
        const Qt::MouseButtons boutons =
            Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Bouton);
        QMouseEvent e(Type, QPointF(P), F.PanelFeuille()->mapToGlobal(QPointF(P)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Bouton, boutons, Touches);
        QApplication::sendEvent(F.PanelFeuille(), &e);
    }
    // A press, a move and a release.
    static void Glisser(TFormEdition &F, QPoint De, QPoint A)
    {
        Souris(F, QEvent::MouseMove, De);
        Souris(F, QEvent::MouseButtonPress, De);
        Souris(F, QEvent::MouseMove, A);
        Souris(F, QEvent::MouseButtonRelease, A);
    }
    static void Touche(TFormEdition &F, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier)
    {
        F.FormKeyDown(Key, Mods);
    }
    static QList<TCComposant *> Elements(TFormEdition &F)
    {
        QList<TCComposant *> liste;
        for (TCComposant *b : F.FondDePage().Elements())
            liste << static_cast<TCBande *>(b)->ComposantsEnfants().Elements();
        return liste;
    }
};

} // namespace

TEST_F(FormEditionTest, ATemplateEditedWithTheMouseIsSavedUnderANewNameAndReloadsTheSame)
{
    const QString source = ModelesEssai::Ecrire(u"fond"_s, u"edite.mqt"_s);
    TFormEdition f;
    EXPECT_FALSE(f.Ruban()->isTabVisible(0));
    f.OuvrirFichier(source);
    EXPECT_TRUE(f.Ruban()->isTabVisible(0));
    EXPECT_TRUE(f.Enregistre);
    QList<TCComposant *> elements = Elements(f);
    ASSERT_EQ(elements.size(), 4);
    TCComposant *titre = elements.at(0);
    TCComposant *cadre = elements.at(1);
    EXPECT_EQ(titre->BoundsRect(), (TRect{60, 50, 460, 82}));

    // A click selects, a drag of the frame moves.
    Souris(f, QEvent::MouseButtonPress, {100, 60});
    Souris(f, QEvent::MouseButtonRelease, {100, 60});
    EXPECT_EQ(f.ComposantFocalise(), titre);
    // Choosing an element is no change to save; moving it is.
    EXPECT_TRUE(f.Enregistre);
    Glisser(f, {100, 60}, {130, 80});
    EXPECT_EQ(titre->BoundsRect(), (TRect{90, 70, 490, 102}));
    EXPECT_FALSE(f.Enregistre);

    // The bottom-right grip of the figure resizes it.
    Souris(f, QEvent::MouseButtonPress, {600, 250});
    Souris(f, QEvent::MouseButtonRelease, {600, 250});
    ASSERT_EQ(f.ComposantFocalise(), cadre);
    Glisser(f, {727, 297}, {707, 337});
    EXPECT_EQ(cadre->BoundsRect(), (TRect{60, 100, 708, 340}));
    // A resize never makes an element smaller than 5 pixels, even dragged past its other edge.
    Glisser(f, {705, 337}, {57, 337});
    EXPECT_EQ(cadre->BoundsRect(), (TRect{60, 100, 65, 340}));

    // An insertion action arms a kind; the next click on the page creates it there, selected.
    f.Action(u"ActionQELBoutonLibelleSimple"_s)->trigger();
    Souris(f, QEvent::MouseButtonPress, {100, 600});
    Souris(f, QEvent::MouseButtonRelease, {100, 600});
    ASSERT_EQ(Elements(f).size(), 5);
    TCComposant *nouveau = f.ComposantFocalise();
    ASSERT_NE(nouveau, nullptr);
    EXPECT_EQ(nouveau->Left, 100);
    EXPECT_EQ(f.TypeCreationComposant, nullptr);
    QChar c = u'N';
    f.FormKeyPress(c);
    c = u'o';
    f.FormKeyPress(c);
    EXPECT_EQ(nouveau->Caption, u"No"_s);

    // Saved under a new name; the file it came from is untouched.
    const QByteArray avant = ModelesEssai::Octets(source);
    const QString cible = TestSupport::ProcessFolder() + u"/edite-copie.mqt"_s;
    f.SurChoisirFichier = [&](const QString &) { return cible; };
    ASSERT_TRUE(f.EnregistrerSous());
    EXPECT_TRUE(f.Enregistre);
    EXPECT_EQ(f.NomFichier(), cible);
    EXPECT_EQ(ModelesEssai::Octets(source), avant);

    // Reloaded: the same elements where they were left; written again, the same file and pages.
    TFormEdition relu;
    relu.OuvrirFichier(cible);
    const QList<TCComposant *> relus = Elements(relu);
    ASSERT_EQ(relus.size(), 5);
    EXPECT_EQ(relus.at(0)->BoundsRect(), (TRect{90, 70, 490, 102}));
    EXPECT_EQ(relus.at(4)->Caption, u"No"_s);
    const QString encore = TestSupport::ProcessFolder() + u"/edite-encore.mqt"_s;
    relu.EnregistrerFeuille(encore);
    EXPECT_EQ(ModelesEssai::Octets(encore), ModelesEssai::Octets(cible));
    EXPECT_EQ(ModelesEssai::PagesImprimees(encore), ModelesEssai::PagesImprimees(cible));
}

TEST_F(FormEditionTest, PasswordAndCompressedTemplates)
{
    const QString fichier = ModelesEssai::Ecrire(u"fond"_s, u"secret.mqt"_s);
    {
        TFormEdition f;
        f.OuvrirFichier(fichier);
        f.Informations().UtiliserMDP = true;
        // Scrambled, "2" and "6" fall on bytes that only the file's code page holds.
        f.Informations().MDP = TFormEdition::BrouillerMotDePasseModele(u"Paie2026"_s);
        f.CompresserMQT = true;
        f.EnregistrerFeuille(fichier);
    }
    const QByteArray protege = ModelesEssai::Octets(fichier);
    const QString autre = ModelesEssai::Ecrire(u"fond"_s, u"ouvert.mqt"_s);
    for (const auto &[reponse, accepte] :
         {std::pair{u"Paie2026"_s, true}, std::pair{u"paie2026"_s, false}, std::pair{QString(), false}}) {
        Messages.clear();
        TFormEdition f;
        // Another template was open and changed before.
        f.OuvrirFichier(autre);
        f.Enregistre = false;
        Reponses << mrNo;
        f.SurSaisieMotDePasse = [&](QString &R) {
            R = reponse;
            return true;
        };
        f.OuvrirFichier(fichier);
        EXPECT_EQ(Messages.contains(u"Mot de passe incorrect !"_s), !accepte);
        EXPECT_EQ(f.Ruban()->isTabVisible(0), accepte);
        EXPECT_EQ(f.windowTitle().endsWith(u" fichier compressé"_s), accepte);
        if (accepte) {
            EXPECT_EQ(f.FondDePage().NbComposants(), 1);
            EXPECT_EQ(f.NomFichier(), fichier);
            continue;
        }
        // A wrong password opens nothing: no element, no header, no name to save to; a save, by
        // command or by the automatic save, writes nothing into the protected file.
        EXPECT_EQ(f.FondDePage().NbComposants(), 0);
        EXPECT_TRUE(f.NomFichier().isEmpty());
        EXPECT_FALSE(f.Informations().UtiliserMDP);
        EXPECT_FALSE(f.windowTitle().contains(u"secret"_s)) << qPrintable(f.windowTitle());
        f.Enregistre = false;
        EXPECT_FALSE(f.Enregistrer());
        EXPECT_FALSE(f.EnregistrerSous());
        EXPECT_EQ(ModelesEssai::Octets(fichier), protege);
    }
}

TEST_F(FormEditionTest, KeysMoveResizeAndFocus)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    ASSERT_EQ(f.FondDePage().NbComposants(), 1);
    EXPECT_EQ(f.FondDePage().LComposant(1)->Height, 1078);
    TCComposant *a = f.CreerComposantSurFeuille(33, 40, &CreerInstance<TCShape>);
    a->Width = 5;
    f.SetTailleGrille(10);
    f.SetGrilleMagnetiqueActive(true);
    EXPECT_EQ(f.PanneauStatut(2)->text(), u"1/10 de pouce (activée)"_s);
    f.SetTailleGrille(7);
    EXPECT_EQ(f.PanneauStatut(2)->text(), u"2 mms (activée)"_s);
    f.SetTailleGrille(10);
    f.SetGrilleMagnetiqueActive(false);

    Touche(f, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(a->Left, 40);
    Touche(f, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(a->Left, 41);
    Touche(f, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(a->Width, 5);
    Touche(f, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(a->Height, 81);
    // Kept within the page.
    for (int i = 0; i < 5; ++i)
        Touche(f, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(a->Left, 20);

    // The arrows move the focus to the nearest element; Escape clears the selection.
    TCComposant *b = f.CreerComposantSurFeuille(200, 40, &CreerInstance<TCShape>);
    b->Width = 50;
    f.ChangerSelection(a, false);
    Touche(f, Qt::Key_Right);
    EXPECT_EQ(f.ComposantFocalise(), b);
    Touche(f, Qt::Key_Escape);
    EXPECT_EQ(f.ComposantFocalise(), nullptr);
    Touche(f, Qt::Key_Right);
    EXPECT_EQ(f.ComposantFocalise(), nullptr);
}

TEST_F(FormEditionTest, BandsOfABandedReport)
{
    TFormEdition f;
    f.NouveauDocument(true, 0);
    TListeBandes &bandes = f.FondDePage();
    ASSERT_EQ(bandes.NbComposants(), 3);
    EXPECT_TRUE(f.Action(u"ActionQELBoutonRuptureInserer"_s)->isEnabled());
    TCBande *detail = bandes.LComposant(2);
    TCComposant *dessous =
        f.CreerComposantSurFeuille(40, bandes.LComposant(3)->Top + 2, &CreerInstance<TCShape>);
    const int basAvant = detail->Top + detail->Height;
    const int topDessous = dessous->Top;

    // The detail band's lower edge dragged down 30 pixels.
    Souris(f, QEvent::MouseButtonPress, {300, basAvant - 2});
    EXPECT_EQ(f.Englobe, TTypeEnglobe::teDimBande);
    Souris(f, QEvent::MouseMove, {300, basAvant + 30});
    Souris(f, QEvent::MouseButtonRelease, {300, basAvant + 30});
    EXPECT_EQ(detail->Top + detail->Height, basAvant + 30);
    EXPECT_EQ(bandes.LComposant(3)->Top, basAvant + 30);
    EXPECT_EQ(dessous->Top, topDessous + 30);

    // A rubber band over the footer selects what it touches.
    Souris(f, QEvent::MouseButtonPress, {30, dessous->Top + 10});
    Souris(f, QEvent::MouseMove, {60, dessous->Top + 15});
    Souris(f, QEvent::MouseButtonRelease, {60, dessous->Top + 15});
    EXPECT_EQ(f.ComposantFocalise(), dessous);

    // Break bands inserted twice enclose the detail band; a child band is refused on the footer.
    f.InsertionBandesDeRuptures();
    f.InsertionBandesDeRuptures();
    QList<TTypeBande> types;
    for (TCComposant *b : bandes.Elements())
        types << static_cast<TCBande *>(b)->TypeBande();
    EXPECT_EQ(types,
              (QList<TTypeBande>{TTypeBande::tbHautDePage, TTypeBande::tbDebutRupture,
                                 TTypeBande::tbDebutRupture, TTypeBande::tbDetail, TTypeBande::tbFinRupture,
                                 TTypeBande::tbFinRupture, TTypeBande::tbBasDePage}));
    f.SetBandeActive(bandes.LComposant(7));
    f.InsertionBandeEnfant();
    EXPECT_EQ(Messages.value(0), u"Impossible d'insérer une bande enfant sur un bas de page !"_s);
    f.SetBandeActive(bandes.LComposant(2));
    f.SuppressionBandesDeRuptures();
    EXPECT_EQ(bandes.NbComposants(), 5);
    int y = 20;
    for (TCComposant *b : bandes.Elements()) {
        EXPECT_EQ(b->Top, y);
        y += b->Height;
    }
}

// A right click on a band keeps the selection: deleting a child band from its menu empties the
// frames of the band's elements before freeing them, and keeps the frames of the others.
TEST_F(FormEditionTest, DeletingAChildBandUnderTheSelection)
{
    TFormEdition f;
    f.NouveauDocument(true, 0);
    TListeBandes &bandes = f.FondDePage();
    TCBande *detail = bandes.LComposant(2);
    f.SetBandeActive(detail);
    f.InsertionBandeEnfant();
    ASSERT_EQ(bandes.NbComposants(), 4);
    TCBande *enfant = bandes.LComposant(3);
    ASSERT_EQ(enfant->TypeBande(), TTypeBande::tbEnfant);
    TCComposant *surDetail = f.CreerComposantSurFeuille(40, detail->Top + 2, &CreerInstance<TCShape>);
    TCComposant *surEnfant = f.CreerComposantSurFeuille(40, enfant->Top + 2, &CreerInstance<TCShape>);
    ASSERT_EQ(enfant->ComposantsEnfants().Elements(), QList<TCComposant *>{surEnfant});
    f.ChangerSelection(surDetail, false);
    f.ChangerSelection(surEnfant, true);
    ASSERT_EQ(f.Selecteurs().Nombre(), 2);

    Souris(f, QEvent::MouseButtonPress, {500, enfant->Top + 5}, Qt::RightButton);
    Souris(f, QEvent::MouseButtonRelease, {500, enfant->Top + 5}, Qt::RightButton);
    ASSERT_EQ(f.BandeActive(), enfant);
    ASSERT_EQ(f.Selecteurs().Nombre(), 2);
    QAction *supprimer = nullptr;
    for (QAction *a : f.MenuBande()->actions())
        if (a->text() == u"Supprimer bande..."_s)
            supprimer = a;
    ASSERT_NE(supprimer, nullptr);
    supprimer->trigger();
    f.MenuBande()->close();

    EXPECT_EQ(bandes.NbComposants(), 3);
    EXPECT_EQ(f.Selecteurs().Composants(), QList<TCComposant *>{surDetail});
    EXPECT_EQ(f.ComposantFocalise(), surDetail);
    EXPECT_FALSE(f.Enregistre);
    // The next paint and command reach only the element left.
    f.PanelFeuille()->grab();
    const int gauche = surDetail->Left;
    Touche(f, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(surDetail->Left, gauche + 1);
}

// The ribbon's "Grille centimétrique" draws a numbered line every centimetre across and down the page
// background, and takes it away again.
TEST_F(FormEditionTest, CentimetreGridIsDrawnWhenToggled)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    const TCBande *fond = f.FondDePage().LComposant(1);
    const int c = UtilsEditeur::CentimetresEnPixels(1);
    ASSERT_GT(c, 30);
    const auto pixels = [&] {
        const QImage image = f.PanelFeuille()->grab().toImage();
        return QList<QColor>{image.pixelColor(fond->Left + c, fond->Top + 300),
                             image.pixelColor(fond->Left + 300, fond->Top + c)};
    };
    const QColor blanc(Qt::white);
    EXPECT_EQ(pixels(), (QList<QColor>{blanc, blanc}));
    f.Action(u"ActionQELBoutonGrilleCentimetrique"_s)->trigger();
    ASSERT_TRUE(f.GrilleCentimetrique());
    const QColor argent(0xC0, 0xC0, 0xC0);
    EXPECT_EQ(pixels(), (QList<QColor>{argent, argent}));
    f.Action(u"ActionQELBoutonGrilleCentimetrique"_s)->trigger();
    EXPECT_EQ(pixels(), (QList<QColor>{blanc, blanc}));
}

TEST(LegendeBandeTest, KindCaptionWithTheBreakFieldAndTheName)
{
    const struct
    {
        TTypeBande Type;
        QString Nom;
        QString Legende;
    } cas[] = {
        {TTypeBande::tbDetail, QString(), u"Détail"_s},
        {TTypeBande::tbDetail, u"Lignes"_s, u"Détail (Lignes)"_s},
        {TTypeBande::tbDebutRupture, QString(), u"Début de rupture MATRICULE"_s},
        {TTypeBande::tbDebutRupture, u"Salarié"_s, u"Début de rupture MATRICULE (Salarié)"_s},
        {TTypeBande::tbFinRupture, QString(), u"Fin de rupture"_s},
        {TTypeBande::tbEnfant, QString(), u"Bande enfant"_s},
        {TTypeBande::tbComplementaire, u"Suite"_s, u"Suite"_s},
    };
    for (const auto &e : cas) {
        TCRupture rupture;
        rupture.Champ = u"MATRICULE"_s;
        TCBande bande;
        TCBande &b = e.Type == TTypeBande::tbDebutRupture ? rupture : bande;
        b.SetTypeBande(e.Type);
        b.Nom = e.Nom;
        EXPECT_EQ(LegendeBande(b), e.Legende) << int(e.Type);
    }
    // A break start that is a plain band has no field to show: no "%s" either.
    TCBande seule;
    seule.SetTypeBande(TTypeBande::tbDebutRupture);
    EXPECT_EQ(LegendeBande(seule), u"Début de rupture"_s);
}

TEST_F(FormEditionTest, ClipboardUndoDeleteAndOrder)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    f.SetTailleGrille(10);
    TCComposant *a = f.CreerComposantSurFeuille(40, 40, &CreerInstance<TCLabel>);
    TCComposant *b = f.CreerComposantSurFeuille(40, 80, &CreerInstance<TCShape>);
    f.ChangerSelection(a, false);
    f.ChangerSelection(b, true);
    f.Copier(TFormEdition::PressePapiers());
    f.Coller();
    f.Coller();
    QList<TCComposant *> elements = Elements(f);
    ASSERT_EQ(elements.size(), 6);
    EXPECT_EQ(elements.at(4)->BoundsRect().Left, 60);
    EXPECT_EQ(elements.at(5)->Top, 100);
    EXPECT_EQ(dynamic_cast<TCShape *>(elements.at(5)) != nullptr, true);

    // Typing takes a snapshot; undo brings the former text back once.
    f.ChangerSelection(a, false);
    QChar c = u'Z';
    f.FormKeyPress(c);
    EXPECT_EQ(a->Caption, u"Z"_s);
    EXPECT_TRUE(f.Action(u"ActionQELBoutonAnnuler"_s)->isEnabled());
    f.Annuler();
    TCComposant *restaure = f.ComposantFocalise();
    ASSERT_NE(restaure, nullptr);
    EXPECT_EQ(restaure->Caption, u"#VIDE"_s);
    EXPECT_FALSE(f.Action(u"ActionQELBoutonAnnuler"_s)->isEnabled());

    // Keys as the sheet receives them: Delete types nothing into the selected label, a letter does, and
    // undo brings the text back.
    f.ChangerSelection(restaure, false);
    const auto touche = [&](int Cle, const QString &Texte) {
        QKeyEvent appui(QEvent::KeyPress, Cle, Qt::NoModifier, Texte);
        QApplication::sendEvent(&f, &appui);
    };
    touche(Qt::Key_Delete, QString(QChar(0x7f)));
    EXPECT_EQ(f.ComposantFocalise()->Caption, u"#VIDE"_s);
    touche(Qt::Key_A, u"a"_s);
    EXPECT_EQ(f.ComposantFocalise()->Caption, u"a"_s);
    f.Annuler();
    ASSERT_NE(f.ComposantFocalise(), nullptr);
    EXPECT_EQ(f.ComposantFocalise()->Caption, u"#VIDE"_s);

    // Bring to front: last written; send to back: first.
    TListeComposants &liste = f.FondDePage().LComposant(1)->ComposantsEnfants();
    f.ChangerSelection(b, false);
    f.MenuItemAvantPlanClick();
    EXPECT_EQ(liste.LComposant(liste.NbComposants()), b);
    f.MenuItemArrierePlanClick();
    EXPECT_EQ(liste.LComposant(1), b);

    // Delete with nothing selected focuses the last element of the first band.
    const int avant = liste.NbComposants();
    f.EffacerContenus(true);
    EXPECT_EQ(liste.NbComposants(), avant - 1);
    f.Selecteurs().DetruireSelecteurs();
    f.EffacerContenus(true);
    EXPECT_EQ(f.ComposantFocalise(), liste.LComposant(liste.NbComposants()));

    // Selection by kind: figures match every figure.
    f.Selecteurs().DetruireSelecteurs();
    f.CreerComposantSurFeuille(300, 300, &CreerInstance<TCCercle>);
    f.Selecteurs().DetruireSelecteurs();
    EXPECT_EQ(f.SelectionTypeComposant(&CreerInstance<TCShape>), 3);
}

TEST_F(FormEditionTest, ToolboxAndAlignment)
{
    TFormEdition f;
    f.NouveauDocument(false, 0);
    QList<TCComposant *> c;
    for (QPoint p : {QPoint(40, 40), QPoint(100, 100), QPoint(200, 300)}) {
        c << f.CreerComposantSurFeuille(p.x(), p.y(), &CreerInstance<TCShape>);
        c.last()->Width = 50 + p.x();
    }
    f.Selecteurs().DetruireSelecteurs();
    for (TCComposant *e : c)
        f.ChangerSelection(e, true);
    TFormBoiteAOutils &outils = TFormEdition::BoiteAOutils();
    // A data field keeps the selection; a rectangle clears it; both arm their kind.
    ASSERT_TRUE(outils.Presser(u"SpeedButtonRubrique"_s));
    EXPECT_EQ(f.Selecteurs().Nombre(), 3);
    EXPECT_EQ(f.TypeCreationComposant, &CreerInstance<TCRubrique>);
    TFormAssistantAlignement &alignement = TFormEdition::AssistantAlignement();
    alignement.Aligner(TFormAssistantAlignement::alADroite);
    EXPECT_EQ(c[0]->Left + c[0]->Width, 450);
    EXPECT_EQ(c[1]->Left + c[1]->Width, 450);
    EXPECT_EQ(c[2]->Left, 200);
    alignement.Aligner(TFormAssistantAlignement::alBordHaut);
    EXPECT_EQ(c[1]->Top, 20);
    outils.Presser(u"SpeedButtonShape"_s);
    EXPECT_EQ(f.Selecteurs().Nombre(), 0);
    // The next click creates one and goes back to selection.
    Souris(f, QEvent::MouseButtonPress, {500, 700});
    Souris(f, QEvent::MouseButtonRelease, {500, 700});
    EXPECT_EQ(f.TypeCreationComposant, nullptr);
    EXPECT_TRUE(outils.Bouton(u"SpeedButtonSelection"_s)->isChecked());
    EXPECT_EQ(Elements(f).size(), 4);
    // With one element only, the relative alignments do nothing.
    const int gauche = f.ComposantFocalise()->Left;
    alignement.Aligner(TFormAssistantAlignement::alAGauche);
    EXPECT_EQ(f.ComposantFocalise()->Left, gauche);
}

TEST_F(FormEditionTest, PrintingThroughCopiesAndExports)
{
    TFormEdition f;
    f.OuvrirFichier(ModelesEssai::Ecrire(u"fond"_s, u"impression.mqt"_s));
    const QList<TCComposant *> elements = Elements(f);
    const TRect avant = elements.at(0)->BoundsRect();
    f.resize(500, 400);
    f.ScrollingXY(300, 500);
    f.TransfererFeuille(TDestinationImpression::diPrevu);
    ASSERT_EQ(Peripheriques::Apercu().PageCount(), 1);
    const QImage defile = Peripheriques::Apercu().ImagePage(1);
    EXPECT_EQ(f.ScrollX(), 0);
    EXPECT_EQ(f.ScrollY(), 0);
    EXPECT_EQ(elements.at(0)->BoundsRect(), avant);
    f.TransfererFeuille(TDestinationImpression::diPrevu);
    EXPECT_EQ(Peripheriques::Apercu().ImagePage(1), defile);
    EXPECT_THROW(f.TransfererFeuille(TDestinationImpression::diPDF), EMoteurImpression);
    // The preview command shows the recorded page in a window of its own.
    f.Action(u"ActionQELBoutonApercuAvtImpression"_s)->trigger();
    auto *apercu = f.findChild<QDialog *>(u"FormApercuEditeur"_s);
    ASSERT_NE(apercu, nullptr);
    EXPECT_TRUE(apercu->isVisible());
    EXPECT_EQ(Peripheriques::Apercu().ImagePage(1), defile);
    // Its tool bar: the page shown of the pages (one: no move offered), the zoom, and closing.
    auto *page = apercu->findChild<QLabel *>(u"LabelPage"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), u"Page 1 / 1"_s);
    const auto commande = [apercu](const QString &Nom) { return apercu->findChild<QAction *>(Nom); };
    for (const QString &nom :
         {u"ToolButtonPremier"_s, u"ToolButtonPrecedent"_s, u"ToolButtonSuivant"_s, u"ToolButtonDernier"_s}) {
        ASSERT_NE(commande(nom), nullptr) << nom.toStdString();
        EXPECT_FALSE(commande(nom)->isEnabled()) << nom.toStdString();
    }
    ASSERT_NE(commande(u"ToolButtonImprimer"_s), nullptr);
    EXPECT_EQ(commande(u"ToolButtonImprimer"_s)->toolTip(), u"Imprimer (Ctrl+P)"_s);
    auto *vue = apercu->findChild<TPreview *>();
    ASSERT_NE(vue, nullptr);
    commande(u"ToolButtonAjuster"_s)->trigger();
    const int zoom = vue->Zoom();
    commande(u"MenuItemZoomAvant"_s)->trigger();
    EXPECT_GT(vue->Zoom(), zoom);
    commande(u"ToolButtonAjuster"_s)->trigger();
    EXPECT_EQ(vue->Zoom(), zoom);
    commande(u"ToolButtonFermer"_s)->trigger();
    EXPECT_FALSE(apercu->isVisible());

    // Only plain, oriented and short labels are exported as texts; only fields from the selection.
    TFormEdition g;
    g.NouveauDocument(false, 0);
    g.SetNomFichier(u"/modeles/essai.mqt"_s);
    auto *inverse = g.CreerComposantSurFeuille(40, 40, &CreerInstance<TCLabelReverse>);
    inverse->Caption = u"Inversé"_s;
    auto *champ = static_cast<TCRubrique *>(g.CreerComposantSurFeuille(40, 80, &CreerInstance<TCRubrique>));
    champ->SetCode(u"NOM"_s);
    TCComposant *figure = g.CreerComposantSurFeuille(40, 120, &CreerInstance<TCShape>);
    g.CreerComposantSurFeuille(40, 160, &CreerInstance<TCLabel>)->Caption = u"Période"_s;
    const QString textes = TestSupport::ProcessFolder() + u"/textes.txt"_s;
    g.ExporterTextes(textes);
    // UTF-8, as every text written for users.
    EXPECT_EQ(ModelesEssai::Octets(textes), "Editeur: fonction d'exportation de textes.\r\nFichier : "
                                            "\"/modeles/essai.mqt\"\r\n\r\nP\xC3\xA9riode\r\n");
    const QString rubriques = TestSupport::ProcessFolder() + u"/rubriques.txt"_s;
    g.Selecteurs().DetruireSelecteurs();
    EXPECT_FALSE(g.ExporterRubriques(rubriques));
    EXPECT_EQ(Messages.value(0), u"Aucun élément sélectionné !"_s);
    g.ChangerSelection(champ, false);
    g.ChangerSelection(figure, true);
    ASSERT_TRUE(g.ExporterRubriques(rubriques));
    EXPECT_EQ(ModelesEssai::Octets(rubriques), champ->Caption.toUtf8() + "\r\n");
}

TEST_F(FormEditionTest, ClosingAsksAndKeepsUnsavedWork)
{
    TFormEdition f;
    f.NouveauDocument(false, 1);
    EXPECT_EQ(f.FondDePage().LComposant(1)->Width, 1078);
    f.CreerComposantSurFeuille(40, 40, &CreerInstance<TCShape>);
    ASSERT_FALSE(f.Enregistre);
    // Yes on a document never named, with the file choice cancelled: nothing is lost.
    f.SurChoisirFichier = [](const QString &) { return QString(); };
    Reponses = {mrYes};
    EXPECT_FALSE(f.FermerDocument());
    EXPECT_EQ(f.FondDePage().NbComposants(), 1);
    Reponses = {mrCancel};
    bool accepter = true;
    f.FormClose(accepter);
    EXPECT_FALSE(accepter);
    Reponses = {mrNo};
    f.FormClose(accepter);
    EXPECT_TRUE(accepter);
    EXPECT_EQ(Questions.value(0),
              u"SANSTITRE.MQT [Sans titre (Auteur inconnu)] a été modifié, voulez-vous l'enregistrer ?"_s);

    // Saved, then its elements clicked, chosen by kind or searched: closing asks nothing.
    TFormEdition g;
    g.OuvrirFichier(ModelesEssai::Ecrire(u"fond"_s, u"enregistre.mqt"_s));
    g.CreerComposantSurFeuille(40, 500, &CreerInstance<TCShape>);
    ASSERT_TRUE(g.Action(u"ActionQELBoutonEnregistrer"_s)->isEnabled());
    g.Action(u"ActionQELBoutonEnregistrer"_s)->trigger();
    Souris(g, QEvent::MouseButtonPress, {100, 60});
    Souris(g, QEvent::MouseButtonRelease, {100, 60});
    ASSERT_NE(g.ComposantFocalise(), nullptr);
    g.SelectionTypeComposant(&CreerInstance<TCShape>);
    g.SelectionComposantsStyle();
    Questions.clear();
    accepter = false;
    g.FormClose(accepter);
    EXPECT_TRUE(accepter);
    EXPECT_TRUE(Questions.isEmpty()) << qPrintable(Questions.join(u'|'));
}

TEST_F(FormEditionTest, OptionsAndRulers)
{
    TFormOptions &options = TFormEdition::Options();
    options.InitialiserOptions();
    EXPECT_EQ(options.ListeMinutes()->currentText(), u"30"_s);
    EXPECT_TRUE(options.AncrageComposantStyle());
    TRegistryKey cle;
    ASSERT_TRUE(cle.Ouvrir(HKEY_CURRENT_USER, TFormOptions::Cle(), false));
    EXPECT_EQ(cle.Valeurs().size(), 7);

    EXPECT_EQ(options.CaseAncrage()->text(), u"Ancrage des composants de style"_s);

    // The window's own OK re-arms the open designer's timer: turned off, it stops at once.
    TFormEdition f;
    f.NouveauDocument(false, 0);
    auto *ok = options.findChild<QPushButton *>(u"BitBtnOK"_s);
    ASSERT_NE(ok, nullptr);
    options.show();
    options.CaseEnregistrementAutomatique()->setChecked(true);
    options.ListeMinutes()->setCurrentIndex(0);
    ok->click();
    EXPECT_TRUE(f.Timer().isActive());
    EXPECT_EQ(f.Timer().interval(), 60000);
    options.show();
    options.CaseEnregistrementAutomatique()->setChecked(false);
    ok->click();
    EXPECT_FALSE(f.Timer().isActive());
    // A change cancelled in the window does not stay in force.
    options.CaseCompression()->setChecked(true);
    options.reject();
    options.InitialiserOptions();
    EXPECT_FALSE(options.Compression());

    TRegle regle;
    regle.resize(1500, 16);
    EXPECT_EQ(regle.NombreGraduations(), 80);
    EXPECT_EQ(TRegle::PositionGraduation(1), 19);
    EXPECT_EQ(TRegle::PositionGraduation(2), 38);
    EXPECT_EQ(regle.PositionMarque(), 2);
    regle.SetPosition(100);
    EXPECT_EQ(regle.PositionMarque(), 1498);
}
