// The designer's plug-in library: loaded from the plug-in folder only, the sample library's routines
// answering, and the designer using its answers (assistants, menu entries and their keys, printing).
#include "designer/LienDLL.h"
#include "designer/FormEdition.h"
#include "templates/ChampDynamique.h"
#include "templates/Destinations.h"
#include "tests/support/CheminsEssai.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

const QString kDossier = CheminEssai("PLUGINS_EDITEUR");
const QString kExemple = QStringLiteral("libqel_editeur_exemple.so");

class LienDLLTest : public ::testing::Test
{
protected:
    void TearDown() override { LienDLL::Decharger(); }
};

} // namespace

TEST_F(LienDLLTest, OnlyTheFirstSwitchAndOnlyThePluginFolder)
{
    EXPECT_FALSE(LienDLL::Charger({u"MODELE.mqt"_s}, kDossier));
    // A path, even to the right file, is refused: the switch names a library of the folder.
    EXPECT_FALSE(LienDLL::Charger({u"/DLL:"_s + kDossier + u'/' + kExemple}, kDossier));
    EXPECT_FALSE(LienDLL::Charger({u"/DLL:../"_s + kExemple}, kDossier));
    // The first switch only, in any case, even when it fails.
    EXPECT_FALSE(LienDLL::Charger({u"x"_s, u"/dll:absente.so"_s, u"/DLL:"_s + kExemple}, kDossier));
    // A library without the thirteen routines is not used.
    const QString incomplete = TestSupport::ProcessFolder() + u"/libincomplete.so"_s;
    ASSERT_TRUE(QFile::copy(CheminEssai("BIBLIOTHEQUE_SANS_ROUTINES"), incomplete));
    EXPECT_FALSE(LienDLL::Charger({u"/DLL:libincomplete.so"_s}, TestSupport::ProcessFolder()));
    EXPECT_FALSE(LienDLL::DLLPresente());
    ASSERT_TRUE(LienDLL::Charger({u"x"_s, u"/dll:"_s + kExemple}, kDossier));
    EXPECT_TRUE(LienDLL::DLLPresente());

    const QList<LienDLL::TEntreeMenu> entrees = LienDLL::EntreesMenu(u"Un:F5;Deux:F10;Trois"_s);
    ASSERT_EQ(entrees.size(), 3);
    EXPECT_EQ(entrees.at(0).Touche, int(Qt::Key_F5));
    EXPECT_EQ(entrees.at(1).Touche, 0);
    EXPECT_EQ(entrees.at(2).Libelle, u"Trois"_s);
    EXPECT_TRUE(LienDLL::EntreesMenu(QString()).isEmpty());
}

TEST_F(LienDLLTest, TheDesignerUsesTheSampleLibrarysAnswers)
{
    ASSERT_TRUE(LienDLL::Charger({u"/DLL:"_s + kExemple}, kDossier));
    TFormEdition f;
    f.NouveauDocument(false, 0);
    // The menu list: a separator and three entries, the first on F5.
    ASSERT_EQ(f.ListeSousMenus().size(), 4);
    EXPECT_EQ(f.ListeSousMenus().at(1)->text(), u"Code en majuscules"_s);
    EXPECT_EQ(f.ListeSousMenus().at(1)->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(f.ListeSousMenus().at(2)->shortcut().isEmpty());

    auto *dyna = static_cast<TCDyna *>(f.CreerComposantSurFeuille(40, 40, &CreerInstance<TCDyna>));
    dyna->SetCode(u"ville"_s);
    f.SelectionAssistant(true);
    EXPECT_EQ(dyna->Code, u"DYN_VILLE"_s);
    int touche = Qt::Key_F5;
    f.ChangerSelection(dyna, false);
    f.MenuAssChampDynClick(1);
    EXPECT_EQ(dyna->Code, u"dyn_ville"_s);
    f.FormKeyDown(touche, Qt::NoModifier);
    EXPECT_EQ(dyna->Code, u"DYN_VILLE"_s);

    // A data field of a page background goes to the data-field routine.
    auto *rubrique =
        static_cast<TCRubrique *>(f.CreerComposantSurFeuille(40, 80, &CreerInstance<TCRubrique>));
    rubrique->SetCode(u"nom"_s);
    f.SelectionAssistant(true);
    EXPECT_EQ(rubrique->ChampDeFusion(), u"NOM"_s);
    EXPECT_EQ(rubrique->CleDeFusion(), u"MATRICULE"_s);
    EXPECT_EQ(rubrique->TailleChamp, 20);

    // Printing rewrites the copies' codes, never the sheet's.
    f.TransfererFeuille(TDestinationImpression::diPrevu);
    EXPECT_EQ(dyna->Code, u"DYN_VILLE"_s);

    f.InformationsDocument();
    EXPECT_EQ(f.Informations().NomEtat, u"SANS TITRE"_s);
    EXPECT_EQ(f.Informations().Auteur, u"Extension"_s);
    EXPECT_FALSE(f.Enregistre);
}
