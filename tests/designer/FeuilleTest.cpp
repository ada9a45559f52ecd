// The template sheet: loading and writing templates (offsets, write order, failed saves), bands
// inserted and deleted, the caption, key dispatch and the focus moves between elements.
#include "designer/Feuille.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "tests/designer/ModelesEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The sheet alone: selecting only records what was selected.
class TFeuilleEssai : public TCFenetre
{
public:
    // Holds what the last non-multi selection left, plus each multi selection since, in call
    // order; the focus test compares it as a whole.
    QList<TCComposant *> Selection;
    QStringList Touches;
    void ChangerSelection(TCComposant *Composant, bool Multi) override
    {
        // A plain selection replaces the list, so after several single moves only the last target
        // remains.
        if (!Multi)
            Selection.clear();
        Selection.append(Composant);
    }
    // The Ctrl, Shift and Alt overrides only log their name and never reach TCFenetre, so no
    // modified key acts on the sheet here.
    void TraiterToucheCtrl(int &) override { Touches << u"ctrl"_s; }
    void TraiterToucheShift(int &) override { Touches << u"shift"_s; }
    void TraiterToucheAlt(int &) override { Touches << u"alt"_s; }
    void TraiterTouche(int &Key) override
    {
        // Logged before handing over to the base class; this is the only key override that still
        // runs the real handling.
        Touches << u"aucune"_s;
        TCFenetre::TraiterTouche(Key);
    }
};

} // namespace

// Round trip per template: load, scroll, write to another path, then compare bytes. Equality means
// that the writer adds nothing variable and that the scroll offset does not leak into the stored
// coordinates.
TEST(FeuilleTest, ATemplateLoadedAndSavedIsTheSameFileAndPrintsTheSamePages)
{
    for (const QString &nom : {u"fond"_s, u"liste"_s}) {
        SCOPED_TRACE(nom.toStdString());
        const QString source = ModelesEssai::Ecrire(nom);
        TFeuilleEssai feuille;
        feuille.resize(600, 400);
        feuille.RecupererSurFeuille(source);
        EXPECT_EQ(feuille.NomFichier(), source);
        // The page starts 20 pixels right of and below the sheet origin.
        EXPECT_EQ(feuille.FondDePage().DebutX(), 20);
        EXPECT_EQ(feuille.FondDePage().DebutY(), 20);
        // LComposant counts from 1, so this is the first band; loading must leave it active.
        EXPECT_EQ(feuille.BandeActive(), feuille.FondDePage().LComposant(1));

        // Written while scrolled: the same rectangles, and the sheet stays where it was.
        feuille.ScrollingXY(300, 500);
        // The copy gets its own path so that the source stays untouched as the reference for the
        // comparisons below.
        const QString copie = TestSupport::ProcessFolder() + u"/copie-"_s + nom + u".mqt"_s;
        feuille.EnregistrerFeuille(copie);
        EXPECT_EQ(feuille.ScrollX(), 300);
        EXPECT_EQ(feuille.ScrollY(), 500);
        EXPECT_EQ(ModelesEssai::Octets(copie), ModelesEssai::Octets(source));
        // Printed pages are compared for "fond" only; "liste" is checked by its bytes alone.
        if (nom == u"fond"_s) {
            EXPECT_EQ(ModelesEssai::PagesImprimees(copie), ModelesEssai::PagesImprimees(source));
        }
    }
}

TEST(FeuilleTest, AFailedSaveKeepsThePreviousFile)
{
    const QString source = ModelesEssai::Ecrire(u"fond"_s);
    const QByteArray avant = ModelesEssai::Octets(source);
    TFeuilleEssai feuille;
    // Loading first gives the sheet a name and bands, which the refused load further down must
    // leave in place.
    feuille.RecupererSurFeuille(source);
    // A caption the record cannot hold stops the writing half-way.
    auto *label = static_cast<TCLabel *>(feuille.CreerComposantSurFeuille(60, 60, &CreerInstance<TCLabel>));
    label->Caption = QString(300, u'x');
    // The save targets the very file that was loaded, so output cut short by the exception would
    // show up in the byte comparison that follows.
    EXPECT_THROW(feuille.EnregistrerFeuille(source), EMoteurImpression);
    EXPECT_EQ(ModelesEssai::Octets(source), avant);

    // A file the reader refuses leaves the sheet as it was.
    const QString faux = TestSupport::ProcessFolder() + u"/faux.mqt"_s;
    QFile f(faux);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pas un modele");
    // Closed before the sheet reads it, so that the buffered text is really on disk.
    f.close();
    const int bandes = feuille.FondDePage().NbComposants();
    EXPECT_THROW(feuille.RecupererSurFeuille(faux), EMoteurImpression);
    EXPECT_EQ(feuille.NomFichier(), source);
    EXPECT_EQ(feuille.FondDePage().NbComposants(), bandes);
}

TEST(FeuilleTest, BandsInsertedAndDeletedStayStacked)
{
    TFeuilleEssai feuille;
    for (TTypeBande type : {TTypeBande::tbHautDePage, TTypeBande::tbDetail, TTypeBande::tbBasDePage}) {
        auto *bande =
            static_cast<TCBande *>(feuille.CreerComposantSurFeuille(20, 20, &CreerInstance<TCBande>));
        bande->SetTypeBande(type);
        bande->Height = 100;
    }
    // Height was assigned directly, so the bands are restacked here before anything is placed on
    // them: three bands of 100 from 20 start at 20, 120 and 220.
    feuille.FondDePage().RecalculerHauteurBandes();
    // One label per band: 30 falls in 20-120, 150 in 120-220 and 250 in 220-320.
    TCComposant *haut = feuille.CreerComposantSurFeuille(40, 30, &CreerInstance<TCLabel>);
    TCComposant *detail = feuille.CreerComposantSurFeuille(40, 150, &CreerInstance<TCLabel>);
    TCComposant *pied = feuille.CreerComposantSurFeuille(40, 250, &CreerInstance<TCLabel>);
    EXPECT_EQ(detail->GetBandeMere(), feuille.FondDePage().LComposant(2));

    // Inserted at position 2 with height 40 and activated: the bands below and their labels shift
    // by 40, so 150 becomes 190 and 250 becomes 290, while the label at 30 stays.
    TCBande *nouvelle =
        feuille.InsererBande(2, 40, true, TTypeBande::tbDebutRupture, &CreerInstance<TCRupture>);
    ASSERT_EQ(feuille.FondDePage().NbComposants(), 4);
    EXPECT_EQ(feuille.FondDePage().LComposant(2), nouvelle);
    EXPECT_EQ(feuille.BandeActive(), nouvelle);
    // Stacking rule: the first band starts at the page origin, 20, and each next one where the
    // previous ends, giving 20, 120, 160 and 260.
    int y = 20;
    for (TCComposant *bande : feuille.FondDePage().Elements()) {
        EXPECT_EQ(bande->Top, y);
        y += bande->Height;
    }
    EXPECT_EQ(haut->Top, 30);
    EXPECT_EQ(detail->Top, 190);
    EXPECT_EQ(pied->Top, 290);

    // The last band deleted with activation: the first becomes active and the elements move up.
    feuille.SupprimerBande(4, true);
    EXPECT_EQ(feuille.FondDePage().NbComposants(), 3);
    EXPECT_EQ(feuille.BandeActive(), feuille.FondDePage().LComposant(1));
    // Removing the 40-pixel break band undoes its shift: the detail band returns from 160 to 120
    // and its label from 190 to 150.
    feuille.SupprimerBande(2, false);
    EXPECT_EQ(detail->Top, 150);
    EXPECT_EQ(feuille.FondDePage().LComposant(2)->Top, 120);

    // The write order puts calculated fields after the others.
    auto *calcul = feuille.CreerComposantSurFeuille(40, 40, &CreerInstance<TCCalcul>);
    TListeComposants ordre;
    feuille.ClasserComposants(ordre, false);
    EXPECT_EQ(ordre.LComposant(ordre.NbComposants()), calcul);
    EXPECT_EQ(ordre.LComposant(1), haut);
}

TEST(FeuilleTest, CaptionAndKeys)
{
    TFeuilleEssai feuille;
    // Setting the name already in force must not refresh the caption, hence the counter rather
    // than the text, which would look the same either way.
    const int avant = feuille.NombreMAJTitre();
    feuille.SetNomFichier(feuille.NomFichier());
    EXPECT_EQ(feuille.NombreMAJTitre(), avant);
    // The literal is 29 characters long and one X makes it 30, the longest name shown whole; the Y
    // added below makes 31, and the folders collapse to "...".
    const QString trente = u"C:\\MODELES\\ETATS\\BULLETIN.MQT"_s + QString(30 - 29, u'X');
    ASSERT_EQ(trente.size(), 30);
    feuille.SetNomFichier(trente);
    EXPECT_EQ(feuille.windowTitle(), trente + u" [Sans titre (Auteur inconnu)]"_s);
    feuille.SetNomFichier(trente + u'Y');
    EXPECT_EQ(feuille.windowTitle(), u"C:\\...\\BULLETIN.MQTXY [Sans titre (Auteur inconnu)]"_s);

    // Ctrl wins over Shift, Shift over Alt.
    int touche = Qt::Key_A;
    feuille.FormKeyDown(touche, Qt::ControlModifier | Qt::ShiftModifier);
    feuille.FormKeyDown(touche, Qt::ShiftModifier | Qt::AltModifier);
    feuille.FormKeyDown(touche, Qt::AltModifier);
    feuille.FormKeyDown(touche, Qt::NoModifier);
    // Four calls and exactly four entries: each key press reaches a single handler, even with two
    // modifiers held.
    EXPECT_EQ(feuille.Touches, (QStringList{u"ctrl"_s, u"shift"_s, u"alt"_s, u"aucune"_s}));
}

TEST(FeuilleTest, FocusMovesInReadingOrderAndByDirection)
{
    TFeuilleEssai feuille;
    feuille.CreerComposantSurFeuille(20, 20, &CreerInstance<TCBande>);
    TListeComposants champs;
    QList<TCComposant *> c;
    // The first two fields differ by only 2 pixels in height and count as one row; the third lies
    // clearly below.
    for (QPoint p : {QPoint(10, 10), QPoint(100, 12), QPoint(10, 50)}) {
        TCComposant *champ = feuille.CreerComposantSurFeuille(p.x(), p.y(), &CreerInstance<TCDyna>);
        // With these sizes the first field ends left of the second and above the third, so the
        // arrow keys find a neighbour beyond its right and lower sides.
        champ->Width = 50;
        champ->Height = 20;
        champs.Ajoute(champ);
        c << champ;
    }
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[0], champs, false, TNiveauTab::ntDispo), c[1]);
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[1], champs, false, TNiveauTab::ntDispo), c[2]);
    // Tabbing wraps: forward from the last field to the first, and backward from the first to the
    // last.
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[2], champs, false, TNiveauTab::ntDispo), c[0]);
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[0], champs, true, TNiveauTab::ntDispo), c[2]);
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[2], champs, true, TNiveauTab::ntDispo), c[1]);
    // No field qualifies at this level, so the result is null and the selection is not touched.
    EXPECT_EQ(feuille.FocaliserAvecTabulation(c[0], champs, false, TNiveauTab::ntModif), nullptr);
    // Only the target of the last successful move remains, so the moves select without Multi.
    EXPECT_EQ(feuille.Selection, (QList<TCComposant *>{c[1]}));

    // Arrow keys: the nearest element beyond the focused one's facing side.
    EXPECT_EQ(feuille.FocaliserComposant(c[0], champs, Qt::Key_Right), c[1]);
    EXPECT_EQ(feuille.FocaliserComposant(c[0], champs, Qt::Key_Down), c[2]);
    // The field straight above wins over c[1], which is also higher but off to the right.
    EXPECT_EQ(feuille.FocaliserComposant(c[2], champs, Qt::Key_Up), c[0]);
    // Unlike tabbing, arrows do not wrap: with nothing further left the result is null.
    EXPECT_EQ(feuille.FocaliserComposant(c[0], champs, Qt::Key_Left), nullptr);
}
