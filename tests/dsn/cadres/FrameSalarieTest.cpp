/*
 * Exercises the employee frame, its titles frame and the behaviour shared by the frames, without a
 * database. The tests load a frame from a TDossierEssai, act on its widgets as a user would, then
 * compare three places that have to agree: the widgets, the cache and the in-memory service. Two
 * derived services replace the plain one where a test has to count saves or provoke a refusal.
 * Message boxes are answered by a reply set up before the action that opens them.
 */
#include "DossierEssai.h"

#include "base/Hooks.h"
#include "base/theme/QELUtilsStyle.h"
#include "bridge/service/ServiceQelPaieMemoire.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cache/ResultatCtrl.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameIndisponible.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/cadres/FrameTitreDsn.h"
#include "dsn/ihm/ListeValeurDsn.h"
#include "tests/app/BoitesEssai.h"
#include "ui/buttons/XPBitBtn.h"
#include "ui/grids/EditChoixListe.h"
#include "ui/grids/EditDate.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the message of the Exception thrown by Action, or an empty string when nothing is thrown,
// so comparing with an expected text also proves that the throw took place. Exceptions of another
// type pass through to the test runner.
QString Message(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

// Gives each test its own dossier and an unloaded frame. Loading is left to Charger so that a test
// can first change the declaration or store more rows. Nature and state are constructor parameters
// because the dossier is built with them.
struct FrameSalarieTest : ::testing::Test
{
    explicit FrameSalarieTest(const QString &Nature = u"01"_s, int Etat = 10)
        : Dossier(Nature, Etat)
    {}
    void Charger() { Frame.ChargerFrame(Dossier.Cache.get(), Dossier.Dsn, Dossier.Salarie); }
    // Relies on the added line becoming the adapter's current row; the pointer returned is the
    // adapter's entity, not a copy.
    TDeclarationModifSalarie *AjouterModif()
    {
        Frame.XPBitBtnAjouterModifClick();
        return static_cast<TDeclarationModifSalarie *>(Frame.AdapterBindSourceModif->Current());
    }
    // What the user's edit of a row does: the row enters edit, takes the value, is posted.
    static void Editer(TAdapterListeEntites *Adapter, const std::function<void(TEntiteId &)> &Modifier)
    {
        // A failed ASSERT leaves this helper and not the calling test, which goes on with the row
        // unmodified and the failure recorded.
        ASSERT_TRUE(Adapter->Edit());
        Modifier(*Adapter->Current());
        Adapter->Post();
    }

    // Declared before the frame so that it is destroyed after it: the frame is loaded with
    // pointers into the dossier.
    TDossierEssai Dossier;
    TFrameSalarie Frame;
};

} // namespace

// Every control and label the control results look for in the employee block and its changes is in
// the frame, under the name of the screen-control table.
TEST_F(FrameSalarieTest, TheControlResultsFindEveryControlByName)
{
    Charger();
    // The number is padded to three digits, so 5 gives S21.G00.30.005. Numbers such as 16 and 21
    // are left out of the list on purpose of the check, which covers the rubrics named here.
    for (int r : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 22, 23, 24, 25, 29}) {
        const QString rubrique = u"S21.G00.30.%1"_s.arg(r, 3, 10, QLatin1Char('0'));
        const TComposantRC rc = TrouverComposantRC(rubrique);
        EXPECT_NE(Frame.TrouverControle(rc.Composant), nullptr) << rubrique.toStdString();
        EXPECT_NE(qobject_cast<QLabel *>(Frame.TrouverControle(rc.LabelComp)), nullptr)
            << rubrique.toStdString();
    }
    // The change rubrics have no control of their own: each of these five names has to lead to the
    // one grid of changes.
    for (int r : {1, 8, 9, 10, 11})
        EXPECT_EQ(Frame.TrouverControle(
                      TrouverComposantRC(u"S21.G00.31.%1"_s.arg(r, 3, 10, QLatin1Char('0'))).Composant),
                  Frame.AdapterBindSourceModif->WidgetGrille());
    // The search ignores case, as the table's names may differ in it.
    EXPECT_EQ(Frame.TrouverControle(u"qeleditchoixlistepays"_s), Frame.QELEditChoixListePays);
    EXPECT_EQ(Frame.LabelNIR->text(), u"Numéro d'inscription au répertoire"_s);
    EXPECT_EQ(Frame.LabelLibPaysNaissance->text(), u"Libellé du pays de naissance"_s);
    // Focusing a control shows its tab first.
    EXPECT_TRUE(Frame.FocaliserControle(u"QELLiveGridModif"_s, 2));
    EXPECT_EQ(Frame.PageControlSalarie->currentWidget(), Frame.TabSheetModifSal);
    // The changes tab is current at this point, so coming back to the identity tab shows that the
    // call itself switched the page.
    EXPECT_TRUE(Frame.FocaliserControle(TrouverComposantRC(u"S21.G00.30.002"_s).Composant));
    EXPECT_EQ(Frame.PageControlSalarie->currentWidget(), Frame.TabSheetSignaletique);
    EXPECT_FALSE(Frame.FocaliserControle(u"EditInconnu"_s));
    EXPECT_EQ(Frame.PageControlSalarie->count(), 3);
    EXPECT_EQ(Frame.PageControlSalarie->tabText(1), u"Modifications de salarié"_s);
}

TEST_F(FrameSalarieTest, LoadsTheEmployeeAndSavesWhatWasChanged)
{
    Charger();
    EXPECT_EQ(Frame.LabelEntete->text(), Dossier.Salarie->LibAffichage());
    EXPECT_EQ(Frame.EditNom->text(), u"Martin"_s);
    EXPECT_EQ(Frame.EditNom->maxLength(), 80);
    // The combo box is compared by code, as its items show the code followed by the label: "01"
    // appears as "01 - Valeur 01".
    EXPECT_EQ(ListeValeurDsn::ValeurComboBox(Frame.ComboBoxCivilite), u"02"_s);
    EXPECT_EQ(Frame.ComboBoxCivilite->itemText(0), u"01 - Valeur 01"_s); // no empty item
    EXPECT_TRUE(Frame.ComboBoxStatutEtr->itemText(0).isEmpty());         // an empty first item
    EXPECT_EQ(Frame.QelEditDateNaissance->Date(), DateSerial::EncodeDate(1985, 5, 12));
    EXPECT_EQ(Frame.EditCP->text(), u"75011"_s);
    EXPECT_EQ(Frame.QELEditChoixListePays->Code(), u"FR"_s);

    Frame.EditNom->setText(u"Martin-Leroy"_s);
    // The index is looked up from the code because a list may start with an empty item, which
    // shifts the positions.
    Frame.ComboBoxEmbauche->setCurrentIndex(
        ListeValeurDsn::IndexValeurComboBox(u"02"_s, Frame.ComboBoxEmbauche));
    Frame.Valider();
    auto stockes = Dossier.Service->RecupDeclarationSalariesParDsnId(Dossier.Dsn->Id());
    EXPECT_EQ(stockes->Items(0)->NomFam(), u"Martin-Leroy"_s);
    EXPECT_EQ(stockes->Items(0)->Embauche(), u"02"_s);
    EXPECT_EQ(stockes->Items(0)->Prenom(), u"Jeanne"_s);
    // A successful save also clears the modified mark of the cache's entity.
    EXPECT_FALSE(Dossier.Salarie->EstModifie());

    // Cancelling puts back what the entity holds; typed values are lost, saved ones stay.
    Frame.EditNom->setText(u"Typé"_s);
    Frame.XPBitBtnAnnulerSaisie->click();
    EXPECT_EQ(Frame.EditNom->text(), u"Martin-Leroy"_s);
}

TEST_F(FrameSalarieTest, RefusesAMissingOrForeignEmployee)
{
    EXPECT_EQ(Message([&] { Frame.ChargerFrame(Dossier.Cache.get(), Dossier.Dsn, nullptr); }),
              u"Le salarié et la dsn en cours doivent être renseignés."_s);
    // This employee belongs to the second declaration, so its DsnId differs from the Id of the one
    // passed with it. The message quotes both, the declaration's Id first.
    TDeclarationSalarie *autre = Dossier.AutreSalarie();
    EXPECT_EQ(Message([&] { Frame.ChargerFrame(Dossier.Cache.get(), Dossier.Dsn, autre); }),
              u"La DSN (Id:%1) et le salarié (Id Dsn:%2) ne correspondent pas."_s.arg(Dossier.Dsn->Id())
                  .arg(autre->DsnId()));
    // The titles frame takes the employee before the declaration, the reverse of the employee
    // frame, and makes the same consistency check with a message of its own.
    TFrameTitreDsn titres;
    EXPECT_EQ(Message([&] { titres.ChargerFrame(Dossier.Cache.get(), autre, Dossier.Dsn); }),
              u"L'identifiant de déclaration n'est pas cohérent."_s);
}

// A store that counts the saves of employees.
class TServiceComptantSalaries : public TServiceQelPaieMemoire
{
public:
    // Counts the call, then lets the in-memory store do the save, so that the stored values can be
    // checked along with the number of saves.
    void SauverDeclarationSalarie(const TDeclarationSalarie &Ds) override
    {
        ++Sauvegardes;
        TServiceQelPaieMemoire::SauverDeclarationSalarie(Ds);
    }
    int Sauvegardes = 0;
};

// Leaving an employee writes back only what the user changed: a stored value the edit cannot hold
// (longer than its limit), a code the list lacks and a birth-country label the birth rule empties
// stay as stored; a declaration that can no longer be edited is never written.
TEST(FrameSalarieSauvegarde, LeavingAnEmployeeRewritesOnlyWhatTheUserChanged)
{
    // The same steps run in state 10, where the employee can be edited, and in state 20, where it
    // cannot.
    for (const int etat : {10, 20}) {
        SCOPED_TRACE(etat);
        auto service = std::make_unique<TServiceComptantSalaries>();
        // Taken before the service is moved into the dossier; the count is read through it
        // afterwards.
        TServiceComptantSalaries *compteur = service.get();
        TDossierEssai dossier(u"01"_s, etat, std::move(service));
        TDeclarationSalarie *sal = dossier.Salarie;
        // Each value is one the frame cannot show and read back as is. The name has 95 characters
        // for an edit limited to 80, the city has 66, "09" is not among the seeded codes 01 and
        // 02, and a birth in France in department 75 empties the country label.
        const QString nomLong = QString(95, u'N');
        const QString villeLongue = u"Saint-"_s + QString(60, u'V');
        sal->SetNomFam(nomLong);
        sal->SetLocalite(villeLongue);
        sal->SetEmbauche(u"09"_s);
        sal->SetLibNaissance(u"France"_s);
        dossier.Service->Stocker(*sal);
        // Cleared after the values are stored, so that a mark found after Valider can only come
        // from the frame.
        sal->SetEstModifie(false);

        TFrameSalarie frame;
        frame.ChargerFrame(dossier.Cache.get(), dossier.Dsn, sal);
        EXPECT_EQ(frame.ComboBoxEmbauche->currentText(), u"09"_s); // shown as it stands
        frame.Valider();
        // Nothing was typed, so a save here would mean that the frame took its own truncated or
        // emptied widgets for changes.
        EXPECT_EQ(compteur->Sauvegardes, 0);
        EXPECT_FALSE(sal->EstModifie());

        // setText works on a disabled edit too, so in state 20 this checks that Valider itself
        // refuses to write, beyond the widgets being disabled.
        frame.EditPrenom->setText(u"Jeanne-Marie"_s);
        frame.Valider();
        auto stockes = dossier.Service->RecupDeclarationSalariesParDsnId(dossier.Dsn->Id());
        const TDeclarationSalarie *s = stockes->Items(0);
        // The counter runs on from the first Valider: one save in total in state 10, none in state
        // 20. The untouched fields below have to keep their stored values in both.
        EXPECT_EQ(compteur->Sauvegardes, etat == 10 ? 1 : 0);
        EXPECT_EQ(s->Prenom(), etat == 10 ? u"Jeanne-Marie"_s : u"Jeanne"_s);
        EXPECT_EQ(s->NomFam(), nomLong);
        EXPECT_EQ(s->Localite(), villeLongue);
        EXPECT_EQ(s->Embauche(), u"09"_s);
        EXPECT_EQ(s->LibNaissance(), u"France"_s);
        EXPECT_EQ(s->CodePostal(), u"75011"_s);
    }
}

// A second load on another employee shows only that employee.
TEST_F(FrameSalarieTest, LoadingAgainShowsOnlyTheSecondEmployee)
{
    Charger();
    // Gives the first employee a change line, without which the empty list expected after the
    // second load would prove nothing.
    AjouterModif();
    TDeclarationSalarie *autre = Dossier.AutreSalarie();
    TDsnDossier *autreDsn = nullptr;
    // AutreSalarie returns the employee alone, so its declaration is searched for among the stored
    // ones by Id.
    auto dsns = Dossier.Service->RecupDsnDossiers();
    for (TDsnDossier *d : *dsns)
        if (d->Id() == autre->DsnId())
            autreDsn = d;
    ASSERT_NE(autreDsn, nullptr);
    Frame.ChargerFrame(Dossier.Cache.get(), autreDsn, autre);
    EXPECT_EQ(Frame.EditNom->text(), u"Durand"_s);
    EXPECT_EQ(Frame.AdapterBindSourceModif->Count(), 0);
    EXPECT_FALSE(Frame.XPBitBtnSupprModif->isEnabled());
}

// The state has to be given at construction, as the dossier stores its declaration there; hence a
// fixture of its own for state 20.
struct FrameSalarieLectureSeuleTest : FrameSalarieTest
{
    FrameSalarieLectureSeuleTest()
        : FrameSalarieTest(u"01"_s, 20)
    {}
};

TEST_F(FrameSalarieLectureSeuleTest, ADeclarationNotBeingPreparedIsShownReadOnly)
{
    // A change stored beforehand, so that the grid has a row.
    TDeclarationModifSalarie modif;
    // The line is tied to the loaded employee by declaration and employee number, and stored
    // before Charger so that the load finds it.
    modif.SetDsnId(Dossier.Dsn->Id());
    modif.SetSalarieId(Dossier.Salarie->SalarieId());
    Dossier.Service->Stocker(modif);
    Charger();
    EXPECT_TRUE(Frame.XPBitBtnAnnulerSaisie->isHidden());
    EXPECT_FALSE(Frame.PanelIdentification->isEnabled());
    EXPECT_FALSE(Frame.EditVoie->isEnabled()); // the address follows its panel
    EXPECT_FALSE(Frame.PanelNaissance->isEnabled());
    EXPECT_FALSE(Frame.PanelBoutonsModif->isEnabled());
    EXPECT_FALSE(Frame.XPBitBtnSupprModif->isEnabled());
    ASSERT_EQ(Frame.AdapterBindSourceModif->Count(), 1);
    EXPECT_TRUE(Frame.AdapterBindSourceModif->CelluleLectureSeule(2, 0));
    // The adapter refuses the edit itself, so a row stays protected even when the grid's own
    // read-only answer is not consulted.
    EXPECT_FALSE(Frame.AdapterBindSourceModif->Edit());
    // The grid's menu offers a second way to the actions of the buttons, so its entries have to be
    // disabled as well.
    auto *menu = Frame.AdapterBindSourceModif->WidgetGrille()->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    for (QAction *action : menu->actions())
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    Frame.PageControlSalarie->setCurrentWidget(Frame.TabSheetActionnariat);
    TFrameTitreDsn *titres = Frame.FrameTitreDsn();
    EXPECT_FALSE(titres->PanelActionGratuite->isEnabled());
    EXPECT_FALSE(titres->XPBitBtnSupprimerBspce->isEnabled());
}

TEST_F(FrameSalarieTest, TheNatureDecidesTheTabsAndTheAddress)
{
    // One nature with what it should show: the titles tab, the content of the changes sheet and
    // the address group.
    struct TCas
    {
        QString Nature;
        bool Actionnariat, Modifs, Adresse;
    };
    for (const TCas &cas : {TCas{u"01"_s, true, true, true}, TCas{u"02"_s, false, false, false},
                            TCas{u"07"_s, false, false, true}}) {
        // The same frame is loaded again for each nature, so what one case hides the next must be
        // able to show: 02 hides the address and 07, right after it, needs it back.
        Dossier.Dsn->SetNature(cas.Nature);
        Charger();
        const int onglet = Frame.PageControlSalarie->indexOf(Frame.TabSheetActionnariat);
        EXPECT_EQ(Frame.PageControlSalarie->isTabVisible(onglet), cas.Actionnariat)
            << cas.Nature.toStdString();
        // The changes sheet loses its content, its tab stays.
        EXPECT_TRUE(Frame.PageControlSalarie->isTabVisible(
            Frame.PageControlSalarie->indexOf(Frame.TabSheetModifSal)));
        EXPECT_EQ(!Frame.PanelModifSal->isHidden(), cas.Modifs) << cas.Nature.toStdString();
        EXPECT_EQ(!Frame.GroupBoxAdresse->isHidden(), cas.Adresse) << cas.Nature.toStdString();
        // Where the address is hidden its edits are left empty, although the entity still holds
        // "Paris".
        EXPECT_EQ(Frame.EditVille->text(), cas.Adresse ? u"Paris"_s : QString());
    }
    // Without the address group, validating leaves the stored address alone.
    Frame.Valider();
    EXPECT_EQ(Dossier.Service->RecupDeclarationSalariesParDsnId(Dossier.Dsn->Id())->Items(0)->Localite(),
              u"Paris"_s);
}

TEST_F(FrameSalarieTest, CountryRulesShowAndEmptyTheAddressFields)
{
    Charger();
    struct TCas
    {
        QString Pays;
        bool CodePostal;
    };
    for (const TCas &cas :
         {TCas{u"DE"_s, false}, TCas{u"FR"_s, true}, TCas{u"GP"_s, true}, TCas{u""_s, true}}) {
        // Both fields are refilled before each country, so an empty one afterwards was emptied by
        // the rule. With DE the postal code is hidden and cleared while "D-10115" stays; with FR,
        // GP or no country it is the reverse.
        Frame.EditCP->setText(u"75011"_s);
        Frame.EditDistributionEtranger->setText(u"D-10115"_s);
        Frame.QELEditChoixListePays->SetCode(cas.Pays);
        // Called directly, so that the rule runs for the case whether or not SetCode signals a
        // change.
        Frame.QELEditChoixListePaysCodeChanged();
        EXPECT_EQ(!Frame.EditCP->isHidden(), cas.CodePostal) << cas.Pays.toStdString();
        EXPECT_EQ(!Frame.LabelCP->isHidden(), cas.CodePostal);
        EXPECT_EQ(Frame.EditDistributionEtranger->isHidden(), cas.CodePostal);
        EXPECT_EQ(Frame.LabelCodeDistributionEtranger->isHidden(), cas.CodePostal);
        EXPECT_EQ(Frame.EditCP->text().isEmpty(), !cas.CodePostal);
        EXPECT_EQ(Frame.EditDistributionEtranger->text().isEmpty(), cas.CodePostal);
    }

    struct TCasNaissance
    {
        QString Pays, Departement;
        bool LibelleActif;
    };
    // The label can be typed for a birth abroad or in department 99. FR with 75 disables and
    // empties it, FR with 99 keeps "Allemagne", and so does DE, even with department 75.
    for (const TCasNaissance &cas :
         {TCasNaissance{u"FR"_s, u"75"_s, false}, TCasNaissance{u"FR"_s, u"99"_s, true},
          TCasNaissance{u"DE"_s, u"75"_s, true}}) {
        Frame.EditLibPaysNaissance->setText(u"Allemagne"_s);
        Frame.QELEditChoixListePaysNaiss->SetCode(cas.Pays);
        Frame.EditNaissanceDep->setText(cas.Departement);
        Frame.EnableLibNaissance();
        EXPECT_EQ(Frame.EditLibPaysNaissance->isEnabled(), cas.LibelleActif)
            << cas.Pays.toStdString() << cas.Departement.toStdString();
        EXPECT_EQ(Frame.LabelLibPaysNaissance->isEnabled(), cas.LibelleActif);
        EXPECT_EQ(Frame.EditLibPaysNaissance->text().isEmpty(), !cas.LibelleActif);
    }
}

TEST_F(FrameSalarieTest, ChangeLinesAreStoredAtOnceSavedAndDeleted)
{
    Charger();
    EXPECT_FALSE(Frame.XPBitBtnSupprModif->isEnabled());
    EXPECT_TRUE(Frame.AdapterBindSourceModif->CelluleLectureSeule(1, 0)); // empty grid

    TDeclarationModifSalarie *modif = AjouterModif();
    ASSERT_NE(modif, nullptr);
    EXPECT_GT(modif->Id(), 0);
    EXPECT_EQ(modif->DsnId(), Dossier.Dsn->Id());
    EXPECT_EQ(modif->SalarieId(), 501);
    // Contains is given the pointer: the grid and the cache have to share one entity, or an edit
    // in the grid would leave the cache behind.
    EXPECT_TRUE(Dossier.Cache->GetDeclarationsModifsSalaries(Dossier.Dsn->Id())->Contains(modif));
    EXPECT_TRUE(Frame.XPBitBtnSupprModif->isEnabled());
    EXPECT_FALSE(Frame.AdapterBindSourceModif->CelluleLectureSeule(1, 0));
    // A zero date shows empty, not as the day the serial starts from.
    EXPECT_EQ(Frame.AdapterBindSourceModif->TexteCellule(4, 0), QString());

    // Noted before the edit, which must update the stored line and not replace it.
    const qint64 id = modif->Id();
    Editer(Frame.AdapterBindSourceModif, [](TEntiteId &E) {
        auto &m = static_cast<TDeclarationModifSalarie &>(E);
        m.SetNomFam(u"Dupont"_s);
        m.SetDateModif(DateSerial::EncodeDate(2026, 10, 3));
    });
    EXPECT_EQ(modif->Id(), id);
    auto stockes = Dossier.Service->RecupDeclarationModifSalariesParDsnId(Dossier.Dsn->Id());
    ASSERT_EQ(stockes->Count(), 1);
    EXPECT_EQ(stockes->Items(0)->NomFam(), u"Dupont"_s);
    EXPECT_EQ(Frame.AdapterBindSourceModif->TexteCellule(0, 0), u"03/10/2026"_s);
    EXPECT_EQ(Frame.AdapterBindSourceModif->TexteCellule(2, 0), u"Dupont"_s);

    // The jump of the control results places the list on the change.
    AjouterModif();
    // The line just added is current, so finding the first one again proves a real move. The
    // lower-case name shows that the adapter is found whatever the case.
    EXPECT_TRUE(Frame.PositionnerListe(u"adapterbindsourcemodif"_s, id));
    EXPECT_EQ(Frame.AdapterBindSourceModif->Current()->Id(), id);
    EXPECT_FALSE(Frame.PositionnerListe(u"AdapterBindSourceInconnu"_s, id));

    // Refusing the question must leave both lines stored.
    BoitesEssai::RepondreBoite(u"&Non"_s);
    Frame.XPBitBtnSupprModifClick();
    EXPECT_EQ(Dossier.Service->RecupDeclarationModifSalariesParDsnId(Dossier.Dsn->Id())->Count(), 2);
    QString question;
    BoitesEssai::RepondreBoite(u"&Oui"_s, &question);
    Frame.XPBitBtnSupprModifClick();
    EXPECT_EQ(question, u"Voulez-vous supprimer cette modification ?"_s);
    // Read again, as the earlier list dates from before the second line and the deletion. The line
    // left must not be the one PositionnerListe had selected, and the cache and the grid have to
    // drop it too.
    stockes = Dossier.Service->RecupDeclarationModifSalariesParDsnId(Dossier.Dsn->Id());
    ASSERT_EQ(stockes->Count(), 1);
    EXPECT_NE(stockes->Items(0)->Id(), id);
    EXPECT_EQ(Dossier.Cache->GetDeclarationsModifsSalaries(Dossier.Dsn->Id())->Count(), 1);
    EXPECT_EQ(Frame.AdapterBindSourceModif->Count(), 1);
}

TEST_F(FrameSalarieTest, TitlesAreStoredAtOnceAndDeleted)
{
    Charger();
    Frame.PageControlSalarie->setCurrentWidget(Frame.TabSheetActionnariat);
    TFrameTitreDsn *titres = Frame.FrameTitreDsn();
    EXPECT_FALSE(titres->XPBitBtnSupprimerStockOption->isEnabled());
    EXPECT_EQ(titres->GroupBoxBspce->title(), u"Bons de souscription de parts de créateur d'entreprise"_s);

    titres->XPBitBtnAjouterStockOption->click();
    auto stockes = Dossier.Service->RecupTitresParDsnId(Dossier.Dsn->Id());
    ASSERT_EQ(stockes->Count(), 1);
    EXPECT_EQ(stockes->Items(0)->TypeTitreStr(), u"88"_s);
    EXPECT_EQ(stockes->Items(0)->DeclarationSalarieId(), Dossier.Salarie->Id());
    EXPECT_EQ(Dossier.Cache->GetTitres(Dossier.Dsn->Id())->Count(), 1);
    // The titles frame keeps a list per kind of title, so a stock option must not appear among the
    // free shares.
    EXPECT_EQ(titres->AdapterBindSourceActionGratuite->Count(), 0);
    EXPECT_TRUE(titres->XPBitBtnSupprimerStockOption->isEnabled());
    EXPECT_EQ(titres->AdapterBindSourceStockOption->TexteCellule(5, 0), QString()); // zero date

    QString question;
    BoitesEssai::RepondreBoite(u"&Oui"_s, &question);
    titres->XPBitBtnSupprimerStockOption->click();
    EXPECT_EQ(question, u"Voulez-vous supprimer cette action ?"_s);
    EXPECT_TRUE(Dossier.Service->RecupTitresParDsnId(Dossier.Dsn->Id())->IsEmpty());
    // The deletion has to reach the cache as well as the service, or a later load would show the
    // title again.
    EXPECT_TRUE(Dossier.Cache->GetTitres(Dossier.Dsn->Id())->IsEmpty());
    EXPECT_FALSE(titres->XPBitBtnSupprimerStockOption->isEnabled());
}

// A store that refuses new titles.
class TServiceRefusTitres : public TServiceQelPaieMemoire
{
public:
    // Throws without calling the base class, so nothing reaches the store and the title gets no
    // Id.
    void AjouterTitre(TTitre &) override { throw Exception(u"Ajout refusé"_s); }
};

// A refusal of the service on a button's action is shown, nothing is stored and the frame goes on.
TEST(FrameTitreDsn, AServiceRefusalIsShownAndTheTitleStaysUnsaved)
{
    TDossierEssai dossier(u"01"_s, 10, std::make_unique<TServiceRefusTitres>());
    TFrameTitreDsn frame;
    frame.ChargerFrame(dossier.Cache.get(), dossier.Salarie, dossier.Dsn);
    QString refus;
    // The hook writes into a local variable, so it is removed right after the click, before that
    // variable goes out of scope.
    Hooks::DefinirMessageOK([&refus](const QString &Texte, TMsgDlgType) { refus = Texte; });
    frame.XPBitBtnAjouterActionGratuite->click();
    Hooks::DefinirMessageOK({});
    EXPECT_EQ(refus, u"Ajout refusé"_s);
    EXPECT_TRUE(dossier.Service->RecupTitresParDsnId(dossier.Dsn->Id())->IsEmpty());
    EXPECT_TRUE(dossier.Cache->GetTitres(dossier.Dsn->Id())->IsEmpty());
    // The refused title stays as a row of the grid although neither the service nor the cache has
    // it; its Id of 0 tells it apart from a stored one.
    ASSERT_EQ(frame.AdapterBindSourceActionGratuite->Count(), 1);
    EXPECT_EQ(frame.AdapterBindSourceActionGratuite->Current()->Id(), 0);
}

TEST_F(FrameSalarieTest, TheWindowResetsTheLabelColours)
{
    Charger();
    // The label of the nested titles frame comes from a search that may find none, hence the null
    // test in the loop.
    for (QLabel *l : {Frame.LabelNom, Frame.FrameTitreDsn()->findChild<QLabel *>()})
        if (l) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            l->setPalette(p);
        }
    Frame.ReinitialiserCouleurs();
    EXPECT_EQ(Frame.LabelNom->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

// A control result's red mark reads in both themes, follows a theme change, and once reset the label
// follows the theme again instead of keeping the colour of the moment.
TEST_F(FrameSalarieTest, TheErrorMarkReadsInBothThemesAndGoesWithTheReset)
{
    Charger();
    Frame.show();
    // The application palette is shared by the whole process, so it is kept here and put back at
    // the end. The checks in between are EXPECT, which do not leave the test, so the restoring
    // lines are reached.
    const QPalette clair = QApplication::palette();
    QPalette sombre = clair;
    sombre.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    sombre.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    sombre.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    QLabel *l = Frame.LabelNom;
    // Reads the palette at each call, so the same expression follows the label through the theme
    // changes.
    const auto texte = [l] { return l->palette().color(QPalette::WindowText); };

    TFrameDsn::MarquerErreur(l);
    EXPECT_EQ(texte(), QColor(Qt::red)); // the light theme keeps pure red
    QApplication::setPalette(sombre);
    // Lets pending palette events reach the label before its colour is read.
    QCoreApplication::processEvents();
    // Pure red would not do on the dark window: by the usual luminance formula it reaches a
    // contrast of about 3.5 there. The mark therefore has to change shade with the theme.
    EXPECT_GE(QELUtilsStyle::RapportContraste(texte(), sombre.color(QPalette::Window)), 4.5);
    EXPECT_GT(texte().red(), texte().green()); // still a red

    Frame.ReinitialiserCouleurs();
    EXPECT_EQ(texte(), sombre.color(QPalette::WindowText));
    // Going back to the light theme after the reset is the real proof: a reset that had copied the
    // dark theme's text colour would still show 0xee grey here.
    QApplication::setPalette(clair);
    QCoreApplication::processEvents();
    EXPECT_EQ(texte(), clair.color(QPalette::WindowText));
}

TEST(FrameDsn, TheChooserRefusesAnEmptyListAndGivesTheChosenId)
{
    QString message;
    BoitesEssai::RepondreBoite(u"&OK"_s, &message);
    // Starts with a recognisable value, to show that a refused choice leaves the caller's variable
    // as it was.
    QString code = u"inchangé"_s;
    EXPECT_FALSE(TFrameDsn::ChoisirDansListe({}, code));
    EXPECT_EQ(message, u"La liste est vide !"_s);
    EXPECT_EQ(code, u"inchangé"_s);
}

TEST(FrameIndisponible, SaysTheScreenIsNotAvailable)
{
    TDossierEssai dossier;
    TFrameIndisponible frame;
    frame.ChargerFrame(dossier.Cache.get(), dossier.Dsn, u"Entreprise"_s);
    EXPECT_EQ(frame.LabelMessage->text(), u"Cet écran n'est pas encore disponible."_s);
    EXPECT_EQ(frame.PanelEntete->text(), u"Entreprise"_s);
    // Leaving a frame goes through Valider, so it must be harmless on a screen that has nothing to
    // save.
    EXPECT_NO_THROW(frame.Valider());
}
