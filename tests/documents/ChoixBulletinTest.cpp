/*
 * Checks two payslip dialogs: one turns boxes ticked on a payslip line into titled columns, the
 * other offers the template files of a folder. The column tests read the demo's payroll data,
 * position the dialog's line dataset, take the current row, then validate and read the list
 * produced. Messages raised on the way are captured in a list instead of being shown, so a refusal
 * is checked by its text. The template test needs only temporary folders.
 */
#include "base/Hooks.h"
#include "documents/FormChoixBulletin.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "ui/forms/ChoixEnreg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class ChoixLigneBulletin : public DonneesDemo::AvecDonneesDemo
{
protected:
    void SetUp() override
    {
        AvecDonneesDemo::SetUp();
        // A skip in the base SetUp returns only from that function, so it is tested again here
        // before going on.
        if (IsSkipped())
            return;
        Hooks::DefinirMessageOK([this](const QString &T, TMsgDlgType) { Messages << T; });
    }
    // The hook's lambda captures this fixture, so it must not outlive the test.
    void TearDown() override { Hooks::DefinirMessageOK(nullptr); }
    // The chooser positioned on the line of that rubrique.
    void Choisir(TFormAjoutLigneBulletin &F, int Rubrique)
    {
        TDataSet *l = F.Lignes();
        for (l->First(); !l->Eof(); l->Next())
            if (l->FieldByName(u"RUB_ID"_s)->AsInteger() == Rubrique)
                break;
        // Reaching the end means the rubrique was not found. A fatal failure here leaves only this
        // helper; the calling test goes on.
        ASSERT_FALSE(l->Eof());
        F.ChoisirLigneCourante();
    }
    QStringList Messages;
};

} // namespace

TEST_F(ChoixLigneBulletin, ColonnesChoisiesEtTitresDejaPris)
{
    // A rubrique whose lines carry another label on another payslip is still one choice.
    D().Dossier->ExecuterSQL(u"INSERT INTO LIGNE_BULLETIN (BUL_ID, RUB_ID, LB_LIBELLE) SELECT MIN(BUL_ID), "
                             "1200, 'Prime' FROM LIGNE_BULLETIN"_s);
    // Runs on an early return from a failed ASSERT too, so the added line does not outlive the
    // test.
    const auto retirer = qScopeGuard([] {
        D().Dossier->ExecuterSQL(
            u"DELETE FROM LIGNE_BULLETIN WHERE RUB_ID = 1200 AND LB_LIBELLE = 'Prime'"_s);
    });
    TFormAjoutLigneBulletin f;
    f.Preparer(D().Dossier->Base(), D().Bases.Commun.Nom(), {});
    // One row per rubrique, under a label of its lines; an empty line label takes the rubrique's long
    // label.
    QStringList lignes;
    for (f.Lignes()->First(); !f.Lignes()->Eof(); f.Lignes()->Next())
        lignes << f.Lignes()->FieldByName(u"RUB_ID"_s)->AsString() + u'=' +
                      f.Lignes()->FieldByName(u"LIBELLE"_s)->AsString();
    // Makes the comparison independent of the dataset's order.
    lignes.sort();
    EXPECT_EQ(lignes, QStringList({u"100=Salaire de base"_s, u"1200=Prime exceptionnelle"_s,
                                   u"2000=Sécurité sociale plafonnée"_s, u"9000=Net à payer"_s}));

    EXPECT_FALSE(f.Valider()); // no line chosen
    // takeLast also removes the message, so each check reads the one its own call raised.
    EXPECT_EQ(Messages.takeLast(), u"Veuillez sélectionner une ligne bulletin."_s);
    Choisir(f, 100);
    EXPECT_EQ(f.EditTitreColonne->text(), u"Salaire de base"_s);
    EXPECT_FALSE(f.Valider()); // no box ticked
    EXPECT_EQ(Messages.takeLast(), u"Veuillez cocher au moins une des cases."_s);
    f.EditTitreColonne->setText(u"SB"_s);
    f.Cases[0]->setChecked(true);
    f.Cases[2]->setChecked(true);
    ASSERT_TRUE(f.Valider());
    // Each entry is rubrique_column=title_label: box 0 on rubrique 100 with title "SB" gives
    // 100_LB_R_MT_1=SB_Base salariale, and box 2 gives LB_R_MT_3.
    EXPECT_EQ(f.ListeLigneBull(),
              QStringList({u"100_LB_R_MT_1=SB_Base salariale"_s, u"100_LB_R_MT_3=SB_Montant salarial"_s}));

    // A title already used, in another letter case, is refused and nothing is kept.
    TFormAjoutLigneBulletin g;
    // The second title also ends with a space, which must not hide the clash.
    g.Preparer(D().Dossier->Base(), D().Bases.Commun.Nom(),
               {u"Autre_Taux salarial"_s, u"sb_montant salarial "_s});
    Choisir(g, 2000);
    g.EditTitreColonne->setText(u"SB"_s);
    g.Cases[0]->setChecked(true);
    g.Cases[2]->setChecked(true);
    EXPECT_FALSE(g.Valider());
    EXPECT_EQ(Messages.takeLast(), u"Nommage \"SB_Montant salarial\" déjà utilisé. Veuillez changer."_s);
    EXPECT_TRUE(g.ListeLigneBull().isEmpty());
    // Box 0 was acceptable all along, but one clash held back both; without box 2 it passes alone.
    g.Cases[2]->setChecked(false);
    EXPECT_TRUE(g.Valider());
    EXPECT_EQ(g.ListeLigneBull(), QStringList{u"2000_LB_R_MT_1=SB_Base salariale"_s});
}

// The "..." chooser shows the lines read last (the dialog reads them again each time it is prepared),
// and the line confirmed in it becomes the dialog's line.
TEST_F(ChoixLigneBulletin, LeChoixOffreLesLignesLuesEnDernierEtLesDonne)
{
    TFormAjoutLigneBulletin f;
    f.Preparer(D().Dossier->Base(), D().Bases.Commun.Nom(), {});
    // Opened once before the second Preparer, so that a chooser still tied to the first reading
    // would show up.
    f.ChoixLigne();
    f.Preparer(D().Dossier->Base(), D().Bases.Commun.Nom(), {});
    TFormChoixEnreg &choix = f.ChoixLigne().Preparer();
    choix.show();
    QApplication::processEvents();
    EXPECT_EQ(choix.DataSetGrille()->RecordCount(), 4);
    EXPECT_EQ(choix.GroupBoxNomChamp->title(), u"LIBELLÉ"_s);
    ASSERT_TRUE(choix.MemTable()->Locate(u"LIBELLE"_s, u"Net à payer"_s));
    choix.Valider();
    // Confirming moves the dialog's own dataset to the chosen row; ChoisirLigneCourante then takes
    // it.
    EXPECT_EQ(f.Lignes()->FieldByName(u"RUB_ID"_s)->AsInteger(), 9000);
    f.ChoisirLigneCourante();
    EXPECT_EQ(f.EditLibelleBull->text(), u"Net à payer"_s);
}

TEST(ChoixModeleBulletin, LesModelesDuDossierDesEtats)
{
    QTemporaryDir rep;
    for (const QString &f : {u"bulletin2.mqt"_s, u"ABulletinX.mqt"_s, u"Autre.mqt"_s})
        QFile(rep.filePath(f)).open(QIODevice::WriteOnly);
    TFormChoixModeleBull f(rep.path());
    // "bulletin" is matched in either letter case, so Autre.mqt is left out.
    ASSERT_EQ(f.ComboBoxModeleBull->count(), 2);
    EXPECT_EQ(f.ComboBoxModeleBull->itemText(0), u"ABulletinX"_s);
    f.ComboBoxModeleBull->setCurrentIndex(1);
    // The list shows names without extension, while Choix gives the file name with it.
    EXPECT_EQ(f.Choix(), u"bulletin2.mqt"_s);
    QTemporaryDir vide;
    TFormChoixModeleBull g(vide.path());
    EXPECT_EQ(g.ComboBoxModeleBull->count(), 0);
    EXPECT_EQ(g.Choix(), QString());
}
