// The backup and restore windows are macro forms: a macro goes through them by their names.
#include "paytools/ihm/FormSauvegarde.h"
#include "tests/ui/MacroEssai.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

// Drives each window with a short macro that changes one control and then clicks the close button,
// and checks the dialog's result and the value left in that control.
TEST(FormSauvegardeMacroTest, BackupAndRestoreWindowsPlayTheirSections)
{
    TFormSauvegarde sauvegarde{TServicesSauvegarde{}};
    sauvegarde.Preparer(u"DOS01"_s, u"202601"_s, u"11"_s);
    // Closing this way must give Rejected, though the typed name stays readable afterwards because
    // the form outlives its run.
    EXPECT_EQ(MacroEssai::Jouer(sauvegarde, {u"#FORMSAUVEGARDE"_s, u"EDITNOM SAISIR MARS"_s,
                                             u"BOUTONFERMER CLIQUER"_s, u"FIN"_s}),
              QDialog::Rejected);
    EXPECT_EQ(sauvegarde.EditNom()->text(), u"MARS"_s);

    TFormRestaure restauration(TServicesSauvegarde{}, {{u"DOS01"_s, u"11"_s}, {u"DOS02"_s, u"22"_s}});
    restauration.Preparer(QString());
    // The index counts from zero, so 1 picks the second dossier given to the constructor, DOS02.
    EXPECT_EQ(MacroEssai::Jouer(restauration, {u"#FORMRESTAURE"_s, u"COMBOBOXDOSSIER INDEX 1"_s,
                                               u"BOUTONFERMER CLIQUER"_s, u"FIN"_s}),
              QDialog::Rejected);
    EXPECT_EQ(restauration.ComboDossier()->currentText(), u"DOS02"_s);
}
