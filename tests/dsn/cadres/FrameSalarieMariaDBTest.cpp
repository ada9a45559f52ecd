/*
 * Runs the employee frame against a real database from loading to deletion. The norm is loaded
 * first, then a declaration and its employee are stored through the service, and the frame works
 * on them through a cache built over that same service. After each action the test reads the rows
 * again through the service and compares them with what was typed, for the employee, a change line
 * and a title.
 */
#include "dal/NormeDsn.h"
#include "dal/QELBdd.h"
#include "dal/QELDataBase.h"
#include "dsn/cache/CacheQelPaie.h"
#include "dsn/cadres/AdapterListeEntites.h"
#include "dsn/cadres/FrameSalarie.h"
#include "dsn/cadres/FrameTitreDsn.h"
#include "tests/app/BoitesEssai.h"
#include "tests/bridge/service/FabriquesService.h"
#include "tests/support/CheminsEssai.h"
#include "ui/buttons/XPBitBtn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The employee frame over the service of the DSN assemblies on a dossier base of the private MariaDB
// server, with the norm seeded as the common base holds it: what the frame saves is what a new read
// of the base gives back.
TEST(FrameSalarieMariaDB, SavesTheEmployeeItsChangesAndItsTitlesInTheDossierBase)
{
    FabriqueServiceMariaDB fabrique;
    QEL_EXIGER_SERVEUR_MARIADB(fabrique.FBase);
    const TMariaDBParametres p = fabrique.FBase.Parametres();
    // The norm and the dossier share one database here: this connection and CreerSur below are
    // both given FBase.Nom(). The tables are created before the norm files are loaded into them.
    std::unique_ptr<TQELDataBase> commune(QELBdd::CreerConnexionMariaDB(
        fabrique.FBase.Nom(), p.Hote, QString::number(p.Port), p.Utilisateur, p.MotDePasse,
        CheminEssai("COMMON_DIR") + u"/base"_s, u"DB_C_PAIEQEL.STRUCT"_s, false));
    commune->SetDatabaseName(fabrique.FBase.Nom());
    commune->Open();
    NormeDsn::CreerTables(commune.get());
    NormeDsn::Charger(commune.get(), CheminEssai("COMMON_DIR") + u"/dsn-norm/P26V01"_s);

    auto service = fabrique.CreerSur(fabrique.FBase.Nom());
    // Kept because the unique_ptr is released to the cache further down, while the checks go on
    // reading the base through the service.
    TServiceQelPaieCT *ct = service.get();
    TDsnDossier dsn;
    dsn.SetNature(u"01"_s);
    dsn.SetTypeDsn(u"01"_s);
    dsn.SetEtat(10);
    dsn.SetPhase(NormeDsn::PhaseNorme);
    dsn.SetDateMois(DateSerial::EncodeDate(2026, 11, 1));
    // Added before the employee, whose DsnId is read from this object.
    ct->AjouterDsnDossier(dsn);
    TDeclarationSalarie sal;
    sal.SetDsnId(dsn.Id());
    sal.SetSalarieId(77);
    sal.SetCode(u"S77"_s);
    sal.SetNomFam(u"Martin"_s);
    sal.SetCivilite(u"01"_s);
    sal.SetPays(u"FR"_s);
    ct->AjouterDeclarationSalarie(sal);
    TCacheQelPaie cache(service.release(), true);
    TDeclarationSalarie *salarie = cache.GetDeclarationsSalaries(dsn.Id())->Items(0);

    TFrameSalarie frame;
    frame.ChargerFrame(&cache, &dsn, salarie);
    EXPECT_GT(frame.ComboBoxCivilite->count(), 1);
    frame.EditNom->setText(u"Martin-Leroy"_s);
    frame.EditVille->setText(u"Lyon"_s);
    frame.Valider();
    // Asked of the service and not of the cache, so the values compared are stored ones. The title
    // "01" was not touched in the frame and has to come through the save unchanged.
    auto salaries = ct->RecupDeclarationSalariesParDsnId(dsn.Id());
    ASSERT_EQ(salaries->Count(), 1);
    EXPECT_EQ(salaries->Items(0)->NomFam(), u"Martin-Leroy"_s);
    EXPECT_EQ(salaries->Items(0)->Localite(), u"Lyon"_s);
    EXPECT_EQ(salaries->Items(0)->Civilite(), u"01"_s);

    // A change line: stored when added, saved when edited, deleted on Yes.
    frame.XPBitBtnAjouterModifClick();
    TAdapterListeEntites *modifs = frame.AdapterBindSourceModif;
    ASSERT_NE(modifs->Current(), nullptr);
    // Kept to show that the later edit updates this line: the read after Post must give one row
    // with the same Id.
    const qint64 idModif = modifs->Current()->Id();
    EXPECT_GT(idModif, 0);
    ASSERT_TRUE(modifs->Edit());
    static_cast<TDeclarationModifSalarie *>(modifs->Current())->SetNomFam(u"Ancien"_s);
    modifs->Post();
    auto stockees = ct->RecupDeclarationModifSalariesParDsnId(dsn.Id());
    ASSERT_EQ(stockees->Count(), 1);
    EXPECT_EQ(stockees->Items(0)->Id(), idModif);
    EXPECT_EQ(stockees->Items(0)->NomFam(), u"Ancien"_s);
    EXPECT_EQ(stockees->Items(0)->SalarieId(), 77);

    // A title is stored as soon as it is added.
    frame.PageControlSalarie->setCurrentWidget(frame.TabSheetActionnariat);
    frame.FrameTitreDsn()->XPBitBtnAjouterBspce->click();
    auto titres = ct->RecupTitresParDsnId(dsn.Id());
    ASSERT_EQ(titres->Count(), 1);
    EXPECT_EQ(titres->Items(0)->TypeTitreStr(), u"89"_s);
    // A title points to the declared employee by the Id of its row, whereas the change line above
    // carries the employee number 77.
    EXPECT_EQ(titres->Items(0)->DeclarationSalarieId(), salarie->Id());

    // The answer is set up first, because the confirmation box opens inside the deletion call.
    BoitesEssai::RepondreBoite(u"&Oui"_s);
    frame.XPBitBtnSupprModifClick();
    EXPECT_TRUE(ct->RecupDeclarationModifSalariesParDsnId(dsn.Id())->IsEmpty());
}
