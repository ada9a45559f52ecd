#include "reports/ihm/FormsEditions.h"
#include "base/QELException.h"
#include "tests/reports/DonneesEditionsEssai.h"
#include "ui/grids/QELCheckBoxList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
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
        DialoguesEditions::Message() = [this](const QString &Texte, TMsgDlgType, QWidget *) {
            Messages << Texte;
        };
        DialoguesEditions::ChoisirDossier() = [this](QWidget *) { return Dossier; };
    }
    QStringList Messages;
    QString Dossier;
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
    f.RadioButtonPerClick();
    EXPECT_EQ(f.DateTimePickerPerDeb->date(), QDate(2023, 12, 1));
    EXPECT_EQ(f.DateTimePickerPerFin->date(), QDate(2024, 2, 29));

    // The personnel register: five calendar years, CSV only, no filter.
    TFormParamsEdition registre;
    registre.Preparer(p.get(), {eRegistrePersonnel});
    EXPECT_EQ(registre.DateTimePickerPerDeb->date(), QDate(2019, 1, 1));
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

TEST_F(FormsEditions, ValidatingChecksThePeriodAndAsksTheExportFolder)
{
    auto p = Params();
    TFormParamsEdition f;
    f.Preparer(p.get(), {eTabChargesGlobal});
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

TEST_F(FormsEditions, ChargesTablesFilterAndSortByEstablishmentOnly)
{
    auto p = Params();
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

TEST_F(FormsEditions, PaidLeaveReferencePeriodStartsAfterTheClosingMonth)
{
    TParamsEditionCp p(D().Dossier->Base(), D().Commune->Base(), D().Superviseur->Base(), FDossier.path(),
                       FDossier.path(), FDossier.path(), {}, {}, {}, {},
                       TPeriode(EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 1)), int(D().Etab));
    TFormParamsEditionCP f;
    f.Preparer(1, &p, {eCongesPayes});
    f.ComboBoxMois->setCurrentIndex(4); // May, the closing month
    EXPECT_EQ(f.StaticTextPeriodeDebFin->text(), u"(Juin 2023 / Mai 2024)"_s);
    f.ComboBoxMois->setCurrentIndex(7);
    EXPECT_EQ(f.StaticTextPeriodeDebFin->text(), u"(Juin 2024 / Août 2024)"_s);
    EXPECT_EQ(ToQDate(p.PeriodeDeb()), QDate(2024, 6, 1));
    p.Etabs().Deselectionner(QString::number(D().Etab));
    EXPECT_FALSE(f.ButtonValiderClick());
    EXPECT_EQ(Messages.last(), u"Veuillez selectionner au moins 1 établissement !"_s);
}

TEST_F(FormsEditions, GroupedReportsValidateOnceABoxIsChecked)
{
    TFormEditionGroupee f;
    EXPECT_FALSE(f.ButtonValider->isEnabled());
    f.CheckBoxGlobal->click();
    EXPECT_TRUE(f.CheckBoxToutTableauDesCharges->isChecked());
    EXPECT_TRUE(f.ButtonValider->isEnabled());
    f.CheckBoxGlobal->click();
    EXPECT_FALSE(f.CheckBoxToutTableauDesCharges->isChecked());
    EXPECT_FALSE(f.ButtonValider->isEnabled());
    f.CheckBoxToutTableauDesCharges->click();
    EXPECT_TRUE(f.CheckBoxDetaille->isChecked() && f.CheckBoxBordereau->isChecked());
    EXPECT_EQ(f.Editions(), TEditions({eTabChargesDetaille, eTabChargesGlobal, eTabchargesBordereau}));
    // A cancelled parameter dialog closes the window too, and runs nothing.
    int dialogues = 0;
    f.DialogueParametres = [&](TParamsEdition &, TEditions) { return ++dialogues, false; };
    f.SetParams(Params());
    f.ButtonValiderClick();
    EXPECT_EQ(dialogues, 1);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}
