/*
 * Drives the report dialogs by setting their widgets and calling their handlers, then reads what
 * they wrote into the edition parameters. A parameter dialog first receives the parameters and a
 * set of reports through Preparer; ButtonValiderClick then checks the input and returns false when
 * it refuses it. The DialoguesEditions functions and the TAppelMoteurEdition environment are
 * shared by the program, so tests put their own functions there, and those that change the
 * environment put it back.
 */
#include "reports/ihm/FormsEditions.h"
#include "base/QELException.h"
#include "core/QELPaieDatabase.h"
#include "documents/ImpressionAnnexe.h"
#include "reports/AppelMoteurEdition.h"
#include "reports/EditionEtatPaiements.h"
#include "tests/reports/DonneesPaieEssai.h"
#include "tests/support/CheminsEssai.h"
#include "tools/modele/Description.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace DateSerial;
using namespace TMoteurEditions;

namespace {

class FormsEditions : public DonneesEditions::AvecDonneesEditions
{
protected:
    void SetUp() override
    {
        AvecDonneesEditions::SetUp();
        // Takes the place of a message box, which would wait for a user, and keeps the text. The
        // function captures this test object, so it is set again for each test.
        DialoguesEditions::Message() = [this](const QString &Texte, TMsgDlgType, QWidget *) {
            Messages << Texte;
        };
        DialoguesEditions::ChoisirDossier() = [this](QWidget *) { return Dossier; };
    }
    QStringList Messages;
    // Folder returned when a dialog asks for one; left empty, it stands for a choice given up.
    QString Dossier;
};

class EtatPaiementsDialogue : public DonneesEditions::AvecDonneesPaie
{
protected:
    void TearDown() override { ListeIntegrationQR::Vider(); }
};

} // namespace

TEST_F(FormsEditions, ThePeriodFollowsTheReportAndTheRadioButtons)
{
    auto p = Params();
    TFormParamsEdition f;
    f.Preparer(p.get(), {eTabChargesDetaille});
    EXPECT_EQ(f.windowTitle(), u"Tableau des Charges Détaillé"_s);
    EXPECT_TRUE(f.RadioPeriode(0)->isChecked());
    EXPECT_FALSE(f.DateTimePickerPerDeb->isEnabled());
    f.RadioPeriode(2)->setChecked(true);
    // setChecked does not emit clicked, so the handler that fills the pickers is called by hand.
    f.RadioButtonPerClick();
    EXPECT_EQ(f.DateTimePickerPerDeb->date(), QDate(2023, 12, 1));
    EXPECT_EQ(f.DateTimePickerPerFin->date(), QDate(2024, 2, 29));

    // The personnel register: five calendar years, CSV only, no filter.
    TFormParamsEdition registre;
    registre.Preparer(p.get(), {eRegistrePersonnel});
    EXPECT_EQ(registre.DateTimePickerPerDeb->date(), QDate(2019, 1, 1));
    // The picker holds the first day of December; validation stores the 31st, as
    // AMonthChosenIsTheWholeMonth checks.
    EXPECT_EQ(registre.DateTimePickerPerFin->date(), QDate(2024, 12, 1));
    EXPECT_TRUE(registre.FormatCSV->isChecked());
    EXPECT_FALSE(registre.FormatApercu->isEnabled());
    EXPECT_FALSE(registre.ButtonFiltresEtTris->isEnabled());
    EXPECT_TRUE(registre.RadioPeriode(3)->isChecked());
    // The tax sheet: the period group cannot be used.
    TFormParamsEdition fiscale;
    fiscale.Preparer(p.get(), {eFicheFiscale});
    EXPECT_FALSE(fiscale.GroupBoxPeriode->isEnabled());
    EXPECT_THROW(fiscale.Preparer(nullptr, {}), EQELException);
}

// Enter prints: the filters button, with the focus, does not take the dialog's default from "Valider".
TEST_F(FormsEditions, EnterValidatesWhicheverButtonHasTheFocus)
{
    auto p = Params();
    TFormParamsEdition f;
    f.Preparer(p.get(), {eCoutMoyenMainOeuvre});
    f.show();
    f.activateWindow();
    // Activation arrives through the window system after the call returns, so events are processed
    // for up to 100 rounds. Without an active window the button cannot get the focus.
    for (int i = 0; i < 100 && !f.isActiveWindow(); ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(f.isActiveWindow());
    f.ButtonFiltresEtTris->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.ButtonFiltresEtTris->hasFocus());
    // In a QDialog, an auto-default button becomes the default once it has the focus, and Enter
    // would then press it in place of "Valider".
    EXPECT_FALSE(f.ButtonFiltresEtTris->isDefault());
}

TEST_F(FormsEditions, ValidatingChecksThePeriodAndAsksTheExportFolder)
{
    auto p = Params();
    TFormParamsEdition f;
    f.Preparer(p.get(), {eTabChargesGlobal});
    // Moves the end before the start the dialog opened with, so validation must refuse the period.
    f.DateTimePickerPerFin->setDate(QDate(2024, 1, 1));
    EXPECT_FALSE(f.ButtonValiderClick());
    EXPECT_EQ(
        Messages,
        QStringList{
            u"La date de début ne peut être supérieure à la date de fin.\nVeuillez corriger la période saisie"_s});
    f.DateTimePickerPerFin->setDate(QDate(2024, 3, 31));
    f.FormatCSV->setChecked(true);
    EXPECT_FALSE(f.ButtonValiderClick()) << "no folder chosen";
    Dossier = FDossier.path();
    EXPECT_TRUE(f.ButtonValiderClick());
    EXPECT_EQ(p->Format(), TParamsEditionGen::fExportCSV);
    EXPECT_EQ(p->CheminExport(), FDossier.path());
    EXPECT_EQ(ToQDate(p->PeriodeFin()), QDate(2024, 3, 31));
}

// The pickers show months: whatever day they hold, the period stored runs from the first day of the
// start's month to the last day of the end's month.
TEST_F(FormsEditions, AMonthChosenIsTheWholeMonth)
{
    // De and A go into the pickers; Debut and Fin are the period expected in the parameters. The
    // payments row runs from 29 back to 1 February: the days are reversed but the month is the
    // same, so it is accepted and becomes 1 to 29 February.
    const struct
    {
        TMoteurEditions::TEdition Edition;
        QDate De, A, Debut, Fin;
    } cas[] = {
        {eTabChargesGlobal, {2023, 12, 15}, {2024, 2, 28}, {2023, 12, 1}, {2024, 2, 29}},
        {eTabChargesGlobal, {2024, 1, 31}, {2024, 4, 29}, {2024, 1, 1}, {2024, 4, 30}},
        {eEtatPaiements, {2024, 2, 29}, {2024, 2, 1}, {2024, 2, 1}, {2024, 2, 29}},
        // The sets the dialog opens on whole years: the end is December's last day.
        {eRegistrePersonnel, {}, {}, {2019, 1, 1}, {2024, 12, 31}},
        {eFicheFiscale, {}, {}, {2024, 1, 1}, {2024, 12, 31}},
    };
    for (const auto &c : cas) {
        auto p = Params();
        TFormParamsEdition f;
        f.Preparer(p.get(), {c.Edition});
        // Rows with null dates keep the period that Preparer chose for the report.
        if (c.De.isValid()) {
            f.RadioPeriode(3)->setChecked(true);
            // The handler can rewrite the pickers, so it runs before the dates are set.
            f.RadioButtonPerClick();
            f.DateTimePickerPerDeb->setDate(c.De);
            f.DateTimePickerPerFin->setDate(c.A);
        }
        // The personnel register exports to CSV only, so it needs a folder to validate.
        Dossier = FDossier.path();
        ASSERT_TRUE(f.ButtonValiderClick()) << c.A.toString().toStdString();
        EXPECT_EQ(ToQDate(p->PeriodeDeb()), c.Debut) << c.A.toString().toStdString();
        EXPECT_EQ(ToQDate(p->PeriodeFin()), c.Fin) << c.A.toString().toStdString();
    }

    // The paid-leave dialog's closing month is the whole month too.
    TParamsEditionCp cp(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                        FDossier.path(), FDossier.path(), {}, {}, {}, {},
                        TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)), int(D().Etab));
    TFormParamsEditionCP g;
    g.Preparer(1, &cp, {eCongesPayes});
    // Indexes count from 0: 1 is February and 7 is August. The change reaches the parameters
    // without a validation, and August, past the May closing, gives 1 June to 31 August.
    g.ComboBoxMois->setCurrentIndex(1);
    EXPECT_EQ(ToQDate(cp.PeriodeFin()), QDate(2024, 2, 29));
    g.ComboBoxMois->setCurrentIndex(7);
    EXPECT_EQ(ToQDate(cp.PeriodeDeb()), QDate(2024, 6, 1));
    EXPECT_EQ(ToQDate(cp.PeriodeFin()), QDate(2024, 8, 31));
}

// The payments state asked for February from a picker left on the 15th lists the payslips that end on
// the 29th.
TEST_F(EtatPaiementsDialogue, TheMonthChosenKeepsThePayslipsEndingAfterThePickersDay)
{
    DialoguesEditions::Message() = [](const QString &Texte, TMsgDlgType, QWidget *) {
        ADD_FAILURE() << Texte.toStdString();
    };
    // The parameters start on January, so the February payslips appear only if the dialog's choice
    // reached them.
    auto p = Params(0, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));
    TFormParamsEdition f;
    f.Preparer(p.get(), {eEtatPaiements});
    f.RadioPeriode(3)->setChecked(true);
    f.RadioButtonPerClick();
    f.DateTimePickerPerDeb->setDate(QDate(2024, 2, 15));
    f.DateTimePickerPerFin->setDate(QDate(2024, 2, 15));
    ASSERT_TRUE(f.ButtonValiderClick());
    TFormEtatPaiements etat;
    // Initialiser hands over the parameters that Charger relies on, so it comes first, and both
    // come after the validation that sets the period.
    etat.Initialiser(p.get(), {}, nullptr);
    etat.Charger();
    TDataSet &t = *etat.GetKbmMemTable();
    // One payslip for each of three contracts; an end left at 15 February would drop those ending
    // on the 29th.
    EXPECT_EQ(t.RecordCount(), 3);
    for (qint64 ctt : {D().ContratA, D().ContratB, ContratC})
        EXPECT_TRUE(t.Locate(u"EED_ACT_CODE"_s, ctt)) << ctt;
}

TEST_F(FormsEditions, ChargesTablesFilterAndSortByEstablishmentOnly)
{
    auto p = Params();
    // A criterion that the charges tables do not offer, so Preparer has to put it back to none.
    p->SetCritereTri(TParamsEditionGen::ctCategorie);
    TFormTriEdition tri;
    tri.Preparer(*p, {eTabchargesBordereau});
    EXPECT_EQ(p->CritereTri(), TParamsEditionGen::ctAucun);
    EXPECT_TRUE(tri.Criteres()[0]->isChecked());
    EXPECT_TRUE(tri.Criteres()[2]->isHidden() && tri.Criteres()[3]->isHidden());
    tri.Criteres()[1]->setChecked(true);
    tri.Ordres()[1]->setChecked(true);
    tri.ButtonValiderClick();
    EXPECT_EQ(p->CritereTri(), TParamsEditionGen::ctEtab);
    EXPECT_EQ(p->OrdreTri(), TParamsEditionGen::otDecroissant);

    TFormFiltreEdition filtre;
    filtre.Preparer(*p, {eTabChargesDetaille}, false);
    EXPECT_FALSE(filtre.Categories()->isEnabled());
    EXPECT_EQ(filtre.Etabs()->count(), 2);
    filtre.Etabs()->item(1)->setCheckState(Qt::Checked);
    filtre.ButtonValiderClick();
    EXPECT_EQ(p->Etabs().IdsSel(), QStringList{QString::number(Etab2)});
}

// The paid-leave dialog opens on the dossier's month (December here), not on January.
TEST_F(FormsEditions, PaidLeaveDialogOpensOnTheDossiersMonth)
{
    TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                       FDossier.path(), FDossier.path(), {}, {}, {}, {},
                       TPeriode(EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 1)), int(D().Etab));
    TFormParamsEditionCP f;
    f.Preparer(1, &p, {eCongesPayes});
    // The month is the item's data, 12 for December, where its index would be 11.
    EXPECT_EQ(f.ComboBoxMois->currentData().toInt(), 12);
    EXPECT_EQ(f.StaticTextPeriodeDebFin->text(), u"(Juin 2024 / Décembre 2024)"_s);
    EXPECT_EQ(ToQDate(p.PeriodeFin()), QDate(2024, 12, 31));
}

TEST_F(FormsEditions, PaidLeaveReferencePeriodStartsAfterTheClosingMonth)
{
    TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                       FDossier.path(), FDossier.path(), {}, {}, {}, {},
                       TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)), int(D().Etab));
    TFormParamsEditionCP f;
    f.Preparer(1, &p, {eCongesPayes});
    f.ComboBoxMois->setCurrentIndex(4); // May, the closing month
    // Up to the closing month the period starts in June of the year before, which gives twelve
    // months for May; from June on it starts in the same year, so August gives June to August
    // 2024.
    EXPECT_EQ(f.StaticTextPeriodeDebFin->text(), u"(Juin 2023 / Mai 2024)"_s);
    f.ComboBoxMois->setCurrentIndex(7);
    EXPECT_EQ(f.StaticTextPeriodeDebFin->text(), u"(Juin 2024 / Août 2024)"_s);
    EXPECT_EQ(ToQDate(p.PeriodeDeb()), QDate(2024, 6, 1));
    // Unticks the establishment the parameters were created with, so none is left and validation
    // is refused.
    p.Etabs().Deselectionner(QString::number(D().Etab));
    EXPECT_FALSE(f.ButtonValiderClick());
    EXPECT_EQ(Messages.last(), u"Veuillez selectionner au moins 1 établissement !"_s);
}

// Opened away from an establishment's row, every establishment is ticked: the report runs at once.
TEST_F(FormsEditions, PaidLeaveReportsTickEveryEstablishmentByDefault)
{
    TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                       FDossier.path(), FDossier.path(), {}, {}, {}, {},
                       TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)), 0);
    // The last constructor argument, 0, names no establishment, so whatever is ticked afterwards
    // comes from Preparer.
    ASSERT_FALSE(p.Etabs().PossedeFiltre());
    TFormParamsEditionCP f;
    f.Preparer(1, &p, {eCongesPayes});
    QStringList tous;
    for (const auto &e : p.Etabs().Elems())
        tous << e.first;
    ASSERT_FALSE(tous.isEmpty());
    EXPECT_EQ(p.Etabs().IdsSel(), tous);
    Messages.clear();
    EXPECT_TRUE(f.ButtonValiderClick());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

TEST_F(FormsEditions, GroupedReportsValidateOnceABoxIsChecked)
{
    TFormEditionGroupee f;
    EXPECT_FALSE(f.ButtonValider->isEnabled());
    // click runs the handlers as a user's click does, so the group's box follows its report, both
    // when it is ticked and when the last one is cleared.
    f.CheckBoxGlobal->click();
    EXPECT_TRUE(f.CheckBoxToutTableauDesCharges->isChecked());
    EXPECT_TRUE(f.ButtonValider->isEnabled());
    f.CheckBoxGlobal->click();
    EXPECT_FALSE(f.CheckBoxToutTableauDesCharges->isChecked());
    EXPECT_FALSE(f.ButtonValider->isEnabled());
    f.CheckBoxToutTableauDesCharges->click();
    EXPECT_TRUE(f.CheckBoxDetaille->isChecked() && f.CheckBoxBordereau->isChecked());
    EXPECT_EQ(f.Editions(), TEditions({eTabChargesDetaille, eTabChargesGlobal, eTabchargesBordereau}));
    // The general reduction's group is offered like the charges' one.
    f.CheckBoxToutTableauDesCharges->click();
    f.CheckBoxRedGlobale->click();
    EXPECT_TRUE(f.CheckBoxToutReducGenerale->isChecked());
    EXPECT_TRUE(f.ButtonValider->isEnabled());
    EXPECT_EQ(f.Editions(), TEditions({eReducGeneraleGlobale}));
    // The group's box is already ticked through its one report, so the first click clears the
    // group and the second ticks all of it.
    f.CheckBoxToutReducGenerale->click();
    f.CheckBoxToutReducGenerale->click();
    EXPECT_EQ(f.Editions(), TEditions({eReducGeneraleDetaillee, eReducGeneraleGlobale}));
    // A cancelled parameter dialog closes the window too, and runs nothing.
    int dialogues = 0;
    // The comma operator counts the call, then returns false, the answer of a cancelled dialog.
    f.DialogueParametres = [&](TParamsEdition &, TEditions) { return ++dialogues, false; };
    f.SetParams(Params());
    f.ButtonValiderClick();
    EXPECT_EQ(dialogues, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// The cabinet's annexes go through the parameter dialog with the generic kind, opened on the displayed
// month: the period and the establishments chosen there decide the contracts printed; given up, nothing
// is printed.
// The end of a CSV export and an empty report are said in information boxes, never as a question.
TEST_F(FormsEditions, TheReportsMessagesComeInInformationBoxes)
{
    auto &env = TAppelMoteurEdition::Environnement();
    // A copy, taken before Installer changes the shared environment, so that the last line can put
    // it back.
    const TAppelMoteurEdition::TEnvironnement avant = env;
    QList<TMsgDlgType> types;
    DialoguesEditions::Message() = [&types](const QString &, TMsgDlgType Type, QWidget *) { types << Type; };
    DialoguesEditions::Installer();
    // Installer has routed both calls to the Message function set above; a confirmation must
    // arrive there as information too.
    env.Confirmation(u"Export CSV terminé avec succès."_s);
    env.Information(u"Aucune information à imprimer"_s);
    EXPECT_EQ(types, (QList<TMsgDlgType>{mtInformation, mtInformation}));
    env = avant;
}

TEST_F(FormsEditions, AnnexesPrintThePeriodAndEstablishmentsOfTheDialog)
{
    QTemporaryDir etats;
    const QString mqt = etats.filePath(u"CMT.mqt"_s);
    DescriptionModele::EcrireModele(CheminEssai("SOURCE_DIR") + u"/tools/modele/demo/cmt.txt"_s, mqt);
    const QString annexe = etats.filePath(u"Règlement intérieur.cmt"_s);
    {
        QFile f(annexe);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi Annexe de [TEXTE;SAL_PRENOM#RA].\\par}");
    }
    auto &env = TAppelMoteurEdition::Environnement();
    const TAppelMoteurEdition::TEnvironnement avant = env;
    env.BaseSuperviseur = D().Superviseur->Base();
    env.RepTemp = env.RepCommun = env.RepBaseRef = FDossier.path();
    TQELPaieDossier dossier(u"D01"_s, D().Bases.Dossier.Nom(),
                            BasesSuperviseur::Structure(u"DB_PAIE.STRUCT"_s),
                            BasesSuperviseur::Connexion(D().Bases.Dossier));
    QList<TEditions> demandes;
    QStringList titres;
    QList<QDate> mois;
    bool accepter = false;
    // January 2024 at the first establishment: its contract of 2020, not the one that starts in
    // February, nor the other establishment's.
    env.DialogueParametres = [&](TParamsEdition &P, TEditions E) {
        demandes << E;
        // The dialog as the program shows it: titled after the annex.
        TFormParamsEdition dialogue;
        // Prepared but not run: its title is read, then the period it opened on, before the lines
        // below change that period.
        dialogue.Preparer(&P, E);
        titres << dialogue.windowTitle();
        mois << ToQDate(P.PeriodeDeb()) << ToQDate(P.PeriodeFin());
        // The choices are written even when the answer will be false, so the first call also shows
        // that a refusal prints nothing whatever was chosen.
        P.SetPeriodeDeb(EncodeDate(2024, 1, 1));
        P.SetPeriodeFin(EncodeDate(2024, 1, 1));
        P.Etabs().Selectionner(QString::number(D().Etab));
        return accepter;
    };
    const auto imprimer = [&] {
        return TAppelMoteurEdition::AppelerEditionAnnexe(dossier, D().Commune->Base(), u"202402"_s, {annexe},
                                                         0, mqt, false);
    };
    // accepter is still false: the dialog is asked for once and no preview is created.
    EXPECT_EQ(imprimer(), nullptr);
    ASSERT_EQ(demandes.size(), 1);
    EXPECT_EQ(demandes.first(), TEditions{eGenerique});
    EXPECT_EQ(titres, QStringList{u"Annexe : Règlement intérieur"_s});
    EXPECT_EQ(mois, (QList<QDate>{QDate(2024, 2, 1), QDate(2024, 2, 29)}));

    accepter = true;
    // The caller owns the preview it gets back, so the unique_ptr deletes it when the test ends.
    std::unique_ptr<TFormPrevGroupeCMT> apercu(imprimer());
    ASSERT_NE(apercu, nullptr);
    QStringList groupes;
    for (int g = 0; g < apercu->NbGroupes(); ++g)
        groupes << apercu->LibelleGroupe(g);
    EXPECT_EQ(groupes, QStringList{u"E1 - 00042 - DUPONT Jean"_s});
    apercu->close();
    // The dialog function refers to local variables of this test, so it must not stay in the
    // shared environment once they are gone.
    env = avant;
}
