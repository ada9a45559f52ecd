// The payroll service's report preview: filing options in the output-choice dialog, per-document and
// single filing through the caller's callbacks, the messages gathered.
#include "app/apercu/QelPrevisualisation.h"
#include "base/QELChemin.h"
#include "platform/report/Peripheriques.h"
#include "templates/Destinations.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The writer and painter end when the function returns, so the PDF is complete on disk before the
// caller uses its path.
QString CreerPdf(const QTemporaryDir &Dossier, const QString &Nom)
{
    const QString fichier = Dossier.filePath(Nom);
    QPdfWriter ecrivain(fichier);
    ecrivain.setPageSize(QPageSize(QPageSize::A4));
    QPainter peintre(&ecrivain);
    peintre.drawText(200, 200, Nom);
    return fichier;
}

// One call of the filing callback, without its bool. Classer fills it by position and the four
// fields are all strings, so a changed order would still compile.
struct TClassement
{
    QString Noeud;
    QString Fichier;
    QString Nom;
    QString Criteres;
};

class QelPrevisualisationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Peripheriques::Initialiser();
        FPrev.SetAfficherProgression(false);
        // Each report replaces the previous list, so FErreurs holds the last one and stays empty
        // if nothing was reported.
        FPrev.AfficherErreurs = [this](const QStringList &L) { FErreurs = L; };
    }
    void TearDown() override { Peripheriques::Finaliser(); }

    // Prints with filing chosen by the program, through the long Executer.
    bool Classer(bool Eclater, const QString &Noeud = u"12"_s)
    {
        FPrev.SetChoixAutoImpression({cuiGEDAuto});
        return FPrev.Executer(
            false, Eclater,
            [this](const QString &A, const QString &F, const QString &N, bool, const QString &C) {
                FClasses.append({A, F, N, C});
                // Checked during the call, as the tests later read just the path's file name and
                // do not count on the file lasting.
                EXPECT_TRUE(QFile::exists(F));
                return QString();
            },
            [this, Noeud](int Type, bool Auto) {
                EXPECT_TRUE(Auto);
                FTypesDemandes << Type;
                return Noeud;
            },
            [](bool &A, bool &M) {
                A = true;
                M = false;
            });
    }

    // Declared ahead of FPrev, hence destroyed after it: the PDFs outlast the preview that lists
    // them.
    QTemporaryDir FDossier;
    TQelPrevisualisation FPrev;
    QList<TClassement> FClasses;
    QList<int> FTypesDemandes;
    QStringList FErreurs;
};

} // namespace

TEST_F(QelPrevisualisationTest, WithoutCallbacksFilingIsOffered)
{
    TFormChoixEtats &dialogue = *FPrev.Moniteur()->FormChoixEtats();
    // Checked beforehand so that the test shows Initialisation clearing the box, not merely
    // leaving it clear.
    dialogue.CaseGed()->setChecked(true);
    dialogue.Initialisation({});
    EXPECT_FALSE(dialogue.CaseGed()->isEnabled());
    EXPECT_FALSE(dialogue.CaseGed()->isChecked());
    // With the callbacks: the modes the caller allows.
    FPrev.AjouterEtat(u"A"_s, CreerPdf(FDossier, u"a.pdf"_s), u"K=1"_s, 3);
    ASSERT_TRUE(Classer(false));
    EXPECT_EQ(FClasses.size(), 1);
    // The callbacks given to Classer end with that run, so the box is disabled again.
    dialogue.Initialisation({});
    EXPECT_FALSE(dialogue.CaseGed()->isEnabled());
}

TEST_F(QelPrevisualisationTest, PerDocumentFilingAsksEachKindOnce)
{
    FPrev.AjouterEtat(u"A"_s, CreerPdf(FDossier, u"a.pdf"_s), u"K=1"_s, 3);
    FPrev.AjouterEtat(u"B"_s, CreerPdf(FDossier, u"b.pdf"_s), u"K=2"_s, 3);
    ASSERT_TRUE(Classer(true));
    // Both documents are of kind 3: the node is asked for once and its answer serves the two
    // filings.
    EXPECT_EQ(FTypesDemandes, QList<int>{3});
    ASSERT_EQ(FClasses.size(), 2);
    EXPECT_EQ(FClasses.at(0).Noeud, u"12"_s);
    // A filed document's name starts with its rank in the list, here 1 for A.
    EXPECT_EQ(QFileInfo(FClasses.at(0).Fichier).fileName(), u"1-A.pdf"_s);
    EXPECT_EQ(FClasses.at(1).Nom, u"B"_s);
    EXPECT_EQ(FClasses.at(1).Criteres, u"K=2"_s);
    EXPECT_TRUE(FErreurs.isEmpty());
    // The callbacks were the call's only.
    FClasses.clear();
    FPrev.SetChoixAutoImpression({cuiGEDAuto});
    ASSERT_TRUE(FPrev.Executer(false));
    EXPECT_TRUE(FClasses.isEmpty());
}

TEST_F(QelPrevisualisationTest, SingleFilingCriteriaAndNodes)
{
    const QString a = CreerPdf(FDossier, u"a.pdf"_s);
    FPrev.AjouterEtat(u"A"_s, a, u"K=1"_s, 3);
    FPrev.AjouterEtat(u"A2"_s, a, u"K=1"_s, 3);
    ASSERT_TRUE(Classer(false));
    // Two documents make one filing: a single GED.PDF under the first one's name, with the
    // criteria they share.
    ASSERT_EQ(FClasses.size(), 1);
    EXPECT_EQ(FClasses.at(0).Criteres, u"K=1"_s);
    EXPECT_EQ(FClasses.at(0).Nom, u"A"_s);
    EXPECT_EQ(QFileInfo(FClasses.at(0).Fichier).fileName(), u"GED.PDF"_s);

    // Without this the two earlier documents would join the next run.
    FPrev.ViderListeEtats();
    FClasses.clear();
    FPrev.AjouterEtat(u"A"_s, a, u"K=1"_s, 3);
    FPrev.AjouterEtat(u"B"_s, a, u"K=2"_s, 3);
    ASSERT_TRUE(Classer(false));
    ASSERT_EQ(FClasses.size(), 1);
    // K=1 and K=2 differ, so the joint file carries no criteria.
    EXPECT_TRUE(FClasses.at(0).Criteres.isEmpty());

    // A node 0 files nothing, silently; a node that is not a number is said.
    FClasses.clear();
    ASSERT_TRUE(Classer(false, u"0"_s));
    EXPECT_TRUE(FClasses.isEmpty());
    EXPECT_TRUE(FErreurs.isEmpty());
    // A and B are still listed, since a run does not empty the list. The text "12x" is not read as
    // 12, and the run still returns true.
    ASSERT_TRUE(Classer(true, u"12x"_s));
    EXPECT_TRUE(FClasses.isEmpty());
    // Each document gives three entries: its name, the message and an empty separator.
    EXPECT_EQ(FErreurs, (QStringList{u"A"_s, u"Arborescence GED invalide"_s, QString(), u"B"_s,
                                     u"Arborescence GED invalide"_s, QString()}));
}
