// The extraction's range and column dialogs offscreen, over the demo's payroll history: defaults and
// refusals of the range, the column list's edits, the settings file's break overriding the range's,
// and the result window's workbook.
#include "paytools/ihm/FormExtractionDonneesPaie.h"
#include "tests/documents/DonneesDemoEssai.h"
#include "ui/grids/QELDbGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ExtractionDonneesPaie;

namespace {

// Fixture shared by the tests below. It builds on the demo payroll data reached through D() and
// replaces the forms' user dialogs with callbacks, so a test can run with nobody to answer and can
// check the exact texts shown.
class FormExtraction : public DonneesDemo::AvecDonneesDemo
{
protected:
    // The Message callback captures this, so a form given these services must not outlive the
    // fixture; each test keeps its form as a local. Question answers yes at once, so no
    // confirmation blocks a run.
    TServicesExtraction Services()
    {
        TServicesExtraction s;
        s.BaseCommune = D().Commune->Base();
        s.Message = [this](const QString &Texte, bool) { FMessages << Texte; };
        s.Question = [](const QString &) { return true; };
        return s;
    }
    // Texts in the order they were shown. Nothing empties it within a test unless the test does so
    // itself, so an expected list covers everything since the last clear.
    QStringList FMessages;
};

} // namespace

TEST_F(FormExtraction, BornesParDefautEtRefus)
{
    TFormExtractionDonneesPaie f(*D().Dossier, Services());
    f.Initialiser(u"202402"_s);
    EXPECT_EQ(f.EditEtabDeb()->text(), u"E1"_s);
    EXPECT_EQ(f.EditSalFin()->text(), u"00042"_s);
    EXPECT_EQ(f.EditMoisDeb()->text(), u"02/2024"_s);
    // A period of four characters, a year without its month, gives an empty text rather than a
    // partial date.
    EXPECT_EQ(TFormExtractionDonneesPaie::PeriodeEnCoursAffichee(u"2024"_s), QString());

    // Each refusal is provoked alone: first an empty employee bound, then, with both employees
    // filled in, an end month (01/2024) before the start month (02/2024).
    f.EditSalDeb()->clear();
    EXPECT_FALSE(f.Valider());
    // Z01 sorts after the end bound 00042, yet this reversed pair is not refused: the next message
    // concerns the dates only.
    f.EditSalDeb()->setText(u"Z01"_s);
    f.EditMoisFin()->setText(u"01/2024"_s);
    EXPECT_FALSE(f.Valider());
    EXPECT_EQ(FMessages, (QStringList{u"Veuillez sélectionner deux salariés valides."_s,
                                      u"Veuillez sélectionner deux dates valides"_s}));
    // "Fin" typed before "Début": the range comes in order.
    const TDemande d = f.LireSaisie();
    // The fields still hold Z01 then 00042; LireSaisie swaps them, so the smaller code comes
    // first.
    EXPECT_EQ(d.PremierSalarie, u"00042"_s);
    EXPECT_EQ(d.DernierSalarie, u"Z01"_s);
}

TEST_F(FormExtraction, ColonnesModifierDeplacerEtParametrage)
{
    TFormInformationsExtractionDonneesPaie f(*D().Dossier, Services());
    TDemande d;
    d.Rupture = false;
    f.Preparer(d);
    // SAL_NIR comes twice here and once more in the next call, but must give a single column.
    f.AjouterSignaletique({u"SAL_NIR"_s, u"ETAB_SIREN"_s, u"SAL_NIR"_s});
    f.AjouterSignaletique({u"SAL_NIR"_s});
    // Each entry is "code=title". They go in as MT_1 then MT_3 and come out as MT_3 then MT_1.
    f.AjouterLignesBulletin(
        {u"100_LB_R_MT_1=Base_Base salariale"_s, u"100_LB_R_MT_3=Base_Montant salarial"_s});
    // Catalogue order, each field once; payslip lines from the last to the first.
    QStringList titres;
    for (int i = 0; i < f.ListeColonnes()->count(); ++i)
        titres << f.ListeColonnes()->item(i)->text();
    EXPECT_EQ(titres, (QStringList{u"N° de sécurité sociale"_s, u"SIREN"_s, u"Base_Montant salarial"_s,
                                   u"Base_Base salariale"_s}));

    // Only a payslip-line column's title can change, and not to a title in use.
    f.ListeColonnes()->setCurrentRow(0);
    EXPECT_FALSE(f.BoutonModifier()->isEnabled());
    f.ListeColonnes()->setCurrentRow(2);
    EXPECT_TRUE(f.BoutonModifier()->isEnabled());
    // Row 2 already bears this title, so even renaming a column to its own title is refused. The
    // next call shows that case is ignored: "siren" clashes with "SIREN".
    f.Modifier(u"Base_Montant salarial"_s);
    f.Modifier(u"siren"_s);
    EXPECT_EQ(FMessages,
              (QStringList{u"Un élément porte déjà ce nom."_s, u"Un élément porte déjà ce nom."_s}));
    f.Modifier(u"Salaire de base"_s);
    // Renaming changes the title only; the code, first in the pair, stays as it was.
    EXPECT_EQ(f.Liste().at(2), (TElement{u"100_LB_R_MT_3"_s, u"Salaire de base"_s}));

    // The selection follows the moved column from row 2 to row 1, so repeated moves act on the
    // same one.
    f.Deplacer(-1);
    EXPECT_EQ(f.ListeColonnes()->currentRow(), 1);
    EXPECT_EQ(f.Liste().at(1).first, u"100_LB_R_MT_3"_s);
    f.ListeColonnes()->setCurrentRow(3);
    // Row 3 is the last, so moving it down leaves the list unchanged.
    f.Deplacer(1);
    EXPECT_EQ(f.Liste().at(3).first, u"100_LB_R_MT_1"_s);

    // Saved with the break, loaded back over a range that had none.
    QTemporaryDir dossier;
    const QString fichier = dossier.filePath(u"choix.Peb"_s);
    TDemande avecRupture;
    avecRupture.Rupture = true;
    // A copy, not a reference: it must survive the Preparer calls below, to refill the list and
    // then to serve as the expected result.
    const TListeElements liste = f.Liste();
    f.Preparer(avecRupture);
    for (const TElement &e : liste)
        AjouterElement(f.Liste(), e.first, e.second);
    f.Sauver(fichier);
    // Back to a request without a break, so the true value read after Charger can only come from
    // the file.
    f.Preparer(d);
    EXPECT_FALSE(f.Rupture());
    f.Charger(fichier);
    EXPECT_TRUE(f.Rupture());
    EXPECT_EQ(f.Liste(), liste);

    // A grouping is added once, named and titled in brackets; its title cannot change.
    f.AjouterRegroupement(u"BRUT"_s, u"Salaire brut"_s);
    // Same code, other title: the second call is ignored and the first title kept, hence one extra
    // element.
    f.AjouterRegroupement(u"BRUT"_s, u"Autre"_s);
    EXPECT_EQ(f.Liste().last(), (TElement{u"R[BRUT]"_s, u"R[Salaire brut]"_s}));
    EXPECT_EQ(f.Liste().size(), liste.size() + 1);
    f.ListeColonnes()->setCurrentRow(f.ListeColonnes()->count() - 1);
    EXPECT_FALSE(f.BoutonModifier()->isEnabled());

    f.ToutSupprimer();
    EXPECT_TRUE(f.Liste().isEmpty());
    EXPECT_EQ(f.ListeColonnes()->count(), 0);
}

// "Excel" writes the workbook where the user chooses and says where, whether or not a spreadsheet
// program opens it; a refused choice writes nothing.
TEST_F(FormExtraction, ExcelEnregistreOuLUtilisateurChoisitEtLeDit)
{
    QTemporaryDir dossier;
    // Captured by reference below, so the loop can change the user's answer after the form has
    // received its services.
    QString choisi;
    TServicesExtraction services = Services();
    services.FichierAEnregistrer = [&](const QString &Filtre, const QString &Extension) {
        EXPECT_EQ(Filtre, u"Classeurs Excel (*.xlsx)"_s);
        EXPECT_EQ(Extension, u"xlsx"_s);
        return choisi;
    };
    TFormRecapExtractionDonneesPaie f(*D().Dossier, services);
    TDemande d;
    d.PremierEtab = u"E1"_s;
    d.DernierEtab = u"E1"_s;
    d.PremierSalarie = d.DernierSalarie = u"00042"_s;
    d.MoisDeb = d.MoisFin = 1;
    d.AnneeDeb = d.AnneeFin = 2024;
    f.Preparer(d);
    QStringList ouverts;
    bool ouvre = true;
    TQELDbGrid::DefinirOuvrirTableur([&](const QString &Fichier) {
        ouverts << Fichier;
        return ouvre;
    });
    // The opener is static and its lambda refers to locals of this test. The guard resets it even
    // when an ASSERT leaves the test early, and, being declared after those locals, runs before
    // they are destroyed.
    const auto guard = qScopeGuard([] { TQELDbGrid::DefinirOuvrirTableur({}); });
    struct Cas
    {
        QString Choisi;
        bool Ouvre;
        QString Fichier;
        QStringList Messages;
    };
    // The second path has no extension, to show that ".xlsx" is added: "b" is written as "b.xlsx".
    const QString a = dossier.filePath(u"a.xlsx"_s), b = dossier.filePath(u"b"_s);
    for (const Cas &c : std::initializer_list<Cas>{
             {a, true, a, {u"Classeur Excel enregistré : "_s + a}},
             {b,
              false,
              b + u".xlsx"_s,
              {u"Classeur Excel enregistré : "_s + b +
               u".xlsx\nEchec de l'ouverture de l'application Excel !"_s}},
             {QString(), true, QString(), {}},
         }) {
        choisi = c.Choisi;
        ouvre = c.Ouvre;
        FMessages.clear();
        ouverts.clear();
        f.findChild<QPushButton *>(u"BoutonExcel"_s)->click();
        EXPECT_EQ(FMessages, c.Messages) << c.Choisi.toStdString();
        // The opener receives the final path, extension included, and is not called when the
        // choice is empty.
        EXPECT_EQ(ouverts, c.Fichier.isEmpty() ? QStringList() : QStringList{c.Fichier});
        if (c.Fichier.isEmpty())
            continue;
        QFile classeur(c.Fichier);
        ASSERT_TRUE(classeur.open(QIODevice::ReadOnly)) << c.Fichier.toStdString();
        // An xlsx workbook is a ZIP archive, whose first two bytes are "PK".
        EXPECT_TRUE(classeur.read(2) == "PK");
        EXPECT_FALSE(QFile::exists(c.Fichier + u".partiel"_s));
    }
    // Exactly two files for three clicks: the empty choice left nothing behind.
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::Files), (QStringList{u"a.xlsx"_s, u"b.xlsx"_s}));
}

// "Exporter" says the file is written as news, not as a warning; a file that cannot be written is the
// warning, with its reason.
TEST_F(FormExtraction, ExportCsvTermineEstUneInformation)
{
    QTemporaryDir dossier;
    QString choisi;
    QList<bool> avertissements;
    TServicesExtraction services = Services();
    // Replaces the fixture's callback to keep the warning flag too; both lists grow together, so
    // equal indexes describe the same message.
    services.Message = [&](const QString &Texte, bool Avertissement) {
        FMessages << Texte;
        avertissements << Avertissement;
    };
    services.FichierAEnregistrer = [&](const QString &, const QString &) { return choisi; };
    TFormRecapExtractionDonneesPaie f(*D().Dossier, services);
    TDemande d;
    d.PremierEtab = d.DernierEtab = u"E1"_s;
    d.PremierSalarie = d.DernierSalarie = u"00042"_s;
    d.MoisDeb = d.MoisFin = 1;
    d.AnneeDeb = d.AnneeFin = 2024;
    f.Preparer(d);
    struct Cas
    {
        QString Choisi;
        // Only the start of the message is compared, as the rest varies with the path or the
        // error.
        QString Debut;
        bool Avertissement;
    };
    // The folder "absent" is never created, so the second file cannot be opened for writing.
    for (const Cas &c : std::initializer_list<Cas>{
             {dossier.filePath(u"e.csv"_s), u"Exportation terminée : "_s, false},
             {dossier.filePath(u"absent/e.csv"_s), u"Impossible d'écrire le fichier "_s, true},
         }) {
        choisi = c.Choisi;
        FMessages.clear();
        avertissements.clear();
        f.findChild<QPushButton *>(u"BoutonExporter"_s)->click();
        // ASSERT rather than EXPECT, because the lines below read FMessages[0], which needs an
        // element.
        ASSERT_EQ(FMessages.size(), 1) << c.Choisi.toStdString();
        EXPECT_TRUE(FMessages[0].startsWith(c.Debut)) << FMessages[0].toStdString();
        EXPECT_EQ(avertissements, QList<bool>{c.Avertissement}) << FMessages[0].toStdString();
    }
}
